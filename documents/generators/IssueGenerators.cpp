/*
 * Decides, with the user or from answers given in advance, whether goods may leave stock for an
 * invoice, an issue or a move, and wraps the writing of an issue from a DZ. For an invoice,
 * AskIssueGoodsForFS confirms the issue, has warehouses assigned and then lets
 * ConfirmStockShortageFS compare what is left to issue with the stock. The issue and move checks
 * look for stock already below zero instead. Both ways meet in ConfirmShortageRows, which turns
 * query rows into one of three outcomes. Everything runs on the caller's connection, so each step
 * sees what earlier ones wrote, and TIssueAnswers carries the answers along.
 */
#include "documents/generators/IssueGenerators.h"

#include "documents/generators/GeneratorRun.h"
#include "documents/stock/EditBrakTowaru.h"
#include "documents/stock/SelectMagazyn.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtUtils.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QHash>
#include <QList>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;
using kel::generators::InvoiceShortageSql;
using kel::generators::RunUnderGeneratorSavepoint;
using kel::generators::ConfirmShortageRows;
using kel::generators::TShortageOutcome;

namespace {

// Answers a question the caller may have answered already; a read that
// fails is shown and counts as "nothing to do".
template <class Read>
bool readUnderSavepoint(QWidget* Owner, Connection& C, Read&& read)
{
    return RunUnderGeneratorSavepoint(Owner, C, read);
}

// Names the invoice in the shortage question. An invoice numbered 7/A gives "Faktura 7/A"; with an
// empty number or no such row, id 12 gives "Faktura (id 12)".
QString invoiceText(Connection& C, int FsId)
{
    Query q(C, QStringLiteral("SELECT NR FROM FS WHERE ID = :ID"));
    q.setParam(0, FsId);
    q.open();
    const QString nr = q.isEmpty() ? QString() : q.field(0).asString();
    return nr.isEmpty() ? QStringLiteral("Faktura (id %1)").arg(FsId) : QStringLiteral("Faktura %1").arg(nr);
}

// Every line of the invoice without a warehouse gets Warehouse (when above 0).
bool assignWarehouseToLinesWithout(QWidget* Owner, Connection& C, int FsId, int Warehouse)
{
    // A warehouse of 0 or less means there is nothing to assign. That counts as success, and the
    // lines stay as they are.
    if (Warehouse <= 0)
        return true;
    return RunUnderGeneratorSavepoint(Owner, C, [&] {
        // NULL, 0 and negative values all count as "no warehouse"; lines that already have one
        // keep it.
        Query u(C, QStringLiteral("UPDATE FS_X_POZYCJA SET X_MAGAZYN = :M WHERE X_FS = :FS "
                                  "AND COALESCE(X_MAGAZYN, 0) <= 0"));
        u.setParams({Warehouse, FsId});
        u.exec();
    });
}

} // namespace

