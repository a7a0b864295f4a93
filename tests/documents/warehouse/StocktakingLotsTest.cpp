// The delivery batches a stocktaking draws on and the value it gives: every
// way of counting (the grid, the line editor, the data collector) leaves
// the batches holding the counted stock, with batches chosen by hand or by
// the database; a decrease beyond its chosen batch is refused on every
// way; two workstations drawing the same batches wait for each other; the
// value of a rise and a fall is one figure wherever it shows; and the
// recalculated price comes from the receipt before the stocktaking.
#include "tests/documents/warehouse/CollectorSimulator.h"
#include "tests/documents/warehouse/DialogLocks.h"
#include "tests/documents/warehouse/StocktakingFixture.h"

#include "core/KelException.h"
#include "documents/stock/SelectKoszt.h"
#include "documents/warehouse/RaportIW.h"
#include "documents/warehouse/StocktakingLines.h"
#include "platform/db/Transaction.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"
#include "ui/DocumentGrid.h"

#include <QLabel>

#include <atomic>
#include <thread>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::ModalResult;

class StocktakingLots : public kel::iwtest::StocktakingFixture {
protected:
    void SetUp() override
    {
        StocktakingFixture::SetUp();
        ASSERT_TRUE(collector.install());
        WriteSettingBool(QStringLiteral("ELZABKOL"), false);
        // The cost-batch window takes the batch of row `lotRow` (oldest
        // first), or is cancelled when it is negative.
        TSelectKosztForm::SetModalRunner([this](TSelectKosztForm& F) {
            ++lotWindows;
            if (lotRow < 0)
                return int(mrCancel);
            F.GridListaViewTable->setCurrentIndex(F.QList->index(lotRow, 0));
            F.btnOK->click();
            return F.ModalResult();
        });
    }
    void TearDown() override
    {
        TSelectKosztForm::SetModalRunner({});
        WriteSettingBool(QStringLiteral("ELZABKOL"), false);
        StocktakingFixture::TearDown();
    }

