/*
 * Collects the day, the warehouses and the goods options for two stock reports. SetValues fills
 * the controls from the report's values, LoadSettings puts remembered choices over them, and a
 * click on OK copies the ticked warehouses into members that SaveSettings and Results then read.
 * The expiry dialog extends each of these steps by calling the base version first and adding its
 * three check boxes.
 */
#include "reports/stock/StockDayParams.h"

#include "core/MirtSettings.h"
#include "reports/base/ReportRegistration.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

using namespace kel::stockvalues;

namespace {

// Keys of the value map, shared by SetValues and Results so that what one hands back the other can
// take.
const QString kExpired = QStringLiteral("Expired");
const QString kValid = QStringLiteral("Valid");
const QString kNoDate = QStringLiteral("NoDate");

QCheckBox* checkBox(QWidget* Parent, const QString& Caption, const char* Name)
{
    auto* box = new QCheckBox(Caption, Parent);
    box->setObjectName(QString::fromLatin1(Name));
    return box;
}

} // namespace

TStockDayParamForm::TStockDayParamForm(QWidget* Owner, const QString& Name, const QString& Prefix)
    : TReportParamDialog(Owner, Name)
    , m_prefix(Prefix)
{
    OkresPanel->SetCaptionDzien(QStringLiteral("Stan na dzień:"));
    // The widget that carries the fields layout becomes the parent of the controls added to it.
    QWidget* area = FieldsLayout()->parentWidget();
    lstMagazyny = new TWarehouseCheckList(area);
    lstMagazyny->setMinimumHeight(140);
    FieldsLayout()->addRow(new QLabel(QStringLiteral("Magazyny:"), area), lstMagazyny);
    chkUkryte = checkBox(area, QString(), "chkUkryte");
    FieldsLayout()->addRow(new QLabel(QStringLiteral("Również ukryte towary:"), area), chkUkryte);
    // ValidateParams depends on the ticks, so the OK button has to be judged again whenever they
    // change.
    connect(lstMagazyny, &TWarehouseCheckList::CheckedChanged, this, [this] { UpdateOkButton(); });
    resize(420, 420);
}

void TStockDayParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    OkresPanel->SetControlAlignment(caHor);
    OkresPanel->SetOkresRodzaj(orDay);
    const QDateTime day = Values.value(QStringLiteral("DateFrom")).toDateTime();
    // The report covers one day, so the same value serves as both ends of the period.
    SetParams(Caption, day, day);
    OpenLookups();
    // The list must be filled before any id can be ticked. Rows with an id of 0 or below are left
    // out, and ID settles the order of equal names.
    lstMagazyny->Fill(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN WHERE ID > 0 ORDER BY NAZWA, ID"));
    TIntegerDynArray ids;
    // A missing key gives an empty list, so no warehouse starts ticked.
    for (const QVariant& v : Values.value(kWarehouseIds).toList())
        ids.append(v.toInt());
    lstMagazyny->SetCheckedIds(ids);
    chkUkryte->setChecked(Values.value(kHidden, false).toBool());
    UpdateOkButton();
}

bool TStockDayParamForm::ValidateParams()
{
    // The base check and at least one ticked warehouse are both required; the list is not asked
    // when the base check fails.
    return TReportParamDialog::ValidateParams() && !lstMagazyny->CheckedIds().isEmpty();
}

void TStockDayParamForm::LoadSettings()
{
    TReportParamDialog::LoadSettings();
    // Without a remembered value the ticks made by SetValues stay. With one they are replaced; the
    // name is the prefix plus a suffix, such as RAPORTMAGAZYNPARAM_MAGAZYN_IDS.
    if (RegValueExists(RegistryKey(), IdsValue())) {
        // Zeros and repeats dropped; an id no longer listed stays unticked.
        TIntegerDynArray ids;
        IntArrayParse(ReadRegString(RegistryKey(), IdsValue(), QString()), QLatin1Char(','), ids);
        lstMagazyny->SetCheckedIds(ids);
    }
    chkUkryte->setChecked(ReadRegBool(RegistryKey(), HiddenValue(), false));
    UpdateOkButton();
}

void TStockDayParamForm::SaveSettings()
{
    TReportParamDialog::SaveSettings();
    // Writes the ids captured by btnOKClick, not the list's present ticks, so a save without that
    // click would not store what is on screen.
    WriteRegString(RegistryKey(), IdsValue(), IntArrayJoin(m_ids, QLatin1Char(',')));
    WriteRegBool(RegistryKey(), HiddenValue(), chkUkryte->isChecked());
}

