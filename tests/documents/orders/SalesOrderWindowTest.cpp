// The sales order window: the sales side's defaults, the modify right that
// a new order does without, the order made from a pro forma invoice whose
// deletion goes with the order's first commit, the currency converter, the
// confirmation printout and the stamp of a save.

#include "tests/documents/orders/OrderFixture.h"
#include "tests/documents/pickers/PickerFixture.h"

#include "core/VornAdminCode.h"
#include "documents/conversions/DocumentConversions.h"
#include "documents/orders/OrderRules.h"
#include "lists/orders/OrderListWindows.h"
#include "masterdata/common/NullableDateEdit.h"
#include "ui/BaseModalForm.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

using kel::ordertest::recordedTexts;

// Opens the sales order window in the three ways the tests need: empty, on a committed order, or
// on an order just made from a pro forma invoice. A test drives the window through its own widgets
// and actions, then compares two views of the database. Reads through the window's connection see
// its unsaved work, while reads from outside show only what a save has committed. An order that
// exists for the first and not for the second is therefore still unsaved.
class SalesOrderWindow : public kel::ordertest::OrderFixture {
protected:
    void SetUp() override
    {
        OrderFixture::SetUp();
        // Tests that save an order made from a pro forma expect the invoice to be gone afterwards,
        // so the deleter is in place before any window opens.
        InstallProFormaDeleter();
        customer = Customer(QStringLiteral("Odbiorca"));
    }
    void TearDown() override
    {
        // The windows' transactions first: they hold the table the trigger is on.
        closeWindows();
        // The trigger was created outside the window's transaction, so closing the window does not
        // remove it. It goes before its function because PostgreSQL refuses to drop a function
        // that a trigger still depends on.
        if (failTrigger) {
            kel::test::exec(*c, QStringLiteral("DROP TRIGGER IF EXISTS KEL_TEST_FAIL_AFTER_PROFORMA ON ZMO_X_POZYCJA"));
            kel::test::exec(*c, QStringLiteral("DROP FUNCTION IF EXISTS KEL_TEST_FAIL_AFTER_PROFORMA()"));
        }
        // The base teardown comes last because the drops above still need the fixture's
        // connection.
        OrderFixture::TearDown();
    }

    // An Id of 0 opens a new order, a positive one an existing order. The result can be null, so
    // callers check it before use.
    TDokumentZMOForm* openOrder(int Id, const QVariantList& Params = {})
    {
        return openWindow<TDokumentZMOForm>(dwtZMO, Id, Params);
    }
    // A new order of the customer with one line of goods at 10.00 net.
    TDokumentZMOForm* orderWithLine(int& GoodsId)
    {
        // The order and its line stay on the window's transaction until a test triggers the save.
        // If the window does not open, the result is null and GoodsId keeps the caller's value.
        TDokumentZMOForm* f = openOrder(0);
        if (!f)
            return nullptr;
        f->SetCustomer(customer);
        GoodsId = Goods(QStringLiteral("Śruba"));
        addLine(f, GoodsId, QStringLiteral("3"), QStringLiteral("10.00"));
        f->RefreshLines();
        return f;
    }
    // Status goes to the order's single line only; the header is inserted with status 1 whatever
    // is asked for. A caller passing 3 gets a header at 1 with a line at 3.
    int committedSalesOrder(int Status = 1)
    {
        const int id = kel::test::insertId(
            *c,
            QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA, DATADOSTAWY, NR, IDX, X_WALUTA, KURSWALUTY, X_ZM_STATUS) "
                           "VALUES (:F, LOCALTIMESTAMP, LOCALTIMESTAMP, 'ZMO/1', 1, -1, 1, 1)"),
            {customer});
        kel::test::exec(*c,
                        QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, X_TOWAR, ILOSC, CENANETTO, X_ZM_STATUS) "
                                       "VALUES (:Z, :T, 2, 1, :S)"),
                        {id, Goods(QStringLiteral("Podkładka")), Status});
        return id;
    }

    // A pro forma invoice of the customer, turned into a sales order on a
    // new transaction connection, in the order window as the invoice list
    // opens it.
    TDokumentZMOForm* orderFromProForma(int& ProForma, const QString& Number = QStringLiteral("PF 7/2017"))
    {
        // The caller gets the invoice's id even when the conversion below fails, since it is
        // assigned first.
        ProForma = md->invoice({.customer = customer, .number = Number, .proforma = true});
        kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :P WHERE ID = :F"), {paymentForm, ProForma});
        md->invoiceLine(ProForma, {.goods = Goods(QStringLiteral("Wiertło")), .qty = QStringLiteral("2"),
                                   .netPrice = QStringLiteral("10.00")});
        // The order is created on this connection and the window then works on the same one. That
        // is what lets the order's insert and the invoice's deletion end in a single commit.
        kel::db::Connection* tx = OpenTransactionConnection(nullptr, true);
        const int order = CreateZMOFromFS(ProForma, *tx);
        // An id that is not positive means no order was made. No window has taken the connection
        // yet, so it is deleted here.
        if (order <= 0) {
            delete tx;
            return nullptr;
        }
        // The invoice's id and number travel as window parameters; the number is the one the
        // delete question is expected to name. The connection is handed over with the call and is
        // not deleted here afterwards.
        return openWindow<TDokumentZMOForm>(dwtZMO, order, {true, ProForma, Number}, tx, true);
    }
    // Reads from outside the window's transaction, so an order that is still unsaved counts as
    // missing. The table name is put in with arg() because SQL cannot bind an identifier as a
    // parameter.
    bool exists(const QString& Table, int Id)
    {
        return kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I").arg(Table), {Id}).toInt() == 1;
    }
    // Compares the whole text with the question built for this number, so other recorded messages,
    // or a question about another invoice, are not counted. The count runs over everything
    // recorded so far and thus adds up across several saves.
    size_t proFormaQuestions(const QString& Number) const
    {
        size_t n = 0;
        for (const auto& m : recorder().messages())
            if (m.text() == kel::orders::ProFormaDeleteQuestion(Number))
                ++n;
        return n;
    }

    int customer = 0;
    bool failTrigger = false;  // the trigger of a test's injected failure is on
};

