// The sales invoice header: what a customer brings to a new invoice, the
// lease billing offer, days and due date, the document discount typed as a
// number, the bank's rate (against a local server), the typed rate date,
// the customs-rate library, the currency calculator over the lines and the
// recipient. PNGs of the header's pages.
#include "tests/documents/sales/SalesFixture.h"
#include "tests/exchange/nbp/NbpTestSupport.h"
#include "tests/support/Offscreen.h"

#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"
#include "documents/sales/CustomsRates.h"
#include "documents/sales/InvoiceHeader.h"
#include "documents/sales/SalesQueries.h"
#include "ui/BaseModalForm.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtLaunchers.h"
#include "ui/print/EditOpisMemo.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using kel::Decimal;
using kel::salestest::SalesFixture;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;
namespace sales = kel::sales;

// Text must be a valid number, since the parse result is dereferenced without a check.
Decimal dec(const char* Text)
{
    return *Decimal::parse(QString::fromLatin1(Text));
}

// A picker that answers Id at once.
TWindow answeringPicker(QWidget* Owner, int Id)
{
    // The click waits for the event loop, so it comes when the dialog is already running and can
    // be accepted. The form is also the timer's context, so nothing fires if the form is gone by
    // then.
    auto* f = new TBaseModalForm(Owner);
    QTimer::singleShot(0, f, [f] { f->btnOK->click(); });
    // Id is captured by value because the result is asked for after this function has returned.
    return TWindow(f, [Id] { return QVariantMap{{QStringLiteral("ID"), Id}}; });
}

// Works with two views of the data: master data and earlier invoices are written on the main
// connection, while the invoice being edited is read through its own window, whose changes may not
// be committed yet.
class InvoiceHeader : public SalesFixture {
protected:
    void SetUp() override
    {
        SalesFixture::SetUp();
        kel::test::recorder().clear();
        // The three forms differ in days and in whether they settle at once, so a test can tell
        // from the result which one was taken.
        cash = form(QStringLiteral("gotówka"), 0, true);
        days14 = form(QStringLiteral("przelew 14"), 14, false);
        days7 = form(QStringLiteral("przelew 7"), 7, false);
    }
    void TearDown() override
    {
        // The library folder is kept outside the fixture, so it is reset here for the tests that
        // follow.
        sales::SetCustomsRateLibraryFolder(QString());
        SalesFixture::TearDown();
    }

    int form(const QString& Name, int Days, bool Settles)
    {
        return kel::test::value(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, :D, :R) "
                                                   "RETURNING ID"),
                                {Name, Days, Settles})
            .toInt();
    }

    // Runs on the main connection. Changes to rows the window is working on go through
    // f->Connection() instead.
    void exec(const QString& Sql, const QVariantList& Params = {}) { kel::test::exec(*c, Sql, Params); }

    // A committed VAT invoice of the customer dated Date with the payment
    // form and its due date after Days.
    int pastInvoice(int Customer, const QString& Date, int Form, int Days, bool Gross = false)
    {
        kel::test::MasterData::Invoice inv;
        inv.customer = Customer;
        inv.date = Date;
        const int fs = md->invoice(inv);
        // The due date is counted from the stored issue date and Days, not from the form's own
        // days, so the two can be made to differ: a 14-day form with a term of 21 days, for
        // example.
        exec(QStringLiteral("UPDATE FS SET X_FORMAPLATNOSCI = :F, TERMINPLATNOSCI = DATA + make_interval(days => :D), "
                            "B_BRUTTO = :B WHERE ID = :ID"),
             {Form, Days, Gross, fs});
        return fs;
    }

    QVariant header(TDokumentFSForm* F, const QString& Field)
    {
        // Field becomes part of the SQL text, as a column name can't be a parameter, so it must be
        // a column of FS. The query runs over the window's connection and so sees its unsaved
        // changes.
        return onWindow(F, QStringLiteral("SELECT %1 FROM FS WHERE ID = :ID").arg(Field), {F->DocumentId});
    }

    // Posts the header's issue date.
    void setIssueDate(TDokumentFSForm* F, const QDateTime& Date)
    {
        // Set, post, then refresh: the date reaches the database first and the editors are then
        // filled from the stored row. A failed assertion here ends this helper but not the calling
        // test.
        F->QDokument->setValue(QStringLiteral("DATA"), Date);
        ASSERT_TRUE(F->PostHeader());
        F->RefreshHeader();
    }

    int cash = 0, days14 = 0, days7 = 0;
};

// ------------------------------------------------------------ customer defaults

