/*
 * Drives a small picker built on TWarehousePickerForm against real goods and checks what it lists,
 * stores and says. The fixture writes goods, receipts and settings through c, while the pickers
 * read through tx, a second connection with its own transaction. Most tests build a picker, show
 * it, let events run and then compare its rows with the names stored in TOWAR. Where a window runs
 * its own loop, the test leaves a callback with whenShown first and opens the window afterwards.
 */
#include "documents/pickers/WarehousePicker.h"

#include "core/MirtSettings.h"
#include "masterdata/goods/EditTowar.h"
#include "masterdata/goods/GoodsWindows.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/support/Offscreen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

namespace {

using kel::pickers::LastRemarksSql;
using kel::pickers::WarehouseGoodsFilterSql;
using kel::pickers::ZeroStockSql;
using kel::pickertest::listedAmong;
using kel::pickertest::whenShown;
using kel::test::recorder;

// The smallest picker on the base: goods with their stock in one warehouse.
class TStockPicker : public TWarehousePickerForm {
public:
    TStockPicker(kel::db::Connection* Connection, int WarehouseId)
        : TWarehousePickerForm(nullptr, Connection, QStringLiteral("WZ_ZEROWE"))
    {
        // The LEFT JOIN keeps goods that have no stock row in this warehouse: their S.ILOSC is
        // null, which the list shows as 0.000, and the zero-stock condition decides whether they
        // stay. The raw S.ILOSC goes into that condition, not the COALESCE. The three-argument
        // arg() fills all the places in one pass, so a percent sign inside an inserted piece of
        // SQL is not taken for a place.
        SetListSql(QStringLiteral("SELECT T.ID, T.NAZWA, T.SYMBOL, T.KODKRESKOWY, T.KOLOR, T.SYMBOL_PRODUCENTA, "
                                  "COALESCE(S.ILOSC, 0.000) AS ILOSC, %1 AS OSTATNIEUWAGI "
                                  "FROM TOWAR T LEFT JOIN TOWAR_X_MAGAZYN S ON S.X_TOWAR = T.ID AND S.X_MAGAZYN = :MAGAZYN "
                                  "WHERE %2 AND %3 ORDER BY T.NAZWA, T.ID")
                       .arg(LastRemarksSql(QStringLiteral("S.ILOSC"), QStringLiteral("T.ID"), QStringLiteral(":MAGAZYN")),
                            WarehouseGoodsFilterSql(), ZeroStockSql(QStringLiteral("S.ILOSC"))));
        // One value serves both the join and the remarks expression, which name the same :MAGAZYN.
        SetParam(QStringLiteral("MAGAZYN"), WarehouseId);
    }
    // Answers RestoreZeroStock(). A test that wants false sets it after construction and before
    // show().
    bool restore = true;

protected:
    bool RestoreZeroStock() const override { return restore; }
};

// Five goods in one warehouse, each there for one rule of the list: arabica and herbata have
// stock, mielona has none, usluga is a service with stock and ukryta is hidden with stock.
class WarehousePicker : public kel::stocktest::StockFixture {
protected:
    static void SetUpTestSuite() { RegisterGoodsWindows(); }

    void SetUp() override
    {
        StockFixture::SetUp();
        // With both settings off a picker starts with the zero-stock button up, so the plain list
        // of these goods is herbata, arabica.
        WriteSettingBool(QStringLiteral("WZ_ZEROWE"), false);
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        w = Warehouse();
        arabica = Goods(QStringLiteral("Kawa ziarnista Arabica"), QStringLiteral("KW-01"));
        // The word KAWA stands in the symbol and not in the name, so a search for "kawa" reaches
        // this item through SYMBOL alone.
        herbata = Goods(QStringLiteral("Herbata czarna"), QStringLiteral("HB KAWA"));
        mielona = Goods(QStringLiteral("Kawa mielona"), QStringLiteral("KM"));
        usluga = Goods(QStringLiteral("Kawa parzenie"), QStringLiteral("KP"), QStringLiteral("1.00"), false, 1);
        ukryta = Goods(QStringLiteral("Kawa ziarnista ukryta"), QStringLiteral("KU"));
        // The id inside the code makes it differ between goods: id 42 gives 59000421.
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = '59000' || ID::text || '1' WHERE ID IN (:A, :B)"),
                        {arabica, herbata});
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = :ID"), {ukryta});
        // The remark text is what the remarks test looks for in the arabica row; the other
        // receipts carry none.
        Receipt(w, QStringLiteral("2017-05-10 10:00"), arabica, QStringLiteral("5"), QStringLiteral("10.00"), 0,
                QStringLiteral("Dostawa poranna"));
        Receipt(w, QStringLiteral("2017-05-10 10:00"), herbata, QStringLiteral("3"), QStringLiteral("4.00"));
        // The service gets stock on purpose, as does the hidden item below: their absence from a
        // list then cannot be put down to the zero-stock rule.
        Receipt(w, QStringLiteral("2017-05-10 10:00"), usluga, QStringLiteral("1"), QStringLiteral("1.00"));
        Receipt(w, QStringLiteral("2017-05-10 10:00"), ukryta, QStringLiteral("2"), QStringLiteral("8.00"));
        // Rows written through c after this point still have to reach the pickers, as the group
        // test expects of its new group.
        tx.reset(OpenTransactionConnection(nullptr, true));
        mine = {arabica, herbata, mielona, usluga, ukryta};
    }

