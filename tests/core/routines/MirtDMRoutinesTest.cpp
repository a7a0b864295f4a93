/*
 * Runs the document, dictionary, payment and company data routines against a PostgreSQL database
 * and reads the outcome back with plain SQL. The suite opens one data module for its tests and
 * replaces three database functions, so that the arguments of a call decide whether it succeeds or
 * fails. A recording opener takes the place of the document windows: a created document is first
 * read on the transaction handed to the opener, then looked for on the main connection to see what
 * was committed. Rows written on the main connection are not removed between tests, so tests work
 * with fresh ids or compare counts taken before and after.
 */
#include "RoutinesTestSupport.h"

#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "core/vornConversion.h"
#include "platform/db/Query.h"
#include "tests/support/MasterData.h"


using kel::Decimal;
using kel::ui::DialogKind;
using namespace routines_test;

namespace {

// Holds the connection in a static member shared by the whole suite, while the opener is new for
// each test. Only the dialogs, the opener and the current user are reset between tests; a test
// that adds a trigger or a constraint has to drop it itself.
class DataModuleRoutines : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Each function is dropped before it is created
    // because PostgreSQL cannot change the return type of an existing function through CREATE OR
    // REPLACE. T_KOMPENSATA is kept when it already exists, so its rows can outlive a run and the
    // test that reads it empties it first.
    static void SetUpTestSuite()
    {
        dm = connectDataModule();
        // Stand-ins for the database functions the routines call; their
        // real bodies belong to the database logic.
        // Stand-ins for the database functions whose outcome a test must
        // choose (failure codes, recorded arguments); they replace the real
        // ones in this binary's own database only.
        dm->MirtConnection->exec(QStringLiteral(R"SQL(
CREATE TABLE IF NOT EXISTS T_KOMPENSATA (NAL integer, ZOB integer, KWOTA numeric(16,2), TRANSAKCJA integer);
DROP FUNCTION IF EXISTS KOMPENSUJ_DOKUMENTY(integer, integer, numeric, integer);
CREATE FUNCTION KOMPENSUJ_DOKUMENTY(n integer, z integer, k numeric, t integer) RETURNS numeric
  LANGUAGE sql AS $$ INSERT INTO T_KOMPENSATA VALUES (n, z, k, t) RETURNING k $$;
-- A >= 100 fails with the code A - 100 after it has written the invoice.
DROP FUNCTION IF EXISTS FS_FROM_FS(integer, integer, integer, integer);
CREATE FUNCTION FS_FROM_FS(src integer, usr integer, a integer, b integer)
  RETURNS TABLE (new_id integer, code integer) LANGUAGE plpgsql AS $$
DECLARE i integer;
BEGIN
  INSERT INTO FS (UWAGI, X_UZYTKOWNIK) VALUES ('z ' || src, usr) RETURNING ID INTO i;
  IF a >= 100 THEN RETURN QUERY SELECT 0, a - 100; ELSE RETURN QUERY SELECT i, 0; END IF;
END $$;
DROP FUNCTION IF EXISTS FZ_FROM_PZ(integer, integer);
CREATE FUNCTION FZ_FROM_PZ(pz integer, usr integer)
  RETURNS TABLE (new_id integer, code integer) LANGUAGE plpgsql AS $$
DECLARE i integer;
BEGIN
  INSERT INTO FZ (UWAGI, X_UZYTKOWNIK) VALUES ('z PZ ' || pz, usr) RETURNING ID INTO i;
  IF pz < 0 THEN RETURN QUERY SELECT 0, -pz; ELSE RETURN QUERY SELECT i, 0; END IF;
END $$;
)SQL"));
    }
    static void TearDownTestSuite()
    {
        delete dm;
        // The static pointer outlives the suite, so it is cleared to keep it from pointing at the
        // deleted module.
        dm = nullptr;
    }
    // The dialog recorder, the document opener and CurrentUserId are global, so each test has to
    // start them from a known state. The opener that was set before is remembered for TearDown.
    void SetUp() override
    {
        kel::test::recorder().clear();
        previousOpener = SetDocumentOpener(&opener);
        CurrentUserId = 0;
    }
    // The opener is a member of the fixture and dies with it, so the global pointer must be set
    // back to the previous opener here. The recorded requests are closed first, while the opener
    // is still in place.
    void TearDown() override
    {
        opener.closeAll();
        SetDocumentOpener(previousOpener);
    }
    // Works on the main connection, not on the transaction of an opened document, so it cannot see
    // a new invoice before that window commits.
    void exec(const QString& sql) { dm->MirtConnection->exec(sql); }
    // Appends RETURNING ID to the statement, so pass one INSERT without a closing semicolon and
    // without a RETURNING of its own.
    int insertId(const QString& sql) { return intValue(*dm, sql + QStringLiteral(" RETURNING ID")); }
    // Creates a customer row and returns its id. The name is read as UTF-8 because the tests use
    // Polish letters, as in "Dłużnik".
    int firma(const char* name) { return kel::test::MasterData(*dm->MirtConnection).customer({.name = QString::fromUtf8(name)}); }

    static TDM* dm;
    RecordingOpener opener;
    TDocumentOpener* previousOpener = nullptr;
};
TDM* DataModuleRoutines::dm = nullptr;

} // namespace

