#include "lists/receivables/OpenItems.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace kel::openitems {

namespace {

// The tables and columns of one side. Everything formatted into the SQL
// comes from here, never from the user.
struct TTable {
    const char* Table;      // NALEZNOSC / ZOBOWIAZANIE
    const char* Full;       // its full-amount column
    const char* OtherFlag;  // a hand-entered item that belongs on the other side
    const char* Counter;    // kinds of the cash and bank counter items kept in it
    int Record;             // record kind of the attachments
    const char* Pair;       // suffix of its overdue parameters
};

const TTable kReceivableTable{"NALEZNOSC", "NALEZNOSC", "B_ZOBOWIAZANIE", "2, 8", kReceivableRecord, "NALEZNOSCI"};
const TTable kPayableTable{"ZOBOWIAZANIE", "ZOBOWIAZANIE", "B_NALEZNOSC", "1, 7", kPayableRecord, "ZOBOWIAZANIA"};

const TTable& ownTable(TSide Side) { return Side == TSide::Receivables ? kReceivableTable : kPayableTable; }
const TTable& otherTable(TSide Side) { return Side == TSide::Receivables ? kPayableTable : kReceivableTable; }

QString L(const char* Text) { return QString::fromLatin1(Text); }

// The overdue test of the side of table T on the item of alias A.
QString overdue(const TTable& T, const QString& A)
{
    return QStringLiteral("(:WSZYSTKIE_%1 OR (:SPOZNIONE_%1 AND CURRENT_DATE - CAST(%2.TERMINPLATNOSCI AS date) > 0))")
        .arg(L(T.Pair), A);
}

// A cash or bank counter item whose payment still waits to be assigned.
QString waitingPayment(const QString& A)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM V_DOKUMENT_TYP_KWITU V WHERE V.TYPDOKUMENTU = %1.TYPDOKUMENTU "
                          "AND V.X_DOKUMENT = %1.X_DOKUMENT AND V.B_DO_ROZLICZENIA)")
        .arg(A);
}

// The columns every branch gives, Sign 1 or -1 for the amounts.
QString itemColumns(const TTable& T, const QString& A, int NalZobTyp, int Sign)
{
    const QString sign = Sign < 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("%1 AS TYPDOK, %2.ID, %3 AS NALZOBTYP, %2.NR, %2.DOKUMENT, "
                          "CAST(LEFT(%2.UWAGI, 1000) AS varchar(1000)) AS UWAGI, "
                          "%4%2.%5 AS PELNA, %4%2.KWOTA AS KWOTA, %2.X_DOKUMENT, COALESCE(%2.TYPDOKUMENTU, 0) AS TYPDOKUMENTU, "
                          "%2.X_FIRMA, %2.TERMINPLATNOSCI, %2.DATA, COALESCE(%2.B_ROZLICZ_ISTNIEJACYM, FALSE) AS B_ROZLICZ_ISTNIEJACYM, "
                          "%2.X_WALUTA")
        .arg(T.Record)
        .arg(A)
        .arg(NalZobTyp)
        .arg(sign, L(T.Full));
}

// The number KEL_DOC_NR gives a sales invoice of alias S (an invoice, a
// pro forma or a receipt): the kind's abbreviation, read once per answer,
// a blank and NR.
QString fsNumber(const QString& S)
{
    return QStringLiteral("(CASE WHEN NOT COALESCE(%1.B_FS, FALSE) THEN (SELECT GetSkrotTypuDokumentu(3, 1)) "
                          "WHEN COALESCE(%1.B_PROFORMA, FALSE) THEN (SELECT GetSkrotTypuDokumentu(3, 2)) "
                          "ELSE (SELECT GetSkrotTypuDokumentu(3, 0)) END || ' ' || %1.NR)")
        .arg(S);
}

} // namespace

QString FullAmountField(TSide Side)
{
    return Side == TSide::Receivables ? QStringLiteral("naleznosc") : QStringLiteral("zobowiazanie");
}

