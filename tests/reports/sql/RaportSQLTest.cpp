/*
 * Runs the SQL report window and its statement editor against a live PostgreSQL database; the scan
 * for :NAME parameters is checked without one. A statement and its values go from the editor, or
 * straight from a test, into RunStatement; the test then reads rows from QRaport, formatted text
 * from gridRaport and messages from the shared recorder. SetUp commits the two rows of T_SQLR
 * afresh, so a second connection can tell whether a statement changed them. The recorder, current
 * user, time limit and file choosers outlive a test and are reset in SetUp or at a test's end.
 */
#include "reports/sql/EditSQL.h"
#include "reports/sql/RaportSQL.h"
#include "reports/sql/RaportSQLQuery.h"
#include "reports/sql/ResultTableModel.h"
#include "reports/sql/SqlReportWindows.h"

#include "core/MirtDM.h"
#include "tests/support/DataModule.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "tests/support/SqlHelpers.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/GridLook.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtLaunchers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

using kel::test::recorder;
using kel::ui::DialogKind;
using Params = QList<TRaportSQLQuery::Param>;

namespace {

class RaportSQL : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        kel::test::dataModule();
        recorder().clear();
        // The rows are committed rather than rolled back, so the table is dropped and built again
        // for each test. N is 1 and 20, on either side of the limits the statements use, and the
        // first KWOTA is long enough to need two thousands separators.
        DM->MirtConnection->exec(QStringLiteral(
            "DROP TABLE IF EXISTS T_SQLR; CREATE TABLE T_SQLR (ID integer PRIMARY KEY, N integer, NAZWA varchar(40), "
            "KWOTA numeric(14,2)); INSERT INTO T_SQLR VALUES (1, 1, 'Żółw', 1234567.05), (2, 20, 'Łoś', -0.50)"));
        // One test lowers the limit to 1 and another switches to user 951; setting both here keeps
        // that from reaching the next test, even when an assertion ends the earlier one halfway.
        WriteSettingInt(QStringLiteral("SQL_REPORT_TIMEOUT"), 30);
        CurrentUserId = -1;
    }

    // What another workstation sees.
    QString seenByOthers(const QString& sql)
    {
        // A separate connection sees only what has been committed, so changes still open on the
        // report's connection cannot mislead it.
        auto other = kel::test::openCompany();
        return kel::test::text(*other, sql);
    }

    static QStringList column(const TRaportSQLForm& f, int c)
    {
        QStringList out;
        for (int r = 0; r < f.QRaport->rowCount(); ++r)
            out << f.QRaport->data(f.QRaport->index(r, c)).toString();
        return out;
    }
};

