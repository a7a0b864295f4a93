/*
 * Describes the dictionary lists as data and connects their add and edit commands to the right
 * editors. A definition function returns the SQL, columns, size and delete texts, and the list's
 * constructor hands that to TDictionaryListForm. Adding and editing take one of three routes: an
 * editor that stores its own row, a dialog or launcher given the list's editing row through
 * withRow, or a launcher that gets an id and the grid. On the second route the list refreshes
 * itself after an accepted dialog; on the third it leaves that to the launcher. The battery list
 * adds a second filter, by kind, which its SQL expects as a parameter.
 */
#include "masterdata/dictionaries/DictionaryLists.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "masterdata/dictionaries/DictionaryDialogs.h"
#include "masterdata/dictionaries/DictionaryEditors.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QToolBar>

namespace {

// The list's filter as a case-insensitive part of a column.
QString like(const QString& Column)
{
    // With the filter "eur" the pattern becomes '%EUR%' and finds "Euro". An empty filter gives
    // '%%', which matches any text but not a NULL column. A % or _ typed into the filter works as
    // a wildcard. Column is pasted into the SQL as it stands, so pass column names from the code
    // and never user input.
    return QStringLiteral("UPPER(%1) LIKE UPPER('%' || :FILTER || '%')").arg(Column);
}

// Runs Step with the list's editing row of Table (Id 0: a new row); a
// failure to read the row is shown and nothing opens.
template <class Step>
void withRow(TMasterListForm& List, const QString& Table, int Id, Step&& Step_)
{
    // A pointer lets the try block cover the reading alone. Step_ runs outside it, so an error
    // thrown by a dialog or launcher is not shown here but travels on to the caller.
    kel::db::Query* row = nullptr;
    try {
        row = &List.EditRow(Table, Id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), &List);
        return;
    }
    // Runs before withRow returns, which is why the callers' lambdas may capture their locals by
    // reference.
    Step_(*row);
}

kel::Decimal decimalOf(const QVariant& Value)
{
    // Going through text avoids rounding by a double. A value that does not parse becomes the
    // default Decimal, the same one AddRecord passes for a new discount.
    return kel::Decimal::parse(Value.toString().trimmed()).value_or(kel::Decimal());
}

} // namespace

// ---------------------------------------------------------------- definitions

TDictionaryDef WalutaListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Waluty i kursy walut");
    // Rows with an id of 0 or below are listed here too; the delete settings further down are what
    // exclude them.
    d.ListSql = QStringLiteral("SELECT W.* FROM WALUTA W WHERE %1 ORDER BY W.NAZWA").arg(like(QStringLiteral("W.NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}, {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")}};
    d.HalfHeight = true;
    d.Size = QSize(480, 560);
    d.DeleteQuestion = QStringLiteral("Czy usunąć wybraną walutę?\r\nZostaną usunięte wszystkie kursy tej waluty oraz "
                                      "powiązania w dokumentach");
    d.DeleteCaption = QStringLiteral("Usunięcie waluty");
    // Deleting a currency takes its exchange rates along, so the answer offered by default is No.
    d.DeleteDefaultYes = false;
    // The id condition stands in the statement as well as in DeleteAboveId: even if the command
    // were reached for row 0 or -1, the DELETE would match nothing.
    d.DeleteSql = QStringLiteral("DELETE FROM WALUTA WHERE ID = :ID AND ID > 0");
    d.DeleteAboveId = 0;
    return d;
}

TDictionaryDef JednostkaMiaryListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Jednostki miary");
    // Rows with an id of 0 or below stay out of this list, so they can be neither edited nor
    // deleted from it.
    d.ListSql = QStringLiteral("SELECT * FROM JEDNOSTKAMIARY WHERE ID > 0 AND %1 ORDER BY NAZWA").arg(like(QStringLiteral("NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa jednostki")}};
    d.HalfHeight = true;
    d.Size = QSize(420, 560);
    // The %1 is deliberately left open: it takes the row's name when the question is asked, so do
    // not call arg() here.
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć jednostkę „%1”?");
    d.DeleteSql = QStringLiteral("DELETE FROM JEDNOSTKAMIARY WHERE ID = :ID");
    return d;
}

