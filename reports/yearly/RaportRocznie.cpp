/*
 * Runs the two yearly sales reports, which share a base holding the year, its label and the layout
 * of the month columns. PrepareShow() asks for the parameters before the window appears, and an OK
 * there leads straight to the first run. AskParams() copies the dialog's results into the members,
 * and the query, titles, label and audit text are all derived from those members. They must
 * therefore change only together and only after an OK.
 */
#include "reports/yearly/RaportRocznie.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/yearly/RaportRocznieParam.h"
#include "reports/yearly/YearlyQueries.h"
#include "ui/BaseForm.h"
#include "ui/launchers/FormLauncher.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace kel::yearly;

namespace {

// The map's keys are used as parameter names, so a query and the function that builds its
// parameters have to agree on them.
void bindAll(TReportGrid& Grid, const QVariantMap& Params)
{
    for (auto it = Params.constBegin(); it != Params.constEnd(); ++it)
        Grid.SetParam(it.key(), it.value());
}

// Prepares the dialog's input: 2024 gives 1 January 2024 to 31 December 2024, both at 00:00, plus
// the year itself under YearValue(). The dates serve only the dialog, since the report queries are
// given the year number.
TReportParams yearParams(int Year)
{
    TReportParams params;
    params.PeriodKind = int(orYear);
    params.DateFrom = QDateTime(QDate(Year, 1, 1), QTime(0, 0));
    params.DateTo = QDateTime(QDate(Year, 12, 31), QTime(0, 0));
    params.Values.insert(TRaportRocznieParamForm::YearValue(), Year);
    return params;
}

} // namespace

// ---- the yearly base

TRaportRocznieForm::TRaportRocznieForm(const TDocumentWindowInputs& In, const QString& GridName,
                                       const QString& Caption)
    : TRaportDokumentForm(In, GridName)
{
    CaptionText = Caption;
    // The window title is also the dialog's caption, the export title and part of the audit text,
    // so a change here reaches all of them.
    setWindowTitle(Caption);
    // An invalid QDate has the year 0, so a server date that could not be read ends in the
    // fallback to this computer's clock.
    Year = DM ? ServerDate(*DM).year() : QDate::currentDate().year();
    if (Year <= 0)
        Year = QDate::currentDate().year();
    lblParametry = new QLabel(tsParametry);
    lblParametry->setObjectName(QStringLiteral("lblParametry"));
    ParametersLayout()->addWidget(lblParametry);
    // The name stays at the left while the months scroll.
    Grid->SetFixedColumns(1);
}

QString TRaportRocznieForm::ParametersText() const
{
    return QStringLiteral("Rok: %1").arg(Year);
}

// The constructor does not call this, because ParametersText() would still resolve to the base
// version there and miss the customer group. PrepareShow() makes the first call.
void TRaportRocznieForm::ShowParametersText()
{
    lblParametry->setText(ParametersText());
}

void TRaportRocznieForm::PrepareShow(bool& CanShow)
{
    setWindowTitle(CaptionText);
    TBaseDokumentForm::PrepareShow(CanShow);
    ShowParametersText();
    // The report is not on screen yet: its first dialog belongs to the
    // main window, and a Cancel there means no window at all. After OK
    // the window shows, even when the run failed (its error was shown).
    CanShow = AskParams(MainForm() ? MainForm() : parentWidget());
    // Run() is called directly because AskAndRun() returns false both for a Cancel and for a
    // failed run, and only the Cancel may keep the window away.
    if (CanShow)
        Run();
}

QString TRaportRocznieForm::AuditText() const
{
    // The two period dates are left null, and the year as text stands for the period.
    return ReportAuditText(TReportAudit::Period, windowTitle(), QString(), QDate(), QDate(), QString::number(Year));
}

QVector<TReportColumn> TRaportRocznieForm::YearColumns(const QString& FixedBand, const TPairColumn& First,
                                                        const TPairColumn& Second)
{
    QVector<TReportColumn> columns;
    columns.append({.Field = QStringLiteral("NAZWA"), .Caption = QStringLiteral("Nazwa"), .Band = FixedBand});
    // The 0 stands for the whole year and comes last, so "Suma" follows "XII". With the name
    // column this makes 1 + 13 * 2 = 27 columns, the two fields of a month side by side under one
    // band.
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0})
        for (const TPairColumn* c : {&First, &Second})
            columns.append({.Field = MonthField(c->Prefix, m), .Caption = c->Caption, .Decimals = c->Decimals,
                            .Sum = true, .Band = MonthBand(m)});
    return columns;
}

