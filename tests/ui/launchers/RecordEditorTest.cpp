// Record editors on the launcher's transaction, the copies, the dialogs
// that write a row of the caller's query and the launchers with a
// statement of their own, with stub windows against the database.
#include "tests/ui/launchers/LauncherFixture.h"

#include "core/MirtUtils.h"
#include "platform/db/QueryModel.h"
#include "tests/support/Offscreen.h"
#include "ui/GridLook.h"
#include "ui/MirtLaunchers.h"

#include <QTableView>

using namespace kel::test;
using kel::db::Connection;
using kel::ui::DialogKind;

namespace {

// The stub commits the launcher's transaction as a real editor's OK does.
auto commitOnShow = [](TStubForm&, TSeen& seen) { ASSERT_TRUE(CommitTransaction(*seen.Connection)); };

// A caller's grid over a query of the main connection.
struct TCallerGrid {
    explicit TCallerGrid(const QString& Sql)
        : model(*DM->MirtConnection)
    {
        // The SQL is set and fetched before the view is attached, so the view starts on a model
        // that already has its rows, and a test can read totalRowCount() straight after
        // construction.
        model.setSql(Sql);
        model.refresh();
        view.setModel(&model);
    }
    // The model is declared before the view, so it is built first and destroyed last. The view
    // does not outlive the model it shows.
    kel::db::QueryModel model;
    QTableView view;
};

// Fixture for the launchers that open an editor on a database row. Its helpers count through the
// fixture's count(), outside the editor's transaction. They therefore show what another session
// would see, and uncommitted rows do not appear in them.
class RecordEditorTest : public LauncherFixture {
protected:
    int customerRows(int id) { return count(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE ID = :ID"), {id}); }
    // Only a link to user 901 counts, the user these tests expect the launchers to write for. A
    // link to somebody else would leave the result at 0.
    int linkRows(int id)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :ID AND X_UZYTKOWNIK = 901"),
                     {id});
    }
};

// Runs the launcher three times: cancelled with both rights, confirmed with both, and confirmed
// with 512 alone. The first run compares what the editor's connection sees with what the outside
// sees while the editor is still open.
TEST_F(RecordEditorTest, NewCustomerLinksItsUserInTheEditorsTransactionAndCancelLeavesNothing)
{
    grant({512, 516});
    // No count can be -1, so a callback that never ran fails the checks below instead of passing
    // as zero rows.
    int seenOnEditor = -1, seenFromOutside = -1;
    {
        // The callback runs while the editor is shown, which is the one moment when the
        // placeholder exists but is uncommitted. After the launcher returns it is too late to
        // look.
        TRowStub stub(row("ShowEditKlientForm"), mrCancel, {}, [&](TStubForm&, TSeen& seen) {
            seenOnEditor = value(*seen.Connection,
                                 QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = :ID"), {seen.Id})
                               .toInt();
            // Both counts are zero or more, so a sum of 0 proves that neither the customer nor its
            // link is visible.
            seenFromOutside = customerRows(seen.Id) + linkRows(seen.Id);
        });
        // The launcher takes id by reference. It goes in as 0 for a new record and comes back
        // naming the row that was inserted.
        int id = 0;
        EXPECT_FALSE(ShowEditKlientForm(id, nullptr, true, nullptr));
        EXPECT_EQ(stub.Seen.Calls, 1);
        EXPECT_TRUE(stub.Seen.IsNew);
        EXPECT_EQ(seenOnEditor, 1);
        EXPECT_EQ(seenFromOutside, 0) << "nothing is visible before the editor commits";
        // Id names the placeholder, which went with the transaction.
        EXPECT_GT(id, 0);
        EXPECT_EQ(customerRows(id) + linkRows(id), 0);
    }
    {
        TRowStub stub(row("ShowEditKlientForm"), mrOk, {}, commitOnShow);
        int id = 0;
        EXPECT_TRUE(ShowEditKlientForm(id, nullptr, true, nullptr));
        EXPECT_EQ(customerRows(id), 1);
        EXPECT_EQ(linkRows(id), 1);
    }
    // Without 516 the customer belongs to nobody in particular.
    revokeAll();
    // 512 alone is enough to open the editor, while 516 decides whether the link row is written.
    // The earlier grant has to be revoked first, or 516 would still hold here.
    grant({512});
    TRowStub stub(row("ShowEditKlientForm"), mrOk, {}, commitOnShow);
    int id = 0;
    EXPECT_TRUE(ShowEditKlientForm(id, nullptr, true, nullptr));
    EXPECT_EQ(customerRows(id), 1);
    EXPECT_EQ(linkRows(id), 0);
    // Three launches without a connection of the caller's, so one connection was opened for each.
    EXPECT_EQ(connectionsOpened, 3);
}

// A new item is requested with the modal argument false and must still be shown modally. An
// existing one with the same argument is opened beside the caller, and the second half follows
// that editor until it is closed and deleted.
TEST_F(RecordEditorTest, NewGoodsAreEditedModallyEvenWhenAskedOtherwise)
{
    grant({522, 523});
    const int supplier = md().customer({.name = QStringLiteral("Dostawca")});
    {
        TRowStub stub(row("ShowEditTowarForm"), mrOk, {}, [&](TStubForm&, TSeen& seen) {
            // The flag reads as '1' because B_USLUGA holds a number, the 1 passed to the launcher.
            // A boolean column such as B_AKTYWNY would be joined as 'true' or 'false'.
            EXPECT_EQ(text(*seen.Connection, QStringLiteral("SELECT NAZWA || '/' || B_USLUGA FROM TOWAR WHERE ID = :ID"),
                           {seen.Id}),
                      QStringLiteral("Usługa transportowa/1"));
            // The supplier link must already exist when the editor opens, and it is read on the
            // editor's connection because nothing has been committed yet.
            EXPECT_EQ(value(*seen.Connection,
                            QStringLiteral("SELECT X_FIRMA FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = :ID"), {seen.Id})
                          .toInt(),
                      supplier);
            // ASSERT inside a lambda leaves only the lambda. If the commit fails, the test is
            // marked as failed but the launcher call and the checks after it still run.
            ASSERT_TRUE(CommitTransaction(*seen.Connection));
        });
        int id = 0;
        EXPECT_TRUE(ShowEditTowarForm(id, nullptr, supplier, false, 1, QStringLiteral("Usługa transportowa"), nullptr));
        EXPECT_TRUE(stub.Seen.ShownModally);
        EXPECT_TRUE(stub.Seen.Modal);
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Name")).toString(), QStringLiteral("Usługa transportowa"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE ID = :ID"), {id}), 1);
    }
    // An existing item may be edited beside the caller: the launcher
    // returns at once with its default, the main window owning the editor.
    const int existing = md().goods({.name = QStringLiteral("Stary")});
    QWidget caller;
    TRowStub stub(row("ShowEditTowarForm"), 0);
    int id = existing;
    // False here is not a cancel. The launcher returns before the user has decided anything, so
    // the value is only this launcher's default. The profile launcher in the next test returns
    // true in the same situation.
    EXPECT_FALSE(ShowEditTowarForm(id, nullptr, 0, false, 0, QString(), &caller));
    ASSERT_TRUE(stub.Seen.Form);
    EXPECT_TRUE(stub.Seen.Form->isVisible());
    EXPECT_FALSE(stub.Seen.ShownModally);
    EXPECT_EQ(stub.Seen.AppWindow, 1);
    EXPECT_EQ(stub.Seen.Id, existing);
    EXPECT_FALSE(stub.Seen.IsNew);
    // QPointer becomes null when its object is deleted, so the connection can be checked after the
    // editor has gone without touching freed memory.
    QPointer<Connection> connection = stub.Seen.Connection;
    ASSERT_TRUE(connection);
    stub.Seen.Form->close();
    // Closing only schedules the deletion. No event loop runs here to carry it out, so the
    // deferred deletes are sent by hand. Without this line the form and its connection would still
    // exist at the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stub.Seen.Form);
    EXPECT_FALSE(connection) << "the editor's transaction goes with it";
}

