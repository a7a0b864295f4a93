// Values of orders and offers (the totals their triggers store against the
// value functions), of the warehouse documents on a small stock, the
// starting values of a purchase correction line, and the advance sums of a
// final invoice.
#include "tests/updater/sales/SalesFixture.h"

#include <string>

using namespace salestest;

namespace {

class Values : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = kel::test::openCompany();
        m = makeMaster(*db);
        exec(*db, QStringLiteral("UPDATE MIRT SET ZKART = false"));
    }
    static void TearDownTestSuite() { db.reset(); }
    void TearDown() override { setGrossCompany(*db, false); }

    static std::unique_ptr<Connection> db;
    static Master m;
};
std::unique_ptr<Connection> Values::db;
Master Values::m;

// ---------------------------------------------------------------------------
// Orders and offers. Each case is one document of two lines at 23 %; the
// document's discount may be set after the lines, as the window does when
// the user changes it.
struct DocCase {
    const char* name;
    bool gross;
    const char* qty;
    const char* price;      // of each line, in the document's price mode
    bool lineDiscount;      // 10 % on the first line
    const char* docDiscount; // set after the lines, "" for none
    const char* totals;     // net/vat/gross
};

// "net/vat/gross" of one row read through the given function family.
QString computed(Connection& c, const QString& family, int id)
{
    return text(c, QStringLiteral("SELECT WARTOSC_%1_NETTO(:I) || '/' || WARTOSC_%1_VAT(:I) || '/' || WARTOSC_%1_BRUTTO(:I)").arg(family),
                {id});
}

// "ok" for each line of document id whose stored values equal its line
// functions, in line order.
QString linesMatchFunctions(Connection& c, const QString& doc, int id)
{
    return text(c, QStringLiteral("SELECT string_agg(CASE WHEN WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO "
                                  "= WARTOSC_%1_X_POZYCJA_NETTO(ID) || '/' || WARTOSC_%1_X_POZYCJA_VAT(ID) || '/' "
                                  "|| WARTOSC_%1_X_POZYCJA_BRUTTO(ID) THEN 'ok' ELSE 'differs' END, ' ' ORDER BY LP) "
                                  "FROM %1_X_POZYCJA WHERE X_%1 = :I")
                       .arg(doc),
                {id});
}

class OrderValues : public Values, public ::testing::WithParamInterface<std::tuple<const char*, DocCase>> {};

