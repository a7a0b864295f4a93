#pragma once

// The remarks of one receivable or payable, "Uwagi do należności" and
// "Uwagi do zobowiązania": one memo, saved on the main connection at once.
// Opened read-only (a report's look at the remarks) the memo takes no
// typing and "Zapisz" is off.

#include "documents/receivables/OpenItems.h"
#include "ui/BaseEditForm.h"

class QPlainTextEdit;

class TEditUwagiForm : public TBaseEditForm {
    Q_OBJECT
public:
    TEditUwagiForm(QWidget* Owner, kel::receivables::TOpenItemSide Side);

    QPlainTextEdit* edtUwagi = nullptr;

    void SetCanEdit(bool CanEdit);
    bool CanEditRemarks() const { return m_canEdit; }

protected:
    void FormShow() override;

private:
    kel::receivables::TOpenItemSide m_side;
    bool m_canEdit = true;
};

class TEditUwagiNaleznoscForm : public TEditUwagiForm {
    Q_OBJECT
public:
    explicit TEditUwagiNaleznoscForm(QWidget* Owner = nullptr);
};

class TEditUwagiZobowiazanieForm : public TEditUwagiForm {
    Q_OBJECT
public:
    explicit TEditUwagiZobowiazanieForm(QWidget* Owner = nullptr);
};