// ---- Readers ----

TEST_F(DataModuleRoutines, CompanyHeaderWithAndWithoutBankAccount)
{
    // The old row is deleted so that there is one company to read. Name and address carry line
    // breaks at their ends, which must not reach the header, while the break inside the address
    // must stay.
    exec(QStringLiteral("DELETE FROM PODMIOT; INSERT INTO PODMIOT (NAZWA, ADRES, NIP, TELEFON, FAX) VALUES "
                        "(E'\\r\\nFirma Sp. z o.o.\\r\\n', E'ul. Długa 1\\r\\n00-001 Warszawa\\n', '521-30-12', "
                        "'22 111', '')"));
    const int account = insertId(QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA) VALUES ('Bank X', '12 3456')"));
    exec(QStringLiteral("UPDATE MIRT SET X_KONTOBANKOWE = %1").arg(account));
    // Parameters of type 0 become the closing lines of the header: 1 and 3 appear in that order,
    // and the blank parameter 2 leaves no empty line between them. The row of type 1 serves the
    // boolean reader further down.
    exec(QStringLiteral("DELETE FROM PARAMETRY_WYDRUKU WHERE TYPDOKUMENTU IN (0, 1); INSERT INTO PARAMETRY_WYDRUKU "
                        "(TYPDOKUMENTU, D_PARAMETR, WARTOSC) VALUES (0, 1, 'KRS 0000123'), (0, 2, ''), "
                        "(0, 3, 'BDO 42'), (1, 2, ' true ')"));
    QString text;
    GetCompanyHeaderText(*dm, *dm->MirtConnection, text);
    EXPECT_EQ(text, QStringLiteral("Firma Sp. z o.o.\r\nul. Długa 1\r\n00-001 Warszawa\r\nNIP 521-30-12\r\n"
                                   "tel. 22 111\r\nBank X nr konta: 12 3456\r\nKRS 0000123\r\nBDO 42"));
    // Without an account in the settings the header keeps everything but
    // the bank line.
    exec(QStringLiteral("UPDATE MIRT SET X_KONTOBANKOWE = NULL"));
    // The same variable is passed again, and the expected text shows that the routine replaces its
    // content instead of appending to it.
    GetCompanyHeaderText(*dm, *dm->MirtConnection, text);
    EXPECT_EQ(text, QStringLiteral("Firma Sp. z o.o.\r\nul. Długa 1\r\n00-001 Warszawa\r\nNIP 521-30-12\r\n"
                                   "tel. 22 111\r\nKRS 0000123\r\nBDO 42"));

    EXPECT_EQ(PrintParamString(*dm, 0, 1), QStringLiteral("KRS 0000123"));
    EXPECT_EQ(PrintParamString(*dm, 0, 2), QString());
    // The stored value is ' true ' with spaces around it, so the reader has to trim before it
    // compares. Parameter 3 of type 1, which the setup does not add, reads as false.
    EXPECT_TRUE(PrintParamBoolean(*dm, 1, 2));
    EXPECT_FALSE(PrintParamBoolean(*dm, 1, 3));

    const int client = firma("Kontrahent UE");
    QString data = QStringLiteral("stays");
    // Kind 2 is neither of the two known kinds and leaves the caller's text as it was; it does not
    // clear it.
    GetCounterpartyDataByKind(*dm, client, 2, *dm->MirtConnection, data);
    EXPECT_EQ(data, QStringLiteral("stays"));
    GetCounterpartyDataByKind(*dm, client, 1, *dm->MirtConnection, data);
    // The expected text comes from the database function itself, so the test fixes which function
    // each kind calls, not how the text is laid out: 1 calls DaneKontrahentaUnijnego, 0 calls
    // DaneKontrahenta.
    EXPECT_EQ(data, textValue(*dm, QStringLiteral("SELECT DaneKontrahentaUnijnego( %1 )").arg(client)));
    GetCounterpartyDataByKind(*dm, client, 0, *dm->MirtConnection, data);
    EXPECT_EQ(data, textValue(*dm, QStringLiteral("SELECT DaneKontrahenta( %1 )").arg(client)));
    // Guards against two empty results that would compare as equal.
    EXPECT_TRUE(data.contains(QStringLiteral("Kontrahent UE")));
}