TEST_F(SalesOrderWindow, ANewOrderTakesTheSalesSidesDefaultsAndTheDefaultAccount)
{
    const int first = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) VALUES ('Bank Śląski', '11 2222', 1)"));
    // Two active accounts exist, so taking the configured one can be told apart from simply taking
    // the first in the list.
    const int chosen = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) VALUES ('Bank Żuławski', '33 4444', 1)"));
    struct Case {
        const char* name;
        bool gross;
        int defaultAccount;  // KONTOBANKOWE_DEFAULT
        int expectedAccount; // 0: the first active one
    };
    const Case cases[] = {
        {"net, the company's account", false, chosen, chosen},
        {"gross, no company account", true, 0, 0},
    };
    // The settings are assigned before the window opens because the defaults are checked straight
    // after opening, with no further action. Each case closes its window so that the next one
    // starts afresh under its own settings.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MirtValues.B_VATBRUTTO = k.gross;
        MirtValues.B_VATBRUTTOFZ = !k.gross;  // the purchase side's setting is not read
        MirtValues.KONTOBANKOWE_DEFAULT = k.defaultAccount;
        TDokumentZMOForm* f = openOrder(0);
        ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
        EXPECT_EQ(header(f, QStringLiteral("B_BRUTTO")).toBool(), k.gross);
        EXPECT_EQ(header(f, QStringLiteral("X_ZM_STATUS")).toInt(), 1);
        // With no configured account the expected one is looked up when the test runs, as the
        // first active account by OPIS. Fixing an id here would break as soon as another active
        // account sorted earlier.
        const int expected =
            k.expectedAccount != 0
                ? k.expectedAccount
                : kel::test::value(*c, QStringLiteral("SELECT ID FROM V_KONTO WHERE B_AKTYWNE = 1 ORDER BY OPIS LIMIT 1"))
                      .toInt();
        // The header's value and the combo box are checked separately, since either could be right
        // while the other is not.
        EXPECT_EQ(header(f, QStringLiteral("X_KONTOBANKOWE")).toInt(), expected);
        EXPECT_EQ(f->cmbKonto->currentData().toInt(), expected);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Zamówienie sprzedaży - Nowy dokument"));
        EXPECT_EQ(f->lblStatus->text(), QStringLiteral("DO REALIZACJI"));
        EXPECT_TRUE(f->edtNrOrg->isVisibleTo(f));
        EXPECT_FALSE(f->edtDataWaznosci->isVisibleTo(f));
        EXPECT_TRUE(f->actZamknijPozycje->isVisible());
        closeWindows();
    }
    (void)first;
}

