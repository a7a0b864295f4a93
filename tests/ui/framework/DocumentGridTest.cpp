/*
 * Drives a TDocumentGrid laid over a table view and a QueryModel, against a real database
 * connection. DocumentGridTest opens five fixed rows and checks column layout, sorting, grouping,
 * footers, range filters and the column menu on an answer that is read whole. BlockReadGridTest
 * repeats the sorting and footer checks on 2,000 rows read ten at a time, where the server has to
 * sort and sum before the answer is complete. Both fixtures declare columns, filters and footers
 * before a query is opened, and the tests read results back through the model or FooterText.
 */
#include "FormsFixture.h"
#include "core/MirtUtils.h"
#include "platform/db/QueryModel.h"
#include "ui/DecimalEdit.h"
#include "ui/DocumentGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QProgressDialog>
#include <QTableView>
#include <QVBoxLayout>

using kel::Decimal;
using kel::test::recorder;

namespace {

// Five documents whose numbers sort wrongly as text and whose amounts
// sort wrongly as text too ("100.00" before "20.00").
const QString kSql = QStringLiteral(
    "SELECT * FROM (VALUES "
    "(1, 'FV 9/2017', CAST(20.00 AS numeric(16,2)), TRUE), "
    "(2, 'FV 10/2017', CAST(100.00 AS numeric(16,2)), FALSE), "
    "(3, 'FV 1/2018', CAST(5.50 AS numeric(16,2)), TRUE), "
    "(4, 'FV 2/2017', NULL, FALSE), "
    "(5, 'FV 11/2016', CAST(1234.56 AS numeric(16,2)), TRUE)) AS T(ID, NUMER, WARTOSC, B_PF)");

class DocumentGridTest : public FormsFixture {
protected:
    // The base SetUp comes first because it opens conn, which the model needs. The base class also
    // holds conn, so host and the widgets under it are destroyed before the connection is.
    void SetUp() override
    {
        FormsFixture::SetUp();
        host = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(host.get());
        view = new QTableView(host.get());
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        l->addWidget(view);
        model = new kel::db::QueryModel(*conn, view);
        view->setModel(model);
        grid = new TDocumentGrid(view, model);
        l->addWidget(grid->Footer());
        // The declaration order sets the order on screen: b_pf is the last field of the query but
        // becomes the first column. ID is not declared and so stays hidden, though the tests still
        // read it to tell rows apart.
        grid->AddColumn(QStringLiteral("b_pf"), QStringLiteral("Paragon"));
        grid->AddColumn(QStringLiteral("numer"), QStringLiteral("Numer"));
        grid->AddColumn(QStringLiteral("wartosc"), QStringLiteral("Wartość"));
        grid->SetCheckColumn(QStringLiteral("b_pf"));
        grid->SetDocNumberColumn(QStringLiteral("numer"));
        grid->SetRangeColumn(QStringLiteral("wartosc"));
        grid->SetFooter(QStringLiteral("wartosc"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
        grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));
        model->setSql(kSql);
    }

    // Reads a field from the first row to the last in the model's current order, so the result
    // shows both the sorting and the filtering. A NULL comes out as an empty string.
    QStringList column(const QString& Field)
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->value(r, Field).toString();
        return out;
    }

    std::unique_ptr<QWidget> host;
    QTableView* view = nullptr;
    kel::db::QueryModel* model = nullptr;
    TDocumentGrid* grid = nullptr;
};

} // namespace

TEST(DocumentGridFormats, DisplayFormatsOfTheLists)
{
    struct Case {
        const char* value;
        const char* format;
        QString text;
    };
    // The leading comma asks for digit groups, the zeros after the point fix the number of
    // decimals, and the remaining text is appended as it stands. So 2.5 under ",0.000" becomes
    // "2,500", and 1200 under ",#0 dokumentów" becomes "1 200 dokumentów".
    const Case cases[] = {
        {"1234567.5", ",#0.00", QStringLiteral("1 234 567,50")},
        {"0", ",0.00 zł", QStringLiteral("0,00 zł")},
        {"-1234.5", ",0.00 zł", QStringLiteral("-1 234,50 zł")},
        {"1200", ",#0 dokumentów", QStringLiteral("1 200 dokumentów")},
        {"2.5", ",0.000", QStringLiteral("2,500")},
    };
    for (const Case& c : cases) {
        // The formats hold Polish letters and are decoded as UTF-8, while the values are plain
        // digits for which Latin-1 is enough.
        QString got = FormatDisplayValue(*Decimal::parse(QString::fromLatin1(c.value)), QString::fromUtf8(c.format));
        // The group separator is the locale's blank: compare with blanks unified.
        got.replace(QChar(0x00A0), QLatin1Char(' '));
        EXPECT_EQ(got, c.text) << c.value << " " << c.format;
    }
}

