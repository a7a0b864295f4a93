#pragma once

// The rights of table PRAWA by their ids. The ids are stored data (grants,
// the per-warehouse templates, KELLOG.X_PRAWA): a right keeps its number
// for good and a new right gets a new one. Ids go by hundreds: 1xx sales,
// 2xx purchases, 3xx finance, 4xx warehouse, 5xx master data, 6xx reports,
// 10xx administration; inside a block the last digit is, where it
// applies, 1 the list, 2 create, 3 modify, 4 delete, 5 print and export.
enum class Right : int {
    // No right: what a grid printout or export is logged under, and the
    // value of a right an action does not need.
    None = 0,

    // "Sprzedaż"
    ViewSalesDocuments = 101,          // "Dostęp do wykazu dokumentów sprzedaży"
    CreateSalesDocuments = 102,        // "Tworzenie dokumentów sprzedaży"
    ModifySalesDocuments = 103,        // "Modyfikacja dokumentów sprzedaży"
    DeleteSalesDocuments = 104,        // "Usuwanie dokumentów sprzedaży"
    PrintSalesDocumentLists = 105,     // "Drukowanie i eksport list dokumentów sprzedaży"
    AcceptSalesTerms = 106,            // "Akceptacja warunków sprzedaży"
    ViewOtherSalespeopleSales = 107,   // "Dostęp do informacji sprzedaży innych handlowców"
    EditPriceLists = 108,              // "Edycja cenników"
    ViewSalesPrices = 110,             // "Dostęp do wykazu cen sprzedaży towarów i usług"

    // "Zakupy", "Zakup"
    ViewPurchaseDocuments = 201,       // "Dostęp do wykazu dokumentów zakupów"
    CreatePurchaseDocuments = 202,     // "Tworzenie dokumentów zakupów"
    ModifyPurchaseDocuments = 203,     // "Modyfikacja dokumentów zakupu"
    DeletePurchaseDocuments = 204,     // "Usuwanie dokumentów zakupów"
    PrintPurchaseDocumentLists = 205,  // "Drukowanie i eksport list dokumentów zakupów"
    ViewPurchasePrices = 206,          // "Dostęp do wykazu cen zakupu towarów i usług"

    // "Finanse rozliczenia"
    SettleReceivablesAndPayables = 306,  // "Rozliczenia należności i zobowiązań"
    ViewReceivableSettlements = 341,     // "Dostęp do wykazu rozliczeń należności"
    PrintReceivableSettlements = 345,    // "Drukowanie i eksport rozliczeń należności"
    ViewPayableSettlements = 361,        // "Dostęp do wykazu rozliczeń zobowiązań"
    PrintPayableSettlements = 365,       // "Drukowanie i eksport zobowiązań" (of the settlements group)

    // "Finanse kwity kasowe"
    ViewCashSlips = 311,               // "Dostęp do wykazu kwitów kasowych"
    CreateCashSlips = 312,             // "Tworzenie kwitów kasowych"
    ModifyCashSlips = 313,             // "Modyfikacja kwitów kasowych"
    DeleteCashSlips = 314,             // "Usuwanie dokumentów kwitów kasowych"
    PrintCashSlipLists = 315,          // "Drukowanie i eksport list kwitów kasowych"

    // "Finanse przelewy"
    ViewTransfers = 321,               // "Dostęp do wykazu przelewów"
    CreateTransfers = 322,             // "Tworzenie przelewów"
    ModifyTransfers = 323,             // "Modyfikacja przelewów"
    DeleteTransfers = 324,             // "Usuwanie przelewów"
    PrintTransfers = 325,              // "Drukowanie i eksport przelewów"

    // "Finanse należności"
    ViewReceivables = 331,             // "Dostęp do wykazu należności"
    CreateReceivables = 332,           // "Tworzenie należności"
    ModifyReceivables = 333,           // "Modyfikacja należności"
    DeleteReceivables = 334,           // "Usuwanie należności"
    PrintReceivables = 335,            // "Drukowanie i eksport należności"

    // "Finanse zobowiązania"
    ViewPayables = 351,                // "Dostęp do wykazu zobowiązań"
    CreatePayables = 352,              // "Tworzenie zobowiązań"
    ModifyPayables = 353,              // "Modyfikacja zobowiązań"
    DeletePayables = 354,              // "Usuwanie zobowiązań"
    PrintPayables = 355,               // "Drukowanie i eksport zobowiązań"

    // "Zamówienia sprzedaży"
    ViewSalesOrders = 371,             // "Dostęp do zamówień sprzedaży"
    CreateSalesOrders = 372,           // "Tworzenie zamówień sprzedaży"
    ModifySalesOrders = 373,           // "Modyfikacja zamówień sprzedaży"
    DeleteSalesOrders = 374,           // "Usuwanie zamówień sprzedaży"
    PrintSalesOrderLists = 375,        // "Drukowanie i eksport listy zamówień sprzedaży"

