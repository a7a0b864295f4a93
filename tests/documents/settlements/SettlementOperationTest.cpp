// Settling operations against the server: compensations, the payment
// document for the rests on the same transaction, what saving or closing
// that document leaves, and the operations that must write nothing.
#include "documents/settlements/SettlementOperation.h"

#include "core/MirtDMRoutines.h"
#include "core/MirtUtils.h"
#include "documents/settlements/SettlementQueries.h"
#include "platform/db/Connection.h"
#include "tests/documents/settlements/SettlementFixture.h"

#include <atomic>
#include <future>
#include <thread>

using namespace kel::test;
using kel::Decimal;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Each test here builds a situation in the database, lets model() read the customer's open items
// and tick some of them, hands that model to run() and then compares what the server holds. The
// model keeps the amounts as they were when it was loaded, so a test that changes the items and
// wants to settle them again has to build a new one. transactions() and settled() read the
// settlement rows through the test's own connection c.
class SettlementOperation : public SettlementTest {
protected:
    // The window's rows of the customer with the given items ticked.
    TSettlementModel model(TSettlementSide side, const QList<int>& ticked)
    {
        // Load comes before Show because the ids in ticked refer to rows that Load brings in.
        TSettlementModel m(side);
        m.Load(LoadSettlementRows(*c, side, customer));
        m.Show(ticked);
        return m;
    }
    // Takes the model by reference and builds a new operation for each call. amountsInTitle
    // decides whether the document title carries an amount behind each entry: "M1 (300,00)" with
    // it, only "P1" without.
    TSettlementOutcome run(TSettlementModel& m, TSettlementAction action, bool amountsInTitle = true)
    {
        TSettlementOperation op(m, nullptr);
        op.AmountsInTitle = amountsInTitle;
        return op.Run(action);
    }
    // Counts the different TRANSAKCJA values on the settlement rows of this customer's
    // receivables. The join limits the count to the customer, and rows that belong to payables are
    // not looked at. A result of 1 says that the receivable rows of the operation share one
    // number.
    int transactions()
    {
        return count(QStringLiteral("SELECT count(DISTINCT TRANSAKCJA) FROM ROZLICZENIENALEZNOSCI R JOIN NALEZNOSC N "
                                    "ON N.ID = R.X_NALEZNOSC WHERE N.X_FIRMA = :F"),
                     {customer});
    }
    // Joins the amounts of one item's settlement rows of one document kind in ID order, so a
    // single comparison covers how many rows there are, their amounts and their sequence.
    // "300.00,200.00" means two rows, the 300 written first. Table and column go in through arg()
    // because SQL cannot bind identifiers; the item and the kind are bound. With no matching row
    // string_agg gives NULL.
    QString settled(const char* table, const char* column, int item, int document_kind)
    {
        return text(*c, QStringLiteral("SELECT string_agg(KWOTA::text, ',' ORDER BY ID) FROM %1 WHERE %2 = :I "
                                       "AND TYPDOKUMENTU = :K")
                            .arg(QLatin1String(table), QLatin1String(column)),
                    {item, document_kind});
    }
};