    // What the batches of the goods in the warehouse still hold, whatever
    // their date.
    QString batches(int Goods, int Warehouse)
    {
        return mainValue(QStringLiteral("SELECT trim_scale(COALESCE(SUM(ILOSC), 0))::text FROM KEL_KOSZT_ZRODLA("
                                        "CAST(NULL AS numeric), :T, :M, CAST(NULL AS timestamp), 0, 0, 3)"),
                         {Goods, Warehouse});
    }
    // The value of the batches at a time stamp (the stock as it stood then).
    Decimal stockValue(int Goods, int Warehouse, const QString& At)
    {
        return Decimal::parse(mainValue(QStringLiteral("SELECT COALESCE(SUM(round(ILOSC * CENA, 2)), 0)::text FROM "
                                                       "KEL_KOSZT_ZRODLA(CAST(NULL AS numeric), :T, :M, "
                                                       "CAST(:D AS timestamp), 0, 0, 2)"),
                                        {Goods, Warehouse, At}))
            .value_or(Decimal(-999));
    }
    // Sources drawn on more than they brought in.
    int overdrawn(int Goods)
    {
        return mainValue(QStringLiteral("SELECT COUNT(*) FROM (SELECT K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR, SUM(K.ILOSC) AS ILOSC "
                                        "FROM KOSZT K WHERE K.X_TOWAR = :T AND K.TYPDOKUMENTU = 10 GROUP BY 1, 2) D "
                                        "JOIN PZ_X_TOWAR P ON P.ID = D.X_DOKUMENT_X_TOWAR WHERE D.ILOSC > P.ILOSC"),
                         {Goods})
            .toInt();
    }
    QString bookStock(int Goods, int Warehouse)
    {
        return mainValue(QStringLiteral("SELECT trim_scale(COALESCE(SUM(ILOSC), 0))::text FROM TOWAR_X_MAGAZYN "
                                        "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                         {Goods, Warehouse});
    }
    QString recomputedStock(int Goods, int Warehouse)
    {
        return mainValue(QStringLiteral("SELECT trim_scale(KEL_STAN_TOWARU(:M, :T))::text"), {Warehouse, Goods});
    }
    int lineOf(TDokumentIWForm& F, int Goods)
    {
        return on(F, QStringLiteral("SELECT ID FROM IW_X_TOWAR WHERE X_IW = :I AND X_TOWAR = :T"), {F.DocumentId, Goods})
            .toInt();
    }
    // The goods' line as "stan/stanpo/ilosc".
    QString counts(TDokumentIWForm& F, int Goods)
    {
        return on(F, QStringLiteral("SELECT trim_scale(STAN)::text || '/' || trim_scale(STANPO)::text || '/' || "
                                    "trim_scale(ILOSC)::text FROM IW_X_TOWAR WHERE X_IW = :I AND X_TOWAR = :T"),
                  {F.DocumentId, Goods});
    }
    int rowOf(TDokumentIWForm& F, int Goods)
    {
        for (int r = 0; r < F.LineCount(); ++r)
            if (F.LinesModel->Value(r, QStringLiteral("X_TOWAR")).toInt() == Goods)
                return r;
        return -1;
    }
    // Types Text into the goods' cell of the column captioned Caption.
    bool typeInto(TDokumentIWForm& F, int Goods, const QString& Caption, const QString& Text)
    {
        const int row = rowOf(F, Goods);
        if (row < 0)
            return false;
        return F.LinesModel->setData(F.LinesModel->index(row, F.LinesModel->ColumnOf(Caption)), Text, Qt::EditRole);
    }
    void generate(TDokumentIWForm& F)
    {
        recorder().answer(ModalResult::Yes);
        recorder().answer(ModalResult::Yes);
        F.actGenerujExecute();
    }
    void barcode(int Goods, const QString& Code)
    {
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :T"), {Code, Goods});
    }
    // The collector's file of Counts ("code\tquantity" lines), read into
    // the window.
    bool collect(TDokumentIWForm& F, const QByteArray& Counts)
    {
        WriteSettingBool(QStringLiteral("ELZABKOL"), true);
        collector.program(Counts);
        recorder().clear();
        const bool ran = F.ReadCountsFromCollector();
        WriteSettingBool(QStringLiteral("ELZABKOL"), false);
        return ran;
    }
    QStringList shownAfterTheCollectorsPrompt()
    {
        QStringList shown = recorder().shownTexts();
        if (!shown.isEmpty() && shown.front() == QStringLiteral("Uruchom funkcję transmisji dokumentu w terminalu."))
            shown.removeFirst();
        return shown;
    }

    kel::warehousetest::CollectorSimulator collector;
    int lotRow = 1;
    int lotWindows = 0;
};

// Two deliveries of one goods item (4 at 3.00, then 6 at 5.00) and one of
// another (2 at 7.00); one goods item is counted 3 short, the other 3 over.
// Whichever way the counts come in and whoever chooses the batches, after
// the save each item's batches hold what was counted, no batch is drawn on
// more than it brought, and the book stock agrees with the documents.
TEST_F(StocktakingLots, EveryWayOfCountingLeavesTheBatchesHoldingTheCountedStock)
{
    enum class Way { Grid, Editor, Collector };
    struct Case {
        const char* Name;
        Way By;
        bool Choice;
    };
    const Case cases[] = {
        {"the grid, batches chosen by hand", Way::Grid, true},
        {"the grid, batches by the database", Way::Grid, false},
        {"the line editor, batches chosen by hand", Way::Editor, true},
        {"the line editor, batches by the database", Way::Editor, false},
        {"the collector, batches chosen by hand", Way::Collector, true},
        {"the collector, batches by the database", Way::Collector, false},
    };
    int n = 0;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        ++n;
        SetMethod(t.Choice);
        const int wh = Warehouse(QStringLiteral("Inwentaryzacja %1").arg(n));
        const int fall = Goods(QStringLiteral("Herbata %1").arg(n), QStringLiteral("HER%1").arg(n));
        const int rise = Goods(QStringLiteral("Cukier %1").arg(n), QStringLiteral("CUK%1").arg(n));
        Receipt(wh, QStringLiteral("2017-05-11 10:00"), fall, QStringLiteral("4"), QStringLiteral("3.00"));
        const int newer = Receipt(wh, QStringLiteral("2017-05-12 10:00"), fall, QStringLiteral("6"), QStringLiteral("5.00"));
        Receipt(wh, QStringLiteral("2017-05-12 11:00"), rise, QStringLiteral("2"), QStringLiteral("7.00"));
        const QString fallCode = QStringLiteral("5901%1").arg(fall);
        const QString riseCode = QStringLiteral("5902%1").arg(rise);
        barcode(fall, fallCode);
        barcode(rise, riseCode);
        lotWindows = 0;
        lotRow = 1;

        TDokumentIWForm* f = openNew(wh);
        ASSERT_TRUE(f);
        switch (t.By) {
        case Way::Grid:
            generate(*f);
            ASSERT_TRUE(typeInto(*f, fall, QStringLiteral("Stan po"), QStringLiteral("7")));
            ASSERT_TRUE(typeInto(*f, rise, QStringLiteral("Różnica"), QStringLiteral("3")));
            break;
        case Way::Editor:
            ASSERT_TRUE(pick(*f, fall, QStringLiteral("7"))) << lastRefusal.toStdString();
            ASSERT_TRUE(pick(*f, rise, QStringLiteral("5"))) << lastRefusal.toStdString();
            break;
        case Way::Collector:
            generate(*f);
            ASSERT_TRUE(collect(*f, fallCode.toLatin1() + "\t7\r\n" + riseCode.toLatin1() + "\t5\r\n"));
            EXPECT_TRUE(shownAfterTheCollectorsPrompt().isEmpty()) << shownAfterTheCollectorsPrompt().join(u'|').toStdString();
            break;
        }
        EXPECT_EQ(counts(*f, fall), QStringLiteral("10/7/-3"));
        EXPECT_EQ(counts(*f, rise), QStringLiteral("2/5/3"));
        // The batch window showed only where the user chooses.
        EXPECT_EQ(lotWindows, t.Choice ? 1 : 0);
        ASSERT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();

        EXPECT_EQ(batches(fall, wh), QStringLiteral("7"));
        EXPECT_EQ(batches(rise, wh), QStringLiteral("5"));
        EXPECT_EQ(overdrawn(fall), 0);
        for (int goods : {fall, rise})
            EXPECT_EQ(bookStock(goods, wh), recomputedStock(goods, wh));
        EXPECT_EQ(bookStock(fall, wh), QStringLiteral("7"));
        if (t.Choice) {
            // All of the shortfall from the batch the user chose.
            EXPECT_EQ(kel::pickertest::layersOn(*c, 14, lineOf(*f, fall)),
                      QStringList{QStringLiteral("10:%1 3.000 5.00").arg(newer)});
        }
        discard(f);
    }
}

// With batches chosen by hand no way of counting takes more from a line's
// batch than it holds, and the collector refuses a count below zero as the
// grid does; the refusal names the goods when the collector brings it, and
// the count stays as it was.
TEST_F(StocktakingLots, ADecreaseBeyondTheChosenBatchOrBelowZeroIsRefusedOnEveryWay)
{
    SetMethod(true);
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("4"), QStringLiteral("3.00"));
    Receipt(w, QStringLiteral("2017-05-12 10:00"), herbata, QStringLiteral("6"), QStringLiteral("5.00"));
    const QString code = QStringLiteral("5903%1").arg(herbata);
    barcode(herbata, code);
    const QString name = mainValue(QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {herbata});
    const QString limit = QStringLiteral("Możliwa ilość do zmniejszenia z wybranej dostawy to   4.000");
    const QString negative = QStringLiteral("Stan towaru po inwentryzacji nie może być mniejszy od zera");

    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    // The older batch of 4, counted 8 of 10.
    lotRow = 0;
    ASSERT_TRUE(pick(*f, herbata, QStringLiteral("8")));
    struct Case {
        const char* Name;
        bool Collector;
        const char* Counted;
        QString Refusal;
    };
    const Case cases[] = {
        {"the grid, one more than the batch", false, "5", limit},
        {"the grid, all the batch holds", false, "6", QString()},
        {"the collector, one more than the batch", true, "5", QStringLiteral("Towar „%1”.\r\n").arg(name) + limit},
        {"the collector, below zero", true, "-1", QStringLiteral("Towar „%1”.\r\n").arg(name) + negative},
        {"the collector, within the batch", true, "7", QString()},
    };
    QString counted = QStringLiteral("8");
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        recorder().clear();
        if (t.Collector) {
            ASSERT_TRUE(collect(*f, code.toLatin1() + '\t' + t.Counted + "\r\n"));
        } else {
            EXPECT_EQ(typeInto(*f, herbata, QStringLiteral("Stan po"), QString::fromLatin1(t.Counted)), t.Refusal.isEmpty());
        }
        const QStringList shown = shownAfterTheCollectorsPrompt();
        if (t.Refusal.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
            counted = QString::fromLatin1(t.Counted);
        } else {
            EXPECT_EQ(shown, QStringList{t.Refusal});
        }
        EXPECT_EQ(on(*f, QStringLiteral("SELECT trim_scale(STANPO)::text FROM IW_X_TOWAR WHERE X_IW = :I"), {f->DocumentId}),
                  counted);
    }
    // No batch window: the line kept the batch chosen in the picker.
    EXPECT_EQ(lotWindows, 1);
    ASSERT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();
    EXPECT_EQ(batches(herbata, w), QStringLiteral("7"));
}

