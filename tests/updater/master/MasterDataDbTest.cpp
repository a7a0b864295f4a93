// Server-side rules of users, rights, master data and translations, run
// against a company database built from the whole catalogue.

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace kel {
namespace {

// The connection is opened once and shared by the suite, and rows written by one test stay for the
// next ones. Tests therefore create their own rows, filter by the returned ids or compare with a
// count taken beforehand, and put back a global setting that could disturb others. The helpers are
// static so that plain function pointers and captureless lambdas can call them.
class MasterDb : public ::testing::Test {
protected:
    // release() takes the connection out of its smart pointer, so from here the suite owns it and
    // the teardown has to delete it.
    static void SetUpTestSuite() { conn = test::openCompany().release(); }
    static void TearDownTestSuite()
    {
        // The pointer is cleared after the delete so that no stale address is left once the suite
        // has ended.
        delete conn;
        conn = nullptr;
    }

    static QVariant value(const QString& sql, const QVariantList& params = {}) { return test::value(*conn, sql, params); }
    // Also used for functions that return an integer. toInt() turns anything that is not a number
    // into 0, so a check for 0 does not tell a real zero from an empty result.
    static int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    static void exec(const QString& sql, const QVariantList& params = {}) { test::exec(*conn, sql, params); }
    static int insertId(const QString& sql, const QVariantList& params = {}) { return test::insertId(*conn, sql, params); }

    // The spaces around the first name are deliberate: the name functions are expected to trim
    // them. Repeated calls insert the same login again, so users are told apart by id only.
    static int newUser() { return insertId(QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, IMIE, NAZWISKO) VALUES ('u', ' Jan ', 'Nowak')")); }
    static int newUserGroup() { return insertId(QStringLiteral("INSERT INTO GRUPAUZYTKOWNIKOW (NAZWA) VALUES ('g')")); }
    static int newRightsGroup() { return insertId(QStringLiteral("INSERT INTO GRUPAPRAW (NAZWA) VALUES ('r')")); }
    static int newWarehouse() { return insertId(QStringLiteral("INSERT INTO MAGAZYN (NAZWA) VALUES ('Magazyn')")); }

    // A raw pointer because it is a static shared by the whole suite; it is valid only between
    // SetUpTestSuite and TearDownTestSuite.
    static db::Connection* conn;
};
db::Connection* MasterDb::conn = nullptr;

// --- rights ---------------------------------------------------------------

TEST_F(MasterDb, RightsCatalogueHoldsEveryRightOnce)
{
    // An exact count, so adding a right to the catalogue means changing this number too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PRAWA")), 92);
    EXPECT_EQ(value(QStringLiteral("SELECT WARTOSC FROM PRAWA WHERE ID = 516")).toString(),
              QStringLiteral("Ograniczenie dostępu tylko do przypisanych kontrahentów"));
    EXPECT_EQ(value(QStringLiteral("SELECT GRUPA FROM PRAWA WHERE ID = 206")).toString(), QStringLiteral("Zakup"));
    // New rows added later take ids after the catalogue's.
    EXPECT_GT(count(QStringLiteral("SELECT nextval('PRAWA_ID_SEQ')")), 1005);
}

// One grant path each, and all of them at once: the view lists the pair
// exactly once.
struct GrantPath {
    const char* name;
    // Gives the right to the user along one path. The group paths make new groups on each call, so
    // calling twice gives two independent routes to the same right.
    std::function<void(int user, int right)> grant;
};

// Each path is tried alone on a new user, then all of them are combined on one. A view that joined
// the paths without removing duplicates would pass the first part and fail the second.
TEST_F(MasterDb, ViewPrawaGathersEachGrantPathOnce)
{
    const QVector<GrantPath> paths = {
        {"direct", [](int u, int r) { exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (:U, :R)"), {u, r}); }},
        {"rights group of the user", [](int u, int r) {
             // The right is tied to the group before the user is, but both links are plain rows,
             // so the view sees the grant only once both exist.
             int g = newRightsGroup();
             exec(QStringLiteral("INSERT INTO GRUPAPRAW_X_PRAWA (X_GRUPAPRAW, X_PRAWA) VALUES (:G, :R)"), {g, r});
             exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_GRUPAPRAW (X_UZYTKOWNIK, X_GRUPAPRAW) VALUES (:U, :G)"), {u, g});
         }},
        {"user group", [](int u, int r) {
             int g = newUserGroup();
             exec(QStringLiteral("INSERT INTO GRUPAUZYTKOWNIKOW_X_PRAWA (X_GRUPAUZYTKOWNIKOW, X_PRAWA) VALUES (:G, :R)"), {g, r});
             exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW (X_UZYTKOWNIK, X_GRUPAUZYTKOWNIKOW) VALUES (:U, :G)"), {u, g});
         }},
        {"rights group of a user group", [](int u, int r) {
             // The longest path: the right belongs to a rights group, that group to a user group,
             // and the user to the user group. Three links have to be followed.
             int ug = newUserGroup();
             int rg = newRightsGroup();
             exec(QStringLiteral("INSERT INTO GRUPAPRAW_X_PRAWA (X_GRUPAPRAW, X_PRAWA) VALUES (:G, :R)"), {rg, r});
             exec(QStringLiteral("INSERT INTO GRUPAUZYTKOWNIKOW_X_GRUPAPRAW (X_GRUPAUZYTKOWNIKOW, X_GRUPAPRAW) VALUES (:U, :G)"), {ug, rg});
             exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW (X_UZYTKOWNIK, X_GRUPAUZYTKOWNIKOW) VALUES (:U, :G)"), {u, ug});
         }},
    };
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM VIEW_PRAWA WHERE X_UZYTKOWNIK = :U AND X_PRAWA = :R");
    for (const GrantPath& p : paths) {
        int user = newUser();
        // The second user gets nothing, which shows that the grant does not leak to others; right
        // 403 shows that only the granted right appears.
        int other = newUser();
        p.grant(user, 402);
        EXPECT_EQ(count(rows, {user, 402}), 1) << p.name;
        EXPECT_EQ(count(rows, {user, 403}), 0) << p.name;
        EXPECT_EQ(count(rows, {other, 402}), 0) << p.name;
    }
    // The same right through all four paths, twice over: still one row.
    int user = newUser();
    // After two rounds the right has been granted eight times, twice along each of the four paths.
    for (int round = 0; round < 2; ++round)
        for (const GrantPath& p : paths)
            p.grant(user, 101);
    EXPECT_EQ(count(rows, {user, 101}), 1);
    // Counting without the right shows that no other right came along with the grants.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VIEW_PRAWA WHERE X_UZYTKOWNIK = :U"), {user}), 1);
}

// Every toggle: first call links and returns true, second unlinks and
// returns false; nothing else changes.
struct Toggle {
    const char* function;
    const char* table;
    const char* firstColumn;
    const char* secondColumn;
    // Creators of the two rows to be linked. Their order matches firstColumn and secondColumn and
    // the argument order of the function.
    int (*first)();
    int (*second)();
};

// The functions differ only in names, so one loop runs them all from a table. The last two entries
// write to the same link table under different function names and must behave alike.
TEST_F(MasterDb, TogglesLinkThenUnlink)
{
    // Any existing right will do as the second end. The unary plus below turns this captureless
    // lambda into the plain function pointer the field holds.
    auto right = []() { return 110; };
    const QVector<Toggle> toggles = {
        {"USTAWPRAWOUZYTKOWNIKA", "UZYTKOWNIK_X_PRAWA", "X_UZYTKOWNIK", "X_PRAWA", &MasterDb::newUser, +right},
        {"USTAWPRAWOGRUPYUZYTKOWNIKOW", "GRUPAUZYTKOWNIKOW_X_PRAWA", "X_GRUPAUZYTKOWNIKOW", "X_PRAWA", &MasterDb::newUserGroup, +right},
        {"USTAWPRAWOGRUPYPRAW", "GRUPAPRAW_X_PRAWA", "X_GRUPAPRAW", "X_PRAWA", &MasterDb::newRightsGroup, +right},
        {"USTAWGRUPEPRAWUZYTKOWNIKA", "UZYTKOWNIK_X_GRUPAPRAW", "X_UZYTKOWNIK", "X_GRUPAPRAW", &MasterDb::newUser, &MasterDb::newRightsGroup},
        {"USTAWGRUPEPRAWGRUPYUZYTKOWNIKOW", "GRUPAUZYTKOWNIKOW_X_GRUPAPRAW", "X_GRUPAUZYTKOWNIKOW", "X_GRUPAPRAW", &MasterDb::newUserGroup, &MasterDb::newRightsGroup},
        {"USTAWUZYTKOWNIKAGRUPYUZYTKOWNIKOW", "UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW", "X_UZYTKOWNIK", "X_GRUPAUZYTKOWNIKOW", &MasterDb::newUser, &MasterDb::newUserGroup},
        {"USTAWGRUPEUZYTKOWNIKA", "UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW", "X_UZYTKOWNIK", "X_GRUPAUZYTKOWNIKOW", &MasterDb::newUser, &MasterDb::newUserGroup},
    };
    for (const Toggle& t : toggles) {
        const int a = t.first();
        const int b = t.second();
        // Function, table and column names cannot be bound as parameters, so they are put into the
        // text; the ids are still bound.
        const QString call = QStringLiteral("SELECT %1(:A, :B)").arg(QLatin1String(t.function));
        const QString links = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :A AND %3 = :B")
                                  .arg(QLatin1String(t.table), QLatin1String(t.firstColumn), QLatin1String(t.secondColumn));
        const QString all = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t.table));
        // Taken after both ends exist, so that rows the server may add when they are created are
        // not mistaken for an effect of the toggle.
        const int before = count(all);
        EXPECT_TRUE(value(call, {a, b}).toBool()) << t.function;
        EXPECT_EQ(count(links, {a, b}), 1) << t.function;
        EXPECT_FALSE(value(call, {a, b}).toBool()) << t.function;
        EXPECT_EQ(count(links, {a, b}), 0) << t.function;
        // The total being back at its starting value shows that neither call touched the links of
        // anyone else.
        EXPECT_EQ(count(all), before) << t.function;
    }
}

// A warehouse right switched on gives the plain right too (once); switched
// off it removes only the warehouse row.
struct WarehouseHolder {
    // The warehouse rows of all three holders share one table and differ in holderColumn, while
    // the plain right lives in a separate table for each kind of holder.
    const char* function;
    const char* holderColumn;
    const char* plainTable;
    const char* plainColumn;
    int (*create)();
};

// Two warehouses are needed to see both rules. Switching on the second must not add a second plain
// right, and switching off the first must leave the second one's row as well as the plain right.
TEST_F(MasterDb, WarehouseRightAddsThePlainRightAndKeepsItWhenOff)
{
    const QVector<WarehouseHolder> holders = {
        {"MAGAZYN_PRAWO_UZYTKOWNIK", "X_UZYTKOWNIK", "UZYTKOWNIK_X_PRAWA", "X_UZYTKOWNIK", &MasterDb::newUser},
        {"MAGAZYN_PRAWO_GRUPAUZYTKOWNIKOW", "X_GRUPAUZYTKOWNIKOW", "GRUPAUZYTKOWNIKOW_X_PRAWA", "X_GRUPAUZYTKOWNIKOW", &MasterDb::newUserGroup},
        {"MAGAZYN_PRAWO_GRUPAPRAW", "X_GRUPAPRAW", "GRUPAPRAW_X_PRAWA", "X_GRUPAPRAW", &MasterDb::newRightsGroup},
    };
    for (const WarehouseHolder& h : holders) {
        const int holder = h.create();
        const int m1 = newWarehouse();
        const int m2 = newWarehouse();
        // The call takes the warehouse first and the holder last, while the queries below name the
        // holder first. Values are bound in order of first appearance, hence {m1, holder} here and
        // {holder, m1} there; both are integers, so a swap would not raise an error.
        const QString call = QStringLiteral("SELECT %1(:M, 401, :H)").arg(QLatin1String(h.function));
        const QString wrows = QStringLiteral("SELECT COUNT(*) FROM MAGAZYN_X_PRAWA WHERE %1 = :H AND X_MAGAZYN = :M AND X_PRAWA = 401")
                                  .arg(QLatin1String(h.holderColumn));
        const QString plain = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :H AND X_PRAWA = 401")
                                  .arg(QLatin1String(h.plainTable), QLatin1String(h.plainColumn));
        EXPECT_TRUE(value(call, {m1, holder}).toBool()) << h.function;
        EXPECT_TRUE(value(call, {m2, holder}).toBool()) << h.function;
        EXPECT_EQ(count(wrows, {holder, m1}), 1) << h.function;
        EXPECT_EQ(count(wrows, {holder, m2}), 1) << h.function;
        EXPECT_EQ(count(plain, {holder}), 1) << h.function << ": the plain right once";
        // The second call for m1 removes its row and returns false. m2 still holds the right at
        // this point.
        EXPECT_FALSE(value(call, {m1, holder}).toBool()) << h.function;
        EXPECT_EQ(count(wrows, {holder, m1}), 0) << h.function;
        EXPECT_EQ(count(wrows, {holder, m2}), 1) << h.function;
        EXPECT_EQ(count(plain, {holder}), 1) << h.function << ": the plain right stays";
    }
}

TEST_F(MasterDb, WarehouseLimitsNarrowGetMagazyn)
{
    const int user = newUser();
    const int m1 = newWarehouse();
    const int m2 = newWarehouse();
    // Restricted to the two new warehouses, because other tests of the suite leave theirs in the
    // same table.
    const QString mine = QStringLiteral("SELECT COUNT(*) FROM GET_MAGAZYN(:U, 410) WHERE ID IN (:A, :B)");
    // Without limits, and for the administrator, every warehouse.
    EXPECT_EQ(count(mine, {user, m1, m2}), 2);
    EXPECT_EQ(count(mine, {-1, m1, m2}), 2);
    // This flag turns the limits on for the user. With no grant yet the answer drops from both
    // warehouses to none, not back to all.
    exec(QStringLiteral("UPDATE UZYTKOWNIK SET B_MAGAZYN_PRAWA = true WHERE ID = :U"), {user});
    EXPECT_EQ(count(mine, {user, m1, m2}), 0);
    // A grant through a user group counts.
    const int g = newUserGroup();
    // The user joins the group first and the group then gets the right for m2 only, so m2 becomes
    // visible and m1 stays hidden.
    exec(QStringLiteral("SELECT USTAWUZYTKOWNIKAGRUPYUZYTKOWNIKOW(:U, :G)"), {user, g});
    exec(QStringLiteral("SELECT MAGAZYN_PRAWO_GRUPAUZYTKOWNIKOW(:M, 410, :G)"), {m2, g});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GET_MAGAZYN(:U, 410) WHERE ID = :M"), {user, m2}), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GET_MAGAZYN(:U, 410) WHERE ID = :M"), {user, m1}), 0);
    // Templates pair every warehouse with the five rights.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM V_MAGAZYNPRAWA WHERE ID = :M"), {m1}), 5);
}

