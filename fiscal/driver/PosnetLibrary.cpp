/*
 * Runs the Posnet routes (connection test, receipt, last number, cancel) as named requests to the
 * vendor library. Each route creates a TPosnetSession on its stack and calls Load(), then Open(),
 * then Request() and Done() in pairs, reading any Response() between the two. Library errors
 * travel as a TPosnetError exception from the session to the route, which turns them into its
 * return value and, for a print, a message box. The session's destructor releases whatever is
 * still held, so a route may leave at any point.
 */
#include "fiscal/driver/PosnetLibrary.h"

#include "fiscal/driver/PosnetApi.h"
#include "fiscal/driver/VendorLibrary.h"
#include "platform/base/CodePage.h"

#include <QFile>

namespace kel::fiscal {

namespace {

// Applies to each request separately, so a receipt with many lines can take far longer in all.
constexpr int32_t kWaitMs = 5000;
constexpr const char* kLanguage = "pl";

// Carries the library's message out of the session; each route catches it, so it does not reach
// their callers.
struct TPosnetError {
    QString Text;
};

// The library's functions for one call.
struct TPosnetApi {
    // The pointers stay null until Load() fills them in its own order; Finish() uses
    // DestroyRequest to tell whether there is anything it can call.
    decltype(&::POS_CreateDeviceHandle) CreateDeviceHandle = nullptr;
    decltype(&::POS_SetDebugLevel) SetDebugLevel = nullptr;
    decltype(&::POS_SetDeviceParam) SetDeviceParam = nullptr;
    decltype(&::POS_OpenDevice) OpenDevice = nullptr;
    decltype(&::POS_CloseDevice) CloseDevice = nullptr;
    decltype(&::POS_CreateRequest) CreateRequest = nullptr;
    decltype(&::POS_CreateRequestEx) CreateRequestEx = nullptr;
    decltype(&::POS_PushRequestParam) PushRequestParam = nullptr;
    decltype(&::POS_PostRequest) PostRequest = nullptr;
    decltype(&::POS_WaitForRequestCompleted) WaitForRequestCompleted = nullptr;
    decltype(&::POS_GetRequestStatus) GetRequestStatus = nullptr;
    decltype(&::POS_GetResponseValue) GetResponseValue = nullptr;
    decltype(&::POS_DestroyRequest) DestroyRequest = nullptr;
    decltype(&::POS_GetError) GetError = nullptr;
    decltype(&::POS_GetErrorString) GetErrorString = nullptr;

