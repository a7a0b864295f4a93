#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

#include <functional>

namespace kel::updater {

// One script of the company database catalogue.
struct CatalogueScript {
    QString name;     // "update_20130218" or a base file's name
    int version = -1; // YYYYMMDD for updates, -1 for base files
    QString text;
};

// The version in a script's name: the characters after "update_" (at most
// 50) as a decimal number, -1 when they are not one.
int scriptVersion(const QString& name);

// The base install script and the update scripts in catalogue order, as the
// manifest lists them. Catalogue order may differ from version order; scripts
// always run in version order.
class Catalogue {
public:
    // The catalogue compiled into the program.
    static Catalogue builtIn();
    // A catalogue read from a folder holding manifest.txt and the scripts
    // (tests inject their own catalogues this way). Throws std::runtime_error.
    static Catalogue fromDirectory(const QString& folder);
    // A catalogue given directly.
    static Catalogue fromScripts(QList<CatalogueScript> base, QList<CatalogueScript> updates);

    const QList<CatalogueScript>& baseScripts() const { return m_base; }
    const QList<CatalogueScript>& updates() const { return m_updates; }
    // The version of the last script in catalogue order.
    int lastVersion() const;
    // Scripts newer than the given version, in version order.
    QList<CatalogueScript> pendingAfter(int currentVersion) const;

private:
    static Catalogue fromManifest(const QString& manifest, const std::function<QString(const QString&)>& read);
    QList<CatalogueScript> m_base;
    QList<CatalogueScript> m_updates;
};

// Runs one update script in one transaction together with the write of its
// version into MIRT; a failure rolls the whole script back and throws DbError.
void runUpdateScript(db::Connection& connection, const CatalogueScript& script);

// Builds a new company database in an empty database: the base script, then
// every update in version order. The connection must be in auto-commit mode
// and connected as the role that will own the company's objects.
void buildCompanyDatabase(db::Connection& connection, const Catalogue& catalogue,
                          const std::function<void(const QString&)>& progress = {});

} // namespace kel::updater
