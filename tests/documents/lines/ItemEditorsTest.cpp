// The invoice line editor and its issue and receipt variants, bound to a
// line row the way a document window binds them.
#include "documents/lines/ItemEditors.h"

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

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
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

// An id that is not in the list gives index -1, which clears the choice instead of failing.
void select(QComboBox* Combo, int Id) { Combo->setCurrentIndex(Combo->findData(Id)); }

// Works with two connections: the goods and rates are written through c, while the lines and their
// editors live on tx, the document's transaction. A test can thus compare what the document sees
// with what others see. Lines are filled by newLine, bound by editor and thrown away when TearDown
// rolls tx back.
class ItemEditors : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        kel::test::dataModule();
        c = DM->MirtConnection;
        md.emplace(*c);
        vat23 = md->vat23();
        // Half a percent tells a rate kept exactly from one rounded to a whole percent.
        vatHalf = md->vatRate(QStringLiteral("0.5"), QStringLiteral("0,5% ceny"));
        kel::test::MasterData::Goods g;
        // The serial grows with each test, so the goods of one test are not mistaken for those of
        // another.
        g.name = QStringLiteral("Wiertarka %1").arg(++s_serial);
        g.price = QStringLiteral("20.00");
        goods = md->goods(g);
        // Opened after the goods are saved through the other connection, so that the document's
        // transaction can see them.
        tx.reset(OpenTransactionConnection(nullptr, true));
        // These globals belong to the whole process and some tests change them, so each test
        // starts from the same values.
        MirtValues.B_BRAKIMAGAZYNOWE = false;
        MirtValues.ZKART = false;
        CurrentUserId = -1;
    }
    void TearDown() override
    {
        // A test may have rolled back and dropped the transaction itself, which leaves nothing to
        // do here.
        if (tx)
            RollbackTransaction(*tx);
        CurrentUserId = -1;
    }

    // A new line of a document, as the picker inserts it.
    std::unique_ptr<Query> newLine(const QString& Table)
    {
        // The condition matches no row but still brings the table's columns, which insert() needs
        // for a blank row. The row stays unposted until a test posts it.
        auto q = std::make_unique<Query>(*tx, QStringLiteral("SELECT * FROM %1 WHERE ID = -1").arg(Table));
        q->setUpdateTable(Table);
        q->open();
        q->insert();
        q->setValue(QStringLiteral("X_TOWAR"), goods);
        return q;
    }

    // Binds the editor to the row before naming the goods. The editor still works with the row
    // when it is destroyed, because it hands the row's events back then, so a test has to declare
    // the line before the editor.
    template <class Form>
    std::unique_ptr<Form> editor(Query& Line)
    {
        auto f = std::make_unique<Form>(nullptr, tx.get());
        f->Bind(Line);
        f->SetGoods(QStringLiteral("Wiertarka udarowa"), QStringLiteral("WU-1"));
        return f;
    }

    // Read as text, so the decimals are compared too. The connection passed in decides whose view
    // of the price is read.
    QString salePrice(Connection& C) { return kel::test::text(C, QStringLiteral("SELECT CENA::text FROM TOWAR WHERE ID = :G"), {goods}); }

    static inline int s_serial = 0;
    Connection* c = nullptr;
    std::unique_ptr<Connection> tx;
    std::optional<kel::test::MasterData> md;
    int vat23 = 0, vatHalf = 0, goods = 0;
};

}  // namespace

