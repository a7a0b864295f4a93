// Every row of the catalogue, each the same three ways: without its right,
// with the right but no window, and with a stub window.
#include "tests/ui/launchers/LauncherFixture.h"

#include "core/MirtDocumentOpener.h"
#include "ui/MirtDialog.h"

#include <QRegularExpression>
#include <QSet>

using namespace kel::test;

namespace {

// Takes the place of the real document opener and keeps one entry per request in each of its
// lists, so the same index in all of them describes the same request.
class RecordingOpener : public TDocumentOpener {
public:
    int OpenDocument(const TOpenDocumentRequest& Request) override
    {
        types.append(Request.WindowType);
        params.append(Request.Params);
        owned.append(Request.OwnsConnection);
        // Has to be read before the delete below; a request without a connection is noted as
        // false.
        inTransaction.append(Request.Connection && Request.Connection->inTransaction());
        // The opener receives the connection to own, so with no window to pass it to, it must be
        // freed here.
        delete Request.Connection;
        return 0;
    }
    QList<int> types;
    QList<QVariantList> params;
    QList<bool> owned, inTransaction;
};

// The tables placeholders, copies and links write to: none may gain a row
// from a launcher that opens nothing or whose editor is cancelled.
QStringList writtenTables()
{
    // A set, because a table named here may also turn up in a row's placeholder statement, and
    // each table should be counted once.
    QSet<QString> tables{QStringLiteral("FIRMA_X_UZYTKOWNIK"), QStringLiteral("TOWAR_X_DOSTAWCA"),
                         QStringLiteral("ZOBOWIAZANIE"), QStringLiteral("NALEZNOSC"), QStringLiteral("ZALACZNIK"),
                         QStringLiteral("RE"), QStringLiteral("TOWAR"), QStringLiteral("SYMBOLTOWARU"),
                         QStringLiteral("CECHA"), QStringLiteral("TOWAR_X_GRUPATOWAROW")};
    // Captures the table name alone: "INSERT INTO TOWAR (..." gives TOWAR, as the match stops at
    // the first character that is not part of a word.
    static const QRegularExpression into(QStringLiteral("INSERT INTO (\\w+)"));
    for (const TLauncherRow* row : LauncherRows())
        if (row->Placeholder)
            tables.insert(into.match(QString::fromUtf8(row->Placeholder)).captured(1));
    QStringList list(tables.begin(), tables.end());
    // The order of a QSet is unspecified; sorting makes the list the same on each run.
    list.sort();
    return list;
}

// Runs once for each catalogue row, given as a pointer. The records the rows work on are shared by
// all the runs, while the callers' connection is opened and deleted around each one.
class CatalogueRowTest : public LauncherFixture, public ::testing::WithParamInterface<const TLauncherRow*> {
protected:
    void SetUp() override
    {
        LauncherFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so without this test the code
        // below would go on without what the fixture was to prepare.
        if (IsSkipped())
            return;
        // What the rows that work on a record need to find one, made once.
        if (!goods) {
            goods = md().goods({.name = QStringLiteral("Źródło kopii")});
            customer = md().customer({.name = QStringLiteral("Odbiorca")});
            payable = insertId(*DM->MirtConnection,
                               QStringLiteral("INSERT INTO ZOBOWIAZANIE (X_FIRMA, DATA, KWOTA, ZOBOWIAZANIE, X_WALUTA, NR) "
                                              "VALUES (:F, DATE '2017-01-02', 10, 10, -1, 'Z/1')"),
                               {customer});
            receivable = insertId(*DM->MirtConnection,
                                  QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, DATA, KWOTA, NALEZNOSC, X_WALUTA, NR) "
                                                 "VALUES (:F, DATE '2017-01-02', 10, 10, -1, 'N/1')"),
                                  {customer});
            tables = writtenTables();
        }
        // Runs before each row but inserts only when user 901 has no SMTP record yet, so repeating
        // it adds nothing.
        exec(QStringLiteral("INSERT INTO SMTP (X_UZYTKOWNIK) SELECT 901 WHERE NOT EXISTS "
                            "(SELECT 1 FROM SMTP WHERE X_UZYTKOWNIK = 901)"));
        // Stands for the transaction of a calling window; args() passes it on only to rows with
        // the Callers rule.
        callers = OpenTransactionConnection(nullptr, true);
    }

    void TearDown() override
    {
        // Still null when SetUp was skipped, and deleting null does nothing.
        delete callers;
        // A failed ASSERT leaves the test before its own reset, which would keep a pointer to an
        // opener that no longer exists.
        SetDocumentOpener(nullptr);
        LauncherFixture::TearDown();
    }

    // Builds the arguments a row needs to get as far as its window. Rows that copy or attach need
    // a record of their own kind, so they are picked out by name; other rows that need an id get
    // the customer. For the rest the id keeps its default, which the placeholder check relies on.
    TLaunchArgs args(const TLauncherRow& row)
    {
        TLaunchArgs a;
        a.Modal = true;
        a.AppWindow = 0;
        // Rows that accept either a caller's connection or their own get none here, so they have
        // to open one.
        a.Connection = row.Connection == TConnectionRule::Callers ? callers : nullptr;
        const QString name = QString::fromLatin1(row.Name);
        if (name == QLatin1String("ShowEditTowarFormCopy"))
            a.Id = goods;
        else if (name == QLatin1String("ShowEditZobowiazanieFormCopy"))
            a.Id = payable;
        else if (name == QLatin1String("ShowEditNaleznoscFormCopy") || name == QLatin1String("ShowEditZalacznikForm"))
            a.Id = receivable;
        else if (row.NeedsId)
            a.Id = customer;
        return a;
    }

    // Counts the rows per table, so that comparing two maps shows both that something was added
    // and where.
    QMap<QString, int> rowCounts()
    {
        QMap<QString, int> counts;
        for (const QString& t : tables)
            counts.insert(t, count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)));
        return counts;
    }

    QList<int> rightsOf(const TLauncherRow& row) { return {RightId(row.Right), RightId(row.Right2)}; }

    // GoogleTest creates a new fixture object for each test, so only static members outlive a row.
    // A goods id of 0 means that the shared records are not made yet.
    static inline int goods = 0, customer = 0, payable = 0, receivable = 0;
    static inline QStringList tables;
    kel::db::Connection* callers = nullptr;
};

