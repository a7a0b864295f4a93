/*
 * Shows a filtered list of documents and runs actions on its focused row. FormShow fills the group
 * combo, sets the query parameters, lets a derived list add its own and then has the base class
 * show the list; from then on a filter change closes and reopens the query. Opening, creating and
 * output share one path: check the row and the right, get a transaction connection from
 * OpenTransaction, and pass it to OpenDocumentEx. The kind given at construction decides rights,
 * window type and deletion, and derived lists adjust single steps through the virtual methods.
 */
#include "lists/documents/DocumentListForm.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

// Right 516 restricts a user to the customers assigned to him.

} // namespace

// Finds the label through its buddy, so the buddy link made in the constructor must stay. The
// toolbar action is hidden rather than the widget, because QToolBar shows and hides its widgets
// through their actions.
void HideCustomerGroupFilter(TDocumentListForm& List)
{
    for (QAction* a : List.BarFilters->actions()) {
        QWidget* w = List.BarFilters->widgetForAction(a);
        auto* label = qobject_cast<QLabel*>(w);
        if (w == List.cbGrupa || (label && label->buddy() == List.cbGrupa))
            a->setVisible(false);
    }
}

TDocumentListForm::TDocumentListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                     kel::db::Connection* Connection, TDocumentListKind Kind)
    : TBaseListForm(Owner, Mode, AppWindow, Connection)
    , m_kind(std::move(Kind))
{
    SetMultiSelect(true);
    resize(900, 560);

    BarFilters = new QToolBar(QStringLiteral("Filtry"), ClientArea());
    BarFilters->setObjectName(QStringLiteral("BarFilters"));
    BarFilters->setMovable(false);
    // Index 1 puts the filters below the first item of the client area. With another kind of
    // layout the bar is created but not placed.
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea()->layout()))
        l->insertWidget(1, BarFilters);

    OkresPanel = new TOkresPanel(BarFilters);
    OkresPanel->setObjectName(QStringLiteral("OkresPanel"));
    OkresPanel->SetOkresRodzaj(orAll);
    OkresPanel->SetCRokChecked(false);
    OkresPanel->SetCOkresChecked(false);
    BarFilters->addWidget(OkresPanel);
    connect(OkresPanel, &TOkresPanel::OnChange, this, &TDocumentListForm::periodChanged);

    BarFilters->addSeparator();
    auto* lblGrupa = new QLabel(QStringLiteral("Grupa:"), BarFilters);
    lblGrupa->setObjectName(QStringLiteral("lblGrupa"));
    lblGrupa->setContentsMargins(4, 0, 4, 0);
    BarFilters->addWidget(lblGrupa);
    cbGrupa = new QComboBox(BarFilters);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(140);
    lblGrupa->setBuddy(cbGrupa);
    BarFilters->addWidget(cbGrupa);
    // Picking a group sets only its own parameter; the period and user parameters keep their
    // values. A missing item has invalid data, which converts to group 0.
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_shown)
            return;
        SetParam(QStringLiteral("GRUPA_ID"), cbGrupa->currentData().toInt());
        ReopenList();
    });

    Grid = new TDocumentGrid(GridListaViewTable, QList, this);
    PanelDetailBase->layout()->addWidget(Grid->Footer());

    actDrukujDokument = new TListAction(QStringLiteral("Drukuj dokument"), this);
    actDrukujDokument->setObjectName(QStringLiteral("actDrukujDokument"));
    actRozliczenie = new TListAction(QStringLiteral("Historia rozliczeń"), this);
    actRozliczenie->setObjectName(QStringLiteral("actRozliczenie"));
    actFiltrPozycje = new TListAction(QStringLiteral("Wyszukaj pozycje"), this);
    actFiltrPozycje->setObjectName(QStringLiteral("actFiltrPozycje"));
    addAction(actFiltrPozycje);

    connect(actEdytuj, &QAction::triggered, this, &TDocumentListForm::OpenCurrentDocument);
    connect(actDodaj, &QAction::triggered, this, &TDocumentListForm::NewDocument);
    connect(actDrukujDokument, &QAction::triggered, this, [this] { OutputCurrentDocument(OutputMode::Print); });
    connect(actZapiszPDF, &QAction::triggered, this, [this] { OutputCurrentDocument(OutputMode::Pdf); });
    connect(actSendEmail, &QAction::triggered, this, [this] { OutputCurrentDocument(OutputMode::Mail); });
    // Without a delete kind the action gets no handler at all. A derived list that overrides
    // CurrentDeleteKind must therefore still set Delete in the kind it passes here.
    if (m_kind.Delete)
        connect(actUsun, &QAction::triggered, this, &TDocumentListForm::DeleteCurrentDocument);
    connect(actRozliczenie, &QAction::triggered, this, &TDocumentListForm::ShowSettlementHistory);
    connect(actFiltrPozycje, &QAction::triggered, this, &TDocumentListForm::ShowItemSearch);

    // Neutral starting values, group 0 and no user restriction, so that the parameters exist
    // before SetStandardParams fills them at show.
    SetParam(QStringLiteral("GRUPA_ID"), 0);
    SetParam(QStringLiteral("TYLKO_PRZYPISANI_KONTRAHENCI"), false);
    SetParam(QStringLiteral("USER_ID"), 0);
    // Tooltip events for cells arrive at the table's viewport, not at the table, so the filter is
    // installed there.
    GridListaViewTable->viewport()->installEventFilter(this);
}

