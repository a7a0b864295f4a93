#pragma once

// The goods-issue exchange file in the windows: the issue window's
// "Eksportuj dokument" (launcher ShowEksportWZForm) and the receipt
// window's "Importuj dokument" (launcher ShowImportWZForm), each on the
// window's document and connection.

#include <QString>

#include <functional>

class QWidget;

// Asks for the file: to write (Save, FileName holds the proposed name) or
// to read; false when the user cancelled. Tests replace it; empty: the
// file dialogs.
using TIssueFileChooser = std::function<bool(QWidget* Owner, bool Save, QString& FileName)>;
void SetIssueFileChooser(TIssueFileChooser Chooser);

void RegisterIssueFileWindows();
