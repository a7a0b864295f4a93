#pragma once

// Registers the backup dialog and the database copy behind their launcher
// rows (ShowEditBackupParamsForm and ShowEditCopyDBParamsForm, right 1003),
// and offers the backup dialog to the login before a schema update.
void RegisterBackupWindows();
