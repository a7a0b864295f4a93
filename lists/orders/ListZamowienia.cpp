/*
 * Builds two order list windows, one for sales and one for purchase orders, on a shared status
 * list base. Each constructor hands the base a record of document kind and rights, a table shape
 * and a status key, then adds columns, names the inherited actions and lays out toolbar and menu.
 * Rights are applied when the window is shown and, together with the row count, in UpdateActions.
 * Conversions of the current row only pass a conversion value to the base, while merging and
 * generating open a transaction here and hand it to the document window.
 */
#include "lists/orders/ListZamowienia.h"

#include "lists/documents/LibraryImport.h"
#include "lists/orders/RowPreview.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "core/MirtDocumentOpener.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSizePolicy>
#include <QTableView>
#include <QToolBar>

using kel::conversions::TConversion;
using kel::orderlists::TOrderListShape;

namespace {

// A free function, because the constructor needs the result in its initialiser list, before the
// form's own members exist. Printing a single order hangs on the right to modify orders; printing
// the list has a right of its own.
TDocumentListKind salesOrderListKind()
{
    TDocumentListKind k;
    k.Kind = dkZMO;
    k.WindowType = dwtZMO;
    k.RightNew = Right::CreateSalesOrders;
    k.RightPrint = Right::ModifySalesOrders;
    k.RightDelete = Right::DeleteSalesOrders;
    k.RightListPrint = Right::PrintSalesOrderLists;
    k.ItemSearchKind = dkZMO;
    return k;
}

// The purchase twin of salesOrderListKind. Each right must come from the purchase side, since a
// user may hold the rights of one side and not of the other.
TDocumentListKind purchaseOrderListKind()
{
    TDocumentListKind k;
    k.Kind = dkZMW;
    k.WindowType = dwtZMW;
    k.RightNew = Right::CreatePurchaseOrders;
    k.RightPrint = Right::ModifyPurchaseOrders;
    k.RightDelete = Right::DeletePurchaseOrders;
    k.RightListPrint = Right::PrintPurchaseOrderLists;
    k.ItemSearchKind = dkZMW;
    return k;
}

// Used for enabling actions, with false as the last argument; MergeOrders passes true there, where
// the user has already started the action.
bool held(::Right Right)
{
    return HasRight(CurrentUserId, Right, false);
}

// The actions both order lists name alike.
void nameCommonActions(TDocumentListForm& L, const QString& New, const QString& SearchHint)
{
    // Text and tooltip are set separately because Qt derives a missing tooltip from the text only
    // until one is set; both must change together.
    L.actDodaj->setText(New);
    L.actDodaj->setToolTip(New);
    L.actEdytuj->setText(QStringLiteral("Zmień dane"));
    L.actDrukujDokument->setText(QStringLiteral("&Drukuj zamówienie"));
    L.actZapiszPDF->setText(QStringLiteral("Zapisz jako (*.pdf)"));
    L.actSendEmail->setText(QStringLiteral("Wyślij pocztą"));
    L.actUsun->setText(QStringLiteral("Usuń"));
    L.actFiltrPozycje->setText(QStringLiteral("Wyszukaj &pozycje"));
    L.actFiltrPozycje->setToolTip(SearchHint);
    L.actFiltrPozycje->setShortcut(QKeySequence(Qt::Key_F3));
    // F3 works only while the focus is in a widget that holds the action or in one of its
    // children, so another open list with the same key does not make the shortcut ambiguous.
    L.actFiltrPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    L.actDrukuj->setText(QStringLiteral("Drukuj listę"));
    L.actExport->setText(QStringLiteral("Eksportuj listę"));
    // Each insert shifts the rest, so the index grows by one per line. From A, B, C the bar
    // becomes A, print, B, C, then A, print, mail, B, C, then A, print, mail, PDF, B, C. On a
    // shorter bar value() gives null and Qt appends the action instead, so nothing fails.
    L.BarManager->insertAction(L.BarManager->actions().value(1), L.actDrukujDokument);
    L.BarManager->insertAction(L.BarManager->actions().value(2), L.actSendEmail);
    L.BarManager->insertAction(L.BarManager->actions().value(3), L.actZapiszPDF);
    L.BarManager->addAction(L.actFiltrPozycje);
}

// The grid of both lists; Merged: the sales orders' columns.
void addOrderColumns(TDocumentGrid& G, bool Sales)
{
    G.AddColumn(QStringLiteral("numer"), QStringLiteral("Numer"));
    // Only the sales list asks for nrorg, right after the number; the other columns are the same
    // for both, so a change below shows in both windows.
    if (Sales)
        G.AddColumn(QStringLiteral("nrorg"), QStringLiteral("Nr orginału"), false);
    G.AddColumns({
        {"data", "Data", true},
        {"imienazwisko", "Wystawił", false},
        {"nazwazwyczajowa", "Firma", true},
        {"datadostawy", "Data dostawy", true},
        {"wartoscbrutto", "Do zapłaty", true},
        {"waluta", "Waluta", true},
        {"status", "Status", true},
        {"profil_symbol", "Profil", true},
        {"b_brutto", "Netto/Brutto", true},
        {"os_numer", "Oferta sprzedaży", false},
    });
    // These settings find their column by field name, so a field renamed in the columns above must
    // be renamed here too. The number column also carries the footer with the count of documents.
    G.SetCheckColumn(QStringLiteral("b_brutto"));
    G.SetDocNumberColumn(QStringLiteral("numer"));
    G.SetNumericColumn(QStringLiteral("wartoscbrutto"));
    G.SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));
}

} // namespace

