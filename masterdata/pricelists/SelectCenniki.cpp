/*
 * Builds four multi-select pickers on one base form. Each constructor sets an SQL text, starting
 * values for its named parameters and the columns; three of them also add a group combo. On
 * showing, the base fills the combo, copies its state into the parameters and only then lets the
 * list form show. After that, a change of group goes through ApplyGroup and RefreshList. The id
 * setters only store a parameter, so they belong before the showing or need a refresh after them.
 */
#include "masterdata/pricelists/SelectCenniki.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "masterdata/common/GroupCombo.h"
#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QToolBar>

using kel::db::DbError;

// ---- the shared base

TPriceListPickerBase::TPriceListPickerBase(QWidget* Owner, kel::db::Connection* Connection, const QString& Caption)
    : TMasterListForm(Owner, lmSelect, 0, Connection)
{
    setWindowTitle(Caption);
    SetMultiSelect(true);
    resize(900, 520);
}

// Called from a picker's constructor, at most once. It also creates chkUkryte, so a picker
// connects to that box only after this call. A picker that skips it keeps cbGrupa null, and
// fillGroups and ApplyGroup then do nothing.
void TPriceListPickerBase::AddGroupCombo(const QString& Caption, const QString& GroupTable,
                                         const QString& CheckCaption, bool WithUnassigned)
{
    m_groupTable = GroupTable;
    m_withUnassigned = WithUnassigned;
    BarManager->addSeparator();
    auto* label = new QLabel(Caption, BarManager);
    label->setContentsMargins(4, 0, 4, 0);
    BarManager->addWidget(label);
    cbGrupa = new QComboBox(BarManager);
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setMinimumWidth(170);
    label->setBuddy(cbGrupa);
    BarManager->addWidget(cbGrupa);
    chkUkryte = new QCheckBox(CheckCaption, BarManager);
    chkUkryte->setObjectName(QStringLiteral("chkUkryte"));
    BarManager->addWidget(chkUkryte);
    // These match a combo with nothing chosen and an unticked box: all groups, hidden rows left
    // out.
    SetParam(QStringLiteral("GRUPA_ID"), 0);
    SetParam(QStringLiteral("WSZYSTKIE"), true);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), false);
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] { groupChanged(); });
}

void TPriceListPickerBase::fillGroups()
{
    if (!cbGrupa)
        return;
    // Filling moves the current index, which would call groupChanged. On a second showing m_shown
    // is already true, so without the blocker the list would be queried again during the filling.
    const QSignalBlocker block(cbGrupa);
    try {
        kel::dict::FillGroupCombo(cbGrupa, QueryConnection(), m_groupTable);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // This entry travels as an ordinary GRUPA_ID with WSZYSTKIE false, so KEL_CZYTOWARWGRUPIE
    // receives 2147483647 as the group.
    if (m_withUnassigned)
        cbGrupa->addItem(QStringLiteral("<Nieprzypisane>"), TSelectTowarDoCennikaKontrahentaForm::UnassignedId);
    cbGrupa->setCurrentIndex(0);
}

// Only sets parameters; the list changes at the next query, so callers follow with RefreshList or
// with the base FormShow.
void TPriceListPickerBase::ApplyGroup()
{
    if (!cbGrupa)
        return;
    // Index 0 is the entry for all groups and -1 an empty combo; both give group 0 with WSZYSTKIE
    // true. An entry at index 3 carrying 17 gives GRUPA_ID 17 and WSZYSTKIE false.
    const int group = cbGrupa->currentIndex() <= 0 ? 0 : cbGrupa->currentData().toInt();
    SetParam(QStringLiteral("WSZYSTKIE"), cbGrupa->currentIndex() <= 0);
    SetParam(QStringLiteral("GRUPA_ID"), group);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), chkUkryte->isChecked());
}

void TPriceListPickerBase::groupChanged()
{
    // Before the first showing there is nothing to refresh; FormShow applies the group itself.
    if (!m_shown)
        return;
    TWaitCursor wait;
    ApplyGroup();
    RefreshList();
}

