// A stand-in for the Elzab port library: the functions the driver calls,
// answering from a script and logging every call with its arguments and
// the bytes it was sent (see StandInScript.h).
//
// Rules:
//   init - <result>            iInitializePort's result (default 0)
//   seq <number>[#n] <result>  a sequence's result (default 0)
//   reply <number> <hex bytes> what a sequence writes into the reply
#include "fiscal/driver/ElzabApi.h"
#include "tests/support/fiscaldriver/StandInScript.h"

#include <cstring>
#include <sstream>
#include <string>

namespace {

kel::standin::Script& script()
{
    static kel::standin::Script s;
    return s;
}

std::string str(int32_t n) { return std::to_string(n); }

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t iInitializePort(int32_t Port, int32_t Baud, int32_t Param1,
                                                               int32_t Param2)
{
    // Every route starts here.
    script().Reload();
    const int result = script().Number("init", "-", script().Next("init"), 0);
    kel::standin::Log("iInitializePort(" + str(Port) + ", " + str(Baud) + ", " + str(Param1) + ", " + str(Param2)
                      + ") -> " + str(result));
    return result;
}

__attribute__((visibility("default"))) void UnInitializePort()
{
    kel::standin::Log("UnInitializePort()");
}

__attribute__((visibility("default"))) int32_t RSSequence(int32_t Sequence, int32_t ReplyLength, int32_t SendLength,
                                                          uint8_t* Reply, uint8_t* Send)
{
    const std::string seq = str(Sequence);
    const int result = script().Number("seq", seq, script().Next("seq " + seq), 0);
    if (const std::string* reply = script().Find("reply", seq, 1); reply && Reply) {
        std::istringstream in(*reply);
        std::string byte;
        for (int i = 0; i < ReplyLength && in >> byte; ++i)
            Reply[i] = uint8_t(std::stoi(byte, nullptr, 16));
    }
    kel::standin::Log("RSSequence(" + seq + ", " + str(ReplyLength) + ", " + str(SendLength) + ") ["
                      + kel::standin::Hex(Send, SendLength) + "] -> " + str(result));
    return result;
}

}
