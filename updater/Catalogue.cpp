/*
 * Turns SQL scripts, listed in a manifest or handed over directly, into a catalogue of base and
 * update scripts and runs them against a company database. The loaders fill the same two lists;
 * pendingAfter then picks the updates above a given version and puts them in running order.
 * buildCompanyDatabase runs the base scripts in one transaction and each update in its own through
 * runUpdateScript, which also records the version reached in MIRT, the number a later update run
 * compares with.
 */
#include "Catalogue.h"

#include "platform/db/ScriptProcessor.h"
#include "platform/db/Transaction.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace kel::updater {

int scriptVersion(const QString& name)
{
    static const QString prefix = QStringLiteral("update_");
    if (!name.startsWith(prefix))
        return -1;
    QString tail = name.mid(prefix.size(), 50);
    bool ok = false;
    // Other characters in the tail, or a number too large for int, fail the conversion:
    // "update_20130218" gives 20130218, "update_20130218a" gives -1.
    int v = tail.toInt(&ok);
    return ok ? v : -1;
}

Catalogue Catalogue::fromScripts(QList<CatalogueScript> base, QList<CatalogueScript> updates)
{
    Catalogue c;
    c.m_base = std::move(base);
    c.m_updates = std::move(updates);
    // A name without a readable version gets -1 here instead of an error, and pendingAfter(-1)
    // then leaves that script out.
    for (auto& s : c.m_updates)
        s.version = scriptVersion(s.name);
    return c;
}

// Manifest lines: "base <file>" or "update <file>"; '#' starts a comment.
Catalogue Catalogue::fromManifest(const QString& manifest, const std::function<QString(const QString&)>& read)
{
    Catalogue c;
    const QStringList lines = manifest.split(u'\n');
    for (const QString& raw : lines) {
        // Trimming also removes the carriage return of a CRLF file. "base a.sql # first" becomes
        // "base a.sql", and a line holding only a comment becomes empty.
        QString line = raw.section(u'#', 0, 0).trimmed();
        if (line.isEmpty())
            continue;
        QStringList parts = line.split(QRegularExpression(QStringLiteral("\\s+")));
        if (parts.size() != 2 || (parts[0] != QLatin1String("base") && parts[0] != QLatin1String("update")))
            throw std::runtime_error("bad catalogue manifest line: " + line.toStdString());
        CatalogueScript s;
        s.name = parts[1].endsWith(QLatin1String(".sql")) ? parts[1].chopped(4) : parts[1];
        s.text = read(parts[1]);
        if (parts[0] == QLatin1String("base")) {
            c.m_base.append(s);
        } else {
            s.version = scriptVersion(s.name);
            if (s.version < 0)
                throw std::runtime_error("update script without a version: " + parts[1].toStdString());
            c.m_updates.append(s);
        }
    }
    return c;
}

namespace {
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}
} // namespace

Catalogue Catalogue::fromDirectory(const QString& folder)
{
    QDir dir(folder);
    return fromManifest(readFile(dir.filePath(QStringLiteral("manifest.txt"))),
                        [&](const QString& name) { return readFile(dir.filePath(name)); });
}

Catalogue Catalogue::builtIn()
{
    return fromDirectory(QStringLiteral(":/catalogue"));
}

int Catalogue::lastVersion() const
{
    // With updates 20130301 and 20130225 listed in that order, this is 20130225 and not the
    // highest version.
    return m_updates.isEmpty() ? -1 : m_updates.last().version;
}

QList<CatalogueScript> Catalogue::pendingAfter(int currentVersion) const
{
    QList<CatalogueScript> out;
    for (const auto& s : m_updates)
        if (s.version > currentVersion)
            out.append(s);
    // Names have one width, so name order is version order.
    std::stable_sort(out.begin(), out.end(),
                     [](const CatalogueScript& a, const CatalogueScript& b) { return a.name < b.name; });
    return out;
}

namespace {

void runInTransaction(db::Connection& connection, const QString& name, const std::function<void()>& body)
{
    db::TransactionGuard tx(connection);
    // The commit is inside the try, so its failure is handled like one in the body. The error
    // leaves with the script's name in front, while its SQL state, statement and connection-lost
    // flag are kept for the caller.
    try {
        body();
        tx.commit();
    } catch (const db::DbError& e) {
        tx.rollback();
        throw db::DbError(name + QStringLiteral(": ") + e.message(), e.sqlState(), e.statement(), e.isConnectionLost());
    }
}

void runScriptText(db::Connection& connection, const QString& text)
{
    db::ScriptProcessor p(&connection);
    p.setScript(text);
    p.execute();
}

} // namespace

void runUpdateScript(db::Connection& connection, const CatalogueScript& script)
{
    runInTransaction(connection, script.name, [&] {
        runScriptText(connection, script.text);
        connection.exec(QStringLiteral("UPDATE MIRT SET WERSJABAZY = %1").arg(script.version));
    });
}

void buildCompanyDatabase(db::Connection& connection, const Catalogue& catalogue,
                          const std::function<void(const QString&)>& progress)
{
    // The base install script is one unit: all of it or nothing.
    runInTransaction(connection, QStringLiteral("base"), [&] {
        for (const auto& s : catalogue.baseScripts()) {
            if (progress)
                progress(s.name);
            runScriptText(connection, s.text);
        }
    });
    // -1 admits every update whose version is 0 or more. Each commits on its own, so a failure
    // here keeps the base and the updates already run.
    for (const auto& s : catalogue.pendingAfter(-1)) {
        if (progress)
            progress(s.name);
        runUpdateScript(connection, s);
    }
}

} // namespace kel::updater
