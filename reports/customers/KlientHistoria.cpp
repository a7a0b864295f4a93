/*
 * Lists the goods issued to or received from one customer in a chosen period, one row per document
 * line, and marks documents that have no invoice linked. One form serves both directions: its kind
 * picks the tables, captions and document type. The customer is bound once in the constructor,
 * while the period is bound at each reopening, first in FormShow and then whenever the period
 * panel changes. The grid's Opened and Closed signals keep the actions in step with its rows.
 */
#include "reports/customers/KlientHistoria.h"

#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportPeriod.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/WindowRegistry.h"

#include "ui/MirtGridLayout.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

// Builds one query for both directions by filling in table and column names. For issues, %3
// becomes WZ, so the lines come from WZ_X_TOWAR joined on X_WZ, and %2 and %4 become WZ_X_FS and
// FS; receipts use PZ, PZ_X_FZ and FZ. The FS or FZ column is true when no invoice link exists,
// and it repeats on each line of the document. Rows run by date, then document, then line number,
// with the line id settling equal numbers. The values FIRMA_ID, OD and DO remain parameters.
QString CustomerHistorySql(TKlientHistoriaForm::Kind HistoryKind)
{
    const bool issues = HistoryKind == TKlientHistoriaForm::Kind::Issues;
    // A document without lines still gives one row, with empty goods.
    return QStringLiteral(
               "SELECT D.ID AS %1, NOT EXISTS (SELECT 1 FROM %2 L WHERE L.X_%3 = D.ID) AS %4, "
               "       T.NAZWA AS TOWAR, T.SYMBOL, X.ILOSC, "
               "       CAST(LEFT(KEL_DOC_NR(%5, D.%6, D.NR), 20) AS varchar(20)) AS DOKUMENT, D.DATA "
               "  FROM %3 D "
               "  LEFT JOIN %3_X_TOWAR X ON X.X_%3 = D.ID "
               "  LEFT JOIN TOWAR T ON T.ID = X.X_TOWAR "
               " WHERE D.X_FIRMA = :FIRMA_ID AND D.DATA >= :OD AND D.DATA < :DO "
               " ORDER BY D.DATA, D.ID, X.LP, X.ID")
        .arg(issues ? QStringLiteral("WZID") : QStringLiteral("PZID"),
             issues ? QStringLiteral("WZ_X_FS") : QStringLiteral("PZ_X_FZ"),
             issues ? QStringLiteral("WZ") : QStringLiteral("PZ"), issues ? QStringLiteral("FS") : QStringLiteral("FZ"),
             issues ? QStringLiteral("11") : QStringLiteral("10"),
             issues ? QStringLiteral("TYP_WYDANIA") : QStringLiteral("TYP_PRZYJECIA"));
}

