#pragma once

#include "fiscal/fiskgate/FprnLibrary.h"
#include "fiscal/fiskgate/PrinterRoutines.h"
#include "fiscal/fiskgate/ResultFiles.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <span>

namespace kel::fiscal {

// What a section handler gets: the instruction text, the output files and
// the printer. Nothing of one section's outcome reaches the next: each
// handler starts with no messages and no failure.
struct TSectionContext {
    const QString& Text;
    TResultFiles& Output;
    TPrinter& Printer;
    QDate Today;
};

using TSectionHandler = void (*)(TSectionContext&);

struct TSectionEntry {
    const char* Name;
    TSectionHandler Handler;
};

// Every section in the order one run handles them.
std::span<const TSectionEntry> SectionTable();

// Each present section once, in the table's order.
void RunSections(TSectionContext& context);

// Messages of the checks every section starts with.
inline const QString PortMessage = QStringLiteral("ZLY PORT, MUSI BYC W FORMACIE COMX GDZIE X TO LICZBA NATURALNA");
inline const QString DateFormatMessage =
    QStringLiteral("NIEPRAWDILOWY FORMAT DATY, MUSI BYC YYYY-MM-DD (Y-rok,M-miesiac,D-dzien)");
inline const QString DateMismatchMessage = QStringLiteral("DATA NIE ZGADZA SIE Z DATA SYSTEMOWA");
// Messages of the printer's side.
inline const QString PortNotOpenMessage = QStringLiteral("blad z drukarki: nie mozna otworzyc portu");
inline const QString OpenReceiptMessage = QStringLiteral("blad z drukarki: niezamkniety paragon");
inline const QString UnknownErrorMessage = QStringLiteral("blad z drukarki: nieznany blad");
inline const QString PrinterDateMessage = QStringLiteral(
    "Data drukarki nie zgodna z datą na komputerze !!! Ustaw prawidłowo datę na komputerze lub drukarce "
    "fiskalnej. Praca z nieprawidłową datą może prowadzić do uszkodzenia modułu fiskalnego");
inline const QString NoLibraryMessage = QStringLiteral("blad z drukarki: brak biblioteki drukarki (libfprnuser.so)");

// The PORT and DATA_SYSTEMOWA of a section, after the common checks.
struct TCommonKeys {
    QString Port;
    QDate Date;  // null when it did not parse
};
TCommonKeys CheckCommonKeys(const QString& text, const QDate& today, QStringList& messages);

// The printer functions every section that prints needs (port, readiness,
// cancel, status), with the section's own command added.
bool HasPrinterFunctions(const TFprnLibrary& library, std::initializer_list<TFprnExport> own);

// Closes and reopens the port and checks the printer is ready; adds the
// message and does what the state asks (cancel an open receipt, read the
// status) when it is not. True: ready, the command may be sent.
bool PreparePrinter(TPrinter& printer, QStringList& messages);

// A section that sends one command: the common checks (and the section's
// own, by `validate`), the printer made ready, the command, the port closed
// and "0" or "1" with the messages written.
void RunCommandSection(TSectionContext& context, std::initializer_list<TFprnExport> command,
                       const std::function<void(QStringList& messages)>& validate,
                       const std::function<FPrnResult(TPrinter&)>& send);

void RunSzuflada(TSectionContext& context);

} // namespace kel::fiscal
