#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Reads the cells of the first sheet of an .xlsx file as texts (numbers in
// the file's own decimal form). Empty when the file cannot be read.
QVector<QVector<QString>> ReadXlsxFirstSheet(const QString& Path);
// The bytes of one part of the file ("xl/worksheets/sheet1.xml"); empty
// when the file or the part cannot be read.
QByteArray ReadXlsxPart(const QString& Path, const QString& Part);
