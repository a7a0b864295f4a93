// The views of one customer opened from the customer card: open items,
// reliability, sales and purchases, demand and card, each test inside a
// transaction rolled back at its end.

#include "tests/masterdata/histories/HistoryFixture.h"
#include "tests/lists/receivables/OpenItemsFixture.h"

#include "masterdata/goods/TowarTabGrid.h"
#include "masterdata/histories/KlientAnkieta.h"
#include "masterdata/histories/KlientFinanse.h"
#include "masterdata/histories/KlientObroty.h"
#include "masterdata/histories/KlientZapotrzebowanie.h"
#include "reports/output/MirtReports.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportTemplate.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/print/MirtPrintDialog.h"
#include "ui/GridLook.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace kel::test;

namespace {

// The tests share one pattern: rows are written on main(), then the form is built for the customer
// and shown, and the grid is read by column name. Rows added after a form has loaded appear once
// it is refreshed, so data has to be in place before showFor.
class CustomerViews : public HistoryFixture {};

// ---- open items

TEST_F(CustomerViews, LatenessIsTheServersPaddedDayCountAndEmptyBeforeTheDueDate)
{
    // The last number given to receivable() is the due date in days from today: 1 is tomorrow, -12
    // is twelve days overdue.
    OpenItemsFixture f(main());
    const int c = f.customer(QStringLiteral("Spóźnialski"));
    f.receivable(c, 0, 0, QStringLiteral("Jutro"), QStringLiteral("10"), 1);
    f.receivable(c, 0, 0, QStringLiteral("Dziś"), QStringLiteral("20"), 0);
    f.receivable(c, 0, 0, QStringLiteral("Dawno"), QStringLiteral("30"), -12);

    TKlientNaleznosciForm form(nullptr, c);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Należności: Spóźnialski"));
    showFor(form);
    TReportGrid& g = *form.Grid;
    ASSERT_EQ(g.RowCount(), 3);
    // The most overdue first.
    const struct {
        const char* document;
        // Expected in SPOZNIENIE: the day count padded to seven characters, and nothing at all
        // while the item is not yet due.
        const char* shown;
        // Expected in SPOZNIENIEI: the same padded count without the exception, so an item due
        // tomorrow reads -1.
        const char* days;
    } expected[] = {{"Dawno", "     12 dni", "     12 dni"}, {"Dziś", "      0 dni", "      0 dni"},
                    {"Jutro", "", "     -1 dni"}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(g.Value(r, QStringLiteral("DOKUMENT")).toString(), QString::fromUtf8(expected[r].document));
        EXPECT_EQ(g.Value(r, QStringLiteral("SPOZNIENIE")).toString(), QString::fromUtf8(expected[r].shown)) << r;
        EXPECT_EQ(g.Value(r, QStringLiteral("SPOZNIENIEI")).toString(), QString::fromUtf8(expected[r].days)) << r;
    }
}

// An unsettled cash receipt is money owed back to the customer, so it appears among the
// receivables with its sign turned and lowers their total. The payables view is the same data seen
// from the other side.
TEST_F(CustomerViews, AnInvoiceAndAnUnsettledCashReceiptGiveARedNegativeRowAndTheirDifference)
{
    OpenItemsFixture f(main());
    const int c = f.customer(QStringLiteral("Odbiorca N"));
    // The id of the invoice goes into its receivable together with kind 3; the receipt and its
    // payable below are tied by kind 7 in the same way. Kind 0 with id 0, used in other tests,
    // stands for an item without a document.
    const int fs = f.invoice(c, QStringLiteral("7/2031"));
    f.receivable(c, 3, fs, QStringLiteral("FV 7/2031"), QStringLiteral("500"), -5);
    // The flag marks the receipt for settlement, which is what lets its payable cross over into
    // the receivables.
    const int kp = f.cashReceipt(c, true);
    f.payable(c, 7, kp, QStringLiteral("KP 1/2031"), QStringLiteral("300"), -3);
    // A receipt not marked for settlement and a purchase correction's
    // receivable stay out of the receivables.
    const int unmarked = f.cashReceipt(c, false);
    f.payable(c, 7, unmarked, QStringLiteral("KP 2/2031"), QStringLiteral("50"), -3);
    f.receivable(c, 6, 0, QStringLiteral("KFZ 3/2031"), QStringLiteral("40"), 2);

    TKlientNaleznosciForm form(nullptr, c);
    showFor(form);
    TReportGrid& g = *form.Grid;
    ASSERT_EQ(g.RowCount(), 2);
    // The order of the two rows is not what is being checked here, so the receipt is looked up by
    // its document and the invoice is the other row.
    int receiptRow = g.Value(0, QStringLiteral("DOKUMENT")).toString() == QLatin1String("KP 1/2031") ? 0 : 1;
    EXPECT_EQ(g.Value(receiptRow, QStringLiteral("KWOTA")).toString(), QStringLiteral("-300.00"));
    EXPECT_EQ(g.Value(receiptRow, QStringLiteral("NALEZNOSC")).toString(), QStringLiteral("-300.00"));
    EXPECT_EQ(g.Model->index(receiptRow, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    // An ordinary row supplies no colour at all and leaves the grid its default; an invalid
    // variant is expected, not black.
    EXPECT_FALSE(g.Model->index(1 - receiptRow, 0).data(Qt::ForegroundRole).isValid());
    // 500 less 300. The footer under the amount adds signed values, the one under the document
    // counts rows.
    EXPECT_EQ(g.FooterText(QStringLiteral("KWOTA")), QStringLiteral("200,00 zł"));
    EXPECT_EQ(g.FooterText(QStringLiteral("DOKUMENT")), QStringLiteral("2"));
    grabToPng(&form, QStringLiteral("KlientNaleznosciForm"));

    // The payables' mirror: the receipt on its own side, the correction's
    // receivable negated, the invoice not at all.
    TKlientZobowiazaniaForm payables(nullptr, c);
    EXPECT_EQ(payables.windowTitle(), QStringLiteral("Zobowiązania: Odbiorca N"));
    showFor(payables);
    TReportGrid& p = *payables.Grid;
    // Collected as document=amount and sorted, so the comparison does not depend on the order of
    // the grid.
    QStringList documents;
    for (int r = 0; r < p.RowCount(); ++r)
        documents << p.Value(r, QStringLiteral("DOKUMENT")).toString() + QLatin1Char('=') +
                         p.Value(r, QStringLiteral("ZOBOWIAZANIE")).toString();
    documents.sort();
    EXPECT_EQ(documents, (QStringList{QStringLiteral("KFZ 3/2031=-40.00"), QStringLiteral("KP 1/2031=300.00")}));
    // 300 for the receipt less 40 for the correction.
    EXPECT_EQ(p.FooterText(QStringLiteral("KWOTA")), QStringLiteral("260,00"));
}

// One command has to open three different windows: the receivable's settlement for a positive row,
// the payable's for a negative one, and the receipt picker for an item marked to be settled with
// an existing payment.
TEST_F(CustomerViews, SettlingAndOpeningGoByTheSignOfTheRow)
{
    OpenItemsFixture f(main());
    const int c = f.customer(QStringLiteral("Odbiorca R"));
    const int fs = f.invoice(c, QStringLiteral("8/2031"));
    const int invoiceItem = f.receivable(c, 3, fs, QStringLiteral("FV 8/2031"), QStringLiteral("100"), -9);
    const int kp = f.cashReceipt(c, true);
    const int receiptItem = f.payable(c, 7, kp, QStringLiteral("KP 4/2031"), QStringLiteral("30"), -2);
    // The last argument is a piece of SQL setting a further column of the receivable; this mark is
    // what sends the item to the picker instead of the settlement dialog.
    const int existing = f.receivable(c, 0, 0, QStringLiteral("Ręczna"), QStringLiteral("5"), 3,
                                      QStringLiteral("B_ROZLICZ_ISTNIEJACYM = true"));

    std::vector<std::pair<QString, int>> launched;
    // The settlement dialog of each side, closed without a choice.
    const auto record = [&launched](const TEditorInputs& In) {
        launched.push_back({In.Launcher, In.Id});
        return TWindow();
    };
    // The same function serves both sides; the launcher name in its inputs tells which one was
    // asked for.
    TScopedWindow receivableDialog(QStringLiteral("ShowEditRozliczFormNaleznosc"), TEditorFactory(record));
    TScopedWindow payableDialog(QStringLiteral("ShowEditRozliczFormZobowiazanie"), TEditorFactory(record));
    // Answers with a cancelled stub form, so the picker is seen to open but nothing is settled by
    // it.
    TScopedWindow picker(QStringLiteral("ShowSelectKPForm"), TEditorFactory([&launched](const TEditorInputs& In) {
                             launched.push_back({In.Launcher, In.Id});
                             return TWindow(new TStubForm(In.Owner, mrCancel));
                         }));

    TKlientNaleznosciForm form(nullptr, c);
    showFor(form);
    ASSERT_EQ(form.Grid->RowCount(), 3);
    // Ids of the two tables may meet: a row is its id and its sign.
    auto rowOf = [&](int Id, bool Negated) {
        // Compares id and sign together; the sign is read from the first character of the amount.
        // -1 means that no such row is shown.
        for (int r = 0; r < form.Grid->RowCount(); ++r)
            if (form.Grid->Value(r, QStringLiteral("ID")).toInt() == Id &&
                form.Grid->Value(r, QStringLiteral("KWOTA")).toString().startsWith(QLatin1Char('-')) == Negated)
                return r;
        return -1;
    };
    // Row numbers are looked up again before every step, so the test does not rely on the grid
    // keeping its order between commands.
    selectRow(form, rowOf(invoiceItem, false));
    form.actRozlicz->trigger();
    selectRow(form, rowOf(receiptItem, true));
    form.actRozlicz->trigger();
    selectRow(form, rowOf(existing, false));
    form.actRozlicz->trigger();
    const std::vector<std::pair<QString, int>> expected{{QStringLiteral("ShowEditRozliczFormNaleznosc"), invoiceItem},
                                                        {QStringLiteral("ShowEditRozliczFormZobowiazanie"), receiptItem},
                                                        {QStringLiteral("ShowSelectKPForm"), existing}};
    // Compared as a whole: a window opened twice, or one too many, fails as surely as a wrong one.
    EXPECT_EQ(launched, expected);

    RecordingOpener opener;
    selectRow(form, rowOf(invoiceItem, false));
    form.actOtworz->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    // Type 3 is how an invoice of the FS table is asked for, and the document id is that of the
    // invoice, not of the receivable in the selected row.
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_EQ(opener.requests[0].DocumentId, fs);
    EXPECT_TRUE(opener.requests[0].Modal);
}

// The export is checked at both ends: a customer without items must not even be asked for a
// folder, and one with an item must get exactly one file.
TEST_F(CustomerViews, TheStatementGoesToPdfThroughItsTemplateAndAnEmptyViewOffersNothing)
{
    kel::report::SetReportTemplatesFolder(QString());
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    int asked = 0;
    // Stands in for the folder dialog and counts how often it is asked. It refers to local
    // variables of this test, so it is taken back at the end.
    kel::reports::SetFolderBrowser([&](QWidget*, const QString&) {
        ++asked;
        return out.path();
    });
    OpenItemsFixture f(main());
    const int empty = f.customer(QStringLiteral("Bez długów"));
    {
        TKlientNaleznosciForm form(nullptr, empty);
        showFor(form);
        for (QAction* a : {form.actRozlicz, form.actOtworz, form.actPdf, form.actEmail, form.actDrukuj, form.actExport})
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        // Called directly because the disabled command cannot reach it; the method itself has to
        // stop on an empty view, before the folder is asked for.
        form.PrintStatement(OutputMode::Pdf, false);
        EXPECT_EQ(asked, 0);
    }
    const int c = f.customer(QStringLiteral("Dłużnik"));
    f.receivable(c, 0, 0, QStringLiteral("Ręczna 9"), QStringLiteral("12.50"), -1);
    TKlientNaleznosciForm form(nullptr, c);
    showFor(form);
    EXPECT_TRUE(form.actPdf->isEnabled());
    form.actPdf->trigger();
    EXPECT_EQ(asked, 1);
    // The messages shown so far serve as the failure text, since a failed export would most likely
    // have told its reason there.
    EXPECT_EQ(QDir(out.path()).entryList({QStringLiteral("*.pdf")}).size(), 1) << shownTexts().join(u'|').toStdString();
    kel::reports::SetFolderBrowser({});
}

// The dialog is opened twice on the same form: cancelling it must print nothing, choosing the
// preview must show the statement.
TEST_F(CustomerViews, DrukujAsksThePrintDialogWithTheStatementsTemplateAndPrintsInTheChosenWay)
{
    kel::report::SetReportTemplatesFolder(QString());
    QString previewed;
    // Catches the preview instead of opening it and keeps its title. It refers to a local variable
    // and must be removed before the test returns.
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest& r) { previewed = r.title; });
    OpenItemsFixture f(main());
    const int c = f.customer(QStringLiteral("Wierzyciel"));
    f.payable(c, 0, 0, QStringLiteral("Ręczne 1"), QStringLiteral("80"), 4);
    TKlientZobowiazaniaForm form(nullptr, c);
    showFor(form);
    ASSERT_TRUE(form.actDrukuj->isEnabled());

    QString offered;
    // Has to be set up before the command is triggered: the dialog is modal, so trigger() returns
    // only after it is closed, and this function is what closes it.
    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        // ASSERT leaves only this function, not the test; offered then stays empty and the
        // comparison below fails as well.
        ASSERT_TRUE(d);
        offered = d->ReportFileName();
        d->btnCancel->click();
    });
    form.actDrukuj->trigger();
    EXPECT_EQ(offered, QStringLiteral("Z.fr3"));
    // The cancelled dialog must not have reached the preview; the second pass relies on previewed
    // still being empty.
    EXPECT_TRUE(previewed.isEmpty());

    whenModal([&] {
        auto* d = qobject_cast<TMirtPrintDialogForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->btnPodgladWydruku->click();
    });
    form.actDrukuj->trigger();
    EXPECT_EQ(previewed, QStringLiteral("Zobowiązania"));
    kel::report::SetReportPreviewHook({});
}

