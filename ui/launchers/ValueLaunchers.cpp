// Launchers of the dialogs that collect a few values or a confirmation for a
// document.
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

bool ShowEditMultiCenaForm(QWidget* Owner, QVariant& DiscountId, bool& IsMarkup, QVariant& CurrencyId,
                           QVariant& Markup, QVariant& Price)
{
    DiscountId = CurrencyId = Markup = Price = QVariant();
    IsMarkup = false;
    TEditorRun run;
    run.Owner = Owner;
    const TRunResult r = RunEditorRow(Row("ShowEditMultiCenaForm"), run);
    if (!r.Ok())
        return false;
    const QVariantMap& v = r.Results;
    DiscountId = v.value(QStringLiteral("DISCOUNT_ID"));
    CurrencyId = v.value(QStringLiteral("CURRENCY_ID"));
    IsMarkup = v.value(QStringLiteral("IS_MARKUP")).toBool();
    Markup = v.value(QStringLiteral("MARKUP"));
    Price = v.value(QStringLiteral("PRICE"));
    return true;
}

bool ShowEditCenaNettoForm(QWidget* Owner, Decimal& NetPrice, int& VatId)
{
    NetPrice = Decimal();
    VatId = 0;
    TEditorRun run;
    run.Owner = Owner;
    const TRunResult r = RunEditorRow(Row("ShowEditCenaNettoForm"), run);
    if (!r.Ok())
        return false;
    NetPrice = r.Results.value(QStringLiteral("NET_PRICE")).value<Decimal>();
    VatId = r.Results.value(QStringLiteral("VAT_ID")).toInt();
    return !NetPrice.isZero() || VatId != 0;
}

bool ShowAkceptacja(const QString& Message, QWidget* Owner, kel::db::Connection* Connection, int Right)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("Message"), Message}, {QStringLiteral("Right"), Right}};
    // Without the window nothing is accepted.
    return RunEditorRow(Row("ShowAkceptacja"), run).Ok();
}

namespace {

bool run_ShowAkceptacja(const TLaunchArgs& a)
{
    return ShowAkceptacja(QString(), a.Owner, a.Connection, 106);
}

bool run_ShowKalkulatorWalutForm(const TLaunchArgs& a)
{
    int currency = -1;
    Decimal rate, cross;
    QDate rateDate;
    return ShowKalkulatorWalutForm(currency, rate, rateDate, a.Owner, cross, QDate::currentDate()) == 1;
}

bool run_ShowEditMultiCenaForm(const TLaunchArgs& a)
{
    QVariant discount, currency, markup, price;
    bool isMarkup = false;
    return ShowEditMultiCenaForm(a.Owner, discount, isMarkup, currency, markup, price);
}

bool run_ShowEditCenaNettoForm(const TLaunchArgs& a)
{
    Decimal net;
    int vat = 0;
    return ShowEditCenaNettoForm(a.Owner, net, vat);
}

const TLauncherRow kRows[] = {
    // Values, not a record: the main connection, copied back on OK only.
    TLauncherRow{.Name = "ShowKalkulatorWalutForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Kalkulator walut", .WindowClass = "TKalkulatorWalutForm",
                 .Run = &run_ShowKalkulatorWalutForm},
    TLauncherRow{.Name = "ShowEditMultiCenaForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Cena specjalna", .WindowClass = "TEditMultiCenaForm", .Run = &run_ShowEditMultiCenaForm},
    TLauncherRow{.Name = "ShowEditCenaNettoForm", .Kind = TWindowKind::Editor, .Shape = 'F',
                 .Show = TShowRule::Modal, .Connection = TConnectionRule::Main, .CopyBack = TCopyBack::Ok,
                 .Caption = "Cena netto wybranych pozycji", .WindowClass = "TEditCenaNettoForm",
                 .Run = &run_ShowEditCenaNettoForm},
    // Another user's password and right on the caller's connection; only
    // an accepted dialog counts.
    TLauncherRow{.Name = "ShowAkceptacja", .Kind = TWindowKind::Editor, .Shape = 'F', .Show = TShowRule::Modal,
                 .Connection = TConnectionRule::Callers, .Caption = "Akceptacja", .WindowClass = "TAkceptacjaForm",
                 .Run = &run_ShowAkceptacja},
};

} // namespace

QList<const TLauncherRow*> ValueLauncherRows()
{
    QList<const TLauncherRow*> rows;
    for (const TLauncherRow& row : kRows)
        rows.append(&row);
    return rows;
}
