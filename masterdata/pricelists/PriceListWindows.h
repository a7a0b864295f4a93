#pragma once

// Puts the price-list windows behind their launcher rows (app/ calls it).
void RegisterPriceListWindows();
