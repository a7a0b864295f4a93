/*
 * Checks the shared routines for document numbers, texts, interest, exchange rates, profiles,
 * lookups and opening documents. Tests that need the database share one connection per suite, and
 * the exchange rate tests build on the same fixture with a fake bank in place of the real rate
 * source. The plain TEST cases work on values alone. The routines read global state such as
 * AktMag, CurrentUserId, the document opener and the editor launchers, so a test that changes one
 * of these puts it back before it ends.
 */
#include "RoutinesTestSupport.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtNbpRates.h"
#include "tests/support/CurrencyRates.h"
#include "core/MirtUtils.h"

#include "platform/db/Query.h"
#include "ui/DiscountCombo.h"

#include <QComboBox>
#include <QMap>

using kel::Decimal;
using kel::ui::DialogKind;
using namespace routines_test;

namespace {

// Dereferences the parse result without checking it, so the text must be a valid number with a
// decimal point.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// SetUp clears nothing but the recorded dialogs, so table rows and globals carry over from one
// test to the next. A fixture derived from this one forms its own suite, which connects and
// disconnects again through the same static member.
class SharedRoutines : public ::testing::Test {
protected:
    static void SetUpTestSuite() { dm = connectDataModule(); }
    static void TearDownTestSuite()
    {
        delete dm;
        dm = nullptr;
    }
    void SetUp() override { kel::test::recorder().clear(); }
    void exec(const QString& sql) { dm->MirtConnection->exec(sql); }
    static TDM* dm;
};
TDM* SharedRoutines::dm = nullptr;

} // namespace

// ---- Document number pattern ----

TEST_F(SharedRoutines, DocumentNumberFollowsTheCompanyPattern)
{
    // A default profile can supply a warehouse that takes precedence over AktMag. With no profiles
    // assigned, AktMag decides, and its symbol MG is the one expected in the numbers.
    exec(QStringLiteral("DELETE FROM PROFIL_X_UZYTKOWNIK"));
    const int warehouse = intValue(*dm, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Główny', 'MG') "
                                                       "RETURNING ID"));
    AktMag = warehouse;
    struct Case {
        int pattern;
        const char* series;
        bool seriesFirst;
        const char* number;
    };
    // Pattern 0 gives index/month/year, 1 gives index/year and 2 adds the warehouse symbol. A
    // series goes to the very end or the very front: index 7 on 5 March 2017 with series B first
    // becomes B/7/03/2017. The month is padded to two digits, the index is not.
    const Case cases[] = {
        {0, "", false, "7/03/2017"},
        {1, "", false, "7/2017"},
        {2, "", false, "7/2017/MG"},
        {1, "A", false, "7/2017/A"},
        {1, "A", true, "A/7/2017"},
        {0, "B", true, "B/7/03/2017"},
        {2, "A", false, "7/2017/MG/A"},
    };
    const QDate date(2017, 3, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        exec(QStringLiteral("UPDATE MIRT SET DOCNR = %1").arg(c.pattern));
        EXPECT_EQ(FormatDocumentNumber(7, *dm->MirtConnection, QString::fromLatin1(c.series), date, c.seriesFirst),
                  QString::fromLatin1(c.number));
    }
    // A pattern the program does not know refuses the number instead of
    // letting a document be stored without one.
    for (int pattern : {3, -1}) {
        exec(QStringLiteral("UPDATE MIRT SET DOCNR = %1").arg(pattern));
        EXPECT_THROW(FormatDocumentNumber(7, *dm->MirtConnection, QString(), date, false), kel::KelException);
    }
    // The pattern is stored in the shared settings row, so a known value is put back after the
    // unknown ones; otherwise later numbering would throw.
    exec(QStringLiteral("UPDATE MIRT SET DOCNR = 0"));
    AktMag = 0;
}

