#pragma once

// Puts the sales offer list, the sales, purchase and internal order lists
// and the sales order picker behind their launcher rows (ShowListOSFloatForm,
// ShowListZamowieniaObceFloatForm, ShowListZamowieniaWlasneFloatForm,
// ShowListZamowieniaFloatForm, ShowSelectZMOForm) and gives the sales order
// window the delete engine of sales documents for the pro forma invoice an
// order was made from (InstallProFormaDeleter); app/ calls it.
void RegisterOrderListWindows();

// The pro forma deletion of the sales order window: the sales invoice's
// delete sequence on the order's transaction, its goods issues and
// settlement documents kept (a pro forma has neither).
void InstallProFormaDeleter();
