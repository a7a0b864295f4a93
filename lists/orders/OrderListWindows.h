#pragma once

// Puts the sales offer list behind its launcher row ShowListOSFloatForm and
// gives the sales order window the delete engine of sales documents for
// the pro forma invoice an order was made from (InstallProFormaDeleter);
// app/ calls it.
void RegisterOrderListWindows();

// The pro forma deletion of the sales order window: the sales invoice's
// delete sequence on the order's transaction, its goods issues and
// settlement documents kept (a pro forma has neither).
void InstallProFormaDeleter();
