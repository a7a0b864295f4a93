#pragma once

// The national bank's average exchange rates (table A): finds the table
// published for a date in the bank's directory file, downloads it and
// answers "the bank's average rate of currency X for date D". Requests are
// synchronous on the main thread, with the hourglass while they run; each
// lookup downloads afresh and nothing is written to disk.
//
// The module keeps one state for the whole run. Callers that want the
// proxy copy the workstation settings into it first (LoadNbpProxySettings);
// the login's rate update leaves it as it is.

#include "KursyNBPTable.h"

#include "core/KelException.h"
#include "core/MirtNbpRates.h"
#include "platform/base/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// ---- module state ----

// The table held (NbpTable) is declared with the directory search and the
// rate lookup in KursyNBPTable.h.
extern bool NbpUseProxy;
extern QString NbpProxyAddress;
extern QString NbpProxyPort;      // converted to a number at each request
extern QString NbpProxyLogin;
extern QString NbpProxyPassword;  // in clear for the proxy; never shown or logged

// The bank's server (scheme and host, no trailing slash); the workstation
// setting SERWER_NBP overrides the default at program start.
inline const QString NbpDefaultServer = QStringLiteral("https://www.nbp.pl");
extern QString NbpServerAddress;
// The read time-out of a request: nothing arriving for this long fails it.
extern int NbpReadTimeoutMs;
// Today's date of the computer's clock; tests replace it.
extern std::function<QDate()> NbpToday;

// The directory file could not be fetched; the message is the one the
// user sees.
class TNbpDirectoryError : public kel::KelException {
public:
    using KelException::KelException;
};

// ---- operations ----

// The name of the table A file listed for Date in the directory of Date's
// year: the first line that begins with "a" and holds Date as yymmdd. Name
// is left unchanged when the directory lists none. TNbpDirectoryError when
// the directory cannot be fetched.
void FindNbpTableName(const QDate& Date, QString& Name);

// Downloads the table at Url and makes it NbpTable. The table counts only
// when it is a tabela_kursow published on Date. On any failure, with
// ShowErrors, "Błąd pobierania pliku XML." is shown; NbpTable stays.
bool DownloadNbpTable(const QString& Url, const QDate& Date, bool ShowErrors);

// True when the table of Date is now NbpTable; false when the directory
// lists none for Date or the download failed. TNbpDirectoryError passes.
bool LoadNbpTableForDate(bool ShowErrors, const QDate& Date);

// Tries Date, Date-1, ... (Days dates at most) until a table loads that has
// a rate of Code: true, the rate goes into Rate and DateUsed is the table's
// date with Date's time of day. Both are written only then; a table without
// the currency is passed over for an earlier one.
// A failed directory download ends the search with the message "Błąd przy
// pobieraniu kursu średniego ze strony NBP." and the error, and false.
bool FindNbpRateBackwards(int Days, const QString& Code, bool ShowErrors, const QDateTime& Date, kel::Decimal& Rate,
                          QDateTime& DateUsed);

// True when the table of that very date loaded and has a rate of Code,
// which goes into Rate (written only then). TNbpDirectoryError passes.
bool GetNbpRateForDate(const QString& Code, const QDate& Date, kel::Decimal& Rate);

// Copies the workstation's proxy settings into the state: SERWER_PROXY,
// SERWER_PROXY_PORT, SERWER_PROXY_ADRES, SERWER_PROXY_LOGIN and the
// unscrambled SERWER_PROXY_HASLO.
void LoadNbpProxySettings();

// The workstation's proxy settings for one download: loaded when made, the
// password in clear only while it lasts and wiped when it ends, so that it
// is never kept, shown or logged.
class TNbpProxyForDownload {
public:
    TNbpProxyForDownload();
    ~TNbpProxyForDownload();
    TNbpProxyForDownload(const TNbpProxyForDownload&) = delete;
    TNbpProxyForDownload& operator=(const TNbpProxyForDownload&) = delete;
};

// At program start: the server from the setting SERWER_NBP, and this
// module as the rate source of the core's rate update.
void InstallNbpRateSource();
