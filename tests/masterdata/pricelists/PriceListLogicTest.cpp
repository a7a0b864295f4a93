// The price-list generators and statements against the company database.
#include "tests/masterdata/pricelists/PriceListFixture.h"

#include "platform/db/DbError.h"

namespace kel::test {
namespace {

using pricelists::TPriceListParams;

// Builds the four recompute parameters in the order letter, gross, percent, value. The value goes
// through Decimal as text, so "12.5" or "-2.50" arrives as an exact decimal. It must be a literal
// that parses, because the result is dereferenced at once.
TPriceListParams params(QChar Letter, bool Gross, bool Percent, const char* Value)
{
    return {Letter, Gross, Percent, *Decimal::parse(QString::fromLatin1(Value))};
}

// The tests write their lists and lines on tx(), which is rolled back at the end, while goods,
// customers and groups from the fixture are written on main(). That is why line() reads through
// tx(): a list inserted there is not visible on main().
class PriceListLogic : public PriceListFixture {
protected:
    // One line's values as text: base, base date, net, gross.
    QStringList line(int List, int Goods)
    {
        // Numbers are cast to text so that the comparison covers the scale as well: "86.00" is
        // expected, not 86. The base date loses its time of day through the cast to date.
        db::Query q(tx(), QStringLiteral("SELECT CENABAZOWA::text, CAST(CENABAZOWA_DATA AS date)::text, "
                                         "CENANETTO::text, CENABRUTTO::text FROM CENNIK_X_TOWAR "
                                         "WHERE X_CENNIK = :L AND X_TOWAR = :T"));
        q.setParam(QStringLiteral("L"), List);
        q.setParam(QStringLiteral("T"), Goods);
        q.open();
        // A missing or doubled line comes back as one text such as "lines: 2", so the failed
        // comparison shows the count. This is also how a second add of the same goods would be
        // noticed.
        if (q.recordCount() != 1)
            return {QStringLiteral("lines: %1").arg(q.recordCount())};
        QStringList out;
        for (int i = 0; i < 4; ++i) {
            const QVariant v = q.field(i).value();
            // A null is spelled out, which keeps it apart from an empty text and lets the expected
            // lists name it.
            out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        return out;
    }
};

// Every mode of the price expression over a small catalogue: goods bought
// twice on one day (the later invoice in EUR at 4.30 wins), goods never
// bought, and goods priced in EUR at the current rate.
TEST_F(PriceListLogic, ThePriceExpressionFollowsBasisModeAndCurrency)
{
    const int eur = md().currency(unique(QStringLiteral("EUR")), QStringLiteral("€"));
    // An old row of the rate table (no DATA) must not count.
    exec(QStringLiteral("INSERT INTO WALUTA_KURS (X_WALUTA, DATA_KURSU, KURS, DATA) VALUES (:W, '2017-01-01', 9, NULL)"),
         {eur});
    // This is the rate that counts: goods priced at 10.00 EUR get the base 10.00 * 4.5 = 45.00.
    // The row above with rate 9 would give 90.00.
    exec(QStringLiteral("INSERT INTO WALUTA_KURS (X_WALUTA, DATA_KURSU, KURS, DATA) VALUES (:W, '2017-03-01', 4.5, "
                        "'2017-03-02')"),
         {eur});
    const int bought = goods(unique(QStringLiteral("Kupiony")), QStringLiteral("100.00"), QStringLiteral("80.00"),
                             QStringLiteral("50.00"));
    // The three invoices give three different bases, so the expected 86.00 tells which one was
    // taken: 40.00 is the older day, 30.00 the earlier invoice of the last day, and 20.00 * 4.30 =
    // 86.00 the later one.
    purchase(bought, QStringLiteral("2017-01-01"), QStringLiteral("1"), QStringLiteral("40.00"));
    purchase(bought, QStringLiteral("2017-03-01"), QStringLiteral("1"), QStringLiteral("30.00"));
    purchase(bought, QStringLiteral("2017-03-01"), QStringLiteral("4.30"), QStringLiteral("20.00"));
    const int never = goods(unique(QStringLiteral("Niekupiony")), QStringLiteral("10.00"));
    const int euro = goods(unique(QStringLiteral("Euro")), QStringLiteral("10.00"), QStringLiteral("0"),
                           QStringLiteral("0"), eur);

    const QString null = QStringLiteral("NULL");
    struct Case {
        const char* what;
        TPriceListParams p;
        int goods;
        QStringList expected;  // base, base date, net, gross
    };
    // Net and gross are each rounded to two places. Without the gross flag the change applies to
    // the net price: 86.00 less 10 % is 77.40, and 77.40 * 1.23 = 95.202 gives 95.20. With it the
    // change applies to the gross price and net is derived: 123.00 + 1 = 124.00, and 124.00 / 1.23
    // gives 100.81. A percentage is first rounded to a whole number, so 12.5 gives 113.00 and not
    // 112.50, and -0.4 becomes 0. An amount keeps its decimals: 100.00 - 2.50 = 97.50.
    const Case cases[] = {
        {"Z net -10 %", params('Z', false, true, "-10"), bought,
         {"86.00", "2017-03-01", "77.40", "95.20"}},
        {"Z never bought", params('Z', false, true, "-10"), never, {null, null, null, null}},
        {"A 12.5 % acts as 13 %", params('A', false, true, "12.5"), bought, {"100.00", null, "113.00", "138.99"}},
        {"A -0.4 % changes nothing", params('A', false, true, "-0.4"), bought, {"100.00", null, "100.00", "123.00"}},
        {"A amount -2.50", params('A', false, false, "-2.50"), bought, {"100.00", null, "97.50", "119.93"}},
        {"C +5 %", params('C', false, true, "5"), bought, {"50.00", null, "52.50", "64.58"}},
        {"A gross +1 amount", params('A', true, false, "1"), bought, {"123.00", null, "100.81", "124.00"}},
        {"A EUR at the current rate", params('A', false, false, "0"), euro, {"45.00", null, "45.00", "55.35"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a list of its own, so line() finds exactly one line for it. The row is
        // inserted without letter, flags or value, because the generator takes them from c.p.
        const int list = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI) VALUES ('x', '')"));
        QString error;
        ASSERT_TRUE(pricelists::AddGoodsToPriceList(tx(), list, {c.goods}, c.p, &error)) << error.toStdString();
        EXPECT_EQ(line(list, c.goods), c.expected) << "add";
        // Recomputing with the same parameters gives the same line.
        kel::test::exec(tx(), QStringLiteral("UPDATE CENNIK_X_TOWAR SET CENANETTO = 1, CENABRUTTO = 1, CENABAZOWA = 1 "
                                             "WHERE X_CENNIK = :L"),
                        {list});
        // Base, net and gross were all set to 1 just before, so a recompute that wrote nothing
        // would show up here. The base date was left as the add wrote it.
        ASSERT_TRUE(pricelists::UpdatePriceListPrices(tx(), list, c.p, &error)) << error.toStdString();
        EXPECT_EQ(line(list, c.goods), c.expected) << "update";
    }
}

// Follows one line through its life: added twice, typed over by hand, then recomputed. The list's
// update date is compared after the adds and again after the recompute, because only the recompute
// may move it.
TEST_F(PriceListLogic, AddKeepsTheUpdateDateAndUpdateSetsItAndOverwritesTypedPrices)
{
    const int item = goods(unique(QStringLiteral("Data")), QStringLiteral("10.00"));
    const int list = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI, DATA_AKTUALIZACJI) "
                                                   "VALUES ('x', '', '2001-02-03')"));
    const auto p = params('A', false, false, "0");
    ASSERT_TRUE(pricelists::AddGoodsToPriceList(tx(), list, {item}, p));
    // Adding the same goods again leaves one line.
    ASSERT_TRUE(pricelists::AddGoodsToPriceList(tx(), list, {item}, p));
    EXPECT_EQ(kel::test::text(tx(), QStringLiteral("SELECT DATA_AKTUALIZACJI::date::text FROM CENNIK WHERE ID = :L"),
                              {list}),
              QStringLiteral("2001-02-03"));
    const int lineId = kel::test::value(tx(), QStringLiteral("SELECT ID FROM CENNIK_X_TOWAR WHERE X_CENNIK = :L"),
                                        {list}).toInt();
    // Typed prices are stored as given and neither is derived from the other: 7.77 net would make
    // 9.56 gross, yet 9.99 stays. The base price remains 10.00.
    ASSERT_TRUE(pricelists::SetLinePrices(tx(), lineId, QStringLiteral("7.77"), QStringLiteral("9.99")));
    EXPECT_EQ(line(list, item), (QStringList{"10.00", "NULL", "7.77", "9.99"}));

