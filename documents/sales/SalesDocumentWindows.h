#pragma once

// Registers the sales invoice window with the document opener for window
// types 3 (invoices of every variant) and 26 (receipts).
void RegisterSalesDocumentWindows();
