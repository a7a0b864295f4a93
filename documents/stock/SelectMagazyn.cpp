/*
 * Two ways to ask for a warehouse. SelectReceiptWarehouse fills a small dialog with a message and
 * a rate, runs it and hands back the combo's id, and the rate too when it was shown.
 * SelectStockWarehouse runs a searchable list, narrowed by SQL to the warehouses that have the
 * goods. The two report a cancel differently: -1 from the first, 0 from the second.
 */
#include "documents/stock/SelectMagazyn.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtUtils.h"
#include "masterdata/common/AmountEdit.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::Query;

TMirtDialogMagazynForm::TMirtDialogMagazynForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("MirtDialogMagazynForm"));
    setWindowTitle(QStringLiteral("Magazyn"));
    resize(340, 150);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(10, 10, 10, 4);
    lblKomunikat = new QLabel(QStringLiteral("Przyjmij towar na magazyn:"), ClientArea());
    layout->addWidget(lblKomunikat);
    cbMagazyn = new QComboBox(ClientArea());
    cbMagazyn->setObjectName(QStringLiteral("cbMagazyn"));
    layout->addWidget(cbMagazyn);
    auto* rate = new QHBoxLayout;
    lblKurs = new QLabel(QStringLiteral("&Wg kursu:"), ClientArea());
    edtKurs = new TAmountEdit(4, 10, ClientArea());
    edtKurs->setObjectName(QStringLiteral("edtKurs"));
    lblKurs->setBuddy(edtKurs);
    rate->addWidget(lblKurs);
    rate->addWidget(edtKurs, 1);
    layout->addLayout(rate);
    layout->addStretch(1);
    btnOK->setText(QStringLiteral("&OK"));
    btnCancel->setText(QStringLiteral("&Anuluj"));
    btnOK->setDefault(true);

    // Inactive warehouses are never offered.
    try {
        // A warehouse whose B_AKTYWNY is null counts as active. ID settles the order of warehouses
        // with equal names.
        Query q(QueryConnection(),
                QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE COALESCE(B_AKTYWNY, true) ORDER BY NAZWA, ID"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            cbMagazyn->addItem(q.field(1).asString(), q.field(0).asInteger());
    } catch (const kel::db::DbError& e) {
        // The dialog still opens after a failed read, with an empty combo; WarehouseId() is then
        // -1 and even OK counts as a cancel.
        ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    // Rate 1 in a hidden field is the starting state, so a caller that never calls SetRate still
    // reads 1 from Rate().
    SetRate(Decimal(1), false);
}

void TMirtDialogMagazynForm::SetMessage(const QString& Message)
{
    if (!Message.isEmpty())
        lblKomunikat->setText(Message);
}

void TMirtDialogMagazynForm::SetRate(const Decimal& Rate, bool Show)
{
    edtKurs->setValue(Rate);
    lblKurs->setVisible(Show);
    edtKurs->setVisible(Show);
}

int TMirtDialogMagazynForm::WarehouseId() const
{
    return cbMagazyn->currentIndex() < 0 ? -1 : cbMagazyn->currentData().toInt();
}

Decimal TMirtDialogMagazynForm::Rate() const
{
    // An emptied rate field reads as zero.
    return edtKurs->value().value_or(Decimal());
}

void TMirtDialogMagazynForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Preselects the user's current warehouse. If it is not among the active ones, findData gives
    // -1 and the combo stays as it was.
    const int current = cbMagazyn->findData(GetCurrentWarehouse());
    if (current >= 0)
        cbMagazyn->setCurrentIndex(current);
}

int SelectReceiptWarehouse(QWidget* Owner, const QString& Message, Decimal& Rate, bool ShowRate)
{
    TMirtDialogMagazynForm form(Owner);
    form.SetMessage(Message);
    form.SetRate(Rate, ShowRate);
    if (form.ShowModal() != mrOk || form.WarehouseId() < 0)
        return -1;
    // A rate that was not shown is not copied back, so the caller's value stays exactly as passed.
    if (ShowRate)
        Rate = form.Rate();
    return form.WarehouseId();
}

TSelectMagazynForm::TSelectMagazynForm(QWidget* Owner, int GoodsId, bool DeliveryChoice)
    : TMasterListForm(Owner, lmSelect, 0, nullptr)
{
    setObjectName(QStringLiteral("SelectMagazynForm"));
    setWindowTitle(QStringLiteral("Znajdź magazyn"));
    resize(360, 320);
    BarManager->hide();
    SetListSql(QStringLiteral(
        "SELECT M.ID, M.NAZWA FROM MAGAZYN M WHERE COALESCE(M.B_AKTYWNY, true) "
        "AND (CAST(:TOWAR AS integer) <= 0 OR EXISTS (SELECT 1 FROM TOWAR_X_MAGAZYN S "
        "     WHERE S.X_MAGAZYN = M.ID AND S.X_TOWAR = :TOWAR1 AND (NOT CAST(:DOSTAWA AS boolean) OR S.ILOSC > 0))) "
        "ORDER BY M.NAZWA, M.ID"));
    // The goods id is bound under two names because the statement uses it twice. With GoodsId 0
    // the first test is true for every row and the stock test no longer matters.
    SetParam(QStringLiteral("TOWAR"), GoodsId);
    SetParam(QStringLiteral("TOWAR1"), GoodsId);
    SetParam(QStringLiteral("DOSTAWA"), DeliveryChoice);
    SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa magazynu")}});
}

int SelectStockWarehouse(QWidget* Owner, int GoodsId)
{
    TSelectMagazynForm form(Owner, GoodsId, MirtValues.ZKART);
    if (form.ShowModal() != mrOk)
        return 0;
    return form.CurrentId();
}
