// Receivables, payables and their settlements against the real server: the
// items that money documents, invoices and corrections make, settling a
// pair, and what changing or deleting either side does to the other.
#include "SettlementsSupport.h"

#include <atomic>
#include <thread>

using namespace settlements_test;

namespace {

// Creates receivables and payables, settles them against one another and checks that both sides
// stay in step when a document, an item or a settlement row is changed or deleted. Free items are
// inserted directly, while money documents, invoices and corrections produce theirs on the server;
// payableOf() and receivableOf() then find these by document kind and id. settle() joins a
// receivable and a payable under a transaction number from nextTransaction(), and open() shows
// what is left of either. Two tests add a second session on a thread, to prove that concurrent
// changes wait for each other.
class Settlements : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip in the base SetUp does not end this method, and the master rows below need the
        // connection that the base opens.
        if (IsSkipped())
            return;
        klient = firma(QStringLiteral("Odbiorca"));
        zero = vat(QStringLiteral("0"));
    }

    // The full amount and the open amount start out equal, both from the one parameter. No
    // document kind or id is given; the server fills in kind 0 and the item's own id.
    int freeReceivable(const QString& amount)
    {
        return number(QStringLiteral("INSERT INTO NALEZNOSC (DATA, TERMINPLATNOSCI, NALEZNOSC, KWOTA, X_FIRMA, DOKUMENT) "
                                     "VALUES ('2024-03-01', '2024-03-15', CAST(:K AS numeric), CAST(:K AS numeric), :F, 'Nota 1') "
                                     "RETURNING ID"),
                      {{"K", amount}, {"F", klient}});
    }

    // The counterpart of freeReceivable() on the payable side, for the same firm, so the two can
    // be settled with each other.
    int freePayable(const QString& amount)
    {
        return number(QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, TERMINPLATNOSCI, ZOBOWIAZANIE, KWOTA, X_FIRMA, DOKUMENT) "
                                     "VALUES ('2024-03-01', '2024-03-15', CAST(:K AS numeric), CAST(:K AS numeric), :F, 'Obciążenie') "
                                     "RETURNING ID"),
                      {{"K", amount}, {"F", klient}});
    }

    // A money document (KP, KW, BP, BW) of an amount; returns its id.
    int moneyDocument(const QString& table, const QString& nr, const QString& amount)
    {
        // The table name goes into the text, since it cannot be bound; the values are still bound
        // by name. The item of the document is made by the insert itself.
        return number(QStringLiteral("INSERT INTO %1 (DATA, NR, KWOTA, X_FIRMA) "
                                     "VALUES ('2024-03-02 10:00', :NR, CAST(:K AS numeric), :F) RETURNING ID")
                          .arg(table),
                      {{"NR", nr}, {"K", amount}, {"F", klient}});
    }

    // Finds the payable a document made, or gives 0 if there is none, which the tests use to check
    // that an item is gone. The kind is needed beside the id because ids from different document
    // tables can coincide.
    int payableOf(int kind, int id)
    {
        return number(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = :T AND X_DOKUMENT = :D"),
                      {{"T", kind}, {"D", id}});
    }

    // The same search among receivables. A correction (kind 5) may be found by either method,
    // depending on its sign.
    int receivableOf(int kind, int id)
    {
        return number(QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = :T AND X_DOKUMENT = :D"),
                      {{"T", kind}, {"D", id}});
    }

    // KWOTA is what remains to be settled; the full amount is in the column that bears the table's
    // name. The cast to text keeps the two decimals.
    QString open(const QString& table, int id)
    {
        return text(QStringLiteral("SELECT KWOTA::text FROM %1 WHERE ID = :I").arg(table), {{"I", id}});
    }

    // One number marks both rows of a settlement, and so tells two settlements of the same pair
    // apart.
    int nextTransaction() { return number(QStringLiteral("SELECT nextval('TRANSAKCJA_SEQ')::integer")); }

    // Returns what was really settled, which may be less than the amount asked for. The receivable
    // comes first and the payable second; callers that work on both sides have to sort their items
    // accordingly. An empty amount is sent as NULL.
    QString settle(int receivable, int payable, const QVariant& amount, int transaction)
    {
        return text(QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:N, :Z, CAST(:K AS numeric), :T)::text"),
                    {{"N", receivable}, {"Z", payable}, {"K", amount}, {"T", transaction}});
    }

    // Counts the rows that belong to an item, in whichever table and link column the caller names.
    int rows(const QString& table, const QString& column, int item)
    {
        return number(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = :I").arg(table, column), {{"I", item}});
    }

    int klient = 0;
    // The id of the 0 % rate, not an amount. With it, net and gross are equal and the sums in the
    // tests stay simple.
    int zero = 0;
};

