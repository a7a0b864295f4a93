/*
 * Runs a modal dialog that sets chosen attributes on many goods in one go. The constructor builds
 * the tab pages, loads the choice lists from the database and then sets the initial switches. From
 * then on updateState enables the editors by their switches and the OK button by CanSave. On OK,
 * Edit turns the widgets into a TGoodsBulkEdit in which an unset field means "leave alone", and
 * RunGoodsBulkEdit writes it on a transaction connection opened for that purpose. The widgets
 * themselves hold the user's input, so CanSave and Edit both read it straight from them.
 */
#include "masterdata/goodslist/EditGrupowoTowary.h"

#include "core/MirtTransactions.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/Colours.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <memory>

using namespace kel::goodslist;
using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Gives the database errors of the list queries one title and size; the error of the save itself
// is shown separately in btnOKClick.
void showBulkEditDbError(const DbError& e, QWidget* Owner)
{
    ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

// Starts with no rows. Single selection of whole rows matters to the remove buttons, which delete
// the current row.
QTableWidget* table(QWidget* Parent, const QStringList& Captions, const QString& Name)
{
    auto* t = new QTableWidget(0, int(Captions.size()), Parent);
    t->setObjectName(Name);
    t->setHorizontalHeaderLabels(Captions);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    return t;
}

// Makes a read-only cell. The database id travels in Qt::UserRole, where AddSupplier and Edit read
// it back, so the visible text never has to be parsed for it.
QTableWidgetItem* fixedItem(const QString& Text, const QVariant& Id = {})
{
    auto* item = new QTableWidgetItem(Text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (Id.isValid())
        item->setData(Qt::UserRole, Id);
    return item;
}

// A box without a usable value counts as zero, so callers that test for a sign above zero treat
// blank and 0 alike.
Decimal amount(const TAmountEdit* E)
{
    return E->value().value_or(Decimal());
}

// Falls back to Default when the cell has no item or its text is not a whole number: with Default
// 1, " 3 " gives 3, while "2.5" or a blank gives 1.
int cellInt(const QTableWidget* T, int Row, int Column, int Default)
{
    bool ok = false;
    const int v = T->item(Row, Column) ? T->item(Row, Column)->text().trimmed().toInt(&ok) : 0;
    return ok ? v : Default;
}

// A missing cell or text that does not parse gives zero rather than an error.
Decimal cellDecimal(const QTableWidget* T, int Row, int Column)
{
    const QString text = T->item(Row, Column) ? T->item(Row, Column)->text() : QString();
    return Decimal::parseUserText(text).value_or(Decimal());
}

} // namespace

// The order matters here: updateState dereferences the widgets of all pages, so nothing may fire
// it before the last page exists. That is why the initial switches are set at the very end, after
// the pages and the lists.
TEditGrupowoTowaryForm::TEditGrupowoTowaryForm(QWidget* Owner, const ::QList<int>& Ids, bool Groups, bool Prices,
                                               bool Vat, bool Unit, bool Weight)
    : TBaseModalForm(Owner)
    , m_ids(CleanGoodsIds(Ids))
{
    setObjectName(QStringLiteral("EditGrupowoTowaryForm"));
    setWindowTitle(QStringLiteral("Grupowe ustawianie parametrów dotyczących towarów i usług"));
    resize(800, 480);
    btnOK->setText(QStringLiteral("Zapisz"));
    auto* root = new QVBoxLayout(ClientArea());
    pcSekcje = new QTabWidget(ClientArea());
    root->addWidget(pcSekcje);
    // Returns the layout, not the page; callers get the page back through parentWidget() to use it
    // as the parent of their widgets. Column 1 takes the spare width, so editors grow and captions
    // do not.
    auto page = [this](const QString& Caption) {
        auto* w = new QWidget(pcSekcje);
        pcSekcje->addTab(w, Caption);
        auto* g = new QGridLayout(w);
        g->setColumnStretch(1, 1);
        return g;
    };
    // For check boxes that switch something on or off: each toggle re-evaluates the enabled
    // editors and the OK button.
    auto sw = [this](const QString& Caption, QWidget* Parent) {
        auto* c = new QCheckBox(Caption, Parent);
        connect(c, &QCheckBox::toggled, this, [this] { updateState(); });
        return c;
    };
    // Amounts report each text change, because CanSave depends on several of them being above zero
    // or not negative.
    auto amountEdit = [this](QWidget* Parent, int Decimals, int Digits) {
        auto* e = new TAmountEdit(Decimals, Digits, Parent);
        connect(e, &QLineEdit::textChanged, this, [this] { updateState(); });
        return e;
    };

    // Goods parameters.
    {
        QGridLayout* g = page(QStringLiteral("Parametry towaru"));
        QWidget* p = g->parentWidget();
        int r = 0;
        // Creates the switch in the member passed by reference and puts it beside its editor. Only
        // the second addWidget advances r, so both land on the same row; after the seven calls
        // below r is 7, the empty row that takes the spare height.
        auto row = [&](QCheckBox*& Switch, const QString& Caption, QWidget* Editor) {
            Switch = sw(Caption, p);
            g->addWidget(Switch, r, 0);
            g->addWidget(Editor, r++, 1);
        };
        cbVat = new QComboBox(p);
        row(chkVat, QStringLiteral("Domyślna stawka VAT"), cbVat);
        cbJm = new QComboBox(p);
        row(chkJm, QStringLiteral("Jednostka miary"), cbJm);
        edtWaga = amountEdit(p, 3, 12);
        row(chkWaga, QStringLiteral("Waga jednostkowa"), edtWaga);
        cbKolor = new QComboBox(p);
        FillColourCombo(cbKolor, false);
        // Starts with no colour chosen, so that switching the colour on does not by itself pick
        // one; Edit leaves the colour out while the index is -1.
        cbKolor->setCurrentIndex(-1);
        row(chkKolor, QStringLiteral("Kolor"), cbKolor);
        edtClo = amountEdit(p, 2, 14);
        row(chkClo, QStringLiteral("Stawka cła"), edtClo);
        // A plain check box and not one made by sw: it holds the value to write, while
        // chkWidocznosc decides whether it is written at all. CanSave does not look at it.
        chkUkryty = new QCheckBox(QStringLiteral("Ukryty"), p);
        row(chkWidocznosc, QStringLiteral("Widoczność towaru"), chkUkryty);
        edtPkwiu = new QLineEdit(p);
        edtPkwiu->setMaxLength(15);
        row(chkPkwiu, QStringLiteral("PKWIU"), edtPkwiu);
        g->setRowStretch(r, 1);
    }
    // Prices.
    {
        QGridLayout* g = page(QStringLiteral(" Cennik "));
        QWidget* p = g->parentWidget();
        int r = 0;
        // One switch governs the whole page. The prices below have only labels, and a price left
        // blank or at zero is not written.
        chkCeny = sw(QStringLiteral("Określenie cen"), p);
        g->addWidget(chkCeny, r++, 0, 1, 2);
        // The buddy makes the & letter in the caption move the focus to the editor, as a label
        // cannot take it.
        auto row = [&](const QString& Caption, QWidget* Editor) {
            auto* l = new QLabel(Caption, p);
            l->setBuddy(Editor);
            g->addWidget(l, r, 0);
            g->addWidget(Editor, r++, 1);
        };
        edtCena1 = amountEdit(p, 2, 14);
        row(QStringLiteral("Cena &1:"), edtCena1);
        edtCena2 = amountEdit(p, 2, 14);
        row(QStringLiteral("Cena &2:"), edtCena2);
        edtCena3 = amountEdit(p, 2, 14);
        row(QStringLiteral("Cena &3:"), edtCena3);
        chkNarzut = sw(QStringLiteral("Cena przez &narzut:"), p);
        edtNarzut = new QSpinBox(p);
        // The box starts at 0, which CanSave does not count as a markup, so a change of the value
        // has to refresh the OK button as well.
        edtNarzut->setRange(0, 1000000);
        edtNarzut->setSuffix(QStringLiteral(" %"));
        connect(edtNarzut, &QSpinBox::valueChanged, this, [this] { updateState(); });
        g->addWidget(chkNarzut, r, 0);
        g->addWidget(edtNarzut, r++, 1);
        chkPromocja = sw(QStringLiteral("Cena &promocyjna:"), p);
        edtPromocja = amountEdit(p, 2, 14);
        g->addWidget(chkPromocja, r, 0);
        g->addWidget(edtPromocja, r++, 1);
        edtCenaMin = amountEdit(p, 2, 14);
        row(QStringLiteral("Mi&nimalna cena sprzedaży:"), edtCenaMin);
        edtCenaMax = amountEdit(p, 2, 14);
        row(QStringLiteral("&Maksymalna cena sprzedaży:"), edtCenaMax);
        edtCenaZakupu = amountEdit(p, 2, 14);
        row(QStringLiteral("Domyślna cena za&kupu:"), edtCenaZakupu);
        cbWaluta = new QComboBox(p);
        row(QStringLiteral("&Waluta:"), cbWaluta);
        g->setRowStretch(r, 1);
    }
    // Stock levels.
    {
        QGridLayout* g = page(QStringLiteral(" Stany magazynowe"));
        QWidget* p = g->parentWidget();
        chkStany = sw(QStringLiteral("Określenie stanów"), p);
        g->addWidget(chkStany, 0, 0, 1, 2);
        // These two boxes are values as well as switches: their state is saved as the minimum and
        // maximum flags of the stock levels.
        chkMinimalny = sw(QStringLiteral("Minimalny"), p);
        edtMinimalny = amountEdit(p, 4, 10);
        chkMaksymalny = sw(QStringLiteral("Maksymalny"), p);
        edtMaksymalny = amountEdit(p, 4, 10);
        g->addWidget(chkMinimalny, 1, 0);
        g->addWidget(edtMinimalny, 1, 1);
        g->addWidget(chkMaksymalny, 2, 0);
        g->addWidget(edtMaksymalny, 2, 1);
        g->setRowStretch(3, 1);
    }
    // Groups.
    {
        QGridLayout* g = page(QStringLiteral(" Grupy towarów "));
        QWidget* p = g->parentWidget();
        chkGrupy = sw(QStringLiteral("Przypisany do grup towarów"), p);
        lstGrupy = new QListWidget(p);
        lstGrupy->setObjectName(QStringLiteral("lstGrupy"));
        // Ticking a group can be what makes the edit savable, since CanSave wants at least one
        // group that is no longer grey.
        connect(lstGrupy, &QListWidget::itemChanged, this, [this] { updateState(); });
        g->addWidget(chkGrupy, 0, 0, 1, 2);
        g->addWidget(lstGrupy, 1, 0, 1, 2);
    }
    // Features.
    {
        QGridLayout* g = page(QStringLiteral(" Cechy towarów"));
        QWidget* p = g->parentWidget();
        chkCechy = sw(QStringLiteral("Określenie cech towarów"), p);
        grdCechy = table(p, {QStringLiteral("Nazwa"), QStringLiteral("Wartość")}, QStringLiteral("grdCechy"));
        g->addWidget(chkCechy, 0, 0, 1, 2);
        g->addWidget(grdCechy, 1, 0, 1, 2);
    }
    // Lists with their add and remove buttons.
    auto listPage = [&](const QString& Caption, QCheckBox*& Switch, const QString& SwitchCaption, QTableWidget*& Grid,
                        const QStringList& Columns, const QString& Name, QPushButton*& Add, const QString& AddCaption,
                        QPushButton*& Remove, const QString& RemoveCaption) {
        // Builds one page with a switch, a table and two buttons, and hands the widgets back
        // through the reference parameters. Only removal is wired here, as it is the same for each
        // table; the add buttons open different pickers and are connected below.
        QGridLayout* g = page(Caption);
        QWidget* p = g->parentWidget();
        Switch = sw(SwitchCaption, p);
        Grid = table(p, Columns, Name);
        Add = new QPushButton(AddCaption, p);
        Remove = new QPushButton(RemoveCaption, p);
        g->addWidget(Switch, 0, 0, 1, 3);
        g->addWidget(Grid, 1, 0, 1, 3);
        g->addWidget(Add, 2, 0);
        g->addWidget(Remove, 2, 1);
        // The handler runs long after this helper has returned, so it captures its own copy of the
        // table pointer.
        QTableWidget* grid = Grid;
        connect(Remove, &QPushButton::clicked, this, [this, grid] {
            // currentRow() is -1 when no row is current, for instance in an empty table; then
            // nothing is removed.
            if (grid->currentRow() >= 0)
                grid->removeRow(grid->currentRow());
            updateState();
        });
    };
    listPage(QStringLiteral("Dostawca"), chkDostawca, QStringLiteral("Określenie dostawcy"), grdDostawcy,
             {QStringLiteral("Dostawca")}, QStringLiteral("grdDostawcy"), btnDodajDostawce,
             QStringLiteral("Dodaj dostawcę"), btnUsunDostawce, QStringLiteral("Usuń dostawcę"));
    // Of the three add buttons only this one gets a shortcut key.
    btnDodajDostawce->setShortcut(QKeySequence(Qt::Key_Insert));
    listPage(QStringLiteral("Opakowanie"), chkOpakowanie, QStringLiteral("Określenie opakowań"), grdOpakowania,
             {QStringLiteral("Opakowanie"), QStringLiteral("Waga [kg]"), QStringLiteral("Ilość [szt]")},
             QStringLiteral("grdOpakowania"), btnDodajOpakowanie, QStringLiteral("Dodaj opakowanie"),
             btnUsunOpakowanie, QStringLiteral("Usuń opakowanie"));
    listPage(QStringLiteral("Bateria"), chkBateria, QStringLiteral("Określenie baterii"), grdBaterie,
             {QStringLiteral("Rodzaj"), QStringLiteral("Typ"), QStringLiteral("Waga[kg]"), QStringLiteral("Ilość[szt]")},
             QStringLiteral("grdBaterie"), btnDodajBaterie, QStringLiteral("Dodaj baterię"), btnUsunBaterie,
             QStringLiteral("Usuń baterię"));
    // A picker that was cancelled, or that returned id 0, adds nothing.
    connect(btnDodajDostawce, &QPushButton::clicked, this, [this] {
        int id = 0;
        QString name;
        if (ShowSelectKontrahentFormWithName(id, name, this, 0, QString()) && id != 0)
            AddSupplier(id, name);
    });
    // The packaging and battery pickers can return several ids at once, which are copied into the
    // list type the Add methods take.
    connect(btnDodajOpakowanie, &QPushButton::clicked, this, [this] {
        TIntegerDynArray ids;
        if (ShowListOpakowanieFormSelect(ids, this) == mrOk)
            AddPackaging(::QList<int>(ids.begin(), ids.end()));
    });
    connect(btnDodajBaterie, &QPushButton::clicked, this, [this] {
        TIntegerDynArray ids;
        if (ShowListBateriaFormSelect(ids, this) == mrOk)
            AddBatteries(::QList<int>(ids.begin(), ids.end()));
    });

    // The lists the editors choose from.
    auto fill = [this](QComboBox* Box, const QString& Sql) {
        // Expects the id in the first column and the text to show in the second. The id is stored
        // as item data, from where Edit takes it.
        Query q(QueryConnection(), Sql);
        q.open();
        for (bool more = q.first(); more; more = q.next())
            Box->addItem(q.field(1).asString(), q.field(0).asInteger());
        // QComboBox selects the first item by itself once one is added to an empty box. Resetting
        // to -1 forces a deliberate choice, which CanSave checks for VAT and unit.
        Box->setCurrentIndex(-1);
        // Connected only after filling, so that loading the rows does not run updateState.
        connect(Box, &QComboBox::currentIndexChanged, this, [this] { updateState(); });
    };
    // The five queries share one try block: if one fails, the error is shown, the lists after it
    // stay empty and the dialog still opens.
    try {
        fill(cbVat, QStringLiteral("SELECT ID, NAZWA FROM VAT ORDER BY VAT, NAZWA"));
        fill(cbJm, QStringLiteral("SELECT ID, NAZWA FROM JEDNOSTKAMIARY WHERE ID > 0 ORDER BY NAZWA"));
        fill(cbWaluta, QStringLiteral("SELECT ID, SYMBOL FROM WALUTA ORDER BY SYMBOL, ID"));
        Query groups(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM GRUPATOWAROW ORDER BY NAZWA, ID"));
        groups.open();
        // Without the blocker, setting up each item would emit itemChanged and run updateState for
        // every group loaded.
        const QSignalBlocker block(lstGrupy);
        for (bool more = groups.first(); more; more = groups.next()) {
            auto* item = new QListWidgetItem(groups.field(1).asString(), lstGrupy);
            item->setData(Qt::UserRole, groups.field(0).asInteger());
            // The tristate flag lets the user return to grey. From grey, clicks go to ticked, then
            // clear, then grey again.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
            // Grey means "leave this group as it is", so an untouched list changes no links.
            item->setCheckState(Qt::PartiallyChecked);
        }
        Query features(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM CECHA_DEFINICJA ORDER BY NAZWA, ID"));
        features.open();
        for (bool more = features.first(); more; more = features.next()) {
            // One row per feature definition: the name is fixed and carries the definition id, the
            // value is editable and starts empty.
            const int r = grdCechy->rowCount();
            grdCechy->insertRow(r);
            grdCechy->setItem(r, 0, fixedItem(features.field(1).asString(), features.field(0).asInteger()));
            grdCechy->setItem(r, 1, new QTableWidgetItem(QString()));
        }
    } catch (const DbError& e) {
        showBulkEditDbError(e, this);
    }
    // Safe to toggle only from here on, as each change runs updateState over all the widgets.
    chkGrupy->setChecked(Groups);
    chkCeny->setChecked(Prices);
    chkVat->setChecked(Vat);
    chkJm->setChecked(Unit);
    chkWaga->setChecked(Weight);
    // setChecked emits nothing when the state stays the same. With all arguments false this call
    // is what first disables the editors and the OK button.
    updateState();
}

// A supplier already in the table is ignored, so the list sent to the database holds each one
// once. Nothing has changed then, so updateState is not needed.
void TEditGrupowoTowaryForm::AddSupplier(int Id, const QString& Name)
{
    for (int r = 0; r < grdDostawcy->rowCount(); ++r)
        if (grdDostawcy->item(r, 0)->data(Qt::UserRole).toInt() == Id)
            return;
    const int r = grdDostawcy->rowCount();
    grdDostawcy->insertRow(r);
    grdDostawcy->setItem(r, 0, fixedItem(Name, Id));
    updateState();
}

// Looks up each name by id and skips ids that are not found. After a database error the rows added
// so far stay in the table.
void TEditGrupowoTowaryForm::AddPackaging(const ::QList<int>& Ids)
{
    try {
        for (int id : Ids) {
            Query q(QueryConnection(), QStringLiteral("SELECT NAZWA FROM OPAKOWANIE WHERE ID = :ID"));
            q.setParam(QStringLiteral("ID"), id);
            q.open();
            if (q.isEmpty())
                continue;
            const int r = grdOpakowania->rowCount();
            grdOpakowania->insertRow(r);
            grdOpakowania->setItem(r, 0, fixedItem(q.field(0).asString(), id));
            // Weight starts at 0 and quantity at 1; both cells can be edited, unlike the name.
            grdOpakowania->setItem(r, 1, new QTableWidgetItem(QStringLiteral("0")));
            grdOpakowania->setItem(r, 2, new QTableWidgetItem(QStringLiteral("1")));
        }
    } catch (const DbError& e) {
        showBulkEditDbError(e, this);
    }
    updateState();
}

// Works like AddPackaging, but the kind, type and weight are for display only; the quantity is the
// one cell the user can change. The battery id sits on the first cell, although that cell shows
// the kind.
void TEditGrupowoTowaryForm::AddBatteries(const ::QList<int>& Ids)
{
    try {
        for (int id : Ids) {
            // The left join keeps a battery that has no matching kind; an inner join would make it
            // look as if the id did not exist.
            Query q(QueryConnection(), QStringLiteral("SELECT R.NAZWA, B.NAZWA, B.WAGA FROM BATERIA B "
                                                      "LEFT JOIN BATERIA_RODZAJ R ON R.ID = B.X_BATERIA_RODZAJ "
                                                      "WHERE B.ID = :ID"));
            q.setParam(QStringLiteral("ID"), id);
            q.open();
            if (q.isEmpty())
                continue;
            const int r = grdBaterie->rowCount();
            grdBaterie->insertRow(r);
            grdBaterie->setItem(r, 0, fixedItem(q.field(0).asString(), id));
            grdBaterie->setItem(r, 1, fixedItem(q.field(1).asString()));
            grdBaterie->setItem(r, 2, fixedItem(q.field(2).asString()));
            grdBaterie->setItem(r, 3, new QTableWidgetItem(QStringLiteral("1")));
        }
    } catch (const DbError& e) {
        showBulkEditDbError(e, this);
    }
    updateState();
}

// Recomputes every enabled state from scratch, so it can be called after any change and in any
// order. It only enables and disables: values in a switched-off editor are kept and come back into
// use when the switch is turned on again.
void TEditGrupowoTowaryForm::updateState()
{
    const bool prices = chkCeny->isChecked();
    auto follow = [](QCheckBox* Switch, std::initializer_list<QWidget*> Editors) {
        for (QWidget* w : Editors)
            w->setEnabled(Switch->isChecked());
    };
    follow(chkVat, {cbVat});
    follow(chkJm, {cbJm});
    follow(chkWaga, {edtWaga});
    follow(chkKolor, {cbKolor});
    // The customs rate belongs to the price family as well.
    edtClo->setEnabled(chkClo->isChecked() || prices);
    follow(chkWidocznosc, {chkUkryty});
    follow(chkPkwiu, {edtPkwiu});
    // Price 1 and the markup exclude each other. With prices on and the markup box ticked,
    // edtNarzut is enabled and edtCena1 is not; unticking swaps them.
    edtCena1->setEnabled(prices && !chkNarzut->isChecked());
    edtNarzut->setEnabled(prices && chkNarzut->isChecked());
    edtPromocja->setEnabled(prices && chkPromocja->isChecked());
    // The markup and promotion boxes keep their ticks while prices are off, which is why the
    // editors above test both the page switch and their own box.
    for (QWidget* w : std::initializer_list<QWidget*>{edtCena2, edtCena3, chkNarzut, chkPromocja, edtCenaMin,
                                                      edtCenaMax, edtCenaZakupu, cbWaluta})
        w->setEnabled(prices);
    // Both level boxes and both amounts follow the page switch alone; a level stays editable while
    // its own box is clear.
    follow(chkStany, {chkMinimalny, edtMinimalny, chkMaksymalny, edtMaksymalny});
    follow(chkGrupy, {lstGrupy});
    follow(chkCechy, {grdCechy});
    follow(chkDostawca, {grdDostawcy, btnDodajDostawce, btnUsunDostawce});
    follow(chkOpakowanie, {grdOpakowania, btnDodajOpakowanie, btnUsunOpakowanie});
    follow(chkBateria, {grdBaterie, btnDodajBaterie, btnUsunBaterie});
    // Asks CanSave afresh each time, so a new condition there only needs its widget to call
    // updateState on change.
    btnOK->setEnabled(CanSave());
}

// True when the page switch is on and each ticked level holds a number of at least 0. An unticked
// level is not examined: minimum ticked with 5 and maximum clear passes, minimum ticked and blank
// does not. CanSave and Edit share this test, so both agree on whether stock levels are part of
// the edit.
bool TEditGrupowoTowaryForm::stockValid() const
{
    if (!chkStany->isChecked())
        return false;
    auto levelOk = [](const QCheckBox* Box, const TAmountEdit* Level) {
        if (!Box->isChecked())
            return true;
        const auto v = Level->value();
        return v && v->sign() >= 0;
    };
    return levelOk(chkMinimalny, edtMinimalny) && levelOk(chkMaksymalny, edtMaksymalny);
}

// First asks that at least one family is switched on, then that the families with required values
// have them. It has no side effects, so updateState can call it on every keystroke and btnOKClick
// once more before saving.
bool TEditGrupowoTowaryForm::CanSave() const
{
    // Stock levels count through stockValid and not through their switch, so the switch alone with
    // a bad level does not make the edit savable.
    const bool any = chkVat->isChecked() || chkJm->isChecked() || chkWaga->isChecked() || chkKolor->isChecked() ||
                     chkClo->isChecked() || chkWidocznosc->isChecked() || chkPkwiu->isChecked() || chkCeny->isChecked() ||
                     stockValid() || chkGrupy->isChecked() || chkCechy->isChecked() || chkDostawca->isChecked() ||
                     chkOpakowanie->isChecked() || chkBateria->isChecked();
    if (!any)
        return false;
    if (chkVat->isChecked() && cbVat->currentIndex() < 0)
        return false;
    if (chkJm->isChecked() && cbJm->currentIndex() < 0)
        return false;
    // A blank weight reads as zero, so this refuses both a blank and an explicit 0.
    if (chkWaga->isChecked() && amount(edtWaga).sign() <= 0)
        return false;
    // With all groups still grey there would be nothing to add or remove, so at least one must be
    // ticked or cleared.
    if (chkGrupy->isChecked()) {
        bool decided = false;
        for (int i = 0; i < lstGrupy->count(); ++i)
            decided = decided || lstGrupy->item(i)->checkState() != Qt::PartiallyChecked;
        if (!decided)
            return false;
    }
    if (chkCeny->isChecked()) {
        // Under markup the price 1 box is disabled but may still hold an old amount, so it must
        // not count. Example: markup ticked at 0 %, price 1 still 10 and the rest empty gives
        // false; raising the markup to 25 gives true. A currency alone is enough, a promotion
        // alone is not.
        const bool markup = chkNarzut->isChecked();
        const bool something = (!markup && amount(edtCena1).sign() > 0) || amount(edtCena2).sign() > 0 ||
                               amount(edtCena3).sign() > 0 || amount(edtCenaMin).sign() > 0 ||
                               amount(edtCenaMax).sign() > 0 || amount(edtCenaZakupu).sign() > 0 ||
                               cbWaluta->currentIndex() >= 0 || (markup && edtNarzut->value() > 0);
        if (!something)
            return false;
    }
    // The table pages are not checked for rows. An empty supplier list is a valid request: it
    // removes the suppliers of the chosen goods.
    return true;
}

// Fills a field only when its switch is on, so an absent field leaves the data untouched, while a
// present but empty list is still an instruction. It does not validate; callers are expected to
// have asked CanSave.
TGoodsBulkEdit TEditGrupowoTowaryForm::Edit() const
{
    TGoodsBulkEdit e;
    // The text is taken as it stands, so an empty box also sets the field.
    if (chkPkwiu->isChecked())
        e.Pkwiu = edtPkwiu->text();
    if (chkVat->isChecked() && cbVat->currentIndex() >= 0)
        e.Vat = cbVat->currentData().toInt();
    if (chkJm->isChecked() && cbJm->currentIndex() >= 0)
        e.Unit = cbJm->currentData().toInt();
    if (chkWaga->isChecked())
        e.Weight = amount(edtWaga);
    // CanSave does not insist on a colour, so the index is tested here; with none chosen the
    // colour stays out of the edit.
    if (chkKolor->isChecked() && cbKolor->currentIndex() >= 0)
        e.Colour = cbKolor->currentData().toInt();
    // A blank rate becomes 0 and is written as such, unlike blank prices, which are dropped later.
    if (chkClo->isChecked())
        e.Duty = amount(edtClo);
    // The levels are copied even when their boxes are clear. They stay optional here instead of
    // going through amount(), so that a blank level is stored as Null and not as 0.
    if (stockValid()) {
        TGoodsStockLevels s;
        s.Minimum = chkMinimalny->isChecked();
        s.MinimumLevel = edtMinimalny->value();
        s.Maximum = chkMaksymalny->isChecked();
        s.MaximumLevel = edtMaksymalny->value();
        e.Stock = s;
    }
    // Copies the page as it is, zeros included. GoodsBulkSetList decides which amounts are written
    // and whether price 1 or the markup applies.
    if (chkCeny->isChecked()) {
        TGoodsPrices p;
        p.Markup = chkNarzut->isChecked();
        p.MarkupValue = edtNarzut->value();
        p.Price1 = amount(edtCena1);
        p.Price2 = amount(edtCena2);
        p.Price3 = amount(edtCena3);
        p.Promotion = chkPromocja->isChecked();
        p.PromotionPrice = amount(edtPromocja);
        p.Minimum = amount(edtCenaMin);
        p.Maximum = amount(edtCenaMax);
        p.Purchase = amount(edtCenaZakupu);
        if (cbWaluta->currentIndex() >= 0)
            p.Currency = cbWaluta->currentData().toInt();
        e.Prices = p;
    }
    if (chkWidocznosc->isChecked())
        e.Hidden = chkUkryty->isChecked();
    // Grey groups go into neither list. With A ticked, B clear and C grey, A is added, B is
    // removed and C is not mentioned.
    if (chkGrupy->isChecked())
        for (int i = 0; i < lstGrupy->count(); ++i) {
            const QListWidgetItem* item = lstGrupy->item(i);
            if (item->checkState() == Qt::Checked)
                e.AddGroups << item->data(Qt::UserRole).toInt();
            else if (item->checkState() == Qt::Unchecked)
                e.RemoveGroups << item->data(Qt::UserRole).toInt();
        }
    // Takes every row, blank values too. Switching features on therefore sets all listed
    // definitions on the chosen goods, and those left blank become empty.
    if (chkCechy->isChecked()) {
        ::QList<TGoodsFeature> features;
        for (int r = 0; r < grdCechy->rowCount(); ++r)
            features << TGoodsFeature{grdCechy->item(r, 0)->data(Qt::UserRole).toInt(),
                                      grdCechy->item(r, 1) ? grdCechy->item(r, 1)->text() : QString()};
        e.Features = features;
    }
    // The list is set even when the table has no rows, because set and empty means "remove all
    // suppliers" while unset means "do not touch them".
    if (chkDostawca->isChecked()) {
        ::QList<int> suppliers;
        for (int r = 0; r < grdDostawcy->rowCount(); ++r)
            suppliers << grdDostawcy->item(r, 0)->data(Qt::UserRole).toInt();
        e.Suppliers = suppliers;
    }
    if (chkOpakowanie->isChecked()) {
        ::QList<TGoodsPackaging> packaging;
        // An unreadable weight counts as 0 and an unreadable quantity as 1, the same values a new
        // row starts with.
        for (int r = 0; r < grdOpakowania->rowCount(); ++r)
            packaging << TGoodsPackaging{grdOpakowania->item(r, 0)->data(Qt::UserRole).toInt(),
                                         cellDecimal(grdOpakowania, r, 1), cellInt(grdOpakowania, r, 2, 1)};
        e.Packaging = packaging;
    }
    if (chkBateria->isChecked()) {
        ::QList<TGoodsBattery> batteries;
        // Only the id and the quantity are saved; the weight column is just shown.
        for (int r = 0; r < grdBaterie->rowCount(); ++r)
            batteries << TGoodsBattery{grdBaterie->item(r, 0)->data(Qt::UserRole).toInt(), cellInt(grdBaterie, r, 3, 1)};
        e.Batteries = batteries;
    }
    return e;
}

// Collects and checks the input, asks the remaining questions, then writes everything in one
// transaction. Each way out before the commit sets mrNone, which keeps the dialog open with the
// input intact.
void TEditGrupowoTowaryForm::btnOKClick()
{
    // Text in an open cell editor is not yet in the table item, so this has to come before CanSave
    // and Edit read the tables.
    PostActiveEditor();
    // Checked again although the OK button follows CanSave, because the line above may have
    // changed the input.
    if (!CanSave()) {
        SetModalResult(mrNone);
        return;
    }
    // A snapshot taken once; from here on only the two replace answers are added to it.
    TGoodsBulkEdit edit = Edit();
    // Both questions come before the transaction opens, so that no lock is
    // held while the user thinks.
    if (edit.Batteries)
        edit.ReplaceBatteries =
            AskQuestion(QStringLiteral("Czy przed dodaniem usunąć baterie z wybranych towarów."), this, true);
    // As with batteries, the test is whether the list is set, not whether it has rows. With an
    // empty table and a "yes", the existing packaging is removed and nothing is added.
    if (edit.Packaging)
        edit.ReplacePackaging =
            AskQuestion(QStringLiteral("Czy przed dodaniem usunąć opakowania z wybranych towarów?"), this, true);
    // The transaction has its own connection, released by the unique_ptr on every way out.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    if (!tx) {
        SetModalResult(mrNone);
        return;
    }
    const auto error = RunGoodsBulkEdit(*tx, m_ids, edit);
    if (error) {
        // Nothing of the edit is kept; the dialog stays for another try.
        RollbackTransaction(*tx);
        ShowError(*error, this, QStringLiteral("Kel"), 400, 180);
        SetModalResult(mrNone);
        return;
    }
    // The edit counts as saved only after the commit. If that fails, the dialog must not close
    // with mrOk.
    if (!CommitTransaction(*tx)) {
        SetModalResult(mrNone);
        return;
    }
    SetModalResult(mrOk);
    TBaseModalForm::btnOKClick();
}
