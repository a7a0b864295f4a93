#include "masterdata/pricelists/PriceListWindows.h"

#include "masterdata/common/MasterWindowRegistration.h"
#include "masterdata/pricelists/EditCennik.h"
#include "masterdata/pricelists/ListCennik.h"

void RegisterPriceListWindows()
{
    RegisterMasterList<TListCennikFloatForm>("ShowListCennikFloatForm");
    RegisterTransactionEditor<TEditCennikForm>("ShowEditCennikForm");
}
