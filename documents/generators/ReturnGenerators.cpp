// The writes of the goods returned to a supplier and the plan of their
// questions. Nothing here shows a message: the questions go through
// TReturnIssueDialogs before anything is written, and a failure is thrown
// (kel::db::DbError, ERefused with the text for the user) for the caller
// to show once.

#include "documents/generators/ReturnGenerators.h"

#include "documents/base/DocumentNumbering.h"
#include "documents/generators/GeneratorRun.h"
#include "documents/stock/CostLots.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace {

// The correction's goods lines that return goods (negative quantity).
const char* const kReturnedLines =
    "FROM KFZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
    "WHERE P.X_KFZ = :KFZ AND P.ILOSC < 0 AND COALESCE(T.B_USLUGA, 0) = 0";

// The return issue of the correction's returned lines with their cost
// batches; the caller holds the savepoint.
int writeReturnIssue(int KfzId, Connection& C)
{
    int wz = 0;
    Query kfz(C, QStringLiteral("SELECT K.DATA, K.X_FIRMA, "
                                "       (SELECT COALESCE(P.X_MAGAZYN, 0) ") +
                      QString::fromLatin1(kReturnedLines) +
                      QStringLiteral(" ORDER BY P.LP, P.ID LIMIT 1) FROM KFZ K WHERE K.ID = :K2"));
    // Values go in by the order their names first appear in the text: :KFZ comes from
    // kReturnedLines in the subquery, :K2 from the outer WHERE. The subquery takes the warehouse
    // of the first returned line by LP, then id, for the whole issue.
    kfz.setParams({KfzId, KfzId});
    kfz.open();
    if (kfz.isEmpty())
        throw kel::generators::ERefused(QStringLiteral("Korekta (id %1) nie istnieje.").arg(KfzId));
    const QDateTime date = kfz.field(0).asDateTime();
    const int supplier = kfz.field(1).asInteger();
    const int warehouse = kfz.field(2).asInteger();

    // The subtype 2 here and the TYP_WYDANIA 2 in the insert below must stay the same, and the
    // date is the correction's, so the number is drawn for the series and day the issue is stored
    // under.
    TNumberingRequest request;
    request.NumberingTable = QStringLiteral("WZ");
    request.Subtype = 2;
    request.Date = date;
    const TAssignedNumber number = NextDocumentNumber(C, request);
    Query ins(C, QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, IDX, NR, DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK) "
                                "VALUES (2, :IDX, :NR, :D, :F, :M, :U) RETURNING ID"));
    // An id of 0 stands for a missing supplier or warehouse and is written as NULL, since no row
    // is meant by it.
    ins.setParams({number.Idx, number.Number, date, supplier > 0 ? QVariant(supplier) : QVariant(),
                   warehouse > 0 ? QVariant(warehouse) : QVariant(), CurrentUserId});
    ins.open();
    wz = ins.field(0).asInteger();
    Query link(C, QStringLiteral("INSERT INTO WZ_X_KFZ (X_WZ, X_KFZ) VALUES (:WZ, :KFZ)"));
    link.setParams({wz, KfzId});
    link.exec();

    // The lines numbered in the insert itself; each returned line comes
    // back with the receipt line of the corrected purchase-invoice line,
    // its batch.
    Query lines(C, QStringLiteral(
                       "WITH SRC AS (SELECT row_number() OVER (ORDER BY P.LP, P.ID) AS LP, P.X_TOWAR, "
                       "                    -P.ILOSC AS ILOSC, P.X_JEDNOSTKAMIARY, R.ID AS ZRODLO, "
                       "                    CAST(COALESCE(R.CENANETTO, 0) AS text) AS CENA ") +
                    QString::fromLatin1(kReturnedLines).replace(QStringLiteral("WHERE"),
                                                                QStringLiteral(
                                                                    "LEFT JOIN LATERAL (SELECT Z.ID, Z.CENANETTO FROM PZ_X_TOWAR Z "
                                                                    "WHERE Z.X_FZ_X_POZYCJA = P.X_FZ_X_POZYCJA "
                                                                    "ORDER BY Z.ID LIMIT 1) R ON P.X_FZ_X_POZYCJA IS NOT NULL "
                                                                    "WHERE")) +
                    QStringLiteral("), "
                                   "INS AS (INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY) "
                                   "        SELECT :WZ, LP, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY FROM SRC ORDER BY LP "
                                   "        RETURNING ID, LP) "
                                   "SELECT INS.ID, COALESCE(SRC.ZRODLO, 0), SRC.CENA FROM INS JOIN SRC ON SRC.LP = INS.LP "
                                   "ORDER BY INS.LP"));
    // The statement inserts the lines and reads back what their batches need. RETURNING gives only
    // columns of WZ_X_TOWAR, so the receipt line and price are joined back through LP, which
    // row_number makes unique: returned lines with LP 4 and 9 become 1 and 2, and a quantity of -5
    // is issued as 5. The lateral join takes one receipt line, the lowest id, so no line is
    // doubled, and keeps lines without one, with source 0 and price 0. The added join must stand
    // before WHERE, hence the replace.
    lines.setParams({KfzId, wz});
    lines.open();
    QList<TChosenCostLot> lots;
    for (bool more = lines.first(); more; more = lines.next()) {
        const int source = lines.field(1).asInteger();
        // Each new issue line gets one lot. With a receipt line found the lot names it as its
        // source at that line's net price; otherwise it is clkNone with source 0 and price 0.
        lots << TChosenCostLot{lines.field(0).asInteger(), source > 0 ? int(clkReceipt) : int(clkNone), source,
                               lines.field(2).asDecimal()};
    }
    // The lots carry ids of issue lines, so they can be written only after the insert above has
    // returned them.
    WriteChosenCostLots(C, MirtValues.ZKART, clkIssue, lots);
    return wz;
}

