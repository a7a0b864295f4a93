// Orders, offers and leases as the database keeps them: customer and
// purchase order status from line states and from the invoices that serve
// them, closing an order, sales order fulfilment with and without
// tracking, line renumbering of every order kind, the hidden lease item
// and issue numbering past the numbers that issues gave up.
#include "platform/db/Query.h"
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using kel::db::Connection;
using kel::db::Query;
using kel::test::value;
using kel::test::text;
using kel::test::exec;
using kel::test::insertId;

struct Master {
    int vat23 = 0;
    int customer = 0;
    int goods = 0;
    int goods2 = 0;
    int warehouse = 0;
};

class Orders : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = kel::test::openCompany();
        kel::test::MasterData md(*db);
        m.vat23 = md.vat23();
        m.customer = md.customer();
        m.goods = md.goods({.symbol = QStringLiteral("T1")});
        m.goods2 = md.goods({.name = QStringLiteral("Towar 2"), .symbol = QStringLiteral("T2")});
        m.warehouse = md.warehouse(QStringLiteral("Główny"), QStringLiteral("MG"));
    }
    static void TearDownTestSuite() { db.reset(); }

    // A customer (ZMO) or purchase (ZMW) order with one line per quantity.
    static int order(const QString& kind, const QStringList& quantities, std::vector<int>* lines = nullptr)
    {
        const int id = insertId(*db, QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, X_WALUTA) "
                                                    "VALUES (:F, TIMESTAMP '2017-05-10 10:00', NULL)")
                                         .arg(kind),
                                {m.customer});
        for (const QString& q : quantities) {
            const int l = insertId(*db, QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, X_TOWAR, ILOSC, CENANETTO, X_VAT) "
                                                       "VALUES (:D, :T, CAST(:Q AS numeric), 10, :V)")
                                            .arg(kind),
                                   {id, m.goods, q, m.vat23});
            if (lines)
                lines->push_back(l);
        }
        return id;
    }

    // A sales (FS) or purchase (FZ) invoice with one line serving an order line.
    static int invoiceFor(const QString& kind, int orderLine, const QString& qty)
    {
        const bool sales = kind == QLatin1String("ZMO");
        const int doc = sales
            ? insertId(*db, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY) "
                                           "VALUES (TIMESTAMP '2017-05-11 10:00', true, false, :K, -1, DATE '2017-05-11')"),
                       {m.customer})
            // Each purchase invoice of the supplier has a number of its own.
            : insertId(*db, QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG) "
                                           "VALUES (TIMESTAMP '2017-05-11 10:00', TIMESTAMP '2017-05-11 10:00', :K, -1, "
                                           "'F/' || nextval('FZ_ID_SEQ'))"),
                       {m.customer});
        insertId(*db, QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO, %2) "
                                     "VALUES (:D, 1, :T, :V, CAST(:Q AS numeric), 10, :L)")
                          .arg(sales ? QStringLiteral("FS") : QStringLiteral("FZ"),
                               sales ? QStringLiteral("X_ZMO_X_POZYCJA") : QStringLiteral("X_ZMW_X_POZYCJA")),
                 {doc, m.goods, m.vat23, qty, orderLine});
        return doc;
    }

    static int status(const QString& table, int id)
    {
        return value(*db, QStringLiteral("SELECT X_ZM_STATUS FROM %1 WHERE ID = :I").arg(table), {id}).toInt();
    }

    static std::unique_ptr<Connection> db;
    static Master m;
};
std::unique_ptr<Connection> Orders::db;
Master Orders::m;

// ---------------------------------------------------------------------------
// The order's status from the states of its lines, for both order kinds.
struct StatusCase {
    std::vector<int> lineStates;
    int orderStatus;
    bool linesDeleted = false;  // every line deleted after taking its state
};

class OrderStatus : public Orders, public ::testing::WithParamInterface<std::tuple<const char*, StatusCase>> {};