TDictionaryDef FormaPlatnosciListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Formy płatności");
    // Negative ids are shown down to -999; rows at -1000 and below stay hidden.
    d.ListSql = QStringLiteral("SELECT * FROM FORMAPLATNOSCI WHERE ID > -1000 AND %1 ORDER BY NAZWA").arg(like(QStringLiteral("NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa formy płatności")}};
    d.HalfHeight = true;
    d.Size = QSize(420, 560);
    d.DeleteQuestion = QStringLiteral("Czy usunąć wybraną formę płatności?");
    d.DeleteSql = QStringLiteral("DELETE FROM FORMAPLATNOSCI WHERE ID = :ID");
    return d;
}

TDictionaryDef RabatyListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Rabaty");
    d.ListSql = QStringLiteral("SELECT * FROM RABAT WHERE %1 ORDER BY NAZWA").arg(like(QStringLiteral("NAZWA")));
    // The second column carries a percentage look, so RABAT is shown with formatting and not as
    // the raw number.
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa rabatu")},
                 {QStringLiteral("RABAT"), QStringLiteral("Rabat"), TColumnLook::Percent2}};
    d.HalfHeight = true;
    d.Size = QSize(420, 560);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć rabat „%1”?");
    d.DeleteSql = QStringLiteral("DELETE FROM RABAT WHERE ID = :ID");
    return d;
}

TDictionaryDef TypDokumentuListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Typy dokumentów");
    // This statement has no :FILTER, unlike the other lists. Rows of kind 15 are left out, and so
    // are rows whose D_RODZAJ is NULL, because the comparison is then not true.
    d.ListSql = QStringLiteral("SELECT * FROM TYP_DOKUMENTU WHERE D_RODZAJ <> 15 ORDER BY D_RODZAJ, D_DODATEK");
    d.Columns = {{QStringLiteral("OPIS"), QStringLiteral("Opis dokumentu")}, {QStringLiteral("SKROT"), QStringLiteral("Skrót")}};
    // No new kinds can be added and no delete statement is given, which leaves editing of the
    // abbreviation.
    d.CanAdd = false;
    return d;
}

