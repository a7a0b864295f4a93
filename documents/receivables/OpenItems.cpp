/*
 * Builds and runs the SQL for receivables and payables with one set of functions for both sides. A
 * function that depends on the side picks its row of table and column names first, puts those
 * names into the text with arg, and binds the values as parameters. Nothing is remembered between
 * calls, and no function here begins or commits a transaction, so the caller's connection decides
 * whether several statements stand or fall together. For the settlement detail two functions only
 * return query text; the others take the item with the kind and id of a document, values that the
 * rows of that query carry.
 */
#include "documents/receivables/OpenItems.h"

#include "platform/db/Query.h"

namespace kel::receivables {

namespace {

// The two rows last as long as the program, so a reference from OpenItemKind or other() can be
// kept, as the settlement window does. The fields are filled by position: a new field in
// TOpenItemKind needs a value at the same place in both rows. The turned column is named after the
// side the item came from, so the receivable row has B_ZOBOWIAZANIE.
const TOpenItemKind kReceivable{TOpenItemSide::Receivable, "NALEZNOSC", "NALEZNOSC_ID_SEQ", "NALEZNOSC",
                                "B_ZOBOWIAZANIE", "ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", 24};
const TOpenItemKind kPayable{TOpenItemSide::Payable, "ZOBOWIAZANIE", "ZOBOWIAZANIE_ID_SEQ", "ZOBOWIAZANIE",
                             "B_NALEZNOSC", "ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE", 25};

// The names are plain ASCII, so reading them as Latin-1 changes nothing.
QString l1(const char* Text)
{
    return QString::fromLatin1(Text);
}

} // namespace

const TOpenItemKind& TOpenItemKind::other() const
{
    // The choice rests on Side alone, so other() applied twice gives the row it started from.
    return Side == TOpenItemSide::Receivable ? kPayable : kReceivable;
}

const TOpenItemKind& OpenItemKind(TOpenItemSide Side)
{
    return Side == TOpenItemSide::Receivable ? kReceivable : kPayable;
}

int InsertNewItem(db::Connection& Connection, TOpenItemSide Side, int UserId, const QDateTime& Now, int Currency)
{
    const TOpenItemKind& k = OpenItemKind(Side);
    // Table and column names come from the fixed rows above only.
    db::Query q(Connection, QStringLiteral("INSERT INTO %1 (X_UZYTKOWNIK, DATA, TERMINPLATNOSCI, %2, X_WALUTA, "
                                           "TYPDOKUMENTU) VALUES (:U, :D, :T, 0, :W, 0) RETURNING ID")
                                .arg(l1(k.Table), l1(k.FullColumn)));
    // The four values go in by the order of the placeholders :U, :D, :T and :W. The amount and the
    // document kind are the literal zeros in the text and take no parameter. The due date is the
    // date part of the same Now, so a new item starts with zero days between the two.
    q.setParams({UserId, Now, Now.date(), Currency});
    // RETURNING makes the INSERT answer a row, so it is opened like a query, and the new id is
    // read from it without a second statement.
    q.open();
    return q.field(0).asInteger();
}

bool NumberTaken(db::Connection& Connection, TOpenItemSide Side, int ItemId, const QVariant& CustomerId,
                 const QString& Number)
{
    // IS NOT DISTINCT FROM treats two missing customers as equal, where a plain = would match
    // nothing: two items without a customer, numbered a/1 and A/1, do clash. ID <> :ID keeps an
    // item from clashing with itself when it is saved again under its own number.
    db::Query q(Connection, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(NR) = UPPER(:NR) AND ID <> :ID "
                                           "AND X_FIRMA IS NOT DISTINCT FROM :F")
                                .arg(l1(OpenItemKind(Side).Table)));
    // A missing customer is bound as a null of integer type, so the parameter still has a type.
    // The number is trimmed first, so blanks typed around it do not count.
    q.setParams({Number.trimmed(), ItemId, CustomerId.isNull() ? QVariant(QMetaType(QMetaType::Int)) : CustomerId});
    q.open();
    return q.field(0).asInteger() > 0;
}

QString DuplicateNumberQuestion(TOpenItemSide Side, const QString& Number, const QString& CustomerName)
{
    // Both texts are filled by a single arg call, which replaces %1 and %2 in one pass. With two
    // calls in a row, a number that itself contained %2 would be filled with the customer's name.
    return (Side == TOpenItemSide::Payable
                ? QStringLiteral("W systemie zarejestrowana została już zobowiązanie o numerze „%1” dla kontrahenta "
                                 "%2. Czy powrócić do edycji zobowiązania?")
                : QStringLiteral("W systemie zarejestrowana została już należność o numerze „%1” dla kontrahenta "
                                 "%2. Czy powrócić do edycji należności?"))
        .arg(Number, CustomerName);
}

