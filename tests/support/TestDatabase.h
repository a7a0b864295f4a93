#pragma once

#include "platform/db/Connection.h"
#include "tests/support/QtPrinters.h"

#include <QString>

#include <memory>

namespace kel::test {

// The private cluster that scripts/test starts: its address and superuser
// come from KEL_TEST_PGHOST, KEL_TEST_PGPORT, KEL_TEST_PGUSER and
// KEL_TEST_PGPASSWORD.
bool haveCluster();
db::ConnectionSettings adminSettings(const QString& database = QStringLiteral("postgres"));

// Name of the template company database built once per run, or empty when
// none exists (then databases start empty).
QString templateDatabase();
// The role that owns company databases cloned from the template.
QString companyRole();

// This test binary's own company database: created on first use from the
// template (or empty), dropped when the binary ends.
db::ConnectionSettings companyDatabase();
// An open connection to it (auto-commit on).
std::unique_ptr<db::Connection> openCompany();

// One more database for a test that needs a fresh one; dropped at the end.
db::ConnectionSettings createDatabase(const QString& suffix, bool fromTemplate = true);
void dropDatabase(const QString& name);

// Runs SQL as the cluster's superuser on the given database.
void adminExec(const QString& sql, const QString& database = QStringLiteral("postgres"));

// Drops every database this binary created; called once at exit.
void dropCreatedDatabases();

} // namespace kel::test
