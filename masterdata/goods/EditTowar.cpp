/*
 * Runs the goods card: one TOWAR row held in the edit query, and tabs whose grids write their own
 * tables at once on the same connection. The constructor builds and binds the controls, SetInputs
 * must follow before showing, and FormShow loads the row, lists and grids, applies the rules
 * between controls and raises m_shown, from when on the user's choices count. OK checks and posts
 * the row, then commits it together with the tabs' writes; Cancel rolls both back.
 * m_loadingAmounts keeps amounts set by code from being written back to the row.
 */
#include "masterdata/goods/EditTowar.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "ui/vornControls.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/Colours.h"
#include "masterdata/common/MarkupEdit.h"
#include "masterdata/common/RotatedCaption.h"
#include "masterdata/goods/EditTowarLinks.h"
#include "masterdata/goods/EditTowarLogic.h"
#include "masterdata/goods/ListKodZbiorczy.h"
#include "masterdata/goods/TowarTabGrid.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace kel::goods;
using kel::db::DbError;
using kel::db::Query;

namespace {

QLabel* label(const QString& Text, QWidget* Buddy, QWidget* Parent)
{
    auto* l = new QLabel(Text, Parent);
    l->setBuddy(Buddy);
    return l;
}

QLineEdit* lineEdit(int MaxLength, QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setMaxLength(MaxLength);
    e->setObjectName(QString::fromLatin1(Name));
    return e;
}

// Decimals comes before IntegerDigits: prices here pass 2 and 14, weights 3 and 12, stock levels 3
// and 10.
TAmountEdit* amountEdit(int Decimals, int IntegerDigits, QWidget* Parent, const char* Name)
{
    auto* e = new TAmountEdit(Decimals, IntegerDigits, Parent);
    e->setObjectName(QString::fromLatin1(Name));
    e->setMaximumWidth(110);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QAction* action(const QString& Caption, QWidget* Parent)
{
    auto* a = new QAction(Caption, Parent);
    return a;
}

// Title of a card for a new item; an existing one shows its CPT field instead.
const QString NewItemCaption = QStringLiteral("--nowa pozycja--");

} // namespace

// No row is open yet, since the id arrives later through SetInputs. Code run from here may create
// and connect controls but must not read fields; that waits for FormShow.
TEditTowarForm::TEditTowarForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection)
    : TBaseEditForm(Owner, AppWindow, CallerForm, Connection)
{
    setObjectName(QStringLiteral("EditTowarForm"));
    setWindowTitle(QStringLiteral("Towar"));
    SetEditTable(QStringLiteral("TOWAR"), RecordSql());
    build();
}

TEditTowarForm::~TEditTowarForm() = default;

// To be called after the constructor and before showing: FormShow loads the row by this id and
// takes the title, the first texts and the lock of the serial-number flag from IsNew. Name and
// Symbol are used for a new item only.
void TEditTowarForm::SetInputs(int GoodsId, bool IsNew, const QString& Name, const QString& Symbol, bool Modal)
{
    SetRecordId(GoodsId);
    m_isNew = IsNew;
    m_initialName = Name;
    m_initialSymbol = Symbol;
    m_modal = Modal;
}

// ---- building

void TEditTowarForm::build()
{
    resize(760, 640);
    auto* outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TRotatedCaption(QStringLiteral("KARTA TOWARU"), ClientArea()));
    auto* right = new QVBoxLayout;
    right->setContentsMargins(4, 2, 4, 2);
    outer->addLayout(right, 1);

    barTowar = new QToolBar(ClientArea());
    barTowar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actObrotMagazynowy = barTowar->addAction(QStringLiteral("Obrót magazynowy"));
    actSprzedaz = barTowar->addAction(QStringLiteral("Sprzedaż"));
    actSprzedaz->setToolTip(QStringLiteral("Historia sprzedaży bieżącego towaru"));
    actZakup = barTowar->addAction(QStringLiteral("Zakup"));
    actZakup->setToolTip(QStringLiteral("Historia zakupu bieżącego towaru"));
    right->addWidget(barTowar);
    // GoodsId is asked for at the click, not now: while the card is being built the id is not
    // known yet.
    connect(actObrotMagazynowy, &QAction::triggered, this, [this] { ShowTowarObrotMagazynowyForm(GoodsId(), this); });
    connect(actSprzedaz, &QAction::triggered, this, [this] { ShowTowarSprzedazForm(GoodsId(), this); });
    connect(actZakup, &QAction::triggered, this, [this] { ShowTowarZakupForm(GoodsId(), this); });

    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setTabPosition(QTabWidget::West);
    right->addWidget(pcMain, 1);
    tsDane = buildDataTab();
    pcMain->addTab(tsDane, QStringLiteral("Dane towaru"));
    tsGrupy = buildGroupsTab();
    pcMain->addTab(tsGrupy, QStringLiteral("Grupy"));
    tsCeny = buildPricesTab();
    pcMain->addTab(tsCeny, QStringLiteral("Ceny towaru"));
    // Some pages are added empty to fix the order of the tabs, and are filled by the build calls
    // further down; this one gets its grid in buildBatteriesTab.
    tsCenniki = new QWidget(pcMain);
    pcMain->addTab(tsCenniki, QStringLiteral("Cenniki"));
    tsStany = buildStockTab();
    pcMain->addTab(tsStany, QStringLiteral("Stany magazynowe"));
    tsSymbole = new QWidget(pcMain);
    pcMain->addTab(tsSymbole, QStringLiteral("Symbole"));
    tsDostawcy = new QWidget(pcMain);
    pcMain->addTab(tsDostawcy, QStringLiteral("Dostawcy"));
    tsCechy = new QWidget(pcMain);
    pcMain->addTab(tsCechy, QStringLiteral("Cechy"));
    tsOpakowania = new QWidget(pcMain);
    pcMain->addTab(tsOpakowania, QStringLiteral("Opakowania"));
    tsBaterie = new QWidget(pcMain);
    pcMain->addTab(tsBaterie, QStringLiteral("Baterie i akumulatory"));
    // No grid may be opened before the last of these calls is done: a reload runs
    // updateTabActions, which uses the grids and actions of five tabs and needs them all to exist.
    buildSymbolsTab();
    buildSuppliersTab();
    buildFeaturesTab();
    buildPackagingTab();
    buildBatteriesTab();
    // A tab change hands over what the focused editor holds first.
    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        // m_shown keeps out the tab changes that building and FormShow make themselves, when there
        // is no user input to hand over.
        if (m_shown)
            PostActiveEditor();
    });

    // Creation: prices A, minimum and maximum need the right to change prices.
    const bool priceRight = HasRight(CurrentUserId, Right::EditPriceLists, false);
    // Read-only and not disabled, because applyMarkupRule switches the enabling of price A by the
    // markup box. As two separate properties they do not undo each other.
    edtCena->setReadOnly(!priceRight);
    edtCenaMin->setReadOnly(!priceRight);
    edtCenaMax->setReadOnly(!priceRight);
    lblBrakPrawaCen->setVisible(!priceRight);

    pcMain->setCurrentWidget(tsDane);
    edtNazwa->setFocus();
}