TEST(DocNumbers, SortByYearThenIndex)
{
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    // The index is compared as a number, so 9 comes before 10 although it sorts after it as text.
    // The year counts first: 12/2016 stands before 1/2017.
    const Case cases[] = {
        {"FS 9/2017", "FS 10/2017", -1},
        {"FS 10/2017", "FS 9/2017", 1},
        {"FS 12/2016", "FS 1/2017", -1},
        {"FS 7/03/2017", "FS 7/03/2017", 0},
        {"FS 2/2017/A", "FS 10/2017/A", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareDocNumbers(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.result) << c.a << " " << c.b;
}

TEST(DocNumbers, TheIndexIsReadByThePattern)
{
    struct Case {
        int pattern;
        const char* number;
        int index;  // 0: refused
    };
    // The pattern tells how many places before the year the index stands. With pattern 1 it is
    // directly before the year, so 12/7/2017 gives 7 and the 12 is a series. With pattern 0 the
    // month lies between, so B/12/03/2017 gives 12, and A/7/2017 is refused because the index
    // place holds the letter.
    const Case cases[] = {
        {0, "7/03/2017", 7},
        {1, "7/2017", 7},
        {2, "7/2017/MG", 7},
        // A series in front of the number or behind it.
        {1, "A/7/2017", 7},
        {0, "B/12/03/2017", 12},
        {1, "7/2017/KG", 7},
        {2, "7/2017/MG/A", 7},
        // A series of digits is not taken for the index.
        {1, "2016/5/2017", 5},
        {1, "12/7/2017", 7},
        // Numbers not written by the pattern keep the old reading.
        {0, "15/2016", 15},
        {1, "8/abc", 8},
        {1, " 9 /2017", 9},
        // Refused: no "/", or nothing numeric where the index must be.
        {1, "7", 0},
        {1, "", 0},
        {1, "A/B/2017", 0},
        {0, "A/7/2017", 0},
        {1, "-3/2017", 0},
    };
    // An expected index of 0 stands for a refusal. For the other rows value_or(-1) turns a missing
    // index into an ordinary mismatch instead of an exception, so the remaining cases still run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const std::optional<int> index = DocNumberIndex(QString::fromLatin1(c.number), c.pattern);
        if (c.index == 0)
            EXPECT_FALSE(index.has_value());
        else
            EXPECT_EQ(index.value_or(-1), c.index);
    }
}

// ---- Texts for SQL and file names ----

TEST_F(SharedRoutines, QuotedTextReadsBackUnchanged)
{
    // Each text is sent through the server and read back, so the quoting is judged by how
    // PostgreSQL itself parses it. The third one puts a backslash before the quote, which would
    // end the literal early if the backslash were taken as an escape.
    const char* texts[] = {"O'Brien", "back\\slash", "\\'; DROP TABLE VAT; --", "zażółć ''", ""};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        SCOPED_TRACE(t);
        EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT ") + QuoteSqlText(text)), text);
    }
    // The result includes the surrounding quotes, so callers must not add their own.
    EXPECT_EQ(QuoteSqlText(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
}

TEST(TextRoutines, CasesOfEachRule)
{
    // The text is trimmed before it is padded: "12" gets three spaces to reach a width of 5. A
    // text that is too long loses its beginning, so 123456 at width 4 becomes 3456.
    EXPECT_EQ(PadLeftStr(QStringLiteral("  12 "), 5), QStringLiteral("   12"));
    EXPECT_EQ(PadLeftStr(QStringLiteral("123456"), 4), QStringLiteral("3456"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("PL 521-30-12")), QStringLiteral("5213012"));
    // The second argument lists the characters to keep, and each other character is replaced by
    // the third. An empty replacement removes them.
    EXPECT_EQ(FilterChars(QStringLiteral("a-b c"), QStringLiteral("abc"), QStringLiteral("_")), QStringLiteral("a_b_c"));
    EXPECT_EQ(FilterChars(QStringLiteral("a-b c"), QStringLiteral("abc"), QString()), QStringLiteral("abc"));
    // The slash and each quote become one underscore. The line break before the opening quote adds
    // just one more, although it consists of two characters.
    EXPECT_EQ(MakeFileName(QStringLiteral("FS 1/2017\r\n\"x\"")), QStringLiteral("FS 1_2017__x_"));
    EXPECT_EQ(CleanFileName(QStringLiteral("a/b:c?"), QStringLiteral("-")), QStringLiteral("a-b-c-"));
    EXPECT_EQ(RepeatStr(QStringLiteral("ab"), 3), QStringLiteral("ababab"));
    const QDate a(2017, 1, 1), b(2017, 1, 31);
    // Kind 4 ignores the dates, kind 1 names both ends and kind 2 names a single day.
    EXPECT_EQ(PeriodCaptionByKind(4, a, b), QStringLiteral("za cały okres działalności"));
    EXPECT_EQ(PeriodCaptionByKind(1, a, b), QStringLiteral("za okres od 2017-01-01 do 2017-01-31"));
    EXPECT_EQ(PeriodCaptionByKind(2, a, a), QStringLiteral("na dzień 2017-01-01"));
    EXPECT_EQ(FloatToSQLStr(dec("12.500")), QStringLiteral("12.5"));
    // The results are codes and not the usual -1, 0, 1: a greater left value gives 2. A date
    // against a number cannot be ordered and gives 0, so callers should not treat the result as a
    // plain sign.
    EXPECT_EQ(CompareVariantValues(QVariant(2), QVariant(10)), -1);
    EXPECT_EQ(CompareVariantValues(QVariant(10), QVariant(2)), 2);
    EXPECT_EQ(CompareVariantValues(QVariant(QDate(2017, 1, 1)), QVariant(7)), 0);
}

// ---- Interest ----

TEST(InterestLine, FixedColumnsWithInsertion)
{
    // Thousands are separated by a no-break space, which looks like a normal space in a failure
    // message but does not compare equal to one.
    const QString nbsp = QString(QChar(0x00A0));
    const QString expected = QStringLiteral("1") + nbsp + QStringLiteral("234,50  31   7,00%   5,95") +
                             QString(79, QLatin1Char(' ')) + QStringLiteral("\r\n");
    // The interest is rounded for display only, from 5.945205 to 5,95. The line is filled up with
    // 79 spaces before its line break, so its parts keep fixed columns.
    EXPECT_EQ(InterestDetailLine(dec("1234.5"), 31, dec("7"), dec("5.945205")), expected);
    // A half is rounded away from zero: -1234567.005 ends in 567,01, not 567,00.
    EXPECT_EQ(FormatAmount2(dec("-1234567.005")), QStringLiteral("-1") + nbsp + QStringLiteral("234") + nbsp +
                                                      QStringLiteral("567,01"));
}

TEST_F(SharedRoutines, InterestAtOneRateUsesTheYearOfTheStart)
{
    QString details;
    // 2020 is a leap year: 366 days even though the days run into 2021.
    const Decimal i = CalculateInterest(30, false, details, QDate(2020, 12, 15), dec("1000"), dec("10"),
                                        QDate(2021, 1, 14));
    // 1000 * 10% * 30/366 = 8.19672131. The whole period uses the year in which it starts, so the
    // January days are not counted on 365.
    EXPECT_EQ(i.round(8), dec("8.19672131"));
    EXPECT_EQ(details.count(QStringLiteral("\r\n")), 1);
    const Decimal j = CalculateInterest(30, false, details, QDate(2021, 12, 15), dec("1000"), dec("10"),
                                        QDate(2022, 1, 14));
    // The same 30 days starting in 2021 are divided by 365 and give 8.21917808, although they also
    // run across a new year.
    EXPECT_EQ(j.round(8), dec("8.21917808"));
}

TEST_F(SharedRoutines, InterestOverTheRateTable)
{
    struct Case {
        const char* name;
        QMap<QString, QString> rates;  // DATA -> STAWKA
        QDate from, to;
        const char* total;             // rounded to 8 decimals
        int lines;
    };
    // Each rate holds from its date up to the next one. The period of 2020-07-01 has a rate of
    // zero, so it adds no interest and no detail line.
    const QMap<QString, QString> table{
        {"2019-01-01", "7.00"}, {"2020-01-01", "8.00"}, {"2020-07-01", "0.00"}, {"2020-10-01", "12.00"}};
    // 1000 * 31/365 * 7% + 1000 * 182/366 * 8% + 0 + 1000 * 91/366 * 12%
    const Case cases[] = {
        {"several periods over a leap year, one at zero", table, QDate(2019, 12, 1), QDate(2020, 12, 31),
         "75.56269182", 3},
        // Reading stops at the first rate from DateTo on; the zero period
        // up to DateTo adds nothing.
        {"periods after the end date", table, QDate(2019, 12, 1), QDate(2020, 8, 15), "45.72662624", 2},
        {"start after the end", table, QDate(2020, 9, 1), QDate(2020, 6, 1), "0", 0},
        {"empty table", {}, QDate(2019, 12, 1), QDate(2020, 12, 31), "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rate table is shared and each case brings its own rates, so it is emptied first.
        exec(QStringLiteral("DELETE FROM ODSETKI"));
        for (auto it = c.rates.begin(); it != c.rates.end(); ++it)
            exec(QStringLiteral("INSERT INTO ODSETKI (DATA, STAWKA) VALUES ('%1', %2)").arg(it.key(), it.value()));
        // The old text must be gone afterwards, also when there is nothing to charge and the
        // details end up empty.
        QString details = QStringLiteral("old");
        // The number of days and the rate are passed as 0 because with the table in use both are
        // worked out from the dates and the rows of ODSETKI.
        const Decimal total = CalculateInterest(0, true, details, c.from, dec("1000"), dec("0"), c.to);
        EXPECT_EQ(total.round(8), dec(c.total));
        EXPECT_EQ(details.count(QStringLiteral("\r\n")), c.lines) << details.toStdString();
        if (c.lines == 0) {
            EXPECT_TRUE(details.isEmpty());
        }
    }
    exec(QStringLiteral("DELETE FROM ODSETKI"));
}

// ---- Exchange rates ----

namespace {

// Adds a fake bank and three fresh currencies to the shared fixture. Starting with no other
// currency but -1 matters, since whether a day's table is complete depends on which currencies
// exist.
class Rates : public SharedRoutines {
protected:
    void SetUp() override
    {
        SharedRoutines::SetUp();
        // The bank is a member of this fixture, so the source that was set before is kept and must
        // be put back in TearDown, before the bank is destroyed.
        previous = SetNbpRateSource(&bank);
        // The trigger goes first, in case an aborted run left it behind; it would reject inserts
        // and make the next CREATE TRIGGER fail.
        exec(QStringLiteral("DROP TRIGGER IF EXISTS T_KURS_FAIL ON WALUTA_KURS"));
        // Rates are deleted before the currencies they point to. The currency with id -1 is kept.
        exec(QStringLiteral("DELETE FROM WALUTA_KURS; DELETE FROM WALUTA WHERE ID <> -1"));
        eur = intValue(*dm, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('euro', 'EUR') RETURNING ID"));
        usd = intValue(*dm, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('dolar', 'USD') RETURNING ID"));
        xyz = intValue(*dm, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('inna', 'XYZ') RETURNING ID"));
    }
    void TearDown() override
    {
        SetNbpRateSource(previous);
        exec(QStringLiteral("DROP TRIGGER IF EXISTS T_KURS_FAIL ON WALUTA_KURS"));
    }
    // Stores one rate for one day. The mark goes into the DATA column, the day on which the rate
    // was put into use; without a mark the column is NULL, which is why its quotes are added here
    // and not in the statement.
    void rate(int currency, const char* day, const char* kurs, const char* mark = nullptr)
    {
        exec(QStringLiteral("INSERT INTO WALUTA_KURS (X_WALUTA, DATA_KURSU, KURS, DATA) VALUES (%1, '%2', %3, %4)")
                 .arg(currency)
                 .arg(QLatin1String(day), QLatin1String(kurs),
                      mark ? QStringLiteral("'%1'").arg(QLatin1String(mark)) : QStringLiteral("NULL")));
    }
    // "EUR 4.3000 marked" rows of a date, sorted by symbol.
    QString rowsOf(const QDate& day)
    {
        // Tells three states apart: marked today, marked on another day, and not marked at all,
        // which adds no word. A day without rows gives an empty text, because string_agg over no
        // rows is NULL.
        return textValue(*dm, QStringLiteral("SELECT string_agg(W.SYMBOL || ' ' || K.KURS || CASE WHEN K.DATA = "
                                             "CURRENT_DATE THEN ' marked' WHEN K.DATA IS NULL THEN '' ELSE ' old "
                                             "mark' END, ', ' ORDER BY W.SYMBOL) FROM WALUTA_KURS K JOIN WALUTA W "
                                             "ON W.ID = K.X_WALUTA WHERE K.DATA_KURSU = '%1'")
                                  .arg(day.toString(Qt::ISODate)));
    }
    // The tables are keyed by publication day, and asked keeps the requested days in their order,
    // so a test can check both the answer and the search for it.
    kel::test::FakeNbpBank bank;
    TNbpRateSource* previous = nullptr;
    int eur = 0, usd = 0, xyz = 0;
};

} // namespace

TEST_F(Rates, RateDateByRule)
{
    // A Monday is used so that rule 1 lands on a Sunday: the rules move by calendar days and do
    // not skip the weekend. An unknown rule gives an invalid date.
    const QDate monday(2017, 3, 6);
    EXPECT_EQ(GetNbpRateDate(0, monday), monday);
    EXPECT_EQ(GetNbpRateDate(1, monday), QDate(2017, 3, 5));
    EXPECT_EQ(GetNbpRateDate(2, monday), QDate(2017, 3, 7));
    EXPECT_FALSE(GetNbpRateDate(3, monday).isValid());
}

TEST_F(Rates, CompleteTableIsOnlyMarked)
{
    const QDate day(2017, 3, 6);
    // Every currency has a rate for the day, so the table counts as complete and the bank must not
    // be asked.
    rate(eur, "2017-03-06", "4.3");
    rate(usd, "2017-03-06", "4.0");
    rate(xyz, "2017-03-06", "1.5");
    // An older rate with its own mark, there to show that marking one day does not touch the
    // others.
    rate(eur, "2017-03-03", "4.2", "2017-03-03");
    QDate used;
    ASSERT_TRUE(UpdateCurrencyRates(0, true, used, day));
    EXPECT_EQ(used, day);
    EXPECT_TRUE(bank.asked.isEmpty());
    EXPECT_EQ(rowsOf(day), QStringLiteral("EUR 4.3000 marked, USD 4.0000 marked, XYZ 1.5000 marked"));
    // The marks of other dates stay as they were.
    EXPECT_EQ(rowsOf(QDate(2017, 3, 3)), QStringLiteral("EUR 4.2000 old mark"));
}

TEST_F(Rates, MissingDayGoesBackToTheFirstPublishedTable)
{
    const QDate sunday(2017, 3, 5);
    // Two published tables lie before the Sunday. The search must stop at the nearer one, so the
    // 9.0 rates must not turn up anywhere.
    bank.tables[QDate(2017, 3, 3)] = {{"EUR", "4.3123"}, {"USD", "4.05"}};
    bank.tables[QDate(2017, 3, 2)] = {{"EUR", "9.0"}, {"USD", "9.0"}};
    rate(xyz, "2017-02-01", "1.1", "2017-02-01");   // the bank does not list it
    rate(usd, "2017-03-03", "3.99");                  // an incomplete table
    QDate used;
    // Rule 1 turns Monday 6 March into Sunday 5 March; from there the search steps back one day at
    // a time until 3 March, and that day is returned in used.
    ASSERT_TRUE(UpdateCurrencyRates(1, true, used, QDate(2017, 3, 6)));  // rule 1: the day before
    EXPECT_EQ(used, QDate(2017, 3, 3));
    EXPECT_EQ(bank.asked, (QList<QDate>{sunday, QDate(2017, 3, 4), QDate(2017, 3, 3)}));
    EXPECT_EQ(rowsOf(QDate(2017, 3, 3)), QStringLiteral("EUR 4.3123 marked, USD 4.0500 marked"));
    // XYZ keeps its old rate; marks of older tables are cleared.
    EXPECT_EQ(rowsOf(QDate(2017, 2, 1)), QStringLiteral("XYZ 1.1000"));
    // Two rows for 3 March and the old XYZ row. The USD rate of 3.99 was replaced by 4.05 and not
    // stored beside it.
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM WALUTA_KURS")), 3);
}

TEST_F(Rates, ARateOfOneIsStoredAndOnlyAMissingCodeIsSkipped)
{
    const QDate day(2017, 3, 6);
    // A rate of exactly 1 is a real rate and must not be read as missing. XYZ is absent from the
    // bank's table, so it gets no row for this day.
    bank.tables[day] = {{"EUR", "4.3000"}, {"USD", "1.0000"}};
    rate(xyz, "2017-03-01", "2.5");
    QDate used;
    // The second argument is false, so the rates are stored but not marked, and no row shows the
    // word marked.
    ASSERT_TRUE(UpdateCurrencyRates(0, false, used, day));
    EXPECT_EQ(rowsOf(day), QStringLiteral("EUR 4.3000, USD 1.0000"));
    EXPECT_EQ(rowsOf(QDate(2017, 3, 1)), QStringLiteral("XYZ 2.5000"));
}

TEST_F(Rates, TriesFourteenDatesAtMost)
{
    const QDate day(2017, 3, 20);
    // The only table lies 14 days back, one step beyond the search. The start day counts as the
    // first try, so the fourteenth is 13 days back.
    bank.tables[day.addDays(-14)] = {{"EUR", "4.3"}};
    rate(eur, "2017-02-01", "4.1", "2017-02-01");
    // Preset to a date of its own to show that a failed search leaves the caller's value alone,
    // just as it leaves the existing marks.
    QDate used(2000, 1, 1);
    EXPECT_FALSE(UpdateCurrencyRates(0, true, used, day));
    EXPECT_EQ(bank.asked.size(), 14);
    EXPECT_EQ(bank.asked.last(), day.addDays(-13));
    EXPECT_EQ(used, QDate(2000, 1, 1));
    EXPECT_EQ(rowsOf(QDate(2017, 2, 1)), QStringLiteral("EUR 4.1000 old mark"));
}

TEST_F(Rates, AFailedWriteLeavesTheOldTableInUse)
{
    // The trigger rejects the dollar only, so the euro row on its own would be accepted. Finding
    // no row for the day proves that the table is written as a whole or not at all.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION T_KURS_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "IF NEW.X_WALUTA = %1 THEN RAISE EXCEPTION 'kurs odrzucony'; END IF; RETURN NEW; END $$; "
                        "CREATE TRIGGER T_KURS_FAIL BEFORE INSERT ON WALUTA_KURS FOR EACH ROW EXECUTE FUNCTION "
                        "T_KURS_FAIL()")
             .arg(usd));
    const QDate day(2017, 3, 6);
    bank.tables[day] = {{"EUR", "4.3"}, {"USD", "4.0"}};
    rate(eur, "2017-03-03", "4.2", "2017-03-03");
    QDate used;
    EXPECT_FALSE(UpdateCurrencyRates(0, true, used, day));
    // The old rates keep their marks, so clearing the marks is undone together with the failed
    // insert.
    EXPECT_EQ(rowsOf(QDate(2017, 3, 3)), QStringLiteral("EUR 4.2000 old mark"));
    EXPECT_TRUE(rowsOf(day).isEmpty());
    EXPECT_EQ(kel::test::recorder().count(DialogKind::Error), 1u);
}

// ---- Profiles ----

TEST_F(SharedRoutines, SettingADefaultProfileClearsThePreviousOne)
{
    const int user = intValue(*dm, QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN) VALUES ('prof') RETURNING ID"));
    const int warehouse =
        intValue(*dm, QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Drugi', 'M2') RETURNING ID"));
    // Profile A has no warehouse and B has one, so switching between them shows both ways in which
    // the current warehouse is found.
    const int a = intValue(*dm, QStringLiteral("INSERT INTO PROFIL (NAZWA) VALUES ('A') RETURNING ID"));
    const int b = intValue(*dm, QStringLiteral("INSERT INTO PROFIL (NAZWA, X_MAGAZYN) VALUES ('B', %1) RETURNING ID")
                                    .arg(warehouse));
    // New profiles may already be given to every user by the database.
    exec(QStringLiteral("INSERT INTO PROFIL_X_UZYTKOWNIK (X_PROFIL, X_UZYTKOWNIK) SELECT P.ID, %1 FROM PROFIL P "
                        "WHERE P.ID IN (%2, %3) AND NOT EXISTS (SELECT 1 FROM PROFIL_X_UZYTKOWNIK X WHERE "
                        "X.X_PROFIL = P.ID AND X.X_UZYTKOWNIK = %1); UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = "
                        "true WHERE X_PROFIL = %2 AND X_UZYTKOWNIK = %1")
             .arg(user)
             .arg(a)
             .arg(b));
    CurrentUserId = user;
    // Serves as the fallback: GetCurrentWarehouse returns the profile's warehouse if there is one
    // and AktMag otherwise.
    AktMag = 77;
    EXPECT_EQ(GetDefaultProfileId(), a);
    EXPECT_EQ(GetCurrentWarehouse(), 77);  // profile A has no warehouse

    ASSERT_TRUE(SetDefaultProfile(b));
    EXPECT_EQ(CurrentProfileId, b);
    // Counts the flagged rows to make sure the flag moved from A to B and was not set twice.
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM PROFIL_X_UZYTKOWNIK WHERE B_DOMYSLNY AND "
                                           "X_UZYTKOWNIK = %1")
                                .arg(user)),
              1);
    EXPECT_EQ(GetDefaultProfileId(), b);
    EXPECT_EQ(GetCurrentWarehouse(), warehouse);

    int refreshed = 0;
    // The callback holds a reference to the local counter, so it has to be removed before the test
    // ends. Clearing the default must call it exactly once.
    SetProfileComboRefresher([&] { ++refreshed; });
    ASSERT_TRUE(ClearDefaultProfile());
    SetProfileComboRefresher({});
    EXPECT_EQ(CurrentProfileId, 0);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(GetDefaultProfileId(), 0);

    // The profile a document was issued under.
    EXPECT_TRUE(SaveDocumentProfile(3, 501, a));
    // The second save for the same document replaces the first, which leaves one row holding
    // profile B.
    EXPECT_TRUE(SaveDocumentProfile(3, 501, b));
    EXPECT_EQ(GetDocumentProfile(3, 501, *dm->MirtConnection), b);
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM PROFIL_X_DOKUMENT WHERE X_DOKUMENT = 501")), 1);
    // Saving profile 0 removes the row, and doing so for a document that has none still counts as
    // success.
    EXPECT_TRUE(SaveDocumentProfile(3, 501, 0));
    EXPECT_TRUE(SaveDocumentProfile(3, 502, 0));  // no row: nothing to remove
    EXPECT_EQ(GetDocumentProfile(3, 501, *dm->MirtConnection), 0);
    // Both globals are reset here because the fixture does not do it; a user left set would change
    // which profile the following tests see.
    CurrentUserId = 0;
    AktMag = 0;
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

// ---- Print copies ----

TEST(PrintCopies, DefaultsPerMarkAndStoredValues)
{
    // Kinds 0 to 4 have defaults of their own, so the 9 passed as fallback must not show up for
    // them. This has to be checked before SetPrintCopies changes kind 3.
    const int defaults[] = {2, 1, 2, 1, 1};
    for (int kind = 0; kind < 5; ++kind)
        EXPECT_EQ(GetPrintCopies(kind, 9), defaults[kind]) << kind;
    EXPECT_EQ(GetPrintCopies(5, 9), 9);
    SetPrintCopies(3, 4);
    // Kind 7 is unknown: the value is not kept, and reading it still returns the fallback.
    SetPrintCopies(7, 4);
    EXPECT_EQ(GetPrintCopies(3, 9), 4);
    EXPECT_EQ(GetPrintCopies(7, 9), 9);
}

// ---- Lookups ----

TEST_F(SharedRoutines, LastPricesAndTermsComeFromTheNewestDocument)
{
    const int supplier = intValue(*dm, QStringLiteral("INSERT INTO FIRMA (NAZWA) VALUES ('Hurt') RETURNING ID"));
    const int towar = intValue(*dm, QStringLiteral("INSERT INTO TOWAR (NAZWA) VALUES ('Lookup') RETURNING ID"));
    const int eur = intValue(*dm, QStringLiteral("INSERT INTO WALUTA (NAZWA, SYMBOL) VALUES ('euro l', 'EUR') "
                                                 "RETURNING ID"));
    // The start values show that both outputs are reset when no purchase is found: the currency to
    // 0 and the symbol to an empty text.
    int currency = -5;
    QString symbol = QStringLiteral("x");
    EXPECT_EQ(LastPurchasePriceNetEx(towar, supplier, currency, symbol), Decimal());
    EXPECT_EQ(currency, 0);
    EXPECT_TRUE(symbol.isEmpty());

    // The older invoice has another price, no currency and a 30-day term, so a wrong choice of
    // document shows up in each of the checks below.
    const int older = intValue(*dm, QStringLiteral("INSERT INTO FZ (X_FIRMA, DATA, DATAWYSTAWIENIA, TERMINPLATNOSCI, "
                                                   "X_FORMAPLATNOSCI) VALUES (%1, '2017-03-01', '2017-03-01', "
                                                   "'2017-03-31', NULL) RETURNING ID")
                                        .arg(supplier));
    const int newer = intValue(*dm, QStringLiteral("INSERT INTO FZ (X_FIRMA, DATA, DATAWYSTAWIENIA, TERMINPLATNOSCI, "
                                                   "X_WALUTA) VALUES (%1, '2017-04-02 15:00', '2017-04-01', "
                                                   "'2017-04-15', %2) RETURNING ID")
                                        .arg(supplier)
                                        .arg(eur));
    // The gross price follows from the net price and the VAT of the line.
    exec(QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, X_TOWAR, CENANETTO, ILOSC, VAT) VALUES (%1, %3, 5, 1, 0.23), "
                        "(%2, %3, 7.1234, 1, 0.23)")
             .arg(older)
             .arg(newer)
             .arg(towar));
    EXPECT_EQ(LastPurchasePriceNetEx(towar, supplier, currency, symbol), dec("7.1234"));
    EXPECT_EQ(currency, eur);
    EXPECT_EQ(symbol, QStringLiteral("EUR"));
    // 7.1234 * 1.23 = 8.761782, rounded to 8.76.
    EXPECT_EQ(LastPurchasePriceGross(towar, supplier), dec("8.76"));
    EXPECT_EQ(LastPurchaseCurrency(supplier), eur);
    EXPECT_EQ(LastPaymentDaysFZ(supplier), 14);  // from the issue date, not the entry date
    // No payment form was stored, and NULL is read as 0.
    EXPECT_EQ(LastPaymentFormFZ(supplier), 0);
    // Only purchases exist for these goods, and they must not be taken for a sale price.
    EXPECT_EQ(LastSalePriceNet(towar, supplier), Decimal());
}

TEST_F(SharedRoutines, CounterpartyKindAndAddress)
{
    struct Case {
        const char* polska;
        const char* ue;
        const char* numerVat;
        bool foreign;
    };
    // A counterparty counts as foreign when it is not Polish and is either outside the EU or has
    // an EU VAT number. NULL flags are read as false, so a row without any flags is foreign.
    const Case cases[] = {
        {"true", "false", "NULL", false},
        {"false", "false", "NULL", true},   // outside the EU
        {"NULL", "NULL", "NULL", true},
        {"false", "true", "''", false},     // EU without a VAT number
        {"false", "true", "'DE123'", true},
    };
    for (const Case& c : cases) {
        const int id = intValue(*dm, QStringLiteral("INSERT INTO FIRMA (NAZWA, B_POLSKA, B_UE, NUMERVAT) VALUES "
                                                    "('k', %1, %2, %3) RETURNING ID")
                                         .arg(QLatin1String(c.polska), QLatin1String(c.ue), QLatin1String(c.numerVat)));
        EXPECT_EQ(IsForeignCounterparty(id), c.foreign) << c.polska << " " << c.ue << " " << c.numerVat;
    }
    // Id 0 means no counterparty and is not foreign.
    EXPECT_FALSE(IsForeignCounterparty(0));

    const int id = intValue(*dm, QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, FIRMA_ADRES, MIASTO) VALUES "
                                                "(E'\\r\\nAdresat\\n', 'Adr', ' Polna 2 ', 'Łódź') RETURNING ID"));
    QString common, address;
    GetCounterpartyAddress(id, *dm->MirtConnection, common, address);
    // Line breaks around the name and spaces around the street are trimmed before the parts are
    // joined.
    EXPECT_EQ(address, QStringLiteral("Adresat\r\nPolna 2, Łódź"));
    EXPECT_EQ(common, QStringLiteral("Adr"));
    // Without a counterparty only the address is cleared; the common name keeps its value from the
    // call before, so a caller reusing the variable must not rely on it being reset.
    GetCounterpartyAddress(0, *dm->MirtConnection, common, address);
    EXPECT_TRUE(address.isEmpty());
    EXPECT_EQ(common, QStringLiteral("Adr"));
}