// The order matters: the combo is filled, its state reaches the parameters, and then the base form
// shows with them in place. Each showing returns the combo to its first entry, while the
// hidden-rows box keeps its tick. m_shown is set last and is not reset afterwards.
void TPriceListPickerBase::FormShow()
{
    fillGroups();
    ApplyGroup();
    TMasterListForm::FormShow();
    m_shown = true;
}

// ---- goods for a price list

TSelectTowarDoCennikaForm::TSelectTowarDoCennikaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TPriceListPickerBase(Owner, Connection, QStringLiteral("Znajdź towar"))
{
    // %1 takes the text filter shared with other goods queries. A null WSZYSTKIE counts as true
    // and a null POKAZUKRYTYCH as false. The IS NOT NULL in the subquery is essential: a single
    // null among the values makes NOT IN yield null instead of true, and the list would come out
    // empty.
    SetListSql(QStringLiteral("SELECT T.* FROM TOWAR T WHERE T.ID > 0 AND %1 "
                              "AND (COALESCE(CAST(:WSZYSTKIE AS boolean), true) "
                              "OR KEL_CZYTOWARWGRUPIE(T.ID, CAST(:GRUPA_ID AS integer))) "
                              "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(T.UKRYTY, false)) "
                              "AND T.ID <> COALESCE(CAST(:WITHOUT_ID AS integer), 0) "
                              "AND NOT (COALESCE(CAST(:BEZ_NUMSEROW AS boolean), false) AND COALESCE(T.B_NUMSER, false)) "
                              "AND NOT T.ID IN (SELECT L.X_TOWAR FROM CENNIK_X_TOWAR L "
                              "WHERE L.X_CENNIK = CAST(:CENNIK_ID AS integer) AND L.X_TOWAR IS NOT NULL) "
                              "ORDER BY T.NAZWA, T.SYMBOL, T.ID")
                   .arg(kel::goods::GoodsTextFilterSql()));
    // Neutral values: no goods row here has ID 0, so WITHOUT_ID 0 excludes nothing, and
    // BEZ_NUMSEROW false keeps the goods flagged B_NUMSER.
    SetParam(QStringLiteral("WITHOUT_ID"), 0);
    SetParam(QStringLiteral("BEZ_NUMSEROW"), false);
    SetParam(QStringLiteral("CENNIK_ID"), 0);
    SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                {QStringLiteral("KODKRESKOWY"), QStringLiteral("Kod kreskowy")},
                {QStringLiteral("CENA"), QStringLiteral("Cena A")}});
    AddGroupCombo(QStringLiteral("&Grupa:"), QStringLiteral("GRUPATOWAROW"), QStringLiteral("Ukryte"));
    // Connected here and not in AddGroupCombo, because not each picker refreshes on this click.
    // ApplyGroup has to run first, or the refresh would use the old POKAZUKRYTYCH.
    connect(chkUkryte, &QCheckBox::toggled, this, [this] {
        if (Shown()) {
            ApplyGroup();
            RefreshList();
        }
    });
    actDodaj->setVisible(false);
}

void TSelectTowarDoCennikaForm::SetCennikID(int Id)
{
    m_cennikId = Id;
    SetParam(QStringLiteral("CENNIK_ID"), Id);
}

// ---- customers for a price list

