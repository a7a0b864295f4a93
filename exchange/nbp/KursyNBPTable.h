#pragma once

// The national bank's table A as the program reads it, without the
// download: the table held, the search of the bank's directory file for the
// table of a date and the rate lookup in the table held. The fuzz targets
// of the bank's files link only this.

#include "XMLKursyNBP.h"

#include "platform/base/Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// The table downloaded last (null before the first successful download);
// a failed download keeps the one held before.
extern TXMLTabelaKursow NbpTable;

// The line of the directory's text that names the table A file of Date:
// the first line that begins with "a" and holds Date as yymmdd; empty when
// the directory lists none.
QString FindNbpTableNameInDirectory(const QByteArray& Directory, const QDate& Date);

// The average rate of Code (compared exactly, case included) in NbpTable,
// as published: przelicznik is not applied, so a currency quoted per 100
// units gives the price of 100 units. Nothing when no table is loaded, the
// code is not in it or its rate is not a positive number.
std::optional<kel::Decimal> GetNbpAverageRate(const QString& Code);