TEST_F(ItemEditors, PricesFollowEachOtherThroughTheRowAndTheRowGetsItsEventsBack)
{
    auto line = newLine(QStringLiteral("FS_X_POZYCJA"));
    int callerEvents = 0;
    // Set before the editor is bound, so the test can see that the caller's handler still runs
    // during editing and is in place again afterwards.
    line->fieldChanged = [&](Query&, const QString&) { ++callerEvents; };
    {
        auto f = editor<TEditTowarDoFakturyPozycjaForm>(*line);
        // The rate is chosen before the price, so that the price typed below has a rate to be
        // multiplied by.
        select(f->cmbVat, vat23);
        f->show();
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Pozycja faktury"));
        EXPECT_TRUE(f->edtCenaNetto->isEnabled());
        EXPECT_FALSE(f->edtCenaBrutto->isEnabled());

        // 100 × 1.23 = 123.00, read both from the row and from the gross field that follows it.
        type(f->edtCenaNetto, QStringLiteral("100"));
        EXPECT_EQ(line->field(QStringLiteral("CENABRUTTO")).asDecimal(), dec("123.00"));
        EXPECT_EQ(f->edtCenaBrutto->value(), dec("123.00"));
        // The rate of 0.5 % is not taken as 1 %.
        select(f->cmbVat, vatHalf);
        EXPECT_EQ(line->field(QStringLiteral("X_VAT")).asInteger(), vatHalf);
        // 100 × 1.005 = 100.50; with the rate rounded to 1 % it would be 101.00.
        EXPECT_EQ(line->field(QStringLiteral("CENABRUTTO")).asDecimal(), dec("100.50"));
        EXPECT_GT(callerEvents, 0);
    }
    // The editor is gone; the row's events reach only the caller again.
    const int before = callerEvents;
    // Exactly one more call is expected. Nothing derives the gross any more, so it stays at 100.50
    // although the net is now 50.00.
    line->setValue(QStringLiteral("CENANETTO"), QStringLiteral("50.00"));
    EXPECT_EQ(callerEvents, before + 1);
    EXPECT_EQ(line->field(QStringLiteral("CENABRUTTO")).asDecimal(), dec("100.50"));
}

TEST_F(ItemEditors, GrossDocumentDerivesTheNetOnce)
{
    auto line = newLine(QStringLiteral("FS_X_POZYCJA"));
    auto f = editor<TEditTowarDoFakturyPozycjaForm>(*line);
    // Turns the derivation round: the gross field is typed in and the net field is locked.
    f->GrossPrices = true;
    select(f->cmbVat, vat23);
    f->show();
    EXPECT_FALSE(f->edtCenaNetto->isEnabled());
    EXPECT_TRUE(f->edtCenaBrutto->isEnabled());
    type(f->edtCenaBrutto, QStringLiteral("123,00"));
    // 123.00 / 1.23 = 100.00.
    EXPECT_EQ(line->field(QStringLiteral("CENANETTO")).asDecimal(), dec("100.00"));
    // A new rate in gross mode recomputes the net and leaves the gross as typed.
    select(f->cmbVat, vatHalf);
    EXPECT_EQ(line->field(QStringLiteral("CENABRUTTO")).asDecimal(), dec("123.00"));
    // 123.00 / 1.005 = 122.388…, rounded to 122.39.
    EXPECT_EQ(line->field(QStringLiteral("CENANETTO")).asDecimal(), dec("122.39"));
    const QString png = kel::test::grabToPng(f.get(), QStringLiteral("PozycjaFaktury"));
    EXPECT_TRUE(kel::test::untidyPlaces(f.get()).isEmpty()) << kel::test::untidyPlaces(f.get()).join(u'\n').toStdString();
}

TEST_F(ItemEditors, OkChecksKeepTheEditorOpenAndRememberTheRate)
{
    auto line = newLine(QStringLiteral("FS_X_POZYCJA"));
    auto f = editor<TEditTowarDoFakturyPozycjaForm>(*line);
    f->AvailableQuantity = dec("4");
    f->show();

    // Nothing typed: the quantity and then the rate are asked for, and the editor stays.
    f->btnOK->click();
    // One click reports both gaps, the quantity first, because this editor does not stop at the
    // first failed check.
    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages()[0].text(), QStringLiteral("Proszę wprowadzić ilość towaru"));
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wprowadzić stawkę VAT dla towaru"));
    EXPECT_EQ(f->ModalResult(), mrNone);
    EXPECT_TRUE(f->isVisible());

    // A quantity but no rate: only the rate is asked for.
    recorder().clear();
    type(f->edtIlosc, QStringLiteral("2"));
    f->btnOK->click();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Proszę wprowadzić stawkę VAT dla towaru"));
    EXPECT_TRUE(f->isVisible());

    // More than the batch holds: a warning, yet the invoice line is taken.
    recorder().clear();
    // 5 against the 4 available brings an Info message and not an Error, and the result is still
    // mrOk.
    select(f->cmbVat, vat23);
    type(f->edtIlosc, QStringLiteral("5"));
    // The ticked box makes the editor leave the chosen rate in RememberedVatId, where the caller
    // can pick it up after OK.
    f->SetRememberVat(true);
    f->btnOK->click();
    ASSERT_EQ(recorder().count(DialogKind::Info), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Uwaga: Dostępna ilość towaru:    4,000")));
    EXPECT_EQ(f->ModalResult(), mrOk);
    EXPECT_EQ(f->RememberedVatId, vat23);
    EXPECT_EQ(line->field(QStringLiteral("ILOSC")).asDecimal(), dec("5"));
    // OK has only put the values in the row; posting it is left to the caller.
    line->post();
    // The goods were created for this test alone, so one match means this line.
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT count(*) FROM FS_X_POZYCJA WHERE X_TOWAR = :G AND ILOSC = 5"),
                               {goods})
                  .toInt(),
              1);
}

