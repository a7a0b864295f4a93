// The report window pattern on a small report of the test tree, the
// lookup dialog, the audit texts and the half-open period.

#include "core/KelException.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportGrid.h"
#include "reports/base/ReportPeriod.h"
#include "tests/reports/base/ReportFixture.h"
#include "ui/BaseForm.h"
#include "ui/MirtGridExport.h"
#include "ui/BaseModalForm.h"
#include "ui/launchers/WindowRegistry.h"

#include "core/MirtSettings.h"
#include "ui/print/ReportPreview.h"
#include "platform/sheet/Workbook.h"

#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QGuiApplication>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace kel::test;

namespace {

// Two grids on two tabs over a fixed list of dated rows; the first grid's
// query can be made to fail.
class TTestReport : public TBaseRaportForm {
public:
    // The column lists of both grids and the second grid's SQL are fixed here once. The first grid
    // gets its SQL in RunQueries, because that text depends on the fail switch. KWOTA is declared
    // with 2 decimals and a last flag of true; it is the column whose footer sum the tests read.
    TTestReport()
        : TBaseRaportForm(nullptr, 0)
    {
        setWindowTitle(QStringLiteral("Raport próbny - ZESTAWIENIA"));
        tabs = new QTabWidget(ClientArea());
        ClientArea()->layout()->addWidget(tabs);
        auto* page1 = new QWidget(tabs);
        auto* page2 = new QWidget(tabs);
        new QVBoxLayout(page1);
        new QVBoxLayout(page2);
        tabs->addTab(page1, QStringLiteral("Pierwsza"));
        tabs->addTab(page2, QStringLiteral("Druga"));
        first = AddGrid(page1, QStringLiteral("gridPierwsza"));
        second = AddGrid(page2, QStringLiteral("gridDruga"));
        page1->layout()->addWidget(first);
        page2->layout()->addWidget(second);
        first->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                           {QStringLiteral("KWOTA"), QStringLiteral("Kwota"), 2, true}});
        second->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa druga")}});
        second->SetSql(QStringLiteral("SELECT 'druga' AS NAZWA"));
    }
    // The tests steer a run through two switches read here: refuse throws before either grid is
    // touched, fail swaps the first grid's SQL for one that names a missing table. The method also
    // records what can be seen only while a run is going on, the wait message and the override
    // cursor, so that a test can check them after the run has ended.
    void RunQueries() override
    {
        // Counted before the refusal below, so a refused run counts as well.
        ++runs;
        // The exception carries an empty text; the user is taken to have been told already, so the
        // run fails without another error message.
        if (refuse)
            throw kel::KelException(QString());
        // The loop overwrites waitMessage with each direct child widget of the dialog owner, so
        // the last one in the child list remains.
        for (QWidget* child : DialogOwner()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            waitMessage = child;  // the newest child: the wait message
        // Sampled here because the cursor has to be back to normal once the run is over; a check
        // afterwards could not tell whether it was ever set.
        cursorDuringRun = QGuiApplication::overrideCursor() != nullptr;
        // For 1 to 31 March 2020 the period runs from 1 March 00:00 up to, but without, 1 April
        // 00:00. So "jeden" and "dwa" (31 March 23:59:59.999) are in and "poza" (1 April 00:00) is
        // out.
        const TReportPeriod period = HalfOpenPeriod(DateFrom, DateTo);
        first->Close();
        // The + binds tighter than the ?:, so the period condition is appended to the VALUES query
        // alone; the failing text stays without a WHERE.
        first->SetSql(fail ? QStringLiteral("SELECT NAZWA, KWOTA FROM NO_SUCH_TABLE")
                           : QStringLiteral("SELECT * FROM (VALUES ('jeden', 1.50, timestamp '2020-03-01 00:00'), "
                                            "('dwa', 2.25, timestamp '2020-03-31 23:59:59.999'), "
                                            "('poza', 100.00, timestamp '2020-04-01 00:00')) V(NAZWA, KWOTA, DATA) "
                                            "WHERE ") +
                                 PeriodCondition(QStringLiteral("DATA")));
        // The bounds go in by name after the SQL is set and before the grid opens. DO takes the
        // exclusive end, period.Until, not the last day the user picked.
        first->SetParam(QStringLiteral("OD"), period.From);
        first->SetParam(QStringLiteral("DO"), period.Until);
        first->Open();
        second->Close();
        second->Open();
    }
    TReportAudit AuditPattern() const override { return pattern; }
    // The fragment brings its own leading comma, since it is put straight behind the period text:
    // "za okres od 2020-03-01 do 2020-03-31" becomes "za okres od 2020-03-01 do 2020-03-31,
    // magazyn: Główny".
    QString HeadingFragments() const override { return QStringLiteral(", magazyn: Główny"); }

    QTabWidget* tabs = nullptr;
    TReportGrid* first = nullptr;
    TReportGrid* second = nullptr;
    bool fail = false;
    bool refuse = false;  // a refusal the report told the user itself
    int runs = 0;
    bool cursorDuringRun = false;
    // A QPointer turns null when its widget is destroyed, so isNull() after a run shows that the
    // wait message is gone, and there is no dangling pointer to read.
    QPointer<QWidget> waitMessage;
    // Range puts just the two dates in the audit text, so the warehouse fragment of the heading
    // does not appear there.
    TReportAudit pattern = TReportAudit::Range;
};

} // namespace

