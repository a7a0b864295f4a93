/*
 * Asks for the period and the seven kinds of documents of a VAT register, and carries the answer
 * between the export's own variables and the dialog. The exporting window's call packs its values
 * into named parameters, the launcher passes them through SetValues and Results, and the call
 * unpacks them again. The check boxes are only the editing state; Flags is the result and changes
 * on confirmation. All the loops pair boxes, flags and names by position alone.
 */
#include "exchange/jpk/RaportJPKVatParam.h"

#include "reports/base/ReportRegistration.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

TRaportJPKVatParamForm::TRaportJPKVatParamForm(QWidget* Owner)
    : TRaportJPKParamForm(Owner, QStringLiteral("RaportJPKVatParamForm"))
{
    gbSprzedaz = AddGroup(QStringLiteral("gbSprzedaz"), QStringLiteral("Sprzedaż"));
    chkSprzedazFaktura = AddCheck(gbSprzedaz, QStringLiteral("chkSprzedazFaktura"), QStringLiteral("Faktury VAT"));
    chkSprzedazParagon = AddCheck(gbSprzedaz, QStringLiteral("chkSprzedazParagon"), QStringLiteral("Paragony"));
    chkSprzedazKorekta = AddCheck(gbSprzedaz, QStringLiteral("chkSprzedazKorekta"), QStringLiteral("Korekty faktur VAT"));
    chkSprzedazZakupFaktura =
        AddCheck(gbSprzedaz, QStringLiteral("chkSprzedazZakupFaktura"), QStringLiteral("Faktury zakupu"));
    chkSprzedazZakupKorekta =
        AddCheck(gbSprzedaz, QStringLiteral("chkSprzedazZakupKorekta"), QStringLiteral("Korekty faktur zakupu"));
    gbZakup = AddGroup(QStringLiteral("gbZakup"), QStringLiteral("Zakup"));
    chkZakupFaktura = AddCheck(gbZakup, QStringLiteral("chkZakupFaktura"), QStringLiteral("Faktury zakupu"));
    chkZakupKorekta = AddCheck(gbZakup, QStringLiteral("chkZakupKorekta"), QStringLiteral("Korekty faktur zakupu"));
    FinishGroups();
}

// The order must be that of TJpkVatFlags::All, Values and JpkVatFlagNames. Swapping two boxes here
// would silently exchange two kinds of documents, for instance index 1, the receipts, with index
// 2, the invoice corrections.
std::array<QCheckBox*, 7> TRaportJPKVatParamForm::boxes() const
{
    return {chkSprzedazFaktura, chkSprzedazParagon, chkSprzedazKorekta, chkSprzedazZakupFaktura,
            chkSprzedazZakupKorekta, chkZakupFaktura, chkZakupKorekta};
}

void TRaportJPKVatParamForm::SetParams(const QString& Caption, const QDateTime& DataOd, const QDateTime& DataDo,
                                       const TJpkVatFlags& Value)
{
    TBaseRaportParamForm::SetParams(Caption, DataOd, DataDo);
    const std::array<bool, 7> values = Value.Values();
    const std::array<QCheckBox*, 7> b = boxes();
    for (size_t i = 0; i < b.size(); ++i)
        b[i]->setChecked(values[i]);
    // Storing the given flags at once is what makes Results return them unchanged after Cancel.
    Flags = Value;
}

void TRaportJPKVatParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TRaportJPKParamForm::SetValues(Caption, Values);
    TJpkVatFlags flags;
    const std::array<bool*, 7> all = flags.All();
    // A flag missing from the launcher's values counts as checked. The writes go through pointers
    // into the local flags, which SetParams then takes as a whole.
    for (size_t i = 0; i < all.size(); ++i)
        *all[i] = Values.value(JpkVatFlagNames[i], true).toBool();
    SetParams(Caption, Values.value(QStringLiteral("DateFrom")).toDateTime(),
              Values.value(QStringLiteral("DateTo")).toDateTime(), flags);
    // The width grows to at least 320 but never shrinks: 280 becomes 320 and 400 stays. The height
    // follows the content.
    resize(std::max(width(), 320), sizeHint().height());
}

QVariantMap TRaportJPKVatParamForm::Results() const
{
    QVariantMap r = TRaportJPKParamForm::Results();
    // Read from Flags and not from the boxes, so ticks changed before a Cancel do not get out.
    const std::array<bool, 7> values = Flags.Values();
    for (size_t i = 0; i < values.size(); ++i)
        r.insert(JpkVatFlagNames[i], values[i]);
    return r;
}

void TRaportJPKVatParamForm::btnOKClick()
{
    // The base has to run first, because its ModalResult tells whether the period was accepted.
    TRaportJPKParamForm::btnOKClick();
    // A refused period leaves the dialog open and the flags as they were.
    if (ModalResult() == mrNone)
        return;
    const std::array<QCheckBox*, 7> b = boxes();
    const std::array<bool*, 7> all = Flags.All();
    for (size_t i = 0; i < b.size(); ++i)
        *all[i] = b[i]->isChecked();
}

void RegisterRaportJPKVatParamForm()
{
    RegisterReportParamDialog<TRaportJPKVatParamForm>("ShowRaportJPKVatParamForm");
}

bool ShowRaportJPKVatParamForm(QWidget* Owner, const QString& Caption, QDate& DataOd, QDate& DataDo,
                               TJpkVatFlags& Flags)
{
    TReportParams params = JpkPeriodParams(DataOd, DataDo);
    const std::array<bool, 7> values = Flags.Values();
    for (size_t i = 0; i < values.size(); ++i)
        params.Values.insert(JpkVatFlagNames[i], values[i]);
    // The global overload taking TReportParams is the launcher; it updates params in place, and
    // the lines below read the answer from there.
    const bool ok = ::ShowRaportJPKVatParamForm(Owner, Caption, params);
    TakeJpkPeriod(params, DataOd, DataDo);
    const std::array<bool*, 7> all = Flags.All();
    // The present flag is the default, so a name absent from the answer leaves that flag alone.
    for (size_t i = 0; i < all.size(); ++i)
        *all[i] = params.Values.value(JpkVatFlagNames[i], *all[i]).toBool();
    return ok;
}