namespace kel::generators {

// Sql must return the name, the symbol and the missing quantity in that order, one row per
// shortage, since the columns are read by position. No rows means nothing is short.
TShortageOutcome ConfirmShortageRows(QWidget* Window, Connection& C, const QString& Sql, const QVariantList& Params,
                                     const QString& Document, const TIssueAnswers& Answers)
{
    TStockShortage shortage(C, MirtValues.B_BRAKIMAGAZYNOWE, MirtValues.B_AKCEPTACJA_BRAKOW);
    const bool read = RunUnderGeneratorSavepoint(Window, C, [&] {
        Query q(C, Sql);
        q.setParams(Params);
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            shortage.Add({q.field(0).asString(), q.field(1).asString(), q.field(2).asDecimal()});
    });
    // Without the rows nobody can tell whether stock suffices, so a failed read refuses rather
    // than passing as "nothing short".
    if (!read)
        return TShortageOutcome::Refused;
    if (!shortage.Short())
        return TShortageOutcome::NothingShort;
    // An answer given in advance replaces the dialog, but a yes holds only while B_BRAKIMAGAZYNOWE
    // is set; with the setting off the same yes becomes a refusal. A given no refuses at once, and
    // without an answer the user is asked.
    const bool accepted = Answers.ShortageAccepted ? *Answers.ShortageAccepted && MirtValues.B_BRAKIMAGAZYNOWE
                                                   : shortage.Confirm(Window, Document);
    return accepted ? TShortageOutcome::Accepted : TShortageOutcome::Refused;
}

// Takes the invoice id as its one parameter. DISTINCT ON keeps the first line of each goods and
// warehouse pair: with lines LP 2 and LP 5 of the same pair, 10 to issue and 4 in stock, the
// result is one row lacking 6, placed by LP 2. The outer query exists to restore the invoice's
// line order, as DISTINCT ON has to sort by its own keys first. A line whose warehouse is NULL
// matches no stock row, so its stock is 0 and its whole quantity is short.
QString InvoiceShortageSql()
{
    // What is still to issue is counted per goods item and warehouse over
    // all lines of the invoice, so each pair is one row at most.
    return QStringLiteral("SELECT NAZWA, SYMBOL, CAST(ILOSCDOWYDANIA - STAN AS text) FROM ("
                          "  SELECT DISTINCT ON (X.X_TOWAR, COALESCE(X.X_MAGAZYN, 0)) T.NAZWA, T.SYMBOL, X.LP, X.ID, "
                          "         SPRAWDZ_WYDANIE_DO_FS_X_POZYCJA_ILOSC(X.ID, X.X_MAGAZYN) AS ILOSCDOWYDANIA, "
                          "         CAST(COALESCE((SELECT SUM(S.ILOSC) FROM TOWAR_X_MAGAZYN S "
                          "                         WHERE S.X_TOWAR = X.X_TOWAR AND S.X_MAGAZYN = X.X_MAGAZYN), 0) "
                          "              AS numeric(15,3)) AS STAN "
                          "    FROM FS_X_POZYCJA X JOIN TOWAR T ON T.ID = X.X_TOWAR "
                          "   WHERE X.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0 "
                          "   ORDER BY X.X_TOWAR, COALESCE(X.X_MAGAZYN, 0), X.LP, X.ID) R "
                          " WHERE ILOSCDOWYDANIA > STAN ORDER BY LP, ID");
}

} // namespace kel::generators

QString StocktakingAfterSourceText()
{
    return QStringLiteral("Dokument WZ nie może zostać wygenerowany na podstawie wybranego dokumentu.\r\n"
                          "Część towarów z dokumentu źródłowego została zinwentaryzowana z poźniejszą datą niż "
                          "dokument źródłowy");
}

// ---------------------------------------------------------------- invoice

bool ConfirmStockShortageFS(QWidget* InvoiceWindow, Connection& C, int FsId, const TIssueAnswers& Answers)
{
    QString document;
    // The name is read before the shortage check because the question needs it; if this read
    // fails, the issue is not confirmed.
    if (!readUnderSavepoint(InvoiceWindow, C, [&] { document = invoiceText(C, FsId); }))
        return false;
    const TShortageOutcome outcome = ConfirmShortageRows(
        InvoiceWindow, C,
        InvoiceShortageSql(), {FsId}, document, Answers);
    // Nothing short answers true and a refusal answers false, both without touching the lines.
    // Only an accepted shortage goes on to the warehouse below.
    if (outcome != TShortageOutcome::Accepted)
        return outcome == TShortageOutcome::NothingShort;

    int warehouse = 0;
    // A warehouse given in advance skips both the count and the dialog. If no line lacks a
    // warehouse, the update at the end simply matches no rows.
    if (Answers.ShortageWarehouse) {
        warehouse = *Answers.ShortageWarehouse;
    } else {
        int count = 0;
        bool linesWithout = false;
        if (!readUnderSavepoint(InvoiceWindow, C, [&] {
                // Two subqueries without an outer FROM return exactly one row, so the fields are
                // read without an empty check. Lines of services are included here, as they are in
                // the update that follows.
                Query q(C, QStringLiteral("SELECT (SELECT COUNT(*) FROM MAGAZYN), EXISTS (SELECT 1 FROM FS_X_POZYCJA "
                                          "WHERE X_FS = :FS AND COALESCE(X_MAGAZYN, 0) <= 0)"));
                q.setParam(0, FsId);
                q.open();
                count = q.field(0).asInteger();
                linesWithout = q.field(1).asBoolean();
            }))
            return false;
        // Asking for a warehouse would be pointless when no line would receive it.
        if (!linesWithout)
            return true;
        // There is a choice to offer only with two or more warehouses; otherwise the current one
        // is taken silently.
        if (count > 1) {
            // Needed by the call's signature; its value is not used afterwards.
            Decimal rate;
            warehouse = SelectReceiptWarehouse(InvoiceWindow, QStringLiteral("Zdejmij z magazynu:"), rate, false);
        } else {
            warehouse = GetCurrentWarehouse();
        }
    }
    return assignWarehouseToLinesWithout(InvoiceWindow, C, FsId, warehouse);
}