// A recalculation after a back-dated receipt leaves a decrease that no
// batch was chosen for: the save asks for it before it claims, numbers or
// locks anything, and draws the decrease on the batch chosen.
TEST_F(StocktakingLots, ADecreaseWithoutABatchIsAskedForBeforeTheSaveHoldsAnything)
{
    SetMethod(true);
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    generate(*f);
    ASSERT_EQ(counts(*f, kawa), QStringLiteral("10/10/0"));
    const int backDated = Receipt(w, QStringLiteral("2017-05-30 10:00"), kawa, QStringLiteral("3"), QStringLiteral("12.00"));
    recorder().clear();
    recorder().answer(ModalResult::Yes);
    f->actPrzeliczExecute();
    ASSERT_EQ(counts(*f, kawa), QStringLiteral("13/10/-3"));

    kel::warehousetest::TDialogLocks locks(*c, *f->Connection());
    TSelectKosztForm::SetModalRunner([&](TSelectKosztForm& F) {
        locks.Check(QStringLiteral("dostawa"));
        F.GridListaViewTable->setCurrentIndex(F.QList->index(1, 0));
        F.btnOK->click();
        return F.ModalResult();
    });
    recorder().clear();
    ASSERT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();
    EXPECT_EQ(locks.Seen, QStringList{QStringLiteral("dostawa")});
    EXPECT_TRUE(locks.Held.isEmpty()) << locks.Held.join(u'|').toStdString();
    EXPECT_EQ(kel::pickertest::layersOn(*c, 14, lineOf(*f, kawa)),
              QStringList{QStringLiteral("10:%1 3.000 12.00").arg(backDated)});
    EXPECT_EQ(batches(kawa, w), QStringLiteral("10"));
}

