/*
 * Exercises the window that picks goods and services for a sales invoice, a pro forma or a fiscal
 * receipt. It covers which rows are listed, which questions are asked, and where the price, VAT
 * rate, batch and order link of the new line come from. The fixture seeds stock and a customer,
 * and each test then creates its own document with open(). As the item editor runs inside
 * AcceptCurrent, its handler and the answers to message boxes are set up before that call. The
 * stored lines are read back through tx, the transaction the window works on.
 */
#include "documents/pickers/SalesPicker.h"

#include "core/Login.h"
#include "core/MirtSettings.h"
#include "documents/lines/ItemEditors.h"
#include "platform/db/Query.h"
#include "tests/documents/pickers/PickerFixture.h"
#include "tests/support/Offscreen.h"
#include "ui/DecimalEdit.h"

#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

using kel::Decimal;
using kel::pickertest::listedAmong;
using kel::pickertest::whenShown;
using kel::stocktest::at;
using kel::test::recorder;
using kel::ui::ModalResult;

// Coffee has stock in two warehouses, tea has none and the assembly is a service, which gives a
// test one item for each way the list treats its rows.
class SalesPicker : public kel::pickertest::LinesFixture {
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // All three keys are off, so goods without stock stay out of the list for invoices and pro
        // formas alike.
        WriteSettingBool(QStringLiteral("FS_ZEROWE"), false);
        WriteSettingBool(QStringLiteral("FS_PROFORMA_ZEROWE"), false);
        WriteSettingBool(QStringLiteral("ZEROWE"), false);
        // The window is to open on goods; kind 2 would list services.
        WriteSettingInt(QStringLiteral("TOWTYP"), 0);
        // A global that outlives the test, so TearDown puts it back.
        MirtValues.B_MMAG = true;
        w = Warehouse(QStringLiteral("Główny"));
        w2 = Warehouse(QStringLiteral("Drugi"));
        kawa = Goods(QStringLiteral("Kawa"), QStringLiteral("KW"));
        herbata = Goods(QStringLiteral("Herbata"), QStringLiteral("HB"));
        // The last argument is the kind, the same 2 that SetKind takes for services.
        montaz = Goods(QStringLiteral("Montaż"), QStringLiteral("MT"), QStringLiteral("0"), false, 2);
        // The receipt line is kept because an invoice line drawn from this batch has to name it.
        kawaLot = Receipt(w, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("5"), QStringLiteral("10.00"));
        Receipt(w2, QStringLiteral("2017-05-10 10:00"), kawa, QStringLiteral("2"), QStringLiteral("10.00"));
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET CENA = 20.00, CENABRUTTO = 24.60 WHERE ID = :T"), {kawa});
        customer = md->customer();
        // The goods this fixture made, so that a test can count its own rows and ignore others in
        // the list.
        mine = {kawa, herbata, montaz};
    }

    // Creates the invoice and opens its lines. Call it before values() or addLines(), which use
    // the id it stores in fs. It is not part of SetUp because some tests need a receipt or another
    // customer; a customer of 0 becomes the fixture's own.
    void open(const kel::test::MasterData::Invoice& Inv = {})
    {
        kel::test::MasterData::Invoice inv = Inv;
        if (inv.customer == 0)
            inv.customer = customer;
        fs = md->invoice(inv);
        openLines(QStringLiteral("SELECT * FROM FS_X_POZYCJA WHERE X_FS = :F ORDER BY ID"), {fs}, QStringLiteral("FS_X_POZYCJA"));
    }

    // The global flag is reset before the base fixture takes down the rest.
    void TearDown() override
    {
        MirtValues.B_MMAG = false;
        LinesFixture::TearDown();
    }

    // Customer 0 stands for the fixture's customer. The date falls after the stock receipts of 10
    // May and the earlier invoices of 1 May, so both already count.
    TSalesPickerValues values(int Customer = 0) const
    {
        TSalesPickerValues v;
        v.DocumentId = fs;
        v.WarehouseId = w;
        v.CustomerId = Customer ? Customer : customer;
        v.Date = at(QStringLiteral("2017-05-20 10:00"));
        return v;
    }

    // Answers the item editor; records what it showed.
    void answerEditor(const QString& Quantity, bool Ok = true, bool RememberVat = false)
    {
        // Captures by value, since the handler runs only when the editor appears, after this
        // method has returned.
        whenShown<TEditTowarDoFakturyPozycjaForm>([=, this](TEditTowarDoFakturyPozycjaForm& f) {
            lotShown = f.lblZrodloTekst->isVisible();
            // An empty field is recorded as 0, and the text has no decimal places.
            quantityShown = f.edtIlosc->value().value_or(Decimal()).toString(0);
            // An empty Quantity leaves what the editor proposes, which is how a test checks the
            // starting value.
            if (!Quantity.isEmpty())
                f.edtIlosc->setValue(Decimal::parse(Quantity).value());
            f.chkZapamietajVat->setChecked(RememberVat);
            (Ok ? f.btnOK : f.btnCancel)->click();
            // If OK was refused the editor is still open; cancelling it lets AcceptCurrent return
            // instead of waiting for ever.
            if (f.isVisible())
                f.btnCancel->click();
        });
    }

    // Joins one value per invoice line in order of id, so two lines give "a;b". Expr has to be
    // text, as string_agg takes nothing else here, and a NULL is skipped rather than shown, so a
    // column that may be empty needs COALESCE.
    QString lineValue(const QString& Expr)
    {
        return kel::test::value(*tx, QStringLiteral("SELECT string_agg(%1, ';' ORDER BY ID) FROM FS_X_POZYCJA WHERE X_FS = :F")
                                         .arg(Expr),
                                {fs})
            .toString();
    }

    // Reads the stored name, which is what the window puts in its messages and lines.
    QString name(int Goods)
    {
        return kel::test::value(*c, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :T"), {Goods}).toString();
    }

    // Fills the invoice with tea, numbered from 1. The tests then pick coffee, so the question
    // about goods already on the invoice does not get in the way.
    void addLines(int Count)
    {
        kel::test::exec(*c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, ILOSC, CENANETTO, LP) "
                                           "SELECT :F, :T, 1, 1, G FROM generate_series(1, :N) G"),
                        {fs, herbata, Count});
    }

    int w = 0, w2 = 0, kawa = 0, herbata = 0, montaz = 0, kawaLot = 0, customer = 0, fs = 0;
    QList<int> mine;
    // What the editor showed on its last run through answerEditor.
    bool lotShown = false;
    QString quantityShown;
};

