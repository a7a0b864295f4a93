/*
 * Asks an external library for one currency's customs rate on one day and turns the answer into a
 * Decimal. CustomsRateOfDay checks the path, loads, resolves, calls and unloads in one pass, and
 * each failure ends in an empty result with its message in Error. The only state kept between
 * calls is the folder override, which CustomsRateLibraryPath reads afresh each time.
 */
#include "documents/sales/CustomsRates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStringEncoder>

#include <cmath>

namespace kel::sales {

namespace {

QString& folderOverride()
{
    static QString folder;
    return folder;
}

using TKursyCelneZDnia = double (*)(const char*, double);

}  // namespace

QString CustomsRateLibraryFolder()
{
    return folderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : folderOverride();
}

void SetCustomsRateLibraryFolder(const QString& Folder)
{
    folderOverride() = Folder;
}

QString CustomsRateLibraryPath()
{
    return QDir(CustomsRateLibraryFolder()).absoluteFilePath(QString::fromLatin1(CustomsRateLibraryName));
}

bool CustomsRateLibraryPresent()
{
    return QFileInfo(CustomsRateLibraryPath()).isFile();
}

double ToOleDate(const QDateTime& Value)
{
    // Noon on 1 January 1900 gives 2 days plus 43200000 / 86400000, so 2.5.
    const qint64 days = QDate(1899, 12, 30).daysTo(Value.date());
    return double(days) + double(Value.time().msecsSinceStartOfDay()) / 86400000.0;
}

std::optional<Decimal> CustomsRateOfDay(const QString& Currency, const QDateTime& Date, QString& Error)
{
    Error.clear();
    const QString path = CustomsRateLibraryPath();
    if (!QFileInfo(path).isAbsolute() || !QFileInfo(path).isFile()) {
        Error = QStringLiteral("Brak biblioteki kursów celnych %1.").arg(path);
        return std::nullopt;
    }
    QLibrary library(path);
    if (!library.load()) {
        Error = QStringLiteral("Nie można załadować biblioteki %1: %2").arg(path, library.errorString());
        return std::nullopt;
    }
    const auto function = reinterpret_cast<TKursyCelneZDnia>(library.resolve("KursyCelneZDnia"));
    if (!function) {
        library.unload();
        Error = QStringLiteral("Bład - nie mogę znaleźć funkcji KursyCelneZDnia w bibliotece KelKursyCelne.dll!");
        return std::nullopt;
    }
    QStringEncoder encoder("windows-1250");
    // The encoded bytes stay in a local so that constData() is valid throughout the call.
    QByteArray name = encoder.isValid() ? QByteArray(encoder.encode(Currency)) : Currency.toLatin1();
    const double rate = function(name.constData(), ToOleDate(Date));
    library.unload();
    // NaN fails every ordered comparison, so rate <= 0 alone would let it through; isfinite also
    // stops infinity.
    if (!std::isfinite(rate) || rate <= 0) {
        Error = QStringLiteral("Biblioteka kursów celnych nie podała kursu %1 z dnia %2.")
                    .arg(Currency, Date.date().toString(QStringLiteral("yyyy-MM-dd")));
        return std::nullopt;
    }
    // 4.123456 comes back as 4.1235.
    return Decimal::fromDouble(rate, 6).round(4);
}

}  // namespace kel::sales
