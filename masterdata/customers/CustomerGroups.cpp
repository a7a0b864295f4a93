/*
 * Builds the editor of a customer's contact person, the editor of a customer group and the list of
 * groups. The list opens the group editor for a new or an existing group and refreshes itself
 * afterwards; an id of 0 means a new record in both editors. The person editor works on the
 * connection it is given, while the group editor names none. Handing a bank account to a whole
 * group goes through the customer logic and changes the customers, not the group.
 */
#include "masterdata/customers/CustomerGroups.h"

#include "core/MirtGlobals.h"
#include "ui/vornControls.h"
#include "core/MirtRights.h"
#include "masterdata/customers/CustomerLogic.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>

using kel::db::DbError;
using kel::db::Query;

// ---- person

TEditOsobaForm::TEditOsobaForm(QWidget* Owner, kel::db::Connection* Connection, int PersonId, int CustomerId)
    : TBaseEditForm(Owner, Connection)
    , m_customerId(CustomerId)
{
    setObjectName(QStringLiteral("EditOsobaForm"));
    setWindowTitle(QStringLiteral("Osoba"));
    SetEditTable(QStringLiteral("OSOBA"), QStringLiteral("SELECT * FROM osoba WHERE id = :RECORD_ID"));
    SetRecordId(PersonId);
    resize(420, 170);
    auto* f = new QFormLayout(ClientArea());
    edtNazwisko = new QLineEdit(ClientArea());
    edtNazwisko->setObjectName(QStringLiteral("edtNazwisko"));
    edtImie = new QLineEdit(ClientArea());
    edtImie->setObjectName(QStringLiteral("edtImie"));
    // Not bound to a column: the person's row holds only the customer's id, and FormShow looks the
    // name up.
    edtFirma = new QLineEdit(ClientArea());
    edtFirma->setReadOnly(true);
    f->addRow(QStringLiteral("Nazwisko:"), edtNazwisko);
    f->addRow(QStringLiteral("Imię:"), edtImie);
    f->addRow(QStringLiteral("Firma:"), edtFirma);
    BindField(edtNazwisko, QStringLiteral("NAZWISKO"));
    BindField(edtImie, QStringLiteral("IMIE"));
}

// The base runs first, because the lines below read and set fields of the edited row.
void TEditOsobaForm::FormShow()
{
    TBaseEditForm::FormShow();
    // A new person takes the customer given to the constructor. An existing one goes by the
    // customer in its own row, whatever the constructor was told.
    const int customer = RecordId() == 0 ? m_customerId : QEdit->field(QStringLiteral("X_FIRMA")).asInteger();
    try {
        // The query has to run on the editor's connection: a customer inserted there but not yet
        // committed cannot be seen from another one.
        Query q(*Connection(), QStringLiteral("SELECT nazwazwyczajowa FROM firma WHERE id = :firma_id"));
        q.setParam(QStringLiteral("firma_id"), customer);
        q.open();
        // A customer that is not found leaves the field blank.
        edtFirma->setText(q.isEmpty() ? QString() : q.field(0).asString());
    } catch (const DbError& e) {
        // A failed look-up costs only the displayed name; the form goes on and a new person still
        // gets its customer below.
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    // Only a new person is linked here, so editing never moves a person to another customer.
    if (RecordId() == 0)
        SetFieldValue(QStringLiteral("X_FIRMA"), m_customerId);
    SetFocusSafe(edtNazwisko);
}

// ---- group editor

TEditGrupaKontrahentowFloatForm::TEditGrupaKontrahentowFloatForm(QWidget* Owner, int GroupId)
    : TBaseEditForm(Owner)
{
    setObjectName(QStringLiteral("EditGrupaKontrahentowFloatForm"));
    setWindowTitle(QStringLiteral("Grupa kontrahentów"));
    SetEditTable(QStringLiteral("GRUPAFIRM"));
    SetRecordId(GroupId);
    resize(460, 320);
    auto* f = new QFormLayout(ClientArea());
    edtNazwa = new QLineEdit(ClientArea());
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    edtNazwa->setMaxLength(100);
    memOpis = new QPlainTextEdit(ClientArea());
    // Tab would otherwise put a tab character into the text instead of moving to the next control.
    memOpis->setTabChangesFocus(true);
    memUwagiWydruk = new QPlainTextEdit(ClientArea());
    memUwagiWydruk->setTabChangesFocus(true);
    memUwagiWydruk->setToolTip(
        QStringLiteral("Komentarz umieszczany na wydruku faktury dla kontrahentow przypisanych do tej grupy"));
    f->addRow(QStringLiteral("&Nazwa:"), edtNazwa);
    f->addRow(QStringLiteral("&Opis:"), memOpis);
    f->addRow(QStringLiteral("&Uwagi na wydruku:"), memUwagiWydruk);
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(memOpis, QStringLiteral("UWAGI"));
    BindField(memUwagiWydruk, QStringLiteral("KOMENTARZ_WYDRUK"));
    // A group needs a name; the column goes in together with its caption and its control.
    RequiredFields().Add(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), edtNazwa);
}