QWidget* TEditTowarForm::buildDataTab()
{
    auto* tab = new QWidget(pcMain);
    auto* g = new QGridLayout(tab);
    g->setContentsMargins(8, 8, 8, 8);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(5);
    // r is the running row of the grid. It is raised by the r++ in the last widget placed in a
    // row, so a control added to a row must keep the increment on the last one, or the rows after
    // it overlap.
    int r = 0;

    edtNazwa = lineEdit(250, tab, "edtNazwa");
    g->addWidget(label(QStringLiteral("Nazwa:"), edtNazwa, tab), r, 0);
    g->addWidget(edtNazwa, r++, 1, 1, 5);
    BindField(edtNazwa, QStringLiteral("NAZWA"));

    edtSymbol = lineEdit(100, tab, "edtSymbol");
    edtSymbolProducenta = lineEdit(100, tab, "edtSymbolProducenta");
    g->addWidget(label(QStringLiteral("Symbol:"), edtSymbol, tab), r, 0);
    g->addWidget(edtSymbol, r, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Symbol producenta:"), edtSymbolProducenta, tab), r, 3);
    g->addWidget(edtSymbolProducenta, r++, 4, 1, 2);
    BindField(edtSymbol, QStringLiteral("SYMBOL"));
    BindField(edtSymbolProducenta, QStringLiteral("SYMBOL_PRODUCENTA"));

    edtPKWiU = lineEdit(15, tab, "edtPKWiU");
    edtKodTowaru = lineEdit(100, tab, "edtKodTowaru");
    g->addWidget(label(QStringLiteral("PKWiU:"), edtPKWiU, tab), r, 0);
    g->addWidget(edtPKWiU, r, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Kod towaru:"), edtKodTowaru, tab), r, 3);
    g->addWidget(edtKodTowaru, r++, 4, 1, 2);
    BindField(edtPKWiU, QStringLiteral("PKWIU"));
    BindField(edtKodTowaru, QStringLiteral("KODTOWARU"));

    cbVat = new QComboBox(tab);
    cbVat->setObjectName(QStringLiteral("cbVat"));
    cbJednostka = new QComboBox(tab);
    cbJednostka->setObjectName(QStringLiteral("cbJednostka"));
    g->addWidget(label(QStringLiteral("Stawka VAT:"), cbVat, tab), r, 0);
    g->addWidget(cbVat, r, 1, 1, 2);
    g->addWidget(label(QStringLiteral("Jednostka miary:"), cbJednostka, tab), r, 3);
    g->addWidget(cbJednostka, r++, 4, 1, 2);
    BindField(cbVat, QStringLiteral("X_VAT"));
    BindField(cbJednostka, QStringLiteral("X_JEDNOSTKAMIARY"));

    edtKodKreskowy = lineEdit(30, tab, "edtKodKreskowy");
    cbKodKreskowy = new QComboBox(tab);
    cbKodKreskowy->setObjectName(QStringLiteral("cbKodKreskowy"));
    btnGeneruj = new QPushButton(QStringLiteral("Generuj"), tab);
    btnDrukuj = new QPushButton(QStringLiteral("Drukuj"), tab);
    btnKodyZbiorcze = new QPushButton(QStringLiteral("Kody zbiorcze"), tab);
    g->addWidget(label(QStringLiteral("Kod kreskowy:"), edtKodKreskowy, tab), r, 0);
    g->addWidget(edtKodKreskowy, r, 1, 1, 2);
    g->addWidget(cbKodKreskowy, r, 3);
    auto* codeButtons = new QHBoxLayout;
    codeButtons->addWidget(btnGeneruj);
    codeButtons->addWidget(btnDrukuj);
    codeButtons->addWidget(btnKodyZbiorcze);
    g->addLayout(codeButtons, r++, 4, 1, 2);
    BindField(edtKodKreskowy, QStringLiteral("KODKRESKOWY"));
    connect(btnGeneruj, &QPushButton::clicked, this, [this] { GenerateBarcode(); });
    connect(btnDrukuj, &QPushButton::clicked, this, [this] {
        // Prints the code as it stands in the box, saved or not. The blank entry of the list has
        // no data and so passes 0 as the definition.
        ShowEditKodKreskowyForm(this, true, edtKodKreskowy->text(), cbKodKreskowy->currentData().toInt());
    });
    connect(btnKodyZbiorcze, &QPushButton::clicked, this, [this] {
        // A new item exists only in this card's transaction: its codes are
        // written there, so that they can refer to it.
        TListKodZbiorczyForm list(this, m_isNew ? Connection() : nullptr, GoodsId());
        list.ShowModal();
    });

    edtPcb = amountEdit(3, 12, tab, "edtPcb");
    edtWaga = amountEdit(3, 12, tab, "edtWaga");
    edtClo = amountEdit(2, 14, tab, "edtClo");
    lblWaga = label(QStringLiteral("Waga jedn.:"), edtWaga, tab);
    g->addWidget(label(QStringLiteral("Pcb:"), edtPcb, tab), r, 0);
    g->addWidget(edtPcb, r, 1);
    g->addWidget(lblWaga, r, 2, Qt::AlignRight);
    g->addWidget(edtWaga, r, 3);
    g->addWidget(label(QStringLiteral("Stawka celna (%):"), edtClo, tab), r, 4, Qt::AlignRight);
    g->addWidget(edtClo, r++, 5);
    // Amounts go through bindAmount and not BindField: their editors hold decimals, and the pairs
    // it records are what loadAmounts later fills from the row.
    bindAmount(edtPcb, QStringLiteral("PCB"));
    bindAmount(edtWaga, QStringLiteral("WAGA_JM"));
    bindAmount(edtClo, QStringLiteral("CLO_STAWKA"));

    cbKolor = new QComboBox(tab);
    cbKolor->setObjectName(QStringLiteral("cbKolor"));
    // Also connects the list to the KOLOR field, so no BindField follows for it.
    fillColours();
    g->addWidget(label(QStringLiteral("Kolor:"), cbKolor, tab), r, 0);
    g->addWidget(cbKolor, r++, 1, 1, 2);

    auto* kind = new QGroupBox(tab);
    auto* kl = new QHBoxLayout(kind);
    kl->setContentsMargins(6, 2, 6, 2);
    rbTowar = new QRadioButton(QStringLiteral("Towar"), kind);
    rbTowar->setObjectName(QStringLiteral("rbTowar"));
    rbUsluga = new QRadioButton(QStringLiteral("Usługa"), kind);
    rbUsluga->setObjectName(QStringLiteral("rbUsluga"));
    kl->addWidget(rbTowar);
    kl->addWidget(rbUsluga);
    chkNumSer = new QCheckBox(QStringLiteral("Numery seryjne"), tab);
    chkNumSer->setObjectName(QStringLiteral("chkNumSer"));
    chkUkryty = new QCheckBox(QStringLiteral("Ukryty"), tab);
    chkUkryty->setObjectName(QStringLiteral("chkUkryty"));
    g->addWidget(kind, r, 1, 1, 2);
    g->addWidget(chkNumSer, r, 3);
    g->addWidget(chkUkryty, r++, 4);
    BindField(chkNumSer, QStringLiteral("B_NUMSER"));
    BindField(chkUkryty, QStringLiteral("UKRYTY"));
    // One choice toggles both buttons, one off and one on. Reacting to the one switched on makes
    // kindChosen run once for a choice, with the new kind.
    connect(rbTowar, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            kindChosen(KindGoods);
    });
    connect(rbUsluga, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            kindChosen(KindService);
    });
    // B_NUMSER itself is carried by the binding above; this handler adds what depends on the flag:
    // the replacement box and the note that serial numbers have to be set up.
    connect(chkNumSer, &QCheckBox::toggled, this, [this](bool on) { serialToggled(on); });

    memUwagi = new QPlainTextEdit(tab);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    memUwagi->setMaximumHeight(70);
    g->addWidget(label(QStringLiteral("Uwagi:"), memUwagi, tab), r, 0, Qt::AlignTop);
    g->addWidget(memUwagi, r++, 1, 1, 5);
    BindField(memUwagi, QStringLiteral("UWAGI"));

    memUwagiVatZw = new QPlainTextEdit(tab);
    memUwagiVatZw->setObjectName(QStringLiteral("memUwagiVatZw"));
    memUwagiVatZw->setMaximumHeight(50);
    auto* vatZw = label(QStringLiteral("Podstawa prawna zwolniena z vat:  "), memUwagiVatZw, tab);
    vatZw->setWordWrap(true);
    g->addWidget(vatZw, r, 0, Qt::AlignTop);
    g->addWidget(memUwagiVatZw, r++, 1, 1, 5);
    BindField(memUwagiVatZw, QStringLiteral("UWAGI_VAT_ZW"));

    auto* shop = new QGroupBox(QStringLiteral("System zewnętrzny"), tab);
    auto* sl = new QGridLayout(shop);
    edtShoperNazwa = lineEdit(255, shop, "edtShoperNazwa");
    edtShoperKolor = lineEdit(255, shop, "edtShoperKolor");
    edtShoperRozmiar = lineEdit(255, shop, "edtShoperRozmiar");
    sl->addWidget(label(QStringLiteral("Nazwa:"), edtShoperNazwa, shop), 0, 0);
    sl->addWidget(edtShoperNazwa, 0, 1, 1, 3);
    sl->addWidget(label(QStringLiteral("Kolor:"), edtShoperKolor, shop), 1, 0);
    sl->addWidget(edtShoperKolor, 1, 1);
    sl->addWidget(label(QStringLiteral("Rozmiar:"), edtShoperRozmiar, shop), 1, 2);
    sl->addWidget(edtShoperRozmiar, 1, 3);
    g->addWidget(shop, r++, 0, 1, 6);
    BindField(edtShoperNazwa, QStringLiteral("SHOPER_1"));
    BindField(edtShoperKolor, QStringLiteral("SHOPER_2"));
    BindField(edtShoperRozmiar, QStringLiteral("SHOPER_3"));
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(4, 1);
    return tab;
}

QWidget* TEditTowarForm::buildGroupsTab()
{
    auto* tab = new QWidget(pcMain);
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    actOdswiezGrupy = action(QStringLiteral("Odśwież spis"), tab);
    actOdswiezGrupy->setShortcut(QKeySequence(Qt::Key_F5));
    actOdswiezGrupy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* bar = new QToolBar(tab);
    bar->addAction(actOdswiezGrupy);
    // The shortcut works within the widgets that hold the action, so it is added to the page as
    // well as to the bar: F5 reloads the groups while the focus is anywhere on this page.
    tab->addAction(actOdswiezGrupy);
    v->addWidget(bar);
    grdGrupy = new TTabGrid(*Connection(), GroupsSql(), QString(), tab);
    grdGrupy->setObjectName(QStringLiteral("grdGrupy"));
    grdGrupy->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa grupy"), TTabColumn::TKind::Text, 0, {}, false, 300},
                          {QStringLiteral("PRZYPISANIE"), QStringLiteral("Przypisanie"), TTabColumn::TKind::Check, 0, {}, true, 90},
                          {QStringLiteral("GLOWNA"), QStringLiteral("Główna"), TTabColumn::TKind::Check, 0, {}, true, 70}});
    // No cell opens an editor; changes come from the two check columns, through the Writer below.
    grdGrupy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The change is accepted whatever comes of it, because groupCellChanged has the grid read
    // again and the ticks then show what was really stored.
    grdGrupy->Model()->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        groupCellChanged(Row, Field, Value.toBool());
        return true;
    };
    v->addWidget(grdGrupy, 1);
    connect(actOdswiezGrupy, &QAction::triggered, this, [this] { grdGrupy->Refresh(); });

    pnlZamiennik = new QWidget(tab);
    auto* h = new QHBoxLayout(pnlZamiennik);
    h->setContentsMargins(0, 4, 0, 0);
    edtZamiennik = new QLineEdit(pnlZamiennik);
    edtZamiennik->setObjectName(QStringLiteral("edtZamiennik"));
    edtZamiennik->setReadOnly(true);
    // The box is read-only, but the filter lets the Delete key in it remove the replacement.
    edtZamiennik->installEventFilter(this);
    btnZamiennik = new QToolButton(pnlZamiennik);
    btnZamiennik->setText(QStringLiteral("..."));
    h->addWidget(label(QStringLiteral("Zamiennik:"), edtZamiennik, pnlZamiennik));
    h->addWidget(edtZamiennik, 1);
    h->addWidget(btnZamiennik);
    v->addWidget(pnlZamiennik);
    connect(btnZamiennik, &QToolButton::clicked, this, [this] { ChooseReplacement(); });
    return tab;
}

