/*
 * Keeps an editable grid of the goods a customer regularly needs, writing through the same query
 * that fills the grid. A typed cell passes from the grid model's Writer to WriteCell, which parses
 * it, finds the row in the query and posts the change; a refresh follows once the edit is over.
 * New rows come from the goods picker, which works on that query too, and removal takes the
 * query's current record. The query therefore has to stand on the right row before it is changed.
 */
#include "masterdata/histories/KlientZapotrzebowanie.h"

#include "masterdata/goods/TowarTabGrid.h"
#include "masterdata/histories/HistoryQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QTimer>

using kel::db::DbError;

namespace {

constexpr int kNewRowDays = 30;

} // namespace

// The name lookup and the grid both get QueryConnection(), so they work inside the customer card's
// transaction when one is passed.
TKlientZapotrzebowanieForm::TKlientZapotrzebowanieForm(QWidget* Owner, int CustomerId, kel::db::Connection* Connection)
    : THistoryViewForm(Owner, QString(), THistoryViewOptions{QStringLiteral("grdZapotrzebowanie")}, Connection)
    , m_customerId(CustomerId)
{
    setObjectName(QStringLiteral("KlientZapotrzebowanieForm"));
    m_name = CustomerCommonName(CustomerId, Owner, &QueryConnection());
    setWindowTitle(QStringLiteral("Zapotrzebowanie: ") + m_name);

    grdZapotrzebowanie = new TTabGrid(QueryConnection(), kel::histories::DemandSql(), QStringLiteral("ZAPOTRZEBOWANIE"),
                                      ClientArea());
    grdZapotrzebowanie->setObjectName(QStringLiteral("grdZapotrzebowanie"));
    // The value of this parameter is the customer id that OpenGrid hands to Open.
    grdZapotrzebowanie->SetKeyParam(QStringLiteral("FIRMA_ID"));
    // The true flag is set on ILOSC and DNI alone, the two fields WriteCell is meant to write.
    grdZapotrzebowanie->SetColumns(
        {{QStringLiteral("GRUPA"), QStringLiteral("Grupa"), TTabColumn::TKind::Text, 0, {}, false, 150},
         {QStringLiteral("TOWAR"), QStringLiteral("Towar"), TTabColumn::TKind::Text, 0, {}, false, 300},
         {QStringLiteral("SYMBOL"), QStringLiteral("Symbol"), TTabColumn::TKind::Text, 0, {}, false, 120},
         {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), TTabColumn::TKind::Number, 3, {}, true, 100},
         {QStringLiteral("DNI"), QStringLiteral("Na dni"), TTabColumn::TKind::Number, 0, {}, true, 80}});
    // The refresh waits for the event loop, so the model can finish the edit it is in before its
    // rows are read again. With the grid as the timer's context, the call is dropped if the grid
    // is gone by then. A refused value starts no refresh.
    grdZapotrzebowanie->Model()->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        const bool stored = WriteCell(Row, Field, Value.toString());
        if (stored)
            QTimer::singleShot(0, grdZapotrzebowanie, [this] { grdZapotrzebowanie->Refresh(false); });
        return stored;
    };
    connect(grdZapotrzebowanie, &TTabGrid::Reloaded, this, [this] { UpdateActions(); });

    actDodaj = AddCommand(QStringLiteral("Dodaj"), false, [this] { AddRow(); });
    actDodaj->setObjectName(QStringLiteral("actDodaj"));
    SetOpenNeeded(actDodaj);
    actUsun = AddCommand(QStringLiteral("Usuń"), true, [this] { DeleteRow(); });
    actUsun->setObjectName(QStringLiteral("actUsun"));
    AddStandardCommands();
    SetGrid(grdZapotrzebowanie);
}

QTableView* TKlientZapotrzebowanieForm::GridView() const
{
    return grdZapotrzebowanie;
}

bool TKlientZapotrzebowanieForm::GridOpen() const
{
    return grdZapotrzebowanie->Query().isOpen();
}

bool TKlientZapotrzebowanieForm::GridEmpty() const
{
    // A query that is not open counts as empty, and the grid is then not asked at all.
    return !GridOpen() || grdZapotrzebowanie->IsEmpty();
}

void TKlientZapotrzebowanieForm::OpenGrid()
{
    grdZapotrzebowanie->Open(m_customerId);
}

void TKlientZapotrzebowanieForm::RefreshGrid()
{
    grdZapotrzebowanie->Refresh(false);
}

void TKlientZapotrzebowanieForm::AddRow()
{
    // The picker is given the grid's own query, so that query must be open already.
    if (!GridOpen())
        return;
    ShowSelectTowarFormZapotrzebowanie(m_customerId, &grdZapotrzebowanie->Query(), grdZapotrzebowanie, kNewRowDays,
                                       kel::Decimal());
    // The picker wrote the row and reopened the query on it.
    grdZapotrzebowanie->Reload();
    UpdateActions();
}

void TKlientZapotrzebowanieForm::DeleteRow()
{
    // An id of 0 is taken as no row to remove.
    if (GridEmpty() || grdZapotrzebowanie->CurrentId() == 0)
        return;
    try {
        // The focus in the grid and the query's position are separate; they are brought together
        // first, because remove() acts on the query's current record.
        grdZapotrzebowanie->SyncQuery();
        kel::histories::AsOneStep(grdZapotrzebowanie->Query().connection(), [&] { grdZapotrzebowanie->Query().remove(); });
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    // Runs after a failed removal as well, so the list shows what the database holds.
    RefreshView();
}

bool TKlientZapotrzebowanieForm::WriteCell(int Row, const QString& Field, const QString& Text)
{
    QVariant value;
    if (Field.compare(QLatin1String("ILOSC"), Qt::CaseInsensitive) == 0) {
        const auto quantity = kel::histories::ParseDemandQuantity(Text);
        if (!quantity) {
            ShowError(QStringLiteral("Wprowadź prawidłową ilość."), this, QStringLiteral("Kel"), 400, 180);
            return false;
        }
        value = QVariant::fromValue(*quantity);
    } else {
        // Whatever field is not ILOSC ends up here and is parsed as days; another editable column
        // would need a branch of its own.
        const auto days = kel::histories::ParseDemandDays(Text);
        if (!days) {
            ShowError(QStringLiteral("Wprowadź prawidłową liczbę dni."), this, QStringLiteral("Kel"), 400, 180);
            return false;
        }
        value = *days;
    }
    kel::db::Query& q = grdZapotrzebowanie->Query();
    try {
        // Row is a position in the model, so the record is looked up by its ID instead of trusting
        // where the query stands. A row that cannot be found is refused without a message.
        if (!q.locate(QStringLiteral("ID"), grdZapotrzebowanie->Model()->RowId(Row)))
            return false;
        kel::histories::AsOneStep(q.connection(), [&] {
            q.edit();
            q.setValue(Field, value);
            q.post();
        });
    } catch (const DbError& e) {
        // Drops the edit begun before the error, so the query is not left with a half-made change.
        q.cancel();
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return false;
    }
    return true;
}

QString TKlientZapotrzebowanieForm::PrintTitle() const
{
    return QStringLiteral("Zapotrzebowanie kontrahenta:\r\n%1").arg(m_name);
}