// ---- group list

TListGrupaFirmForm::TListGrupaFirmForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TMasterListForm(Owner, Mode, AppWindow, Connection)
{
    setObjectName(QStringLiteral("ListGrupaFirmForm"));
    setWindowTitle(QStringLiteral("Grupy kontrahentów"));
    resize(520, 460);
    // An empty or null filter becomes '%%' and takes every group that has a name. The percent sign
    // and the underscore keep their wildcard meaning when typed into the filter.
    SetListSql(QStringLiteral("SELECT * FROM GRUPAFIRM WHERE NAZWA ILIKE '%' || COALESCE(:FILTER, '') || '%' ORDER BY NAZWA"));
    SetParam(QStringLiteral("FILTER"), QString());
    SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa grupy")}});
    actDodaj->setText(QStringLiteral("Nowa grupa kontrahentów"));
    // The icon text is set along with the text so that both show the same words.
    actDodaj->setIconText(actDodaj->text());
    actKontoBankowe = new QAction(QStringLiteral("Konto bankowe dla grupy"), this);
    BarManager->addAction(actKontoBankowe);
    pmList->addAction(actKontoBankowe);
    connect(actDodaj, &QAction::triggered, this, [this] { AddGroup(); });
    connect(actEdytuj, &QAction::triggered, this, [this] { EditGroup(); });
    connect(actUsun, &QAction::triggered, this, [this] { DeleteGroup(); });
    connect(actKontoBankowe, &QAction::triggered, this, [this] { GroupBankAccount(); });
}

void TListGrupaFirmForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // The action is null until the constructor has created it, so a call before that has to pass
    // it by.
    if (actKontoBankowe)
        actKontoBankowe->setEnabled(HasRight(CurrentUserId, Right::EditAuxiliaryData, false));
}

// The list is refreshed whatever the editor's outcome, and without an id, since that of a new
// group is not known here.
void TListGrupaFirmForm::AddGroup()
{
    ShowEditGrupaKontrahentowFloatForm(this, 0);
    RefreshList();
}

void TListGrupaFirmForm::EditGroup()
{
    if (!ListOpen() || IsEmpty())
        return;
    // Taken before the editor opens, so that the refresh names the row that was edited.
    const int id = CurrentId();
    ShowEditGrupaKontrahentowFloatForm(this, id);
    RefreshList(id);
}

void TListGrupaFirmForm::DeleteGroup()
{
    if (!ListOpen() || IsEmpty())
        return;
    // The question names the group by the current row, the same row that DeleteCurrent then works
    // on.
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć pozycję „%1”?").arg(CurrentValue(QStringLiteral("NAZWA")).toString()),
                     this, true))
        return;
    DeleteCurrent(QStringLiteral("DELETE FROM grupafirm WHERE id = :ID"));
}

void TListGrupaFirmForm::GroupBankAccount()
{
    // The right is tested again although the action is disabled without it, because this method is
    // public and can be called without the action.
    if (!HasRight(CurrentUserId, Right::EditAuxiliaryData, false) || IsEmpty() || CurrentId() == 0)
        return;
    const int group = CurrentId();
    const int account = ShowListKontoBankoweFormSelect(this, 1, 0, 0, true, false);
    // An account of 0 means none was picked, and the customers keep what they have.
    if (account == 0)
        return;
    try {
        // Replaces the account of every customer now in the group. One linked later does not get
        // it from this call.
        kel::customers::SetGroupBankAccount(QueryConnection(), group, account);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
}