// The settlement walk-through: a receivable of 100.00 and a cash receipt of
// 30.00 settled with 50.00, the receipt lowered and then deleted; a sales
// correction changing sign; a fiscal receipt's receivable.
TEST_F(Settlements, ReceivableAgainstCashReceiptFromSettlementToDeletion)
{
    const int n = freeReceivable(QStringLiteral("100.00"));
    EXPECT_EQ(number(QStringLiteral("SELECT TYPDOKUMENTU FROM NALEZNOSC WHERE ID = :I"), {{"I", n}}), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT X_DOKUMENT FROM NALEZNOSC WHERE ID = :I"), {{"I", n}}), n)
        << "a free item names itself";

    const int kp = moneyDocument(QStringLiteral("KP"), QStringLiteral("1/2024"), QStringLiteral("30.00"));
    // Money received is something the firm can still claim against, hence a payable of kind 7.
    const int z = payableOf(7, kp);
    ASSERT_GT(z, 0) << "a cash receipt makes a payable";
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT FROM ZOBOWIAZANIE WHERE ID = :I"), {{"I", z}}), QStringLiteral("KP 1/2024"));

    const int t = nextTransaction();
    // 50.00 is asked for, but the receipt has no more than 30.00 open, so 30.00 is settled and the
    // receivable keeps 70.00.
    EXPECT_EQ(settle(n, z, QStringLiteral("50.00"), t), QStringLiteral("30.00"));
    EXPECT_EQ(open(QStringLiteral("NALEZNOSC"), n), QStringLiteral("70.00"));
    EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), z), QStringLiteral("0.00"));
    // The row under the receivable names the other side by its document, kind 7 and the receipt's
    // id, not by the id of the payable.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N AND TRANSAKCJA = :T "
                                    "AND TYPDOKUMENTU = 7 AND X_DOKUMENT = :KP AND KWOTA = 30"),
                     {{"N", n}, {"T", t}, {"KP", kp}}),
              1);
    // The mirror row names the free receivable, which has no document: kind 0 and its own id.
    // Amount and transaction are the same in both rows.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z AND TRANSAKCJA = :T "
                                    "AND TYPDOKUMENTU = 0 AND X_DOKUMENT = :N AND KWOTA = 30"),
                     {{"Z", z}, {"T", t}, {"N", n}}),
              1);

    // The receipt falls below what it has settled, so both settlement rows shrink to 20.00. The
    // receivable gets the difference back, 100.00 - 20.00 = 80.00, and the receipt stays fully
    // used.
    exec(QStringLiteral("UPDATE KP SET KWOTA = 20 WHERE ID = :I"), {{"I", kp}});
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(KWOTA::text, ',') FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {{"N", n}}),
              QStringLiteral("20.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(KWOTA::text, ',') FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"), {{"Z", z}}),
              QStringLiteral("20.00"));
    EXPECT_EQ(open(QStringLiteral("NALEZNOSC"), n), QStringLiteral("80.00"));
    EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), z), QStringLiteral("0.00"));

    // The settlement row holds a copy of the document's number, which has to follow a renumbering.
    exec(QStringLiteral("UPDATE KP SET NR = '2/2024' WHERE ID = :I"), {{"I", kp}});
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {{"N", n}}),
              QStringLiteral("KP 2/2024"));

    // Both settlement rows and the receipt's payable must go, and the receivable must return to
    // its full amount.
    exec(QStringLiteral("DELETE FROM KP WHERE ID = :I"), {{"I", kp}});
    EXPECT_EQ(rows(QStringLiteral("ROZLICZENIENALEZNOSCI"), QStringLiteral("X_NALEZNOSC"), n), 0);
    EXPECT_EQ(rows(QStringLiteral("ROZLICZENIEZOBOWIAZANIA"), QStringLiteral("X_ZOBOWIAZANIE"), z), 0);
    EXPECT_EQ(payableOf(7, kp), 0) << "the receipt's payable goes with it";
    EXPECT_EQ(open(QStringLiteral("NALEZNOSC"), n), QStringLiteral("100.00"));

    // A sales correction of -50.00 is a payable; changed to +10.00 a receivable.
    const int fs = number(QStringLiteral("INSERT INTO FS (DATA, NR, B_FS, B_PF, X_FIRMA, TERMINPLATNOSCI, KURSWALUTY) "
                                         "VALUES ('2024-03-01', '5/2024', true, false, :F, '2024-03-15', 1) RETURNING ID"),
                          {{"F", klient}});
    // A correction refers to the invoice it corrects, so that invoice is inserted first.
    const int kfs = number(QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA, TERMINPLATNOSCI, KURSWALUTY, B_BRUTTO) "
                                          "VALUES ('2024-03-05', '1/2024', :FS, :F, '2024-03-20', 1, false) RETURNING ID"),
                           {{"FS", fs}, {"F", klient}});
    // Takes back the one unit sold at 50. Old values and differences are given outright, the
    // differences being -1 unit and -50.
    const int line = number(QStringLiteral(
        "INSERT INTO KFS_X_POZYCJA (X_KFS, ILOSC_OLD, CENANETTO_OLD, CENABRUTTO_OLD, ILOSC, CENANETTO, CENABRUTTO, "
        "X_VAT, X_VAT_NEW, VAT, VAT_NEW, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO) "
        "VALUES (:K, 1, 50, 50, -1, 0, 0, :V, :V, 0, 0, -50, 0, -50) RETURNING ID"),
        {{"K", kfs}, {"V", zero}});
    // The returned amount keeps its sign, while the payable made from it is stored as a positive
    // 50.00.
    EXPECT_EQ(text(QStringLiteral("SELECT NALZOB_DO_KFS(:K)::text"), {{"K", kfs}}), QStringLiteral("-50.00"));
    EXPECT_EQ(receivableOf(5, kfs), 0);
    ASSERT_GT(payableOf(5, kfs), 0);
    EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), payableOf(5, kfs)), QStringLiteral("50.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT FROM ZOBOWIAZANIE WHERE ID = :I"), {{"I", payableOf(5, kfs)}}),
              QStringLiteral("KFS 1/2024"));

    // The quantity now stays at 1 and the price rises by 10, so the correction is worth +10.00.
    exec(QStringLiteral("UPDATE KFS_X_POZYCJA SET ILOSC = 0, CENANETTO = 10, CENABRUTTO = 10, "
                        "WARTOSCNETTO = 10, WARTOSCBRUTTO = 10 WHERE ID = :L"),
         {{"L", line}});
    // A second call has to move the item across: the payable made for -50.00 disappears and a
    // receivable of 10.00 takes its place.
    EXPECT_EQ(text(QStringLiteral("SELECT NALZOB_DO_KFS(:K)::text"), {{"K", kfs}}), QStringLiteral("10.00"));
    EXPECT_EQ(payableOf(5, kfs), 0);
    ASSERT_GT(receivableOf(5, kfs), 0);
    EXPECT_EQ(open(QStringLiteral("NALEZNOSC"), receivableOf(5, kfs)), QStringLiteral("10.00"));

    // A fiscal receipt's receivable is numbered "PARAGON " and its number.
    const int paragon = number(QStringLiteral(
        "INSERT INTO FS (DATA, NR, NRPAR, B_FS, B_PF, X_FIRMA, TERMINPLATNOSCI, KURSWALUTY) "
        "VALUES ('2024-03-06', NULL, '7', false, true, :F, '2024-03-06', 1) RETURNING ID"),
        {{"F", klient}});
    // The value of the receipt comes from this line; its receivable is made by the call that
    // follows.
    exec(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, ILOSC, CENANETTO, CENABRUTTO, X_VAT, VAT, "
                        "WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, LP) VALUES (:F, 1, 100, 100, :V, 0, 100, 0, 100, 1)"),
         {{"F", paragon}, {"V", zero}});
    EXPECT_EQ(text(QStringLiteral("SELECT NALEZNOSC_DO_FS_NOWA(:F)::text"), {{"F", paragon}}), QStringLiteral("100.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"), {{"F", paragon}}),
              QStringLiteral("PARAGON 7"));
    // The call returns the amount again but must find the existing receivable instead of adding
    // another.
    EXPECT_EQ(text(QStringLiteral("SELECT NALEZNOSC_DO_FS_NOWA(:F)::text"), {{"F", paragon}}), QStringLiteral("100.00"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :F"), {{"F", paragon}}), 1)
        << "saving twice keeps one receivable";
}

// Every money document makes its item on the opposite side, numbered by
// its kind; deleting it gives the settled amount back to the other item.
TEST_F(Settlements, MoneyDocumentsMakeAnOpenCreditOnTheOppositeSide)
{
    struct Case {
        const char* table;
        // The value of TYPDOKUMENTU under which the document's item is filed.
        int kind;
        bool payable;  // the document's own item is a payable
        const char* shown;
    };
    // Money coming in (KP, BP) makes a payable, money going out (KW, BW) a receivable.
    const Case cases[] = {
        {"KP", 7, true, "KP 11/2024"},
        {"BP", 1, true, "BP 11/2024"},
        {"KW", 8, false, "KW 11/2024"},
        {"BW", 2, false, "BW 11/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const int doc = moneyDocument(QString::fromLatin1(c.table), QStringLiteral("11/2024"), QStringLiteral("40.00"));
        const int own = c.payable ? payableOf(c.kind, doc) : receivableOf(c.kind, doc);
        ASSERT_GT(own, 0);
        const QString ownTable = c.payable ? QStringLiteral("ZOBOWIAZANIE") : QStringLiteral("NALEZNOSC");
        // The document has no payment term of its own, so its item falls due on the document's
        // date.
        EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT || ' ' || KWOTA || ' ' || TERMINPLATNOSCI FROM %1 WHERE ID = :I").arg(ownTable),
                       {{"I", own}}),
                  QString::fromLatin1(c.shown) + QStringLiteral(" 40.00 2024-03-02"));

        // The counter item has to be of the other kind, and larger than the document, so that a
        // part of it remains open.
        const int counter = c.payable ? freeReceivable(QStringLiteral("100.00")) : freePayable(QStringLiteral("100.00"));
        // settle() expects the receivable first, whichever of the two the document made.
        const int n = c.payable ? counter : own;
        const int z = c.payable ? own : counter;
        // Of the 100.00 asked for, the document can cover 40.00, which leaves 60.00 on the counter
        // item.
        EXPECT_EQ(settle(n, z, QStringLiteral("100.00"), nextTransaction()), QStringLiteral("40.00"));
        const QString counterTable = c.payable ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE");
        EXPECT_EQ(open(counterTable, counter), QStringLiteral("60.00"));

        // Deleting the document undoes its settlement: the counter item goes from 60.00 back to
        // 100.00 and the document's own item is removed.
        exec(QStringLiteral("DELETE FROM %1 WHERE ID = :I").arg(QString::fromLatin1(c.table)), {{"I", doc}});
        EXPECT_EQ(open(counterTable, counter), QStringLiteral("100.00"));
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM %1 WHERE ID = :I").arg(ownTable), {{"I", own}}), 0);
        // Adds up the rows of both sides, so that one left behind under either item would show.
        EXPECT_EQ(number(QStringLiteral("SELECT (SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N) + "
                                        "(SELECT count(*) FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z)"),
                         {{"N", n}, {"Z", z}}),
                  0);
    }
}

