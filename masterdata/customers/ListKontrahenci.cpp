/*
 * Shows the customer register as a filtered list and lets the user change many customers at once.
 * The filter controls write query parameters and, once the window has been shown, reopen the list.
 * New and edit open the customer card, delete runs through the base form's DeleteSelected, and
 * bulk edit passes the selected ids to a second dialog. There each setting pairs a switch with an
 * editor: updateState enables the editors and OK, Edit gathers the switched-on values, and
 * btnOKClick saves them for all the ids in one transaction.
 */
#include "masterdata/customers/ListKontrahenci.h"

#include "masterdata/customers/SelectKontrahent.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/vornUtils.h"
#include "masterdata/common/GroupCombo.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/DropDownCombo.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/vornWait.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QToolBar>

#include <functional>
#include <memory>

using namespace kel::customers;
using kel::db::DbError;
using kel::db::Query;

namespace {

void showListDbError(const DbError& e, QWidget* Owner)
{
    ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

// The user id the list is restricted to, or 0 when the user is not limited to assigned customers.
int xUser()
{
    return HasRight(CurrentUserId, Right::OnlyAssignedCustomers, false) ? CurrentUserId : 0;
}

} // namespace

TListKontrahenciFloatForm::TListKontrahenciFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                     kel::db::Connection* Connection)
    : TMasterListForm(Owner, Mode, AppWindow, Connection)
{
    setObjectName(QStringLiteral("ListKontrahenciFloatForm"));
    setWindowTitle(QStringLiteral("Kontrahenci - KONTRAHENCI"));
    // Wide enough for the group filter beside the commands, as far as the
    // screen allows; on a narrower screen the bar's overflow button holds
    // what does not fit.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A screen 1280 wide gives a 1280 window; a wider one, or no known screen, gives 1440.
    resize(std::min(1440, screen ? screen->availableGeometry().width() : 1440), 600);
    SetMultiSelect(true);
    SetListSql(CustomerListSql());
    // A register of many thousands: the first block shows at once and the
    // rest is read while the user looks at it.
    QList->setReadInBlocks(true);
    // Starting values, so that every parameter is set before the list first opens. Group 0 goes
    // with WSZYSTKIE true, the same pairing filterChanged keeps; FormShow replaces the user id.
    SetParam(QStringLiteral("FILTER"), QString());
    SetParam(QStringLiteral("GRUPA_ID"), 0);
    SetParam(QStringLiteral("WSZYSTKIE"), true);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), false);
    SetParam(QStringLiteral("X_UZYTKOWNIK"), 0);
    SetColumns({{QStringLiteral("B_NIP"), QStringLiteral("Klient detaliczny (brak NIP)"), TColumnLook::Check},
                {QStringLiteral("FIRMA_ID"), QStringLiteral("Id kontrahenta")},
                {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Nazwa zwyczajowa")},
                {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                {QStringLiteral("ADRES"), QStringLiteral("Adres")},
                {QStringLiteral("NRNIP"), QStringLiteral("NIP")},
                {QStringLiteral("TELEFON"), QStringLiteral("Telefon")},
                {QStringLiteral("B_BRUTTO"), QStringLiteral("Netto/Brutto"), TColumnLook::Check}});
    GridListaViewTable->setSelectionMode(QAbstractItemView::ExtendedSelection);

    actDodaj->setText(QStringLiteral("&Nowy kontrahent"));
    actDodaj->setIconText(QStringLiteral("Nowy kontrahent"));
    actDodaj->setToolTip(QStringLiteral("Dodaj nowego kontrahenta"));
    actEdytuj->setToolTip(QStringLiteral("Zmień dane kontrahenta"));
    actEdytuj->setIconText(QStringLiteral("Edytuj"));
    actUsun->setToolTip(QStringLiteral("Usuń kontrahenta"));
    actGrupowaZmiana = new QAction(QStringLiteral("Grupowa zmiana kart kontrahentów"), this);
    actGrupowaZmiana->setToolTip(QStringLiteral("Ustawienie parametrów dla wybranej grupy kontrahentów"));
    auto* mgmt = new QMenu(QStringLiteral("&Zarządzanie kontrahentami"), this);
    actGrupy = mgmt->addAction(QStringLiteral("Grupy kontrahentów"));
    actWizytowki = new QAction(QStringLiteral("Drukuj listę wizytówek"), this);
    auto* view = new QMenu(QStringLiteral("&Widok"), this);
    actPokazUkrytych = view->addAction(QStringLiteral("&Pokaż ukrytych kontrahentów"));
    actPokazUkrytych->setToolTip(QStringLiteral("Pokaż również ukrytych kontrahentów"));
    actPokazUkrytych->setCheckable(true);
    BarManager->addSeparator();
    BarManager->addAction(actGrupowaZmiana);
    BarManager->addAction(mgmt->menuAction());
    BarManager->addAction(actWizytowki);
    BarManager->addAction(view->menuAction());
    auto* groupLabel = new QLabel(QStringLiteral("&Grupa:"), BarManager);
    groupLabel->setContentsMargins(4, 0, 4, 0);
    BarManager->addWidget(groupLabel);
    // The group filter refreshes its entries before it drops down when
    // groups were added or removed meanwhile.
    auto* groups = new TDropDownCombo(BarManager);
    groups->BeforePopup = [this] {
        try {
            Query q(QueryConnection(), QStringLiteral("SELECT COUNT(*) FROM GRUPAFIRM"));
            q.open();
            // The box holds one entry more than there are groups, the one for all customers: 5
            // groups need 6 entries. Equal counts spare the refill each time the box drops down.
            if (q.field(0).asInteger() + 1 != cbGrupa->count())
                fillGroups();
        } catch (const DbError& e) {
            showListDbError(e, this);
        }
    };
    cbGrupa = groups;
    cbGrupa->setObjectName(QStringLiteral("cbGrupa"));
    cbGrupa->setToolTip(QStringLiteral("Wybierz kontrahentów ze wskazanej grupy"));
    cbGrupa->setMinimumWidth(160);
    groupLabel->setBuddy(cbGrupa);
    BarManager->addWidget(cbGrupa);

    connect(actDodaj, &QAction::triggered, this, [this] { NewCustomer(); });
    connect(actEdytuj, &QAction::triggered, this, [this] { EditCustomer(); });
    connect(actUsun, &QAction::triggered, this, [this] { DeleteCustomers(); });
    connect(actGrupowaZmiana, &QAction::triggered, this, [this] { BulkEdit(); });
    connect(actGrupy, &QAction::triggered, this, [this] { ShowListGrupaFirmForm(this, true, 0); });
    connect(actWizytowki, &QAction::triggered, this, [this] {
        std::unique_ptr<TSelectKontrahentDrukForm> cards(new TSelectKontrahentDrukForm(this));
        cards->ShowModal();
    });
    // Both filters share one handler that reads the two controls afresh, so it does not matter
    // which of them changed.
    connect(actPokazUkrytych, &QAction::toggled, this, [this] { filterChanged(); });
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
}

void TListKontrahenciFloatForm::FormShow()
{
    // The user restriction and the groups are set before the base form shows, so that the list
    // does not start out with the constructor's 0 for a restricted user.
    SetParam(QStringLiteral("X_UZYTKOWNIK"), xUser());
    fillGroups();
    TMasterListForm::FormShow();
    // From here on a filter change reopens the list; before this it only stores the parameters.
    m_shown = true;
    DisableActionWithoutRight(CurrentUserId, Right::CreateCustomers, actDodaj);
    DisableActionWithoutRight(CurrentUserId, Right::ModifyCustomers, actEdytuj);
    DisableActionWithoutRight(CurrentUserId, Right::DeleteCustomers, actUsun);
    DisableActionWithoutRight(CurrentUserId, Right::ModifyCustomers, actGrupowaZmiana);
    DisableActionWithoutRight(CurrentUserId, Right::EditAuxiliaryData, actGrupy);
    DisableActionWithoutRight(CurrentUserId, Right::PrintCustomerLists, actDrukuj);
    DisableActionWithoutRight(CurrentUserId, Right::PrintCustomerLists, actExport);
    DisableActionWithoutRight(CurrentUserId, Right::PrintCustomerLists, actWizytowki);
    UpdateActions();
}

void TListKontrahenciFloatForm::fillGroups()
{
    // Refilling changes the current entry several times; unblocked, each change would run
    // filterChanged and reopen the list.
    const QSignalBlocker block(cbGrupa);
    const QVariant current = cbGrupa->currentData();
    try {
        kel::dict::FillGroupCombo(cbGrupa, QueryConnection(), QStringLiteral("GRUPAFIRM"));
    } catch (const DbError& e) {
        showListDbError(e, this);
    }
    // The chosen group is found again by its id, because a group added or removed can shift its
    // position. When it is not found, the first entry is taken.
    const int i = cbGrupa->findData(current);
    cbGrupa->setCurrentIndex(i < 0 ? 0 : i);
}

void TListKontrahenciFloatForm::filterChanged()
{
    // Group 7 gives GRUPA_ID 7 and WSZYSTKIE false. The entry for all customers gives 0 and true,
    // so the two parameters must be set together.
    const int group = cbGrupa->currentData().toInt();
    SetParam(QStringLiteral("GRUPA_ID"), group);
    SetParam(QStringLiteral("WSZYSTKIE"), group == 0);
    SetParam(QStringLiteral("POKAZUKRYTYCH"), actPokazUkrytych->isChecked());
    if (!m_shown)
        return;
    TWaitCursor wait;
    try {
        // The list is closed and opened again so that its query runs with the new parameters.
        CloseList();
        OpenList();
    } catch (const DbError& e) {
        showListDbError(e, this);
    }
}

void TListKontrahenciFloatForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // A call that comes before the constructor has made the bulk-edit action ends here, since the
    // form's own actions are not all there yet.
    if (!actGrupowaZmiana)
        return;
    TIntegerDynArray ids;
    GetSelectedIds(ids);
    const bool notEmpty = QList && QList->rowCount() > 0;
    actDodaj->setEnabled(HasRight(CurrentUserId, Right::CreateCustomers, false));
    actUsun->setEnabled(notEmpty);
    // The card shows one customer, so two or more selected rows switch editing off, while the bulk
    // edit stays available for them.
    actEdytuj->setEnabled(notEmpty && ids.size() <= 1 && HasRight(CurrentUserId, Right::ModifyCustomers, false));
    actGrupowaZmiana->setEnabled(notEmpty && HasRight(CurrentUserId, Right::ModifyCustomers, false));
    const bool print = HasRight(CurrentUserId, Right::PrintCustomerLists, false);
    actWizytowki->setEnabled(print);
}