// Tests of a whole report window. The open helper queues the answer to the parameter dialog, shows
// the report and waits until its first show is done; after that a test can trigger actions or call
// ExecuteReport directly, which runs without a dialog.
class ReportWindow : public ReportFixture {
protected:
    void TearDown() override
    {
        // The main window of a test is a local of the test body and is already destroyed here, so
        // the registered pointer is dropped before the base class delivers the deferred deletes.
        SetMainForm(nullptr);
        ReportFixture::TearDown();
    }
    // Shows the report; the first dialog gets the answer given.
    void open(TTestReport& Report, bool Ok, const QDate& From = QDate(2020, 3, 1), const QDate& To = QDate(2020, 3, 31))
    {
        // The answer must be queued before show(): the dialog is modal and holds up the code that
        // opened it, and the answerer's timer presses the button from inside the dialog's own
        // event loop. The dates are captured by value because the callback runs later.
        dialogs.next(Ok, [=](TReportParamDialog& d) { choosePeriod(d, From, To); });
        Report.show();
        // ASSERT in a helper ends only the helper; the calling test goes on after a failure here.
        ASSERT_TRUE(waitFor([&] { return Report.FirstShowDone(); }));
    }
};

TEST_F(ReportWindow, CancellingTheFirstDialogLeavesAnEmptyWindowThatCanAskAgain)
{
    // Declared before the report so that it is destroyed after it; the first dialog has this
    // window as its parent.
    QWidget mainWindow;
    SetMainForm(&mainWindow);
    TTestReport report;
    open(report, false);
    EXPECT_EQ(dialogs.seen, 1);
    EXPECT_EQ(dialogs.lastOwner, &mainWindow) << "the first dialog belongs to the main window";
    EXPECT_TRUE(report.isVisible());
    EXPECT_EQ(report.runs, 0);
    EXPECT_TRUE(report.first->IsEmpty());
    EXPECT_FALSE(report.actExport->isEnabled());
    EXPECT_EQ(report.btnWykonaj->defaultAction(), report.actWykonajPonownie);

    // The action runs dialog and queries before trigger() returns, so the checks can follow at
    // once. Two of the three rows fall in March, hence a RowCount of 2.
    dialogs.next(true, [](TReportParamDialog& d) { choosePeriod(d, QDate(2020, 3, 1), QDate(2020, 3, 31)); });
    report.actWykonajPonownie->trigger();
    EXPECT_EQ(dialogs.seen, 2);
    EXPECT_EQ(dialogs.lastOwner, &report) << "later dialogs belong to the report";
    EXPECT_EQ(report.runs, 1);
    EXPECT_EQ(report.first->RowCount(), 2);
    EXPECT_TRUE(report.actExport->isEnabled());

    // Cancel hands nothing back: the report keeps its period and rows.
    dialogs.next(false, [](TReportParamDialog& d) { choosePeriod(d, QDate(2019, 1, 1), QDate(2019, 1, 31)); });
    // The dialog was set to January 2019 before Cancel was pressed. DateFrom still being 1 March
    // 2020 and runs still being 1 show that neither the period nor the queries were touched.
    report.actWykonajPonownie->trigger();
    EXPECT_EQ(dialogs.seen, 3);
    EXPECT_EQ(report.DateFrom.date(), QDate(2020, 3, 1));
    EXPECT_EQ(report.runs, 1);
    EXPECT_EQ(report.first->RowCount(), 2);
}

