// The README's status table says what works; kel_window_status says which
// windows the program registers. A row marked "works" whose window is not
// registered, a row marked "not built yet" with a window that is, a window
// name the program does not know or a family README that is not there
// fails here, so the table cannot drift from the code.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// name -> registered, from the program's lines "NAME<TAB>CLASS<TAB>STATE".
using TWindowStates = QHash<QString, bool>;

// One table row as parsed, before any judgement: empty lists and an unknown status are kept for
// checkStatusTable to report.
struct TStatusRow {
    int Line = 0;
    QString Area;
    QString Status;
    QStringList Windows;   // the names in backticks
    QStringList Families;  // the README paths the row links
};

TWindowStates parseStates(const QString& Output)
{
    TWindowStates states;
    for (const QString& line : Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // Lines without exactly three cells are passed over. A state other than "registered"
        // counts as not registered, and a repeated name keeps its last state.
        if (cells.size() == 3)
            states.insert(cells[0], cells[2] == QLatin1String("registered"));
    }
    return states;
}

QStringList cellsOf(const QString& Line)
{
    QString inner = Line.trimmed();
    // The outer pipes go first, as they would add empty cells at both ends: "| a | b |" becomes "
    // a | b " and then "a" and "b". Without a closing pipe, -1 takes the rest of the line. The
    // line must start with a pipe, which the parser checks before calling.
    inner = inner.mid(1, inner.endsWith(QLatin1Char('|')) ? inner.size() - 2 : -1);
    QStringList cells = inner.split(QLatin1Char('|'));
    for (QString& c : cells)
        c = c.trimmed();
    return cells;
}

// The first table under the heading "## Status", its columns found by
// their header names; a table without them gives no rows and a problem.
QList<TStatusRow> parseStatusTable(const QString& Readme, QStringList& Problems)
{
    QList<TStatusRow> rows;
    const QStringList lines = Readme.split(QLatin1Char('\n'));
    int i = 0;
    while (i < lines.size() && !lines[i].startsWith(QLatin1String("## Status")))
        ++i;
    // Goes on from the heading. If the heading was not found, i is already at the end, and the
    // same problem is reported for both cases.
    while (i < lines.size() && !lines[i].trimmed().startsWith(QLatin1Char('|')))
        ++i;
    if (i >= lines.size()) {
        Problems << QStringLiteral("no table under \"## Status\"");
        return rows;
    }
    const QStringList header = cellsOf(lines[i]);
    // The area is the first column whatever its header says; the other three are looked up by
    // exact header text and may stand in any order.
    const int area = 0;
    const int status = header.indexOf(QStringLiteral("Status"));
    const int windows = header.indexOf(QStringLiteral("Windows"));
    const int family = header.indexOf(QStringLiteral("Family"));
    if (status < 0 || windows < 0 || family < 0) {
        Problems << QStringLiteral("the status table needs the columns Status, Windows and Family");
        return rows;
    }
    static const QRegularExpression name(QStringLiteral("`([^`]+)`"));
    // Takes the target out of "[text](target)"; a path written as plain text yields no family.
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)]+)\\)"));
    // Skips the header and the separator line below it; the first line that does not start with a
    // pipe ends the table.
    for (i += 2; i < lines.size() && lines[i].trimmed().startsWith(QLatin1Char('|')); ++i) {
        const QStringList cells = cellsOf(lines[i]);
        TStatusRow row;
        // i counts from 0 and editors count from 1: a row at index 6 is reported as README.md:7.
        row.Line = i + 1;
        // value() gives an empty string for a cell that a short row lacks, so the row is still
        // added and the check reports what is missing.
        row.Area = cells.value(area);
        row.Status = cells.value(status);
        for (const auto& m : name.globalMatch(cells.value(windows)))
            row.Windows << m.captured(1);
        for (const auto& m : link.globalMatch(cells.value(family)))
            row.Families << m.captured(1);
        rows << row;
    }
    return rows;
}

