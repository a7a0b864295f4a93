#pragma once

// Puts the purchase invoice list and the attachment windows behind their
// launcher rows; app/ calls it at start-up.
void RegisterPurchaseListWindows();
