#pragma once

// The statements of the profitability reports: the sales turnover of each
// customer with the cost of the goods sold, and of one customer by month,
// goods item, goods group and document; the sales invoices and corrections
// of a period with their header totals in PLN and their cost, one by one or
// summed per month and activity profile. Everything here is program text
// with ":NAME" parameters; no user text ever becomes part of a statement.
//
// The period is half-open, :OD (midnight of the first day) to :DO
// (midnight after the last day); the cost functions get
// TTurnoverQueries::CostFunctionEnd(). The costs of all rows of a grid come
// from one pass of KEL_KOSZT_SPRZEDAZY_WG and KEL_KOSZT_DOKUMENTOW_ZERO,
// whose rows are what the one-row functions (KEL_KOSZT_FIRMA,
// KEL_KOSZT_FIRMA_TOWAR, KEL_KOSZT_FAKTURY, KEL_KOSZT_KFS,
// KEL_KOSZT_TOWARU_FS, KEL_KOSZT_TOWARU_KFS, KEL_KOSZT_FAKTURY_ZERO,
// KEL_KOSZT_KFS_ZERO) give. Without Costs (right 608) nothing of the cost is
// computed: cost, markup, profit, margin and the zero-cost count are Null.
//
// Every grid's rows carry WARTOSCNETTO, WARTOSCBRUTTO, KOSZT, ZYSK (the
// markup in per cent, Null when the cost is 0), ZYSK2 (the profit, net less
// cost) and MARZA (the margin in per cent, Null when the net is 0).

#include <QDate>
#include <QString>
#include <QVariantMap>

// What the customer profitability report counts.
struct TCustomerProfitFilter {
    QDate From;               // the first day of the period
    QDate To;                 // the last day (included)
    int CustomerGroupId = 0;  // 0: every customer
    int SalespersonId = 0;    // 0: every salesperson
    // Rows count for a salesperson by the customers and goods assigned to
    // him (the negation of MIRT.WGWYSTAWIAJACYCH), else by the issuer.
    bool ByAssignments = false;
    bool Costs = true;        // right 608
};

// The detail views of one customer, by their index in "Szczegóły:".
enum class TCustomerDetailView { Months = 0, Goods = 1, Groups = 2, Documents = 3 };
constexpr int CustomerDetailViewCount = 4;

// The lines of the customer detail window: per document and goods item of
// a customer, of one goods item or of the goods of one group when asked.
struct TCustomerLinesFilter {
    QDate From;
    QDate To;
    int CustomerId = 0;       // 0: every customer
    int SalespersonId = 0;
    bool ByAssignments = false;
    bool ByGoods = false;     // only GoodsId (0: all)
    int GoodsId = 0;
    bool ByGroup = false;     // only the goods whose main group is GroupId (0: all)
    int GroupId = 0;
    bool Costs = true;
};

// What the sales profitability report counts.
struct TSalesProfitFilter {
    QDate From;
    QDate To;
    int CustomerGroupId = 0;  // 0: every customer
    int ProfileId = 0;        // 0: every activity profile
    bool Costs = true;
};

// The documents of the sales profitability report's period detail.
struct TSalesPeriodFilter {
    QDate From;
    QDate To;
    int WarehouseId = 0;      // the invoice's issue or the correction's issue or receipt; 0: all
    int SalespersonId = 0;    // 0: every salesperson
    // By the customers assigned to the salesperson (the negation of
    // MIRT.WGWYSTAWIAJACYCH), else by the document's issuer.
    bool ByAssignments = false;
    bool Costs = true;
};

class TProfitabilityQueries {
public:
    // Customers with sales in the period: ID, NAZWAZWYCZAJOWA (the short
    // name), SYMBOL and the amounts, by short name.
    static QString CustomersSql();
    static QVariantMap CustomersParams(const TCustomerProfitFilter& Filter);

    // One customer's detail view (:FIRMA_ID):
    // - months: ROK (text), ROK_NR, MIESIAC_NR, MIESIAC (the month's name),
    //   by year and month;
    // - goods: ID, GRUPA, X_GRUPA (-1 for goods without a group), NAZWA,
    //   SYMBOL, ILOSC, by group, name and symbol;
    // - groups: ID (the main group, -1 for goods without one), GRUPA,
    //   ILOSC, by group name;
    // - documents: TYP (3 invoice, 5 correction), ID, NR, DATA (the day),
    //   by date.
    static QString CustomerDetailSql(TCustomerDetailView View);
    static QVariantMap CustomerDetailParams(const TCustomerProfitFilter& Filter, int CustomerId);

    // The lines of the customer detail window: TYP, ID, NR, DATA,
    // NAZWAZWYCZAJOWA, X_TOWAR, TOWAR (its name), ILOSC and the amounts, the cost of each
    // document's goods item from all its issues, by date.
    static QString CustomerLinesSql();
    static QVariantMap CustomerLinesParams(const TCustomerLinesFilter& Filter);

    // The invoices (neither pro forma nor advance) and corrections (of no
    // such invoice) of the period, of the customer group and the activity
    // profile: TYP, ID, PROFIL (the profile's symbol, "" for none), NR,
    // DATA (the day), NAZWAZWYCZAJOWA, NIP, the header totals in PLN as
    // WARTOSCNETTO and WARTOSCBRUTTO, KOSZT (0 when the document has no
    // cost), KOSZTZERO (the count of what leaves the cost incomplete), by
    // date and index.
    static QString SalesDocumentsSql();
    // The same documents per month and profile symbol: ROK (text), ROK_NR,
    // MIESIAC_NR, MIESIAC, PROFIL and the summed amounts, by year, month
    // and symbol.
    static QString SalesMonthsSql();
    static QVariantMap SalesParams(const TSalesProfitFilter& Filter);

    // The documents of the period detail: those of SalesDocumentsSql of
    // every group and profile, of the warehouse and the salesperson.
    static QString PeriodDocumentsSql();
    static QVariantMap PeriodDocumentsParams(const TSalesPeriodFilter& Filter);

    // The rows (ID, NAZWA) of the reports' combos: customer groups by name,
    // activity profiles by name, users (ID > 0) as "first name surname" by
    // first name and surname.
    static QString CustomerGroupsSql();
    static QString ProfilesSql();
    static QString UsersSql();
};