TEST_P(OrderValues, StoredTotalsEqualTheFunctions)
{
    const QString doc = QString::fromLatin1(std::get<0>(GetParam()));
    const DocCase& k = std::get<1>(GetParam());
    const int id = insertId(*db, QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, B_BRUTTO, KURSWALUTY) "
                                                "VALUES (:F, TIMESTAMP '2017-05-10 10:00', :B, 4)")
                                     .arg(doc),
                            {m.customer, k.gross});
    const QString column = k.gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
    for (int lp = 1; lp <= 2; ++lp)
        exec(*db, QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, LP, X_TOWAR, X_VAT, ILOSC, %2, X_RABAT) "
                                 "VALUES (:D, :L, :T, :V, CAST(:Q AS numeric), CAST(:C AS numeric), :R)")
                      .arg(doc, column),
             {id, lp, m.goods, m.vat23, QString::fromLatin1(k.qty), QString::fromLatin1(k.price),
              lp == 1 && k.lineDiscount ? QVariant(m.rabat10) : QVariant()});
    if (*k.docDiscount)
        exec(*db, QStringLiteral("UPDATE %1 SET RABAT = CAST(:R AS numeric) WHERE ID = :I").arg(doc),
             {QString::fromLatin1(k.docDiscount), id});

    const QString expected = QString::fromLatin1(k.totals);
    EXPECT_EQ(values(*db, doc, id), expected);
    EXPECT_EQ(computed(*db, doc, id), expected);
    // The PLN twins are the same at the exchange rate 4.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT (WARTOSCNETTO_PLN = round(WARTOSCNETTO * 4, 2) AND WARTOSCVAT_PLN = round(WARTOSCVAT * 4, 2) "
                                       "AND WARTOSCBRUTTO_PLN = round(WARTOSCBRUTTO * 4, 2)) FROM %1 WHERE ID = :I")
                             .arg(doc),
                   {id}),
              QStringLiteral("true"));
    // Every stored line equals its line functions.
    EXPECT_EQ(linesMatchFunctions(*db, doc, id), QStringLiteral("ok ok"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OrderValues,
    ::testing::Combine(
        ::testing::Values("OS", "ZMO", "ZMW"),
        ::testing::Values(
            // VAT from the rate's total: round(0.20 x 0.23) = 0.05, not 0.02 + 0.02.
            DocCase{"net_vat_of_the_total", false, "1", "0.10", false, "", "0.20/0.05/0.25"},
            // 2 x 0.13 gross: 0.26 holds round(0.26 x 23 / 123) = 0.05 VAT, the lines 0.02 each.
            DocCase{"gross_vat_of_the_total", true, "1", "0.13", false, "", "0.21/0.05/0.26"},
            // 3 x 10.00 with 10 % + 5 % is 3 x 8.50 = 25.50 and 3 x 9.50 = 28.50.
            DocCase{"discounts_add", false, "3", "10.00", true, "0.05", "54.00/12.42/66.42"},
            // 12.30 x 0.85 = 10.455 -> 10.46, x 3 = 31.38; 12.30 x 0.95 = 11.685 -> 11.69, x 3 = 35.07;
            // VAT round(66.45 x 23 / 123) = 12.43.
            DocCase{"gross_discounts_add", true, "3", "12.30", true, "0.05", "54.02/12.43/66.45"})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, DocCase>>& i) {
        return std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name;
    });

// A line changed after it was saved: its other price, discount, rate and
// values follow the change, and so do the document's totals. Each case is
// one document with one line of 2 at 23 %.
struct LineChange {
    const char* name;
    bool gross;
    const char* price;         // in the document's price mode
    bool listDiscount;         // 10 % picked from the list on insert
    const char* typedDiscount; // RABAT typed on insert, nullptr for none
    const char* change;        // SET clause of the update, "" for none; %1 is the 5 % discount, %2 the 8 % rate
    const char* line;          // CENANETTO/CENABRUTTO/RABAT/VAT/values after it
    const char* totals;        // net/vat/gross of the document
};

class LineChanges : public Values, public ::testing::WithParamInterface<std::tuple<const char*, LineChange>> {};

TEST_P(LineChanges, LineAndTotalsFollowTheChange)
{
    const QString doc = QString::fromLatin1(std::get<0>(GetParam()));
    const LineChange& k = std::get<1>(GetParam());
    const int id = insertId(*db, QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, B_BRUTTO, KURSWALUTY) "
                                                "VALUES (:F, TIMESTAMP '2017-05-10 10:00', :B, 1)")
                                     .arg(doc),
                            {m.customer, k.gross});
    const QString column = k.gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
    const int line = insertId(*db, QStringLiteral("INSERT INTO %1_X_POZYCJA (X_%1, LP, X_TOWAR, X_VAT, ILOSC, %2, X_RABAT, RABAT) "
                                                  "VALUES (:D, 1, :T, :V, 2, CAST(:C AS numeric), :R, CAST(:RT AS numeric))")
                                       .arg(doc, column),
                              {id, m.goods, m.vat23, QString::fromLatin1(k.price), k.listDiscount ? QVariant(m.rabat10) : QVariant(),
                               k.typedDiscount ? QVariant(QString::fromLatin1(k.typedDiscount)) : QVariant()});
    if (*k.change)
        exec(*db, QStringLiteral("UPDATE %1_X_POZYCJA SET %2 WHERE ID = :L").arg(doc, QString::fromLatin1(k.change).arg(m.rabat5).arg(m.vat8)),
             {line});

    EXPECT_EQ(text(*db, QStringLiteral("SELECT CENANETTO || '/' || CENABRUTTO || '/' || CAST(RABAT AS numeric(6,2)) || '/' "
                                       "|| VAT || '/' || WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO "
                                       "FROM %1_X_POZYCJA WHERE ID = :L")
                             .arg(doc),
                   {line}),
              QString::fromLatin1(k.line));
    EXPECT_EQ(linesMatchFunctions(*db, doc, id), QStringLiteral("ok"));
    EXPECT_EQ(values(*db, doc, id), QString::fromLatin1(k.totals));
    EXPECT_EQ(computed(*db, doc, id), QString::fromLatin1(k.totals));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineChanges,
    ::testing::Combine(
        ::testing::Values("OS", "ZMO", "ZMW"),
        ::testing::Values(
            // A new net price gives a new gross one: round(7.77 x 1.23) = 9.56.
            LineChange{"net_price_changed", false, "10.00", false, nullptr, "CENANETTO = 7.77",
                       "7.77/9.56/0.00/0.23/15.54/3.57/19.11", "15.54/3.57/19.11"},
            // A new gross price gives a new net one: 20.00 - round(20.00 x 23 / 123) = 16.26;
            // the value is 40.00 gross with round(40.00 x 23 / 123) = 7.48 VAT.
            LineChange{"gross_price_changed", true, "12.30", false, nullptr, "CENABRUTTO = 20.00",
                       "16.26/20.00/0.00/0.23/32.52/7.48/40.00", "32.52/7.48/40.00"},
            // The discount picked from the list wins over the one typed with it.
            LineChange{"list_discount_wins_on_insert", false, "10.00", true, "0.5", "",
                       "10.00/12.30/0.10/0.23/18.00/4.14/22.14", "18.00/4.14/22.14"},
            LineChange{"list_discount_wins_when_picked", false, "10.00", true, nullptr, "X_RABAT = %1, RABAT = 0.3",
                       "10.00/12.30/0.05/0.23/19.00/4.37/23.37", "19.00/4.37/23.37"},
            // Only the percent changed by hand: the typed one holds.
            LineChange{"typed_discount_alone_holds", false, "10.00", true, nullptr, "RABAT = 0.2",
                       "10.00/12.30/0.20/0.23/16.00/3.68/19.68", "16.00/3.68/19.68"},
            // A new rate with net prices gives a new gross price: 10.00 x 1.08.
            LineChange{"net_rate_changed", false, "10.00", false, nullptr, "X_VAT = %2",
                       "10.00/10.80/0.00/0.08/20.00/1.60/21.60", "20.00/1.60/21.60"},
            // With gross prices the gross price holds and the net one follows:
            // 12.30 - round(12.30 x 8 / 108) = 11.39; VAT round(24.60 x 8 / 108) = 1.82.
            LineChange{"gross_rate_changed", true, "12.30", false, nullptr, "X_VAT = %2",
                       "11.39/12.30/0.00/0.08/22.78/1.82/24.60", "22.78/1.82/24.60"})),
    [](const ::testing::TestParamInfo<std::tuple<const char*, LineChange>>& i) {
        return std::string(std::get<0>(i.param)) + "_" + std::get<1>(i.param).name;
    });

