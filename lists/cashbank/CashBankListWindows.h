#pragma once

// Puts the cash and bank lists behind their launcher rows
// (ShowListKPKWFloatForm, ShowListBPBWFloatForm); app/ calls it at start-up.
void RegisterCashBankListWindows();
