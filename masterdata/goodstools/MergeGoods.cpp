/*
 * Folds one goods item into another by running a fixed list of SQL statements on a single
 * transaction. MergeGoods checks the right, opens that transaction, asks for the target and a
 * confirmation, and then hands over to RunMergeSteps, which binds the two ids to each statement
 * and stops at the first that fails. The order of the list matters: opening stock is carried over
 * before the source's stock rows go, and references move before the source item is deleted.
 * RunMergeSteps leaves the transaction open, so MergeGoods commits or rolls back.
 */
#include "masterdata/goodstools/MergeGoods.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/vornConversion.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

namespace kel::goodstools {

namespace {

// Builds a step that moves one reference column from the source to the target. Table and column go
// into the text itself, because SQL parameters can stand only for values; callers pass constants
// from this file. :TARGET comes first in the text, which decides the binding order in
// RunMergeSteps.
TMergeStep repoint(const char* table, const char* column, const char* message)
{
    return {QStringLiteral("UPDATE %1 SET %2 = :TARGET WHERE %2 = :SOURCE")
                .arg(QLatin1String(table), QLatin1String(column)),
            QString::fromUtf8(message)};
}

// Builds a step that discards the source's rows of one table. It binds :SOURCE alone, so
// RunMergeSteps passes a single parameter.
TMergeStep remove(const char* table, const char* column, const char* message)
{
    return {QStringLiteral("DELETE FROM %1 WHERE %2 = :SOURCE").arg(QLatin1String(table), QLatin1String(column)),
            QString::fromUtf8(message)};
}

// Puts the statements in the order they must run. The timeout comes first so that it covers the
// lock request and every statement after it; the third argument of set_config limits it to this
// transaction, so nothing has to be reset afterwards.
QList<TMergeStep> buildSteps()
{
    QList<TMergeStep> steps;
    // A goods item another workstation holds (an open card, a document
    // being saved) makes the merge give up instead of freezing the window.
    steps << TMergeStep{QStringLiteral("SELECT set_config('lock_timeout', :TIMEOUT, true)"),
                        QStringLiteral("Błąd scalania towaru: DD_X_TOWAR.X_TOWARW")};
    // Opening stock. A failure here has no message of its own: the merge
    // then stops naming the first re-pointing step, as the aborted
    // transaction would refuse that one anyway.
    const char* firstRepoint = "Błąd scalania towaru: DD_X_TOWAR.X_TOWARW";
    // Both items' stock rows and cost layers are rewritten below: their
    // goods-item locks come first, both at once, as every save that writes
    // such rows by hand takes them.
    steps << TMergeStep{QStringLiteral("SELECT KEL_LOCK_TOWARY(ARRAY[CAST(:TARGET AS integer), CAST(:SOURCE AS integer)])"),
                        QString::fromUtf8(firstRepoint)};
    // Adds the source's opening stock to the target's, warehouse by warehouse: 5 and 3 give 8, and
    // an empty target value counts as 0. Source rows with NULL are left out, as the sum would turn
    // NULL and wipe the target's figure. This must run before the INSERT below: afterwards the
    // inserted rows would match as well and a stock of 3 would become 6.
    steps << TMergeStep{QStringLiteral("UPDATE TOWAR_X_MAGAZYN T SET START_STAN = COALESCE(T.START_STAN, 0) + S.START_STAN "
                                       "FROM TOWAR_X_MAGAZYN S WHERE T.X_TOWAR = :TARGET AND S.X_TOWAR = :SOURCE "
                                       "AND S.X_MAGAZYN = T.X_MAGAZYN AND S.START_STAN IS NOT NULL"),
                        QString::fromUtf8(firstRepoint)};
    // A warehouse where only the source has a row: the target gets the row
    // with the source's opening stock, or that stock would be lost with the
    // source's rows.
    steps << TMergeStep{QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN ( X_TOWAR, X_MAGAZYN, ILOSC, START_STAN, START_DATA ) "
                                       "SELECT :TARGET, S.X_MAGAZYN, 0, S.START_STAN, S.START_DATA FROM TOWAR_X_MAGAZYN S "
                                       "WHERE S.X_TOWAR = :SOURCE AND NOT EXISTS ( SELECT 1 FROM TOWAR_X_MAGAZYN T "
                                       "WHERE T.X_TOWAR = :TARGET AND T.X_MAGAZYN IS NOT DISTINCT FROM S.X_MAGAZYN ) "
                                       "ORDER BY S.X_MAGAZYN"),
                        QString::fromUtf8(firstRepoint)};

