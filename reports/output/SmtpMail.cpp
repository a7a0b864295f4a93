/*
 * Turns a message into MIME text held in memory and delivers it through libcurl, and also builds
 * the argument list for the desktop composer. The text is complete before any connection is made,
 * so an unreadable attachment stops the sending early. The recipients are used twice, in the To
 * header and in the SMTP envelope, and libcurl then pulls the text piece by piece through a read
 * callback. Failures in sending come back as false with a text for the user.
 */
#include "reports/output/SmtpMail.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <curl/curl.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace kel::reports {
namespace {

// ISO-8859-2 bytes of the text, or nothing when a character is outside it.
std::optional<QByteArray> toLatin2(const QString& Text)
{
    const QByteArray in = Text.toUtf8();
    iconv_t cd = iconv_open("ISO-8859-2", "UTF-8");
    if (cd == iconv_t(-1))
        return std::nullopt;
    // ISO-8859-2 needs one byte for each character and UTF-8 at least one, so the input size is
    // always enough and a single iconv call will do. The extra byte keeps the buffer from being
    // empty for an empty text.
    QByteArray out(in.size() + 1, '\0');
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char* dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1) || srcLeft != 0)
        return std::nullopt;
    // Cuts off the unused rest: "żona" is 5 bytes in UTF-8, the buffer has 6, iconv writes 4 and
    // leaves 2, so 4 remain.
    out.truncate(out.size() - int(dstLeft));
    return out;
}

QByteArray base64Lines(const QByteArray& Data)
{
    const QByteArray b = Data.toBase64();
    QByteArray out;
    // MIME allows at most 76 characters in a base64 line. 100 bytes encode to 136 characters,
    // giving lines of 76 and 60; empty data gives no line.
    for (int i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

// Line breaks do not count as plain, so a header text containing one gets encoded and cannot end
// its header line early.
bool isPlainAscii(const QString& Text)
{
    for (QChar c : Text)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != u'\t'))
            return false;
    return true;
}

QByteArray crlf(const QString& Text)
{
    QString t = Text;
    // All line ends are first reduced to a single LF. Without this step an existing CR LF would
    // turn into CR CR LF below.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t.toUtf8();
}

QString addressOnly(const QString& Text) { return Text.trimmed(); }

// One address or several separated by ";" or ",".
QStringList addresses(const QString& Text)
{
    QStringList out;
    for (const QString& a : Text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!a.trimmed().isEmpty())
            out << a.trimmed();
    return out;
}

struct Upload {
    QByteArray data;
    // Bytes already handed to libcurl; it never passes the size of data.
    qsizetype pos = 0;
};

// libcurl calls this until it returns 0, which marks the end of the message. With a buffer of
// 16384, a message of 40000 bytes goes out as 16384, 16384 and 7232, then 0.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* u = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = size_t(u->data.size() - u->pos);
    const size_t n = left < room ? left : room;
    std::memcpy(buffer, u->data.constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

} // namespace

QByteArray EncodeHeaderText(const QString& Text)
{
    if (isPlainAscii(Text))
        return Text.toLatin1();
    // Encoded words stay under the line length: split by whole characters.
    QByteArray out;
    QString chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        // A line break followed by a space continues the header. Readers drop the white space
        // between neighbouring encoded words, so the pieces join without a gap.
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toUtf8().toBase64() + "?=";
        chunk.clear();
    };
    for (QChar c : Text) {
        chunk += c;
        // A chunk has at most 38 bytes before the last addition and 41 after it. That makes 56
        // base64 characters, or 68 with the 12 of the frame, below the limit of 75 for one encoded
        // word.
        if (chunk.toUtf8().size() >= 39)
            flush();
    }
    flush();
    return out;
}

