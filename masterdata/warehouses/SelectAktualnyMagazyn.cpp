/*
 * Lets the user pick one active warehouse from a combo box and hands its id back in a map. The
 * caller sets the current warehouse before showing, because FormShow fills the box and then looks
 * that id up.
 */
#include "masterdata/warehouses/SelectAktualnyMagazyn.h"

#include "masterdata/warehouses/Warehouses.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

TSelectAktualnyMagazynForm::TSelectAktualnyMagazynForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Aktualny magazyn"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    cbMagazyn = new QComboBox(ClientArea());
    cbMagazyn->setObjectName(QStringLiteral("cbMagazyn"));
    cbMagazyn->setMinimumWidth(220);
    auto* label = new QLabel(QStringLiteral("Magazyn:"), ClientArea());
    label->setBuddy(cbMagazyn);
    form->addRow(label, cbMagazyn);
    btnOK->setText(QStringLiteral("OK"));
    resize(320, 90);
}

void TSelectAktualnyMagazynForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Emptied first, so showing the dialog again does not list warehouses twice.
    cbMagazyn->clear();
    try {
        for (const kel::warehouses::TWarehouse& w : kel::warehouses::ActiveWarehouses(QueryConnection()))
            cbMagazyn->addItem(w.Name, w.Id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    // findData gives -1 for an id that is not in the box, and index -1 clears the choice, so
    // Values() then returns an empty map.
    cbMagazyn->setCurrentIndex(cbMagazyn->findData(m_current));
}

QVariantMap TSelectAktualnyMagazynForm::Values() const
{
    if (cbMagazyn->currentIndex() < 0)
        return {};
    return {{QStringLiteral("ID"), cbMagazyn->currentData().toInt()}};
}
