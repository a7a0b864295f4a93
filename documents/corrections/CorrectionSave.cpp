/*
 * Checks a sales correction before its save and then writes what the save adds to it. Prepare runs
 * the checks and the return planner in a savepoint of its own and keeps two results in the object:
 * the plan and the year of the document's date. NumberingScopes and Write work from those results,
 * so Prepare has to succeed first. Write leaves its outcome in ReceiptId and ManualIssueNeeded for
 * the caller to read.
 */
#include "documents/corrections/CorrectionSave.h"
#include "documents/corrections/CorrectionQueries.h"

#include "core/KelException.h"
#include "documents/base/DocumentKinds.h"
#include "documents/payments/PaymentDocuments.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::corrections {

using kel::db::Query;

TCorrectionSave::TCorrectionSave(kel::db::Connection& Connection, TCorrectionSaveDialogs& Dialogs,
                                 const TCorrectionSaveInput& In)
    : m_c(Connection)
    , m_dialogs(Dialogs)
    , m_in(In)
{
}

QString TCorrectionSave::ManualIssueMessage()
{
    return QStringLiteral("Proszę ręcznie utworzyć dokument wydania dla korekty.\r\n(Opcja dokumentów magazynowych w "
                          "menu „Dokument” w dokumencie KFS)");
}

bool TCorrectionSave::refuse(const QString& Text, TCorrectionSaveFocus Focus)
{
    m_dialogs.Refuse(Text, Focus);
    return false;
}

bool TCorrectionSave::Prepare()
{
    // A statement the server refuses undoes the preparation alone; the
    // window's transaction goes on.
    kel::db::Savepoint step(m_c);
    bool ready = false;
    try {
        ready = prepare();
    } catch (const kel::KelException& e) {
        // The return's plan stopped: a question about a line that comes
        // back only in part was answered no (no text), or it was refused.
        step.rollback();
        if (!e.message().isEmpty())
            m_dialogs.Refuse(e.message(), TCorrectionSaveFocus::Lines);
        return false;
    }
    // A check that refuses by returning false also ends here, so what PostPending posted stays
    // posted; the rollback above is for a thrown KelException.
    step.release();
    return ready;
}

bool TCorrectionSave::prepare()
{
    // Posting comes first because the checks read the row back from the database and would miss
    // values still held in the window.
    m_dialogs.PostPending();
    Query k(m_c, QStringLiteral("SELECT UWAGI, B_ZALICZKA, ZALICZKA, X_FIRMA, X_WALUTA, DATAKURSU, DATA FROM KFS "
                                "WHERE ID = :ID"));
    k.setParam(0, m_in.KfsId);
    k.open();
    if (k.isEmpty())
        return refuse(QStringLiteral("Dokument nie istnieje."), TCorrectionSaveFocus::None);
    m_year = k.field(QStringLiteral("DATA")).asDateTime().date().year();
    if (m_in.WasNew && k.field(QStringLiteral("UWAGI")).asString().trimmed().isEmpty())
        return refuse(QStringLiteral("Puste pole uwag, proszę wprowadzić informacje o przyczynie korekty."),
                      TCorrectionSaveFocus::Remarks);
    if (k.field(QStringLiteral("B_ZALICZKA")).asBoolean()) {
        if (k.field(QStringLiteral("ZALICZKA")).isNull())
            return refuse(QStringLiteral("Nie została podana wartość korekty zaliczki."), TCorrectionSaveFocus::Advance);
        // The correction of an advance must be below zero: -100 passes, 0 and 100 are refused. The
        // null case was refused just before with its own text.
        if (k.field(QStringLiteral("ZALICZKA")).asDecimal() >= kel::Decimal())
            return refuse(QStringLiteral("Niepoprawna wartość korekty zaliczki.\r\nWartość wprowadzamy ze znakiem minus."),
                          TCorrectionSaveFocus::Advance);
    }
    if (k.field(QStringLiteral("X_FIRMA")).asInteger() <= 0)
        return refuse(QStringLiteral("Nie wybrano klienta"), TCorrectionSaveFocus::Customer);
    if (CorrectionLineCount(m_c, m_in.KfsId) == 0)
        return refuse(QStringLiteral("Dokument nie zawiera żadnej pozycji"), TCorrectionSaveFocus::Lines);
    // A missing currency counts as -1. Both -1 and 0 need no rate date, other ids do.
    const int currency = k.field(QStringLiteral("X_WALUTA")).isNull() ? -1 : k.field(QStringLiteral("X_WALUTA")).asInteger();
    if (currency != -1 && currency != 0 && k.field(QStringLiteral("DATAKURSU")).isNull())
        return refuse(QStringLiteral("Brak określonej daty dla kursu waluty."), TCorrectionSaveFocus::RateDate);
    if (!m_in.Final)
        return true;
    TReturnPlanInput r;
    r.KfsId = m_in.KfsId;
    r.WasNew = m_in.WasNew;
    r.QuantityChanged = m_in.QuantityChanged;
    // Planned after the checks, so nobody answers return questions for a correction that would be
    // refused anyway.
    m_plan = PlanCorrectionReturn(m_c, r, m_dialogs);
    return true;
}

QVector<TNumberingScope> TCorrectionSave::NumberingScopes() const
{
    QVector<TNumberingScope> scopes;
    // Renewing an existing receipt, or a plan without parts, needs no new number and adds no
    // series.
    if (m_plan.CreatesReceipt())
        scopes.append({NumberingTableKind(QStringLiteral("PZ")), 2, m_year});
    return scopes;
}

void TCorrectionSave::Write(const QString& Caption)
{
    if (!m_in.Final)
        return;
    RecomputePayablesOfDocument(m_in.KfsId, dkKFS, m_c);
    ReceiptId = WriteCorrectionReturn(m_c, m_in.KfsId, m_plan, m_in.UserId, Caption);
    ManualIssueNeeded = RaisesGoodsQuantity(m_c, m_in.KfsId);
}

}  // namespace kel::corrections
