// The purchase order window: its row in the window's transaction, rights
// and statuses that make it read-only, the discount, the check of a save,
// the statuses the database keeps from the invoice lines, AutoMode, the
// rates, the printout and the deferred mail.

#include "tests/documents/orders/OrderFixture.h"
#include "tests/exchange/nbp/NbpTestSupport.h"
#include "tests/support/LocalHttpServer.h"

#include "core/vornUtils.h"
#include "core/VornAdminCode.h"
#include "documents/orders/OrderQueries.h"
#include "documents/orders/OrderRules.h"
#include "documents/sales/CustomsRates.h"
#include "exchange/nbp/KursyNBP.h"
#include "platform/report/ReportRender.h"
#include "reports/output/MirtReports.h"
#include "ui/BaseModalForm.h"
#include "ui/DecimalEdit.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace {

using kel::Decimal;
using kel::test::recorder;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

using kel::ordertest::recordedTexts;

// A picker that answers Id at once.
TWindow answeringCustomerPicker(QWidget* Owner, int Id)
{
    // The timer fires once the event loop runs again, that is when the window is waiting for its
    // answer, and presses OK for the user. It is tied to f, so it can't fire after the form is
    // gone. The second argument of TWindow supplies the values read as the choice.
    auto* f = new TBaseModalForm(Owner);
    QTimer::singleShot(0, f, [f] { f->btnOK->click(); });
    return TWindow(f, [Id] { return QVariantMap{{QStringLiteral("ID"), Id}}; });
}

class PurchaseOrderWindow : public kel::ordertest::OrderFixture {};

TEST_F(PurchaseOrderWindow, ANewOrderLivesInItsWindowsTransactionWithTheCompanysDefaults)
{
    for (bool gross : {false, true}) {
        SCOPED_TRACE(gross ? "gross" : "net");
        // Set before the window opens, since a new order takes its net or gross mode from this
        // value when its row is created. TearDown puts the settings back.
        MirtValues.B_VATBRUTTOFZ = gross;
        TDokumentZMWForm* f = open(0);
        ASSERT_NE(f, nullptr);
        // Kept in a variable because the row is looked for again after the window is closed.
        const int id = f->DocumentId;
        ASSERT_GT(id, 0);
        EXPECT_EQ(header(f, QStringLiteral("B_BRUTTO")).toBool(), gross);
        EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), -1);
        EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("1.0000"));
        EXPECT_EQ(header(f, QStringLiteral("X_ZM_STATUS")).toInt(), 1);
        // Both sides are read on the window's connection. The main connection is another database
        // session with another process id.
        EXPECT_EQ(header(f, QStringLiteral("SESSION_ID")).toInt(), onWindow(f, QStringLiteral("SELECT pg_backend_pid()")).toInt());
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Zamówienie zakupu - Nowy dokument"));
        EXPECT_EQ(f->CaptionStrip->Text(), QStringLiteral("Zamówienie zakupu"));
        EXPECT_EQ(f->lblStatus->text(), QStringLiteral("DO REALIZACJI"));
        EXPECT_EQ(f->rbBrutto->isChecked(), gross);
        // A new order starts with unsaved changes.
        EXPECT_TRUE(f->Modified);
        // The main connection can't see the uncommitted row, hence 0 while the window is open. The
        // same count after closing shows that the row was rolled back and not committed on the way
        // out.
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMW WHERE ID = :ID"), {id}).toInt(), 0);
        closeWindows();
        EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMW WHERE ID = :ID"), {id}).toInt(), 0);
    }
}

// The supplier's payment form brings its days to the order.
TEST_F(PurchaseOrderWindow, TheSuppliersPaymentFormSetsTheDaysAndTheDueDate)
{
    TDokumentZMWForm* f = open(0);
    ASSERT_NE(f, nullptr);
    expectTheFormBringsItsDays(f, supplier);
}

