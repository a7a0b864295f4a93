#pragma once

// What tells the order and offer windows and their goods pickers apart, as
// data. The purchase order's rows are the full shape; the sales order and
// the sales offer windows take their own rows instead of copies of the
// window. Table names here are the only identifiers the statements of
// OrderQueries put into SQL.

#include "core/Rights.h"

#include <QString>

namespace kel::orders {

// How the picker treats goods already on the document.
enum class TExistingGoods {
    Excluded,                 // never listed again
    ExcludedExceptTextItems,  // listed again only for services of kind 2
    Listed,                   // listed
};

// Where the price of a new line comes from.
enum class TLinePrice {
    LastPurchase,  // the supplier's newest purchase invoice
    CustomerSale,  // the customer's last sale, or the customer's price
};

struct TOrderPickerShape {
    QString Launcher;        // the launcher row
    QString ClassName;       // the window class the row names
    QString OkCaption;
    bool Analysis = false;   // the demand analysis ("Generuj zamówienie")
    QString StockCaption;
    bool WarehouseChoice = false;  // "Magazyn:" over the warehouses of right 410
    bool SupplierChoice = false;   // "Dostawca:" (else the document's supplier, always)
    TExistingGoods Existing = TExistingGoods::Excluded;
    bool InsertsSelection = false; // the selected rows, or all; else the current row
    bool AlwaysLineDialog = false; // else only for one selected row
    bool DuplicateCheck = true;
    TLinePrice Price = TLinePrice::LastPurchase;
    bool FilterPerKind = false;    // a text per "Towary"/"Usługi"
    QString ZeroSetting;
    bool NewGoodsOfSupplier = false;
    QString LineDialogCaption;
    // The document's lines (excluded goods, duplicates) and the list's
    // parameter naming the document.
    QString LinesTable;
    QString ParentField;
    QString DocumentParam;
};

struct TOrderShape {
    int Kind = 0;               // the document kind and window type
    QString Table;              // "ZMW"
    QString LinesTable;         // "ZMW_X_POZYCJA"
    QString ParentField;        // "X_ZMW"
    QString Caption;            // "Zamówienie zakupu"
    QString EmptyQuestion;      // the check's first question
    QString ExportTitle;        // "%1" the number
    QString ExportFilePrefix;   // "ZMW "
    ::Right ModifyRight = ::Right::None;
    TOrderPickerShape Picker;
};

const TOrderShape& PurchaseOrderShape();
const TOrderPickerShape& SalesOrderPickerShape();
const TOrderPickerShape& OfferPickerShape();


} // namespace kel::orders
