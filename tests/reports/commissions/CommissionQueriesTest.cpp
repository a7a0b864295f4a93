// The commission statements against a company database: the tiered rate,
// the three factors of a paid line, shares of a receivable paid in parts,
// the month list with its half-open months, the flat commission and its
// documents, the settlement commission list, and the margin report's
// commission price over the session's rate table.

#include "reports/commissions/CommissionQueries.h"
#include "tests/reports/commissions/CommissionFixture.h"

#include <gtest/gtest.h>

using namespace kel::test;
using namespace kel::commissions;
using kel::Decimal;

namespace {

// Dereferences the parse result without a check, so it takes only literals that are known to
// parse, such as the expected amounts in the tables below.
Decimal num(const char* Text) { return *Decimal::parse(QString::fromLatin1(Text)); }
// For values read from the database. Text that does not parse becomes -999999, which none of the
// literal expectations here equals, so the comparison fails with a readable value and the test
// goes on.
Decimal num(const QVariant& Value) { return Decimal::parse(Value.toString()).value_or(Decimal(-999999)); }

// Empty on purpose: it only gives the suite its name, while the helpers and the database come from
// the fixture.
class CommissionQueries : public CommissionFixture {};

TEST_F(CommissionQueries, TheTieredRateWeighsEachBandOfTheTurnover)
{
    // The default parameters carry the bands. A zero turnover has no weighted average (0 / 0) and
    // still answers 0.5. At 250000 the rate is 0.7, not the rate of the highest band reached,
    // because the first 100000 still count at 0.5. With 0.75 on all the rest the average would be
    // (50000 + 112500) / 250000 = 0.65, so part of it already earns more.
    const TCommissionParams p;
    const struct {
        const char* turnover;
        const char* rate;
    } cases[] = {
        {"0", "0.5"},         {"50000", "0.5"},    {"100000", "0.5"},
        {"150000", "0.5833"},  // (100000 x 0.5 + 50000 x 0.75) / 150000
        {"250000", "0.7"},    {"400000", "1.0625"},
    };
    // Four decimals, because a weighted rate need not terminate: 87500 / 150000 is 0.58333...
    for (const auto& c : cases)
        EXPECT_EQ(TieredRate(main(), num(c.turnover), p).round(4), num(c.rate)) << c.turnover;
}

// One invoice of 1000.00 net paid in full; the salesperson's month
// turnover 1000 gives the rate 0.5 %, so the commission is the base x 0.005.
TEST_F(CommissionQueries, APaidLineEarnsByItsDelayPastTheCustomersExtraDays)
{
    // The factor goes by the delay less the customer's extra days. With 5 extra days, 12 late
    // counts as 7 and keeps 100, 30 counts as 25 and gives 75, 41 counts as 36 and gives 40, 46
    // counts as 41 and gives 0. Without extra days, 12 late already gives 75 and 41 gives 0. The
    // commission is 5.00 times the factor in percent, so 75 gives 3.75.
    const struct {
        int extraDays;
        int daysLate;  // after the due date (negative: early)
        const char* timeFactor;
        const char* commission;
        // The delay the row reports: whole days past the due date with the extra days not taken
        // off, so {5, 12} shows 12 although its factor is still 100. An early payment shows 0.
        int shownDelay;
    } cases[] = {
        {0, -3, "100", "5.00", 0}, {0, 0, "100", "5.00", 0},  {0, 10, "100", "5.00", 10},
        {0, 12, "75", "3.75", 12}, {0, 41, "0", "0.00", 41},  {5, 12, "100", "5.00", 12},
        {5, 30, "75", "3.75", 30}, {5, 41, "40", "2.00", 41}, {5, 46, "0", "0.00", 46},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("extra %1, late %2").arg(c.extraDays).arg(c.daysLate).toStdString());
        // A new salesperson and customer for each case keep the turnover at 1000 and the result at
        // one line; a shared pair would gather the earlier cases' invoices.
        const int user = salesperson();
        const int firm = customer(QStringLiteral("Odbiorca"));
        handles(firm, user, c.extraDays);
        const int item = goods(QStringLiteral("G"));
        const QDate due(2017, 5, 5);
        // 2 x 500.00 is 1000.00 net and 1230.00 gross. The receivable equals the gross, so the
        // single payment below settles it whole.
        const Sale s = sale(firm, item, QStringLiteral("2017-05-01 09:00"), QStringLiteral("2"),
                            QStringLiteral("500.00"), QStringLiteral("1230.00"), due);
        pay(s.Receivable, QStringLiteral("1230.00"), due.addDays(c.daysLate));
        // Wide enough for each payment date of the table: the earliest is 2 May (3 days early),
        // the latest 20 June (46 days late). With May alone the late cases would return no line.
        const TReportPeriod period = HalfOpenPeriod(QDate(2017, 4, 1), QDate(2017, 7, 31));
        const QList<QVariantMap> lines = rows(PaidLinesSql(), CommissionParamValues(user, period, {}));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(num(lines[0]["WSP_TERMINU"]), num(c.timeFactor));
        EXPECT_EQ(num(lines[0]["WSP_CENY"]), num("1"));
        EXPECT_EQ(num(lines[0]["WARTOSCNETTO"]), num("1000.00"));
        EXPECT_EQ(num(lines[0]["STAWKA"]), num("0.5"));
        EXPECT_EQ(num(lines[0]["PROWIZJA"]), num(c.commission));
        EXPECT_EQ(lines[0]["SPOZNIENIE"].toInt(), std::max(0, c.shownDelay));
    }
}

