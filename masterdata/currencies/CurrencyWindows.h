#pragma once

// Registers the windows of the currency family behind their launcher rows.
void RegisterCurrencyWindows();
