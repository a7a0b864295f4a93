// A stand-in for the Posnet printer library: the functions the driver
// calls, answering from a script and logging every call with its
// arguments (see StandInScript.h). Handles log as H (the device handle),
// D (the open device) and R1, R2, ... (requests in order of creation).
//
// A route starts with POS_CreateDeviceHandle, or with POS_SetDebugLevel
// when it has no handle.
//
// Rules:
//   create -  0          POS_CreateDeviceHandle gives no handle
//   open -  0            POS_OpenDevice fails
//   status <request>[#n] <code>   the request's status (default 0)
//   value <request>.<name> <text> a response value
//   response <request>.<name> <code>  POS_GetResponseValue's result
//   error - <code>       what POS_GetError answers (default 1)
//   text <code> <text>   the error text of a code (default "Błąd <code>")
#include "fiscal/driver/PosnetApi.h"
#include "tests/support/fiscaldriver/StandInScript.h"

#include <cstring>
#include <map>
#include <string>

namespace {

using kel::standin::Log;
using kel::standin::Quote;

kel::standin::Script& script()
{
    static kel::standin::Script s;
    return s;
}

// Only the addresses of these integers matter: they are the handles given to the driver, and their
// values are never used.
int deviceHandle = 0;
int device = 0;
int requests[1000];
int requestCount = 0;
std::map<int*, std::string> requestNames;
// Owns the text POS_GetErrorString returns; the pointer holds until the next call of that
// function.
std::string errorText;

// Recognises a handle by its address. A request's number is its slot in the array plus one, so
// &requests[0] logs as R1; an address outside all of these logs as "?".
std::string name(POS_HANDLE Handle)
{
    if (!Handle)
        return "0";
    if (Handle == &deviceHandle)
        return "H";
    if (Handle == &device)
        return "D";
    int* r = static_cast<int*>(Handle);
    if (r >= requests && r < requests + 1000)
        return "R" + std::to_string(r - requests + 1);
    return "?";
}

std::string str(int32_t n) { return std::to_string(n); }

// Reloading also clears the script's call counts, so "#1" selectors and R1 both begin again with
// the route.
void startRoute()
{
    script().Reload();
    requestCount = 0;
    requestNames.clear();
}

// Set by POS_CreateDeviceHandle and used up by the next POS_SetDebugLevel. Create followed by
// SetDebugLevel is thus one route, while a further SetDebugLevel with no new handle before it
// starts another.
bool handleCreated = false;

} // namespace

extern "C" {

__attribute__((visibility("default"))) POS_HANDLE POS_CreateDeviceHandle(int32_t DeviceType)
{
    // Must come before the script is asked: it reads the rules again and resets the count that
    // Next raises.
    startRoute();
    handleCreated = true;
    const bool ok = script().Number("create", "-", script().Next("create"), 1) != 0;
    POS_HANDLE h = ok ? &deviceHandle : nullptr;
    Log("POS_CreateDeviceHandle(" + str(DeviceType) + ") -> " + name(h));
    return h;
}

__attribute__((visibility("default"))) int32_t POS_SetDebugLevel(POS_HANDLE Handle, int32_t Level)
{
    if (!handleCreated)
        startRoute();
    handleCreated = false;
    Log("POS_SetDebugLevel(" + name(Handle) + ", " + str(Level) + ")");
    return 0;
}

__attribute__((visibility("default"))) int32_t POS_SetDeviceParam(POS_HANDLE Handle, uint32_t Code, const char* Value)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%X", Code);
    Log("POS_SetDeviceParam(" + name(Handle) + ", " + code + ", " + Quote(Value) + ")");
    return 0;
}

__attribute__((visibility("default"))) POS_HANDLE POS_OpenDevice(POS_HANDLE Handle)
{
    // Logged ahead of the open, so a test can see which folder the driver had set at that moment.
    const char* share = std::getenv("POSNET_LIB_SHARE_DIR");
    Log(std::string("env POSNET_LIB_SHARE_DIR=") + (share ? share : "(unset)"));
    // With a null handle the script isn't asked at all, so the failed call doesn't count towards
    // an "open" rule's number.
    const bool ok = Handle && script().Number("open", "-", script().Next("open"), 1) != 0;
    POS_HANDLE d = ok ? &device : nullptr;
    Log("POS_OpenDevice(" + name(Handle) + ") -> " + name(d));
    return d;
}

__attribute__((visibility("default"))) int32_t POS_CloseDevice(POS_HANDLE Device)
{
    Log("POS_CloseDevice(" + name(Device) + ")");
    return 0;
}

static POS_HANDLE newRequest(const char* Name)
{
    // Slots are reused after 1000 requests in a route: the 1001st takes the first slot again, logs
    // as R1 and replaces the name stored there.
    int* r = &requests[requestCount++ % 1000];
    requestNames[r] = Name ? Name : "";
    return r;
}

