// Purchase invoices and corrections against the real server: line and
// header values in both price modes, the duty share of a line, the payable
// of an invoice, correction line values and the intra-community lines view.
#include "SettlementsSupport.h"

#include <vector>

using namespace settlements_test;

namespace {

// Writes purchase invoices, corrections and goods receipts to a live PostgreSQL database and
// compares the amounts that come back, as text, with figures worked out by hand. The fixture first
// creates the supplier, rates, discounts and an item. Most tests then insert a header with
// invoice(), hang lines on its id with line(), and read the result from the stored columns with
// header() or through the SQL functions with functions(). The price mode comes from a setting in
// MIRT that outlives the invoice, so a test that does not go through invoice() has to set it or
// state the mode itself.
class Purchases : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        // A skip raised in the base SetUp ends just that call, not this one. Without the return,
        // the master rows below would be requested through a connection and a master data object
        // that may not have been set up.
        if (IsSkipped())
            return;
        dostawca = firma(QStringLiteral("Dostawca"));
        vat23 = vat(QStringLiteral("23"));
        vat8 = vat(QStringLiteral("8"));
        rabat10 = rabat(QStringLiteral("10"));
        rabat5 = rabat(QStringLiteral("5"));
        // The item takes the id of its VAT rate, so vat23 has to be filled in first.
        towarA = towar(QStringLiteral("Towar A"), vat23);
    }

    // A purchase invoice in the given price mode (the company setting decides
    // it when the invoice is inserted), each with a supplier number of its own.
    int invoice(bool gross, bool oldVat = false, QVariant xRabat = QVariant(), const QString& kurs = QStringLiteral("1"))
    {
        // The update has no WHERE and stays in force after the insert, so the mode holds for later
        // invoices until something sets it again. It has to run before the INSERT, because the new
        // invoice picks its mode up at that moment.
        exec(QStringLiteral("UPDATE MIRT SET B_VATBRUTTOFZ = :B"), {{"B", gross}});
        // The exchange rate travels as text and is cast on the server, so it reaches numeric
        // without passing through binary floating point. An empty xRabat is bound as NULL, meaning
        // no invoice discount.
        return number(QStringLiteral("INSERT INTO FZ (DATA, NR, NRORG, X_FIRMA, B_OLDVAT, X_RABAT, KURSWALUTY, TERMINPLATNOSCI) "
                                     "VALUES ('2024-03-01 12:00', '1/2024', 'F-' || nextval('FZ_ID_SEQ'), :F, :O, :R, "
                                     "CAST(:K AS numeric), '2024-03-31') "
                                     "RETURNING ID"),
                      {{"F", dostawca}, {"O", oldVat}, {"R", xRabat}, {"K", kurs}});
    }

    // The caller gives the price that leads in the invoice's mode and passes "0" for the other,
    // which the server works out: 10.00 net at 23 % comes back as 12.30 gross. The item is towarA
    // whatever the rate, so a line at vat8 differs from its item's own rate. LP is 1 on lines made
    // here, even when an invoice has two of them.
    int line(int fz, const QString& qty, const QString& net, const QString& gross, int xVat, QVariant xRabat = QVariant(),
             QVariant duty = QVariant())
    {
        return number(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, X_VAT, X_RABAT, CLO_STAWKA, LP) "
                                     "VALUES (:FZ, :T, CAST(:Q AS numeric), CAST(:N AS numeric), CAST(:G AS numeric), :V, :R, "
                                     "CAST(:C AS numeric), 1) RETURNING ID"),
                      {{"FZ", fz}, {"T", towarA}, {"Q", qty}, {"N", net}, {"G", gross}, {"V", xVat}, {"R", xRabat}, {"C", duty}});
    }

    // Reads the stored columns. Joining with || yields NULL as soon as one part is NULL, so a
    // total that was not filled in cannot pass for a correct one.
    QString header(int fz)
    {
        return text(QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM FZ WHERE ID = :I"), {{"I", fz}});
    }

    // Gets the same three figures from the SQL functions, in the same format as header(), so one
    // expected string can check both sources.
    QString functions(int fz)
    {
        return text(QStringLiteral("SELECT WARTOSC_FZ_NETTO(:I) || '/' || WARTOSC_FZ_VAT(:I) || '/' || WARTOSC_FZ_BRUTTO(:I)"), {{"I", fz}});
    }

    int dostawca = 0, vat23 = 0, vat8 = 0, rabat10 = 0, rabat5 = 0, towarA = 0;
};

