#include "lists/warehouse/IssueList.h"

#include "core/KelException.h"
#include "platform/db/DbError.h"
#include "platform/db/ListFilter.h"
#include "platform/db/Query.h"

#include <QStringList>

using kel::db::Connection;
using kel::db::Query;

const QList<TIssueKind>& IssueKinds()
{
    static const QList<TIssueKind> kinds = {
        {0, QStringLiteral("Wydania zewnętrzne (WZ)"), QStringLiteral("&Nowy dokument WZ"),
         QStringLiteral("Wystaw fakturę do wydania"), true},
        {1, QStringLiteral("Wydania wewnętrzne (RW)"), QStringLiteral("&Nowy dokument RW"), QString(), false},
        {2, QStringLiteral("Zwroty do przyjęcia (ZEZ)"), QStringLiteral("&Nowy dokument ZEZ"),
         QStringLiteral("Wystaw fakturę korygującą dokument zakupu do zwrotu"), false},
        {3, QStringLiteral("Wydania z wartością (WZW)"), QStringLiteral("&Nowy dokument WZW"),
         QStringLiteral("Wystaw fakturę do wydania"), true},
        {4, QStringLiteral("Wydania z dow. dostawy (WZD)"), QStringLiteral("&Nowy dokument WZD"),
         QStringLiteral("Wystaw fakturę do wydania"), true},
        {5, QStringLiteral("Wydanie ze specyf. kartonów (WZE)"), QStringLiteral("&Nowy dokument WZE"),
         QStringLiteral("Wystaw fakturę eksportową do wydania"), true},
    };
    return kinds;
}

QString IssueGroupedByNameCaption(const QString& InvoiceCaption)
{
    return InvoiceCaption + QStringLiteral(" (grupuj towary po nazwie)");
}

QString IssueGroupedByFeatureCaption(const QString& InvoiceCaption)
{
    return InvoiceCaption + QStringLiteral(" (grupuj towary po wartości cechy)");
}

