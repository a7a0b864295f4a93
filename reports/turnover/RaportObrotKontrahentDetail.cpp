/*
 * Sets up the profitability detail window for one customer's lines. The constructor hands the base
 * its query, title and columns, and adds a heading label. Params() turns the period and the fields
 * set by the opener into the query's parameters, so those fields must be filled before the rows
 * are loaded.
 */
#include "reports/turnover/RaportObrotKontrahentDetail.h"

#include "core/MirtGlobals.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "reports/turnover/ProfitabilityQueries.h"

#include <QLabel>
#include <QVBoxLayout>

TRaportObrotKontrahentDetailForm::TRaportObrotKontrahentDetailForm(QWidget* Owner, kel::db::Connection* Connection)
    : TProfitabilityDetailForm(Owner, Connection, QStringLiteral("RaportObrotKontrahentDetailForm"),
                               QStringLiteral("Szczegóły obrotów z okresu"), TProfitabilityQueries::CustomerLinesSql(),
                               {{QStringLiteral("NR"), QStringLiteral("Dokument")},
                                {QStringLiteral("DATA"), QStringLiteral("Data")},
                                {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
                                {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                                {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true},
                                {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), 2, true},
                                {QStringLiteral("KOSZT"), QStringLiteral("Koszt netto"), 2, true},
                                MarkupColumn(),
                                MarginColumn(),
                                {QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true},
                                {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3}})
{
    lblLevel = ReportLevelLabel(ClientArea(), QStringLiteral("lblLevel"));
    lblLevel->setText(QStringLiteral("Obrót w roku"));
    // Index 1 puts the label second in the layout, after whatever the base placed first.
    Layout()->insertWidget(1, lblLevel);
    UpdateActions();
}

QVariantMap TRaportObrotKontrahentDetailForm::Params() const
{
    TCustomerLinesFilter f;
    f.From = DateFrom.date();
    f.To = DateTo.date();
    f.CustomerId = CustomerId;
    f.SalespersonId = SalespersonId;
    f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
    // The flags travel beside the ids because an id alone cannot tell whether to narrow the lines:
    // a GroupId of -1 is a real choice, the goods without a main group, and counts only with
    // ByGroup set.
    f.ByGoods = ByGoods;
    f.GoodsId = GoodsId;
    f.ByGroup = ByGroup;
    f.GroupId = GroupId;
    f.Costs = CostsShown();
    return TProfitabilityQueries::CustomerLinesParams(f);
}
