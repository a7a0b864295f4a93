/*
 * Exercises the window that picks goods for a goods receipt, from the rows it lists to what a pick
 * leaves in the database. The fixture seeds two warehouses, a few goods and a receipt without
 * lines, then opens the line dataset that the window adds to. A typical test shows the window,
 * selects a row, arms a handler for the item editor and calls AcceptCurrent, which runs that
 * editor before it returns, so the handler has to be armed first. Results are then read back
 * through tx, the transaction handed to the window, and messages through the shared recorder.
 */
#include "documents/pickers/ReceiptPicker.h"

#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "documents/lines/ItemEditors.h"
#include "platform/db/Query.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

using kel::Decimal;
using kel::pickertest::listedAmong;
using kel::pickertest::whenShown;
using kel::stocktest::at;
using kel::test::recorder;

// The seeded numbers are chosen so that the sources of a value can be told apart: coffee has 5 in
// w and 2 in w2, and its card price of 9.00 differs from its purchase price of 10.00.
class ReceiptPicker : public kel::pickertest::LinesFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // Only the general key is written here; a test whose result depends on goods without stock
        // sets PZ_ZEROWE itself.
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        w = Warehouse(QStringLiteral("Główny"));
        w2 = Warehouse(QStringLiteral("Drugi"));
        kawa = Goods(QStringLiteral("Kawa"), QStringLiteral("KW"), QStringLiteral("9.00"));
        // Gets no receipt below, so it has no stock and shows whether the zero-stock filter works.
        pusty = Goods(QStringLiteral("Pusty"), QStringLiteral("PU"));
        aparat = Goods(QStringLiteral("Aparat"), QStringLiteral("AP"), QStringLiteral("100.00"), true);
        Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
        Receipt(w2, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("2"), QStringLiteral("10.00"));
        // The document being filled. Its date lies after the stock receipts and issues of the
        // tests, so their batches already exist on that day.
        kel::test::MasterData::Receipt r;
        r.warehouse = w;
        r.date = QStringLiteral("2017-05-25 10:00");
        r.number = QStringLiteral("P/20");
        pz = md->receipt(r);
        // A global, set before a window is built, and the same warehouse that values() passes.
        AktMag = w;
        openLines(QStringLiteral("SELECT * FROM PZ_X_TOWAR WHERE X_PZ = :P ORDER BY ID"), {pz}, QStringLiteral("PZ_X_TOWAR"));
    }

    // ReturnWz is the id of the WZ whose goods a customer brings back; 0 makes it a regular
    // receipt that lists the stock instead.
    TReceiptPickerValues values(int ReturnWz = 0) const
    {
        TReceiptPickerValues v;
        v.DocumentId = pz;
        v.WarehouseId = w;
        v.Date = at(QStringLiteral("2017-05-25 10:00"));
        v.ReturnWzId = ReturnWz;
        return v;
    }

    // Returns void because ASSERT_GE needs it. A failed assertion leaves only this helper, so the
    // calling test carries on with the row that was current before.
    void selectRow(TWarehousePickerForm& P, const QString& Field, int Value)
    {
        const int row = P.QList->findRow(Field, Value);
        ASSERT_GE(row, 0) << "row not listed";
        P.GridListaViewTable->setCurrentIndex(P.QList->index(row, 0));
    }

    // Arms the answer for one run of the editor; call it before each AcceptCurrent that should get
    // that far. Quantity is captured by value because the handler runs after this method has
    // returned, and it must parse as a number.
    void answerEditor(const QString& Quantity)
    {
        whenShown<TEditTowarDoPZPozycjaForm>([this, Quantity](TEditTowarDoPZPozycjaForm& f) {
            // The labels are read before the quantity is typed, so they show the state in which
            // the editor opened.
            lotText = f.lblZrodloTekst->text();
            priceEnabled = f.edtCenaNetto->isEnabled();
            lastPriceShown = f.btnCenaOstatniegoZakupu->isVisible();
            f.edtIlosc->setValue(Decimal::parse(Quantity).value());
            f.btnOK->click();
        });
    }

    // A WZ of serial pieces of the camera that left warehouse w, one piece
    // left in stock; the pieces are named so that the test can follow them.
    int serialIssue(const QStringList& Numbers, int& WzLine)
    {
        // One piece more than the issue takes: for two numbers, 3 are received and 2 issued, which
        // leaves the piece named at the end.
        const int in = Receipt(w, QStringLiteral("2017-05-11 10:00"), aparat, QString::number(Numbers.size() + 1),
                               QStringLiteral("100.00"));
        WzLine = Issue(w, QStringLiteral("2017-05-12 10:00"), aparat, QString::number(Numbers.size()));
        // Issue gives the id of the line; the window is opened with the id of its document.
        const int wz = kel::test::value(*c, QStringLiteral("SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :L"), {WzLine}).toInt();
        // History goes first: its rows point at the pieces, and the subselect finds them only
        // while the pieces still exist.
        kel::test::exec(*c, QStringLiteral("DELETE FROM NUMERSERYJNYHIST WHERE X_NUMERSERYJNY IN "
                                           "(SELECT ID FROM NUMERSERYJNY WHERE X_TOWAR = :T)"),
                        {aparat});
        kel::test::exec(*c, QStringLiteral("DELETE FROM NUMERSERYJNY WHERE X_TOWAR = :T"), {aparat});
        // An issued piece has no warehouse and two history rows, type 10 for the receipt line and
        // type 11 for the WZ line. A piece in stock has its warehouse and the type 10 row alone.
        const auto piece = [&](const QString& Number, bool Issued) {
            const int id = kel::test::insertId(*c, QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN) "
                                                                  "VALUES (:N, :T, :W)"),
                                               {Number, aparat, Issued ? QVariant() : QVariant(w)});
            kel::test::exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                               "VALUES (:P, 10, :L, :D)"),
                            {id, in, ReceiptOf(in)});
            if (Issued)
                kel::test::exec(*c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                                   "VALUES (:P, 11, :L, :D)"),
                                {id, WzLine, wz});
        };
        for (const QString& n : Numbers)
            piece(n, true);
        piece(QStringLiteral("SN-ZOSTAJE"), false);
        // The receipt is the customer's return.
        kel::test::exec(*c, QStringLiteral("UPDATE PZ SET TYP_PRZYJECIA = 2 WHERE ID = :P"), {pz});
        return wz;
    }

    int w = 0, w2 = 0, kawa = 0, pusty = 0, aparat = 0, pz = 0;
    // What the editor showed when answerEditor last ran. The flags start as true, so an
    // EXPECT_FALSE on them can pass only if the editor really opened.
    QString lotText;
    bool priceEnabled = true, lastPriceShown = true;
};

