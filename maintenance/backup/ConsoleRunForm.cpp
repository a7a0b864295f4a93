#include "maintenance/backup/ConsoleRunForm.h"

#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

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

void TConsoleRunForm::SetRunning(bool Running)
{
    m_running = Running;
    btnOK->setEnabled(!Running);
    btnCancel->setEnabled(!Running);
}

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