// All parts are base64, which has no hyphen, so a boundary line starting with "--" cannot turn up
// inside their content. A caller may pass its own boundary; an empty one is replaced by a random
// one.
QByteArray BuildMimeMessage(const TOutgoingMail& Mail, const QByteArray& Boundary)
{
    const QByteArray boundary =
        Boundary.isEmpty() ? "=_kel_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() : Boundary;
    const QString from = addressOnly(Mail.Settings.EMail);
    QByteArray m;
    m += "From: " + from.toUtf8() + "\r\n";
    m += "To: " + addresses(Mail.Message.To).join(QStringLiteral(", ")).toUtf8() + "\r\n";
    m += "Subject: " + EncodeHeaderText(Mail.Message.Subject) + "\r\n";
    m += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@kel>\r\n";
    if (Mail.Settings.ReadReceipts)
        m += "Disposition-Notification-To: " + from.toUtf8() + "\r\n";
    if (Mail.Settings.DeliveryReceipts)
        m += "Return-Receipt-To: " + from.toUtf8() + "\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    m += "This is a multi-part message in MIME format.\r\n";

    const QString body = QString::fromUtf8(crlf(Mail.Message.Body));
    // One character outside the set, such as the euro sign, puts the whole body into UTF-8. The
    // charset header and the bytes below must follow the same choice.
    const std::optional<QByteArray> latin2 = toLatin2(body);
    m += "--" + boundary + "\r\n";
    m += QByteArray("Content-Type: text/plain; charset=") + (latin2 ? "iso-8859-2" : "utf-8") + "\r\n";
    m += "Content-Transfer-Encoding: base64\r\n\r\n";
    m += base64Lines(latin2 ? *latin2 : body.toUtf8());

    for (const QString& path : Mail.Attachments) {
        QFile f(path);
        // Throws rather than leaving the file out, so no message goes out without one of its
        // documents. SendSmtpMail catches this and passes the text on in Error.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("Nie można odczytać załącznika %1.").arg(path).toStdString());
        const QString name = QFileInfo(path).fileName();
        const QByteArray encoded = EncodeHeaderText(name);
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/pdf; name=\"" + encoded + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + encoded + "\"\r\n\r\n";
        m += base64Lines(f.readAll());
    }
    m += "--" + boundary + "--\r\n";
    return m;
}

bool SendSmtpMail(const TOutgoingMail& Mail, QString& Error)
{
    // Runs once per process, at the first message. A failure is remembered as well, so later calls
    // are refused at once.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised) {
        Error = QStringLiteral("Nie można uruchomić obsługi poczty.");
        return false;
    }
    QByteArray message;
    try {
        message = BuildMimeMessage(Mail);
    } catch (const std::exception& e) {
        Error = QString::fromUtf8(e.what());
        return false;
    }
    const TSmtpSettings& s = Mail.Settings;
    const bool login = s.Authenticate == 1;
    const QString port = s.Port.trimmed().isEmpty() ? QStringLiteral("25") : s.Port.trimmed();
    // Port 465 speaks TLS from the first byte. Any other port, such as 587, starts in clear and is
    // upgraded by STARTTLS as CURLOPT_USE_SSL asks below.
    const bool implicitTls = port == u"465";
    const QByteArray url = (QString::fromLatin1(implicitTls ? "smtps://%1:%2" : "smtp://%1:%2")
                                .arg(s.Server.trimmed(), port))
                               .toUtf8();

    CURL* curl = curl_easy_init();
    if (!curl) {
        Error = QStringLiteral("Nie można uruchomić obsługi poczty.");
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* recipients = nullptr;
    QStringList to = addresses(Mail.Message.To);
    if (s.CopyToSender)
        to << addressOnly(s.EMail);  // the blind copy lives only in the envelope
    for (const QString& a : to)
        recipients = curl_slist_append(recipients, ("<" + a.toUtf8() + ">").constData());
    const QByteArray from = "<" + addressOnly(s.EMail).toUtf8() + ">";
    const QByteArray user = s.UserName.toUtf8();
    const QByteArray password = s.Password.toUtf8();
    // libcurl keeps only pointers to this object, the recipient list and the error buffer, so all
    // three must stay alive until the transfer is over.
    Upload upload{message, 0};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    // The call blocks its caller: at most 20 seconds for connecting and 300 for the whole
    // transfer.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // With a login the transfer stops before the credentials are sent if the server offers no TLS.
    // Without one it goes on unencrypted in that case.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(login ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (login) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK)
        return true;
    if (rc == CURLE_USE_SSL_FAILED)
        Error = QStringLiteral("Serwer poczty %1 nie oferuje połączenia szyfrowanego (STARTTLS), a konto wymaga "
                               "logowania: hasło nie zostało wysłane, wiadomość nie została wysłana.")
                    .arg(s.Server.trimmed());
    else
        Error = QStringLiteral("Nie udało się wysłać wiadomości: %1")
                    .arg(QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)));
    return false;
}

// Each value is a list element of its own, so paths with spaces need no quoting. Two files with a
// copy to the sender make seven arguments: the encoding flag, two for the copy and two for each
// file.
QStringList ComposerArguments(const TSmtpSettings& Settings, const QStringList& Files)
{
    QStringList args{QStringLiteral("--utf8")};
    if (Settings.CopyToSender && !Settings.EMail.trimmed().isEmpty())
        args << QStringLiteral("--bcc") << Settings.EMail.trimmed();
    for (const QString& f : Files)
        args << QStringLiteral("--attach") << f;
    return args;
}

} // namespace kel::reports