// In numbers: 500 - 300 - 400 = -200, so P1 cannot cover both receivables. R1 is due later than R2
// and is served first: P1 gives 300 to R1 and its last 200 to R2, which leaves 200 of R2 for the
// KP.
TEST_F(SettlementOperation, TheWorkedExampleCompensatesAndPaysTheRestOfR2OnAKP)
{
    const int p1 = payable({.amount = "500.00", .document = "P1", .due = "2031-03-10"});
    const int r1 = receivable({.amount = "300.00", .document = "R1", .due = "2031-03-20"});
    const int r2 = receivable({.amount = "400.00", .document = "R2", .due = "2031-03-01"});
    TSettlementModel m = model(TSettlementSide::Payables, {p1, r1, r2});
    ASSERT_EQ(m.SettlementSum(), money("-200.00"));

    // The opener and the answer must be in place before run(), because the question and the
    // document window both come up while the operation runs. true stands for a user who saves the
    // document, false for one who closes it unsaved.
    SettlingOpener opener(true);
    recorder().answer(ModalResult::Yes);  // the rest on a KP
    const TSettlementOutcome out = run(m, TSettlementAction::Compensate);
    // last() is asked for only when a dialog was recorded. On a failure the text of that dialog is
    // printed, which usually names the reason.
    ASSERT_EQ(out.Kind, TSettlementOutcome::DocumentOpened) << (recorder().count() ? qPrintable(recorder().last().text()) : "");
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy rozliczyć pozostałą kwotę wystawiając dokument KP?"));

    ASSERT_EQ(opener.requests.size(), 1u);
    const SettlingOpener::Request& r = opener.requests[0];
    // 7 is the window type of a KP and also the document kind on its settlement rows, as the
    // settled() call for R2 below uses it.
    EXPECT_EQ(r.WindowType, 7);
    EXPECT_EQ(r.DocumentId, out.DocumentId);
    // The document already has its id when its window opens, but it sits in a transaction that is
    // still open. The window receives that connection together with the transaction, so saving or
    // closing the document decides about the compensation too.
    EXPECT_TRUE(r.NewDocument);
    EXPECT_TRUE(r.Modal);
    EXPECT_TRUE(r.OwnsConnection);
    EXPECT_TRUE(r.InTransaction);
    EXPECT_EQ(r.Params, QVariantList{true});
    EXPECT_EQ(r.Amount, QStringLiteral("200.00"));
    // Only R2 is named: R1 went entirely into the compensation and has no rest to pay.
    EXPECT_EQ(r.Title, QStringLiteral("Rozliczenie należności za: R2"));
    ASSERT_TRUE(opener.committed);

    // P1: 500 - 300 - 200. R1: 300 - 300. R2: 400 - 200 by compensation - 200 on the KP.
    EXPECT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("0.00"));
    EXPECT_EQ(open("NALEZNOSC", r1), QStringLiteral("0.00"));
    EXPECT_EQ(open("NALEZNOSC", r2), QStringLiteral("0.00"));
    // Kind 0 selects the compensation rows, kind 7 the rows written for the KP.
    EXPECT_EQ(settled("ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE", p1, 0), QStringLiteral("300.00,200.00"));
    EXPECT_EQ(settled("ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", r2, 7), QStringLiteral("200.00"));
    EXPECT_EQ(transactions(), 1) << "one operation, one TRANSAKCJA";
    // The three rows are R1 with 300 compensated, R2 with 200 compensated and R2 with 200 from the
    // KP.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM ROZLICZENIENALEZNOSCI WHERE TRANSAKCJA = :T"),
                    {out.TransactionId}),
              3);
}

// One combination of window and way of paying. name becomes the end of the test's name, windowType
// is what the opener must be asked for, and table is where the payment document is looked up by
// its id; the last two have to describe the same kind of document.
struct PaymentCase {
    const char* name;
    TSettlementSide side;
    TSettlementAction action;
    int windowType;
    const char* table;
};

// Adds the parameter in a class of its own, so the TEST_F cases keep using the plain fixture
// without one.
class SettlementPayment : public SettlementOperation, public ::testing::WithParamInterface<PaymentCase> {};

