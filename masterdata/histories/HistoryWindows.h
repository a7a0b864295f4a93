#pragma once

// Registers the customer and goods history views, the card elements list
// and the element editor behind their launcher rows (app/ calls it once).
void RegisterHistoryWindows();