TEST_F(MasterDb, UserNamesAndViews)
{
    const int user = newUser();
    // The stored first name is ' Jan ', so the result proves that the parts are trimmed before
    // they are joined with one space.
    EXPECT_EQ(value(QStringLiteral("SELECT ImieNazwiskoUzytkownika(:U)"), {user}).toString(), QStringLiteral("Jan Nowak"));
    EXPECT_EQ(value(QStringLiteral("SELECT IMIENAZWISKO FROM V_UZYTKOWNIK WHERE ID = :U"), {user}).toString(), QStringLiteral("Jan Nowak"));
    // The view never carries stored passwords.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_name = 'v_uzytkownik' "
                                   "AND column_name LIKE 'haslo%'")), 0);
    // Every user has mail settings, the built-in administrator too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SMTP WHERE X_UZYTKOWNIK IN (-1, :U)"), {user}), 2);
}

// Setting a second default must clear the first one. The test only ever sets the flag, so the
// clearing has to come from the server.
TEST_F(MasterDb, OneDefaultProfilePerUser)
{
    const int user = newUser();
    // The profiles are inserted after the user and no link is written here, so the links counted
    // next were made by the server.
    const int p1 = insertId(QStringLiteral("INSERT INTO PROFIL (NAZWA, SYMBOL) VALUES ('Pierwszy profil sklepu', 'P1')"));
    const int p2 = insertId(QStringLiteral("INSERT INTO PROFIL (NAZWA) VALUES ('Drugi')"));
    // Both profiles reach the user, neither as default.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROFIL_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U AND X_PROFIL IN (:A, :B) AND NOT B_DOMYSLNY"),
                    {user, p1, p2}), 2);
    const QString set = QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = TRUE WHERE X_PROFIL = :P AND X_UZYTKOWNIK = :U");
    const QString defaults = QStringLiteral("SELECT X_PROFIL FROM PROFIL_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U AND B_DOMYSLNY");
    // p1 becomes the default and then p2. One default must remain, and it must be the later one.
    exec(set, {p1, user});
    exec(set, {p2, user});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROFIL_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U AND B_DOMYSLNY"), {user}), 1);
    EXPECT_EQ(value(defaults, {user}).toInt(), p2);
    // The profile of a document, and its whole name.
    exec(QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL) VALUES (3, 777001, :P)"), {p1});
    // No document is created for id 777001; the lookup needs only the type, the id and the link
    // row.
    EXPECT_EQ(value(QStringLiteral("SELECT GET_PROFIL_SYMBOL(3, 777001)")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(value(QStringLiteral("SELECT GET_PROFIL_NAZWA(3, 777001)")).toString(), QStringLiteral("Pierwszy profil sklepu"));
}

// --- prices ---------------------------------------------------------------

struct PriceCase {
    int choice;       // FIRMA.D_CENA
    bool promotion;   // TOWAR.B_CENA_PROMOCYJNA
    bool inPriceList; // the item has a row in the customer's price list
    // Compared as text, so the number of decimals matters as well: 10 must come back as 10.00.
    const char* net;
    const char* gross;
};

TEST_F(MasterDb, PriceProposalFollowsTheCustomersPriceChoice)
{
    const QVector<PriceCase> cases = {
        {0, false, false, "10.00", "12.30"},
        {1, false, false, "11.00", "13.53"},
        {2, false, false, "12.00", "14.76"},
        {9, false, false, "10.00", "12.30"},   // any other choice: price A
        {0, true, false, "8.00", "9.84"},
        {1, true, false, "8.00", "9.84"},
        {2, true, false, "8.00", "9.84"},
        {3, false, true, "7.50", "9.23"},
        {3, true, true, "7.50", "9.23"},       // the price list beats the promotion
        {3, true, false, "0.00", "0.00"},      // missing from the list
    };
    // One list serves all the cases. Items are new in every case, so a price entered for one case
    // cannot reach another.
    const int list = insertId(QStringLiteral("INSERT INTO CENNIK (NAZWA) VALUES ('Hurt')"));
    for (const PriceCase& c : cases) {
        // Every price is given a different value, so a wrong pick shows up as a wrong number: 10,
        // 11 and 12 for the three prices, 8 for the promotion and 7.5 for the list.
        const int goods = insertId(QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, X_VAT, X_JEDNOSTKAMIARY, CENA, CENA_1, CENA_2, "
            "CENABRUTTO, CENABRUTTO_1, CENABRUTTO_2, CENA_PROMOCYJNA, CENA_PROMOCYJNA_BRUTTO, B_CENA_PROMOCYJNA) "
            "VALUES ('Towar', 'T', 0, -1, -1, 10, 11, 12, 12.30, 13.53, 14.76, 8, 9.84, :P)"), {c.promotion});
        const int customer = insertId(QStringLiteral("INSERT INTO FIRMA (NAZWA, D_CENA) VALUES ('Klient', :D)"), {c.choice});
        // The customer is linked to the list in every case, also for choices 0 to 2, so that the
        // choice alone decides whether the list is used.
        exec(QStringLiteral("SELECT INSERT_OR_UPDATE_FIRMA_X_CENNIK(:F, :C)"), {customer, list});
        if (c.inPriceList)
            exec(QStringLiteral("INSERT INTO CENNIK_X_TOWAR (X_CENNIK, X_TOWAR, CENANETTO, CENABRUTTO) VALUES (:C, :T, 7.5, 9.23)"),
                 {list, goods});
        const QString where = QStringLiteral(" choice %1 promotion %2").arg(c.choice).arg(c.promotion);
        // Net and gross come from two functions and are read in one query, so both see the same
        // rows. Each name stands twice in the text and takes a single value.
        db::Query q(*conn, QStringLiteral("SELECT CENA_TOWAR_FIRMA(:T, :F) AS N, CENABRUTTO_TOWAR_FIRMA(:T, :F) AS B"));
        q.setParams({goods, customer});
        q.open();
        EXPECT_EQ(q.field(QStringLiteral("N")).asDecimal().toString(), QString::fromLatin1(c.net)) << where.toStdString();
        EXPECT_EQ(q.field(QStringLiteral("B")).asDecimal().toString(), QString::fromLatin1(c.gross)) << where.toStdString();
    }
}

