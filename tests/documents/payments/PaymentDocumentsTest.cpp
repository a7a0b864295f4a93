// Cash and bank documents made for receivables and payables and settled at
// once, against the real server: where they go, how they are numbered, what
// they settle and what a failure leaves behind. Each case runs in a
// transaction of the caller that is rolled back at its end.
#include "documents/payments/PaymentDocuments.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentNumbering.h"
#include "tests/support/CompanyTest.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"

#include <atomic>
#include <future>

using namespace kel;
using kel::test::recorder;

namespace {

// Builds an exact amount from a literal. The parse result is dereferenced at once, so the text
// must be a well-formed number.
Decimal money(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// The text must match the pattern down to the minute; Qt returns an invalid date-time for anything
// else.
QDateTime at(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Fixture for cases that run in one transaction. It switches auditing on under a user of its own
// and offers helpers that insert open items and desks and read back single columns as text.
class PaymentDocuments : public test::RolledBackTest {
protected:
    void SetUp() override
    {
        RolledBackTest::SetUp();
        test::dataModule();
        recorder().clear();
        AuditLogActive = true;
        // A user made for this case lets auditEntries() count by user and leave out rows that
        // others wrote.
        CurrentUserId = md().user(QStringLiteral("kasjer"));
        customer = md().customer();
        // The numbers expected in these cases, such as 1/2030/EA, hold with DOCNR at 1.
        test::exec(c(), QStringLiteral("UPDATE MIRT SET DOCNR = 1"));
    }
    void TearDown() override
    {
        // These are globals of the process, which no rollback restores, so they are reset by hand
        // for the tests that run next.
        AuditLogActive = false;
        CurrentUserId = 0;
        RolledBackTest::TearDown();
    }

    // Inserts a wholly open receivable: the amount goes into both the full value and KWOTA. A
    // currency of -1 is the home currency.
    int receivable(const char* amount, const QString& document = QStringLiteral("FS 7/2030"), int currency = -1)
    {
        return test::insertId(c(), QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, X_FIRMA, X_WALUTA) "
                                                  "VALUES ('2030-12-31 10:00', :D, CAST(:K AS numeric), "
                                                  "CAST(:K AS numeric), :F, :W)"),
                              {{"D", document}, {"K", QString::fromLatin1(amount)}, {"F", customer}, {"W", currency}});
    }
    // The counterpart of receivable() for the other side, with the same meaning of amount and
    // currency.
    int payable(const char* amount, const QString& document = QStringLiteral("FZ 3/2030"), int currency = -1)
    {
        return test::insertId(c(), QStringLiteral("INSERT INTO ZOBOWIAZANIE (DATA, DOKUMENT, ZOBOWIAZANIE, KWOTA, X_FIRMA, "
                                                  "X_WALUTA) VALUES ('2030-12-31 10:00', :D, CAST(:K AS numeric), "
                                                  "CAST(:K AS numeric), :F, :W)"),
                              {{"D", document}, {"K", QString::fromLatin1(amount)}, {"F", customer}, {"W", currency}});
    }
    // The symbol matters to the cases because it becomes the last part of the numbers given at
    // this desk, as EA in 1/2030/EA.
    int desk(const QString& name, const QString& symbol, int currency)
    {
        return test::insertId(c(), QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL, X_WALUTA) VALUES (:N, :S, :W)"),
                              {{"N", name}, {"S", symbol}, {"W", currency}});
    }
    QString open(const char* table, int id)
    {
        return test::text(c(), QStringLiteral("SELECT KWOTA FROM %1 WHERE ID = :I").arg(QLatin1String(table)), {id});
    }
    // Gives the value as text: SQL null reads as NULL, a boolean as false, and a timestamp with
    // its seconds. The names go in with arg(), as identifiers cannot be bound.
    QString column(const char* table, const char* name, int id)
    {
        return test::text(c(), QStringLiteral("SELECT %2 FROM %1 WHERE ID = :I").arg(QLatin1String(table), QLatin1String(name)),
                          {id});
    }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return test::value(c(), sql, params).toInt();
    }
    // Counts settlement entries of the current user only. Within a case they add up, so a loop has
    // to compare with a count taken beforehand.
    int auditEntries()
    {
        return count(QStringLiteral("SELECT count(*) FROM KELLOG WHERE X_PRAWA = 306 AND GRUPA = 'Rozliczenia' "
                                    "AND X_UZYTKOWNIK = :U"),
                     {CurrentUserId});
    }

    int customer = 0;
};

