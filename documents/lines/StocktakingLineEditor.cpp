/*
 * Lets the user enter the count and price of one stocktaking line in a modal window. The caller
 * sets goods, stock, starting values and LotQuantity, shows the window, and reads Counted and
 * Price afterwards. On OK, btnOKClick passes the stored stock, the typed count and the batch
 * quantity to Refusal, which holds the quantity rules and needs no window. A refusal is shown and
 * the window stays open; otherwise the result becomes mrOk.
 */
#include "documents/lines/StocktakingLineEditor.h"

#include "core/MirtUtils.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"

#include <QGridLayout>
#include <QLabel>

using kel::Decimal;

TEditTowarDoIWPozycjaForm::TEditTowarDoIWPozycjaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setObjectName(QStringLiteral("EditTowarDoIWPozycjaForm"));
    setWindowTitle(QStringLiteral("Pozycja inwentaryzacji"));
    // The OK button must not close the window by itself, because btnOKClick decides that after the
    // check.
    SetOkModalResult(mrNone);
    auto* g = new QGridLayout(ClientArea());
    const auto label = [this](const QString& Text) { return new QLabel(Text, ClientArea()); };
    lblTowarNazwa = label(QString());
    lblTowarNazwa->setObjectName(QStringLiteral("lblTowarNazwa"));
    lblTowarNazwa->setWordWrap(true);
    lblTowarNazwa->setMinimumWidth(260);
    lblSymbol = label(QString());
    lblSymbol->setObjectName(QStringLiteral("lblSymbol"));
    lblStan = label(QString());
    lblStan->setObjectName(QStringLiteral("lblStan"));
    edtStanPo = new TDecimalEdit(3, 12, ClientArea());
    edtStanPo->setObjectName(QStringLiteral("edtStanPo"));
    edtCena = new TDecimalEdit(2, 14, ClientArea());
    edtCena->setObjectName(QStringLiteral("edtCena"));
    g->addWidget(label(QStringLiteral("Towar:")), 0, 0);
    g->addWidget(lblTowarNazwa, 0, 1);
    g->addWidget(label(QStringLiteral("Symbol:")), 1, 0);
    g->addWidget(lblSymbol, 1, 1);
    g->addWidget(label(QStringLiteral("Ilość wg stanów magazynowych:")), 2, 0);
    g->addWidget(lblStan, 2, 1);
    g->addWidget(label(QStringLiteral("Ilość po inwentaryzacji:")), 3, 0);
    g->addWidget(edtStanPo, 3, 1);
    g->addWidget(label(QStringLiteral("Cena netto dla przyjętego towaru:")), 4, 0);
    g->addWidget(edtCena, 4, 1);
    g->setRowStretch(5, 1);
    setTabOrder(edtStanPo, edtCena);
}

void TEditTowarDoIWPozycjaForm::SetGoods(const QString& Name, const QString& Symbol)
{
    lblTowarNazwa->setText(Name);
    lblSymbol->setText(Symbol);
}

void TEditTowarDoIWPozycjaForm::SetStock(const Decimal& Stock)
{
    // The exact value is kept for the check on OK; the label holds only a formatted text.
    m_stock = Stock;
    lblStan->setText(FormatDecimalGrouped(Stock, 3));
}

void TEditTowarDoIWPozycjaForm::SetCounted(const Decimal& Counted) { edtStanPo->setValue(Counted); }
void TEditTowarDoIWPozycjaForm::SetPrice(const Decimal& Price) { edtCena->setValue(Price); }
// An empty editor reads as zero, so leaving the count blank is checked like a count of 0.
Decimal TEditTowarDoIWPozycjaForm::Counted() const { return edtStanPo->value().value_or(Decimal()); }
Decimal TEditTowarDoIWPozycjaForm::Price() const { return edtCena->value().value_or(Decimal()); }

// With stock 10 and a batch of 4, a count of 6 passes because the decrease is 4, while a count of
// 5 is refused. A count above the stock gives a negative decrease, which a batch of zero or more
// lets through.
QString TEditTowarDoIWPozycjaForm::Refusal(const Decimal& Stock, const Decimal& Counted, const Decimal& LotQuantity)
{
    if (Counted < Decimal())
        return QStringLiteral("Stan towaru po inwentryzacji nie może być mniejszy od zera");
    if (Stock - Counted > LotQuantity)
        return QStringLiteral("Możliwa ilość do zmniejszenia z wybranej dostawy to %1").arg(LotQuantity.toString(3), 7);
    return QString();
}

void TEditTowarDoIWPozycjaForm::FormShow()
{
    TBaseModalForm::FormShow();
    edtStanPo->setFocus();
    // The starting count is selected so that typing replaces it.
    edtStanPo->selectAll();
}

void TEditTowarDoIWPozycjaForm::btnOKClick()
{
    // The result is reset first, so a refused attempt leaves the window open.
    SetModalResult(mrNone);
    const QString refusal = Refusal(m_stock, Counted(), LotQuantity);
    if (!refusal.isEmpty()) {
        ShowError(refusal, this);
        edtStanPo->setFocus();
        return;
    }
    SetModalResult(mrOk);
}
