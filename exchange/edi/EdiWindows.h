#pragma once

// The goods issue window's "Importuj z zamówienia ECOD": the launcher
// ShowImportZamowieniaECODForm, which asks for the order file and writes it
// into the issue on the window's connection; the window re-reads its
// header and lines afterwards.

#include <QString>

#include <functional>

class QWidget;

// Asks for the file to read; false when the user cancelled. Tests replace
// it; empty: the open dialog.
using TEdiOrderFileChooser = std::function<bool(QWidget* Owner, QString& FileName)>;
void SetEdiOrderFileChooser(TEdiOrderFileChooser Chooser);

void RegisterEdiWindows();
