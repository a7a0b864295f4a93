#pragma once

// The purchase invoice window's side of its save: the save's boxes and
// questions shown with the program's own dialogs, and the questions the
// Save button asks after the commit (printing the payable and the new
// receipt).

#include "documents/purchases/PurchaseInvoiceSave.h"

#include <functional>

class QWidget;

namespace kel::purchases {

// The dialogs of the save over the program's message functions, captioned
// "Kel" and owned by Window: Post posts what the window holds (throws
// kel::db::DbError), Focus puts the cursor into the editor an error names;
// the receipt's warehouse comes from "Magazyn" (SelectReceiptWarehouse) and
// a receipt to change by hand opens through the document opener.
class TPurchaseInvoiceWindowDialogs : public TPurchaseInvoiceSaveDialogs {
public:
    TPurchaseInvoiceWindowDialogs(QWidget* Window, std::function<void()> Post,
                                  std::function<void(TPurchaseSaveFocus)> Focus);
    void PostPending() override;
    void Information(const QString& Text, int Width) override;
    void Error(const QString& Text, TPurchaseSaveFocus Focus) override;
    bool Question(const QString& Text, bool YesPreselected, int Width) override;
    int ReceiptWarehouse(const QString& Message, kel::Decimal& Rate, bool ShowRate) override;
    void OpenReceipt(int ReceiptId) override;

private:
    QWidget* m_window;
    std::function<void()> m_post;
    std::function<void(TPurchaseSaveFocus)> m_focus;
};

// After the first save of an invoice whose payment form does not settle at
// once: "Czy chcesz wydrukować zobowiązanie do faktury zakupu?", whose
// answer can be remembered (ZOBFZ); once remembered it is not asked and
// nothing is printed. True: print the payable.
bool AskPrintPayable(QWidget* Window);
// After a save that made a receipt: "Czy chcesz wydrukować dokument PZ
// „<number>”?". True: print it.
bool AskPrintReceipt(QWidget* Owner, const QString& ReceiptNumber);
// The shown number of a receipt ("PZ 12/2031"); empty when there is none.
QString ReceiptNumberText(kel::db::Connection& Connection, int ReceiptId);

} // namespace kel::purchases