// Two workstations save stocktakings that draw on the same two batches,
// one line order the reverse of the other's. The second waits for the
// first's goods instead of deadlocking, and then reads what the first took:
// it draws on what is left, or is refused when that is not enough. The
// stock and the batches agree with the documents afterwards.
TEST_F(StocktakingLots, TwoWorkstationsDrawingTheSameBatchesWaitForEachOtherInAnyLineOrder)
{
    SetMethod(true);
    struct Case {
        const char* Name;
        const char* Second;  // what the second stocktaking takes of each
        bool Refused;
        const char* Left;    // what each batch holds afterwards
    };
    const Case cases[] = {
        {"what is left is enough", "2", false, "0"},
        {"what is left is not enough", "3", true, "2"},
    };
    int n = 0;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        const int wh = Warehouse(QStringLiteral("Dwa stanowiska %1").arg(++n));
        const int a = Goods(QStringLiteral("Towar A %1").arg(n), QStringLiteral("A%1").arg(n));
        const int b = Goods(QStringLiteral("Towar B %1").arg(n), QStringLiteral("B%1").arg(n));
        const int lotA = Receipt(wh, QStringLiteral("2017-05-11 10:00"), a, QStringLiteral("5"), QStringLiteral("3.00"));
        const int lotB = Receipt(wh, QStringLiteral("2017-05-11 10:00"), b, QStringLiteral("5"), QStringLiteral("4.00"));
        // A stocktaking on a connection of its own, its lines in Order,
        // each decreasing by Taken on its goods' batch.
        const auto stocktaking = [&](kel::db::Connection& C, const QList<int>& Order, const QString& Taken) {
            const int iw = kel::db::queryValue(C, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, IDX, NR) "
                                                                 "VALUES (TIMESTAMP '2017-06-01 12:00', :M, 0, '') RETURNING ID"),
                                               {wh})
                               .toInt();
            int lp = 0;
            for (int goods : Order)
                kel::db::queryValue(C,
                                    QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, STAN, STANPO, ILOSC, CENANETTO, LP, "
                                                   "KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU, CENAZAKUPU, ILOSC_DOSTAWY) "
                                                   "VALUES (:I, :T, 5, 5 - CAST(:Q AS numeric), -CAST(:Q2 AS numeric), 1, :L, "
                                                   "10, :Z, CAST(:C AS numeric), 5) RETURNING ID"),
                                    {iw, goods, Taken, Taken, ++lp, goods == a ? lotA : lotB,
                                     goods == a ? QStringLiteral("3.00") : QStringLiteral("4.00")});
            return iw;
        };
        auto first = kel::test::openCompany();
        auto second = kel::test::openCompany();
        kel::db::TransactionGuard firstTx(*first);
        const int firstIw = stocktaking(*first, {a, b}, QStringLiteral("3"));
        kel::warehouse::WriteStocktakingLots(*first, firstIw);

        std::atomic<int> pid{0};
        QString refusal;
        QString failure;
        std::thread other([&] {
            try {
                pid = kel::db::queryValue(*second, QStringLiteral("SELECT pg_backend_pid()")).toInt();
                kel::db::TransactionGuard tx(*second);
                const int iw = stocktaking(*second, {b, a}, QString::fromLatin1(t.Second));
                kel::warehouse::WriteStocktakingLots(*second, iw);
                kel::db::queryValue(*second, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
                tx.commit();
            } catch (const kel::KelException& e) {
                refusal = e.message();
            } catch (const kel::db::DbError& e) {
                failure = e.message();
            }
        });
        const bool waited = kel::test::waitsOnLock(*c, pid);
        kel::db::queryValue(*first, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        firstTx.commit();
        other.join();
        EXPECT_TRUE(waited);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        const QString nameB = mainValue(QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {b});
        // The second's first line is B's.
        EXPECT_EQ(refusal, t.Refused ? QStringLiteral("Towar „%1”.\r\nMożliwa ilość do zmniejszenia z wybranej dostawy to   2.000")
                                           .arg(nameB)
                                     : QString());
        for (int goods : {a, b}) {
            EXPECT_EQ(batches(goods, wh), QString::fromLatin1(t.Left));
            EXPECT_EQ(overdrawn(goods), 0);
            EXPECT_EQ(bookStock(goods, wh), recomputedStock(goods, wh));
        }
    }
}