void TDocumentListForm::HideGroupFilter()
{
    for (QAction* a : BarFilters->actions()) {
        QWidget* w = BarFilters->widgetForAction(a);
        if (w == cbGrupa || (w && w->objectName() == QLatin1String("lblGrupa")))
            a->setVisible(false);
    }
}

// Depends on objectName, so a derived form must set its name before the key is used. A form named
// SelectFakturaForm gets ListsKey() followed by \SelectFakturaForm.
QString TDocumentListForm::SettingsKey() const
{
    return ListsKey() + QLatin1Char('\\') + objectName();
}

// Apply comes first, so the period is read from the panel's applied state. The user id is sent
// only for a restricted user; all others send 0 together with a false flag.
void TDocumentListForm::SetStandardParams()
{
    OkresPanel->Apply();
    // Half-open: a document at any time of the last day belongs to the period.
    SetParam(QStringLiteral("OD"), OkresPanel->PeriodStart());
    // For a period of 1 to 31 January this is 1 February, so a document of 31 January 23:59 is
    // still below the limit.
    SetParam(QStringLiteral("DO"), OkresPanel->PeriodNextDay());
    const bool restricted = HasRight(CurrentUserId, Right::OnlyAssignedCustomers, false);
    SetParam(QStringLiteral("TYLKO_PRZYPISANI_KONTRAHENCI"), restricted);
    SetParam(QStringLiteral("USER_ID"), restricted ? CurrentUserId : 0);
    // An empty combo has no current data and falls back to 0, the id of the "<Wszystkie>" row.
    SetParam(QStringLiteral("GRUPA_ID"), cbGrupa->currentData().isValid() ? cbGrupa->currentData().toInt() : 0);
}

