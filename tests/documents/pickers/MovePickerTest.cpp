/*
 * Tests of the picker that puts goods on a stock move between two warehouses. Each test gets one
 * move and one delivery, written on c, while the picker works on tx, whose changes are rolled back
 * afterwards. A test shows the picker, selects goods, queues the answer to the modal line editor
 * and only then calls AcceptCurrent, because that call does not return until the editor is closed.
 * What was written is read back on tx.
 */
#include "documents/pickers/MovePicker.h"

#include "core/MirtSettings.h"
#include "documents/lines/LineEditors.h"
#include "platform/db/Query.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

using kel::Decimal;
using kel::pickertest::listedAmong;
using kel::pickertest::whenShown;
using kel::stocktest::at;
using kel::test::recorder;

class MovePicker : public kel::pickertest::LinesFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        WriteSettingBool(QStringLiteral("MM_ZEROWE"), false);
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        from = Warehouse(QStringLiteral("Główny"));
        to = Warehouse(QStringLiteral("Sklep"));
        kawa = Goods(QStringLiteral("Kawa"), QStringLiteral("KW"));
        pusty = Goods(QStringLiteral("Pusty"), QStringLiteral("PU"));
        // The only stock there is: 5 pieces at 10.00. The numbers expected below follow from it,
        // so moving 2 leaves 3 at price 10. Pusty gets no receipt and stays without stock.
        kawaLot = Receipt(from, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"),
                          Supplier(QStringLiteral("Dostawca")), {}, QStringLiteral("PZ/3"));
        mm = kel::test::insertId(*c, QStringLiteral("INSERT INTO MM (DATA, X_MAGAZYN1, X_MAGAZYN2, NR) "
                                                    "VALUES (CAST('2017-05-20 10:00' AS timestamp), :A, :B, 'M/9')"),
                                 {from, to});
        // Comes last because it binds mm. No update table is named, so the picker cannot post its
        // line through this query.
        openLines(QStringLiteral("SELECT * FROM MM_X_TOWAR WHERE X_MM = :M ORDER BY LP, ID"), {mm});
    }

    // Warehouse and date repeat those of the MM row, so that the picker and the stored move agree.
    TMovePickerValues values(bool Replacement = false) const
    {
        TMovePickerValues v;
        v.MmId = mm;
        v.WarehouseId = from;
        v.WarehouseName = QStringLiteral("Główny");
        v.Date = at(QStringLiteral("2017-05-20 10:00"));
        v.Replacement = Replacement;
        return v;
    }

    // Queues the answer and returns at once, so it has to be called before AcceptCurrent. Lot text
    // and price are taken before the click on OK closes the window.
    void answerDialog(const QString& Quantity)
    {
        whenShown<TEditTowarDoMMPozycjaForm>([this, Quantity](TEditTowarDoMMPozycjaForm& f) {
            lotText = f.lblZrodloTekst->text();
            price = f.Price();
            f.edtIlosc->setValue(Decimal::parse(Quantity).value());
            f.btnOK->click();
        });
    }

    // Lines as "quantity/replacement quantity price" joined by semicolons. With no lines
    // string_agg gives NULL, hence the empty text the refusal test checks for.
    QString mmLines()
    {
        return kel::test::value(*tx, QStringLiteral("SELECT string_agg(ILOSC::text || '/' || ILOSC_ZAMIENNIK::text || ' ' "
                                                    "|| CENANETTO::text, ';' ORDER BY ID) FROM MM_X_TOWAR WHERE X_MM = :M"),
                                {mm})
            .toString();
    }
    int lastLine()
    {
        return kel::test::value(*tx, QStringLiteral("SELECT MAX(ID) FROM MM_X_TOWAR WHERE X_MM = :M"), {mm}).toInt();
    }

    int from = 0, to = 0, kawa = 0, pusty = 0, kawaLot = 0, mm = 0;
    QString lotText;
    Decimal price;
};

