/*
 * Collects a customer's special terms: a price or a markup, plus an optional discount and
 * currency. The chkNarzut box decides which of the two price fields is live, and markupSwitched
 * applies that choice to the enabled state and the focus. FormShow loads both combos and leaves
 * them without a selection. Values then reads the controls into a map in which whatever the user
 * did not set stays an invalid QVariant.
 */
#include "masterdata/vat/EditMultiCena.h"

#include "core/MirtUtils.h"
#include "ui/vornControls.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/MarkupEdit.h"
#include "platform/db/DbError.h"
#include "ui/DiscountCombo.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

TEditMultiCenaForm::TEditMultiCenaForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Cena specjalna"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    edtCena = new TAmountEdit(2, 14, ClientArea());
    edtCena->setObjectName(QStringLiteral("edtCena"));
    edtCena->setToolTip(QStringLiteral("Wartość ceny specjalnej"));
    auto* lblCena = new QLabel(QStringLiteral("Cena specjalna:"), ClientArea());
    lblCena->setBuddy(edtCena);
    form->addRow(lblCena, edtCena);
    cbRabat = new QComboBox(ClientArea());
    cbRabat->setObjectName(QStringLiteral("cbRabat"));
    auto* lblRabat = new QLabel(QStringLiteral("Stały rabat:"), ClientArea());
    lblRabat->setBuddy(cbRabat);
    form->addRow(lblRabat, cbRabat);
    chkNarzut = new QCheckBox(QStringLiteral("Cena przez narzut:"), ClientArea());
    chkNarzut->setObjectName(QStringLiteral("chkNarzut"));
    edtNarzut = new TMarkupEdit(ClientArea());
    edtNarzut->setObjectName(QStringLiteral("edtNarzut"));
    form->addRow(chkNarzut, edtNarzut);
    cbWaluta = new QComboBox(ClientArea());
    cbWaluta->setObjectName(QStringLiteral("cbWaluta"));
    auto* lblWaluta = new QLabel(QStringLiteral("Waluta:"), ClientArea());
    lblWaluta->setBuddy(cbWaluta);
    form->addRow(lblWaluta, cbWaluta);
    connect(chkNarzut, &QCheckBox::toggled, this, [this] { markupSwitched(); });
    resize(340, 160);
}

void TEditMultiCenaForm::FormShow()
{
    TBaseModalForm::FormShow();
    try {
        FillRabatCombo(QueryConnection(), 0, cbRabat);
        cbRabat->setCurrentIndex(-1);
        cbWaluta->clear();
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cbWaluta->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
        // Qt selects the first item added to an empty combo, so the selection is taken away again;
        // otherwise Values would report a currency the user never chose.
        cbWaluta->setCurrentIndex(-1);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    // This part runs even after a failed query. The constructor only connects markupSwitched, so
    // this call is what first brings the two price fields in line with the box.
    edtNarzut->clear();
    markupSwitched();
}

void TEditMultiCenaForm::markupSwitched()
{
    const bool markup = chkNarzut->isChecked();
    edtNarzut->setEnabled(markup);
    edtCena->setEnabled(!markup);
    // The fields are switched before the focus moves, because a disabled widget cannot take it.
    // The casts give both branches of the conditional one common type.
    SetFocusSafe(markup ? static_cast<QWidget*>(edtNarzut) : static_cast<QWidget*>(edtCena));
}

QVariantMap TEditMultiCenaForm::Values() const
{
    // All five keys are present from the start, so a caller can look up each of them and test it
    // for null.
    QVariantMap v{{QStringLiteral("PRICE"), QVariant()},
                  {QStringLiteral("DISCOUNT_ID"), QVariant()},
                  {QStringLiteral("CURRENCY_ID"), QVariant()},
                  {QStringLiteral("IS_MARKUP"), chkNarzut->isChecked()},
                  {QStringLiteral("MARKUP"), QVariant()}};
    if (cbRabat->currentIndex() >= 0)
        v.insert(QStringLiteral("DISCOUNT_ID"), cbRabat->currentData().toInt());
    if (cbWaluta->currentIndex() >= 0)
        v.insert(QStringLiteral("CURRENCY_ID"), cbWaluta->currentData().toInt());
    // Price and markup exclude each other: with the box ticked, a number left in the price field
    // is not returned. A ticked box with an empty markup gives IS_MARKUP true and MARKUP null.
    // With the box clear, 19.99 is returned as PRICE, while 0.00 leaves it null.
    if (chkNarzut->isChecked()) {
        if (const std::optional<int> markup = edtNarzut->Markup())
            v.insert(QStringLiteral("MARKUP"), *markup);
    } else if (const std::optional<kel::Decimal> price = edtCena->value(); price && price->sign() > 0) {
        v.insert(QStringLiteral("PRICE"), QVariant::fromValue(*price));
    }
    return v;
}
