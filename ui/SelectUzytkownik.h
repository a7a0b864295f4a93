#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QListWidget;
namespace kel::db { class Connection; }

// "Użytkownicy": a check list of the active users. The caller presets the
// chosen entries (text and id) and reads them back after OK.
class TSelectUzytkownikForm : public QDialog {
    Q_OBJECT
public:
    using Entry = QPair<QString, int>;  // display text, user id

    TSelectUzytkownikForm(kel::db::Connection& connection, QWidget* owner = nullptr);

    QList<Entry> Chosen;
    QListWidget* lstUzytkownicy;

    // Fills the list and ticks the preset entries; done on show.
    void LoadUsers();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    kel::db::Connection& m_connection;
    bool m_loaded = false;
};
