/*
 * Builds the window that lists the documents behind a report row and registers its two variants. A
 * launcher call turns the report's named values into a filter and creates the form, whose
 * constructor makes one or two grids with fixed SQL; Execute then binds the filter, opens the
 * grids and writes the label. The grid, menu and actions of a list live in one slot of m_lists,
 * and the handlers keep a pointer to that slot, so issues and receipts share the same code.
 * Nothing is listed until Execute has run.
 */
#include "reports/origins/OriginDocuments.h"

#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportGrid.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace kel::origins;

namespace {

// The text ends in a comma and a space because Execute appends the issue text or the goods group
// straight after it. A value that is neither domestic nor foreign reads as both.
QString receiptLabelText(int Origin)
{
    switch (Origin) {
    case oDomestic:
        return QStringLiteral("przyjęcia z kraju, ");
    case oForeign:
        return QStringLiteral("przyjęcia z zagranicy, ");
    default:
        return QStringLiteral("przyjęcia z kraju i zagranicy, ");
    }
}

QString issueLabelText(int Origin)
{
    switch (Origin) {
    case oDomestic:
        return QStringLiteral("wydania w kraju, ");
    case oForeign:
        return QStringLiteral("wydania za granicę, ");
    default:
        return QStringLiteral("wydania w kraju i zagranicy, ");
    }
}

} // namespace

// The slot order matters: with issues, slot 0 holds the issues and slot 1 the receipts; without
// them slot 0 holds the receipts and slot 1 stays empty. The Issues() and Receipts() accessors of
// the derived forms count on this.
TOriginDocumentsForm::TOriginDocumentsForm(QWidget* Owner, kel::db::Connection* Connection, bool WithIssues)
    : TBaseModalForm(Owner, Connection)
    , m_withIssues(WithIssues)
{
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    lblOpis = new QLabel(ClientArea());
    lblOpis->setObjectName(QStringLiteral("lblOpis"));
    lblOpis->setWordWrap(true);
    QFont bold = lblOpis->font();
    bold.setBold(true);
    lblOpis->setFont(bold);
    layout->addWidget(lblOpis);
    if (WithIssues) {
        addList(ClientArea(), 0, 11, QStringLiteral("Lista dokumentów wydania"), IssueOriginIssuesSql());
        addList(ClientArea(), 1, 10, QStringLiteral("Lista dokumentów przyjęcia"), IssueOriginReceiptsSql());
    } else {
        addList(ClientArea(), 0, 10, QStringLiteral("Lista dokumentów przyjęcia"), ReceiptOriginReceiptsSql());
    }
    resize(720, WithIssues ? 620 : 420);
}

