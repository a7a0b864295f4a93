/*
 * Defines the list windows for warehouses, cash desks and banks on top of a shared dictionary
 * list. A definition made here gives the base form its caption, query, columns and delete
 * statement, while the subclasses supply the calls that open the matching editor. The warehouse
 * list also has a pair of actions that switch B_AKTYWNY. SetCurrentActive stores the flag and
 * reloads the list, and UpdateActions decides from the current row which action is on offer.
 */
#include "masterdata/warehouses/WarehouseLists.h"

#include "masterdata/warehouses/Warehouses.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QTableView>

namespace {

// Passed to the base constructor, so it has to be a free function that needs nothing from the form
// being built.
TDictionaryDef warehouseDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Kartoteka magazynów - MAGAZYN");
    d.ListSql = kel::warehouses::WarehouseListSql();
    // The first name in a column entry must be a field that the list query returns; B_AKTYWNY
    // comes through its SELECT * and is drawn as a check box.
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                 {QStringLiteral("B_AKTYWNY"), QStringLiteral("Aktywny?"), TColumnLook::Check}};
    d.HalfHeight = true;
    d.Size = QSize(720, 560);
    d.DeleteQuestion = QStringLiteral("Czy usunąć wybrany magazyn?");
    // A warehouse is not deleted by a hasty Enter: the question does not default to yes.
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM magazyn WHERE id = :ID");
    return d;
}

// Desks and banks share one layout; the flag picks the texts, the list query and the table to
// delete from, and these must stay in step.
TDictionaryDef deskDef(bool Bank)
{
    TDictionaryDef d;
    d.Caption = Bank ? QStringLiteral("Kartoteka banków dla przelewów")
                     : QStringLiteral("Kartoteka kas dla dokumentów kasowych");
    d.ListSql = Bank ? kel::warehouses::BankListSql() : kel::warehouses::CashDeskListSql();
    // WALUTA is not a column of the desk or bank table but the currency symbol that the list query
    // joins in under that name.
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}, {QStringLiteral("WALUTA"), QStringLiteral("Waluta")}};
    d.HalfHeight = true;
    d.Size = QSize(520, 560);
    d.DeleteQuestion = Bank ? QStringLiteral("Czy usunąć wybrany bank?") : QStringLiteral("Czy usunąć wybraną kasę?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = Bank ? QStringLiteral("DELETE FROM BANK WHERE id = :ID") : QStringLiteral("DELETE FROM KASA WHERE id = :ID");
    return d;
}

} // namespace

TListMagazynForm::TListMagazynForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, warehouseDef())
{
    actDodaj->setText(QStringLiteral("Nowy magazyn"));
    actDodaj->setIconText(QStringLiteral("Nowy magazyn"));
    actAktywuj = new QAction(QStringLiteral("Aktywuj dostęp do magazynu"), this);
    actAktywuj->setObjectName(QStringLiteral("actAktywuj"));
    actBlokuj = new QAction(QStringLiteral("Blokuj dostęp do magazynu"), this);
    actBlokuj->setObjectName(QStringLiteral("actBlokuj"));
    connect(actAktywuj, &QAction::triggered, this, [this] { SetCurrentActive(true); });
    connect(actBlokuj, &QAction::triggered, this, [this] { SetCurrentActive(false); });
    // Popup: new, edit, delete | activate, block | the list's own items.
    InsertOwnActions({actAktywuj, actBlokuj});
    // While the base constructor runs, a virtual call cannot reach this class's override, so the
    // new actions get their first state here.
    UpdateActions();
}

void TListMagazynForm::UpdateActions()
{
    TDictionaryListForm::UpdateActions();
    // The pointer is null until the constructor has made the action, so an earlier call stops
    // after the base part.
    if (!actAktywuj)
        return;
    const bool any = !IsEmpty();
    // With no row both flags are false and both actions are hidden. On a blocked warehouse any is
    // true and active false, so only the activating action shows.
    const bool active = any && CurrentValue(QStringLiteral("B_AKTYWNY")).toBool();
    // Only the step that fits the warehouse is offered. (An action is
    // shown before it is enabled: a hidden action stays disabled.)
    actAktywuj->setVisible(any && !active);
    actAktywuj->setEnabled(any && !active);
    actBlokuj->setVisible(any && active);
    actBlokuj->setEnabled(any && active);
}

void TListMagazynForm::SetCurrentActive(bool Active)
{
    if (IsEmpty())
        return;
    // Id and name are taken before the question, so the warehouse named in it is the one that gets
    // changed.
    const int id = CurrentId();
    const QString name = CurrentValue(QStringLiteral("NAZWA")).toString();
    const QString question = Active ? QStringLiteral("Czy chcesz aktywować dostęp do magazynu „%1”?")
                                    : QStringLiteral("Czy chcesz deaktywować dostęp do magazynu „%1”?");
    if (!AskQuestion(question.arg(name), this, true, QStringLiteral("Kel")))
        return;
    // The result is not needed: a refusal has already been shown, and the reload below runs either
    // way, so the list shows the stored flag.
    kel::warehouses::SetWarehouseActive(id, Active, this);
    try {
        RefreshList(id);
    } catch (const kel::db::DbError& e) {
        // Caught here because Qt does not support exceptions that leave a slot.
        ShowError(e.message(), this);
    }
}

void TListMagazynForm::AddRecord()
{
    // Id 0 makes the editor start a new record.
    ShowEditMagazynForm(0, GridListaViewTable, this);
}

void TListMagazynForm::EditRecord()
{
    // An empty list has no current row to take an id from.
    if (!IsEmpty())
        ShowEditMagazynForm(CurrentId(), GridListaViewTable, this);
}

TListKasaForm::TListKasaForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, deskDef(false))
{
    actDodaj->setText(QStringLiteral("Nowa kasa"));
    actDodaj->setIconText(QStringLiteral("Nowa kasa"));
}

void TListKasaForm::AddRecord()
{
    ShowEditKasaForm(0, GridListaViewTable, this);
}

void TListKasaForm::EditRecord()
{
    // The action does nothing on an empty list, so the editor is not opened with an id that
    // belongs to no desk.
    if (!IsEmpty())
        ShowEditKasaForm(CurrentId(), GridListaViewTable, this);
}

// Differs from the cash-desk list in the definition, the button text and the editor it opens.
TListBankForm::TListBankForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, deskDef(true))
{
    actDodaj->setText(QStringLiteral("Nowy bank"));
    actDodaj->setIconText(QStringLiteral("Nowy bank"));
}

void TListBankForm::AddRecord()
{
    ShowEditBankForm(0, GridListaViewTable, this);
}

void TListBankForm::EditRecord()
{
    if (!IsEmpty())
        ShowEditBankForm(CurrentId(), GridListaViewTable, this);
}
