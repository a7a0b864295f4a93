#pragma once

// Connects the print actions of windows to the printouts of another
// family: the windows' hooks are set here, where both sides are known, so
// that neither family includes the other.

// The customer card's balance confirmation and the customer list's
// business cards: printed by the window's output engine in the mode the
// print dialog ended with.
void WireCustomerPrintHooks();
