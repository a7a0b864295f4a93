// The purchase invoice window: its row in the window's transaction, the
// supplier's defaults, read-only lines, captions, payment terms, totals
// typed by hand, the bank's and the customs rate.

#include "tests/documents/purchases/PurchaseFixture.h"
#include "tests/exchange/nbp/NbpTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include "core/VornAdminCode.h"
#include "documents/purchases/PurchaseInvoice.h"
#include "documents/sales/CustomsRates.h"
#include "exchange/nbp/KursyNBP.h"
#include "ui/BaseModalForm.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::DialogKind;

// A picker that answers Id at once.
TWindow answeringPicker(QWidget* Owner, int Id)
{
    // The form is a child of Owner, and the returned TWindow pairs it with a function that reports
    // the pick as a map whose one key is ID, whatever was done in the form.
    auto* f = new TBaseModalForm(Owner);
    // The zero timer delays the click until an event loop runs, so OK is pressed once the form is
    // being executed and not before it is shown. With f as context object the click is dropped if
    // the form is destroyed first.
    QTimer::singleShot(0, f, [f] { f->btnOK->click(); });
    return TWindow(f, [Id] { return QVariantMap{{QStringLiteral("ID"), Id}}; });
}

// Adds payment form helpers to the purchase fixture. Both write through the fixture's connection
// c, not through a window's transaction, so the tests call them before the window has to read the
// rows.
class PurchaseInvoiceWindow : public kel::purchasetest::PurchaseFixture {
protected:
    // Returns the ID of the new form. Days goes into DNI, the term expected when a form brings its
    // own days; unique() keeps the names of several tests apart.
    int form(const QString& Name, int Days)
    {
        return kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, :D, false)"),
                                   {unique(Name), Days});
    }
    // Form is a QVariant so that a null one can clear the column, which hands the choice to the
    // company's form. The value -1000 asks for the form of the supplier's last invoice.
    void setSupplierForm(int Supplier, const QVariant& Form)
    {
        kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET FORMA_PLATNOSCI = :P WHERE ID = :F"), {Form, Supplier});
    }
};

// The row is looked at from three sides: the window's own connection sees it, a second connection
// does not, and after an unsaved close neither of the fixture's connections finds it.
TEST_F(PurchaseInvoiceWindow, ANewInvoiceLivesOnlyInItsWindowsTransactionAndGoesWithAnUnsavedClose)
{
    for (bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        // Has to be set before open(0): the new row is expected to carry the default in B_BRUTTO
        // as soon as the window is there.
        GrossByDefault(gross);
        TDokumentFZForm* f = open(0);
        ASSERT_NE(f, nullptr);
        const int id = f->DocumentId;
        ASSERT_GT(id, 0);
        EXPECT_TRUE(f->IsNew);
        EXPECT_EQ(header(f, QStringLiteral("B_BRUTTO")).toBool(), gross);
        EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("1.0000"));
        // -1 is the zloty, which is why the rate beside it starts at 1.0000.
        EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), -1);
        EXPECT_FALSE(header(f, QStringLiteral("B_FK")).toBool());
        // SESSION_ID holds the backend process number of the window's own connection. The
        // comparison value must therefore be read with onWindow; c and other have backends of
        // their own and would give different numbers.
        EXPECT_EQ(header(f, QStringLiteral("SESSION_ID")).toInt(),
                  onWindow(f, QStringLiteral("SELECT pg_backend_pid()")).toInt());
        EXPECT_EQ(header(f, QStringLiteral("DATAWYSTAWIENIA")).toDate(), header(f, QStringLiteral("DATA")).toDate());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("FZ - Nowy dokument"));
        EXPECT_EQ(f->CaptionStrip->Text(), QStringLiteral("FAKTURA ZAKUPU"));
        EXPECT_EQ(f->lblKontrahent->text(), QStringLiteral("Kontrahent:"));
        EXPECT_EQ(f->cmbBrutto->currentIndex(), gross ? 1 : 0);
        // A new invoice already counts as one with a receipt, although no PZ_X_FZ row exists yet.
        // The read-only rule for lines depends on this.
        EXPECT_TRUE(f->InvoiceHasReceipt());
        EXPECT_FALSE(f->LinesWereChanged() || f->CustomsWereChanged() || f->QuantitiesWereChanged() ||
                     f->PricesWereChanged());
        // A second workstation does not see the row that is not saved.
        EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE ID = :ID"), {id}).toInt(), 0);
        // Closing inside the loop drops the uncommitted row and lets the gross pass start with a
        // fresh window.
        closeWindows();
        EXPECT_EQ(kel::test::value(*other, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE ID = :ID"), {id}).toInt(), 0);
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE ID = :ID"), {id}).toInt(), 0);
    }
}