TEST_F(SalesPicker, ListsStockPerWarehouseLessTheInvoicesUnissuedLines)
{
    open();
    // The invoice already takes 2 from the main warehouse, not yet issued.
    kel::test::exec(*c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, ILOSC, X_MAGAZYN, LP) VALUES (:F, :T, 2, :W, 1)"),
                    {fs, kawa, w});
    // A warehouse of 0 lists all of them, and -1 stands for the main one, whose id is put in
    // inside the loop.
    struct Case {
        bool proForma;
        int warehouse;
        QStringList stock;  // "warehouse:quantity" of the coffee rows
    };
    // The 2 unissued pieces reduce the main warehouse from 5 to 3 on an invoice, while a pro forma
    // still shows 5. The second warehouse keeps its 2 either way.
    for (const Case& k : {Case{false, 0, {QStringLiteral("Drugi:2"), QStringLiteral("Główny:3")}},
                          Case{true, 0, {QStringLiteral("Drugi:2"), QStringLiteral("Główny:5")}},
                          Case{false, -1, {QStringLiteral("Główny:3")}}}) {
        SCOPED_TRACE(testing::Message() << "pro forma " << k.proForma << ", warehouse " << k.warehouse);
        TSalesPickerValues v = values();
        v.ProForma = k.proForma;
        v.WarehouseId = k.warehouse < 0 ? w : 0;
        TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, v);
        p.show();
        kel::test::processEvents();
        QStringList got;
        // Keeps the coffee rows only and just the first word of the warehouse name, so anything
        // after it does not matter. Sorting makes the result independent of the list's own order.
        for (int r = 0; r < p.QList->rowCount(); ++r)
            if (p.QList->value(r, QStringLiteral("id")).toInt() == kawa)
                got << p.QList->value(r, QStringLiteral("magazyn")).toString().section(QLatin1Char(' '), 0, 0) + QLatin1Char(':')
                           + QString::number(p.QList->value(r, QStringLiteral("ilosc")).toString().toDouble());
        got.sort();
        EXPECT_EQ(got, k.stock);
        // Goods without stock only with the button down.
        EXPECT_EQ(listedAmong(p, {herbata}).size(), 0);
        p.close();
    }
}

