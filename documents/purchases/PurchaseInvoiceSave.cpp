// The first half of the purchase invoice's save: the checks and the
// questions, before anything is numbered or written (Prepare). The writes
// are in PurchaseInvoiceSaveWrite.cpp.

#include "documents/purchases/PurchaseInvoiceSave.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentKinds.h"
#include "documents/generators/ReceiptFromInvoice.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"

using kel::db::Connection;
using kel::db::DbError;

namespace kel::purchases {

QString ReceiptWarehouseMessage()
{
    return QStringLiteral("Przyjmij towar na magazyn:");
}

QString CashSettlementQuestion()
{
    return QStringLiteral("Czy rozliczyć fakturę gotówką i wystawić KW do faktury?");
}

QString ReceiptRewriteQuestion()
{
    return QStringLiteral("Zostały wprowadzone zmiany w dokumencie lub pozycjach dokumentu.\r\n"
                          "Czy zmienić również pozycje powiązanych dokumentów magazynowych?");
}

// The connections and Dialogs are kept as references, so they must outlive this object. Input is
// copied: change flags the window sets afterwards are not seen by Prepare or Write.
TPurchaseInvoiceSave::TPurchaseInvoiceSave(Connection& C, Connection& Main, TPurchaseInvoiceSaveDialogs& Dialogs,
                                           const TPurchaseInvoiceSaveInput& Input)
    : m_c(C), m_main(Main), m_dialogs(Dialogs), m_in(Input)
{
}

// The result is false in every case, so a check can stop Prepare with a single return. The focus
// is also kept in m_focus, where Focus() gives it to the window after the box is closed.
bool TPurchaseInvoiceSave::refuse(const QString& Text, TPurchaseSaveFocus Focus)
{
    m_focus = Focus;
    m_dialogs.Error(Text, Focus);
    return false;
}

// Returns false like refuse but leaves m_focus alone. checkLines returns that false to stop the
// save; prepareRewrite ignores it, because there the box is only a notice and the save goes on.
bool TPurchaseInvoiceSave::info(const QString& Text, int Width)
{
    m_dialogs.Information(Text, Width);
    return false;
}

// A server refusal comes back through error instead of as an exception, and the savepoint keeps
// the failed post from spoiling the rest of the window's transaction. Only the taken original
// number gets its own text and focus; other errors are shown with the general document text.
bool TPurchaseInvoiceSave::postPending()
{
    DbError error{QString()};
    if (kel::db::RunUnderSavepoint(m_c, [&] { m_dialogs.PostPending(); }, &error))
        return true;
    // The supplier's number written while another workstation saved an
    // invoice of the supplier with it: the index made this write wait for
    // that save and then refused it.
    if (IsOriginalNumberTaken(error))
        return refuse(OriginalNumberTakenText(), TPurchaseSaveFocus::OriginalNumber);
    return refuse(TBaseDokumentForm::DocumentErrorText(error), TPurchaseSaveFocus::None);
}

// An invoice without lines passes the first check, since no line is counted; Prepare asks about
// the empty invoice later. The customs rates matter only when the header carries a customs amount
// above zero.
bool TPurchaseInvoiceSave::checkLines(const TPurchaseInvoiceHeader& h)
{
    const int fz = m_in.FzId;
    if (CountLinesNotAboveZero(m_c, fz) > 0)
        return info(QStringLiteral("Zakupiona ilość towaru i jego cena musi być większa od 0."));
    if (h.Customs.sign() > 0) {
        if (CountGoodsWithoutCustomsRate(m_c, fz) > 0)
            return info(QStringLiteral("Wprowadź stawki celne dla wszystkich towarów uwzględnionych na fakturze."));
        if (CustomsRatesSumToZero(m_c, fz))
            return info(QStringLiteral("Przy określonej wartości cła dla faktury stawka celna dla conajmniej "
                                       "jednego towaru musi być większa od 0."));
    }
    // Answering No stops the save without a further message, as the user has just decided it.
    if (h.EnteredLate &&
        !m_dialogs.Question(QStringLiteral("Czy data wprowadzenia faktycznie jest większa od daty oryginału o ponad "
                                           "30 dni?"),
                            true, 400))
        return false;
    return true;
}

// Checks that can refuse come before the questions about the receipt, the cash and the rewrite, so
// nobody answers those for an invoice that is then turned down. Errors thrown by the reads end as
// an ordinary refusal with no focus.
bool TPurchaseInvoiceSave::Prepare()
{
    m_focus = TPurchaseSaveFocus::None;
    // Decisions of an earlier, stopped attempt must not reach Write, so each run starts from an
    // empty plan.
    m_plan = {};
    const int fz = m_in.FzId;
    try {
        // Must come first: the checks below read the header and lines from the database, not from
        // the window's editors.
        if (!postPending())
            return false;
        const TPurchaseInvoiceHeader h = ReadPurchaseInvoiceHeader(m_c, fz);
        if (!h.Found)
            return refuse(QStringLiteral("Faktura zakupu nie istnieje w bazie danych."), TPurchaseSaveFocus::None);
        // Kept before any write, because Write puts this entry date back at its end and
        // NumberingScopes takes the year from it.
        m_plan.StartDate = h.EntryDate;

        if (!checkLines(h))
            return false;
        if (h.SupplierId == 0)
            return refuse(QStringLiteral("Nie wybrano kontrahenta"), TPurchaseSaveFocus::Supplier);
        if (h.PaymentFormId == 0)
            return refuse(QStringLiteral("Nie wybrano formy płatności"), TPurchaseSaveFocus::PaymentForm);
        if (h.OriginalNumber.trimmed().isEmpty())
            return refuse(QStringLiteral("Nie podany został numer oryginalnej faktury,\r\n"
                                         "na podstawie której tworzona jest faktura zakupu"),
                          TPurchaseSaveFocus::OriginalNumber);
        if (h.Rate.sign() <= 0)
            return refuse(QStringLiteral("Niepoprawny kurs waluty"), TPurchaseSaveFocus::Rate);
        // A currency id of -1 means no foreign currency, so no rate date is needed; the rate
        // itself must be above zero in both cases.
        if (h.CurrencyId != -1 && !h.HasRateDate)
            return refuse(QStringLiteral("Brak określonej daty dla kursu waluty."), TPurchaseSaveFocus::RateDate);
        // Yes only sets the flag that Write acts on. No does not stop the save.
        if (h.PayableDateDiffers)
            m_plan.SetPayableDate =
                m_dialogs.Question(QStringLiteral("Data zobowiązania jest różna od daty orginału faktur zakupowej.\r\n"
                                                  "Czy zmienić datę zobowiązania na datę orginału faktury zakupowej?"),
                                   false, 400);
        // Asked on the main connection, which sees what other workstations committed; the invoice
        // itself is left out by its id.
        if (CountOtherInvoicesWithNumber(m_main, h.SupplierId, h.OriginalNumber, fz) > 0)
            return refuse(OriginalNumberTakenText(), TPurchaseSaveFocus::OriginalNumber);
        m_plan.HasLines = CountLines(m_c, fz) > 0;
        if (!m_plan.HasLines &&
            !m_dialogs.Question(QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\nCzy zapisać pustą fakturę?"),
                                false, 400))
            return false;

        m_plan.HasReceipt = CountLinkedReceipts(m_c, fz) > 0;
        m_plan.NoGoods = CountGoodsLines(m_c, fz) <= 0;
        // For a document put aside these steps are skipped and the plan keeps its defaults: no
        // receipt, no KW, no rewrite.
        if (m_in.Complete) {
            prepareReceipt(h);
            prepareCash(h);
            prepareRewrite();
        }
    } catch (const DbError& e) {
        return refuse(TBaseDokumentForm::DocumentErrorText(e), TPurchaseSaveFocus::None);
    } catch (const kel::KelException& e) {
        return refuse(e.message(), TPurchaseSaveFocus::None);
    }
    return true;
}

void TPurchaseInvoiceSave::prepareReceipt(const TPurchaseInvoiceHeader& h)
{
    if (!m_plan.HasLines || m_plan.HasReceipt || m_plan.NoGoods ||
        !HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return;
    // A copy the dialog may change: with an invoice rate of 4.30 and 4.25 typed in, the receipt
    // gets 4.25 and the invoice keeps 4.30.
    kel::Decimal rate = h.Rate;
    const int warehouse = m_dialogs.ReceiptWarehouse(ReceiptWarehouseMessage(), rate, h.CurrencyId != -1);
    // A cancelled choice or a warehouse the user may not receive into: no
    // receipt, the invoice is saved all the same.
    if (warehouse < 1 || !HasWarehouseRight(CurrentUserId, Right::CreateWarehouseDocuments, warehouse, true))
        return;
    m_plan.CreateReceipt = true;
    m_plan.ReceiptWarehouseId = warehouse;
    m_plan.ReceiptCurrencyId = h.CurrencyId;
    m_plan.ReceiptRate = rate;
}

void TPurchaseInvoiceSave::prepareCash(const TPurchaseInvoiceHeader& h)
{
    if (!h.PaymentFormSettles || m_in.LinesChanged)
        return;
    // What the payable will hold once the database has recomputed it: the
    // recomputation runs under a savepoint that is undone at once, so the
    // question is asked on the very amounts the save will write.
    TPayable payable;
    {
        kel::db::Savepoint whatIf(m_c);
        RecomputePayablesOfDocument(m_in.FzId, dkFZ, m_c);
        // Has to be read between the recomputation and the rollback; payable is declared outside
        // the block so the amounts survive it.
        payable = ReadPayable(m_c, m_in.FzId);
        whatIf.rollback();
    }
    // Only a payable nothing of which is settled yet.
    if (payable.Remainder.sign() <= 0 || payable.Remainder != payable.Amount)
        return;
    // Reached, for example, with 500 due and 500 remaining; with 300 of 500 remaining the
    // settlement is not offered.
    if (!m_dialogs.Question(CashSettlementQuestion(), true, 400))
        return;
    m_plan.CreateKW = true;
    m_plan.CashYear = ServerYear(m_c);
}

void TPurchaseInvoiceSave::prepareRewrite()
{
    const int fz = m_in.FzId;
    if (!m_plan.HasReceipt || !m_in.LinesChanged)
        return;
    const bool changed = m_in.QuantityChanged || m_in.PriceChanged;
    if (CountIssuedFromReceipts(m_c, fz) > 0) {
        // Goods of the receipt were issued: their cost came from its prices,
        // so it is left to the user.
        if (CountHandMadeLinkedReceipts(m_c, fz) > 0 && changed)
            info(QStringLiteral("Do tej faktury podpięty jest ręcznie utworzony dokument magazynowy.\r\n"
                                "Nie jest możliwa automatyczna korekta tego dokumentu.\r\n"
                                "Modyfikacje w dokumencie magazynowycm proszę wykonać ręcznie."),
                 450);
        else if (changed)
            info(QStringLiteral("Towary z tej faktury zostały już wyprowadzone z magazynu.\r\n"
                                "Nie można automatycznie zregenerować dokumentu przyjęcia.\r\n"
                                "Proszę ręcznie dokonać zmian na dokumencie przyjęcia"),
                 450);
        return;
    }
    // Set before the question, so even after a No or a missing right Write does not refresh the
    // receipt's prices.
    m_plan.RewriteOffered = true;
    if (!m_dialogs.Question(ReceiptRewriteQuestion(), true, 450) ||
        !HasRight(CurrentUserId, Right::ModifyWarehouseDocuments, true))
        return;
    // A refusal here ends only the rewrite: the user sees the reason, may get the receipt opened,
    // and the invoice is still saved.
    const TReceiptRewrite check = CheckReceiptRewrite(fz, m_c);
    if (!check.Refusal.isEmpty()) {
        info(check.Refusal, 450);
        if (check.OpenReceipt)
            m_dialogs.OpenReceipt(check.AnyReceiptId);
        return;
    }
    if (check.ReceiptId == 0 ||
        !HasDocumentWarehouseRight(CurrentUserId, Right::ModifyWarehouseDocuments, dkPZ, check.ReceiptId, m_c, true))
        return;
    m_plan.RewriteReceiptId = check.ReceiptId;
}

// Valid only after Prepare, whose plan it reads. An invoice entered on 30 December 2023 and saved
// on 2 January 2024 gives 2023 for FZ and PZ, but 2024 for KW, which follows the server's year.
QVector<TNumberingScope> TPurchaseInvoiceSave::NumberingScopes() const
{
    QVector<TNumberingScope> scopes;
    const int year = m_plan.StartDate.date().year();
    if (m_in.NumbersInvoice)
        scopes.append({NumberingTableKind(QStringLiteral("FZ")), 0, year});
    if (m_plan.CreateReceipt)
        scopes.append({NumberingTableKind(QStringLiteral("PZ")), 0, year});
    if (m_plan.CreateKW)
        scopes.append({NumberingTableKind(QStringLiteral("KW")), 0, m_plan.CashYear});
    return scopes;
}

} // namespace kel::purchases