void TListKontrahenciFloatForm::NewCustomer()
{
    // Id 0 asks the card for a new customer. The list is reloaded only when the card was accepted
    // and handed back a real id, which is passed on to RefreshList.
    int id = 0;
    if (ShowEditKlientForm(id, {.Owner = this, .CallerQuery = GridListaViewTable}) && id != 0)
        RefreshList(id);
}

void TListKontrahenciFloatForm::EditCustomer()
{
    // Editing works on the current row and not on the selection; 0 means there is no such row.
    int id = CurrentId();
    if (id == 0)
        return;
    ShowEditKlientForm(id, {.Owner = this, .CallerQuery = GridListaViewTable});
}

void TListKontrahenciFloatForm::DeleteCustomers()
{
    // The base form gets the right to check, the question and the progress title; the function
    // passed in does the deleting and returns the customers that were refused, which
    // RefusedDeleteMessage puts into words. ::QList is Qt's container: a plain QList in this class
    // is the member with the list's rows.
    DeleteSelected(
        Right::DeleteCustomers, QStringLiteral("Czy chcesz usunąć zaznaczonych kontrahentów?"), true,
        QStringLiteral("Usuwanie kontrahentów"),
        [this](const ::QList<int>& Ids, const std::function<void()>& Step) {
            return kel::customers::DeleteCustomers(QueryConnection(), Ids, CurrentUserId, Step).Refused;
        },
        RefusedDeleteMessage);
}