TEST_F(SalesPicker, ServicesAreListedWithoutStockAndStartWithQuantityOne)
{
    open();
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, values());
    p.show();
    kel::test::processEvents();
    // Only coffee: tea has no stock and the assembly is of the other kind.
    EXPECT_EQ(listedAmong(p, mine).size(), 1);
    p.edtZnajdz->setText(QStringLiteral("kawa"));
    p.SetFilterParams(QStringLiteral("kawa"));
    p.RefreshKeepingGoods();
    p.SetKind(2);
    kel::test::processEvents();
    // The goods' filter text stays with the goods.
    EXPECT_TRUE(p.edtZnajdz->text().isEmpty());
    // The service is listed although it has no stock, and the goods are gone.
    EXPECT_EQ(listedAmong(p, mine).size(), 1);
    select(p, montaz);
    // No quantity is typed, so the 1 stored below is the editor's own proposal.
    answerEditor(QString());
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_EQ(quantityShown, QStringLiteral("1"));
    EXPECT_FALSE(lotShown);
    // The line also carries the name of the service as its text.
    EXPECT_EQ(lineValue(QStringLiteral("ILOSC::text || ' ' || TRESC")), QStringLiteral("1.00000 %1").arg(name(montaz)));
    // Going back to goods brings their filter text back.
    p.SetKind(0);
    EXPECT_EQ(p.edtZnajdz->text(), QStringLiteral("kawa"));
    p.close();
    EXPECT_EQ(ReadSettingInt(QStringLiteral("TOWTYP")), 0);
}

TEST_F(SalesPicker, RegularInvoiceDrawsTheBatchAndProFormaDoesNot)
{
    open();
    {
        TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, values());
        p.show();
        kel::test::processEvents();
        select(p, kawa);
        answerEditor(QStringLiteral("1"));
        ASSERT_TRUE(p.AcceptCurrent());
        EXPECT_TRUE(lotShown);
        // The line names its cost source as document type 10, the receipt line of the coffee
        // batch, and takes the warehouse of the picked row.
        EXPECT_EQ(lineValue(QStringLiteral("KOSZT_TYPDOKUMENTU || ':' || KOSZT_IDDOKUMENTU || ' ' || X_MAGAZYN")),
                  QStringLiteral("10:%1 %2").arg(kawaLot).arg(w));
    }
    // The line is deleted by SQL behind the dataset, which is closed first and reopened after so
    // that it does not keep a row that no longer exists. With the line gone, the second pick is
    // again the first of its goods.
    lines->close();
    kel::test::exec(*tx, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs});
    lines->open();
    TSalesPickerValues v = values();
    v.ProForma = true;
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, v);
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    answerEditor(QStringLiteral("1"));
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_FALSE(lotShown);
    // A line without a batch gives 0, whereas no line at all would give an empty text, so this
    // also proves that the line was added.
    EXPECT_EQ(lineValue(QStringLiteral("COALESCE(KOSZT_IDDOKUMENTU, 0)::text")), QStringLiteral("0"));
}