// Two main items of 500 and 300 and a counter item of 200: the counter
// item is compensated with the first, the rests (300 + 300) are paid on one
// document.
TEST_P(SettlementPayment, OneDocumentOfTheRestsSavedCommitsAllClosedLeavesEverythingAsBefore)
{
    const PaymentCase& pc = GetParam();
    const bool payables = pc.side == TSettlementSide::Payables;
    // main and counter swap the two item factories by side, so one set of amounts serves both
    // windows. For Payables M1 and M2 are payables and K1 is a receivable; for Receivables it is
    // the other way round.
    const auto main = [&](const Item& i) { return payables ? payable(i) : receivable(i); };
    const auto counter = [&](const Item& i) { return payables ? receivable(i) : payable(i); };
    // The due dates decide which item takes the compensation. M1 is due after M2 and comes first,
    // so 500 - 200 = 300 is left of it. With the two dates swapped the rests would be 100 and 500,
    // still 600 together but with another title.
    const int m1 = main({.amount = "500.00", .document = "M1", .due = "2031-03-10"});
    const int m2 = main({.amount = "300.00", .document = "M2", .due = "2031-03-05"});
    const int k1 = counter({.amount = "200.00", .document = "K1", .due = "2031-03-20"});
    const char* mainTable = payables ? "ZOBOWIAZANIE" : "NALEZNOSC";
    const char* counterTable = payables ? "NALEZNOSC" : "ZOBOWIAZANIE";

    // The unsaved round has to come first. It must leave the three items as open as they were, and
    // the saved round ticks the same items again; after a saved round nothing would be left to
    // settle.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "closed unsaved");
        TSettlementModel m = model(pc.side, {m1, m2, k1});
        ASSERT_EQ(m.SettlementSum(), money("600.00"));
        SettlingOpener opener(save);
        const TSettlementOutcome out = run(m, pc.action);
        ASSERT_EQ(out.Kind, TSettlementOutcome::DocumentOpened)
            << (recorder().count() ? qPrintable(recorder().last().text()) : "");
        // Cash and Transfer already say how the rest is to be paid, so no question comes up,
        // unlike Compensate with a rest.
        EXPECT_EQ(recorder().count(), 0u);
        ASSERT_EQ(opener.requests.size(), 1u);
        EXPECT_EQ(opener.requests[0].WindowType, pc.windowType);
        EXPECT_EQ(opener.requests[0].Amount, QStringLiteral("600.00")) << "the sum of the rests";
        // A main item is listed with what this document pays, so M1 shows 300,00 and not its 500.
        // A counter item is listed with what was compensated. The title writes amounts with a
        // comma, while Amount keeps the point.
        EXPECT_EQ(opener.requests[0].Title,
                  QStringLiteral("Rozliczenie:\r\nM1 (300,00)\r\nM2 (300,00)\r\n\r\nUwzględnia kompensaty:\r\nK1 (200,00)"));
        // The compensation and the payment document were written in one transaction, so closing
        // the window must undo both: the amounts are open again and no settlement or document row
        // remains.
        if (!save) {
            EXPECT_EQ(open(mainTable, m1), QStringLiteral("500.00"));
            EXPECT_EQ(open(mainTable, m2), QStringLiteral("300.00"));
            EXPECT_EQ(open(counterTable, k1), QStringLiteral("200.00"));
            EXPECT_EQ(settlements(), 0);
            EXPECT_EQ(paymentDocuments(), 0);
            continue;
        }
        ASSERT_TRUE(opener.committed);
        EXPECT_EQ(open(mainTable, m1), QStringLiteral("0.00"));
        EXPECT_EQ(open(mainTable, m2), QStringLiteral("0.00"));
        EXPECT_EQ(open(counterTable, k1), QStringLiteral("0.00"));
        EXPECT_EQ(text(*c, QStringLiteral("SELECT KWOTA FROM %1 WHERE ID = :I").arg(QLatin1String(pc.table)),
                       {out.DocumentId}),
                  QStringLiteral("600.00"));
        // For Payables this sees only the compensation row of K1. For Receivables it covers the
        // compensation of M1 and the payments of M1 and M2, which must share one number.
        EXPECT_EQ(transactions(), 1);
    }
}

// Payables are paid out with a KW in cash or a BW by transfer, receivables come in on a KP or a
// BP. The names must be unique and usable in a test name, since the generator below passes them on
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    BothWindows, SettlementPayment,
    ::testing::Values(
        PaymentCase{"PayablesInCash", TSettlementSide::Payables, TSettlementAction::Cash, 8, "KW"},
        PaymentCase{"PayablesByTransfer", TSettlementSide::Payables, TSettlementAction::Transfer, 2, "BW"},
        PaymentCase{"ReceivablesInCash", TSettlementSide::Receivables, TSettlementAction::Cash, 7, "KP"},
        PaymentCase{"ReceivablesByTransfer", TSettlementSide::Receivables, TSettlementAction::Transfer, 1, "BP"}),
    [](const ::testing::TestParamInfo<PaymentCase>& info) { return std::string(info.param.name); });

// 500 - 100 leaves 400 to pay. Leaving out the amounts changes only the title; the counter item is
// still listed under the compensations.
TEST_F(SettlementOperation, WithoutAmountsTheTitleListsOnlyTheDocuments)
{
    const int p1 = payable({.amount = "500.00", .document = "P1"});
    const int r1 = receivable({.amount = "100.00", .document = "R1"});
    TSettlementModel m = model(TSettlementSide::Payables, {p1, r1});
    SettlingOpener opener(false);
    ASSERT_EQ(run(m, TSettlementAction::Cash, false).Kind, TSettlementOutcome::DocumentOpened);
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].Title, QStringLiteral("Rozliczenie:\r\nP1\r\n\r\nUwzględnia kompensaty:\r\nR1"));
    EXPECT_EQ(opener.requests[0].Amount, QStringLiteral("400.00"));
}

