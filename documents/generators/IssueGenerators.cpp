#include "documents/generators/IssueGenerators.h"

#include "documents/base/DocumentNumbering.h"
#include "documents/generators/GeneratorRun.h"
#include "documents/pickers/StocktakingCheck.h"
#include "documents/stock/CostLots.h"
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
using kel::generators::ArrayText;
using kel::generators::ERefused;
using kel::generators::RunUnderGeneratorSavepoint;
using kel::generators::ConfirmShortageRows;
using kel::generators::TShortageOutcome;
using kel::pickers::CheckCanModifyDocDate;

namespace {

int queryInt(Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// Answers a question the caller may have answered already; a read that
// fails is shown and counts as "nothing to do".
template <class Read>
bool readUnderSavepoint(QWidget* Owner, Connection& C, Read&& read)
{
    return RunUnderGeneratorSavepoint(Owner, C, read);
}

QString invoiceText(Connection& C, int FsId)
{
    Query q(C, QStringLiteral("SELECT NR FROM FS WHERE ID = :ID"));
    q.setParam(0, FsId);
    q.open();
    const QString nr = q.isEmpty() ? QString() : q.field(0).asString();
    return nr.isEmpty() ? QStringLiteral("Faktura (id %1)").arg(FsId) : QStringLiteral("Faktura %1").arg(nr);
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
    const QString nr = NumberSuffix.isEmpty() ? number.Number : QStringLiteral("%1/%2").arg(number.Number, NumberSuffix);
    Query ins(C, QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, IDX, NR, DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, "
                                "NRZAMOWIENIA, B_AUTO) VALUES (:T, :IDX, :NR, :D, :F, :M, :U, :ZAM, :A) RETURNING ID"));
    ins.setParams({Subtype, number.Idx, nr, Date, CustomerId > 0 ? QVariant(CustomerId) : QVariant(),
                   WarehouseId > 0 ? QVariant(WarehouseId) : QVariant(), CurrentUserId, OrderNumber, Auto});
    ins.open();
    return ins.field(0).asInteger();
}

// Every line of the invoice without a warehouse gets Warehouse (when above 0).
bool assignWarehouseToLinesWithout(QWidget* Owner, Connection& C, int FsId, int Warehouse)
{
    if (Warehouse <= 0)
        return true;
    return RunUnderGeneratorSavepoint(Owner, C, [&] {
        Query u(C, QStringLiteral("UPDATE FS_X_POZYCJA SET X_MAGAZYN = :M WHERE X_FS = :FS "
                                  "AND COALESCE(X_MAGAZYN, 0) <= 0"));
        u.setParams({Warehouse, FsId});
        u.exec();
    });
}

} // namespace

namespace kel::generators {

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
    if (!read)
        return TShortageOutcome::Refused;
    if (!shortage.Short())
        return TShortageOutcome::NothingShort;
    const bool accepted = Answers.ShortageAccepted ? *Answers.ShortageAccepted && MirtValues.B_BRAKIMAGAZYNOWE
                                                   : shortage.Confirm(Window, Document);
    return accepted ? TShortageOutcome::Accepted : TShortageOutcome::Refused;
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
    if (!readUnderSavepoint(InvoiceWindow, C, [&] { document = invoiceText(C, FsId); }))
        return false;
    // What is still to issue is counted per goods item and warehouse over
    // all lines of the invoice, so each pair is one row at most.
    const TShortageOutcome outcome = ConfirmShortageRows(
        InvoiceWindow, C,
        QStringLiteral("SELECT NAZWA, SYMBOL, CAST(ILOSCDOWYDANIA - STAN AS text) FROM ("
                       "  SELECT DISTINCT ON (X.X_TOWAR, COALESCE(X.X_MAGAZYN, 0)) T.NAZWA, T.SYMBOL, X.LP, X.ID, "
                       "         SPRAWDZ_WYDANIE_DO_FS_X_POZYCJA_ILOSC(X.ID, X.X_MAGAZYN) AS ILOSCDOWYDANIA, "
                       "         CAST(COALESCE((SELECT SUM(S.ILOSC) FROM TOWAR_X_MAGAZYN S "
                       "                         WHERE S.X_TOWAR = X.X_TOWAR AND S.X_MAGAZYN = X.X_MAGAZYN), 0) "
                       "              AS numeric(15,3)) AS STAN "
                       "    FROM FS_X_POZYCJA X JOIN TOWAR T ON T.ID = X.X_TOWAR "
                       "   WHERE X.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0 "
                       "   ORDER BY X.X_TOWAR, COALESCE(X.X_MAGAZYN, 0), X.LP, X.ID) R "
                       " WHERE ILOSCDOWYDANIA > STAN ORDER BY LP, ID"),
        {FsId}, document, Answers);
    if (outcome != TShortageOutcome::Accepted)
        return outcome == TShortageOutcome::NothingShort;

