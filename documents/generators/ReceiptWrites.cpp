// The writes of the goods receipt a purchase invoice makes for itself.
// They run inside their caller's transaction, each under a savepoint of its
// own, and show nothing: a failure undoes the step alone and is thrown on
// (kel::db::DbError, or ERefused with the text for the user), for the
// window to show once.

#include "documents/generators/ReceiptFromInvoice.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentNumbering.h"
#include "documents/generators/GeneratorRun.h"
#include "core/MirtGlobals.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <optional>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;
using kel::generators::ERefused;

namespace {

constexpr int ReceiptSubtype = 0;

// The receipt lines an invoice's goods lines make, in the invoice's order
// (N: 1, 2, ...), as a subquery on :FZ; RateSql is the rate the prices are
// converted at. The discounts are the ones the invoice's own values take,
// as fractions kept on the invoice and its line.
QString sourceSql(const QString& RateSql)
{
    return QStringLiteral(
               "SELECT X.ID, X.X_TOWAR, X.ILOSC, X.X_JEDNOSTKAMIARY, X.CENANETTO AS CENAFZ, X.DATA_WAZNOSCI, "
               "       CAST(S.CLO AS numeric(16,2)) AS CLO, "
               "       CAST(S.CLO + %1 * CAST(X.CENANETTO * CAST(1 - COALESCE(X.RABAT, 0) - COALESCE(F.RABAT, 0) "
               "                                                AS numeric(14,4)) AS numeric(16,2)) "
               "            AS numeric(16,2)) AS CENANETTO, "
               "       CAST(row_number() OVER (ORDER BY X.LP, X.ID) AS integer) AS N "
               "  FROM FZ_X_POZYCJA X JOIN FZ F ON F.ID = X.X_FZ "
               " CROSS JOIN LATERAL (SELECT COALESCE(CLO_FZ_POZYCJA(X.ID), 0) AS CLO) S "
               " WHERE X.X_FZ = :FZ AND X.X_TOWAR NOT IN (SELECT T.ID FROM TOWAR T WHERE T.B_USLUGA > 0)")
        .arg(RateSql);
}

QString invoiceRateSql()
{
    return QStringLiteral("F.KURSWALUTY");
}

int intValue(Connection& C, const QString& Sql, const QVariantList& Params)
{
    return kel::db::queryValue(C, Sql, Params).toInt();
}

QString receiptNumber(Connection& C, int PzId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT KEL_DOC_NR(:K, TYP_PRZYJECIA, NR) FROM PZ WHERE ID = :ID"),
                               {int(dkPZ), PzId})
        .toString();
}

// The receipt takes the currency and the rate of the invoice it serves.
void takeInvoiceRate(Connection& C, int FzId, int PzId)
{
    Query q(C, QStringLiteral("UPDATE PZ SET KURSWALUTY = F.KURSWALUTY, X_WALUTA = F.X_WALUTA "
                              "  FROM FZ F WHERE F.ID = :FZ AND PZ.ID = :PZ"));
    q.setParams({FzId, PzId});
    q.exec();
}

// The receipt lines of the invoice's goods lines: at Rate when given (a new
// receipt); otherwise at the invoice's own rate and only for the invoice
// lines the receipt has no line of yet (a rewrite).
void insertReceiptLines(Connection& C, int PzId, int FzId, const std::optional<Decimal>& Rate)
{
    Query ins(C, QStringLiteral("INSERT INTO PZ_X_TOWAR (LP, X_PZ, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO, "
                                "CENAFZ, X_FZ_X_POZYCJA, CLO, DATA_WAZNOSCI) "
                                "SELECT S.N, :PZ, S.X_TOWAR, S.ILOSC, S.X_JEDNOSTKAMIARY, S.CENANETTO, S.CENAFZ, "
                                "       S.ID, S.CLO, S.DATA_WAZNOSCI FROM (") +
                     sourceSql(Rate ? QStringLiteral("CAST(:KURS AS numeric)") : invoiceRateSql()) +
                     QStringLiteral(") S ") +
                     (Rate ? QString()
                           : QStringLiteral("WHERE NOT EXISTS (SELECT 1 FROM PZ_X_TOWAR L WHERE L.X_PZ = :PZ "
                                            "                  AND L.X_FZ_X_POZYCJA = S.ID) ")) +
                     QStringLiteral("ORDER BY S.N"));
    ins.setParam(QStringLiteral("PZ"), PzId);
    ins.setParam(QStringLiteral("FZ"), FzId);
    if (Rate)
        ins.setParam(QStringLiteral("KURS"), Rate->toString());
    ins.exec();
}

// The database numbers the receipt's lines 1, 2, ... in the order of their
// line numbers.
void renumber(Connection& C, int PzId)
{
    Query q(C, QStringLiteral("SELECT POZYCJE_PZ(:PZ)"));
    q.setParam(0, PzId);
    q.open();
}