// Fills one slot: caption, grid, menu and handlers. The parent must already have a QVBoxLayout,
// since the layout is used unchecked and cast to that type to give the grid the spare height. The
// query is only set here, not opened.
void TOriginDocumentsForm::addList(QWidget* Parent, int Index, int Kind, const QString& Caption, const QString& Sql)
{
    TOriginDocumentList& l = m_lists[Index];
    l.Kind = Kind;
    const bool receipts = Kind == 10;
    auto* caption = new QLabel(Caption, Parent);
    caption->setContentsMargins(0, 6, 0, 2);
    Parent->layout()->addWidget(caption);
    l.Grid = new TReportGrid(Parent, QueryConnection(),
                             receipts ? QStringLiteral("gridPrzyjecia") : QStringLiteral("gridWydania"));
    l.Grid->SetSql(Sql);
    l.Grid->SetColumns({{QStringLiteral("NR"), QStringLiteral("Nr dokumentu")},
                        {QStringLiteral("DATA"), QStringLiteral("Data dokumentu")},
                        {QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")}});
    Parent->layout()->addWidget(l.Grid);
    static_cast<QVBoxLayout*>(Parent->layout())->setStretchFactor(l.Grid, 1);

    const QString what = receipts ? QStringLiteral("przyjęcia") : QStringLiteral("wydania");
    l.Menu = new QMenu(this);
    l.actOtworz = l.Menu->addAction(QStringLiteral("Otwórz dokument ") + what);
    l.actDrukuj = l.Menu->addAction(QStringLiteral("Drukuj listę dokumentów ") + what);
    l.actEksportuj = l.Menu->addAction(QStringLiteral("Eksportuj listę dokumentów ") + what);
    l.actOdswiez = l.Menu->addAction(QStringLiteral("Odśwież listę dokumentów ") + what);
    l.actKopiuj = l.Menu->addAction(QStringLiteral("Kopiuj wszystko do schowka"));
    // The handlers run long after this call, so they take the address of the slot, an element of a
    // member array that does not move while the form lives.
    TOriginDocumentList* list = &l;
    connect(l.actOtworz, &QAction::triggered, this, [this, list] { OpenDocument(*list); });
    connect(l.Grid, &TReportGrid::RowActivated, this, [this, list] { OpenDocument(*list); });
    connect(l.actDrukuj, &QAction::triggered, this, [this, list] { PrintList(*list); });
    connect(l.actEksportuj, &QAction::triggered, this, [this, list, receipts] {
        if (!list->Grid->IsEmpty())
            ExportGridToXls(list->Grid->View, this,
                            receipts ? QStringLiteral("Dokumenty PZ dla zestawienia")
                                     : QStringLiteral("Dokumenty WZ dla zestawienia"),
                            QString());
    });
    // The database error is caught inside the handler, since an exception must not travel out of a
    // slot into Qt's event loop. The actions are set again in either case, because the refresh may
    // have emptied the list.
    connect(l.actOdswiez, &QAction::triggered, this, [this, list] {
        try {
            TWaitCursor wait;
            list->Grid->Refresh();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
        updateActions(*list);
    });
    connect(l.actKopiuj, &QAction::triggered, this, [list] {
        if (!list->Grid->IsEmpty())
            CopyGridToClipboardHtml(list->Grid->View);
    });
    l.Grid->View->setContextMenuPolicy(Qt::CustomContextMenu);
    // The states are worked out again just before the menu shows, so they match the rows at that
    // moment.
    connect(l.Grid->View, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& At) {
        updateActions(*list);
        list->Menu->popup(list->Grid->View->viewport()->mapToGlobal(At));
    });
    updateActions(l);
}

// One condition governs all five actions, refresh included: the grid is open and holds at least
// one row.
void TOriginDocumentsForm::updateActions(TOriginDocumentList& List)
{
    const bool rows = List.Grid->IsOpen() && !List.Grid->IsEmpty();
    for (QAction* a : {List.actOtworz, List.actDrukuj, List.actEksportuj, List.actOdswiez, List.actKopiuj})
        a->setEnabled(rows);
}

// Can be called again with another filter. A DbError from a grid goes to the caller, and by then
// the label already shows the new filter.
void TOriginDocumentsForm::Execute(const TOriginFilter& Filter, const QString& GroupName)
{
    // For foreign receipts, both issue origins and group 0 the second line reads "przyjęcia z
    // zagranicy, wydania w kraju i zagranicy, wszystkie grupy towarów".
    QString text = QStringLiteral("Zestawienie dokumentów: %1")
                       .arg(PeriodCaption(false, Filter.From.date(), Filter.To.date())) +
                   QStringLiteral("\r\n") + receiptLabelText(Filter.Receipt);
    if (m_withIssues)
        text += issueLabelText(Filter.Issue);
    text += Filter.GroupId > 0 ? QStringLiteral("grupa towarów: %1").arg(GroupName)
                               : QStringLiteral("wszystkie grupy towarów");
    lblOpis->setText(text);
    for (TOriginDocumentList* l : Lists()) {
        // Lists() hands back both slots, and in the receipts window the second has no grid.
        if (!l->Grid)
            continue;
        // The parameters must be in place before the query runs, and a repeated Execute has to
        // start from a closed grid.
        l->Grid->Close();
        BindOriginFilter(*l->Grid, Filter);
        l->Grid->Open();
        updateActions(*l);
    }
}

// Row activation comes here without passing the menu's enabled state, so the open, empty and
// current row checks are made again. Kind goes to the opener as the document type. The list is
// read again afterwards because the document may have been changed while it was open.
void TOriginDocumentsForm::OpenDocument(TOriginDocumentList& List)
{
    if (!List.Grid->IsOpen() || List.Grid->IsEmpty() || List.Grid->CurrentRow() < 0)
        return;
    OpenDocumentByType(this, List.Kind, List.Grid->CurrentValue(QStringLiteral("ID")).toInt(), {}, true);
    try {
        List.Grid->Refresh();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    updateActions(List);
}

// The label's text goes into the title, so the printout states the period, origins and group it
// was made for.
void TOriginDocumentsForm::PrintList(TOriginDocumentList& List)
{
    if (List.Grid->IsEmpty())
        return;
    const QString title = List.Kind == 10 ? QStringLiteral("Zestawienie dokumentów przyjęcia: %1")
                                          : QStringLiteral("Zestawienie dokumentów wydania: %1");
    try {
        PrintGrid(List.Grid->View, title.arg(lblOpis->text()), 1, List.Grid->FooterTexts());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

TRaportTowarWydaniaPrzyjecia_DokumentyForm::TRaportTowarWydaniaPrzyjecia_DokumentyForm(
    QWidget* Owner, kel::db::Connection* Connection)
    : TOriginDocumentsForm(Owner, Connection, true)
{
    setObjectName(QStringLiteral("RaportTowarWydaniaPrzyjecia_DokumentyForm"));
    setWindowTitle(QStringLiteral("Dokumenty WZ i PZ dla zestawienia"));
}

TRaportTowarPrzyjecia_DokumentyForm::TRaportTowarPrzyjecia_DokumentyForm(QWidget* Owner,
                                                                         kel::db::Connection* Connection)
    : TOriginDocumentsForm(Owner, Connection, false)
{
    setObjectName(QStringLiteral("RaportTowarPrzyjecia_DokumentyForm"));
    setWindowTitle(QStringLiteral("Dokumenty PZ dla zestawienia"));
}

namespace {

// Form needs a constructor taking owner and connection, and Execute. If a query fails, the message
// is shown over the owner, as the form was never displayed; the form is deleted here and an empty
// TWindow tells the launcher there is nothing to show.
template <class Form>
TWindow documentsWindow(const TReportWindowInputs& In, const TOriginFilter& Filter)
{
    auto* form = new Form(In.Owner, In.Connection);
    try {
        form->Execute(Filter, In.Values.value(QStringLiteral("GroupName")).toString());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), In.Owner);
        delete form;
        return TWindow();
    }
    return TWindow(form);
}

// The two reports keep the receipt origin under different keys, hence the two name parameters. An
// "all" flag wins over the single value beside it. With AllGroups false, GroupId 7 and nothing
// else given, the filter is group 7, foreign receipts and both issue origins.
TOriginFilter filterOf(const QVariantMap& V, const QString& AllReceipts, const QString& ReceiptOrigin)
{
    TOriginFilter f;
    f.From = V.value(QStringLiteral("DateFrom")).toDateTime();
    f.To = V.value(QStringLiteral("DateTo")).toDateTime();
    // A missing AllGroups counts as true, and group 0 stands for all groups.
    f.GroupId = V.value(QStringLiteral("AllGroups"), true).toBool() ? 0 : V.value(QStringLiteral("GroupId")).toInt();
    f.Receipt = V.value(AllReceipts, false).toBool() ? oBoth : V.value(ReceiptOrigin, oForeign).toInt();
    f.Issue = V.value(QStringLiteral("AllIssues"), false).toBool() ? oBoth
                                                                 : V.value(QStringLiteral("IssueOrigin"), oBoth).toInt();
    return f;
}

} // namespace

void RegisterOriginDocumentWindows()
{
    RegisterReportWindow(QStringLiteral("ShowRaportTowarWydaniaPrzyjecia_DokumentyForm"),
                         [](const TReportWindowInputs& In) {
                             return documentsWindow<TRaportTowarWydaniaPrzyjecia_DokumentyForm>(
                                 In, filterOf(In.Values, QStringLiteral("AllReceipts"),
                                              QStringLiteral("ReceiptOrigin")));
                         });
    // This report uses AllOrigins and Origin for its receipts. Any issue origin in the filter has
    // no effect here, since neither the receipt query nor the label uses it.
    RegisterReportWindow(QStringLiteral("ShowRaportTowarPrzyjecia_DokumentyForm"), [](const TReportWindowInputs& In) {
        return documentsWindow<TRaportTowarPrzyjecia_DokumentyForm>(
            In, filterOf(In.Values, QStringLiteral("AllOrigins"), QStringLiteral("Origin")));
    });
}
