/*
 * Reads single values of a row and gives them back in the text form the file takes, or throws a
 * TJpkBuildError naming the row's document. The optional readers (token, date, number, formatted)
 * return nothing for an absent value and refuse a wrong one; the required ones call them and turn
 * absence into a refusal as well. Element names are passed in the file's spelling, which the
 * messages show, and are lower-cased to find the column. JpkTotal applies the amount limit to a
 * sum, which belongs to no row.
 */
#include "exchange/jpk/JpkRowReader.h"

#include "exchange/jpk/JpkValueTypes.h"
#include "exchange/xml/XmlFormat.h"

using kel::Decimal;
using kel::xml::FormatXmlAmount;
using kel::xml::FormatXmlDate;

int JpkDigits(const QString& Number)
{
    int n = 0;
    // Signs and the decimal point do not count: "-1234.50" has 6 digits.
    for (const QChar c : Number)
        n += c.isDigit() ? 1 : 0;
    return n;
}

QString TJpkRowReader::document(int Row) const
{
    const QString nr = JpkToken(value(Row, DocumentField).toString());
    // Row counts from zero and the message from one, so row 0 without a number is called "wiersz
    // 1".
    return nr.isEmpty() ? QStringLiteral("wiersz %1").arg(Row + 1) : nr;
}

void TJpkRowReader::missing(int Row, const QString& Element) const
{
    throw TJpkBuildError(QStringLiteral("Dokument „%1” nie ma wartości %2, którą plik %3 musi zawierać.")
                             .arg(document(Row), Element, File)
                         + JpkNotSaved);
}

void TJpkRowReader::invalid(int Row, const QString& Element, const QString& Text, const QString& Rule) const
{
    throw TJpkBuildError(QStringLiteral("Dokument „%1” ma w polu %2 wartość „%3”, której plik %4 nie przyjmuje: %5.")
                             .arg(document(Row), Element, Text, File, Rule)
                         + JpkNotSaved);
}

void TJpkRowReader::partial(int Row, const QString& Has, const QString& Lacks) const
{
    throw TJpkBuildError(QStringLiteral("Dokument „%1” ma wartość %2 bez %3; plik %4 przyjmuje te pola tylko razem.")
                             .arg(document(Row), Has, Lacks, File)
                         + JpkNotSaved);
}

std::optional<QString> TJpkRowReader::token(int Row, const QString& Element) const
{
    const QString t = JpkToken(value(Row, Element.toLower()).toString());
    if (t.isEmpty())
        return std::nullopt;
    // The length is measured on the text JpkToken returns, not on the raw column. The message
    // quotes only the first 40 characters, to stay readable.
    if (JpkLength(t) > 256)
        invalid(Row, Element, t.left(40) + QStringLiteral("…"), QStringLiteral("plik przyjmuje w tym polu najwyżej 256 znaków"));
    return t;
}

QString TJpkRowReader::requiredToken(int Row, const QString& Element) const
{
    const std::optional<QString> t = token(Row, Element);
    // missing() never returns, which is what makes the dereference below valid; requiredDate
    // depends on it in the same way.
    if (!t)
        missing(Row, Element);
    return *t;
}

std::optional<QString> TJpkRowReader::date(int Row, const QString& Element) const
{
    const QVariant v = value(Row, Element.toLower());
    bool ok = true;
    const std::optional<QDate> d = JpkDate(v, ok);
    // Two failures end in the same refusal: a value that cannot be read as a date, and a real date
    // outside the range the files hold.
    if (ok && d && !IsJpkDate(*d))
        ok = false;
    // Must come before the test for absence, or an unreadable date could pass for a null one and
    // be left out silently.
    if (!ok)
        invalid(Row, Element, v.toString(),
                QStringLiteral("plik przyjmuje daty od %1 do %2").arg(FormatXmlDate(JpkFirstDate), FormatXmlDate(JpkLastDate)));
    if (!d)
        return std::nullopt;
    return FormatXmlDate(*d);
}

QString TJpkRowReader::requiredDate(int Row, const QString& Element) const
{
    const std::optional<QString> d = date(Row, Element);
    if (!d)
        missing(Row, Element);
    return *d;
}

std::optional<Decimal> TJpkRowReader::number(int Row, const QString& Element) const
{
    const QVariant v = value(Row, Element.toLower());
    bool ok = true;
    const std::optional<Decimal> d = JpkDecimal(v, ok);
    if (!ok)
        invalid(Row, Element, v.toString().trimmed(), QStringLiteral("to nie jest liczba"));
    return d;
}

std::optional<QString> TJpkRowReader::formatted(int Row, const QString& Element, bool Quantity) const
{
    const std::optional<Decimal> d = number(Row, Element);
    if (!d)
        return std::nullopt;
    const QString text = Quantity ? kel::xml::FormatXmlQuantity(*d) : FormatXmlAmount(*d);
    // Digits are counted after formatting, so the added decimals use up the limit: 1234.5 becomes
    // 1234.50 and counts 6. An amount can thus have at most 16 digits before the point (16 + 2 =
    // 18); with 17 it is refused.
    if (JpkDigits(text) > (Quantity ? JpkQuantityDigits : JpkAmountDigits))
        invalid(Row, Element, text, QStringLiteral("liczba ma więcej cyfr, niż plik przyjmuje"));
    return text;
}

QString JpkTotal(const Decimal& Total, const QString& What, const QString& File)
{
    const QString text = FormatXmlAmount(Total);
    // The amounts may each fit and their sum still be too long, so the total needs its own check.
    if (JpkDigits(text) > JpkAmountDigits)
        throw TJpkBuildError(QStringLiteral("%1 %2 jest większa, niż plik %3 przyjmuje.").arg(What, Total.toString(2), File)
                             + JpkNotSaved);
    return text;
}