// A customer has one price list. Linking another returns the same value as the first call and
// changes the link in place.
TEST_F(MasterDb, PriceListLinkIsReplacedNotAdded)
{
    const int customer = insertId(QStringLiteral("INSERT INTO FIRMA (NAZWA) VALUES ('K')"));
    const int a = insertId(QStringLiteral("INSERT INTO CENNIK (NAZWA) VALUES ('A')"));
    const int b = insertId(QStringLiteral("INSERT INTO CENNIK (NAZWA) VALUES ('B')"));
    const int first = value(QStringLiteral("SELECT INSERT_OR_UPDATE_FIRMA_X_CENNIK(:F, :C)"), {customer, a}).toInt();
    const int second = value(QStringLiteral("SELECT INSERT_OR_UPDATE_FIRMA_X_CENNIK(:F, :C)"), {customer, b}).toInt();
    EXPECT_EQ(first, second);
    // Equal results alone would also fit a call that did nothing, so the stored list is read as
    // well and must be the second one.
    EXPECT_EQ(value(QStringLiteral("SELECT X_CENNIK FROM FIRMA_X_CENNIK WHERE X_FIRMA = :F"), {customer}).toInt(), b);
}

TEST_F(MasterDb, MarkupPriceRoundsHalvesUp)
{
    // 12.35 * 1.10 = 13.585 -> 13.59; without the flag the given price.
    EXPECT_EQ(value(QStringLiteral("SELECT CENA_TOWARU(99, 12.35, true, 10)::text")).toString(), QStringLiteral("13.59"));
    EXPECT_EQ(value(QStringLiteral("SELECT CENA_TOWARU(99, 12.35, false, 10)::text")).toString(), QStringLiteral("99"));
    // With the flag on, a missing base price gives NULL; the 99 passed first is not used as a
    // substitute.
    EXPECT_TRUE(value(QStringLiteral("SELECT CENA_TOWARU(99, NULL, true, 10)")).isNull());
}

