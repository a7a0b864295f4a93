/*
 * Builds the three constant descriptions by which one window and picker code serves purchase
 * orders, sales orders and sales offers. Each shape is filled once, on the first call of its
 * function, and every later call returns the same object. The two sales documents start from
 * salesShape and salesPickerShape and then override what differs, while the purchase order is
 * written out in full. A field left unset keeps its default from OrderShape.h, and several of
 * those defaults describe a purchase order.
 */
#include "documents/orders/OrderShape.h"

#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "reports/sales/OrderPrintouts.h"
#include "ui/launchers/FormLauncher.h"

namespace kel::orders {

namespace {

// The printouts under the shape's one signature.
int printPurchaseOrder(TMirtReports& Reports, int Id, kel::db::Connection& Connection, int ProfileId, int Language,
                       bool Logo, bool ProducerSymbols, int Marking, int Copies)
{
    // The shared flag arrives here as ProducerSymbols; the sales order's wrapper passes the same
    // position on as Confirmation.
    return kel::reports::PrintZMW(Reports, Id, Connection, ProfileId, Language, Logo, ProducerSymbols, Marking, Copies);
}

int printSalesOrder(TMirtReports& Reports, int Id, kel::db::Connection& Connection, int ProfileId, int Language,
                    bool Logo, bool Confirmation, int Marking, int Copies)
{
    return kel::reports::PrintZMO(Reports, Id, Connection, ProfileId, Language, Logo, Confirmation, Marking, Copies);
}

int printOffer(TMirtReports& Reports, int Id, kel::db::Connection& Connection, int ProfileId, int Language, bool Logo,
               bool, int Marking, int Copies)
{
    // PrintOS takes no such flag, so the unnamed parameter is dropped; it stays in the signature
    // to fit TOrderPrintout.
    return kel::reports::PrintOS(Reports, Id, Connection, ProfileId, Language, Logo, Marking, Copies);
}

TOrderPickerShape salesPickerShape()
{
    // Launcher, class name, line editor, table and parameter names are left for the caller to
    // fill; without its own LineEditor a sales picker would keep the PurchaseOrder default.
    TOrderPickerShape p;
    p.OkCaption = QStringLiteral("Wstaw do zamówienia");
    p.Analysis = false;
    p.StockCaption = QStringLiteral("Dostęne");
    p.WarehouseChoice = true;
    p.SupplierChoice = true;
    p.Existing = TExistingGoods::ExcludedExceptTextItems;
    p.InsertsSelection = false;
    // With InsertsSelection off, the picker takes the current row alone, and its line dialog opens
    // for each insertion.
    p.AlwaysLineDialog = true;
    p.DuplicateCheck = true;
    // Must be set here, since the default is the supplier's last purchase price.
    p.Price = TLinePrice::CustomerSale;
    p.FilterPerKind = true;
    p.NewGoodsOfSupplier = false;
    return p;
}

// What the sales order and the offer share: the sales side of the window.
TOrderShape salesShape()
{
    TOrderShape s;
    // The default side is Purchase, which would select the purchase settings for gross mode,
    // exchange rate and currency.
    s.Side = TOrderSide::Sales;
    s.ExportCaption = QStringLiteral("Export pozycji zamówienia do pliku XLS");
    s.ExportTitle = QStringLiteral("Eksport pozycji zamówienia sprzedaży %1");
    // Changed with the sales orders' right; the offer list asks the
    // offers' own right for printing.
    s.ModifyRight = ::Right::ModifySalesOrders;
    s.NewNeedsModifyRight = false;
    // On by default, so the sales side has to switch it off.
    s.ProducerSymbol = false;
    s.BankAccount = true;
    s.CurrencyConverter = true;
    s.PaymentFormSetsDays = true;
    s.AutoMode = false;
    s.ModifyDates = true;
    return s;
}

} // namespace

const TOrderShape& PurchaseOrderShape()
{
    // The lambda runs once, under C++'s thread-safe initialisation of local statics. The reference
    // returned stays valid until program exit, so callers may keep it or the address of its
    // Picker.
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
        s.ExportCaption = QStringLiteral("Export pozycji zamówienia do XLS");
        s.ModifyRight = ::Right::ModifyPurchaseOrders;
        s.Side = TOrderSide::Purchase;
        s.NewNeedsModifyRight = true;
        s.AutoMode = true;
        s.LastPaymentForm = &LastPaymentFormZMW;
        s.LastPaymentDays = &LastPaymentDaysZMW;
        s.PickerLauncher = &ShowSelectTowarDoZamowieniaWlasnegoForm;
        s.PrintTemplate = &kel::reports::GetZMWTemplate;
        s.Print = &printPurchaseOrder;
        // A reference into s, so what is set through p is part of the shape returned.
        TOrderPickerShape& p = s.Picker;
        // RegisterOrderWindows registers the picker class under this text, so it has to name the
        // same launcher as PickerLauncher above.
        p.Launcher = QStringLiteral("ShowSelectTowarDoZamowieniaWlasnegoForm");
        p.ClassName = QStringLiteral("TSelectTowarDoZamowieniaWlasnegoForm");
        p.OkCaption = QStringLiteral("Wstaw do zamówienia");
        p.Analysis = true;
        p.StockCaption = QStringLiteral("Dostępne");
        p.Existing = TExistingGoods::Excluded;
        p.InsertsSelection = true;
        // Together with InsertsSelection: five selected rows go in without a dialog, one selected
        // row opens it.
        p.AlwaysLineDialog = false;
        p.DuplicateCheck = true;
        p.Price = TLinePrice::LastPurchase;
        p.ZeroSetting = QStringLiteral("ZMW_ZEROWE");
        p.NewGoodsOfSupplier = true;
        p.LineDialogCaption = QStringLiteral("Pozycja zamówienia zakupu");
        p.LineEditor = TOrderLineEditor::PurchaseOrder;
        // Repeated in the picker because queries such as SameGoodsLines receive only the picker's
        // shape. The copy is taken here, so s.LinesTable and s.ParentField must already be set.
        p.LinesTable = s.LinesTable;
        p.ParentField = s.ParentField;
        p.DocumentParam = QStringLiteral("ZMWID");
        return s;
    }();
    return shape;
}

