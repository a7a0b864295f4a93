#pragma once

// The customer profitability report ("Rentowność wg kontrahentów"): per
// customer the net and gross sales of a period with the cost of the goods
// sold, markup, profit and margin, and under a splitter the focused
// customer's sales by month, goods item, goods group or document, reloaded
// once the focus rests on a customer. Its rows open the lines of the
// customer's documents, a document row its document and an invoice row the
// issue lines with their purchase prices.

#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportParamDialog.h"
#include "reports/turnover/ProfitabilityQueries.h"

#include <array>

class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTimer;

class TRaportObrotKontrahentParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportObrotKontrahentParamForm(QWidget* Owner);

    QComboBox* cmbGrupa = nullptr;       // "Grupa kontrahentów:"
    QComboBox* cmbHandlowiec = nullptr;  // "Handlowiec:"

    // The period only: the group and the salesperson come from what the
    // dialog remembers.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period, the group (its fragment ", grupa kontrahentów: <name> ",
    // empty for all) and the salesperson ("handlowiec: <name>" or "wszyscy
    // handlowcy"); without right 107 always the user himself.
    QVariantMap Results() const override;
    bool ValidateParams() override;
    // The group as remembered; the salesperson as remembered only with right
    // 107, otherwise the user himself in a disabled combo. Both are
    // remembered on OK.
    void LoadSettings() override;

    static QString GroupValue() { return QStringLiteral("GRUPA_ID"); }
    static QString SalespersonValue() { return QStringLiteral("HANDLOWIEC_ID"); }
};

class TRaportObrotKontrahentForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportObrotKontrahentForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QComboBox* cmbDetail = nullptr;  // "Szczegóły:"
    QLabel* lblHeading = nullptr;
    QSplitter* pnlSplitter = nullptr;
    QStackedWidget* pnlDetails = nullptr;
    TReportGrid* gridRaport = nullptr;  // the customers
    QMenu* pmRaport = nullptr;
    QMenu* pmDetail = nullptr;
    QAction* actSzczegoly = nullptr;         // customers: "Wyświetl dane szczegółowe"
    QAction* actDetailSzczegoly = nullptr;   // details: "Wyświetl dane szczegółowe"
    QAction* btnKosztDetails = nullptr;      // "Szczegóły kosztów"
    QAction* actDrukujSzczegoly = nullptr;   // "Drukuj szczegóły"
    QAction* actExportSzczegoly = nullptr;   // "Export do XLS"
    QAction* actResetujSzczegoly = nullptr;  // "Resetuj ustawienia listy"
    QTimer* tmrDetail = nullptr;             // the details' reload, once the focus rests

    TReportGrid* Detail(TCustomerDetailView View) const { return m_details[size_t(View)]; }
    static QString DetailCaption(TCustomerDetailView View);
    TCustomerDetailView CurrentDetail() const;
    void ShowDetail(TCustomerDetailView View);
    // How many times the details were reloaded.
    int DetailReloads() const { return m_reloads; }

    // The report's parameters, as the dialog returned them.
    int CustomerGroupId = 0;
    QString CustomerGroupFragment;
    int SalespersonId = 0;
    QString SalespersonFragment = QStringLiteral("wszyscy handlowcy");

    // Whether the user sees the cost of sales (right 608, read at the
    // first show).
    bool CostsShown() const { return m_costs; }

    // The lines of the focused customer's documents over the report period.
    void OpenCustomerDetail();
    // A detail row: a month over its whole month, a goods item or a group
    // over the report period, a document in its window.
    void OpenDetailRow(TCustomerDetailView View, int Row);
    // "Szczegóły kosztów" of the focused invoice row.
    void ShowCostDetails();
    // The details' pop-up menu as it is enabled on pop-up.
    void UpdateDetailActions();

    // "Obroty kontrahentów <period>\r\n<salesperson><group>".
    QString Heading() const override;
    QString PrintTitle() const override;
    QString ExportTitle() const override;
    // The shown detail grid's printout and spreadsheet titles.
    QString DetailPrintTitle() const;
    QString DetailExportTitle() const;
    TReportGrid* ActiveGrid() const override { return gridRaport; }

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override { return TReportAudit::Heading; }
    void UpdateActions() override;
    void FormShow() override;

private:
    TReportGrid* addDetail(TCustomerDetailView View, QWidget* Parent);
    TCustomerProfitFilter filter() const;
    void reloadDetails();
    void closeDetails();
    void applyCostRight();
    void detailAction(int Which);

    std::array<TReportGrid*, CustomerDetailViewCount> m_details{};
    TCustomerProfitFilter m_ran;  // the customers' own parameters
    bool m_costs = true;
    bool m_rightRead = false;
    int m_reloads = 0;
};

// Registers the customer and the sales profitability reports and their
// dialogs behind their launcher rows.
void RegisterProfitabilityReportWindows();
