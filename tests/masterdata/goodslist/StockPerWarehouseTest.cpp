// The stock per warehouse: the work table on a transaction of its own,
// one column per warehouse whatever the warehouse is called, and the
// window over it.
#include "core/MirtTransactions.h"
#include "masterdata/common/CommonMasterWindows.h"
#include "masterdata/goodslist/GoodsListWindows.h"
#include "masterdata/goodslist/ListStanyWgMagazynow.h"
#include "masterdata/goodslist/StanyWgMagazynow.h"
#include "platform/db/Query.h"
#include "tests/masterdata/MasterWindowTest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableView>

using kel::test::recorder;
namespace gl = kel::goodslist;

namespace {

// Shared data for the stock tests: six warehouses with awkward names and four items, covering an
// item with stock, one without, a service and a hidden one. The tests read the warehouse list on
// the main connection, derive the columns from it, and build the work table on a separately opened
// transaction, so its visibility and lifetime can be checked from outside. The ids collected in
// SetUp are how the tests find their values and what TearDown deletes.
class StockPerWarehouse : public kel::test::MasterWindowTest {
protected:
    StockPerWarehouse()
        : MasterWindowTest([] {
            RegisterCommonMasterWindows();
            RegisterGoodsListWindows();
        })
    {
    }

    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // A skip raised in the base SetUp doesn't leave this function by itself, so it has to be
        // asked for before any row is inserted.
        if (IsSkipped())
            return;
        // Names that break a table whose columns are the names themselves.
        for (const QString& name : {QStringLiteral("id"), QStringLiteral("Towar"), QStringLiteral("Mag \"A\""),
                                    QStringLiteral("Dubel"), QStringLiteral("Dubel"), QStringLiteral("Skład Łódź")})
            mags << md().warehouse(name, QStringLiteral("S%1").arg(mags.size()));
        // The four items differ in one respect each: stocked, without a stock row, of kind 2, and
        // (below) flagged UKRYTY. Only the first two are expected in the work table.
        wkret = md().goods({.name = QStringLiteral("Wkręt"), .symbol = QStringLiteral("WK")});
        bare = md().goods({.name = QStringLiteral("Bez stanów"), .symbol = QStringLiteral("BS")});
        service = md().goods({.name = QStringLiteral("Montaż"), .symbol = QStringLiteral("US"), .kind = 2});
        hidden = md().goods({.name = QStringLiteral("Ukryty"), .symbol = QStringLiteral("UK")});
        exec(QStringLiteral("UPDATE TOWAR SET UKRYTY = true WHERE ID = %1").arg(hidden));
        // "Wkręt": 5 in each warehouse times its position, none in the last.
        for (int i = 0; i + 1 < mags.size(); ++i)
            exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) VALUES (%1, %2, %3)")
                     .arg(wkret)
                     .arg(mags[i])
                     .arg(5 * (i + 1)));
        // The service gets a real quantity on purpose. Its absence from the work table then comes
        // from its kind and not from a lack of stock.
        exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) VALUES (%1, %2, 7)")
                 .arg(service)
                 .arg(mags[0]));
    }
    void TearDown() override
    {
        // After a skip the ids are still 0 and mags is empty, which would leave "IN ()" in the
        // last statement, a syntax error. The base TearDown runs either way.
        if (!IsSkipped()) {
            // Link rows go first, then the items and warehouses they refer to. These two deletes
            // have no WHERE, so they empty the tables for whatever test runs next, including rows
            // this fixture didn't insert.
            exec(QStringLiteral("DELETE FROM TOWAR_X_GRUPATOWAROW"));
            exec(QStringLiteral("DELETE FROM TOWAR_X_MAGAZYN"));
            exec(QStringLiteral("DELETE FROM TOWAR WHERE ID IN (%1, %2, %3, %4)").arg(wkret).arg(bare).arg(service).arg(hidden));
            QStringList ids;
            for (int m : mags)
                ids << QString::number(m);
            exec(QStringLiteral("DELETE FROM MAGAZYN WHERE ID IN (%1)").arg(ids.join(QLatin1Char(','))));
        }
        MasterWindowTest::TearDown();
    }

    // The caller owns the connection. Tests that check the end of the work table roll back
    // explicitly, because they still need the connection afterwards to ask whether the table is
    // gone.
    static std::unique_ptr<kel::db::Connection> transaction()
    {
        return std::unique_ptr<kel::db::Connection>(OpenTransactionConnection(nullptr, true));
    }
    // The field of the warehouse column captioned... by the warehouse's id.
    static QString fieldOf(const QVector<TStockColumn>& Columns, const QVector<gl::TStockWarehouse>& Warehouses,
                           int WarehouseId)
    {
        // Columns holds id, Towar and Symbol before the warehouses, so warehouse i sits at 3 + i;
        // the second warehouse in the list is Columns[4]. Matching by id keeps the two "Dubel"
        // warehouses apart. An unknown id gives an empty string, which the caller must check
        // before putting it into SQL.
        for (int i = 0; i < Warehouses.size(); ++i)
            if (Warehouses[i].Id == WarehouseId)
                return Columns[3 + i].Field;
        return {};
    }
    static QString quantity(kel::db::Connection& Tx, const QString& Field, int Goods)
    {
        // A column name can't be a bound parameter, so Field is spliced into the statement while
        // the item id is bound. The cast to text keeps the scale, which is why the tests expect
        // "5.000" and not "5".
        return kel::test::text(Tx, QStringLiteral("SELECT %1::text FROM TEMP_STANY_MAGAZYNOWE WHERE ID = :ID").arg(Field),
                               {Goods});
    }
    static bool hasTable(kel::db::Connection& C)
    {
        // pg_temp is the temporary schema of the asking session, so the answer concerns that
        // connection alone. to_regclass gives NULL for an unknown name instead of an error, which
        // would abort the surrounding transaction.
        return kel::test::value(C, QStringLiteral("SELECT to_regclass('pg_temp.temp_stany_magazynowe') IS NOT NULL")).toBool();
    }

    // Warehouse ids in the order SetUp creates them, not the order of the columns, which follow
    // the names. Use fieldOf to get from a position here to a column.
    QVector<int> mags;
    int wkret = 0, bare = 0, service = 0, hidden = 0;
};

