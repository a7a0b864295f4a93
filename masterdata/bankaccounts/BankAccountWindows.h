#pragma once

// Registers the bank-account list (also its select mode) and editor behind
// their launcher rows; app/ calls it at start-up.
void RegisterBankAccountWindows();
