// Values of sales invoices and corrections as the database computes them:
// line values in net and gross mode, VAT per rate against line-by-line VAT,
// recomputation after a discount change and a price-mode switch, the party
// descriptions stored at issue time, the date rule, corrections of
// quantity, price and rate, and the absence of cascades on unchanged rows.
#include "SalesFixture.h"

#include <atomic>
#include <thread>

using namespace salestest;

namespace {

// Shares one connection and one set of master rows between the tests of a suite. Nothing rolls
// back what a test writes, so rows of earlier tests stay behind. Each test therefore creates its
// own invoice and checks it by the id it got back, not by counting rows or taking the last one.
class SalesValues : public ::testing::Test {
protected:
    // Runs once per suite, also for the parameterized classes derived from this one. The
    // connection has to be open before makeMaster, which inserts the master rows through it.
    static void SetUpTestSuite()
    {
        db = kel::test::openCompany();
        m = makeMaster(*db);
    }
    static void TearDownTestSuite() { db.reset(); }
    // The price-mode flag sits in the database and would outlive the test that set it. It is put
    // back to net here, which also happens after a failed assertion, because tests that never
    // touch the flag count on net invoices.
    void TearDown() override { setGrossCompany(*db, false); }

    // Static, and so shared by the derived fixtures too. This works because googletest runs suites
    // one after another: one suite's tear-down releases the connection before the next set-up
    // assigns a new one.
    static std::unique_ptr<Connection> db;
    static Master m;
};
std::unique_ptr<Connection> SalesValues::db;
Master SalesValues::m;

// ---------------------------------------------------------------------------
enum class Mode { Net, Gross, Receipt };

// One invoice with a single line. The price goes into one of the two price columns, and the
// database is expected to fill in the other. Numbers are kept as text, so they are compared digit
// for digit, without floating point.
struct LineCase {
    const char* name;
    Mode mode;
    const char* priceColumn;
    const char* price;
    // The 10 % discount on the line and the 5 % discount on the header. With both set the
    // percentages are added to 15 %, not applied in turn: 30.00 less 15 % is 25.50, while 10 % and
    // then 5 % would give 25.65.
    bool lineRabat10;
    bool headerRabat5;
    const char* qty;
    const char* netPrice;    // CENANETTO as stored
    const char* grossPrice;  // CENABRUTTO as stored
    const char* values;      // net/vat/gross of the line and of the invoice
};

class LineValues : public SalesValues, public ::testing::WithParamInterface<LineCase> {};

// In gross mode the discounted unit price is rounded before it is multiplied: 12.30 * 0.85 =
// 10.455 becomes 10.46, times 3 is 31.38. VAT is then taken out of the gross, 31.38 * 23 / 123 =
// 5.87, and net is the rest, 25.51. In net mode the same goods give 25.50 net, 5.865 rounded to
// 5.87 VAT and 31.37 gross, so the two modes differ by a grosz.
TEST_P(LineValues, LineAndHeader)
{
    const LineCase& k = GetParam();
    // Has to come before the invoice is inserted, since a new invoice takes its price mode from
    // this setting. A receipt case leaves the company in net prices, so its gross flag can come
    // only from the document being a receipt.
    setGrossCompany(*db, k.mode == Mode::Gross);
    const int fs = invoice(*db, m, QStringLiteral("2017-03-05 10:00"), k.mode == Mode::Receipt);
    // Set while the invoice has no lines yet, so the line insert itself must pick up the header
    // discount. HeaderRecalc covers the opposite order, a discount given to an invoice that
    // already has a line.
    if (k.headerRabat5)
        exec(*db, QStringLiteral("UPDATE FS SET X_RABAT = :R WHERE ID = :I"), {m.rabat5, fs});
    const int p = line(*db, fs, 1, m.vat23, QString::fromLatin1(k.qty), QString::fromLatin1(k.priceColumn),
                       QString::fromLatin1(k.price), k.lineRabat10 ? QVariant(m.rabat10) : QVariant());

    // Both gross and receipt cases must end up in gross prices; only the plain net case stays net.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT B_BRUTTO FROM FS WHERE ID = :I"), {fs}),
              k.mode == Mode::Net ? QStringLiteral("false") : QStringLiteral("true"));
    // Rounded for the comparison because a net price derived from gross need not come out at two
    // places: 12.31 / 1.23 = 10.008..., which shows as 10.01.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT round(CENANETTO, 2) FROM FS_X_POZYCJA WHERE ID = :I"), {p}),
              QString::fromLatin1(k.netPrice));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT CENABRUTTO FROM FS_X_POZYCJA WHERE ID = :I"), {p}),
              QString::fromLatin1(k.grossPrice));
    // The same expected text serves the line and the header, which holds only because the invoice
    // has exactly one line. The function calls below compute the totals from the id and must agree
    // with the stored columns.
    EXPECT_EQ(values(*db, QStringLiteral("FS_X_POZYCJA"), p), QString::fromLatin1(k.values));
    EXPECT_EQ(values(*db, QStringLiteral("FS"), fs), QString::fromLatin1(k.values));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_FS_NETTO(:I) || '/' || WARTOSC_FS_VAT(:I) || '/' || WARTOSC_FS_BRUTTO(:I)"),
                   {fs}),
              QString::fromLatin1(k.values));
    // The line functions agree with what the trigger stored.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_FS_X_POZYCJA_NETTO(:I) || '/' || WARTOSC_FS_X_POZYCJA_VAT(:I) "
                                       "|| '/' || WARTOSC_FS_X_POZYCJA_BRUTTO(:I)"),
                   {p}),
              QString::fromLatin1(k.values));
}