TEST_F(ItemEditors, FillButtonOnlyWhenTheBatchIsChosen)
{
    auto line = newLine(QStringLiteral("FS_X_POZYCJA"));
    const struct {
        bool deliveryChoice;
        bool button;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& k : cases) {
        // Set before the editor is built, because the switch decides whether the quantity field
        // gets its fill action.
        MirtValues.ZKART = k.deliveryChoice;
        // Both rounds bind the same row. The first editor is destroyed at the end of its round,
        // before the second one takes over.
        auto f = editor<TEditTowarDoFakturyPozycjaForm>(*line);
        f->AvailableQuantity = dec("7.5");
        f->show();
        EXPECT_EQ(f->edtIlosc->actions().contains(f->actIloscMax), k.button) << k.deliveryChoice;
        if (k.button) {
            // The action copies the available quantity, 7.5, into the row through the quantity
            // field.
            f->actIloscMax->trigger();
            EXPECT_EQ(line->field(QStringLiteral("ILOSC")).asDecimal(), dec("7.5"));
        }
    }
}

TEST_F(ItemEditors, InvoiceLineOffersTheDiscountsByRateWithTheirPercent)
{
    // Emptied inside the document's transaction, so the list holds just the three discounts below,
    // and the rollback brings the old ones back.
    kel::test::exec(*tx, QStringLiteral("DELETE FROM RABAT"));
    kel::test::exec(*tx, QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES ('Stały klient', 10), ('5.00%', 5), "
                                        "('Akcja', 2.5)"));
    auto line = newLine(QStringLiteral("FS_X_POZYCJA"));
    auto f = editor<TEditTowarDoFakturyPozycjaForm>(*line);
    QStringList shown;
    for (int i = 0; i < f->cmbRabat->count(); ++i)
        shown << f->cmbRabat->itemText(i);
    // The order follows the percent, 2.5 then 5 then 10, and not the name or the order of
    // insertion. A name that already is its percent, such as 5.00%, does not get it a second time.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Akcja 2.50%"), QStringLiteral("5.00%"),
                                  QStringLiteral("Stały klient 10.00%")}));
}

TEST_F(ItemEditors, IssueWithoutValuesHidesPricesAndRefusesMoreThanAvailable)
{
    auto line = newLine(QStringLiteral("WZ_X_TOWAR"));
    auto f = editor<TEditTowarDoWZPozycjaForm>(*line);
    f->AvailableQuantity = dec("3");
    f->show();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Pozycja wydania towaru"));
    // The casts give the list one element type, which the compiler cannot work out from different
    // widget classes.
    for (QWidget* w : {static_cast<QWidget*>(f->cmbVat), static_cast<QWidget*>(f->edtCenaNetto),
                       static_cast<QWidget*>(f->cmbRabat), static_cast<QWidget*>(f->chkZapamietajVat),
                       static_cast<QWidget*>(f->grpCeny), static_cast<QWidget*>(f->lblRabatUwaga)})
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    // No rate is asked for on a line that shows none.
    type(f->edtIlosc, QStringLiteral("4"));
    f->btnOK->click();
    // The only message is the refusal of 4 against 3 available, so the missing rate was not
    // reported as well.
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Dostępna ilość towaru na magazynie:    3,000"));
    EXPECT_EQ(f->ModalResult(), mrNone);
    recorder().clear();
    // Exactly the available quantity is still accepted.
    type(f->edtIlosc, QStringLiteral("3"));
    f->btnOK->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(f->ModalResult(), mrOk);
    kel::test::grabToPng(f.get(), QStringLiteral("PozycjaWydania"));
}

