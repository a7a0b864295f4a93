#pragma once

// Registers the cash and bank document windows (window types 7 KP, 8 KW,
// 1 BP, 2 BW) with the document opener and the settlement dialogs of this
// family behind their launchers; app/ calls it at start-up.
void RegisterCashBankWindows();