// Fills in the answers still open and returns them; Given itself stays unchanged. The order
// matters: shortages are counted per warehouse, so warehouses have to be settled before stock is
// checked. The caller may go ahead when IssueGoods is true in the result.
TIssueAnswers AskIssueGoodsForFS(QWidget* InvoiceWindow, int FsId, Connection& C, const TIssueAnswers& Given)
{
    TIssueAnswers a = Given;
    // Every stop ends with IssueGoods false while the other answers stay as gathered, so that one
    // field is enough to see that nothing is to be issued.
    auto refuse = [&a] {
        a.IssueGoods = false;
        return a;
    };
    int goodsLines = 0;
    int withoutWarehouse = 0;
    if (!readUnderSavepoint(InvoiceWindow, C, [&] {
            // Services are left out of both counts. Three goods lines, one of them without a
            // warehouse, plus one service line give 3 and 1.
            Query q(C, QStringLiteral("SELECT COUNT(*), COUNT(*) FILTER (WHERE COALESCE(P.X_MAGAZYN, 0) <= 0) "
                                      "FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                      "WHERE P.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0"));
            q.setParam(0, FsId);
            q.open();
            goodsLines = q.field(0).asInteger();
            withoutWarehouse = q.field(1).asInteger();
        }))
        return refuse();
    // An invoice of services alone has nothing to take from stock, so the user is not asked, and
    // even a yes given in advance becomes no.
    if (goodsLines == 0)
        return refuse();

    // Tests whether an answer exists, not what it is; the check after it, with the asterisk, reads
    // the answer itself.
    if (!a.IssueGoods)
        a.IssueGoods = AskQuestion(QStringLiteral("Czy wydać towar z magazynu?"), InvoiceWindow, true,
                                   QStringLiteral("Kel"), 400, 200, false, true,
                                   QStringLiteral("Zawsze wydawaj sprzedany towar gdy jest dostępny na magazynie"),
                                   QStringLiteral("WZDFS"), true);
    if (!*a.IssueGoods)
        return a;

    if (!a.WarehousesChosen) {
        if (withoutWarehouse > 0) {
            if (!RunUnderGeneratorSavepoint(InvoiceWindow, C, [&] {
                    // The function is called for its effect and its result is not read. It runs
                    // before the window opens, and on the same connection, so the window works on
                    // lines as the function left them.
                    Query q(C, QStringLiteral("SELECT PRZYPISZ_MAGAZYN_POZYCJA_FS(CAST(:FS AS integer))"));
                    q.setParam(0, FsId);
                    q.open();
                }))
                return refuse();
            // The window gets the caller's connection because the invoice may not be committed yet
            // and could not be seen from another one.
            a.WarehousesChosen = ShowEditMagazynDlaPozycjiFormFS(InvoiceWindow, FsId, &C);
        } else {
            // Every goods line has its warehouse already, so the choice counts as made without
            // showing the window.
            a.WarehousesChosen = true;
        }
    }
    if (!*a.WarehousesChosen)
        return refuse();

    // Checked again even when answered in advance: an answer given before
    // counts only for a shortage that may be issued.
    a.ShortageAccepted = ConfirmStockShortageFS(InvoiceWindow, C, FsId, a);
    // A warehouse chosen for the lines without one is written by now.
    a.ShortageWarehouse.reset();
    // True here covers both an accepted shortage and no shortage at all, since
    // ConfirmStockShortageFS answers true for either.
    if (!*a.ShortageAccepted)
        return refuse();
    return a;
}

// ---------------------------------------------------------------- lease

int CreateWZFromDZ(int DzId, Connection& C, int WarehouseId, bool WithDD, bool Rebuild, QWidget* Owner)
{
    int result = 0;
    // The id is handed on only if the savepoint run succeeded; otherwise it is dropped and 0
    // returned, so no caller receives the id of an issue that was rolled back.
    const bool ok = RunUnderGeneratorSavepoint(Owner, C, [&] { result = WriteWZFromDZ(DzId, C, WarehouseId, WithDD, Rebuild); });
    return ok ? result : 0;
}

// ---------------------------------------------------------------- issues and moves

namespace {

// Every goods item of the document's lines whose stock in the warehouse is
// below zero, as a shortage row of what it lacks.
bool confirmNegativeStock(QWidget* Window, Connection& C, const QString& LinesSql, int DocumentId,
                          int WarehouseId, const QString& Document, const TIssueAnswers& Answers)
{
    // Without negative stock allowed nothing short may leave, a move no
    // more than an issue.
    return ConfirmShortageRows(
               Window, C,
               QStringLiteral("SELECT T.NAZWA, T.SYMBOL, CAST(-S.STAN AS text) AS BRAKUJE "
                              "  FROM (SELECT L.X_TOWAR, MIN(L.NR) AS NR FROM (") +
                   LinesSql +
                   QStringLiteral(") L GROUP BY L.X_TOWAR) G "
                                  "  JOIN TOWAR T ON T.ID = G.X_TOWAR "
                                  " CROSS JOIN LATERAL (SELECT KEL_STAN_TOWARU(CAST(:M AS integer), G.X_TOWAR) AS STAN) S "
                                  " WHERE COALESCE(T.B_USLUGA, 0) = 0 AND S.STAN < 0 ORDER BY G.NR"),
               {DocumentId, WarehouseId}, Document, Answers)
           != TShortageOutcome::Refused;
}

} // namespace

// Finds only stock that is below zero at the time of the call: a balance of -3 gives a row lacking
// 3, a balance of 0 or more gives none. The issue's quantities must therefore be off the stock
// before this is called, unlike the invoice check, which compares before issuing.
bool ConfirmStockShortageWZ(QWidget* IssueWindow, Connection& C, int WzId, int WarehouseId,
                            const TIssueAnswers& Answers)
{
    // The lines query has to supply X_TOWAR and NR and take the document id as its parameter,
    // which stands ahead of the warehouse in the finished statement. NR serves sorting alone: LP 2
    // with ID 345 gives 2000345 and comes before LP 3 with ID 12, which gives 3000012. Goods on
    // several lines appear once, at their lowest NR.
    return confirmNegativeStock(
        IssueWindow, C,
        QStringLiteral("SELECT X_TOWAR, COALESCE(LP, 0) * 1000000 + ID AS NR FROM WZ_X_TOWAR WHERE X_WZ = :WZ"), WzId,
        WarehouseId, QStringLiteral("Wydanie (id %1)").arg(WzId), Answers);
}

bool ConfirmStockShortageMM(QWidget* MoveWindow, Connection& C, int MmId, const TIssueAnswers& Answers)
{
    int source = 0;
    if (!readUnderSavepoint(MoveWindow, C, [&] {
            // A move without a source warehouse reads as 0. The value is fetched first because the
            // shared check takes the warehouse as a parameter.
            source = kel::db::queryValue(C, QStringLiteral("SELECT COALESCE(X_MAGAZYN1, 0) FROM MM WHERE ID = :MM"), {MmId})
                         .toInt();
        }))
        return false;
    // Stock is judged in the source warehouse, X_MAGAZYN1, the one the goods leave. As with an
    // issue, the answer is true when nothing is short or the shortage is accepted.
    return confirmNegativeStock(
        MoveWindow, C,
        QStringLiteral("SELECT X_TOWAR, COALESCE(LP, 0) * 1000000 + ID AS NR FROM MM_X_TOWAR WHERE X_MM = :MM"), MmId,
        source, QStringLiteral("Przesunięcie (id %1)").arg(MmId), Answers);
}
