/*
 * Turns the command lines of the two archive programs into calls of WrapArchive and UnwrapArchive.
 * Both bodies count the parameters, resolve the password and stop with a parameter error if either
 * fails, before a file is touched; finish() then prints a failure's message and makes the outcome
 * the exit code.
 */
#include "maintenance/container/ArchiveCommandLine.h"

#include "maintenance/container/BackupContainer.h"

#include <cstdio>

namespace kel::maintenance {
namespace {

void writeError(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

int finish(const TArchiveOutcome& outcome)
{
    if (!outcome.ok())
        writeError(outcome.Message);
    return static_cast<int>(outcome.Result);
}

} // namespace

// For "a", "", "c" the loop stops at the second entry with one parameter and the result is none;
// "a", "b", "c", "" still gives three.
std::optional<QStringList> ArchiveParameters(const QStringList& Arguments)
{
    QStringList params;
    for (const QString& a : Arguments) {
        if (a.isEmpty())
            break;
        params.append(a);
    }
    if (params.size() != 3)
        return std::nullopt;
    return params;
}

QString ResolveArchivePassword(const QString& Parameter)
{
    // An unset variable gives an empty string, which both callers treat as a missing password.
    if (Parameter == QLatin1String(ArchivePasswordFromEnvironment))
        return qEnvironmentVariable(ArchivePasswordVariable);
    return Parameter;
}

int WrapArchiveMain(const QStringList& Arguments)
{
    const auto params = ArchiveParameters(Arguments);
    const QString password = params ? ResolveArchivePassword(params->at(1)) : QString();
    if (!params || password.isEmpty()) {
        writeError(QStringLiteral("Brak parametru!\nProces archiwizacji nie może być zakończony."));
        return static_cast<int>(TArchiveResult::ParameterError);
    }
    return finish(WrapArchive(params->at(0), password, params->at(2)));
}

int UnwrapArchiveMain(const QStringList& Arguments)
{
    const auto params = ArchiveParameters(Arguments);
    // The password is the third parameter here, the second when wrapping.
    const QString password = params ? ResolveArchivePassword(params->at(2)) : QString();
    if (!params || password.isEmpty()) {
        writeError(QStringLiteral("Brak parametru!\nProces przywrócenia archiwum nie może być zakończony."));
        return static_cast<int>(TArchiveResult::ParameterError);
    }
    return finish(UnwrapArchive(params->at(0), params->at(1), password));
}

} // namespace kel::maintenance
