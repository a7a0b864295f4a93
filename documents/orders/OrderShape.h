#pragma once

// What tells the order and offer windows and their goods pickers apart, as
// data. The purchase order's rows are the full shape; the sales order and
// the sales offer windows take their own rows instead of copies of the
// window. Table names here are the only identifiers the statements of
// OrderQueries put into SQL.

#include "core/Rights.h"

#include <QString>
#include <QVariantMap>

class QWidget;
class TBaseForm;
class TMirtReports;

namespace kel::db {
class Connection;
class Query;
} // namespace kel::db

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

// The line editor of the document's lines.
enum class TOrderLineEditor {
    PurchaseOrder,  // TEditTowarDoZMWPozycjaForm, with the supplier
    SalesOrder,     // TEditTowarDoZMOPozycjaForm, with the customer
    Offer,          // TEditTowarDoOSPozycjaForm, with the customer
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
    TOrderLineEditor LineEditor = TOrderLineEditor::PurchaseOrder;
    // The document's lines (excluded goods, duplicates) and the list's
    // parameter naming the document.
    QString LinesTable;
    QString ParentField;
    QString DocumentParam;
};

// Which side of trade the document is on. It decides the company setting
// of the gross mode (MIRT.B_VATBRUTTOFZ or B_VATBRUTTO), the rate rule of
// " KŚ" (KURSY_WALUT_ZAKUPU or KURSY_WALUT), the new document's currency
// (of the supplier's newest purchase invoice first, or the customer's
// own), and the printed party texts (the supplier's, or the own company's
// with the document's bank account and the customer's).
enum class TOrderSide { Purchase, Sales };

// The document's goods picker (a launcher of ui/launchers/FormLauncher.h).
using TOrderPickerLauncher = TBaseForm* (*)(QWidget* DocumentWindow, kel::db::Connection* Connection,
                                            kel::db::Query* Lines, const QVariantMap& DocumentValues,
                                            kel::db::Query* VatQuery, int ShowMode);
// The printout: the document, its connection, profile, language, logo, the
// printout's own flag (the producer symbols of a purchase order, the
// confirmation of a sales order; an offer has none), mark and copies. The
// output engine's result.
using TOrderPrintout = int (*)(TMirtReports& Reports, int Id, kel::db::Connection& Connection, int ProfileId,
                               int Language, bool Logo, bool Flag, int Marking, int Copies);

struct TOrderShape {
    int Kind = 0;               // the document kind and window type
    QString Table;              // "ZMW"
    QString LinesTable;         // "ZMW_X_POZYCJA"
    QString ParentField;        // "X_ZMW"
    QString Caption;            // "Zamówienie zakupu"
    QString EmptyQuestion;      // the check's first question
    QString ExportTitle;        // "%1" the number
    QString ExportFilePrefix;   // "ZMW "
    QString ExportCaption;      // the "Dokument" menu's export item
    ::Right ModifyRight = ::Right::None;
    TOrderSide Side = TOrderSide::Purchase;
    // Without the modify right a new document is read-only too (else its
    // creator, whom the opener let create it, edits it).
    bool NewNeedsModifyRight = true;
    // The statuses of ZM_STATUS on the header and the lines: the status
    // label, the "Status" and "eKel" columns, read-only when realised or
    // cancelled (3, 4), lines changed only while waiting (1), "Zamknij
    // pozycję". Without them every line may be changed.
    bool Statuses = true;
    bool ProducerSymbol = true;    // the "Symbol producenta" column and print box
    bool BankAccount = false;      // "Wpłata na konto:" (X_KONTOBANKOWE)
    bool OriginalNumber = false;   // "Nr orginału:" (NRORG)
    bool ValidityAndDescription = false;  // "Data ważności oferty:" and "Opis"
    bool CurrencyConverter = false;       // "Kalkulator walut"
    bool PaymentFormSetsDays = false;     // a chosen form brings its days
    bool AutoMode = false;         // the "AUTO" parameter and its first paint
    // Opened from a pro forma invoice with the parameters (true, its id,
    // its number): the first save deletes the pro forma.
    bool ProFormaSource = false;
    bool Confirmation = false;     // "Potwierdzenie zamówienia" in the print panel
    // Save writes MODIFY_DATE of the header and its lines.
    bool ModifyDates = false;
    // The counterparty's newest document of the kind: its payment form and
    // days (0 without one).
    int (*LastPaymentForm)(int FirmaId) = nullptr;
    int (*LastPaymentDays)(int FirmaId) = nullptr;
    TOrderPickerLauncher PickerLauncher = nullptr;
    QString (*PrintTemplate)(bool Gross) = nullptr;
    TOrderPrintout Print = nullptr;
    TOrderPickerShape Picker;
};

const TOrderShape& PurchaseOrderShape();
const TOrderShape& SalesOrderShape();
const TOrderShape& OfferShape();
const TOrderPickerShape& SalesOrderPickerShape();
const TOrderPickerShape& OfferPickerShape();


} // namespace kel::orders
