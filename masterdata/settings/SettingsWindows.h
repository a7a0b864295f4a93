#pragma once

// Registers the company settings, the workstation settings and the print
// options behind their launcher rows (app/ calls it once at start).
void RegisterSettingsWindows();
