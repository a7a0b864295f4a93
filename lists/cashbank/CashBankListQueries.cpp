/*
 * Builds the SQL text of the two money lists and reads the cash desks' balances. CashListSql and
 * BankListSql hand their register to registerListSql, which joins two side() statements with UNION
 * ALL and applies the customer filters once, to the joined rows. Both sides must therefore return
 * the same fields in the same order and of matching types. ReadDeskBalances runs a statement of
 * its own, and DeskBalancesText turns its answer into one line.
 */
#include "lists/cashbank/CashBankListQueries.h"

#include "platform/db/ListFilter.h"
#include "platform/db/Query.h"
#include "ui/DocumentGrid.h"

namespace kel::cashbanklists {

namespace {

// One register's two tables: the incoming kind settles receivables, the
// outgoing kind pays payables, each through its own settlement rows.
struct TRegister {
    const char* In;            // KP, BP
    int InKind;
    const char* Out;           // KW, BW
    int OutKind;
    const char* Column;        // X_KASA, X_BANK
    const char* Param;         // KASA_ID, BANK_ID
    const char* Table;         // KASA, BANK
    bool Unpaid;               // NIEROZLICZONE: cash receipts not paid in yet
};

// In, Out and Param are also the names of the statement's parameters (:KP, :KW, :KASA_ID), so they
// must agree with cashMoney and bankMoney in CashBankLists.cpp, which set them. The kind numbers
// are matched against TYPDOKUMENTU in the settlement rows.
const TRegister kCash{"KP", 7, "KW", 8, "X_KASA", "KASA_ID", "KASA", true};
const TRegister kBank{"BP", 1, "BW", 2, "X_BANK", "BANK_ID", "BANK", false};

// Each arg call fills the lowest markers left, so the order of the calls matters: %1, then %2 and
// %3, then %4, then %5 to %10. For the cash desks' incoming side this gives RODZAJ 1, kind 7, FROM
// KP and WHERE :KP, so a false :KP empties that side alone. DOROZLICZENIA of a document over 100
// with settlements of 60 and 15 is 25; without settlements COALESCE leaves the full 100.
QString side(const TRegister& R, bool Incoming)
{
    const QString table = QString::fromLatin1(Incoming ? R.In : R.Out);
    const int kind = Incoming ? R.InKind : R.OutKind;
    const QString settlements = Incoming ? QStringLiteral("ROZLICZENIENALEZNOSCI") : QStringLiteral("ROZLICZENIEZOBOWIAZANIA");
    // The side that does not apply is a NULL cast to the amount's type, which keeps the union's
    // columns aligned.
    const QString amounts = Incoming ? QStringLiteral("D.KWOTA AS PRZYCHOD, CAST(NULL AS numeric(16,2)) AS ROZCHOD")
                                     : QStringLiteral("CAST(NULL AS numeric(16,2)) AS PRZYCHOD, D.KWOTA AS ROZCHOD");
    // Outgoing cash rows get a constant FALSE to match the incoming ones; the bank register leaves
    // the field out on both sides.
    const QString unpaid = !R.Unpaid ? QString()
                           : Incoming ? QStringLiteral("COALESCE(D.NIEROZLICZONE, FALSE) AS NIEROZLICZONE, ")
                                      : QStringLiteral("FALSE AS NIEROZLICZONE, ");
    // The names come from the fixed registers above, never from the user.
    return QStringLiteral(
               "SELECT %1 AS RODZAJ, D.ID, D.NR, D.IDX, D.DATA, %2, %3"
               "CAST(KEL_DOC_NR(%4, 0, D.NR) AS VARCHAR(25)) AS NUMER, W.SYMBOL AS WALUTA, D.X_FIRMA, "
               "F.NAZWAZWYCZAJOWA, F.SYMBOL, F.FIRMA_ADRES, F.NIP, D.TYTULEM, D.X_TYP_KWITU, D.B_DO_ROZLICZENIA, "
               "R.NAZWA AS %5, "
               "CAST(D.KWOTA - COALESCE((SELECT SUM(S.KWOTA) FROM %6 S WHERE S.TYPDOKUMENTU = %4 "
               "AND S.X_DOKUMENT = D.ID), 0) AS numeric(16,2)) AS DOROZLICZENIA "
               "FROM %7 D LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA LEFT JOIN WALUTA W ON W.ID = D.X_WALUTA "
               "LEFT JOIN %8 R ON R.ID = D.%9 "
               "WHERE :%7 AND D.DATA >= :OD AND D.DATA < :DO AND (:%10 = 0 OR D.%9 = :%10) AND (")
               .arg(Incoming ? 1 : 2)
               .arg(amounts, unpaid)
               .arg(kind)
               .arg(QString::fromLatin1(R.Table), settlements, table, QString::fromLatin1(R.Table),
                    QString::fromLatin1(R.Column), QString::fromLatin1(R.Param))
           + db::FilterTakesAll() + QStringLiteral(
               "  OR UPPER(COALESCE(D.NR, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(F.NAZWAZWYCZAJOWA, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(F.FIRMA_ADRES, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR COALESCE(SameCyfry(F.NIP), '') LIKE '%' || UPPER(:FILTER) || '%')");
}

QString registerListSql(const TRegister& R)
{
    // The CASE has no ELSE, so KWOTADOROZLICZENIA is NULL, not 0, for a settled document. With
    // :TYLKO_PRZYPISANI_KONTRAHENCI false a row passes only if :USER_ID is 0, so the caller has to
    // send 0 to list every customer's documents.
    return QStringLiteral("SELECT P.*, T.NAZWA AS NAZWA_TYP_KWITU, "
                          "DATE_TRUNC('MONTH', P.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC, "
                          "CASE WHEN P.B_DO_ROZLICZENIA AND P.DOROZLICZENIA > 0 THEN P.DOROZLICZENIA END "
                          "AS KWOTADOROZLICZENIA "
                          "FROM (")
           + side(R, true) + QStringLiteral(" UNION ALL ") + side(R, false)
           + QStringLiteral(") P JOIN TYP_KWITU T ON T.ID = P.X_TYP_KWITU "
                            "WHERE ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(P.X_FIRMA, :USER_ID)) "
                            "OR (:USER_ID = 0)) "
                            "AND (:GRUPA_ID = 0 OR KEL_GET_FIRMAWGRUPIE(P.X_FIRMA, :GRUPA_ID)) "
                            "ORDER BY P.DATA DESC, P.RODZAJ, P.ID DESC");
}

} // namespace

QString CashListSql()
{
    return registerListSql(kCash);
}

QString BankListSql()
{
    return registerListSql(kBank);
}

// The MAX subquery gives exactly one row even from an empty MIRT, so the cross join drops no desk.
// Without a start date any KP or KW of the desk qualifies it; with one, the document must be dated
// strictly later.
QList<TDeskBalance> ReadDeskBalances(db::Connection& C, int DeskId)
{
    // KEL_STAN_KASY counts the documents dated before its moment: with no
    // moment bound it is the desk's balance over everything it holds, as
    // the cash report ends it.
    db::Query q(C, QStringLiteral(
                       "SELECT K.ID, COALESCE(K.SYMBOL, '') AS SYMBOL, "
                       "KEL_STAN_KASY(K.ID, CAST('infinity' AS timestamp)) AS BILANS "
                       "FROM KASA K CROSS JOIN (SELECT MAX(KASASTART_DATA) AS START_DATA, "
                       "MAX(KASASTART_KWOTA) AS START_KWOTA FROM MIRT) S "
                       "WHERE (CAST(:KASA_ID AS integer) = 0 OR K.ID = :KASA_ID) "
                       "AND (EXISTS (SELECT 1 FROM KP P WHERE P.X_KASA = K.ID "
                       "  AND (S.START_DATA IS NULL OR P.DATA > S.START_DATA)) "
                       "  OR EXISTS (SELECT 1 FROM KW P WHERE P.X_KASA = K.ID "
                       "  AND (S.START_DATA IS NULL OR P.DATA > S.START_DATA)) "
                       "  OR (K.ID = -1 AND COALESCE(S.START_KWOTA, 0) <> 0)) "
                       "ORDER BY K.ID"));
    q.setParam(QStringLiteral("KASA_ID"), DeskId);
    q.open();
    QList<TDeskBalance> out;
    // Fields are read by position, so the SELECT order and the order of TDeskBalance's members
    // must stay the same.
    for (bool more = q.first(); more; more = q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asDecimal()});
    return out;
}

QString DeskBalancesText(const QList<TDeskBalance>& Balances)
{
    QString text;
    // Both values go into one arg call, so a percent sign in a symbol is not taken for a marker.
    // Two desks end up two blanks apart.
    for (const TDeskBalance& b : Balances)
        text += QStringLiteral(" %1 %2 ").arg(FormatDisplayValue(b.Balance, QStringLiteral(",#0.00")), b.Symbol);
    return text;
}

} // namespace kel::cashbanklists
