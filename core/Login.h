#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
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

// The login window: profile, user, password.
class TLoginForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoginForm(TDM& dm, QWidget* parent = nullptr);

    QComboBox* cmbPolaczenie;
    QComboBox* cmbUzytkownik;
    QLineEdit* edtHaslo128;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* btnOpcje;
    QLabel* lblV;

    void LoadProfileNames();
    // The modal loop: true when a user is logged in, false when cancelled.
    bool RunLogin();
    // Connects to the selected profile and lists its users.
    void ProfileChanged();
    // The check of OK: true, with the user's globals and the remembered
    // profile and user written, when the typed password matches.
    bool CheckPassword();
    void RunProfileManager();

    // How the window is shown modally; tests replace it.
    std::function<int(TLoginForm&)> showModal;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillUsers(int rememberedUser, bool haveRemembered);
    TDM& m_dm;
    bool m_filling = false;
};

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