// ---------------------------------------------------------------- sales orders

TListZamowieniaObceFloatForm::TListZamowieniaObceFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                           kel::db::Connection* Connection)
    : TStatusOrderListForm(Owner, Mode, AppWindow, Connection, salesOrderListKind(), TOrderListShape::Sales(),
                           QStringLiteral("ZMo_STATUS_LISTA"))
{
    setObjectName(QStringLiteral("ListZamowieniaObceFloatForm"));
    setWindowTitle(QStringLiteral("Zamówienia sprzedaży"));
    addOrderColumns(*Grid, true);
    // The order a row was merged into shows under it, and the row in red.
    m_preview = new TRowPreview(GridListaViewTable, QList, Grid->Delegate(), QStringLiteral("zmo_zmo"), this);

    // The inherited actions get their captions before the list's own are made; this call also puts
    // print, mail and PDF on the toolbar, ahead of what is appended later in this constructor.
    nameCommonActions(*this, QStringLiteral("Nowe zamówienie sprzedaży"),
                      QStringLiteral("Wyszukaj towary w pozycjach zamówień sprzeedaży"));
    actDrukujDokument->setObjectName(QStringLiteral("actDrukujZMO"));
    connect(actUsun, &QAction::triggered, this, &TListZamowieniaObceFloatForm::DeleteOrder);

    actGenerujFS = NewListAction("actGenerujFS", QStringLiteral("Wystaw fakturę sprzedaży do zamówienia"),
                                 &TListZamowieniaObceFloatForm::MakeInvoice);
    actGenerujFSProForma = NewListAction("actGenerujFSProForma", QStringLiteral("Wystaw fakturę proforma do zamówienia"),
                                         &TListZamowieniaObceFloatForm::MakeProForma);
    actGenerujFSZaliczka = NewListAction("actGenerujFSZaliczka",
                                         QStringLiteral("Wystaw fakturę zaliczkową do zamówienia"),
                                         &TListZamowieniaObceFloatForm::MakeAdvanceInvoice);
    actGenerujPF = NewListAction("actGenerujPF", QStringLiteral("Wystaw paragon do zamówienia"),
                                 &TListZamowieniaObceFloatForm::MakeReceipt);
    actGenerujZMW = NewListAction("actGenerujZMW", QStringLiteral("Utwórz zamówienie zakupu"),
                                  &TListZamowieniaObceFloatForm::MakePurchaseOrder);
    actNoweZamowienie = NewListAction("actNoweZamowienie",
                                      QStringLiteral("Utworz zamówienie na podstawie wybranych dokumentów"),
                                      &TListZamowieniaObceFloatForm::MergeOrders);
    actImportOSCOrder = NewListAction("actImportOSCOrder", QStringLiteral("Import zamówień"),
                                      &TListZamowieniaObceFloatForm::ImportWebShopOrders);
    // The right given with each action is the one this list ties to it. actZamknijZamowienie is
    // not created here but comes from the base class, and the receipt is registered with
    // Right::None.
    AddInvoicingAction(actGenerujFS, Right::CreateSalesDocuments);
    AddInvoicingAction(actGenerujFSProForma, Right::CreateSalesDocuments);
    AddInvoicingAction(actGenerujFSZaliczka, Right::CreateSalesDocuments);
    AddInvoicingAction(actZamknijZamowienie, Right::ModifySalesOrders);
    AddInvoicingAction(actGenerujPF, Right::None);

    // The import sits at the toolbar's right end.
    auto* spacer = new QWidget(BarManager);
    // The empty widget expands to take all free width and so pushes the import to the edge. An
    // action appended after it would land to the right of the import.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    BarManager->addWidget(spacer);
    BarManager->addAction(actImportOSCOrder);

    // Qt's clear() deletes only actions the menu itself owns and no other widget shows, such as
    // its old separators. The form's actions are merely taken off, so they can be added again in
    // the new order.
    pmList->clear();
    pmList->addActions({actGenerujFS, actGenerujFSProForma, actGenerujFSZaliczka, actGenerujPF});
    pmList->addSeparator();
    pmList->addActions({actGenerujZMW, actZamknijZamowienie, actNoweZamowienie});
    pmList->addSeparator();
    pmList->addActions({actDodaj, actEdytuj, actUsun, actDrukujDokument, actZapiszPDF, actSendEmail});
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});
}