// What is wrong with the table, one line per fault; empty when it holds.
QStringList checkStatusTable(const QList<TStatusRow>& Rows, const TWindowStates& States, const QDir& Top)
{
    // Nothing ends the check early, so one run lists the faults of every row, and one row can give
    // several.
    QStringList problems;
    for (const TStatusRow& row : Rows) {
        const QString where = QStringLiteral("README.md:%1 (%2): ").arg(row.Line).arg(row.Area);
        if (row.Windows.isEmpty())
            problems << where + QStringLiteral("names no window");
        int registered = 0;
        QStringList missing;
        for (const QString& w : row.Windows) {
            // An unknown name counts neither as registered nor as missing. A misspelt window in a
            // "works" row therefore gives one problem, not a second one about registration.
            if (!States.contains(w))
                problems << where + QStringLiteral("kel_window_status knows no window %1").arg(w);
            else if (States.value(w))
                ++registered;
            else
                missing << w;
        }
        if (row.Families.isEmpty())
            problems << where + QStringLiteral("links no family README");
        // Links are resolved against Top, the folder of the README, not against the working
        // directory.
        for (const QString& f : row.Families)
            if (!QFile::exists(Top.filePath(f)))
                problems << where + QStringLiteral("links %1, which is not there").arg(f);

        // Only the start of the status is compared, so a remark may follow the word.
        if (row.Status.startsWith(QLatin1String("works"))) {
            if (!missing.isEmpty())
                problems << where + QStringLiteral("marked works, but not registered: %1").arg(missing.join(u' '));
        } else if (row.Status.startsWith(QLatin1String("partly"))) {
            // Cuts off the six letters of "partly" and drops spaces and punctuation; what is left
            // must say something. "partly: no list" leaves "nolist" and passes, while "partly" or
            // "partly:" leaves nothing.
            if (row.Status.mid(6).remove(QRegularExpression(QStringLiteral("[\\s:(),.]"))).isEmpty())
                problems << where + QStringLiteral("marked partly without saying what is missing");
            // A row without windows has been reported above, so it is kept out here to avoid a
            // second problem for the same cause.
            if (registered == 0 && !row.Windows.isEmpty())
                problems << where + QStringLiteral("marked partly, but none of its windows is registered");
        } else if (row.Status.startsWith(QLatin1String("not built yet"))) {
            // A single registered window is enough to contradict the status, even if others in the
            // row are missing.
            if (registered > 0)
                problems << where + QStringLiteral("marked not built yet, but %1 of its windows registered").arg(registered);
        } else {
            problems << where + QStringLiteral("status \"%1\" is none of works, partly, not built yet").arg(row.Status);
        }
    }
    return problems;
}

