/*
 * These tests run the exchange-rate download against a local HTTP server that plays the bank. A
 * lookup first reads the year's directory to find the table name for a date, then fetches that
 * table as XML and takes the average rate of a currency from it; the backwards search repeats this
 * day by day. The loaded table, the server address, the proxy settings and the time-out are shared
 * module state, which the fixture resets before each of its tests and restores afterwards. Message
 * boxes go to a recorder, so tests can also check that nothing was shown.
 */
#include "NbpTestSupport.h"

#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"
#include "tests/support/MessageRecorder.h"

#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

using kel::Decimal;
using kel::test::HttpReply;
using kel::ui::DialogKind;
using namespace nbp_test;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid number with a dot.
Decimal dec(const char* text)
{
    return *Decimal::parse(QString::fromLatin1(text));
}

// The directory of 2017 as the bank writes it: a byte-order mark, several
// tables (of different letters) a day, CR LF.
const QByteArray Directory2017 = "\xEF\xBB\xBF"
                                 "c042z170301\r\nh042z170301\r\na042z170301\r\n"
                                 "c043z170302\r\na043z170302\r\nb009z170302\r\n"
                                 "h044z170303\r\na044z170303\r\n";

// Every test gets its own server, filled with the directory and two tables; a test that needs
// other answers serves the same path again to replace them.
class NbpRates : public ::testing::Test {
protected:
    void SetUp() override
    {
        kel::test::recorder().clear();
        // The module's current date becomes 15 March 2017. This makes 2017 the current year, whose
        // directory is dir.txt without a year in its name.
        resetModule(server, QDate(2017, 3, 15));
        server.serve("/kursy/xml/dir.txt", Directory2017);
        server.serve("/kursy/xml/a043z170302.xml",
                     tableFile(QDate(2017, 3, 2), {{"euro", 1, "EUR", "4,2994"}, {"dolar amerykański", 1, "USD", "4,0712"}}));
        // Friday's table holds the awkward cases: a dot instead of a comma for USD, prices for 100
        // units, a rate of zero for CHF and text in place of a rate for JPY.
        server.serve("/kursy/xml/a044z170303.xml",
                     tableFile(QDate(2017, 3, 3), {{"euro", 1, "EUR", "4,3000"},
                                                   {"dolar amerykański", 1, "USD", "4.0650"},
                                                   {"forint (Węgry)", 100, "HUF", "1,3954"},
                                                   {"frank szwajcarski", 1, "CHF", "0,0000"},
                                                   {"jen (Japonia)", 100, "JPY", "brak"}}));
    }
    void TearDown() override { restoreModule(); }

    // The message is built from the server's actual address, which differs between runs because it
    // includes the port.
    QString directoryError() const
    {
        return QStringLiteral("Błąd przy pobieraniu pliku \"%1/kursy/xml/dir.txt\"\r\nzawierającego listę nazw "
                              "plików z nazwami tabel dla kursów walut.")
            .arg(server.baseUrl());
    }

    kel::test::LocalHttpServer server;
};

} // namespace

TEST_F(NbpRates, ADateOfTheCurrentYearReadsDirTxtAnEarlierYearItsOwnDirectory)
{
    // This file has bare LF line ends, unlike the CR LF of the 2017 one, and both must be
    // understood.
    server.serve("/kursy/xml/dir2016.txt", QByteArray("a251z161229\na252z161230\n"));
    QString name;
    FindNbpTableName(QDate(2017, 3, 3), name);
    EXPECT_EQ(name, QStringLiteral("a044z170303"));
    name.clear();
    FindNbpTableName(QDate(2016, 12, 30), name);
    EXPECT_EQ(name, QStringLiteral("a252z161230"));
    // One request per lookup, and no table file: finding a name reads the directory alone.
    EXPECT_EQ(server.pathsAsked(), (QList<QByteArray>{"/kursy/xml/dir.txt", "/kursy/xml/dir2016.txt"}));
}