// Calls SupplierDefaults directly, without a window. The supplier's own setting decides first and
// the company's is used only when the supplier's is null; -1000 in either place means the form of
// the supplier's latest invoice.
TEST_F(PurchaseInvoiceWindow, TheSuppliersPaymentFormOrTheCompanysAndTheLastInvoicesFormWithItsDays)
{
    const int f7 = form(QStringLiteral("przelew 7"), 7);
    const int f21 = form(QStringLiteral("przelew 21"), 21);
    // A null QVariant, written to FIRMA.FORMA_PLATNOSCI as NULL: the supplier has no setting of
    // its own.
    const QVariant none;
    struct Case {
        const char* name;
        QVariant supplierForm;  // FIRMA.FORMA_PLATNOSCI
        int companyForm;        // MIRT.X_FORMAPLATNOSCI
        bool earlierInvoice;    // of form f21, due 10 days after its date
        // Two kinds of nothing are kept apart. nullopt means no form is proposed at all; an
        // optional holding a null QVariant means an empty form is proposed.
        std::optional<QVariant> form;
        // Days from IssueDate to the expected due date; nullopt when no due date is proposed.
        std::optional<int> days;
    };
    // In the fifth case the supplier's -1000 finds no invoice, and the result is an empty form
    // without a due date: it does not fall back to the company's f7.
    const Case cases[] = {
        // A form brings its own days.
        {"own form", f7, 0, true, QVariant(f7), 7},
        {"company form", none, f7, true, QVariant(f7), 7},
        {"no form at all", none, 0, true, std::nullopt, std::nullopt},
        {"own last-invoice form", -1000, f7, true, QVariant(f21), 10},
        {"own last-invoice form, no invoice", -1000, f7, false, QVariant(), std::nullopt},
        {"company last-invoice form", none, -1000, true, QVariant(f21), 10},
        {"company last-invoice form, no invoice", none, -1000, false, QVariant(), std::nullopt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new supplier for each case, so that invoices committed for an earlier case cannot be
        // taken for this one's last invoice.
        const int s = Supplier(unique(QStringLiteral("Dostawca")));
        setSupplierForm(s, k.supplierForm);
        if (k.earlierInvoice) {
            // Ten days on a form whose own term is 21: the expected 10 shows that the term is
            // taken from the dates of the last invoice and not from its form.
            committedInvoice(s, QStringLiteral("2017-04-01 10:00"), f21, 10);
            // an older one with another form does not count
            committedInvoice(s, QStringLiteral("2017-03-01 10:00"), f7, 3);
        }
        kel::purchases::TSupplierDefaultsInput in;
        in.SupplierId = s;
        in.DocumentId = 0;
        in.IssueDate = QDate(2017, 5, 2);
        in.CompanyPaymentForm = k.companyForm;
        const kel::purchases::TSupplierDefaults d = kel::purchases::SupplierDefaults(*c, in);
        ASSERT_EQ(d.PaymentForm.has_value(), k.form.has_value());
        // Both sides turn a null form into -1 before comparing, so an expected empty form matches
        // only an empty one and not a real ID.
        if (k.form)
            EXPECT_EQ(d.PaymentForm->isNull() ? -1 : d.PaymentForm->toInt(), k.form->isNull() ? -1 : k.form->toInt());
        ASSERT_EQ(d.DueDate.has_value(), k.days.has_value());
        // With the issue date of 2 May 2017, f7's own seven days give 9 May and the last invoice's
        // ten days give 12 May.
        if (k.days)
            EXPECT_EQ(*d.DueDate, QDate(2017, 5, 2).addDays(*k.days));
        EXPECT_EQ(d.Currency, -1);
    }
}

// The same defaults as above, now reached through the window: the pick must arrive in the header
// row and in the controls that show it.
TEST_F(PurchaseInvoiceWindow, PickingASupplierOnANewInvoiceTakesItsFormTermAndCurrency)
{
    const int f21 = form(QStringLiteral("przelew 21"), 21);
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int s = Supplier(unique(QStringLiteral("Dostawca z Niemiec")));
    setSupplierForm(s, -1000);
    kel::test::exec(*c, QStringLiteral("UPDATE FIRMA SET X_WALUTA = :W WHERE ID = :F"), {eur, s});
    committedInvoice(s, QStringLiteral("2017-04-01 10:00"), f21, 21);
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    const QDate issued = header(f, QStringLiteral("DATAWYSTAWIENIA")).toDate();
    // Puts the answering picker in place of the supplier list under the name the window asks for.
    // The registration belongs to the picker object, so it has to stay in scope until the action
    // has run.
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"),
                         TListWindowFactory([s](const TListWindowInputs& In) { return answeringPicker(In.Owner, s); }));
    ASSERT_TRUE(picker.registered());
    // The picker's queued click ends it by itself, so the trigger returns with the supplier
    // already taken and the header can be read on the next line.
    f->actWybierzDostawce->trigger();
    EXPECT_EQ(header(f, QStringLiteral("X_FIRMA")).toInt(), s);
    EXPECT_EQ(header(f, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), f21);
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDate(), issued.addDays(21));
    EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), eur);
    EXPECT_EQ(f->edtDni->value(), 21);
    EXPECT_EQ(f->cmbWaluta->currentData().toInt(), eur);
    EXPECT_FALSE(f->edtKontrahent->text().isEmpty());
    EXPECT_TRUE(f->Modified);
}

