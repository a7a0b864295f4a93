#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
namespace kel::db { class Connection; }

// "Zmiana hasła użytkownika": the logged-in user changes his own password;
// in administrator mode the login sets the built-in administrator's
// password on first use. The new password is stored in the one-way form.
class TEditUzytkownikHasloForm : public QDialog {
    Q_OBJECT
public:
    TEditUzytkownikHasloForm(kel::db::Connection& connection, QWidget* owner = nullptr);

    void LoadUser(int userId);
    void SetAdminMode(bool on);
    bool adminMode() const { return m_adminMode; }
    // The checks of "Zmień"/OK in order; true when the password was stored.
    bool Save();

    QLineEdit* edtUzytkownik;
    QLabel* lblStareHaslo;
    QLineEdit* edtStareHaslo;
    QLineEdit* edtNoweHaslo;
    QLineEdit* edtPotwierdzenie;
    QPushButton* btnZmien;
    QPushButton* btnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    kel::db::Connection& m_connection;
    int m_userId = 0;
    bool m_adminMode = false;
};

// The modal password window for UserId; outside administrator mode a
// successful change is confirmed with an information box. True after OK.
bool ShowChangePassword(int userId, QWidget* owner, bool adminMode);