// Deleting a settlement row on either side deletes its mirror row, and only
// that one: the same pair settled a second time keeps its other rows.
TEST_F(Settlements, DeletingASettlementRowDeletesItsMirror)
{
    // The same steps run twice; the deletion starts once from each side and must end in the same
    // state.
    for (const bool fromReceivableSide : {true, false}) {
        SCOPED_TRACE(fromReceivableSide ? "row under the receivable" : "row under the payable");
        const int n = freeReceivable(QStringLiteral("100.00"));
        const int kp = moneyDocument(QStringLiteral("KP"), QStringLiteral("21/2024"), QStringLiteral("60.00"));
        const int z = payableOf(7, kp);
        // Two numbers for one pair: a deletion that matched its mirror by the pair alone would
        // take both settlements.
        const int t1 = nextTransaction();
        const int t2 = nextTransaction();
        ASSERT_EQ(settle(n, z, QStringLiteral("25.00"), t1), QStringLiteral("25.00"));
        ASSERT_EQ(settle(n, z, QStringLiteral("15.00"), t2), QStringLiteral("15.00"));
        // 100.00 - 25.00 - 15.00 = 60.00 on the receivable and 60.00 - 40.00 = 20.00 on the
        // receipt, the base for the sums that follow.
        ASSERT_EQ(open(QStringLiteral("NALEZNOSC"), n), QStringLiteral("60.00"));
        ASSERT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), z), QStringLiteral("20.00"));

        if (fromReceivableSide)
            exec(QStringLiteral("DELETE FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N AND TRANSAKCJA = :T"), {{"N", n}, {"T", t1}});
        else
            exec(QStringLiteral("DELETE FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z AND TRANSAKCJA = :T"), {{"Z", z}, {"T", t1}});

        // The surviving row is recognised by its transaction as well as its amount.
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(TRANSAKCJA || ':' || KWOTA, ',') FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {{"N", n}}),
                  QStringLiteral("%1:15.00").arg(t2));
        EXPECT_EQ(text(QStringLiteral("SELECT string_agg(TRANSAKCJA || ':' || KWOTA, ',') FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"), {{"Z", z}}),
                  QStringLiteral("%1:15.00").arg(t2));
        // Both items get back the 25.00 of the deleted settlement and nothing more: 60.00 becomes
        // 85.00 and 20.00 becomes 45.00.
        EXPECT_EQ(open(QStringLiteral("NALEZNOSC"), n), QStringLiteral("85.00"));
        EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), z), QStringLiteral("45.00"));

        // A changed amount is copied to the mirror and moves both items.
        exec(QStringLiteral("UPDATE ROZLICZENIENALEZNOSCI SET KWOTA = 10 WHERE X_NALEZNOSC = :N"), {{"N", n}});
        EXPECT_EQ(text(QStringLiteral("SELECT KWOTA::text FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"), {{"Z", z}}),
                  QStringLiteral("10.00"));
        // The remaining settlement fell from 15.00 to 10.00, so both items open up by another
        // 5.00.
        EXPECT_EQ(open(QStringLiteral("NALEZNOSC"), n), QStringLiteral("90.00"));
        EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), z), QStringLiteral("50.00"));
        // Clears away both items, since the second round makes a receipt with the same number.
        exec(QStringLiteral("DELETE FROM KP WHERE ID = :I"), {{"I", kp}});
        exec(QStringLiteral("DELETE FROM NALEZNOSC WHERE ID = :I"), {{"I", n}});
    }
}