// ---- payment reliability

TEST_F(CustomerViews, ReliabilityCountsEachLateReceivableOnceAndShowsWhatEachInvoiceAsks)
{
    OpenItemsFixture f(main());
    const int c = f.customer(QStringLiteral("Płatnik"));
    // Records a payment against a receivable, dated a number of days after its due date: 5 is five
    // days late, 0 is on time. The date is worked out on the server from the stored due date.
    auto settle = [&](int Item, int DaysAfterDue) {
        exec(QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, KWOTA, DATAROZLICZENIA) "
                            "SELECT ID, 1, TERMINPLATNOSCI + CAST(:D AS integer) FROM NALEZNOSC WHERE ID = :N"),
             {DaysAfterDue, Item});
    };
    // The amount is what is still open, so 0 together with a settlement is a receivable that has
    // been paid.
    const int lateOnce = f.receivable(c, 0, 0, QStringLiteral("a"), QStringLiteral("0"), -30);
    settle(lateOnce, 5);
    // Paid late in two parts. A join to the settlements gives two rows for it, but it may count as
    // late once.
    const int lateTwice = f.receivable(c, 0, 0, QStringLiteral("b"), QStringLiteral("0"), -40);
    settle(lateTwice, 1);
    settle(lateTwice, 2);
    f.receivable(c, 0, 0, QStringLiteral("c"), QStringLiteral("15"), -10);
    f.receivable(c, 0, 0, QStringLiteral("d"), QStringLiteral("25"), -3);
    // Long past its due date but paid on the day itself, so it is neither open nor late.
    const int onTime = f.receivable(c, 0, 0, QStringLiteral("e"), QStringLiteral("0"), -20);
    settle(onTime, 0);
    f.receivable(c, 0, 0, QStringLiteral("f"), QStringLiteral("35"), 5);

    // An advance invoice shows the advance it asks for, 123.45, which is kept in a column of its
    // own.
    const int advance = f.invoice(c, QStringLiteral("Z/1"), QStringLiteral("B_ZALICZKA = true, ZALICZKA = 123.45"));
    // Linked to the advance invoice above. Its gross value of 999 is there to be ignored, as the
    // invoice must show the 77 of its receivable.
    const int final_ = f.invoice(c, QStringLiteral("K/1"),
                                 QStringLiteral("X_FS_ZALICZKA = %1, WARTOSCBRUTTO = 999").arg(advance));
    // Neither advance nor final, so its own gross value of 50 is shown.
    const int plain = f.invoice(c, QStringLiteral("P/1"), QStringLiteral("WARTOSCBRUTTO = 50"));
    // The final invoice asks for what its receivable came to (not counted
    // above: it is dated later and not yet due).
    f.receivable(c, 3, final_, QStringLiteral("FV K/1"), QStringLiteral("77"), 30);

    TKlientWiarygodnoscForm form(nullptr, c);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Wiarygodność płatnicza: Płatnik"));
    showFor(form);
    // The items a to f and the receivable of the final invoice.
    EXPECT_EQ(form.lblWszystkie->text(), QStringLiteral("7"));
    // Still open are c, d and f with 15, 25 and 35, and the 77 of the final invoice.
    EXPECT_EQ(form.lblNierozliczone->text(), QStringLiteral("4"));
    EXPECT_EQ(form.lblSpoznione->text(), QStringLiteral("2"));
    // Late are a and b, paid after the due date, and c and d, open and past it. Counting
    // settlements instead of receivables would give 5.
    EXPECT_EQ(form.lblWszystkieSpoznione->text(), QStringLiteral("4"));
    grabToPng(&form, QStringLiteral("KlientWiarygodnoscForm"));

    // Keyed by invoice id, so the values can be checked without relying on the order of the rows.
    QMap<int, QString> values;
    for (int r = 0; r < form.Grid->RowCount(); ++r)
        values.insert(form.Grid->Value(r, QStringLiteral("ID")).toInt(),
                      form.Grid->Value(r, QStringLiteral("WARTOSC")).toString());
    EXPECT_EQ(values.value(advance), QStringLiteral("123.45"));
    EXPECT_EQ(values.value(final_), QStringLiteral("77.00"));
    EXPECT_EQ(values.value(plain), QStringLiteral("50.00"));

    // A refresh reads the summary again.
    f.receivable(c, 0, 0, QStringLiteral("g"), QStringLiteral("5"), -1);
    form.actOdswiez->trigger();
    // The new item g is open and one day overdue, so it raises both the total and the late count
    // by one.
    EXPECT_EQ(form.lblWszystkie->text(), QStringLiteral("8"));
    EXPECT_EQ(form.lblWszystkieSpoznione->text(), QStringLiteral("5"));

    RecordingOpener opener;
    selectRow(form, 0);
    form.actOtworz->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    // Whichever invoice comes first, the window must be asked for the id of the selected row.
    EXPECT_EQ(opener.requests[0].DocumentId, form.Grid->Value(0, QStringLiteral("ID")).toInt());
    EXPECT_TRUE(opener.requests[0].Modal);
    EXPECT_TRUE(opener.requests[0].OwnsConnection);
    EXPECT_EQ(form.PrintTitle(), QStringLiteral("Historia spłat kontrahenta:\r\nPłatnik"));
}

