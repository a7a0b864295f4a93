#pragma once

// Registers the windows behind the launcher rows of the general
// dictionaries; app/ calls it at start-up.
void RegisterDictionaryWindows();
