// The goods merge against the company database: the opening stock is
// added per warehouse (also where only the source has a row), references
// move to the target, the source goes, and every way out but success
// leaves both goods items as they were.
#include "masterdata/goodstools/MergeGoods.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "platform/db/DbError.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/BaseModalForm.h"
#include "ui/launchers/WindowRegistry.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

using kel::test::exec;
using kel::test::recorder;
using kel::test::text;
using kel::test::value;
using kel::ui::ModalResult;

namespace {

// The picker: ends itself with Result once shown.
class TPickerStub : public TBaseModalForm {
public:
    TPickerStub(QWidget* Owner, int Result_)
        : TBaseModalForm(Owner)
        , Result(Result_)
    {
    }
    // The dialog result the stub closes with, mrOk or mrCancel in these tests.
    int Result;

protected:
    void FormShow() override
    {
        TBaseModalForm::FormShow();
        // done() waits for the next turn of the event loop, so the dialog closes after FormShow()
        // has returned and not in the middle of being shown.
        QTimer::singleShot(0, this, [this] { done(Result); });
    }
};

// The opening stock covers the three ways warehouses can meet. In A both items have a quantity (5
// and 3), in B the source has a row with NULL against the target's 2, and in C the source alone
// has a row, with 4. A merge must give the target 8, 2 and 4. The invoice line is a reference to
// the source that has to move as well.
class GoodsMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        c = kel::test::dataModule().MirtConnection;
        recorder().clear();
        // Set for every test, because one of them switches to a user without rights.
        CurrentUserId = -1;  // the built-in administrator
        md.emplace(*c);
        magA = md->warehouse(QStringLiteral("Merge A"));
        magB = md->warehouse(QStringLiteral("Merge B"));
        magC = md->warehouse(QStringLiteral("Merge C"));
        source = md->goods({.name = QStringLiteral("Źródło"), .symbol = QStringLiteral("ZR")});
        target = md->goods({.name = QStringLiteral("Cel"), .symbol = QStringLiteral("CL")});
        openingStock(source, magA, QStringLiteral("5"));
        openingStock(source, magB, {});
        openingStock(source, magC, QStringLiteral("4"));
        openingStock(target, magA, QStringLiteral("3"));
        openingStock(target, magB, QStringLiteral("2"));
        const int fs = md->invoice({.customer = md->customer()});
        line = md->invoiceLine(fs, {.goods = source, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    }

    // Inserts the stock row with a current quantity of 0 and the given opening stock. An empty qty
    // stores NULL, which means a row without an opening stock and not an opening stock of zero.
    void openingStock(int goods, int warehouse, const QString& qty)
    {
        exec(*c, QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN ( X_TOWAR, X_MAGAZYN, ILOSC, START_STAN ) "
                                "VALUES ( :T, :M, 0, CAST(:S AS numeric) )"),
             {goods, warehouse, qty.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(qty)});
    }
    QString start(int goods, int warehouse)
    {
        // A row whose opening stock is NULL reads as the word NULL. Numbers come back with three
        // decimals, so the expected values are written as 8.000.
        return text(*c, QStringLiteral("SELECT COALESCE(START_STAN::text, 'NULL') FROM TOWAR_X_MAGAZYN "
                                       "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                    {goods, warehouse});
    }
    // The state of both items: their rows, opening stock and the sales line.
    QString state()
    {
        // Builds one string to compare before and after, such as 2/17:1=5.000,18:1=3.000/17: the
        // number of the two items still present, their opening stock by item and warehouse, and
        // the item on the sales line. The ORDER BY keeps the string stable between calls. Rows
        // with a NULL opening stock and the current quantities don't appear in it.
        return text(*c, QStringLiteral("SELECT (SELECT COUNT(*) FROM TOWAR WHERE ID IN (:S, :T)) || '/' || "
                                       "(SELECT string_agg(X_TOWAR || ':' || X_MAGAZYN || '=' || COALESCE(START_STAN::text, '-'), "
                                       "',' ORDER BY X_TOWAR, X_MAGAZYN) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR IN (:S, :T) "
                                       "AND START_STAN IS NOT NULL) || '/' || "
                                       "(SELECT X_TOWAR FROM FS_X_POZYCJA WHERE ID = :L)"),
                    {source, target, line});
    }
    // The picker hands back the target (or nothing, when Result is Cancel).
    std::unique_ptr<TScopedWindow> picker(int Result, int* excluded = nullptr)
    {
        // The stub takes the place of the goods picker under the name MergeGoods() opens it by, so
        // a test must hold the returned object for the whole call. excluded is captured as a
        // pointer and written when the picker opens; its target has to live that long.
        return std::make_unique<TScopedWindow>(
            QStringLiteral("ShowSelectTowarForm"), TListWindowFactory([=, this](const TListWindowInputs& In) {
                if (excluded)
                    *excluded = In.Values.value(QStringLiteral("WITHOUT_ID")).toInt();
                auto* form = new TPickerStub(In.Owner, Result);
                // Supplies the chosen item's values. TEXT turns up unchanged in the question the
                // user confirms.
                return TWindow(form, [this] {
                    return QVariantMap{{QStringLiteral("ID"), target},
                                       {QStringLiteral("TEXT"), QStringLiteral("Cel [CL]")}};
                });
            }));
    }

    kel::db::Connection* c = nullptr;
    std::optional<kel::test::MasterData> md;
    int magA = 0, magB = 0, magC = 0, source = 0, target = 0, line = 0;
};

}  // namespace

TEST_F(GoodsMerge, AddsOpeningStockMovesReferencesAndDeletesTheSource)
{
    // A receipt of the source moves with its stock and cost layer.
    const int pz = md->receipt({.warehouse = magB});
    // Five pieces of the source come into warehouse B, where its opening stock is NULL.
    const int pzLine = md->receiptLine(pz, source, QStringLiteral("5"));
    int excluded = 0;
    auto stub = picker(mrOk, &excluded);
    // Queued beforehand, since MergeGoods() asks its question and goes on within the one call.
    recorder().answer(ModalResult::Yes);
    ASSERT_TRUE(MergeGoods(nullptr, source));

    EXPECT_EQ(excluded, source) << "the picker must leave out the source";
    // The first message is the question and the last one the report of success.
    const auto& question = recorder().messages().front();
    EXPECT_EQ(question.text(), QStringLiteral("Czy na pewno chcesz scalić Źródło [ZR] z\n Cel [CL]?"));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Scalanie zakończone sukcesem."));

    // 5 from the source and 3 from the target.
    EXPECT_EQ(start(target, magA), QStringLiteral("8.000"));
    // The source's NULL counts as nothing here; a plain sum with NULL would have wiped out the
    // target's 2.
    EXPECT_EQ(start(target, magB), QStringLiteral("2.000"));
    EXPECT_EQ(start(target, magC), QStringLiteral("4.000")) << "a warehouse only the source had moves over";
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_TOWAR FROM FS_X_POZYCJA WHERE ID = :L"), {line}).toInt(), target);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_TOWAR FROM PZ_X_TOWAR WHERE ID = :L"), {pzLine}).toInt(), target);
    EXPECT_EQ(text(*c, QStringLiteral("SELECT ILOSC::text FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                   {target, magB}),
              QStringLiteral("7.000")) << "opening 2 and the receipt's 5";
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = :S"), {source}).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :S"), {source}).toInt(), 0)
        << "no stock rows of the deleted source come back at the commit";
}

