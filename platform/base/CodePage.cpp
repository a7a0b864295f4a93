/*
 * Converts text between Unicode and code page 1250, each call with a converter of its own. Lossy
 * encoding rests on the strict one, and file decoding tries UTF-8 before falling back.
 */
#include "platform/base/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kel {

namespace {
const char* const kCp1250 = "windows-1250";
}

std::optional<QByteArray> ToCp1250(const QString& Text)
{
    QStringEncoder encoder(kCp1250);
    QByteArray bytes = encoder.encode(Text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

QByteArray ToCp1250Lossy(const QString& Text)
{
    if (auto whole = ToCp1250(Text))
        return *whole;
    // Character by character, so that the substitute is the same "?" for
    // every converter backend.
    QByteArray out;
    out.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        // A surrogate pair is encoded as one unit, so an emoji becomes one "?", not two.
        qsizetype n = Text[i].isHighSurrogate() && i + 1 < Text.size() ? 2 : 1;
        const auto bytes = ToCp1250(Text.mid(i, n));
        out += bytes ? *bytes : QByteArray("?");
        i += n - 1;
    }
    return out;
}

QString FromCp1250(const QByteArray& Bytes)
{
    QStringDecoder decoder(kCp1250);
    return decoder.decode(Bytes);
}

QString DecodeUtf8OrCp1250(const QByteArray& Bytes)
{
    QByteArray body = Bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Stateless makes a sequence cut off at the end an error; otherwise a code page 1250 text
    // ending in "ó" (F3) could pass as UTF-8.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    return FromCp1250(body);
}

} // namespace kel