TEST_F(InvoiceHeader, ANewDocumentsRowFollowsItsVariantAndTheCompanysSettings)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    using V = sales::TInvoiceVariant;
    // Inputs and expected values of one new document. A dueDays of -1 means the case gives no days
    // of its own and the default form's days are expected.
    struct Case {
        const char* name;
        V variant;
        // 0 stands for no currency given and must be stored as -1; other values are stored as they
        // are.
        int currency;
        int paymentForm;
        bool gross;
        // expected
        QString number;  // empty: the pro forma sequence's
        bool receipt;
        int dueDays;
    };
    // The advance case is given a 14-day form and still expects 0 days: an advance invoice is due
    // on its day of issue whatever the form says.
    const Case cases[] = {
        {"invoice", V::Invoice, 0, 0, false, QStringLiteral("7/2017"), false, -1},
        {"invoice in euro, gross, 14 days", V::Invoice, eur, days14, true, QStringLiteral("7/2017"), false, 14},
        {"the last invoice's form", V::Invoice, -1, sales::LastInvoicePaymentForm, false, QStringLiteral("7/2017"), false,
         -1},
        {"receipt", V::Receipt, 0, days14, false, QStringLiteral("0"), true, 14},
        {"pro forma", V::ProForma, 0, days7, false, QString(), false, 7},
        {"advance", V::Advance, 0, days14, false, QStringLiteral("7/2017"), false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sales::TNewInvoiceSettings in;
        in.Idx = 7;
        // The same index and number go into each case. A receipt stores 0 in both places, and a
        // pro forma takes a number from its own sequence.
        in.Number = QStringLiteral("7/2017");
        in.UserId = 5;
        in.UserName = QStringLiteral("Jan Wystawca");
        // Given in each case, but only the receipt may take it; the others must start without a
        // customer.
        in.ReceiptCustomer = customer;
        in.Currency = k.currency;
        in.GrossPrices = k.gross;
        in.PaymentForm = k.paymentForm;
        // The server's clock, read on either side: a second may turn between.
        const QDateTime before = sales::ServerNow(*c);
        const sales::TNewInvoiceRow row = sales::NewInvoiceRow(*c, k.variant, in);
        const QDateTime after = sales::ServerNow(*c);
        const QVariantMap& v = row.Values;
        const bool proForma = k.variant == V::ProForma;
        // A pro forma has its number in both NRPROFORMA and NR, while IDX stays 0, so it uses up
        // no place in the invoice numbering.
        if (proForma) {
            EXPECT_FALSE(row.Number.isEmpty());
            EXPECT_NE(row.Number, in.Number);
            EXPECT_EQ(v.value(QStringLiteral("NRPROFORMA")).toString(), row.Number);
            EXPECT_GT(v.value(QStringLiteral("IDXPROFORMA")).toInt(), 0);
            EXPECT_EQ(v.value(QStringLiteral("NR")).toString(), row.Number);
            EXPECT_EQ(v.value(QStringLiteral("IDX")).toInt(), 0);
        } else {
            // The number returned for the window and the number stored can differ: for the receipt
            // the first is 7/2017 and NR is 0.
            EXPECT_EQ(row.Number, in.Number) << "the window shows the numbering's number";
            EXPECT_EQ(v.value(QStringLiteral("NR")).toString(), k.number);
            EXPECT_EQ(v.value(QStringLiteral("IDX")).toInt(), k.receipt ? 0 : 7);
            EXPECT_FALSE(v.contains(QStringLiteral("NRPROFORMA")));
        }
        EXPECT_EQ(v.value(QStringLiteral("X_FIRMA")).toInt(), k.receipt ? customer : 0);
        EXPECT_EQ(v.value(QStringLiteral("B_FS")).toBool(), !k.receipt);
        EXPECT_EQ(v.value(QStringLiteral("B_PF")).toBool(), k.receipt);
        EXPECT_EQ(v.value(QStringLiteral("B_PROFORMA")).toBool(), proForma);
        EXPECT_EQ(v.value(QStringLiteral("B_ZALICZKA")).toBool(), k.variant == V::Advance);
        EXPECT_FALSE(v.value(QStringLiteral("ZAREJ")).toBool());
        EXPECT_EQ(v.value(QStringLiteral("B_BRUTTO")).toBool(), k.gross || k.receipt) << "a receipt is in gross prices";
        EXPECT_EQ(v.value(QStringLiteral("X_WALUTA")).toInt(), k.currency == 0 ? -1 : k.currency);
        EXPECT_EQ(v.value(QStringLiteral("KURSWALUTY")).toInt(), 1);
        EXPECT_EQ(v.value(QStringLiteral("X_UZYTKOWNIK")).toInt(), 5);
        EXPECT_EQ(v.value(QStringLiteral("IMIENAZWISKO")).toString(), QStringLiteral("Jan Wystawca"));
        // Neither 0 nor the last-invoice marker is the id of a form, so in those cases the column
        // must be missing from the values altogether.
        const bool realForm = k.paymentForm != 0 && k.paymentForm != sales::LastInvoicePaymentForm;
        EXPECT_EQ(v.contains(QStringLiteral("X_FORMAPLATNOSCI")), realForm);
        if (realForm)
            EXPECT_EQ(v.value(QStringLiteral("X_FORMAPLATNOSCI")).toInt(), k.paymentForm);
        const QDateTime issued = v.value(QStringLiteral("DATA")).toDateTime();
        // The issue date comes from the server's clock, so it can be checked only as lying between
        // the two readings.
        EXPECT_TRUE(issued >= before && issued <= after)
            << issued.toString(Qt::ISODate).toStdString() << " not within " << before.toString(Qt::ISODate).toStdString()
            << " .. " << after.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(v.value(QStringLiteral("DATASPRZEDAZY")).toDateTime(), issued);
        // Counted between dates without their times, so the hour of issue has no influence.
        const int days = int(issued.date().daysTo(v.value(QStringLiteral("TERMINPLATNOSCI")).toDateTime().date()));
        if (k.dueDays >= 0)
            EXPECT_EQ(days, k.dueDays);
        else
            EXPECT_EQ(days, sales::DefaultPaymentFormDays(*c, 0)) << "the first form's days";
        // An advance invoice has no sale date kind, the others the first valid one.
        const QVariant kind = sales::FirstInvoiceDateKind(*c, issued);
        // Where there is no kind to store, the key must be absent, which is not the same as
        // present with a null value.
        if (k.variant == V::Advance || kind.isNull())
            EXPECT_FALSE(v.contains(QStringLiteral("X_FS_DATA")));
        else
            EXPECT_EQ(v.value(QStringLiteral("X_FS_DATA")), kind);
        EXPECT_GT(v.value(QStringLiteral("SESSION_ID")).toInt(), 0);
    }
}

TEST_F(InvoiceHeader, TheCustomersBlockNamesItAndItsOverdueReceivables)
{
    // The id 0 yields no result at all, not an empty block.
    EXPECT_FALSE(sales::InvoiceCustomer(*c, 0));
    // Two customers, one without a short name and one with it, to show which of the names is
    // displayed.
    const int plain = md->customer({.name = QStringLiteral("Hurtownia Pełna Nazwa Sp. z o.o.")});
    const int shortName = md->customer({.name = QStringLiteral("Długa nazwa"), .shortName = QStringLiteral("Krótka")});
    auto fresh = sales::InvoiceCustomer(*c, plain);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->Name, QStringLiteral("Hurtownia Pełna Nazwa Sp. z o.o.")) << "no usual name: the full one";
    EXPECT_EQ(fresh->Overdue, Decimal());
    EXPECT_TRUE(fresh->OverdueText.isEmpty());
    // Compared only up to the last discount, whose value is left open here.
    EXPECT_TRUE(fresh->DiscountText.startsWith(QStringLiteral("Domyślny rabat: 0.0000%\r\nOstatni rabat: ")))
        << fresh->DiscountText.toStdString();
    EXPECT_EQ(sales::InvoiceCustomer(*c, shortName)->Name, QStringLiteral("Krótka"));

    // An invoice past its due date and one not yet due.
    kel::test::MasterData::Invoice inv;
    inv.customer = plain;
    // The same data is used twice; the two invoices are told apart by the due dates set below.
    const int late = md->invoice(inv);
    const int due = md->invoice(inv);
    exec(QStringLiteral("UPDATE FS SET TERMINPLATNOSCI = CURRENT_DATE - 3 WHERE ID = :ID"), {late});
    exec(QStringLiteral("UPDATE FS SET TERMINPLATNOSCI = CURRENT_DATE + 3 WHERE ID = :ID"), {due});
    // Receivables these invoices may already have are removed first, so that each has exactly the
    // one of 150.50 inserted next.
    exec(QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT IN (:A, :B)"), {late, due});
    for (int fs : {late, due})
        exec(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, DATA, KWOTA, NALEZNOSC, X_WALUTA, TYPDOKUMENTU, X_DOKUMENT) "
                            "VALUES (:F, CURRENT_DATE - 10, 150.50, 150.50, -1, 3, :D)"),
             {plain, fs});
    auto owing = sales::InvoiceCustomer(*c, plain);
    ASSERT_TRUE(owing);
    // Both invoices owe 150.50, and the sum is 150.50 rather than 301.00: the amount that isn't
    // due yet doesn't count.
    EXPECT_EQ(owing->Overdue, dec("150.50"));
    EXPECT_EQ(owing->OverdueText, QStringLiteral("Zaległe należności:  150.50 zł"));
}