// A customer with special prices for both items keeps the target's one;
// a customer with the source's only gets it on the target.
TEST_F(GoodsMerge, SpecialPricesOfBothItemsLeaveTheTargetsAndMoveTheRest)
{
    const int both = md->customer();
    const int sourceOnly = md->customer();
    auto special = [&](int firm, int goods, const char* price) {
        exec(*c, QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) VALUES (:F, :T, CAST(:P AS numeric))"),
             {firm, goods, QString::fromLatin1(price)});
    };
    special(both, source, "5.00");
    special(both, target, "7.00");
    special(sourceOnly, source, "6.00");
    auto stub = picker(mrOk);
    recorder().answer(ModalResult::Yes);
    ASSERT_TRUE(MergeGoods(nullptr, source)) << recorder().last().text().toStdString();
    // Both customers' prices are listed with their goods id, so a price left on the source would
    // show up as an extra entry. The expected text has the target for both: 7.00 stays and the
    // source's 5.00 is gone, while 6.00 has moved over.
    EXPECT_EQ(text(*c, QStringLiteral("SELECT string_agg(X_FIRMA || ':' || X_TOWAR || '=' || CENASPECJALNA, ',' ORDER BY X_FIRMA) "
                                      "FROM FIRMA_X_CENA WHERE X_FIRMA IN (:A, :B)"),
                   {both, sourceOnly}),
              QStringLiteral("%1:%2=7.00,%3:%2=6.00").arg(both).arg(target).arg(sourceOnly));
}

