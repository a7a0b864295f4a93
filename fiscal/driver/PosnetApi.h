#pragma once

// The functions of the Posnet printer library libposcmbth.so that the driver
// calls, as it expects them. Handles are the library's own opaque values.

#include <cstdint>

extern "C" {
typedef void* POS_HANDLE;

POS_HANDLE POS_CreateDeviceHandle(int32_t DeviceType);
int32_t POS_SetDebugLevel(POS_HANDLE Handle, int32_t Level);
int32_t POS_SetDeviceParam(POS_HANDLE Handle, uint32_t Code, const char* Value);
POS_HANDLE POS_OpenDevice(POS_HANDLE Handle);
int32_t POS_CloseDevice(POS_HANDLE Device);
POS_HANDLE POS_CreateRequest(POS_HANDLE Device, const char* Name);
POS_HANDLE POS_CreateRequestEx(POS_HANDLE Device, const char* Name, const char* Parameters);
int32_t POS_PushRequestParam(POS_HANDLE Request, const char* Name, const char* Value);
int32_t POS_PostRequest(POS_HANDLE Request, int32_t Mode);
int32_t POS_WaitForRequestCompleted(POS_HANDLE Request, int32_t Milliseconds);
int32_t POS_GetRequestStatus(POS_HANDLE Request);
int32_t POS_GetResponseValue(POS_HANDLE Request, const char* Name, char* Buffer, int32_t BufferSize);
int32_t POS_DestroyRequest(POS_HANDLE Request);
int32_t POS_GetError(POS_HANDLE Handle);
const char* POS_GetErrorString(int32_t Code, const char* Language);
}
