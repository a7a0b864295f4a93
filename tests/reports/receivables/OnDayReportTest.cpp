// The receivables and payables reports on a day against items and
// settlements of the test's own, each test inside a transaction rolled back
// at its end: the open amount on the day, the item entered in the day's
// afternoon, the delay bounds and the printout's caption, the forecast, a
// payment waiting to be assigned, the summary per currency, the supplier's
// date of a purchase invoice, what a row opens and the audit entries.

#include "tests/reports/receivables/OnDayFixture.h"
#include "tests/support/RecordingOpener.h"

#include "reports/receivables/ReceivablesReportQueries.h"
#include "ui/DocumentGrid.h"
#include "ui/launchers/WindowRegistry.h"

#include <QLabel>
#include <QTableView>

using namespace kel::test;
using namespace kel::receivablesreport;

namespace {

// Checks the receivables and payables windows by writing items, settlements and receipts into the
// tables, running the report through its dialog and reading back the grid, the sum label, the
// titles and the audit entry. run queues the dialog's answer and then shows the window or, once it
// is visible, repeats the report, so one window can serve several runs. The data must be in place
// before the run that should see them. A grid can also hold items of the opposite table, so a row
// is looked up by its id together with a side.
class OnDayReport : public OnDayFixture {};

// A settlement counts from its own date on, and an item from the day it was entered. FV 1 of 1000
// is thus open in full on the 9th, shows 400 from the 10th and is gone on the 20th, when nothing
// of it is left.
TEST_F(OnDayReport, AnItemIsOpenOnTheDayByTheSettlementsDatedUpToIt)
{
    const int alfa = customer(QStringLiteral("Alfa na dzień"));
    // 1000, paid 600 on 10 March and 400 on 20 March.
    const int fv = receivable(alfa, QStringLiteral("FV 1/2031"), QStringLiteral("1000"), QStringLiteral("2031-03-01 10:00"),
                              QStringLiteral("2031-03-08"));
    settle("NALEZNOSC", fv, QStringLiteral("600"), QStringLiteral("2031-03-10"));
    settle("NALEZNOSC", fv, QStringLiteral("400"), QStringLiteral("2031-03-20"));
    // Entered in the afternoon of 15 March.
    receivable(alfa, QStringLiteral("FV 2/2031"), QStringLiteral("70"), QStringLiteral("2031-03-15 14:00"),
               QStringLiteral("2031-03-29"));

    struct Case {
        QDate day;
        QStringList rows;
        const char* label;
    };
    // The label has a decimal comma where the grid has a point, and the amount is padded to nine
    // characters: two spaces before 1000,00, three before 400,00 and four before 70,00.
    const Case cases[] = {
        {QDate(2031, 3, 9), {QStringLiteral("FV 1/2031=1000.00")}, "razem:  1000,00 PLN"},
        {QDate(2031, 3, 10), {QStringLiteral("FV 1/2031=400.00")}, "razem:   400,00 PLN"},
        {QDate(2031, 3, 14), {QStringLiteral("FV 1/2031=400.00")}, "razem:   400,00 PLN"},
        {QDate(2031, 3, 15), {QStringLiteral("FV 1/2031=400.00"), QStringLiteral("FV 2/2031=70.00")}, "razem:   470,00 PLN"},
        {QDate(2031, 3, 20), {QStringLiteral("FV 2/2031=70.00")}, "razem:    70,00 PLN"},
    };
    // One window takes the cases in turn, so a row or a sum left over from the previous day would
    // show.
    TRaportNaleznosciForm report(nullptr, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.day.toString(Qt::ISODate).toStdString());
        run(report, {.day = k.day});
        EXPECT_EQ(report.Day, k.day);
        // On the 15th the list includes the item entered at 14:00, as the day counts up to its
        // end.
        EXPECT_EQ(rows(report), k.rows);
        EXPECT_EQ(report.LabelSuma->text(), QString::fromUtf8(k.label));
    }
    // On 15 March the first invoice is a week late, the second not due.
    run(report, {.day = QDate(2031, 3, 15)});
    // Due on 8 March, hence seven days late. The delay has a text column and a numeric one; before
    // the due date the text is empty and the number negative, so 29 March gives -14.
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("spoznienie")).toString(), QStringLiteral("7 dni"));
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("spoznieniei")).toInt(), 7);
    EXPECT_EQ(report.gridRaport->Value(1, QStringLiteral("spoznienie")).toString(), QString());
    EXPECT_EQ(report.gridRaport->Value(1, QStringLiteral("spoznieniei")).toInt(), -14);
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("nazwazwyczajowa")).toString(), QStringLiteral("Alfa na dzień"));
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("firma_adres")).toString(), QStringLiteral("Długa 1, Gdańsk"));
    // The entry is that of the latest run and carries its day, 15 March, although the loop ended
    // on the 20th.
    EXPECT_EQ(lastAudit(), QStringLiteral("Należności kontrahentów na dzień - ZESTAWIENIA [2031-03-15]"));
}

