#pragma once

// The profile manager window (the profile files: core/ConnectionProfiles.h).

#include "core/ConnectionProfiles.h"
#include "core/KelConnectionApi.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace kel::connection {

class TLoginNarzedziaDllForm : public QDialog {
    Q_OBJECT
public:
    TLoginNarzedziaDllForm(QWidget* Owner, ProfileCombo* Combo);

    QListWidget* ListConnections = nullptr;
    QPushButton* btnNowe = nullptr;
    QPushButton* btnEdytuj = nullptr;
    QPushButton* btnUsun = nullptr;
    QPushButton* btnZamknij = nullptr;

    void AddConnection();
    void EditConnection();
    void DeleteSelectedConnection();
    void DeleteConnectionFile(const QString& ProfileName);

    // The index selected in the list, -1 for none.
    int SelectedIndex() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillFromCombo();

    ProfileCombo* m_combo;
};

// The manager dialog: shown modally, the list's selection returned.
int RunLoginNarzedzia(QWidget* AppHandle, ProfileCombo* Combo);

} // namespace kel::connection