// A rise of 2 at the line's price of 10.00 and a fall of 4 drawn from two
// batches (2 at 3.00 and 2 at 5.00): the window, its grid, the report and
// the stock's value all give +20.00, -16.00 and +4.00, and every row of the
// report multiplies out.
TEST_F(StocktakingLots, ARiseAndAFallAcrossTwoBatchesHaveOneValueWhereverItShows)
{
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("2"), QStringLiteral("3.00"));
    Receipt(w, QStringLiteral("2017-05-12 10:00"), herbata, QStringLiteral("3"), QStringLiteral("5.00"));
    const QString before = QStringLiteral("2017-06-01 11:59");
    const QString after = QStringLiteral("2017-06-01 12:00");
    const Decimal kawaBefore = stockValue(kawa, w, before);
    const Decimal herbataBefore = stockValue(herbata, w, before);

    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    ASSERT_TRUE(pick(*f, kawa, QStringLiteral("12")));
    ASSERT_TRUE(pick(*f, herbata, QStringLiteral("1")));
    ASSERT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();

    // The window: its label and each line's value.
    EXPECT_EQ(f->lblWartosc->text(), QStringLiteral("Wartość magazynowa: 4,00"));
    const int value = f->LinesModel->ColumnOf(QStringLiteral("Wartość"));
    EXPECT_EQ(f->LinesModel->data(f->LinesModel->index(rowOf(*f, kawa), value), Qt::DisplayRole).toString(), QStringLiteral("20,00"));
    EXPECT_EQ(f->LinesModel->data(f->LinesModel->index(rowOf(*f, herbata), value), Qt::DisplayRole).toString(), QStringLiteral("-16,00"));
    // The stored figure and the one read.
    EXPECT_EQ(mainValue(QStringLiteral("SELECT WARTOSC::text || '/' || WARTOSC_IW(ID)::text FROM IW WHERE ID = :I"),
                        {f->DocumentId}),
              QStringLiteral("4.00/4.00"));
    // What the stock's value changed by.
    EXPECT_EQ(stockValue(kawa, w, after) - kawaBefore, Decimal(20));
    EXPECT_EQ(stockValue(herbata, w, after) - herbataBefore, Decimal(-16));

    // The report: a row per batch of the fall, each price x quantity its value.
    QStringList rows;
    QString footer;
    f->ReportRunner = [&](TRaportIWForm& R) {
        R.Reopen();
        for (int r = 0; r < R.Model->rowCount(); ++r) {
            const auto number = [&](const char* Field) {
                return Decimal::parse(R.Model->value(r, QString::fromLatin1(Field)).toString()).value_or(Decimal(-999));
            };
            EXPECT_EQ(number("ilosc") * number("cenanetto"), number("wartoscnetto")) << r;
            rows << QStringLiteral("%1 %2 x %3 = %4")
                        .arg(R.Model->value(r, QStringLiteral("symbol")).toString(), number("ilosc").toString(0),
                             number("cenanetto").toString(2), number("wartoscnetto").toString(2));
        }
        footer = R.Grid->FooterText(QStringLiteral("wartoscnetto"));
        return 0;
    };
    f->actRaportExecute();
    EXPECT_EQ(rows, (QStringList{QStringLiteral("HER -2 x 3.00 = -6.00"), QStringLiteral("HER -2 x 5.00 = -10.00"),
                                 QStringLiteral("KAW 2 x 10.00 = 20.00")}));
    EXPECT_EQ(footer, QStringLiteral("4,00"));
}

