#include "masterdata/goodstools/CollectorCodes.h"

#include "platform/base/CodePage.h"

namespace kel::goodstools {

QList<TCollectedCode> ParseCollectorCodes(const QByteArray& Bytes)
{
    QList<TCollectedCode> out;
    const QString text = FromCp1250(Bytes);
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        TCollectedCode record;
        record.Code = line.left(tab).trimmed().toString();
        if (record.Code.isEmpty())
            continue;
        // The collector writes a point; a comma is read the same way, and a
        // text that is no number leaves the quantity to the code.
        QString quantity = line.mid(tab + 1).trimmed().toString();
        quantity.replace(QLatin1Char(','), QLatin1Char('.'));
        record.Quantity = kel::Decimal::parse(quantity).value_or(kel::Decimal());
        out.append(record);
    }
    return out;
}

}  // namespace kel::goodstools