TSelectKontrahentDoCennikaForm::TSelectKontrahentDoCennikaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TPriceListPickerBase(Owner, Connection, QStringLiteral("Znajdź kontrahenta"))
{
    // A null FILTER becomes an empty text, whose pattern matches any non-null column, so one
    // filled column of the four is enough for a row to appear. X_UZYTKOWNIK 0 switches off the
    // restriction to assigned customers.
    SetListSql(QStringLiteral(
        "SELECT F.* FROM V_FIRMA F "
        "WHERE (F.NAZWAZWYCZAJOWA ILIKE '%' || COALESCE(:FILTER, '') || '%' "
        "OR F.ADRES ILIKE '%' || COALESCE(:FILTER, '') || '%' "
        "OR F.SYMBOL ILIKE '%' || COALESCE(:FILTER, '') || '%' "
        "OR SAMECYFRY(F.NIP) ILIKE '%' || COALESCE(:FILTER, '') || '%') "
        "AND (CAST(:WSZYSTKIE AS boolean) OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G WHERE G.X_FIRMA = F.ID "
        "AND G.X_GRUPAFIRM = CAST(:GRUPA_ID AS integer))) "
        "AND F.ID > 0 AND (NOT COALESCE(F.UKRYTY, false) OR CAST(:POKAZUKRYTYCH AS boolean)) "
        "AND F.ID <> CAST(:WITHOUT_ID AS integer) "
        // One list per customer: a customer on any list is not offered.
        "AND NOT EXISTS (SELECT 1 FROM FIRMA_X_CENNIK X WHERE X.X_FIRMA = F.ID) "
        "AND (CAST(:X_UZYTKOWNIK AS integer) = 0 OR EXISTS (SELECT 1 FROM FIRMA_X_UZYTKOWNIK U "
        "WHERE U.X_FIRMA = F.ID AND U.X_UZYTKOWNIK = CAST(:X_UZYTKOWNIK AS integer))) "
        "ORDER BY F.NAZWAZWYCZAJOWA, F.ID"));
    // WITHOUT_ID is compared without COALESCE here, so it must hold a number: with null the
    // condition would never be true and no customer would be listed.
    SetParam(QStringLiteral("WITHOUT_ID"), 0);
    SetParam(QStringLiteral("X_UZYTKOWNIK"), 0);
    SetColumns({{QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Nazwa")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                {QStringLiteral("ADRES"), QStringLiteral("Adres")},
                {QStringLiteral("NIP"), QStringLiteral("NIP")}});
    AddGroupCombo(QStringLiteral("&Grupa:"), QStringLiteral("GRUPAFIRM"), QStringLiteral("Ukryci"));
    connect(chkUkryte, &QCheckBox::toggled, this, [this] {
        if (Shown()) {
            ApplyGroup();
            RefreshList();
        }
    });
    actDodaj->setVisible(false);
}

void TSelectKontrahentDoCennikaForm::SetCennikID(int Id)
{
    // Kept for the caller: the list leaves out customers on any list.
    m_cennikId = Id;
}

void TSelectKontrahentDoCennikaForm::FormShow()
{
    // A user restricted to his own customers sees only those.
    SetParam(QStringLiteral("X_UZYTKOWNIK"),
             HasRight(CurrentUserId, Right::OnlyAssignedCustomers, false) ? CurrentUserId : 0);
    // Comes after the parameter is set, so the first query is already restricted. As the right is
    // read at each showing, a change of it counts the next time.
    TPriceListPickerBase::FormShow();
}

// ---- price lists for a goods item

TSelectCennikForm::TSelectCennikForm(QWidget* Owner, kel::db::Connection* Connection)
    : TPriceListPickerBase(Owner, Connection, QStringLiteral("Znajdź cennik"))
{
    // Lists already holding the item are left out; the null check in the subquery keeps NOT IN
    // usable. COALESCE on the name lets a list without a name appear while the filter is empty.
    SetListSql(QStringLiteral("SELECT C.* FROM CENNIK C WHERE C.ID NOT IN (SELECT L.X_CENNIK FROM CENNIK_X_TOWAR L "
                              "WHERE L.X_TOWAR = CAST(:TOWAR_ID AS integer) AND L.X_CENNIK IS NOT NULL) "
                              "AND COALESCE(C.NAZWA, '') ILIKE '%' || COALESCE(:FILTER, '') || '%' "
                              "ORDER BY C.NAZWA, C.ID"));
    SetParam(QStringLiteral("TOWAR_ID"), 0);
    SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")}});
    // No group combo is added, so the base's group steps are skipped. The add action stays
    // visible, unlike in the other pickers.
    resize(520, 480);
    connect(actDodaj, &QAction::triggered, this, [this] { AddList(); });
}

void TSelectCennikForm::SetTowarID(int Id)
{
    m_towarId = Id;
    SetParam(QStringLiteral("TOWAR_ID"), Id);
}

void TSelectCennikForm::AddList()
{
    // 0 asks the editor for a new list. After OK the same variable is passed on to RefreshList, to
    // find the new row.
    int id = 0;
    if (ShowEditCennikForm(id, {.Owner = this, .CallerQuery = GridListaViewTable}))
        RefreshList(id);
}

// ---- goods or services for a customer's own prices

TSelectTowarDoCennikaKontrahentaForm::TSelectTowarDoCennikaKontrahentaForm(QWidget* Owner, int CustomerId,
                                                                           kel::db::Connection* Connection)
    : TPriceListPickerBase(Owner, Connection, QStringLiteral("Znajdź towary lub usługę do cennika kontrahenta"))
{
    // B_USLUGA is matched exactly, against the 0 or 2 sent by the radio buttons. NOT EXISTS drops
    // the items this customer already has a price for, and null X_TOWAR values do no harm in that
    // form.
    SetListSql(QStringLiteral("SELECT T.ID, T.NAZWA, T.SYMBOL, T.SYMBOL_PRODUCENTA, (T.B_USLUGA > 0) AS USLUGA "
                              "FROM TOWAR T WHERE %1 AND T.ID > 0 "
                              "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(T.UKRYTY, false)) "
                              "AND T.B_USLUGA = CAST(:B_USLUGA AS integer) "
                              "AND (KEL_CZYTOWARWGRUPIE(T.ID, CAST(:GRUPA_ID AS integer)) "
                              "OR COALESCE(CAST(:WSZYSTKIE AS boolean), true)) "
                              "AND NOT EXISTS (SELECT 1 FROM FIRMA_X_CENA P WHERE P.X_TOWAR = T.ID "
                              "AND P.X_FIRMA = CAST(:FIRMA_ID AS integer)) "
                              "ORDER BY T.NAZWA, T.SYMBOL, T.ID")
                   .arg(kel::goods::GoodsTextFilterSql()));
    // The customer is fixed for the life of the window; there is no setter to change it later.
    SetParam(QStringLiteral("FIRMA_ID"), CustomerId);
    SetParam(QStringLiteral("B_USLUGA"), 0);
    SetColumns({{QStringLiteral("USLUGA"), QStringLiteral("Usługa"), TColumnLook::Check},
                {QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")}});
    // The switch is read when the group is applied (a group change or the
    // next opening), not when it is clicked.
    AddGroupCombo(QStringLiteral("Grupa towarów:"), QStringLiteral("GRUPATOWAROW"), QStringLiteral("Pokazuj ukryte"),
                  true);
    BarManager->addSeparator();
    rbTowary = new QRadioButton(QStringLiteral("Towary"), BarManager);
    rbTowary->setObjectName(QStringLiteral("rbTowary"));
    // Checked before the signals are connected, so kindChanged does not run; B_USLUGA is already 0
    // to match.
    rbTowary->setChecked(true);
    rbUslugi = new QRadioButton(QStringLiteral("Usługi"), BarManager);
    rbUslugi->setObjectName(QStringLiteral("rbUslugi"));
    BarManager->addWidget(rbTowary);
    BarManager->addWidget(rbUslugi);
    // The two buttons exclude each other, so one click toggles both. Acting only on the one
    // switched on gives a single query per change.
    connect(rbTowary, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            kindChanged(0);
    });
    connect(rbUslugi, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            kindChanged(2);
    });
    actDodaj->setVisible(false);
}

// The kind is stored even before the showing, but queried only after it. ApplyGroup is not called,
// so a changed hidden-rows box stays pending here too.
void TSelectTowarDoCennikaKontrahentaForm::kindChanged(int Kind)
{
    SetParam(QStringLiteral("B_USLUGA"), Kind);
    if (!Shown())
        return;
    TWaitCursor wait;
    RefreshList();
}
