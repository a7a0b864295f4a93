/*
 * Shows the goods receipts of one kind at a time and starts the work that can follow from them.
 * The kind chosen in the combo drives the query parameter, the captions, the visible columns and
 * the parameters of a new document; applyKind keeps these in step. The handlers start from the
 * focused row, check it and the rights, and then open a window, call a generator or write on a
 * transaction. Each transaction connection is either handed to the window that goes on with it or
 * freed here.
 */
#include "lists/warehouse/ListPrzyjeciaZewnetrzne.h"

#include "lists/warehouse/ReceiptList.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/generators/ReturnGenerators.h"
#include "documents/stock/CostLots.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

#include <algorithm>
#include <memory>

namespace {

const QString kReceiptsCaption = QStringLiteral("Przyjęcia towaru - MAGAZYN");

TDocumentListKind receiptListKind()
{
    TDocumentListKind k;
    k.Kind = dkPZ;
    k.WindowType = dwtPZ;
    k.RightNew = Right::CreateWarehouseDocuments;
    k.RightPrint = Right::ModifyWarehouseDocuments;
    k.RightDelete = Right::DeleteWarehouseDocuments;
    k.RightListPrint = Right::PrintWarehouseDocumentLists;
    k.ItemSearchKind = 10;
    return k;
}

} // namespace

TListPrzyjeciaZewnetrzneFloatForm::TListPrzyjeciaZewnetrzneFloatForm(QWidget* Owner, TBaseListMode Mode,
                                                                     int AppWindow, kel::db::Connection* Connection)
    : TWarehouseListForm(Owner, Mode, AppWindow, Connection, receiptListKind(), QStringLiteral("&Widok:"))
{
    setObjectName(QStringLiteral("ListPrzyjeciaZewnetrzneFloatForm"));
    setWindowTitle(kReceiptsCaption);
    SetListSql(ReceiptListSql());
    QList->setReadInBlocks(true);
    // Only a starting value: applyKind replaces it with the combo's kind at the end of the
    // constructor and again in PrepareShow.
    SetParam(QStringLiteral("TYP_PRZYJECIA"), 0);

    Grid->AddColumns({
        {"b_fz", "Przyjęcie bez faktury zakupu", true},
        {"brakns", "Puste numery seryjne dla egzemplarzy przyjętego towaru", true},
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"magazyn", "Magazyn", true},
        {"wartoscnetto", "Wartość magazynowa", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"dodok", "Wystawione do", true},
        {"datadok", "z dnia", true},
        {"brutto", "Wartość", true},
        {"waluta", "Waluta", true},
        {"wz_numer", "WZ", true},
        {"nip", "NIP", false},
        {"firma_adres", "Adres", false},
        {"imienazwisko", "Wprowadził", false},
        {"symbol", "Symbol", false},
        {"przesuniecie", "Przesunięcie o", false},
    });
    Grid->SetCheckColumn(QStringLiteral("b_fz"), true);
    Grid->SetCheckColumn(QStringLiteral("brakns"), true);
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetRangeColumn(QStringLiteral("wartoscnetto"));
    Grid->SetRangeColumn(QStringLiteral("brutto"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));
    Grid->SetFooter(QStringLiteral("wartoscnetto"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("brutto"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));

    // A second name for the base's combo, not a second widget: both pointers lead to the same
    // object.
    cmbTypPrzyjecia = cmbTyp;
    cmbTypPrzyjecia->setObjectName(QStringLiteral("cmbTypPrzyjecia"));
    {
        // The first item added to an empty combo moves its current index from -1 to 0 and would
        // signal a change. Blocked, the signal cannot start a change of kind while the actions
        // below are still null. The block ends with the braces.
        QSignalBlocker block(cmbTypPrzyjecia);
        for (const TReceiptKind& k : ReceiptKinds())
            cmbTypPrzyjecia->addItem(k.ComboText, k.Kind);
    }

    actDodaj->setText(QStringLiteral("Nowe przyjęcie towaru"));
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actUsun->setText(QStringLiteral("Usuń"));
    actFiltrPozycje->setToolTip(QStringLiteral("Wyszukaj towary w pozycjach przyjęć towaru"));
    actFakturaZakupu = new TListAction(QStringLiteral("Generuj fakturę zakupu do przyjęcia"), this);
    actFakturaZakupu->setObjectName(QStringLiteral("actFakturaZakupu"));
    actFakturaZakupu->setToolTip(
        QStringLiteral("Generowanie faktury zakupu na podstawie dokumentu przyjęcia zewnętrznego"));
    actKorekta = new TListAction(QStringLiteral("Korekta przyjęcia (ZEZ)"), this);
    actKorekta->setObjectName(QStringLiteral("actKorekta"));
    actWydania = new TListAction(QStringLiteral("Dokumenty wydania z dokumentu przyjęcia"), this);
    actWydania->setObjectName(QStringLiteral("actWydania"));
    actPodepnijWZ = new TListAction(QStringLiteral("Podepnij dokument WZ"), this);
    actPodepnijWZ->setObjectName(QStringLiteral("actPodepnijWZ"));

    // Has to precede the connects: it clears every link from these signals to this form, the new
    // ones included if they were already made.
    disconnect(actDodaj, &QAction::triggered, this, nullptr);
    disconnect(actEdytuj, &QAction::triggered, this, nullptr);
    connect(actDodaj, &QAction::triggered, this, &TListPrzyjeciaZewnetrzneFloatForm::NewReceipt);
    connect(actEdytuj, &QAction::triggered, this, &TListPrzyjeciaZewnetrzneFloatForm::OpenReceipt);
    connect(actUsun, &QAction::triggered, this, &TListPrzyjeciaZewnetrzneFloatForm::DeleteReceipt);
    connect(actFakturaZakupu, &QAction::triggered, this, &TListPrzyjeciaZewnetrzneFloatForm::PurchaseInvoice);
    connect(actKorekta, &QAction::triggered, this, &TListPrzyjeciaZewnetrzneFloatForm::CorrectReceipt);
    connect(actWydania, &QAction::triggered, this, &TListPrzyjeciaZewnetrzneFloatForm::ShowIssues);
    connect(actPodepnijWZ, &QAction::triggered, this, &TListPrzyjeciaZewnetrzneFloatForm::AttachIssue);

    BarManager->insertAction(BarManager->actions().value(2), actDrukujDokument);
    BarManager->addAction(actFiltrPozycje);

    pmList->clear();
    pmList->addActions({actDodaj, actEdytuj, actDrukujDokument});
    pmList->addSeparator();
    pmList->addActions({actFakturaZakupu, actKorekta, actWydania, actPodepnijWZ});
    pmList->addSeparator();
    pmList->addAction(actUsun);
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});
    // The state of the link action is worked out again at each opening of the menu, for the row
    // focused at that moment.
    connect(pmList, &QMenu::aboutToShow, this, &TListPrzyjeciaZewnetrzneFloatForm::UpdatePopupActions);
    // Comes last because it reads the filled combo and uses actKorekta, which is created above.
    applyKind();
}

