#pragma once

// The goods turnover report ("Raport obrotów"): per goods item and per
// goods group what was sold (with the cost of the goods sold, the markup
// and the profit), bought, issued to outside parties and received from
// them in a period, in eight views chosen in the bar's "Widok:" box. A row
// opens the document lines behind it; the sales view also opens the issue
// lines with their purchase prices and the goods' stock movement.

#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportParamDialog.h"
#include "reports/turnover/TurnoverQueries.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QToolButton;

class TRaportObrotTowarowParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportObrotTowarowParamForm(QWidget* Owner);

    QComboBox* cmbMagazyn = nullptr;
    QComboBox* cmbHandlowiec = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QComboBox* cmbGrupaFirm = nullptr;
    QCheckBox* ChkKontrahent = nullptr;
    QCheckBox* ChkGrupaFirm = nullptr;

    // The period only: the salesperson is remembered by the dialog, the
    // customer and the group start at all.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period, the identifiers and fragments of WarehouseValue(),
    // SalespersonValue(), CustomerValue(), CustomerGroupValue() (the
    // customer's or the group's taken back to all with an empty fragment
    // when the other box is ticked) and SalespersonNameValue().
    QVariantMap Results() const override;
    bool ValidateParams() override;
    void LoadSettings() override;
    void SaveSettings() override;

    static QString WarehouseValue() { return QStringLiteral("MAGAZYN_ID"); }
    static QString SalespersonValue() { return QStringLiteral("HANDLOWIEC_ID"); }
    static QString CustomerValue() { return QStringLiteral("FIRMA_ID"); }
    static QString CustomerGroupValue() { return QStringLiteral("GRUPAFIRM_ID"); }
    static QString SalespersonNameValue() { return QStringLiteral("HandlowiecNazwa"); }

private:
    void boxToggled(QCheckBox* Box, bool On);
};

class TRaportObrotTowarForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportObrotTowarForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QComboBox* cmbDetail = nullptr;   // "Widok:"
    QLineEdit* edtFiltr = nullptr;    // "&Filtruj:"
    QToolButton* btnFiltrClear = nullptr;
    QLabel* lblHeading = nullptr;
    QStackedWidget* pnlViews = nullptr;
    QMenu* pmRaport = nullptr;
    QAction* actDokumentySprzedazy = nullptr;
    QAction* actWydaniaCenyZakupu = nullptr;
    QAction* actObrotMagazynowy = nullptr;

    TReportGrid* Grid(TTurnoverView View) const { return m_grids[size_t(View)]; }
    // The caption of the view's grid level, set on each run.
    QString LevelCaption(TTurnoverView View) const;
    static QString ViewCaption(TTurnoverView View);
    TTurnoverView CurrentView() const;
    void ShowView(TTurnoverView View);

    // The report's parameters, as the dialog returned them.
    int WarehouseId = 0;
    QString WarehouseFragment = QStringLiteral("wszystkie magazyny");
    int SalespersonId = 0;
    QString SalespersonName;
    QString SalespersonFragment = QStringLiteral(", wszyscy handlowcy");
    int CustomerId = 0;
    QString CustomerFragment;
    int CustomerGroupId = 0;
    QString CustomerGroupFragment;

    // Whether the user sees the cost of sales (right 608, read at the
    // first show).
    bool CostsShown() const { return m_costs; }

    // The detail window of a row of a view (double click).
    void OpenDetail(TTurnoverView View, int Row);
    // "Wydania i ceny zakupu": the issue lines of the focused goods item
    // with their purchase prices.
    void ShowIssueCosts();
    // "Obrót magazynowy" of the focused goods item.
    void ShowStockMovement();

    // "Obrót towarów <period>\r\n<warehouse><salesperson><customer><group>".
    QString Heading() const override;
    QString PrintTitle() const override;
    QString ExportTitle() const override;
    TReportGrid* ActiveGrid() const override;

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    TReportAudit AuditPattern() const override { return TReportAudit::Heading; }
    void UpdateActions() override;
    void FormShow() override;

private:
    TTurnoverFilter filter() const;
    void openAll();
    void filterChanged();
    void applyCostRight();
    TReportGrid* addView(TTurnoverView View);

    std::array<TReportGrid*, TurnoverViewCount> m_grids{};
    std::array<QLabel*, TurnoverViewCount> m_levels{};
    bool m_costs = true;
    bool m_rightRead = false;
    bool m_ran = false;
};

// Registers the report, its dialog and its detail window behind their
// launcher rows.
void RegisterTurnoverReportWindows();
