#pragma once

// Registers the windows of warehouses, cash desks and banks, the
// current-warehouse dialog and the warehouse rights dialog behind their
// launcher rows; app/ calls it at start-up.
void RegisterWarehouseWindows();
