/*
 * Lists a customer's sales lines or purchase invoices for a period, with one class serving both
 * views. The kind given to the constructor picks the query, columns, grid name and captions, and
 * is kept to decide how a row is opened and which title is printed. The customer reaches the query
 * as the FIRMA_ID parameter. The open command and the activation of a row both end in OpenCurrent,
 * which takes the document's id from the focused row.
 */
#include "masterdata/histories/KlientObroty.h"

#include "core/MirtUtils.h"
#include "masterdata/histories/HistoryQueries.h"

#include <QAction>

namespace {

// OpenCurrent also reads FID (sales) or ID (purchases), which are not columns here, so the queries
// have to return them besides the fields listed.
QVector<TReportColumn> columns(TKlientObrotyForm::Kind Kind)
{
    if (Kind == TKlientObrotyForm::Kind::Sales)
        return {{QStringLiteral("B_WZ"), QStringLiteral("Towar nie został wydany z magazynu")},
                {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3},
                {QStringLiteral("CENA"), QStringLiteral("Cena netto"), 2},
                {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2},
                {QStringLiteral("NUMER"), QStringLiteral("Dokument")},
                {QStringLiteral("DATA"), QStringLiteral("Data")}};
    return {{QStringLiteral("B_PZ"), QStringLiteral("Towar z tej faktury nie został przyjęty na magazyn")},
            {QStringLiteral("NRORG"), QStringLiteral("Numer oryginału")},
            {QStringLiteral("NUMER"), QStringLiteral("Dokument")},
            {QStringLiteral("DATA"), QStringLiteral("Data")},
            {QStringLiteral("WARTOSCBRUTTORABAT"), QStringLiteral("Wartość"), 2}};
}

THistoryViewOptions options(TKlientObrotyForm::Kind Kind)
{
    THistoryViewOptions o;
    const bool sales = Kind == TKlientObrotyForm::Kind::Sales;
    o.GridName = sales ? QStringLiteral("gridSprzedaz") : QStringLiteral("gridZakupy");
    o.Period = true;
    o.PeriodCaption = true;
    o.PrintCaption = sales ? QStringLiteral("Drukuj listę") : QStringLiteral("Drukuj");
    o.ResetCaption = QStringLiteral("Resetuj widok listy");
    return o;
}

} // namespace

// The base class is built before m_kind is set, so its arguments are chosen from ViewKind; m_kind
// can be used from the body on.
TKlientObrotyForm::TKlientObrotyForm(QWidget* Owner, int CustomerId, Kind ViewKind)
    : THistoryGridForm(Owner, QString(), options(ViewKind),
                       ViewKind == Kind::Sales ? kel::histories::CustomerSalesSql()
                                               : kel::histories::CustomerPurchasesSql(),
                       columns(ViewKind))
    , m_kind(ViewKind)
    , m_customerId(CustomerId)
{
    const bool sales = m_kind == Kind::Sales;
    setObjectName(sales ? QStringLiteral("KlientSprzedazForm") : QStringLiteral("KlientZakupyForm"));
    m_name = CustomerCommonName(CustomerId, Owner);
    setWindowTitle((sales ? QStringLiteral("Sprzedaż: ") : QStringLiteral("Zakupy: ")) + m_name);
    Grid->SetParam(QStringLiteral("FIRMA_ID"), CustomerId);
    actOtworz = AddCommand(sales ? QStringLiteral("Otwórz dokument sprzedaży") : QStringLiteral("Otwórzdokument zakupu"),
                           true, [this] { OpenCurrent(); });
    actOtworz->setObjectName(QStringLiteral("actOtworz"));
    AddStandardCommands();
    connect(Grid, &TReportGrid::RowActivated, this, [this] { OpenCurrent(); });
}

void TKlientObrotyForm::BindParams()
{
    Grid->SetParam(QStringLiteral("FIRMA_ID"), m_customerId);
}

void TKlientObrotyForm::OpenCurrent()
{
    // A filled list can still have no focused row, which shows as a negative row number.
    if (GridEmpty() || Grid->CurrentRow() < 0)
        return;
    // A sales row is an invoice line, so its invoice's id is in FID; a purchase row is the invoice
    // itself and carries its own ID. The document type passed is 3 for sales and 4 for purchases.
    if (m_kind == Kind::Sales)
        OpenDocumentByType(this, 3, Grid->CurrentValue(QStringLiteral("FID")).toInt(), {}, true);
    else
        OpenDocumentByType(this, 4, Grid->CurrentValue(QStringLiteral("ID")).toInt(), {}, false);
}

QString TKlientObrotyForm::PrintTitle() const
{
    // The sales list keeps the title it has always printed.
    return (m_kind == Kind::Sales ? QStringLiteral("Historia zakupów kontrahenta:\r\n%1")
                                  : QStringLiteral("Historia zakupów od kontrahenta:\r\n%1"))
        .arg(m_name);
}