// Numbers are kept as text to reach the server exactly as written. The price that does not lead in
// the case's mode is "0".
struct LineInput {
    const char* qty;
    const char* net;
    const char* gross;
    bool discount10;
};

// One invoice with its lines and the strings expected back. The comparison is textual, so the
// number of decimals counts: net prices print with four, gross prices and values with two.
struct ValueCase {
    const char* name;
    // Selects the leading price. With three units at 12.30 gross less 10 %, the gross value 33.21
    // comes first and the VAT is taken out of it: 33.21 x 23 / 123 = 6.21, leaving 27.00 net.
    bool gross;
    // Decides where VAT is rounded. Two lines of 0.10 net at 23 % give 0.20 x 0.23 = 0.046, so
    // 0.05, when taken from the rate's total, but 0.02 + 0.02 = 0.04 when the rounded line amounts
    // are added.
    bool oldVat;
    // The invoice discount is added to the line discount, not applied after it: 10 % and 5 % take
    // 15 % off 30.00 and leave 25.50, where one after the other would leave 25.65.
    bool invoiceDiscount5;
    std::vector<LineInput> lines;
    const char* firstLinePrices;  // CENANETTO/CENABRUTTO of the first line after the triggers
    const char* firstLineValues;  // its net/VAT/gross
    const char* totals;           // the invoice's net/VAT/gross
};

