/*
 * Shows the settlements of one receivable or payable: the item's own data in labels above a grid
 * of the documents settled against it. The side given at construction picks the SQL, captions,
 * print template and lookups, so one class serves both windows. SetItemId has to be called to fill
 * the window, as showing it does not open the list. Grid actions read the current row's kind,
 * document and side through CurrentValue, then change, open or print on QueryConnection. After a
 * change the header, list and action states are read again.
 */
#include "documents/receivables/ListRozliczenia.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
namespace rv = kel::receivables;
using rv::TOpenItemSide;

namespace {

// Uses the same pattern as the sum under the grid, so the item's amount and the settled total read
// alike.
QString money(const Decimal& Value)
{
    return FormatDisplayValue(Value, QStringLiteral(",#0.00"));
}

} // namespace

// Builds the window for one side without an item; the labels stay blank and the list closed until
// SetItemId is called.
TListRozliczeniaForm::TListRozliczeniaForm(QWidget* Owner, TOpenItemSide Side, kel::db::Connection* Connection)
    : TBaseListForm(Owner, Connection, lmBrowse)
    , m_kind(rv::OpenItemKind(Side))
{
    const bool receivable = Side == TOpenItemSide::Receivable;
    setObjectName(receivable ? QStringLiteral("ListRozliczeniaNaleznosciForm")
                             : QStringLiteral("ListRozliczeniaZobowiazaniaForm"));
    setWindowTitle(receivable ? QStringLiteral("Rozliczenia należności") : QStringLiteral("Rozliczenia zobowiązania"));
    resize(640, 420);
    // At show time ITEM_ID may still be the 0 set below; SetItemId opens the list once it has
    // bound the real id.
    SetOpenOnShow(false);
    SetListSql(rv::SettlementDetailSql(Side));
    SetParam(QStringLiteral("ITEM_ID"), 0);
    GridListaViewTable->setProperty("KeyFieldName", QStringLiteral("klucz"));

    // The item above the list.
    auto* header = new QWidget(PanelDetailBase);
    header->setObjectName(QStringLiteral("PanelNaglowek"));
    auto* h = new QGridLayout(header);
    // Puts a caption in Column and its value label in the next one, so the calls below fill
    // columns 0-1 and 2-3. Value is a reference to the member pointer: each label exists only
    // after its call, and readHeader needs all four.
    auto pair = [&](const QString& Caption, QLabel*& Value, const char* Name, int Row, int Column) {
        h->addWidget(new QLabel(Caption, header), Row, Column, Qt::AlignRight | Qt::AlignTop);
        Value = new QLabel(header);
        Value->setObjectName(QString::fromLatin1(Name));
        Value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        h->addWidget(Value, Row, Column + 1);
    };
    pair(QStringLiteral("Tytułem:"), lblTytulem, "lblTytulem", 0, 0);
    lblTytulem->setWordWrap(true);
    pair(QStringLiteral("Dla:"), lblDla, "lblDla", 1, 0);
    pair(QStringLiteral("Termin:"), lblTermin, "lblTermin", 0, 2);
    pair(QStringLiteral("Kwota:"), lblKwota, "lblKwota", 1, 2);
    // The spare width goes to the values of the first pair, where the word-wrapped title needs it.
    h->setColumnStretch(1, 1);
    // Index 0 puts the header above whatever the panel already holds. The cast is unchecked, so
    // the panel's layout must stay a QVBoxLayout.
    static_cast<QVBoxLayout*>(PanelDetailBase->layout())->insertWidget(0, header);

    Grid = new TDocumentGrid(GridListaViewTable, QList, this);
    Grid->AddColumn(QStringLiteral("DOKUMENT"), QStringLiteral("Numer dokumentu"));
    Grid->AddColumn(QStringLiteral("TERMINPLATNOSCI"), QStringLiteral("Termin płatności"));
    Grid->AddColumn(QStringLiteral("DATAOPERACJI"), QStringLiteral("Data operacji"));
    Grid->AddColumn(QStringLiteral("KWOTA"), QStringLiteral("Kwota rozliczenia"));
    Grid->SetNumericColumn(QStringLiteral("KWOTA"), 2);
    Grid->SetFooter(QStringLiteral("KWOTA"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    // Appended last, so the sum ends up below the grid.
    PanelDetailBase->layout()->addWidget(Grid->Footer());

    actDokument = new QAction(QStringLiteral("Otwórz dokument"), this);
    actDokument->setObjectName(QStringLiteral("actDokument"));
    actEdytujKwoteRozliczenia = new QAction(
        receivable ? QStringLiteral("Edytuj kwotę należności") : QStringLiteral("Edytuj kwotę rozliczenia"), this);
    actEdytujKwoteRozliczenia->setObjectName(QStringLiteral("actEdytujKwoteRozliczenia"));
    actUsun->setText(QStringLiteral("Usuń z rozliczenia"));
    actDrukujRozliczenie = new QAction(QStringLiteral("Drukuj rozliczenie"), this);
    actDrukujRozliczenie->setObjectName(QStringLiteral("actDrukujRozliczenie"));
    // Taken before anything is inserted, so this window's actions go above the menu's earlier
    // entries, with the separator between them. In an empty menu it is null, and Qt then appends
    // instead.
    QAction* first = pmList->actions().value(0);
    pmList->insertActions(first, {actDokument, actEdytujKwoteRozliczenia, actUsun, actDrukujRozliczenie});
    pmList->insertSeparator(first);

    // Only "Zamknij" and "Drukuj rozliczenie" at the bottom; no tool bar.
    BarManager->hide();
    btnOK->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnDrukujRozliczenie = new QPushButton(QStringLiteral("Drukuj rozliczenie"), PanelBottom);
    btnDrukujRozliczenie->setObjectName(QStringLiteral("btnDrukujRozliczenie"));
    // Position 0 puts the print button ahead of the close button; with any layout other than a box
    // layout the button is not placed.
    if (auto* bottom = qobject_cast<QBoxLayout*>(PanelBottom->layout()))
        bottom->insertWidget(0, btnDrukujRozliczenie);

    connect(actDokument, &QAction::triggered, this, [this] { OpenDocument(); });
    // A double click does not pass through the action, so its enabled state has to be checked
    // here.
    connect(GridListaViewTable, &QTableView::doubleClicked, this, [this] {
        if (actDokument->isEnabled())
            OpenDocument();
    });
    connect(actEdytujKwoteRozliczenia, &QAction::triggered, this, [this] { EditSettledAmount(); });
    connect(actUsun, &QAction::triggered, this, [this] { RemoveFromSettlement(); });
    connect(actDrukujRozliczenie, &QAction::triggered, this, [this] { PrintSettlement(); });
    connect(btnDrukujRozliczenie, &QPushButton::clicked, this, [this] { PrintSettlement(); });
}

// Switches the window to another item. The id is stored first because readHeader queries by it,
// and the parameter is set while the list is closed. A failed open is reported and the actions are
// still updated, so they match what the grid holds.
void TListRozliczeniaForm::SetItemId(int ItemId)
{
    m_itemId = ItemId;
    CloseList();
    SetParam(QStringLiteral("ITEM_ID"), ItemId);
    readHeader();
    try {
        OpenList();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
    UpdateActions();
}

// Labels and kind are cleared before the query, so a missing item or a database error leaves a
// blank header rather than the previous item's data.
void TListRozliczeniaForm::readHeader()
{
    for (QLabel* l : {lblTytulem, lblDla, lblTermin, lblKwota})
        l->clear();
    m_itemKind = 0;
    try {
        Query q(QueryConnection(), rv::SettlementHeaderSql(Side()));
        q.setParams({m_itemId});
        q.open();
        if (q.isEmpty())
            return;
        // The kind of the item itself, not of a grid row; rowPaidByOwnDocument depends on it.
        m_itemKind = q.field(QStringLiteral("TYPDOKUMENTU")).asInteger();
        lblTytulem->setText(q.field(QStringLiteral("DOKUMENT")).asString());
        lblDla->setText(q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString());
        lblTermin->setText(q.field(QStringLiteral("TERMINPLATNOSCI")).asDate().toString(QStringLiteral("yyyy-MM-dd")));
        lblKwota->setText(money(q.field(QStringLiteral("PELNA")).asDecimal()));
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
}

// The base class runs first because it hides the bottom panel and sets up the buttons; the
// settings below must come after it to last.
void TListRozliczeniaForm::FormShow()
{
    TBaseListForm::FormShow();
    // A browsing list has no bottom panel; this one keeps its close and
    // print buttons there.
    PanelBottom->show();
    btnOK->hide();
    btnCancel->setEnabled(true);
    btnCancel->setToolTip(QString());
    UpdateActions();
}

bool TListRozliczeniaForm::IsEmpty() const
{
    return !QList || QList->rowCount() == 0;
}

// Falls back to the first row when the grid has no current one. On an empty list the result is an
// invalid QVariant, which callers read as 0 or false.
QVariant TListRozliczeniaForm::CurrentValue(const QString& Field) const
{
    if (IsEmpty())
        return QVariant();
    QModelIndex current = GridListaViewTable->currentIndex();
    return QList->value(current.isValid() ? current.row() : 0, Field);
}

// Runs after the base class so that its states can be overridden. Removing needs the settling
// right, the delete permission and a row; editing an amount also needs a row that a cash or bank
// document stands behind, on either side of the settlement.
void TListRozliczeniaForm::UpdateActions()
{
    TBaseListForm::UpdateActions();
    actEdytuj->setVisible(false);
    actEdytuj->setEnabled(false);
    const bool any = !IsEmpty();
    const int kind = CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt();
    const bool settle = HasRight(CurrentUserId, Right::SettleReceivablesAndPayables, false);
    // A hand-entered item (kind 0) opens in its editor, so it counts too.
    actDokument->setEnabled(any && CurrentValue(QStringLiteral("X_DOKUMENT")).toInt() != 0);
    actEdytujKwoteRozliczenia->setEnabled(settle && CanEdit() && any &&
                                          (rv::SettledAmountEditable(kind) || rowPaidByOwnDocument()));
    actUsun->setEnabled(settle && CanDelete() && any);
    actUsun->setVisible(true);
    // Printing is about the item, not a row, so it stays available on an empty list.
    actDrukujRozliczenie->setEnabled(true);
}

void TListRozliczeniaForm::OpenDocument()
{
    if (IsEmpty())
        return;
    const int kind = CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt();
    const int document = CurrentValue(QStringLiteral("X_DOKUMENT")).toInt();
    if (document == 0)
        return;
    // A hand-entered item opens in its editor: rows of the receivable side
    // name the documents of payables, the others those of receivables.
    if (kind == 0) {
        if (CurrentValue(QStringLiteral("NAL")).toBool())
            ShowEditZobowiazanieForm(document, this);
        else
            ShowEditNaleznoscForm(this, document);
    } else {
        OpenDocumentByType(this, kind, document, {}, false);
    }
}

// The kind test alone is not enough, as the row must also lie on this window's side: NAL true in
// the receivables window, NAL false in the payables window.
bool TListRozliczeniaForm::rowPaidByOwnDocument() const
{
    // The item is the counter item of a cash or bank document: the rows of
    // its own table are the items that document paid.
    return rv::SettledAmountEditable(m_itemKind) &&
           CurrentValue(QStringLiteral("NAL")).toBool() == (Side() == TOpenItemSide::Receivable);
}

// Changes the amount of the current row's settlement by one of two routes, depending on which side
// the cash or bank document is on. If both apply, the row's own document wins.
void TListRozliczeniaForm::EditSettledAmount()
{
    if (IsEmpty())
        return;
    const int kind = CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt();
    const int document = CurrentValue(QStringLiteral("X_DOKUMENT")).toInt();
    const bool byPayment = rv::SettledAmountEditable(kind);
    // The right is checked last, so it is asked about only for rows whose amount can be edited at
    // all.
    if ((!byPayment && !rowPaidByOwnDocument()) ||
        !HasRight(CurrentUserId, Right::SettleReceivablesAndPayables, true))
        return;
    kel::db::Connection& c = QueryConnection();
    bool changed = false;
    try {
        if (byPayment) {
            // A cash or bank document settled this item.
            const int row = rv::SettlementRowOf(c, Side(), m_itemId, kind, document);
            // 0 means no settlement row was found for this item and document, so there is nothing
            // to edit.
            if (row == 0)
                return;
            changed = Side() == TOpenItemSide::Receivable
                          ? ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc(this, row, m_itemId, document, kind, &c)
                          : ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie(this, row, m_itemId, document, kind, &c);
        } else {
            // This item's own cash or bank document paid the row's item: the
            // change is that of the settled item, by the payment document.
            const std::optional<rv::TPaymentSettlement> paid =
                rv::PaymentSettlementOf(c, Side(), m_itemId, kind, document);
            if (!paid)
                return;
            // The forms are swapped compared with the branch above, because the settled item is on
            // the other side: from the receivables window the payable's form opens. It gets the
            // settled item and the payment from the lookup, not m_itemId and the row.
            changed = Side() == TOpenItemSide::Receivable
                          ? ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie(this, paid->SettlementId,
                                                                               paid->SettledItemId, paid->PaymentId,
                                                                               paid->PaymentKind, &c)
                          : ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc(this, paid->SettlementId,
                                                                            paid->SettledItemId, paid->PaymentId,
                                                                            paid->PaymentKind, &c);
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        return;
    }
    // A cancelled edit leaves the list and its current row untouched.
    if (changed) {
        readHeader();
        RefreshList();
        UpdateActions();
    }
}

// Runs one change on the window's connection. Inside a transaction that is already open it gets
// its own savepoint, released only when Run returns; if Run throws, the release is skipped and the
// exception reaches the caller. Without a transaction Run is called directly and none is started
// here.
template <class Step>
void TListRozliczeniaForm::change(Step&& Run)
{
    kel::db::Connection& c = QueryConnection();
    if (!c.inTransaction()) {
        Run(c);
        return;
    }
    kel::db::Savepoint step(c);
    Run(c);
    step.release();
}

// Removes the current row's document from the item's settlement after a confirmation. On a
// database error it returns before the refresh, so the window keeps showing what it had.
void TListRozliczeniaForm::RemoveFromSettlement()
{
    if (IsEmpty() || !HasRight(CurrentUserId, Right::SettleReceivablesAndPayables, true))
        return;
    const bool receivable = Side() == TOpenItemSide::Receivable;
    if (!AskQuestion(receivable ? QStringLiteral("Czy usunąć wybrany dokument z rozliczenia należności?")
                                : QStringLiteral("Czy usunąć wybrany dokument z rozliczenia zobowiazania?"),
                     this, false, receivable ? QStringLiteral("Rozliczenie należności") : QStringLiteral("Rozliczenie zobowiazania")))
        return;
    const int kind = CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt();
    const int document = CurrentValue(QStringLiteral("X_DOKUMENT")).toInt();
    try {
        change([&](kel::db::Connection& C) { rv::RemoveFromSettlement(C, Side(), m_itemId, kind, document); });
    } catch (const DbError& e) {
        DM->ShowExecError(e, QString(), true, this);
        return;
    }
    readHeader();
    RefreshList();
    UpdateActions();
}

void TListRozliczeniaForm::PrintSettlement()
{
    namespace money = kel::reports::money;
    // From here on, money means the report namespace aliased above, which hides the formatting
    // function of the same name in this method.
    const bool receivable = Side() == TOpenItemSide::Receivable;
    TMirtReports* out = TMirtReports::Of(this);
    TMirtPrintDialogForm dialog(this);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(receivable ? money::GetRozliczenieNaleznosciTemplate()
                                        : money::GetRozliczenieZobowiazanTemplate());
    // Mail and Pdf carry over from the last output mode; every other mode opens the dialog on
    // Print.
    dialog.SetMode(out->GetOutputMode() == OutputMode::Mail  ? OutputMode::Mail
                   : out->GetOutputMode() == OutputMode::Pdf ? OutputMode::Pdf
                                                             : OutputMode::Print);
    if (dialog.ShowModal() != mrOk)
        return;
    // Stored before printing because the report functions receive this same object; cancelling the
    // dialog leaves the earlier mode in place.
    out->SetOutputMode(dialog.Mode());
    try {
        // What the window shows: on a document's transaction also what it
        // has not committed yet.
        if (receivable)
            money::PrintRozliczenieNaleznosciOne(*out, m_itemId, QueryConnection());
        else
            money::PrintRozliczenieZobowiazanOne(*out, m_itemId, QueryConnection());
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
}

// Only fixes the side; all behaviour is in the shared class.
TListRozliczeniaNaleznosciForm::TListRozliczeniaNaleznosciForm(QWidget* Owner, kel::db::Connection* Connection)
    : TListRozliczeniaForm(Owner, TOpenItemSide::Receivable, Connection)
{
}

TListRozliczeniaZobowiazaniaForm::TListRozliczeniaZobowiazaniaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TListRozliczeniaForm(Owner, TOpenItemSide::Payable, Connection)
{
}