TEST_F(Values, OrderTotalsFollowLinesAndPriceMode)
{
    const int id = insertId(*db, QStringLiteral("INSERT INTO ZMO (X_FIRMA, DATA) VALUES (:F, TIMESTAMP '2017-05-10 10:00')"),
                            {m.customer});
    for (int lp = 1; lp <= 3; ++lp)
        exec(*db, QStringLiteral("INSERT INTO ZMO_X_POZYCJA (X_ZMO, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                 "VALUES (:D, :L, :T, :V, 1, 0.10)"),
             {id, lp, m.goods, m.vat23});
    EXPECT_EQ(values(*db, QStringLiteral("ZMO"), id), QStringLiteral("0.30/0.07/0.37"));
    exec(*db, QStringLiteral("DELETE FROM ZMO_X_POZYCJA WHERE X_ZMO = :D AND LP = 3"), {id});
    EXPECT_EQ(values(*db, QStringLiteral("ZMO"), id), QStringLiteral("0.20/0.05/0.25"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_ZMO_VAT(:I)"), {id}), QStringLiteral("0.05"));
    // Switched to gross prices the lines are 0.12 gross each, and 0.24
    // holds round(0.24 x 23 / 123) = 0.04 VAT.
    exec(*db, QStringLiteral("UPDATE ZMO SET B_BRUTTO = true WHERE ID = :I"), {id});
    EXPECT_EQ(values(*db, QStringLiteral("ZMO"), id), QStringLiteral("0.20/0.04/0.24"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_ZMO_NETTO(:I) || '/' || WARTOSC_ZMO_VAT(:I) || '/' || WARTOSC_ZMO_BRUTTO(:I)"), {id}),
              QStringLiteral("0.20/0.04/0.24"));
    // A document that does not exist is worth nothing.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_OS_BRUTTO(-5) || '/' || WARTOSC_ZMW_X_POZYCJA_NETTO(-5)")),
              QStringLiteral("0.00/0.00"));
}

// ---------------------------------------------------------------------------
// Warehouse documents on one stock: a receipt of 10 at 2.50, an issue of 4
// (cost 10.00), a move of 3 to another warehouse, an issue of 5 of which
// only 3 are in stock (2 at the goods item's purchase price 3.00) and a
// stocktaking.
TEST_F(Values, WarehouseDocuments)
{
    const int w1 = insertId(*db, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Główny', 'G')"));
    const int w2 = insertId(*db, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Sklep', 'S')"));
    const int goods = insertId(*db, QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT, CENA_ZAKUPU) "
                                                   "VALUES ('Śruba', 'SR', 0, :V, 3.00)"),
                               {m.vat23});

    const int pz = insertId(*db, QStringLiteral("INSERT INTO PZ (DATA, NR, X_MAGAZYN, TYP_PRZYJECIA) "
                                                "VALUES (TIMESTAMP '2017-01-10 10:00', 'P/1', :M, 0)"),
                            {w1});
    exec(*db, QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) VALUES (:P, :T, 10, 2.50, 1)"), {pz, goods});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_PZ(:I) || '/' || get_wartosc_pz(:I)"), {pz}), QStringLiteral("25.00/25.00"));

    // Issue of 4 sold at 5.00 net, 10 % on the line and 5 % on the issue.
    const int wz = insertId(*db, QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN, TYP_WYDANIA, X_RABAT) "
                                                "VALUES (TIMESTAMP '2017-01-20 10:00', 'W/1', :M, 0, :R)"),
                            {w1, m.rabat5});
    const int wzLine = insertId(*db, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, X_RABAT, LP) "
                                                    "VALUES (:W, :T, 4, 5.00, :V, :R, 1)"),
                                {wz, goods, m.vat23, m.rabat10});
    // The save ends with the stock buffer, which allocates the cost layers.
    exec(*db, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_WZ(:W) || '/' || get_wartosc_wz(:W) || '/' || WARTOSC_WZ_X_TOWAR(:L)"),
                   {wz, wzLine}),
              QStringLiteral("10.00/10.00/10.00"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_WZ_POZYCJA(:L)"), {wzLine}), QStringLiteral("4 x 2.50"));
    // 5.00 x 0.85 = 4.25, x 4 = 17.00 net, 3.91 VAT; undiscounted 20.00 + 4.60.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT wartosc_wydania_wz(:W) || '/' || wartosc_rabatu_wz(:W)"), {wz}),
              QStringLiteral("20.91/3.69"));

    const int mm = insertId(*db, QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2) "
                                                "VALUES (TIMESTAMP '2017-01-25 10:00', 'M/1', :A, :B)"),
                            {w1, w2});
    const int mmLine = insertId(*db, QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, CENANETTO, LP) "
                                                    "VALUES (:M, :T, 3, 2.50, 1)"),
                                {mm, goods});
    exec(*db, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_MM(:M) || '/' || WARTOSC_MM_X_TOWAR(:L)"), {mm, mmLine}),
              QStringLiteral("7.50/7.50"));

    const int wz2 = insertId(*db, QStringLiteral("INSERT INTO WZ (DATA, NR, X_MAGAZYN, TYP_WYDANIA) "
                                                 "VALUES (TIMESTAMP '2017-01-28 10:00', 'W/2', :M, 0)"),
                             {w1});
    const int wz2Line = insertId(*db, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) "
                                                     "VALUES (:W, :T, 5, 4.00, :V, 1)"),
                                 {wz2, goods, m.vat23});
    exec(*db, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_WZ(:W) || '/' || WARTOSC_WZ_X_TOWAR(:L)"), {wz2, wz2Line}),
              QStringLiteral("13.50/13.50"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_WZ_POZYCJA(:L)"), {wz2Line}), QStringLiteral("3 x 2.50\r\n2 x 3.00"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT wartosc_rabatu_wz(:W)"), {wz2}), QStringLiteral("0.00"));

    // A stocktaking of a shortfall of 1 at 2.50 and a surplus of 2 at 3.10
    // in the other warehouse; its stored value follows its lines.
    const int iw = insertId(*db, QStringLiteral("INSERT INTO IW (DATA, NR, X_MAGAZYN) VALUES (TIMESTAMP '2017-01-30 10:00', 'I/1', :M)"),
                            {w2});
    exec(*db, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, STAN, STANPO, CENANETTO, LP) "
                             "VALUES (:I, :T, -1, 3, 2, 2.50, 1)"),
         {iw, goods});
    const int surplus = insertId(*db, QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, STAN, STANPO, CENANETTO, LP) "
                                                     "VALUES (:I, :T, 2, 0, 2, 3.10, 2)"),
                                 {iw, goods});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_IW(ID) || '/' || WARTOSC FROM IW WHERE ID = :I"), {iw}),
              QStringLiteral("3.70/3.70"));
    exec(*db, QStringLiteral("UPDATE IW_X_TOWAR SET ILOSC = 1 WHERE ID = :L"), {surplus});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC FROM IW WHERE ID = :I"), {iw}), QStringLiteral("0.60"));
    exec(*db, QStringLiteral("DELETE FROM IW_X_TOWAR WHERE ID = :L"), {surplus});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC FROM IW WHERE ID = :I"), {iw}), QStringLiteral("-2.50"));

    // The line rule of the gross value: 3 x round(10.00 x 0.90) = 27.00, +6.21.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT wartosc_brutto(10.00, 3, 10, CAST(23 AS smallint))")), QStringLiteral("33.21"));
    // Issue lines not yet costed have no purchase value and no price text.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_WZ_X_TOWAR(-5)")), QStringLiteral("NULL"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_WZ_POZYCJA(-5) || '/' || WARTOSC_WZ(-5) || '/' || WARTOSC_IW(-5)")),
              QStringLiteral("/0.00/0.00"));
}

