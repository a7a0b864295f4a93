/*
 * Shows sales profitability for a period, either as monthly totals or as single documents,
 * together with the dialog that asks for the parameters. ShowParams() copies the dialog's answers
 * into the form, and RunQueries() then picks one of two stacked grids by Monthly, fills its
 * parameters and opens it. A row of the first grid leads to a detail window for its month, a row
 * of the second to the document itself. The right to see costs is read once, before the first
 * dialog, and decides on the cost columns, the cost printout and a query parameter.
 */
#include "reports/turnover/RaportObrotOkresowo.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportRegistration.h"
#include "reports/output/MirtReports.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "reports/turnover/ProfitabilityQueries.h"
#include "reports/turnover/RaportObrotOkresowoDetail.h"
#include "reports/turnover/TurnoverQueries.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Suffix of the result key that holds a lookup's text: ShowParams() reads the id under
// GroupValue() and the wording for the headings under GroupValue() + "Fragment".
const QString kOkresowoFragment = QStringLiteral("Fragment");
} // namespace

// ---- the dialog

TRaportGrupowanieMiesieczneParamForm::TRaportGrupowanieMiesieczneParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportGrupowanieMiesieczneParamForm"))
{
    chkMiesiecznie = new QCheckBox(QStringLiteral("  Grupuj miesięcznie"), FieldsLayout()->parentWidget());
    chkMiesiecznie->setObjectName(QStringLiteral("chkMiesiecznie"));
    FieldsLayout()->addRow(chkMiesiecznie);
    cmbGrupaFirm = AddLookup(QStringLiteral("Grupa firm:"), GroupValue(), TTurnoverQueries::CustomerGroupsByIdSql(),
                             QStringLiteral("<Wszystkie>"), QStringLiteral(", grupa firm: "),
                             QStringLiteral(", wszystkie grupy"));
    cmbGrupaFirm->setObjectName(QStringLiteral("cmbGrupaFirm"));
    cmbProfil = AddLookup(QStringLiteral("Profil działalności:"), ProfileValue(), TProfitabilityQueries::ProfilesSql(),
                          QStringLiteral("< wszystkie >"), QStringLiteral(", profil działalności: "),
                          QStringLiteral(", wszystkie profile działalności"));
    cmbProfil->setObjectName(QStringLiteral("cmbProfil"));
    // Keeps the dialog at least 400 pixels wide and fits its height to the rows added above, so it
    // has to come after them.
    resize(std::max(width(), 400), sizeHint().height());
}

void TRaportGrupowanieMiesieczneParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    // The group and the profile come from the report, not from what the
    // dialog remembers.
    QVariantMap kept = PeriodValues(Values);
    // A key missing from Values goes on as 0, so the base gets both entries each time.
    for (const QString& key : {GroupValue(), ProfileValue()})
        kept.insert(key, Values.value(key, 0));
    TReportParamDialog::SetValues(Caption, kept);
}

QVariantMap TRaportGrupowanieMiesieczneParamForm::Results() const
{
    // The base collects the period and the lookups; the check box is not one of its lookups, so
    // its state is added here under the key that ShowParams() reads back.
    QVariantMap r = TReportParamDialog::Results();
    r.insert(MonthlyValue(), chkMiesiecznie->isChecked());
    return r;
}

void TRaportGrupowanieMiesieczneParamForm::LoadSettings()
{
    // Only the check box is restored, as SetValues() takes the group and the profile from the
    // report. With nothing remembered it starts unchecked, which gives the list of documents.
    chkMiesiecznie->setChecked(ReadRegBool(RegistryKey(), MonthlyValue(), false));
    UpdateOkButton();
}

void TRaportGrupowanieMiesieczneParamForm::SaveSettings()
{
    // Must use the same key as LoadSettings(), or the choice would not come back the next time.
    WriteRegBool(RegistryKey(), MonthlyValue(), chkMiesiecznie->isChecked());
}

// ---- the report