TEST_F(StockPerWarehouse, EveryWarehouseGetsItsOwnColumnWhateverItsName)
{
    const auto warehouses = gl::StockWarehouses(main(), -1);
    const auto columns = gl::StockColumns(warehouses);
    ASSERT_EQ(columns.size(), warehouses.size() + 3);
    EXPECT_EQ(columns[0].Caption, QStringLiteral("id"));
    EXPECT_EQ(columns[1].Caption, QStringLiteral("Towar"));
    EXPECT_EQ(columns[2].Caption, QStringLiteral("Symbol"));
    QStringList captions;
    for (const auto& w : warehouses)
        captions << w.Name;
    QStringList byName;
    // The database sorts the reference list too, so its collation decides where "Skład Łódź" goes
    // and the test needs no sorting rule of its own. Names alone are compared here; the quantities
    // below tell the two "Dubel" columns apart.
    kel::db::Query q(main(), QStringLiteral("SELECT NAZWA FROM MAGAZYN ORDER BY NAZWA, ID"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        byName << q.field(0).asString();
    EXPECT_EQ(captions, byName) << "warehouses by name";

    auto tx = transaction();
    gl::BuildStockTable(*tx, warehouses);
    struct Case {
        int position;  // in mags
        const char* qty;
    };
    // Position i holds 5 * (i + 1), so position 3, the first "Dubel", reads 20.000 and position 4,
    // the second, 25.000. Equal names that shared a column would fail one of the two. Position 5
    // has no stock row and reads 0.000.
    for (const Case& c : {Case{0, "5.000"}, Case{1, "10.000"}, Case{2, "15.000"}, Case{3, "20.000"}, Case{4, "25.000"},
                          Case{5, "0.000"}}) {
        SCOPED_TRACE(c.position);
        const QString field = fieldOf(columns, warehouses, mags[c.position]);
        ASSERT_FALSE(field.isEmpty());
        EXPECT_EQ(quantity(*tx, field, wkret), QString::fromLatin1(c.qty));
        EXPECT_EQ(quantity(*tx, field, bare), QStringLiteral("0.000")) << "no stock row reads 0";
    }
    EXPECT_EQ(kel::test::value(*tx, QStringLiteral("SELECT COUNT(*) FROM TEMP_STANY_MAGAZYNOWE WHERE ID IN (:S, :H)"),
                               {service, hidden})
                  .toInt(),
              0)
        << "neither services nor hidden items";
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT TOWAR || '/' || SYMBOL FROM TEMP_STANY_MAGAZYNOWE WHERE ID = :ID"),
                              {wkret}),
              QStringLiteral("Wkręt/WK"));
    RollbackTransaction(*tx);
    // Asked on the same connection that built the table, as another session couldn't see it in
    // either case.
    EXPECT_FALSE(hasTable(*tx)) << "the table ends with its transaction";
}