TEST_F(DocumentGridTest, ShowsOnlyDeclaredColumnsInOrderWithTheirCaptions)
{
    const int id = model->fieldIndex(QStringLiteral("id"));
    EXPECT_TRUE(view->isColumnHidden(id));
    EXPECT_EQ(view->horizontalHeader()->visualIndex(model->fieldIndex(QStringLiteral("b_pf"))), 0);
    EXPECT_EQ(model->headerData(model->fieldIndex(QStringLiteral("wartosc")), Qt::Horizontal).toString(),
              QStringLiteral("Wartość"));
    // The check glyph for true, nothing for false.
    auto* d = qobject_cast<TDocumentGridDelegate*>(view->itemDelegate());
    // The delegate is dereferenced below, so a wrong type has to end the test here.
    ASSERT_NE(d, nullptr);
    QStyleOptionViewItem o;
    // Row 0 holds TRUE and row 1 FALSE. The same option object serves both, so the second call
    // must also clear the glyph left by the first.
    d->initStyleOption(&o, model->index(0, model->fieldIndex(QStringLiteral("b_pf"))));
    EXPECT_EQ(o.text, QStringLiteral("\u2714"));
    d->initStyleOption(&o, model->index(1, model->fieldIndex(QStringLiteral("b_pf"))));
    EXPECT_TRUE(o.text.isEmpty());
    // A reopened query keeps the layout.
    model->setSql(kSql);
    EXPECT_TRUE(view->isColumnHidden(model->fieldIndex(QStringLiteral("id"))));
}

TEST_F(DocumentGridTest, NumbersSortByYearAndSequenceAndAmountsByValue)
{
    grid->SortBy(QStringLiteral("numer"));
    // Year counts before sequence: 11/2016 comes before 2/2017, and 10/2017 after 9/2017. Sorted
    // as text, "FV 1/2018" would come first and "FV 10/2017" before "FV 2/2017".
    EXPECT_EQ(column(QStringLiteral("numer")), (QStringList{QStringLiteral("FV 11/2016"), QStringLiteral("FV 2/2017"),
                                                            QStringLiteral("FV 9/2017"), QStringLiteral("FV 10/2017"),
                                                            QStringLiteral("FV 1/2018")}));
    grid->SortBy(QStringLiteral("numer"), Qt::DescendingOrder);
    EXPECT_EQ(column(QStringLiteral("numer")).first(), QStringLiteral("FV 1/2018"));
    grid->SortBy(QStringLiteral("wartosc"));
    // The NULL amount of row 4 sorts lowest, followed by 5.50, 20.00, 100.00 and 1234.56.
    EXPECT_EQ(column(QStringLiteral("id")), (QStringList{QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("1"),
                                                         QStringLiteral("2"), QStringLiteral("5")}));
    // The sort survives a reopening of the query.
    model->setSql(kSql);
    EXPECT_EQ(column(QStringLiteral("id")).last(), QStringLiteral("5"));
}

