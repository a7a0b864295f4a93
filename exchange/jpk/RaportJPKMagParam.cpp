/*
 * Adds a warehouse choice to the period dialog and passes it through the launcher's map. The list
 * is read from the database with an extra first row, id 0, for all warehouses. SetValues and
 * SetParams fill the dialog, btnOKClick moves the chosen row into the properties, and Results
 * hands those back. The combo and m_magazyny are filled in the same order, so one index serves
 * both.
 */
#include "exchange/jpk/RaportJPKMagParam.h"

#include "platform/db/Query.h"
#include "reports/base/ReportRegistration.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// The names of the dialog's values in the launcher's map.
const QString kWarehouseId = QStringLiteral("WarehouseId");
const QString kWarehouseName = QStringLiteral("WarehouseName");
const QString kWarehouseSymbol = QStringLiteral("WarehouseSymbol");

} // namespace

TRaportJPKMagParamForm::TRaportJPKMagParamForm(QWidget* Owner)
    : TRaportJPKParamForm(Owner, QStringLiteral("RaportJPKMagParamForm"))
{
    // Parented to the widget that holds the base dialog's fields, so that it joins them as one
    // more row.
    cmbMagazyn = new QComboBox(FieldsLayout()->parentWidget());
    cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
    cmbMagazyn->setMinimumWidth(220);
    lblMagazyn = new QLabel(QStringLiteral("Magazyn:"), FieldsLayout()->parentWidget());
    lblMagazyn->setObjectName(QStringLiteral("lblMagazyn"));
    lblMagazyn->setBuddy(cmbMagazyn);
    FieldsLayout()->addRow(lblMagazyn, cmbMagazyn);
    resize(std::max(width(), 360), sizeHint().height());
}

// The gr column keeps the row for all warehouses on top, however the database sorts its leading
// dash; the real ones follow by name. The outer order decides, as that of a subquery need not
// survive.
QString TRaportJPKMagParamForm::MagazynSql()
{
    return QStringLiteral("select v.* from (\n"
                          "select 0 as gr, 0 as id, '-wszystkie-' as nazwa, 'A-Z' as symbol \n"
                          "union all\n"
                          "select 1 as gr, id, nazwa, symbol from magazyn order by nazwa\n"
                          ") as v\n"
                          "order by v.gr, v.nazwa");
}

// Does not restore the earlier choice: after it the caller has to set the index, as SetParams
// does.
void TRaportJPKMagParamForm::openMagazyny()
{
    m_magazyny.clear();
    kel::db::Query q(QueryConnection(), MagazynSql());
    q.open();
    for (bool more = q.first(); more; more = q.next())
        m_magazyny.append({q.field(QStringLiteral("id")).asInteger(), q.field(QStringLiteral("nazwa")).asString(),
                           q.field(QStringLiteral("symbol")).asString()});
    q.close();
    QSignalBlocker block(cmbMagazyn);
    cmbMagazyn->clear();
    for (const TMagazynRow& m : m_magazyny)
        cmbMagazyn->addItem(m.Nazwa, m.Id);
}

void TRaportJPKMagParamForm::SetParams(const QString& Caption, int WarehouseId, const QDateTime& DataOd,
                                       const QDateTime& DataDo)
{
    TBaseRaportParamForm::SetParams(Caption, DataOd, DataDo);
    MagazynID = WarehouseId;
    openMagazyny();
    // An id not in the list shows the first row, all warehouses, while MagazynID keeps the given
    // id until the dialog is confirmed. With id 7 gone, Cancel returns 7 and confirming returns 0.
    const int index = cmbMagazyn->findData(WarehouseId);
    cmbMagazyn->setCurrentIndex(index >= 0 ? index : 0);
}

void TRaportJPKMagParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TRaportJPKParamForm::SetValues(Caption, Values);
    SetParams(Caption, Values.value(kWarehouseId, 0).toInt(), Values.value(QStringLiteral("DateFrom")).toDateTime(),
              Values.value(QStringLiteral("DateTo")).toDateTime());
    resize(std::max(width(), 360), sizeHint().height());
}

void TRaportJPKMagParamForm::btnOKClick()
{
    TRaportJPKParamForm::btnOKClick();
    // A refused period leaves the dialog open and the properties as they were.
    if (ModalResult() == mrNone)
        return;
    // Guards the row access: with nothing selected the properties stay as they were, though the
    // base class has already accepted the period.
    const int index = cmbMagazyn->currentIndex();
    if (index < 0 || index >= m_magazyny.size())
        return;
    const TMagazynRow& m = m_magazyny.at(index);
    MagazynID = m.Id;
    MagazynNazwa = m.Nazwa;
    MagazynSymbol = m.Symbol;
}

QVariantMap TRaportJPKMagParamForm::Results() const
{
    QVariantMap r = TRaportJPKParamForm::Results();
    r.insert(kWarehouseId, MagazynID);
    r.insert(kWarehouseName, MagazynNazwa);
    r.insert(kWarehouseSymbol, MagazynSymbol);
    return r;
}

void RegisterRaportJPKMagParamForm()
{
    RegisterReportParamDialog<TRaportJPKMagParamForm>("ShowRaportJPKMagParamForm");
}

bool ShowRaportJPKMagParamForm(QWidget* Owner, const QString& Caption, QDate& DataOd, QDate& DataDo, int& WarehouseId,
                               QString& WarehouseName, QString& WarehouseSymbol)
{
    TReportParams params = JpkPeriodParams(DataOd, DataDo);
    params.Values.insert(kWarehouseId, WarehouseId);
    // The launcher empties the name and the symbol: they come only from the
    // dialog.
    const bool ok = ::ShowRaportJPKMagParamForm(Owner, Caption, params);
    // Done after Cancel as well. The id falls back to the caller's own if the map lacks it, the
    // name and the symbol to empty text.
    TakeJpkPeriod(params, DataOd, DataDo);
    WarehouseId = params.Values.value(kWarehouseId, WarehouseId).toInt();
    WarehouseName = params.Values.value(kWarehouseName).toString();
    WarehouseSymbol = params.Values.value(kWarehouseSymbol).toString();
    return ok;
}