// --- VAT ------------------------------------------------------------------

TEST_F(MasterDb, VatRatesByValidityDate)
{
    // The ids are above 9100 so that the queries can leave out the catalogue's own rates. A NULL
    // start or end leaves that side open, and t-day is valid for exactly one day.
    exec(QStringLiteral("INSERT INTO VAT (ID, NAZWA, VAT, START_DATE, END_DATE) VALUES "
                        "(9101, 't-old', 22, '2000-01-01', '2010-12-31'), "
                        "(9102, 't-new', 23, '2011-01-01', NULL), "
                        "(9103, 't-day', 8, '2011-01-01', '2011-01-01'), "
                        "(9104, 't-open', 5, NULL, NULL)"));
    // The dates are chosen on the edges: the evening of the last day of t-old, midnight and
    // evening of the single day of t-day, and the day after it. Only t-open, with no dates at all,
    // is valid in 1999.
    struct Case {
        const char* date;
        const char* ids;
    } cases[] = {
        {"1999-12-31 10:00", "9104"},
        {"2010-12-31 23:30", "9101,9104"},       // the end day is valid all day
        {"2011-01-01 00:00", "9102,9103,9104"},
        {"2011-01-01 18:00", "9102,9103,9104"},
        {"2011-01-02", "9102,9104"},
    };
    // Aggregated in id order, so the whole set of valid rates is compared at once and an extra
    // rate fails too.
    const QString sql = QStringLiteral("SELECT string_agg(ID::text, ',' ORDER BY ID) FROM GET_VAT(:D, false) WHERE ID > 9100");
    for (const Case& c : cases)
        EXPECT_EQ(value(sql, {QString::fromLatin1(c.date)}).toString(), QString::fromLatin1(c.ids)) << c.date;
    // With true as the second argument the date is ignored: all four rates come back for a day on
    // which only one is valid.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GET_VAT('1999-01-01', true) WHERE ID > 9100")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT GET_VAT_ZW()")), -6);
}