TEST_F(ReceiptPicker, RegularReceiptSumsTheChosenWarehouseAndTakesTheCardPrice)
{
    // Keeps the goods without stock out of the list, which the check on pusty below relies on.
    WriteSettingBool(QStringLiteral("PZ_ZEROWE"), false);
    TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    EXPECT_EQ(p.ListWarehouseId(), w);
    selectRow(p, QStringLiteral("id"), kawa);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 5.0);
    EXPECT_EQ(listedAmong(p, {pusty}).size(), 0);
    // All warehouses together: 5 from w and 2 from w2 make the 7 expected below, and the choice of
    // a single warehouse is locked meanwhile.
    p.actWszystkieMagazyny->setChecked(true);
    kel::test::processEvents();
    EXPECT_FALSE(p.cbMagazyn->isEnabled());
    // The row is looked up again, since the list now holds other figures than when it was first
    // selected.
    selectRow(p, QStringLiteral("id"), kawa);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 7.0);

    answerEditor(QStringLiteral("3"));
    ASSERT_TRUE(p.AcceptCurrent());
    // A plain pick has nothing to say, so a recorded message fails the test and its text is
    // printed.
    for (const auto& m : recorder().messages())
        ADD_FAILURE() << "said: " << m.text().toStdString();
    EXPECT_EQ(lotText, QStringLiteral("7,000"));
    EXPECT_TRUE(priceEnabled);
    EXPECT_FALSE(lastPriceShown);
    // The line takes 3 at the card price of 9.00, not the 10.00 the batch was bought at. The texts
    // also fix the scale, three places for quantity and four for price.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT ILOSC::text || ' ' || CENANETTO::text FROM PZ_X_TOWAR "
                                                   "WHERE X_PZ = :P"),
                               {pz})
                  .toString(),
              QStringLiteral("3.000 9.0000"));
    EXPECT_TRUE(p.LinesAdded());
    kel::test::grabToPng(&p, QStringLiteral("receipt_picker"));
}

