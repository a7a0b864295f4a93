#include "maintenance/backup/BackupWindows.h"

#include "core/Login.h"
#include "maintenance/backup/EditBackupParams.h"
#include "maintenance/backup/EditCopyDBParams.h"
#include "ui/MirtLaunchers.h"

void RegisterBackupWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowEditBackupParamsForm"), [](const TEditorInputs& In) {
        auto* form = new TEditBackupParamsForm(In.Owner);
        // The launcher hands back whether a backup was made.
        return TWindow(form, [form] { return QVariantMap{{QStringLiteral("DONE"), form->Done()}}; });
    });
    RegisterEditorWindow(QStringLiteral("ShowEditCopyDBParamsForm"),
                         [](const TEditorInputs& In) { return TWindow(new TEditCopyDBParamsForm(In.Owner)); });
    // The login offers it with no owner window.
    LoginServices().backup = [] { return ShowEditBackupParamsForm(nullptr); };
}
