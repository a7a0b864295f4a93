#pragma once

// Registers the sales invoice list behind "ShowListFakturyFloatForm" and its
// purchase-origin variant.
void RegisterSalesListWindows();
