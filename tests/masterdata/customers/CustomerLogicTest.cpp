/*
 * Covers the rules for customers, from plain checks of NIP, password and audit texts to deletes,
 * bulk edits and list queries run on a real database. The database tests create rows under unique
 * names and compare only those rows or their counts, so other data does not disturb them. Bulk
 * edits get a connection and transaction of their own, and the result is then read back through
 * the main connection. The last tests follow the stored list of salespeople through changes to
 * links and users, including a large batch and two connections writing at once.
 */
#include "masterdata/customers/CustomerLogic.h"

#include "core/MirtTransactions.h"
#include "core/VornAdminCode.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "tests/masterdata/customers/CustomersFixture.h"

#include <QSet>

#include <chrono>
#include <future>

using namespace kel::test;
using namespace kel::customers;

namespace {

class CustomerLogic : public CustomersFixture {};

TEST(CustomerNip, TenDigitsWithAnySeparatorsPassNineAreRefusedEmptyIsNotChecked)
{
    // Only the number of digits counts, not the check digit: 1234567890 is accepted although its
    // weighted sum 230 leaves 10 modulo 11. Blanks alone count as empty, while "PL" is a text
    // without ten digits and so is wrong.
    struct Case { const char* nip; TNipCheck expected; };
    for (const Case& c : {Case{"123-456-78-90", TNipCheck::Valid}, Case{"1234567890", TNipCheck::Valid},
                          Case{"123-45-67-890", TNipCheck::Valid}, Case{"123-456-78-9", TNipCheck::Wrong},
                          Case{"12345678901", TNipCheck::Wrong}, Case{"", TNipCheck::Empty},
                          Case{"   ", TNipCheck::Empty}, Case{"PL", TNipCheck::Wrong}})
        EXPECT_EQ(CheckNip(QString::fromLatin1(c.nip)), c.expected) << c.nip;
}

TEST(CustomerPassword, TheBoxesStartEmptyAndATypedPasswordNeedsItsConfirmation)
{
    struct Case {
        const char* password; const char* confirmation; bool stored;
        const char* error; bool focusConfirmation; bool stores;
    };
    // What is already stored decides the message. With nothing stored, an empty box is reported as
    // an empty password, even if only the confirmation is missing; with a stored one, the same
    // "abc" and "" is a failed confirmation. The focus goes to the confirmation in each refused
    // case except the one where both boxes are empty.
    const Case cases[] = {
        {"", "", true, "", false, false},                                // two empty boxes keep the stored one
        {"", "", false, "Hasło nie może być puste.", false, false},      // nothing stored, nothing typed
        {"abc", "", false, "Hasło nie może być puste.", true, false},
        {"abc", "", true, "Błędne potwierdzenie hasła.", true, false},
        {"", "abc", true, "Błędne potwierdzenie hasła.", true, false},
        {"abc", "abd", false, "Błędne potwierdzenie hasła.", true, false},
        {"abc", "abc", false, "", false, true},
        {"abc", "abc", true, "", false, true},
    };
    for (const Case& c : cases) {
        const auto out = CheckWebPassword(QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation), c.stored);
        const QString label = QStringLiteral("%1/%2/%3").arg(QString::fromUtf8(c.password), QString::fromUtf8(c.confirmation)).arg(c.stored);
        EXPECT_EQ(out.Error, QString::fromUtf8(c.error)) << label.toStdString();
        EXPECT_EQ(out.FocusConfirmation, c.focusConfirmation) << label.toStdString();
        // Stored holds a value only when there is a new password to write. That lets the caller
        // tell "keep the old one" from "write this", since both come without an error.
        EXPECT_EQ(out.Stored.has_value(), c.stores) << label.toStdString();
    }
    // Stored in the form the web system reads back.
    EXPECT_EQ(DecodeHexPassword(*CheckWebPassword(QStringLiteral("zażółć"), QStringLiteral("zażółć"), false).Stored),
              QStringLiteral("zażółć"));
}

TEST(CustomerAudit, OneEntryPerChangedFieldAndNoneForAnUnchangedCard)
{
    const QVariantMap before{{QStringLiteral("NAZWA"), QStringLiteral("A")},
                             {QStringLiteral("NIP"), QVariant()},
                             {QStringLiteral("TELEFON"), QStringLiteral("1")},
                             {QStringLiteral("X_RABAT"), 1},
                             {QStringLiteral("NOTATKA"), QStringLiteral("x")}};
    EXPECT_TRUE(ChangeAuditTexts(before, before, QStringLiteral("Abc")).isEmpty());
    // Five fields are assigned but three entries are expected. Name and phone each give the same
    // sentence about basic data and are not merged into one, the discount has a sentence of its
    // own, and the other two give none.
    QVariantMap after = before;
    after[QStringLiteral("NAZWA")] = QStringLiteral("B");
    after[QStringLiteral("NIP")] = QString();  // Null to empty is no change
    after[QStringLiteral("TELEFON")] = QStringLiteral("2");
    after[QStringLiteral("X_RABAT")] = 2;
    after[QStringLiteral("NOTATKA")] = QStringLiteral("y");  // not audited
    EXPECT_EQ(ChangeAuditTexts(before, after, QStringLiteral("Abc")),
              QStringList({QStringLiteral("Modyfikacja kontrahenta \"Abc\" - zmiana podstawowych danych"),
                           QStringLiteral("Modyfikacja kontrahenta \"Abc\" - zmiana podstawowych danych"),
                           QStringLiteral("Modyfikacja kontrahenta \"Abc\" - zmiana domyślnego rabatu")}));
}