// The stages depend on their order: the refusal has to come before the rights are granted, and the
// "not available" stage has to run while no stub is registered.
TEST_P(CatalogueRowTest, RefusesWithoutRightSaysNotAvailableAndOpensItsStub)
{
    const TLauncherRow& row = *GetParam();
    ASSERT_TRUE(row.Run);
    const QMap<QString, int> before = rowCounts();

    // Without the right nothing opens; only the rows that test with a
    // message say so, once.
    if (row.RightRule != TRightRule::None) {
        // With a window registered, a launch that opens nothing can only be due to the missing
        // right. The stub lives in this block, so the next stage finds no window again.
        TRowStub stub(row, mrCancel);
        RecordingOpener opener;
        SetDocumentOpener(&opener);
        recorder().clear();
        row.Run(args(row));
        SetDocumentOpener(nullptr);
        EXPECT_EQ(stub.Seen.Calls, 0);
        EXPECT_TRUE(opener.types.isEmpty());
        // The other rules refuse silently, so for them even one message is a failure.
        const bool withMessage = row.RightRule == TRightRule::Message || row.RightRule == TRightRule::EditOrNew;
        ASSERT_EQ(recorder().count(), withMessage ? 1u : 0u);
        if (withMessage)
            EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień")))
                << recorder().last().text().toStdString();
        EXPECT_EQ(connectionsOpened, 0);
    }

    // With the right and no window: the text, and no connection, no row.
    grant(rightsOf(row));
    recorder().clear();
    row.Run(args(row));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), WindowNotAvailableMessage());
    EXPECT_EQ(connectionsOpened, 0);
    EXPECT_EQ(rowCounts(), before);

    // A stub opens in the row's mode on the row's connection.
    recorder().clear();
    // Document rows go to the document opener and not to a registered window, so they are checked
    // here and leave before the stub stage.
    if (row.Kind == TWindowKind::Document) {
        RecordingOpener opener;
        SetDocumentOpener(&opener);
        row.Run(args(row));
        SetDocumentOpener(nullptr);
        // Comparing the whole list also proves that the opener was called exactly once.
        ASSERT_EQ(opener.types, QList<int>{row.WindowType});
        // value(0) gives false for an empty list, so a missing entry fails the check instead of
        // reading out of bounds.
        EXPECT_TRUE(opener.owned.value(0));
        EXPECT_TRUE(opener.inTransaction.value(0));
        EXPECT_EQ(opener.params.value(0),
                  QString::fromLatin1(row.Name) == QLatin1String("OpenRejestrVAT2011") ? QVariantList{2011}
                                                                                       : QVariantList{});
        // The counter has been running since the start of the test and stood at 0 after both
        // earlier stages, so this 1 belongs to this launch.
        EXPECT_EQ(connectionsOpened, 1);
        EXPECT_EQ(recorder().count(), 0u);
        return;
    }
    TRowStub stub(row, mrCancel);
    ASSERT_TRUE(stub.registered());
    TLaunchArgs a = args(row);
    // Set for every row, but checked below only for those that pass a width on.
    a.Width = 640;
    row.Run(a);
    EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? recorder().last().text().toStdString() : "");
    ASSERT_EQ(stub.Seen.Calls, 1);
    EXPECT_EQ(stub.Seen.Launcher, QString::fromLatin1(row.Name));
    EXPECT_TRUE(stub.Seen.Shown || row.Kind == TWindowKind::LinePicker);
    EXPECT_EQ(stub.Seen.ShownModally, row.Show != TShowRule::NotModal);
    if (row.Kind == TWindowKind::List) {
        EXPECT_EQ(stub.Seen.Mode, row.ListMode);
        EXPECT_EQ(stub.Seen.MultiSelect, row.MultiSelect);
    }
    if (row.TakesWidth)
        EXPECT_EQ(stub.Seen.Width, 640);
    if (row.FixedAppWindow == 1 && (row.Kind == TWindowKind::List || row.Kind == TWindowKind::Report))
        EXPECT_EQ(stub.Seen.AppWindow, 1);
    switch (row.Connection) {
    case TConnectionRule::Main:
        // A window on the main connection may also be given none.
        EXPECT_TRUE(!stub.Seen.Connection || stub.Seen.Connection == DM->MirtConnection);
        EXPECT_EQ(connectionsOpened, 0);
        break;
    case TConnectionRule::Callers:
        if (row.Kind != TWindowKind::RowDialog && row.Kind != TWindowKind::Editor)
            EXPECT_EQ(stub.Seen.Connection, callers);
        EXPECT_EQ(connectionsOpened, 0);
        break;
    case TConnectionRule::OwnTransaction:
    case TConnectionRule::CallersOrOwn:
        // One connection, opened by the launcher itself: it must differ from the main one and
        // already be in a transaction, so that cancelling can undo everything.
        EXPECT_EQ(connectionsOpened, 1);
        ASSERT_TRUE(stub.Seen.Connection);
        EXPECT_NE(stub.Seen.Connection, DM->MirtConnection);
        EXPECT_TRUE(stub.Seen.ConnectionInTransaction);
        break;
    }
    // Without an id such an editor starts on a placeholder row inserted beforehand. The editor
    // sees it as new, yet with a real id above 0.
    if (row.Kind == TWindowKind::Editor && row.Shape == 'D' && row.Placeholder && a.Id == 0) {
        EXPECT_TRUE(stub.Seen.IsNew);
        EXPECT_GT(stub.Seen.Id, 0) << "the placeholder's id";
    }
    // A cancelled editor leaves nothing: its transaction went with it.
    EXPECT_EQ(rowCounts(), before);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, CatalogueRowTest, ::testing::ValuesIn(LauncherRows()),
                         [](const ::testing::TestParamInfo<const TLauncherRow*>& info) {
                             // Used as the test's name, so a row's Name must be unique and made of
                             // characters GoogleTest accepts there.
                             return std::string(info.param->Name);
                         });

