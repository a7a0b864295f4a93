/*
 * Keeps connection profiles as small INI files, one per profile, and lists, loads, creates and
 * updates them. Reading goes through readIni, which decodes the text and yields either lines or a
 * fault; the section and key helpers then work on those lines. Writing goes through profileValues,
 * which refuses values the format cannot hold and scrambles the password, and then through
 * writeAll. Loading and updating both take the first matching section and the first matching key
 * in it, so an update lands on the line that a load reads. No profile data is cached between
 * calls.
 */
#include "core/ConnectionProfiles.h"

#include "core/VornAdminCode.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcConnectionProfiles, "kel.connection")

namespace kel::connection {

namespace {

// A profile is a handful of short lines; anything much bigger is not one.
constexpr qint64 kMaxProfileSize = 64 * 1024;

// Order matters: profileValues returns its six values in this order, and the writers pair them by
// index.
const char* const kKeys[] = {"Name", "Host", "Port", "DB", "User", "Pass"};

// The lines of an INI text, or the reason the file is not one.
struct IniLines {
    QStringList lines;
    QString fault;
    bool ok() const { return fault.isEmpty(); }
};

QString decodeIni(QByteArray data)
{
    // Cut off first: the code page 1250 fallback would turn the mark into characters ahead of the
    // first '['.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless makes a sequence cut off at the end count as an error. Bytes that are not UTF-8
    // bring on the fallback: in code page 1250 "Główny" has 0xB3 for ł, which cannot follow G in
    // UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // Profiles written by the Windows programs are in code page 1250.
    QStringDecoder cp1250("windows-1250");
    if (cp1250.isValid())
        return cp1250.decode(data);
    return QString::fromLatin1(data);
}

// The name of a section header line, or nullopt for other lines.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype end = t.indexOf(QLatin1Char(']'));
    if (end < 0)
        return std::nullopt;
    // Text after the bracket is ignored: "[ Kel ] ; x" has end at 6, mid(1, 5) gives " Kel ",
    // trimmed to "Kel".
    return t.mid(1, end - 1).trimmed();
}

bool isComment(const QString& line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

IniLines readIni(const QString& path)
{
    IniLines ini;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ini.fault = QStringLiteral("nie można odczytać pliku (%1)").arg(f.errorString());
        return ini;
    }
    if (f.size() > kMaxProfileSize) {
        ini.fault = QStringLiteral("plik jest za duży na profil połączenia");
        return ini;
    }
    // One byte more than allowed is asked for, so a file that grew after the size() test, or
    // reports no true size, is still caught.
    const QByteArray data = f.read(kMaxProfileSize + 1);
    if (data.size() > kMaxProfileSize) {
        ini.fault = QStringLiteral("plik jest za duży na profil połączenia");
        return ini;
    }
    if (data.contains('\0')) {
        ini.fault = QStringLiteral("plik nie jest plikiem tekstowym INI");
        return ini;
    }
    QStringList lines = decodeIni(data).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Once this loop is through, each line that starts with '[' is a full header, so a nullopt
        // from sectionName() means an ordinary line.
        if (line.trimmed().startsWith(QLatin1Char('[')) && !sectionName(line)) {
            ini.fault = QStringLiteral("uszkodzony nagłówek sekcji w wierszu %1").arg(i + 1);
            return ini;
        }
    }
    // A final newline leaves one empty element after the split; iniBytes puts the newline back.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    ini.lines = lines;
    return ini;
}