    ASSERT_TRUE(pricelists::UpdatePriceListPrices(tx(), list, p));
    EXPECT_EQ(line(list, item), (QStringList{"10.00", "NULL", "10.00", "12.30"}));
    // In PostgreSQL now() is the start of the current transaction, so a date written from now()
    // passes, and so does a later clock reading. The old 2001-02-03 fails.
    EXPECT_TRUE(kel::test::value(tx(), QStringLiteral("SELECT DATA_AKTUALIZACJI > now() - interval '1 minute' "
                                                      "FROM CENNIK WHERE ID = :L"),
                                 {list}).toBool());
}

// A refused statement undoes the whole recompute, says why and leaves the
// editor's transaction usable for the rest of its work.
TEST_F(PriceListLogic, ARefusedUpdateLeavesTheLinesAndTheTransactionUsable)
{
    const int item = goods(unique(QStringLiteral("Awaria")), QStringLiteral("10.00"));
    const int list = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI) VALUES ('Awaria', '')"));
    // The line starts at 10.00 net and 12.30 gross. These are the values that must still be there
    // after the refused recompute.
    ASSERT_TRUE(pricelists::AddGoodsToPriceList(tx(), list, {item}, params('A', false, false, "0")));
    // The date is written after the lines: refusing it must undo them too.
    kel::test::exec(tx(), QStringLiteral("CREATE FUNCTION PG_TEMP.REFUSE() RETURNS trigger LANGUAGE plpgsql AS "
                                         "$$ BEGIN RAISE EXCEPTION 'cennik zablokowany'; END; $$"));
    // The trigger is created inside the test's own transaction, so the rollback removes it even
    // when an assertion ends the test early. Other connections do not run it.
    kel::test::exec(tx(), QStringLiteral("CREATE TRIGGER REFUSE_CENNIK BEFORE UPDATE ON CENNIK FOR EACH ROW "
                                         "EXECUTE FUNCTION PG_TEMP.REFUSE()"));
    QString error;
    EXPECT_FALSE(pricelists::UpdatePriceListPrices(tx(), list, params('A', false, false, "5"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cennik zablokowany"))) << error.toStdString();
    // With the amount of 5 already written the line would read 15.00 and 18.45. The old prices
    // show that the line update was undone together with the refused date.
    EXPECT_EQ(line(list, item), (QStringList{"10.00", "NULL", "10.00", "12.30"}));
    // PostgreSQL rejects every further statement in a transaction that has failed, so this
    // statement already needs the recompute to have gone back to a point before its error.
    // Dropping a trigger also locks the table against readers until the transaction ends, so do
    // not read CENNIK through main() from here on.
    kel::test::exec(tx(), QStringLiteral("DROP TRIGGER REFUSE_CENNIK ON CENNIK"));
    EXPECT_TRUE(IsTransactionUsable(tx()));
    ASSERT_TRUE(pricelists::UpdatePriceListPrices(tx(), list, params('A', false, false, "5")));
    EXPECT_EQ(line(list, item), (QStringList{"10.00", "NULL", "15.00", "18.45"}));
}

// A customer is linked to at most one list. Joining sets the customer's D_CENA to 3 and removal
// sets it to 0. Both calls return how many customers they really changed, which is how the test
// sees that a link was refused.
TEST_F(PriceListLogic, CustomersJoinOneListAndGetTheirPriceChoiceBackWhenRemoved)
{
    const int a = md().customer({.shortName = unique(QStringLiteral("KlientA"))});
    const int b = md().customer({.shortName = unique(QStringLiteral("KlientB"))});
    const int list = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI) VALUES ('Klienci', '')"));
    const int other = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI) VALUES ('Inny', '')"));
    EXPECT_EQ(pricelists::AddCustomersToPriceList(tx(), list, {a, b}), 2);
    // A customer on a list already is not linked to a second one.
    EXPECT_EQ(pricelists::AddCustomersToPriceList(tx(), other, {a}), 0);
    EXPECT_EQ(kel::test::text(tx(), QStringLiteral("SELECT string_agg(D_CENA::text, ',' ORDER BY ID) FROM FIRMA "
                                                   "WHERE ID IN (:A, :B)"),
                              {a, b}),
              QStringLiteral("3,3"));
    // Removal takes the ids of the link rows in FIRMA_X_CENNIK, not the ids of the customers, so
    // the link has to be looked up first.
    const int linkA = kel::test::value(tx(), QStringLiteral("SELECT ID FROM FIRMA_X_CENNIK WHERE X_FIRMA = :A"), {a})
                          .toInt();
    // A link of another list is not removed through this one.
    EXPECT_EQ(pricelists::RemoveCustomersFromPriceList(tx(), other, {linkA}), 0);
    EXPECT_EQ(pricelists::RemoveCustomersFromPriceList(tx(), list, {linkA}), 1);
    // The texts are ordered by customer id, and a was created before b, so "0,3" means that only a
    // was reset and b is still on the list.
    EXPECT_EQ(kel::test::text(tx(), QStringLiteral("SELECT string_agg(D_CENA::text, ',' ORDER BY ID) FROM FIRMA "
                                                   "WHERE ID IN (:A, :B)"),
                              {a, b}),
              QStringLiteral("0,3"));
}

TEST_F(PriceListLogic, TheCopyOfHurtIsHurtKopiaWithItsLinesAndNoCustomers)
{
    const int item = goods(unique(QStringLiteral("Kopia")), QStringLiteral("10.00"));
    const int firm = md().customer({.shortName = unique(QStringLiteral("KlientKopii"))});
    // The parameters are given values that are easy to tell from an untouched row, among them a
    // note, a gross flag and an update date in 2010. A column that the copy left out would make
    // the two rows differ.
    const int hurt = insertId(tx(), QStringLiteral("INSERT INTO CENNIK (NAZWA, UWAGI, CENA, B_PROCENT, RABAT_MARZA, "
                                                   "B_BRUTTO, DATA_AKTUALIZACJI) VALUES ('Hurt', 'u', 'B', true, -5, "
                                                   "true, '2010-05-06 07:08')"));
    ASSERT_TRUE(pricelists::AddGoodsToPriceList(tx(), hurt, {item}, params('B', true, true, "-5")));
    // The source needs a customer of its own, otherwise the count of zero links on the copy would
    // prove nothing.
    ASSERT_EQ(pricelists::AddCustomersToPriceList(tx(), hurt, {firm}), 1);
    const int copy = pricelists::CopyPriceList(tx(), hurt);
    ASSERT_GT(copy, 0);
    const QString row = QStringLiteral("SELECT concat_ws('|', UWAGI, CENA, B_PROCENT, RABAT_MARZA, B_BRUTTO, "
                                       "DATA_AKTUALIZACJI) FROM CENNIK WHERE ID = :ID");
    EXPECT_EQ(kel::test::text(tx(), QStringLiteral("SELECT NAZWA FROM CENNIK WHERE ID = :ID"), {copy}),
              QStringLiteral("Hurt-KOPIA"));
    EXPECT_EQ(kel::test::text(tx(), row, {copy}), kel::test::text(tx(), row, {hurt}));
    // Lines are ordered by goods and compared without their own ids, since those ids differ
    // between the copy and the source.
    const QString lines = QStringLiteral("SELECT string_agg(concat_ws('|', X_TOWAR, CENANETTO, CENABRUTTO, CENABAZOWA, "
                                         "CENABAZOWA_DATA), ';' ORDER BY X_TOWAR) FROM CENNIK_X_TOWAR WHERE X_CENNIK = :ID");
    EXPECT_EQ(kel::test::text(tx(), lines, {copy}), kel::test::text(tx(), lines, {hurt}));
    // The links stay with the source, in keeping with the rule that a customer is on one list at
    // most.
    EXPECT_EQ(kel::test::value(tx(), QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_CENNIK WHERE X_CENNIK = :ID"), {copy})
                  .toInt(),
              0);
}

// The typed text is wrapped in % on both sides, so it matches anywhere in a name. A star becomes %
// and a question mark becomes _, while a typed % or _ gets a backslash and stands for itself:
// "50%" turns into %50\%%. Empty text gives %%, which matches every text that is not null.
TEST_F(PriceListLogic, TheFilterPatternTakesStarsAndQuestionMarksAndNothingElse)
{
    struct Case {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"a*b", "%a%b%"}, {"a?c", "%a_c%"}, {"50%", "%50\\%%"}, {"x_y", "%x\\_y%"}, {"", "%%"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pricelists::FilterPattern(QString::fromLatin1(c.text)), QString::fromLatin1(c.pattern)) << c.text;
}

TEST_F(PriceListLogic, SalesPricesOfTwoGroupsReachEveryMemberHiddenOnesIncluded)
{
    const QString name = unique(QStringLiteral("Grupa"));
    // Two groups of one name: each is taken by its id.
    const int g1 = insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {name});
    const int g2 = insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {name});
    // The third group has the same name but is not passed to the call. Its member must stay as it
    // was, which would fail if groups were matched by name.
    const int g3 = insertId(main(), QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES (:N)"), {name});
    const int a = goods(unique(QStringLiteral("GA")), QStringLiteral("1.00"));
    const int b = goods(unique(QStringLiteral("GB")), QStringLiteral("1.00"));
    const int c = goods(unique(QStringLiteral("GC")), QStringLiteral("1.00"));
    // All three goods start with a markup of 7 switched on, so that both the reset in the chosen
    // groups and its absence in the third can be seen.
    exec(QStringLiteral("UPDATE TOWAR SET UKRYTY = true, B_NARZUT = true, NARZUT = 7 WHERE ID IN (:A, :B, :C)"),
         {a, b, c});
    exec(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) VALUES (:A, :G1), (:B, :G2), "
                        "(:C, :G3)"),
         {a, g1, b, g2, c, g3});
    pricelists::TSalesPriceValues v;
    // Only the minimum price is set. The other prices are left out of the update, which is why
    // CENA stays 1.00, but the markup columns are written in every case and end up off and null.
    v.Min = 10;
    QString error;
    ASSERT_TRUE(pricelists::ApplySalesPrices(main(), v, {g1, g2}, {}, &error)) << error.toStdString();
    // concat_ws skips nulls together with their separator. NARZUT is therefore turned into the
    // word 'null', while an unset CENA_MIN simply disappears and leaves three parts instead of
    // four.
    const QString state = QStringLiteral("SELECT concat_ws('|', CENA_MIN, B_NARZUT, COALESCE(NARZUT::text, 'null'), "
                                         "CENA) FROM TOWAR WHERE ID = :ID");
    EXPECT_EQ(text(state, {a}), QStringLiteral("10.00|f|null|1.00"));
    EXPECT_EQ(text(state, {b}), QStringLiteral("10.00|f|null|1.00"));
    EXPECT_EQ(text(state, {c}), QStringLiteral("t|7|1.00"));  // CENA_MIN untouched (null)
}