TEST_F(StockPerWarehouse, TwoWorkstationsEachBuildAndSeeTheirOwnTable)
{
    const auto warehouses = gl::StockWarehouses(main(), -1);
    auto first = transaction();
    auto second = transaction();
    // A second builder that had to wait for the first would fail here
    // instead of hanging the test.
    second->exec(QStringLiteral("SET LOCAL lock_timeout = '2s'"));
    gl::BuildStockTable(*first, warehouses);
    // Index 3 is the first column after the three fixed ones. The same field name serves both
    // transactions because both tables are built from the same warehouse list.
    const QString field = gl::StockColumns(warehouses)[3].Field;
    // Marks the first table with a value the fixture doesn't store. If the second builder reused
    // or saw this table, its maximum would read 999.000.
    first->exec(QStringLiteral("UPDATE TEMP_STANY_MAGAZYNOWE SET %1 = 999").arg(field));
    ASSERT_NO_THROW(gl::BuildStockTable(*second, warehouses));
    EXPECT_NE(kel::test::text(*second, QStringLiteral("SELECT MAX(%1)::text FROM TEMP_STANY_MAGAZYNOWE").arg(field)),
              QStringLiteral("999.000"));
    EXPECT_FALSE(hasTable(main())) << "the main connection sees neither";
    // The first transaction ends while the second is still open, to show that dropping one table
    // leaves the other in place.
    RollbackTransaction(*first);
    EXPECT_FALSE(hasTable(*first));
    EXPECT_TRUE(hasTable(*second)) << "the other workstation's table stays while its window is open";
    RollbackTransaction(*second);
}

TEST_F(StockPerWarehouse, TheWindowShowsNamedColumnsAndFiltersByGroup)
{
    const int group = kel::test::insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Złącza')"));
    exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) VALUES (%1, %2)").arg(wkret).arg(group));
    QString title;
    QStringList headers;
    QString wkretInFirst;
    // Starting at -1 makes the row count checks at the end fail if the callback never ran.
    int allRows = -1, groupRows = -1;
    QVector<int> widths;
    // The callback has to be set up before the window opens, because it reads and closes the
    // window while ShowStanyWgMagazynow is still running. What it finds is copied to the locals
    // above, since the form may be gone once that call returns.
    whenModal([&] {
        auto* w = qobject_cast<TListStanyWgMagazynowForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Stany wg magazynów"));
        title = w->ListTitle();
        QHeaderView* header = w->GridStany->horizontalHeader();
        // Walks the sections as the user sees them, from left to right, and leaves hidden ones
        // out. The item's own id column must not turn up here, or it would take the first place
        // that the checks below expect for "Towar".
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical)) {
                headers << w->QStany->headerData(logical, Qt::Horizontal).toString();
                widths << w->GridStany->columnWidth(logical);
            }
        }
        EXPECT_EQ(w->cbGrupa->itemText(0), QStringLiteral("<Wszystkie>"));
        allRows = w->QStany->rowCount();
        const int row = w->QStany->findRow(QStringLiteral("ID"), wkret);
        const int col = w->QStany->fieldIndex(w->Columns()[3 + 0].Field);
        // Either lookup can give -1. The text then stays empty and the check after the window has
        // closed reports it.
        if (row >= 0 && col >= 0)
            wkretInFirst = GridCellText(w->GridStany, row, col);
        kel::test::grabToPng(w, QStringLiteral("ListStanyWgMagazynow"));
        w->cbGrupa->setCurrentIndex(w->cbGrupa->findData(group));
        // setCurrentIndex doesn't emit activated, which Qt keeps for a choice made by the user, so
        // the signal is sent by hand. The row count is read straight after, so the filter has to
        // be applied within this call.
        emit w->cbGrupa->activated(w->cbGrupa->currentIndex());
        groupRows = w->QStany->rowCount();
        EXPECT_EQ(w->QStany->value(0, QStringLiteral("ID")).toInt(), wkret);
        w->close();
    });
    ShowStanyWgMagazynow(nullptr);
    EXPECT_EQ(recorder().count(), 0u) << shownTexts().join(QLatin1Char('\n')).toStdString();

    const QString today = value(QStringLiteral("SELECT to_char(CURRENT_DATE, 'YYYY-MM-DD')")).toString();
    EXPECT_EQ(title, QStringLiteral("Stany magazynowe ") + today);
    // The database may hold other warehouses as well, so the number of headers has a lower bound
    // and not an exact value.
    ASSERT_GE(headers.size(), 2 + mags.size());
    EXPECT_EQ(headers.mid(0, 2), (QStringList{QStringLiteral("Towar"), QStringLiteral("Symbol")}));
    for (const QString& name : {QStringLiteral("id"), QStringLiteral("Towar"), QStringLiteral("Mag \"A\""),
                                QStringLiteral("Skład Łódź")})
        EXPECT_TRUE(headers.mid(2).contains(name)) << name.toStdString();
    // Both warehouses of the same name need a header of their own; contains() would be satisfied
    // with one.
    EXPECT_EQ(headers.mid(2).count(QStringLiteral("Dubel")), 2);
    EXPECT_EQ(widths[0], 160);
    EXPECT_EQ(widths[1], 90);
    // At least the stocked item and the one without stock are listed. With the group chosen, just
    // the one item linked to it is left.
    EXPECT_GE(allRows, 2);
    EXPECT_EQ(groupRows, 1);
    EXPECT_FALSE(wkretInFirst.isEmpty());
    EXPECT_FALSE(hasTable(main()));
}

} // namespace