__attribute__((visibility("default"))) POS_HANDLE POS_CreateRequest(POS_HANDLE Device, const char* Name)
{
    POS_HANDLE r = newRequest(Name);
    Log("POS_CreateRequest(" + name(Device) + ", " + Quote(Name) + ") -> " + name(r));
    return r;
}

__attribute__((visibility("default"))) POS_HANDLE POS_CreateRequestEx(POS_HANDLE Device, const char* Name,
                                                                      const char* Parameters)
{
    POS_HANDLE r = newRequest(Name);
    std::string params = Parameters ? Parameters : "";
    // Writes each line break as a backslash and an n, so the call stays on one line of the log.
    // The replacement holds no line break itself, so searching on from the same position ends.
    for (size_t i = 0; (i = params.find('\n', i)) != std::string::npos;)
        params.replace(i, 1, "\\n");
    Log("POS_CreateRequestEx(" + name(Device) + ", " + Quote(Name) + ", \"" + params + "\") -> " + name(r));
    return r;
}

__attribute__((visibility("default"))) int32_t POS_PushRequestParam(POS_HANDLE Request, const char* Name,
                                                                    const char* Value)
{
    Log("POS_PushRequestParam(" + name(Request) + ", " + Quote(Name) + ", " + Quote(Value) + ")");
    return 0;
}

__attribute__((visibility("default"))) int32_t POS_PostRequest(POS_HANDLE Request, int32_t Mode)
{
    Log("POS_PostRequest(" + name(Request) + ", " + str(Mode) + ")");
    return 0;
}

// Returns at once; the timeout is only logged.
__attribute__((visibility("default"))) int32_t POS_WaitForRequestCompleted(POS_HANDLE Request, int32_t Milliseconds)
{
    Log("POS_WaitForRequestCompleted(" + name(Request) + ", " + str(Milliseconds) + ")");
    return 0;
}

__attribute__((visibility("default"))) int32_t POS_GetRequestStatus(POS_HANDLE Request)
{
    const std::string& request = requestNames[static_cast<int*>(Request)];
    // Calls are counted by request name, not by handle. Two requests of the same name share one
    // count, and asking twice about one request raises it too, so a "#2" rule answers the second
    // question under that name, whichever request it concerns.
    const int status = script().Number("status", request, script().Next("status " + request), 0);
    Log("POS_GetRequestStatus(" + name(Request) + ") -> " + str(status));
    return status;
}

__attribute__((visibility("default"))) int32_t POS_GetResponseValue(POS_HANDLE Request, const char* Name,
                                                                    char* Buffer, int32_t BufferSize)
{
    const std::string key = requestNames[static_cast<int*>(Request)] + "." + (Name ? Name : "");
    // The call number is fixed at 1 here and for the value, so a plain rule or one marked "#1"
    // applies however often the driver asks, and "#2" is never looked up.
    const int result = script().Number("response", key, 1, 0);
    const std::string* value = script().Find("value", key, 1);
    // On a scripted failure the driver's buffer is left untouched. On success without a value rule
    // it receives an empty string.
    if (result == 0 && Buffer && BufferSize > 0) {
        const std::string v = value ? *value : std::string();
        // strncpy adds no terminator when it cuts the text, hence the next line: with BufferSize
        // 4, "12345" arrives as "123". The log below still shows the whole scripted value.
        std::strncpy(Buffer, v.c_str(), size_t(BufferSize) - 1);
        Buffer[BufferSize - 1] = 0;
    }
    Log("POS_GetResponseValue(" + name(Request) + ", " + Quote(Name) + ", " + str(BufferSize) + ") -> " + str(result)
        + (result == 0 ? " " + Quote(value ? value->c_str() : "") : std::string()));
    return result;
}

__attribute__((visibility("default"))) int32_t POS_DestroyRequest(POS_HANDLE Request)
{
    Log("POS_DestroyRequest(" + name(Request) + ")");
    return 0;
}

__attribute__((visibility("default"))) int32_t POS_GetError(POS_HANDLE Handle)
{
    const int code = script().Number("error", "-", 1, 1);
    Log("POS_GetError(" + name(Handle) + ") -> " + str(code));
    return code;
}

__attribute__((visibility("default"))) const char* POS_GetErrorString(int32_t Code, const char* Language)
{
    const std::string* text = script().Find("text", str(Code), 1);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "d"
    // would become part of \xB9. The bytes are the Polish letters in Windows-1250.
    errorText = text ? *text : "B\xB3\xB9" "d " + str(Code);
    Log("POS_GetErrorString(" + str(Code) + ", " + Quote(Language) + ")");
    return errorText.c_str();
}

}