TDictionaryDef TypKwituListDef()
{
    // A caption pattern: arg() returns a new string and leaves this one unchanged, so it serves
    // four columns. With "kasa wydała" it gives: Uwzględniany w dokumentach "kasa wydała".
    const QString used = QStringLiteral("Uwzględniany w dokumentach \"%1\"");
    TDictionaryDef d;
    d.Caption = QStringLiteral("Typy dokumentów kasowych");
    d.ListSql = QStringLiteral("SELECT * FROM TYP_KWITU WHERE %1 ORDER BY NAZWA").arg(like(QStringLiteral("NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                 {QStringLiteral("B_KP"), used.arg(QStringLiteral("kasa przyjęła")), TColumnLook::Check},
                 {QStringLiteral("B_KW"), used.arg(QStringLiteral("kasa wydała")), TColumnLook::Check},
                 {QStringLiteral("B_BP"), used.arg(QStringLiteral("przelew przychodzący")), TColumnLook::Check},
                 {QStringLiteral("B_BW"), used.arg(QStringLiteral("przelew wuchodzący")), TColumnLook::Check}};
    d.HalfHeight = true;
    d.Size = QSize(900, 560);
    d.DeleteQuestion = QStringLiteral("Czy na pewno usunąć pozycję „%1”?");
    // As with currencies, ids of 0 and below are refused both in the statement and through
    // DeleteAboveId.
    d.DeleteSql = QStringLiteral("DELETE FROM TYP_KWITU WHERE ID = :ID AND ID > 0");
    d.DeleteAboveId = 0;
    return d;
}

TDictionaryDef TypRozchoduListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Typy rozchodu");
    d.ListSql = QStringLiteral("SELECT * FROM TYPROZCHODU WHERE %1 ORDER BY NAZWA").arg(like(QStringLiteral("NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}};
    d.Size = QSize(420, 400);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć wybraną pozycję?");
    d.DeleteSql = QStringLiteral("DELETE FROM TYPROZCHODU WHERE ID = :ID");
    return d;
}

TDictionaryDef CechaDefinicjaListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Definicja cech");
    // The LEFT JOIN keeps definitions that have no matching type; their TYP is empty. Both tables
    // have a NAZWA, so the filter column needs its CD prefix and the type's name needs the alias.
    d.ListSql = QStringLiteral("SELECT CD.*, T.NAZWA AS TYP FROM CECHA_DEFINICJA CD LEFT JOIN CECHA_DEFINICJA_TYP T "
                               "ON T.ID = CD.X_CECHA_DEFINICJA_TYP WHERE %1 ORDER BY CD.NAZWA")
                    .arg(like(QStringLiteral("CD.NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}, {QStringLiteral("TYP"), QStringLiteral("Typ")}};
    d.Size = QSize(480, 400);
    d.DeleteQuestion = QStringLiteral("Czy na pewno usunąć definicję cechy „%1”?");
    d.DeleteSql = QStringLiteral("DELETE FROM CECHA_DEFINICJA WHERE ID = :ID AND ID > 0");
    d.DeleteAboveId = 0;
    return d;
}

TDictionaryDef VatSymbolListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Symbole VAT");
    // The filter looks at the symbol alone; the description is shown but not searched. No delete
    // statement is given for this list.
    d.ListSql = QStringLiteral("SELECT * FROM VATSYMBOL WHERE %1 ORDER BY SYMBOL").arg(like(QStringLiteral("SYMBOL")));
    d.Columns = {{QStringLiteral("SYMBOL"), QStringLiteral("Symbol")}, {QStringLiteral("OPIS"), QStringLiteral("Opis")}};
    d.Size = QSize(480, 400);
    return d;
}

TDictionaryDef OpakowanieListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Opakowania");
    d.ListSql = QStringLiteral("SELECT * FROM OPAKOWANIE WHERE %1 ORDER BY NAZWA").arg(like(QStringLiteral("NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}};
    d.Size = QSize(420, 400);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć opakowanie „%1”?");
    // The default answer is set to No, here and in the battery, battery kind and mail template
    // lists.
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM OPAKOWANIE WHERE ID = :ID");
    return d;
}

TDictionaryDef BateriaListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Typy baterii, akumulatorów");
    // The text filter matches the battery's name or its kind's name, and :RODZAJ narrows the
    // result further: 0 lets any kind through, 5 keeps rows of kind 5. A battery without a kind
    // shows '-brak-' and is found by its own name, but not by typing "brak", since the filter
    // tests R.NAZWA and not the alias. The two-argument arg() fills both markers in one pass.
    d.ListSql = QStringLiteral("SELECT B.*, COALESCE(R.NAZWA, '-brak-') AS RODZAJ FROM BATERIA B "
                               "LEFT JOIN BATERIA_RODZAJ R ON R.ID = B.X_BATERIA_RODZAJ "
                               "WHERE (%1 OR %2) AND (:RODZAJ = 0 OR B.X_BATERIA_RODZAJ = :RODZAJ) "
                               "ORDER BY RODZAJ, B.NAZWA")
                    .arg(like(QStringLiteral("B.NAZWA")), like(QStringLiteral("R.NAZWA")));
    d.Columns = {{QStringLiteral("RODZAJ"), QStringLiteral("Rodzaj ")},
                 {QStringLiteral("NAZWA"), QStringLiteral("Typ")},
                 {QStringLiteral("WAGA"), QStringLiteral("Waga [kg]"), TColumnLook::Decimal3}};
    d.Size = QSize(760, 400);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć baterie „%1”?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM BATERIA WHERE ID = :ID");
    return d;
}

TDictionaryDef BateriaRodzajListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Rodzaje baterii");
    d.ListSql = QStringLiteral("SELECT * FROM BATERIA_RODZAJ WHERE %1 ORDER BY NAZWA").arg(like(QStringLiteral("NAZWA")));
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}};
    d.Size = QSize(420, 400);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć rodzaj baterii „%1”?");
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM BATERIA_RODZAJ WHERE ID = :ID");
    return d;
}

TDictionaryDef SzablonPocztaListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Szablony wiadomości pocztowych");
    // ILIKE is PostgreSQL's case-insensitive LIKE, so this filter works like the one built by
    // like().
    d.ListSql = QStringLiteral("SELECT * FROM SZABLON_POCZTA WHERE TYTUL ILIKE '%' || :FILTER || '%' ORDER BY TYTUL");
    d.Columns = {{QStringLiteral("TYTUL"), QStringLiteral("Tytuł wiadomości")},
                 {QStringLiteral("TRESC"), QStringLiteral("Treść  wiadomości")}};
    d.Size = QSize(640, 420);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć szablon poczty \r\n%1?");
    // This table is listed by title and has no NAZWA column on show, so the name for the delete
    // question has to come from TYTUL.
    d.NameField = QStringLiteral("TYTUL");
    d.DeleteDefaultYes = false;
    d.DeleteSql = QStringLiteral("DELETE FROM SZABLON_POCZTA WHERE ID = :ID");
    d.DeleteThroughStatementBox = true;
    return d;
}

// Generates the constructor for lists that need nothing beyond their definition. Def() is called
// anew for each form, so no two share a definition object. The feature and battery lists write
// theirs by hand because they also change actions or add a combo.
#define KEL_DICTIONARY_DEFINE(Class, Def)                                                                          \
    Class::Class(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)             \
        : TDictionaryListForm(Owner, Mode, AppWindow, Connection, Def())                                           \
    {                                                                                                              \
    }

KEL_DICTIONARY_DEFINE(TListWalutaForm, WalutaListDef)
KEL_DICTIONARY_DEFINE(TListJednostkaMiaryForm, JednostkaMiaryListDef)
KEL_DICTIONARY_DEFINE(TListFormaPlatnosciForm, FormaPlatnosciListDef)
KEL_DICTIONARY_DEFINE(TListRabatyForm, RabatyListDef)
KEL_DICTIONARY_DEFINE(TListTypDokumentuForm, TypDokumentuListDef)
KEL_DICTIONARY_DEFINE(TListTypKwituForm, TypKwituListDef)
KEL_DICTIONARY_DEFINE(TListTypRozchoduForm, TypRozchoduListDef)
KEL_DICTIONARY_DEFINE(TListVatSymbolForm, VatSymbolListDef)
KEL_DICTIONARY_DEFINE(TListOpakowanieForm, OpakowanieListDef)
KEL_DICTIONARY_DEFINE(TListBateriaRodzajForm, BateriaRodzajListDef)
KEL_DICTIONARY_DEFINE(TListSzablonPocztaForm, SzablonPocztaListDef)
#undef KEL_DICTIONARY_DEFINE

// ---------------------------------------------------------------- currencies (own editor)

void TListWalutaForm::AddRecord()
{
    // No RefreshList follows; the list is passed along as the owner instead.
    ShowEditWalutaForm(0, this);
}

void TListWalutaForm::EditRecord()
{
    // An empty list has no current row whose id could be edited.
    if (!IsEmpty())
        ShowEditWalutaForm(CurrentId(), this);
}

// ---------------------------------------------------------------- rows written by their launchers

void TListJednostkaMiaryForm::AddRecord()
{
    // A new row has no id until it is stored, so RowId() is asked after the launcher has reported
    // success. A cancelled dialog leaves the list where it was.
    withRow(*this, QStringLiteral("JEDNOSTKAMIARY"), 0, [this](kel::db::Query& row) {
        if (ShowEditGrupaTowarowFormNew(QStringLiteral("Jednostka miary"), &row, this, true))
            RefreshList(RowId());
    });
}

void TListJednostkaMiaryForm::EditRecord()
{
    if (IsEmpty())
        return;
    // Remembered before the dialog opens, so that the refresh returns to the row that was edited.
    const int id = CurrentId();
    withRow(*this, QStringLiteral("JEDNOSTKAMIARY"), id, [&](kel::db::Query& row) {
        // The starting texts come from the list's current row; the editing row is handed over for
        // the launcher to write.
        if (ShowEditGrupaTowarowFormEdit(QStringLiteral("Jednostka miary"), &row, this, true,
                                         CurrentValue(QStringLiteral("UWAGI")).toString(),
                                         CurrentValue(QStringLiteral("NAZWA")).toString()))
            RefreshList(id);
    });
}

void TListFormaPlatnosciForm::AddRecord()
{
    withRow(*this, QStringLiteral("FORMAPLATNOSCI"), 0, [this](kel::db::Query& row) {
        // The leading 0 stands for a new row; EditRecord passes 1. The default-built values start
        // the dialog off.
        if (ShowEditFormaPlatnosciForm(0, this, &row, TPaymentFormValues{}))
            RefreshList(RowId());
    });
}

void TListFormaPlatnosciForm::EditRecord()
{
    if (IsEmpty())
        return;
    const int id = CurrentId();
    withRow(*this, QStringLiteral("FORMAPLATNOSCI"), id, [&](kel::db::Query& row) {
        // Designated initializers must keep the order in which the struct declares its members. A
        // NULL column turns into an empty text, 0 or false through QVariant.
        const TPaymentFormValues values{
            .Name = CurrentValue(QStringLiteral("NAZWA")).toString(),
            .Remarks = CurrentValue(QStringLiteral("UWAGI")).toString(),
            .Days = CurrentValue(QStringLiteral("DNI")).toInt(),
            .PrintDays = CurrentValue(QStringLiteral("B_DRUKUJ_DNI")).toBool(),
            .Settle = CurrentValue(QStringLiteral("ROZLICZ")).toBool(),
            .SettleWithExisting = CurrentValue(QStringLiteral("B_ROZLICZ_ISTNIEJACYM")).toBool(),
        };
        if (ShowEditFormaPlatnosciForm(1, this, &row, values))
            RefreshList(id);
    });
}

void TListRabatyForm::AddRecord()
{
    withRow(*this, QStringLiteral("RABAT"), 0, [this](kel::db::Query& row) {
        // A new discount starts with an empty name and the default Decimal.
        if (ShowEditRabatForm(0, this, &row, kel::Decimal(), QString()))
            RefreshList(RowId());
    });
}

void TListRabatyForm::EditRecord()
{
    if (IsEmpty())
        return;
    const int id = CurrentId();
    withRow(*this, QStringLiteral("RABAT"), id, [&](kel::db::Query& row) {
        // decimalOf keeps the stored percentage exact on its way into the dialog.
        if (ShowEditRabatForm(1, this, &row, decimalOf(CurrentValue(QStringLiteral("RABAT"))),
                              CurrentValue(QStringLiteral("NAZWA")).toString()))
            RefreshList(id);
    });
}

bool TListTypDokumentuForm::CanEdit()
{
    // Asked again at each call, so the answer follows the current user's right and is not stored
    // in the form.
    return HasRight(CurrentUserId, Right::EditAuxiliaryData, false);
}

void TListTypDokumentuForm::EditRecord()
{
    // The right is tested here too, so the dialog stays shut however the command was reached.
    if (IsEmpty() || !CanEdit())
        return;
    const int id = CurrentId();
    withRow(*this, QStringLiteral("TYP_DOKUMENTU"), id, [&](kel::db::Query& row) {
        // The description is passed along to be shown beside the abbreviation; the dialog hands
        // back SKROT alone.
        if (ShowEditTypDokumentuForm(this, &row, CurrentValue(QStringLiteral("SKROT")).toString(),
                                     CurrentValue(QStringLiteral("OPIS")).toString()))
            RefreshList(id);
    });
}

void TListTypKwituForm::AddRecord()
{
    withRow(*this, QStringLiteral("TYP_KWITU"), 0, [this](kel::db::Query& row) {
        if (ShowEditTypKwituForm(0, this, &row, TCashDocumentKindValues{}))
            RefreshList(RowId());
    });
}

void TListTypKwituForm::EditRecord()
{
    if (IsEmpty())
        return;
    const int id = CurrentId();
    withRow(*this, QStringLiteral("TYP_KWITU"), id, [&](kel::db::Query& row) {
        // Id goes along so that the dialog's duplicate check can skip this row: kind 7 saved under
        // its unchanged name must not be refused as its own double.
        const TCashDocumentKindValues values{
            .Name = CurrentValue(QStringLiteral("NAZWA")).toString(),
            .Description = CurrentValue(QStringLiteral("OPIS")).toString(),
            .KP = CurrentValue(QStringLiteral("B_KP")).toBool(),
            .KW = CurrentValue(QStringLiteral("B_KW")).toBool(),
            .BP = CurrentValue(QStringLiteral("B_BP")).toBool(),
            .BW = CurrentValue(QStringLiteral("B_BW")).toBool(),
            .Id = id,
        };
        if (ShowEditTypKwituForm(1, this, &row, values))
            RefreshList(id);
    });
}

// ---------------------------------------------------------------- issue kinds (the list's own editor)

void TListTypRozchoduForm::AddRecord()
{
    TEditTypRozchoduForm editor(this);
    // Id 0 makes the editor insert, so it has to be set before the window is shown. After the
    // insert the editor's AfterSave replaces it with the new id, and the test below relies on
    // that.
    editor.SetRecordId(0);
    // A cancelled editor inserted nothing: the list stays where it was.
    if (editor.ShowModal() == mrOk && editor.RecordId() != 0)
        RefreshList(editor.RecordId());
}

void TListTypRozchoduForm::EditRecord()
{
    if (IsEmpty())
        return;
    // The editor lives on the stack and is gone when this method returns, before its owner can be
    // destroyed.
    TEditTypRozchoduForm editor(this);
    editor.SetRecordId(CurrentId());
    if (editor.ShowModal() == mrOk)
        RefreshList(editor.RecordId());
}

// ---------------------------------------------------------------- feature definitions

TListCechaDefinicjaFloatForm::TListCechaDefinicjaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                           kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, CechaDefinicjaListDef())
{
    // The base constructor has run by now, so the actions exist and just get texts of their own.
    actDodaj->setText(QStringLiteral("Nowa definicja cechy"));
    actEdytuj->setText(QStringLiteral("Zmień definicję cechy"));
    actUsun->setText(QStringLiteral("Usuń definicję cechy"));
}

bool TListCechaDefinicjaFloatForm::CurrentRowDeletable() const
{
    // One rule for both editing and deleting: id 12 passes, 0 and -3 do not. The empty list is
    // tested first, so CurrentId() is asked only when there is a row.
    return !IsEmpty() && CurrentId() > 0;
}

void TListCechaDefinicjaFloatForm::UpdateActions()
{
    // Must come first: the lines below narrow the state the base has set, and calling it later
    // could undo them.
    TDictionaryListForm::UpdateActions();
    // The predefined definitions are the system's own.
    const bool own = CurrentRowDeletable();
    // An empty list hides both actions as well, since no row then counts as deletable.
    actEdytuj->setVisible(own);
    actUsun->setVisible(own);
    // Combined with the present state, so an action the base has disabled is not switched on
    // again.
    actEdytuj->setEnabled(actEdytuj->isEnabled() && own);
}

void TListCechaDefinicjaFloatForm::AddRecord()
{
    ShowEditCechaDefinicjaFloatForm(this, 0);
}

void TListCechaDefinicjaFloatForm::EditRecord()
{
    // Hiding the action is not relied on alone; a predefined row opens no editor from here either.
    if (CurrentRowDeletable())
        ShowEditCechaDefinicjaFloatForm(this, CurrentId());
}

// ---------------------------------------------------------------- VAT symbols (bound dialog)

void TListVatSymbolForm::editRow(int Id)
{
    // Here the list itself puts the row into insert or edit state, because the bound dialog works
    // directly on that row and not on copied values.
    withRow(*this, QStringLiteral("VATSYMBOL"), Id, [&](kel::db::Query& row) {
        // A row fetched for id 0 is expected to be empty, so emptiness is tested just for existing
        // ids. There it means the row has gone since the list was read, and nothing opens.
        if (Id == 0)
            row.insert();
        else if (row.isEmpty())
            return;
        else
            row.edit();
        TEditVatSymbolForm dialog(this);
        // The dialog gets the row once it is in insert or edit state, and before it is shown.
        dialog.SetRow(&row);
        if (dialog.ShowModal() == mrOk)
            RefreshList(RowId());
    });
}

void TListVatSymbolForm::AddRecord()
{
    editRow(0);
}

void TListVatSymbolForm::EditRecord()
{
    if (!IsEmpty())
        editRow(CurrentId());
}

// ---------------------------------------------------------------- editors of their own transaction

void TListOpakowanieForm::AddRecord()
{
    // The launcher works on a transaction of its own and receives the grid as CallerQuery. This
    // method neither reads the id afterwards nor refreshes the list.
    int id = 0;
    ShowEditOpakowanieForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListOpakowanieForm::EditRecord()
{
    if (IsEmpty())
        return;
    int id = CurrentId();
    ShowEditOpakowanieForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

TListBateriaForm::TListBateriaForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, BateriaListDef())
{
    // The list's SQL names :RODZAJ, so it needs a value before the first load; 0 means no
    // restriction by kind.
    SetParam(QStringLiteral("RODZAJ"), 0);
    auto* label = new QLabel(QStringLiteral("Rodzaj:"), BarManager);
    label->setContentsMargins(8, 0, 4, 0);
    cbRodzaj = new QComboBox(BarManager);
    cbRodzaj->setObjectName(QStringLiteral("cbRodzaj"));
    cbRodzaj->setMinimumWidth(160);
    label->setBuddy(cbRodzaj);
    BarManager->addWidget(label);
    BarManager->addWidget(cbRodzaj);
    // activated is emitted for a choice made by the user, not for changes from code, so filling
    // the combo in fillKinds does not reload the list.
    connect(cbRodzaj, &QComboBox::activated, this, [this] {
        // The parameter has to be set before the refresh, which runs the query with it.
        SetParam(QStringLiteral("RODZAJ"), cbRodzaj->currentData().toInt());
        try {
            // Caught here because an exception must not escape from a slot into Qt's event loop.
            RefreshList();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
    });
}

void TListBateriaForm::fillKinds()
{
    // Emptied first, as the method runs at every FormShow. The entry for all kinds carries 0, the
    // value the list's SQL treats as no restriction.
    cbRodzaj->clear();
    cbRodzaj->addItem(QStringLiteral("wszystkie"), 0);
    kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM BATERIA_RODZAJ ORDER BY NAZWA, ID"));
    q.open();
    for (bool more = q.first(); more; more = q.next())
        cbRodzaj->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    // Adding the first item to an empty combo already selects it; setting the index states that
    // choice outright.
    cbRodzaj->setCurrentIndex(0);
}

void TListBateriaForm::FormShow()
{
    // The kinds are in place before the base part of FormShow runs. A failing kind query is not
    // caught here and would keep that part from running.
    fillKinds();
    TDictionaryListForm::FormShow();
}

void TListBateriaForm::AddRecord()
{
    int id = 0;
    ShowEditBateriaForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListBateriaForm::EditRecord()
{
    if (IsEmpty())
        return;
    // Taken from the list row, so the editor opens the battery that is current when the command
    // starts.
    int id = CurrentId();
    ShowEditBateriaForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListBateriaRodzajForm::AddRecord()
{
    int id = 0;
    // Kinds added here appear in the battery list's combo when its fillKinds next runs.
    ShowEditBateriaRodzajForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListBateriaRodzajForm::EditRecord()
{
    if (IsEmpty())
        return;
    int id = CurrentId();
    ShowEditBateriaRodzajForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListSzablonPocztaForm::AddRecord()
{
    int id = 0;
    // As with packaging, the launcher is given the grid and this list makes no refresh itself.
    ShowEditSzablonPocztaForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListSzablonPocztaForm::EditRecord()
{
    if (IsEmpty())
        return;
    int id = CurrentId();
    ShowEditSzablonPocztaForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

QString TListSzablonPocztaForm::GetTytul() const
{
    // Reads the current list row, so a caller that uses this list to choose a template gets its
    // subject without another query.
    return CurrentValue(QStringLiteral("TYTUL")).toString();
}

QString TListSzablonPocztaForm::GetTresc() const
{
    // The body is available the same way, because the list's statement selects whole rows.
    return CurrentValue(QStringLiteral("TRESC")).toString();
}