    void TearDown() override
    {
        // TearDown also runs when SetUp has failed, possibly before tx was opened.
        if (tx)
            RollbackTransaction(*tx);
        tx.reset();
        // FilterTable changes this setting row by row, so it is set to true here whichever row ran
        // last.
        WriteSettingBool(QStringLiteral("FILTER_WORDS"), true);
        StockFixture::TearDown();
    }

    QString name(int Goods)
    {
        return kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {Goods}).toString();
    }
    // Keeps the order of the ids, and comparing string lists is sensitive to order, so an expected
    // list must be written in the picker's ORDER BY: name first, then id.
    QStringList names(const QList<int>& Goods)
    {
        QStringList out;
        for (int g : Goods)
            out << name(g);
        return out;
    }

    int w = 0, arabica = 0, herbata = 0, mielona = 0, usluga = 0, ukryta = 0;
    QList<int> mine;
    std::unique_ptr<kel::db::Connection> tx;
};

TEST_F(WarehousePicker, FilterTable)
{
    TStockPicker p(tx.get(), w);
    p.show();
    kel::test::processEvents();
    struct Case {
        bool words;
        QString text;
        bool zero;
        bool hidden;
        QList<int> expected;
    };
    // The code contains a generated id, so it has to be read back before the table can use it.
    const QString code = kel::test::value(*c, QStringLiteral("SELECT KODKRESKOWY FROM TOWAR WHERE ID = :ID"), {arabica})
                             .toString();
    // Upper and lower case are expected to match, and a double space still separates two words.
    // "KAWA ZIAR" occurs in the name of ukryta too, which stays out of that row because hidden is
    // false. "kw-0?" has to find KW-01, the question mark standing for the last character.
    const Case cases[] = {
        // Every word in the name, in any order, or every word in the symbol.
        {true, QStringLiteral("ziarnista kawa"), false, false, {arabica}},
        {true, QStringLiteral("hb  KAWA"), false, false, {herbata}},
        // Words are never spread over name and symbol.
        {true, QStringLiteral("herbata kw-01"), false, false, {}},
        // Without the setting the whole text must occur in one field.
        {false, QStringLiteral("ziarnista kawa"), false, false, {}},
        {false, QStringLiteral("KAWA ZIAR"), false, false, {arabica}},
        {false, QStringLiteral("kw-0?"), false, false, {arabica}},
        {false, code, false, false, {arabica}},
        {true, code, false, false, {arabica}},
        // Goods without stock only with the zero-stock button, hidden goods
        // only with theirs; a service never, whatever its stock.
        {false, QStringLiteral("kawa"), false, false, {herbata, arabica}},
        {false, QStringLiteral("kawa"), true, false, {herbata, mielona, arabica}},
        {false, QStringLiteral("kawa"), false, true, {herbata, arabica, ukryta}},
        {true, QStringLiteral("kawa"), true, true, {herbata, mielona, arabica, ukryta}},
    };
    // The same picker serves all the rows, so each row sets the word setting, both buttons and the
    // text; anything left out would carry over from the row before.
    for (const Case& k : cases) {
        WriteSettingBool(QStringLiteral("FILTER_WORDS"), k.words);
        p.actPokazZerowe->setChecked(k.zero);
        p.actPokazUkryte->setChecked(k.hidden);
        // Typed into the filter box, as a user does.
        p.edtZnajdz->setText(k.text);
        // The filter is applied by hand instead of waiting for the timer, which is stopped so that
        // it cannot refresh the list a second time. The parameters go in before the refresh that
        // uses them.
        p.tmrFilter->stop();
        p.SetFilterParams(k.text);
        p.RefreshKeepingGoods();
        QStringList expected = names(k.expected);
        EXPECT_EQ(listedAmong(p, mine), expected) << k.text.toStdString() << " words " << k.words << " zero " << k.zero
                                                  << " hidden " << k.hidden;
    }
    // The picture shows the state of the last row: "kawa" in the filter box and both buttons down.
    kel::test::grabToPng(&p, QStringLiteral("warehouse_picker_base"));
    EXPECT_TRUE(kel::test::untidyPlaces(&p).isEmpty()) << kel::test::untidyPlaces(&p).join(u'\n').toStdString();
    p.close();
}

