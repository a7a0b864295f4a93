#pragma once

// Plain HTTP(S) GET of a whole response into memory over libcurl: the
// stand-in of the platform's HTTP client. One transfer per call, nothing
// kept between calls, no file written.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kel::http {

struct HttpProxy {
    QString Host;
    // The proxy's port as the settings hold it; a text that is not a port
    // number fails the request before anything is sent.
    QString Port;
    QString User;
    QString Password;  // sent to the proxy only; never logged
};

struct HttpGetOptions {
    int ConnectTimeoutMs = 10000;
    // The transfer fails when nothing arrives for this long once connected.
    int ReadTimeoutMs = 30000;
    // Without a proxy the request goes direct: proxies named in the
    // environment are not used either.
    std::optional<HttpProxy> Proxy;
    // Larger answers fail: the callers read small text files.
    qint64 MaxBytes = 16 * 1024 * 1024;
};

struct HttpResponse {
    bool Ok = false;      // a complete answer with a status below 400
    long Status = 0;      // the HTTP status, 0 when no answer came
    QByteArray Body;      // the whole body when Ok
    QString Error;        // what went wrong when not Ok (for logs and tests)
};

// GET of Url (http or https only; redirects followed within those two).
HttpResponse HttpGet(const QString& Url, const HttpGetOptions& Options = {});

} // namespace kel::http