// A bound of 0 leaves its side open, and a minimum of 30 keeps the item exactly 30 days late. The
// caption has one wording for a minimum, one for a maximum and one for both, and adds nothing when
// both are 0.
TEST_F(OnDayReport, TheDelayBoundsNarrowTheItemsAndNameThemInThePrintout)
{
    const int alfa = customer(QStringLiteral("Alfa spóźnienia"));
    const QDate day(2031, 6, 30);
    // The items differ in their name and due date: 20 June, 31 May, 16 May and 21 April. They are
    // entered from the least late to the most, while the expected lists run the other way, so the
    // order must come from the report.
    for (int late : {10, 30, 45, 70})
        receivable(alfa, QStringLiteral("FV %1").arg(late), QStringLiteral("10"), QStringLiteral("2031-01-02"),
                   day.addDays(-late).toString(Qt::ISODate));
    struct Case {
        int min;
        int max;
        QStringList documents;
        const char* caption;
    };
    const Case cases[] = {
        {0, 0, {QStringLiteral("FV 70"), QStringLiteral("FV 45"), QStringLiteral("FV 30"), QStringLiteral("FV 10")},
         "Stan na dzień 2031-06-30"},
        {30, 0, {QStringLiteral("FV 70"), QStringLiteral("FV 45"), QStringLiteral("FV 30")},
         "Stan na dzień 2031-06-30, spóźnione więcej niż 30 dni"},
        {30, 60, {QStringLiteral("FV 45"), QStringLiteral("FV 30")},
         "Stan na dzień 2031-06-30, spóźnione pomiędzy 30 a 60 dni"},
        {0, 40, {QStringLiteral("FV 30"), QStringLiteral("FV 10")}, "Stan na dzień 2031-06-30, spóźnione mniej niż 40 dni"},
    };
    TRaportNaleznosciForm report(nullptr, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.min << "-" << k.max);
        run(report, {.day = day, .min = k.min, .max = k.max});
        // The names are enough here, as the amounts are the same.
        QStringList documents;
        for (int r = 0; r < report.gridRaport->RowCount(); ++r)
            documents << report.gridRaport->Value(r, QStringLiteral("dokument")).toString();
        EXPECT_EQ(documents, k.documents);
        EXPECT_EQ(report.PrintCaption(), QString::fromUtf8(k.caption));
        // The print title puts the kind's name on a line of its own above the caption.
        EXPECT_EQ(report.PrintTitle(), QStringLiteral("Należności\r\n") + QString::fromUtf8(k.caption));
    }
    // The payables' caption is built the same way.
    EXPECT_EQ(PrintCaption({.Day = day, .Kind = rkZobowiazania, .MinDelay = 5, .Filter = QStringLiteral("Alfa")}),
              QStringLiteral("Stan na dzień 2031-06-30, filtr: Alfa, spóźnione więcej niż 5 dni"));
    // The same minimum of 5 as in the call above, but a forecast leaves the delay out of its
    // caption.
    EXPECT_EQ(PrintCaption({.Day = day, .Kind = rkPrognozaZobowiazan, .MinDelay = 5}),
              QStringLiteral("Stan na dzień 2031-06-30"));
}

