// The Kel program: start-up, login, main window, orderly end.
#include "app/WindowRegistration.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "exchange/nbp/KursyNBP.h"
#include "fiscal/link/KelDFDriver.h"
#include "ui/LoginForm.h"
#include "ui/MirtDialog.h"
#include "ui/MirtMainFloatForm.h"
#include "ui/PolishTexts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <memory>

// Puts the dialog sink, window registrations and login services in place before dm->Login() runs.
// A login that fails skips the event loop, closes the connection and still saves the workstation
// globals, and the exit code is then 0.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kel - Kelmarket"));
    InstallPolishTexts();
    InstallMirtDialogSink();
    InstallKelDFDriver();
    RegisterProgramWindows();
    LoadWorkstationGlobals();

    // The service lambdas below hold this bare pointer, so the object must outlive every call to
    // them; app is passed as its parent.
    auto* dm = new TDM(&app);
    LoginServices().openUrl = [](const QString& target) {
        // A target without "://", such as "raport.pdf", is taken as a file path, since QUrl would
        // not read it as a local file.
        QDesktopServices::openUrl(target.contains(QLatin1String("://")) ? QUrl(target) : QUrl::fromLocalFile(target));
    };
    TLoginServices& services = LoginServices();
    services.companyHeaderText = [dm] {
        QString text;
        GetCompanyHeaderText(*dm, *dm->MirtConnection, text);
        return text;
    };
    services.printParamString = [dm](int kind, int number) { return PrintParamString(*dm, kind, number); };
    InstallNbpRateSource();
    InstallLoginForm();
    services.updateCurrencyRates = [dm](int rule) { UpdateCurrencyRatesAtLogin(*dm, rule); };
    CheckProgramVersionChange();
    FloatingWindows = ReadSettingBool(QStringLiteral("FVIEW"), true);

    int rc = 0;
    if (dm->Login()) {
        auto window = std::make_unique<TMirtMainFloatForm>();
        window->show();
        rc = app.exec();
        // Destroyed while app and dm still exist, and before the globals are saved.
        window.reset();
    } else {
        dm->MirtConnection->close();
    }
    SaveWorkstationGlobals();
    return rc;
}
