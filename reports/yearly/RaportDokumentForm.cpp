/*
 * Builds the common window of the document-type reports and drives a run from parameters to
 * result. A derived report adds its parameter fields and the grid's SQL and columns, then supplies
 * the query, captions and audit text through virtual methods. The toolbar action and the page
 * button end in Run(), while "Wykonaj ponownie" passes through AskParams() first. The state of
 * Grid decides whether print and export are available, and UpdateActions() carries that state over
 * to the actions.
 */
#include "reports/yearly/RaportDokumentForm.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/DbError.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/base/ReportGrid.h"
#include "ui/BaseForm.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TRaportDokumentForm::TRaportDokumentForm(const TDocumentWindowInputs& In, const QString& GridName)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    ViewModeAllowed = false;
    Params = In.Params;
    // A report has nothing to save, number or mail.
    for (QAction* a : {btnZapisz, btnZmianaNumeru, btnModyfikuj, btnZapiszPDF, btnSendEmail})
        a->setVisible(false);
    CaptionStrip->setVisible(false);
    actDrukuj->setToolTip(QStringLiteral("Wydrukowanie wykonanego zestawienia"));

    actWykonajRaport->setToolTip(QStringLiteral("Wykonanie zestawienia"));
    actWykonajPonownie = new QAction(QStringLiteral("Wykonaj ponownie"), this);
    actWykonajPonownie->setObjectName(QStringLiteral("actWykonajPonownie"));
    actWykonajPonownie->setToolTip(QStringLiteral("Wykonanie zestawienia dla nowych parametrów"));
    ActionExport = new QAction(QStringLiteral("Eksport do XLS"), this);
    ActionExport->setObjectName(QStringLiteral("ActionExport"));
    ActionExport->setToolTip(QStringLiteral("Zapis do pliku wykonanego zestawienia w formacie XLS"));
    // Both actions are inserted before the print button, so the order becomes run, run again,
    // print, with the export at the end of the bar.
    PasekDokumentu->insertAction(btnDrukuj, actWykonajRaport);
    PasekDokumentu->insertAction(btnDrukuj, actWykonajPonownie);
    PasekDokumentu->addAction(ActionExport);

    // The base window has to give MainPanel a QVBoxLayout. With another layout type the cast
    // yields null and the next line has nothing to work on.
    auto* layout = qobject_cast<QVBoxLayout*>(MainPanel->layout());
    layout->setContentsMargins(4, 4, 4, 4);
    pcRaport = new QTabWidget(MainPanel);
    pcRaport->setObjectName(QStringLiteral("pcRaport"));
    layout->addWidget(pcRaport, 1);

    tsParametry = new QWidget(pcRaport);
    tsParametry->setObjectName(QStringLiteral("tsParametry"));
    auto* parameters = new QVBoxLayout(tsParametry);
    parameters->setContentsMargins(12, 12, 12, 12);
    // This inner layout is placed before the button row, so fields that a derived constructor adds
    // later still land above the button. The stretch at the end keeps everything at the top of the
    // page.
    m_parameters = new QVBoxLayout();
    parameters->addLayout(m_parameters);
    btnWykonaj = new QPushButton(actWykonajRaport->text(), tsParametry);
    btnWykonaj->setObjectName(QStringLiteral("btnWykonaj"));
    auto* buttonRow = new QHBoxLayout();
    buttonRow->addWidget(btnWykonaj);
    buttonRow->addStretch(1);
    parameters->addLayout(buttonRow);
    parameters->addStretch(1);
    pcRaport->addTab(tsParametry, QStringLiteral("Parametry"));

    tsWynik = new QWidget(pcRaport);
    tsWynik->setObjectName(QStringLiteral("tsWynik"));
    auto* result = new QVBoxLayout(tsWynik);
    result->setContentsMargins(0, 0, 0, 0);
    result->setSpacing(0);
    lblReportCaption = new QLabel(QStringLiteral(" Wynik"), tsWynik);
    lblReportCaption->setObjectName(QStringLiteral("lblReportCaption"));
    lblReportCaption->setContentsMargins(6, 4, 6, 4);
    QFont bold = lblReportCaption->font();
    bold.setBold(true);
    lblReportCaption->setFont(bold);
    result->addWidget(lblReportCaption);
    Grid = new TReportGrid(tsWynik, QueryConnection(), GridName);
    result->addWidget(Grid, 1);
    pcRaport->addTab(tsWynik, QStringLiteral("Wynik"));

    connect(actWykonajRaport, &QAction::triggered, this, [this] { Run(); });
    // The click goes through the action instead of calling Run() itself, which leaves one route
    // for both controls.
    connect(btnWykonaj, &QPushButton::clicked, actWykonajRaport, &QAction::trigger);
    connect(actWykonajPonownie, &QAction::triggered, this, [this] { AskAndRun(this); });
    connect(ActionExport, &QAction::triggered, this, [this] {
        if (OutputAllowed())
            ExportGridToXls(Grid->View, this, ExportTitle(), QString());
    });
    resize(1000, 620);
    UpdateActions();
}