// The order is compared as text, so a new column has to be placed deliberately and the expected
// list changed with it. The second argument collects the values to bind and may be null when only
// the text is wanted.
TEST_F(PriceListLogic, TheSalesPriceSetListKeepsItsOrderAndAlwaysEndsWithTheMarkup)
{
    pricelists::TSalesPriceValues none;
    EXPECT_EQ(pricelists::SalesPriceSetList(none, nullptr), QStringLiteral("B_NARZUT = False, NARZUT = NULL"));

    pricelists::TSalesPriceValues all;
    all.Min = 1;
    all.Max = 2;
    all.Suggested = 3;
    all.CurrencyId = 5;
    all.Price1 = 4;
    all.Price2 = 6;
    all.Purchase = 7;
    all.MarkupOn = true;
    all.Markup = 25;
    QVariantMap p;
    const QString set = pricelists::SalesPriceSetList(all, &p);
    QStringList columns;
    // Items are separated by a comma and a line break, but the two markup columns are joined by a
    // comma and a space. They count as one item, so eight names come out and NARZUT is not among
    // them.
    for (const QString& item : set.split(QStringLiteral(",\n")))
        columns << item.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(columns, (QStringList{"CENA_MIN", "CENA_MAX", "CENA", "X_WALUTA", "CENA_1", "CENA_2", "CENA_ZAKUPU",
                                    "B_NARZUT"}));
    EXPECT_EQ(p.value(QStringLiteral("NARZUT")).toInt(), 25);
    // A markup typed while the switch is off is not written.
    all.MarkupOn = false;
    // The value 25 is still set here, so the switch alone decides: when it is off, the markup is
    // written as null.
    EXPECT_TRUE(pricelists::SalesPriceSetList(all, nullptr).endsWith(QStringLiteral("B_NARZUT = False, NARZUT = NULL")));
}

} // namespace
} // namespace kel::test