// Settling asks for no more than either open amount, and a NULL amount
// settles nothing.
TEST_F(Settlements, SettledAmountIsTheSmallestOpenAmount)
{
    struct Case {
        const char* receivable;
        const char* payable;
        // A QVariant, so that one case can ask for NULL.
        QVariant requested;
        const char* settled;
    };
    // The limit is once the payable, once the receivable and once the request. A negative request
    // comes back unchanged but leaves no settlement row.
    const Case cases[] = {
        {"100.00", "30.00", QStringLiteral("50.00"), "30.00"},
        {"20.00", "30.00", QStringLiteral("50.00"), "20.00"},
        {"100.00", "30.00", QStringLiteral("12.34"), "12.34"},
        {"100.00", "30.00", QVariant(), "0.00"},
        {"100.00", "30.00", QStringLiteral("-5.00"), "-5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settled);
        const int n = freeReceivable(QString::fromLatin1(c.receivable));
        const int z = freePayable(QString::fromLatin1(c.payable));
        EXPECT_EQ(settle(n, z, c.requested, nextTransaction()), QString::fromLatin1(c.settled));
        // Tells an amount that was merely returned from one that was really booked.
        const int pairs = number(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {{"N", n}});
        // The two conditions are joined before the choice is made: a negative or zero result
        // expects no row, a positive one exactly one.
        EXPECT_EQ(pairs, QString::fromLatin1(c.settled).startsWith(u'-') || QString::fromLatin1(c.settled) == QLatin1String("0.00") ? 0 : 1);
    }
}

// Two sessions settle one receivable of 100.00 at the same time against two
// receipts of 70.00 and 60.00: the second waits for the first and settles
// only what is left, so the receivable is never over-settled.
// Two sessions settle one item of 100.00 at once against two of the other
// side (70.00 and 60.00): the second waits for the first and gets only
// what is left, on either side.
struct RaceCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores.
    const char* name;
    bool sharedIsPayable;  // the shared item is a payable (else a receivable)
};

// Takes the fixture's helpers from Settlements and the side to test from the parameter.
class ConcurrentSettlements : public Settlements, public ::testing::WithParamInterface<RaceCase> {};