TEST_F(DataModuleRoutines, LastReceiptPriceIsTheNewestReceipts)
{
    // Goods without any receipt have a price of zero, which is checked before the first receipt is
    // entered.
    const int towar = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA) VALUES ('Cena PZ')"));
    EXPECT_EQ(LastReceiptPrice(*dm, towar), Decimal());
    const int older = insertId(QStringLiteral("INSERT INTO PZ (DATA) VALUES ('2017-03-01')"));
    const int newer1 = insertId(QStringLiteral("INSERT INTO PZ (DATA) VALUES ('2017-03-05')"));
    const int newer2 = insertId(QStringLiteral("INSERT INTO PZ (DATA) VALUES ('2017-03-05')"));
    // The oldest receipt has the highest price, 9.99, so picking by price would fail. Two receipts
    // share 2017-03-05, and the one entered later wins the tie with 2.5. QString::arg fills the
    // lowest marker first, so the fourth argument lands in all three places of %4.
    exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, CENANETTO, ILOSC) VALUES (%1, %4, 9.99, 1), "
                        "(%2, %4, 1.2345, 1), (%3, %4, 2.5, 1)")
             .arg(older)
             .arg(newer1)
             .arg(newer2)
             .arg(towar));
    EXPECT_EQ(LastReceiptPrice(*dm, towar), *Decimal::parse(u"2.5"));
}

// ---- Dictionaries ----

TEST_F(DataModuleRoutines, FindOrCreateVatTakesTheLowestIdAndReportsAFailedInsert)
{
    // The higher id is inserted first, so the order of entry cannot give the right answer by
    // accident. The match is made on the rate: a search for the name '31%' would return 9002, not
    // 9001.
    exec(QStringLiteral("INSERT INTO VAT (ID, NAZWA, VAT) VALUES (9002, '31%', 31), (9001, '31 %', 31)"));
    EXPECT_EQ(FindOrCreateVat(*dm, 31), 9001);

    // No row has the rate 17 yet, so one is created and named after it. The second call must find
    // this row instead of adding another.
    const int created = FindOrCreateVat(*dm, 17);
    ASSERT_NE(created, 0);
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT NAZWA || '|' || VAT FROM VAT WHERE ID = %1").arg(created)),
              QStringLiteral("17%|17.00"));
    EXPECT_EQ(FindOrCreateVat(*dm, 17), created);

    // A row that cannot be written gives no id to point goods at.
    exec(QStringLiteral("ALTER TABLE VAT ADD CONSTRAINT T_VAT_MAX CHECK (VAT < 100) NOT VALID"));
    // NOT VALID leaves existing rows unchecked but still applies to new ones, so inserting 150
    // breaks the limit of 100. The routine turns the database error into the id 0 and one error
    // dialog.
    EXPECT_EQ(FindOrCreateVat(*dm, 150), 0);
    // The table is shared with the tests that follow, so the limit has to go before anything else
    // writes a rate.
    exec(QStringLiteral("ALTER TABLE VAT DROP CONSTRAINT T_VAT_MAX"));
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM VAT WHERE VAT = 150")), 0);
    EXPECT_EQ(kel::test::recorder().count(DialogKind::Error), 1u);
}