const TOrderShape& SalesOrderShape()
{
    static const TOrderShape shape = [] {
        // The shared sales values come first; everything below adds to them or replaces them.
        TOrderShape s = salesShape();
        s.Kind = dkZMO;
        s.Table = QStringLiteral("ZMO");
        s.LinesTable = QStringLiteral("ZMO_X_POZYCJA");
        s.ParentField = QStringLiteral("X_ZMO");
        s.Caption = QStringLiteral("Zamówienie sprzedaży");
        s.EmptyQuestion = QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\nCzy zapisać puste zamówienie obce?");
        s.ExportFilePrefix = QStringLiteral("ZMO ");
        s.Statuses = true;
        s.OriginalNumber = true;
        // Set for this document alone: the first save of an order opened from a pro forma deletes
        // that invoice.
        s.ProFormaSource = true;
        s.Confirmation = true;
        s.LastPaymentForm = &LastPaymentFormZMO;
        s.LastPaymentDays = &LastPaymentDaysZMO;
        s.PickerLauncher = &ShowSelectTowarDoZamowieniaObcegoForm;
        s.PrintTemplate = &kel::reports::GetZMOTemplate;
        s.Print = &printSalesOrder;
        TOrderPickerShape& p = s.Picker;
        // This assignment replaces the whole picker, so it must precede the field settings below;
        // placed after them, it would wipe the launcher, the table names and the rest.
        p = salesPickerShape();
        p.Launcher = QStringLiteral("ShowSelectTowarDoZamowieniaObcegoForm");
        p.ClassName = QStringLiteral("TSelectTowarDoZamowieniaObcegoForm");
        p.ZeroSetting = QStringLiteral("ZMO_ZEROWE");
        p.LineDialogCaption = QStringLiteral("Pozycja zamówienia sprzedaży");
        p.LineEditor = TOrderLineEditor::SalesOrder;
        p.LinesTable = s.LinesTable;
        p.ParentField = s.ParentField;
        p.DocumentParam = QStringLiteral("ZMOID");
        return s;
    }();
    return shape;
}

const TOrderShape& OfferShape()
{
    static const TOrderShape shape = [] {
        TOrderShape s = salesShape();
        s.Kind = dkOS;
        s.Table = QStringLiteral("OS");
        s.LinesTable = QStringLiteral("OS_X_POZYCJA");
        s.ParentField = QStringLiteral("X_OS");
        s.Caption = QStringLiteral("Oferta sprzedaży");
        s.EmptyQuestion = QStringLiteral("Dokument nie zawiera żadnej pozycji.\r\nCzy zapisać pustą ofertę?");
        s.ExportFilePrefix = QStringLiteral("OS ");
        // Turns off the default: an offer has no status column or label, and its lines may be
        // changed at any time.
        s.Statuses = false;
        s.ValidityAndDescription = true;
        s.LastPaymentForm = &LastPaymentFormOS;
        s.LastPaymentDays = &LastPaymentDaysOS;
        s.PickerLauncher = &ShowSelectTowarDoOSForm;
        s.PrintTemplate = &kel::reports::GetOSTemplate;
        s.Print = &printOffer;
        TOrderPickerShape& p = s.Picker;
        p = salesPickerShape();
        p.Launcher = QStringLiteral("ShowSelectTowarDoOSForm");
        p.ClassName = QStringLiteral("TSelectTowarDoOSForm");
        p.OkCaption = QStringLiteral("Wstaw do oferty sprzedaży");
        // Goods already on the offer stay in the list and may be added again, which is why the
        // duplicate check is off as well; both lines override the sales picker's values.
        p.Existing = TExistingGoods::Listed;
        p.DuplicateCheck = false;
        p.ZeroSetting = QStringLiteral("OS_ZEROWE");
        p.LineDialogCaption = QStringLiteral("Pozycja oferty sprzedaży");
        p.LineEditor = TOrderLineEditor::Offer;
        p.LinesTable = s.LinesTable;
        p.ParentField = s.ParentField;
        p.DocumentParam = QStringLiteral("OSID");
        return s;
    }();
    return shape;
}

const TOrderPickerShape& SalesOrderPickerShape()
{
    // Refers into the static shape, building the whole sales order shape if this is the first use.
    return SalesOrderShape().Picker;
}

const TOrderPickerShape& OfferPickerShape()
{
    return OfferShape().Picker;
}

} // namespace kel::orders
