#include "ui/MirtLaunchers.h"

#include "core/EditUzytkownikHaslo.h"
#include "ui/AboutBox.h"
#include "ui/MirtDialog.h"

#include <QHash>

namespace {
QHash<QString, TFormLauncher>& registry()
{
    static QHash<QString, TFormLauncher> launchers;
    return launchers;
}
} // namespace

void RegisterFormLauncher(const QString& Name, TFormLauncher Launcher)
{
    registry().insert(Name, std::move(Launcher));
}

bool FormLauncherRegistered(const QString& Name)
{
    return registry().contains(Name);
}

QString WindowNotAvailableMessage()
{
    return QStringLiteral("To okno nie jest jeszcze dostępne w tej wersji programu.");
}

bool RunFormLauncher(const QString& Name, const TLaunchArgs& Args)
{
    auto it = registry().constFind(Name);
    if (it == registry().constEnd() || !*it) {
        ShowInfo(WindowNotAvailableMessage(), Args.Owner);
        return false;
    }
    (*it)(Args);
    return true;
}

void RegisterBuiltInLaunchers()
{
    RegisterFormLauncher(QStringLiteral("ShowMirtAboutForm"),
                         [](const TLaunchArgs& Args) { ShowMirtAboutForm(Args.Owner); });
}
