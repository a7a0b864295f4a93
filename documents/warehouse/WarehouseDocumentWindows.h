#pragma once

// Registers the warehouse document windows with the document opener
// (called by app/ at start-up).
void RegisterWarehouseDocumentWindows();
