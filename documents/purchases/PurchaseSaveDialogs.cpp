/*
 * Connects the invoice's save to the screen: the save calls the dialog interface, and these
 * overrides pass each call to the program's message boxes, the warehouse selection or the document
 * opener, with the invoice window as parent. Posting and moving the cursor go back to the window
 * through two callbacks given at construction. The free functions serve the printing questions
 * that follow.
 */
#include "documents/purchases/PurchaseSaveDialogs.h"

#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/stock/SelectMagazyn.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

namespace kel::purchases {

TPurchaseInvoiceWindowDialogs::TPurchaseInvoiceWindowDialogs(QWidget* Window, std::function<void()> Post,
                                                             std::function<void(TPurchaseSaveFocus)> Focus)
    : m_window(Window), m_post(std::move(Post)), m_focus(std::move(Focus))
{
}

void TPurchaseInvoiceWindowDialogs::PostPending()
{
    // The callback may be left empty; then there is nothing to post and the call does nothing.
    if (m_post)
        m_post();
}

void TPurchaseInvoiceWindowDialogs::Information(const QString& Text, int Width)
{
    ShowInfo(Text, m_window, QStringLiteral("Kel"), Width, 180);
}

void TPurchaseInvoiceWindowDialogs::Error(const QString& Text, TPurchaseSaveFocus Focus)
{
    // The cursor is moved only after the box call returns, so that the editor gets the focus last.
    ShowError(Text, m_window, QStringLiteral("Kel"), 400, 180);
    if (m_focus)
        m_focus(Focus);
}

bool TPurchaseInvoiceWindowDialogs::Question(const QString& Text, bool YesPreselected, int Width)
{
    return AskQuestion(Text, m_window, YesPreselected, QStringLiteral("Kel"), Width, 180);
}

int TPurchaseInvoiceWindowDialogs::ReceiptWarehouse(const QString& Message, kel::Decimal& Rate, bool ShowRate)
{
    return SelectReceiptWarehouse(m_window, Message, Rate, ShowRate);
}

void TPurchaseInvoiceWindowDialogs::OpenReceipt(int ReceiptId)
{
    OpenDocumentByType(m_window, dkPZ, ReceiptId, {}, false);
}

bool AskPrintPayable(QWidget* Window)
{
    return AskQuestion(QStringLiteral("Czy chcesz wydrukować zobowiązanie do faktury zakupu?"), Window, true,
                       QStringLiteral("Kel"), 390, 180, false, true, QStringLiteral("Nie zadawaj więcej tego pytania"),
                       QStringLiteral("ZOBFZ"), false);
}

bool AskPrintReceipt(QWidget* Owner, const QString& ReceiptNumber)
{
    return AskQuestion(QStringLiteral("Czy chcesz wydrukować dokument PZ „%1”?").arg(ReceiptNumber), Owner, true,
                       QStringLiteral("Kel"));
}

QString ReceiptNumberText(kel::db::Connection& Connection, int ReceiptId)
{
    // Without a receipt id the database is not asked.
    if (ReceiptId <= 0)
        return QString();
    // The server builds the number from the receipt's type and NR; an id with no PZ row gives an
    // empty text.
    return kel::db::queryValue(Connection, QStringLiteral("SELECT KEL_DOC_NR(:K, TYP_PRZYJECIA, NR) FROM PZ WHERE ID = :ID"),
                               {int(dkPZ), ReceiptId})
        .toString();
}

} // namespace kel::purchases