// 10.455 and 5.865 are exact halves: they round away from zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineValues,
    ::testing::Values(
        LineCase{"net_line_discount", Mode::Net, "CENANETTO", "10.00", true, false, "3", "10.00", "12.30", "27.00/6.21/33.21"},
        LineCase{"gross_line_discount", Mode::Gross, "CENABRUTTO", "12.30", true, false, "3", "10.00", "12.30", "27.00/6.21/33.21"},
        LineCase{"net_discounts_add", Mode::Net, "CENANETTO", "10.00", true, true, "3", "10.00", "12.30", "25.50/5.87/31.37"},
        LineCase{"gross_discounts_add", Mode::Gross, "CENABRUTTO", "12.30", true, true, "3", "10.00", "12.30", "25.51/5.87/31.38"},
        LineCase{"gross_from_net_price", Mode::Gross, "CENANETTO", "10.00", false, false, "2", "10.00", "12.30", "20.00/4.60/24.60"},
        LineCase{"net_from_gross_price", Mode::Net, "CENABRUTTO", "12.31", false, false, "1", "10.01", "12.31", "10.01/2.30/12.31"},
        LineCase{"receipt_forced_gross", Mode::Receipt, "CENABRUTTO", "12.30", false, false, "3", "10.00", "12.30", "30.00/6.90/36.90"}),
    [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
struct VatCase {
    const char* name;
    int lines;
    const char* price;  // price of each line (quantity 1)
    // Chooses both the company's price mode and the price column that the lines are written to.
    bool gross;         // the price is gross, on an invoice in gross prices
    const char* perRate;
    const char* lineByLine;
};

class VatPerRate : public SalesValues, public ::testing::WithParamInterface<VatCase> {};

// Shows that the rounding point matters. Two lines of 0.10 net make 0.20, and 23 % of that is
// 0.046, rounded to 0.05. Line by line each 0.023 becomes 0.02, so the sum is 0.04. Three lines of
// 0.02 give 0.0138, so 0.01 from the total, but 0.00 when each 0.0046 is rounded alone.
TEST_P(VatPerRate, FromTheRateTotalUnlessOldVat)
{
    const VatCase& k = GetParam();
    setGrossCompany(*db, k.gross);
    const int fs = invoice(*db, m);
    for (int i = 1; i <= k.lines; ++i)
        line(*db, fs, i, m.vat23, QStringLiteral("1"), k.gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO"),
             QString::fromLatin1(k.price));
    // Read before B_OLDVAT is switched on, as that update overwrites the stored total.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSCVAT FROM FS WHERE ID = :I"), {fs}), QString::fromLatin1(k.perRate));
    // Only the header is updated, yet the stored VAT must change: the switch itself has to trigger
    // the recomputation from the existing lines.
    exec(*db, QStringLiteral("UPDATE FS SET B_OLDVAT = true WHERE ID = :I"), {fs});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSCVAT FROM FS WHERE ID = :I"), {fs}), QString::fromLatin1(k.lineByLine));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_FS_VAT(:I)"), {fs}), QString::fromLatin1(k.lineByLine));
    // VAT of a single rate. It equals the whole invoice's VAT here because the lines all use the
    // 23 % rate.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_FS_VAT_GRUPA(:I, :V)"), {fs, m.vat23}), QString::fromLatin1(k.lineByLine));
}