TEST_F(SalesOrderWindow, TheOriginalNumberAndTheAccountArePostedAsChosen)
{
    // The account is inserted before the window opens, so that it can be among the choices
    // searched below.
    const int account = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) VALUES ('Bank Ąę', '55 6666', 1)"));
    int goods = 0;
    TDokumentZMOForm* f = orderWithLine(goods);
    ASSERT_NE(f, nullptr);
    // As typed: the text of an edit by the user.
    f->edtNrOrg->setText(QStringLiteral("ZAM/ŁÓDŹ/17"));
    // QLineEdit::setText emits textChanged but not textEdited, so the signal of a user's edit is
    // sent by hand.
    emit f->edtNrOrg->textEdited(f->edtNrOrg->text());
    const int index = f->cmbKonto->findData(account);
    // findData returns -1 when the account is not in the list; the test stops here rather than
    // select nothing.
    ASSERT_GE(index, 0);
    f->cmbKonto->setCurrentIndex(index);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user.
    emit f->cmbKonto->activated(index);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    // Both values are read outside the window, so they prove what was committed and not merely
    // what the window holds.
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT NRORG FROM ZMO WHERE ID = :Z"), {f->DocumentId}).toString(),
              QStringLiteral("ZAM/ŁÓDŹ/17"));
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT X_KONTOBANKOWE FROM ZMO WHERE ID = :Z"), {f->DocumentId}).toInt(),
              account);
}

TEST_F(SalesOrderWindow, WithoutTheModifyRightANewOrderIsEditedAndAnExistingOneOnlyShown)
{
    struct Case {
        const char* name;
        bool right;
        int status;  // 0: a new order
        bool modifiable;
    };
    // The modify right matters only for an existing order, and even with it the status decides.
    // Status 2 with the right can be edited, while 3 and 4 cannot. A new order needs only the
    // right to create.
    const Case cases[] = {
        {"new, without the right", false, 0, true},
        {"existing, without the right", false, 1, false},
        {"existing, with the right", true, 2, true},
        {"realised, with the right", true, 3, false},
        {"cancelled, with the right", true, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Viewing and creating are granted in every case, so the modify right is the only right
        // that differs between them.
        QList<int> rights{int(Right::ViewSalesOrders), int(Right::CreateSalesOrders)};
        if (k.right)
            rights << int(Right::ModifySalesOrders);
        loginWithRights(rights);
        const int id = k.status > 0 ? committedSalesOrder(k.status) : 0;
        TDokumentZMOForm* f = openOrder(id);
        ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
        EXPECT_EQ(f->ModifyAllowed, k.modifiable);
        if (k.status == 0) {
            EXPECT_FALSE(f->ViewMode);
            EXPECT_TRUE(f->actDodajTowar->isEnabled());
        } else {
            // An existing order opens in view mode whatever the rights. Triggering the modify
            // action then leaves that mode only where it is allowed: at status 2 with the right
            // ViewMode turns false, at status 3 it stays true.
            EXPECT_TRUE(f->ViewMode);
            f->btnModyfikuj->trigger();
            EXPECT_EQ(f->ViewMode, !k.modifiable);
        }
        closeWindows();
        // The recorded messages are printed when a check fails, so they are cleared to keep one
        // case's texts out of the next.
        recorder().clear();
    }
}

TEST_F(SalesOrderWindow, AChosenPaymentFormBringsItsDays)
{
    // The name is made unique because the table may already hold payment forms, and the new id is
    // what the combo box is searched for.
    const int form30 = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, 30, false)"),
        {unique(QStringLiteral("przelew 30"))});
    int goods = 0;
    TDokumentZMOForm* f = orderWithLine(goods);
    ASSERT_NE(f, nullptr);
    const int index = f->cmbFormaPlatnosci->findData(form30);
    ASSERT_GE(index, 0);
    f->cmbFormaPlatnosci->setCurrentIndex(index);
    emit f->cmbFormaPlatnosci->activated(index);
    EXPECT_EQ(header(f, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), form30);
    EXPECT_EQ(f->edtDni->value(), 30);
    // The due date is counted from the document's own date, not from today. An order dated 9 May
    // with 30 days falls due on 8 June. DATA carries a time, so it is cut to a date first.
    const QDate day = header(f, QStringLiteral("DATA")).toDateTime().date();
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDate(), day.addDays(30));
}

// ------------------------------------------------------------ from a pro forma