namespace {

// The customer a row belongs to: the issue's own, or for a number an issue
// gave up, that of the issue it became.
const QString kRowCustomer = QStringLiteral("CASE WHEN P.ID = 0 THEN B.X_FIRMA ELSE P.X_FIRMA END");

// The rows of the list and their customers, as both the list and its
// footer's sums read them.
QString issueRows()
{
    // V_WZ holds the issues and, as rows of ID 0, the numbers issues gave
    // up when their kind changed; such a row shows the issue it became in
    // place of a customer and belongs to that issue's customer for the
    // own-customers restriction. The issue it became is looked up for those
    // rows only: a key that is Null for an issue finds nothing at once.
    return QStringLiteral("FROM V_WZ P "
                          "LEFT JOIN WZ B ON B.ID = CASE WHEN P.ID = 0 THEN P.X_FIRMA END "
                          "LEFT JOIN FIRMA K ON K.ID = ") +
        kRowCustomer + QStringLiteral(" ");
}

QString issueConditions()
{
    // The filter box matches the number, the customer's common name (not
    // for a number given up, whose customer cell names the issue it
    // became), address and NIP digits. The customers whose texts match are
    // found once for the whole answer, and each row only asks whether its
    // customer is among them, instead of matching the texts of its
    // customer again row by row.
    return QStringLiteral(
        "WHERE (P.X_MAGAZYN = :MAGAZYN_ID OR :MAGAZYN_ID = 0) "
        "AND P.DATA >= :OD AND P.DATA < :DO "
        "AND P.TYP_WYDANIA = :TYP_WYDANIA "
        "AND (") + kel::db::FilterTakesAll() + QStringLiteral(" OR P.NR ILIKE '%' || :FILTER || '%' "
        "  OR (P.ID <> 0 AND ") + kRowCustomer + QStringLiteral(
        " IN (SELECT F.ID FROM FIRMA F WHERE F.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%')) "
        "  OR ") + kRowCustomer + QStringLiteral(
        " IN (SELECT F.ID FROM FIRMA F WHERE F.FIRMA_ADRES ILIKE '%' || :FILTER || '%' "
        "    OR SameCyfry(F.NIP) ILIKE '%' || :FILTER || '%')) "
        // The warehouses the user may see are read once, as an array each
        // row is looked up in, not joined to every row.
        "AND P.X_MAGAZYN = ANY (ARRAY(SELECT G.ID FROM GET_MAGAZYN(:X_UZYTKOWNIK, :X_PRAWA) G)) "
        "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(K.ID, :USER_ID)) OR (:USER_ID = 0)) "
        "AND (:ALL OR P.ID = ANY (CAST(:IDS AS integer[]))) ");
}

// WARTOSC_WZ(P.ID) for the issues without selling prices, from Z.KOSZT, the
// cost their lines' cost layers took from the stock.
QString valueColumn()
{
    return QStringLiteral(
        "CASE WHEN P.ID = 0 THEN NULL WHEN P.TYP_WYDANIA = 3 THEN CAST(WARTOSC_WYDANIA_WZ(P.ID) AS numeric(16,2)) "
        "  ELSE CAST(COALESCE(Z.KOSZT, 0) AS numeric(16,2)) END AS WARTOSC ");
}

// The shown number of a linked document: the kind's prefix, read once for
// the whole answer, and the document's number, as KEL_DOC_NR gives it (no
// number without its prefix), without a function call per row.
QString linkedNumber(int Kind, int Subtype, const QString& Number)
{
    return QStringLiteral("(SELECT GetSkrotTypuDokumentu(%1, %2)) || ' ' || %3")
        .arg(QString::number(Kind), QString::number(Subtype), Number);
}

// The link kinds after the invoice, in their order: the order number, the
// link table, the document table and its key in the link table, and the
// document kind of its shown number.
struct TLaterLink {
    int Order;
    const char* Links;
    const char* Document;
    const char* Key;
    int Kind;
};
constexpr TLaterLink kLaterLinks[] = {
    {2, "WZ_X_KFS", "KFS", "X_KFS", 5},
    {3, "WZ_X_KFZ", "KFZ", "X_KFZ", 6},
    {4, "WZ_X_UZ", "UZ", "X_UZ", 19},
    {5, "WZ_X_DZ", "DZ", "X_DZ", 17},
};

// The linked document of each issue: the first of its links in the order
// invoice, sales correction, purchase correction, the customer's
// complaint, the lease, and within a kind the first link row. Most issues
// have an invoice and few anything else, so:
// - I, the first invoice link, is one probe of the issue's links (their
//   rows read by the issue's key alone, then ordered by the link's id);
// - O, the first of the other kinds, is looked up only for an issue that
//   has no invoice link and is among the issues linked to a document of
//   those kinds: a set per kind, which the server gathers once for the
//   whole answer and hashes; most issues are never looked up there.
// Each sits below a gate of its own (OFFSET 0 keeps the gate from being
// merged into the join, where it would be checked only after the lookup).
QString linkJoins()
{
    QString later, linked, laterWhens;
    for (const TLaterLink& k : kLaterLinks) {
        const QString links = QLatin1String(k.Links);
        const QString order = QString::number(k.Order);
        if (!later.isEmpty()) {
            later += QStringLiteral("UNION ALL ");
            linked += QStringLiteral(" OR ");
        }
        later += QStringLiteral("SELECT %1 AS K, X.ID AS XID, C.NR, C.DATA FROM %2 X JOIN %3 C ON C.ID = X.%4 "
                                "WHERE X.X_WZ = P.ID ")
                     .arg(order, links, QLatin1String(k.Document), QLatin1String(k.Key));
        linked += QStringLiteral("P.ID IN (SELECT Y.X_WZ FROM %1 Y)").arg(links);
        laterWhens += QStringLiteral("WHEN %1 THEN %2 ").arg(order, linkedNumber(k.Kind, 0, QStringLiteral("O.NR")));
    }
    const QString laterNumber = QStringLiteral("CASE O.K %1END").arg(laterWhens);
    return QStringLiteral(
               "LEFT JOIN LATERAL (SELECT * FROM (SELECT X.ID AS XID, C.NR, C.DATA, C.B_FS "
               "  FROM (SELECT Y.ID, Y.X_FS FROM WZ_X_FS Y WHERE Y.X_WZ = P.ID OFFSET 0) X "
               "  JOIN FS C ON C.ID = X.X_FS ORDER BY X.ID LIMIT 1) S "
               "  WHERE EXISTS (SELECT 1 FROM WZ_X_FS) OFFSET 0) I ON P.ID <> 0 "
               "LEFT JOIN LATERAL (SELECT * FROM (SELECT Q.* FROM (") +
        later +
        QStringLiteral(") Q ORDER BY Q.K, Q.XID LIMIT 1) S "
                       "  WHERE I.XID IS NULL AND (") +
        linked +
        QStringLiteral(") OFFSET 0) O ON P.ID <> 0 ") +
        QStringLiteral("LEFT JOIN LATERAL (SELECT CASE WHEN I.XID IS NOT NULL THEN "
                       "  CASE WHEN I.B_FS THEN %1 ELSE %2 END ELSE %3 END AS DODOK, "
                       "  CASE WHEN I.XID IS NOT NULL THEN I.DATA ELSE O.DATA END AS DATADOK) D ON TRUE ")
            .arg(linkedNumber(3, 0, QStringLiteral("I.NR")), linkedNumber(3, 1, QStringLiteral("I.NR")), laterNumber);
}

} // namespace