// 250 - 250 leaves no rest, so there is nothing to ask and no document to open, and the outcome is
// Committed instead of DocumentOpened. The opener is set up all the same, so that an unexpected
// request would be recorded.
TEST_F(SettlementOperation, ASumOfZeroCompensatesAndCommitsWithoutAQuestion)
{
    const int p1 = payable({.amount = "250.00", .document = "P1"});
    const int r1 = receivable({.amount = "250.00", .document = "R1"});
    TSettlementModel m = model(TSettlementSide::Payables, {p1, r1});
    SettlingOpener opener(true);
    const TSettlementOutcome out = run(m, TSettlementAction::Compensate);
    EXPECT_EQ(out.Kind, TSettlementOutcome::Committed);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(opener.requests.empty());
    EXPECT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("0.00"));
    EXPECT_EQ(open("NALEZNOSC", r1), QStringLiteral("0.00"));
}

// 100 - 160 = -60: N1 is used up and 60 of Z1 is left. That rest is a payable, so a KW is offered
// first and a BW only after a No.
TEST_F(SettlementOperation, ReceivablesWindowRestOnABWKeepsItsTitleAndNoToBothCommitsTheCompensation)
{
    const int n1 = receivable({.amount = "100.00", .document = "N1"});
    const int z1 = payable({.amount = "160.00", .document = "Z1"});
    {
        // The block ends this round's model and opener before the second round sets up its own.
        TSettlementModel m = model(TSettlementSide::Receivables, {n1, z1});
        ASSERT_EQ(m.SettlementSum(), money("-60.00"));
        SettlingOpener opener(false);
        // The answers are used in the order in which they are queued: No to the KW, Yes to the BW.
        recorder().answer(ModalResult::No);
        recorder().answer(ModalResult::Yes);
        ASSERT_EQ(run(m, TSettlementAction::Compensate).Kind, TSettlementOutcome::DocumentOpened);
        ASSERT_EQ(recorder().count(), 2u);
        EXPECT_EQ(recorder().messages()[0].text(), QStringLiteral("Czy rozliczyć pozostałą kwotę wystawiając dokument KW?"));
        EXPECT_EQ(recorder().messages()[1].text(), QStringLiteral("Czy rozliczyć pozostałą kwotę wystawiając dokument BW?"));
        ASSERT_EQ(opener.requests.size(), 1u);
        EXPECT_EQ(opener.requests[0].WindowType, 2);
        EXPECT_EQ(opener.requests[0].Amount, QStringLiteral("60.00"));
        EXPECT_EQ(opener.requests[0].Title, QStringLiteral("Rozliczenie zobowiązannia za: Z1"));
        EXPECT_EQ(open("NALEZNOSC", n1), QStringLiteral("100.00")) << "closed unsaved: nothing stays";
    }
    recorder().clear();
    TSettlementModel m = model(TSettlementSide::Receivables, {n1, z1});
    SettlingOpener opener(true);
    recorder().answer(ModalResult::No);
    recorder().answer(ModalResult::No);
    // Refusing both documents does not undo the compensation. N1 is closed by its 100, and Z1
    // keeps 160 - 100 = 60 open.
    EXPECT_EQ(run(m, TSettlementAction::Compensate).Kind, TSettlementOutcome::Committed);
    EXPECT_TRUE(opener.requests.empty());
    EXPECT_EQ(open("NALEZNOSC", n1), QStringLiteral("0.00"));
    EXPECT_EQ(open("ZOBOWIAZANIE", z1), QStringLiteral("60.00"));
    EXPECT_EQ(paymentDocuments(), 0);
}