// The right and the status decide together: ModifyAllowed needs the modify right and a status
// below 3. A window that may be modified still opens an existing order for viewing until
// btnModyfikuj is used, while a new order is open for editing at once.
TEST_F(PurchaseOrderWindow, WithoutTheRightOrForARealisedOrCancelledOrderTheWindowOnlyShows)
{
    const int goods = Goods(QStringLiteral("Nakrętka"));
    struct Case {
        const char* name;
        bool right;
        int status;  // 0: a new order
        bool modifiable;
    };
    const Case cases[] = {
        {"new, with the right", true, 0, true},
        {"new, without the right", false, 0, false},
        {"waiting, with the right", true, 1, true},
        {"partly realised, with the right", true, 2, true},
        {"realised", true, 3, false},
        {"cancelled", true, 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Seeing and creating orders, and changing them or not.
        QList<int> rights{int(Right::ViewPurchaseOrders), int(Right::CreatePurchaseOrders)};
        if (k.right)
            rights << int(Right::ModifyPurchaseOrders);
        // Each round logs in a new user, so rights from an earlier case can't carry over.
        loginWithRights(rights);
        int id = 0;
        if (k.status > 0) {
            id = committedOrder(supplier, {{goods, QStringLiteral("3")}});
            // The status is set on the line, and the order's own status follows from its lines.
            // With a single line both are equal, which the next check confirms before the window
            // depends on it.
            kel::test::exec(*c, QStringLiteral("UPDATE ZMW_X_POZYCJA SET X_ZM_STATUS = :S WHERE X_ZMW = :Z"), {k.status, id});
            ASSERT_EQ(kel::test::value(*c, QStringLiteral("SELECT X_ZM_STATUS FROM ZMW WHERE ID = :Z"), {id}).toInt(),
                      k.status);
        }
        TDokumentZMWForm* f = open(id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->ModifyAllowed, k.modifiable);
        if (!k.modifiable) {
            EXPECT_TRUE(f->ViewMode);
            // Pressing the button must have no effect here. Checking ViewMode alone before the
            // press would not show that the way into editing is barred.
            f->btnModyfikuj->trigger();
            EXPECT_TRUE(f->ViewMode);
            EXPECT_FALSE(f->actDodajTowar->isEnabled());
        } else if (k.status == 0) {
            EXPECT_FALSE(f->ViewMode);
        } else {
            f->btnModyfikuj->trigger();
            EXPECT_FALSE(f->ViewMode);
        }
        // Closed before the next case changes the user, so that each window lives under one set of
        // rights.
        closeWindows();
    }
}

TEST(OrderDiscountText, TheLeadingNumberIsReadWithTheWorkstationsSeparators)
{
    // The expectations below hold for a decimal comma. With another separator they would fail for
    // a reason that has nothing to do with the parsing.
    ASSERT_EQ(PolishLocale().decimalPoint(), QStringLiteral(","));
    struct Case {
        const char* typed;
        std::optional<QString> percent;
    };
    // Reading stops at the first character that can't belong to the number, so a percent sign
    // after it does no harm. A comma without digits before it still counts: ",5" is 0.5. Text
    // without any number gives no value, which differs from a discount of 0.
    const Case cases[] = {
        {"7,5", QStringLiteral("7.5")},
        {"7,5%", QStringLiteral("7.5")},
        {"5.5", QStringLiteral("5")},  // "." is no separator here: it ends the number
        {"12", QStringLiteral("12")},
        {"%", std::nullopt},
        {"", std::nullopt},
        {",5", QStringLiteral("0.5")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.typed);
        const auto d = kel::orders::OrderDiscountNumber(QString::fromUtf8(k.typed));
        ASSERT_EQ(d.has_value(), k.percent.has_value());
        if (d) {
            // Compared as decimals and not as text, so the way a number is written plays no part.
            EXPECT_EQ(*d, *Decimal::parse(*k.percent));
        }
    }
}

TEST_F(PurchaseOrderWindow, ATypedDiscountMakesItsRowAndSelectsItAndALonePercentSignIsRefused)
{
    int goods = 0;
    TDokumentZMWForm* f = orderWithLine(QStringLiteral("2"), goods);
    ASSERT_NE(f, nullptr);
    showActive(f);
    // A percent no discount row has yet.
    const QString odd = QStringLiteral("7,%1").arg(3 + (QDateTime::currentMSecsSinceEpoch() / 7) % 6);
    const QString value = QString(odd).replace(QLatin1Char(','), QLatin1Char('.'));
    // A row left by an earlier run would be found and not made, so it is removed first, unless an
    // order still refers to it.
    kel::test::exec(*c, QStringLiteral("DELETE FROM RABAT WHERE RABAT = CAST(:R AS numeric) "
                                       "AND NOT EXISTS (SELECT 1 FROM ZMW WHERE X_RABAT = RABAT.ID)"),
                    {value});
    const int five = md->discount(QStringLiteral("5"));
    recorder().clear();
    f->DiscountEntered(odd);
    EXPECT_EQ(recorder().count(), 0u) << recordedTexts().join('|').toStdString();
    const int row = header(f, QStringLiteral("X_RABAT")).toInt();
    ASSERT_GT(row, 0);
    // The discount row holds the percent and the order holds the fraction: 7.3 here and 0.073 in
    // the order's RABAT.
    EXPECT_EQ(onWindow(f, QStringLiteral("SELECT RABAT FROM RABAT WHERE ID = :R"), {row}).toString().toDouble(), value.toDouble());
    // The order keeps the fraction its values take off: 2 x 2.00 less 7.x %
    // (the price after the discount to the grosz, times the quantity).
    EXPECT_DOUBLE_EQ(header(f, QStringLiteral("RABAT")).toString().toDouble(), value.toDouble() / 100);
    // The unit price is rounded before it is multiplied. For 7.3 %: 2.00 x 0.927 = 1.854, rounded
    // 1.85, times 2 is 3.70. Rounding only the total would give 3.71.
    const double unitPrice = std::round(2.0 * (1 - value.toDouble() / 100) * 100) / 100;
    EXPECT_NEAR(header(f, QStringLiteral("WARTOSCNETTO")).toString().toDouble(), 2 * unitPrice, 0.0001);
    EXPECT_EQ(f->cmbFSRabat->currentData().toInt(), row);
    EXPECT_TRUE(f->Modified);

    // A percent sign with no number gets one message, and the order keeps the discount it had.
    f->DiscountEntered(QStringLiteral("%"));
    EXPECT_EQ(recordedTexts(), QStringList{QStringLiteral("Błędnie zdefiniowana liczba")});
    EXPECT_EQ(header(f, QStringLiteral("X_RABAT")).toInt(), row);

    // An item chosen from the list brings its row's fraction.
    const int at = f->cmbFSRabat->findData(five);
    ASSERT_GE(at, 0);
    // The argument is a position in the list, not the id of the discount row. At 5 % the line is
    // worth 2 x 1.90 = 3.80.
    f->DiscountChosen(at);
    EXPECT_EQ(header(f, QStringLiteral("X_RABAT")).toInt(), five);
    EXPECT_DOUBLE_EQ(header(f, QStringLiteral("RABAT")).toString().toDouble(), 0.05);
    EXPECT_NEAR(header(f, QStringLiteral("WARTOSCNETTO")).toString().toDouble(), 3.80, 0.001);
}

TEST_F(PurchaseOrderWindow, TheCheckRefusesInItsOrderAndFocusesTheRateEditors)
{
    const int eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
    const int form = kel::test::insertId(*c, QStringLiteral("INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ) VALUES (:N, 7, false)"),
                                         {unique(QStringLiteral("przelew"))});
    struct Case {
        const char* name;
        const char* quantity;
        bool customer;
        bool paymentForm;
        int currency;
        const char* rate;
        QVariant rateDate;
        QString message;  // empty: saved
    };
    // Each refused case breaks one rule and satisfies the others, so the message tells which check
    // stopped the save. The case with rate 0 therefore has a rate date, and the case without a
    // date has a valid rate. Zloty needs no rate date.
    const Case cases[] = {
        {"quantity 0", "0", true, true, -1, "1", QVariant(), QStringLiteral("Ilość towaru musi być większa od 0.")},
        {"no supplier", "2", false, true, -1, "1", QVariant(), QStringLiteral("Nie wybrano kontrahenta")},
        {"no payment form", "2", true, false, -1, "1", QVariant(), QStringLiteral("Nie wybrano formy płatności")},
        {"rate 0", "2", true, true, eur, "0", QDate(2017, 3, 3), QStringLiteral("Niepoprawny kurs waluty")},
        {"euro without a rate date", "2", true, true, eur, "4.3", QVariant(),
         QStringLiteral("Brak określonej daty dla kursu waluty.")},
        {"euro with its rate date", "2", true, true, eur, "4.3", QDate(2017, 3, 3), QString()},
        {"in zloty", "2", true, true, -1, "1", QVariant(), QString()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TDokumentZMWForm* f = open(0);
        ASSERT_NE(f, nullptr);
        showActive(f);
        if (k.customer)
            f->SetCustomer(supplier);
        addLine(f, Goods(QStringLiteral("Śruba")), QString::fromLatin1(k.quantity));
        // This comes after SetCustomer, because choosing the supplier can bring its own payment
        // form and would overwrite the one set here. The values go straight to the row, past the
        // window's editors.
        kel::test::exec(*f->Connection(),
                        QStringLiteral("UPDATE ZMW SET X_FORMAPLATNOSCI = :P, X_WALUTA = :W, KURSWALUTY = CAST(:K AS numeric), "
                                       "DATAKURSU = CAST(:D AS date) WHERE ID = :ID"),
                        {k.paymentForm ? QVariant(form) : QVariant(), k.currency, QString::fromLatin1(k.rate), k.rateDate,
                         f->DocumentId});
        // The window did not make these changes itself, so it has to read its header again before
        // the save.
        f->RefreshHeader();
        recorder().clear();
        f->btnZapisz->trigger();
        if (k.message.isEmpty()) {
            EXPECT_TRUE(f->SaveSucceeded) << recordedTexts().join('|').toStdString();
            // Saving replaces the placeholder of a new document with a real number.
            EXPECT_NE(header(f, QStringLiteral("NR")).toString(), TBaseDokumentForm::NewDocumentText());
        } else {
            EXPECT_FALSE(f->SaveSucceeded);
            EXPECT_EQ(recordedTexts(), QStringList{k.message});
            // A refused save commits nothing, so the main connection still finds no such order.
            EXPECT_EQ(kel::test::value(*c, QStringLiteral("SELECT COUNT(*) FROM ZMW WHERE ID = :ID"), {f->DocumentId}).toInt(), 0);
            if (k.message == QLatin1String("Niepoprawny kurs waluty")) {
                // The rate editor may hand the focus to a child widget, so both the editor and its
                // children are accepted.
                EXPECT_TRUE(f->edtKurs->hasFocus() || f->edtKurs->isAncestorOf(QApplication::focusWidget()));
            }
            if (k.message.startsWith(QLatin1String("Brak określonej"))) {
                EXPECT_TRUE(f->edtDataKursu->hasFocus());
            }
        }
        closeWindows();
    }
}

TEST_F(PurchaseOrderWindow, AnEmptyOrderIsSavedOnlyWhenTheUserSaysSo)
{
    for (ModalResult answer : {ModalResult::No, ModalResult::Yes}) {
        TDokumentZMWForm* f = open(0);
        ASSERT_NE(f, nullptr);
        f->SetCustomer(supplier);
        // With a supplier and a payment form in place, the question about the empty order is the
        // one thing left to decide the save.
        kel::test::exec(*f->Connection(), QStringLiteral("UPDATE ZMW SET X_FORMAPLATNOSCI = :P WHERE ID = :ID"),
                        {paymentForm, f->DocumentId});
        f->RefreshHeader();
        recorder().clear();
        // The answer is given in advance, since the question is asked and answered within the
        // trigger below.
        recorder().answer(answer);
        f->btnZapisz->trigger();
        ASSERT_GE(recorder().count(), 1u);
        // The question must come first. Later messages are allowed, so only the front one is
        // compared.
        EXPECT_EQ(recorder().messages().front().text(),
                  QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\nCzy zapisać puste zamówienie własne?"));
        EXPECT_EQ(f->SaveSucceeded, answer == ModalResult::Yes);
        closeWindows();
    }
}

TEST_F(PurchaseOrderWindow, LineStatusesFollowTheInvoiceLinesAndOnlyAnUninvoicedWaitingLineCloses)
{
    // Three lines of 10 for three outcomes: a is invoiced in part, b in full and d not at all.
    const int a = Goods(QStringLiteral("A")), b = Goods(QStringLiteral("B")), d = Goods(QStringLiteral("C"));
    const int order = committedOrder(supplier, {{a, QStringLiteral("10")}, {b, QStringLiteral("10")}, {d, QStringLiteral("10")}});
    const int fz = kel::test::insertId(
        *c, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_WALUTA, KURSWALUTY, NR, IDX, X_ZMW) "
                           "VALUES (LOCALTIMESTAMP, CURRENT_DATE, :F, -1, 1, 'FZ/7', 7, :Z)"),
        {supplier, order});
    // The reference to the order line is what ties the invoiced quantity to the status of that
    // line. The id of the new invoice line is returned so that it can be deleted later.
    const auto invoice = [&](int Goods, const QString& Qty) {
        return kel::test::insertId(*c,
                                   QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, ILOSC, CENANETTO, X_ZMW_X_POZYCJA) "
                                                  "VALUES (:F, 1, :T, CAST(:Q AS numeric), 1, :L)"),
                                   {fz, Goods, Qty, orderLine(order, Goods)});
    };
    const auto status = [&](const QString& Sql, const QVariantList& P) { return kel::test::value(*c, Sql, P).toInt(); };
    const QString lineStatus = QStringLiteral("SELECT X_ZM_STATUS FROM ZMW_X_POZYCJA WHERE ID = :L");
    const QString orderStatus = QStringLiteral("SELECT X_ZM_STATUS FROM ZMW WHERE ID = :Z");

    invoice(a, QStringLiteral("4"));
    const int all = invoice(b, QStringLiteral("10"));
    // 4 of 10 invoiced gives status 2, 10 of 10 gives 3, and nothing invoiced leaves 1. Lines of
    // different status make the order itself partly realised, 2.
    EXPECT_EQ(status(lineStatus, {orderLine(order, a)}), 2);
    EXPECT_EQ(status(lineStatus, {orderLine(order, b)}), 3);
    EXPECT_EQ(status(lineStatus, {orderLine(order, d)}), 1);
    EXPECT_EQ(status(orderStatus, {order}), 2);

    TDokumentZMWForm* f = open(order);
    ASSERT_NE(f, nullptr);
    // An existing order opens for viewing. Without this step the flags and the closing below would
    // be tried on a read-only window.
    f->btnModyfikuj->trigger();
    ASSERT_FALSE(f->ViewMode);
    // Only a status-1 line is changed in the grid.
    const auto rowOf = [&](int Goods) { return f->LinesModel()->RowOfId(orderLine(order, Goods)); };
    const int quantity = f->LinesModel()->ColumnOf(QStringLiteral("ILOSC"));
    EXPECT_FALSE(f->LinesModel()->flags(f->LinesModel()->index(rowOf(a), quantity)) & Qt::ItemIsEditable);
    EXPECT_TRUE(f->LinesModel()->flags(f->LinesModel()->index(rowOf(d), quantity)) & Qt::ItemIsEditable);
    // Closing a partly invoiced line changes nothing; the waiting one closes.
    for (int g : {a, d}) {
        // The action works on the current row, so the row is chosen first. It is looked up by line
        // id each time, which holds even if the grid was reloaded after the previous action.
        f->LinesGrid()->setCurrentIndex(f->LinesModel()->index(rowOf(g), 0));
        f->actZamknijPozycje->trigger();
    }
    // Read on the window's connection, as the closing is not saved yet. Status 4 is a closed line,
    // shown as ANULOWANE.
    EXPECT_EQ(onWindow(f, lineStatus, {orderLine(order, a)}).toInt(), 2);
    EXPECT_EQ(onWindow(f, lineStatus, {orderLine(order, d)}).toInt(), 4);
    EXPECT_EQ(f->LinesModel()->Value(rowOf(d), QStringLiteral("STATUS")).toString(), QStringLiteral("ANULOWANE"));
    // 2, 3 and 4 mixed: partly realised.
    EXPECT_EQ(onWindow(f, orderStatus, {order}).toInt(), 2);
    // The save has to come before the next invoice line. Until the closing of d is committed, the
    // main connection still sees d waiting, and the order could not reach status 3.
    f->btnZapisz->trigger();
    ASSERT_TRUE(f->SaveSucceeded);
    closeWindows();

    // The rest invoiced: only 3 and 4 left, the order is realised and
    // opens read-only.
    invoice(a, QStringLiteral("6"));
    // 4 + 6 = 10 completes a, so the lines now stand at 3, 3 and 4. A cancelled line does not keep
    // the order open.
    EXPECT_EQ(status(orderStatus, {order}), 3);
    f = open(order);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->lblStatus->text(), QStringLiteral("ZREALIZOWNE"));
    EXPECT_FALSE(f->ModifyAllowed);
    // An invoice line taken off gives the line back its part.
    kel::test::exec(*c, QStringLiteral("DELETE FROM FZ_X_POZYCJA WHERE ID = :L"), {all});
    // Without its invoice line b has 0 of 10 again and goes back to waiting. The order, with lines
    // at 3, 1 and 4, becomes partly realised once more.
    EXPECT_EQ(status(lineStatus, {orderLine(order, b)}), 1);
    EXPECT_EQ(status(orderStatus, {order}), 2);
}