TEST_F(CommissionQueries, APriceOutsideTheGoodsRangeEarnsTheOutOfRangeShare)
{
    const int user = salesperson();
    const int firm = customer(QStringLiteral("Odbiorca"));
    handles(firm, user);
    // Both ends of the range belong to it: 8.00 against a maximum of 8.00 keeps the factor 1,
    // while 10.00 above it and 4.00 below the minimum give 0.5. An empty bound is stored as NULL
    // by goods() and sets no limit on that side, so 0.01 passes with only a maximum.
    const struct {
        const char* min;
        const char* max;
        const char* price;
        const char* factor;
    } cases[] = {
        {"5.00", "8.00", "6.00", "1"},   {"5.00", "8.00", "8.00", "1"},   {"5.00", "8.00", "10.00", "0.5"},
        {"5.00", "8.00", "4.00", "0.5"}, {"", "", "1000000.00", "1"},     {"", "8.00", "0.01", "1"},
    };
    const QDate due(2017, 5, 20);
    // Keyed by the goods, so the check below does not depend on the order in which the statement
    // returns the lines.
    QHash<int, QString> expected;
    int n = 0;
    // The cases share one salesperson and one month, so the 1000000.00 line raises the turnover
    // behind every line's rate. That is why only the price factor is compared, not the commission.
    for (const auto& c : cases) {
        const int item = goods(QStringLiteral("P%1").arg(++n), QString::fromLatin1(c.min), QString::fromLatin1(c.max));
        // The receivable is 1.00 whatever the price, since sale() takes the gross separately from
        // the line; paying 1.00 settles it in full.
        const Sale s = sale(firm, item, QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"),
                            QString::fromLatin1(c.price), QStringLiteral("1.00"), due, QStringLiteral("P/%1").arg(n));
        pay(s.Receivable, QStringLiteral("1.00"), due);
        expected.insert(item, QString::fromLatin1(c.factor));
    }
    const QList<QVariantMap> lines = rows(PaidLinesSql(), CommissionParamValues(user, may2017(), {}));
    // Stops here when a line is missing; the loop below checks only the rows that came back and
    // would pass over the gap.
    ASSERT_EQ(lines.size(), int(std::size(cases)));
    for (const QVariantMap& l : lines)
        EXPECT_EQ(num(l["WSP_CENY"]), num(expected.value(l["X_TOWAR"].toInt()).toLatin1().constData()))
            << l["SYMBOL"].toString().toStdString();
}

