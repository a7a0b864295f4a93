#include "documents/warehouse/InternalOrderLines.h"

#include "core/MirtGlobals.h"
#include "core/vornNetId.h"
#include "core/KelException.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentHold.h"
#include "documents/base/DocumentKinds.h"
#include "documents/stock/EditBrakTowaru.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QList>
#include <QMap>

using kel::Decimal;
using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;
using kel::db::queryValue;

namespace kel::warehouse {

QString InternalOrderHeaderSql()
{
    return QStringLiteral(
        "SELECT Z.*, DATE_TRUNC('MONTH', Z.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC, "
        "CAST(KEL_DOC_NR(20, 0, Z.NR) AS VARCHAR(30)) AS NUMER FROM ZO Z WHERE Z.ID = :ID");
}

QString InternalOrderLinesSql()
{
    return QStringLiteral(
        "SELECT L.*, T.NAZWA AS TOWAR, T.SYMBOL, J.NAZWA AS JEDNOSTKAMIARY "
        "FROM ZO_X_TOWAR L LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
        "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JEDNOSTKAMIARY "
        "WHERE L.X_ZO = :ZO_ID ORDER BY L.LP, L.ID");
}

void ResetQuantitiesToIssue(Connection& C, int OrderId)
{
    execStatement(C,
                  QStringLiteral("UPDATE ZO_X_TOWAR SET ILOSCDOWYDANIA = 0 "
                                 "WHERE X_ZO = :ZO AND ILOSCDOWYDANIA IS DISTINCT FROM 0"),
                  {OrderId});
}

void RenumberInternalOrderLines(Connection& C, int OrderId)
{
    queryValue(C, QStringLiteral("SELECT POZYCJE_ZO(:ZO)"), {OrderId});
}

void DeleteInternalOrderLine(Connection& C, int LineId)
{
    execStatement(C, QStringLiteral("DELETE FROM ZO_X_TOWAR WHERE ID = :ID"), {LineId});
}

int FirstIssueOfOrder(Connection& C, int OrderId)
{
    return queryValue(C, QStringLiteral("SELECT X_WZ FROM WZ_X_ZO WHERE X_ZO = :ZO ORDER BY X_WZ LIMIT 1"), {OrderId})
        .toInt();
}

QString FirstIssueOfOrderCaption(Connection& C, int OrderId)
{
    return queryValue(C,
                      QStringLiteral("SELECT GetSkrotTypuDokumentu(11, COALESCE(W.TYP_WYDANIA, 0)) || ' ' || W.NR "
                                     "FROM WZ_X_ZO X JOIN WZ W ON W.ID = X.X_WZ WHERE X.X_ZO = :ZO "
                                     "ORDER BY X.X_WZ LIMIT 1"),
                      {OrderId})
        .toString()
        .trimmed();
}

void InsertInternalOrderAlarm(Connection& C, int OrderId, int IssueId, const QString& Host, TInternalOrderAlarm Type)
{
    execStatement(C,
                  QStringLiteral("INSERT INTO ZO_ALARM (X_ZO, X_WZ, HOST, TYP, HOST_SRC) "
                                 "VALUES (:ZO, :WZ, :HOST, :TYP, :SRC)"),
                  {OrderId, Type == zaRealised ? QVariant(IssueId) : QVariant(QMetaType(QMetaType::Int)), Host,
                   int(Type), GetLocalComputerName()});
}

// ---------------------------------------------------------------- realisation

TInternalOrderRealisation::TInternalOrderRealisation(Connection& Main, int OrderId)
    : m_main(Main)
    , m_order(OrderId)
{
}

void TInternalOrderRealisation::CheckShortage(TStockShortage& Shortage)
{
    // Each line against the stock of the warehouse it is to leave.
    QMap<int, QList<TIssueQuantity>> perWarehouse;
    QList<int> order;
    Query q(m_main, QStringLiteral("SELECT L.X_MAGAZYN, L.X_TOWAR, CAST(COALESCE(L.ILOSC, 0) AS text) FROM ZO_X_TOWAR L "
                                   "WHERE L.X_ZO = :ZO AND L.X_MAGAZYN > 0 AND L.X_TOWAR IS NOT NULL "
                                   "ORDER BY L.LP, L.ID"));
    q.setParams({m_order});
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        const int warehouse = q.field(0).asInteger();
        if (!perWarehouse.contains(warehouse))
            order << warehouse;
        perWarehouse[warehouse].append({q.field(1).asInteger(), Decimal::parse(q.field(2).asString()).value_or(Decimal())});
    }
    for (int warehouse : order)
        Shortage.CheckLines(warehouse, perWarehouse.value(warehouse));
}

bool TInternalOrderRealisation::AllIssued()
{
    return queryValue(m_main, QStringLiteral("SELECT SPRAWDZ_REALIZACJE_ZAMOWIENIA(:ZO)"), {m_order}).toBool();
}

QVector<int> TInternalOrderRealisation::IssueWarehouses()
{
    QVector<int> out;
    Query q(m_main, QStringLiteral("SELECT X_MAGAZYN FROM ZO_X_TOWAR WHERE X_ZO = :ZO AND X_MAGAZYN > 0 "
                                   "GROUP BY X_MAGAZYN ORDER BY MIN(LP), MIN(ID)"));
    q.setParams({m_order});
    q.open();
    for (bool more = q.first(); more; more = q.next())
        out << q.field(0).asInteger();
    return out;
}

QString TInternalOrderRealisation::AllIssuedText()
{
    return QStringLiteral("Towar do tego zamówienia został już wydany.");
}

