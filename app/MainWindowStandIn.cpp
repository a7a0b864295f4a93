/*
 * Builds a small main window that reads the user and company names from the globals once, in its
 * constructor, so create it after login.
 */
#include "MainWindowStandIn.h"

#include "core/MirtGlobals.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

TMainWindowStandIn::TMainWindowStandIn(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kel - Kelmarket"));
    auto* system = menuBar()->addMenu(QStringLiteral("System"));
    system->addAction(QStringLiteral("Zakończ"), this, &QWidget::close);
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    // One arg call fills both places, so a "%2" inside the user name stays as typed.
    label->setText(QStringLiteral("Zalogowany: %1\nFirma: %2").arg(CurrentUserName, CurrentProfileName));
    setCentralWidget(label);
    statusBar()->showMessage(QStringLiteral("Użykownik: %1").arg(CurrentUserName));
    resize(800, 500);
}
