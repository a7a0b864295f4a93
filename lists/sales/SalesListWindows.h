#pragma once

// Registers the sales invoice list behind "ShowListFakturyFloatForm" and its
// purchase-origin variant, and the receipt list behind
// "ShowListParagonyFloatForm".
void RegisterSalesListWindows();
