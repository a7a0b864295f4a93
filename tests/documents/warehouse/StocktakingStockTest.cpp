// What a stocktaking does to the warehouse: the stock after its save, the
// recalculation after a back-dated document, two workstations generating
// at once, the report of its changes and the counts of a data collector.
#include "tests/documents/warehouse/StocktakingFixture.h"
#include "tests/documents/warehouse/CollectorSimulator.h"

#include "documents/warehouse/RaportIW.h"
#include "documents/warehouse/StocktakingLines.h"
#include "platform/db/Transaction.h"
#include "tests/support/TestDatabase.h"
#include "ui/DocumentGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <thread>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::ModalResult;

// Follows counts from the window to the stock tables and back. Receipts build up stock, a window
// gets its lines by picking, generating or reading a collector file, SaveStocktaking writes them,
// and SQL queries compare the outcome with figures worked out by hand. Dialog answers are queued
// in the recorder before the action that asks for them. The run with two threads goes without
// windows and calls GenerateFullStocktaking on connections of its own. StocktakingCollector
// extends this fixture with a simulated collector program, whose output file must be gone after a
// reading.
class StocktakingStock : public kel::iwtest::StocktakingFixture {
protected:
    // COALESCE turns a goods item without stock rows into 0, and trim_scale drops trailing zeros,
    // so that 7.500 compares equal to the text 7.5.
    QString bookStock(int Goods, int Warehouse)
    {
        return mainValue(QStringLiteral("SELECT trim_scale(COALESCE(SUM(ILOSC), 0))::text FROM TOWAR_X_MAGAZYN "
                                        "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                         {Goods, Warehouse});
    }
    // The server function takes the warehouse first, the reverse of this helper's order, so the
    // values are swapped in the list. The date arrives as text and is cast on the server.
    QString stockBefore(int Goods, int Warehouse, const QString& Date)
    {
        return mainValue(QStringLiteral("SELECT trim_scale(KEL_STAN_TOWARU_PRZED(:M, :T, CAST(:D AS timestamp)))::text"),
                         {Warehouse, Goods, Date});
    }
};

TEST_F(StocktakingStock, ASavedDecreaseAndSurplusLeaveTheBookStockOfTheNextDay)
{
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("4"), QStringLiteral("3.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    // Kawa goes from 10 to 7.5 and tea from 4 to 6, so the document's value must be -2.5 x 10 + 2
    // x 3 = -19.
    ASSERT_TRUE(pick(*f, kawa, QStringLiteral("7.5")));
    ASSERT_TRUE(pick(*f, herbata, QStringLiteral("6")));
    ASSERT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();
    EXPECT_EQ(bookStock(kawa, w), QStringLiteral("7.5"));
    EXPECT_EQ(bookStock(herbata, w), QStringLiteral("6"));
    // The two figures are reached in different ways, one from the stock rows and one from the
    // server function. Midnight after the stocktaking's day takes its differences in.
    EXPECT_EQ(bookStock(kawa, w), stockBefore(kawa, w, QStringLiteral("2017-06-02 00:00")));
    EXPECT_EQ(bookStock(herbata, w), stockBefore(herbata, w, QStringLiteral("2017-06-02 00:00")));
    // The decrease was drawn from the receipt and the value follows the lines.
    EXPECT_EQ(mainValue(QStringLiteral("SELECT trim_scale(WARTOSC)::text FROM IW WHERE ID = :I"), {f->DocumentId}),
              QStringLiteral("-19"));
}

TEST_F(StocktakingStock, AfterABackDatedReceiptRecalculationAndANewGenerationAgree)
{
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    // Queued before the action, since its dialogs take their answers while it runs.
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::Yes);
    f->actGenerujExecute();
    ASSERT_EQ(lines(*f), QStringLiteral("%1:10/10/0").arg(kawa));
    ASSERT_TRUE(f->SaveStocktaking());
    // Another workstation enters a receipt dated before the stocktaking.
    Receipt(w, QStringLiteral("2017-05-30 10:00"), kawa, QStringLiteral("3"), QStringLiteral("12.00"));
    // A saved document has to be put back into edit mode before it can be recalculated; the two
    // fatal checks stop the test if that does not happen.
    ASSERT_TRUE(f->CanModify());
    f->EnterEditMode();
    ASSERT_FALSE(f->ViewMode);
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    f->actPrzeliczExecute();
    EXPECT_EQ(lastMessage(), QStringLiteral("Przeliczanie inwentaryzacji zakończone."));
    // Counted 10 of 13: the difference follows, the price is the later receipt's.
    EXPECT_EQ(lines(*f), QStringLiteral("%1:13/10/-3").arg(kawa));
    EXPECT_EQ(on(*f, QStringLiteral("SELECT trim_scale(CENANETTO)::text FROM IW_X_TOWAR WHERE X_IW = :I"), {f->DocumentId}),
              QStringLiteral("12"));
    // The second question is answered No this time. The stock before must still come out as 13,
    // the figure the recalculation reached.
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::No);
    f->actGenerujExecute();
    EXPECT_EQ(on(*f, QStringLiteral("SELECT trim_scale(STAN)::text FROM IW_X_TOWAR WHERE X_IW = :I"), {f->DocumentId}),
              QStringLiteral("13"));
    // The book stock is the database's: 10 counted before, 13 received.
    EXPECT_EQ(bookStock(kawa, w), QStringLiteral("13"));
}

TEST_F(StocktakingStock, TwoWorkstationsGeneratingAtOnceEachNumberTheirLinesFromOne)
{
    const int a = Warehouse(QStringLiteral("A"));
    const int b = Warehouse(QStringLiteral("B"));
    // Odd numbers go to one warehouse and even ones to the other, which gives 30 goods to each.
    for (int i = 0; i < 60; ++i) {
        const int g = Goods(QStringLiteral("Towar %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("S%1").arg(i));
        Receipt(i % 2 ? a : b, QStringLiteral("2017-05-11 10:00"), g, QStringLiteral("1"), QStringLiteral("1.00"));
    }
    // The threads write to separate elements, so no lock is needed, and the main thread reads them
    // after both joins.
    QString errors[2];
    int ids[2] = {0, 0};
    auto generate = [&](int Slot, int Warehouse) {
        // An exception leaving a thread function would end the whole program through
        // std::terminate. A database error is therefore kept as text and checked in the main
        // thread.
        try {
            // Each thread opens its own connection, because the two transactions have to run side
            // by side.
            auto conn = kel::test::openCompany();
            kel::db::TransactionGuard tx(*conn);
            ids[Slot] = kel::db::queryValue(*conn, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, IDX, NR) "
                                                                  "VALUES (TIMESTAMP '2017-06-01 12:00', :M, 0, '') RETURNING ID"),
                                            {Warehouse})
                            .toInt();
            // Repeating the generation inside one transaction lengthens the overlap of the threads
            // and shows that lines do not pile up: 30 must remain after three rounds, not 90.
            for (int round = 0; round < 3; ++round)
                kel::warehouse::GenerateFullStocktaking(*conn, ids[Slot], true);
            kel::db::queryValue(*conn, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
            // Until the commit the lines are invisible to other connections, so the checks after
            // the joins depend on it.
            tx.commit();
        } catch (const kel::db::DbError& e) {
            errors[Slot] = e.message();
        }
    };
    std::thread first(generate, 0, a);
    std::thread second(generate, 1, b);
    first.join();
    second.join();
    for (int slot : {0, 1}) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(errors[slot].isEmpty()) << errors[slot].toStdString();
        // The text holds the number of lines, the lowest and highest LP and the number of
        // different LP values. Together they rule out gaps and duplicates: one repeated number
        // would lower the last figure to 29.
        EXPECT_EQ(mainValue(QStringLiteral("SELECT COUNT(*) || ':' || MIN(LP) || '-' || MAX(LP) || ':' || COUNT(DISTINCT LP) "
                                           "FROM IW_X_TOWAR WHERE X_IW = :I"),
                            {ids[slot]}),
                  QStringLiteral("30:1-30:30"));
    }
}

TEST_F(StocktakingStock, TheReportShowsOnlyChangesUntilAskedAndValuesADecreaseAtItsBatches)
{
    // Two deliveries of tea at different prices; counting 1 of 5 takes
    // the older 2 and 2 of the newer.
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("2"), QStringLiteral("3.00"));
    Receipt(w, QStringLiteral("2017-05-12 10:00"), herbata, QStringLiteral("3"), QStringLiteral("5.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    ASSERT_TRUE(pick(*f, kawa, QStringLiteral("10")));
    // No row count can be -1, so a runner that was never called shows up as a failure.
    int rows = -1;
    int all = -1;
    // Works the report form from code and returns 0 as its result. Kawa was counted 10 of 10, so
    // the report opens empty, and ticking chkAll refills the model with that one line.
    f->ReportRunner = [&](TRaportIWForm& R) {
        R.Reopen();
        rows = R.Model->rowCount();
        R.chkAll->setChecked(true);
        all = R.Model->rowCount();
        return 0;
    };
    f->actRaportExecute();
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(all, 1);

    // Kawa stays on the document without a difference, so it must not add a third row to the two
    // batches of tea.
    ASSERT_TRUE(pick(*f, herbata, QStringLiteral("1")));
    QString value, footer, title;
    rows = -1;
    f->ReportRunner = [&](TRaportIWForm& R) {
        R.Reopen();
        title = R.windowTitle();
        // A row per batch the decrease took.
        rows = R.Model->rowCount();
        QStringList values;
        for (int r = 0; r < rows; ++r)
            values << Decimal::parse(R.Model->value(r, QStringLiteral("wartoscnetto")).toString()).value_or(Decimal()).toString(2);
        // Joined in row order, so the text also checks that the older delivery comes first.
        value = values.join(u' ');
        // The footer is display text with a decimal comma, whereas the row values were formatted
        // above with a point.
        footer = R.Grid->FooterText(QStringLiteral("wartoscnetto"));
        R.resize(900, 400);
        R.show();
        kel::test::grabToPng(&R, QStringLiteral("stocktaking-report"));
        R.hide();
        return 0;
    };
    f->actRaportExecute();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Raport inwentaryzacji ")));
    // 2 x 3.00 + 2 x 5.00, taken out: minus 16.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(value, QStringLiteral("-6.00 -10.00"));
    EXPECT_EQ(footer, QStringLiteral("-16,00"));
}

class StocktakingCollector : public StocktakingStock {
protected:
    // The base set-up comes first. A failed install is a fatal failure, after which GoogleTest
    // does not run the test body.
    void SetUp() override
    {
        StocktakingStock::SetUp();
        ASSERT_TRUE(collector.install());
    }
    // Goes in reverse order: the setting is switched off while the base fixture is still up.
    void TearDown() override
    {
        WriteSettingBool(QStringLiteral("ELZABKOL"), false);
        StocktakingStock::TearDown();
    }
    // The code is bound as a value, so an apostrophe in it needs no escaping. Nothing here stops
    // two goods from getting the same code, which the shared code below relies on.
    void barcode(int Goods, const QString& Code)
    {
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :T"), {Code, Goods});
    }

    kel::warehousetest::CollectorSimulator collector;
};

TEST_F(StocktakingCollector, CountsOfOneLineAreTakenWithTheirDifferenceAndTheFileIsGone)
{
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    const int zielona = Goods(QStringLiteral("Zielona"), QStringLiteral("ZIE"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("4"), QStringLiteral("3.00"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), zielona, QStringLiteral("4"), QStringLiteral("3.00"));
    // A code is a value, whatever it holds.
    const QString kawaCode = QStringLiteral("59'0%1").arg(kawa);
    const QString shared = QStringLiteral("591%1").arg(herbata);
    barcode(kawa, kawaCode);
    barcode(herbata, shared);
    barcode(zielona, shared);
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    // Nothing to count into yet.
    recorder().clear();
    // A reading needs lines to count into, so a new document without any is refused before the
    // generation adds them.
    EXPECT_FALSE(f->ReadCountsFromCollector());
    EXPECT_EQ(lastMessage(), QStringLiteral("Brak pozycji towarowych."));
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::Yes);
    f->actGenerujExecute();
    ASSERT_EQ(f->LineCount(), 3);
    ASSERT_TRUE(f->CollectorButtonShown());
    // A row is a code, a tab, a count and a line end. The three rows are a code of one goods item,
    // a code that fits two and a code that fits none, so kawa alone can take its count.
    collector.program(kawaCode.toLatin1() + "\t8.5\r\n" + shared.toLatin1() + "\t1\r\n" + "nieznany\t3\r\n");
    recorder().clear();
    f->btnWczytajZKolektora->click();
    // The prompt to start the transfer is looked for at the front, since further messages may
    // follow it.
    EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Uruchom funkcję transmisji dokumentu w terminalu."));
    // The code two goods carry is skipped; the counted line's difference is right at once.
    EXPECT_EQ(on(*f, QStringLiteral("SELECT string_agg(trim_scale(STANPO)::text || '/' || trim_scale(ILOSC)::text, ' ' "
                                    "ORDER BY X_TOWAR) FROM IW_X_TOWAR WHERE X_IW = :I"),
                 {f->DocumentId}),
              QStringLiteral("8.5/-1.5 4/0 4/0"));
    // Counts taken from a file are unsaved changes too, so the window has to be marked as
    // modified.
    EXPECT_TRUE(f->Modified);
    EXPECT_FALSE(collector.fileLeft());
}

TEST_F(StocktakingCollector, AHangingProgramOrARefusedCountLeavesNoFileAndNoCount)
{
    const QString code = QStringLiteral("590%1").arg(kawa);
    barcode(kawa, code);
    // Tail is handed to the simulated program and Limit is the waiting time in seconds. Ran is the
    // answer expected of ReadCountsFromCollector, which is true also when the program ended but
    // its count was refused.
    struct Case {
        const char* Name;
        const char* Quantity;
        const char* Tail;
        int Limit;
        bool Ran;
    };
    // A sleep of 30 s outlasts the limit of 1 s, whereas 300 s leave the second case ample time,
    // so it can fail by its count alone.
    const Case cases[] = {
        {"hanging", "2", "sleep 30", 1, false},
        // More than the column holds: the server refuses the count.
        {"refused", "99999999999999999", "", 300, true},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        collector.program(code.toLatin1() + '\t' + QByteArray(t.Quantity) + '\n', QString::fromLatin1(t.Tail));
        WriteSettingInt(QStringLiteral("ELZABCZAS"), t.Limit);
        TDokumentIWForm* f = openNew(w);
        ASSERT_TRUE(f);
        ASSERT_TRUE(pick(*f, kawa, QStringLiteral("10")));
        recorder().clear();
        EXPECT_EQ(f->ReadCountsFromCollector(), t.Ran);
        if (!t.Ran) {
            EXPECT_EQ(lastMessage(),
                      QStringLiteral("Program kolektora danych nie zakończył pracy w ciągu 1 s i został przerwany."));
        } else {
            // The reading itself went through, so the refusal shows in an error dialog and not in
            // the return value.
            EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
        }
        // The count from the file, 2 in the first case, must not reach the line. The difference of
        // 0 also keeps the stock at 10 for the next case once this document is saved.
        EXPECT_EQ(lines(*f), QStringLiteral("%1:10/10/0").arg(kawa));
        EXPECT_FALSE(collector.fileLeft());
        // The window's transaction goes on.
        EXPECT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();
        discard(f);
    }
}

}  // namespace