// Builds a fresh invoice per case, then checks the first line and the totals, both from the stored
// columns and from the SQL functions, against the same strings.
TEST_F(Purchases, ValuesInBothPriceModes)
{
    // In gross mode the rate's total also decides the net: 0.26 gross holds 0.0486 of VAT, rounded
    // to 0.05, which leaves 0.21 net although the two lines show 0.11 each. Line by line the same
    // invoice gives 0.22 net and 0.04 VAT. The net price of 0.13 gross is rounded to cents, 0.11,
    // before it is stored with four decimals.
    const ValueCase cases[] = {
        {"net prices, line discount", false, false, false, {{"3", "10.00", "0", true}},
         "10.0000/12.30", "27.00/6.21/33.21", "27.00/6.21/33.21"},
        {"gross prices, line discount", true, false, false, {{"3", "0", "12.30", true}},
         "10.0000/12.30", "27.00/6.21/33.21", "27.00/6.21/33.21"},
        {"net prices, invoice and line discount", false, false, true, {{"3", "10.00", "0", true}},
         "10.0000/12.30", "25.50/5.87/31.37", "25.50/5.87/31.37"},
        {"net prices, VAT from the rate's total", false, false, false, {{"1", "0.10", "0", false}, {"1", "0.10", "0", false}},
         "0.1000/0.12", "0.10/0.02/0.12", "0.20/0.05/0.25"},
        {"net prices, VAT line by line", false, true, false, {{"1", "0.10", "0", false}, {"1", "0.10", "0", false}},
         "0.1000/0.12", "0.10/0.02/0.12", "0.20/0.04/0.24"},
        {"gross prices, VAT from the rate's total", true, false, false, {{"1", "0", "0.13", false}, {"1", "0", "0.13", false}},
         "0.1100/0.13", "0.11/0.02/0.13", "0.21/0.05/0.26"},
        {"gross prices, VAT line by line", true, true, false, {{"1", "0", "0.13", false}, {"1", "0", "0.13", false}},
         "0.1100/0.13", "0.11/0.02/0.13", "0.22/0.04/0.26"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int fz = invoice(c.gross, c.oldVat, c.invoiceDiscount5 ? QVariant(rabat5) : QVariant());
        int first = 0;
        for (const LineInput& l : c.lines) {
            const int id = line(fz, QString::fromLatin1(l.qty), QString::fromLatin1(l.net), QString::fromLatin1(l.gross), vat23,
                                l.discount10 ? QVariant(rabat10) : QVariant());
            // Zero stands for "no line yet". Later lines count towards the totals but are not
            // checked one by one.
            if (!first)
                first = id;
        }
        EXPECT_EQ(text(QStringLiteral("SELECT CENANETTO || '/' || CENABRUTTO FROM FZ_X_POZYCJA WHERE ID = :I"), {{"I", first}}),
                  QString::fromLatin1(c.firstLinePrices));
        EXPECT_EQ(text(QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM FZ_X_POZYCJA WHERE ID = :I"),
                       {{"I", first}}),
                  QString::fromLatin1(c.firstLineValues));
        // The line functions must agree with the columns the triggers stored, including the
        // rounding.
        EXPECT_EQ(text(QStringLiteral("SELECT WARTOSC_FZ_X_POZYCJA_NETTO(:I) || '/' || WARTOSC_FZ_X_POZYCJA_VAT(:I) || '/' || "
                                      "WARTOSC_FZ_X_POZYCJA_BRUTTO(:I)"),
                       {{"I", first}}),
                  QString::fromLatin1(c.firstLineValues));
        EXPECT_EQ(header(fz), QString::fromLatin1(c.totals));
        EXPECT_EQ(functions(fz), QString::fromLatin1(c.totals));
    }
    // The last case leaves the company in gross mode. The checks above are EXPECTs, so a wrong
    // amount does not keep the test from reaching this reset.
    exec(QStringLiteral("UPDATE MIRT SET B_VATBRUTTOFZ = false"));
}

// The totals follow every line change, the PLN twins follow the rate, and a
// switch of the price mode recomputes the lines.
TEST_F(Purchases, TotalsFollowLinesRateAndPriceMode)
{
    // A rate other than 1 makes the PLN columns differ from the invoice's own amounts, so a mix-up
    // between them would show.
    const int fz = invoice(false, false, QVariant(), QStringLiteral("4.0000"));
    const int a = line(fz, QStringLiteral("2"), QStringLiteral("10.00"), QStringLiteral("0"), vat23);
    const int b = line(fz, QStringLiteral("1"), QStringLiteral("5.00"), QStringLiteral("0"), vat8);
    // 2 x 10.00 + 5.00 = 25.00 net; VAT is 4.60 at 23 % and 0.40 at 8 %, rounded separately for
    // the two rates.
    EXPECT_EQ(header(fz), QStringLiteral("25.00/5.00/30.00"));
    EXPECT_EQ(text(QStringLiteral("SELECT WARTOSCNETTO_PLN || '/' || WARTOSCVAT_PLN || '/' || WARTOSCBRUTTO_PLN FROM FZ WHERE ID = :I"),
                   {{"I", fz}}),
              QStringLiteral("100.00/20.00/120.00"));
    // The gross of one VAT rate alone: 5.00 + 0.40 from line b, without line a.
    EXPECT_EQ(text(QStringLiteral("SELECT WARTOSC_FZ_BRUTTO_GRUPA(:I, :V)::text"), {{"I", fz}, {"V", vat8}}), QStringLiteral("5.40"));

    exec(QStringLiteral("UPDATE FZ_X_POZYCJA SET CENANETTO = 20 WHERE ID = :I"), {{"I", a}});
    EXPECT_EQ(text(QStringLiteral("SELECT CENABRUTTO::text FROM FZ_X_POZYCJA WHERE ID = :I"), {{"I", a}}), QStringLiteral("24.60"))
        << "an edited net price leads, the gross price follows";
    // Line a is now worth 40.00, so the net is 45.00 and the VAT 9.20 + 0.40.
    EXPECT_EQ(header(fz), QStringLiteral("45.00/9.60/54.60"));
    exec(QStringLiteral("DELETE FROM FZ_X_POZYCJA WHERE ID = :I"), {{"I", b}});
    EXPECT_EQ(header(fz), QStringLiteral("40.00/9.20/49.20"));
    exec(QStringLiteral("UPDATE FZ SET KURSWALUTY = 2 WHERE ID = :I"), {{"I", fz}});
    // The invoice's own gross of 49.20 stays and its PLN twin becomes 49.20 x 2.
    EXPECT_EQ(text(QStringLiteral("SELECT WARTOSCBRUTTO_PLN::text FROM FZ WHERE ID = :I"), {{"I", fz}}), QStringLiteral("98.40"));

    // From here the gross price leads: 2 x 24.60 = 49.20, of which 9.20 is VAT. These prices
    // convert without a remainder, so the switch must leave both the prices and the totals as they
    // were.
    exec(QStringLiteral("UPDATE FZ SET B_BRUTTO = true WHERE ID = :I"), {{"I", fz}});
    EXPECT_EQ(text(QStringLiteral("SELECT CENANETTO || '/' || CENABRUTTO FROM FZ_X_POZYCJA WHERE ID = :I"), {{"I", a}}),
              QStringLiteral("20.0000/24.60"));
    EXPECT_EQ(header(fz), QStringLiteral("40.00/9.20/49.20"));
}

// The payable keeps the supplier's whole number, is dated by the payable
// date, and follows the invoice's value.
TEST_F(Purchases, PayableOfAPurchaseInvoice)
{
    const int fz = invoice(false);
    // The number and date are set before the payable exists, so the payable has to take them over
    // when it is made.
    exec(QStringLiteral("UPDATE FZ SET NRORG = 'FAKTURA-2024/03/00123-PL', DATA_ZOBOWIAZANIA = '2024-03-04' WHERE ID = :I"), {{"I", fz}});
    line(fz, QStringLiteral("1"), QStringLiteral("100.00"), QStringLiteral("0"), vat23);
    // This call creates the payable and returns its amount, 100.00 plus 23.00 VAT.
    EXPECT_EQ(text(QStringLiteral("SELECT ZOBOWIAZANIE_DO_FZ_NOWE(:I)::text"), {{"I", fz}}), QStringLiteral("123.00"));
    const int z = number(QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :I"), {{"I", fz}});
    // Later steps use this id. A missing row reads as 0, so the test stops here rather than
    // settling against nothing.
    ASSERT_GT(z, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT || ' ' || DATA::date || ' ' || TERMINPLATNOSCI || ' ' || KWOTA FROM ZOBOWIAZANIE WHERE ID = :I"),
                   {{"I", z}}),
              QStringLiteral("FAKTURA-2024/03/00123-PL 2024-03-04 2024-03-31 123.00"));

    // A receivable of the supplier set against the payable, then a second line.
    const int n = number(QStringLiteral("INSERT INTO NALEZNOSC (DATA, NALEZNOSC, KWOTA, X_FIRMA) VALUES ('2024-03-05', 50, 50, :F) RETURNING ID"),
                         {{"F", dostawca}});
    // Leaves 73.00 of the 123.00 open and closes the receivable completely. Both settlement rows
    // share the transaction number drawn here.
    EXPECT_EQ(text(QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY(:N, :Z, 50, nextval('TRANSAKCJA_SEQ')::integer)::text"), {{"N", n}, {"Z", z}}),
              QStringLiteral("50.00"));
    // A new supplier number and payable date reach the payable and the
    // settlement that names the invoice under the receivable.
    exec(QStringLiteral("UPDATE FZ SET NRORG = 'FV-NOWY', DATA_ZOBOWIAZANIA = '2024-03-06' WHERE ID = :I"), {{"I", fz}});
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT || ' ' || DATA::date FROM ZOBOWIAZANIE WHERE ID = :I"), {{"I", z}}),
              QStringLiteral("FV-NOWY 2024-03-06"));
    EXPECT_EQ(text(QStringLiteral("SELECT DOKUMENT || ' ' || DATAROZLICZENIA FROM ROZLICZENIENALEZNOSCI WHERE X_NALEZNOSC = :N"), {{"N", n}}),
              QStringLiteral("FV-NOWY 2024-03-06"));

    line(fz, QStringLiteral("1"), QStringLiteral("10.00"), QStringLiteral("0"), vat23);
    // The invoice grows to 110.00 net and 135.30 gross. The full amount follows it, while the open
    // amount keeps the 50.00 already settled: 135.30 - 50.00 = 85.30. No function is called in
    // between; the line insert alone brings this about.
    EXPECT_EQ(text(QStringLiteral("SELECT ZOBOWIAZANIE || '/' || KWOTA FROM ZOBOWIAZANIE WHERE ID = :I"), {{"I", z}}),
              QStringLiteral("135.30/85.30"));

    exec(QStringLiteral("DELETE FROM FZ WHERE ID = :I"), {{"I", fz}});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM ZOBOWIAZANIE WHERE ID = :I"), {{"I", z}}), 0);
    // With the invoice and its payable gone, the settlement is undone and the receivable is open
    // for its whole 50.00 again.
    EXPECT_EQ(text(QStringLiteral("SELECT KWOTA::text FROM NALEZNOSC WHERE ID = :I"), {{"I", n}}), QStringLiteral("50.00"));
}

// Duty of 100.00 spread by net value x duty rate: 200.00 at 10 % and 200.00
// at 30 % give 12.50 per unit on 2 units and 18.75 per unit on 4 units.
TEST_F(Purchases, DutySpreadByNetValueAndRate)
{
    const int fz = invoice(false);
    exec(QStringLiteral("UPDATE FZ SET CLO = 100 WHERE ID = :I"), {{"I", fz}});
    const int a = line(fz, QStringLiteral("2"), QStringLiteral("100.00"), QStringLiteral("0"), vat23, QVariant(), QStringLiteral("10"));
    const int b = line(fz, QStringLiteral("4"), QStringLiteral("50.00"), QStringLiteral("0"), vat23, QVariant(), QStringLiteral("30"));
    // Has no duty rate, so its weight is 0. The other two keep weights of 2000 and 6000 out of
    // 8000, which gives them 25.00 and 75.00 before division by their quantities.
    const int c = line(fz, QStringLiteral("1"), QStringLiteral("70.00"), QStringLiteral("0"), vat23);
    // The function gives the duty per unit, not per line. Rounding to ten decimals fixes the
    // printed scale, so the text can be compared.
    EXPECT_EQ(text(QStringLiteral("SELECT round(CLO_FZ_POZYCJA(:I), 10)::text"), {{"I", a}}), QStringLiteral("12.5000000000"));
    EXPECT_EQ(text(QStringLiteral("SELECT round(CLO_FZ_POZYCJA(:I), 10)::text"), {{"I", b}}), QStringLiteral("18.7500000000"));
    EXPECT_EQ(text(QStringLiteral("SELECT round(CLO_FZ_POZYCJA(:I), 10)::text"), {{"I", c}}), QStringLiteral("0.0000000000"));
}

// Where the duty cannot be spread, every line's share is 0 and nothing fails.
TEST_F(Purchases, DutyThatCannotBeSpreadIsZero)
{
    struct Case {
        const char* name;
        const char* duty;
        const char* qty;
        // A QVariant, because a missing rate (NULL) and a rate of "0" are separate cases.
        QVariant rate;
    };
    // The first case has nothing to spread, the next two leave a weight total of 0 or NULL to
    // divide by, and the last has no units to divide the share among.
    const Case cases[] = {
        {"no duty on the invoice", "0", "2", QStringLiteral("10")},
        {"no line carries a duty rate", "100", "2", QVariant()},
        {"every duty rate is zero", "100", "2", QStringLiteral("0")},
        {"a line of quantity 0", "100", "0", QStringLiteral("10")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fz = invoice(false);
        exec(QStringLiteral("UPDATE FZ SET CLO = CAST(:C AS numeric) WHERE ID = :I"), {{"C", QString::fromLatin1(c.duty)}, {"I", fz}});
        const int l = line(fz, QString::fromLatin1(c.qty), QStringLiteral("100.00"), QStringLiteral("0"), vat23, QVariant(), c.rate);
        // Expecting the text "0.00" also rules out NULL as the answer.
        EXPECT_EQ(text(QStringLiteral("SELECT CLO_FZ_POZYCJA(:I)::numeric(16,2)::text"), {{"I", l}}), QStringLiteral("0.00"));
    }
}

// Correction lines are the differences they make, per price mode; the
// header sums VAT per pair of rates; the item's side follows the sign.
TEST_F(Purchases, CorrectionLinesAndTheirItem)
{
    struct Case {
        const char* name;
        bool gross;
        // The old quantity and the change to it, not the new quantity: "2" and "1" stand for 2 ->
        // 3. The price pair below works the same way, so "123.00" and "-23.00" mean a new price of
        // 100.00.
        const char* q0;
        const char* dq;
        const char* p0;
        const char* dp;
        // False selects the 8 % rate, here and for the new rate.
        bool oldRate23;
        bool newRate23;
        const char* values;  // net/VAT/gross difference
    };
    // The value is the new state minus the old one, each rounded by itself. For 123.00 -> 100.00
    // gross, the VAT goes from 23.00 to 100.00 x 23 / 123 = 18.70, a difference of -4.30, and the
    // net from 100.00 to 81.30. A change of rate alone leaves the net at 0.00 and moves just the
    // VAT, 8.00 - 23.00.
    const Case cases[] = {
        {"quantity 2 -> 3 at 10.00 net", false, "2", "1", "10.00", "0", true, true, "10.00/2.30/12.30"},
        {"rate 23 % -> 8 % at 100.00 net", false, "1", "0", "100.00", "0", true, false, "0.00/-15.00/-15.00"},
        {"gross price 123.00 -> 100.00", true, "1", "0", "123.00", "-23.00", true, true, "-18.70/-4.30/-23.00"},
        {"quantity 1 -> 0 at 12.30 gross", true, "1", "-1", "12.30", "0", true, true, "-10.00/-2.30/-12.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike invoice(), the mode is written on the correction directly, so the MIRT setting is
        // not touched.
        const int kfz = number(QStringLiteral("INSERT INTO KFZ (DATA, NR, X_FIRMA, B_BRUTTO, KURSWALUTY, TERMINPLATNOSCI) "
                                              "VALUES ('2024-03-10', 'K/1', :F, :B, 1, '2024-03-31') RETURNING ID"),
                               {{"F", dostawca}, {"B", c.gross}});
        const QString price = c.gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
        // A column name cannot be a bound parameter, so the leading price column is put into the
        // text twice, as the old price and as its change. The other price columns are left out of
        // the insert.
        const int l = number(QStringLiteral("INSERT INTO KFZ_X_POZYCJA (X_KFZ, X_TOWAR, ILOSC_OLD, ILOSC, %1_OLD, %1, X_VAT_OLD, X_VAT) "
                                            "VALUES (:K, :T, CAST(:Q0 AS numeric), CAST(:DQ AS numeric), CAST(:P0 AS numeric), "
                                            "CAST(:DP AS numeric), :V0, :V1) RETURNING ID")
                                 .arg(price),
                             {{"K", kfz}, {"T", towarA}, {"Q0", QString::fromLatin1(c.q0)}, {"DQ", QString::fromLatin1(c.dq)},
                              {"P0", QString::fromLatin1(c.p0)}, {"DP", QString::fromLatin1(c.dp)},
                              {"V0", c.oldRate23 ? vat23 : vat8}, {"V1", c.newRate23 ? vat23 : vat8}});
        const QString expected = QString::fromLatin1(c.values);
        EXPECT_EQ(text(QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM KFZ_X_POZYCJA WHERE ID = :I"),
                       {{"I", l}}),
                  expected);
        // The correction has a single line, so its header must show exactly that line's
        // differences.
        EXPECT_EQ(text(QStringLiteral("SELECT WARTOSCNETTO || '/' || WARTOSCVAT || '/' || WARTOSCBRUTTO FROM KFZ WHERE ID = :I"), {{"I", kfz}}),
                  expected);
        EXPECT_EQ(text(QStringLiteral("SELECT WARTOSC_KFZ_NETTO(:I) || '/' || WARTOSC_KFZ_VAT(:I) || '/' || WARTOSC_KFZ_BRUTTO(:I)"),
                       {{"I", kfz}}),
                  expected);

        // Below zero the supplier owes us: a receivable; otherwise a payable.
        const QString gross = expected.section(u'/', 2);
        // The function returns the signed gross, although it files the item on one side or the
        // other.
        EXPECT_EQ(text(QStringLiteral("SELECT NALZOB_DO_KFZ(:I)::text"), {{"I", kfz}}), gross);
        const bool negative = gross.startsWith(u'-');
        // Checking both tables shows that the item is on the right side and also that none was
        // made on the other.
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM NALEZNOSC WHERE TYPDOKUMENTU = 6 AND X_DOKUMENT = :I"), {{"I", kfz}}),
                  negative ? 1 : 0);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 6 AND X_DOKUMENT = :I"), {{"I", kfz}}),
                  negative ? 0 : 1);
    }
}

// The intra-community lines: 10 kg at 2.345 in the invoice currency at the
// rate 4.5 are worth 23.45 there and 105.53 at home (a half rounded up).
TEST_F(Purchases, IntraCommunityLinesView)
{
    // The unit may already be there under this id; in that case the existing row is kept.
    exec(QStringLiteral("INSERT INTO JEDNOSTKAMIARY (ID, NAZWA) VALUES (1, 'kg') ON CONFLICT (ID) DO NOTHING"));
    const int kg = towar(QStringLiteral("Mąka"), vat23, 0, 1);
    // The item with unit -1 appears in the view with an empty unit and a weight of 0.000.
    const int szt = towar(QStringLiteral("Worek"), vat23, 0, -1);
    // The 5 % is listed by the view but not taken off: the value stays at 10 x 2.345 = 23.45.
    const int fz = invoice(false, false, QVariant(rabat5));
    exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) VALUES (:F, :T, 10, 2.345, :V, 1)"),
         {{"F", fz}, {"T", kg}, {"V", vat23}});
    exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, ILOSC, CENANETTO, X_VAT, LP) VALUES (:F, :T, 3, 1.50, :V, 2)"),
         {{"F", fz}, {"T", szt}, {"V", vat23}});
    // The view converts at this rate of 4.5, not at the purchase invoice's own rate of 1.
    const int fzw = number(QStringLiteral("INSERT INTO FZW (DATA, NR, X_FZ, KURS, X_VAT) VALUES ('2024-03-01', 'W/1', :F, 4.5, :V) RETURNING ID"),
                           {{"F", fz}, {"V", vat23}});
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(NR || ' ' || NAZWA || ' ' || COALESCE(JM, '') || ' ' || ILOSCKG || ' ' || WARTOSCE || ' ' || "
                                  "WARTOSCZ || ' ' || VAT || ' ' || RABAT || ' ' || WARTOSCVAT || ' ' || WARTOSCBRUTTOZ, '; ' "
                                  "ORDER BY TID) FROM V_FZW_POZYCJA WHERE ID = :I"),
                   {{"I", fzw}}),
              QStringLiteral("W/1 Mąka kg 10.000 23.45 105.53 23.00 5.0000 24.27 129.80; "
                             "W/1 Worek  0.000 4.50 20.25 23.00 5.0000 4.66 24.91"));
}