// ---- sales and purchases

TEST_F(CustomerViews, SalesListTheInvoiceLinesOfThePeriodAndAnEmptyMonthTurnsTheCommandsOff)
{
    const int c = md().customer({.shortName = QStringLiteral("Kupiec")});
    const int screws = md().goods({.name = QStringLiteral("Śruby"), .symbol = QStringLiteral("S")});
    const int anchors = md().goods({.name = QStringLiteral("Kotwy"), .symbol = QStringLiteral("K")});
    const int fs = md().invoice({.customer = c, .date = QStringLiteral("2031-03-10 10:00"), .number = QStringLiteral("5/2031")});
    md().invoiceLine(fs, {.goods = screws, .qty = QStringLiteral("2"), .netPrice = QStringLiteral("10.00")});
    md().invoiceLine(fs, {.goods = anchors, .qty = QStringLiteral("1.5"), .netPrice = QStringLiteral("4.00")});
    // Issued in the last second of the period and without lines. The end date has to cover its
    // whole day, and an invoice without lines still needs a row.
    const int bare = md().invoice({.customer = c, .date = QStringLiteral("2031-03-31 23:59:59"), .number = QStringLiteral("6/2031")});
    // Marked as issued but with no issue document linked to it; the B_WZ column below must still
    // read false.
    exec(QStringLiteral("UPDATE FS SET B_WYDANO = true WHERE ID = :F"), {bare});
    // Issued at the first moment after the period, so it must not appear.
    const int april = md().invoice({.customer = c, .date = QStringLiteral("2031-04-01 00:00")});
    md().invoiceLine(april, {.goods = screws, .qty = QStringLiteral("9"), .netPrice = QStringLiteral("1.00")});
    // Issued in two parts: each line is still one row.
    const int mag = md().warehouse(QStringLiteral("Sprzedaż"));
    // Two issue documents for the same invoice. Joined plainly they would turn its two lines into
    // four rows.
    for (const char* nr : {"W/1", "W/2"})
        exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"),
             {md().issue({.warehouse = mag, .number = QString::fromLatin1(nr), .customer = c}), fs});

    TKlientSprzedazForm form(nullptr, c);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Sprzedaż: Kupiec"));
    showFor(form, QDate(2031, 3, 1), QDate(2031, 3, 31));
    TReportGrid& g = *form.Grid;
    // Two lines of the March invoice and one row for the invoice without lines; the April one is
    // outside the period.
    ASSERT_EQ(g.RowCount(), 3);
    // By goods name; the invoice without lines last.
    EXPECT_EQ(g.Value(0, QStringLiteral("TOWAR")).toString(), QStringLiteral("Kotwy"));
    // 1.5 pieces at 4.00.
    EXPECT_EQ(g.Value(0, QStringLiteral("WARTOSCNETTO")).toString(), QStringLiteral("6.00"));
    EXPECT_EQ(g.Value(1, QStringLiteral("TOWAR")).toString(), QStringLiteral("Śruby"));
    EXPECT_EQ(g.Value(1, QStringLiteral("CENA")).toString(), QStringLiteral("10.00"));
    EXPECT_TRUE(g.Value(1, QStringLiteral("B_WZ")).toBool());
    // The row of an invoice without lines has no goods, but it keeps the invoice id, so it can
    // still be opened.
    EXPECT_TRUE(g.Value(2, QStringLiteral("TOWAR")).isNull());
    EXPECT_EQ(g.Value(2, QStringLiteral("FID")).toInt(), bare);
    EXPECT_FALSE(g.Value(2, QStringLiteral("B_WZ")).toBool());
    // Only the end is compared, as the list puts something before the stored number.
    EXPECT_TRUE(g.Value(2, QStringLiteral("NUMER")).toString().endsWith(QLatin1String(" 6/2031")));
    EXPECT_EQ(form.lblOkres->text(), QStringLiteral("za okres od 2031-03-01 do 2031-03-31"));
    grabToPng(&form, QStringLiteral("KlientSprzedazForm"));
    // The list's title names the customer's purchases, as it always has.
    EXPECT_EQ(form.PrintTitle(), QStringLiteral("Historia zakupów kontrahenta:\r\nKupiec"));
    EXPECT_EQ(form.actDrukuj->text(), QStringLiteral("Drukuj listę"));

    RecordingOpener opener;
    selectRow(form, 1);
    form.actOtworz->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_EQ(opener.requests[0].DocumentId, fs);
    EXPECT_TRUE(opener.requests[0].Modal);

    // Changes the period of the open form to a month without invoices, which has to empty the grid
    // and switch off the commands that need a row.
    choose(form, QDate(2031, 5, 1), QDate(2031, 5, 31));
    EXPECT_EQ(g.RowCount(), 0);
    for (QAction* a : {form.actOtworz, form.actDrukuj, form.actExport})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    form.actOtworz->trigger();
    // Still the one request from before: triggering the disabled command opens nothing.
    EXPECT_EQ(opener.requests.size(), 1u);
}

