#pragma once

// What every tax file's writer shares: the rows it writes from (a grid's or
// a query's), the refusal of a file the tax office would not accept, the
// clock of the file's time stamp, the reading of a row's values and the
// check of the company's NIP and name.

#include "core/KelException.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

// A file that cannot be written as the tax office accepts it (a row
// without a required value, a value that is no number or date): the
// message names the row's document or the field; nothing is saved.
class TJpkBuildError : public kel::KelException {
public:
    using KelException::KelException;
};

// The rows of one register as a grid or a query holds them: the number of
// rows and a value by row and (lower-case) column name.
struct TJpkRows {
    int Count = 0;
    std::function<QVariant(int Row, const QString& Field)> Value;
};

// Sets one named parameter of a file's query (a query's or a grid's), so
// that a window's grids and a reader without a window bind alike.
using TJpkParamSetter = std::function<void(const QString& Name, const QVariant& Value)>;

// Rows held in memory, by lower-case column name.
TJpkRows JpkRowsOf(const QList<QVariantMap>& Rows);
// Opens the query and reads every row into memory (lower-case names).
QList<QVariantMap> ReadJpkRows(kel::db::Query& Query);

// The clock of DataWytworzeniaJPK (the workstation's local time); tests
// put a fixed one here, an empty function restores the real one.
void SetJpkClock(std::function<QDateTime()> Clock);
QDateTime JpkNow();

// A row's value as an exact number: nothing for a null or empty value,
// Ok false for text that is no number.
std::optional<kel::Decimal> JpkDecimal(const QVariant& Value, bool& Ok);
// A row's value as a date (a date, a time stamp or yyyy-MM-dd text):
// nothing for a null or empty value, Ok false for anything else.
std::optional<QDate> JpkDate(const QVariant& Value, bool& Ok);

// The company's tax number (its digits) and full name, checked before any
// row: a file with a wrong NIP in its header is refused as a whole. File
// names the file in the messages ("JPK_VAT", "JPK_FA").
void CheckJpkCompany(const QString& NIP, const QString& PelnaNazwa, const QString& File);