INSTANTIATE_TEST_SUITE_P(Cases, VatPerRate,
                         ::testing::Values(VatCase{"two_of_0_10", 2, "0.10", false, "0.05", "0.04"},
                                           VatCase{"three_of_0_02", 3, "0.02", false, "0.01", "0.00"},
                                           // 0.14 gross holds 0.03 VAT; 0.07 gross holds 0.01
                                           VatCase{"gross_two_of_0_07", 2, "0.07", true, "0.03", "0.02"}),
                         [](const ::testing::TestParamInfo<VatCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
struct RecalcCase {
    const char* name;
    // May hold several statements separated by semicolons, run in order. The text is split at each
    // semicolon, so none may appear inside a quoted value. The parameter R gets the 10 % discount,
    // and other names get the invoice id.
    const char* update;  // applied to the header :I
    // The list prices, which stay 10.01/12.31 in every case: a discount changes the line's values,
    // not its stored prices.
    const char* prices;  // CENANETTO/CENABRUTTO of the line afterwards
    const char* values;  // of the line and of the invoice
};

class HeaderRecalc : public SalesValues, public ::testing::WithParamInterface<RecalcCase> {};

// Starts from 3 * 10.01 = 30.03 net, 6.91 VAT and 36.94 gross. A 10 % discount gives 27.03 net and
// 6.22 VAT. In gross mode the line is counted from 3 * 12.31 = 36.93, which holds 6.91 VAT and
// leaves 30.02 net. Switching back must restore 30.03, so the round trip may not lose the grosz.
// An exchange rate leaves these values alone.
TEST_P(HeaderRecalc, LinesFollowTheHeader)
{
    const RecalcCase& k = GetParam();
    const int fs = invoice(*db, m);
    const int p = line(*db, fs, 1, m.vat23, QStringLiteral("3"), QStringLiteral("CENANETTO"), QStringLiteral("10.01"));
    // An assertion that stops the test, so that a wrong starting point is not mistaken for a fault
    // of the header update.
    ASSERT_EQ(values(*db, QStringLiteral("FS"), fs), QStringLiteral("30.03/6.91/36.94"));
    for (const QString& statement : QString::fromLatin1(k.update).split(QLatin1Char(';'))) {
        Query q(*db, statement);
        // Binds just the names the statement contains, since not every case uses the discount
        // parameter.
        for (const QString& name : q.paramNames())
            q.setParam(name, name == QLatin1String("R") ? QVariant(m.rabat10) : QVariant(fs));
        q.exec();
    }
    EXPECT_EQ(text(*db, QStringLiteral("SELECT round(CENANETTO, 2) || '/' || CENABRUTTO FROM FS_X_POZYCJA WHERE ID = :I"), {p}),
              QString::fromLatin1(k.prices));
    EXPECT_EQ(values(*db, QStringLiteral("FS_X_POZYCJA"), p), QString::fromLatin1(k.values));
    EXPECT_EQ(values(*db, QStringLiteral("FS"), fs), QString::fromLatin1(k.values));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRecalc,
    ::testing::Values(
        RecalcCase{"discount", "UPDATE FS SET X_RABAT = :R WHERE ID = :I", "10.01/12.31", "27.03/6.22/33.25"},
        RecalcCase{"to_gross", "UPDATE FS SET B_BRUTTO = true WHERE ID = :I", "10.01/12.31", "30.02/6.91/36.93"},
        RecalcCase{"to_gross_and_back",
                   "UPDATE FS SET B_BRUTTO = true WHERE ID = :I; UPDATE FS SET B_BRUTTO = false WHERE ID = :I",
                   "10.01/12.31", "30.03/6.91/36.94"},
        RecalcCase{"exchange_rate_only_pln", "UPDATE FS SET KURSWALUTY = 4.2 WHERE ID = :I", "10.01/12.31",
                   "30.03/6.91/36.94"}),
    [](const ::testing::TestParamInfo<RecalcCase>& i) { return std::string(i.param.name); });

// The totals in PLN are each converted from the document total and rounded on their own. That is
// why net 130.33 and VAT 29.99 add up to 160.32 while the expected gross is 160.31, which comes
// from 38.17 * 4.2.
TEST_F(SalesValues, PlnTwinsFollowTheRateAndALineDelete)
{
    const int fs = invoice(*db, m);
    line(*db, fs, 1, m.vat23, QStringLiteral("3"), QStringLiteral("CENANETTO"), QStringLiteral("10.01"));
    const int p2 = line(*db, fs, 2, m.vat23, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("1.00"));
    // The rate is set after the lines exist, so the header update alone has to refresh the PLN
    // columns.
    exec(*db, QStringLiteral("UPDATE FS SET KURSWALUTY = 4.2 WHERE ID = :I"), {fs});
    const QString pln = QStringLiteral("SELECT WARTOSCNETTO_PLN || '/' || WARTOSCVAT_PLN || '/' || WARTOSCBRUTTO_PLN FROM FS WHERE ID = :I");
    // 31.03 * 4.2 = 130.326; VAT 7.14 * 4.2 = 29.988; gross 38.17 * 4.2 = 160.314
    EXPECT_EQ(text(*db, pln, {fs}), QStringLiteral("130.33/29.99/160.31"));
    // Removing the 1.00 line must bring both sets of totals down, with the rate still applied:
    // 30.03 * 4.2 = 126.126, 6.91 * 4.2 = 29.022 and 36.94 * 4.2 = 155.148, each then rounded to
    // two places.
    exec(*db, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE ID = :I"), {p2});
    EXPECT_EQ(values(*db, QStringLiteral("FS"), fs), QStringLiteral("30.03/6.91/36.94"));
    EXPECT_EQ(text(*db, pln, {fs}), QStringLiteral("126.13/29.02/155.15"));
}

// ---------------------------------------------------------------------------
TEST_F(SalesValues, DateOfADayOrderedByRunningNumber)
{
    const int fs = invoice(*db, m);
    // The day is kept but the time given, 08:15, is replaced by 23:00 plus ten microseconds per
    // running number: 12 becomes .000120. Sorting by DATA within a day then follows the numbers,
    // which is why the check prints microseconds.
    exec(*db, QStringLiteral("UPDATE FS SET IDX = 12, DATA = CAST('2017-03-05 08:15' AS timestamp) WHERE ID = :I"), {fs});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT to_char(DATA, 'YYYY-MM-DD HH24:MI:SS.US') FROM FS WHERE ID = :I"), {fs}),
              QStringLiteral("2017-03-05 23:00:00.000120"));
    // A pro forma keeps the time it was given.
    const int pf = invoice(*db, m);
    // A separate update, so that the row is already a pro forma when the number and date arrive.
    // Under the ordinary rule the next statement would have produced 23:00:00.000070.
    exec(*db, QStringLiteral("UPDATE FS SET B_PROFORMA = true WHERE ID = :I"), {pf});
    exec(*db, QStringLiteral("UPDATE FS SET IDX = 7, DATA = CAST('2017-03-06 08:15' AS timestamp) WHERE ID = :I"), {pf});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT to_char(DATA, 'YYYY-MM-DD HH24:MI:SS.US') FROM FS WHERE ID = :I"), {pf}),
              QStringLiteral("2017-03-06 08:15:00.000000"));
}

// ---------------------------------------------------------------------------
// The description functions belong to the master-data area; here they are
// replaced by markers in this test's own database, so that the test shows
// which description each kind of customer gets, with which bank account.
struct SnapshotCase {
    const char* name;
    bool domestic;
    bool foreignCurrency;
    // Whether the customer has a bank account of its own assigned. Without one the seller's
    // description comes from the overload that takes no account id, so the marker is plain DP.
    bool customerAccount;
    const char* seller;  // with %1 for the account id
    const char* buyer;   // with %1 for the customer id
};

class Snapshots : public SalesValues, public ::testing::WithParamInterface<SnapshotCase> {
protected:
    // Hides the base version, so it has to call it first: the markers are created over the
    // connection opened there. The functions with and without an integer argument are separate
    // overloads and get different markers, which lets a result show which one was called. Each is
    // dropped first because CREATE FUNCTION fails when the signature exists.
    static void SetUpTestSuite()
    {
        SalesValues::SetUpTestSuite();
        const char* defs[] = {
            "DROP FUNCTION IF EXISTS DaneKontrahenta(integer) CASCADE; "
            "CREATE FUNCTION DaneKontrahenta(integer) RETURNS varchar LANGUAGE sql AS $$ SELECT CAST('DK:' || $1 AS varchar) $$",
            "DROP FUNCTION IF EXISTS DaneKontrahentaUnijnego(integer) CASCADE; "
            "CREATE FUNCTION DaneKontrahentaUnijnego(integer) RETURNS varchar LANGUAGE sql AS $$ SELECT CAST('DKU:' || $1 AS varchar) $$",
            "DROP FUNCTION IF EXISTS DanePodmiotu() CASCADE; "
            "CREATE FUNCTION DanePodmiotu() RETURNS varchar LANGUAGE sql AS $$ SELECT CAST('DP' AS varchar) $$",
            "DROP FUNCTION IF EXISTS DanePodmiotu(integer) CASCADE; "
            "CREATE FUNCTION DanePodmiotu(integer) RETURNS varchar LANGUAGE sql AS $$ SELECT CAST('DP:' || $1 AS varchar) $$",
            "DROP FUNCTION IF EXISTS DanePodmiotuEksport() CASCADE; "
            "CREATE FUNCTION DanePodmiotuEksport() RETURNS text LANGUAGE sql AS $$ SELECT 'DPE' $$",
            "DROP FUNCTION IF EXISTS DanePodmiotuEksport(integer) CASCADE; "
            "CREATE FUNCTION DanePodmiotuEksport(integer) RETURNS text LANGUAGE sql AS $$ SELECT 'DPE:' || $1 $$",
            "DROP FUNCTION IF EXISTS DaneOdbiorcyPlatnika(integer) CASCADE; "
            "CREATE FUNCTION DaneOdbiorcyPlatnika(integer) RETURNS varchar LANGUAGE sql AS $$ SELECT CAST('DOP:' || $1 AS varchar) $$",
        };
        for (const char* d : defs)
            db->exec(QString::fromLatin1(d));
    }
};

// Two choices are tested independently. The seller gets the export description when either the
// customer or the currency is foreign. The buyer's description depends on the customer alone, so a
// domestic customer invoiced in EUR gives DPE for the seller but still DK for the buyer.
TEST_P(Snapshots, DescriptionsOfTheParties)
{
    const SnapshotCase& k = GetParam();
    // Created in every case but linked to the customer only when the case asks for it, so an
    // account that merely exists must not turn up in the description.
    const int konto = insertId(*db, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) VALUES ('Bank', '11', 1)"));
    const int firma = insertId(*db, QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA, X_KONTOBANKOWE) VALUES ('K', :P, :A)"),
                               {k.domestic, k.customerAccount ? QVariant(konto) : QVariant()});
    const int waluta = k.foreignCurrency
                           ? insertId(*db, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('EUR', 'EUR')"))
                           : -1;
    // The case name goes into the login to keep the users of the different cases apart, as they
    // all stay in the suite's database.
    const int user = insertId(*db, QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, IMIE, NAZWISKO, B_AKTYWNY) "
                                                  "VALUES (:L, 'Jan', 'Kowalski', true)"),
                              {QStringLiteral("jk_%1").arg(QString::fromLatin1(k.name))});
    // Written directly rather than through invoice(), which sets neither currency nor recipient
    // and uses the user -1. The recipient is a different customer from the buyer, so mixing up the
    // two ids would show in the markers.
    const int fs = insertId(*db, QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, X_WALUTA, X_ODBIORCA) "
                                                "VALUES (localtimestamp, true, false, :F, :U, :W, :O)"),
                            {firma, user, waluta, m.customer});
    // Uses replace instead of arg because one expected text has no placeholder, and arg would
    // complain about the missing marker.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT SPRZEDAWCA_OPIS FROM FS WHERE ID = :I"), {fs}),
              QString::fromLatin1(k.seller).replace(QLatin1String("%1"), QString::number(konto)));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT NABYWCA_OPIS FROM FS WHERE ID = :I"), {fs}),
              QString::fromLatin1(k.buyer).replace(QLatin1String("%1"), QString::number(firma)));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT ODBIORCA_OPIS FROM FS WHERE ID = :I"), {fs}),
              QStringLiteral("DOP:%1").arg(m.customer));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT IMIENAZWISKO FROM FS WHERE ID = :I"), {fs}), QStringLiteral("Jan Kowalski"));

    // A correction keeps the same header rules.
    const int kfs = insertId(*db, QStringLiteral("INSERT INTO KFS (DATA, X_FS, X_FIRMA, X_UZYTKOWNIK, X_WALUTA) "
                                                 "VALUES (localtimestamp, :F, :K, :U, :W)"),
                             {fs, firma, user, waluta});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT SPRZEDAWCA_OPIS || '|' || NABYWCA_OPIS FROM KFS WHERE ID = :I"), {kfs}),
              QString::fromLatin1(k.seller).replace(QLatin1String("%1"), QString::number(konto)) + QLatin1Char('|') + QString::fromLatin1(k.buyer).replace(QLatin1String("%1"), QString::number(firma)));

    // A new customer renews the buyer's description.
    exec(*db, QStringLiteral("UPDATE FS SET X_FIRMA = :K WHERE ID = :I"), {m.customer, fs});
    // In the foreign case the text goes from DKU to DK, so the choice of function has to be made
    // again, not just the id exchanged.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT NABYWCA_OPIS FROM FS WHERE ID = :I"), {fs}), QStringLiteral("DK:%1").arg(m.customer));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Snapshots,
    ::testing::Values(SnapshotCase{"domestic", true, false, true, "DP:%1", "DK:%1"},
                      SnapshotCase{"domestic_no_account", true, false, false, "DP", "DK:%1"},
                      SnapshotCase{"foreign", false, false, true, "DPE:%1", "DKU:%1"},
                      SnapshotCase{"foreign_currency", true, true, true, "DPE:%1", "DK:%1"}),
    [](const ::testing::TestParamInfo<SnapshotCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
struct CorrectionCase {
    // Old values are absolute, changes are differences: quantity 2 with change 1 means 3
    // afterwards, and price 10.00 with change -1.50 means 8.50. The last field holds the
    // differences between new and old line values, not the new values themselves.
    const char* name;
    bool gross;
    const char* qtyOld;
    const char* qtyChange;
    const char* priceOld;
    const char* priceChange;
    bool newRate8;
    const char* oldValues;
    const char* values;
};

class Corrections : public SalesValues, public ::testing::WithParamInterface<CorrectionCase> {};

// Creates an invoice without lines and a correction header on it. The price mode is written into
// the correction explicitly, so the company setting need not be switched for gross cases.
int correction(Connection& c, const Master& m, bool gross)
{
    const int fs = invoice(c, m);
    return insertId(c, QStringLiteral("INSERT INTO KFS (DATA, X_FS, X_FIRMA, X_UZYTKOWNIK, B_BRUTTO) "
                                      "VALUES (CAST('2017-04-01' AS timestamp), :F, :K, -1, :B)"),
                    {fs, m.customer, gross});
}

// The gross argument picks the pair of price columns; k.gross is not looked at, so callers must
// pass a matching value. The line is not linked to an invoice line, which makes the old quantity,
// price and rate given here its only starting point.
int correctionLine(Connection& c, const Master& m, int kfs, bool gross, const CorrectionCase& k)
{
    const QString old = gross ? QStringLiteral("CENABRUTTO_OLD") : QStringLiteral("CENANETTO_OLD");
    const QString chg = gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
    return insertId(c, QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, ILOSC_OLD, ILOSC, %1, %2, X_VAT, X_VAT_NEW) "
                                      "VALUES (:K, CAST(:A AS numeric), CAST(:B AS numeric), CAST(:C AS numeric), "
                                      "CAST(:D AS numeric), :V, :N)")
                           .arg(old, chg),
                    {kfs, QString::fromLatin1(k.qtyOld), QString::fromLatin1(k.qtyChange), QString::fromLatin1(k.priceOld),
                     QString::fromLatin1(k.priceChange), m.vat23, k.newRate8 ? QVariant(m.vat8) : QVariant()});
}

