/*
 * Lists the printout languages, with one row for each pairing of a language and a document type,
 * and leads from a row to its translations. Adding and renaming borrow the goods-group name
 * editor, which works on a row query prepared here. Several rows can carry the same language id,
 * so a rename or a delete concerns the language as a whole, while the translations depend on the
 * document type of the row as well.
 */
#include "masterdata/languages/ListJezyk.h"

#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>

namespace {

TDictionaryDef jezykDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Wersje językowe raportów");
    // The cross join repeats each language for every type found in POLE: 2 languages and 3 types
    // give 6 rows. With no rows in POLE the list is empty even if languages exist. A type that the
    // CASE does not name gets a null description.
    d.ListSql = QStringLiteral(
        "SELECT J.ID, J.NAZWA, T.TYPDOKUMENTU, "
        "CAST(CASE T.TYPDOKUMENTU WHEN 3 THEN 'faktura sprzedaży' WHEN 11 THEN 'wydanie zewnetrzne' "
        "WHEN 22 THEN 'zamówienie zakupu' WHEN 23 THEN 'zamówienie sprzedaży' WHEN 24 THEN 'oferta sprzedaży' "
        "WHEN 0 THEN 'dla wszystkich dokumentów' END AS varchar(40)) AS TYPDOKUMENTU_OPIS "
        "FROM JEZYK J CROSS JOIN (SELECT DISTINCT TYPDOKUMENTU FROM POLE) T "
        "ORDER BY J.ID, T.TYPDOKUMENTU");
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Wersja w języku")},
                 {QStringLiteral("TYPDOKUMENTU_OPIS"), QStringLiteral("Typ dokumentu")}};
    d.Size = QSize(520, 420);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć wersję językową „%1”?");
    d.DeleteSql = QStringLiteral("DELETE FROM JEZYK WHERE ID = :ID");
    // Keeps the base language, whose id is -1, from being deleted.
    d.DeleteAboveId = 0;
    return d;
}

const QString kCaption = QStringLiteral("Wersja językowa");

} // namespace

TListJezykForm::TListJezykForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, jezykDef())
{
    actWersja = new QAction(QStringLiteral("Wersja językowa"), this);
    actWersja->setObjectName(QStringLiteral("actWersja"));
    actWersja->setToolTip(QStringLiteral("Edycja raportu dotycząca typu dokumentu dla wybranej wersji językowej"));
    connect(actWersja, &QAction::triggered, this, [this] { OpenTranslations(); });
    // Popup: add, edit, delete | the translations | the list's own items.
    InsertOwnActions({actWersja});
    // A call made by the base constructor cannot reach this class's override, so the state of
    // actWersja is set here, once the action exists.
    UpdateActions();
}

void TListJezykForm::UpdateActions()
{
    TDictionaryListForm::UpdateActions();
    if (actWersja)
        actWersja->setEnabled(!IsEmpty() && CurrentId() > 0);
}

void TListJezykForm::AddRecord()
{
    kel::db::Query* row = nullptr;
    try {
        // The row is kept as a pointer because it is obtained inside the try block but used after
        // it. Id 0 asks for a new row.
        row = &EditRow(QStringLiteral("JEZYK"), 0);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (ShowEditGrupaTowarowFormNew(kCaption, row, this, false))
        RefreshList(RowId());
}

void TListJezykForm::EditRecord()
{
    if (IsEmpty())
        return;
    // The id is taken before the editor opens, so the list can return to the same language
    // afterwards. There is no test for a positive id, so the base language can be renamed.
    const int id = CurrentId();
    kel::db::Query* row = nullptr;
    try {
        row = &EditRow(QStringLiteral("JEZYK"), id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (ShowEditGrupaTowarowFormEdit(kCaption, row, this, false, QString(),
                                     CurrentValue(QStringLiteral("NAZWA")).toString()))
        RefreshList(id);
}

// Repeats the condition of UpdateActions, because this public method can also be called without
// going through the action. The type comes from the current row: on a row with type 11 the window
// opens for type 11 only.
void TListJezykForm::OpenTranslations()
{
    if (IsEmpty() || CurrentId() <= 0)
        return;
    ShowListPole_JezykForm(this, CurrentId(), CurrentValue(QStringLiteral("NAZWA")).toString(),
                           CurrentValue(QStringLiteral("TYPDOKUMENTU")).toInt(),
                           CurrentValue(QStringLiteral("TYPDOKUMENTU_OPIS")).toString(), false);
}