void TStockDayParamForm::btnOKClick()
{
    // Both are captured before the base handler runs, so that anything it starts which reads
    // SaveSettings or Results sees the ticks of this click. Ids and names are taken together and
    // so describe the same warehouses.
    m_ids = lstMagazyny->CheckedIds();
    m_names = lstMagazyny->CheckedNames();
    TReportParamDialog::btnOKClick();
}

QVariantMap TStockDayParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    // The ids travel as a list of variants because SetValues reads them back with toList. Ids 3
    // and 7 become a list of two, while their names become one text with a comma between them.
    QVariantList ids;
    for (int id : m_ids)
        ids.append(id);
    r.insert(kWarehouseIds, ids);
    r.insert(kWarehouseNames, m_names.join(QStringLiteral(", ")));
    r.insert(kHidden, chkUkryte->isChecked());
    return r;
}

// ---- stock at a day's end

TRaportMagazynyParamForm::TRaportMagazynyParamForm(QWidget* Owner)
    : TStockDayParamForm(Owner, QStringLiteral("RaportMagazynyParamForm"), QStringLiteral("RAPORTMAGAZYNPARAM"))
{
}

// ---- expiry dates

TRaportDataWaznosciParamForm::TRaportDataWaznosciParamForm(QWidget* Owner)
    : TStockDayParamForm(Owner, QStringLiteral("RaportDataWaznosciParamForm"),
                         QStringLiteral("RAPORT_DATA_WAZNOSCI_PARAM"))
{
    QWidget* area = FieldsLayout()->parentWidget();
    chkPrzeterminowane = checkBox(area, QStringLiteral("Towary przeterminowane"), "chkPrzeterminowane");
    chkWazne = checkBox(area, QStringLiteral("Towary z datą ważności"), "chkWazne");
    chkBezDaty = checkBox(area, QStringLiteral("Towary bez  daty ważności"), "chkBezDaty");
    for (QCheckBox* box : {chkPrzeterminowane, chkWazne, chkBezDaty})
        FieldsLayout()->addRow(box);
    // Replaces the base size of 420 by 420 to make room for the three added rows.
    resize(420, 500);
}

void TRaportDataWaznosciParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TStockDayParamForm::SetValues(Caption, Values);
    // An option missing from the map counts as not ticked.
    chkPrzeterminowane->setChecked(Values.value(kExpired, false).toBool());
    chkWazne->setChecked(Values.value(kValid, false).toBool());
    chkBezDaty->setChecked(Values.value(kNoDate, false).toBool());
}

QVariantMap TRaportDataWaznosciParamForm::Results() const
{
    QVariantMap r = TStockDayParamForm::Results();
    r.insert(kExpired, chkPrzeterminowane->isChecked());
    r.insert(kValid, chkWazne->isChecked());
    r.insert(kNoDate, chkBezDaty->isChecked());
    return r;
}

void TRaportDataWaznosciParamForm::LoadSettings()
{
    TStockDayParamForm::LoadSettings();
    // The names here must match those in SaveSettings letter for letter, or a choice is stored but
    // not found again. The dialog's own prefix gives, for instance,
    // RAPORT_DATA_WAZNOSCI_PARAM_WAZNE.
    chkPrzeterminowane->setChecked(ReadRegBool(RegistryKey(), m_prefix + QStringLiteral("_PRZETERMINOWANE"), false));
    chkWazne->setChecked(ReadRegBool(RegistryKey(), m_prefix + QStringLiteral("_WAZNE"), false));
    chkBezDaty->setChecked(ReadRegBool(RegistryKey(), m_prefix + QStringLiteral("_BEZ_DATY_WAZNOSCI"), false));
}

void TRaportDataWaznosciParamForm::SaveSettings()
{
    TStockDayParamForm::SaveSettings();
    WriteRegBool(RegistryKey(), m_prefix + QStringLiteral("_PRZETERMINOWANE"), chkPrzeterminowane->isChecked());
    WriteRegBool(RegistryKey(), m_prefix + QStringLiteral("_WAZNE"), chkWazne->isChecked());
    WriteRegBool(RegistryKey(), m_prefix + QStringLiteral("_BEZ_DATY_WAZNOSCI"), chkBezDaty->isChecked());
}

void RegisterStockDayParamDialogs()
{
    // The texts are the names under which the dialogs are registered, so renaming a class does not
    // require changing them.
    RegisterReportParamDialog<TRaportMagazynyParamForm>("ShowRaportMagazynyParamForm");
    RegisterReportParamDialog<TRaportDataWaznosciParamForm>("ShowRaportDataWaznosciParamForm");
}
