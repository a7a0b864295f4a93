#include "fiscal/driver/Elemis.h"

#include "fiscal/driver/UserInputBlocker.h"
#include "fiscal/driver/VendorLibrary.h"
#include "fiscal/fiskgate/FprnUser.h"
#include "platform/base/CodePage.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <vector>

namespace kel::fiscal {

namespace {

const QString LineEnd = QStringLiteral("\r\n");

QString element(const char* Key, const QString& Value)
{
    const QString key = QString::fromLatin1(Key);
    return QStringLiteral("[#") + key + QLatin1Char(']') + Value + QLatin1Char('[') + key + QStringLiteral("#]") + LineEnd;
}

// A text from the documents (goods names, the receipt's number) must not
// end its element early or open another: a tag needs "[#" or "#]", so a
// blank goes between the two characters.
QString plainText(QString Text)
{
    while (Text.contains(QStringLiteral("[#")) || Text.contains(QStringLiteral("#]"))) {
        Text.replace(QStringLiteral("[#"), QStringLiteral("[ #"));
        Text.replace(QStringLiteral("#]"), QStringLiteral("# ]"));
    }
    return Text;
}

QString head(const TDriverCall& Call, const QDate& Date)
{
    // fiskgate reads the date by character positions, year first, so it
    // is written that way on every workstation.
    return element("PORT", QStringLiteral("COM") + QString::number(Call.Config().COM))
           + element("DATA_SYSTEMOWA", Date.toString(QStringLiteral("yyyy-MM-dd")));
}

bool writeFile(const QString& Path, const QByteArray& Bytes)
{
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return file.write(Bytes) == Bytes.size() && file.commit();
}

// The folder the files go to, made readable by the user alone.
bool prepareDataFolder(const QString& Folder)
{
    if (Folder.isEmpty() || !QDir::isAbsolutePath(Folder) || !QDir().mkpath(Folder))
        return false;
    QFile::setPermissions(Folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

QString fiskgatePath(const TDriverCall& Call)
{
    return QDir(Call.ProgramFolder).absoluteFilePath(QString::fromLatin1(kFiskgateProgram));
}

// The result of a finished receipt run, by the result file's first line.
TPrintOutcome readResult(const TDriverCall& Call)
{
    const QString path = QDir(Call.DataFolder).absoluteFilePath(QString::fromLatin1(kFiskgateResultFile));
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        DriverError(QStringLiteral("Elemis - brak pliku wyniku wydruku."));
        return TPrintOutcome::NotPrinted;
    }
    QString text = FromCp1250(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QString first = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (first == QLatin1String("0"))
        return TPrintOutcome::Printed;
    // fiskgate empties the file when it starts: an empty one means it
    // ended before it judged the receipt.
    if (text.trimmed().isEmpty())
        DriverError(QStringLiteral("Elemis - pusty plik wyniku wydruku."));
    else
        DriverError(text);
    return TPrintOutcome::NotPrinted;
}

} // namespace

QDate DateOfDateTime(double Days)
{
    if (!std::isfinite(Days) || std::fabs(Days) > 3.0e6)
        return QDate();
    return QDate(1899, 12, 30).addDays(qint64(std::floor(Days)));
}

QString ElemisNumber(double Value)
{
    // QString::number is the same in every locale: no group separator, "."
    return QString::number(Value, 'g', 15);
}

QByteArray ElemisReceiptFile(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    QString text = QStringLiteral("[#PARAGON]") + LineEnd + head(Call, DateOfDateTime(Receipt.Date))
                   + QStringLiteral("[#POZYCJE]") + LineEnd;
    for (const TPozycjaPF& item : Receipt.Items) {
        text += QStringLiteral("[#POZYCJA]") + LineEnd;
        text += element("NAZWA", plainText(Call.Text(item.Nazwa).left(32)).left(32));
        text += element("VAT", plainText(Call.Text(item.Vat)));
        text += element("CENA", ElemisNumber(double(item.Cena) / 10000.0));
        text += element("ILOSC", ElemisNumber(item.Ilosc));
        if (item.RabatProc > 0) {
            text += element("AKCJA", QStringLiteral("1"));
            text += element("AKCJA_PROCENT", ElemisNumber(item.RabatProc));
        }
        text += QStringLiteral("[POZYCJA#]") + LineEnd;
    }
    text += QStringLiteral("[POZYCJE#]") + LineEnd;
    text += element("POZYCJI", QString::number(Receipt.Items.size()));
    text += element("KWOTA", ElemisNumber(Receipt.Total));
    if (!Receipt.SystemNo.isEmpty())
        text += element("NR_SYSTEMOWY", plainText(Receipt.SystemNo));
    text += QStringLiteral("[PARAGON#]") + LineEnd;
    return ToCp1250Lossy(text);
}

QByteArray ElemisDrawerFile(const TDriverCall& Call, const QDate& Date)
{
    return ToCp1250Lossy(QStringLiteral("[#SZUFLADA]") + LineEnd + head(Call, Date) + QStringLiteral("[SZUFLADA#]")
                         + LineEnd);
}

TFiskgateRun RunFiskgate(const TDriverCall& Call, const QString& FileName)
{
    const QString program = fiskgatePath(Call);
    if (!QDir::isAbsolutePath(program) || !QFileInfo(program).isExecutable())
        return TFiskgateRun::NotStarted;
    QProcess process;
    process.setProgram(program);
    process.setArguments({FileName});
    process.setWorkingDirectory(Call.DataFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        return TFiskgateRun::NotStarted;
    bool finished = false;
    if (QAbstractEventDispatcher::instance()) {
        // The window thread goes on painting while the printer works, but
        // the user's input is held back: a click now would start a second
        // receipt.
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        limit.setTimerType(Qt::PreciseTimer);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        limit.start(Call.FiskgateTimeoutMs);
        if (process.state() != QProcess::NotRunning) {
            TUserInputBlocker blocker;
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        finished = process.state() == QProcess::NotRunning;
    } else {
        finished = process.waitForFinished(Call.FiskgateTimeoutMs);
    }
    if (finished)
        return TFiskgateRun::Finished;
    process.kill();
    process.waitForFinished(5000);
    return TFiskgateRun::TimedOut;
}

bool CheckConnectionElemis(const TDriverCall& Call)
{
    TVendorLibrary library(Call.ProgramFolder, kElemisLibraryFile);
    const QString file = QString::fromLatin1(kElemisLibraryFile);
    if (!library.Loaded()) {
        ShowMissingLibrary(file);
        return false;
    }
    decltype(&::OpenFPrn) open = nullptr;
    decltype(&::CloseFPrn) close = nullptr;
    decltype(&::cmPrinterStatus) status = nullptr;
    for (auto [ok, name] : {std::pair{library.Resolve(open, "OpenFPrn"), "OpenFPrn"},
                            std::pair{library.Resolve(close, "CloseFPrn"), "CloseFPrn"},
                            std::pair{library.Resolve(status, "cmPrinterStatus"), "cmPrinterStatus"}}) {
        if (!ok) {
            ShowMissingLibrary(file, name);
            return false;
        }
    }
    const QByteArray port = "COM" + QByteArray::number(Call.Config().COM);
    if (open(port.constData(), 9600) != 0)
        return false;
    int32_t size = 0;
    status(nullptr, &size);
    // A status record is a few bytes; a length beyond this is no answer.
    if (size < 0 || size > 65536)
        size = 0;
    std::vector<char> buffer(size_t(size) + 1, '\0');
    int32_t length = size;
    const FPrnResult result = status(buffer.data(), &length);
    close();
    return result.Code >= 0;
}

TPrintOutcome PrintPFElemis(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    // fiskgate reads no receipt-wide discount; printing without it would
    // charge the customer the full amount.
    if (Receipt.TotalDiscountPct > 0) {
        DriverError(QStringLiteral("Rabat od wartości paragonu nie jest obsługiwany przez drukarkę Elemis."));
        return TPrintOutcome::NotPrinted;
    }
    const QDir folder(Call.DataFolder);
    if (!prepareDataFolder(Call.DataFolder)) {
        DriverError(QStringLiteral("Nie można utworzyć folderu %1 na pliki drukarki Elemis.")
                        .arg(QDir::toNativeSeparators(Call.DataFolder)));
        return TPrintOutcome::NotPrinted;
    }
    const QString result = folder.absoluteFilePath(QString::fromLatin1(kFiskgateResultFile));
    QFile::remove(result);
    if (QFileInfo::exists(result)) {
        // An old result would be read as this receipt's.
        DriverError(QStringLiteral("Nie można usunąć pliku %1.").arg(QDir::toNativeSeparators(result)));
        return TPrintOutcome::NotPrinted;
    }
    const QString receiptFile = folder.absoluteFilePath(QString::fromLatin1(kElemisReceiptFile));
    if (!writeFile(receiptFile, ElemisReceiptFile(Call, Receipt))) {
        DriverError(QStringLiteral("Nie można zapisać pliku %1.").arg(QDir::toNativeSeparators(receiptFile)));
        return TPrintOutcome::NotPrinted;
    }

    TPrintOutcome outcome = TPrintOutcome::NotPrinted;
    switch (RunFiskgate(Call, QString::fromLatin1(kElemisReceiptFile))) {
    case TFiskgateRun::NotStarted:
        DriverError(QStringLiteral("Nie można uruchomić programu fiskgate (%1).")
                        .arg(QDir::toNativeSeparators(fiskgatePath(Call))));
        return TPrintOutcome::NotPrinted;
    case TFiskgateRun::TimedOut:
        // The printer may be midway through the receipt: no drawer run now,
        // it would wait as long again.
        DriverError(QStringLiteral("Program fiskgate nie zakończył pracy w ciągu %1 s. Nie wiadomo, czy paragon "
                                   "został wydrukowany.")
                        .arg((Call.FiskgateTimeoutMs + 999) / 1000));
        return TPrintOutcome::Unknown;
    case TFiskgateRun::Finished:
        outcome = readResult(Call);
        break;
    }

    // The drawer is opened whatever became of the receipt; its own result
    // is not read.
    if (Call.Config().SZUFLADA == 1) {
        const QString drawerFile = folder.absoluteFilePath(QString::fromLatin1(kElemisDrawerFile));
        if (writeFile(drawerFile, ElemisDrawerFile(Call, DateOfDateTime(Receipt.Date)))) {
            if (RunFiskgate(Call, QString::fromLatin1(kElemisDrawerFile)) == TFiskgateRun::TimedOut)
                DriverError(QStringLiteral("Program fiskgate nie zakończył pracy w ciągu %1 s.")
                                .arg((Call.FiskgateTimeoutMs + 999) / 1000));
        }
    }
    return outcome;
}

} // namespace kel::fiscal
