#pragma once

// One please-wait window for long operations: a message, an optional
// progress bar and an optional abort button. The work runs on the main
// thread between the calls; the calls let the window repaint.

#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class TRoundButton;

class TvornWaitForm : public QDialog {
    Q_OBJECT
public:
    explicit TvornWaitForm(QWidget* Owner = nullptr);

    QLabel* lblMessage = nullptr;
    QWidget* pnl1 = nullptr;
    QWidget* pnl2 = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QWidget* PanelBottom = nullptr;
    TRoundButton* btnPrzerwij = nullptr;

    std::function<void()> OnAbort;

    // An empty text shows "Czekaj na zakończenie operacji".
    virtual void SetMessage(const QString& Text);
    // The progress panel shows only for a maximum above 0 and below 2147483647.
    virtual void UpdatePanel();

    bool ModalWait() const { return m_modal; }
    void SetModalWait(bool Value) { m_modal = Value; }

private:
    bool m_modal = false;
};

// The window class ShowWait creates; a program may put a descendant here.
using TvornWaitFormFactory = std::function<TvornWaitForm*(QWidget* Owner)>;
void SetWaitFormClass(TvornWaitFormFactory Factory);

// The current wait window, or nullptr.
TvornWaitForm* CurrentWaitForm();

// Opens the wait window (closing one that is open). Modal: returns only
// after CloseWait or the abort button ended the window.
void ShowWait(const QString& Msg, int Max = 0, bool Modal = false, std::function<void()> OnAbort = {},
              QWidget* Owner = nullptr);
// Progress := current position + Delta. Raises kel::KelException when no
// wait window exists.
void WaitStep(int Delta = 1);
void WaitSetPosition(int Position);
void CloseWait();