// A supplier paid by "przelew 14 dni" (its own form or the company's): the
// days and the due date follow the form, counted from the supplier's date.
TEST_F(PurchaseInvoiceWindow, PickingASupplierWithAFourteenDayFormSetsItsDaysAndDueDate)
{
    const int f14 = form(QStringLiteral("przelew 14 dni"), 14);
    // Each pass leaves only one source for the form: either the supplier has f14 and the company
    // 0, or the supplier has null and the company f14.
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own ? "supplier's form" : "company's form");
        const int s = Supplier(unique(QStringLiteral("Dostawca")));
        setSupplierForm(s, own ? QVariant(f14) : QVariant());
        MirtValues.X_FORMAPLATNOSCI = own ? 0 : f14;
        TDokumentFZForm* f = open(0);
        ASSERT_NE(f, nullptr);
        // On a new invoice DATAWYSTAWIENIA equals DATA. Moving it three days back separates them:
        // a due date counted from DATA would come out three days too late.
        const QDate issued = header(f, QStringLiteral("DATAWYSTAWIENIA")).toDate().addDays(-3);
        f->QDokument->setValue(QStringLiteral("DATAWYSTAWIENIA"), issued);
        // The value set on the data set has to be posted to the row and read back before the pick,
        // which counts the due date from it.
        ASSERT_TRUE(f->PostHeader());
        f->RefreshHeader();
        TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"),
                             TListWindowFactory([s](const TListWindowInputs& In) { return answeringPicker(In.Owner, s); }));
        ASSERT_TRUE(picker.registered());
        f->actWybierzDostawce->trigger();
        EXPECT_EQ(header(f, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), f14);
        EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDate(), issued.addDays(14));
        EXPECT_EQ(f->edtDni->value(), 14);
        closeWindows();
    }
}