    // References move while both items still exist. A table with two goods columns, such as
    // DD_X_TOWAR, needs a step for each. A new table that refers to goods needs a step here or
    // among the deletions, or its rows would still name the source when TOWAR is deleted.
    steps << repoint("DD_X_TOWAR", "X_TOWARW", "Błąd scalania towaru: DD_X_TOWAR.X_TOWARW")
          << repoint("DD_X_TOWAR", "X_TOWARP", "Błąd scalania towaru: DD_X_TOWAR.X_TOWARP")
          << repoint("DZ", "X_TOWAR", "Błąd scalania towar: DZ.X_TOWAR")
          << repoint("DZ_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: DZ_X_POZYCJA.X_TOWAR")
          // A customer with special prices for both keeps the target's:
          // one special price per goods item.
          << TMergeStep{QStringLiteral("DELETE FROM FIRMA_X_CENA S WHERE S.X_TOWAR = :SOURCE AND EXISTS ( "
                                       "SELECT 1 FROM FIRMA_X_CENA T WHERE T.X_TOWAR = :TARGET AND T.X_FIRMA = S.X_FIRMA )"),
                        QStringLiteral("Błąd scalania towaru FIRMA_X_CENA.X_TOWAR")}
          << repoint("FIRMA_X_CENA", "X_TOWAR", "Błąd scalania towaru FIRMA_X_CENA.X_TOWAR")
          << repoint("FS_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: FS_X_POZYCJA.X_TOWAR")
          << repoint("FS_X_POZYCJADODATKOWA", "X_TOWAR", "Błąd scalania towaru: FS_X_POZYCJADODATKOWA.X_TOWAR")
          << repoint("FZ_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: FZ_X_POZYCJA.X_TOWAR")
          << repoint("IW_X_TOWAR", "X_TOWAR", "Błąd scalania towaru: IW_X_TOWAR.X_TOWAR")
          << repoint("KFS_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: KFS_X_POZYCJA.X_TOWAR")
          << repoint("KFS_X_POZYCJADODATKOWA", "X_TOWAR", "Błąd scalania towaru: KFS_X_POZYCJADODATKOWA.X_TOWAR")
          << repoint("KFZ_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: KFZ_X_POZYCJA.X_TOWAR")
          << repoint("MM_X_TOWAR", "X_TOWAR", "Błąd scalania towaru: MM_X_TOWAR.X_TOWAR")
          << repoint("NUMERSERYJNY", "X_TOWAR", "Błąd scalania towaru: NUMERSERYJNY.X_TOWAR")
          << repoint("PZ_X_TOWAR", "X_TOWAR", "Błąd scalania towaru: PX_X_TOWAR.X_TOWAR")
          << repoint("WZ_X_TOWAR", "X_TOWAR", "Błąd scalania towaru: WZ_X_TOWAR.X_TOWAR")
          << repoint("ZO_X_TOWAR", "X_TOWAR", "Błąd scalania towaru: ZO_X_TOWAR.X_TOWAR")
          << repoint("ZMO_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: ZMO_X_POZYCJA.X_TOWAR")
          << repoint("ZMW_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: ZMW_X_POZYCJA.X_TOWAR")
          << repoint("OS_X_POZYCJA", "X_TOWAR", "Błąd scalania towaru: OS_X_POZYCJA.X_TOWAR")
          << repoint("RE", "X_TOWAR", "Błąd scalania towaru: RE.X_TOWAR")
          << repoint("RE_X_TOWAR", "X_TOWAR", "Błąd scalania towaru: RE_X_TOWAR.X_TOWAR")
          << repoint("KOSZT", "X_TOWAR", "Błąd scalania towaru: KOSZT.X_TOWAR");

