/*
 * Exchanges goods and scanned codes with a data collector through text files in a configured
 * folder and an outside program started there. Both transfers find the folder, tell the user what
 * to start on the terminal, and run the program through runCollectorProgram, which turns the
 * outcome of RunAndWait into a message. The export writes its file before the run; the import
 * deletes any old file first and parses the new one afterwards. A guard object removes the
 * exchanged file when either function returns.
 */
#include "masterdata/goodstools/Collector.h"

#include "core/MirtSettings.h"
#include "platform/base/CodePage.h"
#include "ui/MirtDialog.h"

#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace kel::goodstools {

namespace {

// The folder ELZABKAT, or nothing when it is not set or not there (said).
std::optional<QString> collectorFolder(QWidget* Owner)
{
    const QString folder = ReadSettingString(QStringLiteral("ELZABKAT")).trimmed();
    // An empty folder would put the files at the root of the file system.
    if (folder.isEmpty()) {
        ShowError(QStringLiteral("Nie wskazano folderu programu kolektora danych (ustawienie ELZABKAT)."), Owner);
        return std::nullopt;
    }
    if (!QFileInfo(folder).isDir()) {
        ShowError(QStringLiteral("Folder programu kolektora danych „%1” nie istnieje.").arg(folder), Owner);
        return std::nullopt;
    }
    return folder;
}

// Runs the collector program of Folder with Argument; true when it ran to
// its end, else the reason is shown (Cancelled: CancelText).
bool runCollectorProgram(QWidget* Owner, const QString& Folder, const QString& Argument, const QString& WaitText,
                         const QString& CancelText)
{
    QString program = ReadSettingString(QStringLiteral("ELZABPROG")).trimmed();
    if (program.isEmpty())
        program = QDir(Folder).filePath(QStringLiteral("ciph8000"));
    // A setting of zero or less becomes one second, so the program gets at least some time.
    const int seconds = std::max(1, ReadSettingInt(QStringLiteral("ELZABCZAS")));
    switch (RunAndWait(program, {Argument}, Folder, seconds * 1000, Owner, WaitText)) {
    case TRunResult::Finished:
        return true;
    case TRunResult::NotStarted:
        ShowError(QStringLiteral("Nie można uruchomić programu kolektora danych „%1”.").arg(program), Owner);
        return false;
    case TRunResult::TimedOut:
        ShowError(QStringLiteral("Program kolektora danych nie zakończył pracy w ciągu %1 s i został przerwany.")
                      .arg(seconds),
                  Owner);
        return false;
    case TRunResult::Cancelled:
        ShowInfo(CancelText, Owner);
        return false;
    }
    return false;
}

// Removes the file when the scope ends, whichever return is taken; a file that does not exist is
// no problem. Declare it before the QFile on the same path, so that the QFile is destroyed, and
// closed, first.
struct TRemoveFile {
    QString path;
    ~TRemoveFile() { QFile::remove(path); }
};

QString plainQuantity(const kel::Decimal& Quantity)
{
    QString text = Quantity.toString();
    // Zeros are cut only after a decimal point: 2.500 becomes 2.5 and 3.000 becomes 3, but 100
    // must stay 100.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

}  // namespace

// Keeps a local event loop running until the program ends, the time runs out or the user cancels.
// Finished means only that the process ended by itself; its exit code is not looked at, so a crash
// counts as well.
TRunResult RunAndWait(const QString& Program, const QStringList& Arguments, const QString& WorkingFolder,
                      int TimeoutMs, QWidget* Owner, const QString& WaitText)
{
    QProcess process;
    process.setProgram(Program);
    process.setArguments(Arguments);
    process.setWorkingDirectory(WorkingFolder);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    // A group of its own, so that ending it ends what it started as well.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start();
    if (!process.waitForStarted(10000))
        return TRunResult::NotStarted;

    QDialog wait(Owner);
    wait.setObjectName(QStringLiteral("RunAndWaitWindow"));
    wait.setWindowTitle(QStringLiteral("Kel"));
    auto* layout = new QVBoxLayout(&wait);
    layout->addWidget(new QLabel(WaitText, &wait));
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), &wait);
    cancel->setObjectName(QStringLiteral("btnAnuluj"));
    layout->addWidget(cancel, 0, Qt::AlignHCenter);

    TRunResult result = TRunResult::Finished;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        result = TRunResult::TimedOut;
        loop.quit();
    });
    QObject::connect(cancel, &QPushButton::clicked, &loop, [&] {
        result = TRunResult::Cancelled;
        loop.quit();
    });
    // Closing the window or pressing Esc rejects the dialog and counts as cancelling, like the
    // button.
    QObject::connect(&wait, &QDialog::rejected, &loop, [&] {
        result = TRunResult::Cancelled;
        loop.quit();
    });
    timeout.start(std::max(TimeoutMs, 1));
    // The process may have ended already, before its finished signal was connected to the loop.
    // Entering the loop then would wait for the timeout for nothing.
    if (process.state() != QProcess::NotRunning) {
        wait.show();
        loop.exec();
    }
    wait.hide();
    if (process.state() != QProcess::NotRunning) {
        // The loop can also be left without any of the handlers above, for example when the
        // application quits. A process still running then has not finished, so it is reported as
        // cancelled.
        if (result == TRunResult::Finished)
            result = TRunResult::Cancelled;
        // The negative id addresses the whole group made by setpgid. The test matters because an
        // id of 0 would signal this program's own group.
        if (process.processId() > 0)
            ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.kill();
        // Collects the killed process before its QProcess is destroyed, waiting at most five
        // seconds.
        process.waitForFinished(5000);
    }
    return result;
}