// A forecast goes by the due date: on 22 March the items due on the 10th and the 21st are listed
// and the one due on 10 April is not. Being issued on 25 March does not keep the second item out.
TEST_F(OnDayReport, AForecastListsWhatFallsDueByTheDayWhateverItsIssueDate)
{
    const int alfa = customer(QStringLiteral("Alfa prognoza"));
    receivable(alfa, QStringLiteral("FV wcześniej"), QStringLiteral("100"), QStringLiteral("2031-03-01 09:00"),
               QStringLiteral("2031-03-10"));
    // Issued after the day, due before it.
    receivable(alfa, QStringLiteral("FV później"), QStringLiteral("50"), QStringLiteral("2031-03-25 09:00"),
               QStringLiteral("2031-03-21"));
    receivable(alfa, QStringLiteral("FV nie w terminie"), QStringLiteral("30"), QStringLiteral("2031-03-01 09:00"),
               QStringLiteral("2031-04-10"));
    TRaportNaleznosciForm report(nullptr, 0);
    // The delay the dialog remembers plays no part in a forecast.
    dialogs.next(true, [](TReportParamDialog& d) {
        // The 40 is set although the edit is disabled for a forecast. The two items are 12 and 1
        // days late, so a bound still in force would empty the grid.
        choose(d, {.day = QDate(2031, 3, 22), .entry = 1, .min = 40});
        auto& p = static_cast<TRaportNaleznosciParamForm&>(d);
        EXPECT_FALSE(p.edtDniOd->isEnabled());
        EXPECT_FALSE(p.edtDniDo->isEnabled());
        // isHidden asks about the box itself, whereas isVisible would also depend on the dialog
        // around it being shown.
        EXPECT_TRUE(p.chkDataOryginalu->isHidden());
    });
    // Shown here and not through run, because the answer queued above carries checks of its own.
    report.show();
    ASSERT_TRUE(waitFor([&] { return report.FirstShowDone(); }));
    EXPECT_EQ(report.Kind, rkPrognozaNaleznosci);
    EXPECT_EQ(rows(report), (QStringList{QStringLiteral("FV wcześniej=100.00"), QStringLiteral("FV później=50.00")}));
    EXPECT_EQ(report.PrintTitle(), QStringLiteral("Prognoza rozliczeń\r\nStan na dzień 2031-03-22"));
}

// The receipt marked as waiting comes in as a negative row, so 500 less 200 leaves 300. The
// receipt of 100 without the mark gets no row and does not touch the sum.
TEST_F(OnDayReport, APaymentWaitingToBeAssignedLowersTheCustomersSumAndAnotherOneIsNotShown)
{
    const int alfa = customer(QStringLiteral("Alfa wpłaty"));
    receivable(alfa, QStringLiteral("FV 5/2031"), QStringLiteral("500"), QStringLiteral("2031-03-01 10:00"),
               QStringLiteral("2031-03-15"));
    // What the report lists is the counter payable that the database creates for the receipt, so
    // no item is inserted for it here.
    cashReceipt(alfa, QStringLiteral("200"), QStringLiteral("2031-03-05 12:00"), true, QStringLiteral("1/2031"));
    cashReceipt(alfa, QStringLiteral("100"), QStringLiteral("2031-03-06 12:00"), false, QStringLiteral("2/2031"));
    TRaportNaleznosciForm report(nullptr, 0);
    run(report, {.day = QDate(2031, 3, 31)});
    ASSERT_EQ(report.gridRaport->RowCount(), 2) << rows(report).join(u'\n').toStdString();
    // Finds the receipt by its document type 7, so that the order of the two rows does not matter;
    // 1 - kp is then the invoice.
    const int kp = report.gridRaport->Value(0, QStringLiteral("typdokumentu")).toInt() == 7 ? 0 : 1;
    EXPECT_EQ(report.gridRaport->Value(kp, QStringLiteral("kwota")).toString(), QStringLiteral("-200.00"));
    // 1 marks a row taken from the opposite table, here a payable among the receivables.
    EXPECT_EQ(report.gridRaport->Value(kp, QStringLiteral("nalzobtyp")).toInt(), 1);
    EXPECT_TRUE(report.AmountRed(kp));
    EXPECT_FALSE(report.AmountRed(1 - kp));
    EXPECT_EQ(report.LabelSuma->text(), QStringLiteral("razem:   300,00 PLN"));
    // The grid's footer counts the rows, or the selected ones.
    EXPECT_EQ(report.Grid->FooterText(QStringLiteral("dokument")), QStringLiteral("razem 2"));
    report.gridRaport->View->selectRow(0);
    // With a single row selected the expected text is still the count of the whole grid.
    EXPECT_EQ(report.Grid->FooterText(QStringLiteral("dokument")), QStringLiteral("razem 2"));

    run(report, {.day = QDate(2031, 3, 31), .summary = true});
    ASSERT_EQ(report.gridRaport->RowCount(), 1);
    // The summary nets the invoice and the receipt in one row: 500.00 - 200.00.
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("kwota")).toString(), QStringLiteral("300.00"));
}