TEST_F(WarehousePicker, GroupComboLimitsTheListAndAllGoodsComeBack)
{
    const int group = kel::test::insertId(*c, QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"),
                                          {unique(QStringLiteral("Kawy"))});
    // Herbata stays outside the group, so its disappearance from the list shows that the limit
    // works.
    kel::test::exec(*c, QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_GRUPATOWAROW, X_TOWAR) VALUES (:G, :T)"),
                    {group, arabica});
    TStockPicker p(tx.get(), w);
    p.show();
    kel::test::processEvents();
    EXPECT_EQ(p.cbGrupa->itemText(0), QStringLiteral("<Wszystkie>"));
    EXPECT_EQ(listedAmong(p, mine), names({herbata, arabica}));
    // findData gives -1 for an unknown id, which would clear the combo instead of choosing the
    // group.
    p.cbGrupa->setCurrentIndex(p.cbGrupa->findData(group));
    EXPECT_EQ(listedAmong(p, mine), names({arabica}));
    p.cbGrupa->setCurrentIndex(0);
    EXPECT_EQ(listedAmong(p, mine), names({herbata, arabica}));
    p.close();
}

TEST_F(WarehousePicker, RemarksAreComputedOnlyWhileTheirColumnIsShown)
{
    TStockPicker p(tx.get(), w);
    p.show();
    kel::test::processEvents();
    const int col = p.QList->fieldIndex(TWarehousePickerForm::RemarksField());
    ASSERT_GE(col, 0);
    auto remarksOfArabica = [&] {
        const int row = p.QList->findRow(QStringLiteral("id"), arabica);
        return row < 0 ? QStringLiteral("<none>") : p.QList->value(row, col).toString();
    };
    EXPECT_FALSE(p.GridListaViewTable->isColumnHidden(col));
    EXPECT_TRUE(remarksOfArabica().contains(QStringLiteral("Dostawa poranna"))) << remarksOfArabica().toStdString();
    p.SetLastRemarksVisible(false);
    EXPECT_TRUE(p.GridListaViewTable->isColumnHidden(p.QList->fieldIndex(TWarehousePickerForm::RemarksField())));
    // The value comes from the list's data, not from the grid. Hiding the column alone would leave
    // the text there; an empty one shows that it was not computed.
    EXPECT_EQ(remarksOfArabica(), QString());
    p.SetLastRemarksVisible(true);
    EXPECT_TRUE(remarksOfArabica().contains(QStringLiteral("Dostawa poranna")));
    p.close();
}

TEST_F(WarehousePicker, ZeroStockButtonComesFromItsSettingAndIsKeptOnlyWhenTheWorkstationAsks)
{
    // Each picker below lives in its own block, so it is closed and destroyed before the setting
    // is read or the next picker is built.
    WriteSettingBool(QStringLiteral("WZ_ZEROWE"), true);
    {
        TStockPicker p(tx.get(), w);
        p.show();
        kel::test::processEvents();
        EXPECT_TRUE(p.ShowZeroStock());
        EXPECT_TRUE(listedAmong(p, mine).contains(name(mielona)));
        // The button moves away from the stored true, so a setting that was saved by mistake would
        // read false afterwards.
        p.SetShowZeroStock(false);
        p.close();
    }
    // ZEROWE off: the change is not stored.
    EXPECT_TRUE(ReadSettingBool(QStringLiteral("WZ_ZEROWE")));

    WriteSettingBool(QStringLiteral("ZEROWE"), true);
    {
        TStockPicker p(tx.get(), w);
        p.show();
        kel::test::processEvents();
        EXPECT_TRUE(p.ShowZeroStock());
        p.SetShowZeroStock(false);
        p.close();
    }
    EXPECT_FALSE(ReadSettingBool(QStringLiteral("WZ_ZEROWE")));

    // A picker that does not restore the button starts with it up whatever the setting.
    WriteSettingBool(QStringLiteral("WZ_ZEROWE"), true);
    WriteSettingBool(QStringLiteral("ZEROWE"), false);
    TStockPicker p(tx.get(), w);
    // The setting is true again at this point. Had it stayed false from the second picker, a
    // button that is up would prove nothing about restore.
    p.restore = false;
    p.show();
    kel::test::processEvents();
    EXPECT_FALSE(p.ShowZeroStock());
    EXPECT_FALSE(listedAmong(p, mine).contains(name(mielona)));
    p.close();
}

