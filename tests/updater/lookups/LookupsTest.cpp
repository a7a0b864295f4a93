// Lookups of the invoice and issue windows: the invoice lines an issue line
// delivers and the other way round, renumbering by goods symbol, the one
// warehouse that holds the goods of an invoice or purchase-correction line
// and filling it into lines without one, the text of a lease invoice line,
// and the one-off grant of the rights 50 to 57 from the old rights table.
#include "LookupsFixture.h"

#include <string>

using namespace lookupstest;

namespace {

// Each test builds documents through the helpers of DbTest, calls one of the database's own
// functions by SQL and compares its return value or the rows it leaves behind. Helpers return row
// ids, which later inserts use as keys, so goods, warehouses and headers have to exist before the
// lines that point at them. Expected texts are built from symbols, names, document numbers and
// line numbers, because the ids are only known at run time.
class Lookups : public DbTest {};

// Both directions follow the link stored on the issue line (X_FS_X_POZYCJA). Invoice line l1 is
// delivered in three parts, 2 and 3 on issue 5/2017 and 1 on issue 4/2017, so its text must name
// three issue lines.
TEST_F(Lookups, LinkTextsNameEveryLinkedLineInDocumentOrder)
{
    const int g = goods(QStringLiteral("A"));
    const int mag = warehouse(QStringLiteral("A"));
    // The 20 pieces received cover the 8 that the two issues below take out.
    receive(mag, g, QStringLiteral("20"), QStringLiteral("2017-03-01 08:00"));
    const int fs = invoice(QStringLiteral("2017-03-05 10:00"), QStringLiteral("1/2017"));
    const int l1 = invoiceLine(fs, 1, g, QStringLiteral("6"), QStringLiteral("10.00"));
    const int l2 = invoiceLine(fs, 2, g, QStringLiteral("1"), QStringLiteral("10.00"));
    const int l3 = invoiceLine(fs, 3, g, QStringLiteral("1"), QStringLiteral("10.00"));
    const int later = issue(mag, QStringLiteral("2017-03-06 09:00"), QStringLiteral("5/2017"), fs);
    const int w1 = issueLine(later, 1, g, QStringLiteral("2"), l1);
    issueLine(later, 2, g, QStringLiteral("3"), l1);
    const int w3 = issueLine(later, 3, g, QStringLiteral("1"), l2);
    // This line has no invoice line, though its issue is tied to the invoice through WZ_X_FS. Its
    // empty text below shows that the tie between the headers alone names nothing.
    const int unlinked = issueLine(later, 4, g, QStringLiteral("1"));
    // An earlier issue comes first although it was written last.
    const int earlier = issue(mag, QStringLiteral("2017-03-05 12:00"), QStringLiteral("4/2017"), fs);
    issueLine(earlier, 1, g, QStringLiteral("1"), l1);

    // An id from the invoice side goes to GET_POZYCJA_WZ and one from the issue side to
    // GET_POZYCJA_FS. Line l3 was never issued and so expects an empty text, not an error.
    const struct {
        const char* sql;
        int id;
        const char* expected;
    } cases[] = {
        {"GET_POZYCJA_WZ(:I)", l1, "WZ 4/2017 poz. 1, WZ 5/2017 poz. 1, WZ 5/2017 poz. 2"},
        {"GET_POZYCJA_WZ(:I)", l2, "WZ 5/2017 poz. 3"},
        {"GET_POZYCJA_WZ(:I)", l3, ""},
        {"GET_POZYCJA_FS(:I)", w1, "FS 1/2017 poz. 1"},
        {"GET_POZYCJA_FS(:I)", w3, "FS 1/2017 poz. 2"},
        {"GET_POZYCJA_FS(:I)", unlinked, ""},
    };
    // The call and the id are added to the failure message, since all the cases share this one
    // expectation.
    for (const auto& k : cases)
        EXPECT_EQ(text(c(), QString::fromLatin1(k.sql), {k.id}), QString::fromUtf8(k.expected)) << k.sql << " " << k.id;
}

// Lines are ordered by goods symbol first and by their former LP within a symbol, then numbered
// from 1 without gaps.
TEST_F(Lookups, SortedRenumberingFollowsSymbolThenOldNumber)
{
    const int a = goods(QStringLiteral("A1"));
    const int b = goods(QStringLiteral("B2"));
    const int cc = goods(QStringLiteral("C3"));
    const int fs = invoice(QStringLiteral("2017-03-05 10:00"), QStringLiteral("1/2017"));
    // The quantities 1 to 4 serve as labels that tell the lines apart after renumbering. The two
    // A1 lines are written with number 7 before number 5, so ordering by insertion would give a
    // different result from ordering by old number.
    invoiceLine(fs, 1, b, QStringLiteral("1"), QStringLiteral("1.00"));
    invoiceLine(fs, 2, cc, QStringLiteral("2"), QStringLiteral("1.00"));
    invoiceLine(fs, 7, a, QStringLiteral("3"), QStringLiteral("1.00"));
    invoiceLine(fs, 5, a, QStringLiteral("4"), QStringLiteral("1.00"));

    EXPECT_EQ(value(c(), QStringLiteral("SELECT POZYCJE_FS_SORT(:F)"), {fs}).toInt(), 4);
    EXPECT_EQ(text(c(), QStringLiteral("SELECT string_agg(L.LP || ':' || T.SYMBOL || 'x' || round(L.ILOSC), ' ' ORDER BY L.LP) "
                                       "FROM FS_X_POZYCJA L JOIN TOWAR T ON T.ID = L.X_TOWAR WHERE L.X_FS = :F"),
                   {fs}),
              QStringLiteral("1:A1x4 2:A1x3 3:B2x1 4:C3x2"));
}

// Stock of the line's goods in warehouses A and B before 2017-03-10.
struct WarehouseCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    // Kept as text because it is cast to numeric in SQL and because an empty string can then mean
    // that no document is written at all.
    const char* stockA;   // received on 2017-03-01, "" for none
    const char* issuedA;  // issued again on 2017-03-02, "" for none
    const char* stockB;
    // Read only when stockB is not empty.
    const char* dateB;    // when B received its stock
    // A and B stand for ids that exist only once the test has run its inserts. "0" is the answer
    // when several warehouses hold the goods and "-1" when none does.
    const char* expected; // "A", "B", "0" or "-1"
};