TEST_F(PurchaseOrderWindow, AutoModeOpensTheSupplierPickerThenTheAnalysis)
{
    QStringList seen;
    QVariantMap pickerValues;
    const int s = supplier;
    // While this object lives, the window registered under that name is replaced by the factory,
    // which notes the call and chooses the test's supplier without a user.
    TScopedWindow customers(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([&seen, s](const TListWindowInputs& In) {
                                seen << QStringLiteral("kontrahent");
                                return answeringCustomerPicker(In.Owner, s);
                            }));
    // The goods picker is not shown. Its input values are kept for the checks, and the empty
    // window returned ends the sequence.
    TScopedWindow goods(QStringLiteral("ShowSelectTowarDoZamowieniaWlasnegoForm"),
                        TLinePickerFactory([&](const TLinePickerInputs& In) {
                            seen << QStringLiteral("towary");
                            pickerValues = In.Values;
                            return TWindow(nullptr);
                        }));
    TDokumentZMWForm* f = open(0, {QStringLiteral("AUTO")});
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->AutoMode);
    showActive(f);
    // The pickers open from the event loop after the window is painted, so the test waits for
    // both, for at most 100 rounds, and goes on as soon as they have been seen.
    for (int i = 0; i < 100 && seen.size() < 2; ++i)
        kel::test::processEvents(20);
    // The order matters: the analysis is made for a supplier, so the supplier has to be chosen
    // first.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("kontrahent"), QStringLiteral("towary")}));
    EXPECT_EQ(header(f, QStringLiteral("X_FIRMA")).toInt(), supplier);
    EXPECT_TRUE(pickerValues.value(QStringLiteral("Analysis")).toBool());
    EXPECT_EQ(pickerValues.value(QStringLiteral("FirmaId")).toInt(), supplier);
    EXPECT_EQ(pickerValues.value(QStringLiteral("DocumentId")).toInt(), f->DocumentId);

    // Without "AUTO" the first paint opens nothing.
    closeWindows();
    seen.clear();
    TDokumentZMWForm* g = open(0);
    ASSERT_NE(g, nullptr);
    showActive(g);
    // There is no event to wait for when nothing should happen, so the window is just given some
    // time to open a picker.
    kel::test::processEvents(50);
    EXPECT_TRUE(seen.isEmpty());
}

