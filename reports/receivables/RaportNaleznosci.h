#pragma once

// "Należności kontrahentów na dzień" and "Zobowiązania wobec kontrahentów
// na dzień": what was open on a chosen day (recomputed from the settlements
// dated up to it), or what falls due by it, item by item under each
// customer or summed per customer and currency, with the other side's
// items that offset them negated and the totals per currency under the
// grid. From a row the user opens its document or its remarks and
// (receivables) prints the customer's balance confirmation.

#include "lists/receivables/OpenItemPrints.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/receivables/ReceivablesReportQueries.h"

#include <QDate>

class QLabel;
class TCustomerBands;
class TDocumentGrid;

struct TReportParams;

// A report of one day, the window's period: the server's day at creation,
// then the one chosen in the dialog.
class TDayReportForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TDayReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection);

    QDate Day;

protected:
    // The dialog's parameters holding the day.
    TReportParams DayParams() const;
    // After an OK: the day handed back becomes the report's.
    void TakeDay(const TReportParams& Params);
};

class TOnDayReportForm : public TDayReportForm {
    Q_OBJECT
public:
    using TSide = kel::receivablesreport::TSide;

    TOnDayReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection, TSide Side);
    ~TOnDayReportForm() override;

    TSide Side() const { return m_side; }

    TReportGrid* gridRaport = nullptr;
    TDocumentGrid* Grid = nullptr;
    QLabel* LabelSuma = nullptr;  // "razem: " and one sum per currency
    QAction* actEdytuj = nullptr;  // "Otwórz dokument"
    QAction* actUwagi = nullptr;   // the row's remarks
    // Receivables only (null in the payables report).
    QAction* actPotwierdzenieSalda = nullptr;
    QWidget* PrintPanel = nullptr;
    QDateEdit* edtSaldoData = nullptr;

    // The report's parameters (kept between runs).
    int Kind = 0;
    int MinDelay = 0;
    int MaxDelay = 0;
    bool ListItems = true;     // false: one sum per customer and currency
    bool SupplierDate = false; // payables: an FZ dated by its supplier's date
    kel::receivablesreport::TOnDayParams Params() const;

    // The actions, public so that callers and tests can run them.
    void OpenRow();
    void ShowRemarks();
    void PrintBalance();
    void PrintList();
    // The printout's caption and title.
    QString PrintCaption() const;
    QString PrintTitle() const override;
    QString ExportTitle() const override;
    // Whether the "Należność" cell of Row is drawn red.
    bool AmountRed(int Row) const;
    // The row of (id, nalzobtyp); -1 when none.
    int FindRow(int Id, int NalZobTyp) const;

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override;
    void UpdateActions() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void opened();
    void reloadKeepingRow();
    QStringList footerTexts() const;

    TSide m_side;
    TCustomerBands* m_bands = nullptr;
    TSaldoPanel m_saldo;
};

class TRaportNaleznosciForm : public TOnDayReportForm {
    Q_OBJECT
public:
    TRaportNaleznosciForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
};

class TRaportZobowiazaniaForm : public TOnDayReportForm {
    Q_OBJECT
public:
    TRaportZobowiazaniaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);
};

// "Wiekowanie należności kontrahentów w PLN na dzień": each customer's
// unpaid sales invoices on a day in PLN, in six delay bands and their sum.
class TRaportNaleznosciWForm : public TDayReportForm {
    Q_OBJECT
public:
    TRaportNaleznosciWForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    TReportGrid* gridRaport = nullptr;

    // "Eksportuj listę": the list without "Suma sald", which stays hidden.
    void ExportList();
    QString PrintTitle() const override;

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override { return TReportAudit::Day; }
};

// Registers the three reports and their dialogs behind their launcher rows.
void RegisterReceivablesReportWindows();
