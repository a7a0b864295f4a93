// The sales price window: the texts for goods and customer, and the
// window from the lines' pop-up menu of the invoice.
#include "tests/documents/sales/SalesFixture.h"
#include "tests/support/Offscreen.h"

#include "documents/sales/CenySprzedazy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {

using kel::salestest::SalesFixture;
namespace sales = kel::sales;

// Checks the sales price texts twice: computed directly for goods and a customer, then shown in
// the window opened from an invoice line. The first test sets prices, discounts and invoices in
// the database and compares the finished strings. The second lets a timer inspect and close the
// modal window, because the menu action does not return while it is open.
class SalesPrices : public SalesFixture {
protected:
    void exec(const QString& Sql, const QVariantList& Params = {}) { kel::test::exec(*c, Sql, Params); }
};

TEST_F(SalesPrices, TheTextsOfGoodsAndCustomer)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int plain = Goods(QStringLiteral("Śruba M8"), QStringLiteral("SR8"));
    // The missing maximum and missing currency are deliberate inputs: they must come out as 0,00
    // and as the home currency.
    exec(QStringLiteral("UPDATE TOWAR SET CENA = 1234.5, CENA_MIN = 1000, CENA_MAX = NULL, X_WALUTA = NULL WHERE ID = :ID"),
         {plain});
    const int euro = Goods(QStringLiteral("Zawór"), QStringLiteral("ZAW"));
    exec(QStringLiteral("UPDATE TOWAR SET CENA = 7, X_WALUTA = :W WHERE ID = :ID"), {eur, euro});
    const int buyer = md->customer();
    exec(QStringLiteral("UPDATE FIRMA SET NAZWAZWYCZAJOWA = 'Łukasz i syn', D_CENA = 0 WHERE ID = :ID"), {buyer});
    exec(QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) VALUES (:F, :T, 6.5)"), {buyer, euro});
    // Two invoices of the euro goods; the newer one, with a line and a
    // document discount, gives the last price.
    const int ten = md->discount(QStringLiteral("10"));
    const int five = md->discount(QStringLiteral("5"));
    kel::test::MasterData::InvoiceLine l;
    l.goods = euro;
    l.netPrice = QStringLiteral("9.00");
    kel::test::MasterData::Invoice older;
    older.customer = buyer;
    older.date = QStringLiteral("2017-01-10 10:00");
    md->invoiceLine(md->invoice(older), l);
    // The copy keeps the customer, so the two invoices differ in date and the later one must win.
    kel::test::MasterData::Invoice newer = older;
    newer.date = QStringLiteral("2017-02-10 10:00");
    const int fs = md->invoice(newer);
    l.netPrice = QStringLiteral("10.00");
    l.discount = ten;
    md->invoiceLine(fs, l);
    // The discounts add up instead of being applied in turn: 10 + 5 = 15 percent off 10.00 gives
    // 8.50, where one after the other would give 8.55. The older invoice would have given 9.00.
    exec(QStringLiteral("UPDATE FS SET X_RABAT = :R WHERE ID = :ID"), {five, fs});

    struct Case {
        const char* name;
        int goods;
        QString suggested, last, minimum, maximum, special;
    };
    const Case cases[] = {
        // no price currency: the home currency's name; never sold: no
        // last price; no special price: 0 with two decimals
        {"plain goods", plain, QStringLiteral("1\u00a0234,50 PLN"), QString(), QStringLiteral("1\u00a0000,00 PLN"),
         QStringLiteral("0,00 PLN"), QStringLiteral("0,00 PLN")},
        {"goods priced in euro", euro, QStringLiteral("7,00 EUR"), QStringLiteral("8,50 zł"), QStringLiteral("0,00 EUR"),
         QStringLiteral("0,00 EUR"), QStringLiteral("6,50 EUR")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const sales::TSalesPriceTexts t = sales::SalesPriceTexts(k.goods, buyer);
        EXPECT_EQ(t.Customer, QStringLiteral("Łukasz i syn"));
        EXPECT_EQ(t.Suggested, k.suggested);
        EXPECT_EQ(t.Last, k.last);
        EXPECT_EQ(t.Minimum, k.minimum);
        EXPECT_EQ(t.Maximum, k.maximum);
        EXPECT_EQ(t.Special, k.special);
    }
    const sales::TSalesPriceTexts t = sales::SalesPriceTexts(plain, buyer);
    // The full name is compared with the stored one, and only its beginning with the text passed
    // to Goods.
    EXPECT_EQ(t.Name, kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {plain}).toString());
    EXPECT_TRUE(t.Name.startsWith(QStringLiteral("Śruba M8")));
    EXPECT_EQ(t.Symbol, QStringLiteral("SR8"));
}

TEST_F(SalesPrices, TheLinesMenuOpensTheWindowForTheLinesGoodsAndTheInvoicesCustomer)
{
    const int goods = Goods(QStringLiteral("Klucz płaski"), QStringLiteral("KP13"));
    kel::test::MasterData::Invoice inv;
    inv.customer = customer;
    const int fs = md->invoice(inv);
    kel::test::MasterData::InvoiceLine l;
    l.goods = goods;
    l.netPrice = QStringLiteral("12.00");
    md->invoiceLine(fs, l);
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    // The action works on the current line, so a cell of the only line is made current before it
    // is triggered.
    f->LinesGrid()->setCurrentIndex(f->LinesModel()->index(0, 1));
    QString seenGoods, seenCustomer;
    bool png = false;
    auto* timer = new QTimer;
    QElapsedTimer waited;
    waited.start();
    // Trigger blocks while the window is open, so the checks run from a timer inside its event
    // loop. The captured locals stay alive because the test function is still waiting in trigger.
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        auto* w = qobject_cast<TCenySprzedazyForm*>(QApplication::activeModalWidget());
        // Until the window is up and ready the tick does nothing and the next one, 10 ms later,
        // tries again.
        if (!w || !kel::test::readyForInput(w, waited))
            return;
        // Stopped first, so that no further tick can enter this code while the picture is taken.
        // The timer is deleted later because its own signal is still being handled.
        timer->stop();
        timer->deleteLater();
        // The global pointer refers to the window while it is open and must be null again once it
        // has closed, as the last check of the test confirms.
        EXPECT_EQ(w, CenySprzedazyForm);
        seenGoods = w->lblTowar->text();
        seenCustomer = w->lblKontrahent->text();
        png = !kel::test::grabToPng(w, QStringLiteral("sales_prices")).isEmpty();
        w->btnCancel->click();
    });
    timer->start(10);
    ASSERT_TRUE(f->LinePricesAction()->isEnabled());
    f->LinePricesAction()->trigger();
    EXPECT_EQ(seenGoods, kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {goods}).toString());
    // The fixture's customer has no usual name: its full name stands in.
    EXPECT_EQ(seenCustomer, kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM FIRMA WHERE ID = :ID"), {customer}).toString());
    EXPECT_FALSE(seenCustomer.isEmpty());
    EXPECT_TRUE(png);
    EXPECT_EQ(CenySprzedazyForm, nullptr);
}

}  // namespace