TEST(CatalogueTest, RowsAreUniqueAndVariantsPointAtRowsOfTheirKind)
{
    QSet<QString> names;
    for (const TLauncherRow* row : LauncherRows()) {
        const QString name = QString::fromLatin1(row->Name);
        EXPECT_FALSE(names.contains(name)) << row->Name;
        names.insert(name);
        // Compares addresses: the lookup must return the very same entry, not an equal one.
        EXPECT_EQ(FindLauncherRow(name), row);
        if (row->WindowOf) {
            const TLauncherRow* target = FindLauncherRow(QString::fromLatin1(row->WindowOf));
            ASSERT_TRUE(target) << row->Name;
            EXPECT_EQ(target->Kind, row->Kind) << row->Name;
            // A variant reaches its window in one step; its target may not be a variant itself.
            EXPECT_FALSE(target->WindowOf) << row->Name;
        }
        // These two rules work with a pair of rights, so the second must be named as well.
        if (row->RightRule == TRightRule::EitherSilent || row->RightRule == TRightRule::EditOrNew)
            EXPECT_NE(row->Right2, Right::None) << row->Name;
        if (row->RightRule != TRightRule::None)
            EXPECT_NE(row->Right, Right::None) << row->Name;
    }
    EXPECT_FALSE(FindLauncherRow(QStringLiteral("ShowNoSuchForm")));
}