// --- descriptions ---------------------------------------------------------

TEST_F(MasterDb, CustomerDescriptionDomesticAndForeign)
{
    // Both customers have a country and an EU number stored. The domestic text must leave both out
    // and print NIP; the foreign one adds the country line and prints the EU number instead.
    struct Case {
        const char* name;
        bool domestic;
        const char* expected;
    } cases[] = {
        {"domestic", true, "ABC Sp. z o.o.\r\nul. Długa 5\r\n00-950 Warszawa\r\nNIP 123-456-78-90"},
        {"foreign", false, "ABC Sp. z o.o.\r\nul. Długa 5\r\n00-950 Warszawa\r\nNiemcy\r\nNIP DE123456789"},
    };
    for (const Case& c : cases) {
        // The foreign customer gets a null QString as NIP, so the number in its text can only come
        // from NUMERVAT.
        const int customer = insertId(QStringLiteral(
            "INSERT INTO FIRMA (NAZWA, FIRMA_ADRES, KOD, MIASTO, KRAJ, NIP, NUMERVAT, B_POLSKA) "
            "VALUES ('ABC Sp. z o.o.', 'ul. Długa 5', '00-950', 'Warszawa', 'Niemcy', :N, 'DE123456789', :P)"),
            {c.domestic ? QStringLiteral("123-456-78-90") : QString(), c.domestic});
        // The first two functions are each written for one kind of customer. DaneOdbiorcyPlatnika
        // gets only the id, so it has to find the kind itself and return the same text.
        const QString fn = c.domestic ? QStringLiteral("DaneKontrahenta") : QStringLiteral("DaneKontrahentaUnijnego");
        EXPECT_EQ(value(QStringLiteral("SELECT %1(:F)").arg(fn), {customer}).toString(), QString::fromUtf8(c.expected)) << c.name;
        EXPECT_EQ(value(QStringLiteral("SELECT DaneOdbiorcyPlatnika(:F)"), {customer}).toString(), QString::fromUtf8(c.expected)) << c.name;
    }
    // The id is padded with zeros on the left to twelve characters.
    EXPECT_EQ(value(QStringLiteral("SELECT GET_FIRMA_ID(57)")).toString(), QStringLiteral("000000000057"));
    const int goods = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL) VALUES ('Śruba', 'M8')"));
    EXPECT_EQ(value(QStringLiteral("SELECT OpisTowar(:T)"), {goods}).toString(), QStringLiteral("Śruba [M8]"));
}

TEST_F(MasterDb, CompanyDescriptionByForm)
{
    // The account is active at first; the last part of the test switches it off.
    const int account = insertId(QStringLiteral(
        "INSERT INTO KONTOBANKOWE (BANK, NRKONTA, SWIFT, B_AKTYWNE) VALUES ('Bank Polski', '12 3456', 'BPKOPLPW', 1)"));
    // The table is updated without a condition, and the values stay in the database after the
    // test.
    exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Firma', ADRES = 'ul. Krótka 1, 00-001 Warszawa', NIP = '111-222-33-44', "
                        "NIPE = 'PL1112223344', KRAJ = 'Polska', TELEFON = '22 100', FAX = '22 101'"));
    exec(QStringLiteral("UPDATE MIRT SET X_KONTOBANKOWE = :K"), {account});
    // The name and address lines that open all three company texts; only what follows them
    // differs.
    const QString head = QStringLiteral("Firma\r\nul. Krótka 1, 00-001 Warszawa\r\n");
    // The domestic form prints NIP, the export form the country, the EU number and SWIFT, and the
    // warehouse form ends before the bank line. The last call returns the bank line alone.
    struct Case {
        const char* call;
        QString expected;
    } cases[] = {
        {"DanePodmiotu()", head + QStringLiteral("NIP 111-222-33-44\r\nTEL. 22 100 FAX 22 101\r\nBank Polski NR KONTA: 12 3456")},
        {"DanePodmiotuEksport()", head + QStringLiteral("Polska\r\nNIP PL1112223344\r\nTEL. 22 100 FAX 22 101\r\n"
                                                        "Bank Polski NR KONTA: 12 3456 SWIFT: BPKOPLPW")},
        {"DanePodmiotuDokMagazyn()", head + QStringLiteral("NIP 111-222-33-44\r\nTEL. 22 100 FAX 22 101")},
        {"AktywneKontoBankoweMirt()", QStringLiteral("Bank Polski NR KONTA: 12 3456")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(QStringLiteral("SELECT %1").arg(QLatin1String(c.call))).toString(), c.expected) << c.call;
    // An inactive account is not printed by the account functions.
    exec(QStringLiteral("UPDATE KONTOBANKOWE SET B_AKTYWNE = 0 WHERE ID = :K"), {account});
    // A NULL read through toString() is an empty QString too, so this holds whether the function
    // returns NULL or an empty text.
    EXPECT_EQ(value(QStringLiteral("SELECT AktywneKontoBankowe(:K)"), {account}).toString(), QString());
    // The setting is shared by the suite, so it is cleared to stop later texts from depending on
    // this account.
    exec(QStringLiteral("UPDATE MIRT SET X_KONTOBANKOWE = NULL"));
}