TEST_F(DataModuleRoutines, FindOrCreateWalutaStoresTheNameAsGiven)
{
    // The name holds quotes and a backslash to show that it reaches the database unchanged. It is
    // 13 + 120 = 133 characters long and is stored cut to 100, which leaves 87 of the x
    // characters.
    const QString name = QStringLiteral("dolar 'US' \\ ") + QString(120, QLatin1Char('x'));
    const int id = FindOrCreateWaluta(*dm, name);
    ASSERT_NE(id, 0);
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT NAZWA FROM WALUTA WHERE ID = %1").arg(id)), name.left(100));
    // Searching for the shortened name finds the stored row, so the cut does not lead to a second
    // currency.
    EXPECT_EQ(FindOrCreateWaluta(*dm, name.left(100)), id);
}

// Goods are looked up by symbol when one is given, otherwise by name among goods that have no
// symbol. Both stored values carry spaces around them, so trimming has to apply to the stored side
// too.
TEST_F(DataModuleRoutines, FindOrCreateTowarMatchesBySymbolOrByNameWithoutSymbol)
{
    const int withSymbol =
        insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL) VALUES ('ŚRUBA M6', ' SR-6 ')"));
    const int withoutSymbol = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL) VALUES (' NAKRĘTKA ', '')"));
    struct Case {
        const char* name;
        const char* symbol;
        int expected;  // -1: a new row
    };
    const Case cases[] = {
        {"inna nazwa", "sr-6", withSymbol},      // symbols compare trimmed, upper case
        {"NAKRĘTKA", "", withoutSymbol},
        {"nakrętka", "", withoutSymbol},         // names compare in upper case as well
        {"ŚRUBA M6", "", -1},                     // goods with a symbol never match by name
    };
    // Real ids are positive, so the -1 of the table selects the branch that expects a new row:
    // some id other than 0 and other than that of the goods with the symbol.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int id = FindOrCreateTowar(*dm, QString::fromUtf8(c.name), QString::fromUtf8(c.symbol), 0, 0);
        if (c.expected > 0) {
            EXPECT_EQ(id, c.expected);
        } else {
            EXPECT_NE(id, 0);
            EXPECT_NE(id, withSymbol);
        }
    }
    const int vat = FindOrCreateVat(*dm, 8);
    const int created = FindOrCreateTowar(*dm, QStringLiteral("Nowy 'towar'"), QString(), vat, 0);
    // Shows what a new row gets: the name with its quotes, NULL for the blank symbol, the given
    // VAT id, unit -1, and NULL instead of a currency id of 0.
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT NAZWA || '|' || COALESCE(SYMBOL, 'null') || '|' || X_VAT || '|' || "
                                            "X_JEDNOSTKAMIARY || '|' || COALESCE(X_WALUTA::text, 'null') FROM TOWAR "
                                            "WHERE ID = %1")
                                 .arg(created)),
              QStringLiteral("Nowy 'towar'|null|%1|-1|null").arg(vat));
}

// ---- Documents from documents ----

TEST_F(DataModuleRoutines, CreatedInvoiceOpensOnItsOwnTransaction)
{
    CurrentUserId = 3;
    // With b = 0 the window receives the caller's own parameters; with b = 1 they are replaced by
    // a list holding just 37.
    const QVariantList callerParams{11, 12};
    struct Case {
        int b;
        QVariantList params;
    };
    const Case cases[] = {{0, callerParams}, {1, QVariantList{37}}};
    for (const Case& c : cases) {
        // Drops the request of the previous pass, so that front() is the invoice of this pass and
        // the size check can expect exactly one.
        opener.closeAll();
        ASSERT_TRUE(CreateFSFromFS(*dm, 41, {}, nullptr, 0, c.b, callerParams));
        ASSERT_EQ(opener.requests.size(), 1u);
        const TOpenDocumentRequest& r = opener.requests.front();
        EXPECT_EQ(r.WindowType, 3);
        EXPECT_TRUE(r.NewDocument);
        EXPECT_FALSE(r.Modal);
        EXPECT_TRUE(r.OwnsConnection);
        EXPECT_EQ(r.Params, c.params);
        // The invoice exists on the window's transaction only, until the
        // window saves it.
        EXPECT_EQ(VarAsInteger(dm->QueryValueOn(QStringLiteral("SELECT X_UZYTKOWNIK FROM FS WHERE ID = %1")
                                                    .arg(r.DocumentId),
                                                TNullAs::Zero, *r.Connection)),
                  3);
        // The same id read on the main connection gives no row, because the insert is not
        // committed yet and another session cannot see it.
        EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ID = %1").arg(r.DocumentId)), 0);
    }
}

