#pragma once

// Registers the stock history windows behind their launcher rows:
// ShowListKosztForm, ShowListNumerSeryjnyHistForm and
// ShowEditInwentaryzujNumerySeryjneForm.
void RegisterStockHistoryWindows();