// Every case is asked twice, for an invoice line and for a purchase-correction line of the same
// goods, and both lookups must agree.
class Warehouses : public DbTest, public ::testing::WithParamInterface<WarehouseCase> {};

TEST_P(Warehouses, OnlyWarehouseWithStockBeforeTheDate)
{
    const WarehouseCase& k = GetParam();
    const int magA = warehouse(QStringLiteral("A"));
    const int magB = warehouse(QStringLiteral("B"));
    const int g = goods(QStringLiteral("G"));
    // Looks at the first character, so an empty string skips the movement. A null pointer is not
    // allowed in these fields.
    if (*k.stockA)
        receive(magA, g, QString::fromLatin1(k.stockA), QStringLiteral("2017-03-01 08:00"));
    // The issue is dated a day after the receipt and belongs to no invoice. It only lowers the
    // stock of A.
    if (*k.issuedA)
        issueLine(issue(magA, QStringLiteral("2017-03-02 08:00"), QStringLiteral("1/2017")), 1, g,
                  QString::fromLatin1(k.issuedA));
    if (*k.stockB)
        receive(magB, g, QString::fromLatin1(k.stockB), QString::fromLatin1(k.dateB));

    // The documents are dated 10:00, but the lookups below are given midnight of that day. It is
    // the passed time that decides which stock counts.
    const int fs = invoice(QStringLiteral("2017-03-10 10:00"), QStringLiteral("1/2017"));
    const int fsLine = invoiceLine(fs, 1, g, QStringLiteral("1"), QStringLiteral("1.00"));
    const int kfz = insertId(c(), QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, KURSWALUTY) "
                                                 "VALUES (TIMESTAMP '2017-03-10 10:00', 'K/1', :F, 1)"),
                             {customer});
    const int kfzLine = insertId(c(), QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC_OLD, ILOSC, CENANETTO_OLD, "
                                                     "CENANETTO, X_VAT_OLD, X_VAT) VALUES (:K, :T, 2, -1, 5, 0, :V, :V)"),
                                 {kfz, g, vat23});

    // Turns the letter of the case into the id of the warehouse created above; "0" and "-1" pass
    // through unchanged.
    const QString expected = QString::fromLatin1(k.expected) == QLatin1String("A")   ? QString::number(magA)
                             : QString::fromLatin1(k.expected) == QLatin1String("B") ? QString::number(magB)
                                                                                     : QString::fromLatin1(k.expected);
    EXPECT_EQ(text(c(), QStringLiteral("POZYCJA_FS_ZNAJDZ_MAGAZYN(:L, TIMESTAMP '2017-03-10 00:00')"), {fsLine}), expected);
    EXPECT_EQ(text(c(), QStringLiteral("POZYCJA_KFZ_ZNAJDZ_MAGAZYN(:L, TIMESTAMP '2017-03-10 00:00')"), {kfzLine}), expected);
}