namespace {

// What every statement of the list starts with: the items of both branches
// (ITEMS, with OWN_SIDE for the offer of the other side's items) and the
// customers the filter text finds by their own fields (FOUND_CUSTOMERS).
QString itemsWith(TSide Side)
{
    const TTable& own = ownTable(Side);
    const TTable& other = otherTable(Side);
    const QString O = L(own.Table);
    const QString X = L(other.Table);
    const QString ownTest = overdue(own, QStringLiteral("I"));
    const QString otherTest = overdue(other, QStringLiteral("I"));

    // Own items (1), the other table's hand-entered items kept on this side
    // (2), and the other table's cash and bank items waiting to be assigned:
    // a customer with any of them has something the offer can be set against.
    const QString ownSide = QStringLiteral(
        "SELECT I.X_FIRMA FROM %1 I WHERE I.KWOTA > 0 AND COALESCE(I.TYPDOKUMENTU, 0) NOT IN (%2) "
        "  AND NOT COALESCE(I.%3, FALSE) AND %4 "
        "UNION SELECT I.X_FIRMA FROM %5 I WHERE COALESCE(I.TYPDOKUMENTU, 0) = 0 AND COALESCE(I.%6, FALSE) "
        "  AND I.KWOTA > 0 AND %4 "
        "UNION SELECT I.X_FIRMA FROM %5 I WHERE I.KWOTA > 0 AND NOT COALESCE(I.%6, FALSE) "
        "  AND I.TYPDOKUMENTU IN (%7) AND %8 AND %9")
        .arg(O, L(own.Counter), L(own.OtherFlag), ownTest, X, L(other.OtherFlag), L(other.Counter),
             waitingPayment(QStringLiteral("I")), otherTest);

    const QString branches = QStringLiteral(
        // 1. Own items.
        "SELECT %1 FROM %2 I WHERE I.KWOTA > 0 AND COALESCE(I.TYPDOKUMENTU, 0) NOT IN (%3) "
        "  AND NOT COALESCE(I.%4, FALSE) AND %5 "
        // 2. Hand-entered items of the other table kept on this side, with or without the switch.
        "UNION ALL SELECT %6 FROM %7 I WHERE COALESCE(I.TYPDOKUMENTU, 0) = 0 AND COALESCE(I.%8, FALSE) "
        "  AND I.KWOTA > 0 AND %5 "
        // 3. The other side's items offered for offsetting: payments waiting to
        // be assigned always, the rest with the switch for customers that have
        // something open on this side.
        "UNION ALL SELECT %6 FROM %7 I WHERE I.KWOTA > 0 AND NOT COALESCE(I.%8, FALSE) AND %9 "
        "  AND CASE WHEN I.TYPDOKUMENTU IN (%10) THEN %11 "
        "  ELSE :KOMPENSATA AND I.X_FIRMA IN (SELECT X_FIRMA FROM OWN_SIDE) END "
        // 4. Hand-entered items of this table kept on the other side, with the switch.
        "UNION ALL SELECT %12 FROM %2 I WHERE COALESCE(I.TYPDOKUMENTU, 0) = 0 AND COALESCE(I.%4, FALSE) "
        "  AND I.KWOTA > 0 AND :KOMPENSATA AND %9 AND I.X_FIRMA IN (SELECT X_FIRMA FROM OWN_SIDE)")
        .arg(itemColumns(own, QStringLiteral("I"), 0, 1), O, L(own.Counter), L(own.OtherFlag), ownTest,
             itemColumns(other, QStringLiteral("I"), 1, -1), X, L(other.OtherFlag), otherTest)
        .arg(L(other.Counter), waitingPayment(QStringLiteral("I")), itemColumns(own, QStringLiteral("I"), 0, 1));

    return QStringLiteral(
               "WITH OWN_SIDE AS (%1), "
               "ITEMS AS (%2), "
               // The customers of the list's items that the filter text
               // finds by their own fields: each customer is tested once,
               // not once per item. Read only when there is a filter.
               "FOUND_CUSTOMERS AS (SELECT F.ID FROM FIRMA F WHERE F.ID IN (SELECT X_FIRMA FROM ITEMS) "
               "  AND (F.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%' "
               "  OR (COALESCE(F.FIRMA_ADRES, '') || ', ' || COALESCE(F.MIASTO, '')) ILIKE '%' || :FILTER || '%' "
               "  OR F.SYMBOL ILIKE '%' || :FILTER || '%' OR SameCyfry(F.NIP) ILIKE '%' || :FILTER || '%')) ")
        .arg(ownSide, branches);
}

// The list's conditions on an item U of ITEMS: the filter text, the
// customer group and the assigned customers. The list, its first screen and
// its totals all select their rows by this one text.
const QString kListConditions = QStringLiteral(
    "(COALESCE(:FILTER, '') = '' OR U.X_FIRMA IN (SELECT ID FROM FOUND_CUSTOMERS) "
    "  OR U.DOKUMENT ILIKE '%' || :FILTER || '%' OR U.NR ILIKE '%' || :FILTER || '%' "
    "  OR U.UWAGI ILIKE '%' || :FILTER || '%' "
    "  OR TO_CHAR(U.PELNA, 'FM99999999999999D00') ILIKE '%' || :FILTER || '%') "
    "AND (:GRUPA_ID = 0 OR KEL_GET_FIRMAWGRUPIE(U.X_FIRMA, :GRUPA_ID)) "
    "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(U.X_FIRMA, :USER_ID)) OR :USER_ID = 0)");

// The currency W of the item U: items without one are in the home currency.
const QString kCurrencyJoin =
    QStringLiteral("LEFT JOIN WALUTA W ON W.ID = CASE WHEN COALESCE(U.X_WALUTA, 0) = 0 THEN -1 ELSE U.X_WALUTA END ");

// The list's columns of the items U, without the conditions.
QString projection(TSide Side)
{
    const QString full = FullAmountField(Side).toUpper();
    return QStringLiteral(
               "SELECT U.TYPDOK, U.ID, U.NALZOBTYP, U.NR, U.DOKUMENT, U.UWAGI, U.PELNA AS %1, U.KWOTA, "
               "U.X_DOKUMENT, U.TYPDOKUMENTU, U.X_FIRMA, U.TERMINPLATNOSCI, U.DATA, U.B_ROZLICZ_ISTNIEJACYM, "
               "U.X_WALUTA, "
               // The date as a number, for the list's order: a date costs
               // the workstation far more to read than a number.
               "CAST(EXTRACT(EPOCH FROM U.DATA) * 1000000 AS bigint) AS DATA_KLUCZ, "
               // Lateness in days; nothing for an item not yet due.
               "LTRIM(TO_CHAR(CURRENT_DATE - CAST(U.TERMINPLATNOSCI AS date), '999999')) || ' dni' AS SPOZNIENIEI, "
               "CASE WHEN CURRENT_DATE - CAST(U.TERMINPLATNOSCI AS date) >= 0 "
               "  THEN LTRIM(TO_CHAR(CURRENT_DATE - CAST(U.TERMINPLATNOSCI AS date), '999999')) || ' dni' "
               "  ELSE '' END AS SPOZNIENIE, "
               "F.NAZWAZWYCZAJOWA, F.SYMBOL, F.TELEFON, F.FAX, F.KONTAKT, F.KONTO, "
               "COALESCE(F.FIRMA_ADRES, '') || ', ' || COALESCE(F.MIASTO, '') AS FIRMA_ADRES, "
               "SameCyfry(F.NIP) AS NIP_CYFRY, W.SYMBOL AS WALUTA, "
               "D.FORMAPLATNOSCI, D.KF, D.FAKTURA_GRUPOWANIE, "
               "CASE WHEN ZN.X_NALEZNOSC IS NOT NULL OR ZZ.X_ZOBOWIAZANIE IS NOT NULL THEN 'Z' ELSE '' END AS ZALACZNIK "
               "FROM ITEMS U "
               "LEFT JOIN FIRMA F ON F.ID = U.X_FIRMA "
               "%2"
               // What the generating document gives the row, joined once
               // for the whole answer: the invoice, purchase invoice or
               // correction of the row's kind, the corrected invoice of a
               // correction, and whether that invoice is still open.
               "LEFT JOIN FS S ON U.TYPDOKUMENTU = 3 AND S.ID = U.X_DOKUMENT "
               "LEFT JOIN FZ Z ON U.TYPDOKUMENTU = 4 AND Z.ID = U.X_DOKUMENT "
               "LEFT JOIN KFS K ON U.TYPDOKUMENTU = 5 AND K.ID = U.X_DOKUMENT "
               "LEFT JOIN FS KS ON KS.ID = K.X_FS "
               "LEFT JOIN KFZ KZ ON U.TYPDOKUMENTU = 6 AND KZ.ID = U.X_DOKUMENT "
               "LEFT JOIN FZ KZZ ON KZZ.ID = KZ.X_FZ "
               "LEFT JOIN FORMAPLATNOSCI P ON P.ID = COALESCE(S.X_FORMAPLATNOSCI, Z.X_FORMAPLATNOSCI, "
               "  K.X_FORMAPLATNOSCI, KZ.X_FORMAPLATNOSCI) "
               "LEFT JOIN (SELECT DISTINCT X_FS FROM KFS) KC ON U.TYPDOKUMENTU = 3 AND KC.X_FS = U.X_DOKUMENT "
               "LEFT JOIN (SELECT DISTINCT X_FZ FROM KFZ) KZC ON U.TYPDOKUMENTU = 4 AND KZC.X_FZ = U.X_DOKUMENT "
               "LEFT JOIN (SELECT DISTINCT R.X_DOKUMENT FROM NALEZNOSC R WHERE R.TYPDOKUMENTU = 3 AND R.KWOTA > 0 "
               "  AND %3) SO ON SO.X_DOKUMENT = KS.ID "
               "LEFT JOIN (SELECT DISTINCT R.X_DOKUMENT FROM ZOBOWIAZANIE R WHERE R.TYPDOKUMENTU = 4 AND R.KWOTA > 0 "
               "  AND %4) ZO ON ZO.X_DOKUMENT = KZZ.ID "
               "LEFT JOIN (SELECT DISTINCT X_NALEZNOSC FROM ZALACZNIK WHERE X_NALEZNOSC IS NOT NULL) ZN "
               "  ON U.TYPDOK = 24 AND ZN.X_NALEZNOSC = U.ID "
               "LEFT JOIN (SELECT DISTINCT X_ZOBOWIAZANIE FROM ZALACZNIK WHERE X_ZOBOWIAZANIE IS NOT NULL) ZZ "
               "  ON U.TYPDOK = 25 AND ZZ.X_ZOBOWIAZANIE = U.ID "
               "CROSS JOIN LATERAL (SELECT COALESCE(P.NAZWA, '') AS FORMAPLATNOSCI, "
               "  (KC.X_FS IS NOT NULL OR KZC.X_FZ IS NOT NULL) AS KF, "
               "  CAST(CASE U.TYPDOKUMENTU WHEN 3 THEN %5 WHEN 4 THEN Z.NRORG "
               // A correction joins its invoice while the invoice's own item
               // is open and passes its side's overdue test; a correction of
               // the other side only with the offset switch.
               "  WHEN 5 THEN CASE WHEN SO.X_DOKUMENT IS NOT NULL%6 THEN %7 END "
               "  WHEN 6 THEN CASE WHEN ZO.X_DOKUMENT IS NOT NULL%8 THEN KZZ.NRORG END END AS varchar) "
               "  AS FAKTURA_GRUPOWANIE) D ")
        .arg(full, kCurrencyJoin, overdue(kReceivableTable, QStringLiteral("R")),
             overdue(kPayableTable, QStringLiteral("R")), fsNumber(QStringLiteral("S")),
             Side == TSide::Payables ? QStringLiteral(" AND :KOMPENSATA") : QString(), fsNumber(QStringLiteral("KS")),
             Side == TSide::Receivables ? QStringLiteral(" AND :KOMPENSATA") : QString());
}

} // namespace

