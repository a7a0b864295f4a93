/*
 * Runs the registration functions of the window families one after another, with no branch and no
 * result to check. What they register is looked up later, when a launcher, a window type or a
 * print action is asked for. The one fixed point in the order is the installation of the document
 * opener, which divides the calls into those before it and those after it. A family whose call is
 * left out still compiles; its windows are then simply not found, and kel_window_status lists them
 * as "not available".
 */
#include "app/WindowRegistration.h"

#include "app/PrintHooks.h"
#include "documents/base/MirtDocuments.h"
#include "documents/cashbank/CashBankWindows.h"
#include "documents/corrections/DokumentKFS.h"
#include "documents/demands/DemandWindows.h"
#include "documents/generators/IssueInvoiceRoutines.h"
#include "documents/leases/DokumentDZ.h"
#include "documents/lines/EditNumerySeryjne.h"
#include "documents/pickers/PickerWindows.h"
#include "documents/orders/DokumentZMW.h"
#include "documents/production/DokumentZP.h"
#include "documents/purchases/DokumentFZ.h"
#include "documents/purchases/DokumentKFZ.h"
#include "documents/receivables/ReceivablesWindows.h"
#include "documents/sales/SalesDocumentWindows.h"
#include "documents/settlements/SettlementWindows.h"
#include "documents/stock/StockWindows.h"
#include "documents/warehouse/WarehouseDocumentWindows.h"
#include "exchange/edi/EdiWindows.h"
#include "exchange/issuefile/IssueFileWindows.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "fiscal/settings/FiscalSettingsWindows.h"
#include "lists/audit/AuditWindows.h"
#include "lists/cashbank/CashBankListWindows.h"
#include "lists/demands/DemandListWindows.h"
#include "lists/documents/SelectDocument.h"
#include "lists/links/LinkWindows.h"
#include "lists/orders/OrderListWindows.h"
#include "lists/purchases/PurchaseListWindows.h"
#include "lists/receivables/ReceivablesListWindows.h"
#include "lists/search/SearchWindows.h"
#include "lists/stockhistory/StockHistoryWindows.h"
#include "lists/sales/SalesListWindows.h"
#include "lists/warehouse/WarehouseListWindows.h"
#include "lists/workdocs/WorkDocumentWindows.h"
#include "maintenance/backup/BackupWindows.h"
#include "masterdata/bankaccounts/BankAccountWindows.h"
#include "masterdata/common/CommonMasterWindows.h"
#include "masterdata/currencies/CurrencyWindows.h"
#include "masterdata/customers/CustomerWindows.h"
#include "masterdata/dictionaries/DictionaryWindows.h"
#include "masterdata/goods/GoodsWindows.h"
#include "masterdata/goodslist/GoodsListWindows.h"
#include "masterdata/goodstools/GoodsToolWindows.h"
#include "masterdata/histories/HistoryWindows.h"
#include "masterdata/invoicetexts/InvoiceTextWindows.h"
#include "masterdata/languages/LanguageWindows.h"
#include "masterdata/mailsettings/MailSettingsWindows.h"
#include "masterdata/pricelists/PriceListWindows.h"
#include "masterdata/profiles/ProfileWindows.h"
#include "masterdata/settings/SettingsWindows.h"
#include "masterdata/users/UserWindows.h"
#include "masterdata/vat/VatWindows.h"
#include "masterdata/warehouses/WarehouseWindows.h"
#include "reports/cash/RaportKasowy.h"
#include "reports/commissions/CommissionWindows.h"
#include "reports/customers/KlientHistoria.h"
#include "reports/goods_sold/RaportSprzedazTowarow.h"
#include "reports/leases/RaportDzierzawy.h"
#include "reports/internal_issues/RaportWT.h"
#include "reports/output/MirtReports.h"
#include "reports/rawtext/RawDocumentPrintouts.h"
#include "reports/receivables/RaportNaleznosci.h"
#include "reports/slow_moving/RaportTowaryZaleganie.h"
#include "reports/sql/SqlReportWindows.h"
#include "reports/stock/StockDayReports.h"
#include "reports/origins/OriginReports.h"
#include "reports/declarations/DeclarationReports.h"
#include "reports/turnover/RaportObrotTowar.h"
#include "reports/warehouse_value/WarehouseValueReports.h"
#include "reports/vatregister/RaportRejestrVAT.h"
#include "reports/yearly/YearlyReportWindows.h"
#include "ui/MirtLaunchers.h"