// Amounts are added within a currency and not converted: 100 + 20.50 gives 120.50 PLN, and the 40
// EUR keep a row of their own. The window goes from the items to the summary and back, because
// columns and actions have to follow each run.
TEST_F(OnDayReport, TheSummaryGivesOneRowPerCustomerAndCurrencyWithoutTheItemColumnsAndActions)
{
    const int alfa = customer(QStringLiteral("Alfa waluty"));
    const int eur = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    receivable(alfa, QStringLiteral("FV PLN 1"), QStringLiteral("100"), QStringLiteral("2031-03-01"), QStringLiteral("2031-03-15"));
    receivable(alfa, QStringLiteral("FV PLN 2"), QStringLiteral("20.50"), QStringLiteral("2031-03-02"), QStringLiteral("2031-03-16"));
    receivable(alfa, QStringLiteral("FV EUR"), QStringLiteral("40"), QStringLiteral("2031-03-03"), QStringLiteral("2031-03-17"), 0,
               0, eur);
    TRaportNaleznosciForm report(nullptr, 0);
    run(report, {.day = QDate(2031, 3, 31)});
    // Each currency has its own part of the label, set apart by a semicolon. The same text is
    // expected in the summary, which groups the items but must not change the sums.
    EXPECT_EQ(report.LabelSuma->text(), QStringLiteral("razem:   120,50 PLN;    40,00 EUR"));
    EXPECT_TRUE(report.actEdytuj->isEnabled());
    EXPECT_TRUE(report.actUwagi->isEnabled());
    EXPECT_TRUE(report.Grid->ColumnVisible(QStringLiteral("dokument")));

    run(report, {.day = QDate(2031, 3, 31), .summary = true});
    ASSERT_EQ(report.gridRaport->RowCount(), 2);
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("waluta")).toString(), QStringLiteral("PLN"));
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("kwota")).toString(), QStringLiteral("120.50"));
    EXPECT_EQ(report.gridRaport->Value(1, QStringLiteral("waluta")).toString(), QStringLiteral("EUR"));
    EXPECT_EQ(report.gridRaport->Value(1, QStringLiteral("kwota")).toString(), QStringLiteral("40.00"));
    // A summary row stands for no single item, so its id is 0, and its due date is the database's
    // current date and not the report's day.
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("id")).toInt(), 0);
    EXPECT_EQ(report.gridRaport->Value(0, QStringLiteral("terminplatnosci")).toDate(),
              value(QStringLiteral("SELECT CURRENT_DATE")).toDate());
    // Editing and remarks work on one item, which a summary row does not have. The balance
    // confirmation stays available.
    EXPECT_FALSE(report.actEdytuj->isEnabled());
    EXPECT_FALSE(report.actUwagi->isEnabled());
    EXPECT_TRUE(report.actPotwierdzenieSalda->isEnabled());
    // Hiding is not enough: the columns must also stop being choosable, or the user could bring
    // back one that has no meaning for a sum of several items.
    for (const char* f : {"dokument", "terminplatnosci", "spoznienie", "uwagi", "data", "symbol", "nr"}) {
        EXPECT_FALSE(report.Grid->ColumnVisible(QString::fromLatin1(f))) << f;
        EXPECT_FALSE(report.Grid->ColumnChoosable(QString::fromLatin1(f))) << f;
    }
    EXPECT_TRUE(report.Grid->ColumnVisible(QStringLiteral("kwota")));
    EXPECT_EQ(report.LabelSuma->text(), QStringLiteral("razem:   120,50 PLN;    40,00 EUR"));
    // Back to the items: the columns come back.
    run(report, {.day = QDate(2031, 3, 31)});
    EXPECT_TRUE(report.Grid->ColumnVisible(QStringLiteral("dokument")));
    EXPECT_TRUE(report.Grid->ColumnChoosable(QStringLiteral("nr")));
    // nr can be chosen again but is not shown, so going back to the items does not simply turn on
    // whatever the summary had hidden.
    EXPECT_FALSE(report.Grid->ColumnVisible(QStringLiteral("nr")));
}