TEST_F(PaymentDocuments, ForeignCashSaleGoesToTheFirstDeskOfItsCurrencyAndIsSettledAndAudited)
{
    const int eur = md().currency(QStringLiteral("euro"), QStringLiteral("EUR"));
    // Desk B is inserted before desk A, so picking by id would give the wrong one; the first by
    // name is wanted.
    desk(QStringLiteral("Kasa walutowa B"), QStringLiteral("EB"), eur);
    const int first = desk(QStringLiteral("Kasa walutowa A"), QStringLiteral("EA"), eur);
    // A home currency desk whose name sorts before both euro desks. It would be chosen if the
    // currency were ignored.
    desk(QStringLiteral("Kasa A złotowa"), QStringLiteral("PA"), -1);
    const int n = receivable("1234.50", QStringLiteral("FS 7/2030"), eur);

    int transaction = 0;
    // The third argument false asks for a real number at once, where true leaves a placeholder.
    // The fifth, true, puts the amount in brackets after the item's name in the title.
    const int kp = CreateKPForReceivable(n, c(), false, transaction, true, at("2030-12-31 10:00"), money("1234.50"));
    ASSERT_GT(kp, 0);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_GT(transaction, 0) << "the drawn transaction number is handed back";

    EXPECT_EQ(column("KP", "X_KASA", kp), QString::number(first));
    EXPECT_EQ(column("KP", "X_WALUTA", kp), QString::number(eur));
    // Index, year of the document's date, symbol of the desk.
    EXPECT_EQ(column("KP", "NR", kp), QStringLiteral("1/2030/EA"));
    EXPECT_EQ(column("KP", "DATA", kp), QStringLiteral("2030-12-31 10:00:00"));
    EXPECT_EQ(column("KP", "KWOTA", kp), QStringLiteral("1234.50"));
    EXPECT_EQ(column("KP", "X_UZYTKOWNIK", kp), QString::number(CurrentUserId));
    EXPECT_EQ(column("KP", "NIEROZLICZONE", kp), QStringLiteral("false"));
    const QString title = QStringLiteral("Rozliczenie:\r\nFS 7/2030 (%1)").arg(FormatAmount2(money("1234.50")));
    // Only the end is compared, so the check does not depend on what the formatting puts between
    // the 1 and the 234.
    EXPECT_TRUE(title.endsWith(QStringLiteral("234,50)"))) << qPrintable(title);
    EXPECT_EQ(column("KP", "TYTULEM", kp), title);

    EXPECT_EQ(open("NALEZNOSC", n), QStringLiteral("0.00"));
    // The settlement row must name the item, the document by kind 7 and id, the transaction number
    // handed back, and the amount.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N AND "
                                   "TYPDOKUMENTU = 7 AND X_DOKUMENT = :KP AND TRANSAKCJA = :T AND KWOTA = 1234.50"),
                    {n, kp, transaction}),
              1);
    // The audit entry carries the same text as the KP's title, which is how it is found here.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KELLOG WHERE X_PRAWA = 306 AND OPIS = :O"), {title}), 1);
}

TEST_F(PaymentDocuments, KPOfTheLastDayOfAYearMadeInTheNextTakesThatYearsSeries)
{
    const int shop = desk(QStringLiteral("Sklep"), QStringLiteral("KS"), -1);
    // Gives the desk a series in each year: 2030 stands at 4 and 2031 at 9. A KP dated 2030-12-31
    // must get 5; counting over both years would give 10.
    test::exec(c(), QStringLiteral("INSERT INTO KP (DATA, IDX, NR, X_KASA) VALUES "
                                   "('2030-06-01 10:00', 4, '4/2030/KS', :K), ('2031-01-02 09:00', 9, '9/2031/KS', :K)"),
               {{"K", shop}});
    // Only this desk of the home currency sorts before the home desk.
    test::exec(c(), QStringLiteral("UPDATE KASA SET NAZWA = 'A sklep' WHERE ID = :K"), {shop});

    int transaction = 0;
    const int kp =
        CreateKPForReceivable(receivable("10.00"), c(), false, transaction, false, at("2030-12-31 23:00"), money("10.00"));
    ASSERT_GT(kp, 0);
    EXPECT_EQ(column("KP", "IDX", kp), QStringLiteral("5"));
    EXPECT_EQ(column("KP", "NR", kp), QStringLiteral("5/2030/KS"));
    // The date passed in is kept to the minute, and it is this date that picks the series.
    EXPECT_EQ(column("KP", "DATA", kp), QStringLiteral("2030-12-31 23:00:00"));
}

