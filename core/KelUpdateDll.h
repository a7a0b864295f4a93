#pragma once

// The exports of the shared library KelUpdateDll, as the main program
// resolves them by name (QLibrary) from its own folder.

#include <QObject>
#include <QString>
#include <QtGui/qwindowdefs.h>

namespace kel::db {
class Connection;
}
namespace kel::ui {
class MessageSink;
}
namespace kel::updater {
class Catalogue;
}

// true when the library holds a script newer than CurrentVersion;
// LastVersion receives the version the database has after the update.
using CheckUpdateFn = bool (*)(int CurrentVersion, int& LastVersion);
// 1 nothing run, 0 updated, -1 failed.
using UpdateKelFn = int (*)(kel::db::Connection* Connection, WId AppHandle, QObject* Owner);
// 0 created, 1 the name exists. Server errors are thrown (kel::db::DbError).
using CreatePodmiotFn = int (*)(kel::db::Connection* Connection, const QString& Name, const QString& Password);
// 0 created or cancelled, 1 the name exists, -1 an error was shown.
using NowyPodmiotFn = int (*)();
// Routes the library's message boxes through the caller's sink (nullptr:
// the library's own dialogs).
using KelUpdateSetMessageSinkFn = void (*)(kel::ui::MessageSink* Sink);
// Replaces the built-in catalogue (tests); nullptr goes back to it. Also
// resets the pending list and the check flag, as a fresh load would.
using KelUpdateSetCatalogueFn = void (*)(const kel::updater::Catalogue* Catalogue);