TRaportObrotOkresowoForm::TRaportObrotOkresowoForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportObrotOkresowoForm"));
    setWindowTitle(QStringLiteral("Rentowność sprzedaży - ZESTAWIENIA"));
    resize(1000, 600);
    actDrukuj->setText(QStringLiteral("Drukuj zestawienie"));
    actExport->setText(QStringLiteral("Eksport do XLS"));
    actResetuj->setText(QStringLiteral("Resetuj wygląd listy"));

    actWydrukKosztow = new QAction(QStringLiteral("Wydruk kosztów z podziałem na grupy towarów"), this);
    actWydrukKosztow->setObjectName(QStringLiteral("actWydrukKosztow"));
    actWydrukKosztow->setEnabled(false);
    pmWydruki = new QMenu(QStringLiteral("Wydruki"), this);
    pmWydruki->setObjectName(QStringLiteral("pmWydruki"));
    pmWydruki->addAction(actWydrukKosztow);
    btnWydruki = new QToolButton(BarManager);
    btnWydruki->setObjectName(QStringLiteral("btnWydruki"));
    btnWydruki->setText(QStringLiteral("Wydruki"));
    btnWydruki->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnWydruki->setPopupMode(QToolButton::InstantPopup);
    btnWydruki->setMenu(pmWydruki);
    // Before the spacer that pushes "Wykonaj ponownie" to the right.
    QAction* spacer = BarManager->actions().value(BarManager->actions().indexOf(actResetuj) + 1);
    // The spacer is found by position, as the action right after actResetuj, so this depends on
    // the order of the base's bar. With nothing after actResetuj, value() would give null and both
    // inserts would append at the end.
    BarManager->insertSeparator(spacer);
    m_wydruki = BarManager->insertWidget(spacer, btnWydruki);

    lblLevel = ReportLevelLabel(ClientArea(), QStringLiteral("lblLevel"));
    ClientArea()->layout()->addWidget(lblLevel);
    pnlGrids = new QStackedWidget(ClientArea());
    pnlGrids->setObjectName(QStringLiteral("pnlGrids"));
    ClientArea()->layout()->addWidget(pnlGrids);
    // The cast holds only while the client area has a vertical box layout. The stretch gives the
    // spare height to the grids and leaves the label at its own height.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(pnlGrids, 1);

    gridRaport = AddGrid(pnlGrids, QStringLiteral("QMiesiac"));
    // Besides the columns below, the query has to return ROK_NR and MIESIAC_NR, the numeric year
    // and month that OpenMonth() builds its dates from.
    gridRaport->SetSql(TProfitabilityQueries::SalesMonthsSql());
    gridRaport->SetColumns({{QStringLiteral("ROK"), QStringLiteral("Rok")},
                            {QStringLiteral("MIESIAC"), QStringLiteral("Miesiąc")},
                            {QStringLiteral("PROFIL"), QStringLiteral("Profil")},
                            {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Obrót netto"), 2, true},
                            {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Obrót brutto"), 2, true},
                            {QStringLiteral("KOSZT"), QStringLiteral("Koszt netto"), 2, true},
                            {QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true},
                            MarkupColumn(),
                            MarginColumn()});
    pnlGrids->addWidget(gridRaport);

    gridFaktury = AddGrid(pnlGrids, QStringLiteral("QFaktury"));
    // OpenDocument() reads TYP and ID from these rows, so the query has to keep returning both.
    gridFaktury->SetSql(TProfitabilityQueries::SalesDocumentsSql());
    gridFaktury->SetColumns(QVector<TReportColumn>{{QStringLiteral("PROFIL"), QStringLiteral("Profil")}}
                            + DocumentProfitColumns(QStringLiteral("Marza")));
    pnlGrids->addWidget(gridFaktury);
    pnlGrids->setCurrentWidget(gridFaktury);
    // The lambda reads m_costs at each call instead of copying it now, because the right becomes
    // known only in FormShow().
    ShowIncompleteCostsInRed(*gridFaktury, [this] { return m_costs; });

    pmRaport = new QMenu(this);
    pmRaport->addAction(actWykonajPonownie);
    pmRaport->addSeparator();
    pmRaport->addAction(actDrukuj);
    pmRaport->addAction(actExport);
    pmRaport->addAction(actKopiuj);
    pmRaport->addAction(actResetuj);
    // Both grids share one menu. Its actions are refreshed just before it pops up, so that they
    // match the rows of the active grid.
    for (TReportGrid* grid : {gridRaport, gridFaktury}) {
        grid->View->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid->View, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& At) {
            UpdateActions();
            pmRaport->popup(grid->View->viewport()->mapToGlobal(At));
        });
    }
    connect(gridRaport, &TReportGrid::RowActivated, this, [this](int Row) { OpenMonth(Row); });
    connect(gridFaktury, &TReportGrid::RowActivated, this, [this](int Row) { OpenDocument(Row); });
    connect(actWydrukKosztow, &QAction::triggered, this, [this] { PrintCosts(); });
    UpdateActions();
}