TEST_F(ItemEditors, ReturnToSupplierTakesNoMoreThanTheBatch)
{
    MirtValues.B_BRAKIMAGAZYNOWE = true;  // the batch limits even when stock may go below zero
    auto line = newLine(QStringLiteral("WZ_X_TOWAR"));
    auto f = editor<TEditTowarDoWZPozycjaForm>(*line);
    // Makes LotQuantity the limit of this line.
    f->LimitToLot = true;
    f->LotQuantity = dec("2");
    f->show();
    type(f->edtIlosc, QStringLiteral("2,5"));
    f->btnOK->click();
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), TEditTowarDoWZPozycjaForm::LotLimitText());
    EXPECT_EQ(f->ModalResult(), mrNone);
    // The refusal also puts the quantity down to the 2 that the batch holds, and the window stays
    // open for the user to confirm it.
    EXPECT_EQ(line->field(QStringLiteral("ILOSC")).asDecimal(), dec("2"));
}

TEST_F(ItemEditors, ReceiptLineTakesAnExpiryDateOrLeavesItEmpty)
{
    auto line = newLine(QStringLiteral("PZ_X_TOWAR"));
    auto f = editor<TEditTowarDoPZPozycjaForm>(*line);
    f->show();
    ASSERT_TRUE(f->edtDataWaznosci->isVisible());
    // No date on a new line: the editor is blank and writes none.
    EXPECT_EQ(f->edtDataWaznosci->text().trimmed(), QString());
    // The blank editor must not write its own starting date into the row.
    EXPECT_TRUE(line->field(QStringLiteral("DATA_WAZNOSCI")).value().isNull());
    f->edtDataWaznosci->setDate(QDate(2027, 3, 31));
    EXPECT_EQ(line->field(QStringLiteral("DATA_WAZNOSCI")).value().toDate(), QDate(2027, 3, 31));
    // The minimum date stands for no date, so setting it writes a null to the row.
    f->edtDataWaznosci->setDate(f->edtDataWaznosci->minimumDate());
    EXPECT_TRUE(line->field(QStringLiteral("DATA_WAZNOSCI")).value().isNull());
    // A date written on the row shows in the editor.
    line->setValue(QStringLiteral("DATA_WAZNOSCI"), QDate(2028, 1, 15));
    EXPECT_EQ(f->edtDataWaznosci->date(), QDate(2028, 1, 15));
    kel::test::grabToPng(f.get(), QStringLiteral("receipt_line_editor"));

    // An internal order asks for none.
    auto order = newLine(QStringLiteral("PZ_X_TOWAR"));
    // Built by hand because the editor helper binds at once, and here NoExpiryDate is set before
    // Bind.
    auto g = std::make_unique<TEditTowarDoPZPozycjaForm>(nullptr, tx.get());
    g->NoExpiryDate = true;
    g->Bind(*order);
    g->show();
    EXPECT_FALSE(g->edtDataWaznosci->isVisible());
    EXPECT_FALSE(g->lblDataWaznosci->isVisible());
}