TEST_F(MovePicker, DeliveryChoiceWritesTheLineAndItsCostRow)
{
    SetMethod(true);
    TSelectTowarDoPrzesunieciaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    EXPECT_EQ(p.lblMagazyn->text(), QStringLiteral("Magazyn: Główny"));
    select(p, kawa);
    answerDialog(QStringLiteral("2"));
    ASSERT_TRUE(p.AcceptCurrent());
    for (const auto& m : recorder().messages())
        ADD_FAILURE() << "said: " << m.text().toStdString();
    // The editor shows the delivery as it stood before this line, with all 5 pieces.
    EXPECT_EQ(lotText, QStringLiteral("PZ PZ/3\r\nDostawca\r\nIlość: 5.000\r\nCena:  10,00"));
    EXPECT_EQ(price, Decimal(10));
    EXPECT_EQ(mmLines(), QStringLiteral("2.000/0.000 10.0000"));
    // The cost row points to delivery kawaLot and takes 2 pieces from it at its price of 10.00.
    EXPECT_EQ(kel::pickertest::layersOn(*tx, 9, lastLine()), QStringList{QStringLiteral("10:%1 2.000 10.00").arg(kawaLot)});
    // The move's line query shows the new line, and the list what is left.
    EXPECT_EQ(lines->recordCount(), 1);
    EXPECT_EQ(p.CurrentGoodsId(), kawa);
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 3.0);
    EXPECT_TRUE(p.LinesAdded());
}

// Same stock and answer as in the test before, but the 2 pieces go to ILOSC_ZAMIENNIK and ILOSC
// stays 0.
TEST_F(MovePicker, ReplacementWritesTheReplacementQuantityAndNoCostRow)
{
    SetMethod(true);
    TSelectTowarDoPrzesunieciaForm p(nullptr, tx.get(), lines.get(), values(true));
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    answerDialog(QStringLiteral("2"));
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_EQ(mmLines(), QStringLiteral("0.000/2.000 10.0000"));
    EXPECT_TRUE(kel::pickertest::layersOn(*tx, 9, lastLine()).isEmpty());
    // What the replacement holds is not offered again.
    EXPECT_EQ(p.CurrentValue(QStringLiteral("ilosc")).toString().toDouble(), 3.0);
}

// The button brings up goods without stock only when delivery choice is off, so just one of the
// four combinations lists Pusty.
TEST_F(MovePicker, GoodsWithoutStockAreNeverListedWithDeliveryChoice)
{
    struct Case {
        bool deliveryChoice;
        bool zeroButton;
        bool emptyListed;
    };
    for (const Case& k : {Case{true, true, false}, Case{true, false, false}, Case{false, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << "delivery choice " << k.deliveryChoice << ", button " << k.zeroButton);
        SetMethod(k.deliveryChoice);
        TSelectTowarDoPrzesunieciaForm p(nullptr, tx.get(), lines.get(), values());
        p.show();
        kel::test::processEvents();
        p.SetShowZeroStock(k.zeroButton);
        kel::test::processEvents();
        EXPECT_EQ(listedAmong(p, {pusty}).size(), k.emptyListed ? 1 : 0);
        // Kawa has to be there in each case, so that a missing Pusty cannot come from an empty
        // list.
        EXPECT_EQ(listedAmong(p, {kawa}).size(), 1);
        p.close();
    }
}

// The stocktaking of the target is dated 2017-06-01, after the move of 2017-05-20, and counts the
// same goods.
TEST_F(MovePicker, LaterStocktakingOfTheTargetRefusesTheGoods)
{
    const int iw = kel::test::insertId(*c, QStringLiteral("INSERT INTO IW (DATA, X_MAGAZYN, NR) "
                                                          "VALUES (CAST('2017-06-01 12:00' AS timestamp), :W, 'I/1')"),
                                       {to});
    kel::test::exec(*c, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, LP) VALUES (:I, :T, 1, 1)"),
                    {iw, kawa});
    TSelectTowarDoPrzesunieciaForm p(nullptr, tx.get(), lines.get(), values());
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    recorder().clear();
    // No editor answer is queued, since the refusal has to come before the editor opens.
    EXPECT_FALSE(p.AcceptCurrent());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("inwentaryzacji z poźniejszą datą")));
    EXPECT_TRUE(mmLines().isEmpty());
}

} // namespace