void TRaportObrotOkresowoForm::applyCostRight()
{
    // Columns are removed, not hidden, and nothing here puts them back, so a form that has lost
    // them stays without costs for its lifetime.
    if (m_costs)
        return;
    RemoveCostColumns(*gridRaport);
    RemoveCostColumns(*gridFaktury);
    pmWydruki->removeAction(actWydrukKosztow);
    actWydrukKosztow->setEnabled(false);
    actWydrukKosztow->setVisible(false);
    // A widget in a bar hides with the bar's action for it.
    m_wydruki->setVisible(false);
}

void TRaportObrotOkresowoForm::FormShow()
{
    // The right is read on the first show only; later shows keep the result and do not strip the
    // columns again.
    if (!m_rightRead) {
        // Before the first dialog, as the columns must not show a first run.
        m_costs = HasRight(CurrentUserId, Right::ViewSalesCosts, false);
        m_rightRead = true;
        applyCostRight();
    }
    TBaseRaportForm::FormShow();
}

TReportGrid* TRaportObrotOkresowoForm::ActiveGrid() const
{
    // Follows Monthly at once, even before RunQueries() has switched the visible page.
    return Monthly ? gridRaport : gridFaktury;
}

QString TRaportObrotOkresowoForm::LevelCaption() const
{
    if (Monthly)
        return QStringLiteral("%1 %2 %3, grupowanie miesięczne").arg(windowTitle(), PeriodText(), CustomerGroupFragment);
    // The three texts are filled in by one arg() call, so a "%1" inside a group's name stays as it
    // is and is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3").arg(windowTitle(), PeriodText(), CustomerGroupFragment);
}

bool TRaportObrotOkresowoForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    params.Values.insert(TRaportGrupowanieMiesieczneParamForm::GroupValue(), CustomerGroupId);
    params.Values.insert(TRaportGrupowanieMiesieczneParamForm::ProfileValue(), ProfileId);
    // On cancel the form's own fields are still untouched, so the parameters of the previous run
    // stay in force.
    if (!ShowRaportGrupowanieMiesieczneParamForm(Owner, windowTitle(), params))
        return false;
    TakePeriod(params);
    const QVariantMap& v = params.Values;
    Monthly = v.value(TRaportGrupowanieMiesieczneParamForm::MonthlyValue()).toBool();
    // Missing or non-numeric values turn into 0 and negative ones are raised to it, so -1 gives 0,
    // which stands for all customer groups.
    CustomerGroupId = std::max(0, v.value(TRaportGrupowanieMiesieczneParamForm::GroupValue()).toInt());
    CustomerGroupFragment = v.value(TRaportGrupowanieMiesieczneParamForm::GroupValue() + kOkresowoFragment).toString();
    ProfileId = std::max(0, v.value(TRaportGrupowanieMiesieczneParamForm::ProfileValue()).toInt());
    ProfileFragment = v.value(TRaportGrupowanieMiesieczneParamForm::ProfileValue() + kOkresowoFragment).toString();
    return true;
}

