#pragma once

// A window with OK and Cancel at the bottom: the base of dialogs, editors,
// lists and pickers.

#include "ui/BaseForm.h"

class QPushButton;
class QHBoxLayout;

// The platform's modal results.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                    mrNo = 7, mrAll = 8 };

class TBaseModalForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TBaseModalForm(QWidget* Owner = nullptr);
    TBaseModalForm(QWidget* Owner, kel::db::Connection* Connection);
    TBaseModalForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);

    QWidget* PanelBottom = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // The modal result each button gives before its handler runs.
    int OkModalResult() const { return m_okResult; }
    void SetOkModalResult(int Value) { m_okResult = Value; }

    void reject() override;

protected:
    // OK: the editor's value is handed over. A handler that sets the modal
    // result to none keeps the window open.
    virtual void btnOKClick();
    // Cancel: no caller query is refreshed after it.
    virtual void btnCancelClick();
    void FormShow() override;
    QHBoxLayout* BottomLayout() const { return m_bottomLayout; }

private:
    void build();
    void okPressed();
    void cancelPressed();

    QHBoxLayout* m_bottomLayout = nullptr;
    int m_okResult = mrOk;
};
