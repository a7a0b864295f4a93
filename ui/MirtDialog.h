#pragma once

#include "ui/MessageSink.h"

#include <QDialog>
#include <QString>

#include <stdexcept>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

// The message functions every window uses, and the small dialog behind them.
// The functions only work out the request (captions, buttons, remembered
// answers) and hand it to kel::ui::messageSink(); the dialog sink of this
// unit turns a request into a TMirtDialogForm and runs it modally.

// Raised by AskQuestion when a question that offers Cancel ends with Cancel;
// callers use it to abandon the whole running operation.
class ECancelDocument : public std::runtime_error {
public:
    ECancelDocument();
    QString message() const;
};

class TMirtDialogForm : public QDialog {
    Q_OBJECT
public:
    // Where the visible buttons of the bottom panel go.
    enum class ButtonPlacement {
        None,          // no buttons (progress message)
        OkCentred,     // OK alone in the middle
        OkAndSecond,   // OK and the second button side by side
        YesNo,         // Yes and No around the middle
        YesNoCancel    // Yes, No and the third button
    };

    explicit TMirtDialogForm(QWidget* Owner = nullptr);
    TMirtDialogForm(QWidget* Owner, bool StayOnTop);

    QWidget* pnlMain = nullptr;
    QLabel* cxImage = nullptr;
    QLabel* lblMessage = nullptr;
    QCheckBox* chkZapamietaj = nullptr;
    QWidget* pnlBottom = nullptr;
    QPushButton* btnNo = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* tmrBeep = nullptr;

    bool stayOnTop() const { return m_stayOnTop; }

    void setButtonPlacement(ButtonPlacement placement);
    ButtonPlacement buttonPlacement() const { return m_placement; }
    // Places the visible buttons in the bottom panel for its current width.
    void placeButtons();

    // The button that Esc presses; nullptr when Esc does nothing.
    void setEscapeButton(QPushButton* button) { m_escapeButton = button; }
    QPushButton* escapeButton() const { return m_escapeButton; }

    // Centres the window on its owner, or on the screen when it has no
    // owner or is shown stay-on-top.
    void centre();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    // Closing the window with its system button ends it with Cancel.
    void reject() override;

private:
    void build();

    bool m_stayOnTop = false;
    ButtonPlacement m_placement = ButtonPlacement::OkCentred;
    QPushButton* m_escapeButton = nullptr;
};

// Builds the dialog that shows a request: size, caption, text, icon, buttons
// and their places, default button, focus and Esc key. The caller owns it.
TMirtDialogForm* CreateMirtDialog(const kel::ui::DialogRequest& request);

// The message sink that shows the real dialogs. It is registered as the
// default sink when this unit is linked in; InstallMirtDialogSink() makes it
// the installed sink explicitly.
kel::ui::MessageSink& MirtDialogSink();
void InstallMirtDialogSink();
// Makes sure the real dialogs are registered as the default sink: units that
// reach the sink without calling a message function call it, so that a
// program linking only them still shows its messages.
void RegisterMirtDialogSink();

bool ShowInfo(const QString& Msg, QWidget* Owner = nullptr, const QString& Caption = QStringLiteral("Kel"),
              int Width = 400, int Height = 180, const QString& CancelCaption = QString(), bool Centred = true);

void ShowError(const QString& Msg, QWidget* Owner = nullptr, const QString& Caption = QStringLiteral("Kel"),
               int Width = 400, int Height = 180);

bool AskQuestion(const QString& Msg, QWidget* Owner = nullptr, bool DefaultYes = true,
                 const QString& Caption = QStringLiteral("Kel"), int Width = 400, int Height = 180,
                 bool ShowCancel = false, bool Remember = false,
                 const QString& RememberCaption = QStringLiteral("Zapamiętaj odpowiedź"),
                 const QString& RememberName = QString(), bool RememberedAnswer = false, bool StayOnTop = false,
                 bool Beep = false);

// 6 (Yes), 7 (No) or 2 (the third button, Esc or the window closed).
int AskThreeWay(const QString& Msg, QWidget* Owner, const QString& ThirdCaption);

// Shows a window with a text while an operation runs; the caller sets the
// text (SetProgressMessageText), lets events run and deletes the window.
QWidget* ShowProgressMessage(QWidget* Owner, const QString& Caption);
void SetProgressMessageText(QWidget* ProgressWindow, const QString& Text);

// The window the user works in (nullptr when none is active): the owner of
// a message shown by a routine that has no window of its own.
QWidget* ActiveMessageOwner();

// Remembered answers of questions: Boolean values under the workstation
// settings key. Reading never creates the key.
bool ReadRememberedAnswer(const QString& Name);
void WriteRememberedAnswer(const QString& Name, bool Value);