QWidget* TEditTowarForm::buildPricesTab()
{
    auto* tab = new QWidget(pcMain);
    auto* g = new QGridLayout(tab);
    g->setContentsMargins(8, 8, 8, 8);
    g->setVerticalSpacing(5);
    int r = 0;
    lblBrakPrawaCen = new QLabel(NoPriceRightMessage(), tab);
    lblBrakPrawaCen->setObjectName(QStringLiteral("lblBrakPrawaCen"));
    lblBrakPrawaCen->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    g->addWidget(lblBrakPrawaCen, r++, 0, 1, 3);

    edtCenaMin = amountEdit(2, 14, tab, "edtCenaMin");
    edtCenaMax = amountEdit(2, 14, tab, "edtCenaMax");
    g->addWidget(label(QStringLiteral("Minimalna cena sprzedaży:"), edtCenaMin, tab), r, 0);
    g->addWidget(edtCenaMin, r++, 1);
    g->addWidget(label(QStringLiteral("Maksymalna cena sprzedaży:"), edtCenaMax, tab), r, 0);
    g->addWidget(edtCenaMax, r++, 1);
    bindAmount(edtCenaMin, QStringLiteral("CENA_MIN"));
    bindAmount(edtCenaMax, QStringLiteral("CENA_MAX"));

    g->addWidget(new QLabel(QStringLiteral("netto"), tab), r, 1, Qt::AlignCenter);
    g->addWidget(new QLabel(QStringLiteral("brutto"), tab), r++, 2, Qt::AlignCenter);
    // Builds one line of net and gross price. The editors are passed as references to the member
    // pointers, so the call both creates the controls and fills the members, and it moves r on to
    // the next line.
    auto pair = [&](const QString& Caption, TAmountEdit*& Net, TAmountEdit*& Gross, const char* NetName,
                    const char* GrossName, const QString& NetField, const QString& GrossField) {
        Net = amountEdit(2, 14, tab, NetName);
        Gross = amountEdit(2, 14, tab, GrossName);
        g->addWidget(label(Caption, Net, tab), r, 0);
        g->addWidget(Net, r, 1);
        g->addWidget(Gross, r++, 2);
        bindAmount(Net, NetField);
        bindAmount(Gross, GrossField);
    };
    pair(QStringLiteral("Cena A:"), edtCena, edtCenaBrutto, "edtCena", "edtCenaBrutto", QStringLiteral("CENA"),
         QStringLiteral("CENABRUTTO"));
    pair(QStringLiteral("Cena B:"), edtCena1, edtCenaBrutto1, "edtCena1", "edtCenaBrutto1", QStringLiteral("CENA_1"),
         QStringLiteral("CENABRUTTO_1"));
    pair(QStringLiteral("Cena C:"), edtCena2, edtCenaBrutto2, "edtCena2", "edtCenaBrutto2", QStringLiteral("CENA_2"),
         QStringLiteral("CENABRUTTO_2"));
    chkCenaPromocyjna = new QCheckBox(QStringLiteral("Cena promocyjna:"), tab);
    chkCenaPromocyjna->setObjectName(QStringLiteral("chkCenaPromocyjna"));
    edtCenaPromocyjna = amountEdit(2, 14, tab, "edtCenaPromocyjna");
    edtCenaPromocyjnaBrutto = amountEdit(2, 14, tab, "edtCenaPromocyjnaBrutto");
    g->addWidget(chkCenaPromocyjna, r, 0);
    g->addWidget(edtCenaPromocyjna, r, 1);
    g->addWidget(edtCenaPromocyjnaBrutto, r++, 2);
    BindField(chkCenaPromocyjna, QStringLiteral("B_CENA_PROMOCYJNA"));
    bindAmount(edtCenaPromocyjna, QStringLiteral("CENA_PROMOCYJNA"));
    bindAmount(edtCenaPromocyjnaBrutto, QStringLiteral("CENA_PROMOCYJNA_BRUTTO"));

    edtCenaZakupu = amountEdit(2, 14, tab, "edtCenaZakupu");
    g->addWidget(label(QStringLiteral("Domyślna cena zakupu:"), edtCenaZakupu, tab), r, 0);
    g->addWidget(edtCenaZakupu, r++, 1);
    bindAmount(edtCenaZakupu, QStringLiteral("CENA_ZAKUPU"));
    cbWaluta = new QComboBox(tab);
    cbWaluta->setObjectName(QStringLiteral("cbWaluta"));
    g->addWidget(label(QStringLiteral("Waluta:"), cbWaluta, tab), r, 0);
    g->addWidget(cbWaluta, r++, 1);

    chkNarzut = new QCheckBox(QStringLiteral("Cena przez narzut:"), tab);
    chkNarzut->setObjectName(QStringLiteral("chkNarzut"));
    edtNarzut = new TMarkupEdit(tab);
    edtNarzut->setObjectName(QStringLiteral("edtNarzut"));
    edtNarzut->setMaximumWidth(110);
    g->addWidget(chkNarzut, r, 0);
    g->addWidget(edtNarzut, r++, 1);
    BindField(chkNarzut, QStringLiteral("B_NARZUT"));
    // The argument is read when the box is toggled: while FormShow loads the row it is false and
    // the focus stays put, later it is true and the focus follows the user's choice.
    connect(chkNarzut, &QCheckBox::toggled, this, [this] { applyMarkupRule(m_shown); });
    // Written to the row at each keystroke. Text that gives no markup is stored as Null for the
    // moment; ValidateData looks at the text again on OK and asks about it.
    connect(edtNarzut, &QLineEdit::textEdited, this, [this] {
        const auto markup = edtNarzut->Markup();
        SetFieldValue(QStringLiteral("NARZUT"), markup ? QVariant(*markup) : QVariant());
    });
    g->setRowStretch(r, 1);
    g->setColumnStretch(3, 1);
    return tab;
}

QWidget* TEditTowarForm::buildStockTab()
{
    auto* tab = new QWidget(pcMain);
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(4, 4, 4, 4);
    auto* levels = new QGridLayout;
    chkMinimalny = new QCheckBox(QStringLiteral("Stan minimalny"), tab);
    chkMinimalny->setObjectName(QStringLiteral("chkMinimalny"));
    edtStanMinimalny = amountEdit(3, 10, tab, "edtStanMinimalny");
    chkMaksymalny = new QCheckBox(QStringLiteral("Stan maksymalny"), tab);
    chkMaksymalny->setObjectName(QStringLiteral("chkMaksymalny"));
    edtStanMaksymalny = amountEdit(3, 10, tab, "edtStanMaksymalny");
    levels->addWidget(chkMinimalny, 0, 0);
    levels->addWidget(edtStanMinimalny, 0, 1);
    levels->addWidget(chkMaksymalny, 1, 0);
    levels->addWidget(edtStanMaksymalny, 1, 1);
    levels->setColumnStretch(2, 1);
    v->addLayout(levels);
    BindField(chkMinimalny, QStringLiteral("B_MINIMALNY"));
    BindField(chkMaksymalny, QStringLiteral("B_MAKSYMALNY"));
    bindAmount(edtStanMinimalny, QStringLiteral("STAN_MINIMALNY"));
    bindAmount(edtStanMaksymalny, QStringLiteral("STAN_MAKSYMALNY"));
    // Either box runs the rule for both levels, which finds out by itself which editor has just
    // become available.
    connect(chkMinimalny, &QCheckBox::toggled, this, [this] { applyLevelRules(m_shown); });
    connect(chkMaksymalny, &QCheckBox::toggled, this, [this] { applyLevelRules(m_shown); });

    // Stock is only shown here: the grid has no Writer, and a double click opens a window on the
    // warehouse's goods instead.
    grdStany = new TTabGrid(*Connection(), StockSql(), QString(), tab);
    grdStany->setObjectName(QStringLiteral("grdStany"));
    grdStany->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Magazyn"), TTabColumn::TKind::Text, 0, {}, false, 300},
                          {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), TTabColumn::TKind::Number, 3, {}, false, 120}});
    grdStany->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grdStany, 1);
    connect(grdStany, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { StockDoubleClick(i.row()); });
    return tab;
}

// Lays out a page as a bar of actions above a grid. The same actions are added to the grid,
// because ActionsContextMenu builds the right-click menu from the widget's own actions. The page
// must not have a layout yet. Each reload of the grid checks again which actions apply, so callers
// need not do so after a change.
TTabGrid* TEditTowarForm::addGrid(QWidget* Tab, const QString& Sql, const QString& UpdateTable,
                                  const QList<QAction*>& Actions)
{
    auto* v = new QVBoxLayout(Tab);
    v->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QToolBar(Tab);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : Actions)
        bar->addAction(a);
    v->addWidget(bar);
    auto* grid = new TTabGrid(*Connection(), Sql, UpdateTable, Tab);
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addActions(Actions);
    v->addWidget(grid, 1);
    connect(grid, &TTabGrid::Reloaded, this, [this] { updateTabActions(); });
    return grid;
}