// Passing 100 + code makes FS_FROM_FS write an invoice and then return that code. Codes 1, 3 and 4
// have their own messages; 7 has none, so the call returns false without a dialog.
TEST_F(DataModuleRoutines, ACreatorsFailureRollsBackAndSaysWhy)
{
    struct Case {
        int code;
        const char* message;  // nullptr: nothing shown
    };
    const Case fs[] = {{1, "Błąd przy pobieraniu identyfikatora"},
                       {3, "Błąd przy tworzeniu pozycji faktury"},
                       {4, "Błąd przy tworzeniu pozycji dodatkowych faktury"},
                       {7, nullptr}};
    const int before = intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FS"));
    for (const Case& c : fs) {
        SCOPED_TRACE(c.code);
        kel::test::recorder().clear();
        EXPECT_FALSE(CreateFSFromFS(*dm, 41, {}, nullptr, 100 + c.code, 0, {}));
        EXPECT_TRUE(opener.requests.empty());
        if (c.message) {
            ASSERT_EQ(kel::test::recorder().count(), 1u);
            EXPECT_EQ(kel::test::recorder().last().kind(), DialogKind::Error);
            EXPECT_EQ(kel::test::recorder().last().text(), QString::fromUtf8(c.message));
            EXPECT_EQ(kel::test::recorder().last().caption(), QStringLiteral("Kel"));
        } else {
            EXPECT_EQ(kel::test::recorder().count(), 0u);
        }
    }
    // FS_FROM_FS inserted a row in each of the four calls, so an unchanged count means that none
    // of them was committed.
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FS")), before);

    kel::test::recorder().clear();
    EXPECT_FALSE(CreateFZFromPZ(*dm, -4, {}, nullptr));
    // Code 4 has a different text here than for a sales invoice, so the messages belong to each
    // creator and not to the code alone.
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Błąd przy tworzeniu połączenia faktury zakupu z przyjęciem zewnętrznym:"));
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FZ WHERE UWAGI = 'z PZ -4'")), 0);
    ASSERT_TRUE(CreateFZFromPZ(*dm, 8, {}, nullptr));
    // The earlier failures recorded no request, so front() is the purchase invoice. It opens as
    // window type 4, where a sales invoice opens as 3.
    EXPECT_EQ(opener.requests.front().WindowType, 4);
}

TEST_F(DataModuleRoutines, CreatorWithoutAnOpenerKeepsNothing)
{
    // TearDown puts back the opener saved in SetUp, so the test need not restore it. Arguments
    // that otherwise create an invoice must now end in an error and an unchanged count, since no
    // window could take over the transaction.
    SetDocumentOpener(nullptr);
    const int before = intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FS"));
    EXPECT_FALSE(CreateFSFromFS(*dm, 41, {}, nullptr, 0, 0, {}));
    EXPECT_EQ(kel::test::recorder().last().text(), QStringLiteral("Nieprawidłowy typ dokumentu"));
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FS")), before);
}

// ---- Collective purchase invoice ----

namespace {
struct Receipts {
    int a = 0, b = 0, other = 0, goods1 = 0, goods2 = 0;
};
} // namespace