// Both the visibility test in FormShow and the import itself ask this method, so an override moves
// the two together.
QString TListZamowieniaObceFloatForm::WebShopLibraryPath() const
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("libKelOSCDLL.so"));
}

// The base runs first, then the rights, and UpdateActions last, so that the final state also takes
// the rows into account. Delete is missing from the table because UpdateActions tests its right
// itself.
void TListZamowieniaObceFloatForm::FormShow()
{
    TStatusOrderListForm::FormShow();
    DisableActionsWithoutRights({
        {Right::CreateSalesDocuments, actGenerujFS},
        {Right::CreateSalesDocuments, actGenerujFSProForma},
        {Right::CreateSalesDocuments, actGenerujFSZaliczka},
        {Right::CreatePurchaseOrders, actGenerujZMW},
        {Right::ModifySalesOrders, actZamknijZamowienie},
        {Right::CreateSalesOrders, actNoweZamowienie},
    });
    // Visibility is decided once per showing, from the library file alone; without the file the
    // import is hidden, not just disabled.
    actImportOSCOrder->setVisible(QFile::exists(WebShopLibraryPath()));
    UpdateActions();
}

void TListZamowieniaObceFloatForm::UpdateActions()
{
    TStatusOrderListForm::UpdateActions();
    // The override can be reached while the constructor is still running, before this action
    // exists; then the base part alone is done.
    if (!actGenerujZMW)
        return;
    // An action needs an open list with at least one row and its right. With 0 rows all three
    // below are off whatever rights the user has; with 1 row the right decides.
    const bool rows = ListOpen() && QList->rowCount() > 0;
    actUsun->setEnabled(rows && held(Right::DeleteSalesOrders));
    actGenerujZMW->setEnabled(rows && held(Right::CreatePurchaseOrders));
    actNoweZamowienie->setEnabled(rows && held(Right::CreateSalesOrders));
}

// The number is read before the delete, while the row is still current. The table name comes from
// the shape given to the base, so it matches the one the list works with.
void TListZamowieniaObceFloatForm::DeleteOrder()
{
    const QString number = CurrentValue(QStringLiteral("numer")).toString();
    DeleteCurrentRow(Shape().Table, number, number, Right::DeleteSalesOrders, QStringLiteral("Dokumenty sprzedaży"));
}

// This and the next three methods differ only in the conversion value; ConvertCurrent does the
// work on the current row, so a change to how conversions run belongs there.
void TListZamowieniaObceFloatForm::MakeInvoice()
{
    ConvertCurrent(TConversion::FSFromZMO);
}

void TListZamowieniaObceFloatForm::MakeProForma()
{
    ConvertCurrent(TConversion::ProFormaFromZMO);
}

void TListZamowieniaObceFloatForm::MakeAdvanceInvoice()
{
    ConvertCurrent(TConversion::AdvanceFSFromZMO);
}

void TListZamowieniaObceFloatForm::MakeReceipt()
{
    ConvertCurrent(TConversion::ReceiptFromZMO);
}

