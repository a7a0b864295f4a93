#pragma once

// The sales profitability report ("Rentowność sprzedaży"): the sales
// invoices and corrections of a period with their header totals in PLN,
// the cost of the goods sold, markup, profit and margin, document by
// document or summed per month and activity profile, of one customer group
// and one profile when asked. A month row opens the documents of its whole
// month of every group and profile by warehouse and salesperson; a
// document row opens its document. Its printout "Wydruk kosztów z podziałem
// na grupy towarów" previews the cost of sales per goods group.

#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportParamDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

class TRaportGrupowanieMiesieczneParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportGrupowanieMiesieczneParamForm(QWidget* Owner);

    QCheckBox* chkMiesiecznie = nullptr;  // "  Grupuj miesięcznie"
    QComboBox* cmbGrupaFirm = nullptr;    // "Grupa firm:"
    QComboBox* cmbProfil = nullptr;       // "Profil działalności:"

    // The period and the report's current group and profile.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The base results and MonthlyValue().
    QVariantMap Results() const override;
    // Only the monthly grouping is remembered, not the group nor the profile.
    void LoadSettings() override;
    void SaveSettings() override;

    static QString GroupValue() { return QStringLiteral("GRUPAFIRM_ID"); }
    static QString ProfileValue() { return QStringLiteral("PROFIL_ID"); }
    static QString MonthlyValue() { return QStringLiteral("MIESIECZNIE"); }
};

class TRaportObrotOkresowoForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportObrotOkresowoForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QLabel* lblLevel = nullptr;
    QStackedWidget* pnlGrids = nullptr;
    TReportGrid* gridRaport = nullptr;   // the months (QMiesiac)
    TReportGrid* gridFaktury = nullptr;  // the documents (QFaktury)
    QMenu* pmRaport = nullptr;
    QToolButton* btnWydruki = nullptr;   // "Wydruki"
    QMenu* pmWydruki = nullptr;
    QAction* actWydrukKosztow = nullptr; // "Wydruk kosztów z podziałem na grupy towarów"

    // The report's parameters, as the dialog returned them.
    bool Monthly = false;
    int CustomerGroupId = 0;
    QString CustomerGroupFragment = QStringLiteral(", wszystkie grupy");
    int ProfileId = 0;
    QString ProfileFragment = QStringLiteral(", wszystkie profile działalności");

    // Whether the user sees the cost of sales (right 608, read at the
    // first show).
    bool CostsShown() const { return m_costs; }

    // The caption above the shown grid.
    QString LevelCaption() const;
    // A month row: the documents of its whole month in the period detail,
    // modal.
    void OpenMonth(int Row);
    // A document row: its document, not modal.
    void OpenDocument(int Row);
    // The cost of sales per goods group of the report's period, previewed.
    void PrintCosts();

    QString PrintTitle() const override { return QString(); }
    TReportGrid* ActiveGrid() const override;

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    void UpdateActions() override;
    void FormShow() override;

private:
    void applyCostRight();

    bool m_costs = true;
    bool m_rightRead = false;
    bool m_ran = false;
    QAction* m_wydruki = nullptr;  // the bar's place of "Wydruki"
};

// Registers the report, its dialog and nothing else: the period detail is
// reached only from the report.
void RegisterSalesProfitabilityWindows();
