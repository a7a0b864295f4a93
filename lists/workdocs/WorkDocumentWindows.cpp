/*
 * Ties the name "ShowDokumentRoboczyForm" to a launcher that builds the work-document list from
 * the launch arguments.
 */
#include "lists/workdocs/WorkDocumentWindows.h"

#include "lists/workdocs/DokumentRoboczy.h"
#include "ui/MirtLaunchers.h"

void RegisterWorkDocumentWindows()
{
    RegisterFormLauncher(QStringLiteral("ShowDokumentRoboczyForm"),
                         [](const TLaunchArgs& Args) { ShowCallerShape<TDokumentRoboczyForm>(Args); });
}
