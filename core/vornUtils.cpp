/*
 * Supplies general helpers: version data of the running program, reading of Polish-formatted
 * numbers, small text routines and a check of database names that reports its own failure. Version
 * texts live in a table that starts with the built-in values and can be overridden, while
 * GetFileVersion takes its numbers straight from the constants, so an override does not reach
 * them. The number readers first cut a leading run out of the text and then convert only that run.
 */
#include "core/vornUtils.h"

#include "core/KelVersionInfo.h"
#include "ui/MessageSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

namespace {

QHash<QString, QString>& versionValues()
{
    static QHash<QString, QString> values{
        {QStringLiteral("FileVersion"), QString::fromLatin1(kel::versioninfo::FileVersion)},
        {QStringLiteral("ProductVersion"), QString::fromLatin1(kel::versioninfo::FileVersion)},
        {QStringLiteral("ProductName"), QString::fromUtf8(kel::versioninfo::ProductName)},
        {QStringLiteral("CompanyName"), QString::fromUtf8(kel::versioninfo::CompanyName)},
        {QStringLiteral("DataBase"), QString::fromLatin1(kel::versioninfo::DataBase)},
    };
    return values;
}

// applicationFilePath needs the application object; without one the path comes from the
// /proc/self/exe link of Linux.
QString runningProgramPath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool isRunningProgram(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    // Canonical paths let links and relative names compare equal. A file that does not exist has
    // an empty canonical path, so an empty self must not count as a match.
    const QString self = QFileInfo(runningProgramPath()).canonicalFilePath();
    return !self.isEmpty() && QFileInfo(fileName).canonicalFilePath() == self;
}

// Blank as the program has always meant it: nothing but blanks and control
// characters. A no-break space is a thousand separator, not a blank.
bool isBlank(const QString& text)
{
    for (QChar ch : text) {
        if (ch.unicode() > u' ')
            return false;
    }
    return true;
}

bool isDigit(QChar ch)
{
    return ch >= u'0' && ch <= u'9';
}

// Group separators are skipped and the first other character ends the run: "12,5 kg" gives "12,5",
// or "12" without the decimal point.
QString leadingRun(const QString& text, bool withDecimalPoint)
{
    const QString decimalPoint = PolishLocale().decimalPoint();
    const QString group = PolishLocale().groupSeparator();
    QString run;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (isDigit(ch) || (withDecimalPoint && decimalPoint.size() == 1 && ch == decimalPoint.at(0)))
            run.append(ch);
        else if (group.size() == 1 && ch == group.at(0))
            continue;
        else
            break;
    }
    return run;
}

} // namespace

// Fixed to Poland whatever the system's locale, so number parsing does not vary between computers.
const QLocale& PolishLocale()
{
    static const QLocale locale(QLocale::Polish, QLocale::Poland);
    return locale;
}

// An unknown Name leaves Value as the caller set it.
void GetVersionInfoValue(const QString& Name, QString& Value)
{
    const auto& values = versionValues();
    const auto it = values.constFind(Name);
    if (it != values.constEnd())
        Value = it.value();
}

void SetVersionInfoValue(const QString& Name, const QString& Value)
{
    versionValues().insert(Name, Value);
}

// Only the running program's version is known; for another file the text is empty and the numbers
// are 0.
void GetFileVersion(const QString& FileName, QString& Text, int& Major, int& Minor, int& Release, int& Build)
{
    if (!isRunningProgram(FileName)) {
        Text.clear();
        Major = Minor = Release = Build = 0;
        return;
    }
    Major = kel::versioninfo::Major;
    Minor = kel::versioninfo::Minor;
    Release = kel::versioninfo::Release;
    Build = kel::versioninfo::Build;
    Text = QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

void GetProgramVersionNumbers(QString& Text, int& Major, int& Minor, int& Release, int& Build)
{
    GetFileVersion(runningProgramPath(), Text, Major, Minor, Release, Build);
}

QString GetProgramVersion()
{
    QString text;
    int major, minor, release, build;
    GetProgramVersionNumbers(text, major, minor, release, build);
    return text;
}

// The result ends in a slash, so a file name can be appended directly.
QString GetTempDirectory()
{
    QString path = QDir::tempPath();
    if (!path.endsWith(u'/'))
        path.append(u'/');
    return path;
}

// An empty Text gets no separator, so a loop can build a list starting from the empty text.
QString AppendWithSeparator(const QString& Text, const QString& Item, const QString& Separator)
{
    if (Text.isEmpty())
        return Item;
    return Text + Separator + Item;
}

QString LeadingFloatText(const QString& Text)
{
    return leadingRun(Text, true);
}

QString LeadingIntText(const QString& Text)
{
    return leadingRun(Text, false);
}

// Blank text succeeds with 0; a text without a leading number fails and also leaves 0, so only the
// returned flag tells them apart. "1,2,3" fails too, since the whole run must convert.
bool TryTextToFloat(const QString& Text, double& Value)
{
    Value = 0;
    if (isBlank(Text))
        return true;
    QString run = LeadingFloatText(Text);
    // The run holds only digits and the locale's decimal point, so the C
    // reading after swapping the point is exact and accepts nothing else.
    run.replace(PolishLocale().decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double value = run.toDouble(&ok);
    if (!ok)
        return false;
    Value = value;
    return true;
}

// Works like TryTextToFloat, but the run stops at the decimal point: "12,7" gives 12, not 13. A
// number beyond int fails and leaves 0.
bool TryTextToInt(const QString& Text, int& Value)
{
    Value = 0;
    if (isBlank(Text))
        return true;
    bool ok = false;
    const int value = LeadingIntText(Text).toInt(&ok, 10);
    if (!ok)
        return false;
    Value = value;
    return true;
}

QString PolishQuoted(const QString& Text)
{
    return QStringLiteral("„") + Text + QStringLiteral("”");
}

// Only ASCII letters are allowed, so a name with "ą" is refused, as is an empty one. A refusal
// shows its message here, so the caller only has to act on the result.
bool CheckDatabaseName(const QString& Name)
{
    auto allowed = [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'('
            || u == u')' || u == u',' || u == u'-' || u == u'.' || u == u'_';
    };
    bool valid = !Name.isEmpty();
    for (QChar ch : Name) {
        if (!allowed(ch)) {
            valid = false;
            break;
        }
    }
    if (valid)
        return true;

    kel::ui::DialogRequest request;
    request.kind = kel::ui::DialogKind::SystemBox;
    request.icon = kel::ui::DialogIcon::Information;
    request.caption = QStringLiteral("Błąd");
    request.text = QStringLiteral("Podana nazwa bazy danych nie jest poprawna.\r\n\r\n"
                                  "Nazwa może składać się z następujących znaków:\r\n"
                                  "0-9 a-z A-z , . - _ ( )\r\n"
                                  "i nie może zawierać spacji.");
    request.showOk = true;
    request.stayOnTop = true;
    kel::ui::messageSink().show(request);
    return false;
}