TEST_F(SalesOrderWindow, AnOrderFromAProFormaAsksOnceAndTheProFormaGoesWithTheFirstCommit)
{
    int proForma = 0;
    TDokumentZMOForm* f = orderFromProForma(proForma);
    ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
    ASSERT_TRUE(f->ProForma.has_value());
    // The id is known before the first save because the order's row already exists on the window's
    // transaction.
    const int order = f->DocumentId;
    // Opening the window must not touch the invoice; it may disappear only with the save below.
    EXPECT_TRUE(exists(QStringLiteral("FS"), proForma));

    // The answer is queued before the trigger, because the question comes up while the save is
    // still running.
    recorder().answer(ModalResult::Yes);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    EXPECT_EQ(proFormaQuestions(QStringLiteral("PF 7/2017")), 1u);
    // The question has to be the first message recorded, so nothing else may be shown before it.
    // It is also expected to put the focus on Yes.
    const auto& question = recorder().messages().front().request;
    EXPECT_EQ(question.kind, DialogKind::Question);
    EXPECT_TRUE(question.focusYes);
    EXPECT_FALSE(exists(QStringLiteral("FS"), proForma));
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :F"), {proForma}).toInt(), 0);
    EXPECT_TRUE(exists(QStringLiteral("ZMO"), order));

    // A second save of the same window asks nothing.
    if (f->ViewMode)
        f->btnModyfikuj->trigger();
    // The save may leave the window in either mode; the step above brings it back to editing,
    // which adding a line needs.
    ASSERT_FALSE(f->ViewMode);
    addLine(f, Goods(QStringLiteral("Frez")), QStringLiteral("1"));
    f->SetModified(true);  // as the picker does for a line it adds
    // One line came from the pro forma and one was just added, so the window's transaction holds
    // two before the second save.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z"), {order}).toInt(), 2);
    EXPECT_TRUE(f->btnZapisz->isEnabled());
    // The first save left the flag true. Without this reset the check below would pass even if the
    // second save never ran.
    f->SaveSucceeded = false;
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    // The total is still one, counted over both saves, so the second save did not ask. No answer
    // was queued for it either.
    EXPECT_EQ(proFormaQuestions(QStringLiteral("PF 7/2017")), 1u);
    EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z"), {order}).toInt(), 2);
}

TEST_F(SalesOrderWindow, DecliningTheQuestionKeepsTheProFormaAndTheOrderUnsaved)
{
    int proForma = 0;
    TDokumentZMOForm* f = orderFromProForma(proForma);
    ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
    const int order = f->DocumentId;
    // Declining has to stop the whole save, not just the deletion: the invoice remains and the
    // order is not committed without it.
    recorder().answer(ModalResult::No);
    f->btnZapisz->trigger();
    EXPECT_FALSE(f->SaveSucceeded);
    EXPECT_EQ(proFormaQuestions(QStringLiteral("PF 7/2017")), 1u);
    EXPECT_TRUE(exists(QStringLiteral("FS"), proForma));
    EXPECT_FALSE(exists(QStringLiteral("ZMO"), order));
    // The window stays open and still counts as modified, so the user can save again or give up.
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->Modified);
    // Closed unsaved, nothing is left of the order and the pro forma stays.
    closeWindows();
    EXPECT_TRUE(exists(QStringLiteral("FS"), proForma));
    EXPECT_FALSE(exists(QStringLiteral("ZMO"), order));
}