// Both programs call this once their QApplication exists, because some families keep QObjects. In
// Kel it runs before LoadWorkstationGlobals, before the TDM is created and before login, so a
// registration must not read the workstation globals, the current user or a connection; such
// values have to be fetched when the window is opened.
void RegisterProgramWindows()
{
    // From here to the stock history call the opener has not yet been installed by this function,
    // so a new family belongs in this group only if its registration does not need the opener.
    RegisterBuiltInLaunchers();
    RegisterFiscalSettingsWindows();
    RegisterAuditWindows();
    RegisterSqlReportWindows();
    RegisterDocumentOutput();
    RegisterRawTextPrintouts();
    RegisterCurrencyWindows();
    RegisterGoodsWindows();
    RegisterGoodsToolWindows();
    RegisterGoodsListWindows();
    RegisterUserWindows();
    RegisterBackupWindows();
    RegisterWorkDocumentWindows();
    RegisterSalesListWindows();
    RegisterOrderListWindows();
    RegisterPurchaseListWindows();
    RegisterDocumentPickerWindows();
    RegisterReceivablesListWindows();
    RegisterWarehouseListWindows();
    RegisterCashBankListWindows();
    RegisterSearchWindows();
    RegisterLinkWindows();
    RegisterStockHistoryWindows();
    // Document windows open through the document opener from here on.
    InstallDocumentOpener();
    // DocumentOpener() returns a pointer that can be null, and kel_window_status then counts every
    // document window type as not available. Keep a family that hands window types to the opener
    // below the installation.
    RegisterStockWindows();
    RegisterPickerWindows();
    RegisterWarehouseDocumentWindows();
    RegisterIssueInvoiceLaunchers();
    RegisterEdiWindows();
    RegisterIssueFileWindows();
    RegisterSettlementWindows();
    RegisterSalesDocumentWindows();
    RegisterPurchaseWindows();
    RegisterPurchaseCorrectionWindows();
    RegisterCorrectionWindows();
    RegisterOrderWindows();
    RegisterProductionWindows();
    RegisterLeaseWindows();
    RegisterLineWindows();
    RegisterCashBankWindows();
    RegisterReceivablesWindows();
    RegisterCommonMasterWindows();
    RegisterDictionaryWindows();
    RegisterVatWindows();
    RegisterWarehouseWindows();
    RegisterBankAccountWindows();
    RegisterInvoiceTextWindows();
    RegisterLanguageWindows();
    RegisterMailSettingsWindows();
    RegisterProfileWindows();
    RegisterSettingsWindows();
    RegisterCustomerWindows();
    // Registers no window: it sets PrintSaldo and PrintWizytowki on the shared CustomerPrints()
    // object. Each hook finds its output engine only when called, from the window active at that
    // moment, so none has to exist yet. If the print dialog ended as Cancelled, the hook returns
    // without printing.
    WireCustomerPrintHooks();
    RegisterPriceListWindows();
    RegisterWarehouseValueReportWindows();
    RegisterGoodsSoldReportWindows();
    RegisterCustomerHistoryWindows();
    RegisterHistoryWindows();
    RegisterCashReportWindows();
    RegisterLeaseReportWindows();
    RegisterReceivablesReportWindows();
    RegisterVatRegisterWindows();
    RegisterCommissionWindows();
    RegisterTurnoverReportWindows();
    RegisterYearlyReportWindows();
    RegisterInternalIssuesReportWindows();
    RegisterSlowMovingReportWindows();
    RegisterStockDayReportWindows();
    RegisterOriginReportWindows();
    RegisterDeclarationReportWindows();
    // Document windows and list windows of one subject are separate families with a call each, as
    // here for demands; for sales the two calls stand on either side of the opener's installation.
    // Removing a subject or adding one means looking for both.
    RegisterDemandWindows();
    RegisterDemandListWindows();
    // After this call kel_window_status reads the catalogue at once, while Kel goes on to the
    // globals and login.
    RegisterJpkWindows();
}