TEST_F(CustomerLogic, NipDigitsOfAnotherCustomerAreTakenWhateverTheSeparators)
{
    // Stored with dashes and looked up as bare digits. The last argument is the customer being
    // edited, whose own NIP must not count as taken, or an unchanged card could not be saved.
    const int a = customer(unique(QStringLiteral("NipA")), QStringLiteral("777-000-11-22"));
    const int b = customer(unique(QStringLiteral("NipB")));
    EXPECT_TRUE(NipTaken(main(), QStringLiteral("7770001122"), b));
    EXPECT_FALSE(NipTaken(main(), QStringLiteral("7770001122"), a));  // its own NIP
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B)"), {a, b});
}

TEST_F(CustomerLogic, SymbolsAreComparedWhateverTheCaseAndBound)
{
    const int a = customer(unique(QStringLiteral("SymA")));
    // The apostrophe would end a quoted SQL text early, so the lookup works only if the symbol is
    // passed as a parameter.
    const QString symbol = unique(QStringLiteral("Sym'ol"));
    exec(QStringLiteral("UPDATE FIRMA SET SYMBOL = :S WHERE ID = :ID"), {symbol, a});
    const int b = customer(unique(QStringLiteral("SymB")));
    EXPECT_TRUE(SymbolTaken(main(), symbol.toUpper(), b));
    EXPECT_FALSE(SymbolTaken(main(), symbol, a));
    // The whole symbol is compared: one that merely begins with a taken symbol is free.
    EXPECT_FALSE(SymbolTaken(main(), symbol + QStringLiteral("x"), b));
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B)"), {a, b});
}

TEST_F(CustomerLogic, DeletingTwoOfWhichOneHasDocumentsDeletesOneAuditsItAndNamesTheOther)
{
    const QString freeName = unique(QStringLiteral("Wolny"));
    const QString usedName = unique(QStringLiteral("Zajety"));
    const int free = customer(freeName);
    const int used = customer(usedName);
    // The invoice names it as its recipient, which the database keeps.
    const int fs = md().invoice({.customer = used});
    exec(QStringLiteral("UPDATE FS SET X_ODBIORCA = :F WHERE ID = :FS"), {used, fs});
    // Each customer stands alone: the refusal of one does not undo the delete of the other.
    // Refusals carry the full name with its " sp. z o.o." ending, while the audit text uses the
    // shorter name.
    const TDeleteOutcome out = DeleteCustomers(main(), {free, used}, CurrentUserId);
    EXPECT_EQ(out.Deleted, QList<int>{free});
    EXPECT_EQ(out.Refused, QStringList{usedName + QStringLiteral(" sp. z o.o.")});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE ID IN (:A, :B)"), {free, used}), 1);
    EXPECT_EQ(auditCount(QStringLiteral("Usunięcie kontrahenta \"%1\"").arg(freeName)), 1);
    // A refused delete must leave no audit entry, or the log would tell of a delete that did not
    // happen.
    EXPECT_EQ(auditCount(QStringLiteral("Usunięcie kontrahenta \"%1\"").arg(usedName)), 0);
}