// Covers the choice of the last invoice: the newest one wins, the document being written is left
// out, and having none gives no form.
TEST_F(InvoiceHeader, TheLastInvoicesFormGivesItsFormAndTermButAnAdvanceKeepsItsDueDate)
{
    const int buyer = md->customer();
    // With -1000 in this column the customer has no fixed form, and the form is taken from its
    // newest invoice, as the checks below show.
    exec(QStringLiteral("UPDATE FIRMA SET FORMA_PLATNOSCI = -1000 WHERE ID = :ID"), {buyer});
    pastInvoice(buyer, QStringLiteral("2017-01-10 10:00"), days7, 7);
    pastInvoice(buyer, QStringLiteral("2017-02-10 10:00"), days14, 21);  // newest: its form, 21 days
    sales::TCustomerDefaultsInput in;
    in.CustomerId = buyer;
    in.Date = QDateTime(QDate(2017, 3, 1), QTime(9, 30));
    // The company's form differs from both invoices' forms, so it would show up if it were wrongly
    // used.
    in.CompanyPaymentForm = cash;
    sales::TCustomerDefaults d = sales::CustomerDefaults(*c, in);
    ASSERT_TRUE(d.PaymentForm);
    EXPECT_EQ(*d.PaymentForm, days14);
    ASSERT_TRUE(d.DueDate);
    // 1 March plus the 21 days of the newest invoice is 22 March, not the 15 March that the form's
    // own 14 days would give. The time of day, 9:30, is carried over.
    EXPECT_EQ(*d.DueDate, QDateTime(QDate(2017, 3, 22), QTime(9, 30)));

    in.IsAdvance = true;
    d = sales::CustomerDefaults(*c, in);
    // The form is still taken over; just the due date is withheld.
    EXPECT_EQ(d.PaymentForm.value_or(0), days14);
    EXPECT_FALSE(d.DueDate);

    // The invoice being written never counts as the last one.
    const int current = pastInvoice(buyer, QStringLiteral("2017-03-01 09:30"), cash, 0);
    in.IsAdvance = false;
    // The current invoice is now the newest of the customer and is paid in cash. Naming it here
    // excludes it, so the result stays at the 14-day form of February.
    in.DocumentId = current;
    EXPECT_EQ(sales::CustomerDefaults(*c, in).PaymentForm.value_or(0), days14);

    // Without any earlier invoice nothing is taken.
    const int fresh = md->customer();
    exec(QStringLiteral("UPDATE FIRMA SET FORMA_PLATNOSCI = -1000 WHERE ID = :ID"), {fresh});
    in.CustomerId = fresh;
    // The company's form is still set in the input, and yet nothing is returned: this route
    // doesn't fall back on it.
    EXPECT_FALSE(sales::CustomerDefaults(*c, in).PaymentForm);
}

// Checks which values a customer brings along, depending on whether it was just picked or was on
// the document already.
TEST_F(InvoiceHeader, TheCustomersOwnTermsOrTheCompanysAndOnlyAChoiceTakesDiscountCurrencyAndRemarks)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int discount = md->discount(QStringLiteral("5"));
    const int own = md->customer();
    exec(QStringLiteral("UPDATE FIRMA SET FORMA_PLATNOSCI = :F, X_RABAT = :R, X_WALUTA = :W, "
                        "UWAGI_EKSPORT = 'Dostawa do magazynu B' WHERE ID = :ID"),
         {days7, discount, eur, own});
    const int plain = md->customer();
    // For the cases with takes set to false, the discount and currency listed are not compared.
    struct Case {
        const char* name;
        int customer;
        bool loading;
        bool exportInvoice;
        int form;
        bool takes;
        QVariant discount;
        int currency;
        // No value means the remarks are left as they are; an empty text means they are to be
        // cleared.
        std::optional<QString> remarks;
    };
    const Case cases[] = {
        {"picked: all of the customer's", own, false, false, days7, true, discount, eur, QStringLiteral("Dostawa do magazynu B")},
        {"picked for an export invoice: no remarks", own, false, true, days7, true, discount, eur, std::nullopt},
        {"on the document already (a generator's): form only", own, true, false, days7, false, QVariant(), -1, std::nullopt},
        {"a customer without terms: the company's form, cleared", plain, false, false, cash, true, QVariant(), -1, QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sales::TCustomerDefaultsInput in;
        in.CustomerId = k.customer;
        in.Date = QDateTime(QDate(2017, 3, 1), QTime(9, 0));
        // Set when the document comes with its customer already. It may carry its own discount and
        // currency, which must not be overwritten.
        in.Loading = k.loading;
        in.IsExport = k.exportInvoice;
        in.CompanyPaymentForm = cash;
        const sales::TCustomerDefaults d = sales::CustomerDefaults(*c, in);
        EXPECT_EQ(d.PaymentForm.value_or(0), k.form);
        // No due date comes back in any of these cases, as none of them takes its form from an
        // earlier invoice.
        EXPECT_FALSE(d.DueDate);
        EXPECT_EQ(d.TakesDiscountAndCurrency, k.takes);
        if (k.takes) {
            EXPECT_EQ(d.Discount, k.discount);
            EXPECT_EQ(d.Currency, k.currency);
        }
        EXPECT_EQ(d.Remarks, k.remarks);
    }
}

// Starts from input that gives a result and then changes one condition at a time, so each of them
// is shown to be needed.
TEST_F(InvoiceHeader, TheGrossModeFollowsTheNewestVatInvoiceOnlyWhenTheSettingAsks)
{
    const int buyer = md->customer();
    // The older invoice has gross prices and the newer pro forma net ones, so a result of true
    // proves that the pro forma was passed over.
    pastInvoice(buyer, QStringLiteral("2017-01-10 10:00"), cash, 0, true);
    // A newer pro forma in net prices does not count.
    const int proforma = pastInvoice(buyer, QStringLiteral("2017-02-10 10:00"), cash, 0, false);
    exec(QStringLiteral("UPDATE FS SET B_PROFORMA = true WHERE ID = :ID"), {proforma});
    sales::TCustomerDefaultsInput in;
    in.CustomerId = buyer;
    in.CustomerChanged = true;
    in.LastInvoiceGrossMode = true;
    EXPECT_EQ(sales::CustomerDefaults(*c, in).Gross, std::optional<bool>(true));
    // A receipt gets no value from this rule, even with a gross invoice to follow.
    in.IsReceipt = true;
    EXPECT_FALSE(sales::CustomerDefaults(*c, in).Gross);
    in.IsReceipt = false;
    // Without a change of customer the document keeps the mode it has.
    in.CustomerChanged = false;
    EXPECT_FALSE(sales::CustomerDefaults(*c, in).Gross);
    in.CustomerChanged = true;
    in.LastInvoiceGrossMode = false;
    EXPECT_FALSE(sales::CustomerDefaults(*c, in).Gross);
    EXPECT_EQ(sales::LastInvoiceGrossNote(true),
              QStringLiteral("Podatek VAT liczony od cen brutto jak dla ostatniej faktury dla klienta. (Ustawienie "
                             "administracyjne)"));
}

