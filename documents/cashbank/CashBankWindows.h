#pragma once

// Registers the cash and bank document windows (window types 7 KP, 8 KW,
// 1 BP, 2 BW) with the document opener, and the named launchers of the
// pickers that settle one item with an existing document:
// "ShowSelectKPForm" (TLaunchArgs::Id a receivable) and "ShowSelectKWForm"
// (a payable). app/ calls it at start-up.
void RegisterCashBankWindows();
