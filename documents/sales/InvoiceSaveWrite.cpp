// The second half of the sales invoice's save: the writes that go with
// the numbered invoice, inside the window's savepoint. Nothing here asks or
// shows: every question was asked by Prepare, and whatever fails is thrown
// (kel::db::DbError, kel::KelException with the Polish text) for the
// window to show once.

#include "documents/sales/InvoiceSave.h"
#include "documents/sales/InvoiceSaveSteps.h"

#include "core/KelException.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/generators/GeneratorRun.h"
#include "documents/generators/LeaseDocuments.h"
#include "documents/payments/PaymentDocuments.h"

using kel::Decimal;
using kel::db::Query;

namespace kel::sales {

using namespace savesteps;

Decimal TInvoiceSave::decimalValue(const QString& Sql) const
{
    Decimal result;
    read(m_c, [&] {
        Query q(m_c, Sql);
        q.setParam(0, m_ctx.FsId);
        q.open();
        if (!q.isEmpty())
            result = q.field(0).asDecimal();
    });
    return result;
}

Decimal TInvoiceSave::cashAmount(bool FinalRule) const
{
    auto field = [this](const char* Name) { return m_header.field(QLatin1String(Name)); };
    if (m_ctx.IsAdvance || field("B_ZALICZKA").asBoolean())
        return field("ZALICZKA").asDecimal();
    // A final invoice (of an advance invoice of any id, 1 too) is paid
    // what its advances left.
    if (FinalRule && field("X_FS_ZALICZKA").asInteger() >= 1)
        return decimalValue(QStringLiteral("SELECT CASE WHEN COALESCE(X_FS_ZALICZKA, 0) >= 1 "
                                           "THEN WARTOSC_ROZLICZENIOWA_ZALICZKI(ID) ELSE WARTOSCBRUTTO END "
                                           "FROM FS WHERE ID = :FS"));
    return decimalValue(QStringLiteral("SELECT WARTOSCBRUTTO FROM FS WHERE ID = :FS"));
}

void TInvoiceSave::refreshReceivable()
{
    RecomputeReceivablesOfDocument(m_ctx.FsId, KindInvoice, m_c);
}

void TInvoiceSave::updateSettledReceipt(const QString& Caption)
{
    const Decimal amount = cashAmount(true);
    int kp = 0, transaction = 0, receivable = 0;
    {
        Query q(m_c, QStringLiteral("SELECT X_DOKUMENT, COALESCE(TRANSAKCJA, 0), X_NALEZNOSC "
                                    "FROM ROZLICZENIENALEZNOSCI WHERE ID = :R"));
        q.setParam(0, m_plan.UpdateSettlementId);
        q.open();
        if (q.isEmpty())
            return;
        kp = q.field(0).asInteger();
        transaction = q.field(1).asInteger();
        receivable = q.field(2).asInteger();
    }
    // The receipt keeps its author; only its amount follows the invoice.
    exec(m_c, QStringLiteral("UPDATE KP SET KWOTA = :A WHERE ID = :KP"), {QVariant::fromValue(amount), kp});
    exec(m_c, QStringLiteral("UPDATE ROZLICZENIENALEZNOSCI SET KWOTA = :A WHERE ID = :R"),
         {QVariant::fromValue(amount), m_plan.UpdateSettlementId});
    // The receipt's own item is settled by the same pair of rows: its half
    // follows too, or the receipt would show a difference that was paid.
    exec(m_c,
         QStringLiteral("UPDATE ROZLICZENIEZOBOWIAZANIA SET KWOTA = :A "
                        " WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :FS AND COALESCE(TRANSAKCJA, 0) = :T "
                        "   AND X_ZOBOWIAZANIE IN (SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = :KP_KIND "
                        "                          AND X_DOKUMENT = :KP)"),
         {QVariant::fromValue(amount), KindInvoice, m_ctx.FsId, transaction, KindCashReceipt, kp});
    exec(m_c,
         QStringLiteral("SELECT KEL_NALEZNOSC_PRZELICZ(:N), "
                        "       (SELECT COUNT(KEL_ZOBOWIAZANIE_PRZELICZ(ID)) FROM ZOBOWIAZANIE "
                        "         WHERE TYPDOKUMENTU = :KP_KIND AND X_DOKUMENT = :KP)"),
         {receivable, KindCashReceipt, kp});
    LogUserAction(Right::SettleReceivablesAndPayables, QStringLiteral("Rozliczenia"), CurrentUserId,
                  QStringLiteral("Aktualizacja dokumentu rozliczenia dla ") + quoted(Caption), m_c);
}

void TInvoiceSave::Write(const QString& Caption)
{
    const int fs = m_ctx.FsId;
    // Pro forma and advance invoices take nothing from a warehouse.
    if (!m_ctx.ViewMode && (m_ctx.IsProForma || m_ctx.IsAdvance))
        exec(m_c, QStringLiteral("UPDATE FS_X_POZYCJA SET X_MAGAZYN = 0 WHERE X_FS = :FS"), {fs});
    if (m_ctx.IsProForma)
        return;

    if (m_plan.Issue) {
        // With the answers Prepare got the issue asks nothing; a refusal or
        // a failure is thrown with its text.
        IssueId = IssueGoodsForFS(m_owner, fs, m_c, m_plan.IssueAnswers);
        if (IssueId > 0)
            LogUserAction(Right::CreateWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"), CurrentUserId,
                          QStringLiteral("Wydanie towaru do faktury ") + quoted(Caption), m_c);
    }
    if (m_plan.CreateLease) {
        int leaseIssue = 0;
        CreateDZFromFS(fs, m_c, leaseIssue);
        m_plan.LeaseIssueId = leaseIssue;
    }
    if (m_plan.DeliverToLease) {
        CreatedDDId = CreateDDFromFS(fs, m_c, m_plan.LeaseIssueId);
        DeliveryProofChecked = true;
    }

    refreshReceivable();

    if (m_plan.CreateKP) {
        int receivable = 0;
        {
            Query q(m_c, QStringLiteral("SELECT ID FROM NALEZNOSC WHERE X_DOKUMENT = :FS AND TYPDOKUMENTU = :K "
                                        "ORDER BY ID LIMIT 1"));
            q.setParams({fs, KindInvoice});
            q.open();
            receivable = q.isEmpty() ? 0 : q.field(0).asInteger();
        }
        if (receivable == 0)
            throw kel::KelException(QStringLiteral("Faktura nie ma należności do rozliczenia."));
        int transaction = 0;
        CreatedKPId = WriteKPForReceivable(receivable, m_c, transaction,
                                           m_header.field(QStringLiteral("DATA")).asDateTime(), cashAmount(true));
        if (CreatedKPId <= 0)
            throw kel::KelException(QStringLiteral("Faktura nie ma należności do rozliczenia."));
        LogUserAction(Right::SettleReceivablesAndPayables, QStringLiteral("Rozliczenia"), CurrentUserId,
                      QStringLiteral("Rozliczenie gotówkowe ") + quoted(Caption), m_c);
        refreshReceivable();
    } else if (m_plan.UpdateSettlementId > 0) {
        updateSettledReceipt(Caption);
    }

    if (m_plan.RebuildIssue) {
        // Prepare offered the rebuild to an invoice with one issue of the
        // program's own; one that gained another since is left to the user.
        if (CreateWZFromFS(fs, m_c, true) == 0)
            throw kel::generators::ERefused(IssuesNotRebuiltText());
        LogUserAction(Right::ModifyWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"), CurrentUserId,
                      QStringLiteral("Aktualizacja dokumentu wydania dla ") + quoted(Caption), m_c);
    }

    if (m_plan.FormSettles && (m_plan.WasSettled || m_ctx.IssuerChanged))
        refreshReceivable();
}

} // namespace kel::sales
