#pragma once

// Stand-ins for outside programs in tests: a private folder of wrapper
// scripts that record every start (program, arguments, the secrets in its
// environment, its working folder) and then run the real program, or end with a chosen exit
// code instead.

#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace kel::test {

// The folder of the test cluster's programs (KEL_PGBIN, else PostgreSQL 15's).
QString PostgreSqlBinFolder();

struct RecordedStart {
    QString program;                 // the wrapper's name
    QStringList arguments;
    QMap<QString, QString> secrets;  // PGPASSWORD, KEL_ARCHIVE_PASSWORD, KEL_COMPANY_PASSWORD when set
    QString workingFolder;
};

class RecordingPrograms {
public:
    RecordingPrograms();

    // A wrapper Name in the folder that runs Real with the same arguments;
    // with FailWith it ends with that exit code instead, unless
    // PassWhenArgument is one of its arguments. Returns its path.
    QString wrap(const QString& Name, const QString& Real, std::optional<int> FailWith = std::nullopt,
                 const QString& PassWhenArgument = QString());
    // The same for a program of the test cluster's folder.
    QString wrapPostgreSql(const QString& Name, std::optional<int> FailWith = std::nullopt,
                           const QString& PassWhenArgument = QString());
    // The same, passing when any of the arguments is given ("--version"
    // keeps the version probe working).
    QString wrap(const QString& Name, const QString& Real, std::optional<int> FailWith,
                 const QStringList& PassWhenArguments);
    QString wrapPostgreSql(const QString& Name, std::optional<int> FailWith, const QStringList& PassWhenArguments);

    QString folder() const { return m_dir.path(); }
    QString path(const QString& Name) const;
    QList<RecordedStart> starts() const;
    // The starts less the version probes (a lone "--version"), and their
    // programs' names.
    QList<RecordedStart> runs() const;
    QStringList programsRun() const;
    void clear();

private:
    QTemporaryDir m_dir;
    QString m_log;
};

} // namespace kel::test