TEST_F(CommissionQueries, TheCustomerFactorGivesFullCommissionOnTurnoverAboveTheThreshold)
{
    // Turnover with the customer 1000.00; percentage 50 below the threshold.
    const struct {
        // The factor weighs the two parts of the turnover. With a threshold of 600, 600 earns 50 %
        // and the 400 above it 100 %: (300 + 400) / 1000 = 0.7. A threshold of 0 puts the whole
        // turnover above it. At 1000 nothing lies above, and at 2000 the turnover does not reach
        // it, so both give plain 0.5.
        int threshold;
        const char* factor;
    } cases[] = {{0, "1"}, {600, "0.7"}, {1000, "0.5"}, {2000, "0.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        // A salesperson and customer per case, because the threshold is stored with their
        // assignment and the turnover must stay at 1000.00.
        const int user = salesperson();
        const int firm = customer(QStringLiteral("Progowy"));
        handles(firm, user, 0, c.threshold, QStringLiteral("50"));
        const Sale s = sale(firm, goods(QStringLiteral("X")), QStringLiteral("2017-05-03 10:00"), QStringLiteral("1"),
                            QStringLiteral("1000.00"), QStringLiteral("1230.00"), QDate(2017, 5, 20));
        pay(s.Receivable, QStringLiteral("1230.00"), QDate(2017, 5, 10));
        const QList<QVariantMap> lines = rows(PaidLinesSql(), CommissionParamValues(user, may2017(), {}));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(num(lines[0]["WSP_FIRMY"]), num(c.factor));
    }
}

TEST_F(CommissionQueries, AReceivablePaidInTwoPartsGivesTwoSettlementRowsWithTheirShares)
{
    const int user = salesperson();
    const int firm = customer(QStringLiteral("Dwuratowy"));
    handles(firm, user);
    const Sale s = sale(firm, goods(QStringLiteral("D")), QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"),
                        QStringLiteral("1000.00"), QStringLiteral("1230.00"), QDate(2017, 5, 30));
    // 738.00 of 1230.00 is 60 % and 492.00 is 40 %, so together they settle the receivable
    // exactly. The checks read the rows by position, the payment of 10 May first.
    pay(s.Receivable, QStringLiteral("738.00"), QDate(2017, 5, 10));
    pay(s.Receivable, QStringLiteral("492.00"), QDate(2017, 5, 20));
    // A settlement after the period does not count.
    pay(s.Receivable, QStringLiteral("0.01"), QDate(2017, 6, 1));
    const QList<QVariantMap> r = rows(SettlementRowsSql(), CommissionParamValues(user, may2017(), {}));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[0]["CZESC"].toInt(), 60);
    EXPECT_EQ(r[1]["CZESC"].toInt(), 40);
    // The whole line would earn 1000.00 x 0.005 = 5.00; the parts split it 60 to 40 into 3.00 and
    // 2.00.
    EXPECT_EQ(num(r[0]["PROWIZJA"]), num("3.00"));
    EXPECT_EQ(num(r[1]["PROWIZJA"]), num("2.00"));
    // PODSTAWA is the paid share of the line, 60 % of 1000.00, while WARTOSCNETTO repeats the
    // line's whole net value on the row. Summing WARTOSCNETTO over the settlements would count the
    // line twice.
    EXPECT_EQ(num(r[0]["PODSTAWA"]), num("600.00"));
    EXPECT_EQ(num(r[0]["WARTOSCNETTO"]), num("1000.00"));
    EXPECT_EQ(r[0]["KONTRAHENT"].toString(), QStringLiteral("Dwuratowy"));
}

TEST_F(CommissionQueries, OnlyTheGoodsAndCustomersTheSalespersonHandlesCount)
{
    const int user = salesperson();
    const int other = salesperson(QStringLiteral("Anna"), QStringLiteral("Inna"));
    const int firm = customer(QStringLiteral("Wybiórczy"));
    const int foreign = customer(QStringLiteral("Obcy"));
    handles(firm, user);
    handles(foreign, other);
    const int mine = goods(QStringLiteral("M"));
    const int notMine = goods(QStringLiteral("N"));
    // Naming one of the customer's goods narrows the assignment to the goods named. Without such
    // an entry, as in the tests above, all goods of a handled customer count.
    handlesGoods(firm, user, mine);
    // The receivable is 246.00 from the start, the gross of both lines (2 x 123.00), although the
    // second line is added only afterwards.
    const Sale s = sale(firm, mine, QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"), QStringLiteral("100.00"),
                        QStringLiteral("246.00"), QDate(2017, 5, 30));
    line(s.Invoice, notMine, QStringLiteral("1"), QStringLiteral("100.00"));
    pay(s.Receivable, QStringLiteral("246.00"), QDate(2017, 5, 10));
    // The same goods sold to a customer whom only the other salesperson handles: the goods entry
    // holds for its own customer and must not let this line in.
    const Sale f = sale(foreign, mine, QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"), QStringLiteral("100.00"),
                        QStringLiteral("123.00"), QDate(2017, 5, 30));
    pay(f.Receivable, QStringLiteral("123.00"), QDate(2017, 5, 10));

    const QList<QVariantMap> lines = rows(PaidLinesSql(), CommissionParamValues(user, may2017(), {}));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0]["X_TOWAR"].toInt(), mine);
    // The receivable was paid whole.
    EXPECT_EQ(num(lines[0]["UDZIAL"]), num("1"));
}