    // Rows of these tables are dropped, not moved: the target keeps just its own. TOWAR_X_TOWARDZ
    // is cleared from both sides, since the source may stand in either column. TOWAR_X_MAGAZYN can
    // go because its opening stock was carried over above, and TOWAR itself comes last, when
    // nothing handled here points at it.
    steps << remove("TOWAR_X_OPAKOWANIE", "X_TOWAR", "Błąd scalania towaru: TOWAR_X_OPAKOWANIE.X_TOWAR")
          << remove("TOWAR_X_DOSTAWCA", "X_TOWAR", "Błąd scalania towaru; TOWAR_X_DOSTAWCA.X_TOWAR")
          << remove("TOWAR_X_BATERIA", "X_TOWAR", "Błąd scalania towaru: TOWAR_X_BATERIA.X_TOWAR")
          << remove("TOWAR_X_GRUPATOWAROW", "X_TOWAR", "Błąd scalania towaru: TOWAR_X_GRUPATOWAROW.X_TOWAR")
          << remove("PROWIZJA_TOWAR", "X_TOWAR", "Błąd scalania towaru: PROWIZJA_TOWAR.X_TOWAR")
          << remove("CENNIK_X_TOWAR", "X_TOWAR", "Błąd scalania towaru; CENNIK_X_TOWAR.X_TOWAR")
          << remove("SYMBOLTOWARU", "X_TOWAR", "Błąd scalania towaru: SYMBOLTOWARU.X_TOWAR")
          << remove("TOWAR_X_TOWARDZ", "X_TOWAR", "Błąd scalania towaru: TOWAR_X_TOWARDZ.X_TOWAR")
          << remove("TOWAR_X_TOWARDZ", "X_TOWARDZ", "Błąd scalania towaru: TOWAR_X_TOWARDZ.X_TOWARDZ")
          << remove("UZYTKOWNIK_X_FIRMA_X_TOWAR", "X_TOWAR",
                    "Błąd scalania towaru: UZYTKOWNIK_X_FIRMA_X_TOWAR.X_TOWAR")
          << remove("ZAPOTRZEBOWANIE", "X_TOWAR", "Błąd scalania towaru: ZAPOTRZEBOWANIE.X_TOWAR")
          // The moved lines left the source in the stock buffer; settled at
          // the commit it would get stock rows again after its own are gone.
          << TMergeStep{QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"),
                        QStringLiteral("Błąd scalania towaru: TOWAR_X_MAGAZYN.X_TOWAR")}
          << remove("TOWAR_X_MAGAZYN", "X_TOWAR", "Błąd scalania towaru: TOWAR_X_MAGAZYN.X_TOWAR")
          << remove("TOWAR", "ID", "Błąd scalania towaru: TOWAR.ID");

    // Runs last, when the moved lines and the opening stock are already under the target; any
    // earlier and it would count without some of them.
    steps << TMergeStep{QStringLiteral("SELECT PRZELICZSTANTOWARU( :TARGET )"),
                        QStringLiteral("Błąd scalania towaru: PRZELICZSTANTOWARU")};
    return steps;
}

}  // namespace

const QList<TMergeStep>& MergeSteps()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<TMergeStep> steps = buildSteps();
    return steps;
}