TEST_F(DataModuleRoutines, CollectivePurchaseInvoice)
{
    CurrentUserId = 5;
    const int supplier = firma("Dostawca");
    const int stranger = firma("Obcy");
    const int vat = FindOrCreateVat(*dm, 23);
    const int g1 = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA, X_VAT) VALUES ('G1', %1)").arg(vat));
    const int g2 = insertId(QStringLiteral("INSERT INTO TOWAR (NAZWA, X_VAT) VALUES ('G2', %1)").arg(vat));
    // The two receipts differ in their header data: the first has notes and a receiver, the second
    // an exchange rate of 4.2. This shows later which of them the invoice header is taken from.
    const int pzA = insertId(QStringLiteral("INSERT INTO PZ (X_FIRMA, DATA, UWAGI, ODEBRAL) VALUES (%1, "
                                            "'2017-03-01 10:00', 'pierwsza', 'Jan')")
                                 .arg(supplier));
    const int pzB = insertId(QStringLiteral("INSERT INTO PZ (X_FIRMA, DATA, KURSWALUTY) VALUES (%1, '2017-03-02', 4.2)")
                                 .arg(supplier));
    const int pzOther = insertId(QStringLiteral("INSERT INTO PZ (X_FIRMA, DATA) VALUES (%1, '2017-03-02')").arg(stranger));
    // Goods G1 appear three times, twice at 10.50 and once at 11. The equal prices merge across
    // the receipts into 2 + 1.5 = 3.5, while the line at 11 stays separate, so four receipt lines
    // become three invoice lines.
    exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, X_JEDNOSTKAMIARY, CENANETTO, ILOSC) VALUES "
                        "(%1, %3, 1, 10.50, 2), (%1, %4, 1, 3, 1), (%2, %3, 1, 10.50, 1.5), (%2, %3, 1, 11, 1)")
             .arg(pzA)
             .arg(pzB)
             .arg(g1)
             .arg(g2));

    // Receipts of two counterparties cannot share an invoice, so the call stops with a message.
    EXPECT_FALSE(CreateCollectiveFZFromPZ(*dm, {pzA, pzOther}, {}, nullptr));
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów"));

    const int fzBefore = intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FZ"));
    ASSERT_TRUE(CreateCollectiveFZFromPZ(*dm, {pzA, pzB}, {}, nullptr));
    ASSERT_EQ(opener.requests.size(), 1u);
    // The request is copied, but tx still refers to the connection it carries, so the commit
    // further down has to come before closeAll.
    const TOpenDocumentRequest r = opener.requests.front();
    EXPECT_EQ(r.WindowType, 4);
    EXPECT_TRUE(r.NewDocument);
    kel::db::Connection& tx = *r.Connection;
    // The header follows the first receipt in the list: its date, notes and receiver, and a rate
    // of 1.0000 instead of the 4.2 of the second. The user is CurrentUserId, and the issue date is
    // the receipt date without its time.
    EXPECT_EQ(VarAsString(dm->QueryValueOn(
                  QStringLiteral("SELECT X_FIRMA || '|' || DATA || '|' || UWAGI || '|' || ODEBRAL || '|' || "
                                 "X_UZYTKOWNIK || '|' || KURSWALUTY || '|' || DATAWYSTAWIENIA || '|' || B_PRINTED "
                                 "FROM FZ WHERE ID = %1")
                      .arg(r.DocumentId),
                  TNullAs::EmptyString, tx)),
              QStringLiteral("%1|2017-03-01 10:00:00|pierwsza|Jan|5|1.0000|2017-03-01|false").arg(supplier));
    // Lines grouped by goods, unit, VAT and net price, numbered from 1.
    EXPECT_EQ(VarAsString(dm->QueryValueOn(
                  QStringLiteral("SELECT string_agg(LP || ':' || X_TOWAR || ':' || CENANETTO || ':' || ILOSC || ':' || "
                                 "VAT, ' ' ORDER BY LP) FROM FZ_X_POZYCJA WHERE X_FZ = %1")
                      .arg(r.DocumentId),
                  TNullAs::EmptyString, tx)),
              QStringLiteral("1:%1:10.5000:3.50000:0.23 2:%2:3.0000:1.00000:0.23 3:%1:11.0000:1.00000:0.23")
                  .arg(g1)
                  .arg(g2));
    // Each receipt gets its own link row to the invoice. These links are what later marks a
    // receipt as already invoiced.
    EXPECT_EQ(VarAsInteger(dm->QueryValueOn(
                  QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = %1 AND X_PZ IN (%2, %3)")
                      .arg(r.DocumentId)
                      .arg(pzA)
                      .arg(pzB),
                  TNullAs::Zero, tx)),
              2);

    // While the invoice window holds them, the receipts cannot be invoiced
    // from another workstation.
    kel::test::recorder().clear();
    // The open transaction belongs to this same thread, so the refusal has to come at once; a call
    // that waited for the lock would never return.
    EXPECT_FALSE(CreateCollectiveFZFromPZ(*dm, {pzB}, {}, nullptr));
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Wybrane dokumenty są właśnie fakturowane na innym stanowisku."));

    // Once the window has saved, a receipt already invoiced refuses again.
    ASSERT_TRUE(CommitTransaction(tx));
    opener.closeAll();
    kel::test::recorder().clear();
    // After the commit the receipt is no longer held but linked, so the same call is refused with
    // another message.
    EXPECT_FALSE(CreateCollectiveFZFromPZ(*dm, {pzB}, {}, nullptr));
    EXPECT_EQ(kel::test::recorder().last().text(),
              QStringLiteral("Nie można wygenerować zbiorczej faktury zakupu. Dla niektórych dokumentów zostały "
                             "już wystawione dokumenty zakupu."));
    // Exactly one invoice was added, so the refused calls left nothing behind.
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM FZ")), fzBefore + 1);
}

