// The receipt of a purchase invoice for callers that show a failure
// themselves (the purchase invoice list, a window's own action): the writes
// of ReceiptWrites.cpp under the generators' savepoint, their failure shown
// once.

#include "documents/generators/ReceiptFromInvoice.h"

#include "documents/base/DocumentKinds.h"
#include "documents/generators/GeneratorRun.h"
#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "ui/MirtDialog.h"

using kel::Decimal;
using kel::db::Connection;
using kel::generators::RunUnderGeneratorSavepoint;

int CreatePZFromFZ(int FzId, Connection& C, int WarehouseId, int CurrencyId, const Decimal& Rate, QWidget* Owner)
{
    int pz = 0;
    const bool ok =
        RunUnderGeneratorSavepoint(Owner, C, [&] { pz = WritePZFromFZ(FzId, C, WarehouseId, CurrencyId, Rate); });
    return ok ? pz : 0;
}

bool UpdateReceiptFromInvoice(QWidget* Owner, int FzId, Connection& C)
{
    TReceiptRewrite check;
    bool ok = RunUnderGeneratorSavepoint(Owner, C, [&] { check = CheckReceiptRewrite(FzId, C); });
    if (!ok)
        return false;
    if (!check.Refusal.isEmpty()) {
        ShowInfo(check.Refusal, Owner, QStringLiteral("Kel"), 450, 180);
        if (check.OpenReceipt)
            OpenDocumentByType(Owner, dkPZ, check.AnyReceiptId, {}, false);
        return false;
    }
    if (check.ReceiptId == 0)
        return false;
    if (!HasDocumentWarehouseRight(CurrentUserId, Right::ModifyWarehouseDocuments, dkPZ, check.ReceiptId, C, true,
                                   Owner))
        return false;
    return RunUnderGeneratorSavepoint(Owner, C, [&] { WriteReceiptFromInvoice(FzId, C, check.ReceiptId); });
}
