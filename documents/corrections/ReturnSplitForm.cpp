/*
 * Shows the candidate batches of one correction line and writes each typed quantity straight to
 * the temporary table. Prepare sets the line and loads it; every later edit goes through
 * writeCell, which stores the value and reloads grid and totals. The table, not the grid, holds
 * the truth, and the calling save reads the outcome from there. The dialog neither compares the
 * total with the declared quantity nor commits.
 */
#include "documents/corrections/ReturnSplitForm.h"
#include "documents/corrections/CorrectionReturn.h"

#include "documents/sales/InvoiceGrid.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;

TEditTowarDoZZForm::TEditTowarDoZZForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
    , m_connection(Connection)
{
    setObjectName(QStringLiteral("EditTowarDoZZForm"));
    setWindowTitle(QStringLiteral("Zwrot towaru"));
    auto* v = new QVBoxLayout(ClientArea());
    lblTowar = new QLabel(ClientArea());
    lblTowar->setObjectName(QStringLiteral("lblTowar"));
    QFont bold = lblTowar->font();
    bold.setBold(true);
    lblTowar->setFont(bold);
    lblKorygowana = new QLabel(ClientArea());
    lblKorygowana->setObjectName(QStringLiteral("lblKorygowana"));
    v->addWidget(lblTowar);
    v->addWidget(lblKorygowana);
    Grid = new QTableView(ClientArea());
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->verticalHeader()->setVisible(false);
    Model = new TInvoiceGridModel(this);
    using K = TInvoiceGridColumn::TKind;
    Model->SetColumns({
        {QStringLiteral("NAZWA"), QStringLiteral("Towar"), K::Text, 0, -1, {}, false, false, 170},
        {QStringLiteral("KOSZTILOSC"), QStringLiteral("Ilość przed"), K::Number, 3, 5, {}, false, false, 70},
        {QStringLiteral("KOREKTA_ILOSCI"), QStringLiteral("Korekta ilości"), K::Number, 3, 5, {}, true, false, 70},
    });
    // The column name is dropped, so any edited cell is stored as the split quantity. A second
    // editable column would need the name passed on.
    Model->Writer = [this](int Row, const QString&, const QVariant& Value) { return writeCell(Row, Value); };
    Grid->setModel(Model);
    ApplyGridColumnLayout(Grid, *Model);
    v->addWidget(Grid, 1);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, 12, 0);
    foot->addStretch(1);
    lblSumaPrzed = new QLabel(ClientArea());
    lblSumaPrzed->setObjectName(QStringLiteral("lblSumaPrzed"));
    lblSumaKorekta = new QLabel(ClientArea());
    lblSumaKorekta->setObjectName(QStringLiteral("lblSumaKorekta"));
    foot->addWidget(lblSumaPrzed);
    foot->addSpacing(12);
    foot->addWidget(lblSumaKorekta);
    v->addLayout(foot);
    resize(460, 300);
}

// Can be called again for another line on the same dialog. The line is stored before reload, which
// filters by it.
void TEditTowarDoZZForm::Prepare(int LineId, const QString& GoodsName, const Decimal& Declared)
{
    m_lineId = LineId;
    lblTowar->setText(GoodsName);
    lblKorygowana->setText(QStringLiteral("Korygowana ilość towaru: ") + Declared.normalized().toString());
    reload();
}

void TEditTowarDoZZForm::reload()
{
    try {
        // LP is read under the name ID so that the model's row identifier is the row's own LP,
        // which writeCell needs. The condition still compares the table's ID column, the
        // correction line shared by these rows.
        kel::db::Query q(*m_connection, QStringLiteral("SELECT LP AS ID, NAZWA, KOSZTILOSC, KOREKTA_ILOSCI FROM TMP_TOWARY_DO_ZZ WHERE ID = :ID ORDER BY LP"));
        q.setParam(0, m_lineId);
        q.open();
        Model->Load(q);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // Totals are added from the rows in the model, also after a failed query. An empty or
    // unreadable cell counts as zero: 3, empty and 2 give 5.
    Decimal before, change;
    for (int r = 0; r < Model->rowCount(); ++r) {
        before += Decimal::parse(Model->Value(r, QStringLiteral("KOSZTILOSC")).toString()).value_or(Decimal());
        change += Decimal::parse(Model->Value(r, QStringLiteral("KOREKTA_ILOSCI")).toString()).value_or(Decimal());
    }
    lblSumaPrzed->setText(FormatGridNumber(QVariant(before.toString()), 3, 5));
    lblSumaKorekta->setText(FormatGridNumber(QVariant(change.toString()), 3, 5));
}

// Text that is no number is refused before the database is touched. The answer tells the grid
// model whether the value was stored.
bool TEditTowarDoZZForm::writeCell(int Row, const QVariant& Value)
{
    const auto d = Decimal::parseUserText(Value.toString());
    if (!d) {
        ShowError(QStringLiteral("Nieprawidłowa wartość."), this);
        return false;
    }
    const int lp = Model->RowId(Row);
    DbError error{QString()};
    // The savepoint confines a failed update: it is rolled back alone, and the work already done
    // in the window's transaction stays usable. The error text comes back through the last
    // argument.
    const bool ok = kel::db::RunUnderSavepoint(
        *m_connection, [&] { kel::corrections::SetSplitQuantity(*m_connection, lp, *d); }, &error);
    if (!ok)
        ShowError(error.message(), this);
    // Runs after a failure too, so the grid returns to the stored quantity and the totals match
    // it.
    reload();
    return ok;
}