// The order matters: the combo is filled before SetStandardParams reads it, and PrepareShow
// follows so that a derived list can replace a standard parameter before the query opens. m_shown
// is set last, which keeps the filter handlers quiet during all of this.
void TDocumentListForm::FormShow()
{
    {
        // m_shown stays true after the first show, so on a later show only this blocker keeps
        // clear() and addItem() from reopening the list through the combo's handler.
        QSignalBlocker block(cbGrupa);
        cbGrupa->clear();
        // The SORT column keeps "<Wszystkie>" first whatever the group names are. Groups Hurt (id
        // 7) and Detal (id 3) give the items <Wszystkie>, Detal, Hurt with data 0, 3, 7.
        kel::db::Query q(QueryConnection(),
                         QStringLiteral("SELECT 0 AS SORT, 0 AS ID, '<Wszystkie>' AS NAZWA UNION ALL "
                                        "SELECT 1, ID, NAZWA FROM GRUPAFIRM ORDER BY 1, 3"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cbGrupa->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
        cbGrupa->setCurrentIndex(0);
    }
    SetStandardParams();
    PrepareShow();
    TBaseListForm::FormShow();
    wireRights();
    m_shown = true;
    UpdateActions();
}

// Rights equal to Right::None are skipped, so such an action stays available to everybody. Print,
// PDF and mail share one right, while printing and exporting the list itself share another.
void TDocumentListForm::wireRights()
{
    // The parameter named Right hides the enum of that name, hence the ::Right inside the lambda.
    const auto disable = [](::Right Right, QAction* Action) {
        if (Right != ::Right::None && Action)
            DisableActionWithoutRight(CurrentUserId, Right, Action);
    };
    disable(m_kind.RightNew, actDodaj);
    disable(m_kind.RightPrint, actDrukujDokument);
    disable(m_kind.RightPrint, actZapiszPDF);
    disable(m_kind.RightPrint, actSendEmail);
    disable(m_kind.RightDelete, actUsun);
    disable(m_kind.RightListPrint, actDrukuj);
    disable(m_kind.RightListPrint, actExport);
}

// The query is closed before its parameters change and opened again with both ends of the new
// period. Group and user parameters are left as they were.
void TDocumentListForm::periodChanged()
{
    if (!m_shown)
        return;
    CloseList();
    SetParam(QStringLiteral("OD"), OkresPanel->PeriodStart());
    SetParam(QStringLiteral("DO"), OkresPanel->PeriodNextDay());
    OpenList();
}

void TDocumentListForm::ReopenList()
{
    if (!m_shown)
        return;
    TWaitCursor wait;
    CloseList();
    OpenList();
}

// An invalid QVariant converts to false, 0 or an empty string, so callers may convert the result
// without checking it first. The view's row number is used directly as the row of QList, which
// holds only while the view shows that model in its own order.
QVariant TDocumentListForm::CurrentValue(const QString& Field) const
{
    const QModelIndex cur = GridListaViewTable->currentIndex();
    if (!ListOpen() || QList->rowCount() == 0 || !cur.isValid())
        return QVariant();
    return QList->value(cur.row(), Field);
}

// Recomputes every state from the list and the rights, so a derived list must call this first and
// then set its exceptions, or they are overwritten. Printing and exporting the list do not depend
// on rows, unlike the actions on a document.
void TDocumentListForm::UpdateActions()
{
    TBaseListForm::UpdateActions();
    const bool rows = ListOpen() && QList && QList->rowCount() > 0;
    const auto has = [](::Right Right) { return Right == ::Right::None || HasRight(CurrentUserId, Right, false); };
    actDodaj->setEnabled(CanAdd() && has(m_kind.RightNew));
    actUsun->setEnabled(CanDelete() && rows && m_kind.Delete.has_value() && has(m_kind.RightDelete));
    const bool print = rows && has(m_kind.RightPrint);
    actDrukujDokument->setEnabled(print);
    actZapiszPDF->setEnabled(print);
    actSendEmail->setEnabled(print);
    actDrukuj->setEnabled(has(m_kind.RightListPrint));
    actExport->setEnabled(has(m_kind.RightListPrint));
    actRozliczenie->setEnabled(rows);
    actFiltrPozycje->setEnabled(m_kind.ItemSearchKind != 0);
}

// Only a DbError is turned into a message; other exceptions pass through to the caller. A caller
// that gets a connection has to hand it on, since nothing here closes it.
kel::db::Connection* TDocumentListForm::OpenTransaction()
{
    try {
        return OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(QString::fromUtf8(e.what()), this);
        return nullptr;
    }
}

// The row is checked before the connection is requested, so no transaction is started for an empty
// list. Id 0 means there is no current document.
void TDocumentListForm::OpenCurrentDocument()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    // The document window owns the connection from here on; the list is
    // refreshed on its row when the window closes.
    OpenDocumentEx({.WindowType = CurrentWindowType(),
                    .Connection = tx,
                    .DocumentId = id,
                    .Params = CurrentDocumentParams(),
                    .RefreshQueries = {GridListaViewTable},
                    .Owner = this});
}

void TDocumentListForm::NewDocument()
{
    NewDocumentOfType(m_kind.WindowType);
}

// The right to create comes from the list's kind even when WindowType is another type. It is
// checked with a message, before a connection is opened.
void TDocumentListForm::NewDocumentOfType(int WindowType)
{
    if (m_kind.RightNew != Right::None && !HasRight(CurrentUserId, m_kind.RightNew, true))
        return;
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    OpenDocumentEx({.WindowType = WindowType,
                    .Connection = tx,
                    .NewDocument = true,
                    .Params = NewDocumentParams,
                    .RefreshQueries = {GridListaViewTable},
                    .Owner = this});
}

// The empty list is ruled out before the right, so a user without the right gets no message when
// there is nothing to print. No refresh query is passed; the row is refreshed at the end instead.
void TDocumentListForm::OutputCurrentDocument(OutputMode Mode)
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (m_kind.RightPrint != Right::None && !HasRight(CurrentUserId, m_kind.RightPrint, true))
        return;
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    OpenDocumentEx({.WindowType = CurrentWindowType(),
                    .Connection = tx,
                    .DocumentId = id,
                    .Params = CurrentDocumentParams(),
                    .Action = Mode,
                    .Owner = this});
    // The printed and mailed marks show at once.
    RefreshList(id);
}