// Each side is valued and rounded first, then subtracted. For the price case 2 * 8.50 = 17.00 with
// VAT 3.91, less 20.00 with 4.60, gives -3.00/-0.69/-3.69. For the gross rate change the gross
// stays 24.60: at 8 % it holds 1.82 VAT and 22.78 net, so net rises by 2.78 and VAT falls by the
// same amount.
TEST_P(Corrections, LineDifferences)
{
    const CorrectionCase& k = GetParam();
    const int kfs = correction(*db, m, k.gross);
    const int p = correctionLine(*db, m, kfs, k.gross, k);
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSCNETTO_OLD || '/' || WARTOSCVAT_OLD || '/' || WARTOSCBRUTTO_OLD "
                                       "FROM KFS_X_POZYCJA WHERE ID = :I"),
                   {p}),
              QString::fromLatin1(k.oldValues));
    EXPECT_EQ(values(*db, QStringLiteral("KFS_X_POZYCJA"), p), QString::fromLatin1(k.values));
    EXPECT_EQ(values(*db, QStringLiteral("KFS"), kfs), QString::fromLatin1(k.values));
    // When the rate does not change, the insert leaves X_VAT_NEW null, yet VAT_NEW must read 0.23
    // rather than null: the old rate carries over.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT VAT || '/' || VAT_NEW FROM KFS_X_POZYCJA WHERE ID = :I"), {p}),
              k.newRate8 ? QStringLiteral("0.23/0.08") : QStringLiteral("0.23/0.23"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Corrections,
    ::testing::Values(
        CorrectionCase{"quantity", false, "2", "1", "10.00", "0", false, "20.00/4.60/24.60", "10.00/2.30/12.30"},
        CorrectionCase{"price", false, "2", "0", "10.00", "-1.50", false, "20.00/4.60/24.60", "-3.00/-0.69/-3.69"},
        CorrectionCase{"rate", false, "2", "0", "10.00", "0", true, "20.00/4.60/24.60", "0.00/-3.00/-3.00"},
        CorrectionCase{"gross_quantity", true, "2", "1", "12.30", "0", false, "20.00/4.60/24.60", "10.00/2.30/12.30"},
        CorrectionCase{"gross_rate", true, "2", "0", "12.30", "0", true, "20.00/4.60/24.60", "2.78/-2.78/0.00"}),
    [](const ::testing::TestParamInfo<CorrectionCase>& i) { return std::string(i.param.name); });

