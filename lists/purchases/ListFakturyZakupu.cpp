/*
 * Shows the purchase invoices and starts the documents that follow from one: a correction, an
 * internal invoice, a goods receipt or a sales invoice. The warehouse combo, its toggle and the
 * view combo end up as named parameters of one SQL text, written by setWarehouseParams and
 * setViewParams. The constructor builds the grid, actions and menus; PrepareShow then fills the
 * warehouses, restores the settings and sets the parameters, with m_loading keeping the combos'
 * handlers quiet meanwhile. The row actions check hasRows first and work on the current row, and
 * several refresh the list with its id afterwards.
 */
#include "lists/purchases/ListFakturyZakupu.h"

#include "lists/purchases/PurchaseListQueries.h"
#include "lists/purchases/WebImport.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/generators/ReceiptFromInvoice.h"
#include "documents/purchases/PurchaseInvoiceActions.h"
#include "documents/stock/SelectMagazyn.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

TDocumentListKind purchaseInvoiceKind()
{
    TDocumentListKind k;
    k.Kind = dkFZ;
    k.WindowType = dwtFZ;
    k.RightNew = Right::CreatePurchaseDocuments;
    // "Drukuj zobowiązanie" and the list's export.
    k.RightPrint = Right::PrintPurchaseDocumentLists;
    k.RightDelete = Right::DeletePurchaseDocuments;
    k.RightListPrint = Right::PrintPurchaseDocumentLists;
    k.ItemSearchKind = 4;
    // A purchase invoice is a debt of the company, so its settlement history is that of a payable;
    // the list of purchase corrections sets this to false.
    k.Payable = true;
    k.Delete = PurchaseInvoiceDeleteKind();
    return k;
}

} // namespace

QString TListFakturyZakupuFloatForm::WebImportLibraryPath()
{
    // Built from the program's own folder, so the current working directory has no say in which
    // library is found. PrepareShow tests this path for existence and ImportFromWeb hands the same
    // one to RunWebImport.
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("KelFaktury/libImportInvoiceFromWeb.so"));
}

