// Advance invoices: the spread of a paid advance over the lines (with the
// overflow going to the largest row), a chain of two advance invoices and
// its final invoice in net and gross prices, corrections of an advance, and
// copying an invoice.
#include "SalesFixture.h"

using namespace salestest;

namespace {

class SalesAdvance : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db = kel::test::openCompany();
        m = makeMaster(*db);
    }
    static void TearDownTestSuite() { db.reset(); }
    void TearDown() override { setGrossCompany(*db, false); }

    // An advance invoice of two lines: 100.00 net at 23 % and 200.00 net at
    // 8 % (gross 123.00 and 216.00), priced in the company's price mode.
    int advanceInvoice(bool gross, const QString& date)
    {
        setGrossCompany(*db, gross);
        const int fs = invoice(*db, m, date);
        exec(*db, QStringLiteral("UPDATE FS SET B_ZALICZKA = true WHERE ID = :I"), {fs});
        const QString column = gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
        line(*db, fs, 1, m.vat23, QStringLiteral("1"), column, gross ? QStringLiteral("123.00") : QStringLiteral("100.00"));
        line(*db, fs, 2, m.vat8, QStringLiteral("1"), column, gross ? QStringLiteral("216.00") : QStringLiteral("200.00"));
        return fs;
    }

    // The advance rows of an invoice as "LP:gross/vat/net" joined by blanks.
    QString rows(int fs)
    {
        return text(*db, QStringLiteral("SELECT COALESCE(string_agg(P.LP || ':' || Z.WARTOSCBRUTTO || '/' || Z.WARTOSCVAT "
                                        "|| '/' || Z.WARTOSCNETTO, ' ' ORDER BY P.LP, Z.ID), '') "
                                        "FROM FS_ZALICZKA Z JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA WHERE P.X_FS = :I"),
                    {fs});
    }

    static std::unique_ptr<Connection> db;
    static Master m;
};
std::unique_ptr<Connection> SalesAdvance::db;
Master SalesAdvance::m;

// ---------------------------------------------------------------------------
struct SpreadCase {
    const char* name;
    bool gross;
    const char* amount;
    const char* rows;
};

class Spread : public SalesAdvance, public ::testing::WithParamInterface<SpreadCase> {};

