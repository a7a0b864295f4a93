/*
 * Sets up two warehouse lists, moves and stocktakings, on one shared base form. Each constructor
 * hands the base its query, columns and captions, puts its own handlers in place of the base's for
 * new and open, and fills the pop-up menu. The handlers check the user's rights before they open a
 * document window or delete on a transaction; a new document's transaction connection is passed on
 * to its window. Move windows are not modal but stocktaking windows are, so only the stocktaking
 * handlers for new and open refresh the list themselves.
 */
#include "lists/warehouse/ListPrzesuniecia.h"

#include "lists/warehouse/MoveList.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/generators/InvoicesFromIssues.h"
#include "documents/stock/CostLots.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>

#include <memory>

namespace {

// What the base form needs to know about moves: document kind, window type and the right behind
// each action. ItemSearchKind is set because this list offers the search in items; the stocktaking
// list leaves it at its default and puts no such action in its bar or menu.
TDocumentListKind moveListKind()
{
    TDocumentListKind k;
    k.Kind = dkMM;
    k.WindowType = dwtMM;
    k.RightNew = Right::CreateWarehouseDocuments;
    k.RightPrint = Right::ModifyWarehouseDocuments;
    k.RightDelete = Right::DeleteWarehouseDocuments;
    k.RightListPrint = Right::PrintWarehouseDocumentLists;
    k.ItemSearchKind = dkMM;
    return k;
}

TDocumentListKind stocktakingListKind()
{
    TDocumentListKind k;
    k.Kind = dkIW;
    k.WindowType = dwtIW;
    k.RightNew = Right::CreateWarehouseDocuments;
    k.RightPrint = Right::ModifyWarehouseDocuments;
    k.RightDelete = Right::DeleteWarehouseDocuments;
    k.RightListPrint = Right::PrintWarehouseDocumentLists;
    return k;
}

// The pop-up menu of both lists: the list's own actions between the
// document's and the list's.
void fillPopup(QMenu* Menu, TBaseListForm& List, std::initializer_list<QAction*> Document,
               std::initializer_list<QAction*> Own)
{
    Menu->clear();
    Menu->addActions(Document);
    // An empty Own, as the stocktaking list passes, adds no separator either, so two never stand
    // side by side.
    if (Own.size() > 0) {
        Menu->addSeparator();
        Menu->addActions(Own);
    }
    Menu->addSeparator();
    Menu->addAction(List.actUsun);
    Menu->addSeparator();
    Menu->addAction(List.actRefreshList);
    Menu->addSeparator();
    Menu->addActions({List.actDrukuj, List.actExport, List.actKopiujDoSchowka, List.actResetGrid,
                      List.actDebugModeIdentyfikator});
}

} // namespace

// ---------------------------------------------------------------- moves

