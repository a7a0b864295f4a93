#pragma once

// The imports that outside libraries of this product make (a supplier's
// invoices, a web shop's orders): a library with the export
//     extern "C" void Export(kel::db::Connection*, QWidget*, int UserId)
// that shows its own window and writes on the connection it is given,
// committing what it keeps itself.

#include <QString>

class QWidget;

// Loads the library by its absolute path and calls Export with a fresh
// connection of its own (cloned from the main one, no transaction
// started), the owner's top window and the logged-in user. Whatever the
// library leaves uncommitted is rolled back when it returns, and the
// connection is closed; the library is unloaded in every case. A library
// that cannot be loaded, lacks Export or raises is told in an error box
// "Kel". True when Export was called.
bool RunLibraryImport(const QString& LibraryPath, const char* Export, QWidget* Owner);