// ---- per customer

TRaportKlientRocznieForm::TRaportKlientRocznieForm(const TDocumentWindowInputs& In)
    : TRaportRocznieForm(In, QStringLiteral("gridObrot"), TitleText())
{
    setObjectName(QStringLiteral("RaportKlientRocznieForm"));
    Grid->SetSql(CustomerYearSql());
    Grid->SetColumns(YearColumns(QStringLiteral("Kontrahent"), {QLatin1Char('N'), QStringLiteral("[zł]"), 2},
                                 {QLatin1Char('D'), QStringLiteral("[dok.]"), 0}));
    // The base constructor could only use its own rule for print and export. From here on this
    // class's OutputAllowed() applies, which asks for rows.
    UpdateActions();
}

QString TRaportKlientRocznieForm::ParametersText() const
{
    return TRaportRocznieForm::ParametersText() + QStringLiteral("\nGrupa kontrahentów: %1")
                                                      .arg(GroupId ? GroupName : QStringLiteral("<Wszystkie>"));
}

// The dialog opens with the current year and group, so a repeated run starts from the last choice.
// The members are written only after OK, and a Cancel leaves them matching the result on screen.
bool TRaportKlientRocznieForm::AskParams(QWidget* Owner)
{
    TReportParams params = yearParams(Year);
    params.Values.insert(TRaportKlientRocznieParamForm::GroupValue(), GroupId);
    if (!ShowRaportKlientRocznieParamForm(Owner, windowTitle(), params))
        return false;
    const QVariantMap& v = params.Values;
    Year = v.value(TRaportRocznieParamForm::YearValue(), Year).toInt();
    // A negative id is taken as 0, which means all customers.
    GroupId = std::max(0, v.value(TRaportKlientRocznieParamForm::GroupValue()).toInt());
    GroupName = v.value(TRaportKlientRocznieParamForm::GroupNameValue()).toString();
    GroupFragment = v.value(TRaportKlientRocznieParamForm::GroupFragmentValue()).toString();
    ShowParametersText();
    return true;
}

void TRaportKlientRocznieForm::OpenQuery()
{
    bindAll(*Grid, CustomerYearParams(Year, GroupId));
    Grid->Open();
}

QString TRaportKlientRocznieForm::PrintTitle() const
{
    return QStringLiteral("Raport miesięcznych obrotów klientów za rok %1").arg(Year);
}

QString TRaportKlientRocznieForm::ResultCaption() const
{
    // The fragment brings its own line break: for a group "Hurt" the caption is the title with
    // "Grupa kontrahentów: Hurt" below it, and for all customers just the title.
    return PrintTitle() + GroupFragment;
}

bool TRaportKlientRocznieForm::OutputAllowed() const
{
    // A year without sales opens normally but leaves nothing to print or export.
    return !Grid->IsEmpty();
}

// ---- per goods group

TRaportGrupaRocznieForm::TRaportGrupaRocznieForm(const TDocumentWindowInputs& In)
    : TRaportRocznieForm(In, QStringLiteral("gridObrotGrupy"), TitleText())
{
    setObjectName(QStringLiteral("RaportGrupaRocznieForm"));
    Grid->SetSql(GroupYearSql());
    Grid->SetColumns(YearColumns(QStringLiteral("Towar/Grupa"), {QLatin1Char('I'), QStringLiteral("[jm]"), 3},
                                 {QLatin1Char('N'), QStringLiteral("[zł]"), 2}));
    UpdateActions();
}

// Works like the customer report's version, but the year is the only value taken over, and it too
// stays unchanged on Cancel.
bool TRaportGrupaRocznieForm::AskParams(QWidget* Owner)
{
    TReportParams params = yearParams(Year);
    if (!ShowRaportRocznieParamForm(Owner, windowTitle(), params))
        return false;
    Year = params.Values.value(TRaportRocznieParamForm::YearValue(), Year).toInt();
    ShowParametersText();
    return true;
}

void TRaportGrupaRocznieForm::OpenQuery()
{
    bindAll(*Grid, GroupYearParams(Year));
    Grid->Open();
}

QString TRaportGrupaRocznieForm::PrintTitle() const
{
    return QStringLiteral("Raport obrotu towarów z podziałem na grupy za rok %1").arg(Year);
}

QString TRaportGrupaRocznieForm::ResultCaption() const
{
    return PrintTitle();
}