// The same rules as in the tests above, now through the window: the picker, the stored row and the
// editors must agree.
TEST_F(InvoiceHeader, PickingACustomerOnANewInvoiceAppliesItsTerms)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int discount = md->discount(QStringLiteral("5"));
    const int buyer = md->customer();
    // Each of these terms differs from what a new invoice starts with, so a value that wasn't
    // taken over would be noticed.
    exec(QStringLiteral("UPDATE FIRMA SET NAZWAZWYCZAJOWA = 'Żuraw sp. j.', FORMA_PLATNOSCI = :F, X_RABAT = :R, "
                        "X_WALUTA = :W, UWAGI_EKSPORT = 'Uwagi stałe' WHERE ID = :ID"),
         {days14, discount, eur, buyer});
    // The last invoice was paid in cash, but the customer has a form of its own, so this invoice
    // may lend just its gross mode.
    pastInvoice(buyer, QStringLiteral("2017-01-10 10:00"), cash, 0, true);
    MirtValues.B_LASTVATFS = true;
    // Stands in for the customer list while this variable lives and accepts itself, so the action
    // below runs to its end without a user.
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"),
                         TListWindowFactory([buyer](const TListWindowInputs& In) { return answeringPicker(In.Owner, buyer); }));
    ASSERT_TRUE(picker.registered());
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // A new invoice is dated with the current time, so the due date is checked against the stored
    // date and not a fixed one.
    const QDateTime issued = header(f, QStringLiteral("DATA")).toDateTime();
    f->Header()->actWybierzKontrahenta->trigger();
    EXPECT_EQ(header(f, QStringLiteral("X_FIRMA")).toInt(), buyer);
    EXPECT_EQ(header(f, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), days14);
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), issued.date().addDays(14));
    EXPECT_EQ(header(f, QStringLiteral("X_RABAT")).toInt(), discount);
    EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), eur);
    EXPECT_EQ(header(f, QStringLiteral("UWAGI")).toString(), QStringLiteral("Uwagi stałe"));
    EXPECT_TRUE(header(f, QStringLiteral("B_BRUTTO")).toBool());
    EXPECT_EQ(f->Header()->edtKontrahent->text(), QStringLiteral("Żuraw sp. j."));
    EXPECT_EQ(f->Header()->cmbFormaPlatnosci->currentData().toInt(), days14);
    EXPECT_EQ(f->Header()->PaymentDays(), 14);
    EXPECT_FALSE(f->Header()->PaymentFormSettles());
    EXPECT_EQ(f->Header()->cmbWaluta->currentData().toInt(), eur);
    EXPECT_EQ(f->RemarksEdit()->toPlainText(), QStringLiteral("Uwagi stałe"));
    // The note tells the user why the mode changed without their doing.
    EXPECT_EQ(f->Header()->lblBruttoInfo->text(), sales::LastInvoiceGrossNote(true));
    EXPECT_TRUE(f->Header()->edtKontrahent->toolTip().startsWith(QStringLiteral("Domyślny rabat: 5.0000%\r\nOstatni rabat: ")))
        << f->Header()->edtKontrahent->toolTip().toStdString();
    EXPECT_TRUE(f->Modified);
    // Choosing the mode by hand clears the note.
    f->Header()->cmbBrutto->setCurrentIndex(0);
    // Setting the index from code doesn't emit activated, which Qt sends when a user chooses, so
    // it is emitted by hand.
    emit f->Header()->cmbBrutto->activated(0);
    EXPECT_TRUE(f->Header()->lblBruttoInfo->text().isEmpty());
    // Index 0 is the net mode.
    EXPECT_FALSE(header(f, QStringLiteral("B_BRUTTO")).toBool());
}

// ------------------------------------------------------------ lease billing

TEST_F(InvoiceHeader, AnActiveLeaseIsOfferedOnceAndBilledAsALineWithItsText)
{
    const int billing = Goods(QStringLiteral("Dzierżawa butli"), QStringLiteral("DZB"));
    const int bottle = Goods(QStringLiteral("Butla"), QStringLiteral("BUT"));
    const int buyer = md->customer();
    // The lease began ten days ago and has never been billed, so the whole period since then is
    // open.
    const int lease = kel::test::value(*c, QStringLiteral("INSERT INTO DZ (X_FIRMA, DATA, B_AKTYWNA, X_TOWAR) "
                                                          "VALUES (:F, CURRENT_DATE - 10, true, :T) RETURNING ID"),
                                       {buyer, billing})
                          .toInt();
    exec(QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) VALUES (:D, :T, 2, 1.50)"), {lease, bottle});
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"),
                         TListWindowFactory([buyer](const TListWindowInputs& In) { return answeringPicker(In.Owner, buyer); }));
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    recorder().clear();
    // The answer must be queued before the action, because the question comes up while the action
    // is still running.
    recorder().answer(ModalResult::Yes);
    f->Header()->actWybierzKontrahenta->trigger();
    // Further messages may follow, so the offer is looked for at the front and the exact count is
    // left open.
    ASSERT_GE(recorder().count(), 1u);
    EXPECT_EQ(recorder().messages().front().text(),
              QStringLiteral("Wybrany kontrahent ma aktywną dzierżawę.\r\nCzy chcesz ją rozliczyć na tej fakturze?"));
    EXPECT_TRUE(f->ActiveLease());
    EXPECT_EQ(f->ActiveLeaseId(), lease);
    // Ten days (the day after the lease began up to today) of two bottles
    // at 1.50 a day.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT LP || ' ' || X_TOWAR || ' ' || TRIM_SCALE(ILOSC) || ' ' || "
                                         "CAST(CENANETTO AS numeric(16, 2)) FROM FS_X_POZYCJA WHERE X_FS = :F"),
                       {f->DocumentId})
                  .toString(),
              QStringLiteral("1 %1 1 30.00").arg(billing));
    // The billed period is stored with the lease: 10 days from nine days ago up to and including
    // today, times 2 bottles at 1.50, makes 30.00. The invoice line carries the same amount as one
    // piece at 30.00.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT DATAOD || ' ' || DATADO || ' ' || WARTOSC || ' ' || (TRESC IS NOT NULL) "
                                         "FROM DZ_ROZLICZENIE WHERE X_DZ = :D"),
                       {lease})
                  .toString(),
              QStringLiteral("%1 %2 30.00 true")
                  .arg(QDate::currentDate().addDays(-9).toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate)));
    // The line must also be in the window's list, not just in the table.
    EXPECT_EQ(f->LinesModel()->rowCount(), 1);
    // The lease's goods are on the invoice now: no second offer.
    EXPECT_TRUE(sales::ActiveLeases(*f->Connection(), buyer, f->DocumentId).isEmpty());

    // Billed up to today, the lease is due again only tomorrow.
    EXPECT_FALSE(sales::LeaseDueForBilling(*f->Connection(), lease));
    // Moves the end of the billed period to yesterday, which leaves today open. The window wrote
    // this row on its own connection, so it is changed there too.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE DZ_ROZLICZENIE SET DATADO = CURRENT_DATE - 1 WHERE X_DZ = :D"),
                    {lease});
    EXPECT_TRUE(sales::LeaseDueForBilling(*f->Connection(), lease));
}

// An active lease alone isn't enough for the offer; there must also be a day not billed yet.
TEST_F(InvoiceHeader, ALeaseBilledUpToTodayIsNotOffered)
{
    const int billing = Goods(QStringLiteral("Dzierżawa"), QStringLiteral("DZ"));
    const int buyer = md->customer();
    const int lease = kel::test::value(*c, QStringLiteral("INSERT INTO DZ (X_FIRMA, DATA, B_AKTYWNA, X_TOWAR) "
                                                          "VALUES (:F, CURRENT_DATE - 10, true, :T) RETURNING ID"),
                                       {buyer, billing})
                          .toInt();
    // Covers the lease from its first billable day up to today, so nothing is left to bill.
    exec(QStringLiteral("INSERT INTO DZ_ROZLICZENIE (X_DZ, DATAOD, DATADO, WARTOSC) "
                        "VALUES (:D, CURRENT_DATE - 9, CURRENT_DATE, 10)"),
         {lease});
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"),
                         TListWindowFactory([buyer](const TListWindowInputs& In) { return answeringPicker(In.Owner, buyer); }));
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    recorder().clear();
    f->Header()->actWybierzKontrahenta->trigger();
    EXPECT_EQ(recorder().count(DialogKind::Question), 0u);
    // The lease still counts as active for the window although no question was asked.
    EXPECT_TRUE(f->ActiveLease());
    EXPECT_EQ(lineCount(f), 0);
}

// ------------------------------------------------------------ payment terms

