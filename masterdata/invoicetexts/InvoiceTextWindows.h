#pragma once

// Registers the invoice-text windows behind their launcher rows (app/
// calls it once at start).
void RegisterInvoiceTextWindows();
