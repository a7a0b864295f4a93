/*
 * Gives windows that run a console program their common parts: a progress bar, a hidden output box
 * and a lock against closing. A derived or calling window lays these out, may restyle itself with
 * MakeProgramWindow, and brackets the program's run with SetRunning(true) and SetRunning(false).
 * While the flag is set, both reject and the close event are turned away.
 */
#include "maintenance/backup/ConsoleRunForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

TConsoleRunForm::TConsoleRunForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    progressOutput = new QProgressBar(ClientArea());
    progressOutput->setObjectName(QStringLiteral("progressOutput"));
    progressOutput->setTextVisible(false);
    mOutput = new QPlainTextEdit(ClientArea());
    mOutput->setObjectName(QStringLiteral("mOutput"));
    mOutput->setReadOnly(true);
    mOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    mOutput->hide();
}

// The band is returned without being added to the client area's layout, so the caller has to place
// it. Call this before the window is shown, since setWindowFlags hides a visible one.
QWidget* TConsoleRunForm::MakeProgramWindow(const QString& BandText)
{
    // Customized hints with only a title leave the window without a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::NonModal);
    auto* band = new QWidget(ClientArea());
    band->setObjectName(QStringLiteral("pnlTop"));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    band->setFixedHeight(48);
    auto* icon = new QLabel(band);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    auto* title = new QLabel(BandText, band);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(icon);
    layout->addWidget(title, 1);
    return band;
}

// Must be called with false on failure paths too, or the window can no longer be closed by the
// user.
void TConsoleRunForm::SetRunning(bool Running)
{
    m_running = Running;
    btnOK->setEnabled(!Running);
    btnCancel->setEnabled(!Running);
}

// Escape arrives here without passing through btnCancel, so disabling the button alone would not
// hold the window open.
void TConsoleRunForm::reject()
{
    if (m_running)
        return;
    TBaseModalForm::reject();
}

void TConsoleRunForm::closeEvent(QCloseEvent* event)
{
    if (m_running) {
        event->ignore();
        return;
    }
    TBaseModalForm::closeEvent(event);
}
