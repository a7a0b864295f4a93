/*
 * Lets the user choose the period, origins and goods group of the reports by origin, and turns the
 * choice into named values. The issue dialog extends the receipt dialog, and each of its overrides
 * calls the base first and then handles the issue origin. An origin is a number from 0 to 2 that
 * is also the index of its radio button, so the member, the checked button, the result and the
 * stored setting all carry the same number. Values from outside pass through clampOrigin before
 * they reach a button.
 */
#include "reports/origins/OriginParams.h"

#include "core/MirtSettings.h"
#include "reports/base/ReportRegistration.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

using namespace kel::originvalues;

namespace {


// The result is used as an array index, so anything outside 0 to 2 is replaced: 7 with default 1
// gives 1.
int clampOrigin(int Origin, int Default)
{
    return Origin >= 0 && Origin <= 2 ? Origin : Default;
}

} // namespace

// Fills Buttons in origin order: 0 home, 1 abroad, 2 both. The shared parent box makes the three
// buttons exclude one another, apart from those of another box.
QGroupBox* TRaportTowarPrzyjeciaParamForm::originBox(QWidget* Parent, const QString& Caption, const char* Name,
                                                    QRadioButton* (&Buttons)[3])
{
    auto* box = new QGroupBox(Caption, Parent);
    box->setObjectName(QString::fromLatin1(Name));
    auto* row = new QHBoxLayout(box);
    const QString captions[] = {QStringLiteral("kraj"), QStringLiteral("zagranica"), QStringLiteral("kraj i zagranica")};
    for (int i = 0; i < 3; ++i) {
        Buttons[i] = new QRadioButton(captions[i], box);
        row->addWidget(Buttons[i]);
    }
    row->addStretch(1);
    return box;
}

TRaportTowarPrzyjeciaParamForm::TRaportTowarPrzyjeciaParamForm(QWidget* Owner, const QString& Name)
    : TReportParamDialog(Owner, Name)
{
    QWidget* area = FieldsLayout()->parentWidget();
    QRadioButton* buttons[3] = {};
    gbPrzyjecia = originBox(area, QStringLiteral("Przyjęcia:"), "gbPrzyjecia", buttons);
    rbPrzyjeciaKraj = buttons[0];
    rbPrzyjeciaZagranica = buttons[1];
    rbPrzyjeciaWszystkie = buttons[2];
    FieldsLayout()->addRow(gbPrzyjecia);
    // QRadioButton emits clicked for the user's action but not for setChecked, which is why
    // setReceipt has to store the number itself.
    for (int i = 0; i < 3; ++i)
        connect(buttons[i], &QRadioButton::clicked, this, [this, i] { m_receipt = i; });
    cmbGrupa = AddLookup(QStringLiteral("Grupa towarów:"), GroupValue(),
                         QStringLiteral("SELECT ID, NAZWA FROM GRUPATOWAROW ORDER BY NAZWA, ID"),
                         QStringLiteral("<Wszystkie>"), QString(), QString());
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
    setReceipt(1);
    resize(440, sizeHint().height());
}

// Origin must be 0, 1 or 2, as it indexes the buttons unchecked.
void TRaportTowarPrzyjeciaParamForm::setReceipt(int Origin)
{
    m_receipt = Origin;
    QRadioButton* buttons[] = {rbPrzyjeciaKraj, rbPrzyjeciaZagranica, rbPrzyjeciaWszystkie};
    buttons[Origin]->setChecked(true);
}

// A negative lookup id becomes 0, the value for all groups.
int TRaportTowarPrzyjeciaParamForm::GroupId() const
{
    return std::max(0, LookupId(GroupValue()));
}

QString TRaportTowarPrzyjeciaParamForm::GroupName() const
{
    return GroupId() > 0 ? cmbGrupa->currentText() : QString();
}

// The group arrives as GroupId but the lookup was added under GroupValue(), so it is copied to
// that name. The period kind is forced to a month whatever the caller passed, and the year is
// ticked once the base has applied its values.
void TRaportTowarPrzyjeciaParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    QVariantMap values = Values;
    values.insert(GroupValue(), Values.value(kGroupId, 0));
    // A month, the year ticked.
    values.insert(QStringLiteral("PeriodKind"), int(orMonth));
    TReportParamDialog::SetValues(Caption, values);
    OkresPanel->SetCRokChecked(true);
    setReceipt(clampOrigin(Values.value(kReceipt, 1).toInt(), 1));
}