// Follows a non-modal editor from launch to deletion. The caller's grid must keep its old rows
// after the commit and reload only when the editor goes, then stand on the new row.
TEST_F(RecordEditorTest, NonModalEditorReturnsAtOnceAndItsCallersGridIsRefreshedOnClose)
{
    TCallerGrid grid(QStringLiteral("SELECT ID, NAZWA FROM PROFIL ORDER BY ID"));
    kel::db::QueryModel& model = grid.model;
    QTableView& view = grid.view;
    // Taken before the launch, so the placeholder row and its commit can be measured against it.
    const int before = model.totalRowCount();
    QWidget caller;

    TRowStub stub(row("ShowEditProfilForm"), 0);
    int id = 0;
    // The view is handed over along with the id, which gives the launcher the grid to refresh
    // later, long after this call has returned.
    EXPECT_TRUE(ShowEditProfilForm(id, &view, false, &caller));
    ASSERT_TRUE(stub.Seen.Form);
    EXPECT_FALSE(stub.Seen.ShownModally);
    EXPECT_EQ(stub.Seen.Form->windowModality(), Qt::NonModal) << "the caller stays usable";
    EXPECT_GT(id, 0);
    // The user saves and closes the editor.
    kel::test::exec(*stub.Seen.Connection, QStringLiteral("UPDATE PROFIL SET NAZWA = 'Sklep' WHERE ID = :ID"), {id});
    ASSERT_TRUE(CommitTransaction(*stub.Seen.Connection));
    // The row is committed by now and a fresh query would find it. An unchanged count shows that
    // the refresh hangs on the end of the editor and not on the commit.
    EXPECT_EQ(model.totalRowCount(), before) << "not before the editor goes";
    stub.Seen.Form->done(mrOk);
    // The grid is checked after the deferred deletes have been delivered, since done() by itself
    // leaves the form waiting for deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(model.totalRowCount(), before + 1);
    // A larger count alone would not show where the grid stands. The current row must be the one
    // the editor stored.
    EXPECT_EQ(CurrentKeyValue(&view, QStringLiteral("ID")).toInt(), id);
}

TEST_F(RecordEditorTest, AFailedPlaceholderOpensNoEditor)
{
    // An attachment of a receivable that does not exist is refused by the
    // database: the editor would have nothing to store into.
    TRowStub stub(row("ShowEditZalacznikForm"), mrOk);
    int id = 0;
    // Kind 24 stores the owner in X_NALEZNOSC, as the next test shows, and no receivable has the
    // id 999999. The insert fails, id keeps its 0, and the user gets one error dialog in place of
    // an editor.
    EXPECT_FALSE(ShowEditZalacznikForm(id, 24, 999999, nullptr, true, nullptr, nullptr));
    EXPECT_EQ(stub.Seen.Calls, 0);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(recorder().count(DialogKind::Error), 1u);
}

