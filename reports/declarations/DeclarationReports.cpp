/*
 * Runs three declaration reports through one shared form. Each concrete window only hands its
 * names, statement, columns and dialog function to TDeclarationReportForm. ShowParams then passes
 * the current period to that dialog and takes back the chosen one, and RunQueries binds it and
 * opens the grid. The dialogs replace a missing period with real dates, so a run has both ends to
 * bind and to print.
 */
#include "reports/declarations/DeclarationReports.h"

#include "core/Login.h"
#include "core/MirtUtils.h"
#include "reports/base/ReportPeriod.h"
#include "reports/base/ReportTransaction.h"
#include "reports/declarations/DeclarationQueries.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

using namespace kel::declarations;

// ---- the dialogs

TDeclarationParamForm::TDeclarationParamForm(QWidget* Owner, const QString& Name, TOkresRodzaj Kind)
    : TReportParamDialog(Owner, Name)
    , m_kind(Kind)
{
}

// Overwrites the kind of period the caller sent, so the dialog opens on its own m_kind whatever
// the report held before. The change goes into a copy and must precede the base call that receives
// it.
void TDeclarationParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    QVariantMap values = Values;
    values.insert(QStringLiteral("PeriodKind"), int(m_kind));
    TReportParamDialog::SetValues(Caption, values);
}

// Turns "no period" into two dates, since the statements have no form without bounds and Heading()
// prints both days. With a warehouse start of 10 March 2015 14:30, DateFrom becomes 10 March 2015
// 00:00 and DateTo today at 00:00.
QVariantMap TDeclarationParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    if (NoPeriod()) {
        const QDateTime start = MirtValues.MAGAZYNSTART_DATA.isValid()
                                    ? MirtValues.MAGAZYNSTART_DATA
                                    : QDateTime(QDate(1900, 1, 1), QTime(0, 0));
        r.insert(QStringLiteral("DateFrom"), QDateTime(start.date(), QTime(0, 0)));
        r.insert(QStringLiteral("DateTo"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        // Cleared because the entries above now describe an ordinary range; left set, the flag
        // would contradict them.
        r.insert(QStringLiteral("WholePeriod"), false);
    }
    return r;
}

TRaportTowarDeklaracjaKwartalnaParamForm::TRaportTowarDeklaracjaKwartalnaParamForm(QWidget* Owner)
    : TDeclarationParamForm(Owner, QStringLiteral("RaportTowarDeklaracjaKwartalnaParamForm"), orInterval)
{
}

TRaportBaterieParamForm::TRaportBaterieParamForm(QWidget* Owner)
    : TDeclarationParamForm(Owner, QStringLiteral("RaportBaterieParamForm"), orAll)
{
}

TRaportOpakowaniaParamForm::TRaportOpakowaniaParamForm(QWidget* Owner)
    : TDeclarationParamForm(Owner, QStringLiteral("RaportOpakowaniaParamForm"), orAll)
{
}

// ---- the reports

TDeclarationReportForm::TDeclarationReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection,
                                               const QString& Name, const QString& Caption,
                                               const QString& ExportTitle, const QString& Sql,
                                               const QVector<TReportColumn>& Columns, TDialog Dialog)
    : TBaseRaportForm(Owner, AppWindow, Connection)
    , m_exportTitle(ExportTitle)
    , m_dialog(Dialog)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    WholePeriod = false;
    actExport->setText(QStringLiteral("Eksport do XLS"));
    lblPoziom = AddLevelLabel(QStringLiteral("lblPoziom"));
    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    // Statement and columns are set once here; RunQueries changes only the bounds.
    gridRaport->SetSql(Sql);
    gridRaport->SetColumns(Columns);
    ClientArea()->layout()->addWidget(gridRaport);
    // The cast is unchecked, so it relies on the client area being laid out by a QVBoxLayout. The
    // stretch gives the grid the spare height, leaving the label its own.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(gridRaport, 1);
    // Comes last, when the grid already exists. Called from a constructor, it cannot reach an
    // override in a derived window.
    UpdateActions();
}

// Prints the days as chosen, not the half-open bounds given to the query, whose end is itself
// excluded. PrintTitle() returns the same text, so a change here also alters the printout.
QString TDeclarationReportForm::Heading() const
{
    return windowTitle() + QStringLiteral("\r\nza okres od %1 do %2")
                               .arg(ShortDateText(DateFrom.date()), ShortDateText(DateTo.date()));
}

// A cancelled dialog returns before TakePeriod, so the window keeps its former period.
bool TDeclarationReportForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    if (!m_dialog(Owner, windowTitle(), params))
        return false;
    TakePeriod(params);
    // Forced off after TakePeriod as well, because RunQueries always binds DateFrom and DateTo.
    WholePeriod = false;
    return true;
}

