#pragma once

// The printouts the receivables and payables windows start from a row: the
// balance confirmation of the row's customer on a chosen day and one
// payable. The balance and a payable's sheet ask for the output in the
// print dialog first (the window's last output mode proposed); Cancel
// prints nothing and leaves that mode as it was.

#include <QDate>

class QDateEdit;
class QWidget;

// The "Saldo na dzień:" panel a window keeps hidden and lends to the print
// dialog of the balance confirmation.
struct TSaldoPanel {
    QWidget* Panel = nullptr;
    QDateEdit* Date = nullptr;  // "edtSaldoData"
};
// The panel, a hidden child of Owner, its date at Day.
TSaldoPanel CreateSaldoPanel(QWidget* Owner, const QDate& Day);

// The balance confirmation ("Saldo.fr3") of Customer: the print dialog with
// the panel inside it, its date set to Proposed; on OK the balance on the
// date chosen there, through the main connection. False when cancelled,
// when there is no customer, or when the printout failed (the error has
// been shown).
bool PrintBalanceConfirmation(QWidget* Owner, const TSaldoPanel& Panel, const QDate& Proposed, int Customer);

// One payable of the payables list. A purchase invoice's payable prints the
// invoice itself: its window opens on a transaction connection of its own
// and prints instead of showing; any other payable prints its sheet
// ("ZOBOWIAZANIE.fr3").
bool PrintPayable(QWidget* Owner, int PayableId, int Kind, int DocumentId);