// Net is 10.00 - 3.00 + 0.00 = 7.00. Asked per rate, 8 % holds just the new 20.00 of the third
// line, while 23 % holds the new 30.00 and 17.00 less three old values of 20.00, which is -13.00.
// The two parts add up to 7.00 again.
TEST_F(SalesValues, CorrectionVatRoundedOncePerPairOfRates)
{
    const int kfs = correction(*db, m, false);
    // The name and the expected values are left empty because correctionLine reads only
    // quantities, prices and the rate flag.
    correctionLine(*db, m, kfs, false, CorrectionCase{"", false, "2", "1", "10.00", "0", false, "", ""});
    correctionLine(*db, m, kfs, false, CorrectionCase{"", false, "2", "0", "10.00", "-1.50", false, "", ""});
    correctionLine(*db, m, kfs, false, CorrectionCase{"", false, "2", "0", "10.00", "0", true, "", ""});
    // (23 %, 23 %): round(6.90 - 4.60 + 3.91 - 4.60) = 1.61; (23 %, 8 %): -3.00.
    EXPECT_EQ(values(*db, QStringLiteral("KFS"), kfs), QStringLiteral("7.00/-1.39/5.61"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_KFS_NETTO(:I) || '/' || WARTOSC_KFS_VAT(:I) || '/' || WARTOSC_KFS_BRUTTO(:I)"),
                   {kfs}),
              QStringLiteral("7.00/-1.39/5.61"));
    // Per rate: the new values at their new rate, the old ones at their old rate.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_KFS_NETTO(:I, :V) || '/' || WARTOSC_KFS_NETTO(:I, :W)"),
                   {kfs, m.vat8, m.vat23}),
              QStringLiteral("20.00/-13.00"));
}