// The calculation computes the turnovers, the handled goods and the net
// prices for all lines at once: they are the database functions' own,
// whether turnover goes by the handled goods or by the invoice's author.
TEST_F(CommissionQueries, TheTurnoversAndHandledGoodsAreTheDatabaseFunctionsOnes)
{
    const int user = salesperson();
    const int listed = customer(QStringLiteral("Z listą"));
    const int whole = customer(QStringLiteral("Bez listy"));
    const int foreign = customer(QStringLiteral("Nieprowadzony"));
    handles(listed, user);
    handles(whole, user);
    const int a = goods(QStringLiteral("LA"));
    const int b = goods(QStringLiteral("LB"));
    // Gives the first customer a goods list with only one of the two goods; the second customer
    // has none, so both of his goods count. The third is not assigned at all.
    handlesGoods(listed, user, a);
    const QDate due(2017, 5, 31);
    struct Doc {
        int firm;
        const char* at;
        int author;
    };
    // Two lines per document. By the handled goods, the listed customer gives 2 documents x 1
    // line, the customer without a list 2 x 2 and the foreign one 0, so 6; by the author all 10
    // come back. The last document is dated in the final millisecond of April, so its line must
    // take April's turnover and not May's.
    const Doc docs[] = {{listed, "2017-04-10 10:00", -1}, {listed, "2017-05-03 10:00", user},
                        {whole, "2017-05-04 10:00", -1},  {foreign, "2017-05-05 10:00", user},
                        {whole, "2017-04-30 23:59:59.999", user}};
    int n = 0;
    QSet<int> invoices;
    for (const Doc& d : docs) {
        // One unit at 100.00 here and two at 50.00 below make 200.00 net and 246.00 gross, the
        // amount of the receivable.
        const Sale s = sale(d.firm, a, QString::fromLatin1(d.at), QStringLiteral("1"), QStringLiteral("100.00"),
                            QStringLiteral("246.00"), due, QStringLiteral("OBR/%1").arg(++n));
        line(s.Invoice, b, QStringLiteral("2"), QStringLiteral("50.00"));
        invoices.insert(s.Invoice);
        // Set after the sale, which names no author; -1 stands in two documents for somebody other
        // than the salesperson.
        exec(QStringLiteral("UPDATE FS SET X_UZYTKOWNIK = :U WHERE ID = :F"), {d.author, s.Invoice});
        // Discounts of the line and of the invoice, and a currency.
        if (n % 2 == 0) {
            // Touches the second and fourth documents only, so the net price is compared both with
            // and without discounts and a foreign rate.
            exec(QStringLiteral("UPDATE FS_X_POZYCJA SET RABAT = 0.125 WHERE X_FS = :F"), {s.Invoice});
            exec(QStringLiteral("UPDATE FS SET RABAT = 0.05, KURSWALUTY = 4.3127 WHERE ID = :F"), {s.Invoice});
        }
        // Paid in May whatever the invoice's date, which brings the two April invoices into the
        // May period as well.
        pay(s.Receivable, QStringLiteral("246.00"), QDate(2017, 5, 20));
    }
    // The setting belongs to the whole database, so its value is kept here and written back at the
    // end. The checks in between are all EXPECT, which do not leave the test when they fail, so a
    // failed comparison does not skip the write-back.
    const QVariant byAuthor = value(QStringLiteral("SELECT WGWYSTAWIAJACYCH FROM MIRT"));
    for (const bool author : {false, true}) {
        SCOPED_TRACE(author ? "by the author" : "by the handled goods");
        exec(QStringLiteral("UPDATE MIRT SET WGWYSTAWIAJACYCH = :B"), {author});
        // By the author every customer's lines count: the other tests' too.
        QList<QVariantMap> lines;
        for (const QVariantMap& l : rows(PaidLinesSql(), CommissionParamValues(user, may2017(), {})))
            if (invoices.contains(l["X_FS"].toInt()))
                lines.append(l);
        // Counts with the database function that decides line by line, under the same setting. The
        // literal 6 and 10 below then guard against both sides being wrong in the same way.
        const int expectedLines =
            value(QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA L JOIN FS F ON F.ID = L.X_FS "
                                 "WHERE F.NR LIKE 'OBR/%' AND KEL_CZYPROWADZITOWAR(F.X_FIRMA, :U, L.X_TOWAR)"),
                  {user})
                .toInt();
        EXPECT_EQ(lines.size(), expectedLines);
        EXPECT_EQ(expectedLines, author ? 10 : 6);
        for (const QVariantMap& l : lines) {
            // Turnover with the line's customer over the whole period; From and Until go to the
            // function as they stand in the half-open period.
            EXPECT_EQ(num(l["OBRH"]),
                      num(value(QStringLiteral("SELECT KEL_OBROT_HANDLOWCA_OKRES(CAST(:A AS timestamp), CAST(:B AS timestamp), CAST(:U AS integer), CAST(:F AS integer))"),
                                {may2017().From, may2017().Until, user, l["X_FIRMA"].toInt()})))
                << l["KONTRAHENT"].toString().toStdString();
            EXPECT_EQ(num(l["CENA"]), num(value(QStringLiteral("SELECT CENA_FS_POZYCJA_NETTOZL(CAST(:L AS integer))"),
                                                {l["X_POZYCJA"].toInt()})));
            // The salesperson's turnover of the month the line belongs to, so the April invoices
            // are checked against April although the period is May.
            EXPECT_EQ(num(l["OBROT"]), num(value(QStringLiteral("SELECT KEL_OBROTHANDLOWCA(CAST(:Y AS integer), CAST(:M AS integer), CAST(:U AS integer))"),
                                                 {l["ROK"].toInt(), l["MIESIAC"].toInt(), user})))
                << l["ROK"].toInt() << "-" << l["MIESIAC"].toInt();
        }
    }
    exec(QStringLiteral("UPDATE MIRT SET WGWYSTAWIAJACYCH = :B"), {byAuthor});
}