TEST_F(GoodsMerge, CancellingThePickerOrAnsweringNoChangesNothing)
{
    const QString before = state();
    {
        // The block ends this stub before the next one is set up under the same name.
        auto stub = picker(mrCancel);
        EXPECT_FALSE(MergeGoods(nullptr, source));
        // A cancelled picker ends the merge before the question, so no message may have been
        // shown.
        EXPECT_EQ(recorder().count(), 0u);
    }
    EXPECT_EQ(state(), before);
    {
        auto stub = picker(mrOk);
        // Here the target is picked and the refusal comes at the question.
        recorder().answer(ModalResult::No);
        EXPECT_FALSE(MergeGoods(nullptr, source));
    }
    EXPECT_EQ(state(), before);
}

TEST_F(GoodsMerge, AFailureAtALateStepLeavesBothItemsAsTheyWereAndNamesTheStep)
{
    // Refuses any deletion of a stock row, whichever item it belongs to, so the merge breaks at
    // the step that clears the source's stock rows.
    exec(*c, QStringLiteral("CREATE OR REPLACE FUNCTION TEST_REFUSE_DELETE() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$ BEGIN RAISE EXCEPTION 'odmowa usunięcia'; END; $$"), {});
    exec(*c, QStringLiteral("CREATE TRIGGER TEST_REFUSE_DELETE BEFORE DELETE ON TOWAR_X_MAGAZYN "
                            "FOR EACH ROW EXECUTE FUNCTION TEST_REFUSE_DELETE()"), {});
    const QString before = state();
    auto stub = picker(mrOk);
    recorder().answer(ModalResult::Yes);
    const bool merged = MergeGoods(nullptr, source);
    // Dropped before the checks, so that the refusal doesn't stay on the shared table for later
    // tests.
    exec(*c, QStringLiteral("DROP TRIGGER TEST_REFUSE_DELETE ON TOWAR_X_MAGAZYN"), {});
    EXPECT_FALSE(merged);
    EXPECT_EQ(state(), before);
    // The last message names the table and column of the step that failed. The server's own text
    // comes in a separate message, which is why the loop below goes through all of them.
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Błąd scalania towaru:\nBłąd scalania towaru: TOWAR_X_MAGAZYN.X_TOWAR"));
    bool serverTextShown = false;
    for (const auto& m : recorder().messages())
        serverTextShown |= m.text().contains(QStringLiteral("odmowa usunięcia"));
    EXPECT_TRUE(serverTextShown) << "the shared error box shows the server's text";
}

TEST_F(GoodsMerge, AUserWithoutTheRightToModifyGoodsIsRefusedBeforeThePicker)
{
    const QString before = state();
    bool pickerShown = false;
    // Written out instead of using picker(), because the test needs to know whether the window was
    // opened at all. The mrCancel would end the merge quickly if it were.
    TScopedWindow stub(QStringLiteral("ShowSelectTowarForm"), TListWindowFactory([&](const TListWindowInputs& In) {
                           pickerShown = true;
                           return TWindow(new TPickerStub(In.Owner, mrCancel));
                       }));
    CurrentUserId = md->user(QStringLiteral("bezprawa"));
    const bool merged = MergeGoods(nullptr, source);
    // The administrator is restored before the checks, which run whether the merge was refused or
    // not.
    CurrentUserId = -1;
    EXPECT_FALSE(merged);
    EXPECT_FALSE(pickerShown);
    // Exactly one message: the refusal itself, with no question before or after it.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_EQ(state(), before);
}

