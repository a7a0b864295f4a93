/*
 * Builds and runs the SQL for settling one receivable or payable: finding documents that can cover
 * it, booking a settlement and changing or removing one. The two sides mirror each other, so the
 * functions that query or write take the side and choose table, column and parameter order from
 * it. A picker's data runs from SettlingDocumentsSql and BindSettlingDocuments to a row whose link
 * column names an item of the opposite side, which SettleWithDocument then offsets against the
 * chosen item. Later changes go through ReadSettlementFigures, which yields the bounds, and then
 * ChangeSettlement. No state is kept between calls, and no transaction is opened or committed
 * here.
 */
#include "documents/cashbank/SingleSettlement.h"

#include "core/MirtUtils.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;

namespace kel::cashbank {

namespace {

// Every choice of table, column or parameter order below hangs on this test; a value other than
// Receivable is treated as payable.
bool receivable(TItemSide Side) { return Side == TItemSide::Receivable; }

// One branch of the list of settling documents: a cash or bank document
// marked for settlement with its counter item.
QString paymentBranch(int Kind, const char* Table, const char* Counter, const char* Settlements)
{
    // POZOSTALO is the document's amount less what the settlements table already books to it:
    // 500.00 with rows of 120.00 and 80.00 leaves 300.00. COALESCE matters for a document with no
    // settlements, where SUM gives NULL and the outer POZOSTALO > 0 would drop the row. The inner
    // join on the counter item leaves out documents that have none, since LINK would have nothing
    // to point to. Column order must match the other branches because UNION ALL pairs columns by
    // position.
    return QStringLiteral(
               "SELECT %1 AS TYPDOKUMENTU, KEL_DOC_NR(%1, 0, D.NR) AS NUMER, D.ID, D.DATA, D.KWOTA, D.UWAGI, "
               "D.TYTULEM, D.IDX, D.X_FIRMA AS KID, "
               "D.KWOTA - COALESCE((SELECT SUM(R.KWOTA) FROM %4 R WHERE R.TYPDOKUMENTU = %1 AND R.X_DOKUMENT = D.ID), 0) "
               "AS POZOSTALO, C.ID AS LINK, D.X_WALUTA "
               "FROM %2 D JOIN TYP_KWITU T ON T.ID = D.X_TYP_KWITU "
               "JOIN %3 C ON C.TYPDOKUMENTU = %1 AND C.X_DOKUMENT = D.ID "
               "WHERE D.B_DO_ROZLICZENIA")
        .arg(Kind)
        .arg(QLatin1String(Table), QLatin1String(Counter), QLatin1String(Settlements));
}

// An invoice or correction with an open item of the other side.
QString invoiceBranch(int Kind, const char* Table, const char* Item, bool OwnNumber, bool Negative)
{
    // Kind is filled in here already, because the finished number expression is inserted as a
    // whole into the statement below, once as NUMER and once as TYTULEM.
    const QString number = OwnNumber ? QStringLiteral("KEL_DOC_NR(%1, 0, D.NR)").arg(Kind) : QStringLiteral("D.NRORG");
    // What is left comes straight from the open amount of the linked item, so no settlements are
    // summed. Negative turns the sign of a correction's gross value: -200.00 is listed as 200.00,
    // which keeps KWOTA comparable with the positive POZOSTALO beside it.
    return QStringLiteral("SELECT %1 AS TYPDOKUMENTU, %2 AS NUMER, D.ID, D.DATA, %3 AS KWOTA, D.UWAGI, "
                          "CAST(%2 AS varchar(1000)) AS TYTULEM, D.IDX, D.X_FIRMA AS KID, I.KWOTA AS POZOSTALO, "
                          "I.ID AS LINK, D.X_WALUTA "
                          "FROM %4 D JOIN %5 I ON I.TYPDOKUMENTU = %1 AND I.X_DOKUMENT = D.ID AND I.KWOTA > 0")
        .arg(Kind)
        .arg(number, Negative ? QStringLiteral("-D.WARTOSCBRUTTO") : QStringLiteral("D.WARTOSCBRUTTO"),
             QLatin1String(Table), QLatin1String(Item));
}

// Items entered without a document stand in as their own document: ID, IDX and LINK are all the
// item's id, and the kind is 0.
QString freeBranch(const char* Item, const char* FullColumn)
{
    // A NULL kind counts as 0 here, so both ways of storing "no document" are found. Both callers
    // pass the same word twice because the table and its full-amount column share a name.
    return QStringLiteral("SELECT 0 AS TYPDOKUMENTU, CAST(I.DOKUMENT AS varchar(1000)) AS NUMER, I.ID, I.DATA, "
                          "I.%2 AS KWOTA, I.UWAGI, CAST(I.DOKUMENT AS varchar(1000)) AS TYTULEM, I.ID AS IDX, "
                          "I.X_FIRMA AS KID, I.KWOTA AS POZOSTALO, I.ID AS LINK, I.X_WALUTA "
                          "FROM %1 I WHERE COALESCE(I.TYPDOKUMENTU, 0) = 0 AND I.KWOTA > 0")
        .arg(QLatin1String(Item), QLatin1String(FullColumn));
}

} // namespace

// The customer and currency are left joins, so an item lacking either is still read.
std::optional<TSettlementItem> ReadSettlementItem(Connection& Connection, TItemSide Side, int ItemId)
{
    // A currency of NULL or 0 is looked up as id -1; if that row is missing or has neither symbol
    // nor name, 'zł' is used. The fields below are read by position, so a change to this column
    // list must be repeated there.
    Query q(Connection, QStringLiteral("SELECT I.ID, I.X_FIRMA, I.DOKUMENT, F.NAZWAZWYCZAJOWA, I.KWOTA, I.%1, "
                                       "COALESCE(W.SYMBOL, W.NAZWA, 'zł') FROM %2 I "
                                       "LEFT JOIN FIRMA F ON F.ID = I.X_FIRMA "
                                       "LEFT JOIN WALUTA W ON W.ID = COALESCE(NULLIF(I.X_WALUTA, 0), -1) "
                                       "WHERE I.ID = :ID")
                            .arg(receivable(Side) ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE"),
                                 receivable(Side) ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE")));
    q.setParam(0, ItemId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TSettlementItem item;
    item.Id = q.field(0).asInteger();
    item.CustomerId = q.field(1).asInteger();
    item.Document = q.field(2).asString();
    item.CustomerName = q.field(3).asString();
    item.Open = q.field(4).asDecimal();
    item.Full = q.field(5).asDecimal();
    item.Currency = q.field(6).asString();
    return item;
}

QString AmountWithCurrency(const Decimal& Amount, const QString& Currency)
{
    return FormatAmount2(Amount) + QLatin1Char(' ') + Currency;
}

// Uses the full amount, not the open one, so the text stays the same after a partial settlement.
QString ItemDescription(const TSettlementItem& Item)
{
    return Item.Document + QStringLiteral("\r\n") + Item.CustomerName + QStringLiteral("\r\nkwota: ") +
           AmountWithCurrency(Item.Full, Item.Currency);
}

// Named after the opposite side: a receivable is settled through a payable's id, and the reverse.
// This is the alias under which SettlingDocumentsSql returns LINK.
QString SettlingLinkColumn(TItemSide Side)
{
    return receivable(Side) ? QStringLiteral("ZOBID") : QStringLiteral("NALID");
}

// The period is half open, so times during the last day still match. The tax number is compared
// only if the filter contains digits: strpos finds an empty text at position 1, so without that
// guard a filter of letters alone would match every row. Rows are sorted by year ascending, and
// within a year by the highest IDX first.
QString SettlingDocumentsSql(TItemSide Side)
{
    // Every branch reads items of the side opposite to the one being settled. The kind numbers
    // here must agree with SettlingKindAccepted, or a listed row would be refused.
    const QStringList branches =
        receivable(Side)
            ? QStringList{paymentBranch(7, "KP", "ZOBOWIAZANIE", "ROZLICZENIENALEZNOSCI"),
                          paymentBranch(1, "BP", "ZOBOWIAZANIE", "ROZLICZENIENALEZNOSCI"),
                          invoiceBranch(5, "KFS", "ZOBOWIAZANIE", true, true),
                          invoiceBranch(4, "FZ", "ZOBOWIAZANIE", false, false),
                          freeBranch("ZOBOWIAZANIE", "ZOBOWIAZANIE")}
            : QStringList{paymentBranch(8, "KW", "NALEZNOSC", "ROZLICZENIEZOBOWIAZANIA"),
                          paymentBranch(2, "BW", "NALEZNOSC", "ROZLICZENIEZOBOWIAZANIA"),
                          invoiceBranch(6, "KFZ", "NALEZNOSC", false, true),
                          invoiceBranch(3, "FS", "NALEZNOSC", true, false),
                          freeBranch("NALEZNOSC", "NALEZNOSC")};
    // The filter is a bound value found as plain text (no pattern), in the
    // number, the customer's name, the digits of the tax number or the
    // address.
    return QStringLiteral(
               "SELECT L.TYPDOKUMENTU, L.NUMER, L.ID, L.DATA, L.KWOTA, L.UWAGI, L.TYTULEM, L.IDX, "
               "F.NAZWAZWYCZAJOWA, F.FIRMA_ADRES, L.KID, F.NIP, L.POZOSTALO, L.LINK AS %1, L.X_WALUTA, "
               "W.NAZWA AS WALUTA FROM (%2) L "
               "LEFT JOIN FIRMA F ON F.ID = L.KID LEFT JOIN WALUTA W ON W.ID = L.X_WALUTA "
               "WHERE L.POZOSTALO > 0 AND L.DATA >= :OD AND L.DATA < :DO_NEXT "
               "AND (CAST(:FIRMA_ID AS integer) = 0 OR L.KID = CAST(:FIRMA_ID2 AS integer)) "
               "AND (COALESCE(CAST(:FILTER AS text), '') = '' "
               "OR strpos(upper(COALESCE(L.NUMER, '')), upper(COALESCE(CAST(:FILTER2 AS text), ''))) > 0 "
               "OR strpos(upper(COALESCE(F.NAZWAZWYCZAJOWA, '')), upper(COALESCE(CAST(:FILTER3 AS text), ''))) > 0 "
               "OR (SameCyfry(COALESCE(CAST(:FILTER4 AS varchar), '')) <> '' "
               "AND strpos(COALESCE(SameCyfry(F.NIP), ''), SameCyfry(COALESCE(CAST(:FILTER5 AS varchar), ''))) > 0) "
               "OR strpos(upper(COALESCE(F.FIRMA_ADRES, '')), upper(COALESCE(CAST(:FILTER6 AS text), ''))) > 0) "
               "ORDER BY EXTRACT(YEAR FROM L.DATA), L.IDX DESC, L.ID DESC")
        .arg(SettlingLinkColumn(Side), branches.join(QStringLiteral(" UNION ALL ")));
}

// Each place in the statement has its own parameter name, so the customer is bound twice and the
// filter six times; a condition added to the SQL needs its binding here.
void BindSettlingDocuments(Query& Query, const QString& Filter, const QDate& From, const QDate& To, int CustomerId)
{
    const QString f = Filter.trimmed();
    // An invalid date leaves that end of the period practically open, from 1900 or up to 2999.
    Query.setParam(QStringLiteral("OD"), QDateTime(From.isValid() ? From : QDate(1900, 1, 1), QTime(0, 0)));
    // The following midnight is the exclusive end: a To of 31 March binds 1 April 00:00, so a
    // document dated 31 March at 15:30 is included.
    Query.setParam(QStringLiteral("DO_NEXT"), QDateTime((To.isValid() ? To : QDate(2999, 12, 31)).addDays(1), QTime(0, 0)));
    Query.setParam(QStringLiteral("FIRMA_ID"), CustomerId);
    Query.setParam(QStringLiteral("FIRMA_ID2"), CustomerId);
    for (const char* name : {"FILTER", "FILTER2", "FILTER3", "FILTER4", "FILTER5", "FILTER6"})
        Query.setParam(QString::fromLatin1(name), f);
}

// The kinds are those produced by the branches of SettlingDocumentsSql for the same side; 0 is the
// item without a document and is accepted on both.
bool SettlingKindAccepted(TItemSide Side, int Kind)
{
    static const int receivableKinds[] = {0, 1, 4, 5, 7};
    static const int payableKinds[] = {0, 2, 3, 6, 8};
    // The conditional yields an array only while both lists have the same length; with different
    // lengths it would decay to a pointer and this loop would not compile.
    for (int k : receivable(Side) ? receivableKinds : payableKinds)
        if (k == Kind)
            return true;
    return false;
}

// The lesser of the two: an open 300.00 against 500.00 left offers 300.00, and against 120.00 left
// offers 120.00.
Decimal OfferedMaximum(const Decimal& ItemOpen, const Decimal& DocumentLeft)
{
    return DocumentLeft >= ItemOpen ? ItemOpen : DocumentLeft;
}

// The result can be lower than Amount, so the caller has to compare the two;
// CappedSettlementMessage words the difference.
Decimal SettleWithDocument(Connection& Connection, TItemSide Side, int ItemId, int LinkItemId, const Decimal& Amount)
{
    // The sequence is advanced inside the statement, so each call books under its own operation
    // number.
    Query q(Connection, QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:NAL_ID, :ZOB_ID, CAST(:KWOTA AS numeric), "
                                       "CAST(nextval('TRANSAKCJA_SEQ') AS integer))"));
    // The database function takes the receivable first and the payable second whichever side is
    // being settled, so the item and its link change places for a payable.
    q.setParam(QStringLiteral("NAL_ID"), receivable(Side) ? ItemId : LinkItemId);
    q.setParam(QStringLiteral("ZOB_ID"), receivable(Side) ? LinkItemId : ItemId);
    // The amount travels as text with two decimals and is cast to numeric in SQL, which avoids any
    // detour through floating point.
    q.setParam(QStringLiteral("KWOTA"), Amount.toString(2));
    q.open();
    return q.field(0).asDecimal();
}

QString CappedSettlementMessage(const Decimal& Settled, const Decimal& Asked)
{
    return QStringLiteral("Rozliczono kwotę %1 zamiast %2.").arg(FormatAmount2(Settled), FormatAmount2(Asked));
}

// Narrower than SettlingKindAccepted: settlements by invoices, corrections or items without a
// document (0 and 3 to 6) can be made but not changed in amount.
bool SettlementChangeAllowed(int SettlingKind)
{
    return SettlingKind == 1 || SettlingKind == 2 || SettlingKind == 7 || SettlingKind == 8;
}

QString SettlementChangeRefusedMessage()
{
    return QStringLiteral("Kwotę można zmienić tylko dla rozliczeń dokumentem kasowym lub bankowym.");
}

// SettlementId must belong to ItemId: the join demands both, so a settlement of another item gives
// nullopt just like a missing one.
std::optional<TSettlementFigures> ReadSettlementFigures(Connection& Connection, TItemSide Side, int SettlementId,
                                                        int SettlingDocumentId, int SettlingKind, int ItemId)
{
    const bool r = receivable(Side);
    // Kind and document are bound twice, once for the total the document has settled and once for
    // its own amount; their difference is what Free() returns.
    Query q(Connection,
            QStringLiteral("SELECT I.ID, I.KWOTA, I.%1, S.KWOTA, %2(:TYP, :DOK), KwotaPrzelewKwit(:TYP2, :DOK2), "
                           "I.DOKUMENT, S.DOKUMENT, COALESCE(W.SYMBOL, W.NAZWA, 'zł') "
                           "FROM %3 I JOIN %4 S ON S.ID = :RID AND S.%5 = I.ID "
                           "LEFT JOIN WALUTA W ON W.ID = COALESCE(NULLIF(I.X_WALUTA, 0), -1) WHERE I.ID = :ID")
                .arg(r ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE"),
                     r ? QStringLiteral("RozliczonaKwotaNaleznosci") : QStringLiteral("RozliczonaKwotaZobowiazania"),
                     r ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE"),
                     r ? QStringLiteral("ROZLICZENIENALEZNOSCI") : QStringLiteral("ROZLICZENIEZOBOWIAZANIA"),
                     r ? QStringLiteral("X_NALEZNOSC") : QStringLiteral("X_ZOBOWIAZANIE")));
    q.setParam(QStringLiteral("TYP"), SettlingKind);
    q.setParam(QStringLiteral("DOK"), SettlingDocumentId);
    q.setParam(QStringLiteral("TYP2"), SettlingKind);
    q.setParam(QStringLiteral("DOK2"), SettlingDocumentId);
    q.setParam(QStringLiteral("RID"), SettlementId);
    q.setParam(QStringLiteral("ID"), ItemId);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TSettlementFigures f;
    f.ItemId = q.field(0).asInteger();
    f.ItemOpen = q.field(1).asDecimal();
    f.ItemFull = q.field(2).asDecimal();
    f.ThisSettlement = q.field(3).asDecimal();
    f.SettledByDocument = q.field(4).asDecimal();
    f.DocumentAmount = q.field(5).asDecimal();
    f.ItemDocument = q.field(6).asString();
    f.SettlementDocument = q.field(7).asString();
    f.Currency = q.field(8).asString();
    // Zero is a valid choice, as ChangeSettlement takes it to mean removal.
    f.Minimum = Decimal();
    // The present settlement is added back on both sides because changing it releases its amount
    // first. With a document of 500.00, 400.00 of it settled, 150.00 by this row, and 200.00 open
    // on the item, the document allows 100.00 + 150.00 = 250.00 and the item 150.00 + 200.00 =
    // 350.00, so the maximum is 250.00. Free() needs the document figures read above.
    const Decimal byDocument = f.Free() + f.ThisSettlement;
    const Decimal byItem = f.ThisSettlement + f.ItemOpen;
    f.Maximum = byDocument < byItem ? byDocument : byItem;
    // A document settled beyond its amount can push the bound below zero; raising it to zero keeps
    // Maximum from falling under Minimum and still permits removal.
    if (f.Maximum < Decimal())
        f.Maximum = Decimal();
    return f;
}

// Amount replaces the old value and is not a difference. It is not checked against the bounds
// here, so the caller must hold it within those of ReadSettlementFigures. An id without a row
// changes nothing and is not reported.
void ChangeSettlement(Connection& Connection, TItemSide Side, int SettlementId, const Decimal& Amount)
{
    const QString table = receivable(Side) ? QStringLiteral("ROZLICZENIENALEZNOSCI") : QStringLiteral("ROZLICZENIEZOBOWIAZANIA");
    // Zero deletes the row instead of leaving an empty settlement behind.
    if (Amount == Decimal()) {
        Query q(Connection, QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table));
        q.setParam(0, SettlementId);
        q.exec();
        return;
    }
    Query q(Connection, QStringLiteral("UPDATE %1 SET KWOTA = CAST(:K AS numeric) WHERE ID = :ID").arg(table));
    q.setParam(QStringLiteral("K"), Amount.toString(2));
    q.setParam(QStringLiteral("ID"), SettlementId);
    q.exec();
}

} // namespace kel::cashbank
