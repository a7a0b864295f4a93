/*
 * Shows the prices of one item of goods for one customer in a small window that changes nothing.
 * SalesPriceTexts reads the database and returns finished texts with the currency already
 * appended; the form puts them into labels. The constructor only builds the layout, and the
 * reading happens in FormShow, so a database error is reported over a window that is already set
 * up. ShowSalesPriceInfo creates the form, runs it and deletes it.
 */
#include "documents/sales/CenySprzedazy.h"

#include "core/MirtDM.h"
#include "core/MirtUtils.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "ui/MirtDialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using kel::Decimal;

// Set only while ShowSalesPriceInfo has its window open, null otherwise.
TCenySprzedazyForm* CenySprzedazyForm = nullptr;

namespace kel::sales {

namespace {

QVariant value(const QString& Sql, const QVariantList& Params)
{
    return DM->QueryValueParams(Sql, Params);
}

QString amount(const QVariant& V, const QString& Suffix)
{
    // A null and a text that does not parse both become zero, so a price that is not set is shown
    // as a zero amount with its currency and not as an empty label.
    const Decimal d = V.isNull() ? Decimal() : Decimal::parse(V.toString()).value_or(Decimal());
    return FormatAmount2(d) + Suffix;
}

}  // namespace

TSalesPriceTexts SalesPriceTexts(int GoodsId, int CustomerId)
{
    TSalesPriceTexts t;
    t.Name = value(QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"), {GoodsId}).toString();
    t.Symbol = value(QStringLiteral("SELECT SYMBOL FROM TOWAR WHERE ID = :ID"), {GoodsId}).toString();
    // The usual name, or the full name of a customer that has none.
    t.Customer = value(QStringLiteral("SELECT COALESCE(NULLIF(TRIM(NAZWAZWYCZAJOWA), ''), NAZWA) FROM FIRMA WHERE ID = :ID"),
                       {CustomerId})
                     .toString();
    // The goods' price currency; goods without one are priced in the home
    // currency.
    const QString suffix =
        QLatin1Char(' ') + value(QStringLiteral("SELECT W.NAZWA FROM WALUTA W, TOWAR T "
                                                " WHERE COALESCE(T.X_WALUTA, -1) = W.ID AND T.ID = :ID"),
                                 {GoodsId})
                               .toString();
    // The price comes from the database function CENA_TOWAR_FIRMA, so its rules live there. The
    // suffix is the currency of the goods, used for every price but the last one.
    t.Suggested = amount(value(QStringLiteral("SELECT CENA_TOWAR_FIRMA(:T, :F)"), {GoodsId, CustomerId}), suffix);
    // The two discounts are fractions and are added, not applied in turn: 100.00 with 0.05 on the
    // line and 0.10 on the invoice gives 100 * (1 - 0.15) = 85.00, where applying them in turn
    // would give 85.50. The currency is the invoice's, which may differ from that of the goods.
    // The COALESCE around the symbol matters, since joining a null would make the whole text null.
    const QVariant last = DM->QueryValueParams(
        QStringLiteral("SELECT ROUND(P.CENANETTO * (1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0)), 2) "
                       "       || '|' || COALESCE(W.SYMBOL, '') "
                       "  FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS LEFT JOIN WALUTA W ON W.ID = COALESCE(F.X_WALUTA, -1) "
                       " WHERE P.X_TOWAR = :T AND F.X_FIRMA = :F "
                       " ORDER BY F.DATA DESC, F.ID DESC, P.ID DESC LIMIT 1"),
        {GoodsId, CustomerId});
    // With no earlier sale to this customer the text stays empty, unlike the other prices, which
    // fall back to zero.
    if (!last.isNull()) {
        const QString text = last.toString();
        // The number before the first bar contains none itself, so 85.00|EUR splits into 85.00 and
        // EUR.
        const int bar = text.indexOf(QLatin1Char('|'));
        t.Last = amount(text.left(bar), QLatin1Char(' ') + text.mid(bar + 1));
    }
    t.Minimum = amount(value(QStringLiteral("SELECT CENA_MIN FROM TOWAR WHERE ID = :ID"), {GoodsId}), suffix);
    t.Maximum = amount(value(QStringLiteral("SELECT CENA_MAX FROM TOWAR WHERE ID = :ID"), {GoodsId}), suffix);
    // If the pair has several special prices, the one with the lowest id is taken.
    t.Special = amount(value(QStringLiteral("SELECT CENASPECJALNA FROM FIRMA_X_CENA WHERE X_TOWAR = :T AND X_FIRMA = :F "
                                            " ORDER BY ID LIMIT 1"),
                             {GoodsId, CustomerId}),
                       suffix);
    return t;
}

}  // namespace kel::sales

TCenySprzedazyForm::TCenySprzedazyForm(QWidget* Owner, int GoodsId, int CustomerId)
    : TBaseModalForm(Owner)
    , m_goodsId(GoodsId)
    , m_customerId(CustomerId)
{
    setObjectName(QStringLiteral("CenySprzedazyForm"));
    setWindowTitle(QStringLiteral("Ceny sprzedaży"));
    // Value is a reference to the label pointer, so each call fills a member of the form as well
    // as the grid. Members such as lblTowar may therefore be used only after their row has been
    // made.
    auto row = [](QGridLayout* Grid, QWidget* Parent, int Row, const QString& Caption, QLabel*& Value, const QString& Name,
                  bool Right) {
        Grid->addWidget(new QLabel(Caption, Parent), Row, 0);
        Value = new QLabel(Parent);
        Value->setObjectName(Name);
        if (Right)
            Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = Value->font();
        bold.setBold(true);
        Value->setFont(bold);
        Grid->addWidget(Value, Row, 1);
    };
    auto* head = new QGroupBox(ClientArea());
    head->setObjectName(QStringLiteral("gbNaglowek"));
    auto* hg = new QGridLayout(head);
    row(hg, head, 0, QStringLiteral("Towar:"), lblTowar, QStringLiteral("lblTowar"), false);
    row(hg, head, 1, QStringLiteral("Symbol:"), lblSymbol, QStringLiteral("lblSymbol"), false);
    row(hg, head, 2, QStringLiteral("Kontrahent:"), lblKontrahent, QStringLiteral("lblKontrahent"), false);
    hg->setColumnStretch(1, 1);
    lblTowar->setWordWrap(true);
    auto* prices = new QGroupBox(ClientArea());
    prices->setObjectName(QStringLiteral("gbCeny"));
    auto* pg = new QGridLayout(prices);
    row(pg, prices, 0, QStringLiteral("Cena:"), lblCena, QStringLiteral("lblCena"), true);
    row(pg, prices, 1, QStringLiteral("Ostatnia:"), lblOstatnia, QStringLiteral("lblOstatnia"), true);
    row(pg, prices, 2, QStringLiteral("Min.:"), lblMin, QStringLiteral("lblMin"), true);
    row(pg, prices, 3, QStringLiteral("Max.:"), lblMax, QStringLiteral("lblMax"), true);
    row(pg, prices, 4, QStringLiteral("Specjalna:"), lblSpecjalna, QStringLiteral("lblSpecjalna"), true);
    pg->setColumnStretch(1, 1);
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(6, 6, 6, 0);
    client->addWidget(head);
    client->addWidget(prices);
    client->addStretch(1);
    // There is nothing to confirm here, so the base form's OK button is hidden and Cancel serves
    // as the close button.
    btnOK->setVisible(false);
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setToolTip(QString());
    resize(360, 270);
}

void TCenySprzedazyForm::FormShow()
{
    TBaseModalForm::FormShow();
    try {
        // Every text is read before the first label is set, so a failed query leaves the labels
        // blank and not partly filled.
        const kel::sales::TSalesPriceTexts t = kel::sales::SalesPriceTexts(m_goodsId, m_customerId);
        lblTowar->setText(t.Name);
        lblSymbol->setText(t.Symbol);
        lblKontrahent->setText(t.Customer);
        lblCena->setText(t.Suggested);
        lblOstatnia->setText(t.Last);
        lblMin->setText(t.Minimum);
        lblMax->setText(t.Maximum);
        lblSpecjalna->setText(t.Special);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void ShowSalesPriceInfo(QWidget* Owner, int GoodsId, int CustomerId)
{
    auto* form = new TCenySprzedazyForm(Owner, GoodsId, CustomerId);
    CenySprzedazyForm = form;
    form->ShowModal();
    // The global is cleared before the form is deleted, so it does not point at a form that is
    // gone.
    CenySprzedazyForm = nullptr;
    delete form;
}