QWidget* TEditTowarForm::buildSymbolsTab()
{
    actDodajSymbol = action(QStringLiteral("Dodaj symbol"), tsSymbole);
    actZmienSymbol = action(QStringLiteral("Zmień symbol"), tsSymbole);
    actUsunSymbol = action(QStringLiteral("Usuń symbol"), tsSymbole);
    actOdswiezSymbole = action(QStringLiteral("Odśwież"), tsSymbole);
    // The one grid given a table name: its dialog edits a pending row of the grid's own query,
    // while the other grids are written by separate functions.
    grdSymbole = addGrid(tsSymbole, SymbolsSql(), QStringLiteral("SYMBOLTOWARU"),
                         {actDodajSymbol, actZmienSymbol, actUsunSymbol, actOdswiezSymbole});
    grdSymbole->setObjectName(QStringLiteral("grdSymbole"));
    grdSymbole->SetColumns(
        {{QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Nazwa zwyczajowa odbiorcy"), TTabColumn::TKind::Text, 0, {}, false, 300},
         {QStringLiteral("SYMBOL"), QStringLiteral("Symbol towaru"), TTabColumn::TKind::Text, 0, {}, false, 200}});
    grdSymbole->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(actDodajSymbol, &QAction::triggered, this, [this] { addSymbol(false); });
    connect(actZmienSymbol, &QAction::triggered, this, [this] { addSymbol(true); });
    connect(actUsunSymbol, &QAction::triggered, this, [this] {
        if (grdSymbole->IsEmpty())
            return;
        DeleteSymbol(*Connection(), GoodsId(), grdSymbole->CurrentId());
        grdSymbole->Refresh();
    });
    connect(actOdswiezSymbole, &QAction::triggered, this, [this] { grdSymbole->Refresh(); });
    return tsSymbole;
}

QWidget* TEditTowarForm::buildSuppliersTab()
{
    actDodajDostawce = action(QStringLiteral("Dodaj dostawcę"), tsDostawcy);
    actZmienDostawce = action(QStringLiteral("Zmień dostawcę"), tsDostawcy);
    actUsunDostawce = action(QStringLiteral("Usuń dostawcę"), tsDostawcy);
    grdDostawcy = addGrid(tsDostawcy, SuppliersSql(), QString(), {actDodajDostawce, actZmienDostawce, actUsunDostawce});
    grdDostawcy->setObjectName(QStringLiteral("grdDostawcy"));
    grdDostawcy->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa dostawcy"), TTabColumn::TKind::Text, 0, {}, false, 400}});
    grdDostawcy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(actDodajDostawce, &QAction::triggered, this, [this] { addSupplier(false); });
    connect(actZmienDostawce, &QAction::triggered, this, [this] { addSupplier(true); });
    connect(actUsunDostawce, &QAction::triggered, this, [this] { deleteSupplier(); });
    return tsDostawcy;
}

QWidget* TEditTowarForm::buildFeaturesTab()
{
    grdCechy = addGrid(tsCechy, FeaturesSql(), QString(), {});
    grdCechy->setObjectName(QStringLiteral("grdCechy"));
    grdCechy->SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), TTabColumn::TKind::Text, 0, {}, false, 250},
                          {QStringLiteral("WARTOSC"), QStringLiteral("Wartość"), TTabColumn::TKind::Text, 0, {}, true, 300}});
    // 1 is the place of WARTOSC in the columns above and has to move with it. The offered values
    // are read when the delegate asks for them, by the feature definition of the row being edited.
    grdCechy->setItemDelegateForColumn(
        1, new TFeatureValueDelegate(
               [this](int Row) {
                   try {
                       return FeatureValues(*Connection(),
                                            grdCechy->Model()->Value(Row, QStringLiteral("X_CECHA_DEFINICJA")).toInt());
                   } catch (const DbError& e) {
                       // Caught on the spot because an exception must not pass through Qt's event
                       // handling. The empty list lets the edit go on without offered values.
                       ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
                       return QStringList();
                   }
               },
               grdCechy));
    grdCechy->Model()->Writer = [this](int Row, const QString&, const QVariant& Value) {
        // The text is cut to 200 characters before it is stored, so a longer one loses its end;
        // the reload below shows what was kept.
        if (!SetFeatureValue(*Connection(), grdCechy->Model()->RowId(Row), Value.toString().left(200)))
            return false;
        // The Writer is called from the model while a cell is being changed, so the reload waits
        // until control is back in the event loop; reloading here would replace the rows under the
        // edit in progress. With the grid as context, the call is dropped if the grid is gone by
        // then.
        QTimer::singleShot(0, grdCechy, [this] { grdCechy->Refresh(false); });
        return true;
    };
    return tsCechy;
}

QWidget* TEditTowarForm::buildPackagingTab()
{
    actDodajOpakowanie = action(QStringLiteral("Dodaj opakowanie dla towaru"), tsOpakowania);
    actUsunOpakowanie = action(QStringLiteral("Usuń opakowanie z towaru"), tsOpakowania);
    grdOpakowania = addGrid(tsOpakowania, PackagingSql(), QString(), {actDodajOpakowanie, actUsunOpakowanie});
    grdOpakowania->setObjectName(QStringLiteral("grdOpakowania"));
    grdOpakowania->SetColumns(
        {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), TTabColumn::TKind::Text, 0, {}, false, 250},
         {QStringLiteral("WAGA"), QStringLiteral("Waga [kg]"), TTabColumn::TKind::Number, 3, QStringLiteral(" kg"), true, 120},
         {QStringLiteral("ILOSC"), QStringLiteral("Ilość [szt.]"), TTabColumn::TKind::Number, 0, QStringLiteral(" szt"), true, 100}});
    grdOpakowania->Model()->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        const int id = grdOpakowania->Model()->RowId(Row);
        bool stored = false;
        // Two columns can be edited here, and each has its own parser and its own function to
        // store it.
        if (Field == QLatin1String("WAGA")) {
            const auto weight = ParsePackagingWeight(Value.toString());
            if (!weight) {
                ShowError(PackagingWeightMessage(), this, QStringLiteral("Kel"), 400, 180);
                return false;
            }
            stored = SetPackagingWeight(*Connection(), id, *weight);
        } else {
            // What is not WAGA is ILOSC, the other editable column. Text that is no number of
            // pieces is refused without a message, unlike a wrong weight.
            const auto pieces = ParsePieces(Value.toString());
            if (!pieces)
                return false;
            stored = SetPackagingQuantity(*Connection(), id, *pieces);
        }
        if (stored)
            QTimer::singleShot(0, grdOpakowania, [this] { grdOpakowania->Refresh(false); });
        return stored;
    };
    connect(actDodajOpakowanie, &QAction::triggered, this, [this] { addPackaging(); });
    connect(actUsunOpakowanie, &QAction::triggered, this, [this] {
        if (RemovePackaging(*Connection(), GoodsId(), grdOpakowania->SelectedIds()))
            grdOpakowania->Refresh();
    });
    return tsOpakowania;
}

QWidget* TEditTowarForm::buildBatteriesTab()
{
    actDodajBaterie = action(QStringLiteral("Dodaj baterię, akumulator dla towaru"), tsBaterie);
    actUsunBaterie = action(QStringLiteral("Usuń baterię, akymulator z towaru"), tsBaterie);
    grdBaterie = addGrid(tsBaterie, BatteriesSql(), QString(), {actDodajBaterie, actUsunBaterie});
    grdBaterie->setObjectName(QStringLiteral("grdBaterie"));
    grdBaterie->SetColumns(
        {{QStringLiteral("RODZAJ"), QStringLiteral("Rodzaj"), TTabColumn::TKind::Text, 0, {}, false, 160},
         {QStringLiteral("TYP"), QStringLiteral("Typ"), TTabColumn::TKind::Text, 0, {}, false, 160},
         {QStringLiteral("WAGA"), QStringLiteral("Waga [kg]"), TTabColumn::TKind::Number, 3, {}, false, 100},
         {QStringLiteral("ILOSC"), QStringLiteral("Ilość [szt.]"), TTabColumn::TKind::Number, 0, {}, true, 100}});
    // The field name is not looked at, since ILOSC is the only editable column of this grid.
    grdBaterie->Model()->Writer = [this](int Row, const QString&, const QVariant& Value) {
        const auto pieces = ParseBatteryQuantity(Value.toString());
        if (!pieces) {
            ShowError(BatteryQuantityMessage(), this, QStringLiteral("Kel"), 400, 180);
            return false;
        }
        if (!SetBatteryQuantity(*Connection(), grdBaterie->Model()->RowId(Row), *pieces))
            return false;
        QTimer::singleShot(0, grdBaterie, [this] { grdBaterie->Refresh(false); });
        return true;
    };
    connect(actDodajBaterie, &QAction::triggered, this, [this] { addBatteries(); });
    connect(actUsunBaterie, &QAction::triggered, this, [this] {
        if (RemoveBatteries(*Connection(), GoodsId(), grdBaterie->SelectedIds()))
            grdBaterie->Refresh();
    });

    // "Cenniki" is built here with the other grids of actions.
    actDodajCennik = action(QStringLiteral("Dodaj towar do cennika"), tsCenniki);
    actUsunCennik = action(QStringLiteral("Usuń towar z cennika"), tsCenniki);
    grdCenniki = addGrid(tsCenniki, PriceListsSql(), QString(), {actDodajCennik, actUsunCennik});
    grdCenniki->setObjectName(QStringLiteral("grdCenniki"));
    grdCenniki->SetColumns(
        {{QStringLiteral("NAZWA"), QStringLiteral("Cennik"), TTabColumn::TKind::Text, 0, {}, false, 250},
         {QStringLiteral("CENANETTO"), QStringLiteral("Cena netto"), TTabColumn::TKind::Number, 2, {}, true, 110},
         {QStringLiteral("CENABRUTTO"), QStringLiteral("Cena brutto"), TTabColumn::TKind::Number, 2, {}, true, 110}});
    grdCenniki->Model()->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        const QString text = Value.toString().trimmed();
        // An emptied cell leaves this variable Null and so removes the price from the list. A
        // typed one is rounded to two places and passed on as text, which keeps it exact: 12.341
        // is stored as 12.34.
        QVariant price;
        if (!text.isEmpty()) {
            const auto d = kel::Decimal::parseUserText(text);
            if (!d) {
                ShowError(QStringLiteral("Błędnie zdefiniowana liczba"), this, QStringLiteral("Kel"), 400, 180);
                return false;
            }
            price = d->round(2).toString();
        }
        // Field is CENANETTO or CENABRUTTO, whichever cell was changed; the reload afterwards
        // shows both prices as they are stored.
        if (!SetPriceListPrice(*Connection(), grdCenniki->Model()->RowId(Row), Field, price))
            return false;
        QTimer::singleShot(0, grdCenniki, [this] { grdCenniki->Refresh(false); });
        return true;
    };
    connect(actDodajCennik, &QAction::triggered, this, [this] { addPriceLists(); });
    connect(actUsunCennik, &QAction::triggered, this, [this] {
        if (grdCenniki->IsEmpty())
            return;
        if (RemoveFromPriceLists(*Connection(), GoodsId(), grdCenniki->SelectedIds()))
            grdCenniki->Refresh();
    });
    return tsBaterie;
}

