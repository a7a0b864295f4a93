// The sales offer window: its own header fields that may stay empty, no
// statuses (every line changes, nothing closes lines), no discount chosen
// for a new offer, the converter on the offer's lines, the printout.

#include "tests/documents/orders/OrderFixture.h"
#include "tests/documents/pickers/PickerFixture.h"

#include "documents/lines/LineEditors.h"
#include "masterdata/common/NullableDateEdit.h"
#include "ui/DecimalEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace {

using kel::Decimal;
using kel::pickertest::whenShown;
using kel::test::recorder;

using kel::ordertest::recordedTexts;

// Drives the sales offer window from opening to saving and reopening, and checks both what it
// shows and what reaches the database. Most tests start from a new offer with a customer and one
// goods line, save it through the window's own button and then read the row back. Edits before a
// save are read through the window, and saved values through the main connection. A second fixture
// further down covers the PDF and the look of the window.
class OfferWindow : public kel::ordertest::OrderFixture {
protected:
    void SetUp() override
    {
        // Has to run first, because Customer comes from the base fixture.
        OrderFixture::SetUp();
        customer = Customer(QStringLiteral("Klient"));
    }
    // Id 0 opens a new offer, any other id a saved one.
    TDokumentOSForm* openOffer(int Id) { return openWindow<TDokumentOSForm>(dwtOS, Id); }
    // Gives back null when the window does not open, leaving the failure to the caller: a fatal
    // assertion cannot be used in a function that returns a value. GoodsId is then left as it was.
    TDokumentOSForm* offerWithLine(int& GoodsId)
    {
        TDokumentOSForm* f = openOffer(0);
        if (!f)
            return nullptr;
        f->SetCustomer(customer);
        GoodsId = Goods(QStringLiteral("Zawór"));
        addLine(f, GoodsId, QStringLiteral("2"), QStringLiteral("40.00"));
        // Brings the line just added into the window's model before a test selects or edits it.
        f->RefreshLines();
        return f;
    }
    int customer = 0;
};

TEST_F(OfferWindow, ANewOfferHasNoStatusNoDiscountAndNoLineClosing)
{
    // A discount exists before the window opens, so the empty choice below is not merely the
    // result of an empty list.
    md->discount(QStringLiteral("5"));
    TDokumentOSForm* f = openOffer(0);
    ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Oferta sprzedaży - Nowy dokument"));
    EXPECT_FALSE(f->lblStatus->isVisibleTo(f));
    // Field and combo box are checked separately: the header must hold null, and the box must show
    // no selection.
    EXPECT_TRUE(header(f, QStringLiteral("X_RABAT")).isNull());
    EXPECT_EQ(f->cmbFSRabat->currentIndex(), -1);
    EXPECT_FALSE(f->actZamknijPozycje->isVisible());
    EXPECT_TRUE(f->edtDataWaznosci->isVisibleTo(f));
    EXPECT_TRUE(f->memOpis->isVisibleTo(f));
    // Visibility is asked relative to the window, so the answer does not depend on whether the
    // window itself is on screen.
    EXPECT_FALSE(f->edtNrOrg->isVisibleTo(f));
    EXPECT_TRUE(f->cmbKonto->isVisibleTo(f));
    EXPECT_TRUE(f->actKalkulatorWalut->isVisible());
    // The bottom pages start on the values.
    EXPECT_EQ(f->pcStopka->currentIndex(), 0);
    EXPECT_EQ(f->pcStopka->tabText(0), QStringLiteral("Wartość"));
    // No status columns in the grid.
    for (int col = 0; col < f->LinesModel()->columnCount(); ++col) {
        const QString caption = f->LinesModel()->headerData(col, Qt::Horizontal).toString();
        EXPECT_NE(caption, QStringLiteral("Status"));
    }
}

// The customer's payment form brings its days to the offer.
TEST_F(OfferWindow, TheCustomersPaymentFormSetsTheDaysAndTheDueDate)
{
    TDokumentOSForm* f = openOffer(0);
    ASSERT_NE(f, nullptr);
    // The shared fixture holds the steps and the checks; this test only supplies the offer window
    // and the customer.
    expectTheFormBringsItsDays(f, customer);
}