// The row's values are copied before the deleter runs, because afterwards the row may be gone. A
// full delete reopens the list; any other outcome refreshes by the copied id.
void TDocumentListForm::DeleteCurrentDocument()
{
    if (!m_kind.Delete || !ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    if (m_kind.RightDelete != Right::None && !HasRight(CurrentUserId, m_kind.RightDelete, true))
        return;
    const std::optional<TDocumentDeleteKind> kind = CurrentDeleteKind();
    if (!kind)
        return;
    TDocumentDeleteRow row;
    row.Id = CurrentId();
    row.Nr = CurrentValue(QStringLiteral("nr")).toString();
    row.Numer = CurrentValue(QStringLiteral("numer")).toString();
    // Only a kind with ReceiptSplit looks at b_pf, so for other kinds a row never counts as having
    // a receipt.
    row.HasReceipt = kind->ReceiptSplit && CurrentValue(QStringLiteral("b_pf")).toBool();
    row.Cancelled = CurrentValue(QStringLiteral("b_anulowano")).toBool();
    TDocumentDeleter deleter(*kind);
    // The deleter's own question stays in place unless a replacement was set.
    if (ReceiptSplitAsker)
        deleter.AskReceiptSplit = ReceiptSplitAsker;
    switch (deleter.Run(this, row)) {
    case TDocumentDeleteResult::Nothing:
        break;
    case TDocumentDeleteResult::Deleted:
        CloseList();
        OpenList();
        break;
    default:
        // One side went, or nothing did: the row shows what it is now (an
        // invoice without its receipt stays; a receipt alone leaves the list).
        RefreshList(row.Id);
        break;
    }
}

// The document is matched by kind and id together. When it has no payable or receivable the
// history window is still shown, with item 0.
void TDocumentListForm::ShowSettlementHistory()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    kel::db::Query q(QueryConnection(),
                     m_kind.Payable
                         ? QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :ID")
                         : QStringLiteral("SELECT ID FROM NALEZNOSC WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :ID"));
    q.setParams({m_kind.Kind, id});
    q.open();
    const int item = q.isEmpty() ? 0 : q.field(0).asInteger();
    if (m_kind.Payable)
        ShowListRozliczeniaZobowiazaniaForm(this, item);
    else
        ShowListRozliczeniaNaleznosciForm(this, item);
}

void TDocumentListForm::SettleCurrentReceivable(const QString& NothingDue)
{
    if (m_kind.RightSettle != Right::None && !HasRight(CurrentUserId, m_kind.RightSettle, true))
        return;
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    const QVariant open = CurrentValue(QStringLiteral("kwota"));
    // A null or unreadable amount counts as nothing due, as do zero and negative ones: "0.00" and
    // "-5.00" end with the message, "12.50" goes on to settling.
    const std::optional<kel::Decimal> due = open.isNull() ? std::nullopt : kel::Decimal::parse(open.toString());
    if (!due || due->sign() <= 0) {
        ShowInfo(NothingDue, this);
        return;
    }
    {
        TWaitCursor wait;
        TLaunchArgs args;
        args.Owner = this;
        args.Modal = true;
        // The launcher gets the receivable's id from nid, while the refresh below uses the
        // document's id, which identifies the row in this list.
        args.Id = CurrentValue(QStringLiteral("nid")).toInt();
        // The launcher reads from the receivable whether it may be settled
        // with an existing document only.
        RunFormLauncher(QStringLiteral("ShowEditRozliczFormNaleznosc"), args);
    }
    RefreshList(id);
}

void TDocumentListForm::ShowItemSearch()
{
    if (m_kind.ItemSearchKind != 0)
        ShowListPozycjeFiltrFormForTowar(m_kind.ItemSearchKind, this);
}

// Sql must take exactly one parameter, the document id, and return the text in its first column.
// Two rows give three lines, heading included; no rows still give the heading, so the result is
// never empty.
QString TDocumentListForm::CorrectionsHint(const QString& Sql, int Id)
{
    kel::db::Query q(QueryConnection(), Sql);
    q.setParams({Id});
    q.open();
    QString hint = QStringLiteral("Faktury korygujące:");
    for (bool more = q.first(); more; more = q.next())
        hint += QStringLiteral("\r\n") + q.field(0).asString();
    return hint;
}

// Returning true stops the standard tooltip; an empty hint falls through to the base class and
// leaves it alone. The event position is already in viewport coordinates, as indexAt expects.
bool TDocumentListForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == GridListaViewTable->viewport() && Event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(Event);
        const QModelIndex index = GridListaViewTable->indexAt(help->pos());
        if (index.isValid()) {
            const QString hint = GetColumnHint(QList->fieldName(index.column()), index.row());
            if (!hint.isEmpty()) {
                QToolTip::showText(help->globalPos(), hint, GridListaViewTable->viewport());
                return true;
            }
        }
    }
    return TBaseListForm::eventFilter(Watched, Event);
}
