/*
 * Lists the price lists and starts their editing, copying, deletion, export and import. The
 * generic dictionary list does most of the work from the definition built here, and this class
 * adds three actions of its own and narrows the enabled state to fit multiple selection. Adding
 * and editing go through the launcher, whereas a copy is made first on a separate connection and
 * then opened in the editor on that same connection. After a successful edit the list is refreshed
 * on the id concerned.
 */
#include "masterdata/pricelists/ListCennik.h"

#include "core/MirtTransactions.h"
#include "masterdata/goodstools/PriceSheets.h"
#include "masterdata/pricelists/EditCennik.h"
#include "masterdata/pricelists/PriceListLogic.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include <memory>

namespace {

// RABAT is a text made for display: 12.5 with B_PROCENT set becomes "12,5%", and without it
// "12,5". The COALESCE keeps lists without a name visible while the filter is empty.
TDictionaryDef priceListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Cenniki");
    d.ListSql = QStringLiteral(
        "SELECT C.ID, C.NAZWA, C.CENA, "
        "replace(C.RABAT_MARZA::text, '.', ',') || CASE WHEN C.B_PROCENT THEN '%' ELSE '' END AS RABAT, "
        "C.DATA_AKTUALIZACJI, C.B_PROCENT, C.RABAT_MARZA FROM CENNIK C "
        "WHERE UPPER(COALESCE(C.NAZWA, '')) LIKE UPPER('%' || :FILTER || '%') ORDER BY C.NAZWA, C.ID");
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                 {QStringLiteral("CENA"), QStringLiteral("Cena")},
                 {QStringLiteral("RABAT"), QStringLiteral("Rabat/Marża")},
                 {QStringLiteral("DATA_AKTUALIZACJI"), QStringLiteral("Data aktualizacji")}};
    d.Size = QSize(900, 480);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć cennik „%1”?");
    d.DeleteDefaultYes = false;
    // The lines have no foreign key to their list: they go with it.
    d.DeleteSql = QStringLiteral("WITH L AS (DELETE FROM CENNIK_X_TOWAR WHERE X_CENNIK = :ID) "
                                 "DELETE FROM CENNIK WHERE ID = :ID");
    d.DeleteThroughStatementBox = true;
    return d;
}

} // namespace

TListCennikFloatForm::TListCennikFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                           kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, priceListDef())
{
    SetMultiSelect(true);
    actKopiuj = new QAction(QStringLiteral("Nowy cennik z istniejącego cennika"), this);
    actKopiuj->setObjectName(QStringLiteral("actKopiuj"));
    actExportCennika = new QAction(QStringLiteral("Export cennika"), this);
    actExportCennika->setObjectName(QStringLiteral("actExportCennika"));
    actImportCennika = new QAction(QStringLiteral("Import cennika"), this);
    actImportCennika->setObjectName(QStringLiteral("actImportCennika"));
    InsertOwnActions({actKopiuj, actExportCennika, actImportCennika});
    connect(actKopiuj, &QAction::triggered, this, [this] { CopyRecord(); });
    connect(actExportCennika, &QAction::triggered, this, [this] { ExportLists(); });
    connect(actImportCennika, &QAction::triggered, this, [this] { ImportList(); });
    connect(pmList, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
    // The connection belongs to the selection model the table has now; giving the table another
    // model later would replace it and lose this update.
    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
}

int TListCennikFloatForm::SelectedRowCount() const
{
    return GridListaViewTable->selectionModel() ? int(GridListaViewTable->selectionModel()->selectedRows().size()) : 0;
}

// Runs the base rules first and then only narrows them for Delete and Edit, so an action the base
// disabled stays disabled. With three rows selected, only Export remains available among the
// actions handled here.
void TListCennikFloatForm::UpdateActions()
{
    TDictionaryListForm::UpdateActions();
    // Covers a call that comes before the constructor has created the own actions; actKopiuj
    // stands for all three, which are created together.
    if (!actKopiuj)
        return;
    const bool one = SelectedRowCount() < 2;
    actImportCennika->setEnabled(one && !IsEmpty());
    actKopiuj->setEnabled(one && !IsEmpty());
    actUsun->setEnabled(actUsun->isEnabled() && one);
    actEdytuj->setEnabled(actEdytuj->isEnabled() && one);
    actExportCennika->setEnabled(!IsEmpty());
}

void TListCennikFloatForm::AddRecord()
{
    int id = 0;
    if (ShowEditCennikForm(id, {.Owner = this, .CallerQuery = GridListaViewTable}))
        RefreshList(id);
}

void TListCennikFloatForm::EditRecord()
{
    if (IsEmpty())
        return;
    int id = CurrentId();
    if (ShowEditCennikForm(id, {.Owner = this, .CallerQuery = GridListaViewTable}))
        RefreshList(id);
}

// Makes the copy on a connection owned by this method and lets the editor work on it through a
// plain pointer. The editor must therefore be deleted before the connection is released.
void TListCennikFloatForm::CopyRecord()
{
    if (IsEmpty())
        return;
    std::unique_ptr<kel::db::Connection> connection;
    int id = 0;
    try {
        connection.reset(OpenTransactionConnection(nullptr, true));
        id = kel::pricelists::CopyPriceList(*connection, CurrentId());
    } catch (const kel::db::DbError& e) {
        // The connection goes without a commit: nothing of the copy stays.
        ShowError(e.message(), this);
        return;
    }
    if (id <= 0)
        return;
    auto* editor = new TEditCennikForm(this, connection.get());
    editor->SetRecordId(id);
    // The copied row already exists inside this transaction, yet the editor is told to treat it as
    // a new record.
    editor->SetNewRecord(true);
    const int result = editor->ShowModal();
    delete editor;
    // Released before the refresh, so the copy's transaction is over by the time the list is read
    // again.
    connection.reset();
    if (result == mrOk)
        RefreshList(id);
}

void TListCennikFloatForm::ExportLists()
{
    TIntegerDynArray ids;
    GetSelectedIds(ids);
    // Without a selection the current row is exported, so the command works on a list where
    // nothing is marked.
    if (ids.isEmpty() && !IsEmpty())
        ids << CurrentId();
    if (!ids.isEmpty())
        kel::goodstools::ExportCennikToXls(ids, this);
}

void TListCennikFloatForm::ImportList()
{
    if (IsEmpty())
        return;
    // The id is taken before the import and used again afterwards, so the refresh returns to the
    // same list whatever the outcome.
    const int id = CurrentId();
    kel::goodstools::ImportCennikFromXls(id, this);
    RefreshList(id);
}
