/*
 * Downloads the NBP rate table of a given day and takes a currency's average rate from it. The
 * year's directory file yields the table's name, the name yields the address, and the parsed table
 * goes into the shared NbpTable, where later rate lookups find it. Each request reads the server,
 * proxy and timeout globals at the moment it is made, so they must be set beforehand.
 * InstallNbpRateSource offers the same functions to the rest of the program through an interface.
 */
#include "KursyNBP.h"

#include "exchange/xml/XmlFormat.h"

#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"
#include "platform/http/HttpClient.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QUrl>

using kel::Decimal;

bool NbpUseProxy = false;
QString NbpProxyAddress;
QString NbpProxyPort;
QString NbpProxyLogin;
QString NbpProxyPassword;
QString NbpServerAddress = NbpDefaultServer;
int NbpReadTimeoutMs = 30000;
std::function<QDate()> NbpToday = [] { return QDate::currentDate(); };

namespace {

const QString XmlPath = QStringLiteral("/kursy/xml/");
const QString TableDownloadError = QStringLiteral("Błąd pobierania pliku XML.");

QString server()
{
    QString s = NbpServerAddress.trimmed();
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

kel::http::HttpResponse get(const QString& url)
{
    kel::http::HttpGetOptions options;
    options.ConnectTimeoutMs = 10000;
    options.ReadTimeoutMs = NbpReadTimeoutMs;
    if (NbpUseProxy)
        options.Proxy = kel::http::HttpProxy{NbpProxyAddress, NbpProxyPort, NbpProxyLogin, NbpProxyPassword};
    return kel::http::HttpGet(url, options);
}

} // namespace

void FindNbpTableName(const QDate& Date, QString& Name)
{
    // The current year has no number in its file name. If today is in 2018, a date in 2017 asks
    // for dir2017.txt and one in 2018 for dir.txt.
    const QString file = Date.year() == NbpToday().year() ? QStringLiteral("dir.txt")
                                                         : QStringLiteral("dir%1.txt").arg(Date.year());
    const kel::http::HttpResponse r = get(server() + XmlPath + file);
    if (!r.Ok) {
        qWarning("Kursy NBP: %s%s: %s", qPrintable(XmlPath), qPrintable(file), qPrintable(r.Error));
        // The message names the current year's directory whatever year was
        // asked for: it is the one file the user can look at.
        throw TNbpDirectoryError(QStringLiteral("Błąd przy pobieraniu pliku \"%1\"\r\nzawierającego listę nazw "
                                                "plików z nazwami tabel dla kursów walut.")
                                     .arg(server() + XmlPath + QStringLiteral("dir.txt")));
    }
    const QString found = FindNbpTableNameInDirectory(r.Body, Date);
    // When the directory lists no table for the day, Name stays as it was, so the caller must pass
    // it in empty to notice.
    if (!found.isEmpty())
        Name = found;
}

bool DownloadNbpTable(const QString& Url, const QDate& Date, bool ShowErrors)
{
    QString problem;
    const kel::http::HttpResponse r = get(Url);
    if (!r.Ok) {
        problem = r.Error;
    } else {
        try {
            // Parsed into a local first: after a parse error or a wrong date, NbpTable still holds
            // the previous table.
            TXMLTabelaKursow table = ParseTabelaKursow(r.Body, Url);
            // Over plain HTTP anything may arrive: a table counts only when it
            // is the one published on the date asked for.
            if (kel::xml::ParseXmlDate(table.data_publikacji()) == Date) {
                NbpTable = table;
                return true;
            }
            problem = QStringLiteral("table of %1 instead of %2").arg(table.data_publikacji(), kel::xml::FormatXmlDate(Date));
        } catch (const kel::xml::XmlError& e) {
            problem = e.message();
        }
    }
    qWarning("Kursy NBP: %s: %s", qPrintable(QUrl(Url).path()), qPrintable(problem));
    if (ShowErrors)
        ShowError(TableDownloadError);
    return false;
}

// False means either no table for that day or a failed download. A directory that cannot be
// fetched throws TNbpDirectoryError instead, whatever ShowErrors says.
bool LoadNbpTableForDate(bool ShowErrors, const QDate& Date)
{
    TWaitCursor hourglass;
    QString name;
    FindNbpTableName(Date, name);
    if (name.isEmpty())
        return false;
    // The name comes from the server: it stays one segment of the path.
    const QString url = server() + XmlPath + QString::fromLatin1(QUrl::toPercentEncoding(name)) + QStringLiteral(".xml");
    return DownloadNbpTable(url, Date, ShowErrors);
}

bool FindNbpRateBackwards(int Days, const QString& Code, bool ShowErrors, const QDateTime& Date, Decimal& Rate,
                          QDateTime& DateUsed)
{
    try {
        // Days counts the starting day too: from a Monday, 3 tries Monday, Sunday and Saturday,
        // and reaching Friday takes 4. Rate and DateUsed are written only on success.
        for (int i = 0; i < Days; ++i) {
            if (!LoadNbpTableForDate(ShowErrors, Date.date().addDays(-i)))
                continue;
            // A table may lack a currency (or quote it without a number) on
            // one day and list it the day before: the search goes on to the
            // newest table that has it.
            const std::optional<Decimal> rate = GetNbpAverageRate(Code);
            if (!rate)
                continue;
            Rate = *rate;
            DateUsed = Date.addDays(-i);
            return true;
        }
        return false;
    } catch (const TNbpDirectoryError& e) {
        // A directory failure ends the whole search at once instead of moving on to the previous
        // day.
        ShowError(QStringLiteral("Błąd przy pobieraniu kursu średniego ze strony NBP.\r\n") + e.message());
        return false;
    }
}

// Tries this one day only, and lets TNbpDirectoryError through to the caller.
bool GetNbpRateForDate(const QString& Code, const QDate& Date, Decimal& Rate)
{
    if (!LoadNbpTableForDate(true, Date))
        return false;
    const std::optional<Decimal> rate = GetNbpAverageRate(Code);
    if (!rate)
        return false;
    Rate = *rate;
    return true;
}

void LoadNbpProxySettings()
{
    NbpUseProxy = ReadSettingBool(QStringLiteral("SERWER_PROXY"));
    NbpProxyPort = ReadSettingString(QStringLiteral("SERWER_PROXY_PORT"));
    NbpProxyAddress = ReadSettingString(QStringLiteral("SERWER_PROXY_ADRES"));
    NbpProxyLogin = ReadSettingString(QStringLiteral("SERWER_PROXY_LOGIN"));
    NbpProxyPassword = UnscrambleShort(ReadSettingString(QStringLiteral("SERWER_PROXY_HASLO")));
}

// Keep the object alive for the whole download, since its destructor clears the password that the
// requests read.
TNbpProxyForDownload::TNbpProxyForDownload()
{
    LoadNbpProxySettings();
}

TNbpProxyForDownload::~TNbpProxyForDownload()
{
    NbpProxyPassword.fill(QLatin1Char('\0'));
    NbpProxyPassword.clear();
}

namespace {

class TKursyNbpSource : public TNbpRateSource {
public:
    bool LoadNbpTableForDate(bool ShowErrors, const QDate& Date) override
    {
        // Without the leading :: the name would resolve to this method itself and recurse without
        // end.
        return ::LoadNbpTableForDate(ShowErrors, Date);
    }
    std::optional<Decimal> GetNbpAverageRate(const QString& Code) override { return ::GetNbpAverageRate(Code); }
};

} // namespace

void InstallNbpRateSource()
{
    // Static because only its address is handed over, so it has to outlive this call.
    static TKursyNbpSource source;
    NbpServerAddress = ReadSettingString(QStringLiteral("SERWER_NBP"), NbpDefaultServer);
    SetNbpRateSource(&source);
}
