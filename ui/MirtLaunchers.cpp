#include "ui/MirtLaunchers.h"

#include "ui/print/ReportPreview.h"
#include "ui/AboutBox.h"
#include "ui/EditZmianaNumeru.h"
#include "ui/MirtDialog.h"

void RegisterBuiltInLaunchers()
{
    RegisterEditorWindow(QStringLiteral("ShowMirtAboutForm"),
                         [](const TEditorInputs& In) { return TWindow(new TMirtAboutForm(In.Owner)); });
    RegisterEditorWindow(QStringLiteral("ShowEditZmianaNumeruForm"), [](const TEditorInputs& In) {
        auto* d = new TEditZmianaNumeruForm(In.Owner);
        d->SetNumber(In.Values.value(QStringLiteral("NR")).toString());
        return TWindow(d, [d] { return QVariantMap{{QStringLiteral("NR"), d->Number()}}; });
    });
    // The report engine knows neither rights nor message boxes: the
    // program tells it who may change templates (the preview's "Dostosuj")
    // and how its failures reach the user.
    kel::report::SetReportDesignAllowed([] { return HasRight(CurrentUserId, Right::ModifyReports, false); });
    kel::report::SetReportMessageHandler([](const QString& Message, QWidget* Owner) { ShowError(Message, Owner); });
    // "Dostosuj raport": the template loaded last, in the desktop's editor.
    RegisterFormLauncher(QStringLiteral("ShowReportDesigner"), [](const TLaunchArgs& Args) {
        if (!HasRight(CurrentUserId, Right::ModifyReports, true))
            return;
        QString error;
        if (!kel::report::ShowReportDesigner(&error))
            ShowInfo(error, Args.Owner);
    });
}