// Every kind of row that names a customer keeps it: documents, payments,
// orders, special prices and the history; once the row is gone the
// customer can go, with the rows that belong to it.
TEST_F(CustomerLogic, EveryRowThatNamesTheCustomerKeepsItFromTheDelete)
{
    // Rows whose table asks for more than the customer.
    const QHash<QString, QString> extra = {
        {QStringLiteral("FIRMA_X_CENA"), QStringLiteral("X_TOWAR, CENASPECJALNA) VALUES (:F, %1, 5.00)")},
        {QStringLiteral("SYMBOLTOWARU"), QStringLiteral("X_TOWAR, SYMBOL) VALUES (:F, %1, 'S-1')")},
        {QStringLiteral("KARTAWOZU"), QStringLiteral("NR_REJESTRACYJNY) VALUES (:F, 'WX 1234')")},
        {QStringLiteral("ZMO"), QStringLiteral("X_ZM_STATUS) VALUES (:F, (SELECT MIN(ID) FROM ZM_STATUS))")},
        {QStringLiteral("ZMW"), QStringLiteral("X_ZM_STATUS) VALUES (:F, (SELECT MIN(ID) FROM ZM_STATUS))")},
    };
    const int goods = md().goods();
    // Each reference is tried alone with a fresh customer: one row names it and the delete is
    // refused, the row goes and the delete succeeds. A reference that the delete failed to check
    // would show up under its table name.
    for (const TCustomerReference& r : CustomerReferences()) {
        const QString table = QString::fromLatin1(r.Table);
        const QString name = unique(QStringLiteral("Powiazany"));
        const int firm = customer(name);
        // The company settings are one row: named there, then put back.
        const bool settings = table == QLatin1String("MIRT");
        // Kept as a variant because the setting may be NULL, and NULL has to go back as NULL.
        const QVariant before = settings ? value(QStringLiteral("SELECT X_FIRMA FROM MIRT")) : QVariant();
        int row = 0;
        // The texts in extra finish a statement begun here. With goods id 7 the special price row
        // becomes the customer column followed by "X_TOWAR, CENASPECJALNA) VALUES (:F, 7, 5.00)".
        // Tables not listed there need nothing but the customer.
        if (settings)
            exec(QStringLiteral("UPDATE MIRT SET X_FIRMA = :F"), {firm});
        else
            row = insertId(main(),
                           extra.contains(table)
                               ? QStringLiteral("INSERT INTO %1 (%2, ").arg(table, QLatin1String(r.Column)) + extra[table].arg(goods)
                               : QStringLiteral("INSERT INTO %1 (%2) VALUES (:F)").arg(table, QLatin1String(r.Column)),
                           {firm});
        const TDeleteOutcome kept = DeleteCustomers(main(), {firm}, CurrentUserId);
        EXPECT_TRUE(kept.Deleted.isEmpty()) << r.Table << "." << r.Column;
        EXPECT_EQ(kept.Refused, QStringList{name + QStringLiteral(" sp. z o.o.")}) << r.Table;
        if (settings)
            exec(QStringLiteral("UPDATE MIRT SET X_FIRMA = CAST(:F AS integer)"), {before});
        else
            exec(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table), {row});
        // Shows that the row was the only obstacle, and clears the customer away at the same time.
        EXPECT_EQ(DeleteCustomers(main(), {firm}, CurrentUserId).Deleted, QList<int>{firm}) << r.Table;
    }

    // What belongs to the customer goes with it, empty special price rows
    // among them.
    const int firm = customer(unique(QStringLiteral("ZDodatkami")));
    // No special price is given, so this row does not block the delete, unlike the one with 5.00
    // in the loop above. The same table can therefore both keep a customer and go with it.
    exec(QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR) VALUES (:F, :T)"), {firm, goods});
    exec(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:F, :G)"), {firm, group(unique(QStringLiteral("G")))});
    exec(QStringLiteral("INSERT INTO OSOBA (X_FIRMA, NAZWISKO) VALUES (:F, 'Nowak')"), {firm});
    EXPECT_EQ(DeleteCustomers(main(), {firm}, CurrentUserId).Deleted, QList<int>{firm});
    for (const char* table : {"FIRMA_X_CENA", "FIRMA_X_GRUPAFIRM", "OSOBA"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE X_FIRMA = :F").arg(QLatin1String(table)), {firm}), 0) << table;
}

// A table that names customers is either one that keeps them or one whose
// rows go with them: a new one must be put on one of the two lists.
TEST_F(CustomerLogic, EveryTableNamingACustomerIsKnownToTheDelete)
{
    // Holds "TABLE.COLUMN" texts in upper case, the form the query below builds from the
    // catalogue. Tables whose rows go with the customer are looked up by table name alone.
    QSet<QString> known;
    for (const TCustomerReference& r : CustomerReferences())
        known << QStringLiteral("%1.%2").arg(QLatin1String(r.Table), QLatin1String(r.Column));
    // Reads the columns from the live schema, so a table added later is caught without touching
    // this test. Views are left out because they only show columns of the tables again. The search
    // goes by the three column names listed, so a reference kept under a different name is not
    // seen here.
    kel::db::Query q(main(), QStringLiteral("SELECT upper(table_name) || '.' || upper(column_name), upper(table_name) "
                                       "FROM information_schema.columns C JOIN information_schema.tables T USING (table_schema, table_name) "
                                       "WHERE C.table_schema = current_schema() AND T.table_type = 'BASE TABLE' "
                                       "AND upper(column_name) IN ('X_FIRMA', 'X_ODBIORCA', 'X_PLATNIK') ORDER BY 1"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        EXPECT_TRUE(known.contains(q.field(0).asString()) || CustomerOwnedTables().contains(q.field(1).asString()))
            << q.field(0).asString().toStdString();
}

TEST(CustomerDelete, LongListsOfRefusedNamesAreCutTo97AndDots)
{
    EXPECT_EQ(RefusedDeleteMessage({QStringLiteral("A"), QStringLiteral("B")}),
              QStringLiteral("Firmy \"A, B\" nie mogą zostać usunięte. \r\n Istnieją pozwiązane dane."));
    QStringList many;
    // Twenty names joined by ", " come to 168 characters, well over the limit. The first 97 and
    // three dots make 100 between the quotes, wherever the cut falls within a name.
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("Firma%1").arg(i);
    const QString text = RefusedDeleteMessage(many);
    const QString joined = many.join(QStringLiteral(", "));
    EXPECT_TRUE(text.contains(QStringLiteral("\"") + joined.left(97) + QStringLiteral("...\""))) << text.toStdString();
}

// Gives each test sixty-five hidden customers, enough for two full blocks of thirty and a rest of
// five, and helpers that run an edit and count its effect on just these customers.
class CustomerBulk : public CustomersFixture {
protected:
    void SetUp() override
    {
        CustomersFixture::SetUp();
        // The base fixture may skip the test, and then no customers can be created. TearDown
        // checks the same, because it runs after a skip too.
        if (IsSkipped())
            return;
        // They start hidden, so that making them visible is a change that can be counted and a
        // rollback can be seen.
        for (int i = 0; i < 65; ++i)
            ids << customer(unique(QStringLiteral("Bulk")));
        exec(QStringLiteral("UPDATE FIRMA SET UKRYTY = true WHERE ID = ANY(string_to_array(:I, ',')::int[])"),
             {idText()});
    }
    void TearDown() override
    {
        // Removed before the base fixture is torn down, while its connection can still be used.
        if (!IsSkipped())
            exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = ANY(string_to_array(:I, ',')::int[])"), {idText()});
        CustomersFixture::TearDown();
    }
    QString idText() const
    {
        // Joined into one text that the SQL splits into an integer array, so a single parameter
        // carries all the ids.
        QStringList s;
        for (int id : ids)
            s << QString::number(id);
        return s.join(QLatin1Char(','));
    }
    int countOf(const QString& Where, const QVariantList& More = {})
    {
        // The id list is the first parameter, so the values in More follow in the order their
        // names appear in Where. The condition is appended after AND, so one containing OR needs
        // parentheses of its own.
        QVariantList p{idText()};
        p << More;
        return count(QStringLiteral("SELECT COUNT(*) FROM FIRMA F WHERE F.ID = ANY(string_to_array(:I, ',')::int[]) AND ")
                         + Where,
                     p);
    }
    // Runs the edit on a transaction of its own, as the dialog does.
    std::optional<QString> run(const TBulkEdit& Edit, QStringList* Seen = nullptr,
                               std::function<void(const QString&)> Hook = {})
    {
        std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
        // The callback gets the text of each statement. It is noted before the hook runs, so a
        // statement whose hook throws is still among those seen.
        auto error = RunBulkEdit(*tx, ids, Edit, [&](const QString& sql) {
            if (Seen)
                *Seen << sql;
            if (Hook)
                Hook(sql);
        });
        // RunBulkEdit returns the error text, or nothing on success, and leaves the end of the
        // transaction to its caller. That is why a false result of run() means the edit went
        // through and was committed.
        if (error)
            RollbackTransaction(*tx);
        else
            CommitTransaction(*tx);
        return error;
    }
    QList<int> ids;
};

TEST_F(CustomerBulk, SixtyFiveCustomersAreChangedInThreeStatementsOfThirtyThirtyAndFive)
{
    QStringList seen;
    TBulkEdit edit;
    edit.Hidden = false;
    EXPECT_FALSE(run(edit, &seen));
    // Has to stop the test on failure, as the loop below reads three entries.
    ASSERT_EQ(seen.size(), 3);
    const int sizes[] = {30, 30, 5};
    // Counts the commas after "IN (" and adds one: thirty ids are separated by twenty-nine commas.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(seen.at(i).section(QStringLiteral("IN ("), 1).count(QLatin1Char(',')) + 1, sizes[i]) << seen.at(i).toStdString();
    // Only "Widoczność" with "Ukryty?" unticked: all of them visible.
    EXPECT_EQ(countOf(QStringLiteral("NOT F.UKRYTY")), 65);
}

TEST_F(CustomerBulk, SetItemsFollowTheDialogsOrderAndTextsAreBound)
{
    TBulkEdit edit;
    // A field holding a null value still counts as chosen and writes NULL. Fields left unset do
    // not appear in the statement at all, which is how the edit leaves them alone.
    edit.Gross = QVariant();
    // Would break the statement if it were pasted in. Since it is bound, the very same text can be
    // counted in the table afterwards.
    edit.ExportRemarks = QStringLiteral("O'Brien); DROP TABLE FIRMA; --");
    edit.PriceKind = 2;
    edit.Hidden = true;
    QVariantMap params;
    // The order is fixed and does not follow the assignments above: gross was set first and comes
    // last. Hidden and NULL are written into the statement, price kind and remarks go in as
    // parameters.
    EXPECT_EQ(BulkSetList(edit, &params),
              QStringLiteral("D_CENA = :D_CENA,\nUKRYTY = True,\nUWAGI_EKSPORT = :UWAGI_EKSPORT,\nB_BRUTTO = NULL"));
    EXPECT_FALSE(run(edit));
    EXPECT_EQ(countOf(QStringLiteral("F.UWAGI_EKSPORT = :U AND F.D_CENA = 2 AND F.B_BRUTTO IS NULL"),
                      {*edit.ExportRemarks}),
              65);
}

TEST_F(CustomerBulk, GroupLinksAreAddedOnlyWhereMissingAndNeverRemoved)
{
    const int g = group(unique(QStringLiteral("Grupa")));
    const int other = group(unique(QStringLiteral("Inna")));
    exec(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:A, :G), (:A, :O)"),
         {ids.at(0), g, other});
    TBulkEdit edit;
    // The group is given twice and the first customer already has it, yet 65 links are expected,
    // one for each customer. A plain insert would add 130 to the one already there. The link to
    // the other group must survive, because the edit only adds.
    edit.Groups = {g, g};
    EXPECT_FALSE(run(edit));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {g}), 65);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {other}), 1);
    // The links go before the groups, so that no link is left naming a deleted group.
    exec(QStringLiteral("DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM IN (:G, :O)"), {g, other});
    exec(QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID IN (:G, :O)"), {g, other});
}

