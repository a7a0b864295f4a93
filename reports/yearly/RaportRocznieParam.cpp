/*
 * Asks for the year of a yearly report and, for the customer report, for a customer group.
 * SetValues() turns the given year into a full-year period and puts it on the panel, and Results()
 * reads the year back from the panel's start date. The group dialog extends both results and
 * validation by calling the year dialog's version first. Both dialogs are created through the
 * factories registered at the end.
 */
#include "reports/yearly/RaportRocznieParam.h"

#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QDate>
#include <QPushButton>

TRaportRocznieParamForm::TRaportRocznieParamForm(QWidget* Owner)
    : TRaportRocznieParamForm(Owner, QStringLiteral("RaportRocznieParamForm"))
{
}

TRaportRocznieParamForm::TRaportRocznieParamForm(QWidget* Owner, const QString& Name)
    : TReportParamDialog(Owner, Name)
{
}

void TRaportRocznieParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    // Without a year in the values, this computer's current year is used.
    const int year = Values.value(YearValue(), QDate::currentDate().year()).toInt();
    QVariantMap values = Values;
    // These entries replace any period the caller passed: 2024 becomes 1 January to 31 December
    // 2024. The panel is set after the base class has taken the values, so the year has the last
    // word.
    values.insert(QStringLiteral("PeriodKind"), int(orYear));
    values.insert(QStringLiteral("DateFrom"), QDateTime(QDate(year, 1, 1), QTime(0, 0)));
    values.insert(QStringLiteral("DateTo"), QDateTime(QDate(year, 12, 31), QTime(0, 0)));
    TReportParamDialog::SetValues(Caption, values);
    showYear(year);
}

void TRaportRocznieParamForm::showYear(int Year)
{
    // The panel's remembered month does not apply: the whole year is asked.
    OkresPanel->SetCRokChecked(true);
    OkresPanel->SetCRokValue(Year);
    OkresPanel->SetCMiesiacValue(0);
    OkresPanel->SetRange(QDateTime(QDate(Year, 1, 1), QTime(0, 0)), QDateTime(QDate(Year, 12, 31), QTime(0, 0)));
    UpdateOkButton();
}

QVariantMap TRaportRocznieParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    r.insert(QStringLiteral("PeriodKind"), int(orYear));
    // The year follows the start date, so a panel moved to 2023 returns 2023 whatever year the
    // dialog opened with.
    r.insert(YearValue(), DateFrom().date().year());
    return r;
}

bool TRaportRocznieParamForm::ValidateParams()
{
    return OkresPanel->LayoutKind() == orYear && OkresPanel->CRokChecked() && TReportParamDialog::ValidateParams();
}

TRaportKlientRocznieParamForm::TRaportKlientRocznieParamForm(QWidget* Owner)
    : TRaportRocznieParamForm(Owner, QStringLiteral("RaportKlientRocznieParamForm"))
{
    // Real groups have ids above 0, which keeps 0 free for "<Wszystkie>". The lookup is registered
    // under GroupValue(), the key LookupId() needs later.
    cmbGrupa = AddLookup(QStringLiteral("Grupa kontrahentów:"), GroupValue(),
                         QStringLiteral("SELECT ID, NAZWA FROM GRUPAFIRM WHERE ID > 0 ORDER BY NAZWA, ID"),
                         QStringLiteral("<Wszystkie>"), QStringLiteral("Grupa kontrahentów: "), QString());
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
}

QVariantMap TRaportKlientRocznieParamForm::Results() const
{
    QVariantMap r = TRaportRocznieParamForm::Results();
    // A negative id is reported as 0. Group 7 named "Hurt" returns 7, "Hurt" and the fragment with
    // that name, while 0 returns an empty name and fragment, so the list's "<Wszystkie>" text does
    // not get into the caption.
    const int group = std::max(0, LookupId(GroupValue()));
    r.insert(GroupValue(), group);
    r.insert(GroupNameValue(), group ? cmbGrupa->currentText() : QString());
    r.insert(GroupFragmentValue(),
             group ? QStringLiteral("\r\nGrupa kontrahentów: %1 ").arg(cmbGrupa->currentText()) : QString());
    return r;
}

bool TRaportKlientRocznieParamForm::ValidateParams()
{
    // 0 is a valid answer here, and only a negative id is refused.
    return TRaportRocznieParamForm::ValidateParams() && LookupId(GroupValue()) >= 0;
}

void TRaportKlientRocznieParamForm::LoadSettings()
{
    UpdateOkButton();
}

void TRaportKlientRocznieParamForm::SaveSettings() {}

void RegisterYearlyParamDialogs()
{
    RegisterParamDialog(QStringLiteral("ShowRaportRocznieParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportRocznieParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        // The callback holds a plain pointer, so it may be called only while the dialog exists.
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterParamDialog(QStringLiteral("ShowRaportKlientRocznieParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportKlientRocznieParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
}