// ---- Opening documents and small query routines ----

TEST_F(SharedRoutines, DocumentKindsOpenTheirWindows)
{
    RecordingOpener opener;
    // The opener is a local object, so the previous one has to be put back before the test
    // returns.
    TDocumentOpener* previous = SetDocumentOpener(&opener);
    struct Case {
        int kind;
        int windowType;  // 0: nothing opens
    };
    // Most kinds open the window with their own number, but 17 opens 32 and 18 opens 34. Kinds 0,
    // 12, 15 and 24 open nothing at all.
    const Case cases[] = {{1, 1}, {3, 3}, {11, 11}, {12, 0}, {13, 13}, {14, 14}, {15, 0},
                          {17, 32}, {18, 34}, {21, 21}, {23, 23}, {24, 0}, {26, 26}, {0, 0}};
    for (const Case& c : cases) {
        opener.closeAll();
        // The document id is built from the kind, 917 for kind 17, so a request left over from
        // another case could not pass. The last argument is what makes the window modal.
        OpenDocumentByType(nullptr, c.kind, 900 + c.kind, {}, true);
        if (c.windowType == 0) {
            EXPECT_TRUE(opener.requests.empty()) << c.kind;
            continue;
        }
        ASSERT_EQ(opener.requests.size(), 1u) << c.kind;
        EXPECT_EQ(opener.requests[0].WindowType, c.windowType);
        EXPECT_EQ(opener.requests[0].DocumentId, 900 + c.kind);
        EXPECT_FALSE(opener.requests[0].NewDocument);
        EXPECT_TRUE(opener.requests[0].Modal);
        EXPECT_TRUE(opener.requests[0].OwnsConnection);
    }
    opener.closeAll();
    SetDocumentOpener(previous);
}

