#pragma once

// Registers the profile windows behind their launcher rows (app/ calls it
// once at start).
void RegisterProfileWindows();
