// fiskgate: carries out one instruction file against an Elemis fiscal
// printer through the printer library beside the program, and leaves the
// result file and the monthly log in the working folder.
#include "fiscal/fiskgate/Fiskgate.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return kel::fiscal::RunFiskgate(QCoreApplication::arguments().mid(1), QCoreApplication::applicationDirPath(),
                                    QDir::currentPath());
}