TEST_F(SharedRoutines, RabatRowsAndRefreshedQueries)
{
    int id = 0;
    ASSERT_TRUE(InsertRabat(*dm->MirtConnection, id, dec("12.5")));
    ASSERT_NE(id, 0);
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT NAZWA || '|' || RABAT FROM RABAT WHERE ID = %1").arg(id)),
              QStringLiteral("12.5%|12.5000"));
    QComboBox combo;
    FillRabatCombo(*dm->MirtConnection, id, &combo);
    // The combo shows 12,50% while the stored name is 12.5%, so its text is formatted from the
    // value and not taken from the NAZWA column.
    EXPECT_EQ(combo.currentText(), QStringLiteral("12,50%"));

    kel::db::Query q(*dm->MirtConnection, QStringLiteral("SELECT ID, NAZWA FROM RABAT ORDER BY ID"));
    // Parameter names are matched without regard to case, and the query need not be open for it.
    EXPECT_TRUE(QueryHasParam(kel::db::Query(*dm->MirtConnection, QStringLiteral("SELECT :Abc")),
                              QStringLiteral("aBC")));
    q.open();
    ASSERT_TRUE(q.locate(QStringLiteral("ID"), id));
    // The new row changes the result of the open query, so the refresh has something to reload.
    // The cursor must still return to the row with the same id.
    exec(QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES ('0%', 0)"));
    RefreshDataSet(q, QStringLiteral("ID"), true);
    EXPECT_EQ(q.field(QStringLiteral("ID")).asInteger(), id);
}

