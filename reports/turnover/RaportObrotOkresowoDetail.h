#pragma once

// The documents of a period behind a month row of the sales profitability
// report ("Szczegóły obrotu:"): the sales invoices and corrections of every
// customer group and profile, of one warehouse and one salesperson when
// chosen, with their cost, markup, profit and margin and the footer sums.
// A row opens its document; an invoice row its issue lines with their
// purchase prices.

#include "ui/BaseForm.h"

#include <QDateTime>

class QAction;
class QComboBox;
class QToolBar;
class TReportGrid;

class TRaportObrotOkresowoDetailForm : public TBaseForm {
    Q_OBJECT
public:
    TRaportObrotOkresowoDetailForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    // What the report sets before the show.
    QDateTime DateFrom;
    QDateTime DateTo;  // the last day (included)

    QToolBar* barNarzedzia = nullptr;  // "Pasek narzędzi"
    QComboBox* cmbMagazyn = nullptr;   // "Faktury z magazynu:"
    QComboBox* cmbPracownik = nullptr; // "Handlowiec:"
    QAction* actExport = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actKosztyWydania = nullptr;  // "Koszty wydania towarów dla dokumentu"
    TReportGrid* gridDoc = nullptr;

    // Lists the documents of the chosen warehouse and salesperson (done on
    // show and on each change of a combo); a failing query is shown and
    // leaves the grid empty.
    void Open();
    // Opens the document of a row, not modally.
    void OpenRow(int Row);
    // The issue lines of the focused invoice, modal.
    void ShowCostDetails();
    bool CostsShown() const { return m_costs; }

protected:
    void FormShow() override;

private:
    void applyCostRight();
    void updateActions();
    bool m_costs = true;
    bool m_shown = false;
};
