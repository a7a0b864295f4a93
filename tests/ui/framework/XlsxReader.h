#pragma once

#include <QString>
#include <QVector>

// Reads the cells of the first sheet of an .xlsx file as texts (numbers in
// the file's own decimal form). Empty when the file cannot be read.
QVector<QVector<QString>> ReadXlsxFirstSheet(const QString& Path);