TEST_F(InvoiceHeader, DaysDueDateAndIssueDateFollowEachOther)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // A fixed date makes the sums below independent of the day the test runs on.
    setIssueDate(f, QDateTime(QDate(2017, 3, 1), QTime(10, 0)));
    // 14 days after 1 March is 15 March. The change of the spin box is enough to update the stored
    // row.
    f->Header()->edtDni->setValue(14);
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 3, 15));
    EXPECT_EQ(f->Header()->edtTerminPlatnosci->date(), QDate(2017, 3, 15)) << "the editor shows it at once";
    f->Header()->edtTerminPlatnosci->setDateTime(QDateTime(QDate(2017, 3, 31), QTime(10, 0)));
    // The other direction: from 1 March to 31 March is 30 days.
    EXPECT_EQ(f->Header()->edtDni->value(), 30);
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 3, 31));
    // Moving the issue date keeps the days and shifts the due date: 3 March plus 30 days is 2
    // April.
    f->Header()->edtData->setDateTime(QDateTime(QDate(2017, 3, 3), QTime(10, 0)));
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 4, 2));
    EXPECT_EQ(f->Header()->edtTerminPlatnosci->date(), QDate(2017, 4, 2)) << "the editor shows the date stored";
    // A payment form sets the days and so the due date.
    const int index = f->Header()->cmbFormaPlatnosci->findData(days7);
    f->Header()->cmbFormaPlatnosci->setCurrentIndex(index);
    // The signal stands for the user's choice; changing the index alone would not be taken as one.
    emit f->Header()->cmbFormaPlatnosci->activated(index);
    EXPECT_EQ(header(f, QStringLiteral("X_FORMAPLATNOSCI")).toInt(), days7);
    EXPECT_EQ(f->Header()->PaymentDays(), 7);
    // Counted from the issue date as changed above: 3 March plus 7 days.
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 3, 10));
    EXPECT_EQ(f->Header()->edtTerminPlatnosci->date(), QDate(2017, 3, 10)) << "no line was added, the editor follows anyway";
    const int cashIndex = f->Header()->cmbFormaPlatnosci->findData(cash);
    f->Header()->cmbFormaPlatnosci->setCurrentIndex(cashIndex);
    emit f->Header()->cmbFormaPlatnosci->activated(cashIndex);
    EXPECT_EQ(f->Header()->PaymentDays(), 0);
    EXPECT_TRUE(f->Header()->PaymentFormSettles());
}

// An advance invoice's due date is its issue date, as when it is new.
TEST_F(InvoiceHeader, AnAdvanceInvoicesDueDateFollowsItsIssueDate)
{
    // Opened with this argument the window writes an advance invoice, which the assertion below
    // confirms before the dates are looked at.
    TDokumentFSForm* f = open(0, {37});
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->AdvanceInvoice());
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(),
              header(f, QStringLiteral("DATA")).toDateTime().date());
    // For an advance invoice the due date moves onto the new issue date itself, with no days
    // added.
    f->Header()->edtData->setDateTime(QDateTime(QDate(2017, 3, 3), QTime(10, 0)));
    EXPECT_EQ(header(f, QStringLiteral("DATA")).toDateTime().date(), QDate(2017, 3, 3));
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 3, 3));
    EXPECT_EQ(f->Header()->edtTerminPlatnosci->date(), QDate(2017, 3, 3));
}

// An impossible issue date typed into the header changes nothing: not the
// date (no 2017-02-03 out of 2017-02-30), not the days, not the due date.
TEST_F(InvoiceHeader, AnImpossibleIssueDateIsRefusedAndTheTermsStay)
{
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // The date and the 14 days give the starting due date of 15 February, to which everything must
    // return at the end.
    setIssueDate(f, QDateTime(QDate(2017, 2, 1), QTime(10, 0)));
    f->Header()->edtDni->setValue(14);
    ASSERT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 2, 15));
    // Keys reach the editor only when it has the focus, which takes a shown and active window and
    // some processed events.
    f->show();
    f->activateWindow();
    kel::test::processEvents(20);
    f->Header()->edtData->setFocus();
    kel::test::processEvents(10);
    // With the day section selected the next digit replaces the day and leaves month and year
    // alone.
    f->Header()->edtData->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(f->Header()->edtData, Qt::Key_3);
    // 2017-02-03 is a date: the terms follow it, days kept.
    EXPECT_EQ(f->Header()->edtDni->value(), 14);
    // The first key makes it 3 February, and 14 days later is 17 February.
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 2, 17));
    QTest::keyClick(f->Header()->edtData, Qt::Key_0);
    // The second key would make it 30 February. The editor returns to 1 February, the date before
    // typing began, and not to the 3 February reached in between.
    EXPECT_EQ(f->Header()->edtData->date(), QDate(2017, 2, 1));
    EXPECT_EQ(header(f, QStringLiteral("DATA")).toDateTime().date(), QDate(2017, 2, 1));
    EXPECT_EQ(f->Header()->edtDni->value(), 14);
    EXPECT_EQ(header(f, QStringLiteral("TERMINPLATNOSCI")).toDateTime().date(), QDate(2017, 2, 15));
    EXPECT_EQ(f->Header()->edtTerminPlatnosci->date(), QDate(2017, 2, 15));
    // The refusal is told through a hint on the editor.
    EXPECT_TRUE(f->Header()->edtData->property("kelDateHint").toString().startsWith(QStringLiteral("Nie ma takiej daty.")));
}

// ------------------------------------------------------------ discount