void TListKontrahenciFloatForm::BulkEdit()
{
    TIntegerDynArray selected;
    GetSelectedIds(selected);
    if (selected.isEmpty())
        return;
    // The dialog gets its own copy of the ids, so it does not depend on the selection while it is
    // open. The list is reloaded only after mrOk.
    std::unique_ptr<TEditGrupowoKlientForm> dialog(
        new TEditGrupowoKlientForm(this, ::QList<int>(selected.begin(), selected.end())));
    if (dialog->ShowModal() == mrOk)
        RefreshList();
}

// ---- bulk edit

TEditGrupowoKlientForm::TEditGrupowoKlientForm(QWidget* Owner, const ::QList<int>& Ids)
    : TBaseModalForm(Owner)
    , m_ids(Ids)
{
    setObjectName(QStringLiteral("EditGrupowoKlientForm"));
    setWindowTitle(QStringLiteral("Grupowe ustawianie parametrów dotyczących kontrahentów"));
    resize(640, 600);
    auto* g = new QGridLayout(ClientArea());
    int row = 0;
    // Adds one row: the switch on the left, its editor on the right. Switch is a reference to the
    // member pointer, so the new check box is stored in the form. Nothing is toggled while the
    // rows are built, so updateState does not run before all the widgets exist.
    auto add = [&](QCheckBox*& Switch, const QString& Caption, QWidget* Editor) {
        Switch = new QCheckBox(Caption, ClientArea());
        g->addWidget(Switch, row, 0, Qt::AlignTop);
        g->addWidget(Editor, row, 1);
        ++row;
        connect(Switch, &QCheckBox::toggled, this, [this] { updateState(); });
    };
    lstGrupy = new QListWidget(ClientArea());
    lstGrupy->setMinimumHeight(110);
    add(chkGrupy, QStringLiteral("Przypisany do grup kontrahentów"), lstGrupy);
    cbFormaPlatnosci = new QComboBox(ClientArea());
    add(chkFormaPlatnosci, QStringLiteral("Domyślna forma płatności"), cbFormaPlatnosci);
    cbRabat = new QComboBox(ClientArea());
    add(chkRabat, QStringLiteral("Domyślny rabat"), cbRabat);
    auto* kinds = new QWidget(ClientArea());
    auto* kl = new QHBoxLayout(kinds);
    kl->setContentsMargins(0, 0, 0, 0);
    const char* names[] = {"Cena A", "Cena B", "Cena C"};
    // The buttons share the parent widget kinds, which makes them exclude each other. The index is
    // the value Edit stores: 0 for "Cena A", 1 for "Cena B", 2 for "Cena C".
    for (int i = 0; i < 3; ++i) {
        rbCena[i] = new QRadioButton(QString::fromLatin1(names[i]), kinds);
        kl->addWidget(rbCena[i]);
        connect(rbCena[i], &QRadioButton::toggled, this, [this] { updateState(); });
    }
    add(chkRodzajCeny, QStringLiteral("Rodzaj ceny"), kinds);
    chkUkryty = new QCheckBox(QStringLiteral("Ukryty?"), ClientArea());
    chkUkryty->setToolTip(QStringLiteral("Przesuń kontrahentów do grupy ukrytych "));
    add(chkWidocznosc, QStringLiteral("Widoczność"), chkUkryty);
    cbKontoBankowe = new QComboBox(ClientArea());
    add(chkKontoBankowe, QStringLiteral("Domyślne konto bankowe"), cbKontoBankowe);
    memUwagiEksport = new QPlainTextEdit(ClientArea());
    memUwagiEksport->setMaximumHeight(70);
    add(chkUwagiEksport, QStringLiteral("Uwagi na fakturach eksportowych"), memUwagiEksport);
    chkOstatniaCenaZakupu = new QCheckBox(QStringLiteral("Ostatnia cena zakupu"), ClientArea());
    add(chkCenaZakupu, QStringLiteral("Domyślna cena zakupu"), chkOstatniaCenaZakupu);
    chkOstatniaCenaSprzedazy = new QCheckBox(QStringLiteral("Ostatnia cena sprzedaży"), ClientArea());
    add(chkCenaSprzedazy, QStringLiteral("Domyślna cena sprzedaży"), chkOstatniaCenaSprzedazy);
    cbProfil = new QComboBox(ClientArea());
    add(chkProfil, QStringLiteral("Profil"), cbProfil);
    cbBrutto = new QComboBox(ClientArea());
    // The null value stands for the default setting and is a choice of its own, apart from true
    // and false.
    cbBrutto->addItem(QStringLiteral("ustawienie domyślne"), QVariant());
    cbBrutto->addItem(QStringLiteral("brutto"), true);
    cbBrutto->addItem(QStringLiteral("netto"), false);
    add(chkBrutto, QStringLiteral("Podatek VAT od cen:"), cbBrutto);
    g->setColumnStretch(1, 1);

    // The query must give the id first and the caption second. With NullFirst the box starts on
    // the default setting, a valid choice; without it nothing is chosen, so the user has to pick
    // an entry before CanSave agrees.
    auto fill = [this](QComboBox* Box, const QString& Sql, bool NullFirst) {
        if (NullFirst)
            Box->addItem(QStringLiteral("ustawienie domyślne"), QVariant());
        Query q(QueryConnection(), Sql);
        q.open();
        for (bool more = q.first(); more; more = q.next())
            Box->addItem(q.field(1).asString(), q.field(0).asInteger());
        Box->setCurrentIndex(NullFirst ? 0 : -1);
    };
    // The first query that fails ends the filling: boxes filled before it keep their entries, the
    // later ones stay without rows, and the dialog still opens.
    try {
        fill(cbFormaPlatnosci, PaymentFormsSql(), false);
        fill(cbRabat, QStringLiteral("SELECT ID, CAST(RABAT AS text) FROM RABAT ORDER BY RABAT"), false);
        fill(cbKontoBankowe, QStringLiteral("SELECT ID, BANK || '  ' || NRKONTA FROM KONTOBANKOWE WHERE B_AKTYWNE = 1 "
                                            "ORDER BY BANK, NRKONTA"), false);
        fill(cbProfil, QStringLiteral("SELECT ID, NAZWA FROM PROFIL ORDER BY NAZWA"), true);
        Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM GRUPAFIRM ORDER BY NAZWA"));
        q.open();
        for (bool more = q.first(); more; more = q.next()) {
            auto* item = new QListWidgetItem(q.field(1).asString(), lstGrupy);
            item->setData(Qt::UserRole, q.field(0).asInteger());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const DbError& e) {
        showListDbError(e, this);
    }
    // Connected after the filling, so that added entries and check marks do not run updateState
    // one by one.
    for (QComboBox* b : {cbFormaPlatnosci, cbRabat, cbKontoBankowe, cbProfil, cbBrutto})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { updateState(); });
    connect(lstGrupy, &QListWidget::itemChanged, this, [this] { updateState(); });
    connect(memUwagiEksport, &QPlainTextEdit::textChanged, this, [this] { updateState(); });
    // Discounts and price kinds are a matter of the price list's keeper.
    const bool prices = HasRight(CurrentUserId, Right::EditPriceLists, false);
    // A switch disabled here stays unchecked, which also keeps its editor disabled and its value
    // out of Edit.
    chkRabat->setEnabled(prices);
    chkRodzajCeny->setEnabled(prices);
    updateState();
}

