/*
 * Shows, in a modal list, the goods issue lines behind a sale with their purchase prices. The base
 * form owns the grid, loads it on show and opens the issue of an activated row; a derived form
 * supplies only the statement and its parameters. The setters just store ids and dates, so they
 * have to be called before the form is shown.
 */
#include "reports/turnover/ListKosztyWydania.h"

#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportGrid.h"
#include "reports/turnover/TurnoverQueries.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Sets up the columns but no statement: Sql() is pure virtual here and can't be called until the
// derived object is complete.
TListKosztyWydaniaForm::TListKosztyWydaniaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setWindowTitle(QStringLiteral("Koszty wydania towarów do faktury"));
    resize(820, 440);
    // The list has nothing to confirm, so only the cancel button remains, as "Zamknij".
    btnOK->setVisible(false);
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setToolTip(QString());

    gridTowary = new TReportGrid(ClientArea(), QueryConnection(), QStringLiteral("QTowary"));
    gridTowary->SetColumns({{QStringLiteral("WZ"), QStringLiteral("Dokument")},
                            {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
                            {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {QStringLiteral("ILOSC"), QStringLiteral("Ilosc"), 3},
                            {QStringLiteral("JM"), QStringLiteral("jm.")},
                            {QStringLiteral("ZAKUP"), QStringLiteral("Ceny zakupu")}});
    // "Ceny zakupu" holds one line per purchase price.
    SetGridAutoRowHeight(gridTowary->View);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gridTowary);
    connect(gridTowary, &TReportGrid::RowActivated, this, [this](int Row) { OpenRow(Row); });
}

// Can be called again after a setter: it closes the old result, then asks Sql() and Params()
// afresh.
void TListKosztyWydaniaForm::Open()
{
    gridTowary->Close();
    gridTowary->SetSql(Sql());
    // Kept in a local so that both iterators belong to one map; two calls of Params() would return
    // two separate maps.
    const QVariantMap params = Params();
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridTowary->SetParam(it.key(), it.value());
    try {
        gridTowary->Open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TListKosztyWydaniaForm::FormShow()
{
    TBaseModalForm::FormShow();
    Open();
}

// A row without an ID reads as 0 and opens nothing. Each row here belongs to a goods issue, so the
// document type is the same fixed number for all.
void TListKosztyWydaniaForm::OpenRow(int Row)
{
    if (gridTowary->IsEmpty() || Row < 0)
        return;
    const int id = gridTowary->Value(Row, QStringLiteral("ID")).toInt();
    if (id > 0)
        OpenDocumentByType(this, 11, id, {}, true);
}

TListKosztyWydaniaDoTowaruForm::TListKosztyWydaniaDoTowaruForm(QWidget* Owner, kel::db::Connection* Connection)
    : TListKosztyWydaniaForm(Owner, Connection)
{
    setObjectName(QStringLiteral("ListKosztyWydaniaDoTowaruForm"));
}

// Drops the time of day: a period from the 1st 00:00 to the 31st 23:59 is kept as the 1st and the
// 31st.
void TListKosztyWydaniaDoTowaruForm::SetGoods(int GoodsId, const QDateTime& DateFrom, const QDateTime& DateTo)
{
    m_goods = GoodsId;
    m_from = DateFrom.date();
    m_to = DateTo.date();
}

QString TListKosztyWydaniaDoTowaruForm::Sql() const
{
    return TTurnoverQueries::GoodsIssueCostsSql();
}

// The names in this map must be those of the statement from Sql(), so the two overrides have to
// change together.
QVariantMap TListKosztyWydaniaDoTowaruForm::Params() const
{
    return TTurnoverQueries::GoodsIssueCostsParams(m_goods, m_from, m_to);
}

TListKosztyWydaniaDoFakturyForm::TListKosztyWydaniaDoFakturyForm(QWidget* Owner, kel::db::Connection* Connection)
    : TListKosztyWydaniaForm(Owner, Connection)
{
    setObjectName(QStringLiteral("ListKosztyWydaniaDoFakturyForm"));
}

QString TListKosztyWydaniaDoFakturyForm::Sql() const
{
    return TTurnoverQueries::InvoiceIssueCostsSql();
}

// An invoice id that was never set is passed on as 0.
QVariantMap TListKosztyWydaniaDoFakturyForm::Params() const
{
    return TTurnoverQueries::InvoiceIssueCostsParams(m_invoice);
}

// The form lives on the stack and is destroyed once ShowModal returns. Number only goes into the
// title; InvoiceId alone selects the lines. It must be set before ShowModal, because showing the
// form runs the query.
void ShowInvoiceIssueCosts(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId, const QString& Number)
{
    TListKosztyWydaniaDoFakturyForm list(Owner, Connection);
    list.setWindowTitle(QStringLiteral("Koszty wydania towarów do faktury ") + Number);
    list.SetInvoice(InvoiceId);
    list.ShowModal();
}