TEST_F(InvoiceHeader, ATypedDiscountNumberCreatesItsRowOnceAndAnInvalidOneIsRefused)
{
    const int goods = Goods();
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // No such discount may exist yet, so the row found later was made by typing the number.
    exec(QStringLiteral("DELETE FROM RABAT WHERE RABAT = 7.5"));
    // The insert goes through the window's line operation, so the header's totals take the new
    // line into account.
    f->RunLineOperation([&] {
        kel::test::exec(*f->Connection(),
                        QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, X_VAT) "
                                       "VALUES (:F, 1, :T, 1, 100, :V)"),
                        {f->DocumentId, goods, md->vat23()});
    });
    f->Header()->DiscountEntered(QStringLiteral("7.5"));
    // Kept to compare with later: typing the same number again must lead to the same row.
    const QVariant first = header(f, QStringLiteral("X_RABAT"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT RABAT FROM RABAT WHERE ID = :ID"), {first}).toString(), QStringLiteral("7.5000"));
    // 100 less 7.5 % is 92.50, so the typed discount has already been applied to the line.
    EXPECT_EQ(header(f, QStringLiteral("WARTOSCNETTO")).toString(), QStringLiteral("92.50"));
    EXPECT_EQ(f->Header()->lblRabatNazwa->text(), QStringLiteral("7.5%"));
    EXPECT_EQ(f->Header()->cmbRabat->currentData(), first);
    EXPECT_TRUE(f->Modified);

    // An empty entry removes the discount from the invoice, but its row stays in the table for
    // later use.
    f->Header()->DiscountEntered(QString());
    EXPECT_TRUE(header(f, QStringLiteral("X_RABAT")).isNull());
    // The percent sign is accepted, and the existing row is found again instead of a second one
    // being made.
    f->Header()->DiscountEntered(QStringLiteral("7.5%"));
    EXPECT_EQ(header(f, QStringLiteral("X_RABAT")), first);
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT COUNT(*) FROM RABAT WHERE RABAT = 7.5")).toInt(), 1);

    recorder().clear();
    f->Header()->DiscountEntered(QStringLiteral("7..5"));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Błędnie zdefiniowana liczba"));
    // The refused text leaves the earlier discount in place.
    EXPECT_EQ(header(f, QStringLiteral("X_RABAT")), first);
}

// ------------------------------------------------------------ rates

class InvoiceRates : public InvoiceHeader {
protected:
    void SetUp() override
    {
        InvoiceHeader::SetUp();
        // The rate module is pointed at the local server and told that today is 15 March 2017, so
        // both tables served below lie in the past.
        nbp_test::resetModule(server, QDate(2017, 3, 15));
        // The list names the tables of Thursday 2 March and Friday 3 March, and their rates
        // differ, so the rate stored tells which table was used.
        server.serve("/kursy/xml/dir.txt", QByteArray("a043z170302\r\na044z170303\r\n"));
        server.serve("/kursy/xml/a043z170302.xml", nbp_test::tableFile(QDate(2017, 3, 2), {{"euro", 1, "EUR", "4,2994"}}));
        server.serve("/kursy/xml/a044z170303.xml", nbp_test::tableFile(QDate(2017, 3, 3), {{"euro", 1, "EUR", "4,3000"}}));
        eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
        WriteSettingBool(QStringLiteral("SERWER_PROXY"), false);
        // A stored proxy password, in the scrambled form in which the setting is kept, gives the
        // first test something that must be gone afterwards.
        WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), ScrambleShort(QStringLiteral("tajne")));
        MirtValues.KURSY_WALUT = 0;
    }
    void TearDown() override
    {
        // The module's settings are shared by the whole process, so they go back before the base
        // cleans up.
        nbp_test::restoreModule();
        WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString());
        InvoiceHeader::TearDown();
    }

    // A new invoice issued on Saturday 4 March 2017 in euro.
    TDokumentFSForm* euroInvoice()
    {
        TDokumentFSForm* f = open(0);
        // A helper that returns a value can't use ASSERT, so a null window is handed on and the
        // caller checks it.
        if (!f)
            return nullptr;
        setIssueDate(f, QDateTime(QDate(2017, 3, 4), QTime(11, 0)));
        const int index = f->Header()->cmbWaluta->findData(eur);
        f->Header()->cmbWaluta->setCurrentIndex(index);
        // Tells the header that a currency was chosen, so that it is stored and the rate buttons
        // become available.
        emit f->Header()->cmbWaluta->activated(index);
        return f;
    }

    kel::test::LocalHttpServer server;
    int eur = 0;
};

// Saturday 4 March has no table of its own, so the nearest earlier one, Friday's, is used and its
// date is stored with the rate.
TEST_F(InvoiceRates, TheBankButtonTakesFridaysRateForASaturdayAndForgetsTheProxyPassword)
{
    TDokumentFSForm* f = euroInvoice();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), eur);
    // Clicking a disabled button does nothing, so a wrong state would show up below only as a
    // missing rate.
    ASSERT_TRUE(f->Header()->btnKS->isEnabled());
    f->Header()->btnKS->click();
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.3000"));
    EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), QDate(2017, 3, 3));
    EXPECT_EQ(f->Header()->edtDataKursu->text(), QStringLiteral("2017-03-03"));
    EXPECT_EQ(f->Header()->edtKurs->toolTip(), QStringLiteral("Kurs EUR z 2017-03-03"));
    // The password must not stay in memory once the rate has been fetched.
    EXPECT_TRUE(NbpProxyPassword.isEmpty());
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
}

// Unlike the bank button, a typed date is taken literally: no earlier table is searched for when
// that day has none.
TEST_F(InvoiceRates, ATypedRateDateTakesThatDaysRateOrZeroWithoutATable)
{
    TDokumentFSForm* f = euroInvoice();
    ASSERT_NE(f, nullptr);
    struct Case {
        const char* typed;
        const char* rate;
        QVariant date;
        bool hint;
    };
    // The cases run in turn on one invoice. A day with a rate follows the Sunday, which shows that
    // a rate of zero is replaced again, and the empty date comes last.
    const Case cases[] = {
        {"2017-03-02", "4.2994", QDate(2017, 3, 2), true},
        // a Sunday: no table of that day, the rate is zero
        {"2017-03-05", "0.0000", QDate(2017, 3, 5), false},
        {"2017-03-03", "4.3000", QDate(2017, 3, 3), true},
        {"", "0.0000", QVariant(), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        f->Header()->edtDataKursu->setText(QString::fromLatin1(k.typed));
        // Setting the text from code doesn't emit editingFinished, so the end of typing is
        // signalled by hand.
        emit f->Header()->edtDataKursu->editingFinished();
        EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QString::fromLatin1(k.rate));
        // An empty column and the null value in the table both turn into an invalid date, so they
        // compare as equal.
        EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), k.date.toDate());
        EXPECT_EQ(f->Header()->edtKurs->toolTip().isEmpty(), !k.hint) << f->Header()->edtKurs->toolTip().toStdString();
    }
}