QString ListSql(TSide Side)
{
    return itemsWith(Side) + projection(Side) + QStringLiteral("WHERE ") + kListConditions;
}

QString FirstScreenSql(TSide Side, int Customers)
{
    // The customers in the list's order (the name in the database's
    // collation, then the id; no name and no customer last, as ListOrder
    // puts them), chosen among the items that pass the list's conditions,
    // so that their rows are exactly the top of the whole list. Rows
    // without a customer are one customer of their own: NULL is in no IN.
    return itemsWith(Side) +
           QStringLiteral(", FIRST_CUSTOMERS AS (SELECT DISTINCT U.X_FIRMA, F.NAZWAZWYCZAJOWA FROM ITEMS U "
                          "LEFT JOIN FIRMA F ON F.ID = U.X_FIRMA WHERE %1 "
                          "ORDER BY F.NAZWAZWYCZAJOWA, U.X_FIRMA LIMIT %2) ")
               .arg(kListConditions, QString::number(std::max(Customers, 1))) +
           projection(Side) + QStringLiteral("WHERE ") + kListConditions +
           QStringLiteral(" AND (U.X_FIRMA IN (SELECT X_FIRMA FROM FIRST_CUSTOMERS) OR U.X_FIRMA IS NULL AND "
                          "EXISTS (SELECT 1 FROM FIRST_CUSTOMERS C WHERE C.X_FIRMA IS NULL))");
}