TEST_P(OrderStatus, FollowsTheLines)
{
    const QString kind = QString::fromLatin1(std::get<0>(GetParam()));
    const StatusCase& k = std::get<1>(GetParam());
    std::vector<int> lines;
    QStringList qty;
    for (size_t i = 0; i < k.lineStates.size(); ++i)
        qty << QStringLiteral("5");
    const int id = order(kind, qty, &lines);
    EXPECT_EQ(status(kind, id), 1) << "a new order waits";
    for (size_t i = 0; i < lines.size(); ++i)
        exec(*db, QStringLiteral("UPDATE %1_X_POZYCJA SET X_ZM_STATUS = :S WHERE ID = :I").arg(kind),
             {k.lineStates[i], lines[i]});
    if (k.linesDeleted)
        exec(*db, QStringLiteral("DELETE FROM %1_X_POZYCJA WHERE X_%1 = :I").arg(kind), {id});
    EXPECT_EQ(status(kind, id), k.orderStatus);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderStatus,
    ::testing::Combine(::testing::Values("ZMO", "ZMW"),
                       ::testing::Values(StatusCase{{1, 1}, 1}, StatusCase{{2, 2}, 2}, StatusCase{{3, 3}, 3},
                                         StatusCase{{4, 4}, 4}, StatusCase{{3, 4}, 3}, StatusCase{{1, 3}, 2},
                                         StatusCase{{1, 4}, 2}, StatusCase{{2, 3}, 2},
                                         // an order left without lines waits again
                                         StatusCase{{3, 3}, 1, true})));

// An order line of 10 invoiced by 4 and 6 is fulfilled; deleting the
// invoice of 6 makes it partly fulfilled again, and the order follows.
class InvoicedOrder : public Orders, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvoicedOrder, LineAndOrderFollowTheInvoices)
{
    const QString kind = QString::fromLatin1(GetParam());
    const QString inv = kind == QLatin1String("ZMO") ? QStringLiteral("FS") : QStringLiteral("FZ");
    std::vector<int> lines;
    const int id = order(kind, {QStringLiteral("10")}, &lines);
    const QString line = kind + QStringLiteral("_X_POZYCJA");