TEST_F(SharedRoutines, SourceOfAReceivableOrPayable)
{
    RecordingOpener opener;
    TDocumentOpener* previous = SetDocumentOpener(&opener);
    QList<int> edited;
    SetReceivableEditorLauncher([&](QWidget*, int id) { edited << id; });
    // Payables are noted with a negative sign, so one list shows both which editor was started and
    // in which order.
    SetPayableEditorLauncher([&](QWidget*, int id) { edited << -id; });
    kel::db::Query q(*dm->MirtConnection, QStringLiteral("SELECT 1 AS ID"));
    q.open();
    kel::db::Query empty(*dm->MirtConnection, QStringLiteral("SELECT 1 AS ID WHERE false"));
    empty.open();

    OpenNaleznoscSource(q, 5, 70, 3, -1, nullptr);
    OpenZobowiazanieSource(nullptr, q, 6, 71, 4, -1, nullptr);
    // The query has no current row, so nothing opens although a document is named; this is why two
    // requests are expected after three calls.
    OpenNaleznoscSource(empty, 5, 72, 3, -1, nullptr);
    ASSERT_EQ(opener.requests.size(), 2u);
    EXPECT_EQ(opener.requests[0].WindowType, 3);
    EXPECT_EQ(opener.requests[0].DocumentId, 70);
    EXPECT_EQ(opener.requests[1].WindowType, 4);
    EXPECT_EQ(opener.requests[1].DocumentId, 71);

    // Entered by hand: the record's own editor (an administrator holds the rights).
    OpenNaleznoscSource(q, 5, 0, 0, -1, nullptr);
    OpenZobowiazanieSource(nullptr, q, 6, 0, 0, -1, nullptr);
    EXPECT_EQ(edited, (QList<int>{5, -6}));
    EXPECT_TRUE(q.isOpen());

    // Both launchers refer to the local list, so they must be removed before it goes out of scope.
    SetReceivableEditorLauncher({});
    SetPayableEditorLauncher({});
    opener.closeAll();
    SetDocumentOpener(previous);
}