// ------------------------------------------------------------ rates

class PurchaseOrderRates : public PurchaseOrderWindow {
protected:
    void SetUp() override
    {
        PurchaseOrderWindow::SetUp();
        // Rates are served by a local server in the test, so the results depend neither on the
        // network nor on today's tables.
        nbp_test::resetModule(server, QDate(2017, 3, 15));
        // The index names two tables, for Thursday 2 and Friday 3 March 2017. There is none for
        // the weekend, which the date cases below build on.
        server.serve("/kursy/xml/dir.txt", QByteArray("a043z170302\r\na044z170303\r\n"));
        server.serve("/kursy/xml/a043z170302.xml", nbp_test::tableFile(QDate(2017, 3, 2), {{"euro", 1, "EUR", "4,2994"}}));
        server.serve("/kursy/xml/a044z170303.xml", nbp_test::tableFile(QDate(2017, 3, 3), {{"euro", 1, "EUR", "4,3000"}}));
        eur = md->currency(QStringLiteral("EUR"), QStringLiteral("€"));
        WriteSettingBool(QStringLiteral("SERWER_PROXY"), false);
        // The password is stored in its scrambled form. It is there so that a test can check that
        // the readable copy is gone after a download, although the proxy itself is off.
        WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), ScrambleShort(QStringLiteral("tajne")));
        MirtValues.KURSY_WALUT_ZAKUPU = 0;
    }
    void TearDown() override
    {
        // The module and the library folder are shared by the whole program, so they are put back
        // here. Otherwise a later test would meet the local server or a folder set by this one.
        nbp_test::restoreModule();
        WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString());
        kel::sales::SetCustomsRateLibraryFolder(QString());
        PurchaseOrderWindow::TearDown();
    }

    // A new order in euro dated Saturday 4 March 2017.
    TDokumentZMWForm* euroOrder()
    {
        TDokumentZMWForm* f = open(0);
        if (!f)
            return nullptr;
        showActive(f);
        f->edtData->setDateTime(QDateTime(QDate(2017, 3, 4), QTime(10, 0)));
        const int index = f->cmbWaluta->findData(eur);
        f->cmbWaluta->setCurrentIndex(index);
        // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so
        // the signal is sent by hand to make the window react to the currency.
        emit f->cmbWaluta->activated(index);
        return f;
    }

    kel::test::LocalHttpServer server;
    int eur = 0;
};

