#pragma once

// A modal window that runs outside programs: a progress bar and an output
// panel (hidden at first, no word wrap) receive their output. While a run
// goes on its buttons are disabled, and Esc and the close button wait for
// the run to end.

#include "ui/BaseModalForm.h"

class QPlainTextEdit;
class QProgressBar;

class TConsoleRunForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TConsoleRunForm(QWidget* Owner = nullptr);

    QProgressBar* progressOutput = nullptr;
    QPlainTextEdit* mOutput = nullptr;

    bool Running() const { return m_running; }
    void reject() override;

protected:
    // Makes this the main window of a program of its own: a fixed dialog
    // border without buttons in the title bar, not modal; returns its title
    // band (white, the text in bold beside an icon) for the caller to place.
    QWidget* MakeProgramWindow(const QString& BandText);
    // Descendants disable their own fields as well.
    virtual void SetRunning(bool Running);
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_running = false;
};