TKlientHistoriaForm::TKlientHistoriaForm(QWidget* Owner, int CustomerId, Kind HistoryKind)
    : TBaseForm(Owner)
    , m_kind(HistoryKind)
    , m_customerId(CustomerId)
{
    // The kind is fixed for the life of the window; it also gives the form and its grid separate
    // object names for issues and receipts.
    const bool issues = m_kind == Kind::Issues;
    setObjectName(issues ? QStringLiteral("KlientWydaniaForm") : QStringLiteral("KlientPrzyjeciaForm"));
    resize(860, 520);

    BarManager = new QToolBar(ClientArea());
    BarManager->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BarManager->setMovable(false);
    OkresPanel = new TOkresPanel(BarManager);
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetCaption(QStringLiteral("Rok/miesiąc:"));
    OkresPanel->SetControlAlignment(caHor);
    BarManager->addWidget(OkresPanel);
    // The actions on a bar of their own, so that none hides behind the
    // period panel on a narrow window.
    auto* bar = new QToolBar(ClientArea());
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    actOtworz = bar->addAction(issues ? QStringLiteral("Otwórz dokument sprzedaży")
                                             : QStringLiteral("Otwórz dokument"));
    actDrukuj = bar->addAction(QStringLiteral("Drukuj listę"));
    actExport = bar->addAction(QStringLiteral("Eksport XLS"));
    actOdswiez = bar->addAction(QStringLiteral("Odśwież"));
    actResetuj = bar->addAction(QStringLiteral("Resetuj widok listy"));
    actZamknij = bar->addAction(QStringLiteral("Zamknij"));

    lblOkres = new QLabel(ClientArea());
    lblOkres->setContentsMargins(4, 2, 4, 2);
    gridHistoria = new TReportGrid(ClientArea(), QueryConnection(),
                                   issues ? QStringLiteral("gridWZ") : QStringLiteral("gridPZ"));
    // The query is only set here. It can't be opened until FIRMA_ID, OD and DO are bound, the last
    // two in ReopenForPeriod.
    gridHistoria->SetSql(CustomerHistorySql(m_kind));
    // The first column is ticked for a missing invoice, not for a present one, as its heading
    // says. The document id, WZID or PZID, is selected by the query but not shown; OpenDocument
    // reads it from the current row.
    gridHistoria->SetColumns(
        {{issues ? QStringLiteral("FS") : QStringLiteral("FZ"),
          issues ? QStringLiteral("Brak faktury VAT dla wydanego towaru")
                 : QStringLiteral("Brak faktury zakupu dla przyjętego towaru")},
         {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
         {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
         {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3},
         {QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
         {QStringLiteral("DATA"), QStringLiteral("Data")}});

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BarManager);
    layout->addWidget(bar);
    layout->addWidget(lblOkres);
    layout->addWidget(gridHistoria, 1);

    // ReopenForPeriod lets database errors through, so each caller has to catch them, as this
    // handler does.
    connect(OkresPanel, &TOkresPanel::OnChange, this, [this] {
        try {
            ReopenForPeriod();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
        // Hands the keyboard back to the list after a period was picked, but only when the view
        // can take it.
        if (gridHistoria->View->isVisible() && gridHistoria->View->isEnabled())
            gridHistoria->View->setFocus();
    });
    connect(actOtworz, &QAction::triggered, this, [this] { OpenDocument(); });
    connect(gridHistoria, &TReportGrid::RowActivated, this, [this] { OpenDocument(); });
    // An empty list is neither printed nor exported, even if the action is triggered while it has
    // no rows.
    connect(actDrukuj, &QAction::triggered, this, [this] {
        if (!gridHistoria->IsEmpty())
            PrintGrid(gridHistoria->View, PrintTitle(), 1);
    });
    connect(actExport, &QAction::triggered, this, [this] {
        if (!gridHistoria->IsEmpty())
            ExportGridToXls(gridHistoria->View, this, windowTitle(), QString());
    });
    connect(actOdswiez, &QAction::triggered, this, [this] {
        try {
            TWaitCursor wait;
            // Refresh repeats an open query only; after a failed opening the list is opened again
            // by changing the period.
            if (gridHistoria->IsOpen())
                gridHistoria->Refresh();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
    });
    connect(actResetuj, &QAction::triggered, this, [this] { ResetGridLayout(this, gridHistoria->View); });
    connect(actZamknij, &QAction::triggered, this, [this] { done(0); });
    // Opening and closing both change whether there are rows, so both set the actions anew.
    connect(gridHistoria, &TReportGrid::Opened, this, [this] { updateActions(); });
    connect(gridHistoria, &TReportGrid::Closed, this, [this] { updateActions(); });

    // The load: the customer's common name in the caption and the filter.
    {
        // A failed read of the name is reported and the window still comes up, with a caption that
        // ends after the colon. The address is required by the call but not used.
        TWaitCursor wait;
        QString address;
        try {
            GetCounterpartyAddress(m_customerId, QueryConnection(), m_customerName, address);
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
    }
    setWindowTitle((issues ? QStringLiteral("Wydania towaru: ") : QStringLiteral("Przyjęcia towaru: ")) +
                   m_customerName);
    // Bound once, as the customer doesn't change while the window lives; ReopenForPeriod sets only
    // the dates.
    gridHistoria->SetParam(QStringLiteral("FIRMA_ID"), m_customerId);
    // The grid has not been opened yet and so has sent no signal; this call gives the actions
    // their first state.
    updateActions();
}

// The first load happens here and not in the constructor, so a database error is shown over a
// window that already exists.
void TKlientHistoriaForm::FormShow()
{
    TBaseForm::FormShow();
    try {
        ReopenForPeriod();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TKlientHistoriaForm::ReopenForPeriod()
{
    TWaitCursor wait;
    // Closed before the parameters change, so rows of the former period don't stand under the new
    // caption if the opening fails.
    gridHistoria->Close();
    // The query takes dates from OD up to, but not including, DO. With OD 1 March and DO 1 April,
    // a document of 31 March at 23:59 is listed and one of 1 April at 00:00 is not.
    const TReportPeriod period = HalfOpenPeriod(OkresPanel->PeriodStart(), OkresPanel->PeriodEnd());
    gridHistoria->SetParam(QStringLiteral("OD"), period.From);
    gridHistoria->SetParam(QStringLiteral("DO"), period.Until);
    // The caption is made from the panel's own start and end, not from the exclusive upper bound
    // used in the query.
    lblOkres->setText(PeriodCaptionByKind(int(OkresPanel->GetOkresRodzaj()), OkresPanel->PeriodStart().date(),
                                          OkresPanel->PeriodEnd().date()));
    gridHistoria->Open();
}

void TKlientHistoriaForm::OpenDocument()
{
    const bool issues = m_kind == Kind::Issues;
    // A NULL or missing value converts to 0, so without a usable document id nothing is opened.
    const int id = gridHistoria->CurrentValue(issues ? QStringLiteral("WZID") : QStringLiteral("PZID")).toInt();
    if (id <= 0)
        return;
    // 11 and 10 are the same type numbers the query passes to KEL_DOC_NR; the two places must
    // agree.
    OpenDocumentByType(this, issues ? 11 : 10, id, {}, true);
    try {
        // The document may have been changed in its window, so its lines and the invoice mark are
        // read again.
        gridHistoria->Refresh();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

QString TKlientHistoriaForm::PrintTitle() const
{
    return (m_kind == Kind::Issues ? QStringLiteral("Historia wydań dla kontrahenta:\r\n%1")
                                   : QStringLiteral("Historia przyjęć dla kontrahenta:\r\n%1"))
        .arg(m_customerName);
}

// Without rows these five actions are disabled, while the period panel and Zamknij stay usable, so
// another period can still be chosen.
void TKlientHistoriaForm::updateActions()
{
    const bool rows = !gridHistoria->IsEmpty();
    for (QAction* a : {actOtworz, actDrukuj, actExport, actOdswiez, actResetuj})
        a->setEnabled(rows);
}

// Makes both windows available under their names, so it must run before either is asked for. The
// customer comes from the CustomerId value, or from In.Id when that is absent: with no CustomerId
// and an Id of 57, customer 57 is shown.
void RegisterCustomerHistoryWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowKlientWydaniaForm"), [](const TEditorInputs& In) {
        return TWindow(new TKlientWydaniaForm(In.Owner, In.Values.value(QStringLiteral("CustomerId"), In.Id).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowKlientPrzyjeciaForm"), [](const TEditorInputs& In) {
        return TWindow(new TKlientPrzyjeciaForm(In.Owner, In.Values.value(QStringLiteral("CustomerId"), In.Id).toInt()));
    });
}
