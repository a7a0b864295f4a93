// Writes one connection profile into the profile folder, for scripts that
// set up a workstation. The password comes from the environment variable
// KEL_PROFILE_PASSWORD, never from the command line.
//
//   KEL_PROFILE_PASSWORD=... kel_write_profile [--replace] NAME HOST PORT DATABASE USER
#include "connection/LoginNarzedziaDll.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace {

// Hands the code back so that main can return it in one statement: 2 for wrong arguments or
// environment, 1 when the profile already exists or cannot be written.
int fail(int code, const QString& text)
{
    std::fprintf(stderr, "kel_write_profile: %s\n", text.toLocal8Bit().constData());
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before ProgramFolder() is called, which may ask for applicationDirPath().
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Taken out wherever it stands, before the five positional arguments are counted.
    const bool replace = args.removeAll(QStringLiteral("--replace")) > 0;
    if (args.size() != 5)
        return fail(2, QStringLiteral("użycie: KEL_PROFILE_PASSWORD=... kel_write_profile [--replace] "
                                      "NAZWA HOST PORT BAZA UŻYTKOWNIK"));
    // Only a missing variable stops here; one that is set but empty gets past this test.
    if (!qEnvironmentVariableIsSet("KEL_PROFILE_PASSWORD"))
        return fail(2, QStringLiteral("zmienna KEL_PROFILE_PASSWORD nie jest ustawiona"));
    const QString password = qEnvironmentVariable("KEL_PROFILE_PASSWORD");
    const QString& name = args[0];
    if (!kel::connection::IsValidProfileName(name))
        return fail(2, QStringLiteral("niepoprawna nazwa połączenia: %1").arg(name));

    const QString folder = kel::connection::ProgramFolder();
    QDir().mkpath(folder);
    const QString file = kel::connection::ProfileFilePath(folder, name);
    const bool exists = QFileInfo::exists(file);
    if (exists && !replace)
        return fail(1, QStringLiteral("profil już istnieje: %1").arg(file));
    // SaveConnectionFile still fails if a profile appeared after the exists() test, with or
    // without --replace. OverwriteConnectionFile keeps the other lines of a file it can read.
    const bool ok = exists
        ? kel::connection::OverwriteConnectionFile(file, name, args[1], args[2], args[3], args[4], password)
        : kel::connection::SaveConnectionFile(file, name, args[1], args[2], args[3], args[4], password);
    if (!ok)
        return fail(1, QStringLiteral("nie można zapisać profilu %1 (hasło najwyżej 30 znaków)").arg(file));
    std::printf("%s\n", file.toLocal8Bit().constData());
    return 0;
}