bool HasSettlements(db::Connection& Connection, TOpenItemSide Side, int ItemId)
{
    const TOpenItemKind& k = OpenItemKind(Side);
    // One row is enough to answer the question, so the search stops at the first one.
    db::Query q(Connection, QStringLiteral("SELECT ID FROM %1 WHERE %2 = :ID LIMIT 1")
                                .arg(l1(k.SettlementTable), l1(k.SettlementItemColumn)));
    q.setParams({ItemId});
    q.open();
    return !q.isEmpty();
}

QString SignChangeRefusedMessage(TOpenItemSide Side)
{
    return Side == TOpenItemSide::Payable
               ? QStringLiteral("Nie można zmienić znaku kwoty zobowiązania.\r\nIstnieją rozliczenia tego zobowiązania")
               : QStringLiteral("Nie można zmienić znaku kwoty należności.\r\nIstnieją rozliczenia tej należności");
}

int TurnToOtherSide(db::Connection& Connection, TOpenItemSide Side, int ItemId)
{
    // The sign is not tested here, so the caller must have found the amount to be negative. An
    // item with KWOTA -120.00 and full amount -150.00 arrives on the other side with 120.00 and
    // 150.00; a positive one would arrive negative. Settlement rows are not copied, only the
    // item's own columns named below.
    const TOpenItemKind& from = OpenItemKind(Side);
    const TOpenItemKind& to = from.other();
    db::Query insert(Connection,
                     QStringLiteral("INSERT INTO %1 (NR, X_FIRMA, DATA, TERMINPLATNOSCI, UWAGI, X_UZYTKOWNIK, DOKUMENT, "
                                    "TYPDOKUMENTU, X_WALUTA, KWOTA, %2, %3) "
                                    "SELECT NR, X_FIRMA, DATA, TERMINPLATNOSCI, UWAGI, X_UZYTKOWNIK, DOKUMENT, "
                                    "TYPDOKUMENTU, X_WALUTA, -KWOTA, -%4, TRUE FROM %5 WHERE ID = :ID RETURNING ID")
                         .arg(l1(to.Table), l1(to.FullColumn), l1(to.TurnedColumn), l1(from.FullColumn),
                              l1(from.Table)));
    insert.setParams({ItemId});
    insert.open();
    // When no item has this id, the SELECT feeds no row to the INSERT, the answer is 0 and the
    // DELETE below finds nothing either.
    const int id = insert.isEmpty() ? 0 : insert.field(0).asInteger();
    // The delete has to come second, because the INSERT reads its values from this row. The two
    // are separate statements, so the caller's transaction is what keeps the item from ending up
    // in both tables if the delete fails.
    db::Query remove(Connection, QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(l1(from.Table)));
    remove.setParams({ItemId});
    remove.exec();
    return id;
}

int DaysBetween(const QDate& Date, const QDate& Due)
{
    // A missing date gives 0, the same answer as two equal dates. Otherwise the sign follows the
    // order: 10 March to 24 March is 14, the reverse is -14.
    if (!Date.isValid() || !Due.isValid())
        return 0;
    return int(Date.daysTo(Due));
}

QList<TSalesperson> PayableSalespeople(db::Connection& Connection, int PayableId)
{
    // Document kind 0 stands for the hand-entered payable, whose own id then serves as the
    // document id.
    return DocumentSalespeople(Connection, 0, PayableId);
}

void SetPayableSalespeople(db::Connection& Connection, int PayableId, const QList<int>& UserIds)
{
    SetDocumentSalespeople(Connection, 0, PayableId, UserIds);
}

QList<TSalesperson> DocumentSalespeople(db::Connection& Connection, int DocumentKind, int DocumentId)
{
    // The join leaves out links to users that V_UZYTKOWNIK does not show. The id as second sort
    // key keeps people of the same name in a steady order.
    db::Query q(Connection, QStringLiteral("SELECT V.ID, V.IMIENAZWISKO FROM V_UZYTKOWNIK V "
                                           "JOIN ZOBOWIAZANIE_X_UZYTKOWNIK X ON X.X_UZYTKOWNIK = V.ID "
                                           "WHERE X.TYPDOKUMENTU = :K AND X.X_DOKUMENT = :ID ORDER BY V.IMIENAZWISKO, V.ID"));
    q.setParams({DocumentKind, DocumentId});
    q.open();
    QList<TSalesperson> people;
    for (q.first(); !q.eof(); q.next())
        people.append({q.field(0).asInteger(), q.field(1).asString()});
    return people;
}