TEST_F(CustomerBulk, AFailedStatementStopsTheRunAndLeavesEveryCustomerUnchanged)
{
    QStringList seen;
    TBulkEdit edit;
    edit.Hidden = false;
    int n = 0;
    // The second block fails after the first thirty customers have been changed in the same
    // transaction. RunBulkEdit turns the exception into its error text, and run() then rolls back;
    // without that, thirty customers would stay visible and the count at the end would be 35.
    const auto error = run(edit, &seen, [&](const QString&) {
        if (++n == 2)
            throw kel::db::DbError(QStringLiteral("serwer odmówił"));
    });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, QStringLiteral("serwer odmówił"));
    EXPECT_EQ(seen.size(), 2);  // nothing ran after the failure
    EXPECT_EQ(countOf(QStringLiteral("F.UKRYTY")), 65);
}

TEST_F(CustomerLogic, GroupBankAccountChangesEveryCustomerOfTheGroupAndNothingForAnEmptyOne)
{
    const int bank = insertId(main(), QStringLiteral("INSERT INTO KONTOBANKOWE (BANK, NRKONTA, B_AKTYWNE) VALUES ('Bank', '11 2222', 1)"));
    const int full = group(unique(QStringLiteral("Pelna")));
    const int empty = group(unique(QStringLiteral("Pusta")));
    const int a = customer(unique(QStringLiteral("GrA")));
    const int b = customer(unique(QStringLiteral("GrB")));
    const int outside = customer(unique(QStringLiteral("GrC")));
    // A name used twice takes one value, and values go by first appearance: :A, :G, :B, hence the
    // group in the middle.
    exec(QStringLiteral("INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (:A, :G), (:B, :G)"), {a, full, b});
    // The result is the number of customers changed. An empty group must give 0 and touch no one,
    // rather than widen the update to all customers.
    EXPECT_EQ(SetGroupBankAccount(main(), empty, bank), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE X_KONTOBANKOWE = :K"), {bank}), 0);
    EXPECT_EQ(SetGroupBankAccount(main(), full, bank), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE X_KONTOBANKOWE = :K AND ID IN (:A, :B)"), {bank, a, b}), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE X_KONTOBANKOWE IS NULL AND ID = :C"), {outside}), 1);
    // Taken apart from the links inwards: links, customers, groups, and the bank account last,
    // since customers still refer to it until they are gone.
    exec(QStringLiteral("DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = :G"), {full});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B, :C)"), {a, b, outside});
    exec(QStringLiteral("DELETE FROM GRUPAFIRM WHERE ID IN (:G, :E)"), {full, empty});
    exec(QStringLiteral("DELETE FROM KONTOBANKOWE WHERE ID = :K"), {bank});
}