TEST_F(OfferWindow, AnOfferIsSavedWithoutValidityAndDescriptionAndKeepsThemWhenGiven)
{
    int goods = 0;
    TDokumentOSForm* f = offerWithLine(goods);
    ASSERT_NE(f, nullptr);
    f->btnZapisz->trigger();
    // Triggering the button returns nothing, so the flag tells whether the save went through. The
    // recorded messages are printed to show why it did not.
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    const int id = f->DocumentId;
    EXPECT_TRUE(kel::test::value(*c, QStringLiteral("SELECT DATA_WAZNOSCI FROM OS WHERE ID = :I"), {id}).isNull());
    // Accepts null as well as an empty text, since either means that no description was given.
    EXPECT_TRUE(kel::test::value(*c, QStringLiteral("SELECT COALESCE(OPIS, '') = '' FROM OS WHERE ID = :I"), {id}).toBool());
    // The placeholder number of a new document must be replaced during the save.
    EXPECT_NE(kel::test::value(*c, QStringLiteral("SELECT NR FROM OS WHERE ID = :I"), {id}).toString(),
              QStringLiteral("- Nowy dokument"));

    f->btnModyfikuj->trigger();
    // Stops here if the window is still only viewing, since the edits below would then prove
    // nothing.
    ASSERT_FALSE(f->ViewMode);
    f->edtDataWaznosci->SetDate(QDate(2017, 6, 30));
    f->memOpis->setPlainText(QStringLiteral("Oferta ważna do końca czerwca, ceny zawierają transport."));
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    // The column is read as a date with time; only the day is compared.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT DATA_WAZNOSCI FROM OS WHERE ID = :I"), {id}).toDateTime().date(),
              QDate(2017, 6, 30));
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT OPIS FROM OS WHERE ID = :I"), {id}).toString(),
              QStringLiteral("Oferta ważna do końca czerwca, ceny zawierają transport."));
}

TEST_F(OfferWindow, AnyLineChangesInTheGridAndThroughTheLineEditor)
{
    int goods = 0;
    TDokumentOSForm* f = offerWithLine(goods);
    ASSERT_NE(f, nullptr);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    // The offer has a single line, so this query without a line id gives one value.
    const QString qty = QStringLiteral("SELECT ILOSC FROM OS_X_POZYCJA WHERE X_OS = :O");
    EXPECT_TRUE(f->EditLineCell(0, QStringLiteral("ILOSC"), QStringLiteral("5")));
    // Read through the window, because the change is not saved yet. Parsing makes 5 and 5.00
    // equal.
    EXPECT_EQ(*Decimal::parse(onWindow(f, qty, {f->DocumentId}).toString()), Decimal(5));

    // The edit action works on the current line, so a cell of row 0 is chosen before it is
    // triggered.
    f->LinesGrid()->setCurrentIndex(f->LinesModel()->index(0, 1));
    QString caption;
    // The handler is set up before the action is triggered, since the editor opens during that
    // call. It fills in 7, presses OK and keeps the caption for the check afterwards.
    whenShown<TEditTowarDoOSPozycjaForm>([&](TEditTowarDoOSPozycjaForm& e) {
        caption = e.windowTitle();
        e.edtIlosc->setValue(Decimal(7));
        e.btnOK->click();
    });
    ASSERT_TRUE(f->actEdytujTowar->isEnabled());
    f->actEdytujTowar->trigger();
    EXPECT_EQ(caption, QStringLiteral("Pozycja oferty sprzedaży"));
    EXPECT_EQ(*Decimal::parse(onWindow(f, qty, {f->DocumentId}).toString()), Decimal(7));
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    // After the save the main connection must see the 7 from the editor, not the 5 typed in the
    // grid earlier.
    EXPECT_EQ(*Decimal::parse(kel::test::value(*c, qty, {f->DocumentId}).toString()), Decimal(7));
}

TEST_F(OfferWindow, WithoutTheModifyRightANewOfferIsEditedAndASavedOneOnlyShown)
{
    // The user holds the offers' modify right but not the orders' one. A new offer can still be
    // filled in and saved.
    loginWithRights({int(Right::ViewSalesOffers), int(Right::CreateSalesOffers), int(Right::ModifySalesOffers)});
    int goods = 0;
    TDokumentOSForm* f = offerWithLine(goods);
    ASSERT_NE(f, nullptr);
    // The offer window follows the sales orders' modify right.
    EXPECT_FALSE(f->ViewMode);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    // The id is copied before the windows are closed, as f must not be used after that.
    const int id = f->DocumentId;
    closeWindows();
    TDokumentOSForm* g = openOffer(id);
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->ModifyAllowed);
    // The button is triggered although modifying is not allowed, and the window has to stay in
    // view mode.
    g->btnModyfikuj->trigger();
    EXPECT_TRUE(g->ViewMode);
    closeWindows();

    // The reverse set: the orders' modify right without the offers' one is enough to edit the
    // saved offer.
    loginWithRights({int(Right::ViewSalesOffers), int(Right::ModifySalesOrders)});
    TDokumentOSForm* h = openOffer(id);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(h->ModifyAllowed);
    h->btnModyfikuj->trigger();
    EXPECT_FALSE(h->ViewMode);
}