TEST_P(ConcurrentSettlements, NeverExceedTheSharedItem)
{
    const bool payable = GetParam().sharedIsPayable;
    const QString sharedTable = payable ? QStringLiteral("ZOBOWIAZANIE") : QStringLiteral("NALEZNOSC");
    const QString otherTable = payable ? QStringLiteral("NALEZNOSC") : QStringLiteral("ZOBOWIAZANIE");
    const QString sharedSettlements = payable ? QStringLiteral("SELECT SUM(KWOTA)::text FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :N")
                                              : QStringLiteral("SELECT SUM(KWOTA)::text FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N");
    // A cash receipt (KP) is a payable of the company, a cash payment (KW) a receivable.
    auto otherSide = [&](const QString& nr, const QString& amount) {
        // Makes the money document and returns the id of the item it produced, on the side
        // opposite the shared item.
        return payable ? receivableOf(8, moneyDocument(QStringLiteral("KW"), nr, amount))
                       : payableOf(7, moneyDocument(QStringLiteral("KP"), nr, amount));
    };
    const int shared = payable ? freePayable(QStringLiteral("100.00")) : freeReceivable(QStringLiteral("100.00"));
    const int first = otherSide(QStringLiteral("31/2024"), QStringLiteral("70.00"));
    const int second = otherSide(QStringLiteral("32/2024"), QStringLiteral("60.00"));
    // The shared item takes part in both settlements; these four variables put it in the
    // receivable's or the payable's place.
    const int receivable1 = payable ? first : shared;
    const int payable1 = payable ? shared : first;
    const int receivable2 = payable ? second : shared;
    const int payable2 = payable ? shared : second;
    // Both numbers are drawn up front on the main connection, so the thread does not need to use
    // it.
    const int t1 = nextTransaction();
    const int t2 = nextTransaction();

    // Keeps the locks of the settlement below until the COMMIT; without an open transaction the
    // second session would have nothing to wait for.
    conn->exec(QStringLiteral("BEGIN"));
    EXPECT_EQ(settle(receivable1, payable1, QStringLiteral("70.00"), t1), QStringLiteral("70.00"));

    // The thread opens a connection of its own from these settings, because a wait between
    // sessions needs two of them.
    const kel::db::ConnectionSettings settings = kel::test::companyDatabase();
    // A third connection looks for the wait, so that this query does not run inside the open
    // transaction.
    auto watcher = conn->clone();
    watcher->open();
    // Written by the thread and read by the main one, hence atomic. It is 0 until the second
    // session has connected.
    std::atomic<int> otherPid{0};
    QString otherSettled;
    QString otherError;
    // Errors are caught and kept as text, because an exception that leaves a std::thread ends the
    // whole program.
    std::thread other([&] {
        try {
            kel::db::Connection c(settings);
            c.open();
            // Has to be set before the query, which blocks and would otherwise leave the watcher
            // without a process to look for.
            otherPid = c.backendPid();
            kel::db::Query q(c, QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:N, :Z, 60, :T)::text"));
            q.setParam(QStringLiteral("N"), receivable2);
            q.setParam(QStringLiteral("Z"), payable2);
            q.setParam(QStringLiteral("T"), t2);
            q.open();
            otherSettled = q.field(0).asString();
        } catch (const std::exception& e) {
            otherError = QString::fromUtf8(e.what());
        }
    });

    // Wait until the second session is blocked on the first one's lock.
    EXPECT_TRUE(kel::test::waitsOnLock(*watcher, otherPid)) << "the second settlement should wait for the first";
    // Must come before join(): the thread cannot finish until this transaction releases its lock,
    // so the opposite order would hang. For the same reason the check above is an EXPECT; leaving
    // the test early would destroy a thread that is still running.
    conn->exec(QStringLiteral("COMMIT"));
    other.join();

    // The strings filled by the thread are read after join(), when it can no longer write to them.
    ASSERT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    // 100.00 - 70.00 leaves 30.00 of the 60.00 asked for.
    EXPECT_EQ(otherSettled, QStringLiteral("30.00"));
    EXPECT_EQ(open(sharedTable, shared), QStringLiteral("0.00"));
    // The sum of the settlement rows is checked apart from the open amount, so an item settled
    // beyond its value would show even if its balance read 0.00.
    EXPECT_EQ(text(sharedSettlements, {{"N", shared}}), QStringLiteral("100.00"));
    // The second document keeps the half that found no cover, 60.00 - 30.00.
    EXPECT_EQ(open(otherTable, second), QStringLiteral("30.00"));
}

// The last argument names the runs after RaceCase::name, so a failure reads "one_payable" instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Sides, ConcurrentSettlements,
                         ::testing::Values(RaceCase{"one_receivable", false}, RaceCase{"one_payable", true}),
                         [](const ::testing::TestParamInfo<RaceCase>& i) { return std::string(i.param.name); });

// Deleting a receivable takes its settlements, their mirrors and its
// interest notes with it; the settling receipt is open again.
TEST_F(Settlements, DeletedReceivableReleasesTheCreditItUsed)
{
    const int n = freeReceivable(QStringLiteral("100.00"));
    const int z = payableOf(7, moneyDocument(QStringLiteral("KP"), QStringLiteral("41/2024"), QStringLiteral("30.00")));
    ASSERT_EQ(settle(n, z, QStringLiteral("30.00"), nextTransaction()), QStringLiteral("30.00"));
    // The note hangs on the receivable and must not outlive it.
    exec(QStringLiteral("INSERT INTO NOTA (X_NALEZNOSC, KWOTA, DNI, ODSETKI) VALUES (:N, 100, 10, 1.50)"), {{"N", n}});

    exec(QStringLiteral("DELETE FROM NALEZNOSC WHERE ID = :N"), {{"N", n}});
    // The receipt had been used up entirely; its 30.00 are open again and no settlement row
    // remains under it.
    EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), z), QStringLiteral("30.00"));
    EXPECT_EQ(rows(QStringLiteral("ROZLICZENIEZOBOWIAZANIA"), QStringLiteral("X_ZOBOWIAZANIE"), z), 0);
    EXPECT_EQ(rows(QStringLiteral("NOTA"), QStringLiteral("X_NALEZNOSC"), n), 0);
}