// The correction's returned goods lines and its return issues linked.
struct TReturnIssueState {
    // Counts lines, not quantities: two returned lines of 5 pieces give 2.
    int Returned = 0;
    // Counts rows of WZ_X_KFZ, which WriteKFZFromZEZ fills too. A correction made from a return
    // issue is therefore linked from the start, and the plan asks nothing for it.
    int Linked = 0;
};

TReturnIssueState returnIssueState(Connection& C, int KfzId)
{
    Query q(C, QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K2) ") +
                   QString::fromLatin1(kReturnedLines));
    // Here :K2 appears before :KFZ, the reverse of writeReturnIssue; both take the same id. The
    // aggregate always yields one row, so the fields are read without an empty check.
    q.setParams({KfzId, KfzId});
    q.open();
    return {q.field(0).asInteger(), q.field(1).asInteger()};
}

QString correctionDocumentText(int KfzId)
{
    return QStringLiteral("Korekta zakupu (id %1)").arg(KfzId);
}

} // namespace

QList<TShortageRow> ReturnShortageRows(Connection& C, int KfzId)
{
    // Lines of one goods item in one warehouse draw on the same stock.
    Query q(C, QStringLiteral("SELECT T.NAZWA, T.SYMBOL, CAST(R.ZWROT - R.STAN AS text) "
                              "  FROM (SELECT P.X_TOWAR, COALESCE(P.X_MAGAZYN, 0) AS X_MAGAZYN, MIN(P.LP) AS LP, "
                              "               -SUM(P.ILOSC) AS ZWROT, "
                              "               CAST(COALESCE((SELECT SUM(S.ILOSC) FROM TOWAR_X_MAGAZYN S "
                              "                               WHERE S.X_TOWAR = P.X_TOWAR "
                              "                                 AND S.X_MAGAZYN = P.X_MAGAZYN), 0) "
                              "                    AS numeric(15,3)) AS STAN ") +
                   QString::fromLatin1(kReturnedLines) +
                   QStringLiteral("         GROUP BY P.X_TOWAR, P.X_MAGAZYN) R "
                                  "  JOIN TOWAR T ON T.ID = R.X_TOWAR "
                                  " WHERE R.ZWROT > R.STAN ORDER BY R.LP, T.ID"));
    // The sum per item and warehouse is what counts: lines of -3 and -4 against a stock of 5 give
    // 7 - 5 = 2 missing, although each line alone would pass. A return equal to the stock is no
    // shortage. A line without a warehouse matches no stock row, so its whole quantity is missing.
    q.setParams({KfzId});
    q.open();
    QList<TShortageRow> rows;
    for (bool ok = q.first(); ok; ok = q.next())
        rows << TShortageRow{q.field(0).asString(), q.field(1).asString(), q.field(2).asDecimal()};
    return rows;
}

