// The stocktaking window offscreen: opening, the warehouse and date rules,
// the full generation, typed counts, serial numbers against the count,
// deleting lines, the later stocktaking that blocks a change, the save.
#include "tests/documents/warehouse/StocktakingFixture.h"

#include "documents/warehouse/StocktakingLines.h"
#include "platform/base/NumberFormat.h"
#include "tests/support/Offscreen.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::ModalResult;

// Drives a real stocktaking window through its actions, grid model and save, and checks what ends
// up in the database. A test first books goods, receipts and issues with the fixture's helpers,
// then opens the window, and finally compares the grid, the recorded messages and the tables.
// `lines` and `on` look at the document as the open window has it, while `mainValue` sees the
// document only after a successful save. Questions are answered in advance: the answers go into
// `recorder()` before the action that asks, in the order of the questions.
class StocktakingWindow : public kel::iwtest::StocktakingFixture {};

TEST_F(StocktakingWindow, ANewStocktakingTakesTheGivenWarehouseAndDropsAnInactiveOne)
{
    TDokumentIWForm* f = open(0, {w});
    ASSERT_TRUE(f);
    // The id exists before the first save; the later queries by `DocumentId` depend on that.
    ASSERT_GT(f->DocumentId, 0);
    EXPECT_EQ(f->CurrentWarehouseId(), w);
    EXPECT_EQ(f->cmbMagazyn->currentData().toInt(), w);
    EXPECT_EQ(f->lblDokument->text(), QStringLiteral("INWENTARYZACJA"));
    EXPECT_TRUE(f->windowTitle().startsWith(QStringLiteral("IW ")));
    // Without a data collector its button is not there.
    EXPECT_FALSE(f->CollectorButtonShown());
    // Other workstations see nothing until it is saved.
    EXPECT_EQ(mainValue(QStringLiteral("SELECT COUNT(*) FROM IW WHERE ID = :I"), {f->DocumentId}), QStringLiteral("0"));
    // The unsaved document is dropped before the window is opened a second time for the other half
    // of the test.
    discard(f);

    // The `false` makes the warehouse inactive.
    const int closed = Warehouse(QStringLiteral("Zamknięty"), false);
    f = open(0, {closed});
    ASSERT_TRUE(f);
    EXPECT_EQ(f->CurrentWarehouseId(), 0);
    // The inactive warehouse is missing from the list altogether, so it cannot be chosen by hand
    // either. The current warehouse of 0 above means that none is selected.
    EXPECT_EQ(f->cmbMagazyn->findData(closed), -1);
    // No line without a warehouse.
    recorder().clear();
    f->actDodajPozycjeExecute();
    EXPECT_EQ(lastMessage(), QStringLiteral("Nie wybrano magazynu"));
    EXPECT_EQ(f->LineCount(), 0);
}

