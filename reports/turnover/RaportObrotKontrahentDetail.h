#pragma once

// The lines behind a row of the customer profitability report ("Szczegóły
// obrotów z okresu"): per document and goods item of a customer in a period,
// of one goods item or of the goods of one group when the row was one, with
// the cost of each document's goods item and the footer sums. A row opens
// its document.

#include "reports/turnover/ProfitabilityDetail.h"

class QLabel;

class TRaportObrotKontrahentDetailForm : public TProfitabilityDetailForm {
    Q_OBJECT
public:
    TRaportObrotKontrahentDetailForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    // What the report sets before the show, beside the period.
    int CustomerId = 0;
    bool ByGoods = false;
    int GoodsId = 0;
    bool ByGroup = false;
    int GroupId = 0;  // a main goods group, -1 for the goods without one
    int SalespersonId = 0;

    QLabel* lblLevel = nullptr;  // "Obrót w roku"

protected:
    QVariantMap Params() const override;
};
