// The front end of the database server installation.
//
//   KelInstallPostgreSQL [PROGRAM_FOLDER [PATCH]]
//
// PROGRAM_FOLDER is the main program's folder: the connection library is
// loaded from it and the first profile written there. A second parameter
// "PATCH" ends the program at once.
#include "maintenance/install/KelInstallPostgreSQLMain.h"

#include "ui/MirtDialog.h"
#include "ui/PolishTexts.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KelInstallPostgreSQL"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kel Instalacja PostgreSQL"));
    InstallPolishTexts();
    InstallMirtDialogSink();

    QStringList parameters = QCoreApplication::arguments();
    parameters.removeFirst();
    if (!kel::maintenance::KelInstallPostgreSQLStart(parameters))
        return 0;
    // The window deletes itself when it closes.
    auto* form = new TKelInstallPostgreSQLMainForm(parameters, QCoreApplication::applicationDirPath());
    form->show();
    return QApplication::exec();
}
