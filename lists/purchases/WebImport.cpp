/*
 * Forwards the import to RunLibraryImport under the fixed export name ShowForm.
 */
#include "lists/purchases/WebImport.h"

#include "lists/documents/LibraryImport.h"

bool RunWebImport(const QString& LibraryPath, QWidget* Owner)
{
    return RunLibraryImport(LibraryPath, "ShowForm", Owner);
}