QByteArray CollectorFileBytes(const QList<TCollectorRow>& Rows)
{
    QString text;
    for (const TCollectorRow& row : Rows) {
        text += row.Barcode;
        text += QLatin1Char('\t');
        text += row.Name.left(40);
        text += QLatin1Char('\t');
        // A row without a quantity keeps its empty field, so the closing 0 stays in the fourth
        // column: barcode, name, 2.5, 0 for goods and barcode, name, nothing, 0 for a service.
        if (row.Quantity)
            text += plainQuantity(*row.Quantity);
        text += QStringLiteral("\t0\r\n");
    }
    return ToCp1250Lossy(text);
}

bool ExportGoodsToCollector(QWidget* Owner, const QList<TCollectorRow>& Rows)
{
    const std::optional<QString> folder = collectorFolder(Owner);
    if (!folder)
        return false;
    if (!AskQuestion(QStringLiteral("Czy wyeksportować zawartość kartoteki do kolektora danych?"), Owner, true))
        return false;
    ShowInfo(QStringLiteral("Uruchom funkcję wczytania towarów w terminalu."), Owner);

    const QString filePath = QDir(*folder).filePath(QStringLiteral("produkty.txt"));
    TRemoveFile removeFile{filePath};

    QFile file(filePath);
    const QByteArray bytes = CollectorFileBytes(Rows);
    // Flushing here brings out write errors, such as a full disk, that buffering would hide until
    // close. The program is started only when the whole file has been written and closed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        ShowError(QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(filePath, file.errorString()), Owner);
        return false;
    }
    file.close();
    return runCollectorProgram(Owner, *folder, QStringLiteral("/e"),
                               QStringLiteral("Trwa przesyłanie towarów do kolektora danych..."),
                               QStringLiteral("Przesyłanie towarów do kolektora danych zostało przerwane."));
}

bool ReadCodesFromCollector(QWidget* Owner, const std::function<bool(const TCollectedCode&)>& Add)
{
    const std::optional<QString> folder = collectorFolder(Owner);
    if (!folder)
        return false;
    ShowInfo(QStringLiteral("Uruchom funkcję transmisji dokumentu w terminalu."), Owner, QStringLiteral("Kel"));

    const QString filePath = QDir(*folder).filePath(QStringLiteral("kody.txt"));
    // Codes an earlier transfer left are not this transfer's.
    QFile::remove(filePath);
    TRemoveFile removeFile{filePath};
    if (!runCollectorProgram(Owner, *folder, QStringLiteral("/i"),
                             QStringLiteral("Trwa odczyt kodów z kolektora danych..."),
                             QStringLiteral("Odczyt kodów z kolektora danych został przerwany.")))
        return false;
    QFile file(filePath);
    // The run succeeded but left no file, which means there are no codes to add and is not an
    // error.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(QStringLiteral("Nie można odczytać pliku „%1”: %2").arg(filePath, file.errorString()), Owner);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // A refusal by Add ends the reading but not the success: the result is still true, and the
    // remaining records are dropped with the file.
    for (const TCollectedCode& record : ParseCollectorCodes(bytes))
        if (!Add(record))
            break;
    return true;
}

}  // namespace kel::goodstools