// "Przelicz stany sprzed inwentaryzacji" takes the price of the last
// receipt dated before the stocktaking: one at the stocktaking's own time
// stamp is not before it.
TEST_F(StocktakingLots, TheRecalculatedPriceIsTheLastReceiptsBeforeTheStocktakingNotOneAtItsStamp)
{
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("4"), QStringLiteral("3.00"));
    TDokumentIWForm* f = openNew(w, QStringLiteral("2017-06-01 12:00"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(pick(*f, herbata, QStringLiteral("4")));
    // Entered later: a receipt just before the stocktaking and one at its
    // very time stamp, at other prices.
    Receipt(w, QStringLiteral("2017-06-01 11:59"), herbata, QStringLiteral("1"), QStringLiteral("6.40"));
    Receipt(w, QStringLiteral("2017-06-01 12:00"), herbata, QStringLiteral("1"), QStringLiteral("9.90"));
    kel::warehouse::RecalculateStocktaking(*f->Connection(), f->DocumentId);
    EXPECT_EQ(on(*f, QStringLiteral("SELECT trim_scale(STAN)::text || ' ' || CENANETTO::text FROM IW_X_TOWAR "
                                    "WHERE X_IW = :I AND X_TOWAR = :T"),
                 {f->DocumentId, herbata}),
              QStringLiteral("5 6.40"));
}

}  // namespace