// The three attempts share one opener and the checks at the end, so a write by one of them would
// show there. The recorder is cleared between them, which lets each attempt be held to exactly one
// message.
TEST_F(SettlementOperation, ActionsThatMustWriteNothing)
{
    const int eur = md->currency(QStringLiteral("euro rozliczeń"), QStringLiteral("EUZ"));
    const int p1 = payable({.amount = "500.00", .document = "P1"});
    const int r1 = receivable({.amount = "100.00", .document = "R1 EUR", .currency = eur});
    SettlingOpener opener(true);

    // Amounts of two currencies are not one amount.
    TSettlementModel mixed = model(TSettlementSide::Payables, {p1, r1});
    EXPECT_EQ(run(mixed, TSettlementAction::Cash).Kind, TSettlementOutcome::Refused);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), MixedCurrenciesMessage());
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Rozliczenie"));

    // Without the right: its message, nothing else.
    recorder().clear();
    setRights({});
    // Ticks P1 alone, so that mixed currencies cannot be the reason for this refusal.
    TSettlementModel one = model(TSettlementSide::Payables, {p1});
    EXPECT_EQ(run(one, TSettlementAction::Cash).Kind, TSettlementOutcome::Refused);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    // Without the right back in place the next attempt would be refused before it reached the
    // failing statement.
    setRights({SettlementRightId});

    // A statement that fails half way: the compensation already written is
    // undone, one error, no document window.
    recorder().clear();
    // R2 has no currency of its own set, unlike R1, so the pair with P1 gets past the currency
    // check. It also gives the title its line about compensations, which the trigger below reacts
    // to.
    const int r2 = receivable({.amount = "100.00", .document = "R2"});
    // Inserting the KW is let through. The trigger raises only when an update changes TYTULEM to a
    // text containing "kompensaty", so the operation fails at a point where it already has
    // something to undo.
    exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION T_KW_TYTUL_ZABLOKOWANY() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN IF NEW.TYTULEM IS DISTINCT FROM OLD.TYTULEM AND NEW.TYTULEM LIKE '%%kompensaty%%' "
                            "THEN RAISE EXCEPTION 'tytuł zablokowany'; END IF; RETURN NEW; END $$"));
    exec(*c, QStringLiteral("CREATE TRIGGER T_KW_TYTUL_ZABLOKOWANY BEFORE UPDATE ON KW FOR EACH ROW "
                            "EXECUTE FUNCTION T_KW_TYTUL_ZABLOKOWANY()"));
    TSettlementModel failing = model(TSettlementSide::Payables, {p1, r2});
    const TSettlementOutcome out = run(failing, TSettlementAction::Cash);
    // Removed before the checks, because a failing ASSERT leaves the test at once and the trigger
    // would stay in the database. The trigger goes first, since the function cannot be dropped
    // while a trigger uses it.
    exec(*c, QStringLiteral("DROP TRIGGER T_KW_TYTUL_ZABLOKOWANY ON KW"));
    exec(*c, QStringLiteral("DROP FUNCTION T_KW_TYTUL_ZABLOKOWANY()"));
    // Failed, not Refused: the operation had already begun its work when the statement raised.
    EXPECT_EQ(out.Kind, TSettlementOutcome::Failed);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("tytuł zablokowany")));

    EXPECT_TRUE(opener.requests.empty());
    EXPECT_EQ(settlements(), 0);
    EXPECT_EQ(paymentDocuments(), 0);
    EXPECT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("500.00"));
    EXPECT_EQ(open("NALEZNOSC", r2), QStringLiteral("100.00"));
}

TEST_F(SettlementOperation, ItemsSettledElsewhereSinceTheyWereReadStopTheOperation)
{
    const int p1 = payable({.amount = "500.00", .document = "P1"});
    const int r1 = receivable({.amount = "100.00", .document = "R1"});
    // Must be loaded before the other compensation. The model then still counts on 500 open and a
    // payment of 400, while only 50 is left of P1.
    TSettlementModel m = model(TSettlementSide::Payables, {p1, r1});
    // Another workstation pays part of the payable meanwhile.
    const int other = receivable({.amount = "450.00", .document = "R obcy"});
    ASSERT_TRUE(CompensateDocuments(*DM, other, p1, money("450.00"), *c, 1));
    ASSERT_EQ(open("ZOBOWIAZANIE", p1), QStringLiteral("50.00"));

    SettlingOpener opener(true);
    EXPECT_EQ(run(m, TSettlementAction::Cash).Kind, TSettlementOutcome::Failed);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), ItemsChangedMessage());
    EXPECT_TRUE(opener.requests.empty());
    // R1 itself did not change, yet its compensation is not written either: one stale item stops
    // the whole operation.
    EXPECT_EQ(open("NALEZNOSC", r1), QStringLiteral("100.00"));
    EXPECT_EQ(paymentDocuments(), 0);
}