QString IssueListSql()
{
    // The linked document is the first of the issue's links (invoice, sales
    // correction, purchase correction, the customer's complaint, the
    // lease).
    // Only the columns the grid shows or the window reads are sent: a
    // year's answer is tens of thousands of rows, and each column more is
    // read and kept for every one of them.
    return QStringLiteral(
        "SELECT P.ID, P.WID, "
        "P.NR, P.DATA, P.X_FIRMA, P.X_MAGAZYN, P.TYP_WYDANIA, P.IMIENAZWISKO, P.B_BRAKNUMEROW, "
        // KEL_DOC_NR(11, P.TYP_WYDANIA, P.NR): the list shows one kind, whose
        // prefix is read once for the whole answer.
        "CAST((SELECT GetSkrotTypuDokumentu(11, CAST(:TYP_WYDANIA AS integer))) || ' ' || P.NR AS varchar) AS NUMER, "
        "CASE WHEN P.ID = 0 THEN 'Przekształcony na ' || COALESCE(KEL_DOC_NR(11, B.TYP_WYDANIA, B.NR), '') "
        "  ELSE K.NAZWAZWYCZAJOWA END AS NAZWAZWYCZAJOWA, "
        "K.FIRMA_ADRES, K.NIP, K.SYMBOL, "
        "D.DODOK, D.DATADOK, "
        "CAST(P.DATA AS date) - CAST(D.DATADOK AS date) AS PRZES_INT, "
        "CASE WHEN D.DATADOK IS NULL OR CAST(P.DATA AS date) = CAST(D.DATADOK AS date) THEN '' "
        "  WHEN ABS(CAST(P.DATA AS date) - CAST(D.DATADOK AS date)) = 1 "
        "  THEN (CAST(P.DATA AS date) - CAST(D.DATADOK AS date)) || ' dzień' "
        "  ELSE (CAST(P.DATA AS date) - CAST(D.DATADOK AS date)) || ' dni' END AS PRZESUNIECIE, "
        // SPRAWDZ_ZWROT_DO_WZ(P.ID) > 0: an issue none of whose lines came
        // back is one with lines of a kind that is invoiced; only one with
        // returns needs the function's count of the lines given back.
        "CASE WHEN P.ID = 0 OR D.DODOK IS NOT NULL THEN FALSE "
        "  WHEN NOT COALESCE(Z.ZWROTY, FALSE) THEN P.TYP_WYDANIA NOT IN (1, 2) AND Z.POZYCJE > 0 "
        "  ELSE SPRAWDZ_ZWROT_DO_WZ(P.ID) > 0 END AS B_FS, "
        // SPRAWDZ_BRAK_POZYCJI_SPRZEDAZY_DLA_WYDANIA(P.ID).
        "CASE WHEN P.ID = 0 THEN FALSE ELSE COALESCE(Z.BEZ_SPRZEDAZY, FALSE) END "
        "  AS BRAK_POZYCJI_SPRZEDAZY_DLA_WYDANIA, ") +
        valueColumn() +
        QStringLiteral(", M.NAZWA AS MAGAZYN, M.B_AKTYWNY ") +
        issueRows() +
        QStringLiteral("LEFT JOIN MAGAZYN M ON M.ID = P.X_MAGAZYN ") + linkJoins() +
        QStringLiteral(
            // What the columns above take of the issue's lines, in one pass
            // over them and their cost layers: whether there is any (a line
            // is counted once per cost layer; only more than none matters),
            // whether one has no sales line or was given back, and what their
            // cost layers took from the stock. The lines given back are
            // gathered once for the whole answer (the server hashes them),
            // so a line costs a lookup there, not a search of the receipts'
            // lines of its own.
            "LEFT JOIN LATERAL (SELECT COUNT(*) AS POZYCJE, BOOL_OR(L.X_FS_X_POZYCJA IS NULL) AS BEZ_SPRZEDAZY, "
            "  BOOL_OR(L.ID IN (SELECT R.X_WZ_X_TOWAR FROM PZ_X_TOWAR R WHERE R.X_WZ_X_TOWAR IS NOT NULL)) AS ZWROTY, "
            "  SUM(C.KOSZT) AS KOSZT "
            "  FROM WZ_X_TOWAR L LEFT JOIN KOSZT C ON C.WYD_TYP = 11 AND C.X_WYD_X_TOWAR = L.ID "
            "  WHERE L.X_WZ = P.ID) Z ON P.ID <> 0 ") +
        issueConditions() +
        // WID DESC (issues first, by id descending, then the numbers given
        // up, by history id) is a column of each half of V_WZ, so that each
        // half is walked in its index (WZ_LISTA_IDX,
        // DOC_HISTORY_WZ_LISTA_WID_IDX) and merged: the rows come without a
        // sort.
        QStringLiteral("ORDER BY EXTRACT(YEAR FROM P.DATA) DESC, P.IDX DESC NULLS LAST, P.WID DESC");
}

