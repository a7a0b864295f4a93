/*
 * Picks the line of the bank's directory that names a date's table, and reads one currency's
 * average rate out of the table held in NbpTable.
 */
#include "KursyNBPTable.h"

#include "exchange/xml/XmlFormat.h"

using kel::Decimal;

TXMLTabelaKursow NbpTable;

namespace {

// One line of the directory: a byte-order mark at its start is dropped
// (the bank's files may carry one), the rest read as UTF-8.
QString directoryLine(QByteArray line)
{
    // Splitting at LF leaves the CR of a CRLF line end, which would otherwise become part of the
    // name returned.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.startsWith("\xEF\xBB\xBF"))
        line.remove(0, 3);
    return QString::fromUtf8(line);
}

} // namespace

QString FindNbpTableNameInDirectory(const QByteArray& Directory, const QDate& Date)
{
    const QString shortDate = Date.toString(QStringLiteral("yyMMdd"));
    for (const QByteArray& raw : Directory.split('\n')) {
        const QString line = directoryLine(raw);
        if (!line.isEmpty() && line.at(0) == QLatin1Char('a') && line.contains(shortDate))
            return line;
    }
    return QString();
}

std::optional<Decimal> GetNbpAverageRate(const QString& Code)
{
    if (NbpTable.IsNull())
        return std::nullopt;
    const TXMLPozycjaList items = NbpTable.pozycja();
    for (int i = 0; i < items.Count(); ++i) {
        const TXMLPozycja item = items.Item(i);
        if (item.kod_waluty() != Code)
            continue;
        const std::optional<Decimal> rate = kel::xml::ParseXmlDecimal(item.kurs_sredni());
        // The first pozycja with the code decides: an unreadable, zero or negative rate ends the
        // search without looking for a second entry.
        if (!rate || rate->sign() <= 0)
            return std::nullopt;
        return rate;
    }
    return std::nullopt;
}