// ------------------------------------------------------------ printing

class OfferPrinting : public kel::ordertest::OrderPrintingFixture {};

TEST_F(OfferPrinting, AnOfferToPdfReadsBackWithItsGoodsAndNumber)
{
    const int customer = Customer(QStringLiteral("Klient"));
    TDokumentOSForm* f = openWindow<TDokumentOSForm>(dwtOS, 0);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(customer);
    const int goods = Goods(QStringLiteral("Zawór"));
    // The name is changed on the window's connection and before the line is added, so that the
    // line is made from the new name. Its Polish letters also test the text of the PDF.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET NAZWA = 'Zawór kulowy mosiężny DN15' WHERE ID = :T"),
                    {goods});
    addLine(f, goods, QStringLiteral("3"), QStringLiteral("18.20"));
    f->RefreshLines();
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    // An offer's print panel has no box of its own.
    bool boxes = true;
    // Prepared before the export is triggered, because the print dialog appears during that call.
    answerPrintDialog(true, [&](TMirtPrintDialogForm&) {
        boxes = f->OrderPrintPanel()->chkPotwierdzenie != nullptr || f->OrderPrintPanel()->chkSymbolProducenta != nullptr;
    });
    f->actZapiszPDF->trigger();
    // Without the dialog, the checks on its panel and on the file would say nothing.
    ASSERT_TRUE(dialogSeen);
    EXPECT_FALSE(boxes);
    const QStringList files = pdfs();
    // Exactly one file is expected; the messages explain a missing one.
    ASSERT_EQ(files.size(), 1) << recordedTexts().join('|').toStdString();
    const QString text = pdfText(files.first());
    EXPECT_TRUE(text.contains(QStringLiteral("Zawór kulowy mosiężny"))) << text.toStdString();
    // The number is taken from the window's header, as it is assigned on saving and not known in
    // advance.
    EXPECT_TRUE(text.contains(header(f, QStringLiteral("NR")).toString())) << text.toStdString();
    // Saving to PDF does not count as printing, so the flag in the offer stays unset.
    EXPECT_FALSE(flag(QStringLiteral("OS"), QStringLiteral("B_PRINTED"), f->DocumentId));
}

TEST_F(OfferPrinting, TheOfferWindowLooksTidy)
{
    // Typographic quotes and Polish letters in the name show in the picture whether the window
    // draws them properly.
    const int customer = Customer(QStringLiteral("Przedsiębiorstwo Handlowe „Żuraw”"));
    TDokumentOSForm* f = openWindow<TDokumentOSForm>(dwtOS, 0);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(customer);
    const int goods = Goods(QStringLiteral("Zawór"));
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET NAZWA = 'Zawór kulowy mosiężny źdźbło' WHERE ID = :T"),
                    {goods});
    addLine(f, goods, QStringLiteral("3"), QStringLiteral("18.20"));
    // Rates show by their names, as on the sales invoice: "zw" is no "0%".
    const int service = Goods(QStringLiteral("Montaż"));
    // A rate with the value 0 and the name "zw": showing it by value would give a zero rate
    // instead of the name.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET X_VAT = :V WHERE ID = :T"),
                    {md->vatRate(QStringLiteral("0"), QStringLiteral("zw")), service});
    addLine(f, service, QStringLiteral("1"), QStringLiteral("1250.5"));
    f->RefreshLines();
    f->memOpis->setPlainText(QStringLiteral("Oferta obejmuje dostawę i montaż."));
    // A fixed size keeps the picture comparable from run to run.
    f->resize(960, 660);
    showActive(f);
    kel::test::processEvents(20);
    EXPECT_EQ(columnTexts(f->LinesModel(), QStringLiteral("VATNAZWA")), (QStringList{QStringLiteral("23%"), QStringLiteral("zw")}));
    // Prices show two decimals with a comma, and a no-break space parts the thousands: 1250.5
    // becomes 1 250,50.
    EXPECT_EQ(columnTexts(f->LinesModel(), QStringLiteral("CENANETTO")),
              (QStringList{QStringLiteral("18,20"), QStringLiteral("1\u00A0250,50")}));
    // An empty result means that no picture was made.
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("sales_offer_window")).isEmpty());
}

} // namespace