TEST_F(PaymentDocuments, SeveralReceivablesInOneKPSettleWhatIsOpenUnderOneTransaction)
{
    const int first = receivable("100.00", QStringLiteral("FS 1/2030"));
    const int second = receivable("25.00", QStringLiteral("FS 2/2030"));

    int transaction = 0;
    // The third argument true leaves the KP with a placeholder number, for a window that will
    // number it at its first save.
    const int kp = CreateKPForReceivable(first, c(), true, transaction, false, at("2030-12-31 10:00"), money("60.00"));
    ASSERT_GT(kp, 0);
    EXPECT_EQ(open("NALEZNOSC", first), QStringLiteral("40.00")) << "100 against a KP of 60 leaves 40";
    EXPECT_EQ(column("KP", "NR", kp), QStringLiteral("- Nowy dokument"));
    EXPECT_EQ(column("KP", "IDX", kp), QStringLiteral("0")) << "a placeholder takes no index of the series";
    TNumberingRequest atSave;  // what its window asks for at the first save
    atSave.NumberingTable = QStringLiteral("KP");
    atSave.CashDeskId = column("KP", "X_KASA", kp).toInt();
    atSave.Date = at("2030-12-31 10:00");
    // The placeholder has index 0, so the first real number of the series is still 1.
    EXPECT_EQ(NextDocumentNumber(c(), atSave).Idx, 1) << "no gap is left in the series";

    // The caller raises the amount from 60 to 85 before adding an item; the settle call itself
    // does not touch it.
    test::exec(c(), QStringLiteral("UPDATE KP SET KWOTA = KWOTA + 25 WHERE ID = :K"), {kp});
    // Passing on the transaction number from the first call ties both settlements together. The
    // KP's own id is returned on success.
    EXPECT_EQ(SettleReceivableWithKP(kp, second, c(), transaction, true, money("25.00")), kp);
    EXPECT_EQ(open("NALEZNOSC", second), QStringLiteral("0.00"));
    // The first line has no amount and the second has one, because the flag was false in the first
    // call and true in the second.
    EXPECT_EQ(column("KP", "TYTULEM", kp), QStringLiteral("Rozliczenie:\r\nFS 1/2030\r\nFS 2/2030 (25,00)"));
    EXPECT_EQ(column("KP", "KWOTA", kp), QStringLiteral("85.00")) << "settling does not change the KP's amount";
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT TRANSAKCJA) FROM ROZLICZENIENALEZNOSCI "
                                   "WHERE X_NALEZNOSC IN (:A, :B)"),
                    {first, second}),
              1);
    // Together with the check above: two rows, one number, and it is the number the caller holds.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE TRANSAKCJA = :T"), {transaction}), 2);
    EXPECT_EQ(auditEntries(), 2);

    // A receivable settled already writes no settlement and is no error.
    EXPECT_EQ(SettleReceivableWithKP(kp, second, c(), transaction, false, money("5.00")), kp);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE TRANSAKCJA = :T"), {transaction}), 2);
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(PaymentDocuments, KWNumbersOfTwoDesksDifferAndBankDocumentsFollowTheCurrency)
{
    // Two currencies with one desk each, but a bank only for the euro, so the cash and bank rules
    // can be compared below.
    const int usd = md().currency(QStringLiteral("dolar"), QStringLiteral("USD"));
    const int eur = md().currency(QStringLiteral("euro"), QStringLiteral("EUR"));
    desk(QStringLiteral("Kasa USD"), QStringLiteral("KU"), usd);
    desk(QStringLiteral("Kasa EUR"), QStringLiteral("KE"), eur);
    const int bank = test::insertId(c(), QStringLiteral("INSERT INTO BANK (NAZWA, X_WALUTA) VALUES ('Bank EUR', :W)"), {eur});

    int t = 0;
    const int kwUsd = CreateKWForPayable(payable("10.00", QStringLiteral("FZ 1"), usd), c(), false, t, false, money("10.00"));
    // Zero makes the next call draw a transaction number of its own. Without the reset the second
    // KW would carry on the first one's.
    t = 0;
    const int kwEur = CreateKWForPayable(payable("10.00", QStringLiteral("FZ 2"), eur), c(), false, t, false, money("10.00"));
    ASSERT_GT(kwUsd, 0);
    ASSERT_GT(kwEur, 0);
    // KW, BW and BP take no date argument, so their numbers carry the current year. It is read
    // from the server's clock, not written into the test.
    const QString year = test::text(c(), QStringLiteral("EXTRACT(YEAR FROM LOCALTIMESTAMP)::integer"));
    // Both start at 1 because each desk has its own series; the symbol keeps the two numbers
    // apart.
    EXPECT_EQ(column("KW", "NR", kwUsd), QStringLiteral("1/%1/KU").arg(year));
    EXPECT_EQ(column("KW", "NR", kwEur), QStringLiteral("1/%1/KE").arg(year));

    t = 0;
    const int bwEur = CreateBWForPayable(payable("5.00", QStringLiteral("FZ 3"), eur), c(), false, t, false, money("5.00"));
    t = 0;
    const int bpUsd = CreateBPForReceivable(receivable("5.00", QStringLiteral("FS 4"), usd), c(), false, t, false,
                                            money("5.00"));
    ASSERT_GT(bwEur, 0);
    ASSERT_GT(bpUsd, 0);
    EXPECT_EQ(column("BW", "X_BANK", bwEur), QString::number(bank));
    // A missing bank is left empty and the document is still made, unlike cash, which is refused
    // without a desk of its currency.
    EXPECT_EQ(column("BP", "X_BANK", bpUsd), QStringLiteral("NULL")) << "no bank of the currency";
    // The number of a bank document ends with the year, since there is no desk to give a symbol.
    EXPECT_EQ(column("BP", "NR", bpUsd), QStringLiteral("1/%1").arg(year));
    EXPECT_EQ(column("BP", "X_WALUTA", bpUsd), QString::number(usd));
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(PaymentDocuments, EachKindSettlesItsItemAndOnlyReceiptsAreAudited)
{
    // One row for each of the four payment documents. The name doubles as the table name in the
    // update below, and kind selects the pair of calls to try.
    struct Case {
        const char* name;
        bool receipt;
        int kind;
        bool audited;
    };
    for (const Case& k : {Case{"KP", true, 7, true}, Case{"BP", true, 1, true}, Case{"KW", false, 8, false},
                          Case{"BW", false, 2, false}}) {
        SCOPED_TRACE(k.name);
        const int item = k.receipt ? receivable("50.00") : payable("50.00");
        // The passes share one transaction and one user, so entries from earlier passes are still
        // there and must be subtracted.
        const int before = auditEntries();
        int t = 0;
        int id = 0;
        // The calls differ in name and side; only the KP takes a date of its own.
        switch (k.kind) {
        case 7: id = CreateKPForReceivable(item, c(), true, t, false, at("2030-12-31 10:00"), money("20.00")); break;
        case 1: id = CreateBPForReceivable(item, c(), true, t, false, money("20.00")); break;
        case 8: id = CreateKWForPayable(item, c(), true, t, false, money("20.00")); break;
        case 2: id = CreateBWForPayable(item, c(), true, t, false, money("20.00")); break;
        }
        ASSERT_GT(id, 0);
        // 50 - 20 = 30, on either side.
        EXPECT_EQ(open(k.receipt ? "NALEZNOSC" : "ZOBOWIAZANIE", item), QStringLiteral("30.00"));
        EXPECT_EQ(auditEntries() - before, k.audited ? 1 : 0);

        // One more item on the same document, whose amount the caller raises.
        const int more = k.receipt ? receivable("8.00") : payable("8.00");
        // Room for the second item: the amount goes from 20 to 28.
        test::exec(c(), QStringLiteral("UPDATE %1 SET KWOTA = KWOTA + 8 WHERE ID = :I").arg(QLatin1String(k.name)), {id});
        int settled = 0;
        // The same t is passed again, so the second settlement joins the first one's transaction.
        switch (k.kind) {
        case 7: settled = SettleReceivableWithKP(id, more, c(), t, false, money("8.00")); break;
        case 1: settled = SettleReceivableWithBP(id, more, c(), t, false, money("8.00")); break;
        case 8: settled = SettlePayableWithKW(id, more, c(), t, false, money("8.00")); break;
        case 2: settled = SettlePayableWithBW(id, more, c(), t, false, money("8.00")); break;
        }
        EXPECT_EQ(settled, id);
        EXPECT_EQ(open(k.receipt ? "NALEZNOSC" : "ZOBOWIAZANIE", more), QStringLiteral("0.00"));
        // A receipt has now settled two items and left an entry for each. The two outgoing kinds
        // leave none, which keeps the difference at 0.
        EXPECT_EQ(auditEntries() - before, k.audited ? 2 : 0);
    }
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(PaymentDocuments, AMissingItemOrDocumentWritesNothing)
{
    // Adds up the rows of the four document tables, the receivable settlements and the audit log,
    // so one number shows whether something was written.
    const auto documents = [&] {
        return count(QStringLiteral("SELECT (SELECT count(*) FROM KP) + (SELECT count(*) FROM BP) + "
                                    "(SELECT count(*) FROM KW) + (SELECT count(*) FROM BW) + "
                                    "(SELECT count(*) FROM ROZLICZENIENALEZNOSCI) + (SELECT count(*) FROM KELLOG)"));
    };
    const int before = documents();
    // Stands for an id that does not exist; it still fits a 32-bit int.
    const int none = 2000000000;
    int t = 0;
    // The create functions report failure as -1, the settle functions further down as 0.
    EXPECT_EQ(CreateKPForReceivable(none, c(), false, t, false, at("2030-12-31 10:00"), money("1.00")), -1);
    EXPECT_EQ(CreateBPForReceivable(none, c(), false, t, false, money("1.00")), -1);
    EXPECT_EQ(CreateKWForPayable(none, c(), false, t, false, money("1.00")), -1);
    EXPECT_EQ(CreateBWForPayable(none, c(), false, t, false, money("1.00")), -1);
    EXPECT_EQ(t, 0) << "no transaction number is drawn for nothing";
    // The other way round: the receivable exists and the KP does not. The new receivable does not
    // disturb the count, as its table is not in the sum.
    EXPECT_EQ(SettleReceivableWithKP(none, receivable("1.00"), c(), 1, false, money("1.00")), 0);
    const int kp = test::insertId(c(), QStringLiteral("INSERT INTO KP (DATA, NR, KWOTA) VALUES ('2030-01-01', '1', 1)"));
    EXPECT_EQ(SettleReceivableWithKP(kp, none, c(), 1, false, money("1.00")), 0);
    // The title is untouched, so no line was added for an item that was not there.
    EXPECT_EQ(column("KP", "TYTULEM", kp), QStringLiteral("NULL"));
    EXPECT_EQ(documents(), before + 1) << "only the test's own KP";
    EXPECT_EQ(recorder().count(), 0u);
}

// Deleting a payment document deletes the settlements of its transactions;
// settling without a transaction number must not tie unrelated documents
// together under one.
TEST_F(PaymentDocuments, SettlingWithoutATransactionNumberKeepsDocumentsApart)
{
    const int first = receivable("10.00");
    const int second = receivable("10.00");
    // Inserts the KP directly, without a create function, so it starts with no settlement and no
    // transaction number.
    const auto kp = [&] {
        return test::insertId(c(), QStringLiteral("INSERT INTO KP (DATA, NR, KWOTA, X_FIRMA) VALUES ('2030-01-01', '1', 10, :F)"),
                              {customer});
    };
    const int kp1 = kp();
    const int kp2 = kp();
    // The 0 says that the caller has no number; one must then be found inside the call.
    ASSERT_EQ(SettleReceivableWithKP(kp1, first, c(), 0, false, money("10.00")), kp1);
    ASSERT_EQ(SettleReceivableWithKP(kp2, second, c(), 0, false, money("10.00")), kp2);
    // Neither settlement may be stored with 0 or null as its number, since that value would be
    // common to both.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC IN (:A, :B) "
                                   "AND COALESCE(TRANSAKCJA, 0) = 0"),
                    {first, second}),
              0);

    // Deleting the first KP reopens its own receivable to 10.00. Had both settlements shared a
    // number, the second receivable would be reopened too.
    test::exec(c(), QStringLiteral("DELETE FROM KP WHERE ID = :K"), {kp1});
    EXPECT_EQ(open("NALEZNOSC", first), QStringLiteral("10.00"));
    EXPECT_EQ(open("NALEZNOSC", second), QStringLiteral("0.00")) << "the other KP's settlement stays";
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {second}), 1);
}