TListPrzesunieciaFloatForm::TListPrzesunieciaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                       kel::db::Connection* Connection)
    : TWarehouseListForm(Owner, Mode, AppWindow, Connection, moveListKind(), QString())
{
    setObjectName(QStringLiteral("ListPrzesunieciaFloatForm"));
    setWindowTitle(QStringLiteral("Przesunięcia magazynowe - MAGAZYN"));
    SetListSql(MoveListSql());
    // With the rows read in blocks the grid need not hold the whole list, so the footer sum has a
    // statement of its own.
    Grid->SetTotalsSql(MoveListTotalsSql());
    QList->setReadInBlocks(true);
    // A new move goes out of the focused move's target warehouse.
    SetRowWarehouseFields(QStringLiteral("x_magazyn2"), QStringLiteral("b_aktywny2"));

    Grid->AddColumns({
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"magazyn1", "Z magazynu", true},
        {"magazyn2", "Na magazyn", true},
        {"imienazwisko", "Wystawił", true},
        {"wartosc", "Wartość", true},
    });
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetRangeColumn(QStringLiteral("wartosc"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));
    Grid->SetFooter(QStringLiteral("wartosc"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));

    actDodaj->setText(QStringLiteral("&Nowe przesunięcie"));
    actDodaj->setToolTip(QStringLiteral("Nowe przesunięcie"));
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actUsun->setText(QStringLiteral("Usuń"));
    actDrukujDokument->setText(QStringLiteral("Drukuj dokument"));
    actFiltrPozycje->setText(QStringLiteral("Wyszukaj pozycje"));
    actFiltrPozycje->setToolTip(QStringLiteral("Wyszukaj towary w pozycjach przesunięć międzymagazynowych"));
    // The handler is given here, so no connect follows below. Until this line actFaktura is null,
    // which UpdateActions tests.
    actFaktura = NewListAction("actFaktura", QStringLiteral("Wystaw fakturę sprzedaży na podstawie przesunięcia"),
                               &TListPrzesunieciaFloatForm::InvoiceFromMove);

    // Drops whatever the base connected from these two actions to this form; otherwise one click
    // would run both handlers. It has to come before the connects below, or it would remove them
    // too.
    disconnect(actDodaj, &QAction::triggered, this, nullptr);
    disconnect(actEdytuj, &QAction::triggered, this, nullptr);
    connect(actDodaj, &QAction::triggered, this, &TListPrzesunieciaFloatForm::NewMove);
    connect(actEdytuj, &QAction::triggered, this, &TListPrzesunieciaFloatForm::OpenMove);
    connect(actUsun, &QAction::triggered, this, &TListPrzesunieciaFloatForm::DeleteMove);

    // Puts the print action before the third one on the bar. With fewer than three, value(2) is
    // null and insertAction appends instead.
    BarManager->insertAction(BarManager->actions().value(2), actDrukujDokument);
    BarManager->addAction(actFiltrPozycje);
    fillPopup(pmList, *this, {actDodaj, actEdytuj, actDrukujDokument}, {actFaktura, actFiltrPozycje});
}

void TListPrzesunieciaFloatForm::PrepareShow()
{
    LoadWarehouses();
    LoadSettings();
}

void TListPrzesunieciaFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // A call made before the constructor has created actFaktura ends here, with only the base's
    // part done.
    if (!actFaktura)
        return;
    UpdateDocumentActions();
    actFaktura->setEnabled(ListOpen() && QList->rowCount() > 0 &&
                           HasRight(CurrentUserId, Right::CreateSalesDocuments, false));
}

void TListPrzesunieciaFloatForm::NewMove()
{
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return;
    const int warehouse = NewDocumentWarehouse();
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return;
    // Id 0 means there is no document yet, and the warehouse is the window's only parameter. The
    // last argument keeps the window from being modal, so the list is not refreshed here: nothing
    // is saved yet when the call returns.
    OpenWarehouseDocument(dwtMM, tx, 0, true, {warehouse}, false);
}

void TListPrzesunieciaFloatForm::OpenMove()
{
    OpenCurrentDocument(dwtMM, false);
}

void TListPrzesunieciaFloatForm::InvoiceFromMove()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return;
    // Held by a unique_ptr so that the early returns below also free the connection.
    std::unique_ptr<kel::db::Connection> tx(NewTransaction());
    if (!tx)
        return;
    // The routine shows its own failure and answers 0.
    const int fs = CreateFSForMove(*tx, id, this);
    // Whatever the routine wrote before it gave up is undone here.
    if (fs <= 0) {
        RollbackTransaction(*tx);
        return;
    }
    // The invoice exists only inside the open transaction, so the window must work on the same
    // connection. release() ends the ownership here; otherwise the connection would be destroyed
    // on return while the window still uses it.
    OpenWarehouseDocument(dwtFS, tx.release(), fs, true, {}, false);
}

void TListPrzesunieciaFloatForm::DeleteMove()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (!HasRight(CurrentUserId, Right::DeleteWarehouseDocuments, true))
        return;
    // A move changes the stock of two warehouses, so the right is needed in both. The source is
    // asked first, and the first refusal ends the delete.
    for (const char* field : {"x_magazyn1", "x_magazyn2"})
        if (!HasWarehouseRight(CurrentUserId, Right::DeleteWarehouseDocuments,
                               CurrentValue(QString::fromLatin1(field)).toInt(), true, this))
            return;
    if (!AskQuestion(WarehouseDocumentDeleteQuestion(QStringLiteral("MM")), this, false))
        return;
    const QString number = CurrentValue(QStringLiteral("numer")).toString();
    // Asked only after the user has confirmed, and before any transaction is opened for the
    // delete.
    if (!CanDeleteMM(this, id, number))
        return;
    // The id and number are captured by value, as they were when the user confirmed. The leading
    // :: is needed because the method of the same name hides the free function.
    DeleteOnTransaction(number, [id, number](kel::db::Connection& Tx) { ::DeleteMove(Tx, id, number); });
}