TEST_F(SalesPicker, ReceiptRefusesTheFortyNinthLineFromTheSecondAcceptance)
{
    kel::test::MasterData::Invoice inv;
    // The document and the values given to the window both have to say that this is a receipt.
    inv.receipt = true;
    open(inv);
    addLines(48);
    TSalesPickerValues v = values();
    v.Receipt = true;
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, v);
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    // The first acceptance reaches the editor: the window asked before opening.
    answerEditor(QStringLiteral("1"), false);
    EXPECT_FALSE(p.AcceptCurrent());
    recorder().clear();
    // The cancelled editor added nothing, so there are still 48 lines. No handler is armed this
    // time, as the refusal must come before the editor.
    EXPECT_FALSE(p.AcceptCurrent());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Maksymalna liczba pozycji dla paragonu fiskalnego wynosi 48"));
}

TEST_F(SalesPicker, InvoiceAsksOnceAboutTheFiscalLimit)
{
    open();
    addLines(48);
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, values());
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    // The editor is cancelled on each of the three attempts, which keeps the invoice at 48 lines
    // and the condition for the question unchanged.
    answerEditor(QStringLiteral("1"), false);
    p.AcceptCurrent();
    // The second acceptance asks; Yes lets it go on to the editor.
    recorder().answer(ModalResult::Yes);
    answerEditor(QStringLiteral("1"), false);
    p.AcceptCurrent();
    ASSERT_GE(recorder().count(), 1u);
    // The first message is checked, since others may follow it.
    EXPECT_TRUE(recorder().messages().front().text().startsWith(QStringLiteral("Faktura z liczbą pozycji większą od 48")));
    recorder().clear();
    answerEditor(QStringLiteral("1"), false);
    p.AcceptCurrent();
    // The earlier Yes holds for as long as this window lives, so the third attempt is silent.
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(p.LimitAccepted());
}

TEST_F(SalesPicker, ForeignCustomerGetsRateMinusFiveUnlessARateIsRemembered)
{
    kel::test::MasterData::Customer foreign;
    foreign.name = unique(QStringLiteral("Kunde GmbH"));
    foreign.polish = false;
    foreign.eu = true;
    const int kunde = md->customer(foreign);
    // The VAT number is set before the window is built, as part of what makes this a foreign
    // customer.
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET NUMERVAT = 'DE123456789' WHERE ID = :F"), {kunde});
    kel::test::MasterData::Invoice inv;
    inv.customer = kunde;
    open(inv);
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, values(kunde));
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    answerEditor(QStringLiteral("1"));
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_EQ(lineValue(QStringLiteral("X_VAT::text")), QStringLiteral("-5"));
    // The next line of another goods: its rate changed in the editor and remembered.
    whenShown<TEditTowarDoFakturyPozycjaForm>([](TEditTowarDoFakturyPozycjaForm& f) {
        f.edtIlosc->setValue(Decimal(1));
        // The rate is found by its stored id, not by the text in the box.
        f.cmbVat->setCurrentIndex(f.cmbVat->findData(-3));
        f.chkZapamietajVat->setChecked(true);
        f.btnOK->click();
    });
    recorder().answer(ModalResult::Yes);  // the coffee again
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_EQ(p.RememberedVatId(), -3);
    // The handler does not touch the rate, so the -3 on the third line can only come from the
    // remembered one.
    answerEditor(QStringLiteral("1"), true, true);
    recorder().answer(ModalResult::Yes);
    ASSERT_TRUE(p.AcceptCurrent());
    // The first line keeps -5: remembering a rate affects later lines only.
    EXPECT_EQ(lineValue(QStringLiteral("X_VAT::text")), QStringLiteral("-5;-3;-3"));
}

TEST_F(SalesPicker, GoodsAlreadyOnTheInvoiceAskBeforeASecondLine)
{
    open();
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, values());
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    answerEditor(QStringLiteral("1"));
    ASSERT_TRUE(p.AcceptCurrent());
    recorder().clear();
    // The answer is queued before the call, because the question is asked inside it. No editor
    // handler is armed, as No has to end the pick.
    recorder().answer(ModalResult::No);
    EXPECT_FALSE(p.AcceptCurrent());
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Towar %1 jest już wprowadzony na fakturę\r\nCzy chcesz wprowadzić go ponownie?").arg(name(kawa)));
    // One x per line, so a second line would give "x;x".
    EXPECT_EQ(lineValue(QStringLiteral("'x'")), QStringLiteral("x"));
}