// Ties an amount editor to a field of the row. Typing is written as it happens; valueChanged
// covers a new value that the editor reports by itself, and writes it only when the row does not
// hold it yet.
void TEditTowarForm::bindAmount(TAmountEdit* Edit, const QString& Field)
{
    m_amounts.append({Edit, Field});
    connect(Edit, &QLineEdit::textEdited, this, [this, Edit, Field] {
        if (!m_loadingAmounts)
            SetFieldValue(Field, Edit->sqlValue());
    });
    connect(Edit, &TAmountEdit::valueChanged, this, [this, Edit, Field] {
        if (m_loadingAmounts || !QEdit->isOpen())
            return;
        const QVariant v = Edit->sqlValue();
        const auto stored = QEdit->field(Field);
        // Compared as decimals and not as texts, so 12.5 against a stored 12.50 is no change and
        // leaves the row alone. Null on both sides counts as the same too.
        const auto a = kel::Decimal::parse(stored.asString());
        const auto b = kel::Decimal::parse(v.toString());
        const bool same = (stored.isNull() && v.isNull()) || (a && b && *a == *b);
        if (!same)
            SetFieldValue(Field, v);
    });
}

void TEditTowarForm::loadAmounts()
{
    // Without the flag, the values put in here would come back through valueChanged as changes.
    // Null empties the editor, while a stored 0 is shown as 0.
    m_loadingAmounts = true;
    for (const auto& [edit, field] : m_amounts) {
        const kel::db::Field f = QEdit->field(field);
        edit->setValue(f.isNull() ? std::nullopt : std::optional<kel::Decimal>(f.asDecimal()));
    }
    m_loadingAmounts = false;
}

void TEditTowarForm::fillColours()
{
    FillColourCombo(cbKolor, true);
    // Connected after the list is filled, so filling it writes nothing. The first entry, and a
    // list with nothing selected, store Null.
    connect(cbKolor, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loadingAmounts && QEdit->isOpen())
            SetFieldValue(QStringLiteral("KOLOR"), cbKolor->currentIndex() > 0 ? cbKolor->currentData() : QVariant());
    });
}

void TEditTowarForm::fillLookups()
{
    // Fills one list from a query that gives ID and NAZWA. Signals are blocked because clearing
    // and refilling move the selection, and a bound list would pass that on as a choice. With
    // NoneEntry the list starts with a blank entry, which later counts as Null.
    auto fill = [this](QComboBox* Combo, const QString& Sql, const QVariantList& Params, bool NoneEntry) {
        const QSignalBlocker block(Combo);
        Combo->clear();
        if (NoneEntry)
            Combo->addItem(QString(), QVariant());
        Query q(*Connection(), Sql);
        q.setParams(Params);
        q.open();
        for (bool more = q.first(); more; more = q.next())
            Combo->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
    };
    // The rate and the unit are required fields and get no blank entry; the currency and the
    // barcode definition may stay empty.
    fill(cbVat, VatListSql(), {GoodsId()}, false);
    fill(cbJednostka, UnitListSql(), {}, false);
    fill(cbWaluta, CurrencyListSql(), {}, true);
    fill(cbKodKreskowy, BarcodeDefinitionListSql(), {}, true);
    for (QComboBox* combo : {cbWaluta, cbKodKreskowy}) {
        // Both lists share one handler and differ in the field only. Entry 0 is the blank one, so
        // an index of 0 or below writes Null and a higher one writes the id. The connections are
        // made anew on each run, so a later refill of the lists should use the filling part alone.
        const QString field = combo == cbWaluta ? QStringLiteral("X_WALUTA") : QStringLiteral("X_KOD_KRESKOWY");
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, field] {
            if (!m_loadingAmounts && QEdit->isOpen())
                SetFieldValue(field, combo->currentIndex() > 0 ? combo->currentData() : QVariant());
        });
    }
}

// ---- showing