// An open grid without rows still counts as output here. A report that needs rows overrides this.
bool TRaportDokumentForm::OutputAllowed() const
{
    return Grid->IsOpen();
}

// The actions do not follow the grid by themselves, so this has to be called after each change of
// its state, as Run() does. In a constructor the call uses the OutputAllowed() of the class being
// built, not that of a class derived from it.
void TRaportDokumentForm::UpdateActions()
{
    const bool allowed = OutputAllowed();
    actDrukuj->setEnabled(allowed);
    ActionExport->setEnabled(allowed);
}

bool TRaportDokumentForm::AskAndRun(QWidget* Owner)
{
    // A Cancel returns before the grid is touched, so the previous result stays in place.
    if (!AskParams(Owner))
        return false;
    return Run();
}

bool TRaportDokumentForm::Run()
{
    QString error;
    {
        TWaitCursor wait(Qt::BusyCursor);
        // During a yearly report's first run the window is not visible yet, so the message then
        // belongs to the main window.
        QWidget* message = ShowReportWaitMessage(isVisible() ? this : MainForm(), windowTitle(), QString());
        Grid->setEnabled(false);
        try {
            // The steps in this block depend on their order: when OpenQuery() throws, neither the
            // label nor the audit entry is written, so only a query that opened is logged.
            Grid->Close();
            OpenQuery();
            // The stored texts break lines with CR LF; the label shows LF.
            lblReportCaption->setText(ResultCaption().replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
            // The audit entry goes to the program's main connection, which keeps this window's own
            // transaction free of changes. The window's connection is used only when there is no
            // main one.
            kel::db::Connection& main = DM && DM->MirtConnection ? *DM->MirtConnection : QueryConnection();
            LogUserActionOrShowError(ReportAuditRight, ReportAuditGroup(), CurrentUserId, AuditText(), main);
        } catch (const kel::db::DbError& e) {
            error = e.message();
        } catch (const kel::KelException& e) {
            error = e.message();
        }
        // Standing after the handlers, these two lines run on success and after a caught error
        // alike, so the grid does not stay disabled.
        Grid->setEnabled(true);
        CloseReportWaitMessage(message);
    }
    pcRaport->setCurrentWidget(tsWynik);
    UpdateActions();
    // The error is shown only here, outside the block above, when the wait message and the busy
    // cursor are gone.
    if (!error.isEmpty()) {
        ShowError(error, this);
        return false;
    }
    return true;
}

void TRaportDokumentForm::PrintDocument()
{
    if (!OutputAllowed())
        return;
    // A database error while printing is shown here and does not reach the caller.
    try {
        PrintGrid(Grid->View, PrintTitle(), 1, Grid->FooterTexts());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}
