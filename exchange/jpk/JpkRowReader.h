#pragma once

// How a tax file's writer reads the values of its rows (a grid's or a
// query's) as the file's types take them, and refuses a row the tax office
// would not accept, naming its document: tokens of at most 256 characters,
// dates the files can hold, exact amounts of at most 18 digits and
// quantities of at most 22. The writers of the sales invoice and the
// warehouse files read their rows through it.

#include "exchange/jpk/JpkRows.h"

#include <QString>

#include <optional>

// The line every refusal of a file ends with.
inline const QString JpkNotSaved = QStringLiteral("\nPlik nie został zapisany.");

// The digits an amount (18, two of them decimals) and a quantity (22, up
// to six of them decimals) of the files may have.
constexpr int JpkAmountDigits = 18;
constexpr int JpkQuantityDigits = 22;
// The digits of a number's text.
int JpkDigits(const QString& Number);

struct TJpkRowReader {
    const TJpkRows& Rows;
    QString DocumentField;  // the lower-case column of the row's document number
    QString File;           // the file in the messages ("JPK_FA")

    QVariant value(int Row, const QString& Field) const { return Rows.Value(Row, Field); }

    // The row's document for a message: its number, or its position.
    QString document(int Row) const;

    // "Dokument „FS 1” nie ma wartości P_1, którą plik JPK_FA musi zawierać."
    [[noreturn]] void missing(int Row, const QString& Element) const;
    // A value outside the element's type; Rule says what the file takes.
    [[noreturn]] void invalid(int Row, const QString& Element, const QString& Text, const QString& Rule) const;
    // One field of a group the structure takes only together without another.
    [[noreturn]] void partial(int Row, const QString& Has, const QString& Lacks) const;

    // The text of a token element (the column of its lower-case name):
    // nothing when null or blank.
    std::optional<QString> token(int Row, const QString& Element) const;
    QString requiredToken(int Row, const QString& Element) const;

    // A date as yyyy-MM-dd: nothing when null.
    std::optional<QString> date(int Row, const QString& Element) const;
    QString requiredDate(int Row, const QString& Element) const;

    // An exact number: nothing when null or empty.
    std::optional<kel::Decimal> number(int Row, const QString& Element) const;
    // A number in the file's form (an amount with two places, a quantity
    // with up to six), refused when it has more digits than the element
    // holds; nothing when null.
    std::optional<QString> formatted(int Row, const QString& Element, bool Quantity) const;
    std::optional<QString> amount(int Row, const QString& Element) const { return formatted(Row, Element, false); }
    std::optional<QString> quantity(int Row, const QString& Element) const { return formatted(Row, Element, true); }

    bool flag(int Row, const QString& Element) const { return value(Row, Element.toLower()).toBool(); }
};

// A total of the file's control element in its form, refused when it has
// more digits than an amount holds; What names it in the message ("Suma
// wartości brutto faktur").
QString JpkTotal(const kel::Decimal& Total, const QString& What, const QString& File);