TEST_F(PurchaseOrderRates, TheBankButtonTakesFridaysRateForASaturdayOrder)
{
    TDokumentZMWForm* f = euroOrder();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(header(f, QStringLiteral("X_WALUTA")).toInt(), eur);
    // Choosing a currency does not bring a rate date. The tooltip says so until a rate is fetched.
    EXPECT_EQ(f->edtKurs->toolTip(), QStringLiteral("Brak określonej daty dla kursu waluty."));
    ASSERT_TRUE(f->btnGet->isEnabled());
    // The order is dated Saturday, for which there is no table, so the button goes back to the
    // nearest earlier one, Friday's, and stores that table's date with the rate.
    f->btnGet->click();
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.3000"));
    EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), QDate(2017, 3, 3));
    EXPECT_EQ(f->edtKurs->toolTip(), QStringLiteral("Kurs EUR z 2017-03-03"));
    // The proxy password was in clear only for the download.
    EXPECT_TRUE(NbpProxyPassword.isEmpty());
    // A typed date of a day without a table: rate 0.
    f->edtDataKursu->setText(QStringLiteral("2017-03-05"));
    // setText does not emit editingFinished, so the signal stands for the user leaving the field.
    emit f->edtDataKursu->editingFinished();
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("0.0000"));
    // A typed date is taken exactly. The 2nd brings its own 4.2994, and the 5th above got 0 and
    // not Friday's rate, unlike the button, which looks back.
    f->edtDataKursu->setText(QStringLiteral("2017-03-02"));
    emit f->edtDataKursu->editingFinished();
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.2994"));
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u) << recordedTexts().join('|').toStdString();
}

