#pragma once

// Value texts of work-document fields. The file is read back on any
// workstation, so values are written in fixed forms whatever the regional
// settings: integers in decimal digits, numbers with "." and without
// trailing zeros (exact for numeric columns), truth values "True" and
// "False", dates "yyyy-MM-dd", time stamps "yyyy-MM-dd HH:mm:ss" (the date
// alone at midnight). A null is the empty text. Reading also takes the
// Polish regional forms older files hold ("12,5", "10.05.2017",
// "10.05.2017 14:05:00").

#include <QMetaType>
#include <QString>
#include <QVariant>

// The data-type names of the TYPE attribute: 42 codes of the data layer,
// 0 "Unknown" to 41 (40 and 41 repeat "SQLTimeStamp" and "String").
constexpr int WorkDocumentTypeCount = 42;
QString WorkDocumentTypeName(int Code);
// The code a column of the given type is written with: character data 1
// "String", 16-bit 2 "SmallInt", 32-bit 3 "Integer", 64-bit 25 "LargeInt",
// truth 5 "Boolean", numbers (numeric and floating) 6 "Float", 9 "Date",
// 10 "Time", 11 "DateTime", bytes 15 "Blob", anything else 0 "Unknown".
int WorkDocumentTypeCode(QMetaType::Type ColumnType);
inline QString WorkDocumentTypeNameOf(QMetaType::Type ColumnType)
{
    return WorkDocumentTypeName(WorkDocumentTypeCode(ColumnType));
}

// The text of a column's value (the empty text for a null).
QString WorkDocumentValueText(const QVariant& Value, QMetaType::Type ColumnType);

// The value a text gives a column of the given type. kel::KelException
// with a Polish message naming the field when the text does not fit.
// Character columns take the text unchanged.
QVariant WorkDocumentValueFromText(const QString& Text, QMetaType::Type ColumnType, const QString& FieldName);
