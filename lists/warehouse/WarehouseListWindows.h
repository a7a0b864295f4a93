#pragma once

// Registers the goods issue and receipt lists, the return pickers and the
// carton list behind their launcher rows.
void RegisterWarehouseListWindows();