TEST_F(SalesOrderWindow, ASaveFailingAfterTheDeleteKeepsTheProFormaAndAsksAgain)
{
    // A statement that fails once the pro forma is gone from the saving
    // transaction: the stamp of the order's lines that follows the delete.
    kel::test::exec(*c, QStringLiteral(
        "CREATE OR REPLACE FUNCTION KEL_TEST_FAIL_AFTER_PROFORMA() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN "
        "  IF COALESCE(current_setting('kel_test.proforma', true), '') <> '' AND NOT EXISTS "
        "     (SELECT 1 FROM FS WHERE ID = CAST(current_setting('kel_test.proforma', true) AS integer)) THEN "
        "    RAISE EXCEPTION 'Błąd wstrzyknięty po usunięciu faktury'; "
        "  END IF; "
        "  RETURN NULL; "
        "END $$"));
    // The trigger fires once for each UPDATE statement on the table, on any connection. It raises
    // only where the setting names an invoice that no longer exists for that transaction. Where
    // the setting is absent, current_setting gives null, COALESCE turns it into an empty string,
    // and the update passes.
    kel::test::exec(*c, QStringLiteral("CREATE TRIGGER KEL_TEST_FAIL_AFTER_PROFORMA AFTER UPDATE ON ZMO_X_POZYCJA "
                                       "FOR EACH STATEMENT EXECUTE FUNCTION KEL_TEST_FAIL_AFTER_PROFORMA()"));
    // From here on TearDown has a trigger and a function to drop, also when a later assertion ends
    // the test early.
    failTrigger = true;

    int proForma = 0;
    TDokumentZMOForm* f = orderFromProForma(proForma);
    ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
    const int order = f->DocumentId;
    // The setting belongs to a session, so it is made on the window's own connection. Only updates
    // from this window can then set off the failure.
    kel::test::exec(*f->Connection(), QStringLiteral("SELECT set_config('kel_test.proforma', :F, false)"),
                    {QString::number(proForma)});
    recorder().answer(ModalResult::Yes);
    f->btnZapisz->trigger();
    EXPECT_FALSE(f->SaveSucceeded);
    // Looking for the injected text shows that the save failed at the intended point, after the
    // deletion, and not for some other reason.
    EXPECT_TRUE(recordedTexts().join('|').contains(QStringLiteral("Błąd wstrzyknięty po usunięciu faktury")))
        << recordedTexts().join('|').toStdString();
    EXPECT_TRUE(exists(QStringLiteral("FS"), proForma));
    EXPECT_FALSE(exists(QStringLiteral("ZMO"), order));
    // The window still holds the order and its pro forma on its transaction.
    EXPECT_TRUE(f->isVisible());
    // The deletion has been undone while the uncommitted order is still there. Losing the whole
    // transaction instead would have taken the order with it and left nothing to save again.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = :F"), {proForma}).toInt(), 1);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM ZMO WHERE ID = :Z"), {order}).toInt(), 1);

    // The next save asks again and takes the pro forma with it.
    kel::test::exec(*f->Connection(), QStringLiteral("SELECT set_config('kel_test.proforma', '', false)"));
    // The emptied setting lets the trigger pass, and a second Yes is queued because the question
    // is expected again.
    recorder().answer(ModalResult::Yes);
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    // Two in total: one from the failed save and one from this one.
    EXPECT_EQ(proFormaQuestions(QStringLiteral("PF 7/2017")), 2u);
    EXPECT_FALSE(exists(QStringLiteral("FS"), proForma));
    EXPECT_TRUE(exists(QStringLiteral("ZMO"), order));
}

TEST_F(SalesOrderWindow, AnOrderFromAProFormaKeepsItsTermsWhenTheCustomerIsSet)
{
    const int form30 = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, 30, false)"),
        {unique(QStringLiteral("przelew 30"))});
    // The customer gets a payment form that differs from the one set on the pro forma, so a
    // replaced value would show.
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET FORMA_PLATNOSCI = :P WHERE ID = :F"), {form30, customer});
    // A plain new order takes the customer's payment form.
    TDokumentZMOForm* plain = openOrder(0);
    ASSERT_NE(plain, nullptr);
    // This part shows that setting the customer does bring a payment form to an ordinary order.
    // Without it, the unchanged value further down could just mean that there was nothing to
    // bring.
    plain->SetCustomer(customer);
    EXPECT_EQ(header(plain, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), form30);
    // ... with its days.
    EXPECT_EQ(plain->edtDni->value(), 30);
    EXPECT_EQ(header(plain, QStringLiteral("TERMINPLATNOSCI")).toDate(),
              header(plain, QStringLiteral("DATA")).toDateTime().date().addDays(30));
    closeWindows();

    int proForma = 0;
    TDokumentZMOForm* f = orderFromProForma(proForma);
    ASSERT_NE(f, nullptr);
    // The value is compared with itself before and after the call, so the check is only about
    // SetCustomer leaving it alone.
    const QVariant before = header(f, QStringLiteral("X_FORMAPLATNOSCI"));
    f->SetCustomer(customer);
    EXPECT_EQ(header(f, QStringLiteral("X_FORMAPLATNOSCI")), before);
}

// ------------------------------------------------------------ the converter