// A purchase invoice made from a goods receipt takes its lines and is
// linked to it.
TEST_F(Purchases, InvoiceFromGoodsReceipt)
{
    // No call to invoice() precedes this, so the mode is set here; otherwise it would depend on
    // what ran before.
    exec(QStringLiteral("UPDATE MIRT SET B_VATBRUTTOFZ = false"));
    const int pz = number(QStringLiteral("INSERT INTO PZ (DATA, NR, X_FIRMA, TYP_PRZYJECIA) VALUES ('2024-02-20 09:00', 'PZ/1', :F, 0) RETURNING ID"),
                          {{"F", dostawca}});
    exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) VALUES (:P, :T, 4, 2.50, 1)"), {{"P", pz}, {"T", towarA}});
    // The function returns two columns, which the one-value helpers of the fixture cannot read.
    kel::db::Query q(*conn, QStringLiteral("SELECT * FROM FZ_FROM_PZ(:P, -1)"));
    q.setParam(QStringLiteral("P"), pz);
    q.open();
    const int fz = q.field(0).asInteger();
    EXPECT_EQ(q.field(1).asInteger(), 0);
    ASSERT_GT(fz, 0);
    // The invoice takes the supplier and the issue date from the receipt, the date without its
    // time, and gets the rate 1.
    EXPECT_EQ(text(QStringLiteral("SELECT X_FIRMA || ' ' || KURSWALUTY || ' ' || DATAWYSTAWIENIA FROM FZ WHERE ID = :I"), {{"I", fz}}),
              QStringLiteral("%1 1.0000 2024-02-20").arg(dostawca));
    // The receipt line names no VAT rate, so the expected one is that of the item. 4 x 2.50 =
    // 10.00 net gives 12.30 gross.
    EXPECT_EQ(text(QStringLiteral("SELECT ILOSC::numeric(15,3) || ' ' || CENANETTO || ' ' || X_VAT || ' ' || WARTOSCBRUTTO "
                                  "FROM FZ_X_POZYCJA WHERE X_FZ = :I"),
                   {{"I", fz}}),
              QStringLiteral("4.000 2.5000 %1 12.30").arg(vat23));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM PZ_X_FZ WHERE X_PZ = :P AND X_FZ = :F"), {{"P", pz}, {"F", fz}}), 1);
}

} // namespace