QString IssueListTotalsSql()
{
    // The rows of the list with the value its footer sums, without the
    // lookups of the other columns. The cost layers of the period's issues
    // are summed in one pass over them, not issue by issue: the sums are of
    // the whole list.
    return QStringLiteral("SELECT P.ID, ") + valueColumn() + issueRows() +
        QStringLiteral("LEFT JOIN (SELECT L.X_WZ, SUM(C.KOSZT) AS KOSZT FROM WZ W "
                       "  JOIN WZ_X_TOWAR L ON L.X_WZ = W.ID "
                       "  JOIN KOSZT C ON C.WYD_TYP = 11 AND C.X_WYD_X_TOWAR = L.ID "
                       "  WHERE W.DATA >= :OD AND W.DATA < :DO AND W.TYP_WYDANIA = :TYP_WYDANIA "
                       "  GROUP BY L.X_WZ) Z ON Z.X_WZ = P.ID AND P.ID <> 0 ") +
        issueConditions();
}

namespace {

QList<int> ids(Query& Q)
{
    Q.open();
    QList<int> out;
    for (bool more = Q.first(); more; more = Q.next())
        out << Q.field(0).asInteger();
    return out;
}

} // namespace

QList<int> IssuesOfReceipt(Connection& C, int ReceiptId)
{
    Query q(C, QStringLiteral("SELECT DISTINCT L.X_WZ FROM WZ_X_TOWAR L WHERE L.ID IN ("
                              "SELECT K.X_WYD_X_TOWAR FROM GET_KOSZT_PZ(:PZ) K WHERE K.WYD_TYP = 11) ORDER BY 1"));
    q.setParam(QStringLiteral("PZ"), ReceiptId);
    return ids(q);
}

QList<int> IssuesOfInvoice(Connection& C, int InvoiceId)
{
    Query q(C, QStringLiteral("SELECT DISTINCT X.X_WZ FROM WZ_X_FS X WHERE X.X_FS = :FS ORDER BY 1"));
    q.setParam(QStringLiteral("FS"), InvoiceId);
    return ids(q);
}