TEST_F(ReportWindow, ARunKeepsTheLastDaysLateDocumentSumsTheFooterAndWritesItsAudit)
{
    TTestReport report;
    open(report, true);
    ASSERT_EQ(report.first->RowCount(), 2);
    EXPECT_EQ(report.first->Value(1, QStringLiteral("NAZWA")).toString(), QStringLiteral("dwa"));
    // 1.50 + 2.25 = 3.75, shown with a decimal comma. The 100.00 of the row at midnight on 1 April
    // would show up here if the upper bound were inclusive.
    EXPECT_EQ(report.first->FooterText(QStringLiteral("KWOTA")), QStringLiteral("3,75"));
    EXPECT_TRUE(report.cursorDuringRun);
    EXPECT_EQ(report.Heading(), QStringLiteral("za okres od 2020-03-01 do 2020-03-31, magazyn: Główny"));
    EXPECT_EQ(lastAudit(), QStringLiteral("Raport próbny - ZESTAWIENIA [2020-03-01 - 2020-03-31]"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(report.waitMessage.isNull()) << "the wait message is closed after the run";

    // A new run keeps the widths the user gave the columns.
    QHeaderView* header = report.first->View->horizontalHeader();
    const int column = report.first->Model->fieldIndex(QStringLiteral("nazwa"));
    // 333 stands for a width set by the user. ExecuteReport reopens the grid, and a fresh fit of
    // the columns at that point would overwrite it.
    header->resizeSection(column, 333);
    ASSERT_TRUE(report.ExecuteReport());
    EXPECT_EQ(header->sectionSize(column), 333);
}

TEST_F(ReportWindow, ColumnsFittedInAWideWindowStillFitItMadeNarrower)
{
    QWidget host;
    new QVBoxLayout(&host);
    // A bare grid without a report window, so the widths depend on nothing but the host's size and
    // the grid itself.
    auto* grid = new TReportGrid(&host, *DM->MirtConnection, QStringLiteral("gridSzerokosc"));
    host.layout()->addWidget(grid);
    grid->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                      {QStringLiteral("KWOTA"), QStringLiteral("Kwota"), 2, true}});
    grid->SetSql(QStringLiteral("SELECT 'jeden' AS NAZWA, 1.50 AS KWOTA"));
    host.resize(1200, 300);
    host.show();
    processEvents(20);
    // The grid is opened while the host is 1200 wide, so the columns are first fitted to that
    // width; the later resize to 300 must shrink them again. The processEvents calls let layout
    // and resize events arrive before the widths are measured.
    grid->Open();
    processEvents(20);
    host.resize(300, 300);
    processEvents(50);
    EXPECT_LE(grid->View->horizontalHeader()->length(), grid->View->viewport()->width())
        << "the amount, the last column, would scroll out of sight";
}

TEST_F(ReportWindow, EqualDatesAreCaptionedAsOneDay)
{
    TTestReport report;
    // With both dates on 31 March the period ends at 1 April 00:00, so it still covers a full day.
    // "jeden" of 1 March and "poza" of 1 April drop out and "dwa" remains.
    open(report, true, QDate(2020, 3, 31), QDate(2020, 3, 31));
    EXPECT_EQ(report.PeriodText(), QStringLiteral("na dzień 2020-03-31"));
    EXPECT_EQ(report.first->RowCount(), 1) << "the document at 23:59:59.999 of the day";
}

