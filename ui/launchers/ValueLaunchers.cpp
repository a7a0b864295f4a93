// Launchers of the dialogs that collect a few values for a document.
#include "ui/launchers/FormLauncher.h"

#include "ui/launchers/LauncherShapes.h"

using kel::Decimal;
using namespace kel::launch;

int ShowKalkulatorWalutForm(int& CurrencyId, Decimal& Rate, QDate& RateDate, QWidget* Owner, Decimal& CrossRate,
                            const QDate& DocumentDate)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Values = {{QStringLiteral("CurrencyId"), CurrencyId}, {QStringLiteral("DocumentDate"), DocumentDate}};
    const TRunResult r = RunEditorRow(Row("ShowKalkulatorWalutForm"), run);
    if (r.Ok()) {
        const QVariantMap& v = r.Results;
        if (v.contains(QStringLiteral("CurrencyId")))
            CurrencyId = v.value(QStringLiteral("CurrencyId")).toInt();
        if (v.contains(QStringLiteral("Rate")))
            Rate = v.value(QStringLiteral("Rate")).value<Decimal>();
        if (v.contains(QStringLiteral("RateDate")))
            RateDate = v.value(QStringLiteral("RateDate")).toDate();
        if (v.contains(QStringLiteral("CrossRate")))
            CrossRate = v.value(QStringLiteral("CrossRate")).value<Decimal>();
    }
    return r.ModalResult;
}

namespace {

bool run_ShowKalkulatorWalutForm(const TLaunchArgs& a)
{
    int currency = -1;
    Decimal rate, cross;
    QDate rateDate;
    return ShowKalkulatorWalutForm(currency, rate, rateDate, a.Owner, cross, QDate::currentDate()) == 1;
}

const TLauncherRow kRows[] = {
    // Values, not a record: the main connection, copied back on OK only.
    TLauncherRow{.Name = "ShowKalkulatorWalutForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Kalkulator walut", .WindowClass = "TKalkulatorWalutForm",
                 .Run = &run_ShowKalkulatorWalutForm},
};

} // namespace

QList<const TLauncherRow*> ValueLauncherRows()
{
    QList<const TLauncherRow*> rows;
    for (const TLauncherRow& row : kRows)
        rows.append(&row);
    return rows;
}