// ---- Payment demands and compensation ----

TEST_F(DataModuleRoutines, PaymentDemand)
{
    const int client = firma("Dłużnik");
    // One receivable already has a note, one has none and a third is left out of the demand, which
    // covers the cases of the note update.
    const int n1 = insertId(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, KWOTA, UWAGI) VALUES (%1, 10, 'stara')")
                                .arg(client));
    const int n2 = insertId(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, KWOTA) VALUES (%1, 20)").arg(client));
    const int untouched = insertId(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, KWOTA) VALUES (%1, 30)").arg(client));
    const int zobBefore = intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM WEZWANIE_ZOBOWIAZANIE"));

    const int id = CreatePaymentDemand(*dm, client, QStringLiteral("pilne 'dziś'"), {n1, n2}, {}, nullptr);
    ASSERT_NE(id, 0);
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT UWAGI FROM WEZWANIE WHERE ID = %1").arg(id)),
              QStringLiteral("pilne 'dziś'"));
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM WEZWANIE_NALEZNOSC WHERE X_WEZWANIE = %1").arg(id)), 2);
    // No payables: "( 0 )" links nothing.
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM WEZWANIE_ZOBOWIAZANIE")), zobBefore);
    // The stamp is appended after a comma when a note exists, giving "stara, Wezwanie " and the
    // date. On an empty note it stands alone, without a leading comma.
    const QString stamp = QStringLiteral("Wezwanie ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT UWAGI FROM NALEZNOSC WHERE ID = %1").arg(n1)),
              QStringLiteral("stara, ") + stamp);
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT UWAGI FROM NALEZNOSC WHERE ID = %1").arg(n2)), stamp);
    EXPECT_TRUE(textValue(*dm, QStringLiteral("SELECT UWAGI FROM NALEZNOSC WHERE ID = %1").arg(untouched)).isEmpty());
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