void TEditTowarForm::ApplyCommonLook()
{
    // The base look comes first, as it would undo the settings made below.
    TBaseEditForm::ApplyCommonLook();
    // The common look makes grids read-only; these tabs edit their cells in place.
    for (TTabGrid* grid : {grdCenniki, grdCechy, grdOpakowania, grdBaterie})
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    // Price lists, packaging and batteries are removed by all selected rows. In the symbol and
    // supplier grids deleting still takes the current row alone.
    for (TTabGrid* grid : {grdCenniki, grdSymbole, grdDostawcy, grdOpakowania, grdBaterie})
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TEditTowarForm::FormShow()
{
    RequiredFields().Add(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), edtNazwa);
    RequiredFields().Add(QStringLiteral("x_jednostkamiary"), QStringLiteral("Jednostka miary"), cbJednostka);
    RequiredFields().Add(QStringLiteral("x_vat"), QStringLiteral("Stawka VAT"), cbVat);
    try {
        // The lists are filled before the base loads the row, so that the stored rate and unit
        // find their entries. After a failed read the card still opens, with the lists filled up
        // to that point.
        fillLookups();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    // From here on QEdit holds the row, and what follows reads its fields.
    TBaseEditForm::FormShow();
    // The values for the audit are kept before the defaults below are set, so a rate or unit
    // filled in for an existing item is recorded as a change.
    m_before = currentValues();
    // A B_USLUGA with a value other than KindGoods is taken as a service, so m_kind has one of two
    // values.
    m_kind = QEdit->field(QStringLiteral("B_USLUGA")).asInteger() == KindGoods ? KindGoods : KindService;

    m_loadingAmounts = true;
    loadAmounts();
    {
        SelectColour(cbKolor, QEdit->field(QStringLiteral("KOLOR")).value());
        for (QComboBox* combo : {cbWaluta, cbKodKreskowy}) {
            const QString field = combo == cbWaluta ? QStringLiteral("X_WALUTA") : QStringLiteral("X_KOD_KRESKOWY");
            const kel::db::Field f = QEdit->field(field);
            // Null shows the blank entry 0, and so does an id that is not in the list, for which
            // findData gives -1.
            const int i = f.isNull() ? 0 : combo->findData(f.asInteger());
            combo->setCurrentIndex(i < 0 ? 0 : i);
        }
        const QSignalBlocker b1(rbTowar), b2(rbUsluga);
        rbTowar->setChecked(m_kind == KindGoods);
        rbUsluga->setChecked(m_kind != KindGoods);
        const kel::db::Field markup = QEdit->field(QStringLiteral("NARZUT"));
        edtNarzut->SetMarkup(markup.isNull() ? std::nullopt : std::optional<int>(markup.asInteger()));
        edtZamiennik->setText(QEdit->field(QStringLiteral("ZAMIENNIK")).asString());
    }
    m_loadingAmounts = false;

    try {
        // Run before the tabs are opened, so that the features grid reads what this call has set
        // up.
        SetUpFeatures(*Connection(), GoodsId());
        openTabs();
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }

    // Empty rate and unit: today's basic rate and the unit of the newest
    // goods item, both as committed (the main connection does not see the
    // row the launcher has just inserted).
    try {
        kel::db::Connection& main = DM ? *DM->MirtConnection : *Connection();
        // 0 counts as empty. setComboValue leaves the list alone when the default is 0 or not
        // among its entries, and the user then has to choose.
        if (QEdit->field(QStringLiteral("X_VAT")).asInteger() == 0)
            setComboValue(cbVat, DefaultVatId(main));
        if (QEdit->field(QStringLiteral("X_JEDNOSTKAMIARY")).asInteger() == 0)
            setComboValue(cbJednostka, DefaultUnitId(main));
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }

    if (m_isNew) {
        // The caller's texts are put in when they are given and differ from what the new row
        // already holds; an empty one never wipes a loaded text.
        if (!m_initialName.isEmpty() && edtNazwa->text() != m_initialName)
            edtNazwa->setText(m_initialName);
        if (!m_initialSymbol.isEmpty() && edtSymbol->text() != m_initialSymbol)
            edtSymbol->setText(m_initialSymbol);
        setWindowTitle(NewItemCaption);
    } else {
        setWindowTitle(QEdit->field(QStringLiteral("CPT")).asString());
    }

    if (m_kind != KindGoods) {
        // Settled by the kind the row was loaded with. The tab is hidden and not removed, so its
        // grid still exists for openTabs and the other code that uses it.
        pcMain->setTabVisible(pcMain->indexOf(tsStany), false);
        actObrotMagazynowy->setVisible(false);
    }
    actSprzedaz->setEnabled(HasRight(CurrentUserId, Right::ViewSalesDocuments, false));
    actZakup->setEnabled(HasRight(CurrentUserId, Right::ViewPurchaseDocuments, false));
    actObrotMagazynowy->setEnabled(HasRight(CurrentUserId, Right::ViewWarehouseDocuments, false));

    // The serial-number flag: locked by any movement of the goods, and once
    // on for an item that exists.
    try {
        m_hasHistory = HasHistory(*Connection(), GoodsId());
    } catch (const DbError& e) {
        // When the check fails, movements are assumed: the serial-number flag then stays locked,
        // which is the stricter answer.
        m_hasHistory = true;
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    // Holds for an existing item loaded with the flag on. A new item may have the flag switched on
    // and off freely before it is saved.
    m_serialLockedOn = !m_isNew && QEdit->field(QStringLiteral("B_NUMSER")).asBoolean();
    // m_hasHistory and m_serialLockedOn must be set by now, because this call reads both to decide
    // whether the flag can be changed.
    applyKindRules();
    applyMarkupRule(false);
    applySerialRule();
    // The item with PatternGoodsId keeps its kind: neither button can be used on its card.
    rbTowar->setEnabled(GoodsId() != PatternGoodsId);
    rbUsluga->setEnabled(GoodsId() != PatternGoodsId);
    updateTabActions();
    pcMain->setCurrentWidget(tsDane);
    edtNazwa->setFocus();
    // Raised last: the toggles made above were not user choices, and kindChosen, serialToggled and
    // the focus rules tell the two apart by this flag.
    m_shown = true;
}

void TEditTowarForm::openTabs()
{
    // FormShow catches an error for the whole run, so a grid that fails to open leaves those after
    // it in this list unopened.
    for (TTabGrid* grid : {grdGrupy, grdCenniki, grdStany, grdSymbole, grdDostawcy, grdCechy, grdOpakowania, grdBaterie})
        grid->Open(GoodsId());
}

void TEditTowarForm::setComboValue(QComboBox* Combo, const QVariant& Value)
{
    // Null, 0 and an unknown id all end as -1, and the list keeps its selection. The call can
    // therefore set a value but cannot clear one.
    const int i = Value.isNull() || Value.toInt() == 0 ? -1 : Combo->findData(Value.toInt());
    if (i >= 0)
        Combo->setCurrentIndex(i);
}

void TEditTowarForm::applyKindRules()
{
    const bool goods = m_kind == KindGoods;
    // Three conditions must hold: goods and not a service, no movement yet, and not an existing
    // item loaded with the flag on. One stock movement is enough to lock it.
    chkNumSer->setEnabled(goods && !m_hasHistory && !m_serialLockedOn);
    chkMinimalny->setEnabled(goods);
    chkMaksymalny->setEnabled(goods);
    edtPcb->setEnabled(goods);
    lblWaga->setVisible(goods);
    edtWaga->setVisible(goods);
    // A service has no Pcb, so the value goes at once, first from the editor under the flag and
    // then once from the row. The weight is merely hidden here and removed by ValidateData:
    // switching to service and back before OK loses the Pcb but keeps the weight.
    if (!goods && !QEdit->field(QStringLiteral("PCB")).isNull()) {
        m_loadingAmounts = true;
        edtPcb->setValue(std::nullopt);
        m_loadingAmounts = false;
        SetFieldValue(QStringLiteral("PCB"), QVariant());
    }
    // Both rules depend on the lines above: the replacement on m_kind, the levels on whether their
    // boxes were just enabled.
    applySerialRule();
    applyLevelRules(false);
}

void TEditTowarForm::applyLevelRules(bool Focus)
{
    // A ticked box that is disabled counts as off, so for a service both level editors are closed
    // whatever the ticks say.
    const bool minOn = chkMinimalny->isEnabled() && chkMinimalny->isChecked();
    const bool maxOn = chkMaksymalny->isEnabled() && chkMaksymalny->isChecked();
    // The old state is taken before it is changed, so that the focus goes to the editor that has
    // just opened. With the minimum already on, ticking the maximum finds minWas true, passes over
    // the first branch and moves to the maximum.
    const bool minWas = edtStanMinimalny->isEnabled(), maxWas = edtStanMaksymalny->isEnabled();
    edtStanMinimalny->setEnabled(minOn);
    edtStanMaksymalny->setEnabled(maxOn);
    if (Focus && minOn && !minWas)
        SetFocusSafe(edtStanMinimalny);
    else if (Focus && maxOn && !maxWas)
        SetFocusSafe(edtStanMaksymalny);
}

// Price A and the markup exclude each other, and exactly one of their editors is enabled. The
// values are left alone here, so ticking and unticking the box loses nothing; ValidateData removes
// the unused one on OK.
void TEditTowarForm::applyMarkupRule(bool Focus)
{
    const bool on = chkNarzut->isChecked();
    edtCena->setEnabled(!on);
    edtNarzut->setEnabled(on);
    // The casts are needed because the two editors are of different classes, and the conditional
    // operator wants one type for both branches.
    if (Focus)
        SetFocusSafe(on ? static_cast<QWidget*>(edtNarzut) : static_cast<QWidget*>(edtCena));
}

// Goods with serial numbers have no replacement, so the whole panel disappears. For a service
// without the flag the panel stays visible but cannot be used.
void TEditTowarForm::applySerialRule()
{
    const bool serial = chkNumSer->isChecked();
    const bool goods = m_kind == KindGoods;
    edtZamiennik->setEnabled(goods && !serial);
    btnZamiennik->setEnabled(goods && !serial);
    pnlZamiennik->setVisible(!serial);
}

void TEditTowarForm::kindChosen(int Kind)
{
    // Ignores the toggles made while loading, and a click on the kind already set, which would
    // otherwise write the field again.
    if (!m_shown || Kind == m_kind)
        return;
    m_kind = Kind;
    // The kind is stored as it is, so the values of KindGoods and KindService are those of the
    // column B_USLUGA.
    SetFieldValue(QStringLiteral("B_USLUGA"), Kind);
    applyKindRules();
}

void TEditTowarForm::serialToggled(bool On)
{
    // Remembers that the user has switched the flag on, even if it is switched off again.
    // afterPost checks the stored flag as well, so on and off again sets nothing up.
    if (m_shown && On)
        m_serialSwitchedOn = true;
    applySerialRule();
}

// Runs after each reload of a grid built by addGrid and at the end of FormShow. Changing and
// deleting need a row to work on, so an empty grid disables them; adding stays possible.
void TEditTowarForm::updateTabActions()
{
    actZmienSymbol->setEnabled(!grdSymbole->IsEmpty());
    actUsunSymbol->setEnabled(!grdSymbole->IsEmpty());
    actUsunCennik->setEnabled(!grdCenniki->IsEmpty());
    actZmienDostawce->setEnabled(!grdDostawcy->IsEmpty());
    actUsunDostawce->setEnabled(!grdDostawcy->IsEmpty());
    actUsunOpakowanie->setEnabled(!grdOpakowania->IsEmpty());
    actUsunBaterie->setEnabled(!grdBaterie->IsEmpty());
}

// ---- actions

void TEditTowarForm::ChooseReplacement()
{
    // Asks the row and not the check box. The panel is hidden for such goods, and this holds the
    // same rule for a call that does not come from the button.
    if (QEdit->field(QStringLiteral("B_NUMSER")).asBoolean()) {
        ShowInfo(SerialGoodsNoReplacementMessage(), this);
        return;
    }
    QString text;
    // 0 means that nothing was chosen, and the present link stays. The name to show comes back in
    // text.
    const int chosen = ShowSelectTowarForm(this, GoodsId(), true, text);
    if (chosen == 0)
        return;
    // Only the link is written at once: the card's other changes wait for
    // OK and its checks.
    kel::db::DbError error{QString()};
    // The savepoint limits a failure to this one statement: without it the error would spoil the
    // whole transaction, with everything the tabs have written in it.
    const bool ok = kel::db::RunUnderSavepoint(*Connection(), [&] {
        Query q(*Connection(), QStringLiteral("UPDATE TOWAR SET X_TOWAR = :Z WHERE ID = :ID"));
        q.setParams({chosen, GoodsId()});
        q.exec();
    }, &error);
    if (!ok) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return;
    }
    // The loaded row gets the same link, or posting it on OK could bring the old one back. The
    // value can be set only in edit state.
    if (QEdit->state() == kel::db::Query::State::Browse)
        QEdit->edit();
    // The link is already written, so it must not make the card count as changed: the mark is
    // saved and put back around setValue. A card that was changed before stays changed.
    const bool modified = Modified();
    QEdit->setValue(QStringLiteral("X_TOWAR"), chosen);
    SetModified(modified);
    edtZamiennik->setText(text);
}

void TEditTowarForm::ClearReplacement()
{
    // Without a link there is nothing to write, so a repeated Delete key does nothing.
    if (QEdit->field(QStringLiteral("X_TOWAR")).isNull())
        return;
    kel::db::DbError error{QString()};
    // Same way as in ChooseReplacement: written at once under a savepoint, then repeated in the
    // loaded row without marking the card as changed.
    const bool ok = kel::db::RunUnderSavepoint(*Connection(), [&] {
        Query q(*Connection(), QStringLiteral("UPDATE TOWAR SET X_TOWAR = NULL WHERE ID = :ID"));
        q.setParams({GoodsId()});
        q.exec();
    }, &error);
    if (!ok) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return;
    }
    if (QEdit->state() == kel::db::Query::State::Browse)
        QEdit->edit();
    const bool modified = Modified();
    QEdit->setValue(QStringLiteral("X_TOWAR"), QVariant());
    SetModified(modified);
    edtZamiennik->clear();
}