// ---------------------------------------------------------------------------
// Starting values of a purchase correction line: quantity, net and gross
// unit price after discounts and the VAT rate, from the newest of the
// purchase line and its corrections.
TEST_F(Values, PurchaseCorrectionStartingValues)
{
    const int supplier = insertId(*db, QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA) VALUES ('Dostawca', true)"));
    exec(*db, QStringLiteral("UPDATE MIRT SET B_VATBRUTTOFZ = false"));
    const int fz = insertId(*db, QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, X_FIRMA, X_RABAT, KURSWALUTY) "
                                                "VALUES (TIMESTAMP '2017-03-01 12:00', '1/2017', 'F-1', :F, :R, 1)"),
                            {supplier, m.rabat5});
    const int line = insertId(*db, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, X_VAT, X_RABAT, LP) "
                                                  "VALUES (:F, :T, 5, 10.00, 12.30, :V, :R, 1)"),
                              {fz, m.goods, m.vat23, m.rabat10});
    const QString start = QStringLiteral(
        "SELECT KEL_ILOSCDOKOREKTYZAKUPU(:L)::numeric(15,2) || '/' || KEL_CENANETTODOKOREKTYZAKUPU(:L) || '/' "
        "|| KEL_CENABRUTTODOKOREKTYZAKUPU(:L) || '/' || (KEL_X_VATDOKOREKTYZAKUPU(:L) = :V23)");

    // The invoice line: 10.00 x 0.85 and 12.30 x 0.85 = 10.455 -> 10.46.
    EXPECT_EQ(text(*db, start, {line, m.vat23}), QStringLiteral("5.00/8.50/10.46/true"));

    auto correction = [&](const QString& date, const char* q0, const char* dq, const char* n0, const char* dn, const char* b0,
                          const char* db_, int oldRate, int newRate) {
        const int kfz = insertId(*db, QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, X_FZ, KURSWALUTY) "
                                                     "VALUES (CAST(:D AS timestamp), 'K', :F, :Z, 1)"),
                                 {date, supplier, fz});
        exec(*db, QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_FZ_X_POZYCJA, X_TOWAR, ILOSC_OLD, ILOSC, CENANETTO_OLD, CENANETTO, "
                                 "CENABRUTTO_OLD, CENABRUTTO, X_VAT_OLD, X_VAT) VALUES (:K, :L, :T, CAST(:Q0 AS numeric), "
                                 "CAST(:DQ AS numeric), CAST(:N0 AS numeric), CAST(:DN AS numeric), CAST(:B0 AS numeric), "
                                 "CAST(:DB AS numeric), :V0, :V1)"),
             {kfz, line, m.goods, QString::fromLatin1(q0), QString::fromLatin1(dq), QString::fromLatin1(n0), QString::fromLatin1(dn),
              QString::fromLatin1(b0), QString::fromLatin1(db_), oldRate, newRate});
    };

    // A first correction: 2 fewer, 0.50 dearer net, the rate 23 % -> 8 %.
    correction(QStringLiteral("2017-04-01 10:00"), "5", "-2", "8.50", "0.50", "10.46", "-0.74", m.vat23, m.vat8);
    EXPECT_EQ(text(*db, start, {line, m.vat8}), QStringLiteral("3.00/9.00/9.72/true"));
    // One back-dated before it does not win: the newest by date does.
    correction(QStringLiteral("2017-03-15 10:00"), "5", "-1", "8.50", "0", "10.46", "0", m.vat23, m.vat23);
    EXPECT_EQ(text(*db, start, {line, m.vat8}), QStringLiteral("3.00/9.00/9.72/true"));
    // A later one does, and so does one dated the same as it.
    correction(QStringLiteral("2017-05-01 10:00"), "3", "1", "9.00", "-1.00", "9.72", "-0.36", m.vat8, m.vat8);
    EXPECT_EQ(text(*db, start, {line, m.vat8}), QStringLiteral("4.00/8.00/9.36/true"));
    correction(QStringLiteral("2017-05-01 10:00"), "4", "0", "8.00", "0", "9.36", "0", m.vat8, m.vat23);
    EXPECT_EQ(text(*db, start, {line, m.vat23}), QStringLiteral("4.00/8.00/9.36/true"));
}

