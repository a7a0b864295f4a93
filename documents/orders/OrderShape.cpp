#include "documents/orders/OrderShape.h"

#include "documents/base/DocumentKinds.h"

namespace kel::orders {

const TOrderShape& PurchaseOrderShape()
{
    static const TOrderShape shape = [] {
        TOrderShape s;
        s.Kind = dkZMW;
        s.Table = QStringLiteral("ZMW");
        s.LinesTable = QStringLiteral("ZMW_X_POZYCJA");
        s.ParentField = QStringLiteral("X_ZMW");
        s.Caption = QStringLiteral("Zamówienie zakupu");
        s.EmptyQuestion = QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\nCzy zapisać puste zamówienie własne?");
        s.ExportTitle = QStringLiteral("Eksport pozycji zamówienia zakupu %1");
        s.ExportFilePrefix = QStringLiteral("ZMW ");
        s.ModifyRight = ::Right::ModifyPurchaseOrders;
        TOrderPickerShape& p = s.Picker;
        p.Launcher = QStringLiteral("ShowSelectTowarDoZamowieniaWlasnegoForm");
        p.ClassName = QStringLiteral("TSelectTowarDoZamowieniaWlasnegoForm");
        p.OkCaption = QStringLiteral("Wstaw do zamówienia");
        p.Analysis = true;
        p.StockCaption = QStringLiteral("Dostępne");
        p.Existing = TExistingGoods::Excluded;
        p.InsertsSelection = true;
        p.AlwaysLineDialog = false;
        p.DuplicateCheck = true;
        p.Price = TLinePrice::LastPurchase;
        p.ZeroSetting = QStringLiteral("ZMW_ZEROWE");
        p.NewGoodsOfSupplier = true;
        p.LineDialogCaption = QStringLiteral("Pozycja zamówienia zakupu");
        p.LinesTable = s.LinesTable;
        p.ParentField = s.ParentField;
        p.DocumentParam = QStringLiteral("ZMWID");
        return s;
    }();
    return shape;
}

namespace {
TOrderPickerShape salesPickerShape()
{
    TOrderPickerShape p;
    p.OkCaption = QStringLiteral("Wstaw do zamówienia");
    p.Analysis = false;
    p.StockCaption = QStringLiteral("Dostęne");
    p.WarehouseChoice = true;
    p.SupplierChoice = true;
    p.Existing = TExistingGoods::ExcludedExceptTextItems;
    p.InsertsSelection = false;
    p.AlwaysLineDialog = true;
    p.DuplicateCheck = true;
    p.Price = TLinePrice::CustomerSale;
    p.FilterPerKind = true;
    p.NewGoodsOfSupplier = false;
    return p;
}
} // namespace

const TOrderPickerShape& SalesOrderPickerShape()
{
    static const TOrderPickerShape shape = [] {
        TOrderPickerShape p = salesPickerShape();
        p.Launcher = QStringLiteral("ShowSelectTowarDoZamowieniaObcegoForm");
        p.ClassName = QStringLiteral("TSelectTowarDoZamowieniaObcegoForm");
        p.ZeroSetting = QStringLiteral("ZMO_ZEROWE");
        p.LineDialogCaption = QStringLiteral("Pozycja zamówienia sprzedaży");
        p.LinesTable = QStringLiteral("ZMO_X_POZYCJA");
        p.ParentField = QStringLiteral("X_ZMO");
        p.DocumentParam = QStringLiteral("ZMOID");
        return p;
    }();
    return shape;
}

const TOrderPickerShape& OfferPickerShape()
{
    static const TOrderPickerShape shape = [] {
        TOrderPickerShape p = salesPickerShape();
        p.Launcher = QStringLiteral("ShowSelectTowarDoOSForm");
        p.ClassName = QStringLiteral("TSelectTowarDoOSForm");
        p.OkCaption = QStringLiteral("Wstaw do oferty sprzedaży");
        p.Existing = TExistingGoods::Listed;
        p.DuplicateCheck = false;
        p.ZeroSetting = QStringLiteral("OS_ZEROWE");
        p.LineDialogCaption = QStringLiteral("Pozycja oferty sprzedaży");
        p.LinesTable = QStringLiteral("OS_X_POZYCJA");
        p.ParentField = QStringLiteral("X_OS");
        p.DocumentParam = QStringLiteral("OSID");
        return p;
    }();
    return shape;
}

} // namespace kel::orders
