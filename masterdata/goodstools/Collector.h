#pragma once

#include "masterdata/goodstools/CollectorCodes.h"
#include "platform/base/Decimal.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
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

// The collector import of a document window ("Wczytaj z kolektora"): asks
// the user to start the transfer on the terminal, runs the collector
// program in the folder ELZABKAT ("/i"; ELZABPROG and ELZABCZAS as for the
// export) and hands each record of the kody.txt it left to Add, in order,
// until Add answers false (a refusal the window has shown). kody.txt is
// removed on every way out, so that no code is read twice; a missing file
// adds nothing and says nothing. False when the program did not run to its
// end (said).
bool ReadCodesFromCollector(QWidget* Owner, const std::function<bool(const TCollectedCode&)>& Add);

}  // namespace kel::goodstools
