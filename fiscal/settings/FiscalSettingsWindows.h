#pragma once

// Registers the launchers of the fiscal printer settings windows.
void RegisterFiscalSettingsWindows();
