/*
 * Runs a blocking GET on a curl handle made for that call. HttpGet checks the options, sets up the
 * handle and lets curl push the body through writeBody into a Sink on its own stack. The outcome
 * of the transfer, the HTTP status and the Sink's flag then become one HttpResponse; failures come
 * back through failed().
 */
#include "HttpClient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace kel::http {

namespace {

void initialiseCurl()
{
    // Global set-up must run once, before the first easy handle; call_once also holds back threads
    // that arrive while it is running.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    QByteArray body;
    qint64 limit = 0;
    bool tooLarge = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * count;
    // Tested before the append, so the body never grows past the limit. With limit 10 and 8 bytes
    // held, 2 more are taken, while 3 more are refused.
    if (sink->body.size() + qint64(bytes) > sink->limit) {
        sink->tooLarge = true;
        return 0;  // makes curl stop with a write error
    }
    sink->body.append(data, qsizetype(bytes));
    return bytes;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

HttpResponse failed(const QString& error, long status = 0)
{
    HttpResponse r;
    r.Status = status;
    r.Error = error;
    return r;
}

} // namespace

HttpResponse HttpGet(const QString& Url, const HttpGetOptions& Options)
{
    initialiseCurl();
    int proxyPort = 0;
    if (Options.Proxy) {
        bool ok = false;
        // " 8080 " passes as 8080; "0", "70000" and "80a" are refused.
        proxyPort = Options.Proxy->Port.trimmed().toInt(&ok);
        if (!ok || proxyPort <= 0 || proxyPort > 65535)
            return failed(QStringLiteral("proxy port is not a number: \"%1\"").arg(Options.Proxy->Port));
    }

    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle)
        return failed(QStringLiteral("curl_easy_init failed"));
    CURL* c = handle.get();

    // Every string handed to curl stays alive until the transfer ends.
    const QByteArray url = Url.toUtf8();
    const QByteArray proxyHost = Options.Proxy ? Options.Proxy->Host.toUtf8() : QByteArray();
    const QByteArray proxyUser = Options.Proxy ? Options.Proxy->User.toUtf8() : QByteArray();
    const QByteArray proxyPassword = Options.Proxy ? Options.Proxy->Password.toUtf8() : QByteArray();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    Sink sink;
    sink.limit = Options.MaxBytes;

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    // Turns a status of 400 or more into an error code, so Ok can rest on rc; otherwise a 404 page
    // would come back as a good body.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(Options.ConnectTimeoutMs));
    // A read time-out: below one byte per second for the whole period.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // curl counts this in whole seconds, so the value is rounded up: 1500 ms gives 2. The minimum
    // of 1 matters because 0 would switch the time-out off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(1, (Options.ReadTimeoutMs + 999) / 1000)));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    if (Options.Proxy) {
        curl_easy_setopt(c, CURLOPT_PROXY, proxyHost.constData());
        curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxyPort));
        curl_easy_setopt(c, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
        if (!proxyUser.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_ANY));
        }
    } else {
        // Left unset, this option would let curl take a proxy from the environment.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
    }

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    // Read before the result is judged, so a failure such as a 404 still carries its status.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Goes before the rc test: the refused write also sets rc, and curl's general write error
    // would hide the real cause.
    if (sink.tooLarge)
        return failed(QStringLiteral("answer larger than %1 bytes").arg(Options.MaxBytes), status);
    if (rc != CURLE_OK) {
        const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(rc));
        return failed(detail, status);
    }
    HttpResponse r;
    r.Ok = true;
    r.Status = status;
    r.Body = std::move(sink.body);
    return r;
}

} // namespace kel::http
