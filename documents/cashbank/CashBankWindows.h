#pragma once

// Registers the cash and bank document windows (window types 7 KP, 8 KW,
// 1 BP, 2 BW) with the document opener, and behind their launcher rows the
// dialogs of settling one item with an existing document: the pickers
// ("ShowSelectKPForm" for a receivable, "ShowSelectKWForm" for a payable),
// their amount dialogs and the change of one settlement. app/ calls it at
// start-up.
void RegisterCashBankWindows();