QString TInternalOrderRealisation::HeldElsewhereText()
{
    return QStringLiteral("To zamówienie realizuje w tej chwili inne stanowisko.\n"
                          "Spróbuj ponownie, gdy tamten dokument wydania zostanie zapisany lub zamknięty.");
}

int TInternalOrderRealisation::MakeIssue(Connection& Tx, int Warehouse)
{
    kel::db::Savepoint step(Tx);
    // The order stays held while its issue is open: another workstation's
    // realisation is refused until this issue is saved or abandoned, then
    // sees what it committed.
    if (!kel::documents::HoldDocumentNow(Tx, dkZO, m_order))
        throw kel::KelException(HeldElsewhereText());
    if (queryValue(Tx, QStringLiteral("SELECT SPRAWDZ_REALIZACJE_ZAMOWIENIA(:ZO)"), {m_order}).toBool())
        throw kel::KelException(AllIssuedText());
    // From here the order follows its issues: the database measures the
    // open quantities again as the issue's lines are written and changed
    // in its window, in this transaction.
    execStatement(Tx, QStringLiteral("UPDATE ZO SET B_DOREALIZACJI = true WHERE ID = :ZO AND B_DOREALIZACJI IS NOT TRUE"),
                  {m_order});
    // Numbered by the issue window's save, as a new issue is.
    Query header(Tx, QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, NR, DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, IMIENAZWISKO) "
                                    "SELECT 0, :NR, LOCALTIMESTAMP(0), Z.X_FIRMA, :M, :U, :N FROM ZO Z WHERE Z.ID = :ZO "
                                    "RETURNING ID"));
    header.setParams({TBaseDokumentForm::NewDocumentText(), Warehouse, CurrentUserId, CurrentUserName, m_order});
    header.open();
    if (header.isEmpty())
        throw kel::db::DbError(QStringLiteral("Zamówienie wewnętrzne %1 nie istnieje.").arg(m_order));
    const int issue = header.field(0).asInteger();
    // What the warehouse holds caps each line; a line with nothing to
    // issue comes as 0 for the user to see.
    execStatement(Tx,
                  QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY) "
                                 "SELECT :WZ, L.X_TOWAR, GREATEST(LEAST(COALESCE(L.ILOSCDOWYDANIA, 0), "
                                 "       COALESCE(CAST(S.ILOSC AS numeric(15, 3)), 0)), 0), L.X_JEDNOSTKAMIARY "
                                 "FROM ZO_X_TOWAR L LEFT JOIN TOWAR_X_MAGAZYN S ON S.X_TOWAR = L.X_TOWAR "
                                 "  AND S.X_MAGAZYN = L.X_MAGAZYN "
                                 "WHERE L.X_ZO = :ZO AND L.X_MAGAZYN = :M AND L.X_TOWAR IS NOT NULL "
                                 "ORDER BY L.LP, L.ID"),
                  {issue, m_order, Warehouse});
    execStatement(Tx, QStringLiteral("INSERT INTO WZ_X_ZO (X_WZ, X_ZO) VALUES (:WZ, :ZO)"), {issue, m_order});
    queryValue(Tx, QStringLiteral("SELECT POZYCJE_WZ(:WZ)"), {issue});
    // What was to be issued from this warehouse now is on the issue; a
    // second run issues only what is entered again.
    execStatement(Tx,
                  QStringLiteral("UPDATE ZO_X_TOWAR SET ILOSCDOWYDANIA = 0 WHERE X_ZO = :ZO AND X_MAGAZYN = :M "
                                 "AND ILOSCDOWYDANIA IS DISTINCT FROM 0"),
                  {m_order, Warehouse});
    queryValue(Tx, QStringLiteral("SELECT ZO_REALIZACJA(:ZO)"), {m_order});
    // The header is written only when its mark changes: a row held while
    // the issue's window is open keeps other workstations from marking the
    // order for changes.
    execStatement(Tx,
                  QStringLiteral("UPDATE ZO SET B_ZREALIZOWANE = SPRAWDZ_REALIZACJE_ZAMOWIENIA(ID) WHERE ID = :ZO "
                                 "AND B_ZREALIZOWANE IS DISTINCT FROM SPRAWDZ_REALIZACJE_ZAMOWIENIA(ID)"),
                  {m_order});
    step.release();
    return issue;
}

bool TInternalOrderRealisation::IssueSaved(int IssueId)
{
    return IssueId > 0 &&
           queryValue(m_main, QStringLiteral("SELECT COUNT(*) FROM WZ WHERE ID = :WZ"), {IssueId}).toInt() > 0;
}

void TInternalOrderRealisation::Finish(int LastSavedIssue, const QString& SourceHost, bool Measure)
{
    kel::db::TransactionGuard tx(m_main);
    // A workstation realising the order now writes its state with its own
    // issue; waiting for it here would hold this window up for nothing.
    if (Measure && kel::documents::TryHoldDocument(m_main, dkZO, m_order)) {
        execStatement(m_main,
                      QStringLiteral("UPDATE ZO SET B_ZREALIZOWANE = SPRAWDZ_REALIZACJE_ZAMOWIENIA(ID), "
                                     "B_DOREALIZACJI = true WHERE ID = :ZO"),
                      {m_order});
        queryValue(m_main, QStringLiteral("SELECT ZO_REALIZACJA(:ZO)"), {m_order});
    }
    InsertInternalOrderAlarm(m_main, m_order, LastSavedIssue, SourceHost, zaRealised);
    tx.commit();
}

} // namespace kel::warehouse