TEST_F(SharedRoutines, CartonsAreCreatedOnceAndUpdatedAfterwards)
{
    // Stand-ins that only record which of the two carton functions ran.
    exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS T_KARTONY (WZ integer, CALL text); "
        "CREATE OR REPLACE FUNCTION UtworzKartony(w integer) RETURNS integer LANGUAGE sql AS "
        "$$ INSERT INTO WZ_KARTON (X_WZ, NRKARTONU) VALUES (w, 1); INSERT INTO T_KARTONY VALUES (w, 'utworz') "
        "RETURNING 1 $$; "
        "CREATE OR REPLACE FUNCTION AktualizujKartony(w integer) RETURNS integer LANGUAGE sql AS "
        "$$ INSERT INTO T_KARTONY VALUES (w, 'aktualizuj') RETURNING 1 $$"));
    const int wz = intValue(*dm, QStringLiteral("INSERT INTO WZ (DATA) VALUES ('2017-03-01') RETURNING ID"));
    exec(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, ILOSC) VALUES (%1, 1)").arg(wz));
    // Starts as true so that the refusal is visible as a change to false.
    bool done = true;
    UpdateWzCartons(wz, *dm->MirtConnection, done);
    EXPECT_FALSE(done);  // no line is packed in a carton
    exec(QStringLiteral("UPDATE WZ_X_TOWAR SET NRKARTONU = 2 WHERE X_WZ = %1").arg(wz));
    // No cartons exist yet, so the create function runs. It also writes a row to WZ_KARTON, which
    // is what makes the next call choose the update function.
    UpdateWzCartons(wz, *dm->MirtConnection, done);
    EXPECT_TRUE(done);
    UpdateWzCartons(wz, *dm->MirtConnection, done);
    // T_KARTONY is kept between runs, so the rows are limited to this document. CTID is the
    // physical row position, and it follows the order of the calls as rows are only added.
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT string_agg(CALL, ',' ORDER BY CTID) FROM T_KARTONY WHERE WZ = %1")
                                 .arg(wz)),
              QStringLiteral("utworz,aktualizuj"));

    // A carton function that fails is not reported as done.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION AktualizujKartony(w integer) RETURNS integer LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'kartony niedostępne'; END $$"));
    kel::test::recorder().clear();
    done = true;
    // The document already has cartons, so the update function runs and raises its error. The flag
    // has to be turned off, and the one dialog must carry the database's own text.
    UpdateWzCartons(wz, *dm->MirtConnection, done);
    EXPECT_FALSE(done);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_TRUE(kel::test::recorder().last().text().contains(QStringLiteral("kartony niedostępne")))
        << kel::test::recorder().last().text().toStdString();
}