// Three cases mark the limits. In "both", 0.001 in B is already enough to make the answer
// ambiguous. In "a_emptied_before_the_date", 5 in and 5 out leave nothing, so the answer is -1. In
// "b_filled_on_the_date", B receives its stock exactly at the passed time, which is not before it,
// so A remains the only candidate.
INSTANTIATE_TEST_SUITE_P(
    Cases, Warehouses,
    ::testing::Values(WarehouseCase{"only_a", "5", "", "", "", "A"},
                      WarehouseCase{"only_b", "", "", "2", "2017-03-09 08:00", "B"},
                      WarehouseCase{"both", "5", "", "0.001", "2017-03-09 08:00", "0"},
                      WarehouseCase{"none", "", "", "", "", "-1"},
                      WarehouseCase{"a_emptied_before_the_date", "5", "5", "", "", "-1"},
                      WarehouseCase{"a_emptied_b_filled", "5", "5", "1", "2017-03-09 08:00", "B"},
                      WarehouseCase{"b_filled_on_the_date", "5", "", "3", "2017-03-10 00:00", "A"}),
    [](const ::testing::TestParamInfo<WarehouseCase>& i) { return std::string(i.param.name); });

// Each line's warehouse as "SYMBOL:warehouse symbol" ("-" for none, the id
// for one that names no warehouse), in line order.
QString lineWarehouses(Connection& conn, const QString& table, const QString& header, int id)
{
    // The LEFT JOIN keeps lines without a warehouse in the list. A line holding 0 finds no MAGAZYN
    // row and prints as "0", while null prints as "-", so the two stay distinguishable. Table and
    // column names are put in with arg() because SQL parameters can only carry values.
    return text(conn,
                QStringLiteral("SELECT string_agg(T.SYMBOL || ':' || COALESCE(M.SYMBOL, L.X_MAGAZYN::text, '-'), ' ' "
                               "ORDER BY L.ID) FROM %1 L JOIN TOWAR T ON T.ID = L.X_TOWAR "
                               "LEFT JOIN MAGAZYN M ON M.ID = L.X_MAGAZYN WHERE L.%2 = :I")
                    .arg(table, header),
                {id});
}

