#pragma once

// Registers the goods pickers of the documents behind their launcher rows
// (app/ calls it once at start).
void RegisterPickerWindows();