    // Resolves every function; the first missing one is named.
    const char* Load(TVendorLibrary& Library)
    {
// Builds the exported name from the member's name, CloseDevice giving "POS_CloseDevice", and
// leaves Load() at the first failure with the later pointers still null.
#define KEL_POS_RESOLVE(name)                        \
    if (!Library.Resolve(name, "POS_" #name))        \
        return "POS_" #name;
        KEL_POS_RESOLVE(CreateDeviceHandle)
        KEL_POS_RESOLVE(SetDebugLevel)
        KEL_POS_RESOLVE(SetDeviceParam)
        KEL_POS_RESOLVE(OpenDevice)
        KEL_POS_RESOLVE(CloseDevice)
        KEL_POS_RESOLVE(CreateRequest)
        KEL_POS_RESOLVE(CreateRequestEx)
        KEL_POS_RESOLVE(PushRequestParam)
        KEL_POS_RESOLVE(PostRequest)
        KEL_POS_RESOLVE(WaitForRequestCompleted)
        KEL_POS_RESOLVE(GetRequestStatus)
        KEL_POS_RESOLVE(GetResponseValue)
        KEL_POS_RESOLVE(DestroyRequest)
        KEL_POS_RESOLVE(GetError)
        KEL_POS_RESOLVE(GetErrorString)
#undef KEL_POS_RESOLVE
        return nullptr;
    }
};

// One route's session with the printer: the device opened at the start,
// the request in flight, and the clean-up every route needs on an error.
class TPosnetSession {
public:
    explicit TPosnetSession(const TDriverCall& Call)
        : m_call(Call), m_library(Call.ProgramFolder, kPosnetLibraryFile)
    {
    }
    // The destructor body runs before the members are destroyed, so the library object still
    // exists while the handles are released. After an explicit Finish() it finds nothing left to
    // do.
    ~TPosnetSession() { Finish(); }

    // False (with the box) when the library or a function is missing.
    bool Load()
    {
        if (!m_library.Loaded()) {
            ShowMissingLibrary(QString::fromLatin1(kPosnetLibraryFile));
            return false;
        }
        if (const char* missing = m_api.Load(m_library)) {
            ShowMissingLibrary(QString::fromLatin1(kPosnetLibraryFile), missing);
            return false;
        }
        return true;
    }

    // Needs a successful Load(). On failure it throws with m_device still null, which is how a
    // route knows that there is no printer to send a cancel to.
    void Open()
    {
        // The library finds its own data files beside the program.
        qputenv("POSNET_LIB_SHARE_DIR", QFile::encodeName(m_call.ProgramFolder));
        const TDFConfig& c = m_call.Config();
        POS_HANDLE handle = nullptr;
        if (c.TYP_PODLACZENIA >= 1 && c.TYP_PODLACZENIA <= 3)
            handle = m_api.CreateDeviceHandle(c.TYP_PODLACZENIA);
        m_api.SetDebugLevel(handle, -2);
        // Port 3 gives "COM3,9600,8,N,1,N"; connection types 1 and 2 pass this text on, type 3
        // uses the address and port from the settings instead.
        const QByteArray com = "COM" + QByteArray::number(c.COM) + ",9600,8,N,1,N";
        switch (c.TYP_PODLACZENIA) {
        case 1:
            m_api.SetDeviceParam(handle, 0x20001, com.constData());
            break;
        case 2:
            m_api.SetDeviceParam(handle, 0x20007, "");
            m_api.SetDeviceParam(handle, 0x20001, com.constData());
            break;
        case 3:
            // The temporary byte array lives until the end of the full expression, so the pointer
            // is valid for the length of the call.
            m_api.SetDeviceParam(handle, 0x20005, m_call.Raw(c.IP4).constData());
            m_api.SetDeviceParam(handle, 0x20006, m_call.Raw(c.PORT).constData());
            break;
        default:
            break;
        }
        m_device = m_api.OpenDevice(handle);
        // There is no device to ask when opening fails, so the error is read with a null handle.
        if (!m_device)
            throw TPosnetError{ErrorText(m_api.GetError(nullptr))};
    }

    // Creates, fills, posts and waits for a request; a failed status raises.
    // The request stays pending until Done().
    void Request(const char* Name, const QList<std::pair<QByteArray, QByteArray>>& Params = {},
                 const QByteArray& Ex = QByteArray())
    {
        // The test is for null, not empty: the default argument selects the plain request, while
        // even an empty but non-null text would go to CreateRequestEx.
        m_request = Ex.isNull() ? m_api.CreateRequest(m_device, Name)
                                : m_api.CreateRequestEx(m_device, Name, Ex.constData());
        for (const auto& [name, value] : Params)
            m_api.PushRequestParam(m_request, name.constData(), value.constData());
        m_api.PostRequest(m_request, 0);
        m_api.WaitForRequestCompleted(m_request, kWaitMs);
        // The result of the wait is not looked at; the status read afterwards decides. When it
        // throws, m_request stays set so that Done() or Finish() can destroy it. Starting another
        // request without Done() would overwrite the handle and lose it.
        const int32_t status = m_api.GetRequestStatus(m_request);
        if (status != 0)
            throw TPosnetError{ErrorText(status)};
    }

    // Reads from the pending request, so it belongs after Request() and before Done().
    QByteArray Response(const char* Name)
    {
        // One byte longer than the size given to the library, which leaves index 250 free for the
        // closing zero however much is written.
        char buffer[251] = {};
        if (m_api.GetResponseValue(m_request, Name, buffer, 250) != 0)
            throw TPosnetError{ErrorText(m_api.GetError(m_device))};
        buffer[250] = 0;
        return QByteArray(buffer);
    }

    // Clearing the handle makes a second call harmless; error paths rely on this, as Done() and
    // Finish() may both run.
    void Done()
    {
        if (m_request)
            m_api.DestroyRequest(m_request);
        m_request = nullptr;
    }

    // Cancels whatever the printer has open.
    void Cancel()
    {
        // Uses a request handle of its own and checks no status, so it does not throw and can run
        // inside a catch block. It needs an open device.
        POS_HANDLE request = m_api.CreateRequest(m_device, "prncancel");
        m_api.PostRequest(request, 0);
        m_api.WaitForRequestCompleted(request, kWaitMs);
        m_api.DestroyRequest(request);
    }

    void Finish()
    {
        // After a failed Load() the pointer may be null, and then no handle can exist either.
        if (!m_api.DestroyRequest)
            return;
        // The request goes before the device it was created on.
        Done();
        if (m_device)
            m_api.CloseDevice(m_device);
        m_device = nullptr;
    }

    bool DeviceOpen() const { return m_device != nullptr; }

private:
    QString ErrorText(int32_t Code)
    {
        const char* text = m_api.GetErrorString(Code, kLanguage);
        // A code without a text gives an empty string.
        return text ? FromCp1250(QByteArray(text)) : QString();
    }

    const TDriverCall& m_call;
    TVendorLibrary m_library;
    TPosnetApi m_api;
    POS_HANDLE m_device = nullptr;
    POS_HANDLE m_request = nullptr;
};

QByteArray cp(const QString& Text) { return ToCp1250Lossy(Text); }

} // namespace

QString PosnetGrosz(int64_t Value10000)
{
    return QString::number(GroszHalfAwayFromZero(Value10000));
}

QString PosnetGrosz(double Amount)
{
    // The total formatted to two decimals, as the printer is told it, and
    // read back as whole grosz.
    QString text = QString::number(Amount, 'f', 2);
    text.remove(QLatin1Char('.'));
    // Reading the digits as a number drops leading zeros: 0.05 becomes "0.05", then "005", then 5,
    // while 12.3 becomes "1230".
    const qlonglong grosz = text.toLongLong();
    return QString::number(grosz);
}

QString PosnetQuantity(double Quantity)
{
    // 1.5 becomes "1,50"; a third decimal is rounded away, so 1.257 becomes "1,26".
    return QString::number(Quantity, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool CheckConnectionPosnetLibrary(const TDriverCall& Call)
{
    TPosnetSession session(Call);
    if (!session.Load())
        return false;
    try {
        session.Open();
        session.Finish();
        return true;
    } catch (const TPosnetError&) {
        // A failed open is reported by the return value alone, without a box; the destructor does
        // the clean-up.
        return false;
    }
}

// The order is trinit, one trline per item, trpayment, trend. Any failed status jumps to the catch
// block, so a later step runs only if the earlier ones were accepted.
bool PrintPFPosnetLibrary(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    TPosnetSession session(Call);
    if (!session.Load())
        return false;
    try {
        session.Open();
        session.Request("trinit", {{"bm", "1"}});
        session.Done();
        for (const TPozycjaPF& item : Receipt.Items) {
            // The name is cut to 40 characters before the conversion; the rate goes as the raw
            // bytes from the text table.
            session.Request("trline", {{"na", cp(Call.Text(item.Nazwa).left(40))},
                                       {"vt", Call.Raw(item.Vat)},
                                       {"pr", cp(PosnetGrosz(item.Cena))},
                                       {"il", cp(PosnetQuantity(item.Ilosc))},
                                       {"wa", cp(PosnetGrosz(item.Wartosc))}});
            session.Done();
        }
        const QByteArray total = cp(PosnetGrosz(Receipt.Total));
        // A total of 12.30 is sent as "wa,1230" here and again as "to,1230" and "fp,1230" in the
        // closing request, from the same text, so the figures cannot differ.
        session.Request("trpayment", {}, "ty,0\nre,0\nwa," + total);
        session.Done();
        session.Request("trend", {}, "to," + total + "\nfp," + total);
        session.Done();
        session.Finish();
        return true;
    } catch (const TPosnetError& error) {
        // The failed request is released first, then the open transaction is cancelled while the
        // device is still open. The box comes last, when the printer has already been let go.
        session.Done();
        if (session.DeviceOpen())
            session.Cancel();
        session.Finish();
        DriverBox(error.Text);
        return false;
    }
}

QString NrParagonuPosnetLibrary(const TDriverCall& Call)
{
    TPosnetSession session(Call);
    if (!session.Load())
        return QString();
    try {
        session.Open();
        session.Request("scnt");
        const QString number = FromCp1250(session.Response("bn"));
        session.Done();
        session.Finish();
        return number;
    } catch (const TPosnetError&) {
        // Covers a failed open, request or response alike: the caller gets an empty number and no
        // box.
        return QString();
    }
}

void CancelPFPosnetLibrary(const TDriverCall& Call)
{
    TPosnetSession session(Call);
    if (!session.Load())
        return;
    try {
        session.Open();
        session.Request("strns");
        const QByteArray open = session.Response("to");
        session.Done();
        // The cancel is sent only when the printer answers "1" for an open transaction; errors on
        // this route are swallowed.
        if (open == "1")
            session.Cancel();
        session.Finish();
    } catch (const TPosnetError&) {
    }
}

} // namespace kel::fiscal