// Lines of the receipt with serial numbers that the invoice's lines would
// change (goods, quantity or unit) or take away.
int serialLinesTouched(Connection& C, int FzId, int PzId)
{
    return intValue(C,
                    QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR L "
                                   "  LEFT JOIN (") +
                        sourceSql(invoiceRateSql()) +
                        QStringLiteral(") S ON S.ID = L.X_FZ_X_POZYCJA "
                                       " WHERE L.X_PZ = :PZ "
                                       "   AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H "
                                       "                WHERE H.TYPDOKUMENTU = :K AND H.X_POZYCJA = L.ID) "
                                       "   AND (S.ID IS NULL OR S.X_TOWAR IS DISTINCT FROM L.X_TOWAR "
                                       "        OR CAST(S.ILOSC AS numeric(15,3)) IS DISTINCT FROM L.ILOSC "
                                       "        OR S.X_JEDNOSTKAMIARY IS DISTINCT FROM L.X_JEDNOSTKAMIARY)"),
                    {FzId, PzId, int(dkPZ)});
}

} // namespace

QString ReceiptSerialNumbersText(const QString& ReceiptNumber)
{
    return QStringLiteral("Pozycje przyjęcia %1 mają numery seryjne.\r\n"
                          "Proszę wprowadzić zmiany ręcznie w dokumencie przyjęcia.")
        .arg(ReceiptNumber);
}

QString SeveralReceiptsText()
{
    return QStringLiteral("Do tej faktury jest podpięte więcej niż jeden dokument przyjęcia towaru.\r\n"
                          "Proszę wprowadzić zmiany ręcznie w odpowiednich dokumentach przyjęcia.");
}

QString HandMadeReceiptText()
{
    return QStringLiteral("Nie można automatycznie zmodyfikować dokumentu przyjęcia towaru\r\n"
                          "do faktury ponieważ został utworzony ręcznie lub zmodyfikowany.\r\n"
                          "Proszę wprowadzić zmiany ręcznie w powiązanym dokumencie przyjęcia.");
}

int WritePZFromFZ(int FzId, Connection& C, int WarehouseId, int CurrencyId, const Decimal& Rate)
{
    kel::db::Savepoint sp(C);
    QDateTime date;
    QVariant supplier;
    {
        Query q(C, QStringLiteral("SELECT DATA, X_FIRMA FROM FZ WHERE ID = :FZ"));
        q.setParam(0, FzId);
        q.open();
        if (q.isEmpty()) {
            sp.release();
            return -1;
        }
        date = q.field(0).asDateTime();
        supplier = q.field(1).value();
    }
    TNumberingRequest request;
    request.NumberingTable = QStringLiteral("PZ");
    request.Subtype = ReceiptSubtype;
    request.Date = date;
    const TAssignedNumber number = NextDocumentNumber(C, request);

    // The id comes back from the insert itself: a receipt that was not
    // written has none, and no line can go to another receipt.
    Query ins(C, QStringLiteral("INSERT INTO PZ (TYP_PRZYJECIA, IDX, NR, DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, "
                                "X_WALUTA, KURSWALUTY, B_AUTO) VALUES (:T, :IDX, :NR, :DATA, :F, :M, :U, :W, "
                                "CAST(:K AS numeric), TRUE) RETURNING ID"));
    ins.setParams({ReceiptSubtype, number.Idx, number.Number, date, supplier, WarehouseId, CurrentUserId, CurrencyId,
                   Rate.toString()});
    ins.open();
    const int pz = ins.field(0).asInteger();

    Query link(C, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:PZ, :FZ)"));
    link.setParams({pz, FzId});
    link.exec();

    // The rate given here (the one the warehouse dialog may have changed),
    // not the invoice's.
    insertReceiptLines(C, pz, FzId, Rate);
    renumber(C, pz);
    sp.release();
    return pz;
}

TReceiptRewrite CheckReceiptRewrite(int FzId, Connection& C)
{
    TReceiptRewrite r;
    kel::db::Savepoint sp(C);
    {
        Query q(C, QStringLiteral("SELECT P.ID, COALESCE(P.B_AUTO, false) FROM PZ_X_FZ X JOIN PZ P ON P.ID = X.X_PZ "
                                  " WHERE X.X_FZ = :FZ ORDER BY P.ID"));
        q.setParam(0, FzId);
        q.open();
        for (bool more = q.first(); more; more = q.next()) {
            ++r.Linked;
            if (r.AnyReceiptId == 0)
                r.AnyReceiptId = q.field(0).asInteger();
            if (r.ReceiptId == 0 && q.field(1).asBoolean())
                r.ReceiptId = q.field(0).asInteger();
        }
    }
    if (r.ReceiptId == 0) {
        if (r.Linked >= 2) {
            r.Refusal = SeveralReceiptsText();
        } else if (r.Linked == 1) {
            r.Refusal = HandMadeReceiptText();
            r.OpenReceipt = true;
        }
    } else if (serialLinesTouched(C, FzId, r.ReceiptId) > 0) {
        r.Refusal = ReceiptSerialNumbersText(receiptNumber(C, r.ReceiptId));
    }
    sp.release();
    return r;
}