class SalesOrderConverter : public SalesOrderWindow {
protected:
    void SetUp() override
    {
        // The base setup runs first because the currency is created through the fixture's data
        // helper.
        SalesOrderWindow::SetUp();
        eur = md->currency(unique(QStringLiteral("euro")), QStringLiteral("EUR"));
    }
    // The currency calculator answering OK with the currency, its rate and
    // the factor (or Cancel).
    std::unique_ptr<TScopedWindow> calculator(bool Ok, const QString& Factor)
    {
        // The caller keeps the returned object in a local variable while it triggers the
        // calculator. Factor must be a number that Decimal can parse, since the result is
        // dereferenced unchecked.
        return std::make_unique<TScopedWindow>(
            QStringLiteral("ShowKalkulatorWalutForm"), TEditorFactory([this, Ok, Factor](const TEditorInputs& In) {
                auto* form = new TBaseModalForm(In.Owner);
                // A zero timer fires only once events are processed, so the click arrives after
                // the dialog has been started. With the form as its context, the timer is dropped
                // if the form is destroyed first.
                QTimer::singleShot(0, form, [form, Ok] { (Ok ? form->btnOK : form->btnCancel)->click(); });
                // The currency is copied to a local so that the inner function, which supplies the
                // results later, does not depend on the fixture object.
                const int currency = eur;
                return TWindow(form, [currency, Factor] {
                    return QVariantMap{{QStringLiteral("CurrencyId"), currency},
                                       {QStringLiteral("Rate"), QVariant::fromValue(*Decimal::parse(QStringLiteral("4.5")))},
                                       {QStringLiteral("RateDate"), QDate(2017, 5, 9)},
                                       {QStringLiteral("CrossRate"), QVariant::fromValue(*Decimal::parse(Factor))}};
                });
            }));
    }
    // The price is read on the window's transaction and returned as text, so the comparisons also
    // cover the number of decimals.
    QString price(TOrderDocumentForm* F, const QString& Field, int Line)
    {
        return onWindow(F, QStringLiteral("SELECT %1 FROM ZMO_X_POZYCJA WHERE ID = :L").arg(Field), {Line}).toString();
    }
    int eur = 0;
};

TEST_F(SalesOrderConverter, ItMultipliesThePricesOfTheWindowsModeByTheFactorToTwoPlaces)
{
    for (bool gross : {true, false}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        MirtValues.B_VATBRUTTO = gross;
        TDokumentZMOForm* f = openOrder(0);
        ASSERT_NE(f, nullptr);
        f->SetCustomer(customer);
        // The mode as the user chooses it (a customer may bring his own).
        f->SetGross(gross);
        ASSERT_EQ(header(f, QStringLiteral("B_BRUTTO")).toBool(), gross);
        const int line = addLine(f, Goods(QStringLiteral("Klucz")), QStringLiteral("1"), QStringLiteral("10.00"));
        // The price of the tested mode is written directly, so the calculation starts from exactly
        // 10.00 in gross as well as in net mode.
        f->RunLineOperation([&] {
            kel::test::exec(*f->Connection(),
                            QStringLiteral("UPDATE ZMO_X_POZYCJA SET %1 = 10.00 WHERE ID = :L")
                                .arg(gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")),
                            {line});
        });
        // The price of the other mode is kept to show, in the net case, that the gross price was
        // worked out anew.
        const QString otherBefore = price(f, gross ? QStringLiteral("CENANETTO") : QStringLiteral("CENABRUTTO"), line);
        // The factor has more digits than a price: 10.00 times 1.23456 is 12.3456, which rounds to
        // 12.35. Cutting off the digits would give 12.34 and fail.
        auto stand = calculator(true, QStringLiteral("1.23456"));
        f->actKalkulatorWalut->trigger();
        EXPECT_EQ(price(f, gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO"), line), QStringLiteral("12.35"));
        if (!gross) {
            // The gross price follows the net one at the line's rate.
            EXPECT_NE(price(f, QStringLiteral("CENABRUTTO"), line), otherBefore);
        }
        EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), eur);
        // The calculator gave 4.5; the header holds it with four decimals.
        EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.5000"));
        EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), QDate(2017, 5, 9));
        // The line is also read from the window's model without a refresh by the test, so the
        // window must have reloaded its lines itself.
        EXPECT_EQ(f->LinesModel()->Value(0, gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")).toString(),
                  QStringLiteral("12.35"));
        EXPECT_TRUE(f->Modified);
        closeWindows();
    }
}

TEST_F(SalesOrderConverter, CancelledItChangesNothing)
{
    int goods = 0;
    TDokumentZMOForm* f = orderWithLine(goods);
    ASSERT_NE(f, nullptr);
    // The order is not saved yet, so its line can be found only through the window's connection.
    const int line = kel::test::value(*f->Connection(), QStringLiteral("SELECT ID FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z"),
                                      {f->DocumentId})
                         .toInt();
    // The calculator still offers a factor of 2 when cancelled. If its results were used all the
    // same, the price would be 20.00.
    auto stand = calculator(false, QStringLiteral("2"));
    f->actKalkulatorWalut->trigger();
    EXPECT_EQ(price(f, QStringLiteral("CENANETTO"), line), QStringLiteral("10.00"));
    EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), -1);
}