// Runs after every change in the dialog, so the editors follow their switches and OK is enabled
// only while the whole input can be saved.
void TEditGrupowoKlientForm::updateState()
{
    auto follow = [](QCheckBox* Switch, QWidget* Editor) { Editor->setEnabled(Switch->isChecked()); };
    follow(chkGrupy, lstGrupy);
    follow(chkFormaPlatnosci, cbFormaPlatnosci);
    follow(chkRabat, cbRabat);
    for (QRadioButton* r : rbCena)
        follow(chkRodzajCeny, r);
    follow(chkWidocznosc, chkUkryty);
    follow(chkKontoBankowe, cbKontoBankowe);
    follow(chkUwagiEksport, memUwagiEksport);
    follow(chkCenaZakupu, chkOstatniaCenaZakupu);
    follow(chkCenaSprzedazy, chkOstatniaCenaSprzedazy);
    follow(chkProfil, cbProfil);
    follow(chkBrutto, cbBrutto);
    btnOK->setEnabled(CanSave());
}

// Reads the dialog into a TBulkEdit. A setting whose switch is off stays unset, which is different
// from a setting switched on with the value false or null.
kel::customers::TBulkEdit TEditGrupowoKlientForm::Edit() const
{
    TBulkEdit e;
    if (chkGrupy->isChecked())
        for (int i = 0; i < lstGrupy->count(); ++i)
            if (lstGrupy->item(i)->checkState() == Qt::Checked)
                e.Groups << lstGrupy->item(i)->data(Qt::UserRole).toInt();
    if (chkFormaPlatnosci->isChecked() && cbFormaPlatnosci->currentIndex() >= 0)
        e.PaymentForm = cbFormaPlatnosci->currentData().toInt();
    if (chkRabat->isChecked() && cbRabat->currentIndex() >= 0)
        e.Discount = cbRabat->currentData().toInt();
    // With "Cena B" marked PriceKind becomes 1; with no button marked it stays unset and CanSave
    // refuses.
    if (chkRodzajCeny->isChecked())
        for (int i = 0; i < 3; ++i)
            if (rbCena[i]->isChecked())
                e.PriceKind = i;
    // The switch says that visibility is to change, the editor says to what: switch on and
    // "Ukryty?" off gives Hidden false, not an unset field.
    if (chkWidocznosc->isChecked())
        e.Hidden = chkUkryty->isChecked();
    if (chkKontoBankowe->isChecked() && cbKontoBankowe->currentIndex() >= 0)
        e.BankAccount = cbKontoBankowe->currentData().toInt();
    if (chkUwagiEksport->isChecked())
        e.ExportRemarks = memUwagiEksport->toPlainText();
    if (chkCenaZakupu->isChecked())
        e.LastPurchasePrice = chkOstatniaCenaZakupu->isChecked();
    if (chkCenaSprzedazy->isChecked())
        e.LastSalePrice = chkOstatniaCenaSprzedazy->isChecked();
    // A null from the default entry is handed over as the chosen value. The same holds for Gross
    // below.
    if (chkProfil->isChecked())
        e.Profile = cbProfil->currentData();
    if (chkBrutto->isChecked())
        e.Gross = cbBrutto->currentData();
    return e;
}

