/*
 * Writes shell scripts that append a block to one shared log and then hand over to the real
 * program or fail. wrap() makes a script, the tested code starts it by the returned path, and
 * starts() parses the whole log anew on each call; runs() and programsRun() filter that result.
 * Script and parser must agree on the line words START, ARG, CWD, ENV and END. Scripts and log
 * live in a temporary folder that is removed with the object.
 */
#include "RecordingPrograms.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace kel::test {
namespace {

// Inside single quotes the shell expands nothing, and only the quote itself needs care: it closes
// the string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
QString shellQuoted(const QString& text)
{
    QString q = text;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

} // namespace

QString PostgreSqlBinFolder()
{
    return qEnvironmentVariable("KEL_PGBIN", QStringLiteral("/usr/lib/postgresql/15/bin"));
}

// m_log is built from m_dir's path, so m_dir must stay declared before it in the class.
RecordingPrograms::RecordingPrograms()
    : m_log(QDir(m_dir.path()).filePath(QStringLiteral("starts.log")))
{
    if (!m_dir.isValid())
        throw std::runtime_error("no folder for the recording programs");
    QFile(m_log).open(QIODevice::WriteOnly);
}

QString RecordingPrograms::path(const QString& Name) const
{
    return QDir(m_dir.path()).filePath(Name);
}

QString RecordingPrograms::wrap(const QString& Name, const QString& Real, std::optional<int> FailWith,
                                const QString& PassWhenArgument)
{
    // An empty text means no pass argument at all; as a list item it would let a start with an
    // empty argument through to the real program.
    return wrap(Name, Real, FailWith, PassWhenArgument.isEmpty() ? QStringList() : QStringList{PassWhenArgument});
}

QString RecordingPrograms::wrap(const QString& Name, const QString& Real, std::optional<int> FailWith,
                                const QStringList& PassWhenArguments)
{
    // Values are written base64-encoded, one per line, so that any text
    // survives the record.
    QString script = QStringLiteral(
                         "#!/bin/sh\n"
                         "enc() { printf '%s' \"$1\" | base64 -w0; }\n"
                         "{\n"
                         "  printf 'START %s\\n' %1\n"
                         "  for a in \"$@\"; do printf 'ARG %s\\n' \"$(enc \"$a\")\"; done\n"
                         "  printf 'CWD %s\\n' \"$(enc \"$(pwd)\")\"\n"
                         "  for v in PGPASSWORD KEL_ARCHIVE_PASSWORD KEL_COMPANY_PASSWORD; do\n"
                         "    eval \"set_=\\${$v+x}\"\n"
                         "    if [ -n \"$set_\" ]; then eval \"val_=\\$$v\"; printf 'ENV %s %s\\n' \"$v\" \"$(enc \"$val_\")\"; fi\n"
                         "  done\n"
                         "  printf 'END\\n'\n"
                         "} >> %2\n")
                         .arg(shellQuoted(Name), shellQuoted(m_log));
    // The recording block comes first in the script, so a start that is made to fail is logged as
    // well.
    if (FailWith) {
        // exec replaces the shell, so the exit line below is reached only when no argument equals
        // a pass argument as a whole. With FailWith 3 and "--version" to pass, "--version" runs
        // Real, while "-f x" prints the message and exits with 3.
        for (const QString& pass : PassWhenArguments)
            script += QStringLiteral("for a in \"$@\"; do [ \"$a\" = %1 ] && exec %2 \"$@\"; done\n")
                          .arg(shellQuoted(pass), shellQuoted(Real));
        script += QStringLiteral("echo 'symulowany błąd programu' >&2\nexit %1\n").arg(*FailWith);
    } else {
        script += QStringLiteral("exec %1 \"$@\"\n").arg(shellQuoted(Real));
    }
    const QString file = path(Name);
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write a recording program");
    f.write(script.toUtf8());
    f.close();
    // A newly written file has no execute permission, and without it the wrapper could not be
    // started by its path.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return file;
}

QString RecordingPrograms::wrapPostgreSql(const QString& Name, std::optional<int> FailWith,
                                          const QString& PassWhenArgument)
{
    return wrap(Name, QDir(PostgreSqlBinFolder()).filePath(Name), FailWith, PassWhenArgument);
}

QString RecordingPrograms::wrapPostgreSql(const QString& Name, std::optional<int> FailWith,
                                          const QStringList& PassWhenArguments)
{
    return wrap(Name, QDir(PostgreSqlBinFolder()).filePath(Name), FailWith, PassWhenArguments);
}

QList<RecordedStart> RecordingPrograms::starts() const
{
    QList<RecordedStart> result;
    QFile f(m_log);
    if (!f.open(QIODevice::ReadOnly))
        return result;
    RecordedStart current;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("START "))) {
            current = RecordedStart{line.mid(6), {}, {}, {}};
        } else if (line.startsWith(QLatin1String("ARG "))) {
            // Base64 keeps line breaks and blanks out of the log, so a line holds one whole value:
            // "ARG YWJj" gives "abc".
            current.arguments.append(QString::fromUtf8(QByteArray::fromBase64(raw.mid(4))));
        } else if (line.startsWith(QLatin1String("CWD "))) {
            current.workingFolder = QString::fromUtf8(QByteArray::fromBase64(raw.mid(4)));
        } else if (line.startsWith(QLatin1String("ENV "))) {
            // A variable that is set but empty still has its line and enters the map with an empty
            // value; an unset one has no entry.
            const QList<QByteArray> parts = raw.mid(4).split(' ');
            current.secrets.insert(QString::fromUtf8(parts.value(0)),
                                   QString::fromUtf8(QByteArray::fromBase64(parts.value(1))));
        } else if (line == QLatin1String("END")) {
            // A start counts only once its END line is there; an unfinished block is dropped.
            result.append(current);
        }
    }
    return result;
}

QList<RecordedStart> RecordingPrograms::runs() const
{
    QList<RecordedStart> result;
    // Only a lone "--version" is left out; together with other arguments it counts as a run.
    for (const RecordedStart& s : starts())
        if (s.arguments != QStringList{QStringLiteral("--version")})
            result.append(s);
    return result;
}

QStringList RecordingPrograms::programsRun() const
{
    QStringList names;
    for (const RecordedStart& s : runs())
        names.append(s.program);
    return names;
}

void RecordingPrograms::clear()
{
    // The scripts stay in place and go on appending to the emptied log.
    QFile(m_log).open(QIODevice::WriteOnly | QIODevice::Truncate);
}

} // namespace kel::test