// Uses three folders in turn: one with a working library, one whose library lacks the function,
// and one that is empty.
TEST_F(InvoiceRates, TheCustomsRateComesFromTheLibraryBesideTheProgramOnly)
{
    // Days are counted from 30 December 1899 and the time is the fraction of a day, so noon adds
    // 0.5.
    EXPECT_EQ(sales::ToOleDate(QDateTime(QDate(2017, 3, 3), QTime(12, 0))), 42797.5);
    EXPECT_EQ(sales::ToOleDate(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // By default the library is looked for beside the program.
    EXPECT_EQ(sales::CustomsRateLibraryPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/libKelKursyCelne.so"));

    QString error;
    // The folder is fixed when the test is built. It must be set before the window opens, since
    // the button's visibility depends on the library being there.
    sales::SetCustomsRateLibraryFolder(QStringLiteral(KEL_CUSTOMS_STANDIN_DIR));
    ASSERT_TRUE(sales::CustomsRateLibraryPresent());
    EXPECT_EQ(sales::CustomsRateOfDay(QStringLiteral("EUR"), QDateTime(QDate(2017, 3, 3), QTime(0, 0)), error),
              std::optional<Decimal>(dec("4.0797")));
    EXPECT_TRUE(error.isEmpty());
    // The name reaches the library in Windows-1250.
    EXPECT_EQ(sales::CustomsRateOfDay(QStringLiteral("złoty"), QDateTime(QDate(2017, 3, 3), QTime(0, 0)), error),
              std::optional<Decimal>(dec("1.2345")));
    // A currency the library has no rate for gives no value and a reason in the error text.
    EXPECT_FALSE(sales::CustomsRateOfDay(QStringLiteral("USD"), QDateTime(QDate(2017, 3, 3), QTime(0, 0)), error));
    EXPECT_FALSE(error.isEmpty());

    TDokumentFSForm* f = euroInvoice();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Header()->btnKC->isVisible());
    f->Header()->FetchCustomsRate(QDate(2017, 3, 3));
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.0797"));
    EXPECT_TRUE(f->Modified);

    // The folder changes while the window is open, and the next fetch already meets the other
    // library.
    sales::SetCustomsRateLibraryFolder(QStringLiteral(KEL_CUSTOMS_NOEXPORT_DIR));
    recorder().clear();
    f->Header()->FetchCustomsRate(QDate(2017, 3, 2));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Bład - nie mogę znaleźć funkcji KursyCelneZDnia w bibliotece KelKursyCelne.dll!"));
    // A failed fetch must leave the rate of the previous one in place.
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.0797"));
    closeWindows();

    QTemporaryDir empty;
    sales::SetCustomsRateLibraryFolder(empty.path());
    EXPECT_FALSE(sales::CustomsRateLibraryPresent());
    EXPECT_FALSE(sales::CustomsRateOfDay(QStringLiteral("EUR"), QDateTime(QDate(2017, 3, 3), QTime(0, 0)), error));
    // A new window is needed here: the button is judged on a window opened after the library has
    // gone.
    TDokumentFSForm* g = euroInvoice();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->Header()->btnKC->isVisible());
}

TEST_F(InvoiceRates, TheCurrencyCalculatorConvertsThePricesOfTheInvoicesMode)
{
    const int goods = Goods();
    const QDate rateDate(2017, 3, 3);
    // Stands in for the calculator and returns a fixed result. The values captured by reference
    // are read while the action runs, when the locals of this test still exist.
    TScopedWindow calculator(QStringLiteral("ShowKalkulatorWalutForm"), TEditorFactory([&](const TEditorInputs& In) {
                                 auto* w = new TBaseModalForm(In.Owner);
                                 QTimer::singleShot(0, w, [w] { w->btnOK->click(); });
                                 return TWindow(w, [&] {
                                     return QVariantMap{{QStringLiteral("CurrencyId"), eur},
                                                        {QStringLiteral("Rate"), QVariant::fromValue(dec("4.0000"))},
                                                        {QStringLiteral("RateDate"), rateDate},
                                                        {QStringLiteral("CrossRate"), QVariant::fromValue(dec("0.25"))}};
                                 });
                             }));
    ASSERT_TRUE(calculator.registered());
    // The conversion must change the column the invoice's prices are kept in, so it is tried with
    // both.
    for (bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        TDokumentFSForm* f = open(0);
        ASSERT_NE(f, nullptr);
        // The mode is posted before the lines are added, so that they are entered under the mode
        // being tested.
        f->QDokument->setValue(QStringLiteral("B_BRUTTO"), gross);
        ASSERT_TRUE(f->PostHeader());
        f->RunLineOperation([&] {
            kel::test::exec(*f->Connection(),
                            QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, %1, X_VAT) "
                                           "VALUES (:F, 1, :T, 1, 10.01, :V), (:F, 2, :T, 3, 20.00, :V)")
                                .arg(gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO")),
                            {f->DocumentId, goods, md->vat23()});
        });
        f->Header()->actKalkulatorWalut->trigger();
        const QString column = gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
        // Prices are multiplied by the cross rate of 0.25 and not by the rate of 4: 10.01 gives
        // 2.5025, shown as 2.50, and 20.00 gives 5.00. The quantity of 3 on the second line plays
        // no part.
        EXPECT_EQ(onWindow(f, QStringLiteral("SELECT string_agg(CAST(%1 AS numeric(16, 2))::text, ' ' ORDER BY LP) "
                                                 "FROM FS_X_POZYCJA WHERE X_FS = :F")
                                  .arg(column),
                           {f->DocumentId})
                      .toString(),
                  QStringLiteral("2.50 5.00"));
        EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), eur);
        EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.0000"));
        EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), rateDate);
        EXPECT_EQ(f->Header()->cmbWaluta->currentData().toInt(), eur);
        EXPECT_TRUE(f->Modified);
        // The window is closed before the next round opens its own.
        closeWindows();
    }
}

// ------------------------------------------------------------ recipient, payer, pages

TEST_F(InvoiceHeader, ARecipientGetsItsPrintedTextAndCanBeRemoved)
{
    const int recipient = md->customer();
    exec(QStringLiteral("UPDATE FIRMA SET NAZWA = 'Magazyn Północ', MIASTO = 'Gdańsk' WHERE ID = :ID"), {recipient});
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([recipient](const TListWindowInputs& In) {
                             return answeringPicker(In.Owner, recipient);
                         }));
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    // Without a recipient there is nothing to remove, so the action starts out disabled.
    EXPECT_FALSE(f->Header()->actUsunOdbiorce->isEnabled());
    f->Header()->actWybierzOdbiorce->trigger();
    EXPECT_EQ(header(f, QStringLiteral("X_ODBIORCA")).toInt(), recipient);
    // The expected text comes from the same database function that describes recipients, so the
    // test doesn't depend on its exact layout.
    const QString text = onWindow(f, QStringLiteral("SELECT DaneOdbiorcyPlatnika(:ID)"), {recipient}).toString();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_EQ(header(f, QStringLiteral("ODBIORCA_OPIS")).toString(), text);
    // isHidden looks at the label's own state; isVisible would also be false when its window or
    // page isn't shown.
    EXPECT_FALSE(f->Header()->lblOdbiorca->isHidden());
    EXPECT_EQ(f->Header()->lblOdbiorca->toolTip(), QStringLiteral("Odbiorca:\r\n") + text);
    EXPECT_TRUE(f->Header()->actUsunOdbiorce->isEnabled());
    EXPECT_TRUE(f->Header()->actOdbiorcaOpis->isEnabled());
    // Choosing a recipient must not enable the action for the payer.
    EXPECT_FALSE(f->Header()->actUsunPlatnika->isEnabled());
    f->Header()->actUsunOdbiorce->trigger();
    EXPECT_TRUE(header(f, QStringLiteral("X_ODBIORCA")).isNull());
    // The description goes together with the recipient, or the invoice would print someone who is
    // no longer on it.
    EXPECT_TRUE(header(f, QStringLiteral("ODBIORCA_OPIS")).isNull());
    EXPECT_TRUE(f->Header()->lblOdbiorca->isHidden());
    EXPECT_FALSE(f->Header()->actUsunOdbiorce->isEnabled());
}

// Answers the next text block editor with Text after noting what it showed
// ("caption|label|text|button shown").
void answerTextEditor(const QString& Text, QString& Shown)
{
    // Must be called before the editor opens: opening it blocks the caller, and only the running
    // timer can then reach it.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QElapsedTimer waited;
    waited.start();
    // Shown is written when the editor appears, after this function has returned, so the caller's
    // string must live until then. Text is copied, and the copied clock keeps its starting time.
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, Text, &Shown, waited] {
        // The cast gives null while no dialog or a different one is open; the timer then tries
        // again at its next tick.
        auto* f = qobject_cast<TEditOpisMemoForm*>(QApplication::activeModalWidget());
        if (!f || !kel::test::readyForInput(f, waited))
            return;
        timer->deleteLater();
        // Stopped before the click, so no further tick can answer a second editor.
        timer->stop();
        // Read before the new text is put in, so it records what the user would have found.
        Shown = QStringList{f->windowTitle(), f->lblOpis->text(), f->edtOpis->toPlainText(),
                            f->btnAktualneDane->isVisible() ? QStringLiteral("dane") : QStringLiteral("-")}
                    .join(QLatin1Char('|'));
        f->edtOpis->setPlainText(Text);
        f->btnOK->click();
    });
    timer->start();
}