// The unique key prevents the duplicates that the cleanup is meant for, so the test first proves
// the key and then removes it inside a transaction to build them.
TEST_F(MasterDb, SpecialPriceCleanupKeepsTheNewest)
{
    const int customer = insertId(QStringLiteral("INSERT INTO FIRMA (NAZWA) VALUES ('Ceny')"));
    const int goods = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA) VALUES ('C')"));
    // The unique key keeps a second row of one customer and goods item out.
    exec(QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) VALUES (:F, :T, 4.00)"), {customer, goods});
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) VALUES (:F, :T, 5.00)"),
                      {customer, goods}),
                 db::DbError);
    // Rows from before the key, seen without it on a transaction that ends
    // rolled back.
    auto c = test::openCompany();
    // From the DROP INDEX to the ROLLBACK the table stays locked for other connections. Nothing in
    // between may touch it through the shared connection, or the test would wait for itself.
    test::exec(*c, QStringLiteral("BEGIN"));
    test::exec(*c, QStringLiteral("DROP INDEX FIRMA_X_CENA_FIRMA_TOWAR_UNIQ"));
    // Inserted in rising order, so 7.00 is the newest row beside 4.00, 5.00 and 6.00.
    for (const char* price : {"5.00", "6.00", "7.00"})
        test::exec(*c, QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA) VALUES (:F, :T, :C)"),
                   {customer, goods, QString::fromLatin1(price)});
    EXPECT_TRUE(test::value(*c, QStringLiteral("SELECT WYCZYSC_CENNIKI()")).toBool());
    // The prices are joined into one text, so a second surviving row would show up as an extra
    // value after a comma.
    EXPECT_EQ(test::value(*c, QStringLiteral("SELECT string_agg(CENASPECJALNA::text, ',') FROM FIRMA_X_CENA WHERE X_FIRMA = :F"),
                          {customer}).toString(),
              QStringLiteral("7.00"));
    // Brings back the index and the deleted row, leaving the shared database as it was before
    // BEGIN.
    test::exec(*c, QStringLiteral("ROLLBACK"));
}

// --- translations ---------------------------------------------------------

