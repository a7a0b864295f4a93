/*
 * Runs the list window of internal warehouse orders on the plain order list base, without the
 * status handling of the sales and purchase lists. The constructor sets the query and columns,
 * then takes over the inherited print actions by cutting their old connections and joining them to
 * methods here. Several actions depend on a warehouse right and a sales right together, so the
 * methods add the sales tests to the warehouse rights named in the list kind.
 */
#include "lists/orders/ListZamowieniaWewnetrzne.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtGridExport.h"
#include "ui/OkresPanel.h"

#include <QLocale>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {

// RightPrint and ItemSearchKind keep their defaults here; the right to print an order is tested by
// this form itself, in UpdateActions and PrintOrder.
TDocumentListKind internalOrderListKind()
{
    TDocumentListKind k;
    k.Kind = dkZO;
    k.WindowType = dwtZO;
    k.RightNew = Right::CreateWarehouseOrders;
    k.RightDelete = Right::DeleteWarehouseDocuments;
    k.RightListPrint = Right::PrintWarehouseDocumentLists;
    return k;
}

bool holds(::Right Right)
{
    return HasRight(CurrentUserId, Right, false);
}

} // namespace

TListZamowieniaFloatForm::TListZamowieniaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                   kel::db::Connection* Connection)
    : TOrderListForm(Owner, Mode, AppWindow, Connection, internalOrderListKind())
{
    setObjectName(QStringLiteral("ListZamowieniaFloatForm"));
    setWindowTitle(QStringLiteral("Zamówienia wewnętrzne - MAGAZYN"));
    SetListSql(kel::orderlists::InternalOrderListSql());
    HideGroupFilter();

    Grid->AddColumns({
        {"dorealizacji", "Zamówienie do realizacji", true},
        {"numer", "Numer", true},
        {"dzien", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"nip", "NIP", false},
        {"firma_adres", "Adres", false},
        {"symbol", "Symbol", true},
        {"imienazwisko", "Wprowadził", true},
    });
    Grid->SetCheckColumn(QStringLiteral("dorealizacji"));
    // Wide enough for its caption once the list has its columns.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] {
        // The column is looked up at each reset, since its place depends on the fields just
        // loaded; a missing field gives -1 and is skipped. The width is only raised: 90 becomes
        // 160, while 200 set by the user stays.
        const int column = QList->fieldIndex(QStringLiteral("dorealizacji"));
        if (column >= 0 && GridListaViewTable->columnWidth(column) < 160)
            GridListaViewTable->setColumnWidth(column, 160);
    });
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));

    actDodaj->setText(QStringLiteral("&Nowe zamówienie"));
    actDodaj->setToolTip(QStringLiteral("Nowe zamówienie"));
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actUsun->setText(QStringLiteral("Usuń"));
    actDrukuj->setText(QStringLiteral("Drukuj listę"));
    actExport->setText(QStringLiteral("Eksportuj listę"));
    // A second name for the inherited action, not a new one, so changes through either pointer
    // affect the same button and menu entry.
    actDrukujZO = actDrukujDokument;
    actDrukujZO->setObjectName(QStringLiteral("actDrukujZO"));
    actDrukujZO->setText(QStringLiteral("Drukuj zamówienie"));
    // Cuts the base's connections to this form before the new one is made. Otherwise one click
    // would run both the inherited handler and PrintOrder.
    disconnect(actDrukujZO, &QAction::triggered, this, nullptr);
    connect(actDrukujZO, &QAction::triggered, this, &TListZamowieniaFloatForm::PrintOrder);
    connect(actUsun, &QAction::triggered, this, &TListZamowieniaFloatForm::DeleteOrder);
    // With a null receiver this removes all receivers of the signal, not just this form, so it has
    // to come before the connect to PrintList.
    disconnect(actDrukuj, &QAction::triggered, nullptr, nullptr);
    connect(actDrukuj, &QAction::triggered, this, &TListZamowieniaFloatForm::PrintList);
    BarManager->insertAction(BarManager->actions().value(1), actDrukujZO);
    pmList->insertAction(pmList->actions().value(3), actDrukujZO);
}

// Replaces the base's answer with the sales document right; the right to create warehouse orders
// reaches the base through the list kind.
bool TListZamowieniaFloatForm::CanAdd()
{
    return holds(Right::CreateSalesDocuments);
}

// The sales right is tested first, so without it the base is never entered and no document is
// started.
void TListZamowieniaFloatForm::NewDocument()
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return;
    TOrderListForm::NewDocument();
}

void TListZamowieniaFloatForm::UpdateActions()
{
    TOrderListForm::UpdateActions();
    // Until the constructor has taken over the print action, only the base part runs.
    if (!actDrukujZO)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    // Delete needs all four conditions. A user with the warehouse right but without the sales
    // right finds it disabled even when a row is current.
    actUsun->setEnabled(CanDelete() && rows && holds(Right::DeleteWarehouseDocuments) &&
                        holds(Right::DeleteSalesDocuments));
    actDrukujZO->setEnabled(rows && holds(Right::ModifySalesDocuments));
    // Printing and exporting the list depend on the two rights alone, not on rows, so both stay
    // available for an empty period.
    const bool listPrint = holds(Right::PrintWarehouseDocumentLists) && holds(Right::PrintSalesDocumentLists);
    actDrukuj->setEnabled(listPrint);
    actExport->setEnabled(listPrint);
}

// The two rights are asked in turn: the sales one here, the warehouse one handed to
// DeleteCurrentRow. A refusal at the first leaves the row untouched.
void TListZamowieniaFloatForm::DeleteOrder()
{
    if (!HasRight(CurrentUserId, Right::DeleteSalesDocuments, true))
        return;
    DeleteCurrentRow(QStringLiteral("ZO"), QStringLiteral("ZO"), CurrentValue(QStringLiteral("numer")).toString(),
                     Right::DeleteWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"));
}

// Ends quietly without a row or the right, before a transaction is opened. Once opened, the
// transaction is handed to the window along with the order's id.
void TListZamowieniaFloatForm::PrintOrder()
{
    if (!HasRows() || !holds(Right::ModifySalesDocuments))
        return;
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    OpenDocumentEx({.WindowType = dwtZO,
                    .Connection = tx,
                    .DocumentId = CurrentId(),
                    .Action = OutputMode::Print,
                    .Owner = this});
    // The id is read before the refresh starts, so the list can come back to the same row.
    RefreshList(CurrentId());
}

// Gives two lines, the window title and then the period; the dates follow the default locale's
// short format, so their look varies with the settings.
QString TListZamowieniaFloatForm::ListPrintTitle() const
{
    const QLocale locale;
    return windowTitle() + QStringLiteral(" za okres:\r\nod ") +
           locale.toString(OkresPanel->PeriodStart().date(), QLocale::ShortFormat) + QStringLiteral(" do ") +
           locale.toString(OkresPanel->PeriodEnd().date(), QLocale::ShortFormat);
}

void TListZamowieniaFloatForm::PrintList()
{
    if (!holds(Right::PrintSalesDocumentLists))
        return;
    PrintGrid(GridListaViewTable, ListPrintTitle(), 1);
}