// The grid shows money with two places and quantities with three, the
// thousands grouped and a decimal comma, as the sales invoice does.
TEST_F(StocktakingWindow, TheGridShowsMoneyAndQuantitiesAsTheInvoiceDoes)
{
    const int herbata = Goods(QStringLiteral("Herbata zielona"), QStringLiteral("HER"));
    const int ser = Goods(QStringLiteral("Ser żółty"), QStringLiteral("SER"));
    // The receipt's price becomes the line's net price: 820 pieces at 7.80 here and 2.4 at 31.05
    // for the cheese. The amounts are chosen so that one line has a surplus in the thousands and
    // the other a fractional shortfall.
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("820"), QStringLiteral("7.80"));
    Receipt(w, QStringLiteral("2017-05-11 11:00"), ser, QStringLiteral("2.4"), QStringLiteral("31.05"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    f->resize(1100, 500);
    ASSERT_TRUE(pick(*f, herbata, QStringLiteral("822")));
    ASSERT_TRUE(pick(*f, ser, QStringLiteral("2.35")));
    kel::test::grabToPng(f, QStringLiteral("Stocktaking_grid"));
    // Finds the line by its goods and not by a fixed row, so the order of the lines does not
    // matter. If the goods had no line, `row` would end at `LineCount()`, one past the last line.
    const auto cells = [&](int Goods) {
        int row = 0;
        while (row < f->LineCount() && f->LinesModel->Value(row, QStringLiteral("X_TOWAR")).toInt() != Goods)
            ++row;
        QStringList out;
        // Columns are looked up by caption, so these texts must match the model's captions to the
        // letter, with their uneven spaces around the brackets.
        for (const char* caption : {"Stan przed", "Stan po", "Różnica", "Cena netto", "Wartość",
                                    "Wartość (stan przed x cena netto)", "Wartość( stan po x cena netto )"})
            out << f->LinesModel->data(f->LinesModel->index(row, f->LinesModel->ColumnOf(QString::fromUtf8(caption))), Qt::DisplayRole)
                       .toString();
        return out.join(u'|');
    };
    // The separator is taken from the formatter's own constant, because a plain space typed into
    // the expected text need not be the same character.
    const QString nbsp(kel::kThousandsSeparator);
    // 822 - 820 = 2, worth 2 x 7.80 = 15.60. The stock before is worth 820 x 7.80 = 6396.00 and
    // the stock after 822 x 7.80 = 6411.60.
    EXPECT_EQ(cells(herbata), QStringLiteral("820,000|822,000|2,000|7,80|15,60|6") + nbsp + QStringLiteral("396,00|6") + nbsp +
                                  QStringLiteral("411,60"));
    // A shortfall is worth what its batch cost.
    EXPECT_EQ(cells(ser), QStringLiteral("2,400|2,350|-0,050|31,05|-1,55|74,52|72,97"));
}

TEST_F(StocktakingWindow, GeneratingTwiceReplacesTheLinesAndTheirSerialRecordsNumberedFromOne)
{
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    // The last argument turns on serial numbers, so the receipt of two pieces below also gives two
    // numbered pieces for the line to record.
    const int aparat = Goods(QStringLiteral("Aparat"), QStringLiteral("APA"), QStringLiteral("100"), true);
    const int ukryty = Goods(QStringLiteral("Ukryty"), QStringLiteral("UKR"));
    const int usluga = Goods(QStringLiteral("Usługa"), QStringLiteral("USL"), QStringLiteral("1"), false, 2);
    const int obcy = Goods(QStringLiteral("Obcy"), QStringLiteral("OBC"));
    const int other = Warehouse(QStringLiteral("Inny"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("4"), QStringLiteral("3.00"));
    Receipt(w, QStringLiteral("2017-05-11 11:00"), aparat, QStringLiteral("2"), QStringLiteral("100.00"));
    Receipt(w, QStringLiteral("2017-05-11 12:00"), ukryty, QStringLiteral("1"), QStringLiteral("1.00"));
    Receipt(other, QStringLiteral("2017-05-11 12:00"), obcy, QStringLiteral("1"), QStringLiteral("1.00"));
    // The goods are hidden only after their receipt, so they do have stock in this warehouse, and
    // being hidden is the sole reason for their absence.
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = :T"), {ukryty});
    // Leaves 4 - 1 = 3 of the tea on the stocktaking's date, which is the 3 in the expected lines.
    Issue(w, QStringLiteral("2017-05-20 10:00"), herbata, QStringLiteral("1"));
    // Stock after the stocktaking's date does not count.
    Receipt(w, QStringLiteral("2017-06-05 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));

    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    // The second pass generates over the lines of the first. The second answer decides whether the
    // counted quantity starts at the stock or at zero.
    for (bool fill : {true, false}) {
        SCOPED_TRACE(fill);
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        recorder().answer(fill ? ModalResult::Yes : ModalResult::No);
        f->actGenerujExecute();
        // Both questions must be asked in both passes; an answer left over would be given to some
        // later question.
        EXPECT_EQ(recorder().pendingAnswers(), 0u);
        // Ordered by name (no groups); hidden goods, services and goods of
        // other warehouses are not there.
        EXPECT_EQ(lines(*f), fill ? QStringLiteral("%1:2/2/0 %2:3/3/0 %3:10/10/0").arg(aparat).arg(herbata).arg(kawa)
                                  : QStringLiteral("%1:2/0/0 %2:3/0/0 %3:10/0/0").arg(aparat).arg(herbata).arg(kawa));
        // Still 1 to 3 after the second pass: lines left from the first one, or numbering that
        // went on from them, would show here.
        EXPECT_EQ(on(*f, QStringLiteral("SELECT string_agg(LP::text, ' ' ORDER BY LP) FROM IW_X_TOWAR WHERE X_IW = :I"),
                     {f->DocumentId}),
                  QStringLiteral("1 2 3"));
        // The two pieces of the camera are the line's starting state, once.
        EXPECT_EQ(on(*f, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 14 AND X_DOKUMENT = :I"),
                     {f->DocumentId}),
                  QStringLiteral("2"));
        // The grid must agree with the table, so the model was reloaded and did not append the new
        // lines to the old.
        EXPECT_EQ(f->LineCount(), 3);
    }
    (void)usluga;
    // With lines the warehouse and the date are fixed.
    EXPECT_FALSE(f->cmbMagazyn->isEnabled());
    EXPECT_FALSE(f->edtData->isEnabled());
}

TEST_F(StocktakingWindow, KeysTypedOutsideTheCountsFindTheLineBySymbol)
{
    // HER and HEB share two letters, so only the third key decides between the two lines.
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    const int herbatnik = Goods(QStringLiteral("Herbatnik"), QStringLiteral("HEB"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbata, QStringLiteral("4"), QStringLiteral("3.00"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), herbatnik, QStringLiteral("4"), QStringLiteral("3.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::Yes);
    f->actGenerujExecute();
    ASSERT_EQ(f->LineCount(), 3);
    // The current cell is put into the goods column, where typing searches; in a count column the
    // keys would belong to the quantity.
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(0, f->LinesModel->ColumnOf(QStringLiteral("Towar"))));
    // Typed in small letters against a symbol in capitals, so the search must ignore case.
    QTest::keyClicks(f->GridPozycje, QStringLiteral("heb"));
    EXPECT_EQ(f->LinesModel->Value(f->GridPozycje->currentIndex().row(), QStringLiteral("X_TOWAR")).toInt(), herbatnik);
    // A letter that finds no line is reported as false.
    EXPECT_FALSE(f->SearchBySymbol(QStringLiteral("x")));
}

TEST_F(StocktakingWindow, TypingTheCountOrTheDifferenceKeepsTheOtherInStep)
{
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    ASSERT_TRUE(pick(*f, kawa, QStringLiteral("10")));
    ASSERT_EQ(f->LineCount(), 1);
    const int stanpo = f->LinesModel->ColumnOf(QStringLiteral("Stan po"));
    const int roznica = f->LinesModel->ColumnOf(QStringLiteral("Różnica"));
    // The count is typed with a decimal comma, as the grid shows it. The difference follows: 7.5 -
    // 10 = -2.5.
    ASSERT_TRUE(f->LinesModel->setData(f->LinesModel->index(0, stanpo), QStringLiteral("7,5"), Qt::EditRole));
    EXPECT_EQ(lines(*f), QStringLiteral("%1:10/7.5/-2.5").arg(kawa));
    // The other way round, the count is worked out from the difference: 10 + 3 = 13. The stock
    // before stays at 10 in both directions.
    ASSERT_TRUE(f->LinesModel->setData(f->LinesModel->index(0, roznica), QStringLiteral("3"), Qt::EditRole));
    EXPECT_EQ(lines(*f), QStringLiteral("%1:10/13/3").arg(kawa));
    // Below nothing is refused and changes nothing.
    recorder().clear();
    // The limit applies to the resulting count and not to the difference, which may be negative:
    // 10 - 11 = -1 is refused, while -2.5 above was fine.
    EXPECT_FALSE(f->LinesModel->setData(f->LinesModel->index(0, roznica), QStringLiteral("-11"), Qt::EditRole));
    EXPECT_EQ(lastMessage(), QStringLiteral("Stan towaru po inwentryzacji nie może być mniejszy od zera"));
    EXPECT_EQ(lines(*f), QStringLiteral("%1:10/13/3").arg(kawa));
    EXPECT_TRUE(f->Modified);
}

TEST_F(StocktakingWindow, FewerSerialNumbersThanCountedShowRedAndStopTheSave)
{
    const int aparat = Goods(QStringLiteral("Aparat"), QStringLiteral("APA"), QStringLiteral("100"), true);
    Receipt(w, QStringLiteral("2017-05-11 11:00"), aparat, QStringLiteral("2"), QStringLiteral("100.00"));
    TDokumentIWForm* f = openNew(w);
    ASSERT_TRUE(f);
    recorder().answer(ModalResult::Yes);
    recorder().answer(ModalResult::Yes);
    f->actGenerujExecute();
    ASSERT_EQ(f->LineCount(), 2);
    // There are two lines, the camera and kawa, so `1 - row` is the other one.
    const int row = f->LinesModel->Value(0, QStringLiteral("X_TOWAR")).toInt() == aparat ? 0 : 1;
    EXPECT_TRUE(f->RowCorrect(row));
    // Three counted, two numbers recorded.
    ASSERT_TRUE(f->LinesModel->setData(f->LinesModel->index(row, f->LinesModel->ColumnOf(QStringLiteral("Stan po"))),
                                       QStringLiteral("3"), Qt::EditRole));
    EXPECT_FALSE(f->RowCorrect(row));
    // A shortage of serial numbers on one line must not mark the other.
    EXPECT_TRUE(f->RowCorrect(1 - row));
    EXPECT_EQ(f->LinesModel->data(f->LinesModel->index(row, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // The current cell moves to the other line, so that the selection does not cover the red text
    // in the picture.
    f->GridPozycje->setCurrentIndex(f->LinesModel->index(1 - row, 1));
    kel::test::grabToPng(f, QStringLiteral("stocktaking-red-row"));
    recorder().clear();
    EXPECT_FALSE(f->SaveStocktaking());
    EXPECT_EQ(lastMessage(), kel::warehouse::MismatchedSerialsText());
    // The refused save must leave nothing behind, not even the document's header.
    EXPECT_EQ(mainValue(QStringLiteral("SELECT COUNT(*) FROM IW WHERE ID = :I"), {f->DocumentId}), QStringLiteral("0"));
    // Back to two: the save goes through and is audited once.
    ASSERT_TRUE(f->LinesModel->setData(f->LinesModel->index(row, f->LinesModel->ColumnOf(QStringLiteral("Stan po"))),
                                       QStringLiteral("2"), Qt::EditRole));
    // On failure the last message is printed, which tells why the save was refused.
    EXPECT_TRUE(f->SaveStocktaking()) << lastMessage().toStdString();
    // The entry is found by the document's caption. Had the refused save written one as well, the
    // count would be 2.
    EXPECT_EQ(mainValue(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS = :O"),
                        {QStringLiteral("Utworzenie dokumentu \"%1\"").arg(f->CaptionText)}),
              QStringLiteral("1"));
    EXPECT_EQ(mainValue(QStringLiteral("SELECT COUNT(*) FROM IW_X_TOWAR WHERE X_IW = :I"), {f->DocumentId}),
              QStringLiteral("2"));
}

TEST_F(StocktakingWindow, ALaterStocktakingOfTheGoodsBlocksModify)
{
    // The document under test: 1 June, kawa. The cases below place a second stocktaking around it.
    const int iw = committedStocktaking(w, QStringLiteral("2017-06-01 12:00"), kawa, QStringLiteral("10"),
                                        QStringLiteral("10"));
    const int herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HER"));
    // A block needs both a later date and the same goods, so two of the cases each lack one of
    // these.
    struct Case {
        const char* Name;
        int Goods;
        const char* Date;
        bool Blocked;
    };
    const Case cases[] = {{"later, same goods", kawa, "2017-06-10 12:00", true},
                          {"later, other goods", herbata, "2017-06-10 12:00", false},
                          {"earlier, same goods", kawa, "2017-05-20 12:00", false}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.Name);
        // Committed before the window opens, because the later stocktaking stands for work already
        // saved elsewhere.
        const int later = committedStocktaking(w, QString::fromLatin1(t.Date), t.Goods, QStringLiteral("1"),
                                               QStringLiteral("1"));
        TDokumentIWForm* f = open(iw);
        ASSERT_TRUE(f);
        recorder().clear();
        // `CanModify()` does more than answer: when it refuses, it also shows the reason, which is
        // why the messages are cleared just before.
        EXPECT_EQ(f->CanModify(), !t.Blocked);
        if (t.Blocked) {
            EXPECT_EQ(lastMessage(), kel::warehouse::LaterStocktakingText());
        }
        discard(f);
        // The second stocktaking must go before the next case; the first one, later and of the
        // same goods, would otherwise block the other two as well. Its lines are deleted before
        // the header they refer to.
        kel::test::exec(*c, QStringLiteral("DELETE FROM IW_X_TOWAR WHERE X_IW = :I"), {later});
        kel::test::exec(*c, QStringLiteral("DELETE FROM IW WHERE ID = :I"), {later});
        Settle();
    }
}

TEST_F(StocktakingWindow, DeletingALineWhoseGoodsWereIssuedIsRefusedUnlessShortagesAreAllowed)
{
    for (bool shortages : {false, true}) {
        SCOPED_TRACE(shortages);
        // The second argument is the one that allows shortages; it is set before the document is
        // opened.
        SetMethod(false, shortages);
        // New goods in both passes, so the stock left by the first does not affect the second.
        const int g = Goods(QStringLiteral("Nadwyżka"), QStringLiteral("NAD"));
        // Nothing in stock and five counted, so the line itself brought in five pieces. After the
        // issue of three only two are left, and taking back five would put the stock at -3.
        const int iw = committedStocktaking(w, QStringLiteral("2017-06-01 12:00"), g, QStringLiteral("0"),
                                            QStringLiteral("5"));
        // Three of the surplus were issued afterwards.
        Issue(w, QStringLiteral("2017-06-02 10:00"), g, QStringLiteral("3"));
        TDokumentIWForm* f = open(iw);
        ASSERT_TRUE(f);
        // A saved stocktaking opens for viewing, so permission to change it comes first and edit
        // mode after it. Without edit mode the deletion below would not be tested at all.
        ASSERT_FALSE(f->ViewMode && !f->CanModify());
        f->EnterEditMode();
        ASSERT_FALSE(f->ViewMode);
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        f->actUsunPozycjeExecute();
        // The question is looked for at the front, since a refusal adds its own message after it.
        EXPECT_EQ(recorder().messages().front().text(), QStringLiteral("Czy na pewno chcesz usunąć wybrany dokument?"));
        if (shortages) {
            // With shortages allowed the stock may go below zero, so the line is removed.
            EXPECT_EQ(f->LineCount(), 0);
        } else {
            EXPECT_EQ(f->LineCount(), 1);
            EXPECT_EQ(lastMessage(), QStringLiteral("Nie można usunąć pozycji.\r\nTowar wprowadzony tą pozycją został "
                                                    "wydany lub przesunięty."));
        }
        discard(f);
    }
}

TEST_F(StocktakingWindow, DeletingASerialLineTakesBackWhatItDidToThePieces)
{
    const int aparat = Goods(QStringLiteral("Aparat"), QStringLiteral("APA"), QStringLiteral("100"), true);
    Receipt(w, QStringLiteral("2017-05-11 11:00"), aparat, QStringLiteral("3"), QStringLiteral("100.00"));
    const QString inWarehouse = QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T AND X_MAGAZYN = :M");
    // Three pieces are in stock. Counting 5 has to create two more, counting 1 has to take two out
    // of the warehouse, so the deletion is tried in both directions.
    for (const char* counted : {"5", "1"}) {
        SCOPED_TRACE(counted);
        TDokumentIWForm* f = openNew(w);
        ASSERT_TRUE(f);
        ASSERT_TRUE(pick(*f, aparat, QString::fromLatin1(counted)));
        // The pieces follow the count as soon as the line is added, before any save; this is what
        // the deletion has to undo.
        EXPECT_EQ(on(*f, inWarehouse, {aparat, w}), QString::fromLatin1(counted));
        recorder().clear();
        recorder().answer(ModalResult::Yes);
        f->actUsunPozycjeExecute();
        EXPECT_EQ(f->LineCount(), 0);
        // The three pieces of the receipt, nothing more and nothing less.
        EXPECT_EQ(on(*f, inWarehouse, {aparat, w}), QStringLiteral("3"));
        // Counted without the warehouse too: after counting 5, the two extra pieces must be gone
        // entirely, not merely moved out of the warehouse.
        EXPECT_EQ(on(*f, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T"), {aparat}), QStringLiteral("3"));
        EXPECT_EQ(on(*f, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 14 AND X_DOKUMENT = :I"),
                     {f->DocumentId}),
                  QStringLiteral("0"));
        // Dropping the document leaves the receipt's three pieces as the start of the next pass.
        discard(f);
    }
}

TEST_F(StocktakingWindow, AnExistingStocktakingOpensShownOnly)
{
    const int iw = committedStocktaking(w, QStringLiteral("2017-06-01 12:00"), kawa, QStringLiteral("10"),
                                        QStringLiteral("8"));
    TDokumentIWForm* f = open(iw);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->ViewMode);
    EXPECT_FALSE(f->actDodajPozycje->isEnabled());
    // The model itself must refuse editing; a disabled button alone would still let a count be
    // typed into the grid.
    EXPECT_FALSE(f->LinesModel->flags(f->LinesModel->index(0, f->LinesModel->ColumnOf(QStringLiteral("Stan po"))))
                     .testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(f->windowTitle().contains(QStringLiteral("9")));
}

}  // namespace