void TListPrzyjeciaZewnetrzneFloatForm::PrepareShow()
{
    LoadWarehouses();
    LoadSettings();
    // Repeated after LoadSettings, so that a kind the settings put in the combo also reaches the
    // query, captions and columns.
    applyKind();
}

void TListPrzyjeciaZewnetrzneFloatForm::applyKind()
{
    const int kind = CurrentKind();
    SetParam(QStringLiteral("TYP_PRZYJECIA"), kind);
    // The kind serves as an index, so the entries must stand in the order of their kinds and the
    // list must not be empty. The clamp keeps the index in range: with three entries, 7 would give
    // entry 2 and -1 entry 0. The query parameter above gets the kind unclamped.
    const TReceiptKind& k = ReceiptKinds().at(std::clamp(kind, 0, int(ReceiptKinds().size()) - 1));
    actDodaj->setText(k.NewCaption);
    actDodaj->setToolTip(k.NewCaption);
    actKorekta->setVisible(kind == 0);
    const bool returns = kind == 2;
    Grid->SetColumnVisible(QStringLiteral("datadok"), returns);
    Grid->SetColumnVisible(QStringLiteral("przesuniecie"), returns);
    Grid->SetColumnVisible(QStringLiteral("wz_numer"), returns);
    // The first column tells a customer's return without its sales document.
    Grid->AddColumn(QStringLiteral("b_fz"), returns ? QStringLiteral("Zwrot bez faktury sprzedaży lub korekty")
                                                    : QStringLiteral("Przyjęcie bez faktury zakupu"));
    // Holds the kind alone; NewReceipt builds its own parameters, with the warehouse and, for a
    // return, the issue.
    NewDocumentParams = {kind};
}

void TListPrzyjeciaZewnetrzneFloatForm::KindChanged()
{
    // The parameter has to be set before the list is reopened, since the query runs with it. The
    // actions come last because they depend on the rows just read.
    applyKind();
    ReopenList();
    UpdateActions();
}

void TListPrzyjeciaZewnetrzneFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // This is the last action the constructor creates, so once it is set the others used below
    // exist too.
    if (!actPodepnijWZ)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    UpdateDocumentActions();
    // Offered for a row of kind 0 whose b_fz is set, that is, a receipt still without its purchase
    // invoice.
    actFakturaZakupu->setEnabled(rows && has(Right::CreatePurchaseDocuments)
                                 && CurrentValue(QStringLiteral("typ_przyjecia")).toInt() == 0
                                 && CurrentValue(QStringLiteral("b_fz")).toBool());
    actKorekta->setVisible(CurrentKind() == 0);
    actKorekta->setEnabled(rows && has(Right::CreateWarehouseDocuments));
    actWydania->setEnabled(rows);
    UpdatePopupActions();
}