QVariantMap ListParams(TSide Side, const TListFilter& Filter)
{
    const QString text = kel::db::likePattern(Filter.Text);
    const QString own = L(ownTable(Side).Pair);
    const QString other = L(otherTable(Side).Pair);
    QVariantMap p;
    p.insert(QStringLiteral("FILTER"), text);
    p.insert(QStringLiteral("WSZYSTKIE_") + own, !Filter.OverdueOwn);
    p.insert(QStringLiteral("SPOZNIONE_") + own, Filter.OverdueOwn);
    p.insert(QStringLiteral("WSZYSTKIE_") + other, !Filter.OverdueOther);
    p.insert(QStringLiteral("SPOZNIONE_") + other, Filter.OverdueOther);
    p.insert(QStringLiteral("KOMPENSATA"), Filter.Offset);
    p.insert(QStringLiteral("GRUPA_ID"), Filter.GroupId);
    p.insert(QStringLiteral("TYLKO_PRZYPISANI_KONTRAHENCI"), Filter.RestrictedUserId != 0);
    p.insert(QStringLiteral("USER_ID"), Filter.RestrictedUserId);
    return p;
}

QString TotalsSql(TSide Side)
{
    // The items the list selects, by its own conditions, with their
    // currency: none of the columns the sums do not need. Items without a
    // currency count as the home currency (-1) in the order.
    return itemsWith(Side) +
           QStringLiteral("SELECT CAST(json_agg(json_build_array(CAST(T.KWOTA AS text), T.WALUTA) "
                          "ORDER BY T.KOLEJNOSC, T.WALUTA) AS text) FROM ("
                          "SELECT SUM(U.KWOTA) AS KWOTA, W.SYMBOL AS WALUTA, "
                          "MIN(CASE WHEN COALESCE(U.X_WALUTA, 0) = 0 THEN -1 ELSE U.X_WALUTA END) AS KOLEJNOSC "
                          "FROM ITEMS U ") +
           kCurrencyJoin + QStringLiteral("WHERE ") + kListConditions + QStringLiteral(" GROUP BY W.SYMBOL) T");
}