// ------------------------------------------------------------ save stamp

TEST_F(SalesOrderWindow, SaveStampsTheModifyDateOfTheOrderAndItsLines)
{
    int goods = 0;
    TDokumentZMOForm* f = orderWithLine(goods);
    ASSERT_NE(f, nullptr);
    // Both dates are pushed back to 2001 on the window's transaction. Otherwise rows created
    // moments ago could carry a current date already, and the checks would pass without any stamp
    // from the save.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE ZMO SET MODIFY_DATE = '2001-01-01' WHERE ID = :Z"),
                    {f->DocumentId});
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE ZMO_X_POZYCJA SET MODIFY_DATE = '2001-01-01' WHERE X_ZMO = :Z"),
                    {f->DocumentId});
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
    EXPECT_GT(kel::test::value(*c, QStringLiteral("SELECT MODIFY_DATE FROM ZMO WHERE ID = :Z"), {f->DocumentId})
                  .toDateTime()
                  .date()
                  .year(),
              2001);
    // Counts the lines whose date is still the old one; none may be left after the save.
    EXPECT_EQ(kel::test::value(*c,
                               QStringLiteral("SELECT COUNT(*) FROM ZMO_X_POZYCJA WHERE X_ZMO = :Z "
                                              "AND MODIFY_DATE < '2002-01-01'"),
                               {f->DocumentId})
                  .toInt(),
              0);
}

// ------------------------------------------------------------ printing

class SalesOrderPrinting : public kel::ordertest::OrderPrintingFixture {
protected:
    void SetUp() override
    {
        OrderPrintingFixture::SetUp();
        customer = Customer(QStringLiteral("Odbiorca"));
    }
    // Gives a committed order in a window that is still open, ready to print, or null if the
    // window does not open or the save fails.
    TDokumentZMOForm* savedOrder()
    {
        TDokumentZMOForm* f = openWindow<TDokumentZMOForm>(dwtZMO, 0);
        if (!f)
            return nullptr;
        f->SetCustomer(customer);
        const int goods = Goods(QStringLiteral("Łożysko"));
        // The name gets Polish letters because the PDF test searches the printed text for exactly
        // this wording.
        kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET NAZWA = 'Łożysko stożkowe źółte' WHERE ID = :T"),
                        {goods});
        addLine(f, goods, QStringLiteral("4"), QStringLiteral("25.00"));
        kel::test::exec(*f->Connection(), QStringLiteral("UPDATE ZMO SET X_FORMAPLATNOSCI = :P WHERE ID = :ID"),
                        {paymentForm, f->DocumentId});
        // The payment form and the line were written to the database behind the window's back, so
        // the header and the lines are read again before saving.
        f->RefreshHeader();
        f->RefreshLines();
        f->btnZapisz->trigger();
        return f->SaveSucceeded ? f : nullptr;
    }
    // Fills in the order table for the inherited method. The base class has to be named in the
    // call, because this declaration hides the inherited one with three parameters.
    bool flag(const QString& Field, int Id) { return OrderPrintingFixture::flag(QStringLiteral("ZMO"), Field, Id); }
    int customer = 0;
};

