// The stocktaking picker and its line editor: the refusals of a goods
// item, the batch of a decrease, the serial pieces a line brings in or
// takes out, and the one savepoint a line is written under.
#include "tests/documents/warehouse/StocktakingFixture.h"

#include "documents/pickers/StocktakingCheck.h"
#include "tests/support/Offscreen.h"

#include <QLabel>

namespace {

using kel::Decimal;
using kel::test::recorder;

// Drives the picker from a stocktaking window and compares what the database then holds with
// figures worked out by hand. A test stocks a goods item through receipts, opens a window with
// openNew, counts the item with pick and reads the result back as lines, batch rows or serial
// pieces. Receipts and issues have to be in place before the pick, since the line takes over the
// stock it finds. The text from lines gives stock before, counted and difference, so 7/6/-1 means
// 7 on the books, 6 counted and one short. Queries about unsaved work are given the window itself.
class StocktakingPicker : public kel::iwtest::StocktakingFixture {
protected:
    // Where is pasted into the SQL as it stands, so it must be a literal condition from the test
    // and may bring no placeholder of its own: Goods is the single value bound.
    QString pieces(TDokumentIWForm& F, int Goods, const QString& Where)
    {
        return on(F, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T AND ") + Where, {Goods});
    }
    // The type is part of the condition because X_DOKUMENT alone does not say what kind of
    // document the number belongs to.
    QString records(TDokumentIWForm& F)
    {
        return on(F, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 14 AND X_DOKUMENT = :I"),
                  {F.DocumentId});
    }
    // Relies on a goods item having at most one line in a stocktaking, the rule that the duplicate
    // refusal keeps. An answer that is not a number becomes 0 through toInt.
    int lineOf(TDokumentIWForm& F, int Goods)
    {
        return on(F, QStringLiteral("SELECT ID FROM IW_X_TOWAR WHERE X_IW = :I AND X_TOWAR = :T"), {F.DocumentId, Goods})
            .toInt();
    }
};

TEST_F(StocktakingPicker, TheListShowsTheStockAtTheDateAndTheLineTakesItAsStanPrzed)
{
    // One issue lies before the stocktaking and one after it. Of the 10 received, 10 - 3 = 7 must
    // show; 6 would mean that the later issue was counted in.
    Issue(w, QStringLiteral("2017-05-20 10:00"), kawa, QStringLiteral("3"));
    Issue(w, QStringLiteral("2017-06-03 10:00"), kawa, QStringLiteral("1"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    QString caption, stock, note;
    ASSERT_TRUE(pick(*f, kawa, QStringLiteral("6"), false, [&](TSelectTowarDoIWForm& P) {
        // Shown for its picture, which reads the list again.
        P.show();
        kel::test::grabToPng(&P, QStringLiteral("stocktaking-picker"));
        // Reading the list again can move the current row, so the row of kawa is chosen anew
        // before its stock is read.
        P.GridListaViewTable->setCurrentIndex(P.QList->index(P.QList->findRow(QStringLiteral("id"), kawa), 0));
        caption = P.windowTitle();
        stock = P.CurrentValue(QStringLiteral("ilosc")).toString();
        note = P.lblUwaga->text();
    }));
    EXPECT_EQ(caption, QStringLiteral("Wybierz towar z magazynu „%1”").arg(f->cmbMagazyn->currentText()));
    EXPECT_EQ(Decimal::parse(stock), Decimal::parse(u"7"));
    EXPECT_EQ(note, QStringLiteral(" UWAGA: ilości towarów podane są na dzień utworzenia inwentaryzacji"));
    EXPECT_EQ(lines(*f), QStringLiteral("%1:7/6/-1").arg(kawa));
    // The price of the last receipt.
    EXPECT_EQ(on(*f, QStringLiteral("SELECT trim_scale(CENANETTO)::text FROM IW_X_TOWAR WHERE X_IW = :I"), {f->DocumentId}),
              QStringLiteral("10"));
    // FIFO drew the decrease from the receipt.
    EXPECT_EQ(kel::pickertest::layersOn(*f->Connection(), 14, lineOf(*f, kawa)).size(), 1);
}

TEST_F(StocktakingPicker, AGoodsItemAlreadyCountedIsRefusedBySymbolOrName)
{
    // Without a symbol the message has to fall back on the name, so the loop runs once with KAW
    // and once with an empty symbol.
    const int bez = Goods(QStringLiteral("Bez symbolu"), QString());
    for (int g : {kawa, bez}) {
        TDokumentIWForm* f = openNew(w);
        ASSERT_TRUE(f);
        ASSERT_TRUE(pick(*f, g, QStringLiteral("10")));
        // Drops the messages of the accepted first pick, so that lastMessage belongs to the
        // refused one.
        recorder().clear();
        EXPECT_FALSE(pick(*f, g, QStringLiteral("10")));
        const QString name = mainValue(QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {g});
        EXPECT_EQ(lastMessage(), kel::pickers::StocktakingDuplicateText(g == kawa ? QStringLiteral("KAW") : QString(), name));
        EXPECT_TRUE(lastMessage().contains(g == kawa ? QStringLiteral("KAW") : name));
        EXPECT_EQ(f->LineCount(), 1);
        discard(f);
    }
}

TEST_F(StocktakingPicker, ZeroStockGetsNoBatchAndCannotBeCountedDown)
{
    const int nowy = Goods(QStringLiteral("Nowy"), QStringLiteral("NOW"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    // Starts at 1 so that the comparison with zero below can pass only if the editor callback ran
    // and stored the editor's own value.
    Decimal lotQuantity(1);
    // Counting below the stock of 0 is refused by the editor; counting 2 is a surplus.
    EXPECT_FALSE(pick(*f, nowy, QStringLiteral("-1"), false, {},
                      [&](TEditTowarDoIWPozycjaForm& E) { lotQuantity = E.LotQuantity; }));
    EXPECT_EQ(lastRefusal, QStringLiteral("Stan towaru po inwentryzacji nie może być mniejszy od zera"));
    EXPECT_EQ(lotQuantity, Decimal());
    ASSERT_TRUE(pick(*f, nowy, QStringLiteral("2")));
    // Stock 0, counted 2, difference 2. A surplus draws on no delivery, hence the empty list of
    // batch rows that follows.
    EXPECT_EQ(lines(*f), QStringLiteral("%1:0/2/2").arg(nowy));
    EXPECT_TRUE(kel::pickertest::layersOn(*f->Connection(), 14, lineOf(*f, nowy)).isEmpty());
    // A decrease beyond the chosen batch is refused with its quantity.
    EXPECT_EQ(TEditTowarDoIWPozycjaForm::Refusal(Decimal(10), Decimal(3), Decimal(5)),
              QStringLiteral("Możliwa ilość do zmniejszenia z wybranej dostawy to   5.000"));
}

TEST_F(StocktakingPicker, TwoMorePiecesComeInStateFourteenAndAreReleasedBySaving)
{
    const int aparat = Goods(QStringLiteral("Aparat"), QStringLiteral("APA"), QStringLiteral("100"), true);
    Receipt(w, QStringLiteral("2017-05-11 11:00"), aparat, QStringLiteral("3"), QStringLiteral("100.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    // Counting 5 against 3 brings in two pieces, which wait in D_STAN 14 until the save. The
    // history gets 5 records: the 3 pieces already there and the 2 new ones.
    ASSERT_TRUE(pick(*f, aparat, QStringLiteral("5")));
    EXPECT_EQ(pieces(*f, aparat, QStringLiteral("D_STAN = 14")), QStringLiteral("2"));
    EXPECT_EQ(records(*f), QStringLiteral("5"));
    EXPECT_TRUE(f->RowCorrect(0));
    ASSERT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();
    // COALESCE lets a null D_STAN pass as 0, so both forms count as released, and all 5 pieces
    // must stand in the warehouse.
    EXPECT_EQ(mainValue(QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T AND X_MAGAZYN = :M "
                                       "AND COALESCE(D_STAN, 0) = 0"),
                        {aparat, w}),
              QStringLiteral("5"));
}

TEST_F(StocktakingPicker, TwoLessPiecesLeaveTheWarehouse)
{
    const int aparat = Goods(QStringLiteral("Aparat"), QStringLiteral("APA"), QStringLiteral("100"), true);
    Receipt(w, QStringLiteral("2017-05-11 11:00"), aparat, QStringLiteral("3"), QStringLiteral("100.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    ASSERT_TRUE(pick(*f, aparat, QStringLiteral("1")));
    // With 1 counted of 3, two pieces lose their X_MAGAZYN but keep their rows, so they are found
    // by the goods and a null warehouse.
    EXPECT_EQ(pieces(*f, aparat, QStringLiteral("X_MAGAZYN IS NULL")), QStringLiteral("2"));
    EXPECT_EQ(on(*f, QStringLiteral("SELECT IleNumerowSeryjnych(:T, :M, :L)"), {aparat, w, lineOf(*f, aparat)}),
              QStringLiteral("1"));
    EXPECT_TRUE(f->RowCorrect(0));
}

TEST_F(StocktakingPicker, AGoodsItemOfALaterStocktakingIsRefused)
{
    // The later document counts 10 of 10, so the refusal comes from its being there and not from a
    // changed stock.
    committedStocktaking(w, QStringLiteral("2017-07-01 12:00"), kawa, QStringLiteral("10"), QStringLiteral("10"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    recorder().clear();
    EXPECT_FALSE(pick(*f, kawa, QStringLiteral("10")));
    EXPECT_EQ(lastMessage(),
              kel::pickers::StocktakingRefusalText(mainValue(QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {kawa})));
    EXPECT_EQ(f->LineCount(), 0);
}

TEST_F(StocktakingPicker, AFractionalDecreaseWithChosenBatchesWritesItsBatchRow)
{
    // Set before the pick, because the method decides how a decrease finds its batches.
    SetMethod(true);
    const int ser = Goods(QStringLiteral("Ser"), QStringLiteral("SER"));
    const int lot = Receipt(w, QStringLiteral("2017-05-12 10:00"), ser, QStringLiteral("2.4"), QStringLiteral("30.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    ASSERT_TRUE(pick(*f, ser, QStringLiteral("2")));
    EXPECT_EQ(lines(*f), QStringLiteral("%1:2.4/2/-0.4").arg(ser));
    // The decrease of 2.4 - 2 = 0.4 must reach the batch row as 0.400 at the delivery's price of
    // 30.00; rounding to whole units would show here.
    EXPECT_EQ(kel::pickertest::layersOn(*f->Connection(), 14, lineOf(*f, ser)),
              QStringList{QStringLiteral("10:%1 0.400 30.00").arg(lot)});
}

TEST_F(StocktakingPicker, AFailureAfterTheLineLeavesNoLineBatchRowOrSerialRecord)
{
    const int aparat = Goods(QStringLiteral("Aparat"), QStringLiteral("APA"), QStringLiteral("100"), true);
    Receipt(w, QStringLiteral("2017-05-11 11:00"), aparat, QStringLiteral("3"), QStringLiteral("100.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    int written = 0;
    recorder().clear();
    EXPECT_FALSE(pick(*f, aparat, QStringLiteral("1"), false, [&](TSelectTowarDoIWForm& P) {
        // Called once the line is written, it throws in place of a later step that fails. The id
        // is stored before the throw, because the checks below look for leftovers of that very
        // line.
        P.AfterLineWritten = [&](int Line) {
            written = Line;
            throw kel::db::DbError(QStringLiteral("Awaria po zapisie pozycji"));
        };
    }));
    // Fatal on purpose: with written still 0 the searches for leftover rows would find nothing and
    // pass although the hook had never run.
    ASSERT_GT(written, 0);
    EXPECT_EQ(lastMessage(), QStringLiteral("Awaria po zapisie pozycji"));
    EXPECT_EQ(f->LineCount(), 0);
    EXPECT_EQ(on(*f, QStringLiteral("SELECT COUNT(*) FROM IW_X_TOWAR WHERE ID = :L"), {written}), QStringLiteral("0"));
    EXPECT_TRUE(kel::pickertest::layersOn(*f->Connection(), 14, written).isEmpty());
    EXPECT_EQ(records(*f), QStringLiteral("0"));
    // Counting 1 of 3 would have taken two pieces out, so 0 shows that none is left without its
    // warehouse.
    EXPECT_EQ(pieces(*f, aparat, QStringLiteral("X_MAGAZYN IS NULL")), QStringLiteral("0"));
    // The transaction goes on: the same goods is added afterwards.
    EXPECT_TRUE(pick(*f, aparat, QStringLiteral("3")));
    // One line, so nothing of the failed attempt made the second pick look like a duplicate.
    EXPECT_EQ(f->LineCount(), 1);
}

}  // namespace