TEST_P(Spread, OverTheLinesInOrder)
{
    const SpreadCase& k = GetParam();
    const int fs = advanceInvoice(k.gross, QStringLiteral("2017-04-01 10:00"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = CAST(:A AS numeric) WHERE ID = :I"), {QString::fromLatin1(k.amount), fs});
    EXPECT_EQ(rows(fs), QString::fromLatin1(k.rows));
    // The rows always add up to the amount paid.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT sum(Z.WARTOSCBRUTTO) = CAST(:A AS numeric) FROM FS_ZALICZKA Z "
                                       "JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA WHERE P.X_FS = :I"),
                   {QString::fromLatin1(k.amount), fs}),
              QStringLiteral("true"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Spread,
    ::testing::Values(SpreadCase{"first_line_part", false, "100.00", "1:100.00/18.70/81.30"},
                      SpreadCase{"into_second_line", false, "200.00", "1:123.00/23.00/100.00 2:77.00/5.70/71.30"},
                      SpreadCase{"exactly_all", false, "339.00", "1:123.00/23.00/100.00 2:216.00/16.00/200.00"},
                      SpreadCase{"overflow_to_largest", false, "400.00", "1:123.00/23.00/100.00 2:277.00/20.52/256.48"},
                      SpreadCase{"gross_overflow_to_largest", true, "400.00", "1:123.00/23.00/100.00 2:277.00/20.52/256.48"}),
    [](const ::testing::TestParamInfo<SpreadCase>& i) { return std::string(i.param.name); });

TEST_F(SalesAdvance, LinesChangedSpreadAgainAndZeroClears)
{
    const int fs = advanceInvoice(false, QStringLiteral("2017-04-01 10:00"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = 200 WHERE ID = :I"), {fs});
    exec(*db, QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = 2 WHERE X_FS = :I AND LP = 1"), {fs});
    EXPECT_EQ(rows(fs), QStringLiteral("1:200.00/37.40/162.60"));
    exec(*db, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :I AND LP = 1"), {fs});
    EXPECT_EQ(rows(fs), QStringLiteral("2:200.00/14.81/185.19"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = 0 WHERE ID = :I"), {fs});
    EXPECT_EQ(rows(fs), QString());
}

// ---------------------------------------------------------------------------
// Two advance invoices of one order (200.00, then 100.00) and the final
// invoice. The second advance finds the first line paid in full; the final
// invoice has 39.00 left to pay, all of it at 8 %.
class Chain : public SalesAdvance, public ::testing::WithParamInterface<bool> {};

TEST_P(Chain, TwoAdvancesAndTheFinalInvoice)
{
    const bool gross = GetParam();
    const int a1 = advanceInvoice(gross, QStringLiteral("2017-04-01 10:00"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = 200 WHERE ID = :I"), {a1});

    Query next(*db, QStringLiteral("SELECT * FROM FS_FROM_FS(:S, -1, 0, :P)"));
    next.setParams({a1, a1});
    next.open();
    ASSERT_EQ(next.field(1).asInteger(), 0);
    const int a2 = next.field(0).asInteger();
    ASSERT_GT(a2, 0);
    EXPECT_EQ(text(*db, QStringLiteral("SELECT B_ZALICZKA || '/' || (X_FS_ZALICZKA_DODATKOWA = :P) FROM FS WHERE ID = :I"), {a1, a2}),
              QStringLiteral("true/true"));
    exec(*db, QStringLiteral("UPDATE FS SET DATA = CAST('2017-05-01 10:00' AS timestamp), ZALICZKA = 100 WHERE ID = :I"), {a2});
    EXPECT_EQ(rows(a2), QStringLiteral("2:100.00/7.41/92.59"));

    Query fin(*db, QStringLiteral("SELECT * FROM FS_FROM_FS(:S, -1, :S, 0)"));
    fin.setParams({a2});
    fin.open();
    ASSERT_EQ(fin.field(1).asInteger(), 0);
    const int f = fin.field(0).asInteger();
    exec(*db, QStringLiteral("UPDATE FS SET DATA = CAST('2017-06-01 10:00' AS timestamp) WHERE ID = :I"), {f});
    EXPECT_EQ(text(*db, QStringLiteral("SELECT B_ZALICZKA || '/' || (X_FS_ZALICZKA = :A) FROM FS WHERE ID = :I"), {a2, f}),
              QStringLiteral("false/true"));
    EXPECT_EQ(values(*db, QStringLiteral("FS"), f), QStringLiteral("300.00/39.00/339.00"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_ROZLICZENIOWA_ZALICZKI(:I)"), {f}), QStringLiteral("39.00"));

    // Per rate: what the advances took off, and what is left.
    const QString perRate = QStringLiteral(
        "SELECT WARTOSC_FS_ZALICZKA_BRUTTO_GRUPA(:I, :V) || '/' || WARTOSC_FS_ZALICZKAPO_NETTO_GRUPA(:I, :V) || '/' "
        "|| WARTOSC_FS_ZALICZKAPO_VAT_GRUPA(:I, :V) || '/' || WARTOSC_FS_ZALICZKAPO_BRUTTO_GRUPA(:I, :V)");
    EXPECT_EQ(text(*db, perRate, {f, m.vat23}), QStringLiteral("123.00/0.00/0.00/0.00"));
    EXPECT_EQ(text(*db, perRate, {f, m.vat8}), QStringLiteral("177.00/36.11/2.89/39.00"));
    // Advances paid on the 8 % line of the first invoice before the final.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_FS_ZALICZKA_NETTO(:I, P.ID) || '/' || WARTOSC_FS_ZALICZKA_BRUTTO(:I, P.ID) "
                                       "FROM FS_X_POZYCJA P WHERE P.X_FS = :A AND P.LP = 2"),
                   {f, a1}),
              QStringLiteral("163.89/177.00"));
}

INSTANTIATE_TEST_SUITE_P(Modes, Chain, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "gross" : "net"; });

// A final invoice settles the advance against the totals of each rate:
// two 23 % lines of 10.07 net make 24.77 gross (4.63 VAT from the rate's
// 20.14, not 2 x 2.32), so an advance of 10.00 leaves 14.77 to pay, and the
// final invoice's receivable is that, not its whole value.
TEST_F(SalesAdvance, FinalInvoiceLeavesWhatTheAdvanceDidNotPay)
{
    setGrossCompany(*db, false);
    const int a = invoice(*db, m, QStringLiteral("2017-04-01 10:00"));
    exec(*db, QStringLiteral("UPDATE FS SET B_ZALICZKA = true WHERE ID = :I"), {a});
    line(*db, a, 1, m.vat23, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("10.07"));
    line(*db, a, 2, m.vat23, QStringLiteral("1"), QStringLiteral("CENANETTO"), QStringLiteral("10.07"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = 10 WHERE ID = :I"), {a});

    Query fin(*db, QStringLiteral("SELECT * FROM FS_FROM_FS(:S, -1, :S, 0)"));
    fin.setParams({a});
    fin.open();
    ASSERT_EQ(fin.field(1).asInteger(), 0);
    const int f = fin.field(0).asInteger();
    exec(*db, QStringLiteral("UPDATE FS SET DATA = CAST('2017-06-01 10:00' AS timestamp) WHERE ID = :I"), {f});
    EXPECT_EQ(values(*db, QStringLiteral("FS"), f), QStringLiteral("20.14/4.63/24.77"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_ROZLICZENIOWA_ZALICZKI(:I)"), {f}), QStringLiteral("14.77"));
    // Saved as the invoice window saves it: the receivable comes with it.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT NALEZNOSC_DO_FS_NOWA(:I)"), {f}), QStringLiteral("14.77"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT NALEZNOSC || '/' || KWOTA FROM NALEZNOSC WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :I"),
                   {f}),
              QStringLiteral("14.77/14.77"))
        << "the advance is not billed twice";
}

// A correction of an advance takes the rows back in turn and makes the
// correction's values; the final invoice then counts the advance less it.
TEST_F(SalesAdvance, AdvanceCorrection)
{
    const int a1 = advanceInvoice(false, QStringLiteral("2017-04-01 10:00"));
    exec(*db, QStringLiteral("UPDATE FS SET ZALICZKA = 200 WHERE ID = :I"), {a1});
    const int kfs = insertId(*db, QStringLiteral("INSERT INTO KFS (DATA, X_FS, X_FIRMA, X_UZYTKOWNIK, B_ZALICZKA) "
                                                 "VALUES (CAST('2017-04-10' AS timestamp), :F, :K, -1, true)"),
                             {a1, m.customer});
    exec(*db, QStringLiteral("UPDATE KFS SET ZALICZKA = 150 WHERE ID = :I"), {kfs});
    EXPECT_EQ(values(*db, QStringLiteral("KFS"), kfs), QStringLiteral("-125.00/-25.00/-150.00"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_KFS_ZALICZKA_BRUTTO_GRUPA(:I, :V)"), {kfs, m.vat8}), QStringLiteral("-27.00"));

    Query fin(*db, QStringLiteral("SELECT * FROM FS_FROM_FS(:S, -1, :S, 0)"));
    fin.setParams({a1});
    fin.open();
    const int f = fin.field(0).asInteger();
    exec(*db, QStringLiteral("UPDATE FS SET DATA = CAST('2017-06-01 10:00' AS timestamp) WHERE ID = :I"), {f});
    // 339.00 less the 50.00 that stayed paid.
    EXPECT_EQ(text(*db, QStringLiteral("SELECT WARTOSC_ROZLICZENIOWA_ZALICZKI(:I)"), {f}), QStringLiteral("289.00"));
}

// ---------------------------------------------------------------------------
TEST_F(SalesAdvance, CopyOfAnInvoice)
{
    // A currency of its own, so that no other account of the database can
    // be the active one of the same currency.
    const int eur = insertId(*db, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('EUR', 'EUR')"));
    const int active = insertId(*db, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE, X_WALUTA) "
                                                    "VALUES ('Bank', '22', 1, :W)"),
                                {eur});
    const int closed = insertId(*db, QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE, X_WALUTA) "
                                                    "VALUES ('Bank', '33', 0, :W)"),
                                {eur});
    const int fs = invoice(*db, m, QStringLiteral("2017-03-05 10:00"));
    exec(*db, QStringLiteral("UPDATE FS SET X_WALUTA = :W WHERE ID = :I"), {eur, fs});
    exec(*db, QStringLiteral("UPDATE FS SET X_KONTOBANKOWE = :K, TERMINPLATNOSCI = CAST('2017-03-19' AS date), "
                             "KURSWALUTY = 4.1, DATAKURSU = CAST('2017-03-04' AS date), UWAGI = 'uwagi' WHERE ID = :I"),
         {closed, fs});
    line(*db, fs, 1, m.vat23, QStringLiteral("3"), QStringLiteral("CENANETTO"), QStringLiteral("10.01"), m.rabat10);
    exec(*db, QStringLiteral("INSERT INTO FS_X_POZYCJADODATKOWA (X_FS, OPIS, WARTOSC) VALUES (:I, 'transport', 5.00)"), {fs});

    Query copy(*db, QStringLiteral("SELECT * FROM FS_FROM_FS(:S, -1)"));
    copy.setParams({fs});
    copy.open();
    ASSERT_EQ(copy.field(1).asInteger(), 0);
    const int n = copy.field(0).asInteger();
    EXPECT_EQ(text(*db, QStringLiteral("SELECT (DATASPRZEDAZY = current_date) || '/' || (TERMINPLATNOSCI = current_date + 14) "
                                       "|| '/' || KURSWALUTY || '/' || (DATAKURSU IS NULL) || '/' || B_PF || '/' || B_PRINTED "
                                       "|| '/' || (X_KONTOBANKOWE = :K) || '/' || UWAGI || '/' || (X_FS_ZALICZKA IS NULL) "
                                       "FROM FS WHERE ID = :I"),
                   {active, n}),
              QStringLiteral("true/true/1.0000/true/false/false/true/uwagi/true"));
    // Lines and additional lines came along; the totals are the source's.
    EXPECT_EQ(values(*db, QStringLiteral("FS"), n), values(*db, QStringLiteral("FS"), fs));
    EXPECT_EQ(values(*db, QStringLiteral("FS"), n), QStringLiteral("32.03/6.22/38.25"));
}

TEST_F(SalesAdvance, InvoiceFromPurchaseInvoice)
{
    const int fz = insertId(*db, QStringLiteral("INSERT INTO FZ (DATA, NR, X_WALUTA, KURSWALUTY, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO) "
                                                "VALUES (localtimestamp, 'Z/1', -1, 1, 20.02, 4.60, 24.62)"));
    exec(*db, QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, VAT, CENANETTO, ILOSC, TRESC) "
                             "VALUES (:F, 1, :T, :V, 0.23, 10.01, 2, 'opis')"),
         {fz, m.goods, m.vat23});
    Query q(*db, QStringLiteral("SELECT * FROM FS_FROM_FZ(:F, -1)"));
    q.setParams({fz});
    q.open();
    ASSERT_EQ(q.field(1).asInteger(), 0);
    const int n = q.field(0).asInteger();
    EXPECT_EQ(text(*db, QStringLiteral("SELECT B_FS || '/' || (X_FIRMA IS NULL) || '/' || RABAT FROM FS WHERE ID = :I"), {n}),
              QStringLiteral("true/true/0.0000"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT round(CENAZAKUPU, 2) || '/' || TRESC FROM FS_X_POZYCJA WHERE X_FS = :I"), {n}),
              QStringLiteral("10.01/opis"));
    EXPECT_EQ(values(*db, QStringLiteral("FS"), n), QStringLiteral("20.02/4.60/24.62"));
}

} // namespace