TEST(RaportSQLParams, NamesComeFromTheTokenizerOnce)
{
    // Names come back in upper case, in order of first use and without repeats. The third case
    // skips :B in the string, c:d in the quoted identifier and :E and :F in the comments, which
    // leaves G and OD. The fourth skips the dollar-quoted :H, and the double colon after :K starts
    // a cast, not another name.
    struct Case {
        const char* sql;
        QStringList names;
    } const cases[] = {
        {"SELECT 1", {}},
        {"SELECT * FROM T WHERE ID = :ID OR PARENT = :id", {"ID"}},
        {"SELECT X::int, ':B', \"c:d\" -- :E\n/* :F */ FROM T WHERE Y = :G AND Z = :Od", {"G", "OD"}},
        {"SELECT $$ :H $$, CAST(:K AS date), :K::date", {"K"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRaportSQLQuery::ParameterNames(QString::fromUtf8(c.sql)), c.names) << c.sql;

    // Values stay with names that stay; new names start empty; gone ones go.
    const Params before = {{"OD", "2017-01-01"}, {"DO", "2017-12-31"}};
    // The order follows the new statement, so KLIENT comes before OD, and :od finds the value
    // stored under OD although the case differs.
    EXPECT_EQ(TRaportSQLQuery::ParameterList(QStringLiteral("SELECT :KLIENT, :od"), before),
              (Params{{"KLIENT", ""}, {"OD", "2017-01-01"}}));
}

TEST_F(RaportSQL, StatementWithoutParametersRunsAndShowsItsColumns)
{
    TRaportSQLForm f(nullptr, 1, nullptr, nullptr);
    showActive(&f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Raport SQL"));
    // Values of an earlier statement do not reach one without parameters.
    ASSERT_TRUE(f.RunStatement(QStringLiteral("SELECT ID, NAZWA, KWOTA, N > 5 AS DUZE, DATE '2017-03-31' AS D "
                                              "FROM T_SQLR ORDER BY ID"),
                               {{"ID", "7"}}));
    EXPECT_TRUE(f.Params().isEmpty());
    EXPECT_EQ(recorder().count(), 0u);
    ASSERT_EQ(f.QRaport->columnCount(), 5);
    EXPECT_EQ(f.QRaport->headerData(1, Qt::Horizontal).toString(), QStringLiteral("nazwa"));
    EXPECT_EQ(column(f, 1), (QStringList{QStringLiteral("Żółw"), QStringLiteral("Łoś")}));
    // Numbers exact to the last digit, shown the Polish way.
    EXPECT_EQ(column(f, 2), (QStringList{QStringLiteral("1234567.05"), QStringLiteral("-0.50")}));
    EXPECT_EQ(GridCellText(f.gridRaport, 0, 2), QStringLiteral("1\u00a0234\u00a0567,05"));
    EXPECT_TRUE(GridCellText(f.gridRaport, 0, 2).endsWith(QStringLiteral("567,05")));
    EXPECT_EQ(GridCellText(f.gridRaport, 1, 3), QStringLiteral("Tak"));
    EXPECT_EQ(GridCellText(f.gridRaport, 0, 4), QStringLiteral("2017-03-31"));
    // The window does not block the one it was opened from.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    f.resize(640, 240);
    kel::test::processEvents(20);
    EXPECT_FALSE(kel::test::grabToPng(&f, QStringLiteral("sql-report")).isEmpty());
}

TEST_F(RaportSQL, ParameterUsedTwiceIsOneLineAndOneValue)
{
    TRaportSQLForm f(nullptr, 1, nullptr, nullptr);
    TEditSQLForm editor(&f);
    editor.SetStatement(QString(), {});
    showActive(&editor);
    // :PROG and :prog differ only in case and count as one name, so the value list has a single
    // row.
    typeText(editor.edtSQL, QStringLiteral("SELECT NAZWA FROM T_SQLR WHERE N >= :PROG AND N < :prog * 10"));
    ASSERT_EQ(editor.ValueList->rowCount(), 1);
    EXPECT_EQ(editor.ValueList->item(0, 0)->text(), QStringLiteral("PROG"));
    EXPECT_EQ(editor.ValueList->item(0, 1)->text(), QString());
    editor.ValueList->item(0, 1)->setText(QStringLiteral("3"));
    // More typing keeps the value of a name that stays.
    typeText(editor.edtSQL, QStringLiteral(" AND ID > :MIN_ID::int"));
    ASSERT_EQ(editor.ValueList->rowCount(), 2);
    EXPECT_EQ(editor.Params(), (Params{{"PROG", "3"}, {"MIN_ID", ""}}));
    editor.ValueList->item(1, 1)->setText(QStringLiteral("0"));
    EXPECT_EQ(editor.btnOK->text(), QStringLiteral("Wykonaj raport"));
    EXPECT_FALSE(kel::test::grabToPng(&editor, QStringLiteral("sql-editor")).isEmpty());

    ASSERT_TRUE(f.RunStatement(editor.Statement(), editor.Params()));
    // With PROG 3 and MIN_ID 0 the statement asks for N from 3 up to but not including 30, and ID
    // above 0. Row 1 has N = 1 and falls out; row 2 with N = 20 stays.
    EXPECT_EQ(column(f, 0), QStringList{QStringLiteral("Łoś")});
}

TEST_F(RaportSQL, SqlButtonEditsTheStatementAndRunsIt)
{
    TRaportSQLForm f(nullptr, 1, nullptr, nullptr);
    showActive(&f);
    ASSERT_TRUE(f.RunStatement(QStringLiteral("SELECT :A AS A"), {{"A", "x"}}));
    // Set up before the click, because the click runs the editor modally and does not return until
    // it closes. The lambda runs inside that modal loop and has to close the editor itself.
    whenModal([] {
        auto* editor = qobject_cast<TEditSQLForm*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("SQL"));
        EXPECT_EQ(editor->Statement(), QStringLiteral("SELECT :A AS A"));
        EXPECT_EQ(editor->Params(), (Params{{"A", "x"}}));
        // Replacing the text rebuilds the value list: A keeps its x in row 0 and the new B gets
        // row 1, which the next line fills.
        editor->edtSQL->setPlainText(QStringLiteral("SELECT :A || '!' AS A, :B AS B"));
        editor->ValueList->item(1, 1)->setText(QStringLiteral("Łąka"));
        editor->btnOK->click();
    });
    f.btnSQL->click();
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(column(f, 0), QStringList{QStringLiteral("x!")});
    EXPECT_EQ(column(f, 1), QStringList{QStringLiteral("Łąka")});
}

TEST_F(RaportSQL, InvalidStatementLeavesTheResultClosedWithTheServersText)
{
    TRaportSQLForm f(nullptr, 1, nullptr, nullptr);
    showActive(&f);
    ASSERT_TRUE(f.RunStatement(QStringLiteral("SELECT * FROM T_SQLR"), {}));
    ASSERT_EQ(f.QRaport->rowCount(), 2);
    EXPECT_FALSE(f.RunStatement(QStringLiteral("SELECT * FROM NIE_MA_TAKIEJ"), {}));
    EXPECT_FALSE(f.QRaport->IsOpen());
    EXPECT_EQ(f.QRaport->rowCount(), 0);
    EXPECT_EQ(f.QRaport->columnCount(), 0);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("relation \"nie_ma_takiej\" does not exist")))
        << recorder().last().text().toStdString();
    // The statement stays for the next try in the editor.
    EXPECT_EQ(f.Statement(), QStringLiteral("SELECT * FROM NIE_MA_TAKIEJ"));
}

