#include "masterdata/pricelists/PriceListWindows.h"

#include "ui/launchers/WindowRegistry.h"

void RegisterPriceListWindows()
{
}