// Before any correction the starting price already includes the line discount: 10.00 less 10 % is
// 9.00 net and 11.07 gross. After a correction the start is its old value plus its change.
TEST_F(SalesValues, CorrectionStartsFromTheLatestCorrection)
{
    const int fs = invoice(*db, m);
    const int p = line(*db, fs, 1, m.vat23, QStringLiteral("2"), QStringLiteral("CENANETTO"), QStringLiteral("10.00"), m.rabat10);
    // The last part compares the rate id with the expected one, so the result ends in true or
    // false whatever id the master row received.
    const QString start = QStringLiteral("SELECT KEL_ILOSCDOKOREKTY(:I) || '/' || KEL_CENADOKOREKTY(:I) || '/' "
                                         "|| KEL_CENABRUTTODOKOREKTY(:I) || '/' || (KEL_X_VATDOKOREKTY(:I) = :V)");
    EXPECT_EQ(text(*db, start, {p, m.vat23}), QStringLiteral("2.00000/9.00/11.07/true"));
    const int kfs = insertId(*db, QStringLiteral("INSERT INTO KFS (DATA, X_FS, X_FIRMA, X_UZYTKOWNIK) "
                                                 "VALUES (CAST('2017-04-01' AS timestamp), :F, :K, -1)"),
                             {fs, m.customer});
    // Linked to the invoice line through X_FS_X_POZYCJA, which ties this correction to the line
    // being asked about. The next start is 2 - 1 = 1 piece at 9.00 + 1.00 = 10.00 net and 11.07 +
    // 1.23 = 12.30 gross, now at 8 %. The gross price is the sum of the stored columns; 10.00 at 8
    // % would be 10.80.
    exec(*db, QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, X_FS_X_POZYCJA, ILOSC_OLD, ILOSC, CENANETTO_OLD, CENANETTO, "
                             "CENABRUTTO_OLD, CENABRUTTO, X_VAT, X_VAT_NEW) VALUES (:K, :P, 2, -1, 9.00, 1.00, 11.07, 1.23, :V, :N)"),
         {kfs, p, m.vat23, m.vat8});
    EXPECT_EQ(text(*db, start, {p, m.vat8}), QStringLiteral("1.00000/10.00/12.30/true"));
}

