#pragma once

// Registers the outgoing-mail settings editor behind its launcher row
// (app/ calls it once at start).
void RegisterMailSettingsWindows();
