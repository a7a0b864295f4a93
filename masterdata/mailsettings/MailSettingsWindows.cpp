/*
 * Registers a factory that builds the SMTP form, gives it the record id and returns it as a
 * window.
 */
#include "masterdata/mailsettings/MailSettingsWindows.h"

#include "masterdata/mailsettings/EditSmtp.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterMailSettingsWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowEditSmtpForm"), [](const TEditorInputs& In) {
        auto* editor = new TEditSmtpForm(In.Owner, In.Connection);
        editor->SetRecordId(In.Id);
        return TWindow(editor);
    });
}