void TRaportObrotOkresowoForm::RunQueries()
{
    // Cleared first and set again only after Open() returns, so a run that throws in between does
    // not count as finished for the cost printout.
    m_ran = false;
    // Both grids are closed, not just the one to be filled, so the hidden one keeps no rows from
    // earlier parameters.
    gridRaport->Close();
    gridFaktury->Close();
    TReportGrid* grid = ActiveGrid();
    pnlGrids->setCurrentWidget(grid);
    lblLevel->setText(LevelCaption());
    TSalesProfitFilter f;
    f.From = DateFrom.date();
    f.To = DateTo.date();
    f.CustomerGroupId = CustomerGroupId;
    f.ProfileId = ProfileId;
    f.Costs = m_costs;
    const QVariantMap params = TProfitabilityQueries::SalesParams(f);
    // The two queries are fed from the same parameter set, so a parameter added to one has to suit
    // the other as well.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        grid->SetParam(it.key(), it.value());
    grid->Open();
    if (Monthly)
        grid->FitColumns();
    m_ran = true;
    UpdateActions();
}

void TRaportObrotOkresowoForm::UpdateActions()
{
    TBaseRaportForm::UpdateActions();
    // Covers a call made while the constructor is still building the form. gridFaktury is created
    // after gridRaport, so testing it vouches for both.
    if (!gridFaktury)
        return;
    const bool rows = !ActiveGrid()->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
    actKopiuj->setEnabled(rows);
    // The printout covers every customer: it is offered only for a run
    // over all customer groups.
    actWydrukKosztow->setEnabled(m_costs && m_ran && CustomerGroupId == 0);
}

void TRaportObrotOkresowoForm::OpenMonth(int Row)
{
    // An empty grid or a row outside it is ignored, so the values below come from an existing row.
    if (gridRaport->IsEmpty() || Row < 0 || Row >= gridRaport->RowCount())
        return;
    // The whole month, whatever part of it the report covers.
    const QDate first(gridRaport->Value(Row, QStringLiteral("ROK_NR")).toInt(),
                      gridRaport->Value(Row, QStringLiteral("MIESIAC_NR")).toInt(), 1);
    // For ROK_NR 2024 and MIESIAC_NR 2, first is 2024-02-01; a month later less one day gives
    // 2024-02-29, so month lengths and leap years need no table. The window lives on the stack and
    // is gone once ShowModal() returns.
    TRaportObrotOkresowoDetailForm detail(this, Connection());
    detail.DateFrom = QDateTime(first, QTime(0, 0));
    detail.DateTo = QDateTime(first.addMonths(1).addDays(-1), QTime(0, 0));
    detail.ShowModal();
}

void TRaportObrotOkresowoForm::OpenDocument(int Row)
{
    if (gridFaktury->IsEmpty() || Row < 0 || Row >= gridFaktury->RowCount())
        return;
    // TYP tells which kind of document the row is and ID which one, so the two must come from the
    // same row.
    OpenDocumentByType(this, gridFaktury->Value(Row, QStringLiteral("TYP")).toInt(),
                       gridFaktury->Value(Row, QStringLiteral("ID")).toInt(), {}, false);
}

void TRaportObrotOkresowoForm::PrintCosts()
{
    // The action's enabled state already carries the conditions from UpdateActions(): a finished
    // run over all customer groups. Testing it again covers a direct call to this method.
    if (!m_costs || !actWydrukKosztow->isEnabled())
        return;
    TMirtReports* reports = TMirtReports::Of(this);
    reports->SetOutputMode(OutputMode::Preview);
    try {
        kel::reports::PrintRaportKoszty(*reports, QueryConnection(), 1, DateTo.date(), DateFrom.date());
    } catch (const kel::db::DbError& e) {
        // Only database errors end here as a message; other exceptions pass on to the caller.
        ShowError(e.message(), this);
    }
}

void RegisterSalesProfitabilityWindows()
{
    RegisterParamDialog(QStringLiteral("ShowRaportGrupowanieMiesieczneParamForm"), [](const TParamDialogInputs& In) {
        // The values are set before the window is handed over. The second lambda keeps the bare
        // pointer and reads Results() when called, so the dialog must still exist at that moment.
        auto* dialog = new TRaportGrupowanieMiesieczneParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterReportForm<TRaportObrotOkresowoForm>("ShowRaportObrotOkresowoForm");
}
