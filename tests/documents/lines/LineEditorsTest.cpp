// The line editors of purchase invoices, corrections, moves, orders and
// offers: their reference prices, limits, rights and serial ticks.
#include "documents/lines/LineEditors.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "platform/db/Query.h"
#include "tests/documents/lines/LineInput.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "ui/DecimalEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kel::lines;
using kel::Decimal;
using kel::test::dec;
using kel::test::type;
using kel::db::Connection;
using kel::db::Query;
using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Prepares goods whose prices all differ, so that a price in a line tells where it was taken from.
// Master data and earlier documents are written through c, while the edited lines and the editors
// use tx, which TearDown rolls back. Tests that bind a row take it from newLine and declare it
// before the editor, so that it outlives the editor.
class LineEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        md.emplace(*c);
        vat23 = md->vat23();
        // The serial raised here also goes into the names of the goods, warehouses and users
        // below, which keeps the tests apart.
        euro = md->currency(QStringLiteral("Euro %1").arg(++s_serial), QStringLiteral("EUR"));
        kel::test::MasterData::Goods g;
        g.name = QStringLiteral("Pompa %1").arg(s_serial);
        g.price = QStringLiteral("40.00");
        g.purchasePrice = QStringLiteral("25.50");
        goods = md->goods(g);
        // Gives the card a gross price, 40.00 × 1.23 = 49.20, and the euro as its currency, for
        // the tests that take the card price.
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CENABRUTTO = 49.20, X_WALUTA = :W WHERE ID = :T"),
                        QVariantList{euro, goods});
        firm = md->customer();
        // Opened after the master data is saved, so that the editors can see it.
        tx.reset(OpenTransactionConnection(nullptr, true));
        MirtValues.B_BRAKIMAGAZYNOWE = false;
        MirtValues.ZKART = false;
        CurrentUserId = -1;
    }
    void TearDown() override
    {
        if (tx)
            RollbackTransaction(*tx);
        CurrentUserId = -1;
        // The move test turns this switch on, and it belongs to the whole process, so it is put
        // back here.
        MirtValues.ZKART = false;
    }

    std::unique_ptr<Query> newLine(const QString& Table)
    {
        // No row matches, but the query still knows the columns of the table and can insert a
        // blank row for the editor to fill.
        auto q = std::make_unique<Query>(*tx, QStringLiteral("SELECT * FROM %1 WHERE ID = -1").arg(Table));
        q->setUpdateTable(Table);
        q->open();
        q->insert();
        q->setValue(QStringLiteral("X_TOWAR"), goods);
        return q;
    }

    // A purchase invoice of the goods, committed as other documents are.
    void purchase(int Supplier, const char* Date, const char* Net, const char* Gross, int Currency = 0)
    {
        // A Currency of 0 is stored as null, which means no foreign currency on the invoice.
        const int fz = kel::test::insertId(*c, QStringLiteral("INSERT INTO FZ (DATA, X_FIRMA, X_WALUTA) VALUES "
                                                              "(CAST(:D AS timestamp), :F, :W)"),
                                           {QString::fromLatin1(Date), Supplier, Currency ? QVariant(Currency) : QVariant()});
        kel::test::exec(*c, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, X_VAT, ILOSC, CENANETTO, CENABRUTTO) "
                                           "VALUES (:F, :T, :V, 1, CAST(:N AS numeric), CAST(:B AS numeric))"),
                        QVariantList{fz, goods, vat23, QString::fromLatin1(Net), QString::fromLatin1(Gross)});
    }

    static inline int s_serial = 0;
    Connection* c = nullptr;
    std::unique_ptr<Connection> tx;
    std::optional<kel::test::MasterData> md;
    int vat23 = 0, euro = 0, goods = 0, firm = 0;
};

}  // namespace