// The months are half-open: a line of the last moment of April is April's,
// one of the first moment of May is May's, and no moment falls between.
TEST_F(CommissionQueries, TheMonthListTakesEachInvoiceIntoTheMonthItIsDatedIn)
{
    const int user = salesperson();
    const int firm = customer(QStringLiteral("Miesięczny"));
    handles(firm, user);
    const int item = goods(QStringLiteral("K"));
    const QDate due(2017, 5, 31);
    const Sale april = sale(firm, item, QStringLiteral("2017-04-30 23:59:59.995"), QStringLiteral("1"),
                            QStringLiteral("200.00"), QStringLiteral("246.00"), due, QStringLiteral("A/1"));
    const Sale may = sale(firm, item, QStringLiteral("2017-05-01 00:00:00"), QStringLiteral("1"),
                          QStringLiteral("300.00"), QStringLiteral("369.00"), due, QStringLiteral("M/1"));
    // Both are paid on the same day in May, so the payment date lets both into the period and only
    // the invoice date can part them into months.
    pay(april.Receivable, QStringLiteral("246.00"), QDate(2017, 5, 15));
    pay(may.Receivable, QStringLiteral("369.00"), QDate(2017, 5, 15));

    const QList<QVariantMap> months = rows(MonthRowsSql(), CommissionParamValues(user, may2017(), {}));
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[0]["MIESIAC"].toInt(), 5);  // newest first
    EXPECT_EQ(months[1]["MIESIAC"].toInt(), 4);
    // Each month has its own turnover and commission: 300.00 x 0.005 = 1.50 for May and 200.00 x
    // 0.005 = 1.00 for April. One invoice taken into the wrong month would show 500.00 or a single
    // row.
    EXPECT_EQ(num(months[0]["OBROT"]), num("300.00"));
    EXPECT_EQ(num(months[1]["OBROT"]), num("200.00"));
    EXPECT_EQ(num(months[0]["STAWKA"]), num("0.5"));
    EXPECT_EQ(num(months[0]["WYPRACOWANE"]), num("1.50"));
    EXPECT_EQ(num(months[0]["PROWIZJA"]), num("1.50"));
    EXPECT_EQ(num(months[1]["PROWIZJA"]), num("1.00"));

    // The period stays May and the month is asked for separately: the period picks the payments,
    // the month picks the invoices, so April has a line here.
    const QList<QVariantMap> aprilLines = rows(MonthPositionsSql(), MonthParamValues(user, may2017(), {}, 2017, 4));
    ASSERT_EQ(aprilLines.size(), 1);
    EXPECT_EQ(aprilLines[0]["X_FS"].toInt(), april.Invoice);
    EXPECT_EQ(num(aprilLines[0]["PROCENT"]), num("100.00"));
    const QList<QVariantMap> mayLines = rows(MonthPositionsSql(), MonthParamValues(user, may2017(), {}, 2017, 5));
    ASSERT_EQ(mayLines.size(), 1);
    EXPECT_EQ(mayLines[0]["X_FS"].toInt(), may.Invoice);
}

