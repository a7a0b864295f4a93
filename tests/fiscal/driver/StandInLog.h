#pragma once

// The call log and script of the vendor library stand-ins for one test.

#include "platform/base/CodePage.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace kel::test {

class StandInLog {
public:
    StandInLog()
    {
        qputenv("KEL_STANDIN_LOG", QFile::encodeName(m_dir.filePath(QStringLiteral("calls.log"))));
        qputenv("KEL_STANDIN_SCRIPT", QFile::encodeName(m_dir.filePath(QStringLiteral("script.txt"))));
    }
    ~StandInLog()
    {
        qunsetenv("KEL_STANDIN_LOG");
        qunsetenv("KEL_STANDIN_SCRIPT");
    }

    // Script rules (code page 1250 on disk, as the stand-ins compare bytes).
    void Script(const QString& Rules)
    {
        QFile f(m_dir.filePath(QStringLiteral("script.txt")));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(ToCp1250Lossy(Rules));
    }

    // The calls logged so far, and a fresh log from here on.
    QStringList Take()
    {
        QFile f(m_dir.filePath(QStringLiteral("calls.log")));
        QStringList calls;
        if (f.open(QIODevice::ReadOnly))
            calls = FromCp1250(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        f.remove();
        return calls;
    }

private:
    QTemporaryDir m_dir;
};

} // namespace kel::test
