/*
 * Shows the invoice marks and the additional-date labels as two searchable lists. Each list is
 * described by a TDictionaryDef holding its SQL, columns and delete texts, which the constructor
 * hands to the shared list form. Adding and editing go to the editor windows through the launcher
 * functions, which also receive the list's own query as CallerQuery.
 */
#include "masterdata/invoicetexts/InvoiceTextLists.h"

#include "ui/launchers/FormLauncher.h"

namespace {

// Both definitions use this as the text for a failed delete, so it names no particular table.
const QString kUsedByInvoices = QStringLiteral("Niemożliwe jest usunięcie. Istnieją dane powiązane.");

TDictionaryDef oznaczenieDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Dodatkowe oznaczenia dla faktur ");
    // UPPER on both sides makes the search ignore case, and the added % signs let it match
    // anywhere in the name: the filter "abc" finds "XABCY".
    d.ListSql = QStringLiteral("SELECT * FROM FS_OZNACZENIE WHERE UPPER(NAZWA) LIKE UPPER('%' || :FILTER || '%') "
                               "ORDER BY NAZWA");
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                 {QStringLiteral("B_DOMYSLNY"), QStringLiteral("Domyślne oznaczenie"), TColumnLook::Check}};
    d.Size = QSize(520, 400);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć dodatkowe oznaczenie dla faktur „%1”?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM FS_OZNACZENIE WHERE ID = :ID");
    d.DeleteThroughStatementBox = true;
    d.DeleteErrorText = kUsedByInvoices;
    return d;
}

TDictionaryDef dataDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Oznaczenia dla dodatkowej daty na fakturze");
    d.ListSql = QStringLiteral("SELECT * FROM FS_DATA WHERE UPPER(NAZWA) LIKE UPPER('%' || :FILTER || '%') "
                               "ORDER BY NAZWA");
    // The first text of each column is a field of the ListSql result, the second its heading. A
    // column renamed in the table must be renamed here too.
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                 {QStringLiteral("START_DATE"), QStringLiteral("Od")},
                 {QStringLiteral("END_DATE"), QStringLiteral("Do")}};
    d.Size = QSize(560, 400);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć oznaczenie dodatkowej daty na fakturze „%1”?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM FS_DATA WHERE ID = :ID");
    d.DeleteThroughStatementBox = true;
    d.DeleteErrorText = kUsedByInvoices;
    return d;
}

} // namespace

TListFakturaOznaczenieForm::TListFakturaOznaczenieForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                       kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, oznaczenieDef())
{
}

void TListFakturaOznaczenieForm::AddRecord()
{
    // Id 0 asks the launcher for a new row; EditRecord passes the id of an existing one.
    int id = 0;
    ShowEditFakturaOznaczenieForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListFakturaOznaczenieForm::EditRecord()
{
    // An empty list has no current row whose id could be passed on.
    if (IsEmpty())
        return;
    int id = CurrentId();
    ShowEditFakturaOznaczenieForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

TListFakturaDataForm::TListFakturaDataForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                           kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, dataDef())
{
}

void TListFakturaDataForm::AddRecord()
{
    int id = 0;
    ShowEditFakturaDataForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListFakturaDataForm::EditRecord()
{
    // Same guard as in the marks list: without a current row there is nothing to open.
    if (IsEmpty())
        return;
    int id = CurrentId();
    ShowEditFakturaDataForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}