// A look-up of the pick that fails on the document's transaction is shown
// and leaves that transaction usable: the same pick then goes through.
TEST_F(ReceiptPicker, AFailedLookUpLeavesTheDocumentsTransactionUsable)
{
    TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    selectRow(p, QStringLiteral("id"), kawa);
    // A table of the session's own shadows the stock: its read fails.
    kel::test::exec(*tx, QStringLiteral("CREATE TEMP TABLE TOWAR_X_MAGAZYN (X_TOWAR integer)"));
    recorder().clear();
    // No editor handler is armed, because the pick has to stop before the editor opens.
    EXPECT_FALSE(p.AcceptCurrent());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("ilosc"))) << recorder().last().text().toStdString();
    // After an error PostgreSQL refuses further statements until a rollback, whole or to a
    // savepoint. A usable transaction therefore shows that the failure was contained and earlier
    // work in it kept.
    ASSERT_TRUE(IsTransactionUsable(*tx));
    // The schema is spelled out so that the real stock table cannot be the one dropped.
    kel::test::exec(*tx, QStringLiteral("DROP TABLE pg_temp.TOWAR_X_MAGAZYN"));
    EXPECT_EQ(lines->recordCount(), 0);
    recorder().clear();
    answerEditor(QStringLiteral("2"));
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT ILOSC::text FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz}).toString(),
              QStringLiteral("2.000"));
}

// The stock is shown as in every picker, grouped with two places, while
// the row keeps the three the warehouse counts in.
TEST_F(ReceiptPicker, QuantitiesShowGroupedWithTwoPlaces)
{
    const int maka = Goods(QStringLiteral("Mąka"), QStringLiteral("MK"));
    Receipt(w, QStringLiteral("2017-05-10 10:00"), maka, QStringLiteral("1234.567"), QStringLiteral("1.00"));
    TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    // Taken from Qt's locale data rather than typed, as the Polish separator is not an ordinary
    // space.
    const QChar group = QLocale(QLocale::Polish, QLocale::Poland).groupSeparator().at(0);
    const struct {
        int goods;
        QString raw;
        QString shown;
    } cases[] = {
        {kawa, QStringLiteral("5.000"), QStringLiteral("5,00")},
        {maka, QStringLiteral("1234.567"), QStringLiteral("1") + group + QStringLiteral("234,57")},
    };
    const int column = p.QList->fieldIndex(QStringLiteral("ilosc"));
    ASSERT_GE(column, 0);
    for (const auto& k : cases) {
        const int row = p.QList->findRow(QStringLiteral("id"), k.goods);
        ASSERT_GE(row, 0) << k.raw.toStdString();
        const QModelIndex i = p.QList->index(row, column);
        // Rounding and grouping are done by the delegate, so its text is compared apart from the
        // model's value: 1234.567 is shown with 234,57 after the separator while the row still
        // holds all three places.
        auto* delegate = qobject_cast<QStyledItemDelegate*>(p.GridListaViewTable->itemDelegateForIndex(i));
        ASSERT_NE(delegate, nullptr);
        EXPECT_EQ(delegate->displayText(p.QList->data(i), QLocale()), k.shown);
        EXPECT_EQ(p.QList->value(row, QStringLiteral("ilosc")).toString(), k.raw);
    }
    selectRow(p, QStringLiteral("id"), maka);
    kel::test::grabToPng(&p, QStringLiteral("receipt_picker_quantities"));
}

TEST_F(ReceiptPicker, ZeroStockSettingPersists)
{
    // Both keys start as true, so the first window shows goods without stock whichever of them it
    // reads.
    WriteSettingBool(QStringLiteral("PZ_ZEROWE"), true);
    WriteSettingBool(QStringLiteral("ZEROWE"), true);
    {
        TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), values());
        p.show();
        kel::test::processEvents();
        EXPECT_TRUE(p.ShowZeroStock());
        EXPECT_EQ(listedAmong(p, {pusty}).size(), 1);
        p.SetShowZeroStock(false);
        p.close();
    }
    // A second window, built after the first is closed and destroyed, can know of the change only
    // through the stored setting.
    TSelectTowarDoPrzyjeciaForm again(nullptr, tx.get(), lines.get(), values());
    again.show();
    kel::test::processEvents();
    EXPECT_FALSE(again.ShowZeroStock());
    EXPECT_EQ(listedAmong(again, {pusty}).size(), 0);
}