TEST_F(ReportWindow, AFailingQueryLeavesNoWaitMessageTheDefaultCursorAndAnEmptyGrid)
{
    TTestReport report;
    open(report, true);
    ASSERT_EQ(report.first->RowCount(), 2);
    // Switched on after a good run, so that there are two old rows which must not stay on screen
    // under the failed period.
    report.fail = true;
    recorder().clear();
    EXPECT_FALSE(report.ExecuteReport());
    EXPECT_TRUE(report.waitMessage.isNull());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(report.first->IsEmpty());
    ASSERT_EQ(recorder().count(kel::ui::DialogKind::Error), 1u);
    // The comparison ignores case because the database may report the table name in another case
    // than the SQL wrote it.
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("no_such_table"), Qt::CaseInsensitive));
}

// A run the report refused after telling the user why fails without a
// second message and without an audit entry.
TEST_F(ReportWindow, ARefusedRunFailsWithoutAMessageOrAudit)
{
    TTestReport report;
    open(report, true);
    const QString audit = lastAudit();
    report.refuse = true;
    recorder().clear();
    EXPECT_FALSE(report.ExecuteReport());
    EXPECT_EQ(recorder().count(kel::ui::DialogKind::Error), 0u);
    EXPECT_EQ(lastAudit(), audit);
}