    int warehouse = 0;
    if (Answers.ShortageWarehouse) {
        warehouse = *Answers.ShortageWarehouse;
    } else {
        int count = 0;
        bool linesWithout = false;
        if (!readUnderSavepoint(InvoiceWindow, C, [&] {
                Query q(C, QStringLiteral("SELECT (SELECT COUNT(*) FROM MAGAZYN), EXISTS (SELECT 1 FROM FS_X_POZYCJA "
                                          "WHERE X_FS = :FS AND COALESCE(X_MAGAZYN, 0) <= 0)"));
                q.setParam(0, FsId);
                q.open();
                count = q.field(0).asInteger();
                linesWithout = q.field(1).asBoolean();
            }))
            return false;
        if (!linesWithout)
            return true;
        if (count > 1) {
            Decimal rate;
            warehouse = SelectReceiptWarehouse(InvoiceWindow, QStringLiteral("Zdejmij z magazynu:"), rate, false);
        } else {
            warehouse = GetCurrentWarehouse();
        }
    }
    return assignWarehouseToLinesWithout(InvoiceWindow, C, FsId, warehouse);
}

TIssueAnswers AskIssueGoodsForFS(QWidget* InvoiceWindow, int FsId, Connection& C, const TIssueAnswers& Given)
{
    TIssueAnswers a = Given;
    auto refuse = [&a] {
        a.IssueGoods = false;
        return a;
    };
    int goodsLines = 0;
    int withoutWarehouse = 0;
    if (!readUnderSavepoint(InvoiceWindow, C, [&] {
            Query q(C, QStringLiteral("SELECT COUNT(*), COUNT(*) FILTER (WHERE COALESCE(P.X_MAGAZYN, 0) <= 0) "
                                      "FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                      "WHERE P.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0"));
            q.setParam(0, FsId);
            q.open();
            goodsLines = q.field(0).asInteger();
            withoutWarehouse = q.field(1).asInteger();
        }))
        return refuse();
    if (goodsLines == 0)
        return refuse();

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
                    Query q(C, QStringLiteral("SELECT PRZYPISZ_MAGAZYN_POZYCJA_FS(CAST(:FS AS integer))"));
                    q.setParam(0, FsId);
                    q.open();
                }))
                return refuse();
            a.WarehousesChosen = ShowEditMagazynDlaPozycjiFormFS(InvoiceWindow, FsId, &C);
        } else {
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
    if (!*a.ShortageAccepted)
        return refuse();
    return a;
}

int IssueGoodsForFS(QWidget* InvoiceWindow, int FsId, Connection& C, const TIssueAnswers& Answers)
{
    const TIssueAnswers a = AskIssueGoodsForFS(InvoiceWindow, FsId, C, Answers);
    if (!a.IssueGoods.value_or(false) || !a.WarehousesChosen.value_or(false) || !a.ShortageAccepted.value_or(false))
        return 0;
    return CreateWZFromFS(InvoiceWindow, FsId, C, false);
}

