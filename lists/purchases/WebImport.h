#pragma once

// The import of purchase invoices from a supplier's web service: an
// outside library with the export
//     extern "C" void ShowForm(kel::db::Connection*, QWidget*, int UserId)
// that shows its own window and writes on the connection it is given,
// committing what it keeps itself.

#include <QString>

class QWidget;

// RunLibraryImport (lists/documents) of the library's ShowForm.
bool RunWebImport(const QString& LibraryPath, QWidget* Owner);