// The question has two places, %1 for this sales order and %2 for the purchase orders already made
// from it; both must stay in the text, in this meaning, when it is reworded.
void TListZamowieniaObceFloatForm::MakePurchaseOrder()
{
    MakeOtherSideOrder(TConversion::ZMWFromZMO,
                       QStringLiteral("Dla zamówienia sprzedaży %1 zostało już wystawione zamówienie zakupu %2.\r\n"
                                      "Czy utworzyć kolejne zamówienie zakupu?"));
}

void TListZamowieniaObceFloatForm::MergeOrders()
{
    // The right is tested again because the method is public and can be called without the action;
    // an empty list ends it quietly.
    if (!HasRight(CurrentUserId, Right::CreateSalesOrders, true) || !HasRows())
        return;
    TIntegerDynArray ids;
    GetSelectedIds(ids);
    // With nothing selected the current row stands in, so the merge can also run on a single
    // order.
    if (ids.isEmpty())
        ids.append(CurrentId());
    kel::orderlists::TOrderMerge counts;
    try {
        // The counts are read on the list's own query connection, before any transaction is
        // opened, so a refusal below leaves nothing to roll back.
        counts = kel::orderlists::MergeCounts(QueryConnection(), ids);
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e);
        return;
    }
    // A merged order can have one customer only. Orders 5 and 8 with different customers give a
    // count of 2 and stop here; a count of 1 goes on.
    if (counts.Customers > 1) {
        ShowInfo(QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów."), this, QStringLiteral("Kel"));
        return;
    }
    // Answering no does not cancel the merge; it only passes false, so the lines are not limited
    // to the unrealised ones.
    const bool onlyOpen =
        AskQuestion(QStringLiteral("Czy utworzyć nowe zamówienie tylko z pozycji niezrealizowanych"), this, true);
    // The same rule for the currency, from the same counts: above 1 the merge ends with a message
    // and the database is untouched.
    if (counts.Currencies > 1) {
        ShowInfo(QStringLiteral("Wybrane dokumenty mają różną walutę."), this, QStringLiteral("Kel"));
        return;
    }
    // From here until the window is opened this method owns the transaction and must end it on
    // failure.
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    int order = 0;
    try {
        // The wait cursor lives only inside the try block, so its scope has ended before the
        // handler shows the error.
        TWaitCursor wait;
        order = kel::orderlists::MergeSalesOrders(*tx, ids, onlyOpen, CurrentUserId, MirtValues.X_FORMAPLATNOSCI,
                                                  MirtValues.KONTOBANKOWE_DEFAULT, MirtValues.B_VATBRUTTO);
    } catch (const kel::db::DbError& e) {
        // Nothing of the merge stays: one message, the orders as they were.
        RollbackTransaction(*tx);
        // The rollback comes before the delete because it needs the connection, and both come
        // before the message so that no transaction stays open while the user reads it.
        delete tx;
        DM->ShowExecError(e);
        return;
    }
    // The new order and the merged orders' links are kept only when its
    // window saves it.
    OpenDocumentWindow({.WindowType = dwtZMO,
                        .Connection = tx,
                        .DocumentId = order,
                        .NewDocument = true,
                        .RefreshQueries = {GridListaViewTable},
                        .Owner = this});
}

void TListZamowieniaObceFloatForm::ImportWebShopOrders()
{
    const QString library = WebShopLibraryPath();
    // The file is looked for again, since the action's visibility was settled when the window was
    // shown and the library may have gone since.
    if (!QFile::exists(library))
        return;
    // The row's id is remembered before the library runs, so the list can return to it however the
    // import ends.
    const int row = CurrentId();
    RunLibraryImport(library, "ShowOSCOrder", this);
    TWaitCursor wait;
    RefreshList(row);
}

// ---------------------------------------------------------------- purchase orders