void TListPrzyjeciaZewnetrzneFloatForm::UpdatePopupActions()
{
    // Only a customer's return made from a sales correction that has no
    // issue yet can be linked to the issue it returns.
    const bool rows = ListOpen() && QList->rowCount() > 0;
    // An empty x_wz turns into 0 through toInt, so it counts as no issue.
    const bool offered = rows && CurrentValue(QStringLiteral("dodok_typ")).toInt() == 5 &&
                         CurrentValue(QStringLiteral("x_wz")).toInt() == 0;
    actPodepnijWZ->setVisible(offered);
    actPodepnijWZ->setEnabled(offered);
}

void TListPrzyjeciaZewnetrzneFloatForm::OpenReceipt()
{
    OpenCurrentDocument(10, false);
}

// Opens the window of a new receipt with the kind and warehouse as parameters. For a customer's
// return (kind 2) the user first picks the issue being returned: issue 57 from warehouse 3 for
// customer 12 gives {2, 3, 12, 57}. Without an issue the return still opens, with {2, warehouse}.
void TListPrzyjeciaZewnetrzneFloatForm::NewReceipt()
{
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return;
    int warehouse = NewDocumentWarehouse();
    const int kind = CurrentKind();
    QVariantList params{kind, warehouse};
    bool modal = false;
    if (kind == 2) {
        if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
            return;
        // A set IssuePicker answers in place of the selection window. Zero or less means that no
        // issue was picked.
        const int wz = IssuePicker ? IssuePicker(this) : ShowSelectWydanieForm(this);
        modal = true;
        if (wz > 0) {
            kel::db::Query q(QueryConnection(),
                             QStringLiteral("SELECT COALESCE(X_MAGAZYN, 0), COALESCE(X_FIRMA, 0) FROM WZ WHERE ID = :ID"));
            q.setParam(QStringLiteral("ID"), wz);
            q.open();
            // A missing issue and one without a warehouse both give 0 here, and the current
            // warehouse is then used.
            warehouse = q.isEmpty() ? 0 : q.field(0).asInteger();
            if (warehouse <= 0)
                warehouse = GetCurrentWarehouse();
            params = {2, warehouse, q.isEmpty() ? 0 : q.field(1).asInteger(), wz};
        } else {
            params = {2, warehouse};
        }
    }
    // Taken only after the picker has closed, so no transaction stays open while the user is
    // choosing.
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return;
    OpenWarehouseDocument(10, tx, 0, true, params, modal, true);
    if (modal)
        RefreshList();
}

void TListPrzyjeciaZewnetrzneFloatForm::PurchaseInvoice()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    if (!CurrentValue(QStringLiteral("b_fz")).toBool())
        return;
    TIntegerDynArray ids;
    GetSelectedIds(ids);
    // With no selection or a single row the focused receipt is invoiced; from two selected rows
    // on, one collective invoice is made for them.
    if (ids.size() <= 1)
        CreateFZFromPZ(*DM, CurrentId(), {GridListaViewTable}, this);
    else
        CreateCollectiveFZFromPZ(*DM, ids, {GridListaViewTable}, this);
}

// Works in two stages. The correction is entered in a modal window and then linked to the receipt;
// after that the user may have a purchase correction generated from it, on a second transaction.
// Leaving at the second stage keeps the correction and its link.
void TListPrzyjeciaZewnetrzneFloatForm::CorrectReceipt()
{
    const int pz = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || pz == 0)
        return;
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return;
    const QString number = CurrentValue(QStringLiteral("numer")).toString();
    if (!ReceiptHasGoodsLeft(QueryConnection(), pz)) {
        ShowInfo(NothingLeftText().arg(number), this, QStringLiteral("Kel"));
        return;
    }
    // Read now because the row may have changed after the modal window and the refresh; it is
    // needed only for the last window.
    const int purchase = CurrentValue(QStringLiteral("dodok_id")).toInt();
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return;
    const int wz = OpenWarehouseDocument(11, tx, 0, true,
                                         {2, CurrentValue(QStringLiteral("x_magazyn")).toInt(),
                                          CurrentValue(QStringLiteral("x_firma")).toInt(), pz},
                                         true);
    // Closed without saving: nothing is recorded and nothing is asked.
    if (wz <= 0)
        return;
    // The window has taken over tx, so the link is written on the list's own query connection,
    // after the correction has been saved. NOT EXISTS makes the statement add nothing when the
    // pair is already recorded.
    kel::db::Query link(QueryConnection(),
                        QStringLiteral("INSERT INTO ZEZ_X_PZ (X_WZ, X_PZ) SELECT :WZ, :PZ WHERE NOT EXISTS "
                                       "(SELECT 1 FROM ZEZ_X_PZ WHERE X_WZ = :WZ AND X_PZ = :PZ)"));
    link.setParam(QStringLiteral("WZ"), wz);
    link.setParam(QStringLiteral("PZ"), pz);
    try {
        link.exec();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    RefreshList(pz);
    if (!AskQuestion(QStringLiteral("Czy wygenerować korektę faktury zakupu do korekty przyjęcia?"), this, true))
        return;
    std::unique_ptr<kel::db::Connection> kfzTx(NewTransaction());
    if (!kfzTx)
        return;
    const int kfz = CreateKFZFromZEZ(this, wz, *kfzTx);
    // No purchase correction was made, so anything the generator wrote is rolled back; the
    // receipt's correction is not touched.
    if (kfz <= 0) {
        RollbackTransaction(*kfzTx);
        return;
    }
    OpenWarehouseDocument(6, kfzTx.release(), kfz, true, {purchase, wz}, true, true);
}