void SetDocumentSalespeople(db::Connection& Connection, int DocumentKind, int DocumentId, const QList<int>& UserIds)
{
    // The old links go first, whatever the new list holds, so the table ends up with just the
    // chosen users. An empty list therefore means removing every link and stops after this step.
    // Without a transaction around the call, a failed insert would leave the document with no
    // links.
    db::Query remove(Connection, QStringLiteral("DELETE FROM ZOBOWIAZANIE_X_UZYTKOWNIK "
                                                "WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :ID"));
    remove.setParams({DocumentKind, DocumentId});
    remove.exec();
    if (UserIds.isEmpty())
        return;
    // One statement for every chosen user, the ids bound as one array.
    db::Query insert(Connection, QStringLiteral("INSERT INTO ZOBOWIAZANIE_X_UZYTKOWNIK (TYPDOKUMENTU, X_DOKUMENT, "
                                                "X_UZYTKOWNIK) SELECT :K, :ID, U "
                                                "FROM unnest(CAST(:U AS integer[])) WITH ORDINALITY AS L(U, N) ORDER BY N"));
    // WITH ORDINALITY numbers the array's elements, and sorting by that number inserts them as
    // listed: for 7, 3 the row of user 7 is written first. Repeated ids are not filtered out here.
    insert.setParams({DocumentKind, DocumentId, QVariant::fromValue(UserIds)});
    insert.exec();
}

// ---- settlement detail

QString SettlementHeaderSql(TOpenItemSide Side)
{
    const TOpenItemKind& k = OpenItemKind(Side);
    // The LEFT JOIN keeps the header of an item that has no customer; its name then comes back
    // null. The full amount gets the alias PELNA because its column is named differently on each
    // side, and readers of the header can use one name.
    return QStringLiteral("SELECT F.NAZWAZWYCZAJOWA, I.DOKUMENT, I.X_DOKUMENT, I.TYPDOKUMENTU, I.KWOTA, "
                          "I.%1 AS PELNA, I.TERMINPLATNOSCI FROM %2 I LEFT JOIN FIRMA F ON F.ID = I.X_FIRMA "
                          "WHERE I.ID = :ITEM_ID")
        .arg(l1(k.FullColumn), l1(k.Table));
}

QString SettlementDetailSql(TOpenItemSide Side)
{
    // P holds the item with the operation of its lowest-numbered settlement row. With no
    // settlement TRANSAKCJA is null, comparisons with it match nothing, and the list is empty. The
    // outer query adds up rows of the same document, dates and side: 40.00 and 60.00 become one
    // row of 100.00.
    const TOpenItemKind& own = OpenItemKind(Side);
    const TOpenItemKind& other = own.other();
    // The flag fills NAL, which tells receivable rows from payable ones. For a receivable the own
    // half gets TRUE and the negated half FALSE; for a payable they swap, and sorting NAL
    // descending puts receivable rows first within a day. NAL is also the third part of KLUCZ, so
    // a document present on both sides has two distinct keys.
    const bool receivable = Side == TOpenItemSide::Receivable;
    // Rows of the item's own settlement table name the documents of the
    // other side's items (their due date comes from there); rows of the
    // other table name this side's documents.
    return QStringLiteral(
               "WITH P AS (SELECT I.ID, I.TYPDOKUMENTU, I.X_DOKUMENT, "
               "  (SELECT R.TRANSAKCJA FROM %1 R WHERE R.%2 = I.ID ORDER BY R.ID LIMIT 1) AS TRANSAKCJA "
               "  FROM %3 I WHERE I.ID = :ITEM_ID) "
               "SELECT SUM(U.KWOTA) AS KWOTA, U.DOKUMENT, U.DATAOPERACJI, U.TYPDOKUMENTU, U.X_DOKUMENT, "
               "U.TERMINPLATNOSCI, U.NAL, U.TYPDOKUMENTU || ':' || U.X_DOKUMENT || ':' || U.NAL AS KLUCZ FROM ("
               " SELECT R.KWOTA, R.DOKUMENT, R.DATAOPERACJI, R.TYPDOKUMENTU, R.X_DOKUMENT, "
               "  (SELECT O.TERMINPLATNOSCI FROM %4 O WHERE O.TYPDOKUMENTU = R.TYPDOKUMENTU "
               "    AND O.X_DOKUMENT = R.X_DOKUMENT ORDER BY O.ID LIMIT 1) AS TERMINPLATNOSCI, %6 AS NAL "
               "  FROM %1 R, P WHERE R.%2 = P.ID OR R.TRANSAKCJA = P.TRANSAKCJA "
               " UNION ALL "
               " SELECT -R.KWOTA, R.DOKUMENT, R.DATAOPERACJI, R.TYPDOKUMENTU, R.X_DOKUMENT, "
               "  (SELECT O.TERMINPLATNOSCI FROM %3 O WHERE O.TYPDOKUMENTU = R.TYPDOKUMENTU "
               "    AND O.X_DOKUMENT = R.X_DOKUMENT ORDER BY O.ID LIMIT 1), %7 "
               "  FROM %5 R, P WHERE R.TRANSAKCJA = P.TRANSAKCJA "
               "   AND (R.TYPDOKUMENTU IS DISTINCT FROM P.TYPDOKUMENTU OR R.X_DOKUMENT IS DISTINCT FROM P.X_DOKUMENT)"
               ") U GROUP BY U.DOKUMENT, U.DATAOPERACJI, U.TYPDOKUMENTU, U.X_DOKUMENT, U.TERMINPLATNOSCI, U.NAL "
               "ORDER BY U.DATAOPERACJI, U.NAL DESC, U.DOKUMENT, U.X_DOKUMENT")
        .arg(l1(own.SettlementTable), l1(own.SettlementItemColumn), l1(own.Table), l1(other.Table),
             l1(other.SettlementTable), receivable ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
             receivable ? QStringLiteral("FALSE") : QStringLiteral("TRUE"));
}