TEST_F(PurchaseOrderRates, TheCustomsRateComesFromTheLibraryInTheProgramsFolderOnly)
{
    kel::sales::SetCustomsRateLibraryFolder(QStringLiteral(KEL_CUSTOMS_STANDIN_DIR));
    TDokumentZMWForm* f = euroOrder();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->btnGetKC->isVisible());
    // The rate date and the day asked for differ on purpose. If fetching the customs rate also
    // moved the rate date, the check below would find 3 March.
    f->RateDateEntered(QDate(2017, 3, 2));
    f->FetchCustomsRate(QDate(2017, 3, 3));
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.0797"));
    // the rate date stays
    EXPECT_EQ(header(f, QStringLiteral("DATAKURSU")).toDate(), QDate(2017, 3, 2));

    // The folder is changed while the window is open and the next fetch already uses it. A library
    // without the expected function leads to a message, and the rate fetched before stays.
    kel::sales::SetCustomsRateLibraryFolder(QStringLiteral(KEL_CUSTOMS_NOEXPORT_DIR));
    recorder().clear();
    f->FetchCustomsRate(QDate(2017, 3, 3));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Bład - nie mogę znaleźć funkcji KursyCelneZDnia w bibliotece KelKursyCelne.dll!"));
    EXPECT_EQ(header(f, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("4.0797"));
    closeWindows();

    // Absent: no button, and nothing happens.
    QTemporaryDir empty;
    kel::sales::SetCustomsRateLibraryFolder(empty.path());
    TDokumentZMWForm* g = euroOrder();
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->btnGetKC->isVisible());
    recorder().clear();
    g->FetchCustomsRate(QDate(2017, 3, 3));
    // Without a library the call does nothing and shows no message, so the rate keeps the 1.0000
    // of a new order, even though the currency is now the euro.
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(header(g, QStringLiteral("KURSWALUTY")).toString(), QStringLiteral("1.0000"));
}