QString ReturnShortageText()
{
    return QStringLiteral("Brak wystarczającej ilości towaru do zwrotu\r\nna wskazanym magazynie");
}

QString ReturnCorrectedAlreadyText()
{
    return QStringLiteral("Dla dokumentu ZEZ istnieje już dokument KFZ.");
}

TIssueAnswers PlanZEZFromKFZ(TReturnIssueDialogs& Dialogs, int KfzId, Connection& C, const TIssueAnswers& Given)
{
    // Starts from the given answers with IssueGoods turned off, so each early return below means
    // that nothing is to be written. Only the last step turns it on.
    TIssueAnswers out = Given;
    out.IssueGoods = false;
    const TReturnIssueState state = returnIssueState(C, KfzId);
    if (state.Returned == 0 || state.Linked > 0)
        return out;
    const bool create = Given.IssueGoods
                            ? *Given.IssueGoods
                            : Dialogs.AskReturnIssue(
                                  QStringLiteral("Czy utworzyć dokument magazynowy\r\ndla korygowanych ilości towaru?"));
    if (!create)
        return out;
    // The warehouses must be settled before the stock check: the dialog writes them on the
    // correction's lines, and ReturnShortageRows reads them from there.
    const bool chosen = Given.WarehousesChosen ? *Given.WarehousesChosen : Dialogs.ChooseReturnWarehouses(KfzId, C);
    out.WarehousesChosen = chosen;
    if (!chosen)
        return out;
    const QList<TShortageRow> shortage = ReturnShortageRows(C, KfzId);
    if (!shortage.isEmpty()) {
        // An answer given in advance lets a shortage through only where
        // negative stock is allowed.
        const bool accepted = Given.ShortageAccepted
                                  ? *Given.ShortageAccepted && MirtValues.B_BRAKIMAGAZYNOWE
                                  : Dialogs.AcceptReturnShortage(C, shortage, correctionDocumentText(KfzId));
        // The refusal is told here for an answer given in advance as well as for one from the
        // dialog.
        if (!accepted) {
            Dialogs.InformReturnIssue(ReturnShortageText());
            return out;
        }
    }
    // The dialog's "Zdejmij wszystko" stands for the check that the write
    // runs again.
    if (!out.ShortageAccepted)
        out.ShortageAccepted = true;
    out.IssueGoods = true;
    return out;
}

// Neither Answers.IssueGoods nor an existing link is looked at here; PlanZEZFromKFZ decides both,
// so call this only when its answer says to issue.
int WriteZEZFromKFZ(int KfzId, Connection& C, const TIssueAnswers& Answers)
{
    // A shortage that arose since the questions passes only where negative
    // stock is allowed and the user accepted one.
    if (!ReturnShortageRows(C, KfzId).isEmpty() &&
        !(Answers.ShortageAccepted.value_or(false) && MirtValues.B_BRAKIMAGAZYNOWE))
        throw kel::generators::ERefused(ReturnShortageText());
    kel::db::Savepoint sp(C);
    const int wz = writeReturnIssue(KfzId, C);
    // Reached only when the issue, its link, lines and lots are all written; a throw leaves the
    // savepoint unreleased.
    sp.release();
    return wz;
}