// Two workstations settling one receivable at once. The second waits for
// the first's lock; when the first commits, the second finds the item
// settled and rolls back; when the first holds on, the second gives up at
// its lock limit. Either way the receivable is settled once.
TEST_F(SettlementOperation, TwoWorkstationsNeverSettleOneReceivableTwice)
{
    // The three amounts are equal, so either payable alone closes N1, the sum is 0 and Compensate
    // has no question to ask.
    const int n1 = receivable({.amount = "300.00", .document = "N1"});
    const int z1 = payable({.amount = "300.00", .document = "Z1"});
    const int z2 = payable({.amount = "300.00", .document = "Z2"});

    for (const bool firstCommits : {true, false}) {
        SCOPED_TRACE(firstCommits ? "the first commits while the second waits" : "the first holds its lock");
        recorder().clear();
        // In the first round the second workstation brings Z2, so N1 is the only item both want.
        // In the second round both use Z1 as well.
        TSettlementModel m = model(TSettlementSide::Receivables, {n1, firstCommits ? z2 : z1});
        ASSERT_EQ(m.SettlementSum(), Decimal());

        // Written by this thread once the second connection exists and read by the other one,
        // hence atomic; 0 means not known yet.
        std::atomic<int> secondPid{0};
        // Tells this thread that the first has run its compensation. Without the signal the second
        // could reach the item first, and the roles would be reversed.
        std::promise<void> firstHolds;
        auto firstHoldsNow = firstHolds.get_future();
        auto first = std::async(std::launch::async, [&] {
            // a keeps the transaction and its locks open, while probe only watches what the second
            // session is doing.
            auto a = openCompany();
            auto probe = openCompany();
            a->exec(QStringLiteral("BEGIN"));
            a->exec(QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(%1, %2, 300, 1)").arg(n1).arg(z1));
            firstHolds.set_value();
            // The first ends its transaction only after this look at the second. Committing
            // earlier could let the second find the item settled without having waited at all.
            const bool waited = waitsOnLock(*probe, secondPid);
            if (firstCommits)
                a->exec(QStringLiteral("COMMIT"));
            else {
                // Holds on until the second has given up.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                // pg_blocking_pids lists the sessions that the given one waits for, so an empty
                // list means the second has given up. The 20 seconds keep the thread from looping
                // without end if that does not happen.
                while (std::chrono::steady_clock::now() < until &&
                       value(*probe, QStringLiteral("SELECT cardinality(pg_blocking_pids(:P))"), {secondPid.load()})
                               .toInt() != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                a->exec(QStringLiteral("ROLLBACK"));
            }
            return waited;
        });
        firstHoldsNow.wait();

        SettlingOpener opener(true);
        TSettlementOperation op(m, nullptr);
        // Replaced in order to learn the server process id of the second session. It is stored
        // before the connection is handed to the operation, so the watching thread has it by the
        // time the second runs into the lock.
        op.ConnectionSource = [&] {
            kel::db::Connection* second = OpenTransactionConnection(nullptr, true);
            secondPid = second->backendPid();
            return second;
        };
        const auto started = std::chrono::steady_clock::now();
        const TSettlementOutcome out = op.Run(TSettlementAction::Compensate);
        const auto waited = std::chrono::steady_clock::now() - started;
        // get() also waits for the thread to end, so the first's COMMIT or ROLLBACK is done before
        // the amounts are read below.
        EXPECT_TRUE(first.get()) << "the second must wait for the first";

        EXPECT_EQ(out.Kind, TSettlementOutcome::Failed);
        ASSERT_EQ(recorder().count(), 1u);
        if (firstCommits) {
            EXPECT_EQ(recorder().last().text(), ItemsChangedMessage());
            EXPECT_EQ(open("NALEZNOSC", n1), QStringLiteral("0.00")) << "settled once, by the first";
            EXPECT_EQ(open("ZOBOWIAZANIE", z2), QStringLiteral("300.00"));
        } else {
            EXPECT_TRUE(recorder().last().text().contains(kel::db::Connection::LockNotAvailableMessage()))
                << qPrintable(recorder().last().text());
            // The 5 seconds on top of the lock limit leave room for connecting and for the work
            // before and after the wait.
            EXPECT_LT(waited, std::chrono::milliseconds(TransactionLockTimeoutMs() + 5000));
            EXPECT_EQ(open("NALEZNOSC", n1), QStringLiteral("300.00")) << "the first rolled back, the second gave up";
        }
        EXPECT_TRUE(opener.requests.empty());
        EXPECT_EQ(paymentDocuments(), 0);
        if (!firstCommits)
            continue;
        // Put the receivable back open for the second round.
        exec(*c, QStringLiteral("DELETE FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {n1});
        // Deleting the settlement rows of N1 must have reopened Z1 as well, because the second
        // round again needs 300 against 300.
        ASSERT_EQ(open("NALEZNOSC", n1), QStringLiteral("300.00"));
        ASSERT_EQ(open("ZOBOWIAZANIE", z1), QStringLiteral("300.00"));
    }
}

} // namespace
