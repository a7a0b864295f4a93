/*
 * Swaps KEL_HOME for a fresh temporary directory while the object lives, and reads and writes
 * files in it by name.
 */
#pragma once

// A private profile folder for one test: KEL_HOME points at it while the
// test runs.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace kel::test {

class ProfileFolder {
public:
    ProfileFolder()
        : m_previous(qgetenv("KEL_HOME"))
    {
        qputenv("KEL_HOME", m_dir.path().toLocal8Bit());
    }
    // This body runs before the members are destroyed, so KEL_HOME is back before m_dir deletes
    // its directory.
    ~ProfileFolder() { qputenv("KEL_HOME", m_previous); }

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    void write(const QString& name, const QByteArray& content) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        // A file that cannot be opened reads the same as an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

} // namespace kel::test