// Purchase values are worked out from the lines with the discount of the invoice head, rounded
// line by line. The figures are chosen so that rounding the sum instead gives a different result.
TEST_F(CustomerViews, PurchasesAreValuedLineByLineWithTheInvoiceDiscountAndMarkedUntilReceived)
{
    const int s = md().customer({.shortName = QStringLiteral("Hurtownia"), .supplier = true});
    const int vat23 = md().vatRate(QStringLiteral("23"));
    const int tenPercent = md().discount(QStringLiteral("10"));
    // The discount belongs to the invoice head and so applies to every line. The supplier's own
    // number is made from ours with ORG- in front.
    auto purchase = [&](const QString& Date, const QString& Nr) {
        return insertId(main(), QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, X_FIRMA, X_RABAT) "
                                               "VALUES (CAST(:D AS timestamp), :N, :O, :S, :R)"),
                        {Date, Nr, QStringLiteral("ORG-") + Nr, s, tenPercent});
    };
    // The rate is stored twice, as a link to the VAT table and as the fraction 0.23.
    auto line = [&](int Fz, const QString& Qty, const QString& Price) {
        exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, ILOSC, CENANETTO, X_VAT, VAT, LP) "
                            "VALUES (:F, CAST(:Q AS numeric), CAST(:P AS numeric), :V, 0.23, 1)"),
             {Fz, Qty, Price, vat23});
    };
    const int received = purchase(QStringLiteral("2031-03-02 09:00"), QStringLiteral("1/2031"));
    // 3 x 1.05 less 10 % is 2.835 and rounds up; VAT per line 0.65 + 0.10
    // (0.76 on the sum).
    line(received, QStringLiteral("3"), QStringLiteral("1.05"));
    line(received, QStringLiteral("1"), QStringLiteral("0.50"));
    const int pz = md().receipt({.warehouse = md().warehouse(QStringLiteral("Zakupy")), .supplier = s});
    // This link to a goods receipt is what makes the purchase count as received.
    exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (:P, :F)"), {pz, received});
    const int waiting = purchase(QStringLiteral("2031-03-20 09:00"), QStringLiteral("2/2031"));
    line(waiting, QStringLiteral("2"), QStringLiteral("10"));
    purchase(QStringLiteral("2031-03-21 09:00"), QStringLiteral("3/2031"));  // no lines

    TKlientZakupyForm form(nullptr, s);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zakupy: Hurtownia"));
    showFor(form, QDate(2031, 3, 1), QDate(2031, 3, 31));
    TReportGrid& g = *form.Grid;
    // The purchase without lines is left out, unlike in the sales list, where such an invoice
    // keeps a row.
    ASSERT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Value(0, QStringLiteral("ID")).toInt(), received);
    // The lines come to 2.84 and 0.45 after the discount.
    EXPECT_EQ(g.Value(0, QStringLiteral("WARTOSCNETTO")).toString(), QStringLiteral("3.29"));
    // 3.29 net and 0.75 VAT. With VAT taken on the sum it would be 4.05.
    EXPECT_EQ(g.Value(0, QStringLiteral("WARTOSCBRUTTORABAT")).toString(), QStringLiteral("4.04"));
    // The mark works the other way round from what its name suggests: it is set while the goods
    // have not been received and cleared once a receipt is linked.
    EXPECT_FALSE(g.Value(0, QStringLiteral("B_PZ")).toBool());
    EXPECT_EQ(g.Value(0, QStringLiteral("NRORG")).toString(), QStringLiteral("ORG-1/2031"));
    // 2 at 10 less 10 % is 18.00, and 23 % of it is 4.14.
    EXPECT_EQ(g.Value(1, QStringLiteral("WARTOSCBRUTTORABAT")).toString(), QStringLiteral("22.14"));
    EXPECT_TRUE(g.Value(1, QStringLiteral("B_PZ")).toBool());
    EXPECT_EQ(form.PrintTitle(), QStringLiteral("Historia zakupów od kontrahenta:\r\nHurtownia"));
    EXPECT_EQ(form.actOtworz->text(), QStringLiteral("Otwórzdokument zakupu"));

    RecordingOpener opener;
    selectRow(form, 1);
    form.actOtworz->trigger();
    ASSERT_EQ(opener.requests.size(), 1u);
    // Purchases are asked for as type 4 and, unlike the sales invoices, in a window that is not
    // modal.
    EXPECT_EQ(opener.requests[0].WindowType, 4);
    EXPECT_EQ(opener.requests[0].DocumentId, waiting);
    EXPECT_FALSE(opener.requests[0].Modal);
}