// The invoice is entered on 20 March but issued on the 10th. On 15 March it is missing by the date
// of entry and listed by the supplier's date; the day is the same in both runs, so the check box
// makes the difference.
TEST_F(OnDayReport, ThePayablesReportTakesTheSuppliersDateOfAPurchaseInvoiceOnRequest)
{
    const int supplier = customer(QStringLiteral("Dostawca na dzień"));
    const int fz = value(QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, NR, NRORG, X_FIRMA) VALUES "
                                        "('2031-03-20 09:00', '2031-03-10', 'FZ 7', 'ORG/7', :F) RETURNING ID"),
                         {supplier})
                       .toInt();
    // Clears any payable already tied to the invoice, so that the one inserted below is its single
    // item and has known dates.
    exec(QStringLiteral("DELETE FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :D"), {fz});
    payable(supplier, QStringLiteral("ORG/7"), QStringLiteral("300"), QStringLiteral("2031-03-20 09:00"),
            QStringLiteral("2031-04-03"), 4, fz);
    // A receivable of a purchase correction offsets the supplier's payables.
    receivable(supplier, QStringLiteral("KFZ 1"), QStringLiteral("25"), QStringLiteral("2031-03-12"),
               QStringLiteral("2031-03-12"), 6, 0);
    TRaportZobowiazaniaForm report(nullptr, 0);
    run(report, {.day = QDate(2031, 3, 15)});
    // Just the offsetting receivable, with its sign turned: an item of 25 shows as -25.00 among
    // the payables.
    EXPECT_EQ(rows(report), (QStringList{QStringLiteral("KFZ 1=-25.00")}));
    EXPECT_EQ(lastAudit(), QStringLiteral("Zobowiązania wobec kontrahentów na dzień - ZESTAWIENIA, [2031-03-15]"));

    // Queued here and not through run, since the dialog's entry and check box are examined before
    // the answer is filled in.
    dialogs.next(true, [](TReportParamDialog& d) {
        auto& p = static_cast<TRaportNaleznosciParamForm&>(d);
        EXPECT_EQ(p.cbRodzaj->itemText(0), QStringLiteral("Zobowiązania"));
        EXPECT_FALSE(p.chkDataOryginalu->isHidden());
        choose(d, {.day = QDate(2031, 3, 15), .supplierDate = true});
    });
    report.actWykonajPonownie->trigger();
    ASSERT_TRUE(report.SupplierDate);
    ASSERT_EQ(report.gridRaport->RowCount(), 2) << rows(report).join(u'\n').toStdString();
    // The id is read back from the table, as it was not kept when the payable was inserted. Side 0
    // stands for the report's own table: ZOBOWIAZANIE here, NALEZNOSC in the receivables report.
    const int row = report.FindRow(
        value(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :D"), {fz}).toInt(), 0);
    ASSERT_GE(row, 0);
    EXPECT_EQ(report.gridRaport->Value(row, QStringLiteral("kwota")).toString(), QStringLiteral("300.00"));
    // The date column follows the choice too and shows 10 March, not the 20 March stored with the
    // payable.
    EXPECT_EQ(report.gridRaport->Value(row, QStringLiteral("data")).toDate(), QDate(2031, 3, 10));
    // The export's title leaves the day out, while the print title carries it on its second line.
    EXPECT_EQ(report.ExportTitle(), QStringLiteral("Zobowiązania wobec kontrahentów na dzień"));
    EXPECT_EQ(report.PrintTitle(), QStringLiteral("Zobowiązania\r\nStan na dzień 2031-03-15"));
    EXPECT_FALSE(report.Grid->Columns().contains(QStringLiteral("telefon")));
    processEvents(20);
    grabToPng(&report, QStringLiteral("RaportZobowiazaniaForm"));
}

// Rows of the two invoices go to the document opener, the others to the editor or form registered
// under a name. Both routes are recorded instead of opening a window, so a case can check that one
// was taken and the other was not.
TEST_F(OnDayReport, ARowOpensItsDocumentOrTheEditorOfItsTable)
{
    const int alfa = customer(QStringLiteral("Alfa dokumenty"));
    const int fs = md().invoice({.customer = alfa, .date = QStringLiteral("2031-03-01 10:00"), .number = QStringLiteral("3/2031")});
    const int advance = md().invoice({.customer = alfa, .date = QStringLiteral("2031-03-01 10:00"),
                                      .number = QStringLiteral("4/2031"), .advance = true});
    // Removes the receivables tied to invoices, so that the items inserted below, whose ids are
    // kept, are the ones the report lists for the two documents.
    exec(QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = 3"));
    const int fsItem = receivable(alfa, QStringLiteral("FV 3/2031"), QStringLiteral("10"), QStringLiteral("2031-03-01"),
                                  QStringLiteral("2031-03-05"), 3, fs);
    const int advanceItem = receivable(alfa, QStringLiteral("FZAL 4/2031"), QStringLiteral("10"), QStringLiteral("2031-03-01"),
                                       QStringLiteral("2031-03-05"), 3, advance);
    const int hand = receivable(alfa, QStringLiteral("Ręczna"), QStringLiteral("10"), QStringLiteral("2031-03-01"),
                                QStringLiteral("2031-03-05"));
    const int handPayable = payable(alfa, QStringLiteral("Ręczne zobowiązanie"), QStringLiteral("5"),
                                    QStringLiteral("2031-03-01"), QStringLiteral("2031-03-05"));
    // With this flag the payable is listed in the receivables report, where it is found on side 1.
    exec(QStringLiteral("UPDATE ZOBOWIAZANIE SET B_NALEZNOSC = TRUE WHERE ID = :ID"), {handPayable});
    // 77 is the document's id, and it is what the launcher must receive; the other hand-entered
    // rows are opened by the id of the item itself.
    const int note = receivable(alfa, QStringLiteral("Nota 1"), QStringLiteral("10"), QStringLiteral("2031-03-01"),
                                QStringLiteral("2031-03-05"), 16, 77);
    exec(QStringLiteral("INSERT INTO NOTA (X_NALEZNOSC, DATA) VALUES (:N, '2031-03-01')"), {note});

    struct Launch {
        QString name;
        int id;
    };
    // The stubs registered below write into this vector through a reference, so it has to live
    // longer than their registration.
    std::vector<Launch> launches;
    for (const char* name : {"ShowEditNaleznoscForm", "ShowEditZobowiazanieForm", "ShowEditUwagiNaleznoscForm",
                             "ShowEditUwagiZobowiazanieForm"})
        RegisterEditorWindow(QString::fromLatin1(name), [&launches](const TEditorInputs& In) {
            launches.push_back({In.Launcher, In.Id});
            return TWindow();
        });
    RegisterFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"),
                         [&launches](const TLaunchArgs& a) { launches.push_back({QStringLiteral("ShowEditNotaOdsetkowaForm"), a.Id}); });
    // Declared after launches, so it runs first: a stub left registered would refer to a vector
    // that no longer exists. The form launcher is replaced by an empty function, the editor
    // windows are unregistered by name.
    const auto unregister = qScopeGuard([] {
        for (const char* name : {"ShowEditNaleznoscForm", "ShowEditZobowiazanieForm", "ShowEditUwagiNaleznoscForm",
                                 "ShowEditUwagiZobowiazanieForm"})
            UnregisterWindow(QString::fromLatin1(name));
        RegisterFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"), {});
    });

    TRaportNaleznosciForm report(nullptr, 0);
    run(report, {.day = QDate(2031, 3, 31)});
    struct Case {
        const char* name;
        int item;
        int side;
        int windowType;
        QVariantList params;
        int document;
        const char* launcher;
        int launchedId;
    };
    // A windowType other than 0 expects one request to the opener, 0 one launch under the given
    // name. The advance invoice has the type of the ordinary one and differs by its extra
    // parameter.
    const Case cases[] = {
        {"invoice", fsItem, 0, 3, {}, fs, nullptr, 0},
        {"advance invoice", advanceItem, 0, 3, {37}, advance, nullptr, 0},
        {"hand-entered receivable", hand, 0, 0, {}, 0, "ShowEditNaleznoscForm", hand},
        {"hand-entered payable kept among receivables", handPayable, 1, 0, {}, 0, "ShowEditZobowiazanieForm", handPayable},
        {"interest note", note, 0, 0, {}, 0, "ShowEditNotaOdsetkowaForm", 77},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new recorder for each case, with launches cleared next to it, so that a count of one
        // can come from this case alone.
        RecordingOpener opener;
        launches.clear();
        const int row = report.FindRow(k.item, k.side);
        ASSERT_GE(row, 0);
        // OpenRow takes the current row, so the row has to be made current first.
        report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(row, 1));
        report.OpenRow();
        if (k.windowType) {
            ASSERT_EQ(opener.requests.size(), 1u);
            EXPECT_EQ(opener.requests[0].WindowType, k.windowType);
            EXPECT_EQ(opener.requests[0].DocumentId, k.document);
            EXPECT_EQ(opener.requests[0].Params, k.params);
            EXPECT_TRUE(opener.requests[0].Modal);
            EXPECT_TRUE(opener.requests[0].OwnsConnection);
        } else {
            EXPECT_TRUE(opener.requests.empty());
            ASSERT_EQ(launches.size(), 1u);
            EXPECT_EQ(launches[0].name, QString::fromLatin1(k.launcher));
            EXPECT_EQ(launches[0].id, k.launchedId);
        }
        // The report comes back on the row.
        EXPECT_EQ(report.gridRaport->CurrentRow(), report.FindRow(k.item, k.side));
    }

    // The remarks of the row's own table.
    launches.clear();
    // One item of each table, the payable first, so that remarks sent to the wrong table show in
    // the name of the editor as well as in the id.
    report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(report.FindRow(handPayable, 1), 1));
    report.ShowRemarks();
    report.gridRaport->View->setCurrentIndex(report.gridRaport->Model->index(report.FindRow(hand, 0), 1));
    report.ShowRemarks();
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].name, QStringLiteral("ShowEditUwagiZobowiazanieForm"));
    EXPECT_EQ(launches[0].id, handPayable);
    EXPECT_EQ(launches[1].name, QStringLiteral("ShowEditUwagiNaleznoscForm"));
    EXPECT_EQ(launches[1].id, hand);
    processEvents(20);
    grabToPng(&report, QStringLiteral("RaportNaleznosciForm"));
}