// Whatever the text, the report reads only: each of these is refused and
// another workstation sees the rows as they were.
TEST_F(RaportSQL, StatementsThatWouldChangeDataAreRefused)
{
    // The statements come at the data from different sides: a plain update, a DELETE inside a WITH
    // that ends in a SELECT, a second statement behind a first, a COMMIT that would end the
    // read-only transaction, row locks, a new table, and a call that would switch the transaction
    // back to writing.
    struct Case {
        const char* sql;
        const char* lead;  // the Polish sentence before the server's text, if any
    } const cases[] = {
        {"UPDATE T_SQLR SET N = 99", "tylko odczytuje dane"},
        {"WITH D AS (DELETE FROM T_SQLR RETURNING *) SELECT * FROM D", "tylko odczytuje dane"},
        {"SELECT 1; UPDATE T_SQLR SET N = 99", "tylko jedno polecenie"},
        {"COMMIT; UPDATE T_SQLR SET N = 99", "tylko jedno polecenie"},
        {"SELECT * FROM T_SQLR FOR UPDATE", "tylko odczytuje dane"},
        {"CREATE TABLE T_SQLR_NOWA (ID integer)", "tylko odczytuje dane"},
        {"SELECT set_config('transaction_read_only', 'off', true)", ""},
    };
    TRaportSQLForm f(nullptr, 1, nullptr, nullptr);
    showActive(&f);
    for (const Case& c : cases) {
        recorder().clear();
        EXPECT_FALSE(f.RunStatement(QString::fromUtf8(c.sql), {})) << c.sql;
        ASSERT_EQ(recorder().count(), 1u) << c.sql;
        EXPECT_TRUE(recorder().last().text().contains(QString::fromUtf8(c.lead))) << recorder().last().text().toStdString();
    }
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT string_agg(N::text, ',' ORDER BY ID) FROM T_SQLR")), QStringLiteral("1,20"));
    EXPECT_EQ(seenByOthers(QStringLiteral("SELECT COUNT(*) FROM pg_class WHERE relname = 't_sqlr_nowa'")), QStringLiteral("0"));
    // The main connection is left as it was: no transaction, no time limit.
    EXPECT_FALSE(DM->MirtConnection->inTransaction());
    // 0 means no limit in PostgreSQL; the 30 s set in SetUp must not stay on the shared connection
    // after a run.
    EXPECT_EQ(kel::test::text(*DM->MirtConnection, QStringLiteral("current_setting('statement_timeout')")),
              QStringLiteral("0"));
}

