/*
 * Builds the bracketed text of a fiscal receipt instruction out of small pieces. Item makes the
 * keys of one sale line, Head makes the port and date lines, and Receipt wraps both in the PARAGON
 * section with the item count and total. Nothing is checked or summed, so a test can also build
 * text that contradicts itself. Shown goes the other way and turns raw bytes into text for a
 * failure message.
 */
#pragma once

// Receipt sections of instruction files, written as the driver writes them.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <string>

namespace kel::test {

struct ReceiptItem {
    QString Body;  // the keys inside [#POZYCJA]...[POZYCJA#]
};

inline ReceiptItem Item(const char* name, const char* price, const char* quantity, const QString& more = {},
                        const char* rate = "01")
{
    // All four values go in with one arg call, so a "%1" inside a name stays as it is. The VAT
    // mark is %4 because the rate is the last parameter though it stands second in the text.
    return ReceiptItem{QStringLiteral("[#NAZWA]%1[NAZWA#][#VAT]%4[VAT#][#CENA]%2[CENA#][#ILOSC]%3[ILOSC#]")
                           .arg(QString::fromUtf8(name), QString::fromLatin1(price), QString::fromLatin1(quantity),
                                QString::fromLatin1(rate))
                       + more};
}

// Bytes shown readably: line ends and bytes outside printable ASCII escaped.
inline std::string Shown(const QByteArray& bytes)
{
    std::string s;
    for (char ch : bytes) {
        // Without the cast a signed char such as 0x9C would be negative and print as more than two
        // hex digits.
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\r') {
            s += "\\r";
        } else if (b == '\n') {
            // The escape is followed by a real line end, so the output breaks where the data does.
            s += "\\n\n";
        } else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            s += hex;
        } else {
            s += static_cast<char>(b);
        }
    }
    return s;
}

inline QString Head(const QString& date, const QString& port = QStringLiteral("COM1"))
{
    return QStringLiteral("[#PORT]%1[PORT#]\r\n[#DATA_SYSTEMOWA]%2[DATA_SYSTEMOWA#]").arg(port, date);
}

// One element a line; `count` < 0 declares as many items as given.
inline QString Receipt(const QString& head, const QList<ReceiptItem>& items, const QString& amount,
                       const QString& extra = {}, int count = -1)
{
    QString text = QStringLiteral("[#PARAGON]\r\n") + head + QStringLiteral("\r\n[#POZYCJE]\r\n");
    for (const ReceiptItem& i : items)
        text += QStringLiteral("[#POZYCJA]") + i.Body + QStringLiteral("[POZYCJA#]\r\n");
    // Zero is a declared count too; only a negative one falls back to items.size(). Two items with
    // count 3 give [#POZYCJI]3[POZYCJI#].
    text += QStringLiteral("[POZYCJE#]\r\n[#POZYCJI]%1[POZYCJI#]\r\n").arg(count < 0 ? items.size() : count);
    text += QStringLiteral("[#KWOTA]") + amount + QStringLiteral("[KWOTA#]\r\n");
    return text + extra + QStringLiteral("[PARAGON#]\r\n");
}

} // namespace kel::test