// The result is true only if no goods line is left without a warehouse. A line that cannot be
// decided does not stop the others from being filled.
TEST_F(Lookups, AssigningFillsOnlyGoodsLinesWithoutWarehouseThatHaveOneCandidate)
{
    const int magA = warehouse(QStringLiteral("A"));
    const int magB = warehouse(QStringLiteral("B"));
    const int g1 = goods(QStringLiteral("G1"));  // only in A
    const int g2 = goods(QStringLiteral("G2"));  // in A and B
    const int g3 = goods(QStringLiteral("G3"));  // nowhere
    const int g4 = goods(QStringLiteral("G4"));  // only in A, line already set to B
    const int s = goods(QStringLiteral("S"), 1);
    receive(magA, g1, QStringLiteral("5"), QStringLiteral("2017-03-01 08:00"));
    receive(magA, g2, QStringLiteral("5"), QStringLiteral("2017-03-01 08:00"));
    receive(magB, g2, QStringLiteral("5"), QStringLiteral("2017-03-01 08:00"));
    receive(magA, g4, QStringLiteral("5"), QStringLiteral("2017-03-01 08:00"));
    // Stock that arrives after the invoice does not count.
    receive(magB, g3, QStringLiteral("5"), QStringLiteral("2017-03-20 08:00"));

    // The five lines cover one candidate, two candidates, none, a warehouse already set and a
    // service. The third holds 0 instead of null and must keep it. The fourth keeps B although its
    // goods lie only in A, so a warehouse that was already chosen is not overwritten.
    const int fs = invoice(QStringLiteral("2017-03-10 10:00"), QStringLiteral("1/2017"));
    invoiceLine(fs, 1, g1, QStringLiteral("1"), QStringLiteral("1.00"));
    invoiceLine(fs, 2, g2, QStringLiteral("1"), QStringLiteral("1.00"));
    invoiceLine(fs, 3, g3, QStringLiteral("1"), QStringLiteral("1.00"), 0);
    invoiceLine(fs, 4, g4, QStringLiteral("1"), QStringLiteral("1.00"), magB);
    invoiceLine(fs, 5, s, QStringLiteral("1"), QStringLiteral("1.00"));
    // False because G2 has two candidates and G3 has none, yet G1 is filled all the same. Had the
    // later receipt of G3 counted, its line would read G3:B.
    EXPECT_FALSE(value(c(), QStringLiteral("SELECT PRZYPISZ_MAGAZYN_POZYCJA_FS(:F)"), {fs}).toBool());
    EXPECT_EQ(lineWarehouses(c(), QStringLiteral("FS_X_POZYCJA"), QStringLiteral("X_FS"), fs),
              QStringLiteral("G1:A G2:- G3:0 G4:B S:-"));
    // The line values stay as they were.
    EXPECT_EQ(text(c(), QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCBRUTTO FROM FS WHERE ID = :F"), {fs}),
              QStringLiteral("5.00/6.15"));

    // The service line still has no warehouse here and the result is true, so services do not
    // count as unresolved.
    const int fs2 = invoice(QStringLiteral("2017-03-10 11:00"), QStringLiteral("2/2017"));
    invoiceLine(fs2, 1, g1, QStringLiteral("1"), QStringLiteral("1.00"));
    invoiceLine(fs2, 2, s, QStringLiteral("1"), QStringLiteral("1.00"));
    EXPECT_TRUE(value(c(), QStringLiteral("SELECT PRZYPISZ_MAGAZYN_POZYCJA_FS(:F)"), {fs2}).toBool());
    EXPECT_EQ(lineWarehouses(c(), QStringLiteral("FS_X_POZYCJA"), QStringLiteral("X_FS"), fs2),
              QStringLiteral("G1:A S:-"));

    const int kfz = insertId(c(), QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, KURSWALUTY) "
                                                 "VALUES (TIMESTAMP '2017-03-10 10:00', 'K/1', :F, 1)"),
                             {customer});
    // An empty QVariant is bound as null, so G1 and G2 start without a warehouse while G4 starts
    // with B.
    for (int g : {g1, g2, g4})
        exec(c(), QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC_OLD, ILOSC, CENANETTO_OLD, CENANETTO, "
                                 "X_VAT_OLD, X_VAT, X_MAGAZYN) VALUES (:K, :T, 2, -1, 5, 0, :V, :V, :M)"),
             {kfz, g, vat23, g == g4 ? QVariant(magB) : QVariant()});
    // False because of G2 alone, which lies in both warehouses; G1 is still filled and G4 keeps B.
    EXPECT_FALSE(value(c(), QStringLiteral("SELECT PRZYPISZ_MAGAZYN_POZYCJA_KFZ(:K)"), {kfz}).toBool());
    EXPECT_EQ(lineWarehouses(c(), QStringLiteral("KFZ_X_POZYCJA"), QStringLiteral("X_KFZ"), kfz),
              QStringLiteral("G1:A G2:- G4:B"));
}

// The function gets only the id of an invoice line. For a line tied to a lease settlement it gives
// the period and the goods held, for any other line the name of the goods.
TEST_F(Lookups, LeaseLineTextListsTheHeldGoodsOfItsPeriod)
{
    const int r = goods(QStringLiteral("R"));
    const int s = goods(QStringLiteral("S"));
    const int z = goods(QStringLiteral("Z"));
    const int dz = insertId(c(), QStringLiteral("INSERT INTO DZ (NR, DATA, X_FIRMA, X_UZYTKOWNIK) "
                                                "VALUES ('DZ 1/2017', TIMESTAMP '2017-02-01 10:00', :F, -1)"),
                            {customer});
    // Z has quantity 0 and must not appear in the text. The price "4" is written without decimals
    // to show that the text prints it as 4.00.
    const struct {
        int goods;
        const char* qty;
        const char* price;
    } held[] = {{r, "3", "12.50"}, {s, "2", "4"}, {z, "0", "9.99"}};
    for (const auto& h : held)
        exec(c(), QStringLiteral("INSERT INTO DZ_X_POZYCJA (X_DZ, X_TOWAR, ILOSC, CENANETTO) "
                                 "VALUES (:D, :T, CAST(:Q AS numeric), CAST(:C AS numeric))"),
             {dz, h.goods, QString::fromLatin1(h.qty), QString::fromLatin1(h.price)});
    // The insert above sets no X_TOWAR on the lease, so the goods to bill are read back from the
    // row.
    const int leaseGoods = value(c(), QStringLiteral("SELECT X_TOWAR FROM DZ WHERE ID = :D"), {dz}).toInt();

    const int fs = invoice(QStringLiteral("2017-04-02 10:00"), QStringLiteral("1/2017"));
    const int billed = invoiceLine(fs, 1, leaseGoods, QStringLiteral("1"), QStringLiteral("440.00"));
    const int plain = invoiceLine(fs, 2, r, QStringLiteral("1"), QStringLiteral("1.00"));
    // This row ties the invoice line to the lease and carries the period, so it has to exist
    // before the text is asked for. The March dates in the text come from here, not from the
    // invoice of April 2.
    const int settlement = insertId(c(), QStringLiteral("INSERT INTO DZ_ROZLICZENIE (X_DZ, X_FS_X_POZYCJA, DATAOD, DATADO, WARTOSC) "
                                                        "VALUES (:D, :L, DATE '2017-03-01', DATE '2017-03-31', 440.00)"),
                                    {dz, billed});
    // The lease window stores the text with the settlement.
    exec(c(), QStringLiteral("UPDATE DZ_ROZLICZENIE SET TRESC = GET_TOWAR_FS_X_POZYCJA(:L) WHERE ID = :I"),
         {billed, settlement});

    // The lines are separated by a carriage return and a line feed, with none after the last one.
    EXPECT_EQ(text(c(), QStringLiteral("SELECT TRESC FROM DZ_ROZLICZENIE WHERE ID = :I"), {settlement}),
              QStringLiteral("Dzierżawa od 2017-03-01 do 2017-03-31\r\n"
                             "Towar R (3 szt. x 12.50 zł/dz. )\r\n"
                             "Towar S (2 szt. x 4.00 zł/dz. )"));
    // The second invoice line has no settlement and falls back to the plain name. PostgreSQL folds
    // unquoted names to lower case, so this is the same function as above.
    EXPECT_EQ(text(c(), QStringLiteral("get_towar_fs_x_pozycja(:L)"), {plain}), QStringLiteral("Towar R"));
}