// A statement failing half way (here the settlement, after the KP has been
// inserted and numbered) undoes the routine alone: one error, no KP, no
// settlement, no audit entry, and the caller's own work goes on.
TEST_F(PaymentDocuments, AFailureHalfWayUndoesTheRoutineAndKeepsTheCallersTransaction)
{
    // Raises only when KWOTA of a marked row changes, so setting the mark passes and the
    // settlement fails. RETURN NEW is needed: a BEFORE row trigger that returns null makes
    // PostgreSQL skip the update.
    test::exec(c(), QStringLiteral("CREATE FUNCTION kel_test_blokada() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "IF NEW.UWAGI = 'blokada' AND NEW.KWOTA IS DISTINCT FROM OLD.KWOTA THEN "
                                   "RAISE EXCEPTION 'należność zablokowana'; END IF; RETURN NEW; END $$"));
    test::exec(c(), QStringLiteral("CREATE TRIGGER BLOKADA BEFORE UPDATE ON NALEZNOSC FOR EACH ROW "
                                   "EXECUTE FUNCTION kel_test_blokada()"));
    // An unmarked receivable, used after the failure to show that earlier work in the transaction
    // survived.
    const int mine = receivable("10.00", QStringLiteral("moja"));
    const int blocked = receivable("10.00");
    test::exec(c(), QStringLiteral("UPDATE NALEZNOSC SET UWAGI = 'blokada' WHERE ID = :N"), {blocked});
    const int kpsBefore = count(QStringLiteral("SELECT count(*) FROM KP"));

    int t = 0;
    EXPECT_EQ(CreateKPForReceivable(blocked, c(), false, t, false, at("2030-12-31 10:00"), money("10.00")), -1);
    // An assertion that stops the case, because the next line reads the last message and needs one
    // to be there.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("należność zablokowana")));
    // The caller's variable stays 0, so a later call starts afresh and does not reuse a number
    // from undone work.
    EXPECT_EQ(t, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KP")), kpsBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {blocked}), 0);
    EXPECT_EQ(auditEntries(), 0);
    // Looks at this backend's own advisory locks. One left behind would keep other workstations
    // from numbering until the caller's transaction ended.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND pid = pg_backend_pid()")),
              0)
        << "the numbering lock went with the routine";

    // The caller goes on in the same transaction.
    EXPECT_EQ(column("NALEZNOSC", "DOKUMENT", mine), QStringLiteral("moja"));
    const int kp = CreateKPForReceivable(mine, c(), false, t, false, at("2030-12-31 10:00"), money("10.00"));
    EXPECT_GT(kp, 0);
    EXPECT_EQ(column("KP", "IDX", kp), QStringLiteral("1")) << "the failed KP used no number";

    // Starts the count again, so the single error expected below belongs to the settlement alone.
    recorder().clear();
    const int another = receivable("3.00");
    test::exec(c(), QStringLiteral("UPDATE NALEZNOSC SET UWAGI = 'blokada' WHERE ID = :N"), {another});
    test::exec(c(), QStringLiteral("UPDATE KP SET KWOTA = KWOTA + 3 WHERE ID = :K"), {kp});
    // The same failure through the settle function, on a KP that already exists; here it is
    // reported as 0.
    EXPECT_EQ(SettleReceivableWithKP(kp, another, c(), t, false, money("3.00")), 0);
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_EQ(column("KP", "TYTULEM", kp), QStringLiteral("Rozliczenie:\r\nmoja")) << "the title line is undone too";
}