void TDeclarationReportForm::RunQueries()
{
    // Closed first, so that the rows of the former period are gone before the new bounds and
    // caption are set.
    gridRaport->Close();
    const TReportPeriod period = HalfOpenPeriod(DateFrom, DateTo);
    gridRaport->SetParam(QStringLiteral("OD"), period.From);
    gridRaport->SetParam(QStringLiteral("DO"), period.Until);
    lblPoziom->setText(QStringLiteral("Za okres od %1 do %2")
                           .arg(ShortDateText(DateFrom.date()), ShortDateText(DateTo.date())));
    gridRaport->Open();
}

// The window title has an ending that the export title lacks; as Heading() uses the window title,
// the ending is printed too. X_GRUPA is selected by the statement but gets no column.
TRaportTowarDeklaracjaKwartalnaForm::TRaportTowarDeklaracjaKwartalnaForm(QWidget* Owner, int AppWindow,
                                                                         kel::db::Connection* Connection)
    : TDeclarationReportForm(
          Owner, AppWindow, Connection, QStringLiteral("RaportTowarDeklaracjaKwartalnaForm"),
          QStringLiteral("Deklaracja okresowa ilości i wagi przyjętego towaru - ZESTAWIENIA"),
          QStringLiteral("Deklaracja okresowa ilości i wagi przyjętego towaru"), GoodsDeclarationSql(),
          {{QStringLiteral("GRUPA"), QStringLiteral("Grupa towarów")},
           {QStringLiteral("ILOSC_CALKOWITA"), QStringLiteral("Ilość"), 3, true},
           {.Field = QStringLiteral("WAGA_CALKOWITA"), .Caption = QStringLiteral("Waga"), .Decimals = 3,
            .Sum = true, .SumSuffix = QStringLiteral(" kg")}},
          &ShowRaportTowarDeklaracjaKwartalnaParamForm)
{
}

// WAGA is the weight of a single battery and so has no total, unlike the two columns after it.
// Rows are grouped by B.ID, which is not shown, so two types with the same name and weight appear
// as two like rows.
TRaportBaterieForm::TRaportBaterieForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TDeclarationReportForm(
          Owner, AppWindow, Connection, QStringLiteral("RaportBaterieForm"),
          QStringLiteral("Deklaracja okresowa wagi i ilości przyjętych baterii i akumulatorów"),
          QStringLiteral("Deklaracja okresowa wagi i ilości przyjętych baterii i akumulatorów"),
          BatteriesDeclarationSql(),
          {{QStringLiteral("RODZAJ"), QStringLiteral("Rodzaj")},
           {QStringLiteral("TYP"), QStringLiteral("Typ")},
           {QStringLiteral("WAGA"), QStringLiteral("Waga [kg]"), 3},
           {.Field = QStringLiteral("ILOSC_CALKOWITA"), .Caption = QStringLiteral("Ilość całkowita [szt]"),
            .Decimals = 0, .Sum = true, .SumSuffix = QStringLiteral(" szt")},
           {.Field = QStringLiteral("WAGA_CALKOWITA"), .Caption = QStringLiteral("Waga całkowita [kg]"),
            .Decimals = 3, .Sum = true, .SumSuffix = QStringLiteral(" kg")}},
          &ShowRaportBaterieParamForm)
{
    actResetuj->setVisible(false);
}

TRaportOpakowaniaForm::TRaportOpakowaniaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TDeclarationReportForm(
          Owner, AppWindow, Connection, QStringLiteral("RaportOpakowaniaForm"),
          QStringLiteral("Deklaracja okresowa ilości i wagi przyjętych opakowań"),
          QStringLiteral("Deklaracja okresowa ilości i wagi przyjętych opakowań"), PackagingDeclarationSql(),
          {{QStringLiteral("OPAKOWANIE"), QStringLiteral("Opakowanie")},
           {.Field = QStringLiteral("WAGA_CALKOWITA"), .Caption = QStringLiteral("Waga całkowita [kg]"),
            .Decimals = 3, .Sum = true, .SumSuffix = QStringLiteral(" kg")}},
          &ShowRaportOpakowaniaParamForm)
{
    actResetuj->setVisible(false);
}

void RegisterDeclarationReportWindows()
{
    // Each dialog is registered under the name of the function its report passes to the base
    // constructor, so a renamed one must be changed in both places.
    RegisterReportParamDialog<TRaportTowarDeklaracjaKwartalnaParamForm>("ShowRaportTowarDeklaracjaKwartalnaParamForm");
    RegisterReportParamDialog<TRaportBaterieParamForm>("ShowRaportBaterieParamForm");
    RegisterReportParamDialog<TRaportOpakowaniaParamForm>("ShowRaportOpakowaniaParamForm");
    RegisterReportFormOnOwnTransaction<TRaportTowarDeklaracjaKwartalnaForm>("ShowRaportTowarDeklaracjaKwartalnaForm");
    RegisterReportFormOnOwnTransaction<TRaportBaterieForm>("ShowRaportBaterieForm");
    RegisterReportFormOnOwnTransaction<TRaportOpakowaniaForm>("ShowRaportOpakowaniaForm");
}