TEST_F(LineEditors, PurchaseLineAsksForQuantityAndRateAndChangesTheSalePriceLast)
{
    // In euro, so that the label of the last purchase price has to show the currency next to the
    // amount.
    purchase(firm, "2030-02-01 10:00", "10.00", "12.30", euro);
    auto line = newLine(QStringLiteral("FZ_X_POZYCJA"));
    TEditTowarDoFZPozycjaForm f(nullptr, tx.get());
    f.Bind(*line);
    f.GoodsId = goods;
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Pozycja faktury zakupu"));
    EXPECT_EQ(f.lblOstatniaCenaZakupu->text(), QStringLiteral("10,00 EUR"));
    ASSERT_TRUE(f.grpCenaSprzedazy->isVisible());
    f.grpCenaSprzedazy->chkZmienCene->setChecked(true);
    // The margin is typed while there is no purchase price yet, so the new price can only appear
    // once the net price below is entered: 10 + 20 % = 12.00.
    type(f.grpCenaSprzedazy->edtNarzut, QStringLiteral("20"));
    type(f.edtCenaNetto, QStringLiteral("10"));
    // The new sale price follows the purchase price too.
    EXPECT_EQ(f.grpCenaSprzedazy->edtNowaCena->value(), dec("12.00"));

    f.btnOK->click();
    // The rate is missing too, yet only the quantity is reported: this editor stops at the first
    // failed check, unlike the sales invoice editor, which reports both.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wprowadzić ilość towaru"));
    EXPECT_EQ(f.ModalResult(), mrNone);
    recorder().clear();
    type(f.edtIlosc, QStringLiteral("4"));
    f.btnOK->click();
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wprowadzić stawkę VAT dla towaru"));
    // Refused lines leave the goods' price alone.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT CENA::text FROM TOWAR WHERE ID = :T"), {goods}), QStringLiteral("40.00"));

    recorder().clear();
    // The net price is already there, so choosing the rate is enough to fill the gross: 10 × 1.23
    // = 12.30.
    f.cmbVat->setCurrentIndex(f.cmbVat->findData(vat23));
    EXPECT_EQ(line->field(QStringLiteral("CENABRUTTO")).asDecimal(), dec("12.30"));
    f.btnOK->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(f.ModalResult(), mrOk);
    // The new price is written on the document's transaction. The main connection still reads
    // 40.00 below, because nothing has been committed.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT CENA::text FROM TOWAR WHERE ID = :T"), {goods}), QStringLiteral("12.00"));
    EXPECT_EQ(kel::test::text(*c, QStringLiteral("SELECT CENA::text FROM TOWAR WHERE ID = :T"), {goods}), QStringLiteral("40.00"));
}

TEST_F(LineEditors, CorrectionsRefuseTakingBackMoreThanThereWas)
{
    // With 5 before the correction, -6 would leave -1 and is refused, -5 leaves exactly zero and
    // passes, and an increase takes nothing back.
    const struct {
        const char* change;
        bool accepted;
    } cases[] = {{"-6", false}, {"-5", true}, {"2", true}};
    for (const auto& k : cases) {
        recorder().clear();
        TEditTowarDoKFSPozycjaForm f(nullptr, tx.get());
        f.BeforeQuantity = dec("5");
        f.BeforeNetPrice = dec("12.50");
        f.BeforeVatId = vat23;
        f.LineNumber = 3;
        f.show();
        EXPECT_EQ(f.cmbVatPrzed->currentData().toInt(), vat23);
        EXPECT_EQ(f.LineNumberValue(), 3);
        type(f.edtKorektaIlosci, QString::fromLatin1(k.change));
        f.btnOK->click();
        EXPECT_EQ(f.ModalResult(), k.accepted ? mrOk : mrNone) << k.change;
        if (!k.accepted) {
            ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
            EXPECT_EQ(recorder().last().text(), QStringLiteral("Dostępna ilość z dokumentu źródłowego:    5,000"));
        } else {
            EXPECT_EQ(recorder().count(), 0u);
            // The change keeps its sign, so a return is read back as a negative number.
            EXPECT_EQ(f.QuantityChange(), dec(k.change));
        }
    }
}

