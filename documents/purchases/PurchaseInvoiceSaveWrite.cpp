// The second half of the purchase invoice's save: the writes that go with
// the numbered invoice, inside the window's savepoint. Nothing here asks or
// shows: every question was asked by Prepare, and whatever fails is thrown
// (kel::db::DbError, kel::KelException with the Polish text) for the
// window to show once.

#include "documents/purchases/PurchaseInvoiceSave.h"

#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentQueries.h"
#include "documents/generators/ReceiptFromInvoice.h"
#include "documents/payments/PaymentDocuments.h"

namespace kel::purchases {

namespace {

const QString WarehouseGroup = QStringLiteral("Dokumenty magazynowe");

QString quoted(const QString& Caption)
{
    return QLatin1Char('"') + Caption + QLatin1Char('"');
}

} // namespace

void TPurchaseInvoiceSave::Write(const QString& Caption)
{
    const int fz = m_in.FzId;
    if (m_plan.SetPayableDate)
        SetPayableDateToIssueDate(m_c, fz);

    if (m_plan.CreateReceipt) {
        CreatedReceiptId =
            WritePZFromFZ(fz, m_c, m_plan.ReceiptWarehouseId, m_plan.ReceiptCurrencyId, m_plan.ReceiptRate);
        if (CreatedReceiptId <= 0)
            throw kel::KelException(QStringLiteral("Faktura zakupu nie istnieje w bazie danych."));
        LogUserAction(Right::CreateWarehouseDocuments, WarehouseGroup, CurrentUserId,
                      QStringLiteral("Przyjęcie towaru na magazyn z faktury zakupu ") + quoted(Caption), m_c);
    }

    // The database creates or recomputes the invoice's payable.
    RecomputePayablesOfDocument(fz, dkFZ, m_c);

    if (m_plan.CreateKW) {
        const TPayable payable = ReadPayable(m_c, fz);
        if (payable.Id == 0)
            throw kel::KelException(QStringLiteral("Faktura zakupu nie ma zobowiązania do rozliczenia."));
        int transaction = 0;
        CreatedKWId = WriteKWForPayable(payable.Id, m_c, transaction, ReadPurchaseInvoiceHeader(m_c, fz).Gross);
        if (CreatedKWId <= 0)
            throw kel::KelException(QStringLiteral("Faktura zakupu nie ma zobowiązania do rozliczenia."));
        RecomputePayablesOfDocument(fz, dkFZ, m_c);
    }

    if (m_plan.RewriteReceiptId > 0) {
        WriteReceiptFromInvoice(fz, m_c, m_plan.RewriteReceiptId);
        ReceiptRewritten = true;
        LogUserAction(Right::ModifyWarehouseDocuments, WarehouseGroup, CurrentUserId,
                      QStringLiteral("Aktualizacja przyjęcia magazynowego z faktury zakupu ") + quoted(Caption), m_c);
    }
    if (m_in.Complete && m_plan.HasReceipt && m_in.LinesChanged)
        RecomputePayablesOfDocument(fz, dkFZ, m_c);

    // The customs or the rate changed on an invoice with one receipt that
    // this save neither made nor offered to rewrite: its prices follow.
    if (CreatedReceiptId == 0 && !m_plan.RewriteOffered)
        RefreshedReceiptId = UpdateLinkedReceiptPrices(fz, m_c, m_in.CustomsChanged);

    if (m_in.HeaderEditable && m_plan.StartDate.isValid())
        RestoreEntryDate(m_c, fz, m_plan.StartDate);

    kel::documents::SetDocumentMark(m_c, QStringLiteral("FZ"), QStringLiteral("B_PRINTED"), fz, true);
}

} // namespace kel::purchases