TEST_F(ItemEditors, ReceiptSalePriceIsWrittenOnTheDocumentOnlyAfterPassingChecks)
{
    auto line = newLine(QStringLiteral("PZ_X_TOWAR"));
    auto f = editor<TEditTowarDoPZPozycjaForm>(*line);
    // Names the goods whose sale price the editor may change on OK.
    f->GoodsId = goods;
    f->AvailableQuantity = dec("2");  // a return of what was issued
    f->show();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Pozycja przyjęcia towaru"));
    ASSERT_TRUE(f->grpCenaSprzedazy->isVisible());
    type(f->edtCenaNetto, QStringLiteral("10"));
    // With the change ticked, the new price comes from the net price and the margin: 10 + 50 % =
    // 15.00.
    f->chkZmienCene->setChecked(true);
    type(f->edtNarzut, QStringLiteral("50"));
    EXPECT_EQ(f->edtNowaCena->value(), dec("15.00"));

    // More than may be returned: the editor stays and the price is untouched.
    type(f->edtIlosc, QStringLiteral("3"));
    f->btnOK->click();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Możliwa do zwrotu ilość to   2,000"));
    EXPECT_EQ(f->ModalResult(), mrNone);
    // Read on the document's own transaction, so even an uncommitted change would show here.
    EXPECT_EQ(salePrice(*tx), QStringLiteral("20.00"));

    recorder().clear();
    type(f->edtIlosc, QStringLiteral("2"));
    f->btnOK->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(f->ModalResult(), mrOk);
    // On the document's transaction: others see it only with the document.
    EXPECT_EQ(salePrice(*tx), QStringLiteral("15.00"));
    EXPECT_EQ(salePrice(*c), QStringLiteral("20.00"));
    // Rolled back within the test to show that the new price goes with the document. The pointer
    // is then reset so that TearDown does not roll back a second time.
    ASSERT_TRUE(RollbackTransaction(*tx));
    tx.reset();
    EXPECT_EQ(salePrice(*c), QStringLiteral("20.00"));
}

TEST_F(ItemEditors, ReceiptWithoutThePriceListRightChangesNoPrice)
{
    // A newly made user lacks the right to the price list. The id is set before the editor is
    // built, and the serial keeps the login distinct.
    CurrentUserId = md->user(QStringLiteral("bezcen%1").arg(s_serial));
    auto line = newLine(QStringLiteral("PZ_X_TOWAR"));
    auto f = editor<TEditTowarDoPZPozycjaForm>(*line);
    f->GoodsId = goods;
    f->show();
    EXPECT_FALSE(f->grpCenaSprzedazy->isVisible());
    type(f->edtCenaNetto, QStringLiteral("10"));
    // The hidden fields are driven directly: even with the box ticked and 99 entered, OK must
    // leave the card price at 20.00.
    f->chkZmienCene->setChecked(true);
    type(f->edtNowaCena, QStringLiteral("99"));
    type(f->edtIlosc, QStringLiteral("1"));
    f->btnOK->click();
    EXPECT_EQ(f->ModalResult(), mrOk);
    EXPECT_EQ(salePrice(*tx), QStringLiteral("20.00"));
}

TEST_F(ItemEditors, LastPurchasePriceIsTheNewestInvoiceInZloty)
{
    auto line = newLine(QStringLiteral("PZ_X_TOWAR"));
    auto f = editor<TEditTowarDoPZPozycjaForm>(*line);
    f->GoodsId = goods;
    f->show();
    f->TakeLastPurchasePrice();
    EXPECT_TRUE(line->field(QStringLiteral("CENANETTO")).isNull());  // never bought

    // Adds a purchase invoice on the document's transaction, where the editor reads. A null rate
    // stands for an invoice in zloty.
    const auto invoice = [&](const char* Date, const QVariant& Rate, const char* Price) {
        const int fz = kel::test::insertId(*tx, QStringLiteral("INSERT INTO FZ (DATA, KURSWALUTY) VALUES "
                                                               "(CAST(:D AS timestamp), CAST(:K AS numeric))"),
                                           {QString::fromLatin1(Date), Rate});
        kel::test::exec(*tx, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO) "
                                            "VALUES (:F, :T, 1, CAST(:C AS numeric))"),
                        QVariantList{fz, goods, QString::fromLatin1(Price)});
    };
    // The March invoice goes in before the January one, so picking the last inserted would wrongly
    // give 7.00. The newest by date is 10.00 × 4.3215 = 43.215, rounded to 43.22.
    invoice("2030-03-01 10:00", QStringLiteral("4.3215"), "10.00");
    invoice("2030-01-01 10:00", QVariant(), "7.00");
    f->TakeLastPurchasePrice();
    EXPECT_EQ(line->field(QStringLiteral("CENANETTO")).asDecimal(), dec("43.22"));
    // Newer still and without a rate, so 8.00 is taken as it stands. The button is expected to do
    // the same as the method called above.
    invoice("2030-04-01 10:00", QVariant(), "8.00");
    f->btnCenaOstatniegoZakupu->click();
    EXPECT_EQ(line->field(QStringLiteral("CENANETTO")).asDecimal(), dec("8.00"));
}
