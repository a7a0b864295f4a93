#pragma once

// Registers the group settlement windows and the amount dialog behind
// their launcher rows (app/ calls it at start-up).
void RegisterSettlementWindows();