bool hasSection(const QStringList& lines, const QString& section)
{
    for (const QString& line : lines) {
        const auto name = sectionName(line);
        if (name && name->compare(section, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Splits a key line; false for lines that hold no key.
bool splitKeyLine(const QString& line, QString& key, QString& value)
{
    if (isComment(line))
        return false;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line starting with '=' has no key. Only the first '=' splits, so "Pass=a=b" gives the
    // value "a=b".
    if (eq <= 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return !key.isEmpty();
}

// The first value of Key in the first section named Section.
std::optional<QString> readKey(const QStringList& lines, const QString& section, const QString& key)
{
    bool inSection = false;
    bool seenSection = false;
    for (const QString& line : lines) {
        if (const auto name = sectionName(line)) {
            // The next header ends the search, so a key missing here is not looked for in a second
            // section of the same name.
            if (seenSection && inSection)
                return std::nullopt;
            inSection = name->compare(section, Qt::CaseInsensitive) == 0;
            seenSection = seenSection || inSection;
            continue;
        }
        QString k, v;
        if (inSection && splitKeyLine(line, k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

bool hasLineBreak(const QString& value)
{
    // A line break would start a new line in the file, and readIni rejects a file that holds a
    // zero character.
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
        value.contains(QChar(0));
}

// The six values as written, Pass already scrambled; nullopt when they
// cannot be kept.
std::optional<QStringList> profileValues(const QString& Name, const QString& Host, const QString& Port,
                                         const QString& DB, const QString& User, const QString& Password)
{
    for (const QString* v : {&Name, &Host, &Port, &DB, &User, &Password})
        if (hasLineBreak(*v))
            return std::nullopt;
    if (!CanScramblePassword(Password))
        return std::nullopt;
    return QStringList{Name, Host, Port, DB, User, ScrambleShort(Password)};
}

bool writeAll(int fd, const QByteArray& data)
{
    const char* p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    // The data has to be on disk before OverwriteConnectionFile renames it over the old profile.
    return ::fsync(fd) == 0;
}

QByteArray iniBytes(const QStringList& lines)
{
    // The output is UTF-8 with LF line ends: a profile in code page 1250 or with CR LF is
    // converted as a whole when it is updated.
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QStringList newProfileLines(const QStringList& values)
{
    QStringList lines{QLatin1Char('[') + ProfileSection + QLatin1Char(']')};
    for (int i = 0; i < 6; ++i)
        lines << QString::fromLatin1(kKeys[i]) + QLatin1Char('=') + values[i];
    return lines;
}

// Sets the six keys in the first "Kel" section of the lines, adding what is
// missing; the rest of the file stays as it was.
QStringList updatedProfileLines(QStringList lines, const QStringList& values)
{
    // start is the section's header and end the line after its last one; without a further header
    // the section runs to the end of the file.
    qsizetype start = -1;
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (start >= 0) {
                end = i;
                break;
            }
            if (name->compare(ProfileSection, Qt::CaseInsensitive) == 0)
                start = i;
        }
    }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        return lines + newProfileLines(values);
    }
    // Keys go after the last key line of the section, before trailing blanks.
    qsizetype insertAt = start + 1;
    for (qsizetype i = start + 1; i < end; ++i)
        if (!lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    // For "[Kel]", "Host=a", "", "[X]" the start is 0, end 3 and insertAt 2. Name is inserted at
    // 2, Host replaced at 1, then Port, DB, User and Pass go in at 3 to 6, ahead of the blank
    // line.
    for (int k = 0; k < 6; ++k) {
        const QString key = QString::fromLatin1(kKeys[k]);
        const QString line = key + QLatin1Char('=') + values[k];
        bool replaced = false;
        for (qsizetype i = start + 1; i < end; ++i) {
            QString lk, lv;
            if (splitKeyLine(lines[i], lk, lv) && lk.compare(key, Qt::CaseInsensitive) == 0) {
                lines[i] = line;
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            lines.insert(insertAt, line);
            ++insertAt;
            // Each insertion moves the next header down by one; end has to follow, or the
            // section's last lines would drop out of later searches.
            ++end;
        }
    }
    return lines;
}

} // namespace

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("KEL_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    return QCoreApplication::applicationDirPath();
}

bool IsValidProfileName(const QString& Name)
{
    // One leading character and up to 99 more make the limit of 100. The first may not be a dot,
    // comma, space or hyphen: "Biuro (2)" passes, ".Biuro" does not.
    static const QRegularExpression allowed(
        QStringLiteral("^[\\p{L}\\p{N}_(][\\p{L}\\p{N} ,.\\-_()]{0,99}$"));
    return allowed.match(Name).hasMatch() && !Name.endsWith(QLatin1Char(' '));
}

QString InvalidProfileNameMessage()
{
    return QStringLiteral("Podana nazwa połączenia nie jest poprawna.\r\n\r\n"
                          "Nazwa może składać się z liter, cyfr, spacji i znaków , . - _ ( ),\r\n"
                          "może mieć najwyżej 100 znaków i nie może zaczynać się kropką.");
}

QString InvalidPasswordMessage()
{
    return QStringLiteral("Podane hasło nie może zostać zapisane.\r\n\r\n"
                          "Hasło może mieć najwyżej 30 znaków\r\n"
                          "i nie może zawierać znaków spoza polskiego alfabetu.");
}

bool IsValidPort(const QString& Port)
{
    const QString digits = Port.trimmed();
    // Five characters at most also keep toInt() from overflowing; leading zeros pass, so "00080"
    // is port 80.
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    for (QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    const int port = digits.toInt();
    return port >= 1 && port <= 65535;
}

QString InvalidPortMessage()
{
    return QStringLiteral("Podany port nie jest poprawny.\r\n\r\nPort musi być liczbą od 1 do 65535.");
}

// Looser than IsValidProfileName, so files in the folder whose names break that rule can still be
// opened and deleted. Refusing '/' keeps the result inside Folder; refusing control characters
// keeps names fit for lists split at line breaks. Folder "/srv/kel" and name "Biuro" give
// "/srv/kel/Biuro.ini".
QString ProfileFilePath(const QString& Folder, const QString& Name)
{
    if (Name.isEmpty() || Name.contains(QLatin1Char('/')))
        return {};
    for (const QChar c : Name)
        if (c.category() == QChar::Other_Control)
            return {};
    return Folder + QLatin1Char('/') + Name + QStringLiteral(".ini");
}

QStringList ListConnectionProfiles(const QString& Folder, const QString& Mask, const QString& Section)
{
    const QFileInfo folderInfo(Folder);
    if (!folderInfo.isDir() || !folderInfo.isReadable())
        return {};
    QDir dir(Folder);
    dir.setNameFilters({Mask});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);

    QStringList names;
    for (const QFileInfo& file : dir.entryInfoList()) {
        // The System filter also lets in dangling links and pipes; they are dropped before readIni
        // could open a pipe and wait on it.
        if (!file.isFile())
            continue;
        const QString suffix = file.suffix();
        QString name = file.fileName();
        // Only the last extension goes: "a.b.ini" becomes "a.b".
        if (!suffix.isEmpty())
            name.chop(suffix.size() + 1);
        if (ProfileFilePath(Folder, name).isEmpty())
            continue; // ".ini" alone, or a name no list line can hold
        const IniLines ini = readIni(file.filePath());
        if (!ini.ok()) {
            qCWarning(lcConnectionProfiles).noquote()
                << QStringLiteral("Pominięto plik profilu połączenia %1: %2").arg(file.filePath(), ini.fault);
            continue;
        }
        if (hasSection(ini.lines, Section))
            names << name;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        // Names that differ only in case compare as 0; the plain comparison then fixes their
        // order, "Biuro" before "biuro".
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

bool LoadConnectionFile(const QString& FileName, QString& Name, QString& Host, QString& Port, QString& DB,
                        QString& User, QString& Password)
{
    // Whenever the result is false, the output parameters are left as they were.
    if (!QFileInfo(FileName).isFile())
        return false;
    const IniLines ini = readIni(FileName);
    if (!ini.ok()) {
        qCWarning(lcConnectionProfiles).noquote()
            << QStringLiteral("Nie można odczytać profilu połączenia %1: %2").arg(FileName, ini.fault);
        return false;
    }
    auto value = [&ini](const char* key) { return readKey(ini.lines, ProfileSection, QString::fromLatin1(key)); };
    Name = value("Name").value_or(QString());
    Host = value("Host").value_or(QString());
    // DefaultPort stands in only for a missing key; "Port=" with nothing after it gives an empty
    // port.
    Port = value("Port").value_or(DefaultPort);
    DB = value("DB").value_or(QString());
    User = value("User").value_or(QString());
    Password = UnscrambleShort(value("Pass").value_or(QString()));
    return true;
}

bool SaveConnectionFile(const QString& FileName, const QString& Name, const QString& Host, const QString& Port,
                        const QString& DB, const QString& User, const QString& Password)
{
    // Checked before the file is created, so refused values leave nothing behind.
    const auto values = profileValues(Name, Host, Port, DB, User, Password);
    if (!values || FileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(FileName);
    // O_EXCL: an existing file (or a link in its place) is never touched.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, iniBytes(newProfileLines(*values)));
    ::close(fd);
    // Because of O_EXCL this call must have created the file, so removing the half-written one
    // cannot hit an older profile.
    if (!ok)
        ::unlink(path.constData());
    return ok;
}

bool OverwriteConnectionFile(const QString& FileName, const QString& Name, const QString& Host,
                             const QString& Port, const QString& DB, const QString& User,
                             const QString& Password)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    const auto values = profileValues(Name, Host, Port, DB, User, Password);
    if (!values)
        return false;
    const IniLines ini = readIni(FileName);
    // A file that readIni rejects is replaced by a bare new section and nothing of it is carried
    // over; a readable one keeps its other lines.
    const QStringList lines = ini.ok() ? updatedProfileLines(ini.lines, *values) : newProfileLines(*values);

    // Written beside the profile and renamed over it: a failed write leaves
    // the old file whole.
    QByteArray temp = QFile::encodeName(FileName) + ".XXXXXX";
    // mkstemp writes the final name into temp's buffer, which the later calls use. Being in the
    // profile's own folder keeps rename() within one file system, where it replaces the old file
    // in one step.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    const bool ok = writeAll(fd, iniBytes(lines));
    ::close(fd);
    if (!ok || ::rename(temp.constData(), QFile::encodeName(FileName).constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

QString GetConnectionsText()
{
    QString text;
    for (const QString& name : ListConnectionProfiles(ProgramFolder(), ProfileMask, ProfileSection))
        text += name + QStringLiteral("\r\n");
    return text;
}

// ---------------------------------------------------------------------------

} // namespace kel::connection
