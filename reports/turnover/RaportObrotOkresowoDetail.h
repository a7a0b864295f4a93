#pragma once

// The documents of a period behind a month row of the sales profitability
// report ("Szczegóły obrotu:"): the sales invoices and corrections of every
// customer group and profile, of one warehouse and one salesperson when
// chosen, with their cost, markup, profit and margin and the footer sums.
// A row opens its document; an invoice row its issue lines with their
// purchase prices.

#include "reports/turnover/ProfitabilityDetail.h"

class QComboBox;

class TRaportObrotOkresowoDetailForm : public TProfitabilityDetailForm {
    Q_OBJECT
public:
    TRaportObrotOkresowoDetailForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    QComboBox* cmbMagazyn = nullptr;      // "Faktury z magazynu:"
    QComboBox* cmbPracownik = nullptr;    // "Handlowiec:"
    QAction* actKosztyWydania = nullptr;  // "Koszty wydania towarów dla dokumentu"

    // The issue lines of the focused invoice, modal.
    void ShowCostDetails();

protected:
    QVariantMap Params() const override;
    // The caption with the period, the combos filled and set, the cost
    // list removed without the right to see costs.
    void Prepare() override;
    void UpdateActions() override;
};