TEST_F(ReceiptPicker, SelectOnlyHandsTheGoodsAndPriceToTheCaller)
{
    // A price other than the fixture's 9.00, written before the window is built, so the check
    // below proves that the current card price is handed over.
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CENA = 14.50 WHERE ID = :T"), {kawa});
    TReceiptPickerValues v = values();
    v.SelectOnly = true;
    TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), v);
    QSignalSpy accepted(&p, &TBaseListForm::SelectionAccepted);
    p.show();
    kel::test::processEvents();
    selectRow(p, QStringLiteral("id"), kawa);
    // Goes through the button rather than AcceptCurrent. No editor handler is armed, since this
    // mode ends with the signal and adds no line.
    p.btnOK->click();
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(p.property("ChosenGoodsId").toInt(), kawa);
    EXPECT_EQ(p.ChosenPrice(), Decimal::parse(u"14.50").value());
    EXPECT_EQ(lines->recordCount(), 0);
}

TEST_F(ReceiptPicker, CustomerReturnOfTwoSerialPiecesBringsBothBack)
{
    int wzLine = 0;
    const int wz = serialIssue({QStringLiteral("SN-1"), QStringLiteral("SN-2")}, wzLine);
    const QStringList issued = Layers(11, wzLine);
    ASSERT_EQ(issued.size(), 1) << "the issue drew one batch";

    // With a WZ given, the list holds what that document issued, one row per batch: both pieces
    // came from one batch, hence one row with quantity 2.
    TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), values(wz));
    p.show();
    kel::test::processEvents();
    ASSERT_EQ(p.QList->rowCount(), 1);
    selectRow(p, QStringLiteral("id"), aparat);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 2.0);
    // Kept to identify the batch row after the pick, when it should have gone from the list.
    const int kid = p.CurrentValue(QStringLiteral("kid")).toInt();

    answerEditor(QStringLiteral("2"));
    ASSERT_TRUE(p.AcceptCurrent());
    for (const auto& m : recorder().messages())
        ADD_FAILURE() << "said: " << m.text().toStdString();
    EXPECT_TRUE(lotText.startsWith(QStringLiteral("2,000 (")));
    // On a return the price is not open to editing; the line below carries the 100.00 of the
    // batch.
    EXPECT_FALSE(priceEnabled);

    kel::db::Query line(*tx, QStringLiteral("SELECT ID, X_WZ_X_TOWAR, CENANETTO FROM PZ_X_TOWAR WHERE X_PZ = :P"));
    line.setParams({pz});
    line.open();
    ASSERT_EQ(line.recordCount(), 1);
    const int newLine = line.field(QStringLiteral("ID")).asInteger();
    EXPECT_EQ(line.field(QStringLiteral("X_WZ_X_TOWAR")).asInteger(), wzLine);
    EXPECT_EQ(line.field(QStringLiteral("CENANETTO")).asDecimal(), Decimal(100));
    // The cost row ties the new receipt line (type 10) to the WZ line it reverses (type 11), with
    // 2 pieces at 100.00 making 200.00.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT TYPDOKUMENTU || ':' || X_DOKUMENT_X_TOWAR || ' ' || ILOSC::text "
                                                   "|| ' ' || KOSZT::text FROM KOSZT WHERE WYD_TYP = 10 AND X_WYD_X_TOWAR = :L"),
                               {newLine})
                  .toString(),
              QStringLiteral("11:%1 2.000 200.00").arg(wzLine));
    // Both pieces are back in w with a history row for the new line. SN-ZOSTAJE is in w too, but
    // its history names the original receipt, so the join leaves it out.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT string_agg(N.NUMER, ',' ORDER BY N.NUMER) FROM NUMERSERYJNY N "
                                                   "JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = 10 "
                                                   "AND H.X_POZYCJA = :L AND H.X_DOKUMENT = :P WHERE N.X_MAGAZYN = :W"),
                               {newLine, pz, w})
                  .toString(),
              QStringLiteral("SN-1,SN-2"));
    // Everything came back: the batch row is no longer offered.
    EXPECT_EQ(p.QList->findRow(QStringLiteral("kid"), kid), -1);
}