TEST_F(SalesOrderPrinting, AConfirmationMadeMarksTheOrderConfirmedAndNeitherPrintedNorSent)
{
    struct Case {
        const char* name;
        bool pdf;           // else printed
        bool confirmation;
        bool ok;            // else the dialog is cancelled
        bool folder;        // a folder is chosen for the file
        bool confirmed, printed;
    };
    // A confirmation that was made sets only the confirmed flag, on paper or as a PDF, and an
    // ordinary printout sets only the printed flag. A cancelled dialog or a missing folder leaves
    // both unset.
    const Case cases[] = {
        {"confirmation to PDF", true, true, true, true, true, false},
        {"confirmation printed", false, true, true, true, true, false},
        {"confirmation, print dialog cancelled", true, true, false, true, false, false},
        // The output itself fails: nothing was made, nothing is confirmed.
        {"confirmation, no folder chosen", true, true, true, false, false, false},
        {"order printed", false, false, true, true, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An empty path is what the window gets when the user picks no folder. The case is
        // captured by value, so the function does not refer to the loop's variable.
        kel::reports::SetFolderBrowser([this, k](QWidget*, const QString&) { return k.folder ? folder.path() : QString(); });
        TDokumentZMOForm* f = savedOrder();
        ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
        // Reset for each case, or a dialog seen in an earlier one would satisfy the check below.
        dialogSeen = false;
        bool boxShown = false;
        // The function runs while the print dialog is open, so it has to be set up before the
        // action is triggered.
        answerPrintDialog(k.ok, [&](TMirtPrintDialogForm&) {
            // isVisibleTo asks whether the box would show along with its parent, so the answer
            // does not depend on whether the panel is on screen at that moment.
            boxShown = f->OrderPrintPanel()->chkPotwierdzenie->isVisibleTo(f->OrderPrintPanel()->parentWidget());
            f->OrderPrintPanel()->chkPotwierdzenie->setChecked(k.confirmation);
        });
        (k.pdf ? f->actZapiszPDF : f->actDrukuj)->trigger();
        // The cancelled case expects every flag to be false, which would also hold if no dialog
        // had appeared at all.
        ASSERT_TRUE(dialogSeen);
        EXPECT_TRUE(boxShown);
        EXPECT_EQ(flag(QStringLiteral("B_POTWIERDZENIE"), f->DocumentId), k.confirmed);
        EXPECT_EQ(flag(QStringLiteral("B_PRINTED"), f->DocumentId), k.printed);
        EXPECT_FALSE(flag(QStringLiteral("B_EMAILED"), f->DocumentId));
        // The window's own Printed state has to agree with the flag stored for the order.
        EXPECT_EQ(f->Printed, k.printed);
        closeWindows();
        recorder().clear();
    }
}

TEST_F(SalesOrderPrinting, AnOrderAndItsConfirmationToPdfReadBackWithTheirGoodsAndNumber)
{
    TDokumentZMOForm* f = savedOrder();
    ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
    const QString number = header(f, QStringLiteral("NR")).toString();
    QStringList texts;
    for (bool confirmation : {false, true}) {
        // Files of the previous round are removed, so the single file found afterwards is the one
        // just made.
        for (const QString& file : pdfs())
            QFile::remove(folder.filePath(file));
        dialogSeen = false;
        answerPrintDialog(true, [&](TMirtPrintDialogForm&) {
            f->OrderPrintPanel()->chkPotwierdzenie->setChecked(confirmation);
        });
        f->actZapiszPDF->trigger();
        ASSERT_TRUE(dialogSeen);
        const QStringList files = pdfs();
        ASSERT_EQ(files.size(), 1) << recordedTexts().join('|').toStdString();
        const QString text = pdfText(files.first());
        EXPECT_TRUE(text.contains(QStringLiteral("Łożysko stożkowe źółte"))) << text.toStdString();
        EXPECT_TRUE(text.contains(number)) << text.toStdString();
        // The order's text lands at index 0 and the confirmation's at index 1, following the order
        // of the loop.
        texts << text;
    }
    // The confirmation is titled as one; the order is not.
    EXPECT_FALSE(texts[0].contains(QStringLiteral("otwierdzenie"), Qt::CaseInsensitive)) << texts[0].toStdString();
    // The word is searched without its first letter and without regard to case, so a title in
    // capitals matches as well.
    EXPECT_TRUE(texts[1].contains(QStringLiteral("otwierdzenie"), Qt::CaseInsensitive)) << texts[1].toStdString();
}

TEST_F(SalesOrderPrinting, TheOrderWindowLooksTidy)
{
    TDokumentZMOForm* f = openWindow<TDokumentZMOForm>(dwtZMO, 0);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(customer);
    const int goods = Goods(QStringLiteral("Łożysko"));
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET NAZWA = 'Łożysko kulkowe żółte ąęśćźń' WHERE ID = :T"),
                    {goods});
    addLine(f, goods, QStringLiteral("12"), QStringLiteral("14.50"));
    f->RefreshLines();
    // A fixed size keeps the picture independent of the window's default size.
    f->resize(960, 620);
    showActive(f);
    // Pending events are handled first, so that layout and painting have a chance to finish before
    // the picture is taken.
    kel::test::processEvents(20);
    // Only the making of the picture is checked; whether the window looks tidy is left to whoever
    // views it.
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("sales_order_window")).isEmpty());
}

} // namespace