void WriteReceiptFromInvoice(int FzId, Connection& C, int ReceiptId)
{
    kel::db::Savepoint sp(C);
    // Checked again inside the save: serial numbers may have been given to
    // the receipt's units since the question.
    if (serialLinesTouched(C, FzId, ReceiptId) > 0)
        throw ERefused(ReceiptSerialNumbersText(receiptNumber(C, ReceiptId)));
    takeInvoiceRate(C, FzId, ReceiptId);

    const QString source = sourceSql(invoiceRateSql());
    // A line whose invoice line is gone goes, and so does a second line of
    // one invoice line (the first one, by id, stays).
    Query del(C, QStringLiteral("DELETE FROM PZ_X_TOWAR L WHERE L.X_PZ = :PZ AND ("
                                "  L.X_FZ_X_POZYCJA IS NULL "
                                "  OR L.X_FZ_X_POZYCJA NOT IN (SELECT S.ID FROM (") +
                     source +
                     QStringLiteral(") S) "
                                    "  OR EXISTS (SELECT 1 FROM PZ_X_TOWAR O WHERE O.X_PZ = L.X_PZ "
                                    "             AND O.X_FZ_X_POZYCJA = L.X_FZ_X_POZYCJA AND O.ID < L.ID))"));
    del.setParams({ReceiptId, FzId});
    del.exec();

    Query upd(C, QStringLiteral("UPDATE PZ_X_TOWAR L SET LP = S.N, X_TOWAR = S.X_TOWAR, ILOSC = S.ILOSC, "
                                "       X_JEDNOSTKAMIARY = S.X_JEDNOSTKAMIARY, CENANETTO = S.CENANETTO, "
                                "       CENAFZ = S.CENAFZ, CLO = S.CLO, DATA_WAZNOSCI = S.DATA_WAZNOSCI "
                                "  FROM (") +
                     source +
                     QStringLiteral(") S WHERE L.X_PZ = :PZ AND L.X_FZ_X_POZYCJA = S.ID "
                                    "   AND (L.LP, L.X_TOWAR, L.ILOSC, L.X_JEDNOSTKAMIARY, L.CENANETTO, L.CENAFZ, "
                                    "        L.CLO, L.DATA_WAZNOSCI) IS DISTINCT FROM "
                                    "       (S.N, S.X_TOWAR, CAST(S.ILOSC AS numeric(15,3)), S.X_JEDNOSTKAMIARY, "
                                    "        CAST(S.CENANETTO AS numeric(16,4)), S.CENAFZ, S.CLO, S.DATA_WAZNOSCI)"));
    upd.setParams({FzId, ReceiptId});
    upd.exec();

    insertReceiptLines(C, ReceiptId, FzId, std::nullopt);
    renumber(C, ReceiptId);
    sp.release();
}

int UpdateLinkedReceiptPrices(int FzId, Connection& C, bool CustomsChanged)
{
    if (!CustomsChanged)
        return 0;
    kel::db::Savepoint sp(C);
    int pz = 0;
    {
        Query q(C, QStringLiteral("SELECT COUNT(*), MIN(P.ID) FROM PZ_X_FZ X JOIN PZ P ON P.ID = X.X_PZ "
                                  " WHERE X.X_FZ = :FZ"));
        q.setParam(0, FzId);
        q.open();
        if (q.field(0).asInteger() == 1)
            pz = q.field(1).asInteger();
    }
    if (pz == 0) {
        sp.release();
        return 0;
    }
    takeInvoiceRate(C, FzId, pz);
    Query upd(C, QStringLiteral("UPDATE PZ_X_TOWAR L SET CLO = S.CLO, CENAFZ = S.CENAFZ, CENANETTO = S.CENANETTO "
                                "  FROM (") +
                     sourceSql(invoiceRateSql()) +
                     QStringLiteral(") S WHERE L.X_PZ = :PZ AND L.X_FZ_X_POZYCJA = S.ID "
                                    "   AND (L.CLO, L.CENAFZ, L.CENANETTO) IS DISTINCT FROM "
                                    "       (S.CLO, S.CENAFZ, CAST(S.CENANETTO AS numeric(16,4)))"));
    upd.setParams({FzId, pz});
    upd.exec();
    sp.release();
    return pz;
}
