// The restore program: a backup container becomes a company database on a
// PostgreSQL server, with a connection profile beside the program.
//
//   KelRestore          the window
//   KelRestore /Q       quiet: the open dialog and the password window
//                       only; the administrator password is the first
//                       line of standard input
#include "maintenance/kelrestore/KelRestoreMain.h"

#include "ui/MirtDialog.h"
#include "ui/PolishTexts.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KelRestore"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kel przywracanie bazy danych"));
    InstallPolishTexts();
    InstallMirtDialogSink();

    QStringList parameters = QCoreApplication::arguments();
    parameters.removeFirst();
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QFile errorOutput;
    errorOutput.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return kel::maintenance::RunKelRestore(parameters, input, errorOutput);
}