// A cash document that cannot be right is refused before anything is
// written: foreign cash with no desk of its currency, and an amount that
// settles nothing.
TEST_F(PaymentDocuments, ForeignCashWithoutItsDeskAndAmountsOfZeroOrLessAreRefused)
{
    // Only the currency is created. That no desk uses it is the condition the first two cases rest
    // on.
    const int eur = md().currency(QStringLiteral("euro"), QStringLiteral("EUR"));
    struct Case {
        const char* what;
        bool receipt;  // KP for a receivable, else KW for a payable
        int currency;
        const char* amount;
        const char* message;
    };
    // The messages are compared by their beginning. The first two must name the currency and the
    // right document; the others must be refused for amounts of zero and below in the home
    // currency.
    const Case cases[] = {
        {"KP in euro, no euro desk", true, eur, "10.00", "Brak kasy w walucie euro. Dokument KP nie może"},
        {"KW in euro, no euro desk", false, eur, "10.00", "Brak kasy w walucie euro. Dokument KW nie może"},
        {"KP of 0", true, -1, "0.00", "Kwota dokumentu KP musi być większa od zera."},
        {"KP below 0", true, -1, "-5.00", "Kwota dokumentu KP musi być większa od zera."},
        {"KW of 0", false, -1, "0", "Kwota dokumentu KW musi być większa od zera."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Each pass expects exactly one message, so those of the pass before are dropped.
        recorder().clear();
        const char* table = k.receipt ? "KP" : "KW";
        const int before = count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
        const int item = k.receipt ? receivable("10.00", QStringLiteral("FS 9/2030"), k.currency)
                                   : payable("10.00", QStringLiteral("FZ 9/2030"), k.currency);
        int t = 0;
        const int made = k.receipt
                             ? CreateKPForReceivable(item, c(), false, t, false, at("2030-12-31 10:00"), money(k.amount))
                             : CreateKWForPayable(item, c(), false, t, false, money(k.amount));
        EXPECT_EQ(made, -1);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_TRUE(recorder().last().text().startsWith(QString::fromUtf8(k.message))) << qPrintable(recorder().last().text());
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))), before);
        // A refusal must leave the item wholly open and, as checked next, draw no transaction
        // number.
        EXPECT_EQ(open(k.receipt ? "NALEZNOSC" : "ZOBOWIAZANIE", item), QStringLiteral("10.00"));
        EXPECT_EQ(t, 0);
    }
    // With a desk of its own the same euro KP is made.
    desk(QStringLiteral("Kasa walutowa"), QStringLiteral("EU"), eur);
    int t = 0;
    // Apart from the new desk the call is the same as in the first case, so the missing desk was
    // the reason for the refusal.
    EXPECT_GT(CreateKPForReceivable(receivable("10.00", QStringLiteral("FS 9/2030"), eur), c(), false, t, false,
                                    at("2030-12-31 10:00"), money("10.00")),
              0);
}