TListZamowieniaWlasneFloatForm::TListZamowieniaWlasneFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                               kel::db::Connection* Connection)
    : TStatusOrderListForm(Owner, Mode, AppWindow, Connection, purchaseOrderListKind(), TOrderListShape::Purchase(),
                           QStringLiteral("ZMW_STATUS_LISTA"))
{
    setObjectName(QStringLiteral("ListZamowieniaWlasneFloatForm"));
    setWindowTitle(QStringLiteral("Zamówienia zakupu"));
    // No action of this list works on several rows; merging a selection exists only for sales
    // orders.
    SetMultiSelect(false);
    addOrderColumns(*Grid, false);

    nameCommonActions(*this, QStringLiteral("Nowe zamówienie zakupu"),
                      QStringLiteral("Wyszukaj towary w pozycjach zamówień zakupu"));
    actDrukujDokument->setObjectName(QStringLiteral("actDrukujZMW"));
    connect(actUsun, &QAction::triggered, this, &TListZamowieniaWlasneFloatForm::DeleteOrder);

    actGenerujZamowienie = NewListAction("actGenerujZamowienie", QStringLiteral("Generuj zamówienie zakupu"),
                                         &TListZamowieniaWlasneFloatForm::GenerateOrder);
    actGenerujFZ = NewListAction("actGenerujFZ", QStringLiteral("Utwórz fakturę zakupu do zamówienia"),
                                 &TListZamowieniaWlasneFloatForm::MakePurchaseInvoice);
    actGenerujZMO = NewListAction("actGenerujZMO", QStringLiteral("Utwórz zamówienie sprzedaży"),
                                  &TListZamowieniaWlasneFloatForm::MakeSalesOrder);
    AddInvoicingAction(actGenerujFZ, Right::CreatePurchaseDocuments);
    AddInvoicingAction(actZamknijZamowienie, Right::ModifyPurchaseOrders);
    // Goes in front of the action now at index 1 and so becomes second on the bar. It has to
    // follow nameCommonActions, whose fixed indexes would otherwise put print, mail and PDF around
    // it.
    BarManager->insertAction(BarManager->actions().value(1), actGenerujZamowienie);

    pmList->clear();
    pmList->addActions({actGenerujFZ, actGenerujZMO, actZamknijZamowienie});
    pmList->addSeparator();
    pmList->addActions({actDodaj, actGenerujZamowienie, actEdytuj, actUsun, actDrukujDokument, actZapiszPDF, actSendEmail});
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});
}

// Same order as in the sales list: base, rights, then UpdateActions, which joins the rights with
// the presence of rows.
void TListZamowieniaWlasneFloatForm::FormShow()
{
    TStatusOrderListForm::FormShow();
    DisableActionsWithoutRights({
        {Right::CreatePurchaseDocuments, actGenerujFZ},
        {Right::CreateSalesOrders, actGenerujZMO},
        {Right::ModifyPurchaseOrders, actZamknijZamowienie},
    });
    UpdateActions();
}

void TListZamowieniaWlasneFloatForm::UpdateActions()
{
    TStatusOrderListForm::UpdateActions();
    // This is the last action the constructor makes, so once it is set the others exist as well.
    if (!actGenerujZMO)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    actUsun->setEnabled(rows && held(Right::DeletePurchaseOrders));
    // Offered for every status.
    actGenerujZMO->setEnabled(rows && held(Right::CreateSalesOrders));
}

// Works like the sales list's delete, with the purchase right and its own caption for the document
// group.
void TListZamowieniaWlasneFloatForm::DeleteOrder()
{
    const QString number = CurrentValue(QStringLiteral("numer")).toString();
    DeleteCurrentRow(Shape().Table, number, number, Right::DeletePurchaseOrders, QStringLiteral("Dokumenty zakupu"));
}

// Needs no current row, so it also works on an empty list. No DocumentId is given, because nothing
// has been created yet; the AUTO parameter is what sets this apart from a plain new order. The
// transaction passes to the window, and the list's table is named for refreshing.
void TListZamowieniaWlasneFloatForm::GenerateOrder()
{
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    // The window asks for the supplier and opens the demand analysis.
    OpenDocumentEx({.WindowType = dwtZMW,
                    .Connection = tx,
                    .NewDocument = true,
                    .Params = {QStringLiteral("AUTO")},
                    .RefreshQueries = {GridListaViewTable},
                    .Owner = this});
}

void TListZamowieniaWlasneFloatForm::MakePurchaseInvoice()
{
    ConvertCurrent(TConversion::FZFromZMW);
}

// The mirror of the sales list's MakePurchaseOrder: %1 is this purchase order, %2 the sales orders
// already made from it.
void TListZamowieniaWlasneFloatForm::MakeSalesOrder()
{
    MakeOtherSideOrder(TConversion::ZMOFromZMW,
                       QStringLiteral("Dla zamówienia zakupu %1 zostało już wystawione zamówienie sprzedaży %2.\r\n"
                                      "Czy utworzyć kolejne zamówienie sprzedaży?"));
}