std::optional<QVector<TCurrencyTotal>> ParseTotals(const QString& Field)
{
    QVector<TCurrencyTotal> totals;
    if (Field.isEmpty())
        return totals;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(Field.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    for (const QJsonValue& pair : document.array()) {
        const QJsonArray a = pair.toArray();
        if (a.size() != 2 || !a[0].isString() || !(a[1].isString() || a[1].isNull()))
            return std::nullopt;
        const std::optional<kel::Decimal> sum = kel::Decimal::parse(a[0].toString());
        if (!sum)
            return std::nullopt;
        totals.append({*sum, a[1].toString()});
    }
    return totals;
}

QVector<TCurrencyTotal> ReadTotals(kel::db::Connection& Connection, TSide Side, const QVariantMap& Params)
{
    kel::db::Query q(Connection, TotalsSql(Side));
    const QStringList names = q.paramNames();
    for (auto it = Params.begin(); it != Params.end(); ++it)
        if (names.contains(it.key().toUpper()))
            q.setParam(it.key(), it.value());
    q.open();
    const std::optional<QVector<TCurrencyTotal>> totals = ParseTotals(q.isEmpty() ? QString() : q.field(0).asString());
    if (!totals)
        throw kel::db::DbError(QStringLiteral("Nieprawidłowa odpowiedź serwera z sumami listy."));
    return *totals;
}

QString TotalsText(const QVector<TCurrencyTotal>& Totals, QChar DecimalSeparator)
{
    QString text = QStringLiteral("razem ");
    for (const TCurrencyTotal& t : Totals) {
        QString sum = t.Sum.toString(2);
        sum.replace(QLatin1Char('.'), DecimalSeparator);
        text += sum + (t.Currency.isEmpty() ? QString() : QLatin1Char(' ') + t.Currency) + QStringLiteral("; ");
    }
    return text;
}

TOpenTarget OriginalDocumentTarget(kel::db::Connection& Connection, TSide Side, int Kind, int DocumentId,
                                   int ItemId, const kel::Decimal& Open)
{
    TOpenTarget t;
    const auto flag = [&](const QString& Sql) {
        kel::db::Query q(Connection, Sql);
        q.setParam(QStringLiteral("ID"), DocumentId);
        q.open();
        return !q.isEmpty() && q.field(0).asBoolean();
    };
    const auto document = [&](int WindowType, QVariantList Params = {}) {
        t.Kind = TOpenTarget::Document;
        t.WindowType = WindowType;
        t.DocumentId = DocumentId;
        t.Params = std::move(Params);
    };
    if (Kind == 0) {
        // The receivables list opens the receivable editor for what is owed
        // to the company; the payables list the payable editor for what it owes.
        const bool receivable = Side == TSide::Receivables ? Open.sign() >= 0 : Open.sign() < 0;
        t.Kind = receivable ? TOpenTarget::ReceivableEditor : TOpenTarget::PayableEditor;
        t.Id = ItemId;
        return t;
    }
    if (Side == TSide::Payables) {
        if (Kind == 4 || Kind == 5 || Kind == 6)
            document(Kind);
        else if (Kind != 16) {
            t.Kind = TOpenTarget::ByType;
            t.DocumentKind = Kind;
            t.DocumentId = DocumentId;
        }
        return t;
    }
    switch (Kind) {
    case 3:
        if (flag(QStringLiteral("SELECT B_PROFORMA FROM FS WHERE ID = :ID")))
            document(3, {36});
        else if (flag(QStringLiteral("SELECT B_ZALICZKA FROM FS WHERE ID = :ID")))
            document(3, {37});
        else if (flag(QStringLiteral("SELECT B_PF FROM FS WHERE B_FS = FALSE AND ID = :ID")))
            document(26);
        else
            document(3);
        break;
    case 5:
    case 6:
        document(Kind);
        break;
    case 16: {
        kel::db::Query q(Connection, QStringLiteral("SELECT CAST(DATA AS date) FROM NOTA WHERE X_NALEZNOSC = :ID "
                                                    "ORDER BY ID LIMIT 1"));
        q.setParam(QStringLiteral("ID"), ItemId);
        q.open();
        t.Kind = TOpenTarget::InterestNote;
        t.DocumentId = DocumentId;
        t.Id = ItemId;
        t.NoteDate = q.isEmpty() ? QString() : q.field(0).asDate().toString(Qt::ISODate);
        break;
    }
    default:
        t.Kind = TOpenTarget::ByType;
        t.DocumentKind = Kind;
        t.DocumentId = DocumentId;
        break;
    }
    return t;
}

bool DeleteHandEnteredItem(TSide Side, int NalZobTyp, int Id, const QString& Document)
{
    const bool ownTableRow = NalZobTyp == 0;
    const TTable& t = ownTableRow ? ownTable(Side) : otherTable(Side);
    // Only an item entered by hand; what a document made goes with its document.
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE ID = :ID AND COALESCE(TYPDOKUMENTU, 0) = 0").arg(L(t.Table));
    // The delete and its audit entry are stored together or not at all; a
    // failure throws for the window to show.
    kel::db::TransactionGuard guard(*DM->MirtConnection);
    kel::db::Query q(*DM->MirtConnection, sql);
    q.setParam(QStringLiteral("ID"), Id);
    // Nothing deleted (another workstation was first, or the row is no
    // hand-entered item): nothing to audit.
    if (q.exec() == 0)
        return false;
    LogUserAction(Side == TSide::Receivables ? Right::DeleteReceivables : Right::DeletePayables,
                  QStringLiteral("Dokumenty finansowe"), CurrentUserId,
                  QStringLiteral("Usunięcie dokumentu \"%1\"").arg(Document), *DM->MirtConnection);
    guard.commit();
    return true;
}

} // namespace kel::openitems
