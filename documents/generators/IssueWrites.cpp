// The writes of the goods issues documents make for themselves. They run
// inside their caller's transaction, each under a savepoint of its own, and
// show nothing: a failure undoes the step alone and is thrown on
// (kel::db::DbError, or ERefused with the text for the user), for the
// window to show once.

#include "documents/generators/IssueGenerators.h"

#include "documents/base/DocumentNumbering.h"
#include "documents/generators/GeneratorRun.h"
#include "documents/pickers/StocktakingCheck.h"
#include "documents/stock/CostLots.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QHash>
#include <QList>

using kel::db::Connection;
using kel::db::Query;
using kel::generators::ArrayText;
using kel::generators::ERefused;
using kel::generators::InvoiceShortageSql;
using kel::pickers::CheckCanModifyDocDate;

namespace {

// The first column of the first row, or 0 when there is no row. Callers use it for counts and ids,
// where 0 means none; it cannot tell a missing row from a stored 0.
int queryInt(Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// A new issue of subtype 0 numbered in the series of Date's year, under
// the numbering lock of that series.
int insertIssueHeader(Connection& C, int Subtype, const QDateTime& Date, int CustomerId, int WarehouseId,
                      const QVariant& OrderNumber, bool Auto, const QString& NumberSuffix = {})
{
    TNumberingRequest request;
    request.NumberingTable = QStringLiteral("WZ");
    request.Subtype = Subtype;
    request.Date = Date;
    const TAssignedNumber number = NextDocumentNumber(C, request);
    // The suffix goes into the printed number only: "15" with suffix "A" becomes "15/A", while IDX
    // keeps the plain index of the series.
    const QString nr = NumberSuffix.isEmpty() ? number.Number : QStringLiteral("%1/%2").arg(number.Number, NumberSuffix);
    Query ins(C, QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, IDX, NR, DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, "
                                "NRZAMOWIENIA, B_AUTO) VALUES (:T, :IDX, :NR, :D, :F, :M, :U, :ZAM, :A) RETURNING ID"));
    // Customer and warehouse ids of 0 or below mean "none" and are stored as NULL, not as a
    // reference to a row 0.
    ins.setParams({Subtype, number.Idx, nr, Date, CustomerId > 0 ? QVariant(CustomerId) : QVariant(),
                   WarehouseId > 0 ? QVariant(WarehouseId) : QVariant(), CurrentUserId, OrderNumber, Auto});
    // Opened like a query although it is an INSERT, because RETURNING hands the new id back as a
    // row.
    ins.open();
    return ins.field(0).asInteger();
}

// Tells whether the three questions have an answer, not whether the answer was yes: a false counts
// as answered. ShortageWarehouse is not required, since leaving it unset just means that no
// warehouse is filled in.
bool answered(const TIssueAnswers& A)
{
    return A.IssueGoods && A.WarehousesChosen && A.ShortageAccepted;
}

} // namespace

QString IssueShortageArisenText()
{
    return QStringLiteral("Wydanie towaru nie mogło zostać utworzone ze względu\r\n"
                          "na brak wystarczającej ilości towaru na magazynie.");
}

int IssueGoodsForFS(QWidget* InvoiceWindow, int FsId, Connection& C, const TIssueAnswers& Answers)
{
    if (!answered(Answers)) {
        // Nothing answered in advance: the questions come first, before
        // anything of the issue is written.
        const TIssueAnswers a = AskIssueGoodsForFS(InvoiceWindow, FsId, C, Answers);
        // An answer still unset after the questions is taken as no. When all are yes,
        // CreateWZFromFS brings its own savepoint, so none is opened on this path.
        if (!a.IssueGoods.value_or(false) || !a.WarehousesChosen.value_or(false) || !a.ShortageAccepted.value_or(false))
            return 0;
        return CreateWZFromFS(FsId, C, false);
    }
    if (!*Answers.IssueGoods || !*Answers.WarehousesChosen || !*Answers.ShortageAccepted)
        return 0;
    // Spans the warehouse update below as well as the writes of CreateWZFromFS, whose own
    // savepoint nests inside. If the issue fails after the update, the lines get their old
    // warehouses back too. Every normal way out has to release it; an exception leaves it
    // unreleased.
    kel::db::Savepoint sp(C);
    // An invoice of services only has nothing to issue. Goods whose B_USLUGA is NULL count as
    // goods, here and in the other line queries of these writers.
    if (queryInt(C,
                 QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                "WHERE P.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0"),
                 {FsId}) == 0) {
        sp.release();
        return 0;
    }
    // The stock is checked again: an answer given before lets a shortage
    // through only where negative stock is allowed, and another
    // workstation may have issued the goods since.
    if (queryInt(C, QStringLiteral("SELECT COUNT(*) FROM (") + InvoiceShortageSql() + QStringLiteral(") S"), {FsId}) >
        0) {
        if (!MirtValues.B_BRAKIMAGAZYNOWE)
            throw ERefused(IssueShortageArisenText());
        // Only lines without a warehouse are filled; those that have one keep it. This has to come
        // before CreateWZFromFS, which reads X_MAGAZYN from the lines to decide which issue each
        // belongs to.
        if (Answers.ShortageWarehouse.value_or(0) > 0) {
            Query u(C, QStringLiteral("UPDATE FS_X_POZYCJA SET X_MAGAZYN = :M WHERE X_FS = :FS "
                                      "AND COALESCE(X_MAGAZYN, 0) <= 0"));
            u.setParams({*Answers.ShortageWarehouse, FsId});
            u.exec();
        }
    }
    const int last = CreateWZFromFS(FsId, C, false);
    sp.release();
    return last;
}