// Lines are locked when two things meet: the modify right is missing and the invoice has, or as a
// new one counts as having, a receipt. An invoice without a receipt stays editable by this rule
// even without the right.
TEST_F(PurchaseInvoiceWindow, WithoutTheModifyRightANewInvoiceOrOneWithAReceiptHasReadOnlyLines)
{
    const int goods = Goods();
    // An invoice without a receipt and one whose goods were received.
    const int plain = committedInvoice(supplier);
    const int received = committedInvoice(supplier);
    const int pz = ReceiptOf(Receipt(w, QStringLiteral("2017-05-10 10:00"), goods, QStringLiteral("1"),
                                     QStringLiteral("2.00"), supplier));
    // This link row is the only difference between received and plain, and it is what makes
    // InvoiceHasReceipt() true for the first.
    kel::test::exec(*c, QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, received});
    struct Case {
        const char* name;
        bool modifyRight;
        int invoice;  // 0: new
        bool readOnly;
        bool hasReceipt;
    };
    const Case cases[] = {
        {"new, no right", false, 0, true, true},
        {"new, right", true, 0, false, true},
        {"with receipt, no right", false, received, true, true},
        {"with receipt, right", true, received, false, true},
        {"without receipt, no right", false, plain, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QList<int> rights{int(Right::ViewPurchaseDocuments), int(Right::CreatePurchaseDocuments)};
        if (k.modifyRight)
            rights << int(Right::ModifyPurchaseDocuments);
        // The login comes before open(), so that the window is built under the rights of the case.
        loginWithRights(rights);
        TDokumentFZForm* f = open(k.invoice);
        ASSERT_NE(f, nullptr);
        // A saved invoice opens in view mode, so editing has to be asked for first; a new one is
        // editable from the start.
        if (k.invoice != 0) {
            recorder().clear();
            f->btnModyfikuj->trigger();
        }
        EXPECT_EQ(f->InvoiceHasReceipt(), k.hasReceipt);
        EXPECT_EQ(f->LinesReadOnly(), k.readOnly);
        if (k.readOnly) {
            EXPECT_FALSE(f->actDodajPozycje->isEnabled());
            EXPECT_FALSE(f->actEdytujPozycje->isEnabled());
            EXPECT_FALSE(f->actUsunPozycje->isEnabled());
            EXPECT_FALSE(f->btnOdloz->isEnabled());
            // Disabling the actions would still leave typing into cells, so the grid's edit
            // triggers must be off as well.
            EXPECT_EQ(f->LinesGrid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        } else if (k.invoice == 0 || !f->ViewMode) {
            // Adding is checked on a saved invoice only if btnModyfikuj really took the window out
            // of view mode; otherwise the action may be disabled for that reason and not because
            // of a receipt.
            EXPECT_TRUE(f->actDodajPozycje->isEnabled());
        }
        closeWindows();
    }
}

// Walks one window through a chain of edits in which each step builds on the last: the form sets
// the days, the days set the due date, the due date sets the days, and the supplier's date carries
// the due date along.
TEST_F(PurchaseInvoiceWindow, DaysDueDateAndTheSuppliersDateFollowEachOther)
{
    const int f14 = form(QStringLiteral("przelew 14"), 14);
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    const QDate issued(2017, 6, 1);
    f->edtDataWystawienia->setDate(issued);
    EXPECT_EQ(header(f, QStringLiteral("DATAWYSTAWIENIA")).toDate(), issued);
    const int at = f->cmbFormaPlatnosci->findData(f14);
    ASSERT_GE(at, 0);
    f->cmbFormaPlatnosci->setCurrentIndex(at);
    // QComboBox does not emit activated when its index is set from code, only when a user chooses,
    // so the test emits it to reach the window's handler.
    emit f->cmbFormaPlatnosci->activated(at);
    EXPECT_EQ(header(f, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), f14);
    EXPECT_EQ(f->edtDni->value(), 14);
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDate(), issued.addDays(14));
    f->edtDni->setValue(30);
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDate(), issued.addDays(30));
    // The reverse direction: a due date of 16 July is 45 days after 1 June, and the days field
    // must show that.
    f->edtTerminPlatnosci->setDate(issued.addDays(45));
    EXPECT_EQ(f->edtDni->value(), 45);
    // A later supplier's date moves the due date with it.
    f->edtDataWystawienia->setDate(issued.addDays(2));
    // The 45 days are kept and the date moves: 3 June plus 45 days is 18 July, which is 47 days
    // after the first date, 1 June.
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDate(), issued.addDays(47));
    EXPECT_TRUE(f->Modified);
}