TEST_F(ReceiptPicker, FailureAfterTheLinePostLeavesNoLineNoCostRowAndNoHistory)
{
    int wzLine = 0;
    const int wz = serialIssue({QStringLiteral("SN-7")}, wzLine);
    // The serial history is refused after the line and its cost row went in.
    kel::test::exec(*tx, QStringLiteral("CREATE FUNCTION pg_temp.hist_odmowa() RETURNS trigger LANGUAGE plpgsql AS "
                                        "$$BEGIN RAISE EXCEPTION 'odmowa historii'; END$$"));
    kel::test::exec(*tx, QStringLiteral("CREATE TRIGGER hist_odmowa BEFORE INSERT ON NUMERSERYJNYHIST FOR EACH ROW "
                                        "EXECUTE FUNCTION pg_temp.hist_odmowa()"));
    TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), values(wz));
    p.show();
    kel::test::processEvents();
    selectRow(p, QStringLiteral("id"), aparat);
    recorder().clear();
    answerEditor(QStringLiteral("1"));
    EXPECT_FALSE(p.AcceptCurrent());
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa historii")));
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_PZ = :P"), {pz}).toInt(), 0);
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE WYD_TYP = 10 AND TYPDOKUMENTU = 11 "
                                                   "AND X_DOKUMENT_X_TOWAR = :L"),
                               {wzLine})
                  .toInt(),
              0);
    // SN-7 is still out of stock, so the piece was not moved back either.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNY WHERE X_TOWAR = :T AND X_MAGAZYN IS NULL"),
                               {aparat})
                  .toInt(),
              1);
    // The two rows are the original receipts of SN-7 and SN-ZOSTAJE; a third would be a trace of
    // the failed return.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM NUMERSERYJNYHIST H JOIN NUMERSERYJNY N "
                                                   "ON N.ID = H.X_NUMERSERYJNY WHERE N.X_TOWAR = :T AND H.TYPDOKUMENTU = 10"),
                               {aparat})
                  .toInt(),
              2);
    EXPECT_EQ(lines->recordCount(), 0);
    // A statement that still runs shows that the failure did not leave the transaction aborted.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT 1")).toInt(), 1);
}

} // namespace

namespace {

TEST_F(ReceiptPicker, EarlierReturnsAreChargedToTheBatchTheyCameBackAt)
{
    // A WZ line of 6 drawn from two batches: 5 at 10.00 and 1 at 12.00.
    const int tea = Goods(QStringLiteral("Herbata zielona"), QStringLiteral("HZ"));
    Receipt(w, QStringLiteral("2017-05-10 10:00"), tea, QStringLiteral("5"), QStringLiteral("10.00"));
    Receipt(w, QStringLiteral("2017-05-11 10:00"), tea, QStringLiteral("3"), QStringLiteral("12.00"));
    const int wzLine = Issue(w, QStringLiteral("2017-05-12 10:00"), tea, QStringLiteral("6"));
    const int wz = kel::test::value(*c, QStringLiteral("SELECT X_WZ FROM WZ_X_TOWAR WHERE ID = :L"), {wzLine}).toInt();
    // Confirms the premise: the 6 take all 5 of the older batch and 1 of the newer.
    ASSERT_EQ(Layers(11, wzLine).size(), 2);
    // The customer already gave back the 5 of the cheaper batch.
    kel::test::exec(*c, QStringLiteral("INSERT INTO KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, WYD_TYP, X_WYD_X_TOWAR, ILOSC, "
                                       "CENAZAKUPU, KOSZT, X_TOWAR, DATA) "
                                       "VALUES (11, :L, 10, 0, 5, 10.00, 50.00, :T, CAST('2017-05-13 10:00' AS timestamp))"),
                    {wzLine, tea});
    TSelectTowarDoPrzyjeciaForm p(nullptr, tx.get(), lines.get(), values(wz));
    p.show();
    kel::test::processEvents();
    ASSERT_EQ(p.QList->rowCount(), 1);
    // Of 6 issued, 5 are back, so 1 is left. The total alone would not tell the batches apart; the
    // price of 12.00 does.
    EXPECT_EQ(p.QList->value(0, QStringLiteral("ilosc")).toString().toDouble(), 1.0);
    EXPECT_EQ(p.QList->value(0, QStringLiteral("cenazakupu")).toString().toDouble(), 12.0);
}

} // namespace
