#pragma once

// The file of codes a data collector's transfer program leaves behind
// (kody.txt): one record a line, the code, a TAB, the quantity. Outside
// input: whatever the file holds, reading it never fails.

#include "platform/base/Decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kel::goodstools {

struct TCollectedCode {
    QString Code;
    // 0 when the file gave none or no number: the code's own quantity
    // (its pack size or the reader's quantity) applies then.
    kel::Decimal Quantity;
};

// The records of the file in their order (code page 1250, lines ended by
// LF or CR LF): the code is the text before the line's first TAB, trimmed;
// the quantity is the trimmed rest, with "." or "," as the decimal point.
// A line without a TAB or with an empty code is no record.
QList<TCollectedCode> ParseCollectorCodes(const QByteArray& Bytes);

}  // namespace kel::goodstools