void TEditTowarForm::GenerateBarcode()
{
    try {
        // The namespace has to be spelled out, because inside the class the method of the same
        // name hides the function. The definition is read from the row, where the barcode list
        // writes it when it changes.
        const TGeneratedBarcode r =
            kel::goods::GenerateBarcode(*Connection(), GoodsId(), QEdit->field(QStringLiteral("X_KOD_KRESKOWY")).asInteger());
        // Two kinds of failure: a reason why no code can be made comes back as text, a database
        // error comes as an exception. In both cases the present code stays in the box.
        if (!r.Error.isEmpty()) {
            ShowError(r.Error, this, QStringLiteral("Kel"), 400, 180);
            return;
        }
        edtKodKreskowy->setText(r.Code);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
}

void TEditTowarForm::StockDoubleClick(int Row)
{
    if (Row < 0 || Row >= grdStany->Model()->rowCount())
        return;
    const auto qty = kel::Decimal::parse(grdStany->Model()->Value(Row, QStringLiteral("ILOSC")).toString());
    // The window depends on the right to see purchase documents, the quantity in stock and the
    // serial-number flag; a quantity that cannot be read is judged as 0. A result other than the
    // two handled below opens nothing.
    const TStockWindow w =
        StockWindowFor(HasRight(CurrentUserId, Right::ViewPurchaseDocuments, false), qty ? *qty : kel::Decimal(0),
                       QEdit->field(QStringLiteral("B_NUMSER")).asBoolean());
    const int warehouse = grdStany->Model()->RowId(Row);
    const QString warehouseName = grdStany->Model()->Value(Row, QStringLiteral("NAZWA")).toString();
    if (w == TStockWindow::SerialNumbers) {
        ShowTowarNumerySeryjneForm(GoodsId(), fieldText(QStringLiteral("NAZWA")), warehouse, this, warehouseName);
    } else if (w == TStockWindow::CostLayers) {
        QDateTime now;
        try {
            // The time comes from the server and not from the workstation. clock_timestamp moves
            // on within a transaction, while now() would stay at its start, which for a card left
            // open can be long ago. The cast drops the time zone.
            Query q(*Connection(), QStringLiteral("SELECT CAST(clock_timestamp() AS timestamp)"));
            q.open();
            now = q.field(0).asDateTime();
        } catch (const DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
            return;
        }
        ShowPZCostLotsOfGoods(this, GoodsId(), warehouse, 0, Connection(), now, *qty);
    }
}

void TEditTowarForm::groupCellChanged(int Row, const QString& Field, bool On)
{
    // The ticked value is not used: ToggleGroup turns the assignment over by itself and gives back
    // the new state.
    Q_UNUSED(On);
    const int group = grdGrupy->Model()->RowId(Row);
    if (Field == QLatin1String("PRZYPISANIE")) {
        const auto assigned = ToggleGroup(*Connection(), GoodsId(), group);
        // An empty result means the assignment was not changed and there is nothing to record. For
        // a new item group changes are not recorded one by one; afterPost records its creation
        // instead.
        if (assigned && !m_isNew)
            LogUserActionOrShowError(Right::ModifyGoods, AuditGroup(), CurrentUserId,
                          GroupAuditText(fieldText(QStringLiteral("NAZWA")), fieldText(QStringLiteral("SYMBOL")),
                                         grdGrupy->Model()->Value(Row, QStringLiteral("NAZWA")).toString(), *assigned),
                          *Connection());
    } else {
        // What is not PRZYPISANIE is GLOWNA, the other column with ticks.
        SetMainGroup(*Connection(), GoodsId(), group);
    }
    // Done after a failure too, so the ticks go back to what is stored. The reload is put off
    // because this runs inside the grid's own cell change.
    QTimer::singleShot(0, grdGrupy, [this] { grdGrupy->Refresh(false); });
}

void TEditTowarForm::addPriceLists()
{
    TIntegerDynArray ids;
    if (ShowSelectCennikForm(ids, GoodsId(), Connection(), this) != mrOk || ids.isEmpty())
        return;
    // 0 or more counts as done and reloads the grid; a negative result leaves it as it was.
    if (AddToPriceLists(*Connection(), GoodsId(), ids) >= 0)
        grdCenniki->Refresh();
}

void TEditTowarForm::addSymbol(bool Change)
{
    if (Change && grdSymbole->IsEmpty())
        return;
    // The dialog works on the grid's own query, so the query must first be brought to the row
    // selected in the grid; otherwise a change could reach another symbol.
    grdSymbole->SyncQuery();
    ShowEditSymbolTowaruForm(Connection(), Change ? 1 : 0, GoodsId(), QStringLiteral("NAZWA"), QStringLiteral("SYMBOL"), 0,
                             QEdit, this, &grdSymbole->Query(), &grdSymbole->Query());
    // Reloaded whether the dialog was confirmed or cancelled, since the grid's query was used for
    // the edit in both cases.
    grdSymbole->Reload();
}

void TEditTowarForm::addSupplier(bool Change)
{
    if (Change && grdDostawcy->IsEmpty())
        return;
    // A change opens the picker on the present supplier, an addition on none. The picker writes
    // its choice into the same variable.
    int firm = Change ? grdDostawcy->CurrentValue(QStringLiteral("X_FIRMA")).toInt() : 0;
    if (!ShowSelectKontrahentForm(firm, this, QString(), Change ? firm : 0) || firm == 0)
        return;
    try {
        // Asked before writing, so that a duplicate gets a message with the firm's name. A change
        // confirmed with the same supplier ends here too: that firm is already linked, and nothing
        // is written.
        if (SupplierLinked(*Connection(), GoodsId(), firm)) {
            ShowInfo(SupplierAlreadyAddedMessage(FirmName(*Connection(), firm)), this);
            return;
        }
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        return;
    }
    const bool stored = Change ? ChangeSupplier(*Connection(), GoodsId(), grdDostawcy->CurrentId(), firm)
                               : AddSupplier(*Connection(), GoodsId(), firm);
    if (stored)
        grdDostawcy->Refresh();
}

void TEditTowarForm::deleteSupplier()
{
    if (grdDostawcy->IsEmpty())
        return;
    // The question names the supplier of the current row, the same row that is deleted below.
    if (!AskQuestion(DeleteSupplierQuestion(grdDostawcy->CurrentValue(QStringLiteral("NAZWA")).toString()), this, true))
        return;
    if (DeleteSupplier(*Connection(), GoodsId(), grdDostawcy->CurrentId()))
        grdDostawcy->Refresh();
}

void TEditTowarForm::addPackaging()
{
    TIntegerDynArray ids;
    if (ShowListOpakowanieFormSelect(ids, this) != mrOk || ids.isEmpty())
        return;
    // The free function with the capital A, which writes the rows; the method differs from it in
    // the first letter only. A negative result skips the reload.
    if (AddPackaging(*Connection(), GoodsId(), ids) >= 0)
        grdOpakowania->Refresh();
}

void TEditTowarForm::addBatteries()
{
    TIntegerDynArray ids;
    if (ShowListBateriaFormSelect(ids, this) != mrOk || ids.isEmpty())
        return;
    if (AddBatteries(*Connection(), GoodsId(), ids) >= 0)
        grdBaterie->Refresh();
}

bool TEditTowarForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // A disabled box keeps its link. Returning true ends the handling of the key here, and other
    // events go on to the base class.
    if (Watched == edtZamiennik && Event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Delete && edtZamiennik->isEnabled()) {
        ClearReplacement();
        return true;
    }
    return TBaseEditForm::eventFilter(Watched, Event);
}

// ---- OK, Cancel, close

QString TEditTowarForm::fieldText(const QString& Field) const
{
    return QEdit->field(Field).asString();
}

QVariantMap TEditTowarForm::currentValues() const
{
    // The basic and the price fields are those compared for the audit. A field missing from both
    // lists can change without being recorded.
    QVariantMap values;
    for (const QStringList* fields : {&BasicDataFields(), &PriceFields()})
        for (const QString& f : *fields)
            values.insert(f, QEdit->field(f).value());
    return values;
}

// The one way to turn OK down: the message, then the place to correct, then mrNone, which keeps
// the card open. The tab has to come before the focus, because an editor on a hidden page cannot
// take it. Tab and Editor may be null when the reason belongs to no control, as with a database
// error.
void TEditTowarForm::refuse(const QString& Message, QWidget* Tab, QWidget* Editor)
{
    ShowError(Message, this, QStringLiteral("Kel"), 400, 180);
    if (Tab)
        pcMain->setCurrentWidget(Tab);
    if (Editor)
        SetFocusSafe(Editor);
    SetModalResult(mrNone);
}

