/*
 * Carries out a purchase correction's save in steps on the window's connection. Prepare reads the
 * header, refuses what fails its checks and keeps the year and the return issue's answers in
 * members. NumberingScopes and Write decide from those members, so they need a Prepare that
 * returned true. Failures caught in Prepare become refusals, whereas Write lets them propagate to
 * its caller.
 */
#include "documents/purchases/PurchaseCorrectionSave.h"

#include "core/Login.h"
#include "core/MirtRights.h"
#include "core/Rights.h"
#include "documents/base/DocumentKinds.h"
#include "documents/generators/ReturnGenerators.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::purchases {

// The input is copied, but the dialogs and the connection are held by reference and must outlive
// this object.
TPurchaseCorrectionSave::TPurchaseCorrectionSave(TPurchaseCorrectionSaveDialogs& Dialogs, Connection& C,
                                                 const TPurchaseCorrectionSaveInput& In)
    : m_dialogs(Dialogs), m_c(C), m_in(In)
{
}

bool TPurchaseCorrectionSave::refuse(const QString& Text, TCorrectionSaveFocus Focus)
{
    m_dialogs.Refuse(Text, Focus);
    return false;
}

bool TPurchaseCorrectionSave::Prepare()
{
    int supplier = 0;
    QString number;
    int currency = -1;
    bool rateDated = false;
    DbError error{QString()};
    const bool read = kel::db::RunUnderSavepoint(
        m_c,
        [&] {
            // Posted first, so that the SELECT below reads what the user has just entered. Under
            // the savepoint a refused post is undone alone and the transaction stays usable.
            m_dialogs.PostPending();
            // Nulls arrive as values the checks can test: no supplier is 0, a blank number is
            // empty after TRIM, no currency is -1, and a missing DATA gives the server's current
            // year.
            Query q(m_c, QStringLiteral("SELECT COALESCE(X_FIRMA, 0), COALESCE(TRIM(NRORG), ''), COALESCE(X_WALUTA, -1), "
                                        "DATAKURSU IS NOT NULL, EXTRACT(YEAR FROM COALESCE(DATA, LOCALTIMESTAMP)) "
                                        "FROM KFZ WHERE ID = :K"));
            q.setParams({m_in.KfzId});
            q.open();
            if (q.isEmpty())
                throw DbError(QStringLiteral("Korekta (id %1) nie istnieje.").arg(m_in.KfzId));
            supplier = q.field(0).asInteger();
            number = q.field(1).asString();
            currency = q.field(2).asInteger();
            rateDated = q.field(3).asBoolean();
            m_year = q.field(4).asInteger();
        },
        &error);
    if (!read)
        return refuse(error.message(), TCorrectionSaveFocus::None);
    if (supplier <= 0)
        return refuse(NoSupplierText(), TCorrectionSaveFocus::Supplier);
    if (number.isEmpty())
        return refuse(NoNumberText(), TCorrectionSaveFocus::OriginalNumber);
    // Both -1 and 0 count as no foreign currency. Currency 3 without DATAKURSU is refused, while
    // -1 passes without a date.
    if (currency != -1 && currency != 0 && !rateDated)
        return refuse(NoRateDateText(), TCorrectionSaveFocus::RateDate);
    // Asked now, so that nothing waits on an answer while the save holds
    // its numbers; no return issue once one is linked. The lines'
    // warehouses the dialog writes stay in the window's transaction.
    if (!kel::db::RunUnderSavepoint(
            m_c, [&] { m_answers = PlanZEZFromKFZ(m_dialogs.ReturnIssue(), m_in.KfzId, m_c, m_in.Given); }, &error))
        return refuse(error.message(), TCorrectionSaveFocus::None);
    return true;
}

QVector<TNumberingScope> TPurchaseCorrectionSave::NumberingScopes() const
{
    QVector<TNumberingScope> scopes;
    // Both scopes carry the year of the correction's DATA, so the return issue is numbered in that
    // year too, even when the save runs in a later one.
    if (m_in.NumbersCorrection)
        scopes.append({NumberingTableKind(QStringLiteral("KFZ")), 0, m_year});
    if (IssuesGoods())
        scopes.append({NumberingTableKind(QStringLiteral("WZ")), 2, m_year});
    return scopes;
}

void TPurchaseCorrectionSave::Write(const QString& Caption)
{
    // Cleared first, so that a throw or a save without an issue does not leave the id of an
    // earlier call.
    CreatedIssueId = 0;
    Query mark(m_c, QStringLiteral("UPDATE KFZ SET B_PRINTED = TRUE WHERE ID = :K"));
    mark.setParams({m_in.KfzId});
    mark.exec();
    // The database keeps the correction's receivable or payable by the
    // sign of its value; this brings what settles it up to date.
    RecomputeReceivablesOfDocument(m_in.KfzId, dkKFZ, m_c);
    // An unanswered IssueGoods counts as no; the save then ends with the mark and the
    // recomputation.
    if (!IssuesGoods())
        return;
    CreatedIssueId = WriteZEZFromKFZ(m_in.KfzId, m_c, m_answers);
    LogUserAction(Right::CreateWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"), CurrentUserId,
                  QStringLiteral("Wydanie towaru dla \"") + Caption + QLatin1Char('"'), m_c);
}

} // namespace kel::purchases