// One KP for many items: past the column's 1000 characters the title ends
// with "…" instead of failing the settlement of the next item.
TEST_F(PaymentDocuments, AKPSettlingManyItemsCutsItsTitleWithAnEllipsisAtTheColumnsLength)
{
    int t = 0;
    // The first title is 30 characters long: 12 for the heading, then a line break of 2, 9 for the
    // name and 7 for the amount.
    const int kp = CreateKPForReceivable(receivable("1.00", QStringLiteral("FS 1/2030")), c(), false, t, true,
                                         at("2030-12-31 10:00"), money("1.00"));
    ASSERT_GT(kp, 0);
    QList<int> items;
    // Adds 69 items whose numbers are padded to three digits, so each needs 31 characters with its
    // line break. Uncut, the title would reach 30 + 69 x 31 = 2169.
    for (int i = 2; i <= 70; ++i)
        items << receivable("1.00", QStringLiteral("FS %1/2030 sklep Łódź").arg(i, 3, 10, QLatin1Char('0')));
    // Raises the KP once for all 69 items, from 1 to 70.
    test::exec(c(), QStringLiteral("UPDATE KP SET KWOTA = KWOTA + :N WHERE ID = :K"), {int(items.size()), kp});
    // The 32nd of these would take the title from 991 to 1022 characters, so the calls after it
    // work on a title that is already full.
    for (int item : items)
        ASSERT_EQ(SettleReceivableWithKP(kp, item, c(), t, true, money("1.00")), kp) << recorder().count();
    EXPECT_EQ(recorder().count(), 0u);
    const QString title = column("KP", "TYTULEM", kp);
    // The ellipsis counts towards the limit: 999 characters of text and the one that ends it.
    EXPECT_EQ(title.size(), 1000);
    EXPECT_TRUE(title.endsWith(QChar(0x2026)));
    EXPECT_TRUE(title.startsWith(QStringLiteral("Rozliczenie:\r\nFS 1/2030 (1,00)\r\nFS 002/2030 sklep Łódź (1,00)")));
    // Cutting the title must not cut the settling; items whose lines no longer fit are closed like
    // the first ones.
    for (int item : items)
        EXPECT_EQ(open("NALEZNOSC", item), QStringLiteral("0.00")) << "every item is settled, named or not";
}