QString RunMergeSteps(TDM& Dm, kel::db::Connection& Connection, int SourceId, int TargetId, QWidget* Owner)
{
    for (const TMergeStep& step : MergeSteps()) {
        // Parameters go by order of first appearance in the text.
        const QString& sql = step.Sql;
        // Only the first place of each name counts, so a name used twice is still bound once. The
        // re-pointing steps get target, source; the FIRMA_X_CENA deletion names :SOURCE first and
        // gets source, target; a step with one name gets one value.
        const qsizetype target = sql.indexOf(QLatin1String(":TARGET"));
        const qsizetype source = sql.indexOf(QLatin1String(":SOURCE"));
        QVariantList params;
        if (target >= 0 && (source < 0 || target < source))
            params << TargetId;
        if (source >= 0)
            params << SourceId;
        if (target >= 0 && source >= 0 && source < target)
            params << TargetId;
        // The timeout step has neither id, so its list is replaced by a text such as "500ms" for a
        // limit of 500.
        if (sql.contains(QLatin1String(":TIMEOUT")))
            params = {QStringLiteral("%1ms").arg(MainLockTimeoutMs)};
        // The first failure ends the run, because PostgreSQL refuses further statements in an
        // aborted transaction. The caller has to roll back.
        if (!Dm.ExecSQLParamsOn(sql, params, Connection, {}, true, Owner))
            return step.Message;
    }
    return {};
}

}  // namespace kel::goodstools

bool MergeGoods(QWidget* Owner, int SourceId)
{
    using namespace kel::goodstools;
    // "Modyfikacja towarów": checked here as well as by the list, so that no
    // caller can merge without it.
    if (!HasRight(CurrentUserId, Right::ModifyGoods, true))
        return false;
    TDM& dm = *DM;
    std::unique_ptr<kel::db::Connection> connection(OpenTransactionConnection(nullptr, true));
    // Used by each exit between opening the transaction and the commit; a connection already
    // closed has nothing left to roll back.
    auto rollback = [&] {
        if (connection->isOpen())
            RollbackTransaction(*connection);
    };

    // COALESCE keeps the label when a part is NULL, since joining text with NULL gives NULL in
    // SQL. A name "Kabel" without a symbol reads "Kabel []".
    const QString sourceText = VarAsString(dm.QueryValueParamsOn(
        QStringLiteral("SELECT COALESCE(NAZWA, '') || ' [' || COALESCE(SYMBOL, '') || ']' FROM TOWAR WHERE ID = :ID"),
        {SourceId}, TNullAs::EmptyString, *connection));

    QString targetText;
    const int targetId = ShowSelectTowarForm(Owner, SourceId, false, targetText);
    // 0 means nothing was picked. The source itself is refused too: the steps end by deleting
    // SourceId, so merging an item with itself would delete it.
    if (targetId == 0 || targetId == SourceId) {
        rollback();
        return false;
    }
    // Both names are filled in by one arg call, so a "%2" inside a goods name is not taken for a
    // placeholder.
    if (!AskQuestion(QStringLiteral("Czy na pewno chcesz scalić %1 z\n %2?").arg(sourceText, targetText), Owner,
                     false, QStringLiteral("Kel"), 400, 180)) {
        rollback();
        return false;
    }

    QThread::msleep(100);
    QWidget* progress = ShowProgressMessage(Owner, QStringLiteral("Kel"));
    SetProgressMessageText(progress, QStringLiteral("Scalanie towarów. Proszę czekać"));
    QString failed;
    {
        TWaitCursor wait;
        // Lets the progress window paint before the steps block this thread.
        QCoreApplication::processEvents();
        failed = RunMergeSteps(dm, *connection, SourceId, targetId, Owner);
    }
    if (!failed.isEmpty()) {
        ShowInfo(QStringLiteral("Błąd scalania towaru:\n%1").arg(failed), Owner);
        delete progress;
        rollback();
        return false;
    }
    delete progress;
    if (!CommitTransaction(*connection)) {
        ShowInfo(QStringLiteral("Błąd scalania towaru:\n%1").arg(QStringLiteral("Zmiany nie zostały zapisane.")),
                 Owner);
        return false;
    }
    ShowInfo(QStringLiteral("Scalanie zakończone sukcesem."), Owner);
    return true;
}