TEST_F(ReportWindow, ExportPrintAndCopyActOnTheGridOnTop)
{
    TTestReport report;
    open(report, true);
    // The grid on the current tab is the one that counts, so the texts "druga" and "jeden" tell
    // which grid an action took.
    report.tabs->setCurrentIndex(1);
    processEvents();
    EXPECT_EQ(report.ActiveGrid(), report.second);

    report.actKopiuj->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("druga")));
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QStringLiteral("jeden")));

    QStringList printed;
    // The hook receives the prepared pages instead of a preview window being shown. It holds a
    // reference to the local list, so it is removed right after the print; the file chooser below
    // is handled the same way for the local path.
    kel::report::SetReportPreviewHook([&](const kel::report::PreviewRequest& r) {
        for (const auto& page : r.report->pages)
            for (const auto& item : page.items)
                printed += item.lines;
    });
    report.actDrukuj->trigger();
    kel::report::SetReportPreviewHook({});
    EXPECT_TRUE(printed.contains(QStringLiteral("druga")));
    EXPECT_FALSE(printed.contains(QStringLiteral("jeden")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raport.xlsx"));
    SetGridExportFileChooser([&](QString& FileName, QWidget*) {
        FileName = path;
        return true;
    });
    report.actExport->trigger();
    SetGridExportFileChooser({});
    QString error;
    const auto sheet = kel::sheet::ReadFirstSheet(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // Two rows in the sheet are the caption row and the one data row.
    ASSERT_EQ(sheet->rowCount(), 2);
    EXPECT_EQ(sheet->text(0, 0), QStringLiteral("Nazwa druga"));
    EXPECT_EQ(sheet->text(1, 0), QStringLiteral("druga"));

    report.tabs->setCurrentIndex(0);
    processEvents();
    EXPECT_EQ(report.ActiveGrid(), report.first);
}

// Needs no fixture, since the text is built from the arguments alone. Heading joins the title and
// the full heading with a comma, Range puts the two ISO dates in brackets, and Period puts the
// period text there without the warehouse fragment.
TEST(ReportAudit, EachPatternDescribesTheRun)
{
    const QDate from(2020, 3, 1), to(2020, 3, 31);
    struct Case {
        TReportAudit pattern;
        const char* expected;
    } cases[] = {
        {TReportAudit::Heading, "Raport, za okres od 2020-03-01 do 2020-03-31, magazyn: Główny"},
        {TReportAudit::Range, "Raport [2020-03-01 - 2020-03-31]"},
        {TReportAudit::Period, "Raport [za okres od 2020-03-01 do 2020-03-31]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportAuditText(c.pattern, QStringLiteral("Raport"),
                                  QStringLiteral("za okres od 2020-03-01 do 2020-03-31, magazyn: Główny"), from, to,
                                  QStringLiteral("za okres od 2020-03-01 do 2020-03-31")),
                  QString::fromUtf8(c.expected));
}

class ReportPeriodInDatabase : public ReportFixture {};

TEST_F(ReportPeriodInDatabase, TheBoundsTakeTheWholeFirstAndLastDayAndNothingAround)
{
    const TReportPeriod period = HalfOpenPeriod(QDate(2020, 3, 1), QDate(2020, 3, 31));
    struct Case {
        const char* stamp;
        bool inside;
    } cases[] = {
        {"2020-03-01 00:00:00", true},       {"2020-03-31 23:59:59.999", true},
        {"2020-03-31 12:00:00", true},       {"2020-04-01 00:00:00", false},
        {"2020-02-29 23:59:59.999", false},
    };
    for (const Case& c : cases) {
        // The one-row subselect turns the condition into a yes or no: the count is 1 when the
        // stamp is inside and 0 when not. The parameters are given by position, so :T comes first,
        // followed by the lower and the upper bound as they occur in the condition.
        const QVariant hit = value(QStringLiteral("SELECT count(*) FROM (SELECT CAST(:T AS timestamp) AS DATA) X WHERE ") +
                                       PeriodCondition(QStringLiteral("DATA")),
                                   {QString::fromLatin1(c.stamp), period.From, period.Until});
        EXPECT_EQ(hit.toInt(), c.inside ? 1 : 0) << c.stamp;
    }
    // A time of day in the end date does not shift the bound: 5 March 23:59:59 gives 6 March
    // 00:00, the same as the bare date would.
    EXPECT_EQ(HalfOpenPeriod(QDateTime(QDate(2020, 3, 5), QTime(14, 0)), QDateTime(QDate(2020, 3, 5), QTime(23, 59, 59))).Until,
              QDateTime(QDate(2020, 3, 6), QTime(0, 0)));
}

class LookupDialog : public ReportFixture {};

TEST_F(LookupDialog, ARememberedWarehouseDeletedSinceComesBackAsAllAndAnEmptyComboDisablesTheRun)
{
    const int kept = md().warehouse(QStringLiteral("Magazyn A"));
    const int gone = md().warehouse(QStringLiteral("Magazyn B"));
    const QString name = QStringLiteral("TestLookupParamForm");
    const QString key = QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM\\") + name;
    const QString sql = QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE ID > 0 ORDER BY NAZWA");

    // Each use builds a new dialog with the same name, and so with the same settings key. The last
    // two texts are the prefix before a chosen name and the whole fragment used for "<Wszystkie>".
    auto make = [&] {
        auto* d = new TReportParamDialog(nullptr, name);
        d->AddLookup(QStringLiteral("Magazyn:"), QStringLiteral("MAGAZYN_ID"), sql, QStringLiteral("<Wszystkie>"),
                     QStringLiteral("magazyn: "), QStringLiteral("wszystkie magazyny"));
        return d;
    };

    WriteRegInt(key, QStringLiteral("MAGAZYN_ID"), kept);
    {
        std::unique_ptr<TReportParamDialog> d(make());
        d->SetValues(QStringLiteral("Raport"), {});
        d->LoadSettings();
        EXPECT_EQ(d->LookupId(QStringLiteral("MAGAZYN_ID")), kept);
        EXPECT_EQ(d->LookupFragment(QStringLiteral("MAGAZYN_ID")), QStringLiteral("magazyn: Magazyn A"));
        auto* combo = d->findChild<QComboBox*>(QStringLiteral("cbMAGAZYN_ID"));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->itemText(0), QStringLiteral("<Wszystkie>"));
        EXPECT_TRUE(d->btnOK->isEnabled());
        // Index -1 means no entry at all and blocks the run, whereas index 0, "<Wszystkie>", is a
        // real choice and allows it again.
        combo->setCurrentIndex(-1);
        EXPECT_FALSE(d->btnOK->isEnabled()) << "no value in a combo: no run";
        combo->setCurrentIndex(0);
        EXPECT_TRUE(d->btnOK->isEnabled());
        EXPECT_EQ(d->LookupFragment(QStringLiteral("MAGAZYN_ID")), QStringLiteral("wszystkie magazyny"));
    }

    WriteRegInt(key, QStringLiteral("MAGAZYN_ID"), gone);
    exec(QStringLiteral("DELETE FROM MAGAZYN WHERE ID = :ID"), {gone});
    std::unique_ptr<TReportParamDialog> d(make());
    // The deleted id comes in both ways, from the stored setting and from the values handed in,
    // and neither may survive: the result is id 0 with the fragment for all warehouses.
    d->SetValues(QStringLiteral("Raport"), {{QStringLiteral("MAGAZYN_ID"), gone}});
    d->LoadSettings();
    EXPECT_EQ(d->LookupId(QStringLiteral("MAGAZYN_ID")), 0);
    EXPECT_EQ(d->Results().value(QStringLiteral("MAGAZYN_IDFragment")).toString(), QStringLiteral("wszystkie magazyny"));
}

namespace {
// A picker that ends itself at once with Result.
class TClosingPicker : public TBaseModalForm {
public:
    TClosingPicker(QWidget* Owner, int Result_)
        : TBaseModalForm(Owner)
        , Result(Result_)
    {
    }
    int Result;

protected:
    void FormShow() override
    {
        TBaseModalForm::FormShow();
        // The zero timer ends the form from the event loop, after FormShow has returned, instead
        // of in the middle of showing it. With this as context the call is dropped if the form is
        // destroyed first.
        QTimer::singleShot(0, this, [this] { done(Result); });
    }
};
} // namespace

TEST_F(LookupDialog, TheCustomerFieldPicksOnATypedCharacterKeepsItsCustomerOnCancelAndResetsOnBackspace)
{
    const int customer = md().customer({.name = QStringLiteral("Kowalski i S-ka"), .shortName = QStringLiteral("Kowalski")});
    QString filter;
    int answer = customer;
    int result = mrOk;
    // The factory reads answer and result by reference when it runs, so a test can change the
    // outcome of the next pick without registering again. The second part of TWindow supplies the
    // values the caller reads back, here the customer's ID.
    TScopedWindow picker(QStringLiteral("ShowSelectKontrahentForm"), TListWindowFactory([&](const TListWindowInputs& In) {
                             filter = In.Values.value(QStringLiteral("FilterText")).toString();
                             return TWindow(new TClosingPicker(In.Owner, result),
                                            [&] { return QVariantMap{{QStringLiteral("ID"), answer}}; });
                         }));
    TReportParamDialog d(nullptr, QStringLiteral("TestCustomerParamForm"));
    QLineEdit* edit = d.AddCustomerField(QStringLiteral("Kontrahent:"), QStringLiteral("KONTRAHENT_ID"));
    d.SetValues(QStringLiteral("Raport"), {});
    EXPECT_EQ(edit->text(), QStringLiteral("<Wszyscy>"));
    EXPECT_EQ(d.CustomerFragment(QStringLiteral("KONTRAHENT_ID")), QStringLiteral(", kontrahent: <Wszyscy>"));

    // The event carries the text "k" as well as the key code; that text has to arrive in the
    // picker as FilterText, so the character the user typed is not lost.
    QKeyEvent k(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, QStringLiteral("k"));
    QCoreApplication::sendEvent(edit, &k);
    EXPECT_EQ(filter, QStringLiteral("k"));
    EXPECT_EQ(d.CustomerId(QStringLiteral("KONTRAHENT_ID")), customer);
    EXPECT_EQ(edit->text(), QStringLiteral("Kowalski"));
    EXPECT_EQ(d.Results().value(QStringLiteral("KONTRAHENT_IDFragment")).toString(), QStringLiteral(", kontrahent: Kowalski"));

    // From here on the same factory's window ends with Cancel, although it still offers an ID.
    result = mrCancel;
    d.PickCustomer(QStringLiteral("KONTRAHENT_ID"), QString());
    EXPECT_EQ(d.CustomerId(QStringLiteral("KONTRAHENT_ID")), customer) << "a cancelled pick keeps the customer";

    // Backspace clears the choice to id 0 and the "<Wszyscy>" caption, where a typed character
    // opens the picker.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &back);
    EXPECT_EQ(d.CustomerId(QStringLiteral("KONTRAHENT_ID")), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("<Wszyscy>"));
}
