#pragma once

// Registers the editors of hand-entered receivables and payables (and
// their copies) and the settlement detail of one item behind their
// launcher rows. app/ calls it at start-up.
void RegisterReceivablesWindows();
