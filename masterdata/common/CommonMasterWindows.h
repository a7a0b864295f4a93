#pragma once

// Registers the dialogs that several master-data families open through
// their launchers (the name-and-remarks dialog).
void RegisterCommonMasterWindows();