TEST_F(GoodsMerge, AGoodsItemAnotherWorkstationHoldsEndsTheMergeWithinTheLockTimeout)
{
    auto other = kel::test::openCompany();
    // The explicit transaction keeps the row lock after the SELECT has finished, until the
    // ROLLBACK below.
    other->exec(QStringLiteral("BEGIN"));
    exec(*other, QStringLiteral("SELECT ID FROM TOWAR WHERE ID = :S FOR UPDATE"), {source});
    // Reading the state still works here, as a plain SELECT doesn't wait for a row lock.
    const QString before = state();
    auto stub = picker(mrOk);
    recorder().answer(ModalResult::Yes);
    QElapsedTimer clock;
    clock.start();
    // The lock is released by this same thread, after the call. Without a lock timeout inside the
    // merge the test would therefore wait forever.
    const bool merged = MergeGoods(nullptr, source);
    const qint64 waited = clock.elapsed();
    other->exec(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(merged);
    // The extra 5 seconds leave room for the rest of the merge's work on a slow machine.
    EXPECT_LT(waited, MainLockTimeoutMs + 5000);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Błąd scalania towaru:\n")));
    EXPECT_EQ(state(), before);
}

// Another workstation's save holds the target item while the merge runs:
// the merge waits before it rewrites any stock row, so the save can go on
// to write the item's stock rows (which the merge would otherwise hold
// while waiting for the item, the two waiting for each other).
TEST_F(GoodsMerge, TheMergeTakesBothItemsLocksBeforeItWritesAStockRow)
{
    // Both sides get a connection and transaction of their own, and c stays free to watch them
    // from outside.
    std::unique_ptr<kel::db::Connection> save(OpenTransactionConnection(nullptr, true));
    std::unique_ptr<kel::db::Connection> merging(OpenTransactionConnection(nullptr, true));
    ASSERT_TRUE(save && merging);
    // The last argument limits the setting to this transaction. If the merge did hold the stock
    // rows, the save would fail after 5 seconds with an error the test can report.
    exec(*save, QStringLiteral("SELECT set_config('lock_timeout', '5s', true)"), {});
    exec(*save, QStringLiteral("SELECT KEL_LOCK_TOWARY(ARRAY[CAST(:T AS integer)])"), {target});
    // Atomic because the worker writes it while this thread reads it. failed is a plain string and
    // may be read only after the join.
    std::atomic<int> pid{0};
    QString failed = QStringLiteral("not run");
    // RunMergeSteps() blocks on the target's lock, so it needs a thread of its own while this one
    // plays the other workstation.
    std::thread worker([&] {
        pid = value(*merging, QStringLiteral("SELECT pg_backend_pid()"), {}).toInt();
        failed = kel::goodstools::RunMergeSteps(*DM, *merging, source, target, nullptr);
    });
    EXPECT_TRUE(kel::test::waitsOnLock(*c, pid));
    // PostgreSQL takes RowExclusiveLock on a table for INSERT, UPDATE and DELETE and holds it
    // until the transaction ends. A count of 0 while the merge waits thus proves that it has not
    // written to the stock table yet.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = :P AND locktype = 'relation' "
                                       "AND relation = 'towar_x_magazyn'::regclass AND mode = 'RowExclusiveLock'"),
                    {pid.load()})
                  .toInt(),
              0);
    bool saveWentOn = true;
    // The error is caught here because an exception leaving the test with the worker still
    // joinable would terminate the program.
    try {
        // Sets the quantity to itself: the values stay as they are, but the rows get locked as in
        // a real save.
        exec(*save, QStringLiteral("UPDATE TOWAR_X_MAGAZYN SET ILOSC = ILOSC WHERE X_TOWAR = :T"), {target});
    } catch (const kel::db::DbError& e) {
        saveWentOn = false;
        ADD_FAILURE() << e.message().toStdString();
    }
    // Either ending releases the target's lock and lets the merge continue, so it has to come
    // before the join.
    if (saveWentOn)
        EXPECT_TRUE(CommitTransaction(*save));
    else
        RollbackTransaction(*save);
    worker.join();
    // The starting text not run makes this fail if the worker never got a result.
    EXPECT_EQ(failed, QString());
    // RunMergeSteps() leaves the commit to its caller; the checks below read through c and need it
    // done first.
    EXPECT_TRUE(CommitTransaction(*merging));
    EXPECT_EQ(start(target, magA), QStringLiteral("8.000"));
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = :S"), {source}).toInt(), 0);
}