// The owner's kind selects the column of ZALACZNIK that receives the owner's id. All launches
// share one transaction belonging to the caller, which the launcher must use without opening its
// own and without ending it.
TEST_F(RecordEditorTest, AttachmentsGoToTheirOwnersColumnOnTheCallersTransaction)
{
    const int customer = md().customer({.name = QStringLiteral("K")});
    const int receivable = insertId(*DM->MirtConnection,
                                    QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, DATA, KWOTA, NALEZNOSC, X_WALUTA) "
                                                   "VALUES (:F, CURRENT_DATE, 1, 1, -1)"),
                                    {customer});
    const int payable = insertId(*DM->MirtConnection,
                                 QStringLiteral("INSERT INTO ZOBOWIAZANIE (X_FIRMA, DATA, KWOTA, ZOBOWIAZANIE, X_WALUTA) "
                                                "VALUES (:F, CURRENT_DATE, 1, 1, -1)"),
                                 {customer});
    // Kinds 24 and 25 each have a column of their own. Kind 7 has none: the editor still opens and
    // the launcher returns true, but no row is inserted and id stays 0.
    struct Case {
        int kind, ownerId;
        const char* column;  // null: no row
    } cases[] = {{24, receivable, "X_NALEZNOSC"}, {25, payable, "X_ZOBOWIAZANIE"}, {7, receivable, nullptr}};
    // The test owns this connection for the whole loop, and the launcher only borrows it through
    // get().
    std::unique_ptr<Connection> callers(OpenTransactionConnection(nullptr, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TRowStub stub(row("ShowEditZalacznikForm"), mrOk);
        int id = 0;
        EXPECT_TRUE(ShowEditZalacznikForm(id, c.kind, c.ownerId, callers.get(), true, nullptr, nullptr));
        EXPECT_EQ(stub.Seen.Connection, callers.get());
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("OwnerKind")).toInt(), c.kind);
        if (c.column) {
            EXPECT_GT(id, 0);
            // A column name cannot be bound as a parameter, so it is put into the text. The row is
            // read on the caller's connection, as no other one can see it yet.
            EXPECT_EQ(value(*callers, QStringLiteral("SELECT %1 FROM ZALACZNIK WHERE ID = :ID").arg(QLatin1String(c.column)),
                            {id})
                          .toInt(),
                      c.ownerId);
        } else {
            EXPECT_EQ(id, 0);
        }
    }
    // The launcher opened nothing for the three cases. The connection the test opened for itself
    // does not enter this count.
    EXPECT_EQ(connectionsOpened, 0);
    EXPECT_TRUE(callers->inTransaction()) << "the caller's transaction is the caller's to end";
    // Two attachments were inserted in the loop, yet the outside finds none, because the caller's
    // transaction is still open.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZALACZNIK")), 0);
}

// Gives the copy tests one source item with a single row in each link table, plus two CECHA rows
// that differ in RODZAJ. Expected counts on a copy are therefore 1, or 0 for what must stay
// behind.
class GoodsCopyTest : public RecordEditorTest {
protected:
    void SetUp() override
    {
        RecordEditorTest::SetUp();
        // A skip raised in the base SetUp() returns only from that function. Without this check
        // the inserts below would run even though the test is being skipped.
        if (IsSkipped())
            return;
        grant({522});
        source = md().goods({.name = QStringLiteral("Młotek"), .symbol = QStringLiteral("MŁ-1"), .price = QStringLiteral("12.50")});
        const int customer = md().customer({.name = QStringLiteral("Hurt")});
        const int group = insertId(*DM->MirtConnection, QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Narzędzia')"));
        kel::test::exec(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO SYMBOLTOWARU (X_TOWAR, X_FIRMA, SYMBOL) VALUES (:T, :F, 'H-77')"),
                        {source, customer});
        kel::test::exec(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) VALUES (:T, :G, true)"),
                        {source, group});
        kel::test::exec(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO TOWAR_X_DOSTAWCA (X_TOWAR, X_FIRMA) VALUES (:T, :F)"), {source, customer});
        // Both rows carry the same X_ELEMENT but a different RODZAJ. Only the row with RODZAJ 1
        // belongs on a copy; the other catches a copy that selects by X_ELEMENT alone.
        kel::test::exec(*DM->MirtConnection,
                        QStringLiteral("INSERT INTO CECHA (X_ELEMENT, X_CECHA_DEFINICJA, RODZAJ, WARTOSC) "
                                       "VALUES (:T, -2, 1, 'stal'), (:T, -2, 2, 'obca')"),
                        {source});
        // Taken after the source was inserted, so the source is included in the number.
        hammers = count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE NAZWA = 'Młotek'"));
    }
    void TearDown() override
    {
        // TearDown() also runs after a skipped SetUp(), when DM may be null. The trigger goes
        // before its function, because PostgreSQL refuses to drop a function that a trigger still
        // uses. Left in place, the trigger would make the supplier insert in the next SetUp()
        // fail.
        if (DM)
            exec(QStringLiteral("DROP TRIGGER IF EXISTS TEST_REFUSE ON TOWAR_X_DOSTAWCA; "
                                "DROP FUNCTION IF EXISTS TEST_REFUSE()"));
        RecordEditorTest::TearDown();
    }
    // Rows with the source's name beyond those present at the end of SetUp(). With one such row at
    // the start and two now, the result is 1.
    int copies() { return count(QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE NAZWA = 'Młotek'")) - hammers; }
    int source = 0;
    int hammers = 0;
};

// A trigger refuses the new supplier link. The symbols and groups must then be unchanged, and so
// must the goods themselves, which shows that the whole copy is one transaction.
TEST_F(GoodsCopyTest, AFailureInTheThirdLinkCopyLeavesNothing)
{
    // The trigger is created here and not in SetUp(), which has to insert a supplier link of its
    // own first.
    exec(QStringLiteral("CREATE FUNCTION TEST_REFUSE() RETURNS trigger LANGUAGE plpgsql AS "
                        "$$ BEGIN RAISE EXCEPTION 'dostawca odrzucony'; END $$; "
                        "CREATE TRIGGER TEST_REFUSE BEFORE INSERT ON TOWAR_X_DOSTAWCA "
                        "FOR EACH ROW EXECUTE FUNCTION TEST_REFUSE()"));
    const int symbols = count(QStringLiteral("SELECT COUNT(*) FROM SYMBOLTOWARU"));
    const int groups = count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW"));
    // This stub would commit if it were shown, so an editor opened on a half-made copy would leave
    // rows behind for the counts below to find.
    TRowStub stub(row("ShowEditTowarForm"), mrOk, {}, commitOnShow);
    EXPECT_FALSE(ShowEditTowarFormCopy(source, nullptr, nullptr));
    EXPECT_EQ(stub.Seen.Calls, 0);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    // The text raised by the database must reach the user inside the error dialog.
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("dostawca odrzucony")));
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SYMBOLTOWARU")), symbols);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW")), groups);
}