QString readmeText()
{
    // KEL_SOURCE_DIR is a string literal from the build, joined to the path at compile time. A
    // file that cannot be opened gives empty text, which the parser turns into its "no table"
    // problem.
    QFile file(QStringLiteral(KEL_SOURCE_DIR "/README.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

struct TProgramRun {
    // Stays -1 if the program does not start, does not finish in time or crashes, so a test that
    // expects 0 fails in each case.
    int ExitCode = -1;
    QString Output;
    QString Errors;
};

TProgramRun runWindowStatus()
{
    QProcess program;
    program.start(QStringLiteral(KEL_WINDOW_STATUS), {});
    TProgramRun run;
    // Waits up to 60 seconds; on failure the output and errors are left empty.
    if (!program.waitForFinished(60000))
        return run;
    // QProcess gives a meaningful exit code only after a normal exit.
    run.ExitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.Output = QString::fromUtf8(program.readAllStandardOutput());
    run.Errors = QString::fromUtf8(program.readAllStandardError());
    return run;
}

TEST(WindowStatus, TheReadmeTableHoldsAgainstTheRegisteredWindows)
{
    const TProgramRun run = runWindowStatus();
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const TWindowStates states = parseStates(run.Output);

    // Collects the parser's problems and the check's, so a table that could not be read fails the
    // test as well.
    QStringList problems;
    const QList<TStatusRow> rows = parseStatusTable(readmeText(), problems);
    problems << checkStatusTable(rows, states, QDir(QStringLiteral(KEL_SOURCE_DIR)));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // Guards against a table that is cut short: rows that are not there raise no problem of their
    // own.
    EXPECT_GE(rows.size(), 25) << "the table has a row per menu item or area";
}

TEST(WindowStatus, ThePrintedStatesAreTheRegistrations)
{
    const TProgramRun run = runWindowStatus();
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const QStringList lines = run.Output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A launcher row, a launcher opened by name and a document window
    // type, each with its class.
    EXPECT_TRUE(lines.contains(QStringLiteral("ShowEditKlientForm\tTEditKlientForm\tregistered")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ShowAuditingForm\tTAuditingForm\tregistered")));
    EXPECT_TRUE(lines.contains(QStringLiteral("OpenDocument(3)\tTDokumentFSForm\tregistered")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ShowEditUwagiNaleznoscForm\tTEditUwagiNaleznoscForm\tregistered")));
    // The reports through the opener take their window type's class.
    EXPECT_TRUE(lines.contains(QStringLiteral("OpenRejestrKasowy\tTRaportKasowyForm\tregistered")));
    QStringList names;
    for (const QString& line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // Stops the test here, since the cells are read by index below.
        ASSERT_EQ(cells.size(), 3) << line.toStdString();
        // Every window the catalogue names is built.
        EXPECT_EQ(cells[2], QLatin1String("registered")) << line.toStdString();
        names << cells[0];
    }
    // Counted on the raw lines, because the hash from parseStates would hide a repeated name.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), lines.size()) << "every name once";
}

// The main window opens some windows by name outside the catalogue; the
// listing names those itself, so a new one in the menu must join it.
TEST(WindowStatus, EveryLauncherTheMainWindowNamesIsListed)
{
    const TProgramRun run = runWindowStatus();
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    const TWindowStates states = parseStates(run.Output);
    QFile source(QStringLiteral(KEL_SOURCE_DIR "/ui/MirtMainFloatForm.cpp"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // Matches whole string literals that begin with Show or Open and go on with letters or
    // underscores.
    static const QRegularExpression launcher(QStringLiteral("\"((?:Show|Open)[A-Za-z_]+)\""));
    QStringList unlisted;
    int seen = 0;
    for (const auto& m : launcher.globalMatch(QString::fromUtf8(source.readAll()))) {
        ++seen;
        if (!states.contains(m.captured(1)))
            unlisted << m.captured(1);
    }
    // Without a lower bound the test would pass if the pattern stopped matching. Repeated names
    // count each time.
    EXPECT_GT(seen, 50);
    EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(u' ').toStdString();
}

// Planted rows: the check refuses each kind of drift and passes a sound row.
struct TPlantedCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Title;
    const char* Row;
    const char* Problem;  // part of the expected problem; "" for none
};

class PlantedStatusRow : public ::testing::TestWithParam<TPlantedCase> {};

TEST_P(PlantedStatusRow, IsJudgedAsExpected)
{
    const TPlantedCase& c = GetParam();
    // The planted rows are judged against these three names, not the program's own listing: two
    // registered, one known but not registered, and every other name unknown.
    const TWindowStates states = {
        {QStringLiteral("ShowListBuilt"), true},
        {QStringLiteral("OpenDocument(3)"), true},
        {QStringLiteral("ShowListMissing"), false},
    };
    // Wraps the planted row in a small README; the blank line after it ends the table, so exactly
    // one row is parsed.
    const QString readme = QStringLiteral("# Kel\n\n## Status\n\n"
                                          "| Menu item or area | Status | Windows | Family |\n"
                                          "|---|---|---|---|\n")
                           + QString::fromUtf8(c.Row) + QStringLiteral("\n\n## Known limits\n");
    QStringList problems;
    const QList<TStatusRow> rows = parseStatusTable(readme, problems);
    ASSERT_EQ(rows.size(), 1);
    // The family links are looked up in the real source tree, so the READMEs that the sound rows
    // link must exist there.
    problems << checkStatusTable(rows, states, QDir(QStringLiteral(KEL_SOURCE_DIR)));
    if (*c.Problem == '\0') {
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    } else {
        // Exactly one problem is allowed: a planted row must break one rule and satisfy the
        // others, or it would not show which check caught it.
        ASSERT_EQ(problems.size(), 1) << problems.join(u'\n').toStdString();
        EXPECT_TRUE(problems.first().contains(QString::fromUtf8(c.Problem))) << problems.first().toStdString();
    }
}

// Each status has rows that pass and rows that fail. In "not_built_but_half" one window of two is
// registered, which gives "1 of its windows registered". The lambda at the end names each test
// after its Title.
INSTANTIATE_TEST_SUITE_P(
    Table, PlantedStatusRow,
    ::testing::Values(
        TPlantedCase{"sound", "| Faktury | works | `ShowListBuilt` `OpenDocument(3)` | [lists/sales](lists/sales/README.md) |", ""},
        TPlantedCase{"works_unregistered", "| Faktury | works | `ShowListBuilt` `ShowListMissing` | [ui](ui/launchers/README.md) |",
                     "marked works, but not registered: ShowListMissing"},
        TPlantedCase{"unknown_window", "| Faktury | works | `ShowListMisspelt` | [ui](ui/launchers/README.md) |",
                     "knows no window ShowListMisspelt"},
        TPlantedCase{"partly_sound", "| Kasa | partly: no list | `ShowListBuilt` `ShowListMissing` | [ui](ui/launchers/README.md) |", ""},
        TPlantedCase{"partly_unsaid", "| Kasa | partly | `ShowListBuilt` `ShowListMissing` | [ui](ui/launchers/README.md) |",
                     "without saying what is missing"},
        TPlantedCase{"partly_nothing", "| Kasa | partly: all of it | `ShowListMissing` | [ui](ui/launchers/README.md) |",
                     "none of its windows is registered"},
        TPlantedCase{"not_built_but_built", "| Receptury | not built yet | `ShowListBuilt` | [ui](ui/launchers/README.md) |",
                     "marked not built yet, but 1 of its windows registered"},
        TPlantedCase{"not_built_but_half", "| Receptury | not built yet | `ShowListBuilt` `ShowListMissing` | [ui](ui/launchers/README.md) |",
                     "marked not built yet, but 1 of its windows registered"},
        TPlantedCase{"not_built_sound", "| Receptury | not built yet | `ShowListMissing` | [ui](ui/launchers/README.md) |", ""},
        TPlantedCase{"no_family", "| Faktury | works | `ShowListBuilt` | lists/sales |", "links no family README"},
        TPlantedCase{"family_missing", "| Faktury | works | `ShowListBuilt` | [x](lists/nowhere/README.md) |",
                     "links lists/nowhere/README.md, which is not there"},
        TPlantedCase{"no_window", "| Faktury | works | (none) | [ui](ui/launchers/README.md) |", "names no window"},
        TPlantedCase{"odd_status", "| Faktury | done | `ShowListBuilt` | [ui](ui/launchers/README.md) |",
                     "is none of works, partly, not built yet"}),
    [](const ::testing::TestParamInfo<TPlantedCase>& info) { return std::string(info.param.Title); });

} // namespace