// ---------------------------------------------------------------------------
// An advance invoice (100.00 net at 23 % and 200.00 net at 8 %, 200.00
// paid), a correction of 150.00 of that advance and the final invoice.
TEST_F(Values, AdvanceSums)
{
    const int a1 = invoice(*db, m, QStringLiteral("2017-04-01 10:00"));
    exec(*db, QStringLiteral("UPDATE FS SET B_ZALICZKA = true WHERE ID = :I"), {a1});
    line(*db, a1, 1, m.vat23, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("100.00"));
    line(*db, a1, 2, m.vat8, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("200.00"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = 200 WHERE ID = :I"), {a1});

    const QString sums = QStringLiteral("SELECT GET_SUMA_ZALICZEK(:I) || '/' || GET_SUMA_KOREKT_DLA_ZALICZEK(:I) || '/' "
                                        "|| GET_ROZNICA_ZALICZEK_I_KOREKT(:I)");
    EXPECT_EQ(text(*db, sums, {a1}), QStringLiteral("200.00/0.00/200.00"));

    const int kfs = insertId(*db, QStringLiteral("INSERT INTO KFS (DATA, X_FS, X_FIRMA, X_UZYTKOWNIK, B_ZALICZKA) "
                                                 "VALUES (CAST('2017-04-10' AS timestamp), :F, :K, -1, true)"),
                             {a1, m.customer});
    exec(*db, QStringLiteral("UPDATE KFS SET ZALICZKA = 150 WHERE ID = :I"), {kfs});
    EXPECT_EQ(text(*db, sums, {a1}), QStringLiteral("200.00/150.00/50.00"));

    Query fin(*db, QStringLiteral("SELECT * FROM FS_FROM_FS(:S, -1, :S, 0)"));
    fin.setParams({a1});
    fin.open();
    ASSERT_EQ(fin.field(1).asInteger(), 0);
    const int f = fin.field(0).asInteger();
    exec(*db, QStringLiteral("UPDATE FS SET DATA = CAST('2017-06-01 10:00' AS timestamp) WHERE ID = :I"), {f});

    EXPECT_EQ(text(*db, sums, {f}), QStringLiteral("200.00/150.00/50.00"));
    // What stays paid is what the amount left to pay deducts: 339.00 - 50.00.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT (GET_ROZNICA_ZALICZEK_I_KOREKT(:I) = sum(WARTOSC_FS_ZALICZKA_BRUTTO(:I, P.X_FS_X_POZYCJA_ZALICZKA))) "
                                       "|| '/' || WARTOSC_ROZLICZENIOWA_ZALICZKI(:I) FROM FS_X_POZYCJA P WHERE P.X_FS = :I"),
                   {f}),
              QStringLiteral("true/289.00"));
    // The description the final invoice window shows.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT 'wartość pobranych zaliczek: ' || CAST(GET_SUMA_ZALICZEK_TEXT(:I) AS VARCHAR) "
                                       "|| ' wartość korekt: ' || CAST(GET_SUMA_KOREKT_DLA_ZALICZEK_TEXT(:I) AS VARCHAR)"),
                   {f}),
              QStringLiteral("wartość pobranych zaliczek: 200.00 zł wartość korekt: 150.00 zł"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT GET_SUMA_ZALICZEK_TEXT(:I, false) || '/' || GET_SUMA_KOREKT_DLA_ZALICZEK_TEXT(:I, false)"),
                   {f}),
              QStringLiteral("200.00/150.00"));

    // In another currency the text carries its symbol.
    const int eur = insertId(*db, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('EUR', 'EUR')"));
    exec(*db, QStringLiteral("UPDATE FS SET X_WALUTA = :W WHERE ID = :I"), {eur, f});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT GET_SUMA_ZALICZEK_TEXT(:I, true)"), {f}), QStringLiteral("200.00 EUR"));

    // An invoice without advances, and one that does not exist.
    const int plain = invoice(*db, m, QStringLiteral("2017-06-02 10:00"));
    line(*db, plain, 1, m.vat23, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("10.00"));
    EXPECT_EQ(text(*db, sums, {plain}), QStringLiteral("0.00/0.00/0.00"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT GET_SUMA_ZALICZEK_TEXT(:I)"), {plain}), QStringLiteral("0.00 zł"));
    EXPECT_EQ(text(*db, sums, {-5}), QStringLiteral("0.00/0.00/0.00"));
}

} // namespace