TEST_F(Lookups, OldRightsTableGrantsRights50To57Once)
{
    // The old table does not exist yet, as the plain CREATE TABLE below shows, and the function
    // must then return 0 instead of failing.
    EXPECT_EQ(value(c(), QStringLiteral("SELECT SET_UPR16()")).toInt(), 0);

    const int u1 = user(QStringLiteral("u1"));
    const int u2 = user(QStringLiteral("u2"));
    // Right 58 lies just outside the range and checks its upper end.
    for (int id : {50, 51, 57, 58})
        exec(c(), QStringLiteral("INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES (:I, :W, 'Stare')"),
             {id, QStringLiteral("Prawo %1").arg(id)});
    // u2 already holds 51, so only 50 and 57 are left to grant.
    exec(c(), QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, 51)"), {u2});
    // PostgreSQL includes table creation in the transaction, so the rollback at the end of the
    // test removes this table too.
    c().exec(QStringLiteral("CREATE TABLE UPRAWNIENIA (ID serial PRIMARY KEY, X_UZYTKOWNIK integer, PRAWO integer)"));
    // u1 is listed twice to show that a repeated row does not grant a right twice, and 987654 is
    // an id without a user.
    for (const QVariant& u : {QVariant(u1), QVariant(u1), QVariant(u2), QVariant(987654)})
        exec(c(), QStringLiteral("INSERT INTO UPRAWNIENIA (X_UZYTKOWNIK, PRAWO) VALUES (:U, 1)"), {u});

    // u1 gets 50, 51 and 57; u2 lacks 50 and 57; 58 and unknown users stay out.
    EXPECT_EQ(value(c(), QStringLiteral("SELECT SET_UPR16()")).toInt(), 5);
    // The count per user and right would show a double grant as "x2", and the range reaches 58 so
    // that a wrong grant of it would be seen. The join drops rows of unknown users, so for them
    // the test relies on the returned number, 3 for u1 plus 2 for u2.
    const QString rights = QStringLiteral(
        "SELECT string_agg(U.LOGIN || ':' || P.X_PRAWA || 'x' || P.N, ' ' ORDER BY U.LOGIN, P.X_PRAWA) "
        "FROM (SELECT X_UZYTKOWNIK, X_PRAWA, COUNT(*) AS N FROM UZYTKOWNIK_X_PRAWA "
        "      WHERE X_PRAWA BETWEEN 50 AND 58 GROUP BY X_UZYTKOWNIK, X_PRAWA) P "
        "JOIN UZYTKOWNIK U ON U.ID = P.X_UZYTKOWNIK");
    EXPECT_EQ(text(c(), rights), QStringLiteral("u1:50x1 u1:51x1 u1:57x1 u2:50x1 u2:51x1 u2:57x1"));
    // A second run finds every right already granted, so it returns 0 and leaves the rows as they
    // are, even though the old table is still filled.
    EXPECT_EQ(value(c(), QStringLiteral("SELECT SET_UPR16()")).toInt(), 0);
    EXPECT_EQ(text(c(), rights), QStringLiteral("u1:50x1 u1:51x1 u1:57x1 u2:50x1 u2:51x1 u2:57x1"));
}

} // namespace