TEST_F(LineEditors, PurchaseCorrectionLimitsByReturnableOrTheEditedBeforeQuantity)
{
    TEditTowarDoKFZPozycjaForm f(nullptr, tx.get());
    // The two limits lie far apart on purpose: taking back 3 fits within the 10 bought but not
    // within the 2 that can be returned.
    f.BeforeQuantity = dec("10");
    f.ReturnableQuantity = dec("2");
    f.show();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Pozycja korekty zakupu"));
    type(f.edtKorektaIlosci, QStringLiteral("-3"));
    f.btnOK->click();
    ASSERT_EQ(recorder().count(DialogKind::Info), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Ilość towaru możliwa do zwrotu:    2,000"));
    EXPECT_EQ(f.ModalResult(), mrNone);
    // Once the caller lets the user change the before-quantity, that is the limit.
    f.edtIloscPrzed->setEnabled(true);
    f.btnOK->click();
    EXPECT_EQ(f.ModalResult(), mrOk);
}

TEST_F(LineEditors, MoveBeyondTheBatchOffersWhatItHolds)
{
    // In the first two rows 5 is more than the 3 available. With the batch chosen the quantity is
    // cut to 3, otherwise it stays as typed. A negative quantity has its own message and is left
    // unchanged.
    const struct {
        bool deliveryChoice;
        const char* typed;
        const char* after;
        const char* text;
    } cases[] = {
        {true, "5", "3", "Towar nie jest dostępny na magazynie źródłowym w podanej ilości"},
        {false, "5", "5", "Towar nie jest dostępny na magazynie źródłowym w podanej ilości"},
        {false, "-1", "-1", "Ilość nie może być minejsza od zera"},
    };
    for (const auto& k : cases) {
        recorder().clear();
        // Set before the editor is built, since the switch decides whether the price can be edited
        // and whether the quantity is cut.
        MirtValues.ZKART = k.deliveryChoice;
        TEditTowarDoMMPozycjaForm f(nullptr, tx.get());
        f.GoodsId = goods;
        f.AvailableQuantity = dec("3");
        f.SetPrice(dec("7.00"));
        f.show();
        EXPECT_EQ(f.edtCena->isEnabled(), !k.deliveryChoice);
        EXPECT_FALSE(f.btnNumerySeryjne->isVisible());
        type(f.edtIlosc, QString::fromLatin1(k.typed));
        f.btnOK->click();
        ASSERT_EQ(recorder().count(DialogKind::Error), 1u) << k.typed;
        EXPECT_EQ(recorder().last().text(), QString::fromUtf8(k.text));
        EXPECT_EQ(f.ModalResult(), mrNone);
        EXPECT_EQ(f.Quantity(), dec(k.after));
        // Only where the price may be edited: the purchase price from the card, 25.50, replaces
        // the 7.00 set above.
        if (!k.deliveryChoice) {
            f.TakeCardPurchasePrice();
            EXPECT_EQ(f.Price(), dec("25.50"));
        }
    }
}

TEST_F(LineEditors, MoveTicksCountThePiecesOfTheBatchInTheSourceWarehouse)
{
    const int a = md->warehouse(QStringLiteral("Źródłowy %1").arg(s_serial), QStringLiteral("MA"));
    const int b = md->warehouse(QStringLiteral("Inny %1").arg(s_serial), QStringLiteral("MB"));
    kel::test::MasterData::Goods g;
    g.name = QStringLiteral("Router %1").arg(s_serial);
    g.serial = true;
    const int router = md->goods(g);
    kel::test::MasterData::Receipt r;
    r.warehouse = a;
    // Receiving 11 pieces of goods with serial numbers also creates their 11 rows in NUMERSERYJNY,
    // which the update below renames.
    const int pzLine = md->receiptLine(md->receipt(r), router, QStringLiteral("11"));
    // Numbers the pieces by their distance from the lowest ID: the first becomes R1 and the
    // eleventh R11. This relies on the IDs following one another without gaps.
    kel::test::exec(*c, QStringLiteral("UPDATE NUMERSERYJNY SET NUMER = 'R' || (ID - (SELECT MIN(ID) FROM NUMERSERYJNY "
                                       "WHERE X_TOWAR = :T) + 1) WHERE X_TOWAR = :T"),
                    QVariantList{router});
    // One piece has already left the source warehouse.
    kel::test::exec(*c, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = :B WHERE X_TOWAR = :T AND NUMER = 'R11'"),
                    QVariantList{b, router});

    TEditTowarDoMMPozycjaForm f(nullptr, tx.get());
    f.GoodsId = router;
    f.HasSerialNumbers = true;
    // More than the 10 pieces left in the warehouse, so that the length of the list is what limits
    // the ticks.
    f.AvailableQuantity = dec("12");
    f.LotKind = 10;
    f.LotLineId = pzLine;
    f.SourceWarehouseId = a;
    f.show();
    ASSERT_TRUE(f.btnNumerySeryjne->isVisible());
    // The click opens the list and hides the button. The piece moved to the other warehouse is not
    // listed, which leaves 10 of 11.
    f.btnNumerySeryjne->click();
    EXPECT_FALSE(f.btnNumerySeryjne->isVisible());
    ASSERT_EQ(f.lstNumerySeryjne->count(), 10);
    // Natural order: R2 before R10.
    EXPECT_EQ(f.lstNumerySeryjne->item(1)->text(), QStringLiteral("R2"));
    EXPECT_EQ(f.lstNumerySeryjne->item(9)->text(), QStringLiteral("R10"));

    // Each comparison adds 1 when true, so the sum is the number of ticked pieces.
    const auto ticked = [&] {
        int n = 0;
        for (int i = 0; i < f.lstNumerySeryjne->count(); ++i)
            n += f.lstNumerySeryjne->item(i)->checkState() == Qt::Checked;
        return n;
    };
    type(f.edtIlosc, QStringLiteral("12"));
    EXPECT_EQ(ticked(), 10);
    // 2.6 is rounded to 3 pieces, and they are ticked from the top of the list, so the third is
    // the last one ticked.
    type(f.edtIlosc, QStringLiteral("2,6"));
    EXPECT_EQ(ticked(), 3);
    EXPECT_EQ(f.lstNumerySeryjne->item(2)->checkState(), Qt::Checked);
    // Unticking counts the quantity down.
    f.lstNumerySeryjne->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.Quantity(), dec("2"));
    kel::test::grabToPng(&f, QStringLiteral("PozycjaMM"));
    EXPECT_TRUE(kel::test::untidyPlaces(&f).isEmpty()) << kel::test::untidyPlaces(&f).join(u'\n').toStdString();

    // Without the right to edit serial numbers there is no panel to open.
    CurrentUserId = md->user(QStringLiteral("bezserii%1").arg(s_serial));
    TEditTowarDoMMPozycjaForm other(nullptr, tx.get());
    other.HasSerialNumbers = true;
    other.show();
    EXPECT_FALSE(other.btnNumerySeryjne->isVisible());
}

