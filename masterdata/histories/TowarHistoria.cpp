/*
 * Shows the invoice lines on which one goods item was sold or bought in a period. One class covers
 * both directions: the kind chosen at construction selects the query, the leading date columns,
 * the captions and the document type used for opening. The goods id goes to the query as TOWAR_ID,
 * and the description, read once in the constructor, serves both the window title and the
 * printout. The open command and row activation share OpenCurrent.
 */
#include "masterdata/histories/TowarHistoria.h"

#include "core/MirtUtils.h"
#include "masterdata/histories/HistoryQueries.h"

#include <QAction>
#include <QPushButton>

namespace {

QVector<TReportColumn> columns(TTowarHistoriaForm::Kind Kind)
{
    // The kinds differ just in their leading dates: sales have one, purchases two. The shared
    // columns are appended after them, so sales get 11 columns and purchases 12.
    QVector<TReportColumn> c;
    if (Kind == TTowarHistoriaForm::Kind::Sales) {
        c = {{QStringLiteral("DATASPRZEDAZY"), QStringLiteral("Data sprzedaży")}};
    } else {
        c = {{QStringLiteral("DATA"), QStringLiteral("Data")},
             {QStringLiteral("DATAWYSTAWIENIA"), QStringLiteral("Data orginału")}};
    }
    c += {{QStringLiteral("NUMER"), QStringLiteral("Dokument")},
          {QStringLiteral("LP"), QStringLiteral("Pozycja")},
          {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
          {QStringLiteral("WALUTA"), QStringLiteral("Waluta")},
          {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 2},
          {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), 2},
          {QStringLiteral("VATNAZWA"), QStringLiteral("VAT")},
          {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto"), 2},
          {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), 2},
          {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2}};
    return c;
}

THistoryViewOptions options(TTowarHistoriaForm::Kind Kind)
{
    THistoryViewOptions o;
    o.GridName = Kind == TTowarHistoriaForm::Kind::Sales ? QStringLiteral("gridSprzedaz") : QStringLiteral("gridZakup");
    o.Period = true;
    o.ResetCaption = QStringLiteral("Resetuj widok listy");
    o.Size = QSize(980, 520);
    return o;
}

} // namespace

// The base class needs its SQL, options and columns before m_kind exists, so they are chosen from
// ViewKind.
TTowarHistoriaForm::TTowarHistoriaForm(QWidget* Owner, int GoodsId, Kind ViewKind)
    : THistoryGridForm(Owner, QString(), options(ViewKind),
                       ViewKind == Kind::Sales ? kel::histories::GoodsSalesSql() : kel::histories::GoodsPurchasesSql(),
                       columns(ViewKind))
    , m_kind(ViewKind)
    , m_goodsId(GoodsId)
{
    const bool sales = m_kind == Kind::Sales;
    setObjectName(sales ? QStringLiteral("TowarSprzedazForm") : QStringLiteral("TowarZakupForm"));
    m_description = GoodsDescription(GoodsId, Owner);
    // Both texts go into one arg() call, which fills the places in a single pass; a description
    // that itself contains "%1" stays as it is.
    setWindowTitle(QStringLiteral("%1: %2").arg(sales ? QStringLiteral("Historia sprzedaży")
                                                      : QStringLiteral("Historia zakupu"),
                                                m_description));
    // The purchase history keeps its OK button, which only closes it.
    if (!sales)
        btnOK->show();
    Grid->SetParam(QStringLiteral("TOWAR_ID"), GoodsId);
    actOtworz = AddCommand(sales ? QStringLiteral("Otwórz dokument sprzedaży") : QStringLiteral("Otwórz dokument zakupu"),
                           true, [this] { OpenCurrent(); });
    actOtworz->setObjectName(QStringLiteral("actOtworz"));
    AddStandardCommands();
    connect(Grid, &TReportGrid::RowActivated, this, [this] { OpenCurrent(); });
}

void TTowarHistoriaForm::BindParams()
{
    Grid->SetParam(QStringLiteral("TOWAR_ID"), m_goodsId);
}

void TTowarHistoriaForm::OpenCurrent()
{
    if (GridEmpty() || Grid->CurrentRow() < 0)
        return;
    // Both kinds read FID, the invoice's id, as their rows are invoice lines; the kind only
    // switches the type between 3 for sales and 4 for purchases.
    OpenDocumentByType(this, m_kind == Kind::Sales ? 3 : 4, Grid->CurrentValue(QStringLiteral("FID")).toInt(), {},
                       true);
}

QString TTowarHistoriaForm::PrintTitle() const
{
    // The period is asked for at printing, so the title follows the panel's current choice, unlike
    // the description kept since construction.
    if (m_kind == Kind::Sales)
        return QStringLiteral("Historia sprzedaży towaru\r\n%1\r\n%2").arg(m_description, PeriodText());
    return QStringLiteral("Historia zakupu\r\n%1\r\n%2").arg(m_description, PeriodText());
}