// ------------------------------------------------------------ printing

class PurchaseOrderPrinting : public kel::ordertest::OrderPrintingFixture {
protected:
    // Gives a committed order with a number, ready for output, or null when the window did not
    // open or the save was refused. The callers then print the recorded messages to show why.
    TDokumentZMWForm* savedOrder()
    {
        int goods = 0;
        TDokumentZMWForm* f = orderWithLine(QStringLiteral("12"), goods);
        if (!f)
            return nullptr;
        // Changed in the window's transaction and committed with the save. The Polish letters are
        // there to show whether the PDF keeps them as readable text.
        kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET NAZWA = 'Łożysko kulkowe żółte' WHERE ID = :T"),
                        {goods});
        // A save without a payment form is refused, so one is set here.
        kel::test::exec(*f->Connection(), QStringLiteral("UPDATE ZMW SET X_FORMAPLATNOSCI = :P WHERE ID = :ID"),
                        {paymentForm, f->DocumentId});
        // Both the name and the payment form were written past the window, so it reads its header
        // and lines again before saving.
        f->RefreshHeader();
        f->RefreshLines();
        f->btnZapisz->trigger();
        return f->SaveSucceeded ? f : nullptr;
    }
    // Narrows the fixture's method to the table of purchase orders. A flag that is NULL counts as
    // not set.
    bool flag(const QString& Field, int Id) { return OrderPrintingFixture::flag(QStringLiteral("ZMW"), Field, Id); }
};

TEST_F(PurchaseOrderPrinting, AnOrderToPdfReadsBackWithItsGoodsAndNumber)
{
    TDokumentZMWForm* f = savedOrder();
    ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
    // Set up before the action, because the print dialog is modal: the trigger returns only after
    // the dialog has been answered from its own event loop.
    okOnPrintDialog();
    f->actZapiszPDF->trigger();
    ASSERT_TRUE(dialogSeen);
    const QStringList files = pdfs();
    ASSERT_FALSE(files.isEmpty()) << recordedTexts().join('|').toStdString();
    // The text is taken back out of the PDF by the pdftotext program, so the check covers what a
    // reader could copy and not merely that a file exists.
    const QString text = pdfText(files.first());
    EXPECT_TRUE(text.contains(QStringLiteral("Łożysko kulkowe żółte"))) << text.toStdString();
    EXPECT_TRUE(text.contains(header(f, QStringLiteral("NR")).toString())) << text.toStdString();
    // A file is neither a printout nor a message.
    EXPECT_FALSE(flag(QStringLiteral("B_PRINTED"), f->DocumentId));
    EXPECT_FALSE(flag(QStringLiteral("B_EMAILED"), f->DocumentId));
}

