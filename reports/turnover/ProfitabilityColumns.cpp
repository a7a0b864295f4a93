/*
 * Supplies the columns, row colouring and labels that the profitability grids have in common. The
 * cost-dependent fields are named in two places, the column builders and the list in
 * RemoveCostColumns, and these must stay in step, or a new cost column would remain visible to
 * users without the right to it.
 */
#include "reports/turnover/ProfitabilityColumns.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

// ZYSK is the markup in percent, while the profit amount is ZYSK2. Neither percentage column is
// summed, as adding 10 % and 20 % would say nothing about the whole.
TReportColumn MarkupColumn()
{
    return {.Field = QStringLiteral("ZYSK"), .Caption = QStringLiteral("Narzut"), .Decimals = 2,
            .Suffix = QStringLiteral(" %")};
}

TReportColumn MarginColumn(const QString& Caption)
{
    return {.Field = QStringLiteral("MARZA"), .Caption = Caption, .Decimals = 2, .Suffix = QStringLiteral(" %")};
}

QVector<TReportColumn> DocumentProfitColumns(const QString& MarginCaption)
{
    return {{QStringLiteral("NR"), QStringLiteral("Dokument")},
            {QStringLiteral("DATA"), QStringLiteral("Data")},
            {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
            {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true},
            {QStringLiteral("KOSZT"), QStringLiteral("Koszt netto"), 2, true},
            MarkupColumn(),
            {QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true},
            MarginColumn(MarginCaption)};
}

// Removes columns only; the statement still delivers the fields. Names are compared without regard
// to case, and the other columns keep their order.
void RemoveCostColumns(TReportGrid& Grid)
{
    static const QStringList costFields = {QStringLiteral("KOSZT"), QStringLiteral("ZYSK"), QStringLiteral("ZYSK2"),
                                           QStringLiteral("MARZA"), QStringLiteral("KOSZTZERO")};
    QVector<TReportColumn> kept;
    for (const TReportColumn& c : Grid.Columns())
        if (!costFields.contains(c.Field, Qt::CaseInsensitive))
            kept.append(c);
    Grid.SetColumns(kept);
}

// The callback keeps a pointer to the grid and is stored in that grid's model, so it must not
// outlive the grid. Shown is asked again for each row, so its answer may change later. A null
// KOSZTZERO counts as 0.
void ShowIncompleteCostsInRed(TReportGrid& Grid, std::function<bool()> Shown)
{
    TReportGrid* grid = &Grid;
    Grid.Model->RowForeground = [grid, Shown](const TReportQueryModel& Model, int Row) {
        if (!Shown() || Model.value(Row, QStringLiteral("kosztzero")).toInt() == 0)
            return QColor();
        // An invalid colour means no override, which leaves a selected row its normal selection
        // colours.
        if (grid->View->selectionModel() && grid->View->selectionModel()->isRowSelected(Row, QModelIndex()))
            return QColor();
        return QColor(Qt::red);
    };
}

QLabel* ReportLevelLabel(QWidget* Parent, const QString& Name)
{
    auto* level = new QLabel(Parent);
    level->setObjectName(Name);
    level->setContentsMargins(6, 3, 6, 3);
    // A label paints no background of its own by default; with this it is filled in the button
    // colour and reads as a strip.
    level->setAutoFillBackground(true);
    level->setBackgroundRole(QPalette::Button);
    return level;
}

QLabel* ReportHeadingLabel(QWidget* Parent)
{
    auto* heading = new QLabel(Parent);
    heading->setObjectName(QStringLiteral("lblHeading"));
    heading->setContentsMargins(6, 4, 6, 4);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    return heading;
}