TEST_F(CustomerLogic, PickerFindsADashedNipByItsDigitsAndKeepsSalesmenToTheirCustomers)
{
    const QString name = unique(QStringLiteral("Wybor"));
    // All three customers have the same ten digits, so only visibility and the salesman can tell
    // them apart. The filter "12345" lies across the dashes of 981-234-56-70 and is found only
    // once they are removed.
    const int mine = customer(name, QStringLiteral("981-234-56-70"));
    const int hidden = customer(name + QStringLiteral("_ukryty"), QStringLiteral("9812345670"));
    exec(QStringLiteral("UPDATE FIRMA SET UKRYTY = true WHERE ID = :ID"), {hidden});
    const int salesman = md().user(unique(QStringLiteral("hand")));
    exec(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"), {mine, salesman});
    const int notMine = customer(unique(QStringLiteral("Obcy")), QStringLiteral("981-234-56-70"));
    // User 0 lifts the limit to a salesman's own customers, and the group parameters are set so
    // that no group narrows the result. The filter goes in without wildcards, as the query matches
    // inside the text by itself.
    auto ids = [&](const QString& filter, int user, bool hiddenToo) {
        kel::db::Query q(main(), PickerSql());
        q.setParam(QStringLiteral("FILTER"), filter);
        q.setParam(QStringLiteral("GRUPA_ID"), 0);
        q.setParam(QStringLiteral("WSZYSTKIE"), true);
        q.setParam(QStringLiteral("POKAZUKRYTYCH"), hiddenToo);
        q.setParam(QStringLiteral("WITHOUT_ID"), 0);
        q.setParam(QStringLiteral("X_UZYTKOWNIK"), user);
        q.open();
        QList<int> out;
        for (bool ok = q.first(); ok; ok = q.next())
            out << q.field(QStringLiteral("ID")).asInteger();
        // The query has an order of its own; sorted by id, the result can be compared with
        // customers listed in the order they were created.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(ids(QStringLiteral("12345"), 0, false), (QList<int>{mine, notMine}));
    EXPECT_EQ(ids(QStringLiteral("12345"), 0, true), (QList<int>{mine, hidden, notMine}));
    // The hidden customer is not linked to the salesman, so it stays out even with hidden ones
    // shown.
    EXPECT_EQ(ids(QStringLiteral("12345"), salesman, true), QList<int>{mine});
    exec(QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {salesman});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B, :C)"), {mine, hidden, notMine});
}

// The list's filter finds in the common name, the address with its city,
// the symbol, the e-mail and the NIP's digits, whatever the case of
// Polish letters, exactly the customers the tests of each text alone find
// (the trigram index only picks the candidates): nothing across two texts,
// wildcards as typed, every customer for an empty box.
TEST_F(CustomerLogic, TheListsFilterFindsWhatTheTestsOfEachTextFind)
{
    // Put in front of each name to keep the rows apart from other customers. The expected ids
    // follow the order of the rows below.
    const QString tag = unique(QStringLiteral("Szuk"));
    struct Row {
        const char* name;
        const char* street;
        const char* city;
        const char* symbol;
        const char* email;
        const char* nip;
    };
    const Row rows[] = {
        {"Żółta Łąka", "ul. Długa 5", "Łódź", "ZL1", "biuro@laka.pl", "00-70-11-22"},
        {"Zielony Sklep", "", "Kraków", "ZS_2", "", "5260007012"},
        {"Kowalski", "Polna 100%", "", "KOW", "jan@kowalski.pl", ""},
        {"Ósemka", "ul. Ósma 8", "Łęczyca", "", "osemka@firma.pl", "PL 777-000-70-70"},
    };
    QList<int> ids;
    for (const Row& r : rows) {
        const int id = customer(tag + QLatin1Char(' ') + QString::fromUtf8(r.name), QString::fromUtf8(r.nip));
        exec(QStringLiteral("UPDATE FIRMA SET FIRMA_ADRES = :A, MIASTO = :M, SYMBOL = :S, EMAIL = :E WHERE ID = :ID"),
             {QString::fromUtf8(r.street), QString::fromUtf8(r.city), QString::fromUtf8(r.symbol),
              QString::fromUtf8(r.email), id});
        ids << id;
    }
    auto found = [&](const QString& Sql, const QString& Pattern) {
        kel::db::Query q(main(), Sql);
        q.setParam(QStringLiteral("FILTER"), Pattern);
        // The plain comparison query knows only the filter, while the list's query has further
        // parameters, which are set here to let every visible customer through.
        if (Sql.contains(QStringLiteral(":GRUPA_ID"))) {
            q.setParam(QStringLiteral("GRUPA_ID"), 0);
            q.setParam(QStringLiteral("WSZYSTKIE"), true);
            q.setParam(QStringLiteral("POKAZUKRYTYCH"), false);
            q.setParam(QStringLiteral("X_UZYTKOWNIK"), 0);
        }
        q.open();
        QList<int> out;
        for (bool ok = q.first(); ok; ok = q.next())
            if (ids.contains(q.field(QStringLiteral("ID")).asInteger()))
                out << q.field(QStringLiteral("ID")).asInteger();
        std::sort(out.begin(), out.end());
        return out;
    };
    // The reference for the fast query: each text tested on its own, slowly but plainly. SAMECYFRY
    // reduces the NIP to its digits, as the list has to do.
    const QString eachText = QStringLiteral(
        "SELECT F.ID FROM V_FIRMA F WHERE F.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%' "
        "OR F.ADRES ILIKE '%' || :FILTER || '%' OR F.SYMBOL ILIKE '%' || :FILTER || '%' "
        "OR F.EMAIL ILIKE '%' || :FILTER || '%' OR SAMECYFRY(F.NIP) ILIKE '%' || :FILTER || '%'");
    // "0070" is found in three NIPs once only digits are left: 00701122, 5260007012 and
    // 7770007070. "ós*8" reaches from "Ósma" to the house number, and "os?mka" matches the e-mail,
    // where the word is spelled without the accent. Case is ignored, but o and ó remain different
    // letters.
    const struct {
        const char* typed;
        QList<int> expected;
    } cases[] = {
        {"ŻÓŁTA łĄKA", {ids[0]}},
        {"długa 5, łódź", {ids[0]}},
        {"Łęczyca", {ids[3]}},
        {"zs_2", {ids[1]}},
        {"@KOWALSKI", {ids[2]}},
        {"0070", {ids[0], ids[1], ids[3]}},
        {"7770007070", {ids[3]}},
        {"100%", {ids[2]}},
        {"Łą", {ids[0]}},
        {"ós*8", {ids[3]}},
        {"os?mka", {ids[3]}},
        // Two texts side by side are no one text.
        {"Łąka ul.", {}},
        {"KOW jan", {}},
        {"nic takiego", {}},
    };
    for (const auto& c : cases) {
        // Turns what the user types into a LIKE pattern, with * and ? as wildcards. Both queries
        // get the same pattern, so a difference between them comes from the queries alone.
        const QString pattern = kel::db::likePattern(QString::fromUtf8(c.typed));
        const QList<int> list = found(CustomerListSql(), pattern);
        EXPECT_EQ(list, c.expected) << c.typed;
        EXPECT_EQ(list, found(eachText, pattern)) << c.typed;
    }
    // The box as the list opens and once cleared: every customer.
    for (const QString& all : {QStringLiteral("%"), QString()})
        EXPECT_EQ(found(CustomerListSql(), all), ids);
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = ANY (CAST(:IDS AS integer[]))"), {QVariant::fromValue(ids)});
}

// The list shows a customer's salespeople as GET_FIRMA_PROWADZI puts them
// together, through whatever changes the links and the users go.
TEST_F(CustomerLogic, TheListsSalespeopleFollowTheLinksAndTheUsers)
{
    const QString tag = unique(QStringLiteral("Prow"));
    const int a = customer(tag + QStringLiteral(" A"));
    const int b = customer(tag + QStringLiteral(" B"));
    const int nowak = md().user(unique(QStringLiteral("pn")), QStringLiteral("Jan"), QStringLiteral("Nowak"));
    // The blanks around the first name must not appear in the list, which is expected to show "Ewa
    // Lis".
    const int lis = md().user(unique(QStringLiteral("pl")), QStringLiteral(" Ewa "), QStringLiteral("Lis"));
    auto shown = [&](int Customer) {
        kel::db::Query q(main(), CustomerListSql());
        q.setParam(QStringLiteral("FILTER"), tag);
        q.setParam(QStringLiteral("GRUPA_ID"), 0);
        q.setParam(QStringLiteral("WSZYSTKIE"), true);
        q.setParam(QStringLiteral("POKAZUKRYTYCH"), false);
        q.setParam(QStringLiteral("X_UZYTKOWNIK"), 0);
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            if (q.field(QStringLiteral("ID")).asInteger() == Customer) {
                const QString list = q.field(QStringLiteral("PROWADZI")).asString();
                // Every call compares the stored list with the one the database function works out
                // afresh, so each step below checks both the expected text and their agreement.
                EXPECT_EQ(list, value(QStringLiteral("SELECT GET_FIRMA_PROWADZI(:F)"), {Customer}).toString());
                return list;
            }
        ADD_FAILURE() << "customer not listed";
        return QString();
    };
    const QString crlf = QStringLiteral(",\r\n");
    EXPECT_EQ(shown(a), QString());
    exec(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U), (:F, :V)"), {a, nowak, lis});
    // The order goes by surname: Lis comes before Nowak, and after the change to Zając the same
    // person moves to the end.
    EXPECT_EQ(shown(a), QStringLiteral("Ewa Lis") + crlf + QStringLiteral("Jan Nowak"));
    exec(QStringLiteral("UPDATE UZYTKOWNIK SET NAZWISKO = 'Zając' WHERE ID = :U"), {lis});
    EXPECT_EQ(shown(a), QStringLiteral("Jan Nowak") + crlf + QStringLiteral("Ewa Zając"));
    // A link moved to another customer, then the last one removed.
    exec(QStringLiteral("UPDATE FIRMA_X_UZYTKOWNIK SET X_FIRMA = :B WHERE X_FIRMA = :A AND X_UZYTKOWNIK = :U"),
         {b, a, nowak});
    // Moving a link changes two customers at once: the old one must lose the name and the new one
    // must gain it.
    EXPECT_EQ(shown(a), QStringLiteral("Ewa Zając"));
    EXPECT_EQ(shown(b), QStringLiteral("Jan Nowak"));
    exec(QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :A"), {a});
    EXPECT_EQ(shown(a), QString());
    // A user removed leaves the customers he handled.
    exec(QStringLiteral("DELETE FROM UZYTKOWNIK WHERE ID = :U"), {nowak});
    EXPECT_EQ(shown(b), QString());
    // A customer without salespeople has no row at all in FIRMA_PROWADZI, not a row with an empty
    // text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_PROWADZI WHERE X_FIRMA IN (:A, :B)"), {a, b}), 0);
    exec(QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA IN (:A, :B)"), {a, b});

    // One statement giving twenty thousand customers a salesperson, in one
    // transaction, and one taking him away again.
    exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA) SELECT :T || g, :T || g "
                        "FROM generate_series(1, 20000) g"),
         {tag + QStringLiteral(" wiele ")});
    // The explicit transaction holds one statement that touches twenty thousand customers, so the
    // stored lists have to be right for a whole set of links and not just for one link at a time.
    exec(QStringLiteral("BEGIN"));
    exec(QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) SELECT ID, :U FROM FIRMA "
                        "WHERE NAZWAZWYCZAJOWA LIKE :T || '%'"),
         {lis, tag + QStringLiteral(" wiele ")});
    exec(QStringLiteral("COMMIT"));
    // Every customer must have its row with the current surname, Zając, given to this user earlier
    // in the test.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_PROWADZI P JOIN FIRMA F ON F.ID = P.X_FIRMA "
                                   "WHERE F.NAZWAZWYCZAJOWA LIKE :T || '%' AND P.PROWADZI = 'Ewa Zając'"),
                    {tag + QStringLiteral(" wiele ")}),
              20000);
    exec(QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = :U"), {lis});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_PROWADZI P JOIN FIRMA F ON F.ID = P.X_FIRMA "
                                   "WHERE F.NAZWAZWYCZAJOWA LIKE :T || '%'"),
                    {tag + QStringLiteral(" wiele ")}),
              0);
    // Customers and user go last, after the links that name them.
    exec(QStringLiteral("DELETE FROM FIRMA WHERE NAZWAZWYCZAJOWA LIKE :T || '%'"), {tag + QStringLiteral(" wiele ")});
    exec(QStringLiteral("DELETE FROM UZYTKOWNIK WHERE ID = :U"), {lis});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID IN (:A, :B)"), {a, b});
}

