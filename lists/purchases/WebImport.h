#pragma once

// The import of purchase invoices from a supplier's web service: an
// outside library with the export
//     extern "C" void ShowForm(kel::db::Connection*, QWidget*, int UserId)
// that shows its own window and writes on the connection it is given,
// committing what it keeps itself.

#include <QString>

class QWidget;

// Loads the library by its absolute path and calls its ShowForm with a
// fresh connection of its own (cloned from the main one, no transaction
// started), the owner's top window and the logged-in user. Whatever the
// library leaves uncommitted is rolled back when it returns, and the
// connection is closed; the library is unloaded in every case. A library
// that cannot be loaded or lacks ShowForm is told in an error box "Kel".
// True when ShowForm was called.
bool RunWebImport(const QString& LibraryPath, QWidget* Owner);