TEST_F(MasterDb, TranslationFallsBackToTheDefaultLanguage)
{
    // Creating a language also gives it empty caption rows. The next two statements turn them into
    // the three states under test: 3001 is filled in, 3002 stays empty and 3004 has no row.
    const int lang = insertId(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('angielski-t')"));
    exec(QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = 'Seller:' WHERE X_JEZYK = :L AND X_POLE = 3001"), {lang});
    exec(QStringLiteral("DELETE FROM POLE_JEZYK WHERE X_JEZYK = :L AND X_POLE = 3004"), {lang});
    struct Case {
        const char* name;
        // The new language's id is known only at run time, so 0 stands for it and the loop puts
        // the real id in.
        int language; // 0: the new language
        int caption;
        // An empty and a missing translation both give the default language's caption. Only a
        // caption that does not exist at all gives an empty text.
        const char* expected;
    } cases[] = {
        {"translated", 0, 3001, "Seller:"},
        {"translated as empty", 0, 3002, "Nabywca:"},
        {"no translation row", 0, 3004, "ORYGINAŁ"},
        {"default language", -1, 3001, "Sprzedawca:"},
        {"unknown caption", 0, 999999, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(value(QStringLiteral("SELECT PobierzTlumaczenie(:L, :P)"), {c.language ? c.language : lang, c.caption}).toString(),
                  QString::fromUtf8(c.expected)) << c.name;
    // The bank caption inside a seller text follows the language.
    exec(QStringLiteral("UPDATE POLE_JEZYK SET TLUMACZENIE = 'Bank address:' WHERE X_JEZYK = :L AND X_POLE = -11"), {lang});
    // The caption is replaced in the middle of the text and the rest, including the line break, is
    // kept. For the default language the text comes back unchanged.
    EXPECT_EQ(value(QStringLiteral("SELECT POBIERZTLUMACZENIE_SPRZEDAWCA_OPIS('X\r\nAdres banku: Y', :L)"), {lang}).toString(),
              QStringLiteral("X\r\nBank address: Y"));
    EXPECT_EQ(value(QStringLiteral("SELECT POBIERZTLUMACZENIE_SPRZEDAWCA_OPIS('Adres banku: Y', -1)")).toString(),
              QStringLiteral("Adres banku: Y"));
}

TEST_F(MasterDb, CaptionRowsAreCreatedOncePerDocumentKind)
{
    // The language is made with one plain insert; the caption rows counted next come from the
    // server.
    const int lang = insertId(QStringLiteral("INSERT INTO JEZYK (NAZWA) VALUES ('niemiecki-t')"));
    // The new language got an empty row for every caption of every kind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POLE_JEZYK WHERE X_JEZYK = :L AND TLUMACZENIE = ''"), {lang}),
              count(QStringLiteral("SELECT COUNT(*) FROM POLE")));
    // The caption's kind is stored in POLE, so the language rows have to be joined to it to count
    // one kind.
    const QString kind3 = QStringLiteral("SELECT COUNT(*) FROM POLE_JEZYK J JOIN POLE P ON P.ID = J.X_POLE "
                                         "WHERE J.X_JEZYK = :L AND P.TYPDOKUMENTU = 3");
    EXPECT_EQ(count(kind3, {lang}), 79);
    // Removing all the rows gives the function an empty start, so what is counted in the loop was
    // made by it alone.
    exec(QStringLiteral("DELETE FROM POLE_JEZYK WHERE X_JEZYK = :L"), {lang});
    // The first run creates the 79 rows and the second must add none. The count over all kinds is
    // also 79, which shows that the other kinds were not filled in.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(count(QStringLiteral("SELECT UtworzPolaDlaTypuDokumentu(:L, 3)"), {lang}), 0);
        EXPECT_EQ(count(kind3, {lang}), 79) << "run " << run;
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POLE_JEZYK WHERE X_JEZYK = :L"), {lang}), 79) << "run " << run;
    }
    // A caption added later reaches the language at once.
    const int caption = insertId(QStringLiteral("INSERT INTO POLE (ID, TYPDOKUMENTU, POLSKA) VALUES (nextval('POLE_ID_SEQ') + 900000, 3, 'Nowy')"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM POLE_JEZYK WHERE X_JEZYK = :L AND X_POLE = :P"), {lang, caption}), 1);
}

TEST_F(MasterDb, PrintParameters)
{
    // The four values probe the conversions. Only 'true' is a true flag here and 'Tak' is not, '
    // 42 ' is read as a number despite its spaces, and '4x' is not a number at all.
    exec(QStringLiteral("INSERT INTO PARAMETRY_WYDRUKU (TYPDOKUMENTU, D_PARAMETR, WARTOSC) VALUES "
                        "(77, 1, 'true'), (77, 2, 'Tak'), (77, 3, ' 42 '), (77, 4, '4x')"));
    EXPECT_TRUE(value(QStringLiteral("SELECT PrintParamBooleanValue(77, 1)")).toBool());
    EXPECT_FALSE(value(QStringLiteral("SELECT PrintParamBooleanValue(77, 2)")).toBool());
    // Parameter 9 has no row: the flag function answers false, whereas the text function below
    // answers NULL.
    EXPECT_FALSE(value(QStringLiteral("SELECT PrintParamBooleanValue(77, 9)")).toBool());
    EXPECT_EQ(value(QStringLiteral("SELECT PrintParamIntegerValue(77, 3)")).toInt(), 42);
    EXPECT_TRUE(value(QStringLiteral("SELECT PrintParamIntegerValue(77, 4)")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT PrintParamStringValue(77, 2)")).toString(), QStringLiteral("Tak"));
    EXPECT_TRUE(value(QStringLiteral("SELECT PrintParamStringValue(77, 9)")).isNull());
}

// --- sessions -------------------------------------------------------------

TEST_F(MasterDb, SessionProbes)
{
    // The session id is the process id of the server backend that serves this connection, so the
    // client library's own value can be compared with it.
    EXPECT_EQ(count(QStringLiteral("SELECT KEL_SESSION_ID()")), conn->backendPid());
    EXPECT_TRUE(value(QStringLiteral("SELECT KEL_SESSION_ID_EXISTS(KEL_SESSION_ID())")).toBool());
    // No backend has process id 0, so this is a session that cannot exist.
    EXPECT_FALSE(value(QStringLiteral("SELECT KEL_SESSION_ID_EXISTS(0)")).toBool());
    // Integer division by 10000 drops the minor part of the version number. The dot added in the
    // next check keeps a shorter major number from matching as the beginning of a longer one.
    EXPECT_EQ(count(QStringLiteral("SELECT KEL_MAJOR_SERVER_VERSION()")), conn->serverVersionNum() / 10000);
    EXPECT_TRUE(value(QStringLiteral("SELECT KEL_SERVER_VERSION()")).toString().startsWith(
        QString::number(conn->serverVersionNum() / 10000) + u'.'));
}

// --- guards ---------------------------------------------------------------

// Deleting a predefined row or a rate in use fails with the server's
// message and leaves the row in place.
TEST_F(MasterDb, DeleteGuardsRefuseAndChangeNothing)
{
    // Two rates alike except that an item uses one of them, so the refusal can only come from the
    // use.
    const int usedRate = insertId(QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('used-t', 23)"));
    insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA, X_VAT) VALUES ('z VAT', :V)"), {usedRate});
    const int freeRate = insertId(QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES ('free-t', 23)"));
    struct Case {
        const char* table;
        int id;
        // A fragment of the server's Polish message; it shows which rule refused the delete, not
        // just that something failed.
        const char* message;
    } cases[] = {
        {"VAT", -1, "predefiniowanej"},
        {"VAT", usedRate, "jest używana"},
        {"WALUTA", -1, "predefiniowanej"},
        {"FORMAPLATNOSCI", -1000, "predefiniowanej"},
        {"JEZYK", -1, "domyślny"},
    };
    for (const Case& c : cases) {
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :I").arg(QLatin1String(c.table));
        // Deleting a row that is not there would raise no error, so its presence is checked first
        // and the test stops if it is missing.
        ASSERT_EQ(count(rows, {c.id}), 1) << c.table << c.id;
        // Caught by hand instead of with EXPECT_THROW because the message and the SQLSTATE are
        // checked too.
        try {
            exec(QStringLiteral("DELETE FROM %1 WHERE ID = :I").arg(QLatin1String(c.table)), {c.id});
            ADD_FAILURE() << c.table << " " << c.id << " was deleted";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
            // 23001 is PostgreSQL's restrict_violation. An ordinary foreign key error has a
            // different code, so this tells the guard from the key.
            EXPECT_EQ(e.sqlState(), QStringLiteral("23001"));
        }
        // The row must still be there after the refusal, so a guard that complained but let the
        // delete through would fail here.
        EXPECT_EQ(count(rows, {c.id}), 1) << c.table << c.id;
    }
    EXPECT_GT(count(QStringLiteral("SELECT IleVATWykorzystano(:V)"), {usedRate}), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT IleVATWykorzystano(:V)"), {freeRate}), 0);
    // The counterpart of the refusals: an unused rate that is not predefined can be deleted, so
    // the guard does not block everything.
    exec(QStringLiteral("DELETE FROM VAT WHERE ID = :V"), {freeRate});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM VAT WHERE ID = :V"), {freeRate}), 0);
}

// The first half follows an item through goods groups and its main group, the second follows a
// salesman's goods from assignment to removal. The same item is used in both.
TEST_F(MasterDb, GroupsAndSalesmen)
{
    const int goods = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA) VALUES ('G')"));
    const int g1 = insertId(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Pierwsza')"));
    const int g2 = insertId(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Druga')"));
    // An item without a group reports -1, not NULL or 0.
    EXPECT_EQ(count(QStringLiteral("SELECT KEL_GET_GRUPATOWARU_ID(:T)"), {goods}), -1);
    EXPECT_TRUE(value(QStringLiteral("SELECT USTAWGRUPETOWARU(:T, :G)"), {goods, g1}).toBool());
    EXPECT_TRUE(value(QStringLiteral("SELECT USTAWGRUPETOWARU(:T, :G)"), {goods, g2}).toBool());
    EXPECT_EQ(count(QStringLiteral("SELECT KEL_GET_GRUPATOWARU_ID(:T)"), {goods}), g1);  // the first group is main
    // Moves the main mark to the second group. The check further down for exactly one marked row
    // shows that the first group lost it.
    exec(QStringLiteral("SELECT USTAWGRUPEGLOWNATOWARU(:T, :G)"), {goods, g2});
    EXPECT_EQ(value(QStringLiteral("SELECT KEL_GET_GRUPATOWARU_NAZWA(:T)"), {goods}).toString(), QStringLiteral("Druga"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_TOWAR = :T AND B_GLOWNA"), {goods}), 1);
    // Neither 0 nor -1 is a group the item was put in, yet both are answered as if they contained
    // it.
    for (int group : {0, -1})
        EXPECT_TRUE(value(QStringLiteral("SELECT KEL_CZYTOWARWGRUPIE(:T, :G)"), {goods, group}).toBool());

    const int customer = insertId(QStringLiteral("INSERT INTO FIRMA (NAZWA) VALUES ('F')"));
    const int user = newUser();
    // Set explicitly because the setting belongs to the whole database and these checks rely on
    // assignments, not on who issues documents.
    exec(QStringLiteral("UPDATE MIRT SET WGWYSTAWIAJACYCH = false"));
    // Asked before the assignment, so the later true is known to come from it.
    EXPECT_FALSE(value(QStringLiteral("SELECT KEL_CZYPROWADZITOWAR(:F, :U, :T)"), {customer, user, goods}).toBool());
    // Works as a toggle: this call assigns the salesman and returns true, and the same call near
    // the end removes him and returns false.
    EXPECT_TRUE(value(QStringLiteral("SELECT USTAWPROWADZACEGO(:F, :U)"), {customer, user}).toBool());
    EXPECT_TRUE(value(QStringLiteral("SELECT CzyPrzypisanyPracownik(:F, :U)"), {customer, user}).toBool());
    EXPECT_TRUE(value(QStringLiteral("SELECT KEL_CZYPROWADZITOWAR(:F, :U, :T)"), {customer, user, goods}).toBool());
    // An item created later joins the salesman's goods list.
    const int later = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA) VALUES ('Later')"));
    EXPECT_TRUE(value(QStringLiteral("SELECT KEL_CZYPROWADZITOWAR(:F, :U, :T)"), {customer, user, later}).toBool());
    // The last argument false takes this one item away from the salesman; the assignment to the
    // customer itself stays, as the next check by name shows.
    exec(QStringLiteral("SELECT USTAWPROWADZACEGOTOWAR(:F, :U, :T, false)"), {customer, user, goods});
    EXPECT_FALSE(value(QStringLiteral("SELECT KEL_CZYPROWADZITOWAR(:F, :U, :T)"), {customer, user, goods}).toBool());
    EXPECT_EQ(value(QStringLiteral("SELECT GET_FIRMA_PROWADZI(:F)"), {customer}).toString(), QStringLiteral("Jan Nowak"));
    EXPECT_FALSE(value(QStringLiteral("SELECT USTAWPROWADZACEGO(:F, :U)"), {customer, user}).toBool());
    // Removing the salesman must also remove his goods rows for this customer, including the one
    // for the item created later.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_FIRMA_X_TOWAR WHERE X_FIRMA = :F AND X_UZYTKOWNIK = :U"),
                    {customer, user}), 0);
}

// --- catalogue ------------------------------------------------------------

TEST_F(MasterDb, EveryTriggerOfTheseTablesExists)
{
    // Table and trigger name in pairs. The name is more than a label: the query reads the expected
    // timing and event out of it, so a trigger must keep the BEFORE or AFTER and the closing
    // INSERT, UPDATE or DELETE.
    const char* triggers[][2] = {
        {"FIRMA", "FIRMA_BEFORE_DELETE"},
        {"FIRMA_X_UZYTKOWNIK", "FIRMA_X_UZYTKOWNIK_BEFORE_DELETE"},
        {"FORMAPLATNOSCI", "FORMAPLATNOSCI_BEFORE_DELETE"},
        {"JEZYK", "JEZYK_BEFORE_DELETE"},
        {"JEZYK", "JEZYK_AFTER_INSERT"},
        {"POLE", "POLE_AFTER_INSERT"},
        {"PROFIL", "PROFIL_AFTER_INSERT"},
        {"PROFIL", "PROFIL_AFTER_UPDATE"},
        {"PROFIL_X_UZYTKOWNIK", "PROFIL_X_UZYTKOWNIK_AFTER_INSERT"},
        {"PROFIL_X_UZYTKOWNIK", "PROFIL_X_UZYTKOWNIK_AFTER_UPDATE"},
        {"TOWAR", "TOWAR_BEFORE_INSERT"},
        {"TOWAR", "TOWAR_BEFORE_UPDATE"},
        {"TOWAR", "TOWAR_BEFORE_DELETE"},
        {"TOWAR", "TOWAR_AFTER_INSERT"},
        {"TOWAR", "TOWAR_AFTER_DELETE"},
        {"UZYTKOWNIK", "UZYTKOWNIK_AFTER_INSERT"},
        {"VAT", "VAT_BEFORE_DELETE"},
        {"WALUTA", "WALUTA_BEFORE_DELETE"},
    };
    // The trigger's timing and event are those its name gives, it fires per
    // row, is enabled, and calls the function of its own name.
    const QString sql = QStringLiteral(
        "SELECT COUNT(*) FROM pg_trigger T "
        "JOIN pg_class C ON C.oid = T.tgrelid "
        "JOIN pg_proc P ON P.oid = T.tgfoid "
        "WHERE C.relnamespace = current_schema()::regnamespace "
        "AND C.relname = lower(:TAB) AND T.tgname = lower(:TRG) AND P.proname = lower(:TRG) "
        "AND NOT T.tgisinternal AND T.tgenabled = 'O' AND (T.tgtype & 1) = 1 "
        "AND ((T.tgtype & 2) = 2) = (:TRG LIKE '%\\_BEFORE\\_%') "
        "AND (T.tgtype & CASE WHEN :TRG LIKE '%\\_INSERT' THEN 4 WHEN :TRG LIKE '%\\_DELETE' THEN 8 ELSE 16 END) <> 0");
    // In tgtype bit 1 means per row, 2 before, 4 insert, 8 delete and 16 update, so
    // FIRMA_BEFORE_DELETE needs 1 + 2 + 8 = 11. The underscores in the LIKE patterns are escaped
    // because a bare one matches any character. Names are lowered because PostgreSQL stores
    // unquoted names in lower case. A count of 0 means that the trigger is missing, disabled or
    // has different properties.
    for (const auto& t : triggers)
        EXPECT_EQ(count(sql, {QString::fromLatin1(t[0]), QString::fromLatin1(t[1])}), 1) << t[1];
}

} // namespace
} // namespace kel