TEST_F(DocumentGridTest, AGroupedListSortsInsideItsGroupsOrMovesWholeGroups)
{
    // Two customers' rows as the list orders them (its base order, the
    // reverse of the answer's); the customer's city is one value per group.
    model->setSql(QStringLiteral(
        "SELECT * FROM (VALUES (6, 20, 'Łódź', CAST(5 AS numeric(16,2))), (5, 20, 'Łódź', CAST(70 AS numeric(16,2))), "
        "(4, 20, 'Łódź', CAST(30 AS numeric(16,2))), (3, 10, 'Gdańsk', CAST(90 AS numeric(16,2))), "
        "(2, 10, 'Gdańsk', NULL), (1, 10, 'Gdańsk', CAST(40 AS numeric(16,2)))) AS T(ID, X_FIRMA, MIASTO, WARTOSC)"));
    // The function returns source row numbers in the order wanted. The answer arrives as IDs 6 to
    // 1, so counting from the last source row down to 0 gives 1 to 6.
    grid->SetBaseOrder([](const kel::db::QueryModel& M) {
        QVector<int> rows;
        for (int r = M.sourceRowCount() - 1; r >= 0; --r)
            rows.append(r);
        return rows;
    });
    grid->SetGroupField(QStringLiteral("x_firma"));
    const auto ids = [&] { return column(QStringLiteral("id")).join(u' '); };
    struct Case {
        const char* field;
        Qt::SortOrder order;
        const char* ids;
    };
    // Customer 10 owns IDs 1 to 3 with 40, NULL and 90; customer 20 owns 4 to 6 with 30, 70 and 5.
    // Ascending by amount gives 2 1 3 and then 6 4 5, and the groups keep their places. An empty
    // field name means no sort, which leaves the base order. When whole groups move, the rows
    // inside them stay in base order too.
    const Case cases[] = {
        {"", Qt::AscendingOrder, "1 2 3 4 5 6"},
        {"wartosc", Qt::AscendingOrder, "2 1 3 6 4 5"},
        {"wartosc", Qt::DescendingOrder, "3 1 2 5 4 6"},
        {"id", Qt::DescendingOrder, "3 2 1 6 5 4"},
        // One value per customer: the customers change places, whole.
        {"miasto", Qt::DescendingOrder, "4 5 6 1 2 3"},
        {"x_firma", Qt::DescendingOrder, "4 5 6 1 2 3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field);
        grid->SortBy(QString::fromLatin1(k.field), k.order);
        EXPECT_EQ(ids(), QString::fromLatin1(k.ids));
    }
    // A range filter narrows inside the groups and the sort still holds.
    grid->SortBy(QStringLiteral("wartosc"));
    grid->SetRange(QStringLiteral("wartosc"), TRangeBounds{Decimal(20), std::nullopt});
    // With a lower bound of 20, row 2 (NULL) and row 6 (5) drop out. The rest stay ascending in
    // their groups: 40 and 90, then 30 and 70.
    EXPECT_EQ(ids(), QStringLiteral("1 3 4 5"));
}

TEST_F(DocumentGridTest, FooterSumsAllRowsOrOnlyTheSelectedOnes)
{
    auto footer = [&](const QString& f) { return grid->FooterText(f).replace(QChar(0x00A0), QLatin1Char(' ')); };
    // 20.00 + 100.00 + 5.50 + 1234.56 = 1360.06. The NULL adds nothing to the sum, but its row
    // still counts as one of the five documents below.
    EXPECT_EQ(footer(QStringLiteral("wartosc")), QStringLiteral("1 360,06"));
    EXPECT_EQ(footer(QStringLiteral("numer")), QStringLiteral("5 dokumentów"));
    // One selected row still sums the whole list; two sum only themselves.
    view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(footer(QStringLiteral("numer")), QStringLiteral("5 dokumentów"));
    // The Select flag adds to the selection without clearing it, so rows 0 and 1 are now both
    // selected and the sum is 20.00 + 100.00.
    view->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(footer(QStringLiteral("wartosc")), QStringLiteral("120,00"));
    EXPECT_EQ(footer(QStringLiteral("numer")), QStringLiteral("2 dokumentów"));
}

TEST_F(DocumentGridTest, RangeFilterNarrowsTheGridAndItsFooter)
{
    TRangeBounds asked;
    bool confirm = true;
    TRangeBounds answer{std::nullopt, Decimal(100)};
    // Stands in for the range dialog. It notes the bounds it was offered before overwriting them,
    // and its return value plays the part of OK or Cancel.
    grid->RangeAsker = [&](QWidget*, TRangeBounds& b) {
        asked = b;
        if (confirm)
            b = answer;
        return confirm;
    };
    bool handled = false;
    EXPECT_TRUE(grid->FilterColumnByRange(nullptr, QStringLiteral("wartosc"), handled, QStringLiteral("wartosc")));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(asked.IsEmpty());
    // Up to 100: 20, 100 and 5.50; the empty value is outside any bound.
    EXPECT_EQ(column(QStringLiteral("id")), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(grid->FooterText(QStringLiteral("numer")), QStringLiteral("3 dokumentów"));
    // The dialog starts from the bounds in force; Cancel keeps them.
    confirm = false;
    handled = false;
    EXPECT_FALSE(grid->FilterColumnByRange(nullptr, QStringLiteral("wartosc"), handled, QStringLiteral("numer")));
    EXPECT_FALSE(handled);
    // The first call left asked empty, so finding the answer's bounds here proves that the asker
    // ran again and was offered the filter in force.
    EXPECT_EQ(asked, answer);
    EXPECT_EQ(model->rowCount(), 3);
    // A column without a range filter asks nothing.
    EXPECT_FALSE(grid->FilterColumnByRange(nullptr, QStringLiteral("numer"), handled, QStringLiteral("numer")));
    // Empty bounds lift the filter, and the row with the NULL amount comes back as well.
    grid->SetRange(QStringLiteral("wartosc"), TRangeBounds{});
    EXPECT_EQ(model->rowCount(), 5);
}

TEST_F(DocumentGridTest, RangeDialogRefusesAnUpperBoundBelowTheLower)
{
    TInputRangeForm form;
    form.edtOd->setText(QStringLiteral("50"));
    form.edtDo->setText(QStringLiteral("10"));
    // The form is not shown; Confirm is called directly. With 50 as the lower and 10 as the upper
    // bound it returns false and leaves one message. An empty upper field means no limit, so the
    // same lower bound is accepted afterwards.
    EXPECT_FALSE(form.Confirm());
    ASSERT_EQ(recorder().count(), 1);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Błędny zakres wartości."));
    form.edtDo->clear();
    EXPECT_TRUE(form.Confirm());
    EXPECT_EQ(form.Bounds(), (TRangeBounds{Decimal(50), std::nullopt}));
}

TEST_F(DocumentGridTest, ColumnChooserListsAllButBarredColumns)
{
    grid->SetColumnChoosable(QStringLiteral("numer"), false);
    // The unique_ptr takes over the menu, which is created here without a parent that would delete
    // it.
    std::unique_ptr<QMenu> menu(grid->ColumnChooserMenu(nullptr));
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Paragon"), QStringLiteral("Wartość")}));
    // Entry 1 is "Wartość", since the barred "Numer" has no entry. Unchecking it must hide the
    // column in the view and change what the grid itself reports.
    menu->actions().at(1)->setChecked(false);
    EXPECT_TRUE(view->isColumnHidden(model->fieldIndex(QStringLiteral("wartosc"))));
    EXPECT_FALSE(grid->ColumnVisible(QStringLiteral("wartosc")));
}

namespace {

// 2,000 invoices read in blocks of 10: the list shows its first rows long
// before the whole answer is in.
class BlockReadGridTest : public FormsFixture {
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        // Numbers run against the IDs: the first row inserted is 2000/2017 and the last is 1/2017.
        // Amounts are g * 1.25, with NULL in every tenth row, so 200 rows have no amount and the
        // largest is 2498.75.
        conn->exec(QStringLiteral(
            "DROP TABLE IF EXISTS T_FS; "
            "CREATE TABLE T_FS (ID serial PRIMARY KEY, IDX integer, NR varchar(20), WARTOSC numeric(16,2)); "
            "INSERT INTO T_FS (IDX, NR, WARTOSC) SELECT 2001 - g, (2001 - g) || '/2017', "
            "CASE WHEN g % 10 = 0 THEN NULL ELSE g * 1.25 END FROM generate_series(1, 2000) g"));
        host = std::make_unique<QWidget>();
        auto* l = new QVBoxLayout(host.get());
        view = new QTableView(host.get());
        l->addWidget(view);
        model = new kel::db::QueryModel(*conn, view);
        // Block reading and both block sizes are set before a query is opened, so the first answer
        // already arrives ten rows at a time.
        model->setReadInBlocks(true);
        model->setBlockSize(10);
        model->setReadBlockSize(10);
        view->setModel(model);
        grid = new TDocumentGrid(view, model);
        l->addWidget(grid->Footer());
        grid->AddColumn(QStringLiteral("numer"), QStringLiteral("Numer"));
        grid->AddColumn(QStringLiteral("wartosc"), QStringLiteral("Wartość"));
        grid->SetDocNumberColumn(QStringLiteral("numer"));
        grid->SetRangeColumn(QStringLiteral("wartosc"));
        grid->SetFooter(QStringLiteral("wartosc"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
        grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));
        // Ties the shown number to the columns the server sorts by, with T.ID settling equal T.IDX
        // values. The amount gets no such order, and the sorting test relies on this difference.
        grid->SetServerOrder(QStringLiteral("numer"), {QStringLiteral("T.IDX"), QStringLiteral("T.ID")});
        host->show();
    }
    // The default limit lies above every amount, so it lets all 2,000 rows through.
    void open(const QString& Below = QStringLiteral("100000"))
    {
        model->setSql(kSql, {Below});
    }
    QString waitForFooter(const QString& Field)
    {
        // Each round lets the event loop deliver the footer's result. After 400 rounds the empty
        // text is returned, and the caller's comparison fails instead of the test hanging.
        for (int i = 0; i < 400 && grid->FooterText(Field).isEmpty(); ++i)
            kel::test::processEvents(5);
        return grid->FooterText(Field);
    }
    // Gets the expected sum from a separate query on the table, formatted as the footer is.
    // COALESCE gives 0 when no row matches, so there is a number to parse.
    QString sum(const QString& Where)
    {
        return FormatDisplayValue(
            *Decimal::parse(value(QStringLiteral("SELECT COALESCE(SUM(WARTOSC), 0) FROM T_FS WHERE ") + Where).toString()),
            QStringLiteral(",#0.00"));
    }
    // This member hides the file's other kSql inside the fixture and its tests. The COALESCE in
    // the condition keeps rows without an amount, which a bare comparison with NULL would drop.
    const QString kSql = QStringLiteral(
        "SELECT T.ID, T.IDX, T.NR AS NUMER, T.WARTOSC FROM T_FS T WHERE COALESCE(T.WARTOSC, 0) < CAST(:BELOW AS numeric) "
        "ORDER BY T.ID DESC");
    std::unique_ptr<QWidget> host;
    QTableView* view = nullptr;
    kel::db::QueryModel* model = nullptr;
    TDocumentGrid* grid = nullptr;
};

} // namespace

// The footer sums the whole list on the server, with the list's filter and
// the range filters, and does not wait for the whole answer to be read.
TEST_F(BlockReadGridTest, FooterSumsOfTheWholeListComeFromTheServer)
{
    open();
    const QString total = waitForFooter(QStringLiteral("wartosc"));
    EXPECT_FALSE(model->complete()) << "the sums came before the whole answer";
    EXPECT_TRUE(grid->FooterFromServer());
    EXPECT_EQ(total, sum(QStringLiteral("TRUE")));
    // A count of 2000 needs the group separator, hence the formatter. The counts below stay under
    // 1000 and can be joined to the word directly.
    EXPECT_EQ(grid->FooterText(QStringLiteral("numer")), FormatDisplayValue(Decimal(2000), QStringLiteral(",#0 dokumentów")));

    // The list's own filter.
    open(QStringLiteral("1000"));
    // waitForFooter returns as soon as there is text, so this also requires the reopened list to
    // have dropped its former sum. The limit leaves 920 rows: 720 with amounts below 1000 and the
    // 200 without one.
    EXPECT_EQ(waitForFooter(QStringLiteral("wartosc")), sum(QStringLiteral("COALESCE(WARTOSC, 0) < 1000")));
    EXPECT_EQ(grid->FooterText(QStringLiteral("numer")),
              value(QStringLiteral("SELECT COUNT(*) FROM T_FS WHERE COALESCE(WARTOSC, 0) < 1000")).toString() +
                  QStringLiteral(" dokumentów"));

    // A range filter: an empty value is inside no bounds.
    grid->SetRange(QStringLiteral("wartosc"), TRangeBounds{Decimal(100), Decimal(200)});
    // Amounts from 100 to 200 belong to g from 80 to 160. Of these 81 rows nine have NULL, so 72
    // remain.
    EXPECT_EQ(waitForFooter(QStringLiteral("wartosc")), sum(QStringLiteral("WARTOSC BETWEEN 100 AND 200")));
    EXPECT_EQ(grid->FooterText(QStringLiteral("numer")),
              value(QStringLiteral("SELECT COUNT(*) FROM T_FS WHERE WARTOSC BETWEEN 100 AND 200")).toString() +
                  QStringLiteral(" dokumentów"));
}

// A sort by a column the server can order shows the first rows of the new
// order at once, keeps it through a new run of the query and gives the
// list's own order back when the sort is cleared.
TEST_F(BlockReadGridTest, TheServerSortsWithoutTheWholeAnswerBeingRead)
{
    open();
    ASSERT_EQ(model->value(0, QStringLiteral("id")).toInt(), 2000);
    grid->SortBy(QStringLiteral("numer"));
    EXPECT_TRUE(grid->SortedByServer());
    EXPECT_FALSE(model->complete());
    EXPECT_EQ(model->totalRowCount(), 10) << "only the first block is read";
    EXPECT_EQ(model->value(0, QStringLiteral("numer")).toString(), QStringLiteral("1/2017"));
    EXPECT_EQ(model->value(1, QStringLiteral("numer")).toString(), QStringLiteral("2/2017"));
    // Sorting takes the current row to the top, where the new order begins.
    EXPECT_EQ(view->currentIndex().row(), 0);

    grid->SortBy(QStringLiteral("numer"), Qt::DescendingOrder);
    EXPECT_EQ(model->value(0, QStringLiteral("numer")).toString(), QStringLiteral("2000/2017"));
    // A new run of the list (a filter typed) keeps the order, and the
    // footer still sums the whole answer.
    open(QStringLiteral("1000"));
    // 2000/2017 has the amount 1.25, so it passes the limit of 1000 and must still lead the
    // descending order.
    EXPECT_EQ(model->value(0, QStringLiteral("numer")).toString(), QStringLiteral("2000/2017"));
    EXPECT_EQ(waitForFooter(QStringLiteral("wartosc")), sum(QStringLiteral("COALESCE(WARTOSC, 0) < 1000")));

    // A column without a server order sorts here, over the whole answer.
    grid->SortBy(QStringLiteral("wartosc"));
    EXPECT_FALSE(grid->SortedByServer());
    // Sorting on this side needs every row, so the rest of the answer has been read by the time
    // SortBy returns. The NULL amounts come first, as in the small grid.
    EXPECT_TRUE(model->complete());
    EXPECT_TRUE(model->value(0, QStringLiteral("wartosc")).isNull());
    grid->SortBy(QString());
    EXPECT_EQ(model->value(0, QStringLiteral("id")).toInt(), 2000);
}

// The server's key of a number orders as the grid's comparison does.
TEST_F(BlockReadGridTest, TheServersNumberKeyIsTheListsNumberKey)
{
    for (const char* nr : {"12/2017", "9/2017", "7/03/2017", "7/2017/A", "A/12/2017", "12", "", "0012/2016"}) {
        const QString number = QString::fromLatin1(nr);
        // The server gets the bare number and DocNumberSortKey the same number behind "FV ", so
        // that prefix must not change the key. The inputs include one with a month, one with a
        // suffix, a lone number, leading zeros and an empty string.
        kel::db::Query q(*conn, QStringLiteral("SELECT KEL_NR_SORTKEY(:NR)"));
        q.setParam(QStringLiteral("NR"), number);
        q.open();
        EXPECT_EQ(q.field(0).asString(), DocNumberSortKey(QStringLiteral("FV ") + number)) << nr;
    }
}

// Export, print and "select all" read the rest of a list block by block
// under a progress bar whose length is the footer's count, and the windows
// go on painting meanwhile.
TEST_F(BlockReadGridTest, ReadingTheWholeListShowsItsProgress)
{
    open();
    // The wait is for its effect, not its text: the footer's count gives the model the expected
    // 2,000 rows, which the progress bar takes as its length.
    waitForFooter(QStringLiteral("wartosc"));
    ASSERT_FALSE(model->complete());
    EXPECT_EQ(model->expectedRowCount(), 2000);
    int ticks = 0;
    int longest = 0;
    QTimer tick;
    // A timer with interval 0 fires whenever the event loop runs, so ticks stays 0 if FetchAllRows
    // blocks without handling events. Each tick looks for the progress dialog by its object name
    // and notes its maximum; longest stays 0 if none is seen.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++ticks;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->objectName() == QStringLiteral("ReadRowsProgress"))
                longest = p->maximum();
    });
    tick.start(0);
    FetchAllRows(model);
    tick.stop();
    EXPECT_TRUE(model->complete());
    EXPECT_EQ(model->rowCount(), 2000);
    EXPECT_GT(ticks, 0) << "the event loop ran while the rows were read";
    EXPECT_EQ(longest, 2000);
}