TEST_F(DataModuleRoutines, AFailedPaymentDemandStoresNothing)
{
    const int client = firma("Drugi dłużnik");
    const int n1 = insertId(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, KWOTA, UWAGI) VALUES (%1, 10, 'x')")
                                .arg(client));
    const int demandsBefore = intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM WEZWANIE"));
    // The trigger fires on UPDATE only, so the payable can still be inserted below and the error
    // comes when the demand tries to change it.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION T_ZOB_FAIL() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                        "RAISE EXCEPTION 'zobowiązanie zablokowane'; END $$; DROP TRIGGER IF EXISTS T_ZOB_FAIL ON "
                        "ZOBOWIAZANIE; CREATE TRIGGER T_ZOB_FAIL BEFORE UPDATE ON ZOBOWIAZANIE FOR EACH ROW EXECUTE "
                        "FUNCTION T_ZOB_FAIL()"));
    const int z1 = insertId(QStringLiteral("INSERT INTO ZOBOWIAZANIE (X_FIRMA, KWOTA) VALUES (%1, 5)").arg(client));
    EXPECT_EQ(CreatePaymentDemand(*dm, client, QString(), {n1}, {z1}, nullptr), 0);
    // Dropped right after the call, since the table is shared and the trigger would block every
    // later update of a payable.
    exec(QStringLiteral("DROP TRIGGER T_ZOB_FAIL ON ZOBOWIAZANIE"));
    ASSERT_EQ(kel::test::recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(kel::test::recorder().last().text().contains(QStringLiteral("zobowiązanie zablokowane")));
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM WEZWANIE")), demandsBefore);
    // The note is still the old one without a stamp, so the demand, its links and the notes stand
    // or fall together.
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT UWAGI FROM NALEZNOSC WHERE ID = %1").arg(n1)), QStringLiteral("x"));

    // A counterparty that does not exist: the first insert fails.
    kel::test::recorder().clear();
    EXPECT_EQ(CreatePaymentDemand(*dm, 987654, QString(), {n1}, {}, nullptr), 0);
    EXPECT_EQ(kel::test::recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(intValue(*dm, QStringLiteral("SELECT COUNT(*) FROM WEZWANIE")), demandsBefore);
}

TEST_F(DataModuleRoutines, CompensationPassesTheExactAmount)
{
    // The table may hold rows from an earlier run, and the check below expects a single one.
    exec(QStringLiteral("DELETE FROM T_KOMPENSATA"));
    Decimal settled;
    EXPECT_TRUE(CompensateDocuments(*dm, 11, 22, *Decimal::parse(u"1234.57"), *dm->MirtConnection, 33, &settled));
    // The replaced function returns the amount it was given, so settled must equal 1234.57 to the
    // last digit. The row read next shows that the four arguments arrive in the order receivable,
    // payable, amount, transaction.
    EXPECT_EQ(settled, *Decimal::parse(u"1234.57")) << "what the database settled is handed back";
    EXPECT_EQ(textValue(*dm, QStringLiteral("SELECT NAL || '|' || ZOB || '|' || KWOTA || '|' || TRANSAKCJA FROM "
                                            "T_KOMPENSATA")),
              QStringLiteral("11|22|1234.57|33"));
}

// ---- Document marks ----

TEST_F(DataModuleRoutines, DocumentMarks)
{
    // Marks that already exist keep their texts; only missing ids are added.
    exec(QStringLiteral("INSERT INTO OZNACZENIE_DOKUMENTU (ID, OZNACZENIE) VALUES (0, 'Oryginał/Kopia'), "
                        "(1, 'Oryginał + Kopia'), (2, 'Bez napisu'), (3, 'Oryginał'), (4, 'Kopia') "
                        "ON CONFLICT (ID) DO NOTHING"));
    exec(QStringLiteral("UPDATE OZNACZENIE_DOKUMENTU SET B_DOMYSLNY = false"));
    // With no row flagged as default the answer is 0, which is also the id of a real mark, so a
    // caller cannot tell the two apart.
    EXPECT_EQ(GetDefaultDocumentMark(*dm), 0);
    ASSERT_TRUE(SetDefaultDocumentMark(*dm, 3));
    EXPECT_EQ(GetDefaultDocumentMark(*dm), 3);
    QList<int> order;
    QStringList names;
    for (const auto& [id, name] : DocumentMarkChoices(*dm)) {
        order << id.toInt();
        names << name;
    }
    // The list is not in id order: mark 2, the one without a caption, comes last. The third entry,
    // at index 2, is therefore mark 3.
    EXPECT_EQ(order, (QList<int>{0, 1, 3, 4, 2}));
    EXPECT_EQ(names.value(2), QStringLiteral("Oryginał"));
}

TEST_F(DataModuleRoutines, SmallReaders)
{
    // Starts with a text so that an unknown document type can be seen to clear it. The kind -77 is
    // negative to stay away from real document kinds.
    QString skrot = QStringLiteral("x");
    GetDocTypeShortName(*dm, -77, -77, skrot);
    EXPECT_TRUE(skrot.isEmpty());
    exec(QStringLiteral("INSERT INTO TYP_DOKUMENTU (D_RODZAJ, D_DODATEK, SKROT, OPIS) VALUES (-77, 1, 'TST', 'test')"));
    GetDocTypeShortName(*dm, -77, 1, skrot);
    EXPECT_EQ(skrot, QStringLiteral("TST"));
    EXPECT_EQ(ServerDate(*dm), dm->QueryValue(QStringLiteral("SELECT CURRENT_DATE")).toDate());
    // The count is compared with its earlier value because the database has users of its own. Of
    // the two users added, only the active one may raise it.
    const int active = ActiveUserCount(*dm);
    exec(QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, B_AKTYWNY) VALUES ('a1', true), ('a2', false)"));
    EXPECT_EQ(ActiveUserCount(*dm), active + 1);
}