TEST_F(SalesPicker, PriceSourceFollowsTheLastPriceFlagAndPricing)
{
    // The customer's last invoice sold coffee at 17.00 net, 20.91 gross.
    const int old = md->invoice({.customer = customer, .date = QStringLiteral("2017-05-01 10:00")});
    kel::test::exec(*c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, LP) "
                                       "VALUES (:F, :T, 1, 17.00, 20.91, 1)"),
                    {old, kawa});
    // A discount of the customer's price row, and a promotion that cancels it.
    const int rabat = kel::test::insertId(*c, QStringLiteral("INSERT INTO RABAT (RABAT, NAZWA) VALUES (5, '5%')"));
    kel::test::exec(*c, QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, X_RABAT) VALUES (:F, :T, :R)"),
                    {customer, kawa, rabat});
    open();
    // The expected prices are read back instead of typed, so they are compared as the database
    // holds them.
    kel::db::Query last(*c, QStringLiteral("SELECT CENANETTO, CENABRUTTO FROM FS_X_POZYCJA WHERE X_FS = :F"));
    last.setParams({old});
    last.open();
    const Decimal lastNet = last.field(0).asDecimal(), lastGross = last.field(1).asDecimal();
    // Called inside the loop after the flags are updated, so the database function works with the
    // settings of the current case.
    const auto cardPrice = [&](bool Gross) {
        return kel::test::value(*c, Gross ? QStringLiteral("SELECT CENABRUTTO_TOWAR_FIRMA(:T, :F)")
                                          : QStringLiteral("SELECT CENA_TOWAR_FIRMA(:T, :F)"),
                                {kawa, customer})
            .toString();
    };
    struct Case {
        bool lastPrice;
        bool gross;
        bool promotion;
    };
    // The cases cover the last price and the card price, each net and gross. Promotion is on in
    // two of them, one for each source, so its effect on the discount is seen with both.
    for (const Case& k : {Case{true, false, false}, Case{true, true, true}, Case{false, false, true}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << "last price " << k.lastPrice << ", gross " << k.gross << ", promotion "
                                        << k.promotion);
        kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET B_OSTATNIA_CENA_SPRZEDAZY = :B WHERE ID = :F"),
                        {k.lastPrice, customer});
        kel::test::exec(*c, QStringLiteral("UPDATE TOWAR SET B_CENA_PROMOCYJNA = :P WHERE ID = :T"), {k.promotion, kawa});
        // Removes the line of the previous case. Otherwise the window would ask about coffee being
        // there already, and lineValue would join two prices.
        lines->close();
        kel::test::exec(*tx, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :F"), {fs});
        lines->open();
        TSalesPickerValues v = values();
        v.GrossPricing = k.gross;
        TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, v);
        p.show();
        kel::test::processEvents();
        select(p, kawa);
        answerEditor(QStringLiteral("1"));
        ASSERT_TRUE(p.AcceptCurrent());
        // The priced side comes from its source; the editor derives the other.
        const Decimal priced =
            Decimal::parse(lineValue(k.gross ? QStringLiteral("CENABRUTTO::text") : QStringLiteral("CENANETTO::text")))
                .value_or(Decimal(-1));
        // The two fallbacks differ, -1 and -2, so two unreadable prices cannot pass as equal.
        const Decimal expected = k.lastPrice ? (k.gross ? lastGross : lastNet)
                                             : Decimal::parse(cardPrice(k.gross)).value_or(Decimal(-2));
        EXPECT_EQ(priced, expected);
        // The line refers to the customer's discount row, or to none while the promotion is on.
        EXPECT_EQ(lineValue(QStringLiteral("COALESCE(X_RABAT, 0)::text")), QString::number(k.promotion ? 0 : rabat));
        p.close();
    }
}

