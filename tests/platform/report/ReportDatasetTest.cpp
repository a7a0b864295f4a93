// The three dataset sources: a query of the database layer (numeric
// columns exact, the caller's cursor left where it was), an in-memory
// table and a Qt model.

#include "platform/db/Query.h"
#include "tests/platform/report/ReportTestSupport.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QStandardItemModel>

using namespace kel;
using namespace kel::report;
using namespace kel::report::test;

namespace {

// Builds a report with one master band and one memo whose text shows five fields separated by "|".
// The dataset is named but not attached, so the caller must register one under the same name
// before preparing the report.
std::unique_ptr<Report> listOf(const QString& dataset)
{
    auto report = std::make_unique<Report>();
    Band* band = report->addPage(QStringLiteral("Strona"))->addBand(BandKind::MasterData, QStringLiteral("Dane"));
    band->setDataset(dataset);
    Memo* memo = band->addMemo(QStringLiteral("Wiersz"));
    memo->setGeometry(0, 0, 190, 5);
    // The format is for every number of the memo, the line number too.
    memo->setFormat(DisplayFormat::number(QStringLiteral(",#0.00")));
    // arg puts the dataset's name in place of each %1. The last field multiplies the amount, which
    // shows that the expression receives a number and not formatted text.
    EXPECT_TRUE(memo->setText(QStringLiteral("[Line#]|[%1.\"t\"]|[%1.\"kwota\"]|[%1.\"data\"]|[%1.\"pusty\"]|[%1.\"kwota\" * 3]")
                                  .arg(dataset)));
    return report;
}

} // namespace

TEST(QueryDataset, ExactAmountsDatesAndNullsWithTheCursorKept)
{
    auto conn = kel::test::openCompany();
    db::Query q(*conn, QStringLiteral(
                           "SELECT n AS lp, 'Łódź ' || n AS t, (n * 1111.11)::numeric(16,2) AS kwota, "
                           "DATE '2017-10-26' + n AS data, NULL::text AS pusty, 0.1::numeric + 0.2 AS suma "
                           "FROM generate_series(1, 3) AS n ORDER BY n"));
    // The dataset works on the caller's own query object instead of a copy, which is why the test
    // can look at q below to see what a run did to it.
    auto dataset = std::make_shared<QueryDataset>(q);
    EXPECT_EQ(dataset->rowCount(), 0);  // closed: the run opens it
    auto report = listOf(QStringLiteral("frQuery"));
    report->setDataset(QStringLiteral("frQuery"), dataset);
    const QStringList rows = textsOf(prepared(*report), QStringLiteral("Wiersz"));
    // For n = 1 the amount is 1111.11, the date is one day after 2017-10-26 and the last field is
    // 3 * 1111.11 = 3333.33. The null column prints as nothing between two bars. Thousands are
    // separated by a no-break space, U+00A0.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1,00|Łódź 1|1\u00a0111,11|2017-10-27||3\u00a0333,33"),
                                 QStringLiteral("2,00|Łódź 2|2\u00a0222,22|2017-10-28||6\u00a0666,66"),
                                 QStringLiteral("3,00|Łódź 3|3\u00a0333,33|2017-10-29||9\u00a0999,99")}));
    // The run leaves the query open, and the direct value reads below depend on that.
    ASSERT_TRUE(q.isOpen());
    // Field names are matched without regard to case. kwota is the third column, hence index 2.
    EXPECT_EQ(dataset->fieldIndex(QStringLiteral("KWOTA")), 2);
    const QVariant amount = dataset->value(0, 2);
    ASSERT_TRUE(IsNumber(amount));
    EXPECT_EQ(amount.value<Decimal>().toString(), QStringLiteral("1111.11"));
    // 0.1 + 0.2 must be exactly 0.3. Had the column passed through a binary double, the sum would
    // be slightly off and this comparison would fail.
    EXPECT_EQ(dataset->value(0, 5).value<Decimal>(), *Decimal::parse(u"0.3"));
    EXPECT_TRUE(IsNumber(dataset->value(2, 0)));
    EXPECT_EQ(dataset->value(1, 3).toDate(), QDate(2017, 10, 28));
    EXPECT_TRUE(IsNull(dataset->value(0, 4)));

    // The caller's current row is where it was after a run.
    q.seek(1);
    // The run reads all three rows, so the cursor has to be put back to row 1 afterwards for the
    // next check to hold.
    prepared(*report);
    EXPECT_EQ(q.recNo(), 1);
}

TEST(ModelDataset, RowsOfAModelByRoleWithHeaderNames)
{
    QStandardItemModel model(0, 5);
    model.setHorizontalHeaderLabels({QStringLiteral("t"), QStringLiteral("kwota"), QStringLiteral("data"),
                                     QStringLiteral("pusty"), QStringLiteral("ukryta")});
    // The tester watches the model's signals and checks its consistency while the rows are
    // appended, so a faulty model is not mistaken for a dataset error.
    QAbstractItemModelTester tester(&model);
    for (int i = 1; i <= 2; ++i) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QStringLiteral("Żuraw %1").arg(i));
        auto* amount = new QStandardItem;
        // The amount is stored as a Decimal inside the variant: 0.5 for the first row and 1 for
        // the second, which the memo prints as 0,50 and 1,00 and, tripled, as 1,50 and 3,00.
        amount->setData(QVariant::fromValue(Decimal(i) * *Decimal::parse(u"0.5")), Qt::EditRole);
        row << amount;
        auto* date = new QStandardItem;
        date->setData(QDate(2017, 1, i), Qt::EditRole);
        // The fourth item holds no data and prints as empty. The fifth column is one the memo
        // never names.
        row << date << new QStandardItem << new QStandardItem(QStringLiteral("x"));
        // The model takes ownership of the items here, so the plain new calls above need no
        // delete.
        model.appendRow(row);
    }
    auto report = listOf(QStringLiteral("frModel"));
    report->setDataset(QStringLiteral("frModel"), std::make_shared<ModelDataset>(&model));
    EXPECT_EQ(textsOf(prepared(*report), QStringLiteral("Wiersz")),
              (QStringList{QStringLiteral("1,00|Żuraw 1|0,50|2017-01-01||1,50"),
                           QStringLiteral("2,00|Żuraw 2|1,00|2017-01-02||3,00")}));
    // Names given by the caller take the place of the header's.
    ModelDataset named(&model, Qt::DisplayRole, {QStringLiteral("a"), QStringLiteral("b")});
    // Two names for a model of five columns leave two fields. The header's names no longer work,
    // so "t" is not found and gives -1.
    EXPECT_EQ(named.fieldCount(), 2);
    EXPECT_EQ(named.fieldIndex(QStringLiteral("B")), 1);
    EXPECT_EQ(named.fieldIndex(QStringLiteral("t")), -1);
}

TEST(TableDataset, ValuesAreNormalisedAndMissingOnesAreNull)
{
    TableDataset table({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Two values for three columns: the row is accepted and its third field reads as null. The int
    // and the double both come back as Decimal.
    table.addRow({5, 2.5});
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.value(0, 0).value<Decimal>(), Decimal(5));
    EXPECT_EQ(table.value(0, 1).value<Decimal>(), *Decimal::parse(u"2.5"));
    EXPECT_TRUE(IsNull(table.value(0, 2)));
    // A row past the end also reads as null instead of failing.
    EXPECT_TRUE(IsNull(table.value(3, 0)));
    EXPECT_EQ(table.fieldIndex(QStringLiteral("C")), 2);
}