// Needs at least one switch on and a usable value behind each one that is. Visibility, the two
// last-price settings, the profile and gross have no test of their own, since an unchecked box or
// the default entry is a valid answer there.
bool TEditGrupowoKlientForm::CanSave() const
{
    const ::QList<QCheckBox*> switches{chkGrupy,      chkFormaPlatnosci, chkRabat,         chkRodzajCeny,
                                     chkWidocznosc, chkKontoBankowe,   chkUwagiEksport, chkCenaZakupu,
                                     chkCenaSprzedazy, chkProfil,      chkBrutto};
    bool any = false;
    for (QCheckBox* s : switches)
        any = any || s->isChecked();
    if (!any)
        return false;
    // The check reads the input through Edit, so it judges the same values that btnOKClick saves.
    const TBulkEdit e = Edit();
    if (chkGrupy->isChecked() && e.Groups.isEmpty())
        return false;
    // An empty choice and the id 0 are refused alike, for the discount and the bank account too.
    if (chkFormaPlatnosci->isChecked() && e.PaymentForm.value_or(0) == 0)
        return false;
    if (chkRabat->isChecked() && e.Discount.value_or(0) == 0)
        return false;
    if (chkKontoBankowe->isChecked() && e.BankAccount.value_or(0) == 0)
        return false;
    // Tested for being set, not against 0 as the ids are: 0 is "Cena A" here and must pass.
    if (chkRodzajCeny->isChecked() && !e.PriceKind)
        return false;
    // Blank remarks are refused, so the dialog cannot be used to empty the remarks. Text that
    // passes is stored untrimmed.
    if (chkUwagiEksport->isChecked() && memUwagiEksport->toPlainText().trimmed().isEmpty())
        return false;
    return true;
}

void TEditGrupowoKlientForm::btnOKClick()
{
    PostActiveEditor();
    // Checked again in case the posted editor changed the input. mrNone keeps the dialog open,
    // here and at each failure below.
    if (!CanSave()) {
        SetModalResult(mrNone);
        return;
    }
    // The edit runs on a transaction connection of its own, apart from the list's. The pointer
    // owns it, so it is released on every way out; a null one means no transaction could be opened
    // and nothing was changed.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    if (!tx) {
        SetModalResult(mrNone);
        return;
    }
    // All the customers are changed in this one transaction, so an error at one of them undoes the
    // others as well.
    const auto error = RunBulkEdit(*tx, m_ids, Edit());
    if (error) {
        // Nothing of the edit is kept; the dialog stays for another try.
        RollbackTransaction(*tx);
        ShowError(*error, this, QStringLiteral("Kel"), 400, 180);
        SetModalResult(mrNone);
        return;
    }
    // Success is reported only after the commit, because BulkEdit reloads the list on mrOk and
    // must find the changes stored.
    if (!CommitTransaction(*tx)) {
        SetModalResult(mrNone);
        return;
    }
    SetModalResult(mrOk);
    TBaseModalForm::btnOKClick();
}