TEST_F(WarehousePicker, StaysOpenAfterOkAndClosesWithZamknijInEveryMode)
{
    // Not modal: OK hands the row over and the picker stays for the next line.
    {
        TStockPicker p(tx.get(), w);
        // The spy has to be connected before the click, since it counts just the signals sent
        // after it was made.
        QSignalSpy accepted(&p, &TBaseListForm::SelectionAccepted);
        p.show();
        kel::test::processEvents();
        EXPECT_EQ(p.windowTitle(), QStringLiteral("Znajdź towar"));
        EXPECT_EQ(p.btnCancel->text(), QStringLiteral("Zamknij"));
        const int row = p.QList->findRow(QStringLiteral("id"), arabica);
        ASSERT_GE(row, 0);
        // OK hands over the current row, so one is chosen first.
        p.GridListaViewTable->setCurrentIndex(p.QList->index(row, 0));
        p.btnOK->click();
        EXPECT_EQ(accepted.count(), 1);
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(p.CurrentGoodsId(), arabica);
        p.btnCancel->click();
        EXPECT_FALSE(p.isVisible());
    }
    // Prepared without showing: nothing read until it is shown, then the same list.
    TStockPicker prepared(tx.get(), w);
    EXPECT_FALSE(prepared.ListOpen());
    // Modal: the same picker in its own loop.
    whenShown<TWarehousePickerForm>([&](TWarehousePickerForm& p) {
        EXPECT_EQ(listedAmong(p, mine), names({herbata, arabica}));
        p.btnOK->click();
        EXPECT_TRUE(p.isVisible());
        p.btnCancel->click();
    });
    // Does not return until the picker is closed, which the callback above does with its last
    // click; the callback therefore has to be in place before this call.
    prepared.ShowModal();
    EXPECT_FALSE(prepared.isVisible());
}

TEST_F(WarehousePicker, StocktakingCheckNamesTheGoodsAndRefuses)
{
    const int iw = kel::test::insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR) "
                                                          "VALUES (CAST('2017-06-01 12:00' AS timestamp), :W, 'I/1')"),
                                       {w});
    kel::test::exec(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, LP) VALUES (:I, :T, 1, 1)"),
                    {iw, arabica});
    TStockPicker p(tx.get(), w);
    // Cleared so that the count of 1 below belongs to the check alone.
    recorder().clear();
    // 20 May lies before the stocktaking of 1 June, so the counted arabica is refused while
    // herbata, asked with the same date and warehouse, passes without adding a message.
    EXPECT_FALSE(p.CheckStocktaking(arabica, name(arabica), w, kel::stocktest::at(QStringLiteral("2017-05-20 10:00"))));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Towar „%1” nie może zostać dołączony do dokumentu, ponieważ jest on elementem "
                             "inwentaryzacji z poźniejszą datą niż bieżący dokument")
                  .arg(name(arabica)));
    EXPECT_TRUE(p.CheckStocktaking(herbata, name(herbata), w, kel::stocktest::at(QStringLiteral("2017-05-20 10:00"))));
    EXPECT_EQ(recorder().count(), 1u);
}

TEST_F(WarehousePicker, ChangedGoodsCardLeavesTheListOnTheGoods)
{
    // The card saves only an item with a unit and a symbol of its own.
    kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET X_JEDNOSTKAMIARY = :J, SYMBOL = 'HB-' || ID::text WHERE ID = :ID"),
                    {md->unit(QStringLiteral("szt.")), herbata});
    // From here on any recorded message counts as a failure and is reported with its text at the
    // end.
    recorder().clear();
    // The administrator may change goods cards.
    CurrentUserId = -1;
    TStockPicker p(tx.get(), w);
    p.show();
    kel::test::processEvents();
    const int row = p.QList->findRow(QStringLiteral("id"), herbata);
    ASSERT_GE(row, 0);
    p.GridListaViewTable->setCurrentIndex(p.QList->index(row, 0));
    whenShown<TEditTowarForm>([&](TEditTowarForm& f) {
        EXPECT_EQ(f.GoodsId(), herbata);
        // The id in the new name lets the final check tell this very edit from any other text in
        // the row.
        f.edtNazwa->setText(QStringLiteral("Herbata czarna liściasta %1").arg(herbata));
        f.btnOK->click();
    });
    // The callback is left before the action is triggered, because the card has to be filled in
    // and accepted while it is open.
    p.actEdytuj->trigger();
    for (const auto& m : recorder().messages())
        ADD_FAILURE() << "said: " << m.text().toStdString();
    EXPECT_EQ(p.CurrentGoodsId(), herbata);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("nazwa")).toString(), QStringLiteral("Herbata czarna liściasta %1").arg(herbata));
    p.close();
}

} // namespace