TListFakturyZakupuFloatForm::TListFakturyZakupuFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                         kel::db::Connection* Connection)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, purchaseInvoiceKind())
{
    setObjectName(QStringLiteral("ListFakturyZakupuFloatForm"));
    setWindowTitle(QStringLiteral("Faktury - ZAKUPY"));
    SetListSql(kel::purchaselists::PurchaseInvoiceListSql());
    // Starting values that narrow the list neither by warehouse nor by kind. PrepareShow
    // overwrites them from the restored combos.
    SetParam(QStringLiteral("ALL_MAG"), true);
    SetParam(QStringLiteral("WYBRANY_MAG"), false);
    SetParam(QStringLiteral("MAGAZYN_ID"), 0);
    SetParam(QStringLiteral("ALL"), true);
    SetParam(QStringLiteral("B_FK"), false);

    Grid->AddColumns({
        {"b_pz", "Towar z tej faktury nie został przyjęty na magazyn", true},
        {"fzw", "Do faktury wystawiono fakturę wewnętrzną", false},
        {"b_kfz", "", true},
        {"nrorg", "Nr oryginału", true},
        {"numer", "Numer", false},
        {"data", "Data przyjęcia", true},
        {"datawystawienia", "Data oryginału", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"nip", "NIP", false},
        {"firma_adres", "Adres", false},
        {"wartoscbruttorabatw", "Wartość brutto", true},
        {"waluta", "Waluta", true},
        {"imienazwisko", "Wprowadził", false},
        {"symbol", "Symbol", false},
        {"clo", "Wartość cła", false},
        {"wartoscbrutto_pln", "Wartość Brutto PLN", true},
        {"zmw_numer", "Numer zam.", true},
        {"profil_symbol", "Profil", true},
        {"zalacznik", "Załącznik", true},
        {"b_brutto", "Netto/Brutto", true},
        {"b_fk", "Faktura kosztowa", true},
    });
    Grid->SetCheckColumn(QStringLiteral("b_pz"), true);
    for (const char* f : {"fzw", "b_kfz", "b_brutto", "b_fk"})
        Grid->SetCheckColumn(QString::fromLatin1(f));
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetNumericColumn(QStringLiteral("wartoscbruttorabatw"));
    Grid->SetNumericColumn(QStringLiteral("wartoscbrutto_pln"));
    Grid->SetNumericColumn(QStringLiteral("clo"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral("razem ,#0"));
    Grid->SetFooter(QStringLiteral("wartoscbrutto_pln"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00 zł"));
    Grid->SetFooter(QStringLiteral("clo"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00 zł"));
    Grid->SetFooter(QStringLiteral("wartoscbruttorabatw"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("nrorg"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));

    actDodaj->setText(QStringLiteral("&Nowa faktura"));
    actDodaj->setToolTip(QStringLiteral("Nowa faktura"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actUsun->setToolTip(QStringLiteral("Usuń fakturę zakupu"));
    actDrukujDokument->setText(QStringLiteral("Drukuj zobowiązanie"));
    actDrukujDokument->setToolTip(QStringLiteral("Drukowanie zobowiązania związanego z fakturą zakupu"));
    actRozliczenie->setText(QStringLiteral("Historia rozliczeń faktury"));
    actFiltrPozycje->setText(QStringLiteral("Wyszukaj pozycje"));

    actKorekta = NewListAction("actKorekta", QStringLiteral("Wystaw korektę do faktury zakupu"),
                               &TListFakturyZakupuFloatForm::Correction);
    actFakturaWewnetrzna = NewListAction("actFakturaWewnetrzna", QStringLiteral("Wystaw/otwórz fakturę wewnętrzną"),
                                         &TListFakturyZakupuFloatForm::InternalInvoice);
    actPrzyjmijTowar = NewListAction("actPrzyjmijTowar", QStringLiteral("Przyjmij towar na magazyn"),
                                     &TListFakturyZakupuFloatForm::ReceiveGoods);
    actFSzFZ = NewListAction("actFSzFZ", QStringLiteral("Wystaw fakturę sprzedaży na podstawie faktury zakupu"),
                             &TListFakturyZakupuFloatForm::SalesInvoiceFromPurchase);
    actFakturySprzedazy = NewListAction("actFakturySprzedazy", QStringLiteral("Faktury sprzedaży z dokumentu zakupu"),
                                        &TListFakturyZakupuFloatForm::SalesInvoicesOfPurchase);
    actZalaczniki =
        NewListAction("actZalaczniki", QStringLiteral("Załączniki"), &TListFakturyZakupuFloatForm::Attachments);
    actImportWeb = NewListAction("actImportWeb", QStringLiteral("Import faktur ABC Data"),
                                 &TListFakturyZakupuFloatForm::ImportFromWeb);
    auto* importMenu = new QMenu(QStringLiteral("Import"), this);
    importMenu->addAction(actImportWeb);
    actImport = importMenu->menuAction();
    actImport->setObjectName(QStringLiteral("actImport"));

    // Goes in before the second action, so a bar of A, B becomes A, print, B. With fewer than two
    // actions value(1) is null and insertAction appends instead.
    BarManager->insertAction(BarManager->actions().value(1), actDrukujDokument);
    BarManager->addAction(actFiltrPozycje);
    BarManager->addAction(actImport);
    // A menu's action gets a tool button on the bar; InstantPopup opens the menu on a plain click,
    // as the action itself has nothing to trigger.
    if (auto* b = qobject_cast<QToolButton*>(BarManager->widgetForAction(actImport)))
        b->setPopupMode(QToolButton::InstantPopup);

    // "Magazyn:" with its toggle, then the view, after the period and group.
    BarFilters->addSeparator();
    auto* lblMagazyn = new QLabel(QStringLiteral("Magazyn:"), BarFilters);
    lblMagazyn->setContentsMargins(4, 0, 4, 0);
    BarFilters->addWidget(lblMagazyn);
    cbMagazyn = new QComboBox(BarFilters);
    cbMagazyn->setObjectName(QStringLiteral("cbMagazyn"));
    cbMagazyn->setMinimumWidth(140);
    lblMagazyn->setBuddy(cbMagazyn);
    BarFilters->addWidget(cbMagazyn);
    actWszystkieMagazyny = new QAction(QStringLiteral("Wszystkie magazyny"), this);
    actWszystkieMagazyny->setObjectName(QStringLiteral("actWszystkieMagazyny"));
    actWszystkieMagazyny->setCheckable(true);
    BarFilters->addAction(actWszystkieMagazyny);
    BarFilters->addSeparator();
    auto* lblWidok = new QLabel(QStringLiteral("Widok:"), BarFilters);
    lblWidok->setContentsMargins(4, 0, 4, 0);
    BarFilters->addWidget(lblWidok);
    cbWidok = new QComboBox(BarFilters);
    cbWidok->setObjectName(QStringLiteral("cbWidok"));
    // The order is a contract: setViewParams reads the index (0 all, 1 goods, 2 cost invoices) and
    // SaveSettings stores it under WIDOK_FZ. An entry put in between would change what saved
    // settings mean.
    cbWidok->addItems({QStringLiteral("Wszystkie "), QStringLiteral("Faktury zakupu"), QStringLiteral("Faktury kosztowe")});
    lblWidok->setBuddy(cbWidok);
    BarFilters->addWidget(cbWidok);
    // The group label is not at hand as a member here, so it is found among the bar's widgets as
    // the label whose buddy is cbGrupa.
    for (QAction* a : BarFilters->actions())
        if (auto* label = qobject_cast<QLabel*>(BarFilters->widgetForAction(a)); label && label->buddy() == cbGrupa)
            label->setToolTip(QStringLiteral("Grupa kontrahentów"));
    cbGrupa->setToolTip(QStringLiteral("Grupa kontrahentów"));

    // The list is closed before its parameters change and opened again only if the form is on
    // screen. While PrepareShow fills the combo, m_loading stops the handler, as clear, addItem
    // and the restored index each may fire this signal.
    connect(cbMagazyn, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        CloseList();
        setWarehouseParams();
        if (Shown())
            OpenList();
    });
    // toggled fires for setChecked from code as well as for a click, which is why LoadSettings
    // blocks it and PrepareShow calls the slot itself.
    connect(actWszystkieMagazyny, &QAction::toggled, this, &TListFakturyZakupuFloatForm::allStoresToggled);
    connect(cbWidok, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loading)
            return;
        setViewParams();
        ReopenList();
    });
    // The clicked column is matched by its field name, not its position, so reordering the fields
    // in the SQL does not break this. Only a row marked "Z" reacts.
    connect(GridListaViewTable, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (QList->fieldName(Index.column()) == QLatin1String("zalacznik")
            && QList->value(Index.row(), QStringLiteral("zalacznik")).toString() == QLatin1String("Z"))
            Attachments();
    });

    pmList->clear();
    pmList->addActions({actDodaj, actEdytuj, actUsun});
    pmList->addSeparator();
    pmList->addActions({actKorekta, actFakturaWewnetrzna, actPrzyjmijTowar});
    pmList->addSeparator();
    pmList->addAction(actRozliczenie);
    pmList->addSeparator();
    pmList->addAction(actFSzFZ);
    pmList->addSeparator();
    pmList->addAction(actFakturySprzedazy);
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukujDokument, actExport, actKopiujDoSchowka, actResetGrid});
    pmList->addSeparator();
    pmList->addActions({actZalaczniki, actDebugModeIdentyfikator});
    connect(pmList, &QMenu::aboutToShow, this, &TListFakturyZakupuFloatForm::UpdatePopupActions);

    AskReceiptWarehouse = [](QWidget* Owner, kel::Decimal& Rate, bool ShowRate) {
        return SelectReceiptWarehouse(Owner, QStringLiteral("Przyjmij towar na magazyn:"), Rate, ShowRate);
    };
}

void TListFakturyZakupuFloatForm::PrepareShow()
{
    // The import only where its library is installed.
    const bool import = QFile::exists(WebImportLibraryPath());
    actImport->setVisible(import);
    actImportWeb->setVisible(import);

    // From here to the reset below the combos change without touching the list. The warehouses
    // must be in the combo before LoadSettings runs, since it looks the saved id up among them.
    m_loading = true;
    cbMagazyn->clear();
    // Data 0 stands for no single warehouse; setWarehouseParams turns it into ALL_MAG.
    cbMagazyn->addItem(QStringLiteral("<Wszystkie>"), 0);
    {
        // ID settles the order of warehouses that share a name.
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM MAGAZYN ORDER BY NAZWA, ID"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cbMagazyn->addItem(q.field(1).asString(), q.field(0).asInteger());
    }
    LoadSettings();
    m_loading = false;
    // The restored toggle came in with its signal blocked, so its effect on the combo is applied
    // here. This must precede setWarehouseParams: with the toggle on, the combo first moves to
    // "<Wszystkie>" and only then is its value read.
    allStoresToggled(actWszystkieMagazyny->isChecked());
    setWarehouseParams();
    setViewParams();
}

void TListFakturyZakupuFloatForm::LoadSettings()
{
    const int store = ReadRegInt(SettingsKey(), QStringLiteral("StoreId"), 0);
    // The warehouse is saved by id, not by position, so added or renamed warehouses do not shift
    // the choice. If the saved id is gone, findData gives -1 and the first entry, all warehouses,
    // is taken.
    const int index = cbMagazyn->findData(store);
    cbMagazyn->setCurrentIndex(index < 0 ? 0 : index);
    {
        // Without the block, allStoresToggled would run in the middle of loading; PrepareShow
        // calls it once loading is over.
        QSignalBlocker block(actWszystkieMagazyny);
        actWszystkieMagazyny->setChecked(ReadRegBool(SettingsKey(), QStringLiteral("AllStores"), false));
    }
    const int view = ReadRegInt(SettingsKey(), QStringLiteral("WIDOK_FZ"), 0);
    // A stored index outside the combo falls back to 0: with three views, a saved 3 or -1 shows
    // them all.
    cbWidok->setCurrentIndex(view >= 0 && view < cbWidok->count() ? view : 0);
}

void TListFakturyZakupuFloatForm::SaveSettings()
{
    WriteRegInt(SettingsKey(), QStringLiteral("StoreId"), cbMagazyn->currentData().toInt());
    WriteRegBool(SettingsKey(), QStringLiteral("AllStores"), actWszystkieMagazyny->isChecked());
    WriteRegInt(SettingsKey(), QStringLiteral("WIDOK_FZ"), cbWidok->currentIndex());
}

// Switching on moves the combo to all warehouses and locks it there; switching off only unlocks
// it, so the list stays as it is until a warehouse is chosen. If the combo already stood at 0 no
// signal comes, and none is needed, as the list already covers them all.
void TListFakturyZakupuFloatForm::allStoresToggled(bool On)
{
    if (On) {
        // The combo's own change reopens the list when it moves.
        cbMagazyn->setCurrentIndex(0);
    }
    cbMagazyn->setEnabled(!On);
}

// Splits the combo's one value into the three parameters of the SQL; ALL_MAG and WYBRANY_MAG are
// always opposite. Warehouse 7 gives false, true, 7; "<Wszystkie>" gives true, false, 0, and so
// does a combo with no current entry, whose empty data reads as 0.
void TListFakturyZakupuFloatForm::setWarehouseParams()
{
    const int store = cbMagazyn->currentData().toInt();
    SetParam(QStringLiteral("ALL_MAG"), store == 0);
    SetParam(QStringLiteral("WYBRANY_MAG"), store != 0);
    SetParam(QStringLiteral("MAGAZYN_ID"), store);
}

// Index 0 gives ALL true and B_FK false, index 1 gives both false (goods invoices), index 2 gives
// ALL false and B_FK true (cost invoices). The caller has to reopen the list for a change to show.
void TListFakturyZakupuFloatForm::setViewParams()
{
    SetParam(QStringLiteral("ALL"), cbWidok->currentIndex() == 0);
    SetParam(QStringLiteral("B_FK"), cbWidok->currentIndex() == 2);
}

// The common precondition of the row actions. It also asks for a nonzero id, which UpdateActions
// does not, so an enabled action may still do nothing.
bool TListFakturyZakupuFloatForm::hasRows() const
{
    return ListOpen() && QList->rowCount() > 0 && CurrentId() != 0;
}

void TListFakturyZakupuFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // Of the actions used below, actZalaczniki is the last the constructor creates, so this one
    // test covers the others. An action added below must be created before it, or be tested too.
    if (!actZalaczniki)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    // Passes false where NewDocument passes true: this runs on each update of the actions, not on
    // a user's request.
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    actKorekta->setEnabled(rows && has(Right::CreatePurchaseDocuments));
    actFakturaWewnetrzna->setEnabled(rows);
    actRozliczenie->setEnabled(rows);
    actFSzFZ->setEnabled(rows);
    actFakturySprzedazy->setEnabled(rows);
    actZalaczniki->setEnabled(rows);
    // b_pz is set while the goods of the invoice have not been received, so the action goes grey
    // once a receipt exists. ReceiveGoods tests the same flag again.
    actPrzyjmijTowar->setEnabled(rows && CurrentValue(QStringLiteral("b_pz")).toBool());
}

void TListFakturyZakupuFloatForm::UpdatePopupActions()
{
    UpdateActions();
}

QString TListFakturyZakupuFloatForm::GetColumnHint(const QString& Field, int Row)
{
    // The values come from Row, the row the hint is for, which need not be the current one.
    // COALESCE is needed because joining a null NRORG would make the whole line null; without a
    // number the line reads like "15 - ".
    if (Field == QLatin1String("b_kfz") && QList->value(Row, QStringLiteral("b_kfz")).toBool())
        return CorrectionsHint(QStringLiteral("SELECT NR || ' - ' || COALESCE(NRORG, '') FROM KFZ WHERE X_FZ = :X_FZ "
                                              "ORDER BY DATA, NR"),
                               QList->value(Row, QStringLiteral("id")).toInt());
    return {};
}

void TListFakturyZakupuFloatForm::NewDocument()
{
    if (!HasRight(CurrentUserId, Right::CreatePurchaseDocuments, true))
        return;
    TDocumentListForm::NewDocument();
}

void TListFakturyZakupuFloatForm::Correction()
{
    if (!hasRows())
        return;
    // The id is kept before the window opens, so the refresh names the invoice the user started
    // from even if the current row changes meanwhile.
    const int id = CurrentId();
    OpenCorrectionOfPurchaseInvoice(this, id, {GridListaViewTable});
    RefreshList(id);
}

void TListFakturyZakupuFloatForm::InternalInvoice()
{
    if (!hasRows())
        return;
    kel::purchases::OpenInternalInvoice(this, QueryConnection(), CurrentId());
    RefreshList(CurrentId());
}

// Makes a goods receipt from the current invoice in one transaction: ask for warehouse and rate,
// check the right for that warehouse, create the receipt, log it, then open its window. Until the
// window opens, this method owns the connection, so each early return after OpenTransaction must
// roll back and delete it.
void TListFakturyZakupuFloatForm::ReceiveGoods()
{
    if (!hasRows() || !CurrentValue(QStringLiteral("b_pz")).toBool())
        return;
    // The row's values are read before the dialog and the windows, so the rest of the method does
    // not depend on the list staying on this row.
    const int id = CurrentId();
    const QString numer = CurrentValue(QStringLiteral("numer")).toString();
    const int currency = CurrentValue(QStringLiteral("x_waluta")).toInt();
    // A missing or unreadable rate becomes 1, which leaves amounts unchanged. The dialog may
    // replace it, as rate is passed by reference.
    kel::Decimal rate = kel::Decimal::parse(CurrentValue(QStringLiteral("kurswaluty")).toString())
                            .value_or(*kel::Decimal::parse(u"1"));
    // The rate is shown only for an invoice with a currency id above 0. With no function set the
    // answer counts as cancelled; 0 is not a cancel.
    const int warehouse = AskReceiptWarehouse ? AskReceiptWarehouse(this, rate, currency > 0) : -1;
    if (warehouse < 0)
        return;
    // Can be asked only now, since the right depends on the warehouse just chosen. It comes before
    // the transaction, so a refusal leaves nothing to undo.
    if (!HasWarehouseRight(CurrentUserId, Right::CreateWarehouseDocuments, warehouse, true, this))
        return;
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    // Works on tx, so the receipt stays uncommitted until its window decides. A result of 0 or
    // less means there is no receipt to open.
    const int receipt = CreatePZFromFZ(id, *tx, warehouse, currency, rate, this);
    if (receipt <= 0) {
        RollbackTransaction(*tx);
        delete tx;
        return;
    }
    try {
        // Logged on the same connection, so the entry is kept or dropped together with the
        // receipt. If logging fails, the receipt is rolled back too.
        LogUserAction(Right::CreateWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"), CurrentUserId,
                      QStringLiteral("Przyjęcie towaru do \"%1\"").arg(numer), *tx);
    } catch (const kel::db::DbError& e) {
        RollbackTransaction(*tx);
        delete tx;
        ShowError(e.message(), this);
        return;
    }
    // The receipt window owns the connection and saves or drops the
    // receipt with it.
    OpenDocumentEx({.WindowType = dwtPZ,
                    .Connection = tx,
                    .DocumentId = receipt,
                    .NewDocument = true,
                    .RefreshQueries = {GridListaViewTable},
                    .Modal = true,
                    .Owner = this});
    RefreshList(id);
}

void TListFakturyZakupuFloatForm::SalesInvoiceFromPurchase()
{
    if (!hasRows())
        return;
    if (!AskQuestion(QStringLiteral("Czy wystawić fakturę sprzedaży na podstawie faktury „%1”?")
                         .arg(CurrentValue(QStringLiteral("nrorg")).toString()),
                     this, true))
        return;
    // Passes the list's table along for refreshing, so no RefreshList follows here. The question
    // above is put with nrorg, the supplier's number, which is what the user has on paper.
    CreateFSFromFZ(*DM, CurrentId(), {GridListaViewTable}, this);
}

void TListFakturyZakupuFloatForm::SalesInvoicesOfPurchase()
{
    if (!hasRows())
        return;
    ShowListFakturyFloatFormFiltered(this, CurrentId(), CurrentValue(QStringLiteral("nrorg")).toString(), 796, 0,
                                     false);
}

void TListFakturyZakupuFloatForm::Attachments()
{
    if (!hasRows())
        return;
    const int id = CurrentId();
    ShowListZalacznikForm(dkFZ, id, this, nullptr);
    // Attachments added or removed in that window can change the row's "zalacznik" mark, which
    // also decides whether a click opens them.
    RefreshList(id);
}

void TListFakturyZakupuFloatForm::ImportFromWeb()
{
    RunWebImport(WebImportLibraryPath(), this);
    // Reopened whatever the outcome of the import, as new invoices may belong in the period shown;
    // there is no single row to return to.
    ReopenList();
}
