/*
 * Adapts the document window base to reports, which only show, print and export a result. The
 * constructor hides the actions for saving, numbering, modifying, PDF and mail, then adds rerun
 * and export actions. PrepareShow and the rerun action both go through AskAndRun, which a derived
 * report supplies, and RunUnderWaitMessage can wrap the slow part of that run.
 */
#include "documents/base/DocumentReportForm.h"

#include "core/KelException.h"
#include "platform/db/DbError.h"
#include "ui/BaseForm.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

TDocumentReportForm::TDocumentReportForm(const TDocumentWindowInputs& In, const QString& Caption)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    Params = In.Params;
    CaptionText = Caption;
    setWindowTitle(CaptionText);
    ViewModeAllowed = false;
    for (QAction* a : {btnZapisz, btnZmianaNumeru, btnModyfikuj, btnZapiszPDF, btnSendEmail})
        a->setVisible(false);
    CaptionStrip->setVisible(false);
    actDrukuj->setText(QStringLiteral("Drukuj"));
    actDrukuj->setToolTip(QStringLiteral("Wydrukowanie wykonanego zestawienia"));

    actWykonajPonownie = new QAction(QStringLiteral("Wykonaj ponownie"), this);
    actWykonajPonownie->setObjectName(QStringLiteral("actWykonajPonownie"));
    actWykonajPonownie->setToolTip(QStringLiteral("Wykonanie zestawienia dla nowych parametrów"));
    actEksport = new QAction(QStringLiteral("Eksport do XLS"), this);
    actEksport->setObjectName(QStringLiteral("actEksport"));
    actEksport->setToolTip(QStringLiteral("Zapis do pliku wykonanego zestawienia w formacie XLS"));
    PasekDokumentu->insertAction(btnDrukuj, actWykonajPonownie);
    PasekDokumentu->addAction(actEksport);
    // The answer of AskAndRun is dropped here: the window is already open, so cancelling the
    // dialog leaves it open.
    connect(actWykonajPonownie, &QAction::triggered, this, [this] { AskAndRun(this); });

    pmGrid = new QMenu(this);
    actKopiuj = pmGrid->addAction(QStringLiteral("Kopiuj wszystko do schowka"));
    actResetuj = pmGrid->addAction(QStringLiteral("Resetuj widok listy"));
}

void TDocumentReportForm::AddGridMenu(QTableView* View)
{
    // All grids share one menu. The signal gives the position in viewport coordinates, so it is
    // mapped through the viewport; mapping through the view would shift the menu by the size of
    // the headers.
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(View, &QWidget::customContextMenuRequested, this,
            [this, View](const QPoint& At) { pmGrid->popup(View->viewport()->mapToGlobal(At)); });
}

void TDocumentReportForm::PrepareShow(bool& CanShow)
{
    setWindowTitle(CaptionText);
    TBaseDokumentForm::PrepareShow(CanShow);
    CanShow = AskAndRun(MainForm() ? MainForm() : parentWidget());
}

QString TDocumentReportForm::RunUnderWaitMessage(const std::function<void()>& Body)
{
    TWaitCursor wait;
    // On the first run the report is not on screen yet, so the message belongs to the main window;
    // on a rerun it belongs to the report.
    QWidget* message = ShowReportWaitMessage(isVisible() ? this : MainForm(), windowTitle(), QString());
    QString error;
    try {
        Body();
    } catch (const kel::db::DbError& e) {
        error = e.message();
    } catch (const kel::KelException& e) {
        error = e.message();
    }
    CloseReportWaitMessage(message);
    return error;
}