// ---------------------------------------------------------------- stocktakings

TListInwentaryzacjeFloatForm::TListInwentaryzacjeFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                           kel::db::Connection* Connection)
    : TWarehouseListForm(Owner, Mode, AppWindow, Connection, stocktakingListKind(), QString())
{
    setObjectName(QStringLiteral("ListInwentaryzacjeFloatForm"));
    setWindowTitle(QStringLiteral("Inwentaryzacje - MAGAZYN"));
    SetListSql(StocktakingListSql());

    Grid->AddColumns({
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"magazyn", "Magazyn", true},
        {"wartosc", "Wartość", true},
    });
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetRangeColumn(QStringLiteral("wartosc"));
    // Only the documents are counted. The value column has no sum in the footer, so no totals
    // statement is set as it is for moves.
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral("razem ,#0"));

    actDodaj->setText(QStringLiteral("&Nowa inwentaryzacja"));
    actDodaj->setToolTip(QStringLiteral("Nowa inwentaryzacja"));
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actUsun->setText(QStringLiteral("Usuń"));
    actDrukujDokument->setText(QStringLiteral("Drukuj"));

    disconnect(actDodaj, &QAction::triggered, this, nullptr);
    disconnect(actEdytuj, &QAction::triggered, this, nullptr);
    connect(actDodaj, &QAction::triggered, this, &TListInwentaryzacjeFloatForm::NewStocktaking);
    connect(actEdytuj, &QAction::triggered, this, &TListInwentaryzacjeFloatForm::OpenStocktaking);
    connect(actUsun, &QAction::triggered, this, &TListInwentaryzacjeFloatForm::DeleteStocktaking);

    BarManager->insertAction(BarManager->actions().value(2), actDrukujDokument);
    fillPopup(pmList, *this, {actDodaj, actEdytuj, actDrukujDokument}, {});
}

void TListInwentaryzacjeFloatForm::PrepareShow()
{
    LoadWarehouses();
    LoadSettings();
}

void TListInwentaryzacjeFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    if (!actEdytuj)
        return;
    UpdateDocumentActions();
}

void TListInwentaryzacjeFloatForm::NewStocktaking()
{
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return;
    const int warehouse = NewDocumentWarehouse();
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return;
    OpenWarehouseDocument(dwtIW, tx, 0, true, {warehouse}, true);
    // The window above is modal, so this runs once it has closed, whether or not anything was
    // saved.
    RefreshList();
}

void TListInwentaryzacjeFloatForm::OpenStocktaking()
{
    // The window runs modally: the list shows what it saved.
    const int id = CurrentId();
    OpenCurrentDocument(dwtIW, true);
    // The id was read before the window opened, so the refresh names the document that was opened
    // even if another row is current by now. With no focused row (id 0) there is nothing to
    // refresh.
    if (id != 0 && ListOpen())
        RefreshList(id);
}

void TListInwentaryzacjeFloatForm::DeleteStocktaking()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (!HasRight(CurrentUserId, Right::DeleteWarehouseDocuments, true))
        return;
    // The stocktaking's warehouse is guarded as every other warehouse
    // document's is.
    if (!HasWarehouseRight(CurrentUserId, Right::DeleteWarehouseDocuments, CurrentValue(QStringLiteral("x_magazyn")).toInt(),
                           true, this))
        return;
    const QString number = CurrentValue(QStringLiteral("numer")).toString();
    if (!AskQuestion(WarehouseDocumentDeleteQuestion(number), this, false))
        return;
    // As for moves, this check follows the confirmation and still comes before the transaction.
    if (!CanDeleteIW(this, id, number))
        return;
    DeleteOnTransaction(number, [id, number](kel::db::Connection& Tx) { ::DeleteStocktaking(Tx, id, number); });
}