// The line the directory gives for 2017-03-03, whatever form the file has.
TEST_F(NbpRates, DirectoryLinesAreReadAlikeWithAndWithoutByteOrderMarks)
{
    struct Case {
        const char* what;
        QByteArray file;
        const char* name;  // "" when none is listed: Name stays as passed
    };
    const QByteArray bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"plain", "a043z170302\na044z170303\n", "a044z170303"},
        {"CR LF, no final line end", "a043z170302\r\na044z170303", "a044z170303"},
        {"mark on the first line", bom + "a044z170303\r\n", "a044z170303"},
        {"mark on every line", bom + "c044z170303\r\n" + bom + "a044z170303\r\n", "a044z170303"},
        {"other letters first", "c044z170303\nh044z170303\nb044z170303\na044z170303\n", "a044z170303"},
        {"the first a line wins", "a044z170303\na045z170303\n", "a044z170303"},
        {"upper case A does not count", "A044z170303\n", ""},
        {"empty lines are skipped", "\n\r\n\na044z170303\n", "a044z170303"},
        {"another date only", "a043z170302\n", ""},
        {"empty file", "", ""},
    };
    // The file is replaced for each case and the new content must take effect at once, so a
    // directory kept from an earlier lookup would fail here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.serve("/kursy/xml/dir.txt", c.file);
        // The marker text tells an untouched name from one that was set to empty.
        QString name = QStringLiteral("bez zmian");
        FindNbpTableName(QDate(2017, 3, 3), name);
        // A case whose name begins with the terminating zero lists no table, so the marker is
        // expected back.
        EXPECT_EQ(name, *c.name ? QString::fromLatin1(c.name) : QStringLiteral("bez zmian"));
    }
}