TEST_F(CommissionQueries, TheFlatCommissionListsTheDocumentsOfTheHandledGoods)
{
    const int user = salesperson();
    const int firm = customer(QStringLiteral("Obrotowy"));
    handles(firm, user);
    const int item = goods(QStringLiteral("O"));
    // 3 x 411.52 = 1234.56 net; the gross is 1518.5088, rounded to 1518.51.
    const Sale s = sale(firm, item, QStringLiteral("2017-05-05 10:00"), QStringLiteral("3"), QStringLiteral("411.52"),
                        QStringLiteral("1518.51"), QDate(2017, 5, 30), QStringLiteral("O/1"));
    // Dated within May and for handled goods, so only its being a proforma keeps it out of the
    // turnover and the documents.
    const int proforma = md().invoice({.customer = firm, .date = QStringLiteral("2017-05-06 10:00"), .proforma = true});
    line(proforma, item, QStringLiteral("1"), QStringLiteral("999.00"));
    // The first moment of June, which is the open end of the period: an inclusive end would add
    // this 999.00.
    const int outside = md().invoice({.customer = firm, .date = QStringLiteral("2017-06-01 00:00")});
    line(outside, item, QStringLiteral("1"), QStringLiteral("999.00"));
    // A correction of the invoice with -10 in its header. Its line refers to the invoice's line
    // and has quantity 0, and the turnover below stays at 1234.56, yet the correction is listed
    // among the documents.
    const int kfs = value(QStringLiteral("INSERT INTO KFS (DATA, NR, X_FIRMA, X_FS, WARTOSCNETTO, WARTOSCBRUTTO) "
                                         "VALUES ('2017-05-20 10:00', 'K/1', :F, :S, -10, -12.30) RETURNING ID"),
                          {firm, s.Invoice})
                        .toInt();
    exec(QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, X_TOWAR, X_FS_X_POZYCJA, ILOSC, CENANETTO) "
                        "VALUES (:K, :T, :L, 0, -10)"),
         {kfs, item, s.Line});

    // One set of values serves both statements, because rows() sets only the parameters that a
    // statement names.
    const QVariantMap values = TurnoverParamValues(user, may2017());
    const QList<QVariantMap> turnover = rows(TurnoverSql(), values);
    ASSERT_EQ(turnover.size(), 1);
    EXPECT_EQ(num(turnover[0]["OBROT"]), num("1234.56"));
    // 1234.56 x 2.5 % = 30.864, rounded to 30.86.
    EXPECT_EQ(FlatCommission(num("1234.56"), num("2.5")), num("30.86"));

    const QList<QVariantMap> docs = rows(SalesDocumentsSql(), values);
    // The invoice (TYP 3) and the correction (TYP 5), read by position with the invoice of 5 May
    // before the correction of 20 May.
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0]["TYP"].toInt(), 3);
    EXPECT_EQ(docs[0]["ID"].toInt(), s.Invoice);
    EXPECT_EQ(num(docs[0]["WARTOSCNETTO"]), num("1234.56"));
    EXPECT_EQ(docs[1]["TYP"].toInt(), 5);
    EXPECT_EQ(docs[1]["ID"].toInt(), kfs);
    EXPECT_EQ(docs[1]["DOKUMENT"].toString(), QStringLiteral("KFS K/1"));
}