// The lookup's own keys are taken out and the group goes back under the names the reports read,
// the reverse of the renaming in SetValues.
QVariantMap TRaportTowarPrzyjeciaParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.remove(GroupValue());
    r.remove(GroupValue() + QStringLiteral("Fragment"));
    r.insert(kReceipt, m_receipt);
    r.insert(kGroupId, GroupId());
    r.insert(kGroupName, GroupName());
    return r;
}

// With nothing stored the origin falls to 0, whereas SetValues falls back to 1.
void TRaportTowarPrzyjeciaParamForm::LoadSettings()
{
    TReportParamDialog::LoadSettings();
    setReceipt(clampOrigin(ReadRegInt(RegistryKey(), QStringLiteral("PRZYJECIA"), 0), 0));
}

void TRaportTowarPrzyjeciaParamForm::SaveSettings()
{
    TReportParamDialog::SaveSettings();
    WriteRegInt(RegistryKey(), QStringLiteral("PRZYJECIA"), m_receipt);
}

// ---- the issue report's dialog

TRaportTowarWydaniaPrzyjeciaParamForm::TRaportTowarWydaniaPrzyjeciaParamForm(QWidget* Owner)
    : TRaportTowarPrzyjeciaParamForm(Owner, QStringLiteral("RaportTowarWydaniaPrzyjeciaParamForm"))
{
    QRadioButton* buttons[3] = {};
    gbWydania = originBox(FieldsLayout()->parentWidget(), QStringLiteral("Wydania:"), "gbWydania", buttons);
    rbWydaniaKraj = buttons[0];
    rbWydaniaZagranica = buttons[1];
    rbWydaniaWszystkie = buttons[2];
    // Inserted at row 1 rather than appended, so the issue box stands above the goods group the
    // base constructor has already added.
    FieldsLayout()->insertRow(1, gbWydania);
    for (int i = 0; i < 3; ++i)
        connect(buttons[i], &QRadioButton::clicked, this, [this, i] { m_issue = i; });
    setIssue(2);
    resize(440, sizeHint().height());
}

void TRaportTowarWydaniaPrzyjeciaParamForm::setIssue(int Origin)
{
    m_issue = Origin;
    QRadioButton* buttons[] = {rbWydaniaKraj, rbWydaniaZagranica, rbWydaniaWszystkie};
    buttons[Origin]->setChecked(true);
}

// The base sets the period, receipts and group; a missing or out-of-range issue origin becomes 2,
// both.
void TRaportTowarWydaniaPrzyjeciaParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TRaportTowarPrzyjeciaParamForm::SetValues(Caption, Values);
    setIssue(clampOrigin(Values.value(kIssue, 2).toInt(), 2));
}

QVariantMap TRaportTowarWydaniaPrzyjeciaParamForm::Results() const
{
    QVariantMap r = TRaportTowarPrzyjeciaParamForm::Results();
    r.insert(kIssue, m_issue);
    return r;
}

void TRaportTowarWydaniaPrzyjeciaParamForm::LoadSettings()
{
    TRaportTowarPrzyjeciaParamForm::LoadSettings();
    setIssue(clampOrigin(ReadRegInt(RegistryKey(), QStringLiteral("WYDANIA"), 0), 0));
}

// The base stores its own settings first; the issue origin goes under the same registry key with
// its own name.
void TRaportTowarWydaniaPrzyjeciaParamForm::SaveSettings()
{
    TRaportTowarPrzyjeciaParamForm::SaveSettings();
    WriteRegInt(RegistryKey(), QStringLiteral("WYDANIA"), m_issue);
}

void RegisterOriginParamDialogs()
{
    RegisterReportParamDialog<TRaportTowarPrzyjeciaParamForm>("ShowRaportTowarPrzyjeciaParamForm");
    RegisterReportParamDialog<TRaportTowarWydaniaPrzyjeciaParamForm>("ShowRaportTowarWydaniaPrzyjeciaParamForm");
}