QString IntArrayText(const QList<int>& Ids)
{
    QStringList parts;
    parts.reserve(Ids.size());
    for (int id : Ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString IssueDeleteQuestion()
{
    return QStringLiteral("Czy chcesz usunąć dokument „%1”?").arg(QStringLiteral("WZ"));
}

QString IssueMoveRefusalText()
{
    return QStringLiteral("Ten dokument nie może być ususnięty ponieważ jest związany z %1\r\n"
                          "Proszę usunąć dokument przesunięcia %1");
}

QString IssueLeaseRefusalText()
{
    return QStringLiteral("Ten dokument jest automatycznie wystawiony do dzierżawy.\r\n"
                          "Zostanie usunięty przy usunięciu dzierżawy");
}

QString EditedElsewhereText()
{
    return QStringLiteral("Dokument jest edytowany na innym stanowisku.");
}

QString IssueDeleteRefusal(Connection& C, int WzId)
{
    Query move(C, QStringLiteral("SELECT KEL_DOC_NR(9, 0, M.NR) FROM MM_X_WZ X JOIN MM M ON M.ID = X.X_MM "
                                 "WHERE X.X_WZ = :WZ ORDER BY X.ID LIMIT 1"));
    move.setParam(QStringLiteral("WZ"), WzId);
    move.open();
    if (!move.isEmpty())
        return IssueMoveRefusalText().arg(move.field(0).asString());
    Query lease(C, QStringLiteral("SELECT 1 FROM WZ_X_DZ WHERE X_WZ = :WZ LIMIT 1"));
    lease.setParam(QStringLiteral("WZ"), WzId);
    lease.open();
    if (!lease.isEmpty())
        return IssueLeaseRefusalText();
    return QString();
}

void LockWarehouseDocument(Connection& Tx, const QString& Table, int Id)
{
    try {
        Query lock(Tx, QStringLiteral("SELECT ID FROM %1 WHERE ID = :ID FOR UPDATE")
                           .arg(Connection::quoteIdentifier(Table.toLower())));
        lock.setParam(QStringLiteral("ID"), Id);
        lock.open();
        if (lock.isEmpty())
            throw kel::KelException(QStringLiteral("Dokument został już usunięty na innym stanowisku."));
    } catch (const kel::db::DbError& e) {
        if (e.sqlState() == QLatin1String("55P03"))
            throw kel::KelException(EditedElsewhereText());
        throw;
    }
}

namespace {

void lockIssue(Connection& Tx, int WzId)
{
    LockWarehouseDocument(Tx, QStringLiteral("WZ"), WzId);
}

} // namespace

void DeleteIssue(Connection& Tx, int WzId)
{
    lockIssue(Tx, WzId);
    Query lines(Tx, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE X_WZ = :WZ"));
    lines.setParam(QStringLiteral("WZ"), WzId);
    lines.exec();
    Query header(Tx, QStringLiteral("DELETE FROM WZ WHERE ID = :ID"));
    header.setParam(QStringLiteral("ID"), WzId);
    if (header.exec() != 1)
        throw kel::KelException(QStringLiteral("Dokument został już usunięty na innym stanowisku."));
}

bool ChangeIssueKind(Connection& Tx, int WzId, int NewKind)
{
    lockIssue(Tx, WzId);
    Query current(Tx, QStringLiteral("SELECT COALESCE(TYP_WYDANIA, 0) FROM WZ WHERE ID = :ID"));
    current.setParam(QStringLiteral("ID"), WzId);
    current.open();
    // The same kind again would only throw the number away.
    if (current.field(0).asInteger() == NewKind)
        return false;
    Query q(Tx, QStringLiteral("UPDATE WZ SET TYP_WYDANIA = :T, IDX = NULL, NR = :NR, "
                               "SPRZEDAWCA_OPIS = DanePodmiotuDokMagazynEksport(), "
                               "NABYWCA_OPIS = DaneKontrahentaUnijnego(X_FIRMA) WHERE ID = :ID"));
    q.setParam(QStringLiteral("T"), NewKind);
    q.setParam(QStringLiteral("NR"), QStringLiteral("- Nowy dokument"));
    q.setParam(QStringLiteral("ID"), WzId);
    q.exec();
    return true;
}

namespace {

TIssueInvoiceMaker& invoiceMaker()
{
    static TIssueInvoiceMaker maker;
    return maker;
}

} // namespace

void SetIssueInvoiceMaker(TIssueInvoiceMaker Maker)
{
    invoiceMaker() = std::move(Maker);
}

const TIssueInvoiceMaker& IssueInvoiceMaker()
{
    return invoiceMaker();
}