// Any link counts, whichever way it was made: an issue written by WriteZEZFromKFZ is linked to its
// correction at once and answers true here.
bool ReturnIssueCorrected(Connection& C, int WzId)
{
    Query linked(C, QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_WZ = :WZ"));
    linked.setParam(0, WzId);
    linked.open();
    return linked.field(0).asInteger() > 0;
}

int WriteKFZFromZEZ(int WzId, Connection& C)
{
    if (ReturnIssueCorrected(C, WzId))
        throw kel::generators::ERefused(ReturnCorrectedAlreadyText());
    kel::db::Savepoint sp(C);
    // The purchase invoice of the receipt the goods are returned from.
    Query src(C, QStringLiteral("SELECT W.X_FIRMA, F.ID AS X_FZ "
                                "  FROM WZ W "
                                "  LEFT JOIN LATERAL (SELECT PF.X_FZ FROM ZEZ_X_PZ Z JOIN PZ_X_FZ PF ON PF.X_PZ = Z.X_PZ "
                                "                      WHERE Z.X_WZ = W.ID ORDER BY Z.ID, PF.ID LIMIT 1) L ON true "
                                "  LEFT JOIN FZ F ON F.ID = L.X_FZ "
                                " WHERE W.ID = :WZ"));
    // The left joins keep the issue's row when no receipt or invoice is found, so an empty result
    // means only that the issue itself does not exist. With several receipts or invoices the first
    // by link id is taken.
    src.setParam(0, WzId);
    src.open();
    if (src.isEmpty())
        throw kel::generators::ERefused(QStringLiteral("Dokument ZEZ (id %1) nie istnieje.").arg(WzId));
    const int fz = src.field(QStringLiteral("X_FZ")).asInteger();
    // A foreign-currency invoice's correction is worth what the invoice
    // was: its rate goes with its currency (1.00 only without one).
    Query ins(C, QStringLiteral(
                     "INSERT INTO KFZ (NR, X_FZ, X_FIRMA, DATA, X_UZYTKOWNIK, TERMINPLATNOSCI, X_WALUTA, "
                     "                 X_FORMAPLATNOSCI, KURSWALUTY, DATAKURSU, B_BRUTTO) "
                     "SELECT '- Nowy dokument', F.ID, W.X_FIRMA, CAST(CURRENT_DATE AS timestamp), :U, "
                     "       CURRENT_DATE + COALESCE(FP.DNI, 0), COALESCE(F.X_WALUTA, :WAL), F.X_FORMAPLATNOSCI, "
                     "       CASE WHEN F.ID IS NOT NULL THEN COALESCE(F.KURSWALUTY, 1) ELSE 1.00 END, "
                     "       F.DATAKURSU, COALESCE(F.B_BRUTTO, false) "
                     "  FROM WZ W LEFT JOIN FZ F ON F.ID = :FZ "
                     "  LEFT JOIN FORMAPLATNOSCI FP ON FP.ID = F.X_FORMAPLATNOSCI "
                     " WHERE W.ID = :WZ RETURNING ID"));
    // The values follow :U, :WAL, :FZ, :WZ. The currency setting serves only when the invoice
    // gives none. Without an invoice the join to F finds nothing, so the payment date is today;
    // with a payment form of 14 days it is today plus 14.
    ins.setParams({CurrentUserId, MirtValues.X_WALUTA != 0 ? QVariant(MirtValues.X_WALUTA) : QVariant(),
                   fz > 0 ? QVariant(fz) : QVariant(), WzId});
    ins.open();
    const int kfz = ins.field(0).asInteger();
    Query lines(C, QStringLiteral(
                       "INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, X_VAT_OLD, CENANETTO_OLD, "
                       "                           CENANETTO, ILOSC, ILOSC_OLD, LP, B_Z_FZ) "
                       "SELECT :KFZ, L.X_TOWAR, L.X_JEDNOSTKAMIARY, COALESCE(L.X_VAT, T.X_VAT), "
                       "       COALESCE(L.X_VAT, T.X_VAT), "
                       "       (SELECT MAX(K.CENAZAKUPU) FROM KOSZT K WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = L.ID), "
                       "       0, -L.ILOSC, L.ILOSC, L.LP, :ZFZ "
                       "  FROM WZ_X_TOWAR L JOIN TOWAR T ON T.ID = L.X_TOWAR "
                       " WHERE L.X_WZ = :WZ ORDER BY L.LP, L.ID"));
    // An issued quantity of 3 becomes ILOSC_OLD 3 and ILOSC -3, the negative sign that
    // kReturnedLines looks for. The old price is the highest cost recorded for the issue line,
    // NULL when there is none, and B_Z_FZ tells whether an invoice was found.
    lines.setParams({kfz, fz > 0, WzId});
    lines.exec();
    // This link is what ReturnIssueCorrected counts; without it a second call would make another
    // correction for the same issue.
    Query link(C, QStringLiteral("INSERT INTO WZ_X_KFZ (X_WZ, X_KFZ) VALUES (:WZ, :KFZ)"));
    link.setParams({WzId, kfz});
    link.exec();
    sp.release();
    return kfz;
}