// The steps run in one window and the flags add up, so CustomsWereChanged() must be checked as
// false before the duty is entered.
TEST_F(PurchaseInvoiceWindow, ATotalTypedByHandIsMarkedAndTheDiscountAndCustomsSetTheirFlags)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    f->TotalEntered(QStringLiteral("WARTOSCBRUTTO"), Decimal::parse(u"123.45"));
    EXPECT_EQ(header(f, QStringLiteral("WARTOSCBRUTTO")).toString(), QStringLiteral("123.45"));
    EXPECT_TRUE(header(f, QStringLiteral("B_RECZNAWARTOSC")).toBool());
    EXPECT_TRUE(f->PricesWereChanged());
    EXPECT_FALSE(f->CustomsWereChanged());

    f->edtClo->setValue(Decimal::parse(u"50.00"));
    // Stands for the user leaving the field, the moment at which the typed duty is taken into the
    // header.
    emit f->edtClo->editingFinished();
    EXPECT_EQ(header(f, QStringLiteral("CLO")).toString(), QStringLiteral("50.00"));
    EXPECT_TRUE(f->CustomsWereChanged());

    // A typed percent makes its discount row once; a new invoice's lines
    // do not count as changed lines of an existing one.
    f->DiscountEntered(QStringLiteral("7,5"));
    // Kept to show further down that refused input leaves the header pointing at the same discount
    // row.
    const QVariant first = header(f, QStringLiteral("X_RABAT"));
    EXPECT_FALSE(first.isNull());
    // The percent is stored as a fraction with four decimals: 7,5 becomes 0.0750.
    EXPECT_EQ(header(f, QStringLiteral("RABAT")).toString(), QStringLiteral("0.0750"));
    EXPECT_FALSE(f->LinesWereChanged());
    recorder().clear();
    // Two separators make no number: one message is shown and the earlier discount stays. Empty
    // text, in contrast, is valid input and removes the discount.
    f->DiscountEntered(QStringLiteral("7..5"));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Błędnie zdefiniowana liczba"));
    EXPECT_EQ(header(f, QStringLiteral("X_RABAT")), first);
    f->DiscountEntered(QString());
    EXPECT_TRUE(header(f, QStringLiteral("X_RABAT")).isNull());
}

// The counterpart of the new invoice above: here the same DiscountEntered call does mark the lines
// as changed, and with them customs and prices.
TEST_F(PurchaseInvoiceWindow, AnExistingInvoiceChangedInItsDiscountMarksItsLinesChanged)
{
    const int fz = committedInvoice(supplier);
    TDokumentFZForm* f = open(fz);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ViewMode);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("FZ FZ/1"));
    recorder().clear();
    // The window opened in view mode; the discount is entered only after it has been switched to
    // editing.
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    EXPECT_FALSE(f->InvoiceHasReceipt());
    f->DiscountEntered(QStringLiteral("5"));
    EXPECT_TRUE(f->LinesWereChanged());
    EXPECT_TRUE(f->CustomsWereChanged());
    EXPECT_TRUE(f->PricesWereChanged());
}

// ------------------------------------------------------------ rates

class PurchaseInvoiceRates : public PurchaseInvoiceWindow {
protected:
    // The base SetUp runs first because md and the settings used here depend on it. The local
    // server then plays the bank, so that no test needs the network.
    void SetUp() override
    {
        PurchaseInvoiceWindow::SetUp();
        nbp_test::resetModule(server, QDate(2017, 3, 15));
        // The directory lists tables for 2 and 3 March 2017 only, the dates being the last six
        // digits of the names. Nothing is listed for the weekend of 4 and 5 March, which the tests
        // use.
        server.serve("/kursy/xml/dir.txt", QByteArray("a043z170302\r\na044z170303\r\n"));
        // The rates differ in the last places, 4,2994 and 4,3000, so the value in the header tells
        // which day's table was used. The bank's decimal comma becomes a point in the header.
        server.serve("/kursy/xml/a043z170302.xml", nbp_test::tableFile(QDate(2017, 3, 2), {{"euro", 1, "EUR", "4,2994"}}));
        server.serve("/kursy/xml/a044z170303.xml", nbp_test::tableFile(QDate(2017, 3, 3), {{"euro", 1, "EUR", "4,3000"}}));
        eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
        WriteSettingBool(QStringLiteral("SERWER_PROXY"), false);
        WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), ScrambleShort(QStringLiteral("tajne")));
        MirtValues.KURSY_WALUT_ZAKUPU = 0;
    }
    // The bank module, the stored setting and the library folder outlive a test object, so they
    // are put back here, before the base class takes down what it set up.
    void TearDown() override
    {
        nbp_test::restoreModule();
        WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString());
        kel::sales::SetCustomsRateLibraryFolder(QString());
        PurchaseInvoiceWindow::TearDown();
    }

    // A new invoice in euro whose supplier's invoice is of Saturday 4
    // March 2017.
    TDokumentFZForm* euroInvoice()
    {
        // Returns null when the window does not open, which callers must check. The supplier's
        // date is set before the currency, so both are in the header when a test starts.
        TDokumentFZForm* f = open(0);
        if (!f)
            return nullptr;
        showActive(f);
        f->edtDataWystawienia->setDate(QDate(2017, 3, 4));
        const int index = f->cmbWaluta->findData(eur);
        f->cmbWaluta->setCurrentIndex(index);
        emit f->cmbWaluta->activated(index);
        return f;
    }
    // Counts only requests for rate tables; the fetch of dir.txt does not end in .xml and is left
    // out.
    int tablesAsked() const
    {
        int n = 0;
        for (const QByteArray& p : server.pathsAsked())
            if (p.endsWith(".xml"))
                ++n;
        return n;
    }

    // Google Test builds a new fixture object for each test, so the list of asked paths starts
    // empty every time.
    kel::test::LocalHttpServer server;
    int eur = 0;
};