// ---- demand

TEST_F(CustomerViews, ANewDemandRowStartsAtZeroFor30DaysAndEachTypedCellIsWrittenAtOnce)
{
    const int c = md().customer({.shortName = QStringLiteral("Stały klient")});
    const int item = md().goods({.name = QStringLiteral("Papier"), .symbol = QStringLiteral("P")});
    // Stands in for the goods picker: it closes with OK at once and hands back the id of the item,
    // which is all that adding a row takes from it here.
    TScopedWindow picker(QStringLiteral("ShowSelectTowarForm"), TListWindowFactory([item](const TListWindowInputs& In) {
                             return TWindow(new TStubForm(In.Owner, mrOk),
                                            [item] { return QVariantMap{{QStringLiteral("ID"), item}}; });
                         }));
    TKlientZapotrzebowanieForm form(nullptr, c);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zapotrzebowanie: Stały klient"));
    showFor(form);
    EXPECT_TRUE(form.actDodaj->isEnabled());
    // There is no row to remove yet; the command must come on with the first row and go off again
    // with the last.
    EXPECT_FALSE(form.actUsun->isEnabled());

    form.actDodaj->trigger();
    processEvents();
    // Reads the cell from the table and not from the grid, so it proves that the value was
    // written. The cast to text keeps the scale, 0.000 for a new quantity, and a missing row gives
    // NULL. The column name goes in by arg() because it cannot be a bound parameter.
    auto stored = [&](const char* Column) {
        return value(QStringLiteral("SELECT %1::text FROM ZAPOTRZEBOWANIE WHERE X_FIRMA = :F").arg(QLatin1String(Column)),
                     {c});
    };
    EXPECT_EQ(stored("ILOSC").toString(), QStringLiteral("0.000"));
    EXPECT_EQ(stored("DNI").toString(), QStringLiteral("30"));
    TTabGrid& g = *form.grdZapotrzebowanie;
    ASSERT_EQ(g.Model()->rowCount(), 1);
    EXPECT_EQ(g.Model()->Value(0, QStringLiteral("TOWAR")).toString(), QStringLiteral("Papier"));
    EXPECT_TRUE(form.actUsun->isEnabled());

    // The cells as the user types them.
    auto type = [&](int Column, const QString& Text) {
        // Takes the same way into the model as the cell editor does when it hands over its text.
        g.Model()->setData(g.Model()->index(0, Column), Text, Qt::EditRole);
        processEvents();
    };
    // Column 3 is the quantity and column 4 the number of days. The quantity is typed with a
    // decimal comma and must be stored as 2.500.
    type(3, QStringLiteral("2,5"));
    type(4, QStringLiteral("14"));
    EXPECT_EQ(stored("ILOSC").toString(), QStringLiteral("2.500"));
    EXPECT_EQ(stored("DNI").toString(), QStringLiteral("14"));
    // The stored point is shown as a comma again, with all three decimals.
    EXPECT_EQ(g.Model()->CellText(0, 3), QStringLiteral("2,500"));
    grabToPng(&form, QStringLiteral("KlientZapotrzebowanieForm"));
    // Text that is no number and a negative number get the same single message. The stored 2.500
    // is checked further down, after the bad day count too.
    for (const char* bad : {"dużo", "-1"}) {
        recorder().clear();
        type(3, QString::fromUtf8(bad));
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Wprowadź prawidłową ilość.")}) << bad;
    }
    recorder().clear();
    type(4, QStringLiteral("tydzień"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("Wprowadź prawidłową liczbę dni.")});
    EXPECT_EQ(stored("ILOSC").toString(), QStringLiteral("2.500"));
    EXPECT_EQ(stored("DNI").toString(), QStringLiteral("14"));

    // A number still being typed when the window closes is written.
    {
        TKlientZapotrzebowanieForm closing(nullptr, c);
        showFor(closing);
        closing.grdZapotrzebowanie->setCurrentIndex(closing.grdZapotrzebowanie->Model()->index(0, 4));
        // Opens the editor of the days cell and leaves it open, as if the user were still typing.
        closing.grdZapotrzebowanie->edit(closing.grdZapotrzebowanie->Model()->index(0, 4));
        processEvents();
        // An item view keeps its open editor as a child of its viewport.
        QLineEdit* days = closing.grdZapotrzebowanie->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(days, nullptr);
        days->setText(QStringLiteral("21"));
        // Closes the form without leaving the cell first. The text in the editor has to be written
        // here although the form closes with cancel.
        closing.done(mrCancel);
    }
    EXPECT_EQ(stored("DNI").toString(), QStringLiteral("21"));
    // The other form wrote the 21, so this one still has to load it.
    form.actOdswiez->trigger();

    // Removed without a question.
    recorder().clear();
    form.actUsun->trigger();
    // No question and no message may have come up while the row was removed.
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_TRUE(stored("ILOSC").isNull());
    EXPECT_EQ(g.Model()->rowCount(), 0);
    EXPECT_FALSE(form.actUsun->isEnabled());
}

