#pragma once

// "Opcje": this workstation user's own settings (view, remembered answers,
// goods without stock in the pickers, folders, proxy, data collector). OK
// writes them all; the proxy password box starts empty and a typed
// password replaces the stored one.

#include "ui/BaseModalForm.h"

#include <map>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TEditUstawieniaLokalneForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditUstawieniaLokalneForm(QWidget* Owner);

    QTabWidget* pcMain = nullptr;
    // The flags and texts by setting name.
    std::map<QString, QCheckBox*> Flags;
    std::map<QString, QLineEdit*> Texts;
    QLineEdit* edtProxyHaslo = nullptr;
    QPushButton* btnResetujUklady = nullptr;

    // "Resetuj zapamiętane układy list".
    void ResetLayouts();

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    QCheckBox* flag(QWidget* Parent, const char* Name, const QString& Caption);
    QLineEdit* folderBox(QWidget* Parent, const char* Name);
    void proxyChanged();
};