    invoiceFor(kind, lines[0], QStringLiteral("4"));
    EXPECT_EQ(status(line, lines[0]), 2);
    EXPECT_EQ(status(kind, id), 2);
    const int second = invoiceFor(kind, lines[0], QStringLiteral("6"));
    EXPECT_EQ(status(line, lines[0]), 3);
    EXPECT_EQ(status(kind, id), 3);
    // Deleted as the invoice window deletes it: its lines, then the header.
    exec(*db, QStringLiteral("DELETE FROM %1_X_POZYCJA WHERE X_%1 = :I").arg(inv), {second});
    exec(*db, QStringLiteral("DELETE FROM %1 WHERE ID = :I").arg(inv), {second});
    EXPECT_EQ(status(line, lines[0]), 2);
    EXPECT_EQ(status(kind, id), 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, InvoicedOrder, ::testing::Values("ZMO", "ZMW"));

// Closing cancels only the lines that still wait and have no invoice line:
// a waiting line with a zero-quantity invoice line stays, and a partly
// invoiced line stays partly fulfilled.
class CloseOrder : public Orders, public ::testing::WithParamInterface<const char*> {};

TEST_P(CloseOrder, CancelsOnlyWaitingLinesWithoutInvoice)
{
    const QString kind = QString::fromLatin1(GetParam());
    const QString line = kind + QStringLiteral("_X_POZYCJA");
    std::vector<int> l;
    const int id = order(kind, {QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5")}, &l);
    invoiceFor(kind, l[1], QStringLiteral("2"));
    invoiceFor(kind, l[2], QStringLiteral("0"));
    ASSERT_EQ(status(line, l[2]), 1);

    EXPECT_EQ(text(*db, QStringLiteral("SELECT ZAMKNIJ_%1(:I)").arg(kind), {id}), QStringLiteral("true"));
    EXPECT_EQ(status(line, l[0]), 4);
    EXPECT_EQ(status(line, l[1]), 2);
    EXPECT_EQ(status(line, l[2]), 1);
    EXPECT_EQ(status(kind, id), 2);

    // A fully invoiced order whose other line is closed counts as fulfilled.
    std::vector<int> l2;
    const int id2 = order(kind, {QStringLiteral("5"), QStringLiteral("5")}, &l2);
    invoiceFor(kind, l2[0], QStringLiteral("5"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ZAMKNIJ_%1_X_POZYCJA(:I)").arg(kind), {l2[1]}), QStringLiteral("true"));
    EXPECT_EQ(status(line, l2[1]), 4);
    EXPECT_EQ(status(kind, id2), 3);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CloseOrder, ::testing::Values("ZMO", "ZMW"));

// ---------------------------------------------------------------------------
// Sales order fulfilment: with tracking the quantity still to issue is the
// ordered quantity less what the linked issues hold of the same goods;
// without it nothing is recomputed.
struct FulfilmentCase {
    bool tracked;
    const char* issued;      // of the first goods item, on the linked issue
    const char* remaining1;  // ILOSCDOREALIZACJI of the line of 10
    const char* remaining2;  // of the line of 3 of the other goods
    bool lineDone;
    bool orderDone;
};

class Fulfilment : public Orders, public ::testing::WithParamInterface<FulfilmentCase> {};

TEST_P(Fulfilment, QuantitiesStillToIssue)
{
    const FulfilmentCase& k = GetParam();
    const int zo = insertId(*db, QStringLiteral("INSERT INTO ZO (DATA, X_FIRMA, B_DOREALIZACJI) "
                                                "VALUES (TIMESTAMP '2017-05-10 10:00', :F, :B)"),
                            {m.customer, k.tracked});
    const int l1 = insertId(*db, QStringLiteral("INSERT INTO ZO_X_TOWAR (X_ZO, X_TOWAR, ILOSC) VALUES (:Z, :T, 10)"),
                            {zo, m.goods});
    const int l2 = insertId(*db, QStringLiteral("INSERT INTO ZO_X_TOWAR (X_ZO, X_TOWAR, ILOSC) VALUES (:Z, :T, 3)"),
                            {zo, m.goods2});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCDOREALIZACJI FROM ZO_X_TOWAR WHERE ID = :I"), {l1}),
              QStringLiteral("10.000"));

    const int wz = insertId(*db, QStringLiteral("INSERT INTO WZ (DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_WYDANIA) "
                                                "VALUES (TIMESTAMP '2017-05-12 10:00', :F, :M, -1, 0)"),
                            {m.customer, m.warehouse});
    exec(*db, QStringLiteral("INSERT INTO WZ_X_ZO (X_WZ, X_ZO) VALUES (:W, :Z)"), {wz, zo});
    exec(*db, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                             "VALUES (:W, :T, CAST(:Q AS numeric), 1, 1)"),
         {wz, m.goods, QString::fromLatin1(k.issued)});

    EXPECT_EQ(text(*db, QStringLiteral("SELECT ZO_REALIZACJA(:Z)"), {zo}), QStringLiteral("0"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCDOREALIZACJI FROM ZO_X_TOWAR WHERE ID = :I"), {l1}),
              QString::fromLatin1(k.remaining1));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ILOSCDOREALIZACJI FROM ZO_X_TOWAR WHERE ID = :I"), {l2}),
              QString::fromLatin1(k.remaining2));
    EXPECT_EQ(value(*db, QStringLiteral("SELECT SPRAWDZ_REALIZACJE_POZYCJI_ZAMOWIENIA(:I)"), {l1}).toBool(), k.lineDone);
    EXPECT_EQ(value(*db, QStringLiteral("SELECT SPRAWDZ_REALIZACJE_ZAMOWIENIA(:I)"), {zo}).toBool(), k.orderDone);

    // Issuing the rest of the other goods completes the order.
    exec(*db, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP) VALUES (:W, :T, 3, 1, 2)"),
         {wz, m.goods2});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT SPRAWDZ_REALIZACJE_ZAMOWIENIA(:I)"), {zo}).toBool(), k.lineDone);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fulfilment,
                         ::testing::Values(FulfilmentCase{true, "4", "6.000", "3.000", false, false},
                                           FulfilmentCase{true, "10", "0.000", "3.000", true, false},
                                           FulfilmentCase{false, "4", "10.000", "3.000", false, false},
                                           FulfilmentCase{false, "12", "10.000", "3.000", true, false}));

// ---------------------------------------------------------------------------
// Renumbering: 1, 2, 3 in the order of the old line numbers, ties by id.
struct RenumberCase {
    const char* function;
    const char* header;
    const char* lineTable;
    const char* headerColumn;
};

class Renumber : public Orders, public ::testing::WithParamInterface<RenumberCase> {};

TEST_P(Renumber, ByLineNumberThenId)
{
    const RenumberCase& k = GetParam();
    const QString h = QString::fromLatin1(k.header);
    const QString lt = QString::fromLatin1(k.lineTable);
    const QString hc = QString::fromLatin1(k.headerColumn);
    const int doc = insertId(*db, QStringLiteral("INSERT INTO %1 (DATA, X_FIRMA) VALUES (TIMESTAMP '2017-05-10 10:00', :F)").arg(h),
                             {m.customer});
    std::vector<int> ids;
    for (int lp : {7, 3, 3, 10})
        ids.push_back(insertId(*db, QStringLiteral("INSERT INTO %1 (%2, X_TOWAR, ILOSC, LP) VALUES (:D, :T, 1, :L)").arg(lt, hc),
                               {doc, m.goods, lp}));

    EXPECT_EQ(value(*db, QStringLiteral("SELECT %1(:D)").arg(QString::fromLatin1(k.function)), {doc}).toInt(), 4);
    QStringList got;
    for (int id : ids)
        got << text(*db, QStringLiteral("SELECT LP FROM %1 WHERE ID = :I").arg(lt), {id});
    EXPECT_EQ(got.join(u','), QStringLiteral("3,1,2,4"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Renumber,
                         ::testing::Values(RenumberCase{"ZMO_PRZENUMERUJ_POZYCJE", "ZMO", "ZMO_X_POZYCJA", "X_ZMO"},
                                           RenumberCase{"ZMW_PRZENUMERUJ_POZYCJE", "ZMW", "ZMW_X_POZYCJA", "X_ZMW"},
                                           RenumberCase{"OS_PRZENUMERUJ_POZYCJE", "OS", "OS_X_POZYCJA", "X_OS"},
                                           RenumberCase{"POZYCJE_ZO", "ZO", "ZO_X_TOWAR", "X_ZO"},
                                           RenumberCase{"POZYCJE_FS", "FS", "FS_X_POZYCJA", "X_FS"},
                                           RenumberCase{"POZYCJE_FZ", "FZ", "FZ_X_POZYCJA", "X_FZ"}));

// Price conversions at a VAT percent; halves round away from zero.
TEST_F(Orders, NetAndGrossPrices)
{
    const struct {
        const char* call;
        const char* expected;
    } cases[] = {
        {"KEL_CENANETTO(123, 23)", "100.00"},
        {"KEL_CENANETTO(10, 8)", "9.26"},
        {"KEL_CENABRUTTO(100, 23)", "123.00"},
        {"KEL_CENABRUTTO(0.5, 5)", "0.53"},   // 0.525 -> 0.53
        {"KEL_CENABRUTTO(-0.5, 5)", "-0.53"},
        {"KEL_CENABRUTTO(10, NULL)", "10.00"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(text(*db, QStringLiteral("SELECT %1").arg(QString::fromLatin1(k.call))), QString::fromLatin1(k.expected))
            << k.call;
}

TEST_F(Orders, NewLinesGoToTheEndAndMaxLookups)
{
    const int doc = order(QStringLiteral("ZMO"), {QStringLiteral("1"), QStringLiteral("2")});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT ZMO_X_POZYCJA_GET_MAX_LP(:D)"), {doc}).toInt(), 2);
    EXPECT_EQ(value(*db, QStringLiteral("SELECT ZMO_X_POZYCJA_GET_MAX_LP(-5)")).toInt(), 0);
    exec(*db, QStringLiteral("UPDATE ZMO SET IDX = 41, DATA = localtimestamp WHERE ID = :D"), {doc});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT ZMO_GET_MAX_IDX()")).toInt(), 41);
}

// The largest order number is read for the year of the document's date, and
// reading it holds that year's numbering of the kind until the transaction
// ends, so two workstations cannot both number "largest plus one".
TEST_F(Orders, LargestOrderNumberOfTheDateYearHoldsTheNumbering)
{
    for (const QString& kind : {QStringLiteral("ZMO"), QStringLiteral("ZMW")}) {
        SCOPED_TRACE(kind.toStdString());
        const QString other = kind == QLatin1String("ZMO") ? QStringLiteral("ZMW") : QStringLiteral("ZMO");
        const int late = order(kind, {QStringLiteral("1")});
        const int early = order(kind, {QStringLiteral("1")});
        exec(*db, QStringLiteral("UPDATE %1 SET IDX = 9, DATA = TIMESTAMP '2040-12-31 23:59:59' WHERE ID = :D").arg(kind), {late});
        exec(*db, QStringLiteral("UPDATE %1 SET IDX = 4, DATA = TIMESTAMP '2041-01-01 00:00' WHERE ID = :D").arg(kind), {early});
        const auto maxOf = [&](Connection& c, const QString& k, const char* date) {
            return value(c, QStringLiteral("SELECT %1_GET_MAX_IDX(CAST(:D AS timestamp))").arg(k),
                         {QString::fromLatin1(date)}).toInt();
        };
        EXPECT_EQ(maxOf(*db, kind, "2040-06-01"), 9);
        EXPECT_EQ(maxOf(*db, kind, "2041-07-15 12:00"), 4);
        EXPECT_EQ(maxOf(*db, kind, "2042-01-01"), 0);

        Connection holder(kel::test::companyDatabase());
        holder.open();
        holder.exec(QStringLiteral("BEGIN"));
        EXPECT_EQ(maxOf(holder, kind, "2041-03-01"), 4);

        Connection second(kel::test::companyDatabase());
        second.open();
        second.exec(QStringLiteral("SET lock_timeout = '300ms'"));
        try {
            maxOf(second, kind, "2041-11-30");
            ADD_FAILURE() << "the year's numbering is held by the first session";
        } catch (const kel::db::DbError& e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("55P03"));
        }
        // Another year and the other kind are numbered apart.
        EXPECT_EQ(maxOf(second, kind, "2040-11-30"), 9);
        EXPECT_EQ(maxOf(second, other, "2041-11-30"), 0);
        holder.exec(QStringLiteral("ROLLBACK"));
        EXPECT_EQ(maxOf(second, kind, "2041-11-30"), 4);
        exec(*db, QStringLiteral("DELETE FROM %1 WHERE ID IN (:A, :B)").arg(kind), {late, early});
    }
}

// Line values follow the invoice rule and the header keeps their totals.
TEST_F(Orders, LineValuesAndTotals)
{
    const int doc = order(QStringLiteral("ZMO"), {QStringLiteral("3"), QStringLiteral("1.5")});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM ZMO WHERE ID = :D"),
                   {doc}),
              QStringLiteral("45.00/10.35/55.35"));
    exec(*db, QStringLiteral("UPDATE ZMO SET RABAT = 0.1 WHERE ID = :D"), {doc});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM ZMO WHERE ID = :D"),
                   {doc}),
              QStringLiteral("40.50/9.32/49.82"));
}

// ---------------------------------------------------------------------------
// The hidden lease item: "Dzierżawa", the lease number as its symbol, the
// unit -1, and the basic VAT rate valid on the lease date (22 % when none).
struct LeaseCase {
    const char* leaseDate;
    const char* expectedRate;  // NAZWA of the item's VAT rate
};

class LeaseItem : public Orders, public ::testing::WithParamInterface<LeaseCase> {
protected:
    static void SetUpTestSuite()
    {
        Orders::SetUpTestSuite();
        // These two are the only basic rates, whatever the catalogue marks.
        exec(*db, QStringLiteral("UPDATE VAT SET B_PODSTAWOWA = false"));
        exec(*db, QStringLiteral("INSERT INTO VAT (NAZWA, VAT, B_PODSTAWOWA, START_DATE, END_DATE) "
                                 "VALUES ('22% podst.', 22, true, TIMESTAMP '2004-05-01 00:00', TIMESTAMP '2010-12-31 00:00'), "
                                 "('23% podst.', 23, true, TIMESTAMP '2011-01-01 00:00', NULL)"));
    }
};

TEST_P(LeaseItem, CreatedWithTheLease)
{
    const LeaseCase& k = GetParam();
    const QString nr = QStringLiteral("DZ/%1").arg(QString::fromLatin1(k.leaseDate));
    const int dz = insertId(*db, QStringLiteral("INSERT INTO DZ (NR, X_FIRMA, DATA) VALUES (:N, :F, CAST(:D AS timestamp))"),
                            {nr, m.customer, QString::fromLatin1(k.leaseDate)});
    const int item = value(*db, QStringLiteral("SELECT X_TOWAR FROM DZ WHERE ID = :I"), {dz}).toInt();
    ASSERT_GT(item, 0);
    EXPECT_EQ(text(*db, QStringLiteral("SELECT T.NAZWA || '|' || T.SYMBOL || '|' || T.X_JEDNOSTKAMIARY || '|' || T.UKRYTY "
                                       "|| '|' || T.B_USLUGA || '|' || V.NAZWA FROM TOWAR T JOIN VAT V ON V.ID = T.X_VAT "
                                       "WHERE T.ID = :I"),
                   {item}),
              QStringLiteral("Dzierżawa|%1|-1|true|1|%2").arg(nr, QString::fromUtf8(k.expectedRate)));

    exec(*db, QStringLiteral("UPDATE DZ SET NR = :N WHERE ID = :I"), {nr + QStringLiteral("/A"), dz});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT SYMBOL FROM TOWAR WHERE ID = :I"), {item}), nr + QStringLiteral("/A"));
    exec(*db, QStringLiteral("DELETE FROM DZ WHERE ID = :I"), {dz});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT count(*) FROM TOWAR WHERE ID = :I"), {item}).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dates, LeaseItem,
                         ::testing::Values(LeaseCase{"2003-01-01", "22%"},
                                           LeaseCase{"2010-06-01", "22% podst."},
                                           LeaseCase{"2010-12-31 15:00", "22% podst."},
                                           LeaseCase{"2017-03-01", "23% podst."}));

// ---------------------------------------------------------------------------
// An issue that changes subtype leaves its number behind; the next issue of
// the old subtype is numbered after it.
TEST_F(Orders, IssueNumberGivenUpIsNotReused)
{
    const int wz = insertId(*db, QStringLiteral("INSERT INTO WZ (DATA, IDX, NR, X_MAGAZYN, X_UZYTKOWNIK, TYP_WYDANIA) "
                                                "VALUES (TIMESTAMP '2016-03-01 10:00', 5, '5/2016', :M, -1, 0)"),
                            {m.warehouse});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT KEL_NEW_DOC_IDX(11, 0, TIMESTAMP '2016-06-01')")).toInt(), 6);
    exec(*db, QStringLiteral("UPDATE WZ SET TYP_WYDANIA = 1, IDX = 1 WHERE ID = :I"), {wz});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT KEL_NEW_DOC_IDX(11, 0, TIMESTAMP '2016-06-01')")).toInt(), 6);
    EXPECT_EQ(value(*db, QStringLiteral("SELECT KEL_NEW_DOC_IDX(11, 1, TIMESTAMP '2016-06-01')")).toInt(), 2);
    exec(*db, QStringLiteral("DELETE FROM WZ WHERE ID = :I"), {wz});
    EXPECT_EQ(value(*db, QStringLiteral("SELECT KEL_NEW_DOC_IDX(11, 0, TIMESTAMP '2016-06-01')")).toInt(), 1);
}

} // namespace
