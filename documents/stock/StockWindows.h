#pragma once

// Registers the windows of the stock-issue family behind their launcher
// rows: the cost-batch views and the issuing-warehouse dialog.
void RegisterStockWindows();