// The audit entry of a KP made inside the caller's transaction fails (the
// log refuses the row): the KP goes with it, the receivable stays open, one
// error is shown and the caller's transaction goes on.
TEST_F(PaymentDocuments, AFailedAuditEntryUndoesTheKPWithOneErrorAndKeepsTheCallersTransaction)
{
    // Refuses whatever row is inserted into the log, so the failure comes from the audit entry and
    // not from the KP or its settlement.
    test::exec(c(), QStringLiteral("CREATE FUNCTION kel_test_bez_logu() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                   "RAISE EXCEPTION 'dziennik niedostępny'; END $$"));
    test::exec(c(), QStringLiteral("CREATE TRIGGER BEZ_LOGU BEFORE INSERT ON KELLOG FOR EACH ROW "
                                   "EXECUTE FUNCTION kel_test_bez_logu()"));
    const int n = receivable("40.00");
    const int kpsBefore = count(QStringLiteral("SELECT count(*) FROM KP"));
    // The case is about a call made inside a transaction that is already open, so that is made
    // sure of first.
    ASSERT_TRUE(c().inTransaction());

    int t = 0;
    EXPECT_EQ(CreateKPForReceivable(n, c(), false, t, false, at("2030-12-31 10:00"), money("40.00")), -1);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("dziennik niedostępny")));
    EXPECT_EQ(t, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KP")), kpsBefore);
    EXPECT_EQ(open("NALEZNOSC", n), QStringLiteral("40.00"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {n}), 0);

    // The caller's transaction is still usable: its next statements run.
    ASSERT_TRUE(c().inTransaction());
    // In the failed state PostgreSQL would answer each further statement with an error until a
    // rollback, so the exact state is checked and not just that a transaction is open.
    EXPECT_EQ(c().transactionStatus(), kel::db::Connection::TxStatus::InTransaction);
    // With the obstacle gone the same call for the same receivable succeeds, which shows that
    // nothing of the first attempt stands in its way.
    test::exec(c(), QStringLiteral("DROP TRIGGER BEZ_LOGU ON KELLOG"));
    EXPECT_GT(CreateKPForReceivable(n, c(), false, t, false, at("2030-12-31 10:00"), money("40.00")), 0);
    EXPECT_EQ(open("NALEZNOSC", n), QStringLiteral("0.00"));
}

} // namespace