TEST_F(RaportSQL, AStatementPastTheTimeLimitEndsWithAMessage)
{
    WriteSettingInt(QStringLiteral("SQL_REPORT_TIMEOUT"), 1);
    TRaportSQLForm f(nullptr, 1, nullptr, nullptr);
    showActive(&f);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(f.RunStatement(QStringLiteral("SELECT pg_sleep(10)"), {}));
    // The limit is 1 s and the sleep 10 s: 6 s leaves room for a slow machine and still proves
    // that the statement was cut short.
    EXPECT_LT(clock.elapsed(), 6000);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Raport został przerwany, bo trwał dłużej niż 1 s.")))
        << recorder().last().text().toStdString();
    // The next statement runs as usual.
    EXPECT_TRUE(f.RunStatement(QStringLiteral("SELECT 1"), {}));
}

TEST_F(RaportSQL, WithoutRight1004NothingOpens)
{
    RegisterSqlReportWindows();
    // User 951 may be left from an earlier run, so the insert tolerates it, and deleting the
    // rights leaves the user with none. The rights are loaded after this, so that they reflect the
    // deletion.
    DM->MirtConnection->exec(QStringLiteral(
        "INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (951, 'bez_praw', true) ON CONFLICT (ID) DO NOTHING; "
        "DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 951"));
    LoadPrawa();
    LoadPrawaUzytkownika();
    CurrentUserId = 951;
    // True comes back even though the right is missing, so the return value does not tell whether
    // a window opened; the message and the list of top-level widgets do.
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowRaportSQLForm"), TLaunchArgs{nullptr, false, 1, 0}));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Brak wystarczających uprawnień")));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TRaportSQLForm*>(w), nullptr);

    // With the right it opens beside its owner.
    CurrentUserId = -1;
    recorder().clear();
    RunFormLauncher(QStringLiteral("ShowRaportSQLForm"), TLaunchArgs{nullptr, false, 1, 0});
    TRaportSQLForm* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TRaportSQLForm*>(w))
            opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(opened->isVisible());
    EXPECT_EQ(recorder().count(), 0u);
    opened->close();
}

TEST_F(RaportSQL, FilesInUtf8OrCp1250LoadIntoTheEditor)
{
    QTemporaryDir dir;
    const QString sql = QStringLiteral("SELECT 'Zażółć gęślą jaźń' AS T\nFROM T_SQLR\n");
    // All three must load as the same text: the byte order mark is dropped, line ends become a
    // single line feed, and the third file, whose bytes are not valid UTF-8, is read as CP1250.
    struct Case {
        const char* name;
        QByteArray bytes;
    } const cases[] = {
        {"utf8.sql", sql.toUtf8()},
        {"bom.sql", QByteArray("\xEF\xBB\xBF") + sql.toUtf8()},
        {"cp1250.sql", QByteArray("SELECT 'Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1' AS T\r\nFROM T_SQLR\r\n")},
    };
    TEditSQLForm editor(nullptr);
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        TEditSQLForm::SetFileChooser([path](QWidget*) { return path; });
        // Emptied for each case, or the text of the case before would satisfy the check.
        editor.edtSQL->clear();
        editor.btnWczytajClick();
        EXPECT_EQ(editor.Statement(), sql) << c.name;
    }
    TEditSQLForm::SetFileChooser([&dir](QWidget*) { return dir.filePath(QStringLiteral("brak.sql")); });
    recorder().clear();
    editor.btnWczytajClick();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(editor.Statement(), sql);
    // The chooser before this one holds a reference to dir, which is gone once the test returns,
    // so it is replaced first.
    TEditSQLForm::SetFileChooser([](QWidget*) { return QString(); });
}

TEST_F(RaportSQL, ExportWritesTheResult)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raport.xlsx"));
    SetGridExportFileChooser([path](QString& FileName, QWidget*) {
        FileName = path;
        return true;
    });
    TRaportSQLForm f(nullptr, 1, nullptr, nullptr);
    showActive(&f);
    ASSERT_TRUE(f.RunStatement(QStringLiteral("SELECT NAZWA, KWOTA FROM T_SQLR ORDER BY ID"), {}));
    f.btnEksport->click();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(recorder().count(DialogKind::Error), 0u);
    // The chooser is set for the whole program and would otherwise answer later exports with a
    // path in the deleted directory.
    SetGridExportFileChooser(nullptr);
}

} // namespace