TEST_F(PurchaseOrderPrinting, ACollectedMessageMarksTheOrderSentOnlyOnceItWent)
{
    TDokumentZMWForm* f = savedOrder();
    ASSERT_NE(f, nullptr) << recordedTexts().join('|').toStdString();
    QTemporaryDir sent, unsent;
    const int user = md->user(QStringLiteral("poczta%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000));
    // The first statement makes sure that the user has a mail settings row, and the update that
    // follows fills it whether it is new or was there before.
    kel::test::exec(*c, QStringLiteral("INSERT INTO SMTP (X_UZYTKOWNIK) SELECT CAST(:U AS integer) "
                                       "WHERE NOT EXISTS (SELECT 1 FROM SMTP WHERE X_UZYTKOWNIK = :U)"),
                    {user});
    kel::test::exec(*c, QStringLiteral("UPDATE SMTP SET SERVER = '127.0.0.1', PORT = 1, AUTHENTICATE = 0, EMAIL = 'biuro@firma.pl', "
                                       "SENTFOLDER = :S, UNSENTFOLDER = :N, METHOD = 0 WHERE X_UZYTKOWNIK = :U"),
                    {sent.path(), unsent.path(), user});
    // The mail settings are kept per user, so the user who has them must be the current one before
    // the message is sent.
    CurrentUserId = user;
    kel::reports::SetMailMessageDialog([](QWidget*, int, const QStringList&, TMailMessage& M) {
        M.To = QStringLiteral("dostawca@example.com");
        return true;
    });
    int sends = 0;
    bool delivered = false;
    // Takes the place of the real sending. It counts the attempts and reports a failure until
    // delivered is set. It refers to local variables of this test, and TearDown removes it after
    // them, so nothing may send mail in between.
    kel::reports::SetMailTransport([&](const TOutgoingMail&, QString& Error) {
        ++sends;
        if (!delivered)
            Error = QStringLiteral("serwer niedostępny");
        return delivered;
    });
    okOnPrintDialog();
    f->actSendEMail->trigger();
    ASSERT_TRUE(dialogSeen);
    EXPECT_EQ(sends, 1);
    // The attempt was made but did not succeed, so the order must not be marked as sent.
    EXPECT_FALSE(flag(QStringLiteral("B_EMAILED"), f->DocumentId)) << recordedTexts().join('|').toStdString();

    // Still true from the first round. Without the reset the check below would pass even if no
    // second dialog opened.
    dialogSeen = false;
    delivered = true;
    recorder().clear();
    okOnPrintDialog();
    f->actSendEMail->trigger();
    ASSERT_TRUE(dialogSeen) << recordedTexts().join('|').toStdString();
    // The count runs over both rounds: one failed attempt and one successful one.
    EXPECT_EQ(sends, 2);
    EXPECT_TRUE(flag(QStringLiteral("B_EMAILED"), f->DocumentId)) << recordedTexts().join('|').toStdString();
    EXPECT_FALSE(flag(QStringLiteral("B_PRINTED"), f->DocumentId));
}

TEST_F(PurchaseOrderPrinting, TheOrderWindowLooksTidy)
{
    int goods = 0;
    TDokumentZMWForm* f = orderWithLine(QStringLiteral("12"), goods);
    ASSERT_NE(f, nullptr);
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET NAZWA = 'Łożysko kulkowe żółte ąęśćźń' WHERE ID = :T"),
                    {goods});
    // Rates show by their names, as on the sales invoice: "zw" is no "0%".
    const int service = Goods(QStringLiteral("Transport"));
    // The rate must be on the goods before the line is added, because addLine copies it from there
    // into the line.
    kel::test::exec(*f->Connection(), QStringLiteral("UPDATE TOWAR SET X_VAT = :V WHERE ID = :T"),
                    {md->vatRate(QStringLiteral("0"), QStringLiteral("zw")), service});
    // A price above a thousand with one decimal shows both the grouping and the filling up to two
    // decimals.
    addLine(f, service, QStringLiteral("1"), QStringLiteral("1250.5"));
    f->RefreshLines();
    f->resize(960, 620);
    showActive(f);
    kel::test::processEvents(20);
    EXPECT_EQ(columnTexts(f->LinesModel(), QStringLiteral("VATNAZWA")), (QStringList{QStringLiteral("23%"), QStringLiteral("zw")}));
    // The thousands are separated by a no-break space (U+00A0). An ordinary space in the expected
    // text would not match.
    EXPECT_EQ(columnTexts(f->LinesModel(), QStringLiteral("CENANETTO")),
              (QStringList{QStringLiteral("2,00"), QStringLiteral("1\u00A0250,50")}));
    // As with the picker, only the making of the picture is checked. The two column checks above
    // are the part of the look that is tested by value.
    EXPECT_FALSE(kel::test::grabToPng(f, QStringLiteral("purchase_order_window")).isEmpty());
}

} // namespace