// ---------------------------------------------------------------------------
// Saving a row unchanged must not rewrite anything else: measured with the
// row counters of the transaction, before and after the statement.
struct NoOpCase {
    const char* name;
    const char* statement;  // on the invoice :I
    // In the form changesSince returns, with table names in lower case as PostgreSQL folds
    // unquoted names. An update that assigns the same values still counts as one updated row, so
    // 0/1/0 for the table itself is the least possible; a second table in the text would mean a
    // cascade.
    const char* expected;
};

class NoCascade : public SalesValues, public ::testing::WithParamInterface<NoOpCase> {};

// The invoice gets lines at two rates, an advance amount and a correction, so that an unwanted
// cascade would have other rows to touch and would show up in the counters.
TEST_P(NoCascade, UnchangedRowChangesNothingElse)
{
    const NoOpCase& k = GetParam();
    const int fs = invoice(*db, m);
    exec(*db, QStringLiteral("UPDATE FS SET B_ZALICZKA = true WHERE ID = :I"), {fs});
    line(*db, fs, 1, m.vat23, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("100.00"));
    line(*db, fs, 2, m.vat8, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("200.00"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = 200 WHERE ID = :I"), {fs});
    const int kfs = correction(*db, m, false);
    correctionLine(*db, m, kfs, false, CorrectionCase{"", false, "2", "1", "10.00", "0", false, "", ""});
    exec(*db, QStringLiteral("UPDATE KFS SET X_FS = :I WHERE ID = :K"), {fs, kfs});

    // The counters cover only the current transaction, so snapshot, statement and second reading
    // must share one. The set-up above stays outside it.
    db->exec(QStringLiteral("BEGIN"));
    snapshotChanges(*db, QStringLiteral("kel_test_stat"));
    exec(*db, QString::fromLatin1(k.statement), {fs});
    // Must be read before the rollback, which also removes the temporary snapshot table and ends
    // the transaction being measured.
    const QString changes = changesSince(*db, QStringLiteral("kel_test_stat"));
    db->exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(changes, QString::fromLatin1(k.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoCascade,
    ::testing::Values(
        NoOpCase{"header", "UPDATE FS SET UWAGI = UWAGI, WARTOSCBRUTTO = WARTOSCBRUTTO WHERE ID = :I", "fs:0/1/0"},
        NoOpCase{"line", "UPDATE FS_X_POZYCJA SET ILOSC = ILOSC, CENANETTO = CENANETTO WHERE X_FS = :I AND LP = 1",
                 "fs_x_pozycja:0/1/0"},
        NoOpCase{"correction_line", "UPDATE KFS_X_POZYCJA SET ILOSC = ILOSC WHERE X_KFS IN (SELECT ID FROM KFS WHERE X_FS = :I)",
                 "kfs_x_pozycja:0/1/0"},
        NoOpCase{"correction_header", "UPDATE KFS SET UWAGI = UWAGI WHERE X_FS = :I", "kfs:0/1/0"}),
    [](const ::testing::TestParamInfo<NoOpCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Two workstations numbering one series at once: the second waits for the
// first one's number to be stored and takes the next, never the same.
TEST_F(SalesValues, TwoSessionsNumberingOneSeriesGetDistinctNumbers)
{
    // Takes the number and stores the row in one statement. The date lies far in the future so
    // that the series starts empty, which is what makes 1 and 2 the expected numbers.
    const QString numberAndStore = QStringLiteral(
        "INSERT INTO FS (DATA, IDX, B_FS, B_PF, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY) "
        "SELECT TIMESTAMP '2095-06-15 10:00', KEL_NEW_DOC_IDX(3, 0, TIMESTAMP '2095-06-15 10:00'), true, false, :K, -1, "
        "DATE '2095-06-15' RETURNING IDX");
    // A second session is needed because the first number has to stay uncommitted while another
    // session asks for one, and db must remain free to watch for the lock.
    auto first = db->clone();
    first->open();
    first->exec(QStringLiteral("BEGIN"));
    const int mine = value(*first, numberAndStore, {m.customer}).toInt();

    // Atomic because this thread reads it while the other one writes it. The plain variables below
    // are read only after join, which makes the other thread's writes visible.
    std::atomic<int> otherPid{0};
    int theirs = 0;
    QString otherError;
    const kel::db::ConnectionSettings settings = db->settings();
    std::thread other([&] {
        // An exception that leaves a thread's function ends the whole program, so it is turned
        // into text and checked after the join.
        try {
            kel::db::Connection c(settings);
            c.open();
            // Published before the numbering statement, which is expected to block; afterwards
            // would be too late for the main thread to see the wait.
            otherPid = c.backendPid();
            c.exec(QStringLiteral("BEGIN"));
            theirs = value(c, numberAndStore, {m.customer}).toInt();
            c.exec(QStringLiteral("COMMIT"));
        } catch (const std::exception& e) {
            otherError = QString::fromUtf8(e.what());
        }
    });
    // Deliberately not an ASSERT: returning here would destroy a thread that has not been joined,
    // and that terminates the program.
    EXPECT_TRUE(kel::test::waitsOnLock(*db, otherPid)) << "the second numbering should wait for the first";
    // Has to precede the join. The other session waits for this commit, so joining first would
    // leave both sides waiting for each other.
    first->exec(QStringLiteral("COMMIT"));
    other.join();
    ASSERT_TRUE(otherError.isEmpty()) << otherError.toStdString();
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(theirs, 2);
    // Both sessions committed their rows, so they are removed here to leave the series empty
    // again.
    exec(*db, QStringLiteral("DELETE FROM FS WHERE DATA >= TIMESTAMP '2095-01-01'"));
}

} // namespace