int CreateWZFromFS(QWidget* InvoiceWindow, int FsId, Connection& C, bool Rebuild)
{
    int last = 0;
    const bool ok = RunUnderGeneratorSavepoint(InvoiceWindow, C, [&] {
        last = 0;
        // 1. A rebuild touches only an invoice with one issue.
        QList<int> linked;
        {
            Query q(C, QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :FS ORDER BY X_WZ"));
            q.setParam(0, FsId);
            q.open();
            for (bool more = q.first(); more; more = q.next())
                linked << q.field(0).asInteger();
        }
        if (Rebuild && linked.size() > 1)
            return;

        // 2. No issue may be made before a later stocktaking of its goods.
        {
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

        QHash<int, int> issueOfWarehouse;
        if (Rebuild && linked.size() == 1) {
            const int wz = linked.first();
            Query del(C, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE X_WZ = :WZ"));
            del.setParam(0, wz);
            del.exec();
            issueOfWarehouse.insert(
                queryInt(C, QStringLiteral("SELECT COALESCE(X_MAGAZYN, 0) FROM WZ WHERE ID = :WZ"), {wz}), wz);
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
        int current = 0;
        for (bool more = lines.first(); more; more = lines.next()) {
            const int warehouse = lines.field(QStringLiteral("X_MAGAZYN")).asInteger();
            if (warehouse > 0) {
                current = issueOfWarehouse.value(warehouse);
                if (current == 0) {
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
            QStringList issues, invoiceLines;
            for (const Planned& p : planned) {
                issues << QString::number(p.Issue);
                invoiceLines << QString::number(p.Line);
            }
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
    });
    return ok ? last : 0;
}

// ---------------------------------------------------------------- lease

int CreateWZFromDZ(int DzId, Connection& C, int WarehouseId, bool WithDD, bool Rebuild, QWidget* Owner)
{
    int result = 0;
    const bool ok = RunUnderGeneratorSavepoint(Owner, C, [&] {
        result = 0;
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
        if (Rebuild)
            wz = queryInt(C, QStringLiteral("SELECT MIN(X_WZ) FROM WZ_X_DZ WHERE X_DZ = :DZ"), {DzId});
        if (wz > 0) {
            Query del(C, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE X_WZ = :WZ"));
            del.setParam(0, wz);
            del.exec();
        } else {
            wz = insertIssueHeader(C, 0, date, customer, WarehouseId, QVariant(), false);
            Query link(C, QStringLiteral("INSERT INTO WZ_X_DZ (X_WZ, X_DZ) VALUES (:WZ, :DZ)"));
            link.setParams({wz, DzId});
            link.exec();
            if (WithDD) {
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
            Query proof(C, QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW) "
                                          "SELECT :DD, P.X_TOWAR, P.ILOSC "
                                          "  FROM DZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                          " WHERE P.X_DZ = :DZ AND COALESCE(T.B_USLUGA, 0) = 0 ORDER BY P.ID"));
            proof.setParams({dd, DzId});
            proof.exec();
        }
        result = wz;
    });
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

bool ConfirmStockShortageWZ(QWidget* IssueWindow, Connection& C, int WzId, int WarehouseId,
                            const TIssueAnswers& Answers)
{
    return confirmNegativeStock(
        IssueWindow, C,
        QStringLiteral("SELECT X_TOWAR, COALESCE(LP, 0) * 1000000 + ID AS NR FROM WZ_X_TOWAR WHERE X_WZ = :WZ"), WzId,
        WarehouseId, QStringLiteral("Wydanie (id %1)").arg(WzId), Answers);
}

bool ConfirmStockShortageMM(QWidget* MoveWindow, Connection& C, int MmId, const TIssueAnswers& Answers)
{
    int source = 0;
    if (!readUnderSavepoint(MoveWindow, C, [&] {
            source = queryInt(C, QStringLiteral("SELECT COALESCE(X_MAGAZYN1, 0) FROM MM WHERE ID = :MM"), {MmId});
        }))
        return false;
    return confirmNegativeStock(
        MoveWindow, C,
        QStringLiteral("SELECT X_TOWAR, COALESCE(LP, 0) * 1000000 + ID AS NR FROM MM_X_TOWAR WHERE X_MM = :MM"), MmId,
        source, QStringLiteral("Przesunięcie (id %1)").arg(MmId), Answers);
}