TEST_F(SharedRoutines, EditModeOnlyForEditableQueriesAndPeriodReopen)
{
    kel::db::Query readOnly(*dm->MirtConnection, QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN ORDER BY ID"));
    readOnly.open();
    EXPECT_FALSE(EnsureEditMode(readOnly));
    kel::db::Query editable(*dm->MirtConnection, QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN ORDER BY ID"));
    // Naming the table to update is the only difference from the query above, and it is what
    // allows editing. It is set before the query is opened.
    editable.setUpdateTable(QStringLiteral("MAGAZYN"));
    editable.open();
    // Editing needs a current row, so an empty table would make the next check meaningless.
    ASSERT_FALSE(editable.isEmpty());
    EXPECT_TRUE(EnsureEditMode(editable));
    EXPECT_EQ(editable.state(), kel::db::Query::State::Edit);
    EXPECT_TRUE(EnsureEditMode(editable));  // already editing: stays so
    // Leaves the edit without writing anything to the warehouse row.
    editable.cancel();

    // The casts give the parameters a type, since a bare parameter in a select list has none, and
    // let the values be read back as timestamps.
    kel::db::Query period(*dm->MirtConnection,
                     QStringLiteral("SELECT CAST(:OD AS timestamp) AS A, CAST(:DO AS timestamp) AS B"));
    const QDateTime start(QDate(2016, 2, 1), QTime(0, 0));
    const QDateTime end(QDate(2016, 2, 29), QTime(23, 59, 59));
    ReopenForPeriod(period, start, end, QStringLiteral("OD"), QStringLiteral("DO"), false);
    // With the last argument false the query stays closed; with true it is opened and returns both
    // ends of the period exactly, including the final second of 29 February.
    EXPECT_FALSE(period.isOpen());
    ReopenForPeriod(period, start, end, QStringLiteral("OD"), QStringLiteral("DO"), true);
    EXPECT_EQ(period[QStringLiteral("A")].asDateTime(), start);
    EXPECT_EQ(period[QStringLiteral("B")].asDateTime(), end);
}