TEST_F(PurchaseInvoiceRates, TheBankButtonTakesFridaysRateForASaturdaySuppliersDateWithOneTable)
{
    TDokumentFZForm* f = euroInvoice();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), eur);
    EXPECT_EQ(f->edtKurs->toolTip(), QStringLiteral("Brak określonej daty dla kursu waluty."));
    ASSERT_TRUE(f->btnGet->isEnabled());
    // No table exists for Saturday, so the bank's last one before it is used: Friday 3 March with
    // 4.3000. The count of one shows that Thursday's table was not fetched on the way.
    f->btnGet->click();
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.3000"));
    EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), QDate(2017, 3, 3));
    EXPECT_EQ(tablesAsked(), 1);
    // The date written with the rate fetches nothing more.
    EXPECT_EQ(f->edtDataKursu->text(), QStringLiteral("2017-03-03"));
    // Leaving the date field unchanged must not count as a newly typed date, or the same table
    // would be fetched again.
    emit f->edtDataKursu->editingFinished();
    EXPECT_EQ(tablesAsked(), 1);
    EXPECT_EQ(f->edtKurs->toolTip(), QStringLiteral("Kurs EUR z 2017-03-03"));
    // With the proxy switched off, the password stored in the settings is not loaded into the
    // global.
    EXPECT_TRUE(NbpProxyPassword.isEmpty());
    EXPECT_TRUE(f->PricesWereChanged());
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
}

TEST_F(PurchaseInvoiceRates, ATypedRateDateTakesThatDaysRateOrZeroWithoutATable)
{
    TDokumentFZForm* f = euroInvoice();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* typed;
        const char* rate;
        QVariant date;
        bool hint;
    };
    // The cases share one window and run in this order, so the third also shows that a real rate
    // returns after the zero left by the Sunday.
    const Case cases[] = {
        {"2017-03-02", "4.2994", QDate(2017, 3, 2), true},
        // a Sunday: no table of that day, the rate is zero
        {"2017-03-05", "0.0000", QDate(2017, 3, 5), false},
        {"2017-03-03", "4.3000", QDate(2017, 3, 3), true},
        {"", "0.0000", QVariant(), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        f->edtDataKursu->setText(QString::fromLatin1(k.typed));
        emit f->edtDataKursu->editingFinished();
        EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QString::fromLatin1(k.rate));
        // For the empty case both sides are invalid dates, a null QVariant converting to one, and
        // these compare equal.
        EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), k.date.toDate());
        EXPECT_EQ(f->edtKurs->toolTip().isEmpty(), !k.hint) << f->edtKurs->toolTip().toStdString();
    }
}

