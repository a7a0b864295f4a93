#pragma once

#include <QDateTime>
#include <QString>
#include <QtGui/qwindowdefs.h>

#include <functional>
#include <memory>

class QObject;
class QWidget;
class TDM;

// Company settings copied from MIRT (and a few workstation settings) when
// a user has logged in; the program reads them from here.
struct TMirtValues {
    bool DIGLA = false, OFFICE11 = false;
    int X_WALUTA = 0;
    bool AKCEPTACJAFS = false, DODATKOWEPOZYCJEFS = false;
    QDateTime MAGAZYNSTART_DATA;
    QString MIASTO_DOK, MIASTO_KLIENT, KRAJ_KLIENT;
    bool ZKART = false, WGWYSTAWIAJACYCH = false, B_MMAG = false;
    int X_FIRMA = 0;
    int X_FORMAPLATNOSCI = 0;
    int KONTOBANKOWE_DEFAULT = 0;
    QString PrintText07, PrintText37;
    bool B_DATYWGTYPU = false, ZO_ALARM = false, B_BRAKIMAGAZYNOWE = false, B_VATBRUTTO = false,
         B_VATBRUTTOFZ = false, B_LASTVATFS = false, B_VATKLIENT = false, B_DO_ROZLICZENIA = false;
    int KURSY_WALUT = 0, KURSY_WALUT_ZAKUPU = 0;
    bool B_AKCEPTACJA_BRAKOW = false, B_VatWgPKWIU = false;
};
extern TMirtValues MirtValues;

// The window the login asks for profile, user and password through. The
// program's is the login form of ui/ (InstallLoginForm); core knows only
// this much of it.
class TLoginWindow {
public:
    virtual ~TLoginWindow() = default;
    // The modal loop: true when a user is logged in, false when cancelled.
    virtual bool RunLogin() = 0;
    // The connection profile the user logged in through.
    virtual QString ProfileName() const = 0;
    // The window the schema update and the later questions stand on.
    virtual QWidget* Window() = 0;
    virtual QObject* WindowObject() = 0;
    virtual WId WindowId() = 0;
};
// Makes the login window of TDM::Login; without one the login refuses.
using TLoginWindowFactory = std::function<std::unique_ptr<TLoginWindow>(TDM&)>;
void SetLoginWindowFactory(TLoginWindowFactory Factory);

// True when the program's "DataBase" version equals the schema version;
// otherwise offers the download page and returns false.
bool CheckProgramVersion(int version, QWidget* owner = nullptr);

// The text of the login's refusal.
inline const QString WrongPasswordMessage = QStringLiteral("Nieprawidłowe hasło lub login");

// Services of other parts of the program that the login calls; the program
// wires them at start, tests replace them. An unset service is skipped.
struct TLoginServices {
    std::function<QString()> companyHeaderText;           // company header lines for printouts
    std::function<QString(int, int)> printParamString;    // print parameter text (kind, number)
    std::function<void(int rule)> updateCurrencyRates;    // exchange-rate table brought up to date
    std::function<bool()> backup;                        // the backup dialog; true when a backup was made
    std::function<void(const QString& url)> openUrl;     // the download page
};
TLoginServices& LoginServices();

// At the data module's creation: when the program's version differs from
// the one stored at the last run (Settings value RV), stored grid layouts
// and report parameters are dropped and the change list is offered; an old
// TOWTYP value 1 becomes 2; RV is written.
void CheckProgramVersionChange();