// An invoice's receivable follows the invoice's value while keeping what
// was settled, and goes with the invoice, giving the payment back.
TEST_F(Settlements, InvoiceReceivableFollowsTheInvoice)
{
    const int fs = number(QStringLiteral("INSERT INTO FS (DATA, NR, B_FS, B_PF, X_FIRMA, TERMINPLATNOSCI, KURSWALUTY) "
                                         "VALUES ('2024-04-01', '9/2024', true, false, :F, '2024-04-15', 1) RETURNING ID"),
                          {{"F", klient}});
    // The values are given directly. At the 0 % rate, net and gross are both 100.
    exec(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, ILOSC, CENANETTO, CENABRUTTO, X_VAT, VAT, "
                        "WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, LP) VALUES (:F, 1, 100, 100, :V, 0, 100, 0, 100, 1)"),
         {{"F", fs}, {"V", zero}});
    // Takes the invoice's id and makes the receivable.
    ASSERT_EQ(text(QStringLiteral("SELECT NALEZNOSC_DO_FS_NOWA(:F)::text"), {{"F", fs}}), QStringLiteral("100.00"));
    const int n = receivableOf(3, fs);
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT || ' ' || TERMINPLATNOSCI FROM NALEZNOSC WHERE ID = :I"), {{"I", n}}),
              QStringLiteral("FS 9/2024 2024-04-15"));

    const int kp = moneyDocument(QStringLiteral("KP"), QStringLiteral("61/2024"), QStringLiteral("30.00"));
    // 30.00 of the 100.00 is settled before the invoice changes, so the update has something to
    // preserve.
    ASSERT_EQ(settle(n, payableOf(7, kp), QStringLiteral("30.00"), nextTransaction()), QStringLiteral("30.00"));

    exec(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, ILOSC, CENANETTO, CENABRUTTO, X_VAT, VAT, "
                        "WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, LP) VALUES (:F, 1, 50, 50, :V, 0, 50, 0, 50, 2)"),
         {{"F", fs}, {"V", zero}});
    // This function takes the id of the receivable, not of the invoice. The full amount becomes
    // 150.00, and the 30.00 already paid stays deducted, which leaves 120.00 open.
    exec(QStringLiteral("SELECT NALEZNOSC_DO_FS(:N)"), {{"N", n}});
    EXPECT_EQ(text(QStringLiteral("SELECT NALEZNOSC || '/' || KWOTA FROM NALEZNOSC WHERE ID = :I"), {{"I", n}}),
              QStringLiteral("150.00/120.00"));

    // Deleting the settlement row under the receipt's payable recomputes the
    // invoice receivable from the invoice, not by adding blindly.
    exec(QStringLiteral("DELETE FROM ROZLICZENIEZOBOWIAZANIA WHERE X_ZOBOWIAZANIE = :Z"), {{"Z", payableOf(7, kp)}});
    EXPECT_EQ(open(QStringLiteral("NALEZNOSC"), n), QStringLiteral("150.00"));
    EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), payableOf(7, kp)), QStringLiteral("30.00"));

    // Settled once more, so that the deletion of the invoice has a payment to give back.
    ASSERT_EQ(settle(n, payableOf(7, kp), QStringLiteral("30.00"), nextTransaction()), QStringLiteral("30.00"));
    // The receivable goes with the invoice, and the receipt must be open for its whole 30.00
    // afterwards.
    exec(QStringLiteral("DELETE FROM FS WHERE ID = :F"), {{"F", fs}});
    EXPECT_EQ(receivableOf(3, fs), 0);
    EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), payableOf(7, kp)), QStringLiteral("30.00"));
}

// What FS_NALEZNOSC keeps per invoice differs from the first receivable
// (by id) of each invoice: the rows of either side the other lacks, as
// "invoice receivable full/open".
QStringList keptDrift(kel::db::Connection& c)
{
    // DISTINCT ON keeps the first row of each invoice in the sort order, which makes the lowest id
    // the first receivable.
    const QString first = QStringLiteral(
        "SELECT DISTINCT ON (N.X_DOKUMENT) N.X_DOKUMENT, N.ID, N.NALEZNOSC, N.KWOTA FROM NALEZNOSC N "
        "WHERE N.TYPDOKUMENTU = 3 AND N.X_DOKUMENT IS NOT NULL ORDER BY N.X_DOKUMENT, N.ID");
    // The columns must stand in the same order as in the query above, since EXCEPT compares them
    // by position.
    const QString kept = QStringLiteral("SELECT X_FS, X_NALEZNOSC, NALEZNOSC, KWOTA FROM FS_NALEZNOSC");
    // Subtracts the two sets both ways: "brak" marks a row that FS_NALEZNOSC lacks, "nadmiar" one
    // that it has in excess. A row with a wrong amount therefore shows up twice, once under each
    // word. COALESCE keeps a NULL field from blanking the whole line.
    kel::db::Query q(c, QStringLiteral("SELECT D.S || ' ' || D.X || ' ' || COALESCE(D.I::text, '-') || ' ' || "
                                       "COALESCE(D.P::text, '-') || '/' || COALESCE(D.K::text, '-') FROM ("
                                       "(SELECT 'brak', * FROM (%1) A EXCEPT SELECT 'brak', * FROM (%2) B) UNION ALL "
                                       "(SELECT 'nadmiar', * FROM (%2) B EXCEPT SELECT 'nadmiar', * FROM (%1) A)) "
                                       "AS D(S, X, I, P, K) ORDER BY 1")
                            .arg(first, kept));
    q.open();
    QStringList rows;
    // Without differences the loop does not run, and the empty list is what the callers expect.
    for (bool more = q.first(); more; more = q.next())
        rows << q.field(0).asString();
    return rows;
}