// Opened from a customer card, the demand and the card elements write on
// the card's transaction: another workstation sees nothing until the card
// is saved, and a cancelled card leaves nothing behind.
TEST_F(CustomerViews, DemandRowsAndCardElementsOfACardGoWithItsTransaction)
{
    const int c = md().customer({.shortName = QStringLiteral("Anulowana karta")});
    const int item = md().goods({.name = QStringLiteral("Teczka"), .symbol = QStringLiteral("TK")});
    // The element as the dictionary keeps it, seen by every workstation.
    auto committed = kel::test::openCompany();
    const int element =
        insertId(*committed, QStringLiteral("INSERT INTO KARTAWPIS (NAZWA, OPIS, KOLOR) VALUES ('Nowy', '', 0)"), {});
    TScopedWindow picker(QStringLiteral("ShowSelectTowarForm"), TListWindowFactory([item](const TListWindowInputs& In) {
                             return TWindow(new TStubForm(In.Owner, mrOk),
                                            [item] { return QVariantMap{{QStringLiteral("ID"), item}}; });
                         }));
    // Counts demand rows and linked elements as seen by the test's own connection, which plays the
    // other workstation; 0/0 means it sees nothing.
    auto rows = [&] {
        return value(QStringLiteral("SELECT (SELECT COUNT(*) FROM ZAPOTRZEBOWANIE WHERE X_FIRMA = :F) || '/' || "
                                    "(SELECT COUNT(*) FROM KARTA WHERE X_FIRMA = :F)"),
                     {c})
            .toString();
    };
    // The cancelled card comes first, because it must leave nothing behind and the saved one can
    // then start from an empty customer. The other way round the rows of the saved card would
    // spoil the second pass.
    for (const bool save : {false, true}) {
        // Declared outside the two blocks below, so that both forms are gone before the
        // transaction is ended and before the connection they borrow is destroyed.
        std::unique_ptr<kel::db::Connection> card(OpenTransactionConnection(nullptr, true));
        {
            TKlientZapotrzebowanieForm demand(nullptr, c, card.get());
            showFor(demand);
            demand.actDodaj->trigger();
            processEvents();
            ASSERT_EQ(demand.grdZapotrzebowanie->Model()->rowCount(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
            // Column 3 is the quantity; written without a decimal part it comes back as 4.000
            // below.
            demand.grdZapotrzebowanie->Model()->setData(demand.grdZapotrzebowanie->Model()->index(0, 3), QStringLiteral("4"),
                                                         Qt::EditRole);
            processEvents();
            demand.done(mrCancel);
        }
        {
            TKlientAnkietaForm survey(nullptr, c, card.get());
            showFor(survey);
            TTabGrid& g = *survey.grdKarta;
            // Looks for the row by its id, since the dictionary may hold other elements as well.
            for (int r = 0; r < g.Model()->rowCount(); ++r)
                if (g.Model()->RowId(r) == element)
                    g.Model()->setData(g.Model()->index(r, 1), Qt::Checked, Qt::CheckStateRole);
            processEvents();
            survey.done(mrCancel);
        }
        // On the card's own connection both changes have to be there already. This shows that the
        // 0/0 below comes from the open transaction and not from a lost write.
        EXPECT_EQ(kel::test::value(*card, QStringLiteral("SELECT (SELECT ILOSC::text FROM ZAPOTRZEBOWANIE WHERE X_FIRMA = :F) "
                                                        "|| '/' || (SELECT COUNT(*) FROM KARTA WHERE X_FIRMA = :F)"),
                                   {c})
                      .toString(),
                  QStringLiteral("4.000/1"));
        EXPECT_EQ(rows(), QStringLiteral("0/0")) << "seen by another workstation before the card is saved";
        if (save)
            ASSERT_TRUE(CommitTransaction(*card));
        else
            RollbackTransaction(*card);
        EXPECT_EQ(rows(), save ? QStringLiteral("1/1") : QStringLiteral("0/0")) << (save ? "saved" : "cancelled");
    }
    // The saved card was really committed, so its rows have to be removed by hand. The link goes
    // before the element it points to.
    kel::test::exec(*committed, QStringLiteral("DELETE FROM ZAPOTRZEBOWANIE WHERE X_FIRMA = :F"), {c});
    kel::test::exec(*committed, QStringLiteral("DELETE FROM KARTA WHERE X_FIRMA = :F"), {c});
    kel::test::exec(*committed, QStringLiteral("DELETE FROM KARTAWPIS WHERE ID = :ID"), {element});
}

// ---- card

TEST_F(CustomerViews, TickingACardElementLinksItAndTheListNarrowsToTheTickedOnes)
{
    const int c = md().customer({.shortName = QStringLiteral("Ankietowany")});
    // The links go first, as they refer to the elements. Both tables are emptied so that row
    // numbers below are exact.
    exec(QStringLiteral("DELETE FROM KARTA"));
    exec(QStringLiteral("DELETE FROM KARTAWPIS"));
    auto element = [&](const QString& Name, int Colour) {
        return insertId(main(), QStringLiteral("INSERT INTO KARTAWPIS (NAZWA, OPIS, KOLOR) VALUES (:N, 'opis', :K)"),
                        {Name, Colour});
    };
    // Colours are numbers with red in the lowest byte, so 0x0000FF is red and 0xFF0000 blue. Red
    // is the smaller number and comes first, which is why this element, created first and named B,
    // ends up last.
    const int blueB = element(QStringLiteral("B: płaci w terminie"), 0xFF0000);
    const int redZ = element(QStringLiteral("Z: stały klient"), 0x0000FF);
    const int redA = element(QStringLiteral("A: duże zamówienia"), 0x0000FF);

    TKlientAnkietaForm form(nullptr, c);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Karta klienta: Ankietowany"));
    showFor(form);
    TTabGrid& g = *form.grdKarta;
    ASSERT_EQ(g.Model()->rowCount(), 3);
    // By colour, then name.
    EXPECT_EQ(g.Model()->RowId(0), redA);
    EXPECT_EQ(g.Model()->RowId(1), redZ);
    EXPECT_EQ(g.Model()->RowId(2), blueB);
    EXPECT_EQ(g.Model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));

    // Does what a click on the check box does. It sends Checked every time, and the second call
    // for the same row takes the link away again, so the model switches the state instead of
    // storing the value it is given.
    auto tick = [&](int Row) {
        g.Model()->setData(g.Model()->index(Row, 1), Qt::Checked, Qt::CheckStateRole);
        processEvents();
    };
    auto linked = [&] {
        return value(QStringLiteral("SELECT string_agg(X_KARTAWPIS::text, ',' ORDER BY X_KARTAWPIS) FROM KARTA "
                                    "WHERE X_FIRMA = :F"),
                     {c})
            .toString();
    };
    tick(1);
    tick(2);
    // The ids are joined in ascending order, so the expected text has to put the smaller one
    // first, whichever element that is.
    EXPECT_EQ(linked(), QStringLiteral("%1,%2").arg(std::min(redZ, blueB)).arg(std::max(redZ, blueB)));
    EXPECT_EQ(g.Model()->index(1, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    tick(2);
    EXPECT_EQ(linked(), QString::number(redZ));
    grabToPng(&form, QStringLiteral("KlientAnkietaForm"));

    // With one element still linked, the filter must leave that row alone, and switching it off
    // must bring all three back.
    form.chkTylkoZaznaczone->setChecked(true);
    processEvents();
    ASSERT_EQ(g.Model()->rowCount(), 1);
    EXPECT_EQ(g.Model()->RowId(0), redZ);
    form.chkTylkoZaznaczone->setChecked(false);
    EXPECT_EQ(g.Model()->rowCount(), 3);
    EXPECT_EQ(form.PrintTitle(), QStringLiteral("Karta kontrahenta:\r\nAnkietowany"));
}

TEST_F(CustomerViews, CardElementsAreAddedChangedAndDeletedThroughTheirEditor)
{
    // Starts from an empty dictionary, so the row counts below are exact.
    exec(QStringLiteral("DELETE FROM KARTAWPIS"));
    QVariantMap answer;
    QVariantMap seen;
    TScopedWindow editor(QStringLiteral("ShowEditKartaWpisForm"), TRowDialogFactory([&](const TRowDialogInputs& In) {
                             // Keeps what the editor was opened with, to show that a change starts
                             // from the stored values.
                             seen = In.Values;
                             return TWindow(new TStubForm(In.Owner, mrOk), [&answer] { return answer; });
                         }));
    TListKartaWpisForm list(nullptr);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("Elementy karty kontrahenta"));
    list.show();
    processEvents();
    EXPECT_EQ(list.actDodaj->text(), QStringLiteral("Nowy element"));

    answer = {{QStringLiteral("NAZWA"), QStringLiteral("Zniżka")}, {QStringLiteral("OPIS"), QStringLiteral("stała")},
              {QStringLiteral("KOLOR"), 0x00FF00}};
    list.AddRecord();
    ASSERT_EQ(list.QList->rowCount(), 1);
    // The list stands on the row it has just added; the change below works on this current row.
    const int id = list.CurrentId();
    grabToPng(&list, QStringLiteral("ListKartaWpisForm"));
    // 65280 is 0x00FF00, so the colour is stored as a plain decimal number.
    EXPECT_EQ(value(QStringLiteral("SELECT NAZWA || '/' || OPIS || '/' || KOLOR FROM KARTAWPIS WHERE ID = :I"), {id})
                  .toString(),
              QStringLiteral("Zniżka/stała/65280"));

    answer = {{QStringLiteral("NAZWA"), QStringLiteral("Rabat")}, {QStringLiteral("OPIS"), QStringLiteral("5 %")},
              {QStringLiteral("KOLOR"), 0xFF}};
    list.EditRecord();
    // The old name, although answer already holds the new one: the editor gets the record as it
    // was stored.
    EXPECT_EQ(seen.value(QStringLiteral("NAZWA")).toString(), QStringLiteral("Zniżka"));
    EXPECT_EQ(seen.value(QStringLiteral("KOLOR")).toInt(), 0x00FF00);
    EXPECT_EQ(value(QStringLiteral("SELECT NAZWA || '/' || KOLOR FROM KARTAWPIS WHERE ID = :I"), {id}).toString(),
              QStringLiteral("Rabat/255"));

    // The filter by a part of the name, in any case.
    list.edtZnajdz->setText(QStringLiteral("aba"));
    // The letters aba stand inside Rabat, so the match may begin anywhere in the name.
    list.SetFilterParams(list.edtZnajdz->text());
    list.RefreshList();
    EXPECT_EQ(list.QList->rowCount(), 1);
    list.SetFilterParams(QStringLiteral("zz"));
    list.RefreshList();
    EXPECT_EQ(list.QList->rowCount(), 0);
    list.SetFilterParams(QString());
    list.RefreshList();
    // The filter that matched nothing emptied the list, so the record has to be made current again
    // before it can be deleted.
    ASSERT_TRUE(LocateRecord(list.GridListaViewTable, QStringLiteral("id"), id));

    recorder().clear();
    EXPECT_TRUE(list.actUsun->isEnabled());
    list.actUsun->trigger();
    // The element is deleted without a question, as the demand row was in its own view.
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM KARTAWPIS")).toInt(), 0);
}

TEST_F(CustomerViews, TheElementEditorHandsBackItsThreeValues)
{
    TEditKartaWpisForm editor;
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Element karty kontrahenta"));
    editor.SetValues({{QStringLiteral("NAZWA"), QStringLiteral("Ćwiczenie")},
                      {QStringLiteral("OPIS"), QStringLiteral("źdźbło")},
                      {QStringLiteral("KOLOR"), 0x0000FF}});
    // The stored number is shown by the name of the colour: 0x0000FF is red because the red part
    // is the lowest byte.
    EXPECT_EQ(editor.cbKolor->currentText(), QStringLiteral("red"));
    editor.show();
    processEvents();
    grabToPng(&editor, QStringLiteral("EditKartaWpisForm"));
    // A number no named colour has is kept as it is.
    editor.SetValues({{QStringLiteral("KOLOR"), 0x123456}});
    const QVariantMap v = editor.Values();
    // The combo box has no entry for this number, so reading the value back from its text would
    // lose it.
    EXPECT_EQ(v.value(QStringLiteral("KOLOR")).toInt(), 0x123456);
    // The second SetValues gave no name, and the one from the first call must not remain.
    EXPECT_EQ(v.value(QStringLiteral("NAZWA")).toString(), QString());
}

TEST_F(CustomerViews, TheCustomerCardsLaunchersOpenTheViews)
{
    // Checks that a window is registered under each name, without opening it. The names are plain
    // text, so a view missing from the registry would otherwise show up only when its command is
    // used.
    for (const char* name : {"ShowKlientNaleznosciForm", "ShowKlientZobowiazaniaForm", "ShowKlientSprzedazForm",
                             "ShowKlientZakupyForm", "ShowKlientWiarygodnoscForm", "ShowKlientZapotrzebowanieForm",
                             "ShowKlientAnkietaForm", "ShowListKartaWpisForm", "ShowEditKartaWpisForm"})
        EXPECT_TRUE(WindowRegistered(QString::fromLatin1(name))) << name;
}

} // namespace
