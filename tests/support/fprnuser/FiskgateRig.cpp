/*
 * Sets up a throwaway installation of fiskgate, runs it as a child process and collects what the
 * run left behind. The test and the program exchange data through files under one temporary root,
 * so scripts and instruction files must be written before Execute. Execute then returns the exit
 * state, the result file, the new log text and the printer calls.
 */
#include "tests/support/fprnuser/FiskgateRig.h"

#include "platform/base/CodePage.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace kel::test {

namespace {

bool copyExecutable(const QString& from, const QString& to)
{
    // The copy fails if the target exists. Permissions are then set explicitly, so the program can
    // run whatever mode the source had.
    if (!QFile::copy(from, to))
        return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Regular files only: a test may point a name at a device or a folder.
QByteArray readFile(const QString& path, bool* exists = nullptr)
{
    QFile file(path);
    // A missing and an empty file both give empty bytes; only the flag tells them apart.
    const bool ok = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = ok;
    return ok ? file.readAll() : QByteArray();
}

} // namespace

FiskgateRig::FiskgateRig(Library library)
{
    if (!m_root.isValid())
        return;
    QDir root(m_root.path());
    if (!root.mkdir(QStringLiteral("bin")) || !root.mkdir(QStringLiteral("work")))
        return;
    if (!copyExecutable(QStringLiteral(KEL_FISKGATE_FILE), ProgramFolder() + QStringLiteral("/fiskgate")))
        return;
    if (library == Library::Present
        && !QFile::copy(QStringLiteral(KEL_FPRN_STANDIN_FILE), ProgramFolder() + QStringLiteral("/libfprnuser.so")))
        return;
    // Reached only when every step worked, so any early return leaves IsValid() false. A library
    // left out on request still counts as valid.
    m_valid = true;
}

QString FiskgateRig::ProgramFolder() const
{
    return m_root.path() + QStringLiteral("/bin");
}

QString FiskgateRig::WorkFolder() const
{
    return m_root.path() + QStringLiteral("/work");
}

QString FiskgateRig::WorkFile(const QString& name) const
{
    return WorkFolder() + QLatin1Char('/') + name;
}

// Replaces the whole script, which then stays in force for later runs.
void FiskgateRig::SetScript(const QByteArray& script)
{
    QFile file(ScriptPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(script);
}

void FiskgateRig::WriteInstruction(const QString& name, const QString& text)
{
    WriteInstructionBytes(name, ToCp1250Lossy(text));
}

void FiskgateRig::WriteInstructionBytes(const QString& name, const QByteArray& bytes)
{
    QFile file(WorkFile(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

FiskgateRig::Run FiskgateRig::Execute(const QStringList& arguments)
{
    Run run;
    const QString logPath = WorkFile(LogFileName());
    // The monthly log grows across runs, so its old size marks where this run begins: with 120
    // bytes before and 300 after, Log gets the last 180.
    const qsizetype logBefore = readFile(logPath).size();
    const QString callLog = CallLogPath();
    // The library appends to its call log, so lines from an earlier run would otherwise be counted
    // in this one.
    QFile::remove(callLog);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KEL_FPRN_LOG"), callLog);
    const QString script = ScriptPath();
    // The variable is set only for an existing file, because the library aborts on a script it
    // cannot read.
    if (QFile::exists(script))
        env.insert(QStringLiteral("KEL_FPRN_SCRIPT"), script);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(WorkFolder());
    process.start(ProgramFolder() + QStringLiteral("/fiskgate"), arguments);
    // False for a failed start, a crash or a run over 60 seconds. ExitCode is meaningful only when
    // this is true.
    run.Finished = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    if (!run.Finished) {
        process.kill();
        process.waitForFinished();
    }
    run.ExitCode = process.exitCode();
    run.Stderr = QString::fromLocal8Bit(process.readAllStandardError());

    run.Result = readFile(WorkFile(QStringLiteral("fiskgate_wynik.txt")), &run.ResultExists);
    run.Log = readFile(logPath).mid(logBefore);
    run.Calls = Calls(&run.CallTimes);
    return run;
}

QString FiskgateRig::ScriptPath() const
{
    return m_root.path() + QStringLiteral("/script.txt");
}

QString FiskgateRig::CallLogPath() const
{
    return m_root.path() + QStringLiteral("/calls.txt");
}

QStringList FiskgateRig::Calls(QList<qint64>* times) const
{
    QStringList calls;
    for (const QByteArray& line : readFile(CallLogPath()).split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Skips the empty piece that split leaves after the final newline. A line "12\tCloseFPrn()
        // -> 0" gives time 12 and the text after the tab, so times and calls stay in step.
        if (tab < 0)
            continue;
        if (times)
            times->append(line.left(tab).toLongLong());
        calls.append(FromCp1250(line.mid(tab + 1)));
    }
    return calls;
}

QString FiskgateRig::LogFileName()
{
    const QDate today = QDate::currentDate();
    // The month is not padded: March 2024 gives "3_2024_logs.txt".
    return QStringLiteral("%1_%2_logs.txt").arg(today.month()).arg(today.year());
}

QString FiskgateRig::Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList CallsOf(const QStringList& calls, const QStringList& functions)
{
    QStringList picked;
    for (const QString& call : calls) {
        // The name ends at the first parenthesis, so size queries, logged as "cmZReport() [size?]
        // -> 0", are picked along with the real calls.
        const QString name = call.left(call.indexOf(QLatin1Char('(')));
        if (functions.contains(name))
            picked.append(call);
    }
    return picked;
}

} // namespace kel::test
