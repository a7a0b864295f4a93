#pragma once

// Registers the commission windows: the settlement commission list and its
// dialog, the margin commission report (on a connection of its own) and
// the window behind the document opener's commission type.
void RegisterCommissionWindows();
