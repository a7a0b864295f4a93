#pragma once

#include "platform/base/Decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kel::goodstools {

// How a run of an outside program ended.
enum class TRunResult { Finished, NotStarted, TimedOut, Cancelled };

// Starts Program with Arguments in WorkingFolder (no shell, nothing of the
// text is interpreted) and waits for it to end, at most TimeoutMs. While it
// waits a small window with "Anuluj" keeps the program's windows painted;
// cancelling or the timeout ends the outside program.
TRunResult RunAndWait(const QString& Program, const QStringList& Arguments, const QString& WorkingFolder,
                      int TimeoutMs, QWidget* Owner, const QString& WaitText);

// One goods row of the list as the collector receives it.
struct TCollectorRow {
    QString Barcode;
    QString Name;
    std::optional<kel::Decimal> Quantity;  // none for a service
};

// The collector goods file: a line per row, TAB between the fields
// (barcode, the name's first 40 characters, the quantity with "." and no
// trailing zeros, "0"), CR LF after every line, in code page 1250.
QByteArray CollectorFileBytes(const QList<TCollectorRow>& Rows);

// The collector export of the goods list ("Wyślij do kolektora"): asks,
// asks the user to start the receiving function, writes produkty.txt into
// the folder ELZABKAT, runs the collector program there ("/e") and removes
// the file on every way out. The program is ELZABPROG when set, otherwise
// ciph8000 in ELZABKAT; ELZABCZAS is how long it may run (seconds).
// True when the program ran to its end.
bool ExportGoodsToCollector(QWidget* Owner, const QList<TCollectorRow>& Rows);

}  // namespace kel::goodstools