// The invoice list sums the open amount of every invoice's first
// receivable from FS_NALEZNOSC: the receivables' triggers keep it equal to
// the receivables themselves through the invoice's new value, settling,
// undoing a settlement, a second receivable, moving and deleting one, a
// change of many at once and the invoice's delete.
TEST_F(Settlements, InvoiceListKeepsTheFirstReceivableOfEveryInvoice)
{
    // An invoice of 100.00 with one line and its receivable, ready to be settled.
    const auto invoice = [&](const QString& nr) {
        const int fs = number(QStringLiteral("INSERT INTO FS (DATA, NR, B_FS, B_PF, X_FIRMA, TERMINPLATNOSCI, KURSWALUTY) "
                                             "VALUES ('2024-05-01', :NR, true, false, :F, '2024-05-15', 1) RETURNING ID"),
                              {{"NR", nr}, {"F", klient}});
        exec(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, ILOSC, CENANETTO, CENABRUTTO, X_VAT, VAT, "
                            "WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, LP) VALUES (:F, 1, 100, 100, :V, 0, 100, 0, 100, 1)"),
             {{"F", fs}, {"V", zero}});
        exec(QStringLiteral("SELECT NALEZNOSC_DO_FS_NOWA(:F)"), {{"F", fs}});
        return fs;
    };
    // The kept row as "receivable full/open"; the id shows which receivable the list refers to.
    const auto kept = [&](int fs) {
        return text(QStringLiteral("SELECT COALESCE(X_NALEZNOSC::text, '-') || ' ' || NALEZNOSC || '/' || KWOTA "
                                   "FROM FS_NALEZNOSC WHERE X_FS = :F"),
                    {{"F", fs}});
    };
    const int a = invoice(QStringLiteral("81/2024"));
    const int b = invoice(QStringLiteral("82/2024"));
    const int n = receivableOf(3, a);
    EXPECT_EQ(kept(a), QStringLiteral("%1 100.00/100.00").arg(n));
    EXPECT_EQ(keptDrift(*conn), QStringList());

    // Settled by a cash receipt, the receipt lowered, the settlement undone.
    const int kp = moneyDocument(QStringLiteral("KP"), QStringLiteral("81/2024"), QStringLiteral("30.00"));
    ASSERT_EQ(settle(n, payableOf(7, kp), QStringLiteral("30.00"), nextTransaction()), QStringLiteral("30.00"));
    // 30.00 of 100.00 is settled; lowering the receipt to 20.00 then brings the open amount to
    // 80.00 without any direct change to the receivable.
    EXPECT_EQ(kept(a), QStringLiteral("%1 100.00/70.00").arg(n));
    exec(QStringLiteral("UPDATE KP SET KWOTA = 20 WHERE ID = :I"), {{"I", kp}});
    EXPECT_EQ(kept(a), QStringLiteral("%1 100.00/80.00").arg(n));
    // Removing the settlement row reopens the full 100.00, and the receipt can be used again
    // below.
    exec(QStringLiteral("DELETE FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {{"N", n}});
    EXPECT_EQ(kept(a), QStringLiteral("%1 100.00/100.00").arg(n));
    EXPECT_EQ(keptDrift(*conn), QStringList());

    // The invoice's new value, settled again.
    ASSERT_EQ(settle(n, payableOf(7, kp), QStringLiteral("20.00"), nextTransaction()), QStringLiteral("20.00"));
    exec(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, ILOSC, CENANETTO, CENABRUTTO, X_VAT, VAT, "
                        "WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, LP) VALUES (:F, 1, 50, 50, :V, 0, 50, 0, 50, 2)"),
         {{"F", a}, {"V", zero}});
    exec(QStringLiteral("SELECT NALEZNOSC_DO_FS(:N)"), {{"N", n}});
    // Full amount 100.00 + 50.00; open amount 150.00 less the 20.00 settled.
    EXPECT_EQ(kept(a), QStringLiteral("%1 150.00/130.00").arg(n));

    // A second receivable of the invoice is not the one the list shows;
    // once the first goes, it is.
    const int second = number(QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, NALEZNOSC, KWOTA, X_FIRMA) "
                                             "VALUES (3, :F, 40, 25, :K) RETURNING ID"),
                              {{"F", a}, {"K", klient}});
    EXPECT_EQ(kept(a), QStringLiteral("%1 150.00/130.00").arg(n));
    // The kept row has to be replaced, not just removed, because the invoice still has the second
    // receivable. The deletion also gives the receipt its 20.00 back.
    exec(QStringLiteral("DELETE FROM NALEZNOSC WHERE ID = :N"), {{"N", n}});
    EXPECT_EQ(kept(a), QStringLiteral("%1 40.00/25.00").arg(second));
    EXPECT_EQ(open(QStringLiteral("ZOBOWIAZANIE"), payableOf(7, kp)), QStringLiteral("20.00"));

    // Moved to the other invoice, where it comes after that one's own.
    exec(QStringLiteral("UPDATE NALEZNOSC SET X_DOKUMENT = :B WHERE ID = :N"), {{"B", b}, {"N", second}});
    EXPECT_EQ(rows(QStringLiteral("FS_NALEZNOSC"), QStringLiteral("X_FS"), a), 0) << "an invoice without a receivable has no row";
    // Invoice b got its own receivable before the moved one was made, so its own has the lower id
    // and stays the first.
    EXPECT_EQ(kept(b), QStringLiteral("%1 100.00/100.00").arg(receivableOf(3, b)));
    EXPECT_EQ(keptDrift(*conn), QStringList());

    // Many receivables in one statement, then one made a hand-entered item.
    exec(QStringLiteral("UPDATE NALEZNOSC SET KWOTA = KWOTA - 1 WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT IN (:A, :B)"),
         {{"A", a}, {"B", b}});
    // Both receivables belong to b by now. One statement changed them together, and the kept row
    // must match the first of them.
    EXPECT_EQ(keptDrift(*conn), QStringList());
    exec(QStringLiteral("UPDATE NALEZNOSC SET TYPDOKUMENTU = 0 WHERE ID = :N"), {{"N", receivableOf(3, b)}});
    // The receivable turned into kind 0 no longer counts for the invoice, so the moved one takes
    // over. Its open amount is 24.00 because the statement before took 1 off 25.
    EXPECT_EQ(kept(b), QStringLiteral("%1 40.00/24.00").arg(second));
    EXPECT_EQ(keptDrift(*conn), QStringList());

    // The kept row must disappear together with the invoice and its remaining receivable.
    exec(QStringLiteral("DELETE FROM FS WHERE ID = :B"), {{"B", b}});
    EXPECT_EQ(rows(QStringLiteral("FS_NALEZNOSC"), QStringLiteral("X_FS"), b), 0);
    EXPECT_EQ(keptDrift(*conn), QStringList());
}