void TListPrzyjeciaZewnetrzneFloatForm::AttachIssue()
{
    const int pz = CurrentId();
    // Works out the state for the focused row once more, so the handler goes by the same rule as
    // the menu, however it was called.
    UpdatePopupActions();
    if (pz == 0 || !actPodepnijWZ->isEnabled())
        return;
    const TCorrectedInvoice invoice = InvoiceOfCorrection(QueryConnection(), CurrentValue(QStringLiteral("dodok_id")).toInt());
    ::QList<int> chosen;
    if (IssueChooser) {
        chosen = IssueChooser(this, invoice.Id, invoice.Number);
    } else {
        TIntegerDynArray ids;
        ShowListWydaniaZewnetrzneFloatFormSelect(this, invoice.Id, invoice.Number, 796, 0, lmSelect, true, 3, ids);
        // The issue list also has rows with ID 0, for numbers given up when an issue changed its
        // kind. They name no issue and are left out.
        for (int id : ids)
            if (id > 0)
                chosen << id;
    }
    if (chosen.isEmpty())
        return;
    std::unique_ptr<kel::db::Connection> tx(NewTransaction());
    if (!tx)
        return;
    QString refusal;
    // Three outcomes end up in one text: a refusal from the routine, a failed commit and an
    // exception. The commit is tried only when the routine refused nothing, and only the first
    // chosen issue is linked.
    try {
        refusal = AttachReceiptToIssue(*tx, pz, chosen.first());
        if (refusal.isEmpty() && !CommitTransaction(*tx))
            refusal = QStringLiteral("Transakcja została wycofana.");
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
    }
    if (!refusal.isEmpty()) {
        // A failed commit may already have ended the transaction, so it is rolled back only if
        // still open.
        if (tx->inTransaction())
            RollbackTransaction(*tx);
        ShowInfo(refusal, this, QStringLiteral("Kel"));
    }
    RefreshList(pz);
}

void TListPrzyjeciaZewnetrzneFloatForm::ShowIssues()
{
    const int pz = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || pz == 0)
        return;
    ShowListWydaniaZewnetrzneFloatFormFiltered(this, pz, CurrentValue(QStringLiteral("numer")).toString(), 796, 0,
                                               lmBrowse, false, 10);
}

// The checks run in a fixed order: the general right, serial numbers, the right in the receipt's
// warehouse, and a move behind the receipt. Only then is the user asked, and CanDeletePZ has the
// last word before the transaction. Each refusal ends the method with nothing changed.
void TListPrzyjeciaZewnetrzneFloatForm::DeleteReceipt()
{
    const int pz = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || pz == 0)
        return;
    if (!HasRight(CurrentUserId, Right::DeleteWarehouseDocuments, true))
        return;
    const QString serials = ReceiptSerialRefusal(QueryConnection(), pz);
    if (!serials.isEmpty()) {
        ShowInfo(serials, this, QStringLiteral("Kel"));
        return;
    }
    if (!HasWarehouseRight(CurrentUserId, Right::DeleteWarehouseDocuments,
                           CurrentValue(QStringLiteral("x_magazyn")).toInt(), true, this))
        return;
    const QString move = ReceiptMoveRefusal(QueryConnection(), pz);
    if (!move.isEmpty()) {
        ShowInfo(move, this, QStringLiteral("Kel"));
        return;
    }
    if (!AskQuestion(ReceiptDeleteQuestion(), this, false))
        return;
    const QString number = CurrentValue(QStringLiteral("numer")).toString();
    if (!CanDeletePZ(this, pz, number))
        return;
    // The :: picks the free function; without it the name would mean this method, which takes no
    // arguments.
    DeleteOnTransaction(number, [pz](kel::db::Connection& Tx) { ::DeleteReceipt(Tx, pz); });
}