TEST_F(CommissionQueries, TheSettlementListNegatesPayablesAndTellsTheDelay)
{
    const int user = salesperson(QStringLiteral("Ewa"), QStringLiteral("Zając"));
    const int other = salesperson(QStringLiteral("Olaf"), QStringLiteral("Obcy"));
    const int firm = customer(QStringLiteral("Rozliczany"));
    const int bare = customer(QStringLiteral("Bez procentu"));
    const int foreign = customer(QStringLiteral("Cudzy"));
    handles(firm, user, 0, 0, QStringLiteral("10"));
    // The empty percentage is stored as NULL: the customer is handled but has no percentage, which
    // differs from one of 0.
    handles(bare, user, 0, 0, QString());
    handles(foreign, other, 0, 0, QStringLiteral("10"));
    const int item = goods(QStringLiteral("R"));
    // Due on 1 May and paid on 4 May, three days late. The delay runs from the due date, here even
    // earlier than the invoice's own date.
    const Sale late = sale(firm, item, QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"), QStringLiteral("100.00"),
                           QStringLiteral("123.00"), QDate(2017, 5, 1), QStringLiteral("L/1"));
    pay(late.Receivable, QStringLiteral("123.00"), QDate(2017, 5, 4));
    const Sale onTime = sale(firm, item, QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"),
                             QStringLiteral("200.00"), QStringLiteral("246.00"), QDate(2017, 5, 10), QStringLiteral("T/1"));
    pay(onTime.Receivable, QStringLiteral("246.00"), QDate(2017, 5, 10));
    payPayable(payable(firm, QStringLiteral("55.55"), QDate(2017, 5, 9)), QStringLiteral("55.55"), QDate(2017, 5, 9));
    const Sale noPercent = sale(bare, item, QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"),
                                QStringLiteral("10.00"), QStringLiteral("12.30"), QDate(2017, 5, 10));
    pay(noPercent.Receivable, QStringLiteral("12.30"), QDate(2017, 5, 5));
    // The same amount as the payment without a percentage, so the amount alone would not reveal
    // this row if it slipped in; the count of four and the salesperson's name do.
    const Sale theirs = sale(foreign, item, QStringLiteral("2017-05-02 10:00"), QStringLiteral("1"),
                             QStringLiteral("10.00"), QStringLiteral("12.30"), QDate(2017, 5, 10));
    pay(theirs.Receivable, QStringLiteral("12.30"), QDate(2017, 5, 5));
    // Outside the period: only with the whole period.
    pay(late.Receivable, QStringLiteral("1.00"), QDate(2017, 6, 1));

    const QList<QVariantMap> r = rows(SettlementCommissionSql(), SettlementCommissionParams(user, false, may2017()));
    // Two receivables of the first customer, his payable and the receipt without a percentage. The
    // other salesperson's row and the June payment stay out.
    ASSERT_EQ(r.size(), 4);
    // The amounts of the four rows differ, so they serve as keys. They are compared as text, which
    // is why the keys carry two decimals and the payable its minus sign.
    QHash<QString, QVariantMap> byAmount;
    for (const QVariantMap& row : r) {
        EXPECT_EQ(row["UZYTKOWNIK"].toString(), QStringLiteral("Zając Ewa"));
        byAmount.insert(row["KWOTA"].toString(), row);
    }
    ASSERT_TRUE(byAmount.contains(QStringLiteral("123.00")));
    EXPECT_EQ(byAmount[QStringLiteral("123.00")]["SPOZNIENIE"].toString(), QStringLiteral("spóźnione 3 dni"));
    EXPECT_EQ(byAmount[QStringLiteral("123.00")]["DNI"].toInt(), 3);
    EXPECT_EQ(num(byAmount[QStringLiteral("123.00")]["PROWIZJA"]), num("12.30"));
    EXPECT_EQ(byAmount[QStringLiteral("246.00")]["SPOZNIENIE"].toString(), QStringLiteral("w terminie"));
    ASSERT_TRUE(byAmount.contains(QStringLiteral("-55.55")));
    EXPECT_EQ(byAmount[QStringLiteral("-55.55")]["STRONA"].toInt(), 1);
    // 10 % of -55.55 is -5.555, rounded away from zero to -5.56: a settled payable lowers the
    // commission.
    EXPECT_EQ(num(byAmount[QStringLiteral("-55.55")]["PROWIZJA"]), num("-5.56"));
    ASSERT_TRUE(byAmount.contains(QStringLiteral("12.30")));
    // No percentage gives an empty commission, not 0.00.
    EXPECT_TRUE(byAmount[QStringLiteral("12.30")]["PROWIZJA"].isNull());

    // With the whole period the payment of 1 June joins the four. Below, 0 as the salesperson
    // selects everybody, so rows of other tests may be there too and only a lower bound can be
    // checked.
    EXPECT_EQ(rows(SettlementCommissionSql(), SettlementCommissionParams(user, true, may2017())).size(), 5);
    // All salespeople: the other one's customer too.
    EXPECT_GE(rows(SettlementCommissionSql(), SettlementCommissionParams(0, false, may2017())).size(), 5);
    // The filter narrows by the customer's name.
    EXPECT_EQ(rows(SettlementCommissionSql(), SettlementCommissionParams(user, false, may2017(), QStringLiteral("procentu")))
                  .size(),
              1);
}