int SettlementRowOf(db::Connection& Connection, TOpenItemSide Side, int ItemId, int Kind, int DocumentId)
{
    const TOpenItemKind& k = OpenItemKind(Side);
    // One document may have several rows under the item; sorting by id makes the answer the oldest
    // number and the same on each call.
    db::Query q(Connection, QStringLiteral("SELECT ID FROM %1 WHERE %2 = :ITEM AND TYPDOKUMENTU = :T "
                                           "AND X_DOKUMENT = :D ORDER BY ID LIMIT 1")
                                .arg(l1(k.SettlementTable), l1(k.SettlementItemColumn)));
    q.setParams({ItemId, Kind, DocumentId});
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

void RemoveFromSettlement(db::Connection& Connection, TOpenItemSide Side, int ItemId, int Kind, int DocumentId)
{
    const TOpenItemKind& k = OpenItemKind(Side);
    // The match is on the item itself, not on the operation, so rows that the detail query gathers
    // from other items of the same operation stay. No match is not an error: the statement then
    // deletes nothing.
    db::Query q(Connection, QStringLiteral("DELETE FROM %1 WHERE %2 = :ITEM AND TYPDOKUMENTU = :T AND X_DOKUMENT = :D")
                                .arg(l1(k.SettlementTable), l1(k.SettlementItemColumn)));
    q.setParams({ItemId, Kind, DocumentId});
    q.exec();
}

bool SettledAmountEditable(int Kind)
{
    // The same four kinds are written into the query of PaymentSettlementOf, so a change to this
    // list has to be made there too.
    return Kind == 1 || Kind == 2 || Kind == 7 || Kind == 8;
}

std::optional<TPaymentSettlement> PaymentSettlementOf(db::Connection& Connection, TOpenItemSide Side, int ItemId,
                                                      int Kind, int DocumentId)
{
    const TOpenItemKind& own = OpenItemKind(Side);
    const TOpenItemKind& other = own.other();
    // The database pairs a row with its mirror by the documents of the two
    // items, the operation and the amount (KEL_LUSTRO_ROZL_*), as its
    // triggers do when a row changes.
    db::Query q(Connection,
                QStringLiteral("SELECT M.ID, M.%1, I.TYPDOKUMENTU, I.X_DOKUMENT FROM %2 R "
                               "JOIN %3 I ON I.ID = R.%4 "
                               "JOIN %5 M ON M.ID = %6(R.TYPDOKUMENTU, R.X_DOKUMENT, I.TYPDOKUMENTU, I.X_DOKUMENT, "
                               "R.TRANSAKCJA, R.KWOTA) "
                               "WHERE R.%4 = :ITEM AND R.TYPDOKUMENTU = :T AND R.X_DOKUMENT = :D "
                               "AND I.TYPDOKUMENTU IN (1, 2, 7, 8) ORDER BY R.ID LIMIT 1")
                    .arg(l1(other.SettlementItemColumn), l1(own.SettlementTable), l1(own.Table),
                         l1(own.SettlementItemColumn), l1(other.SettlementTable),
                         Side == TOpenItemSide::Receivable ? QStringLiteral("KEL_LUSTRO_ROZL_ZOBOWIAZANIA")
                                                           : QStringLiteral("KEL_LUSTRO_ROZL_NALEZNOSCI")));
    q.setParams({ItemId, Kind, DocumentId});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TPaymentSettlement s;
    s.SettlementId = q.field(0).asInteger();
    s.SettledItemId = q.field(1).asInteger();
    s.PaymentKind = q.field(2).asInteger();
    s.PaymentId = q.field(3).asInteger();
    return s;
}

} // namespace kel::receivables