void TEditTowarForm::btnOKClick()
{
    // The checks below read the row and not the controls, so text still held by the focused editor
    // must reach the row first.
    PostActiveEditor();
    try {
        // The answer is the text of the objection, and an empty one means that the rate is
        // accepted.
        const QString rate = CheckPkwiuRate(*Connection(), MirtValues.B_VatWgPKWIU, fieldText(QStringLiteral("PKWIU")),
                                            QEdit->field(QStringLiteral("X_VAT")).asInteger());
        if (!rate.isEmpty()) {
            refuse(rate, tsDane, cbVat);
            return;
        }
        const QString shoper1 = fieldText(QStringLiteral("SHOPER_1"));
        // Name, colour and size are checked together as one key, so the same name may occur again
        // with another size. Without a name there is no check.
        if (!shoper1.isEmpty()
            && ShoperTaken(*Connection(), GoodsId(), shoper1, fieldText(QStringLiteral("SHOPER_2")),
                           fieldText(QStringLiteral("SHOPER_3")))) {
            refuse(ShoperTakenMessage(), tsDane, edtShoperNazwa);
            return;
        }
        const QString code = fieldText(QStringLiteral("KODTOWARU"));
        // An empty code is not checked, so more than one item may go without a code.
        if (!code.isEmpty() && GoodsCodeTaken(*Connection(), GoodsId(), code)) {
            refuse(GoodsCodeTakenMessage(), tsDane, edtKodTowaru);
            return;
        }
    } catch (const DbError& e) {
        refuse(e.message(), nullptr, nullptr);
        return;
    }
    // An unchanged card still commits what its tabs wrote.
    SetModalResult(mrOk);
    // A refusal during the base's work sets the result to mrNone, and the test below then stops
    // before anything is committed.
    TBaseEditForm::btnOKClick();
    if (ModalResult() != mrOk)
        return;
    if (!afterPost())
        return;
}

bool TEditTowarForm::ValidateData()
{
    // The weight was hidden when the card became a service; it is removed from the row only now,
    // when the choice of kind is final.
    if (m_kind != KindGoods && !QEdit->field(QStringLiteral("WAGA_JM")).isNull()) {
        SetFieldValue(QStringLiteral("WAGA_JM"), QVariant());
        m_loadingAmounts = true;
        edtWaga->setValue(std::nullopt);
        m_loadingAmounts = false;
    }
    try {
        // Price A, the maximum, the minimum or the purchase price calls for a currency. With none
        // chosen the card takes PLN; if that currency is not found, the field stays empty and OK
        // goes on.
        const bool priced = !QEdit->field(QStringLiteral("CENA")).isNull() || !QEdit->field(QStringLiteral("CENA_MAX")).isNull()
            || !QEdit->field(QStringLiteral("CENA_MIN")).isNull() || !QEdit->field(QStringLiteral("CENA_ZAKUPU")).isNull();
        if (priced && QEdit->field(QStringLiteral("X_WALUTA")).asInteger() == 0) {
            const int pln = PlnCurrencyId(*Connection());
            if (pln != 0) {
                SetFieldValue(QStringLiteral("X_WALUTA"), pln);
                // The row already has the currency, so the list is set under the flag just to show
                // it.
                m_loadingAmounts = true;
                setComboValue(cbWaluta, pln);
                m_loadingAmounts = false;
            }
        }
    } catch (const DbError& e) {
        refuse(e.message(), nullptr, nullptr);
        return false;
    }
    // With its box on, a level may be empty or 0 but not negative: -1 is refused and takes the
    // user to the stock tab. With the box off or disabled a stored level is removed, so 5 becomes
    // Null once the box is cleared.
    auto level = [this](QCheckBox* Check, TAmountEdit* Edit, const QString& Field, const QString& Message) {
        if (Check->isEnabled() && Check->isChecked()) {
            const kel::db::Field f = QEdit->field(Field);
            if (!f.isNull() && f.asDecimal().sign() < 0) {
                refuse(Message, tsStany, Edit);
                return false;
            }
        } else if (!QEdit->field(Field).isNull()) {
            SetFieldValue(Field, QVariant());
            m_loadingAmounts = true;
            Edit->setValue(std::nullopt);
            m_loadingAmounts = false;
        }
        return true;
    };
    // The maximum is looked at only after the minimum has passed, so the user gets one message at
    // a time.
    if (!level(chkMinimalny, edtStanMinimalny, QStringLiteral("STAN_MINIMALNY"), MinimumLevelMessage())
        || !level(chkMaksymalny, edtStanMaksymalny, QStringLiteral("STAN_MAKSYMALNY"), MaximumLevelMessage()))
        return false;
    try {
        if (SymbolTaken(*Connection(), GoodsId(), fieldText(QStringLiteral("SYMBOL")))) {
            refuse(SymbolTakenMessage(), tsDane, edtSymbol);
            return false;
        }
    } catch (const DbError& e) {
        refuse(e.message(), nullptr, nullptr);
        return false;
    }
    if (chkNarzut->isChecked()) {
        const QString text = edtNarzut->text().trimmed();
        const auto markup = TMarkupEdit::ParseMarkup(text);
        // A wrong markup is asked about: yes leads back to the editor, no goes on with 0. An empty
        // text raises no question.
        if (!markup && !text.isEmpty() && AskQuestion(MarkupQuestion(), this, true)) {
            pcMain->setCurrentWidget(tsCeny);
            SetFocusSafe(edtNarzut);
            SetModalResult(mrNone);
            return false;
        }
        if (!text.isEmpty()) {
            // With a markup of 20 the row gets NARZUT 20 and an empty CENA, so the price has one
            // source. Unreadable text accepted by the user gives NARZUT 0, and CENA is emptied as
            // well. With no text at all neither field is touched.
            SetFieldValue(QStringLiteral("NARZUT"), markup.value_or(0));
            SetFieldValue(QStringLiteral("CENA"), QVariant());
            m_loadingAmounts = true;
            edtCena->setValue(std::nullopt);
            m_loadingAmounts = false;
        }
    } else if (!QEdit->field(QStringLiteral("NARZUT")).isNull()) {
        SetFieldValue(QStringLiteral("NARZUT"), QVariant());
    }
    // The outside shop's colour and size are stored as empty texts, never as Null.
    for (const QString& f : {QStringLiteral("SHOPER_2"), QStringLiteral("SHOPER_3")})
        if (QEdit->field(f).isNull())
            SetFieldValue(f, QString());
    return true;
}

bool TEditTowarForm::afterPost()
{
    // What follows depends on its order: serial numbers and the record of changes belong to the
    // transaction and must come before the commit, while the creation of a new item is recorded
    // after it.
    kel::db::Connection& c = *Connection();
    // Serial numbers set up only for goods that still have them on.
    if (m_serialSwitchedOn && QEdit->field(QStringLiteral("B_NUMSER")).asBoolean()) {
        // On failure the card stays open with its transaction, and the mark stays set, so the next
        // OK tries again.
        if (!SetUpSerialNumbers(c, GoodsId())) {
            SetModalResult(mrNone);
            return false;
        }
        // Cleared once done, so that a further OK on the same card does not set the numbers up
        // twice.
        m_serialSwitchedOn = false;
    }
    // A change that cannot be recorded is not stored: the commit below then
    // refuses the failed transaction.
    if (!m_isNew) {
        try {
            // Written on the card's connection, so the record and the change are stored together
            // or not at all. The texts come from comparing the values kept at loading with those
            // of now.
            LogChanges(c, ChangeAuditTexts(m_before, currentValues(), fieldText(QStringLiteral("NAZWA")),
                                           fieldText(QStringLiteral("SYMBOL"))),
                       CurrentUserId);
        } catch (const kel::db::DbError& e) {
            DM->ShowExecError(e);
        }
    }
    if (!CommitTransaction(c)) {
        // The transaction is gone: nothing of the card was stored, and the
        // card cannot go on without it.
        ShowError(QStringLiteral("Zmiany towaru nie zostały zapisane: transakcja została wycofana."), this,
                  QStringLiteral("Kel"), 400, 180);
        CallerQueries().Clear();
        SetModalResult(mrCancel);
        return false;
    }
    if (m_isNew && DM) {
        try {
            // Recorded on the main connection after the commit, so only an item that really exists
            // gets a record. A failure here is reported and cannot take the stored item back.
            LogCreation(*DM->MirtConnection, fieldText(QStringLiteral("NAZWA")), fieldText(QStringLiteral("SYMBOL")),
                        CurrentUserId);
        } catch (const kel::db::DbError& e) {
            DM->ShowExecError(e);
        }
    }
    // The stored values become the new starting point, so a later OK records only what has changed
    // since.
    m_before = currentValues();
    return true;
}

void TEditTowarForm::btnCancelClick()
{
    // The base deals with the row first. The rollback then removes what the tabs wrote at once,
    // such as groups, prices and the replacement, and is skipped when no transaction is open.
    TBaseEditForm::btnCancelClick();
    if (Connection() && Connection()->isOpen() && Connection()->inTransaction())
        RollbackTransaction(*Connection());
}

void TEditTowarForm::FormClose()
{
    // Runs for OK and Cancel alike. The mark is cleared before the base closes the form, while the
    // connection can still be used; a closed connection is left alone.
    if (Connection() && Connection()->isOpen())
        ClearSessionMark(*Connection(), GoodsId());
    TBaseEditForm::FormClose();
}