// The commission price: today's rate, the duty, the markup, each step to
// grosze; the server's chain gives what the routine gives.
TEST_F(CommissionQueries, TheMarginReportPricesASourceAtTodaysRateWithDutyAndMarkup)
{
    // 10 x 4.5 = 45.00, with 12 % duty 50.40, with 20 % markup 60.48. The second case shows why
    // each step is rounded: 14.317002 becomes 14.32, then 16.0384 becomes 16.04, then 19.248
    // becomes 19.25, while rounding only at the end would give 19.24.
    EXPECT_EQ(CommissionPrice(num("10"), num("4.5"), 12, 20), num("60.48"));
    EXPECT_EQ(CommissionPrice(num("3.33"), num("4.2994"), 12, 20), num("19.25"));

    const int user = salesperson();
    const int eur = currency(QStringLiteral("EUR"));
    marginSale(user, eur, QStringLiteral("Marżowy"));

    // Has to come before the statements below, which read the rates from this table, and on the
    // same connection that rows() uses.
    CreateRateTable(main());
    const QVariantMap params = MarginParams(may2017(), user, 0, 12, 20);
    // The currency is reported as long as the table has no rate for it and disappears once
    // WriteRate has stored one.
    EXPECT_EQ(rows(MissingRateCurrenciesSql(), params).size(), 1);
    WriteRate(main(), eur, num("4.5"));
    EXPECT_TRUE(rows(MissingRateCurrenciesSql(), params).isEmpty());
    const QList<QVariantMap> r = rows(MarginSql(), params);
    ASSERT_EQ(r.size(), 1);
    // The receipt's 42.00 at its own rate of 4.20 is 10.00 in the currency. The purchase price
    // keeps that old rate; only the commission price takes today's 4.5.
    EXPECT_EQ(num(r[0]["CENAZAKUPU_WAL"]), num("10.00"));
    EXPECT_EQ(num(r[0]["CENAZAKUPU"]), num("42.00"));
    EXPECT_EQ(num(r[0]["CENA_PROWIZJA"]), num("60.48"));
    EXPECT_EQ(num(r[0]["WARTOSC_PROWIZJA"]), num("60.48"));
    // The sale at 80.00 less 42.00 leaves 38.00; less the commission price of 60.48 it leaves
    // 19.52.
    EXPECT_EQ(num(r[0]["MARZA"]), num("38.00"));
    EXPECT_EQ(num(r[0]["MARZA_PROWIZJA"]), num("19.52"));
    EXPECT_EQ(r[0]["UWAGI"].toString(), QStringLiteral("Faktury z wydaniem"));
    EXPECT_TRUE(r[0]["OPIS_WAL"].toString().startsWith(QStringLiteral("1 * 10,00 EUR"))) << r[0]["OPIS_WAL"].toString().toStdString();

    // Another salesperson's run does not reach the line.
    EXPECT_TRUE(rows(MarginSql(), MarginParams(may2017(), salesperson(), 0, 12, 20)).isEmpty());
}

} // namespace
