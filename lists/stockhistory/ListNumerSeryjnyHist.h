#pragma once

// "Numer seryjny i jego historia": the documents that moved one serial
// number, each opening in its own window, and the change of the number's
// text (right 408).

#include "masterdata/common/MasterListForm.h"

#include <functional>
#include <optional>

class QLabel;

class TListNumerSeryjnyHistForm : public TMasterListForm {
    Q_OBJECT
public:
    TListNumerSeryjnyHistForm(QWidget* Owner, TBaseListMode Mode, kel::db::Connection* Connection, int SerialId);

    QLabel* lblNumer = nullptr;
    QLabel* lblTowar = nullptr;
    QLabel* lblSymbol = nullptr;
    QAction* actZmien = nullptr;  // "&Zmień"

    // The new number asked for (caption: the current number, "Numer:", the
    // current number preset); unset: the input box. Tests answer through it.
    std::function<std::optional<QString>(QWidget*, const QString& Current)> AskNumber;

    bool HeaderFound() const { return m_found; }
    QString Number() const { return m_numberText; }
    void OpenDocument();
    void ChangeNumber();

    void UpdateActions() override;
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }

protected:
    void FormShow() override;

private:
    void loadHeader();

    int m_serial = 0;
    bool m_found = false;
    QString m_numberText;
};