int CreateWZFromFS(int FsId, Connection& C, bool Rebuild)
{
    int last = 0;
    kel::db::Savepoint sp(C);
    // The steps run in a lambda called on the spot, so that the early return of step 1 still
    // reaches the release of the savepoint. An exception passes over the release instead, and the
    // writes are undone.
    [&] {
        // 1. A rebuild touches only an invoice with one issue.
        QList<int> linked;
        {
            Query q(C, QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :FS ORDER BY X_WZ"));
            q.setParam(0, FsId);
            q.open();
            for (bool more = q.first(); more; more = q.next())
                linked << q.field(0).asInteger();
        }
        // With several linked issues, last is still 0 here, and that is what the caller gets.
        if (Rebuild && linked.size() > 1)
            return;

        // 2. No issue may be made before a later stocktaking of its goods.
        {
            // One row per warehouse used by the goods lines, each with the invoice's date, because
            // new issues are dated with it. Lines without a warehouse give no row. The check comes
            // before the first delete or insert.
            Query q(C, QStringLiteral("SELECT DISTINCT P.X_MAGAZYN, F.DATA FROM FS_X_POZYCJA P "
                                      "JOIN FS F ON F.ID = P.X_FS JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                      "WHERE P.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0 AND P.X_MAGAZYN > 0 "
                                      "ORDER BY 1"));
            q.setParam(0, FsId);
            q.open();
            for (bool more = q.first(); more; more = q.next())
                if (!CheckCanModifyDocDate(3, FsId, q.field(0).asInteger(), C, q.field(1).asDateTime()))
                    throw ERefused(StocktakingAfterSourceText());
        }

        // 3. The invoice; a rebuild empties its one issue and reuses it.
        Query fs(C, QStringLiteral("SELECT ID, X_FIRMA, DATA, NRZAMOWIENIA FROM FS WHERE ID = :FS"));
        fs.setParam(0, FsId);
        fs.open();
        if (fs.isEmpty())
            throw ERefused(QStringLiteral("Faktura (id %1) nie istnieje.").arg(FsId));
        const int customer = fs.field(QStringLiteral("X_FIRMA")).asInteger();
        const QDateTime date = fs.field(QStringLiteral("DATA")).asDateTime();
        const QVariant order = fs.field(QStringLiteral("NRZAMOWIENIA")).value();

        // Warehouse id to issue id. A lookup that finds nothing gives 0, which the loop below
        // reads as "no issue for this warehouse yet".
        QHash<int, int> issueOfWarehouse;
        if (Rebuild && linked.size() == 1) {
            const int wz = linked.first();
            // Only the lines go; the header row stays, and with it the issue's id, number and
            // date.
            Query del(C, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE X_WZ = :WZ"));
            del.setParam(0, wz);
            del.exec();
            // The kept issue is entered under its own stored warehouse. Lines of that warehouse go
            // back into it, while a line since moved to another warehouse gets a new issue.
            issueOfWarehouse.insert(
                queryInt(C, QStringLiteral("SELECT COALESCE(X_MAGAZYN, 0) FROM WZ WHERE ID = :WZ"), {wz}), wz);
            // Set already here, so that the kept issue's id is returned even when the invoice has
            // no line left to issue.
            last = wz;
        }

        // 4. The lines to issue, in LP order.
        Query lines(C, QStringLiteral(
                           "SELECT P.ID, COALESCE(P.X_MAGAZYN, 0) AS X_MAGAZYN, "
                           "       COALESCE(P.KOSZT_TYPDOKUMENTU, 0) AS KOSZT_TYPDOKUMENTU, "
                           "       COALESCE(P.KOSZT_IDDOKUMENTU, 0) AS KOSZT_IDDOKUMENTU, "
                           "       CAST(COALESCE(P.CENAZAKUPU, 0) AS text) AS CENAZAKUPU "
                           "  FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                           " WHERE P.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0 AND P.ILOSC > 0 "
                           " ORDER BY P.LP, P.ID"));
        lines.setParam(0, FsId);
        lines.open();

        // 5. One issue per warehouse; a line without a warehouse joins the
        // issue of the line before it.
        struct Planned {
            int Line;
            int Issue;
            TChosenCostLot Lot;
        };
        QList<Planned> planned;
        // Carried from line to line. Lines with warehouses 3, none, 5, 3 go to issues A, A, B, A:
        // the second follows the first, and the fourth finds A again in the map. last then ends as
        // A, the issue of the last planned line and not the newest one.
        int current = 0;
        for (bool more = lines.first(); more; more = lines.next()) {
            const int warehouse = lines.field(QStringLiteral("X_MAGAZYN")).asInteger();
            if (warehouse > 0) {
                current = issueOfWarehouse.value(warehouse);
                if (current == 0) {
                    // Made only when a line needs it, so no document number is spent on a
                    // warehouse without goods to issue.
                    current = insertIssueHeader(C, 0, date, customer, warehouse, order, true);
                    Query link(C, QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:WZ, :FS)"));
                    link.setParams({current, FsId});
                    link.exec();
                    issueOfWarehouse.insert(warehouse, current);
                }
            }
            // A line met before any warehouse has no issue to join: it
            // stays unissued and the invoice is not marked issued.
            if (current == 0)
                continue;
            planned.append({lines.field(QStringLiteral("ID")).asInteger(), current,
                            {0, lines.field(QStringLiteral("KOSZT_TYPDOKUMENTU")).asInteger(),
                             lines.field(QStringLiteral("KOSZT_IDDOKUMENTU")).asInteger(),
                             lines.field(QStringLiteral("CENAZAKUPU")).asDecimal()}});
            last = current;
        }

        // 6. The issue lines in one statement, at the invoice line's price
        // less both discounts.
        if (!planned.isEmpty()) {
            // Two parallel lists: the entries at the same position belong together, and the
            // statement below pairs them again through unnest.
            QStringList issues, invoiceLines;
            for (const Planned& p : planned) {
                issues << QString::number(p.Issue);
                invoiceLines << QString::number(p.Line);
            }
            // The two discounts are added, not applied one after the other: a price of 100.00 with
            // 0.10 on the line and 0.05 on the invoice gives 100.00 * 0.85 = 85.00, rounded to two
            // places. The ordinality NR keeps the planned order.
            Query ins(C, QStringLiteral(
                             "INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_VAT, X_JEDNOSTKAMIARY, CENANETTO, "
                             "                        X_FS_X_POZYCJA, KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU) "
                             "SELECT G.WZ, P.LP, P.X_TOWAR, P.ILOSC, P.X_VAT, P.X_JEDNOSTKAMIARY, "
                             "       CAST(P.CENANETTO * CAST(1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0) "
                             "                               AS numeric(14,4)) AS numeric(16,2)), "
                             "       P.ID, P.KOSZT_TYPDOKUMENTU, P.KOSZT_IDDOKUMENTU "
                             "  FROM unnest(CAST(:W AS integer[]), CAST(:P AS integer[])) WITH ORDINALITY AS G(WZ, POZ, NR) "
                             "  JOIN FS_X_POZYCJA P ON P.ID = G.POZ JOIN FS F ON F.ID = P.X_FS "
                             " ORDER BY G.NR RETURNING ID, X_FS_X_POZYCJA"));
            ins.setParams({ArrayText(issues), ArrayText(invoiceLines)});
            ins.open();
            // Keyed by the invoice line's id, so matching the new issue lines does not depend on
            // the order in which RETURNING delivers them.
            QHash<int, int> issueLineOf;
            for (bool more = ins.first(); more; more = ins.next())
                issueLineOf.insert(ins.field(1).asInteger(), ins.field(0).asInteger());

            // 7. The chosen batch of every line when issues choose their
            // delivery (FIFO issues get theirs from the database).
            QList<TChosenCostLot> lots;
            for (Planned p : planned) {
                p.Lot.IssueLineId = issueLineOf.value(p.Line);
                lots << p.Lot;
            }
            WriteChosenCostLots(C, MirtValues.ZKART, clkIssue, lots);

            // 8. The count of issued lines on the issue written last.
            Query palet(C, QStringLiteral("UPDATE WZ SET PALET = :N WHERE ID = :ID"));
            palet.setParams({int(planned.size()), last});
            palet.exec();
        }

        // 9. Lines of every linked issue numbered 1, 2, 3 ...; the invoice's
        // issued flag.
        Query renumber(C, QStringLiteral("SELECT PrzenumerujWszystkieWZ(CAST(:FS_ID AS integer))"));
        renumber.setParam(0, FsId);
        renumber.open();
        Query issued(C, QStringLiteral("UPDATE FS SET B_WYDANO = SPRAWDZ_WYDANIE_DO_FS(ID) WHERE ID = :FS_ID"));
        issued.setParam(0, FsId);
        issued.exec();
    }();
    sp.release();
    return last;
}

// ---------------------------------------------------------------- lease

int WriteWZFromDZ(int DzId, Connection& C, int WarehouseId, bool WithDD, bool Rebuild)
{
    int result = 0;
    kel::db::Savepoint sp(C);
    // Same pattern as in CreateWZFromFS: a missing lease returns early with -1, before anything is
    // written, and the savepoint is still released.
    [&] {
        Query dz(C, QStringLiteral("SELECT X_FIRMA, DATA FROM DZ WHERE ID = :DZ"));
        dz.setParam(0, DzId);
        dz.open();
        if (dz.isEmpty()) {
            result = -1;
            return;
        }
        const int customer = dz.field(0).asInteger();
        const QDateTime date = dz.field(1).asDateTime();

        int wz = 0;
        int dd = 0;
        // With several linked issues the lowest id is rebuilt, whereas an invoice's rebuild then
        // does nothing. When none is linked, a rebuild goes on to create one.
        if (Rebuild)
            wz = queryInt(C, QStringLiteral("SELECT MIN(X_WZ) FROM WZ_X_DZ WHERE X_DZ = :DZ"), {DzId});
        // A reused issue keeps its header, so WarehouseId and WithDD only matter in the branch
        // that creates one; dd stays 0 here and no proof lines are added.
        if (wz > 0) {
            Query del(C, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE X_WZ = :WZ"));
            del.setParam(0, wz);
            del.exec();
        } else {
            // Unlike an invoice's issue, this one carries no order number and is stored with
            // B_AUTO false.
            wz = insertIssueHeader(C, 0, date, customer, WarehouseId, QVariant(), false);
            Query link(C, QStringLiteral("INSERT INTO WZ_X_DZ (X_WZ, X_DZ) VALUES (:WZ, :DZ)"));
            link.setParams({wz, DzId});
            link.exec();
            if (WithDD) {
                // The proof document is numbered in the DD series, apart from the issue, but with
                // the same date. Its row refers to the issue through X_WZ, so the issue has to be
                // inserted first.
                TNumberingRequest request;
                request.NumberingTable = QStringLiteral("DD");
                request.Date = date;
                const TAssignedNumber number = NextDocumentNumber(C, request);
                Query ins(C, QStringLiteral("INSERT INTO DD (IDX, NR, DATA, X_FIRMA, X_UZYTKOWNIK, X_WZ) "
                                            "VALUES (:IDX, :NR, :D, :F, :U, :WZ) RETURNING ID"));
                ins.setParams({number.Idx, number.Number, date, customer > 0 ? QVariant(customer) : QVariant(),
                               CurrentUserId, wz});
                ins.open();
                dd = ins.field(0).asInteger();
            }
        }
        Query lines(C, QStringLiteral(
                           "INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_VAT, X_JEDNOSTKAMIARY, CENANETTO) "
                           "SELECT :WZ, row_number() OVER (ORDER BY P.ID), P.X_TOWAR, P.ILOSC, T.X_VAT, "
                           "       T.X_JEDNOSTKAMIARY, P.CENANETTO "
                           "  FROM DZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                           " WHERE P.X_DZ = :DZ AND COALESCE(T.B_USLUGA, 0) = 0 ORDER BY P.ID"));
        lines.setParams({wz, DzId});
        lines.exec();
        if (dd > 0) {
            // Uses the same filter as the issue lines above, so the proof lists the same goods and
            // quantities; change both together.
            Query proof(C, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW) "
                                          "SELECT :DD, P.X_TOWAR, P.ILOSC "
                                          "  FROM DZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                          " WHERE P.X_DZ = :DZ AND COALESCE(T.B_USLUGA, 0) = 0 ORDER BY P.ID"));
            proof.setParams({dd, DzId});
            proof.exec();
        }
        result = wz;
    }();
    sp.release();
    return result;
}