TEST_F(PurchaseInvoiceRates, AnInvoiceInZlotyAsksTheBankNothing)
{
    TDokumentFZForm* f = open(0);
    ASSERT_NE(f, nullptr);
    showActive(f);
    EXPECT_TRUE(f->edtKurs->toolTip().isEmpty());
    EXPECT_FALSE(f->btnGet->isEnabled());
    EXPECT_FALSE(f->btnGetKC->isEnabled());
    // The methods are called directly, past the disabled buttons, so each must itself leave a
    // zloty invoice alone. Not even dir.txt may be asked for.
    f->FetchExchangeRate();
    f->RateDateEntered(QDate(2017, 3, 3));
    f->FetchCustomsRate(QDate(2017, 3, 3));
    EXPECT_TRUE(server.pathsAsked().isEmpty());
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("1.0000"));
    EXPECT_TRUE(header(f, QStringLiteral("DATAKURSU")).isNull());
    EXPECT_FALSE(f->Modified);
}

TEST_F(PurchaseInvoiceRates, TheCustomsRateComesFromTheLibraryAndLeavesTheRateDate)
{
    kel::sales::SetCustomsRateLibraryFolder(QStringLiteral(KEL_CUSTOMS_STANDIN_DIR));
    TDokumentFZForm* f = euroInvoice();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->btnGetKC->isVisible());
    // The rate date, 2 March, differs on purpose from the customs day, 3 March: the customs rate
    // replaces the 4.2994 just fetched while DATAKURSU must still say 2 March.
    f->RateDateEntered(QDate(2017, 3, 2));
    f->FetchCustomsRate(QDate(2017, 3, 3));
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.0797"));
    EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), QDate(2017, 3, 2));

    // The folder changes while the window is open, and the next fetch already uses it. That
    // library lacks the function, so one message appears and the rate of 4.0797 stays.
    kel::sales::SetCustomsRateLibraryFolder(QStringLiteral(KEL_CUSTOMS_NOEXPORT_DIR));
    recorder().clear();
    f->FetchCustomsRate(QDate(2017, 3, 3));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Bład - nie mogę znaleźć funkcji KursyCelneZDnia w bibliotece KelKursyCelne.dll!"));
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.0797"));
    closeWindows();

    QTemporaryDir empty;
    kel::sales::SetCustomsRateLibraryFolder(empty.path());
    // A folder without the library hides the button; this is checked on a window opened after the
    // folder was set.
    TDokumentFZForm* g = euroInvoice();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->btnGetKC->isVisible());
}

TEST_F(PurchaseInvoiceRates, AEuroInvoiceLooksTidy)
{
    const int goods = Goods(QStringLiteral("Łożysko kulkowe żółte"));
    TDokumentFZForm* f = euroInvoice();
    ASSERT_NE(f, nullptr);
    f->btnGet->click();
    f->edtNrOrg->setText(QStringLiteral("RE-2017/0345"));
    emit f->edtNrOrg->editingFinished();
    addLine(f, goods, QStringLiteral("12"), QStringLiteral("3.45"), md->vat23());
    // Rates show by their names, as on the sales invoice: "zw" is no "0%".
    addLine(f, Goods(QStringLiteral("Transport")), QStringLiteral("1"), QStringLiteral("1250.5"),
            md->vatRate(QStringLiteral("0"), QStringLiteral("zw")));
    f->RefreshLines();
    f->resize(900, 620);
    // Lets the pending resize and layout events run, so that the picture shows the window in its
    // final size.
    kel::test::processEvents(20);
    QStringList rates, prices;
    for (int r = 0; r < f->LinesModel()->rowCount(); ++r) {
        // CellText gives what the user reads, so the checks cover the formatting: 1250.5 is shown
        // with two decimals, a comma and a no-break space between the thousands.
        rates << f->LinesModel()->CellText(r, f->LinesModel()->ColumnOf(QStringLiteral("VATNAZWA")));
        prices << f->LinesModel()->CellText(r, f->LinesModel()->ColumnOf(QStringLiteral("CENANETTO")));
    }
    EXPECT_EQ(rates, (QStringList{QStringLiteral("23%"), QStringLiteral("zw")}));
    EXPECT_EQ(prices, (QStringList{QStringLiteral("3,45"), QStringLiteral("1\u00A0250,50")}));
    const QString png = kel::test::grabToPng(f, QStringLiteral("purchase_invoice_eur"));
    EXPECT_FALSE(png.isEmpty());
}

} // namespace