// Two sessions change the two receivables of one invoice at once: the one
// that changes the second waits for the first and then keeps the first's
// committed amount, never the one it saw before the first committed.
TEST_F(Settlements, TwoSessionsChangingReceivablesOfOneInvoiceKeepItsFirst)
{
    const int fs = number(QStringLiteral("INSERT INTO FS (DATA, NR, B_FS, B_PF, X_FIRMA, KURSWALUTY) "
                                         "VALUES ('2024-05-02', '83/2024', true, false, :F, 1) RETURNING ID"),
                          {{"F", klient}});
    // Receivables are inserted directly for the invoice, which needs no lines because its value
    // plays no part here.
    const auto item = [&](const char* amount) {
        return number(QStringLiteral("INSERT INTO NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT, NALEZNOSC, KWOTA, X_FIRMA) "
                                     "VALUES (3, :D, CAST(:K AS numeric), CAST(:K AS numeric), :F) RETURNING ID"),
                      {{"D", fs}, {"K", QString::fromLatin1(amount)}, {"F", klient}});
    };
    // The order of creation matters: the earlier item gets the lower id and is the one
    // FS_NALEZNOSC has to show.
    const int first = item("100.00");
    const int second = item("50.00");

    // Holds the change to the first receivable uncommitted while the other session starts.
    conn->exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("UPDATE NALEZNOSC SET KWOTA = 60 WHERE ID = :N"), {{"N", first}});

    const kel::db::ConnectionSettings settings = kel::test::companyDatabase();
    auto watcher = conn->clone();
    watcher->open();
    std::atomic<int> otherPid{0};
    QString otherError;
    // The other session changes a different receivable, so the wait cannot come from the row
    // itself; it comes from what the server does for the invoice the two share.
    std::thread other([&] {
        try {
            kel::db::Connection c(settings);
            c.open();
            // Published before the update that blocks, so the watcher knows which process to look
            // for.
            otherPid = c.backendPid();
            kel::db::Query q(c, QStringLiteral("UPDATE NALEZNOSC SET KWOTA = 10 WHERE ID = :N"));
            q.setParam(QStringLiteral("N"), second);
            q.exec();
        } catch (const std::exception& e) {
            otherError = QString::fromUtf8(e.what());
        }
    });
    // An EXPECT, so that a failure still goes on to the COMMIT and join() below.
    EXPECT_TRUE(kel::test::waitsOnLock(*watcher, otherPid)) << "the second session should wait for the first";
    // Releases the lock the thread waits for, and so has to precede join().
    conn->exec(QStringLiteral("COMMIT"));
    other.join();

    ASSERT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    // The second session must write the first receivable's 60.00. A row built from what it saw
    // before the commit would still say 100.00, and its own 10.00 belongs to a receivable the list
    // does not show.
    EXPECT_EQ(text(QStringLiteral("SELECT X_NALEZNOSC || ' ' || KWOTA FROM FS_NALEZNOSC WHERE X_FS = :F"), {{"F", fs}}),
              QStringLiteral("%1 60.00").arg(first));
    EXPECT_EQ(keptDrift(*conn), QStringList());
}

// The pickers' views: whether a money document is open for settlement, and
// the free payables with the user they are assigned to (the assignment goes
// with the payable).
TEST_F(Settlements, ViewsOfMoneyDocumentsAndAssignedPayables)
{
    const int kw = moneyDocument(QStringLiteral("KW"), QStringLiteral("71/2024"), QStringLiteral("10.00"));
    // The flag is set on the document and has to come through in the view, which finds it by kind
    // 8 and the document's id.
    exec(QStringLiteral("UPDATE KW SET B_DO_ROZLICZENIA = false WHERE ID = :I"), {{"I", kw}});
    EXPECT_EQ(text(QStringLiteral("SELECT B_DO_ROZLICZENIA::text FROM V_DOKUMENT_TYP_KWITU WHERE TYPDOKUMENTU = 8 AND X_DOKUMENT = :I"),
                   {{"I", kw}}),
              QStringLiteral("false"));

    const int user = number(QStringLiteral("INSERT INTO UZYTKOWNIK (IMIE, NAZWISKO, LOGIN) VALUES ('Anna', 'Nowak', 'anowak') RETURNING ID"));
    // A free payable names itself as its document, so the assignment below refers to it with kind
    // 0 and its own id.
    const int z = freePayable(QStringLiteral("80.00"));
    exec(QStringLiteral("UPDATE ZOBOWIAZANIE SET NR = 'W/7' WHERE ID = :I"), {{"I", z}});
    exec(QStringLiteral("INSERT INTO ZOBOWIAZANIE_X_UZYTKOWNIK (TYPDOKUMENTU, X_DOKUMENT, X_UZYTKOWNIK) VALUES (0, :Z, :U)"),
         {{"Z", z}, {"U", user}});
    // The view renames the fields: TYTULEM shows the payable's DOKUMENT, and the view's DOKUMENT
    // shows its NR.
    EXPECT_EQ(text(QStringLiteral("SELECT UID || ' ' || IMIENAZWISKO || ' ' || KWOTA || ' ' || TYTULEM || ' ' || DOKUMENT "
                                  "FROM V_ZOBOWIAZANIE_X_UZYTKOWNIK WHERE TYPDOKUMENTU = 0 AND X_DOKUMENT = :Z"),
                   {{"Z", z}}),
              QStringLiteral("%1 Anna Nowak 80.00 Obciążenie W/7").arg(user));

    // The assignment holds no more than a kind and an id, so it has to be removed when the payable
    // is.
    exec(QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE ID = :Z"), {{"Z", z}});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM ZOBOWIAZANIE_X_UZYTKOWNIK WHERE TYPDOKUMENTU = 0 AND X_DOKUMENT = :Z"),
                     {{"Z", z}}),
              0);
}

// A kind of cash document in use cannot be deleted.
TEST_F(Settlements, CashDocumentKindInUseIsKept)
{
    const int kind = number(QStringLiteral("INSERT INTO TYP_KWITU (NAZWA, B_KP) VALUES ('Wpłata', true) RETURNING ID"));
    // The fixture's number() serves here just to run the insert; the returned id is not needed.
    number(QStringLiteral("INSERT INTO KP (DATA, NR, KWOTA, X_FIRMA, X_TYP_KWITU) VALUES (now(), '51/2024', 5, :F, :T) RETURNING ID"),
           {{"F", klient}, {"T", kind}});
    // The server refuses the deletion, and the refusal arrives as an exception.
    EXPECT_THROW(exec(QStringLiteral("DELETE FROM TYP_KWITU WHERE ID = :T"), {{"T", kind}}), std::exception);
    const int unused = number(QStringLiteral("INSERT INTO TYP_KWITU (NAZWA) VALUES ('Inny') RETURNING ID"));
    // The counter-check: a kind without documents can be deleted, so the refusal above depends on
    // the kind being in use.
    EXPECT_NO_THROW(exec(QStringLiteral("DELETE FROM TYP_KWITU WHERE ID = :T"), {{"T", unused}}));
}

} // namespace