// A failed run must leave no open data, no amount and no busy cursor behind, and must tell the
// user. A sound run comes first, so the failure strikes a window that is already in use.
TEST_F(OnDayReport, AFailingRunLeavesTheGridEmptyAndTheErrorShown)
{
    customer(QStringLiteral("Alfa błąd"));
    TRaportNaleznosciForm report(nullptr, 0);
    run(report, {.day = QDate(2031, 3, 31)});
    // The report's table is gone for this run (the test's transaction
    // takes it back).
    exec(QStringLiteral("SAVEPOINT S; ALTER TABLE ROZLICZENIENALEZNOSCI RENAME TO ROZLICZENIENALEZNOSCI_X"));
    // Runs again without a dialog while the settlements table, from which the open amounts are
    // worked out, is missing under its name.
    report.actWykonaj->trigger();
    // Takes the rename back before the checks, so the table has its name again whatever they find.
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT S"));
    EXPECT_FALSE(report.gridRaport->IsOpen());
    // The heading stays, with no amount after it.
    EXPECT_EQ(report.LabelSuma->text(), QStringLiteral("razem: "));
    EXPECT_FALSE(recorder().messages().empty());
    // An override cursor applies to the whole Qt application, so one left set by the failed run
    // would outlast this window; null means that none is.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