TEST_F(LineEditors, SerialTicksTakeTheSmallestOfQuantityStockAndList)
{
    // The smallest of the three is rounded, halves upwards, and does not go below zero: 5 against
    // 2.5 in stock gives 3, 0.4 gives 0 and -2 gives 0.
    const struct {
        const char* qty;
        const char* available;
        int listed;
        int ticks;
    } cases[] = {{"12", "12", 10, 10}, {"3", "12", 10, 3}, {"5", "2.5", 10, 3}, {"0.4", "9", 10, 0}, {"-2", "9", 10, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(SerialTicksForQuantity(dec(k.qty), dec(k.available), k.listed), k.ticks) << k.qty << " " << k.available;
}

TEST_F(LineEditors, SalesOrderPriceButtonsNeedTheSalePriceRight)
{
    // An earlier sale to the same customer at 33.00, unlike any price on the card, so the source
    // of a price can be told.
    const int fs = md->invoice({.customer = firm});
    md->invoiceLine(fs, {.goods = goods, .qty = "1", .netPrice = "33.00"});
    auto line = newLine(QStringLiteral("ZMO_X_POZYCJA"));
    {
        // The block destroys this editor before the loop below binds others to the same row.
        TEditTowarDoZMOPozycjaForm f(nullptr, tx.get());
        f.Bind(*line);
        f.GoodsId = goods;
        f.CustomerId = firm;
        f.GrossPrices = true;
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Pozycja zamówienia sprzedaży"));
        ASSERT_TRUE(f.btnCenaOstatniejSprzedazy->isVisible());
        ASSERT_TRUE(f.btnCenaKartoteki->isVisible());
        f.btnCenaOstatniejSprzedazy->click();
        // The last sale price goes into the net field even though the document is in gross prices.
        EXPECT_EQ(line->field(QStringLiteral("CENANETTO")).asDecimal(), dec("33.00"));
        // The card price of a gross document is its gross price, in its currency.
        f.btnCenaKartoteki->click();
        EXPECT_EQ(line->field(QStringLiteral("CENABRUTTO")).asDecimal(), dec("49.20"));
        EXPECT_EQ(f.edtCenaNetto->toolTip(), QStringLiteral("Waluta: EUR"));
        // A price typed by hand is no longer the card's, so the note about the card's currency has
        // to go.
        type(f.edtCenaBrutto, QStringLiteral("50"));
        EXPECT_TRUE(f.edtCenaNetto->toolTip().isEmpty());
        kel::test::grabToPng(&f, QStringLiteral("PozycjaZMO"));
    }
    CurrentUserId = md->user(QStringLiteral("bezcennika%1").arg(s_serial));
    // The offer editor derives from the sales order editor, so one loop can check both through the
    // base type.
    for (bool offer : {false, true}) {
        std::unique_ptr<TEditTowarDoZMOPozycjaForm> f(offer ? new TEditTowarDoOSPozycjaForm(nullptr, tx.get())
                                                            : new TEditTowarDoZMOPozycjaForm(nullptr, tx.get()));
        f->Bind(*line);
        f->GoodsId = goods;
        f->CustomerId = firm;
        f->show();
        // The goods, the customer and the earlier sale are the same as above, so the buttons are
        // hidden for want of the right and not for want of a price.
        EXPECT_FALSE(f->btnCenaOstatniejSprzedazy->isVisible()) << offer;
        EXPECT_FALSE(f->btnCenaKartoteki->isVisible()) << offer;
    }
}

TEST_F(LineEditors, PurchaseOrderTakesTheSuppliersLastPrice)
{
    const int supplier = md->customer({.name = QStringLiteral("Dostawca"), .supplier = true});
    // Older than the other supplier's invoice, so a search that ignored the supplier would bring
    // 99.00 instead of 18.00.
    purchase(supplier, "2030-01-05 10:00", "18.00", "22.14");
    purchase(md->customer(), "2030-02-05 10:00", "99.00", "121.77");  // another supplier's, newer
    auto line = newLine(QStringLiteral("ZMW_X_POZYCJA"));
    TEditTowarDoZMWPozycjaForm f(nullptr, tx.get());
    f.Bind(*line);
    f.GoodsId = goods;
    f.SupplierId = supplier;
    f.show();
    ASSERT_TRUE(f.btnCenaOstatniegoZakupu->isVisible());
    f.btnCenaOstatniegoZakupu->click();
    EXPECT_EQ(line->field(QStringLiteral("CENANETTO")).asDecimal(), dec("18.00"));
    // The card button takes the net price of the card, 40.00, and not its purchase price of 25.50,
    // and notes the card's currency on the price field.
    f.btnCenaKartoteki->click();
    EXPECT_EQ(line->field(QStringLiteral("CENANETTO")).asDecimal(), dec("40.00"));
    EXPECT_EQ(f.edtCenaBrutto->toolTip(), QStringLiteral("Waluta: EUR"));
    // A supplier who never delivered it: no such button.
    TEditTowarDoZMWPozycjaForm g(nullptr, tx.get());
    g.Bind(*line);
    g.GoodsId = goods;
    // This firm has no purchase invoice for these goods, so there is no last price to offer.
    g.SupplierId = firm;
    g.show();
    EXPECT_FALSE(g.btnCenaOstatniegoZakupu->isVisible());
}
