#pragma once

// Registers the printout-language windows behind their launcher rows
// (app/ calls it once at start).
void RegisterLanguageWindows();