TEST_F(GoodsCopyTest, ACopyOfAMissingItemOpensNothing)
{
    TRowStub stub(row("ShowEditTowarForm"), mrOk, {}, commitOnShow);
    // No item has this id, so the launcher has nothing to read and reports that in its own words,
    // before any editor.
    EXPECT_FALSE(ShowEditTowarFormCopy(999999, nullptr, nullptr));
    EXPECT_EQ(stub.Seen.Calls, 0);
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Towar do skopiowania nie istnieje."));
}

TEST_F(GoodsCopyTest, ACopyTakesItsLinksAndOpensAsANewItemWithTheSourcesNameAndSymbol)
{
    TCallerGrid grid(QStringLiteral("SELECT ID, NAZWA FROM TOWAR ORDER BY ID"));
    TRowStub stub(row("ShowEditTowarForm"), mrOk, {}, commitOnShow);
    EXPECT_TRUE(ShowEditTowarFormCopy(source, &grid.view, nullptr));
    ASSERT_EQ(stub.Seen.Calls, 1);
    // The copy launcher shows the form registered under ShowEditTowarForm but is recorded under
    // its own name.
    EXPECT_EQ(stub.Seen.Launcher, QStringLiteral("ShowEditTowarFormCopy"));
    EXPECT_TRUE(stub.Seen.IsNew);
    EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Name")).toString(), QStringLiteral("Młotek"));
    EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Symbol")).toString(), QStringLiteral("MŁ-1"));
    const int copy = stub.Seen.Id;
    // Stops the test if the editor was opened on the source. Most of the counts below would also
    // hold for the source and would prove nothing.
    ASSERT_NE(copy, source);
    EXPECT_EQ(copies(), 1);
    // The price is copied into the row, while SYMBOL is null there and reads as '-'. The source's
    // symbol reaches the editor only as a value, as checked above, and is not stored by the copy
    // itself.
    EXPECT_EQ(text(*DM->MirtConnection, QStringLiteral("SELECT CENA::text || '/' || COALESCE(SYMBOL, '-') FROM TOWAR WHERE ID = :ID"),
                   {copy}),
              QStringLiteral("12.50/-"));
    // One row in each link table, with its content where that matters: the symbol H-77 and the
    // main group flag must come across unchanged.
    for (const char* sql : {"SELECT COUNT(*) FROM SYMBOLTOWARU WHERE X_TOWAR = :ID AND SYMBOL = 'H-77'",
                            "SELECT COUNT(*) FROM TOWAR_X_GRUPATOWAROW WHERE X_TOWAR = :ID AND B_GLOWNA",
                            "SELECT COUNT(*) FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = :ID",
                            "SELECT COUNT(*) FROM CECHA WHERE X_ELEMENT = :ID AND RODZAJ = 1"})
        EXPECT_EQ(count(QString::fromLatin1(sql), {copy}), 1) << sql;
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CECHA WHERE X_ELEMENT = :ID AND RODZAJ = 2"), {copy}), 0);
    // The goods list is back on the copy.
    EXPECT_EQ(CurrentKeyValue(&grid.view, QStringLiteral("ID")).toInt(), copy);
}