TEST_F(NbpRates, SaturdayGivesFridaysRateWithTheDayBefore)
{
    // The request handler and the test run on different threads, so the list is guarded by a lock.
    std::mutex m;
    QList<bool> hourglass;
    server.onRequest([&](const kel::test::HttpRequestSeen&) {
        // The test's thread waits inside the request meanwhile.
        const QCursor* cursor = QGuiApplication::overrideCursor();
        std::lock_guard lock(m);
        hourglass << (cursor && cursor->shape() == Qt::WaitCursor);
    });
    // A value found in no table, so that a rate left unset would be noticed.
    Decimal rate = dec("9.99");
    QDateTime used;
    const QDateTime saturday(QDate(2017, 3, 4), QTime(10, 30));
    // The search starts with the given day itself. Saturday 4 March has no line in the directory,
    // so it steps back once to Friday, where EUR is 4,3000.
    ASSERT_TRUE(FindNbpRateBackwards(14, QStringLiteral("EUR"), false, saturday, rate, used));
    EXPECT_EQ(rate, dec("4.3"));
    // Only the date moves back; the time of day passed in is kept.
    EXPECT_EQ(used, QDateTime(QDate(2017, 3, 3), QTime(10, 30)));
    // The directory is read once per day tried: once for Saturday without a match, once for
    // Friday, followed by Friday's table.
    EXPECT_EQ(server.pathsAsked(),
              (QList<QByteArray>{"/kursy/xml/dir.txt", "/kursy/xml/dir.txt", "/kursy/xml/a044z170303.xml"}));
    // The wait cursor is up during all three requests, and the next check shows that it is taken
    // down again at the end.
    EXPECT_EQ(hourglass, (QList<bool>{true, true, true}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

// A table without the currency does not end the search; it goes on to the day before.
TEST_F(NbpRates, ACurrencyMissingFromFridaysTableTakesThursdaysRate)
{
    // This replaces the Thursday table of the fixture with one that lists GBP, which Friday's does
    // not.
    server.serve("/kursy/xml/a043z170302.xml",
                 tableFile(QDate(2017, 3, 2), {{"euro", 1, "EUR", "4,2994"}, {"funt szterling", 1, "GBP", "5,0123"}}));
    Decimal rate = dec("9.99");
    QDateTime used;
    ASSERT_TRUE(FindNbpRateBackwards(14, QStringLiteral("GBP"), false, QDateTime(QDate(2017, 3, 4), QTime(8, 15)),
                                     rate, used));
    EXPECT_EQ(rate, dec("5.0123"));
    EXPECT_EQ(used, QDateTime(QDate(2017, 3, 2), QTime(8, 15)));
    // The directory requests are filtered out, leaving the order in which tables were tried:
    // Friday's, then Thursday's.
    QList<QByteArray> tables;
    for (const QByteArray& path : server.pathsAsked())
        if (path.endsWith(".xml"))
            tables << path;
    EXPECT_EQ(tables, (QList<QByteArray>{"/kursy/xml/a044z170303.xml", "/kursy/xml/a043z170302.xml"}));
    // A rate quoted as 0 is passed over the same way.
    EXPECT_FALSE(FindNbpRateBackwards(14, QStringLiteral("CHF"), false, QDateTime(QDate(2017, 3, 3), QTime()), rate, used));
    EXPECT_EQ(rate, dec("5.0123"));
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

// The first argument is the number of days to try. Zero and negative counts return false before
// any request is made, and both output arguments stay as they were.
TEST_F(NbpRates, ZeroDaysTryNothing)
{
    Decimal rate = dec("9.99");
    QDateTime used;
    EXPECT_FALSE(FindNbpRateBackwards(0, QStringLiteral("EUR"), false, QDateTime(QDate(2017, 3, 3), QTime()), rate, used));
    EXPECT_FALSE(FindNbpRateBackwards(-3, QStringLiteral("EUR"), false, QDateTime(QDate(2017, 3, 3), QTime()), rate, used));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(rate, dec("9.99"));
    EXPECT_FALSE(used.isValid());
}

TEST_F(NbpRates, CommaAndDotRatesAreTheSameNumberUnderAnyLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end
    // because it is global to the process.
    const QLocale previous;
    for (const QLocale& locale : {QLocale(QLocale::Polish, QLocale::Poland), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        // The table is loaded again under each locale, so both reading the file and converting the
        // rate run with that default set.
        ASSERT_TRUE(LoadNbpTableForDate(true, QDate(2017, 3, 3)));
        EXPECT_EQ(GetNbpAverageRate(QStringLiteral("EUR")), dec("4.3"));   // "4,3000"
        EXPECT_EQ(GetNbpAverageRate(QStringLiteral("USD")), dec("4.065"));  // "4.0650"
    }
    QLocale::setDefault(previous);
}

TEST_F(NbpRates, OnlyAnExactCodeWithAPositiveRateHasAValue)
{
    // The fixture has only prepared the server at this point; asking for a rate does not load a
    // table by itself.
    EXPECT_EQ(GetNbpAverageRate(QStringLiteral("EUR")), std::nullopt);  // no table loaded yet
    ASSERT_TRUE(LoadNbpTableForDate(true, QDate(2017, 3, 3)));
    struct Case {
        const char* code;
        const char* rate;  // nullptr: no value
    };
    // Codes are compared exactly, with case and trailing blanks significant. The HUF rate is
    // returned as it stands in the table, not divided by 100, so the caller has to take the unit
    // into account.
    const Case cases[] = {
        {"EUR", "4.3"},
        {"eur", nullptr},
        {"EUR ", nullptr},
        {"XYZ", nullptr},
        {"HUF", "1.3954"},  // the price of 100 forints, as published
        {"CHF", nullptr},   // a rate of 0 is no rate
        {"JPY", nullptr},   // nor is text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::optional<Decimal> v = GetNbpAverageRate(QString::fromLatin1(c.code));
        if (c.rate)
            EXPECT_EQ(v, dec(c.rate));
        else
            EXPECT_EQ(v, std::nullopt);
    }
    // A currency the found table does not list: no rate goes into a
    // document, and what the caller holds stays.
    Decimal rate = dec("3.5");
    QDateTime used(QDate(2000, 1, 1), QTime());
    EXPECT_FALSE(FindNbpRateBackwards(14, QStringLiteral("eur"), false, QDateTime(QDate(2017, 3, 3), QTime()), rate, used));
    EXPECT_EQ(rate, dec("3.5"));
    EXPECT_EQ(used, QDateTime(QDate(2000, 1, 1), QTime()));
}

// Unlike the backwards search, this lookup takes the given day or nothing: 4 March is a Saturday
// and fails, although Friday's table has USD.
TEST_F(NbpRates, RateForAnExactDate)
{
    Decimal rate = dec("3.5");
    EXPECT_TRUE(GetNbpRateForDate(QStringLiteral("USD"), QDate(2017, 3, 2), rate));
    EXPECT_EQ(rate, dec("4.0712"));
    EXPECT_FALSE(GetNbpRateForDate(QStringLiteral("USD"), QDate(2017, 3, 4), rate));  // no table that day
    EXPECT_FALSE(GetNbpRateForDate(QStringLiteral("XYZ"), QDate(2017, 3, 3), rate));
    // Both failed calls left the rate of 2 March in place.
    EXPECT_EQ(rate, dec("4.0712"));
}

// A table that does not arrive whole, is not a rate table or is the table
// of another day never replaces the one held.
TEST_F(NbpRates, ARefusedTableKeepsThePreviousOne)
{
    // Each case is an answer served for Thursday's table while Friday's is held.
    struct Case {
        const char* what;
        HttpReply reply;
    };
    // Several of these answers carry a EUR rate of 9, so a table wrongly accepted would show up as
    // a changed rate. A matching date alone is not enough, since the root name must fit too.
    const Case cases[] = {
        {"not found", HttpReply{404, "brak"}},
        {"server error", HttpReply{500, "awaria"}},
        {"empty answer", HttpReply{200, ""}},
        {"not well-formed", HttpReply{200, "<tabela_kursow><pozycja></tabela_kursow>"}},
        {"another root", HttpReply{200, tableFile(QStringLiteral("2017-03-02"), {{"euro", 1, "EUR", "9,0"}}, "tabela")}},
        {"another date", HttpReply{200, tableFile(QDate(2017, 3, 1), {{"euro", 1, "EUR", "9,0"}})}},
        {"no date", HttpReply{200, "<tabela_kursow><pozycja><kod_waluty>EUR</kod_waluty><kurs_sredni>9</kurs_sredni>"
                                   "</pozycja></tabela_kursow>"}},
    };
    ASSERT_TRUE(LoadNbpTableForDate(true, QDate(2017, 3, 3)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the recorder for each case makes the count of one message exact.
        kel::test::recorder().clear();
        server.serve("/kursy/xml/a043z170302.xml", c.reply);
        EXPECT_FALSE(LoadNbpTableForDate(true, QDate(2017, 3, 2)));
        ASSERT_EQ(kel::test::recorder().count(), 1u);
        EXPECT_EQ(kel::test::recorder().last().kind(), DialogKind::Error);
        EXPECT_EQ(kel::test::recorder().last().text(), QStringLiteral("Błąd pobierania pliku XML."));
        // 4.3 comes from Friday's table loaded before the loop, so the refused answer has not
        // touched it.
        EXPECT_EQ(GetNbpAverageRate(QStringLiteral("EUR")), dec("4.3"));
        // Without ShowErrors the same refusal is silent.
        EXPECT_FALSE(LoadNbpTableForDate(false, QDate(2017, 3, 2)));
        // The count is still the one from the call with messages on; the silent call added none.
        EXPECT_EQ(kel::test::recorder().count(), 1u);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(NbpRates, AMissingDirectoryRaisesItsMessageNamingDirTxt)
{
    server.serve("/kursy/xml/dir.txt", HttpReply{503, "przerwa"});
    // The second date belongs to an earlier year, whose directory is also unavailable. The message
    // expected is the same for both and names dir.txt.
    for (const QDate& day : {QDate(2017, 3, 3), QDate(2016, 12, 30)}) {
        SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
        try {
            LoadNbpTableForDate(true, day);
            // Reached only if nothing was thrown, which would otherwise let the test pass without
            // checking the message.
            ADD_FAILURE() << "no error";
        } catch (const TNbpDirectoryError& e) {
            EXPECT_EQ(e.message(), directoryError());
        }
        // The wait cursor must be taken down on the way out of an exception too.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    Decimal rate;
    // The lookup for an exact date lets the directory error through to its caller instead of
    // returning false.
    EXPECT_THROW(GetNbpRateForDate(QStringLiteral("EUR"), QDate(2017, 3, 3), rate), TNbpDirectoryError);

    // The backwards search stops at the first failure and says why.
    server.clear();
    server.serve("/kursy/xml/dir.txt", HttpReply{503, "przerwa"});
    QDateTime used;
    // Here the exception does not leave the function: it becomes a message and a result of false,
    // even though the third argument is false.
    EXPECT_FALSE(FindNbpRateBackwards(14, QStringLiteral("EUR"), false, QDateTime(QDate(2017, 3, 4), QTime()), rate, used));
    // One request for up to 14 days shows that a failing directory ends the search, where a day
    // without a table would only move it on.
    EXPECT_EQ(server.requests().size(), 1);
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_EQ(kel::test::recorder().last().kind(), DialogKind::Error);
    // The directory error's own text follows the general line, so the user sees which file could
    // not be fetched.
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Błąd przy pobieraniu kursu średniego ze strony NBP.\r\n") + directoryError());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The limit of 1000 ms is set well under the 6000 ms the answer is held back.
TEST_F(NbpRates, ASlowAnswerEndsAtTheReadTimeOut)
{
    NbpReadTimeoutMs = 1000;
    server.serve("/kursy/xml/dir.txt", HttpReply{200, Directory2017, "text/plain", 6000});
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(LoadNbpTableForDate(true, QDate(2017, 3, 3)), TNbpDirectoryError);
    // The bound leaves room above the one-second time-out for a slow machine and stays below 6000
    // ms, so waiting for the full answer would fail.
    EXPECT_LT(clock.elapsed(), 4500);
}

TEST_F(NbpRates, TheProxyGetsTheRequestsWithItsCredentials)
{
    server.actAsProxy("jan", "tajne");
    // The name cannot be resolved directly, so a request that went around the proxy would fail.
    NbpServerAddress = QStringLiteral("http://kursy.nbp.test");  // only the proxy knows it
    NbpUseProxy = true;
    NbpProxyAddress = QStringLiteral("127.0.0.1");
    // The port is held as text, like the setting it is read from, so the number has to be
    // converted.
    NbpProxyPort = QString::number(server.port());
    NbpProxyLogin = QStringLiteral("jan");
    NbpProxyPassword = QStringLiteral("tajne");
    ASSERT_TRUE(LoadNbpTableForDate(true, QDate(2017, 3, 3)));
    EXPECT_EQ(GetNbpAverageRate(QStringLiteral("EUR")), dec("4.3"));
    const QList<kel::test::HttpRequestSeen> seen = server.requests();
    ASSERT_FALSE(seen.isEmpty());
    // A request to a proxy names the full address in its first line, not just the path, which
    // shows that the host was left for the proxy to resolve.
    EXPECT_EQ(seen.last().Target, QByteArray("http://kursy.nbp.test/kursy/xml/a044z170303.xml"));
    // Basic authentication is the login and password joined by a colon and encoded in Base64.
    EXPECT_EQ(seen.last().Headers.value("proxy-authorization"), "Basic " + QByteArray("jan:tajne").toBase64());

    NbpProxyPassword = QStringLiteral("inne");
    // With a wrong password the directory, being the first file asked for, already fails, hence
    // the directory error and not a refused table.
    EXPECT_THROW(LoadNbpTableForDate(true, QDate(2017, 3, 3)), TNbpDirectoryError);
}

// A port must be a number as a whole: "80x" is refused and not read as 80. The caller sees the
// same error as for an unreachable server.
TEST_F(NbpRates, AProxyPortThatIsNoNumberFailsAsAConnectionError)
{
    NbpUseProxy = true;
    NbpProxyAddress = QStringLiteral("127.0.0.1");
    for (const char* port : {"", "abc", "80x"}) {
        SCOPED_TRACE(port);
        NbpProxyPort = QString::fromLatin1(port);
        try {
            LoadNbpTableForDate(true, QDate(2017, 3, 3));
            ADD_FAILURE() << "no error";
        } catch (const TNbpDirectoryError& e) {
            EXPECT_EQ(e.message(), directoryError());
        }
    }
    // No request reached the server directly either, so a bad proxy port does not fall back to a
    // connection without the proxy.
    EXPECT_TRUE(server.requests().isEmpty());
}

// Both a good table and a broken one are loaded, since a failure could leave a file behind where a
// success would not.
TEST_F(NbpRates, NothingIsWrittenToTheTemporaryFolder)
{
    QTemporaryDir temp;
    // The variable belongs to the whole process, so its value is kept and put back before the last
    // check.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    EXPECT_TRUE(LoadNbpTableForDate(true, QDate(2017, 3, 3)));
    server.serve("/kursy/xml/a043z170302.xml", HttpReply{200, "<zepsuty"});
    EXPECT_FALSE(LoadNbpTableForDate(true, QDate(2017, 3, 2)));
    qputenv("TMPDIR", previous);
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(NbpRates, ProxySettingsAreCopiedWithThePasswordUnscrambled)
{
    WriteSettingBool(QStringLiteral("SERWER_PROXY"), true);
    WriteSettingString(QStringLiteral("SERWER_PROXY_ADRES"), QStringLiteral("proxy.firma.pl"));
    WriteSettingString(QStringLiteral("SERWER_PROXY_PORT"), QStringLiteral("3128"));
    WriteSettingString(QStringLiteral("SERWER_PROXY_LOGIN"), QStringLiteral("jan"));
    // The password is stored in scrambled form, so loading has to reverse it; the Polish letters
    // show that the round trip keeps characters outside ASCII.
    WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), ScrambleShort(QStringLiteral("zażółć")));
    LoadNbpProxySettings();
    EXPECT_TRUE(NbpUseProxy);
    EXPECT_EQ(NbpProxyAddress, QStringLiteral("proxy.firma.pl"));
    EXPECT_EQ(NbpProxyPort, QStringLiteral("3128"));
    EXPECT_EQ(NbpProxyLogin, QStringLiteral("jan"));
    EXPECT_EQ(NbpProxyPassword, QStringLiteral("zażółć"));
    WriteSettingBool(QStringLiteral("SERWER_PROXY"), false);
    // A second load must overwrite the flag set by the first, not merely switch it on.
    LoadNbpProxySettings();
    EXPECT_FALSE(NbpUseProxy);
}

// This test needs neither server nor module state, so it does without the fixture: it writes a
// table to disk and reads it through the binding.
TEST(NbpRateTable, FileBindingReadsTheBanksFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a044z170303.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tableFile(QDate(2017, 3, 3), {{"forint (Węgry)", 100, "HUF", "1,3954"}}));
    // The file is closed before it is read, so that buffered content is on disk.
    f.close();
    const TXMLTabelaKursow table = GetTabelaKursow(file);
    EXPECT_EQ(table.Typ(), QStringLiteral("A"));
    EXPECT_EQ(table.numer_tabeli(), QStringLiteral("044/A/NBP/2017"));
    EXPECT_EQ(table.data_publikacji(), QStringLiteral("2017-03-03"));
    ASSERT_EQ(table.pozycja().Count(), 1);
    const TXMLPozycja huf = table.pozycja()[0];
    EXPECT_EQ(huf.nazwa_waluty(), QStringLiteral("forint (Węgry)"));
    // The unit is a number of its own: 1,3954 is the price of 100 forints.
    EXPECT_EQ(huf.przelicznik(), 100);
    EXPECT_EQ(huf.kod_waluty(), QStringLiteral("HUF"));
    // The binding hands the rate over as text with its comma; turning it into a number is left to
    // the rate lookup.
    EXPECT_EQ(huf.kurs_sredni(), QStringLiteral("1,3954"));
    // A file that does not exist throws instead of giving an empty table.
    EXPECT_THROW(GetTabelaKursow(dir.filePath(QStringLiteral("brak.xml"))), kel::xml::XmlError);
}