namespace {

// Two workstations taking cash in at one desk at the same moment: the second
// waits for the first to commit and takes the next number. What they write
// is committed, so the case works in a year and a desk of its own.
TEST(PaymentDocumentsTwoWorkstations, CashReceiptsOfOneDeskGetConsecutiveNumbers)
{
    // The case needs several real connections to a server, as a lock between two sessions cannot
    // be shown on one.
    ASSERT_TRUE(test::haveCluster()) << "no test cluster";
    test::dataModule();
    recorder().clear();
    // The audit insert goes through the data module's shared query, which
    // belongs to the main thread.
    AuditLogActive = false;
    // This connection opens no transaction, so its rows are committed at once and both
    // workstations can see them. It also watches for the lock and cleans up at the end.
    auto seed = test::openCompany();
    seed->exec(QStringLiteral("UPDATE MIRT SET DOCNR = 1"));
    const int firm = test::MasterData(*seed).customer();
    // The leading 0 sorts the desk before names that start with a letter, so it is the first of
    // the home currency and both receipts go to it.
    const int desk = test::insertId(*seed, QStringLiteral("INSERT INTO KASA (NAZWA, SYMBOL, X_WALUTA) "
                                                          "VALUES ('0 kasa dwóch stanowisk', 'K2', -1)"));
    const auto receivable = [&] {
        return test::insertId(*seed, QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA, X_FIRMA) "
                                                    "VALUES ('2045-03-01', 'FS', 10, 10, :F)"),
                              {firm});
    };
    const int forA = receivable();
    const int forB = receivable();
    const QDateTime date(QDate(2045, 3, 1), QTime(10, 0));

    auto a = test::openCompany();
    // A's transaction stays open after its KP is made, which keeps the numbering of this series
    // locked until the COMMIT below.
    a->exec(QStringLiteral("BEGIN"));
    // Not zero, and different from B's 2, so the two receipts do not share a transaction number.
    int ta = 1;
    const int kpA = CreateKPForReceivable(forA, *a, false, ta, false, date, Decimal(10));
    ASSERT_GT(kpA, 0);

    // Written by B's thread and read by this one, hence atomic.
    std::atomic<int> pidB{0};
    // The async policy forces a thread of its own. Deferred, the work would start only at get(),
    // after A's commit, and there would be no wait to see. B's connection is opened and used
    // inside the thread.
    auto b = std::async(std::launch::async, [&] {
        auto c = test::openCompany();
        c->exec(QStringLiteral("BEGIN"));
        // Stored before the call that blocks; afterwards it would be too late to watch for the
        // wait.
        pidB = c->backendPid();
        int tb = 2;
        const int kp = CreateKPForReceivable(forB, *c, false, tb, false, date, Decimal(10));
        c->exec(QStringLiteral("COMMIT"));
        return kp;
    });
    // Not an assertion that leaves the case: leaving here would destroy the future first, which
    // waits for B, while A's connection still held the lock B needs.
    EXPECT_TRUE(test::waitsOnLock(*seed, pidB)) << "B must wait for A's transaction";
    // Releases the series. B then sees A's KP with index 1 and takes 2.
    a->exec(QStringLiteral("COMMIT"));
    // Waits until B has committed, so the queries below see both receipts.
    const int kpB = b.get();
    ASSERT_GT(kpB, 0);

    EXPECT_EQ(test::text(*seed, QStringLiteral("SELECT string_agg(NR, ',' ORDER BY IDX) FROM KP WHERE X_KASA = :K"), {desk}),
              QStringLiteral("1/2045/K2,2/2045/K2"));
    // B must hold the second number; the list above shows the numbers but not whose they are.
    EXPECT_EQ(test::value(*seed, QStringLiteral("SELECT IDX FROM KP WHERE ID = :I"), {kpB}).toInt(), 2);
    EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? qPrintable(recorder().last().text()) : "");

    // What was committed has to be removed by hand. The receipts go first, since they refer to the
    // desk and settle the receivables.
    test::exec(*seed, QStringLiteral("DELETE FROM KP WHERE X_KASA = :K"), {desk});
    test::exec(*seed, QStringLiteral("DELETE FROM NALEZNOSC WHERE ID IN (:A, :B)"), {forA, forB});
    test::exec(*seed, QStringLiteral("DELETE FROM KASA WHERE ID = :K"), {desk});
    // This change was committed too, so it is set back for the cases that follow.
    seed->exec(QStringLiteral("UPDATE MIRT SET DOCNR = 0"));
}

// A workstation that keeps the series locked too long: the second one is
// told so, writes nothing and can go on in its transaction.
TEST(PaymentDocumentsTwoWorkstations, AWaitThatRunsOutIsReportedAndWritesNothing)
{
    ASSERT_TRUE(test::haveCluster()) << "no test cluster";
    test::dataModule();
    recorder().clear();
    // Shortens the wait for the numbering lock so the case soon runs into the limit; it is set to
    // 30 at the end.
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 1);
    auto a = test::openCompany();
    a->exec(QStringLiteral("BEGIN"));
    // Takes the lock without making a document. Kind 7 and the year 2046 are those of the KP that
    // B tries to make below.
    LockDocumentNumbering(*a, {{7, 0, 2046}});

    auto b = test::openCompany();
    b->exec(QStringLiteral("BEGIN"));
    // Inserted in B's open transaction. It must still be there, wholly open, after the refused
    // call.
    const int n = test::insertId(*b, QStringLiteral("INSERT INTO NALEZNOSC (DATA, DOKUMENT, NALEZNOSC, KWOTA) "
                                                    "VALUES ('2046-01-01', 'FS', 10, 10)"));
    int t = 5;
    // The date puts the KP into the locked series; with another year the call would have nothing
    // to wait for.
    EXPECT_EQ(CreateKPForReceivable(n, *b, false, t, false, QDateTime(QDate(2046, 1, 2), QTime(8, 0)), Decimal(10)), -1);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Numer dokumentu nadaje w tej chwili inne stanowisko")));
    // Asked on B's own connection, so the answer also shows that its transaction can still run
    // statements.
    EXPECT_EQ(test::value(*b, QStringLiteral("SELECT count(*) FROM KP WHERE EXTRACT(YEAR FROM DATA) = 2046")).toInt(), 0);
    EXPECT_EQ(test::text(*b, QStringLiteral("SELECT KWOTA FROM NALEZNOSC WHERE ID = :I"), {n}), QStringLiteral("10.00"));
    // Neither side committed, so the rollbacks leave no rows to clean up, and A's also gives up
    // the lock.
    b->exec(QStringLiteral("ROLLBACK"));
    a->exec(QStringLiteral("ROLLBACK"));
    WriteSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30);
}

} // namespace