// Copies a payable and a receivable from 2016 and reads the new row while its editor is open. Both
// tables go through the same steps, as the amount column is named after its table.
TEST_F(RecordEditorTest, CopiesOfOpenItemsAreOfTodayWithTheSourcesWholeAmountOpen)
{
    const int customer = md().customer({.name = QStringLiteral("K")});
    // Captureless lambdas convert to plain function pointers, so launchers with different
    // signatures fit one field.
    struct Case {
        const char* table;
        const char* amount;
        bool (*launch)(int);
    } cases[] = {
        {"ZOBOWIAZANIE", "ZOBOWIAZANIE", [](int id) { return ShowEditZobowiazanieFormCopy(nullptr, id); }},
        {"NALEZNOSC", "NALEZNOSC", [](int id) {
             // Only the launch matters for receivables. The wrapper supplies true so that both
             // cases can share one check; what happened is proved by the stub and the row.
             ShowEditNaleznoscFormCopy(nullptr, id);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        // The source has KWOTA 30 against a full amount of 100. The two differ so that the copy
        // shows which one it took: its KWOTA must be 100, not 30.
        const int source = insertId(
            *DM->MirtConnection,
            QStringLiteral("INSERT INTO %1 (X_FIRMA, DATA, TERMINPLATNOSCI, KWOTA, %2, X_WALUTA, NR, DOKUMENT, UWAGI) "
                           "VALUES (:F, DATE '2016-03-01', DATE '2016-03-15', 30, 100, -1, 'F/7/2016', 'Faktura', 'u')")
                .arg(table, QLatin1String(c.amount)),
            {customer});
        QString seenRow;
        TRowStub stub(row(QString::fromLatin1(c.table) == QLatin1String("ZOBOWIAZANIE") ? "ShowEditZobowiazanieForm"
                                                                                          : "ShowEditNaleznoscForm"),
                      mrOk, {}, [&](TStubForm&, TSeen& seen) {
                          // The dates are compared inside the database, against its own
                          // CURRENT_DATE, so the client's clock plays no part. Each comparison is
                          // joined into the text as 'true' or 'false'.
                          seenRow = text(*seen.Connection,
                                         QStringLiteral("SELECT (DATA = CURRENT_DATE) || '/' || (TERMINPLATNOSCI = CURRENT_DATE) "
                                                        "|| '/' || KWOTA || '/' || %2 || '/' || X_UZYTKOWNIK || '/' || NR "
                                                        "FROM %1 WHERE ID = :ID")
                                             .arg(table, QLatin1String(c.amount)),
                                         {seen.Id});
                          ASSERT_TRUE(CommitTransaction(*seen.Connection));
                      });
        EXPECT_TRUE(c.launch(source));
        ASSERT_EQ(stub.Seen.Calls, 1);
        EXPECT_NE(stub.Seen.Id, source);
        // Read from the left: both dates are today, KWOTA and the full amount are 100.00, the user
        // is 901. The remaining F/7/2016 is a single value, the document number, which contains
        // slashes itself.
        EXPECT_EQ(seenRow, QStringLiteral("true/true/100.00/100.00/901/F/7/2016"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = :ID").arg(table), {stub.Seen.Id}), 1);
    }
}

// Without a row for user 901 the launcher shows one error and no editor. Once the row exists, the
// same stub is opened on it.
TEST_F(RecordEditorTest, MailSettingsNeedTheUsersRow)
{
    exec(QStringLiteral("DELETE FROM SMTP WHERE X_UZYTKOWNIK = 901"));
    TRowStub stub(row("ShowEditSmtpForm"), mrOk);
    EXPECT_FALSE(ShowEditSmtpForm(nullptr));
    EXPECT_EQ(stub.Seen.Calls, 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Wystąpił błąd przy próbie pobrania ustawień poczty wychodzącej."));

    const int smtp = insertId(*DM->MirtConnection, QStringLiteral("INSERT INTO SMTP (X_UZYTKOWNIK) VALUES (901)"));
    EXPECT_TRUE(ShowEditSmtpForm(nullptr));
    // The launcher was given no id, so it must have found the row through the user.
    EXPECT_EQ(stub.Seen.Id, smtp);
}

// Both launchers are started by name with empty arguments. Each is run first without right 1004
// and then with it, to show that the check sits in the launcher and not in its caller.
TEST_F(RecordEditorTest, CompanySettingsAndPrintOptionsAskForTheirRightThemselves)
{
    for (const char* name : {"ShowEditUstawieniaForm", "ShowOpcjeWydrukuDokumentu"}) {
        SCOPED_TRACE(name);
        // The first pass ends with 1004 granted, so the rights are cleared at the start of each
        // pass. Otherwise the second launcher would open where a refusal is expected.
        revokeAll();
        TRowStub stub(row(name), mrOk);
        recorder().clear();
        RunFormLauncher(QString::fromLatin1(name), TLaunchArgs{});
        EXPECT_EQ(stub.Seen.Calls, 0);
        ASSERT_EQ(recorder().count(), 1u);
        // Either wording of the refusal is accepted: one naming the right, or the general one.
        EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("Prawo 1004")) ||
                    recorder().last().text().startsWith(QStringLiteral("Brak wystarczających")));
        grant({1004});
        RunFormLauncher(QString::fromLatin1(name), TLaunchArgs{});
        // The same stub counted 0 calls before the grant, so this 1 comes from the second launch
        // alone.
        EXPECT_EQ(stub.Seen.Calls, 1);
    }
}

// The current warehouse may change only when the dialog is confirmed and also returns an ID. The
// first two blocks each leave out one of these conditions.
TEST_F(RecordEditorTest, ChosenWarehouseBecomesTheCurrentOne)
{
    const int warehouse = insertId(*DM->MirtConnection,
                                   QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Magazyn Łódź', true)"));
    // AktMag is shared beyond this test, so its value is kept and put back at the end. The checks
    // in between are EXPECTs, which do not leave the test early, so a failed one does not skip the
    // restoring line.
    const int before = AktMag;
    {
        // The stub offers a valid ID together with mrCancel, so the launcher has to go by the
        // result and ignore the value.
        TRowStub stub(row("ShowSelectAktualnyMagazynForm"), mrCancel, {{QStringLiteral("ID"), warehouse}});
        EXPECT_FALSE(ShowSelectAktualnyMagazynForm(nullptr));
        EXPECT_EQ(AktMag, before);
    }
    {
        // A dialog that chose nothing changes nothing.
        TRowStub stub(row("ShowSelectAktualnyMagazynForm"), mrOk);
        EXPECT_FALSE(ShowSelectAktualnyMagazynForm(nullptr));
        EXPECT_EQ(AktMag, before);
    }
    TRowStub stub(row("ShowSelectAktualnyMagazynForm"), mrOk, {{QStringLiteral("ID"), warehouse}});
    EXPECT_TRUE(ShowSelectAktualnyMagazynForm(nullptr));
    EXPECT_EQ(AktMag, warehouse);
    EXPECT_EQ(CurrentWarehouseName, QStringLiteral("Magazyn Łódź"));
    AktMag = before;
}

// ---- dialogs of one row of the caller's query

class RowDialogTest : public LauncherFixture {
protected:
    // Opens a whole table as the caller's query. The update table is named so that a row changed
    // through the query can be written back to it. The table name goes straight into the SQL, so
    // callers pass fixed names.
    std::unique_ptr<kel::db::Query> query(const QString& table)
    {
        auto q = std::make_unique<kel::db::Query>(*DM->MirtConnection,
                                                  QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        q->setUpdateTable(table);
        q->open();
        return q;
    }
};

// One query serves an insert, an edit and a cancelled insert in turn. Each step relies on the
// query being back in Browse on the row the previous step left.
TEST_F(RowDialogTest, NewAndEditedRowsAreWrittenAndTheQueryStandsOnThem)
{
    auto rabat = query(QStringLiteral("RABAT"));
    {
        // The map holds what the user would have typed, keyed by column name, and the launcher
        // stores it in the caller's row.
        TRowStub stub(row("ShowEditRabatForm"), mrOk,
                      {{QStringLiteral("NAZWA"), QStringLiteral("Stały klient")},
                       {QStringLiteral("RABAT"), QVariant::fromValue(*kel::Decimal::parse(u"7.5"))}});
        EXPECT_TRUE(ShowEditRabatForm(0, nullptr, rabat.get(), kel::Decimal(), QString()));
        EXPECT_EQ(stub.Seen.Mode, 0);
    }
    // The id is read from the query's current row, so it names the new row only if the insert has
    // been finished and the query stands on it.
    ASSERT_EQ(rabat->state(), kel::db::Query::State::Browse);
    const int id = rabat->field(QStringLiteral("ID")).asInteger();
    EXPECT_EQ(text(*DM->MirtConnection, QStringLiteral("SELECT NAZWA || '/' || RABAT FROM RABAT WHERE ID = :ID"), {id}),
              QStringLiteral("Stały klient/7.5000"));
    {
        // The stub changes the name only. The discount handed to the launcher must survive, so the
        // row reads 7.5000 again.
        TRowStub stub(row("ShowEditRabatForm"), mrOk, {{QStringLiteral("NAZWA"), QStringLiteral("Hurtowy")}});
        EXPECT_TRUE(ShowEditRabatForm(1, nullptr, rabat.get(), *kel::Decimal::parse(u"7.5"), QStringLiteral("Stały klient")));
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("NAZWA")).toString(), QStringLiteral("Stały klient"));
    }
    EXPECT_EQ(text(*DM->MirtConnection, QStringLiteral("SELECT NAZWA || '/' || RABAT FROM RABAT WHERE ID = :ID"), {id}),
              QStringLiteral("Hurtowy/7.5000"));
    // Cancel leaves the query and the table as they were.
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM RABAT"));
    TRowStub stub(row("ShowEditRabatForm"), mrCancel, {{QStringLiteral("NAZWA"), QStringLiteral("Nie")}});
    EXPECT_FALSE(ShowEditRabatForm(0, nullptr, rabat.get(), kel::Decimal(), QString()));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM RABAT")), rows);
    EXPECT_EQ(rabat->state(), kel::db::Query::State::Browse);
}

// The dialog returns a UWAGI value in both passes. Without a description the launcher must drop it
// and leave the column null, not store it or an empty text.
TEST_F(RowDialogTest, GoodsGroupWithoutDescriptionLeavesRemarksUntouched)
{
    auto groups = query(QStringLiteral("GRUPATOWAROW"));
    const QVariantMap results{{QStringLiteral("NAZWA"), QStringLiteral("Farby")}, {QStringLiteral("UWAGI"), QStringLiteral("opis")}};
    for (bool withDescription : {false, true}) {
        SCOPED_TRACE(withDescription);
        TRowStub stub(row("ShowEditGrupaTowarowFormNew"), mrOk, results);
        EXPECT_TRUE(ShowEditGrupaTowarowFormNew(QStringLiteral("Nowa grupa"), groups.get(), nullptr, withDescription));
        EXPECT_EQ(stub.Seen.Values.value(QStringLiteral("Caption")).toString(), QStringLiteral("Nowa grupa"));
        // The launcher returns no id, so the newest row is found by the highest one. This relies
        // on new ids being larger than the existing ones.
        const int id = value(*DM->MirtConnection, QStringLiteral("SELECT MAX(ID) FROM GRUPATOWAROW")).toInt();
        EXPECT_EQ(text(*DM->MirtConnection, QStringLiteral("SELECT NAZWA || '/' || COALESCE(UWAGI, 'NULL') FROM GRUPATOWAROW WHERE ID = :ID"),
                       {id}),
                  withDescription ? QStringLiteral("Farby/opis") : QStringLiteral("Farby/NULL"));
    }
}

// The row of a new user exists only inside the editor's transaction: an
// inactive "Nowy" without a password that no other session sees; the
// editor stores the account and commits it itself.
TEST_F(RowDialogTest, ANewUsersRowLivesInTheEditorsTransactionOnly)
{
    const int before = count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK"));
    QString placeholder;
    int fromMain = -1;
    // Reads the placeholder from both sides while the editor is open: its content on the editor's
    // connection, and its presence through the main one.
    auto look = [&](TStubForm&, TSeen& Seen) {
        placeholder = text(*Seen.Connection,
                           QStringLiteral("SELECT LOGIN || '|' || B_AKTYWNY || '|' || COALESCE(HASLO_128, 'NULL') "
                                          "FROM UZYTKOWNIK WHERE ID = :ID"),
                           {Seen.Id});
        fromMain = count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE ID = :ID"), {Seen.Id});
    };
    {
        TRowStub stub(row("ShowEditUzytkownikForm"), mrCancel, {}, look);
        int id = 0;
        EXPECT_FALSE(ShowEditUzytkownikForm(0, id, nullptr, true, QString(), QString(), QString(), QString(), nullptr));
        EXPECT_TRUE(stub.Seen.IsNew);
        EXPECT_GT(stub.Seen.Id, 0);
        // After a cancel the caller's id is untouched, unlike in the customer launcher, where it
        // names the discarded placeholder.
        EXPECT_EQ(id, 0);
    }
    EXPECT_EQ(placeholder, QStringLiteral("Nowy|false|NULL"));
    EXPECT_EQ(fromMain, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK")), before);

    // Confirmed: the editor's commit is what stores the account, and the
    // caller's query stands on it afterwards.
    auto users = query(QStringLiteral("UZYTKOWNIK"));
    // Plays the real editor's OK: it turns the placeholder into an active account and commits it.
    // The launcher then has to find the stored row.
    TRowStub stub(row("ShowEditUzytkownikForm"), mrOk, {}, [&](TStubForm&, TSeen& Seen) {
        kel::test::exec(*Seen.Connection,
                        QStringLiteral("UPDATE UZYTKOWNIK SET LOGIN = 'zapisany', B_AKTYWNY = true WHERE ID = :ID"),
                        {Seen.Id});
        Seen.Connection->exec(QStringLiteral("COMMIT"));
    });
    int id = 0;
    EXPECT_TRUE(ShowEditUzytkownikForm(0, id, nullptr, true, QString(), QString(), QString(), QString(), users.get()));
    EXPECT_EQ(id, stub.Seen.Id);
    // The query was opened before this user existed, so it has to be read again before it can
    // stand on the new row.
    EXPECT_EQ(users->field(QStringLiteral("ID")).asInteger(), id);
    EXPECT_EQ(text(*DM->MirtConnection, QStringLiteral("SELECT LOGIN FROM UZYTKOWNIK WHERE ID = :ID"), {id}),
              QStringLiteral("zapisany"));
    // An existing user's editor gets its id and no new row.
    TRowStub edit(row("ShowEditUzytkownikForm"), mrCancel);
    EXPECT_FALSE(ShowEditUzytkownikForm(1, id, nullptr, false, QStringLiteral("uwagi"), QStringLiteral("Jan"),
                                        QStringLiteral("Nowak"), QStringLiteral("zapisany"), nullptr));
    EXPECT_FALSE(edit.Seen.IsNew);
    EXPECT_EQ(edit.Seen.Id, id);
    EXPECT_EQ(edit.Seen.Values.value(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("Nowak"));
    // Of the three launches only the confirmed one added a row; the cancelled insert and the edit
    // added none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK")), before + 1);
}

// The goods editor's tab of customer symbols, on its transaction.
std::unique_ptr<kel::db::Query> openSymbols(Connection& editor, int goods)
{
    // The query is opened on the editor's own connection, so it shows symbols the editor has not
    // committed yet. The parameter must be set before open(), which runs the statement.
    auto q = std::make_unique<kel::db::Query>(editor, QStringLiteral("SELECT * FROM SYMBOLTOWARU WHERE X_TOWAR = :T ORDER BY ID"));
    q->setUpdateTable(QStringLiteral("SYMBOLTOWARU"));
    q->setParams({goods});
    q->open();
    return q;
}

// A customer symbol is posted on the goods editor's transaction: a refused
// one is told apart by its code, undone alone, and the editor's other work
// is still committed at its OK.
TEST_F(RowDialogTest, RefusedSymbolIsReportedAndTheEditorsOtherChangesSurvive)
{
    const int goods = md().goods({.name = QStringLiteral("Wkręt")});
    const int customer = md().customer({.name = QStringLiteral("Odbiorca")});
    // The fixture row already gives this customer the symbol W-1. The duplicate case uses another
    // text, W-2, so it is the second symbol for one customer that is refused, not a repeated text.
    // The other two cases pass typed nulls.
    struct Case {
        const char* name;
        QVariant firm;
        QVariant symbol;
        const char* message;  // null: stored
    } cases[] = {
        {"duplicate", customer, QStringLiteral("W-2"), "Symbol towaru dla klienta może być tylko jeden"},
        {"no symbol", customer, QVariant(QMetaType(QMetaType::QString)), "Pole symbol i odbiorca nie mogą byc puste"},
        {"no customer", QVariant(QMetaType(QMetaType::Int)), QStringLiteral("W-3"), "Pole symbol i odbiorca nie mogą byc puste"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Connection> editor(OpenTransactionConnection(nullptr, true));
        // Stands for the editor's other work. It must still be stored after the symbol has been
        // refused.
        kel::test::exec(*editor, QStringLiteral("UPDATE TOWAR SET NAZWA = :N WHERE ID = :ID"),
                        {QStringLiteral("Wkręt %1").arg(QLatin1String(c.name)), goods});
        // Each pass commits its W-1 row. Without this delete the insert below would be refused as
        // a second symbol for the same customer from the second pass on.
        kel::test::exec(*editor, QStringLiteral("DELETE FROM SYMBOLTOWARU WHERE X_TOWAR = :ID"), {goods});
        kel::test::exec(*editor,
                        QStringLiteral("INSERT INTO SYMBOLTOWARU (X_TOWAR, X_FIRMA, SYMBOL) VALUES (:T, :F, 'W-1')"),
                        {goods, customer});
        // Declared after the connection and therefore destroyed before it, so the query does not
        // outlive the connection it was opened on.
        const auto symbolsTab = openSymbols(*editor, goods);
        kel::db::Query& symbols = *symbolsTab;
        recorder().clear();
        TRowStub stub(row("ShowEditSymbolTowaruForm"), mrOk, {}, [&](TStubForm&, TSeen& seen) {
            // The dialog must work on the very query of the editor's tab. The values set below
            // then go into the row that the launcher posts.
            ASSERT_EQ(seen.Query, &symbols);
            seen.Query->setValue(QStringLiteral("X_FIRMA"), c.firm);
            seen.Query->setValue(QStringLiteral("SYMBOL"), c.symbol);
        });
        ShowEditSymbolTowaruForm(editor.get(), 0, goods, QStringLiteral("NAZWA"), QStringLiteral("SYMBOL"), 0, nullptr,
                                 nullptr, &symbols, &symbols);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().text(), QString::fromUtf8(c.message));
        EXPECT_EQ(symbols.state(), kel::db::Query::State::Browse);
        // After a failed statement PostgreSQL rejects everything else in the transaction until it
        // is rolled back, at least to a savepoint. A usable transaction thus shows that only the
        // refused insert was undone.
        EXPECT_TRUE(IsTransactionUsable(*editor));
        ASSERT_TRUE(CommitTransaction(*editor));
        EXPECT_EQ(value(*DM->MirtConnection, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {goods}).toString(),
                  QStringLiteral("Wkręt %1").arg(QLatin1String(c.name)));
        // string_agg lists every symbol of the item, so a refused one that slipped through would
        // show up beside W-1.
        EXPECT_EQ(text(*DM->MirtConnection, QStringLiteral("SELECT string_agg(SYMBOL, ',') FROM SYMBOLTOWARU WHERE X_TOWAR = :ID"),
                       {goods}),
                  QStringLiteral("W-1"));
    }
    // Another customer's symbol is stored, and the grid shows it.
    const int other = md().customer({.name = QStringLiteral("Drugi")});
    // The last pass committed W-1, so the tab opens with one row. A different customer may have a
    // symbol for the same item, and D-1 makes two.
    std::unique_ptr<Connection> editor(OpenTransactionConnection(nullptr, true));
    const auto symbolsTab = openSymbols(*editor, goods);
    kel::db::Query& symbols = *symbolsTab;
    recorder().clear();
    TRowStub stub(row("ShowEditSymbolTowaruForm"), mrOk, {}, [&](TStubForm&, TSeen& seen) {
        seen.Query->setValue(QStringLiteral("X_FIRMA"), other);
        seen.Query->setValue(QStringLiteral("SYMBOL"), QStringLiteral("D-1"));
    });
    ShowEditSymbolTowaruForm(editor.get(), 0, goods, QStringLiteral("NAZWA"), QStringLiteral("SYMBOL"), 0, nullptr, nullptr,
                             &symbols, &symbols);
    EXPECT_EQ(recorder().count(), 0u);
    // Counted before the commit, on the editor's query, so the tab must show the new symbol at
    // once. The count after the commit confirms that both rows were stored.
    EXPECT_EQ(symbols.recordCount(), 2);
    ASSERT_TRUE(CommitTransaction(*editor));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SYMBOLTOWARU WHERE X_TOWAR = :ID"), {goods}), 2);
}

} // namespace
