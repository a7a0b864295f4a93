#pragma once

// The statements of the turnover reports: the eight views of the goods
// turnover report, the document lines behind one of its rows and the goods
// issue lines behind a sale with the purchase prices of the cost layers
// they consumed. Everything here is program text with ":NAME" parameters;
// no user text ever becomes part of a statement.
//
// Turnover and cost cover the same documents: the period is half-open,
// :OD (midnight of the first day) to :DO (midnight after the last day),
// and the cost functions of the database, which read an end stamped
// 23:59:59 as its whole day, are given CostFunctionEnd(), the last day at
// 23:59:59.

#include <QDate>
#include <QString>
#include <QVariantMap>

// The views of the report's "Widok:" box, by their index.
enum class TTurnoverView {
    SalesByGoods = 0,
    SalesByGroup = 1,
    PurchasesByGoods = 2,
    PurchasesByGroup = 3,
    IssuesByGoods = 4,
    IssuesByGroup = 5,
    ReceiptsByGoods = 6,
    ReceiptsByGroup = 7,
};
constexpr int TurnoverViewCount = 8;

// The kinds of document lines behind a row: sales, purchases, receipts,
// issues (the document kinds of their main document).
enum class TTurnoverKind { Sales = 3, Purchases = 4, Receipts = 10, Issues = 11 };

// What the report's rows are counted for.
struct TTurnoverFilter {
    QDate From;                 // the first day of the period
    QDate To;                   // the last day of the period (included)
    int WarehouseId = 0;        // receipts and issues only; 0: all
    int SalespersonId = 0;      // 0: every salesperson
    // Rows count for a salesperson by the customers and goods assigned to
    // him (the negation of MIRT.WGWYSTAWIAJACYCH), else by the issuer.
    bool ByAssignments = false;
    int CustomerId = 0;         // 0: all
    int CustomerGroupId = 0;    // 0: all
    QString Filter;             // as typed: "*" any run of characters, "?" one
    // The cost of sales is computed (right 608); without it the cost
    // columns stay empty.
    bool Costs = true;
};

class TTurnoverQueries {
public:
    // One view: goods rows ID, NAZWA, SYMBOL, X_GRUPA, GRUPA, ILOSC,
    // WARTOSCNETTO (by name, then symbol) or group rows ID (-1 for goods
    // without a group), GRUPA, ILOSC, WARTOSCNETTO (by group name). The
    // sales views add KOSZT, ZYSK (the markup in per cent, Null when the
    // cost is 0), ZYSK2 (the profit) and, by goods, KOSZTZERO (the count of
    // issue cost rows and return lines worth nothing).
    static QString ViewSql(TTurnoverView View);
    // The parameters of every view.
    static QVariantMap ViewParams(const TTurnoverFilter& Filter);
    static bool ByGroup(TTurnoverView View);
    static TTurnoverKind KindOf(TTurnoverView View);

    // The document lines behind one row (GroupMode: :TOWAR_ID is a goods
    // group, and the lines of every goods item whose main group it is are
    // listed): NR, DATA, NABYWCA_OPIS, LP, TRESC, SYMBOL, ILOSC, CENANETTO,
    // WARTOSCNETTO, TYP (the line's document kind) and ID (its document).
    static QString DetailSql(TTurnoverKind Kind, bool GroupMode);
    // Id: the goods item or the group.
    static QVariantMap DetailParams(const TTurnoverFilter& Filter, int Id);

    // The issue lines of the goods :TOWAR_ID on issues of the period (every
    // issue type), and the lines of the issues linked to the sales invoice
    // :FS_ID: ID (the issue), WZ, NAZWAZWYCZAJOWA, TOWAR, SYMBOL, ILOSC, JM
    // and ZAKUP ("quantity x price" per purchase price, lines joined by CR
    // LF), by line number.
    static QString GoodsIssueCostsSql();
    static QVariantMap GoodsIssueCostsParams(int GoodsId, const QDate& From, const QDate& To);
    static QString InvoiceIssueCostsSql();
    static QVariantMap InvoiceIssueCostsParams(int InvoiceId);

    // The end of the period as the cost functions take it (KEL_KOSZT_*):
    // the last day at 23:59:59, computed from the half-open end parameter.
    static QString CostFunctionEnd(const QString& UntilParam = QStringLiteral("DO"));

    // Pieces the family's statements share (program text around the
    // column or alias named).
    // "<Column> >= :OD AND <Column> < :DO", the half-open period.
    static QString PeriodOf(const QString& Column);
    // A document's exchange rate, 1 when left empty.
    static QString Rate(const QString& Document);
    static QString NotProformaNorAdvance(const QString& Invoice);
    // ZYSK, the markup in per cent of the cost (Null when the cost is 0 or
    // Null), and ZYSK2, the profit, of a net value and a cost.
    static QString MarkupAndProfit(const QString& Net, const QString& Cost);
    // The printed number of an invoice (or of a receipt).
    static QString InvoiceNumber(const QString& Invoice);
    // The customer's short name, its name when it has none.
    static QString CustomerShortName(const QString& Customer);

    // The rows (ID, NAZWA) of the family's lookup combos: warehouses by
    // name, users as "surname first name" by that text, customer groups by
    // identifier.
    static QString WarehousesSql();
    static QString SalespeopleSql();
    static QString CustomerGroupsByIdSql();
};
