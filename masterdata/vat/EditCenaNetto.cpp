/*
 * Lets the user pick a net price, a VAT rate or both, each switched on by its own check box.
 * FormShow fills the rate list from the database, and switched keeps each field enabled only while
 * its box is ticked. Result turns the controls into a price and a rate id, with zero standing for
 * nothing to apply, and Values packs the same pair into a map.
 */
#include "masterdata/vat/EditCenaNetto.h"

#include "core/vornUtils.h"
#include "masterdata/common/AmountEdit.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

TEditCenaNettoForm::TEditCenaNettoForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Cena netto wybranych pozycji"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    chkCena = new QCheckBox(QStringLiteral(" Z&mień cenę netto na:"), ClientArea());
    chkCena->setObjectName(QStringLiteral("chkCena"));
    edtCena = new TAmountEdit(2, 14, ClientArea());
    edtCena->setObjectName(QStringLiteral("edtCena"));
    form->addRow(chkCena, edtCena);
    chkVAT = new QCheckBox(QStringLiteral(" Z&mień VAT na:"), ClientArea());
    chkVAT->setObjectName(QStringLiteral("chkVAT"));
    cbVAT = new QComboBox(ClientArea());
    cbVAT->setObjectName(QStringLiteral("cbVAT"));
    form->addRow(chkVAT, cbVAT);
    connect(chkCena, &QCheckBox::toggled, this, [this] { switched(); });
    connect(chkVAT, &QCheckBox::toggled, this, [this] { switched(); });
    // Connecting does not emit toggled, so the first state is set by hand: both boxes start clear
    // and both fields start disabled.
    switched();
    resize(340, 110);
}

void TEditCenaNettoForm::FormShow()
{
    TBaseModalForm::FormShow();
    try {
        // Emptied first, so that showing the form again does not double the entries.
        cbVAT->clear();
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM VAT ORDER BY NAZWA, VAT"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cbVAT->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
        cbVAT->setCurrentIndex(cbVAT->count() > 0 ? 0 : -1);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TEditCenaNettoForm::switched()
{
    edtCena->setEnabled(chkCena->isChecked());
    cbVAT->setEnabled(chkVAT->isChecked());
}

bool TEditCenaNettoForm::Result(kel::Decimal& NetPrice, int& VatId) const
{
    // The box decides, not the field, so a number left in a disabled field is ignored. An empty
    // amount counts as 0, just like a clear box. A ticked price of 12.50 with the VAT box clear
    // gives 12.50, 0 and true.
    NetPrice = chkCena->isChecked() ? edtCena->value().value_or(kel::Decimal()) : kel::Decimal();
    VatId = chkVAT->isChecked() && cbVAT->currentIndex() >= 0 ? cbVAT->currentData().toInt() : 0;
    return !NetPrice.isZero() || VatId != 0;
}

QVariantMap TEditCenaNettoForm::Values() const
{
    kel::Decimal net;
    int vat = 0;
    // The returned flag is not needed here: when nothing was chosen, both entries hold zero.
    Result(net, vat);
    return {{QStringLiteral("NET_PRICE"), QVariant::fromValue(net)}, {QStringLiteral("VAT_ID"), vat}};
}