// Each text is checked three times over: what the editor offers, what the database holds
// afterwards, and what the window's header shows.
TEST_F(InvoiceHeader, ThePrintedTextsAreEditedWhereTheyAreKept)
{
    const int buyer = md->customer();
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->SetCustomer(buyer);
    f->RefreshHeader();
    // Taken before the loop overwrites it, to prove at the end that choosing a customer had filled
    // the text.
    const QString generated = header(f, QStringLiteral("NABYWCA_OPIS")).toString();
    struct Case {
        QAction* action;
        const char* field;
        QString shown;  // caption and label
    };
    const Case cases[] = {
        {f->Header()->actNabywcaOpis, "NABYWCA_OPIS", QStringLiteral("Dane kontrahenta|Kontrahent:")},
        {f->Header()->actSprzedawcaOpis, "SPRZEDAWCA_OPIS", QStringLiteral("Dane sprzedawcy|Sprzedawca:")},
    };
    // The loop variable hides the fixture's connection of the same name, so inside the loop the
    // data is read through header().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const QString before = header(f, QString::fromLatin1(c.field)).toString();
        // A line break, a quote and two dashes would upset a statement built by joining strings,
        // so the text must come back exactly as typed.
        const QString typed = QStringLiteral("Ręcznie: ") + QString::fromLatin1(c.field) + QStringLiteral("\n'; --");
        QString shown;
        // Cleared in each round, so the flag checked at the end was set by this edit and not by an
        // earlier one.
        f->SetModified(false);
        answerTextEditor(typed, shown);
        c.action->trigger();
        EXPECT_EQ(shown, c.shown + QLatin1Char('|') + before + QStringLiteral("|dane"));
        EXPECT_EQ(header(f, QString::fromLatin1(c.field)).toString(), typed);
        EXPECT_EQ(f->QDokument->field(QString::fromLatin1(c.field)).asString(), typed) << "the header is read again";
        EXPECT_TRUE(f->Modified);
    }
    EXPECT_FALSE(generated.isEmpty());

    // The recipient's text stays in the header until it is posted.
    const int recipient = md->customer();
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([recipient](const TListWindowInputs& In) {
                             return answeringPicker(In.Owner, recipient);
                         }));
    f->Header()->actWybierzOdbiorce->trigger();
    const QString recipientText = header(f, QStringLiteral("ODBIORCA_OPIS")).toString();
    QString shown;
    answerTextEditor(QStringLiteral("Odbiorca ręczny"), shown);
    f->Header()->actOdbiorcaOpis->trigger();
    EXPECT_EQ(shown, QStringLiteral("Dane odbiorcy|Odbiorca:|") + recipientText + QStringLiteral("|dane"));
    // After the editor closes, the stored text must be the typed one and no longer the generated
    // description.
    EXPECT_EQ(header(f, QStringLiteral("ODBIORCA_OPIS")).toString(), QStringLiteral("Odbiorca ręczny"));
    EXPECT_EQ(recorder().count(), 0u);
}

TEST_F(InvoiceHeader, AReceiptHasNoRateActionsAndASavedInvoiceIsShownReadOnly)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    // A new receipt takes its customer from this company setting, so it is filled before the
    // window opens.
    MirtValues.X_FIRMA = customer;
    TDokumentFSForm* r = open(0, {}, dwtParagon);
    ASSERT_NE(r, nullptr);
    const int index = r->Header()->cmbWaluta->findData(eur);
    r->Header()->cmbWaluta->setCurrentIndex(index);
    // The index was set without a user's choice, so the refresh brings the state of the actions up
    // to date. Even with euro selected they stay off on a receipt.
    r->RefreshLines();
    EXPECT_FALSE(r->Header()->btnKS->isEnabled());
    EXPECT_FALSE(r->Header()->btnKC->isEnabled());
    EXPECT_FALSE(r->Header()->actKalkulatorWalut->isEnabled());
    closeWindows();

    kel::test::MasterData::Invoice inv;
    inv.customer = customer;
    inv.number = QStringLiteral("5/2017");
    const int fs = md->invoice(inv);
    // The term of 21 days differs on purpose from the form's 14.
    exec(QStringLiteral("UPDATE FS SET TERMINPLATNOSCI = DATA + interval '21 days', X_FORMAPLATNOSCI = :F WHERE ID = :ID"),
         {days14, fs});
    TDokumentFSForm* f = open(fs);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->ViewMode);
    // For a saved invoice the days come from its two dates, 21, and not from the form shown beside
    // them.
    EXPECT_EQ(f->Header()->PaymentDays(), 21);
    EXPECT_EQ(f->Header()->cmbFormaPlatnosci->currentData().toInt(), days14);
    // In view mode neither the customer nor the recipient can be changed.
    EXPECT_FALSE(f->Header()->actWybierzKontrahenta->isEnabled());
    EXPECT_FALSE(f->Header()->actWybierzOdbiorce->isEnabled());
    // Shown, not changed: the window opens unmodified.
    EXPECT_FALSE(f->Modified);
}

// Checks the layout with real content and saves pictures of each page for a look by eye.
TEST_F(InvoiceHeader, ThePagesOfTheHeaderLookTidy)
{
    const int buyer = md->customer();
    exec(QStringLiteral("UPDATE FIRMA SET NAZWAZWYCZAJOWA = 'Hurtownia Źródło', FORMA_PLATNOSCI = :F WHERE ID = :ID"),
         {days14, buyer});
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"),
                         TListWindowFactory([buyer](const TListWindowInputs& In) { return answeringPicker(In.Owner, buyer); }));
    TDokumentFSForm* f = open(0);
    ASSERT_NE(f, nullptr);
    f->Header()->actWybierzKontrahenta->trigger();
    // The layout is final only once the window is shown and its events are processed, so both come
    // before the check.
    f->show();
    f->move(0, 0);
    kel::test::processEvents(20);
    EXPECT_TRUE(kel::test::untidyPlaces(f).isEmpty()) << kel::test::untidyPlaces(f).join(QStringLiteral("; ")).toStdString();
    // One file name for each page, by index; a page added to the header needs a name here too.
    const char* names[] = {"sales_header_payment", "sales_header_vat_exempt"};
    for (int page = 0; page < f->Header()->pcNaglowek->count(); ++page) {
        f->Header()->pcNaglowek->setCurrentIndex(page);
        kel::test::processEvents(5);
        EXPECT_FALSE(kel::test::grabToPng(f, QString::fromLatin1(names[page])).isEmpty());
    }
    // The tabs vary with the kind of document, so hidden ones are skipped rather than selected.
    for (int tab = 0; tab < f->RemarksPages()->count(); ++tab)
        if (f->RemarksPages()->isTabVisible(tab)) {
            f->RemarksPages()->setCurrentIndex(tab);
            kel::test::processEvents(5);
            EXPECT_FALSE(kel::test::grabToPng(f->RemarksPages(), QStringLiteral("sales_header_foot_%1").arg(tab)).isEmpty());
        }
    EXPECT_EQ(f->RemarksPages()->tabText(0), QStringLiteral("Uwagi do dokum."));
    // The generated-from line fits under the fields of "Inne".
    f->GeneratedFromLabel()->setText(QStringLiteral("Wygenerowano z dokumentu MM/1/2017"));
    // Selects the page through the label's parent, so the test doesn't depend on the position of
    // the tab.
    f->RemarksPages()->setCurrentWidget(f->GeneratedFromLabel()->parentWidget());
    kel::test::processEvents(5);
    // Checked a second time because the label was empty before, and its text could now run into
    // the fields above it.
    EXPECT_TRUE(kel::test::untidyPlaces(f).isEmpty()) << kel::test::untidyPlaces(f).join(QStringLiteral("; ")).toStdString();
    EXPECT_FALSE(kel::test::grabToPng(f->RemarksPages(), QStringLiteral("sales_header_other")).isEmpty());
    // The remarks for export have no place on an ordinary invoice, so their tab must stay hidden.
    EXPECT_FALSE(f->RemarksPages()->isTabVisible(f->RemarksPages()->indexOf(f->Header()->memUwagiEksport)));
}

}  // namespace