TEST_F(SalesPicker, ItemEditorShowsTheLastSalePriceLessBothDiscounts)
{
    // The customer's last invoice sold coffee at 100.00 net, 10 % off on the
    // line and 5 % off the whole invoice: 85.00 after both.
    const int old = md->invoice({.customer = customer, .date = QStringLiteral("2017-05-01 10:00")});
    // Discounts are stored as fractions here, and they are added up: 100.00 x (1 - 0.10 - 0.05) =
    // 85.00. Taken one after the other they would give 85.50, which the check below would reject.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET RABAT = 0.05 WHERE ID = :F"), {old});
    kel::test::exec(*c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, ILOSC, CENANETTO, RABAT, LP) "
                                       "VALUES (:F, :T, 1, 100.00, 0.10, 1)"),
                    {old, kawa});
    open();
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, values());
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    QString shown;
    whenShown<TEditTowarDoFakturyPozycjaForm>([&](TEditTowarDoFakturyPozycjaForm& f) {
        // The label is copied while the editor is open, and the editor is then cancelled because
        // no line is wanted.
        shown = f.lblCenaOstatnia->text();
        f.btnCancel->click();
    });
    EXPECT_FALSE(p.AcceptCurrent());
    // Accepts a comma or a point, and further text after a space.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^85[,.]00( |$)")).match(shown).hasMatch()) << qPrintable(shown);
}

TEST_F(SalesPicker, LineIsLinkedToTheSalesOrderLineOfTheGoods)
{
    const int zmo = kel::test::insertId(*c, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, NR) VALUES (:F, LOCALTIMESTAMP, 'ZO/1')"),
                                        {customer});
    // Takes the status with the lowest id, since the test does not depend on which one it is.
    const int item = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, X_TOWAR, ILOSC, X_ZM_STATUS, LP) "
                           "VALUES (:Z, :T, 1, (SELECT MIN(ID) FROM ZM_STATUS), 1)"),
        {zmo, kawa});
    open();
    TSalesPickerValues v = values();
    // The window is told only the order; it has to find the order line through the goods.
    v.SalesOrderId = zmo;
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, v);
    p.show();
    kel::test::processEvents();
    select(p, kawa);
    answerEditor(QStringLiteral("1"));
    ASSERT_TRUE(p.AcceptCurrent());
    EXPECT_EQ(lineValue(QStringLiteral("X_ZMO_X_POZYCJA::text")), QString::number(item));
}

TEST_F(SalesPicker, LooksRightOnScreen)
{
    open();
    TSelectTowarDoFakturyForm p(nullptr, tx.get(), lines.get(), nullptr, values());
    p.show();
    kel::test::processEvents();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Znajdź towar lub usługę"));
    EXPECT_EQ(p.btnCancel->text(), QStringLiteral("Zamknij"));
    EXPECT_TRUE(p.cbMagazyn->isEnabled());
    // The box is checked straight after, without running events, so it has to be disabled at once.
    p.actWszystkieMagazyny->setChecked(true);
    EXPECT_FALSE(p.cbMagazyn->isEnabled());
    // "Dostępne" shows two places, whatever the three the stock is kept to.
    ASSERT_GT(p.QList->rowCount(), 0);
    const QModelIndex q = p.QList->index(0, p.QList->fieldIndex(QStringLiteral("ilosc")));
    auto* shown = qobject_cast<QStyledItemDelegate*>(p.GridListaViewTable->itemDelegateForIndex(q));
    ASSERT_NE(shown, nullptr);
    const QString text = shown->displayText(p.QList->data(q), QLocale());
    // Allows a negative stock but no group separator, so the first row listed has to be below a
    // thousand.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-?\\d+[,.]\\d\\d$")).match(text).hasMatch()) << text.toStdString();
    kel::test::grabToPng(&p, QStringLiteral("sales_picker"));
}

} // namespace