// Two workstations giving one customer a salesperson each at once: the
// second waits for the first, and the list shows both once both are saved.
TEST_F(CustomerLogic, TwoWorkstationsAddingSalespeopleToOneCustomerLoseNeither)
{
    const QString tag = unique(QStringLiteral("Dwa"));
    const int a = customer(tag);
    const int nowak = md().user(unique(QStringLiteral("dn")), QStringLiteral("Jan"), QStringLiteral("Nowak"));
    const int lis = md().user(unique(QStringLiteral("dl")), QStringLiteral("Ewa"), QStringLiteral("Lis"));
    // Two further connections play the workstations. The customer and users were saved through the
    // main one beforehand, since another connection sees only committed rows.
    auto first = kel::test::openCompany();
    first->exec(QStringLiteral("BEGIN"));
    kel::test::exec(*first, QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"),
                    {a, nowak});
    // Set once the second connection is open and in its transaction, so the half second below
    // measures the wait for the insert and not the time to connect.
    std::promise<void> started;
    auto second = std::async(std::launch::async, [&] {
        auto c = kel::test::openCompany();
        c->exec(QStringLiteral("BEGIN"));
        started.set_value();
        kel::test::exec(*c, QStringLiteral("INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (:F, :U)"),
                        {a, lis});
        c->exec(QStringLiteral("COMMIT"));
    });
    started.get_future().wait();
    // A timeout is the wanted outcome here: the second insert is held up by the open transaction
    // of the first. The check does not end the test, because the commit after it must run in any
    // case; a future from std::async waits for its thread when destroyed, and that thread would
    // still be waiting for the first.
    EXPECT_EQ(second.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the second workstation did not wait for the first";
    first->exec(QStringLiteral("COMMIT"));
    // Waits for the second commit before the list is read, and passes on any exception thrown in
    // the thread.
    second.get();
    // Had the second built its list without seeing the first one's link, only Ewa Lis would be
    // stored.
    EXPECT_EQ(value(QStringLiteral("SELECT PROWADZI FROM FIRMA_PROWADZI WHERE X_FIRMA = :F"), {a}).toString(),
              QStringLiteral("Ewa Lis,\r\nJan Nowak"));
    exec(QStringLiteral("DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :A"), {a});
    exec(QStringLiteral("DELETE FROM UZYTKOWNIK WHERE ID IN (:U, :V)"), {nowak, lis});
    exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = :A"), {a});
}

} // namespace
