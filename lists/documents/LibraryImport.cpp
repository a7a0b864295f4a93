#include "lists/documents/LibraryImport.h"

#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

#include <memory>
#include <stdexcept>

bool RunLibraryImport(const QString& LibraryPath, const char* Export, QWidget* Owner)
{
    using TExport = void (*)(kel::db::Connection*, QWidget*, int);
    // Only a library named by its absolute path: never one found on the
    // search path or in the working folder.
    if (!QFileInfo(LibraryPath).isAbsolute()) {
        ShowError(QStringLiteral("Niepoprawna ścieżka biblioteki importu: %1").arg(LibraryPath), Owner,
                  QStringLiteral("Kel"));
        return false;
    }
    QLibrary library(LibraryPath);
    std::unique_ptr<kel::db::Connection> connection;
    bool called = false;
    try {
        if (!library.load())
            throw std::runtime_error(library.errorString().toStdString());
        auto run = reinterpret_cast<TExport>(library.resolve(Export));
        if (!run)
            throw std::runtime_error(QStringLiteral("Bład - nie mogę znaleźć procedury %1 w bibliotece %2!")
                                         .arg(QString::fromLatin1(Export), QFileInfo(LibraryPath).fileName())
                                         .toStdString());
        // A connection of its own for each call: the library never works on
        // the list's or the program's connection, and what it leaves open
        // cannot reach another window's transaction.
        connection.reset(OpenTransactionConnection(nullptr, false));
        called = true;
        run(connection.get(), Owner ? Owner->window() : nullptr, CurrentUserId);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), Owner, QStringLiteral("Kel"));
    }
    if (connection) {
        try {
            if (connection->inTransaction())
                RollbackTransaction(*connection);
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()), Owner, QStringLiteral("Kel"));
        }
        connection.reset();
    }
    if (library.isLoaded())
        library.unload();
    return called;
}