TEST(CatalogueTest, RegistrationIsCheckedAgainstTheRow)
{
    // Never called to open anything here; it only gives the registration something of the editor
    // type.
    const auto editor = [](const TEditorInputs&) { return TWindow(); };
    // A misspelt name, the wrong kind and a variant are refused.
    EXPECT_FALSE(RegisterEditorWindow(QStringLiteral("ShowEditKlienForm"), editor));
    EXPECT_FALSE(RegisterEditorWindow(QStringLiteral("ShowListTowaryFloatForm"), editor));
    EXPECT_FALSE(RegisterEditorWindow(QStringLiteral("ShowEditTowarFormCopy"), editor));
    EXPECT_FALSE(WindowRegistered(QStringLiteral("ShowEditTowarFormCopy")));
    // A catalogue row cannot be bypassed by a named launcher.
    EXPECT_FALSE(RegisterFormLauncher(QStringLiteral("ShowListTowaryFloatForm"), [](const TLaunchArgs&) {}));
    {
        // Registered for the length of this block only, which the check after it confirms.
        TScopedWindow stub(QStringLiteral("ShowEditTowarForm"), TEditorFactory(editor));
        EXPECT_TRUE(stub.registered());
        EXPECT_TRUE(WindowRegistered(QStringLiteral("ShowEditTowarForm")));
    }
    EXPECT_FALSE(WindowRegistered(QStringLiteral("ShowEditTowarForm")));
}

TEST(CatalogueTest, NamedLaunchersRunAndUnknownNamesSayNotAvailable)
{
    recorder().clear();
    int runs = 0;
    ASSERT_TRUE(RegisterFormLauncher(QStringLiteral("ShowTestOnlyForm"), [&runs](const TLaunchArgs& a) {
        // Adding the id instead of 1 lets the total of 3 show both that the launcher ran once and
        // that its arguments arrived.
        runs += a.Id;
    }));
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowTestOnlyForm"), TLaunchArgs{nullptr, false, 1, 0, 3}));
    EXPECT_EQ(runs, 3);
    // An empty function removes the launcher. This is needed beyond the test itself, because the
    // registered one refers to the local counter.
    RegisterFormLauncher(QStringLiteral("ShowTestOnlyForm"), {});
    EXPECT_FALSE(FormLauncherRegistered(QStringLiteral("ShowTestOnlyForm")));
    EXPECT_FALSE(RunFormLauncher(QStringLiteral("ShowTestOnlyForm"), {}));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), WindowNotAvailableMessage());
}

} // namespace
