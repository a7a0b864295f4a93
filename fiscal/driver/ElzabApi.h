#pragma once

// The functions of the Elzab port library libWinSeria.so that the driver
// calls, as it expects them.

#include <cstdint>

extern "C" {
// A result above 0 means the port could not be opened.
int32_t iInitializePort(int32_t Port, int32_t Baud, int32_t Param1, int32_t Param2);
void UnInitializePort();
// Runs one numbered sequence; the low byte of the result is 0 on success.
int32_t RSSequence(int32_t Sequence, int32_t ReplyLength, int32_t SendLength, uint8_t* Reply, uint8_t* Send);
}
