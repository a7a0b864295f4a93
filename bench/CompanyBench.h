#pragma once

// What the benchmarks run through bench/with-company.sh share: their
// command line (server, database and whole-number options such as --runs)
// and the first integer of a query.
#include "platform/db/Query.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace kel::bench {

struct CompanyBenchArgs {
    db::ConnectionSettings settings;
    QMap<QString, int> options;  // "--runs" -> 5; each at least 1
};

// Reads "--host", "--port", "--database", "--user" and the options named in
// `defaults` (with their default values) as pairs of words; the password
// comes from KEL_ADMIN_PASSWORD, never from the command line.
inline CompanyBenchArgs parseCompanyBenchArgs(const QStringList& args, const QMap<QString, int>& defaults)
{
    CompanyBenchArgs r;
    r.settings.host = QStringLiteral("127.0.0.1");
    r.settings.user = QStringLiteral("bench");
    r.settings.password = qEnvironmentVariable("KEL_ADMIN_PASSWORD");
    r.options = defaults;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& a = args[i];
        const QString& v = args[i + 1];
        if (a == QLatin1String("--host"))
            r.settings.host = v;
        else if (a == QLatin1String("--port"))
            r.settings.port = v.toInt();
        else if (a == QLatin1String("--database"))
            r.settings.database = v;
        else if (a == QLatin1String("--user"))
            r.settings.user = v;
        else if (r.options.contains(a))
            r.options[a] = std::max(1, v.toInt());
    }
    return r;
}

inline int scalar(db::Connection& c, const QString& sql)
{
    db::Query q(c, sql);
    q.open();
    return q.field(0).asInteger();
}

} // namespace kel::bench
