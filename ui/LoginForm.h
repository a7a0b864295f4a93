#pragma once

// The login window of the program; the login routine itself (TDM::Login)
// is core's and reaches this window through TLoginWindow.

#include "core/Login.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDM;

// The login window: profile, user, password.
class TLoginForm : public QDialog, public TLoginWindow {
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
    bool RunLogin() override;
    QString ProfileName() const override;
    QWidget* Window() override { return this; }
    QObject* WindowObject() override { return this; }
    WId WindowId() override { return winId(); }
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

// Makes TDM::Login show this window; the program calls it at start.
void InstallLoginForm();
