#pragma once

// Small file helpers of the maintenance tests, and a private temporary
// folder for a test binary, to see what a run leaves there.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kel::test {

inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// TMPDIR points at a folder of its own while it lives.
class PrivateTemporaryFolder {
public:
    PrivateTemporaryFolder()
        : m_previous(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toLocal8Bit());
    }
    ~PrivateTemporaryFolder() { qputenv("TMPDIR", m_previous); }
    // The entries matching the patterns.
    QStringList entries(const QStringList& patterns) const
    {
        return QDir(m_dir.path()).entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace kel::test