    // "Zamówienia zakupu"
    ViewPurchaseOrders = 381,          // "Dostęp do zamówień zakupu"
    CreatePurchaseOrders = 382,        // "Tworzenie zamówień zakupu"
    ModifyPurchaseOrders = 383,        // "Modyfikacja zamówień zakupu"
    DeletePurchaseOrders = 384,        // "Usuwanie zamówień zakupu"
    PrintPurchaseOrderLists = 385,     // "Drukowanie i eksport listy zamówień zakupu"

    // "Oferty sprzedaży"
    ViewSalesOffers = 391,             // "Dostęp do ofert sprzedaży"
    CreateSalesOffers = 392,           // "Tworzenie ofert sprzedaży"
    ModifySalesOffers = 393,           // "Modyfikacja ofert sprzedaży"
    DeleteSalesOffers = 394,           // "Usuwanie ofert sprzedaży"
    PrintSalesOfferLists = 395,        // "Drukowanie i eksport listy ofert sprzedaży"

    // "Magazyny"; 401, 402, 403, 404 and 410 can be limited per warehouse.
    ViewWarehouseDocuments = 401,       // "Dostęp do wykazu dokumentów magazynowych"
    CreateWarehouseDocuments = 402,     // "Tworzenie dokumentów magazynowych"
    ModifyWarehouseDocuments = 403,     // "Modyfikacja dokumentów magazynowych"
    DeleteWarehouseDocuments = 404,     // "Usuwanie dokumentów magazynowych"
    PrintWarehouseDocumentLists = 405,  // "Drukowanie i eksport list dokumentów magazynowych"
    AcceptStockShortages = 406,         // "Akceptacja braków magazynowych"
    ModifySerialNumbers = 408,          // "Modyfikacja numerów seryjnych"
    CreateWarehouseOrders = 409,        // "Tworzenie zamówień magazynowych"
    ViewStockLevels = 410,              // "Dostęp do wykazu stanów magazynowych"

    // "Kartoteki"
    ViewWarehouses = 503,              // "Dostęp do kartoteki magazynów"
    PrintCatalogues = 504,             // "Drukowanie i eksport kartotek"

    // "Kartoteka kontrahentów", "Ograniczenia"
    ViewCustomers = 511,               // "Dostęp do wykazu kontrahentów"
    CreateCustomers = 512,             // "Tworzenie kontrahentów"
    ModifyCustomers = 513,             // "Modyfikacja kontrahentów"
    DeleteCustomers = 514,             // "Usuwanie kontrahentów"
    PrintCustomerLists = 515,          // "Drukowanie i eksport list kontrahentów"
    // A restriction rather than a right: its holder sees only his own
    // customers; the built-in administrator never holds it.
    OnlyAssignedCustomers = 516,       // "Ograniczenie dostępu tylko do przypisanych kontrahentów"

    // "Kartoteka towarów"
    ViewGoods = 521,                   // "Dostęp do wykazu towarów"
    CreateGoods = 522,                 // "Tworzenie towarów"
    ModifyGoods = 523,                 // "Modyfikacja towarów"
    DeleteGoods = 524,                 // "Usuwanie towarów"
    PrintGoodsLists = 525,             // "Drukowanie i eksport list towarów"

    // "Raporty"
    AccountingRegisters = 601,         // "Rejestry księgowe"
    WarehouseReports = 602,            // "Raporty magazynowe"
    TurnoverSummaryReports = 603,      // "Raporty zbiorcze obrotów"
    CustomerTurnoverReport = 604,      // "Raport obrotów wg kontrahentów"
    GoodsTurnoverReport = 605,         // "Raport obrotów wg towarów"
    FinancialReports = 606,            // "Raporty finansowe"
    Commissions = 607,                 // "Prowizje"
    ViewSalesCosts = 608,              // "Wgląd w koszty sprzedaży"
    ViewSummaries = 609,               // "Dostęp do modułu zestawień"
    ModifyReports = 610,               // "Modyfikacja raportów"

    // "Administracja"
    EditAuxiliaryData = 1001,          // "Edycja danych pomocniczych"
    ManageUsers = 1002,                // "Zarządzanie użytkownikami"
    ArchiveData = 1003,                // "Archiwizacja danych"
    WorkSettings = 1004,               // "Ustawienia parametrów pracy"
    ConfigureDevices = 1005,           // "Konfiguracja urządzeń zewnętrznych"
};

// The id a right is stored under (PRAWA.ID, X_PRAWA columns).
constexpr int RightId(Right R) { return static_cast<int>(R); }
