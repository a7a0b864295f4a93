/*
 * Asks for a warehouse and two day counts and hands them back as a value map. The overrides call
 * the base dialog first, which looks after the warehouse lookup, and then treat the two spin boxes
 * under their own keys. The same keys serve the incoming values, the results and the stored
 * settings, so a changed key affects all three.
 */
#include "reports/slow_moving/RaportTowaryZaleganieParam.h"

#include "core/MirtSettings.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

QSpinBox* daysEdit(QWidget* Parent, const QString& Name, int Value)
{
    auto* edit = new QSpinBox(Parent);
    edit->setObjectName(Name);
    // The range comes before the value because a new QSpinBox stops at 99 and would cut a larger
    // number. Values outside are clamped: -5 becomes 0 and 40000 becomes 36500.
    edit->setRange(0, 36500);
    edit->setValue(Value);
    return edit;
}

} // namespace

TRaportTowaryZaleganieParamForm::TRaportTowaryZaleganieParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportTowaryZaleganieParamForm"))
{
    // No period: the report is of the stock as it is now.
    OkresPanel->setVisible(false);
    // Ids of 0 and below are left out of the list, as 0 means every warehouse to the report.
    cmbMagazyn = AddLookup(QStringLiteral("Magazyn:"), WarehouseValue(),
                           QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE ID > 0 ORDER BY NAZWA, ID"),
                           QStringLiteral("<Wszystkie>"), QStringLiteral("magazyn: "), QStringLiteral("wszystkie magazyny"));
    cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
    QWidget* parent = FieldsLayout()->parentWidget();
    edtDniZalegania = daysEdit(parent, QStringLiteral("edtDniZalegania"), 30);
    edtDniNiesprzedawania = daysEdit(parent, QStringLiteral("edtDniNiesprzedawania"), 0);
    FieldsLayout()->addRow(QStringLiteral("&Zalegające więcej niż dni:"), edtDniZalegania);
    FieldsLayout()->addRow(QStringLiteral("Nie sprzedawane od dni:"), edtDniNiesprzedawania);
    resize(std::max(width(), 380), sizeHint().height());
}

void TRaportTowaryZaleganieParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TReportParamDialog::SetValues(Caption, Values);
    // Absent values fall back to 30 and 0, the same defaults as in TSlowMovingParams.
    edtDniZalegania->setValue(Values.value(LyingDaysValue(), 30).toInt());
    edtDniNiesprzedawania->setValue(Values.value(UnsoldDaysValue(), 0).toInt());
}

QVariantMap TRaportTowaryZaleganieParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.insert(LyingDaysValue(), edtDniZalegania->value());
    r.insert(UnsoldDaysValue(), edtDniNiesprzedawania->value());
    return r;
}

void TRaportTowaryZaleganieParamForm::LoadSettings()
{
    TReportParamDialog::LoadSettings();
    // Replaces whatever SetValues() put in the boxes, so the order of the two calls decides which
    // values the user sees.
    edtDniZalegania->setValue(ReadRegInt(RegistryKey(), LyingDaysValue(), 30));
    edtDniNiesprzedawania->setValue(ReadRegInt(RegistryKey(), UnsoldDaysValue(), 0));
}

void TRaportTowaryZaleganieParamForm::SaveSettings()
{
    TReportParamDialog::SaveSettings();
    WriteRegInt(RegistryKey(), LyingDaysValue(), edtDniZalegania->value());
    WriteRegInt(RegistryKey(), UnsoldDaysValue(), edtDniNiesprzedawania->value());
}

void RegisterRaportTowaryZaleganieParamDialog()
{
    RegisterParamDialog(QStringLiteral("ShowRaportTowaryZaleganieParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportTowaryZaleganieParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        // The callback holds a plain pointer to the dialog, so it may be called only while the
        // dialog exists.
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
}
