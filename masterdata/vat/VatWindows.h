#pragma once

// Registers the VAT-rate list and the price and VAT dialogs behind their
// launcher rows; app/ calls it at start-up.
void RegisterVatWindows();
