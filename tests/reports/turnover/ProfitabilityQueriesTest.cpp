// The statements of the customer and sales profitability reports against
// real cost layers: markup, margin and profit with their empty cases, the
// period a correction counts in, every row costing what the one-row cost
// functions give it, the month and profile rows, and the documents the
// period detail takes by warehouse and salesperson.

#include "tests/reports/turnover/ProfitabilityFixture.h"

using namespace kel::test;

namespace {

// The tests write documents into the database, run the report statements over a period and compare
// the rows with figures worked out by hand or with the database's cost functions called for a
// single row. Receipts bring goods in at a cost, sales and returns move them, and allocate() comes
// after the last document and before the first report whose costs follow from those movements.
// Amounts are mostly compared as text, so the two decimals count too. The row counts and whole
// lists hold only while no other document lies in the same period. Documents are found by kind and
// id together, 3 for an invoice and 5 for a correction, because the id alone does not tell the two
// apart.
class ProfitabilityQueries : public ProfitabilityFixture {};

// The columns' names mislead: zysk is the markup, profit over cost in percent, zysk2 the profit as
// an amount, and marza the margin, profit over net in percent. Each of the two percentages has its
// own divisor that can be zero, so the cases make the cost zero once and the net zero once.
TEST_F(ProfitabilityQueries, MarkupIsEmptyWithoutCostMarginWithoutNetAndAProfitIsTheNetLessTheCost)
{
    const int shop = md().customer({.name = QStringLiteral("Sklep Żuraw"), .shortName = QStringLiteral("Żuraw")});
    const int giftee = md().customer({.name = QStringLiteral("Obdarowany")});
    const int promo = md().customer({.name = QStringLiteral("Promocja")});
    const int idle = md().customer({.name = QStringLiteral("Bez sprzedaży w marcu")});
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    const int gift = md().goods({.name = QStringLiteral("Gratis"), .symbol = QStringLiteral("G0")});
    // Two receipts set the cost of all that follows: a hammer costs 4.00 and the gift 0.00. The
    // gift has a receipt of its own so that its cost is a known zero and not a missing one.
    receipt(hammer, QStringLiteral("20"), QStringLiteral("4.00"));
    receipt(gift, QStringLiteral("5"), QStringLiteral("0.00"));
    sale(shop, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-05 10:00"));
    sale(giftee, gift, QStringLiteral("2"), QStringLiteral("7.50"), QStringLiteral("2031-03-06 10:00"));
    sale(promo, hammer, QStringLiteral("1"), QStringLiteral("0.00"), QStringLiteral("2031-03-07 10:00"));
    // Sold two days before the period begins, so this customer has turnover but none that March
    // may show.
    sale(idle, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2031-02-27 10:00"));
    allocate();

    const TTurnoverRows rows = customers(customersOfMarch());
    // Worked for the first case: two hammers at 10.00 are 20.00 net and cost 8.00, so the profit
    // is 12.00, the markup 12 / 8 = 150% and the margin 12 / 20 = 60%. The hammer given away loses
    // its whole cost: -4 / 4 = -100% markup, with no net to take a margin of.
    struct Case {
        const char* name;
        int customer;
        QString net, cost, markup, profit, margin;  // "" for Null
    } cases[] = {
        {"a sale at a cost", shop, QStringLiteral("20.00"), QStringLiteral("8.00"), QStringLiteral("150.00"),
         QStringLiteral("12.00"), QStringLiteral("60.00")},
        {"goods of no cost", giftee, QStringLiteral("15.00"), QStringLiteral("0.00"), QString(), QStringLiteral("15.00"),
         QStringLiteral("100.00")},
        {"goods given away", promo, QStringLiteral("0.00"), QStringLiteral("4.00"), QStringLiteral("-100.00"),
         QStringLiteral("-4.00"), QString()},
    };
    for (const Case& c : cases) {
        const QVariantMap r = rowOf(rows, c.customer);
        // Stops the test when the row is missing; the comparisons below would otherwise all fail
        // on an empty map and hide the cause.
        ASSERT_FALSE(r.isEmpty()) << c.name;
        EXPECT_EQ(text(r, "wartoscnetto"), c.net) << c.name;
        EXPECT_EQ(text(r, "koszt"), c.cost) << c.name;
        EXPECT_EQ(text(r, "zysk"), c.markup) << c.name;
        EXPECT_EQ(text(r, "zysk2"), c.profit) << c.name;
        EXPECT_EQ(text(r, "marza"), c.margin) << c.name;
    }
    // The gross is the 20.00 net with 23% tax on top.
    EXPECT_EQ(text(rowOf(rows, shop), "wartoscbrutto"), QStringLiteral("24.60"));
    EXPECT_EQ(text(rowOf(rows, shop), "nazwazwyczajowa"), QStringLiteral("Żuraw"));
    EXPECT_TRUE(rowOf(rows, idle).isEmpty()) << "a customer without sales in the period is absent";
    ASSERT_EQ(rows.size(), 3);

    // Without the right to see costs nothing of the cost is computed.
    TCustomerProfitFilter hidden = customersOfMarch();
    hidden.Costs = false;
    const QVariantMap h = rowOf(customers(hidden), shop);
    EXPECT_EQ(text(h, "wartoscnetto"), QStringLiteral("20.00"));
    // Asks for Null directly, as text() gives an empty string for it and could not tell the two
    // apart. The net checked above shows that the row itself is still there.
    for (const char* field : {"koszt", "zysk", "zysk2", "marza"})
        EXPECT_TRUE(h.value(QString::fromLatin1(field)).isNull()) << field;
}

// The sale and its correction lie in different months, so a report that dated the correction by
// its invoice would show nothing in March and 20.00 in February.
TEST_F(ProfitabilityQueries, ACorrectionOfAnInvoiceFromAnEarlierPeriodCountsInTheCorrectionsPeriod)
{
    const int customer = md().customer();
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    receipt(hammer, QStringLiteral("10"), QStringLiteral("4.00"));
    const Sale february = sale(customer, hammer, QStringLiteral("3"), QStringLiteral("10.00"),
                               QStringLiteral("2031-02-20 10:00"));
    // Takes back one of the three hammers at the price it was sold for and at the 4.00 it cost,
    // which gives the correction a net of -10.00 and a cost of -4.00.
    const int kfs = returned(february, customer, hammer, QStringLiteral("1"), QStringLiteral("10.00"),
                             QStringLiteral("4.00"), QStringLiteral("2031-03-10 10:00"));
    allocate();

    const QVariantMap march = rowOf(customers(customersOfMarch()), customer);
    EXPECT_EQ(text(march, "wartoscnetto"), QStringLiteral("-10.00"));
    EXPECT_EQ(text(march, "koszt"), QStringLiteral("-4.00")) << "the goods taken back are off the cost";
    // Both signs turn: -10.00 less -4.00 is -6.00, the profit of one hammer given up again.
    EXPECT_EQ(text(march, "zysk2"), QStringLiteral("-6.00"));
    TCustomerProfitFilter feb = customersOfMarch();
    feb.From = QDate(2031, 2, 1);
    feb.To = QDate(2031, 2, 28);
    const QVariantMap before = rowOf(customers(feb), customer);
    // February keeps the full sale, 3 x 10.00 net and 3 x 4.00 cost, untouched by what March took
    // back.
    EXPECT_EQ(text(before, "wartoscnetto"), QStringLiteral("30.00"));
    EXPECT_EQ(text(before, "koszt"), QStringLiteral("12.00"));

    // The same correction has to be the only document in the customer's detail and in the sales
    // report, which are separate statements with filters of their own.
    EXPECT_EQ(documentsOf(customerDetail(TCustomerDetailView::Documents, customersOfMarch(), customer)),
              QStringList({doc(5, kfs)}));
    EXPECT_EQ(documentsOf(salesDocuments(salesOfMarch())), QStringList({doc(5, kfs)}));
    const TTurnoverRows months = salesMonths(salesOfMarch());
    ASSERT_EQ(months.size(), 1);
    EXPECT_EQ(text(months[0], "miesiac"), QStringLiteral("Marzec"));
    EXPECT_EQ(text(months[0], "koszt"), QStringLiteral("-4.00"));
}

// Two customers, two salespeople, a goods group, a correction with its
// return, an issue delivering two invoices and a sale in April: every row
// of every grid costs what the one-row function of its kind gives it, for
// every salesperson under both ways of counting.
TEST_F(ProfitabilityQueries, EveryRowCostsWhatTheOneRowFunctionsGiveIt)
{
    const int anna = md().user(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("Nowak"));
    const int first = md().customer({.name = QStringLiteral("Hurtownia")});
    const int second = md().customer({.name = QStringLiteral("Detalista")});
    // Anna is assigned to the second customer but also issues an April invoice to the first, and
    // one March sale to the second is not hers. Counting by issuer therefore gives her the hammer
    // invoice, the extra one and the April sale, while counting by assignment swaps the April sale
    // for the second customer's saws.
    assign(anna, second);
    const int tools = goodsGroup(QStringLiteral("Narzędzia"));
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    const int saw = md().goods({.name = QStringLiteral("Piła"), .symbol = QStringLiteral("P1")});
    inGroup(hammer, tools, true);
    // The hammer comes in at two costs, and the sale of four below is more than this receipt of
    // three holds. The saw's 3.33 gives costs that are not round, so a difference in rounding
    // between a grid and its function would show.
    receipt(hammer, QStringLiteral("3"), QStringLiteral("2.00"));
    receipt(hammer, QStringLiteral("20"), QStringLiteral("2.50"), QStringLiteral("2031-02-02 08:00"));
    receipt(saw, QStringLiteral("10"), QStringLiteral("3.33"));
    const Sale s = sale(first, hammer, QStringLiteral("4"), QStringLiteral("10.00"), QStringLiteral("2031-03-02 10:00"));
    const Sale two = sale(second, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-03 10:00"),
                          anna);
    // One issue delivers a second invoice of the same customer too.
    const int also = md().invoice({.customer = second, .date = QStringLiteral("2031-03-03 12:00"),
                                   .number = QStringLiteral("F/99"), .user = anna});
    md().invoiceLine(also, {.goods = hammer, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    // Only the link between issue and invoice is added, with no issue line for the hammer on the
    // second invoice. That is the case the last check of this test comes back to.
    exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) VALUES (:W, :F)"), {two.Issue, also});
    sale(second, saw, QStringLiteral("3"), QStringLiteral("10.00"), QStringLiteral("2031-03-04 10:00"));
    sale(first, saw, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2031-04-04 10:00"), anna);
    // The return comes in at 2.25, a cost that neither hammer receipt has, so a cost taken from a
    // receipt instead of from the return would differ.
    returned(s, first, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2.25"),
             QStringLiteral("2031-03-20 10:00"));
    allocate();

    // The period is made of whole months, March and April. The month rows below are compared with
    // the cost of a full calendar month, which would no longer match if the period began or ended
    // within one.
    TCustomerProfitFilter period = customersOfMarch();
    period.To = QDate(2031, 4, 30);
    // Has to name the same last day as period.To, or the functions and the reports would cover
    // different periods.
    const QString end = QStringLiteral("timestamp '2031-04-30 23:59:59'");
    // Runs a cost function for one row and returns its result as text, to match what text() gives
    // for the grid. :E and :U are replaced in the statement itself, on the lambda's own copy, and
    // the placeholders left over take Params in their order. The replacement hits every
    // occurrence, so no other placeholder may begin with :E or :U.
    const auto one = [&](QString Sql, int User, const QVariantList& Params) {
        Sql.replace(QStringLiteral(":E"), end).replace(QStringLiteral(":U"), QString::number(User));
        return value(QStringLiteral("SELECT CAST(%1 AS text)").arg(Sql), Params).toString();
    };
    struct Case {
        const char* name;
        bool byIssuer;
        int salesperson;
    } cases[] = {{"everyone", true, 0}, {"issuer", true, anna}, {"assignments", false, anna}};
    for (const Case& c : cases) {
        // The setting and the filter's flag say the same thing with opposite signs and have to
        // change together. The cost functions receive only the user's number, not the way of
        // counting, whereas the report gets that through its filter.
        setByIssuer(c.byIssuer);
        TCustomerProfitFilter f = period;
        f.SalespersonId = c.salesperson;
        f.ByAssignments = !c.byIssuer;
        const TTurnoverRows all = customers(f);
        // Without rows the loop below would compare nothing and the case would pass.
        ASSERT_FALSE(all.isEmpty()) << c.name;
        for (const QVariantMap& r : all) {
            const int customer = r.value(QStringLiteral("id")).toInt();
            EXPECT_EQ(text(r, "koszt"), one(QStringLiteral("KEL_KOSZT_FIRMA(:F, '2031-03-01', :E, :U)"), c.salesperson,
                                            {customer}))
                << c.name;
            for (const QVariantMap& g : customerDetail(TCustomerDetailView::Goods, f, customer))
                EXPECT_EQ(text(g, "koszt"),
                          one(QStringLiteral("KEL_KOSZT_FIRMA_TOWAR(:F, :T, '2031-03-01', :E, :U)"), c.salesperson,
                              {customer, g.value(QStringLiteral("id"))}))
                    << c.name << " " << text(g, "nazwa").toStdString();
            for (const QVariantMap& m : customerDetail(TCustomerDetailView::Months, f, customer)) {
                // The row's year and month numbers give the first day, and one month on less a day
                // gives the last: March 1 becomes April 1, then March 31 at 23:59:59. Going
                // through the next month avoids any table of month lengths.
                const QDate month(m.value(QStringLiteral("rok_nr")).toInt(), m.value(QStringLiteral("miesiac_nr")).toInt(), 1);
                EXPECT_EQ(text(m, "koszt"),
                          one(QStringLiteral("KEL_KOSZT_FIRMA(:F, CAST(:A AS timestamp), CAST(:B AS timestamp), :U)"),
                              c.salesperson,
                              {customer, QDateTime(month, QTime(0, 0)),
                               QDateTime(month.addMonths(1).addDays(-1), QTime(23, 59, 59))}))
                    << c.name << " " << month.toString(Qt::ISODate).toStdString();
            }
            for (const QVariantMap& d : customerDetail(TCustomerDetailView::Documents, f, customer)) {
                // Invoices and corrections are costed by different functions, so the kind has to
                // be read before the id means anything.
                const bool invoice = d.value(QStringLiteral("typ")).toInt() == 3;
                EXPECT_EQ(text(d, "koszt"),
                          one(invoice ? QStringLiteral("KEL_KOSZT_FAKTURY(:D, :U)") : QStringLiteral("KEL_KOSZT_KFS(:D, :U)"),
                              c.salesperson, {d.value(QStringLiteral("id"))}))
                    << c.name << " " << text(d, "nr").toStdString();
            }
            // The lines have a filter type of their own, so period, salesperson and way of
            // counting are copied over. A field left behind would make this grid cover other
            // documents than the rows around it.
            TCustomerLinesFilter lines;
            lines.From = period.From;
            lines.To = period.To;
            lines.CustomerId = customer;
            lines.SalespersonId = c.salesperson;
            lines.ByAssignments = f.ByAssignments;
            for (const QVariantMap& l : customerLines(lines)) {
                const bool invoice = l.value(QStringLiteral("typ")).toInt() == 3;
                const QVariant goods = l.value(QStringLiteral("x_towar"));
                // The functions for a line take the document and the goods but no salesperson. The
                // 0 passed here has no :U to replace and changes nothing.
                EXPECT_EQ(text(l, "koszt"),
                          one(invoice ? QStringLiteral("KEL_KOSZT_TOWARU_FS(:D, :T)")
                                      : QStringLiteral("KEL_KOSZT_TOWARU_KFS(:D, :T)"),
                              0, {l.value(QStringLiteral("id")), goods}))
                    << c.name << " " << text(l, "nr").toStdString();
            }
        }
    }

    TSalesProfitFilter sales = salesOfMarch();
    sales.To = QDate(2031, 4, 30);
    const TTurnoverRows documents = salesDocuments(sales);
    // Five invoices and one correction: the hammer sales to both customers, the extra invoice, the
    // saws of March and of April, and the return.
    ASSERT_EQ(documents.size(), 6);
    for (const QVariantMap& d : documents) {
        const bool invoice = d.value(QStringLiteral("typ")).toInt() == 3;
        const QVariant id = d.value(QStringLiteral("id"));
        EXPECT_EQ(text(d, "koszt"),
                  one(invoice ? QStringLiteral("KEL_KOSZT_FAKTURY(:D)") : QStringLiteral("KEL_KOSZT_KFS(:D)"), 0, {id}))
            << text(d, "nr").toStdString();
        // kosztzero is compared beside the cost because it tells whether that cost is complete; an
        // invoice can show a cost and still have lines that lack theirs.
        EXPECT_EQ(text(d, "kosztzero"),
                  one(invoice ? QStringLiteral("KEL_KOSZT_FAKTURY_ZERO(:D)") : QStringLiteral("KEL_KOSZT_KFS_ZERO(:D)"), 0,
                      {id}))
            << text(d, "nr").toStdString();
    }
    EXPECT_EQ(text(documentRow(documents, 3, also), "kosztzero"), QStringLiteral("1"))
        << "its goods line is delivered by no issue line of its own";
}

// A line delivered by no issue leaves its invoice's cost incomplete, but a
// service needs no issue: its cost is never missing.
TEST_F(ProfitabilityQueries, ALineWithoutAnIssueMissesItsCostUnlessItIsAService)
{
    // No receipt, issue or allocation is made here: the invoices are entered bare, so the kind of
    // the item alone decides whether a cost counts as missing.
    const int customer = md().customer();
    const struct {
        const char* name;
        int kind;  // B_USLUGA
        int missing;
    } cases[] = {{"goods", 0, 1}, {"a service", 1, 0}, {"a service of the other kind", 2, 0}};
    std::vector<int> invoices;
    for (const auto& c : cases) {
        const int item = md().goods({.name = QString::fromLatin1(c.name), .symbol = QString::fromLatin1(c.name).left(8),
                                     .kind = c.kind});
        // The ids are kept in the order of the cases, since the loop below pairs the two by index.
        // The kind in the number keeps the three invoices apart, from BEZ/0 to BEZ/2.
        invoices.push_back(md().invoice({.customer = customer, .date = QStringLiteral("2031-03-12 10:00"),
                                         .number = QStringLiteral("BEZ/%1").arg(c.kind)}));
        md().invoiceLine(invoices.back(), {.goods = item, .qty = QStringLiteral("1"), .netPrice = QStringLiteral("10.00")});
    }
    const TTurnoverRows documents = salesDocuments(salesOfMarch());
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Checked once through the function and once through the report's row, so the two cannot
        // part on what a service is.
        EXPECT_EQ(value(QStringLiteral("SELECT KEL_KOSZT_FAKTURY_ZERO(:D)"), {invoices[i]}).toInt(), cases[i].missing);
        const QVariantMap row = documentRow(documents, 3, invoices[i]);
        ASSERT_FALSE(row.isEmpty());
        EXPECT_EQ(row.value(QStringLiteral("kosztzero")).toInt(), cases[i].missing);
    }
}

TEST_F(ProfitabilityQueries, OneCustomersTurnoverSplitsByMonthGoodsGroupAndDocument)
{
    const int customer = md().customer({.name = QStringLiteral("Zielony Sklep")});
    const int other = md().customer({.name = QStringLiteral("Inny")});
    const int tools = goodsGroup(QStringLiteral("Narzędzia"));
    const int hammer = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("M1")});
    const int saw = md().goods({.name = QStringLiteral("Piła"), .symbol = QStringLiteral("P1")});
    const int glue = md().goods({.name = QStringLiteral("Klej"), .symbol = QStringLiteral("K1")});
    // Hammer and saw share a group while the glue has none, which gives the group view one sum of
    // two goods and one row for the rest.
    inGroup(hammer, tools, true);
    inGroup(saw, tools, true);
    receipt(hammer, QStringLiteral("10"), QStringLiteral("4.00"), QStringLiteral("2031-01-02 08:00"));
    receipt(saw, QStringLiteral("10"), QStringLiteral("20.00"), QStringLiteral("2031-01-02 08:00"));
    receipt(glue, QStringLiteral("10"), QStringLiteral("3.00"), QStringLiteral("2031-01-02 08:00"));
    // This sale and the next are an hour apart across the turn of the month, the second exactly at
    // midnight, so the split by month is tried at its edge.
    const Sale jan = sale(customer, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-01-31 23:00"));
    sale(customer, saw, QStringLiteral("1"), QStringLiteral("50.00"), QStringLiteral("2031-02-01 00:00"));
    sale(customer, glue, QStringLiteral("3"), QStringLiteral("5.00"), QStringLiteral("2031-02-14 10:00"));
    sale(other, glue, QStringLiteral("1"), QStringLiteral("5.00"), QStringLiteral("2031-02-14 11:00"));
    allocate();

    TCustomerProfitFilter f;
    f.From = QDate(2031, 1, 1);
    f.To = QDate(2031, 2, 28);
    const TTurnoverRows months = customerDetail(TCustomerDetailView::Months, f, customer);
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(text(months[0], "rok"), QStringLiteral("2031"));
    EXPECT_EQ(text(months[0], "miesiac"), QStringLiteral("Styczeń"));
    EXPECT_EQ(text(months[0], "wartoscnetto"), QStringLiteral("20.00"));
    EXPECT_EQ(text(months[0], "koszt"), QStringLiteral("8.00"));
    EXPECT_EQ(text(months[1], "miesiac"), QStringLiteral("Luty"));
    // February is one saw at 50.00 and three glues at 5.00, 65.00 net, costing 20.00 + 9.00. The
    // other customer's glue would have made it 70.00.
    EXPECT_EQ(text(months[1], "wartoscnetto"), QStringLiteral("65.00"));
    EXPECT_EQ(text(months[1], "koszt"), QStringLiteral("29.00"));

    const TTurnoverRows goods = customerDetail(TCustomerDetailView::Goods, f, customer);
    ASSERT_EQ(goods.size(), 3) << "the other customer's glue is not his";
    const QVariantMap g = rowOf(goods, glue);
    EXPECT_EQ(text(g, "ilosc").toDouble(), 3.0);
    EXPECT_TRUE(g.value(QStringLiteral("grupa")).isNull());
    // Goods outside any group carry -1 as the group's id and Null as its name. The same -1 is the
    // key of their row in the group view and the value the lines filter takes for them.
    EXPECT_EQ(g.value(QStringLiteral("x_grupa")).toInt(), -1);
    EXPECT_EQ(text(g, "koszt"), QStringLiteral("9.00"));
    // Three glues bring 15.00 and cost 9.00, so the margin is 6 / 15 = 40%.
    EXPECT_EQ(text(g, "marza"), QStringLiteral("40.00"));

    const TTurnoverRows groups = customerDetail(TCustomerDetailView::Groups, f, customer);
    const QVariantMap t = rowOf(groups, tools);
    EXPECT_EQ(text(t, "grupa"), QStringLiteral("Narzędzia"));
    // Hammers and saw together: 20.00 + 50.00 net and 8.00 + 20.00 cost, so the markup is 42 / 28
    // = 150%. It is taken from the sums; the mean of the two goods' own markups, both 150% here,
    // would not tell the difference.
    EXPECT_EQ(text(t, "wartoscnetto"), QStringLiteral("70.00"));
    EXPECT_EQ(text(t, "koszt"), QStringLiteral("28.00"));
    EXPECT_EQ(text(t, "zysk"), QStringLiteral("150.00"));
    EXPECT_EQ(text(rowOf(groups, -1), "wartoscnetto"), QStringLiteral("15.00"));

    const TTurnoverRows docs = customerDetail(TCustomerDetailView::Documents, f, customer);
    ASSERT_EQ(docs.size(), 3);
    EXPECT_EQ(documentRow(docs, 3, jan.Invoice).value(QStringLiteral("data")).toDate(), QDate(2031, 1, 31));
    // The January invoice is expected first, and its number is formatted by the database function
    // so that the test does not fix the format itself.
    EXPECT_EQ(text(docs[0], "nr"), value(QStringLiteral("SELECT KEL_DOC_NR(3, 0, NR) FROM FS WHERE ID = :I"), {jan.Invoice}).toString());
    EXPECT_EQ(text(documentRow(docs, 3, jan.Invoice), "wartoscbrutto"), QStringLiteral("24.60"));

    // The detail window's lines of the group: its goods only, per document.
    TCustomerLinesFilter lines;
    lines.From = f.From;
    lines.To = f.To;
    lines.CustomerId = customer;
    lines.ByGroup = true;
    lines.GroupId = tools;
    QStringList names;
    for (const QVariantMap& l : customerLines(lines))
        names << text(l, "towar");
    EXPECT_EQ(names, QStringList({QStringLiteral("Młotek"), QStringLiteral("Piła")}));
    lines.GroupId = -1;
    names.clear();
    for (const QVariantMap& l : customerLines(lines))
        names << text(l, "towar");
    EXPECT_EQ(names, QStringList({QStringLiteral("Klej")})) << "goods without a group open their own lines";
    // GroupId still holds -1 from the check above. The saw belongs to a group, so finding its line
    // also shows that the group's id has no effect while ByGroup is off.
    lines.ByGroup = false;
    lines.ByGoods = true;
    lines.GoodsId = saw;
    const TTurnoverRows sawLines = customerLines(lines);
    ASSERT_EQ(sawLines.size(), 1);
    EXPECT_EQ(text(sawLines[0], "koszt"), QStringLiteral("20.00"));
    EXPECT_EQ(text(sawLines[0], "marza"), QStringLiteral("60.00"));
}

// The quantities 1, 2 and 4 give a different sum for every choice of sales, so the net alone tells
// which were counted: 1 + 4 make 50.00, and the April midnight would raise it to 70.00.
TEST_F(ProfitabilityQueries, AMonthHoldsItsLastMomentAndNotTheNextMidnight)
{
    const int customer = md().customer();
    const int hammer = md().goods();
    receipt(hammer, QStringLiteral("10"), QStringLiteral("4.00"));
    // Lies within the last second of the month, where an upper bound of 23:59:59 would lose it.
    sale(customer, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2031-03-31 23:59:59.9"));
    sale(customer, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-04-01 00:00"));
    sale(customer, hammer, QStringLiteral("4"), QStringLiteral("10.00"), QStringLiteral("2031-03-01 00:00"));
    allocate();

    const QVariantMap r = rowOf(customers(customersOfMarch()), customer);
    EXPECT_EQ(text(r, "wartoscnetto"), QStringLiteral("50.00"));
    EXPECT_EQ(text(r, "koszt"), QStringLiteral("20.00"));
    TCustomerLinesFilter month;
    month.From = QDate(2031, 3, 1);
    month.To = QDate(2031, 3, 31);
    month.CustomerId = customer;
    // The lines are counted as well, since their statement applies the period separately from the
    // customers' one.
    EXPECT_EQ(customerLines(month).size(), 2);
    const TTurnoverRows m = salesMonths(salesOfMarch());
    ASSERT_EQ(m.size(), 1);
    EXPECT_EQ(text(m[0], "wartoscnetto"), QStringLiteral("50.00"));
    EXPECT_EQ(text(m[0], "koszt"), QStringLiteral("20.00"));
}

TEST_F(ProfitabilityQueries, AMonthShowsOneRowPerProfileAndDocumentsWithoutOneShareTheEmptySymbol)
{
    const int customer = md().customer();
    const int wholesale = customerGroup(QStringLiteral("Hurt"));
    const int member = md().customer({.name = QStringLiteral("W grupie")});
    customerInGroup(member, wholesale);
    const int hammer = md().goods();
    receipt(hammer, QStringLiteral("20"), QStringLiteral("4.00"));
    const int shop = profile(QStringLiteral("Sklep"), QStringLiteral("SKL"));
    const int web = profile(QStringLiteral("Internet"), QStringLiteral("WWW"));
    // A profile with an empty symbol, to be told from having no profile at all: the third sale
    // gets this one, the fourth gets none, and both have to land in one row.
    const int blank = profile(QStringLiteral("Bez symbolu"), QString());
    const Sale a = sale(customer, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("2031-03-02 10:00"));
    const Sale b = sale(customer, hammer, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("2031-03-03 10:00"));
    const Sale c = sale(member, hammer, QStringLiteral("3"), QStringLiteral("10.00"), QStringLiteral("2031-03-04 10:00"));
    const Sale d = sale(customer, hammer, QStringLiteral("4"), QStringLiteral("10.00"), QStringLiteral("2031-03-05 10:00"));
    const Sale e = sale(customer, hammer, QStringLiteral("5"), QStringLiteral("10.00"), QStringLiteral("2031-04-05 10:00"));
    const int kfs = returned(a, customer, hammer, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("4.00"),
                             QStringLiteral("2031-03-25 10:00"));
    inProfile(3, a.Invoice, shop);
    inProfile(3, b.Invoice, web);
    inProfile(3, c.Invoice, blank);
    // The correction goes to another profile than the invoice it corrects, which makes visible
    // whose profile it is counted under.
    inProfile(5, kfs, web);
    inProfile(3, e.Invoice, shop);
    allocate();

    TSalesProfitFilter f = salesOfMarch();
    f.To = QDate(2031, 4, 30);
    QStringList shown;
    for (const QVariantMap& m : salesMonths(f))
        shown << QStringLiteral("%1 %2 [%3] %4 %5").arg(text(m, "rok"), text(m, "miesiac"), text(m, "profil"),
                                                         text(m, "wartoscnetto"), text(m, "koszt"));
    // The empty symbol gathers the sales of 3 and 4, 70.00 net. WWW has 20.00 less the 10.00 taken
    // back; had the correction followed its invoice, SKL would be 0.00 and WWW 20.00. The order is
    // checked too: by month in time, where the alphabet would put Kwiecień before Marzec, and by
    // symbol within a month.
    EXPECT_EQ(shown, QStringList({QStringLiteral("2031 Marzec [] 70.00 28.00"),
                                  QStringLiteral("2031 Marzec [SKL] 10.00 4.00"),
                                  QStringLiteral("2031 Marzec [WWW] 10.00 4.00"),
                                  QStringLiteral("2031 Kwiecień [SKL] 50.00 20.00")}))
        << "the correction's own profile row names its profile";

    f.ProfileId = web;
    EXPECT_EQ(documentsOf(salesDocuments(f)), QStringList({doc(3, b.Invoice), doc(5, kfs)}));
    // The profile has to be cleared before the group is tried, as the group's only sale is not in
    // the web profile and both conditions together would find nothing.
    f.ProfileId = 0;
    f.CustomerGroupId = wholesale;
    EXPECT_EQ(documentsOf(salesDocuments(f)), QStringList({doc(3, c.Invoice)}));

    // The period detail knows neither group nor profile.
    TSalesPeriodFilter detail;
    detail.From = QDate(2031, 3, 1);
    detail.To = QDate(2031, 3, 31);
    // All five March documents appear, whatever their profile or group, and the April sale stays
    // out.
    EXPECT_EQ(documentsOf(periodDocuments(detail)),
              QStringList({doc(3, a.Invoice), doc(3, b.Invoice), doc(3, c.Invoice), doc(3, d.Invoice), doc(5, kfs)}));
}

TEST_F(ProfitabilityQueries, ThePeriodDetailTakesTheWarehouseThroughTheIssueOfAnInvoiceAndTheReceiptOfACorrection)
{
    const int anna = md().user(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("Nowak"));
    const int customer = md().customer({.name = QStringLiteral("Annowy")});
    const int stranger = md().customer({.name = QStringLiteral("Obcy")});
    assign(anna, customer);
    const int hammer = md().goods();
    // The fixture's current warehouse decides where the following receipts, sales and returns take
    // place. It is kept here so that it can be set back after each turn to the branch, and a
    // document entered before the switch would land in the wrong one.
    const int main = warehouse;
    const int branch = md().warehouse(QStringLiteral("Filia"));
    receipt(hammer, QStringLiteral("20"), QStringLiteral("4.00"));
    warehouse = branch;
    // The branch pays 5.00 for the hammer where the main warehouse paid 4.00, so a cost shows
    // which stock a sale was taken from.
    receipt(hammer, QStringLiteral("20"), QStringLiteral("5.00"));
    const Sale fromBranch = sale(stranger, hammer, QStringLiteral("1"), QStringLiteral("10.00"),
                                 QStringLiteral("2031-03-02 10:00"), anna);
    warehouse = main;
    const Sale fromMain = sale(customer, hammer, QStringLiteral("2"), QStringLiteral("10.00"),
                               QStringLiteral("2031-03-03 10:00"));
    // Taken back into the branch against the invoice from the main one.
    warehouse = branch;
    const int kfs = returned(fromMain, customer, hammer, QStringLiteral("1"), QStringLiteral("10.00"),
                             QStringLiteral("4.00"), QStringLiteral("2031-03-20 10:00"));
    warehouse = main;
    allocate();

    // The correction is listed under the branch that took the hammer back, not under the main
    // warehouse of its invoice. Anna's two rows do not overlap: she issued the sale to the
    // stranger, while her own customer's documents were issued without her.
    struct Case {
        const char* name;
        int warehouse;
        int salesperson;
        bool byAssignments;
        QStringList documents;
    } cases[] = {
        {"all", 0, 0, false, {doc(3, fromBranch.Invoice), doc(3, fromMain.Invoice), doc(5, kfs)}},
        {"main", main, 0, false, {doc(3, fromMain.Invoice)}},
        {"branch", branch, 0, false, {doc(3, fromBranch.Invoice), doc(5, kfs)}},
        {"issued by Anna", 0, anna, false, {doc(3, fromBranch.Invoice)}},
        {"Anna's customer", 0, anna, true, {doc(3, fromMain.Invoice), doc(5, kfs)}},
    };
    for (const Case& c : cases) {
        // Set from the same flag as the filter, so that the database's way of counting and the
        // report's agree in every case.
        setByIssuer(!c.byAssignments);
        TSalesPeriodFilter f;
        f.From = QDate(2031, 3, 1);
        f.To = QDate(2031, 3, 31);
        f.WarehouseId = c.warehouse;
        f.SalespersonId = c.salesperson;
        f.ByAssignments = c.byAssignments;
        EXPECT_EQ(documentsOf(periodDocuments(f)), c.documents) << c.name;
    }
    const QVariantMap r = documentRow(periodDocuments({.From = QDate(2031, 3, 1), .To = QDate(2031, 3, 31)}), 3,
                                      fromBranch.Invoice);
    // The 5.00 is the branch's receipt; a cost of 4.00 would mean the sale had drawn on the main
    // warehouse.
    EXPECT_EQ(text(r, "koszt"), QStringLiteral("5.00"));
    // This customer was created without a short name, and the column shows the full one in its
    // place.
    EXPECT_EQ(text(r, "nazwazwyczajowa"), QStringLiteral("Obcy"));
}

} // namespace
