/*
 * Sets up and runs the list of sales offers on top of TOrderListForm. The constructor gives the
 * grid its columns, relabels inherited actions, adds those that make other documents from an offer
 * and rebuilds the context menu. FormShow then withdraws actions the user has no right to, and
 * UpdateActions keeps the others in step with the rows. The Make methods hand the focused offer to
 * ConvertCurrent, and the two for orders first ask through anotherOrder when needed. Document
 * output passes a rights check in OutputCurrentDocument before the base does the work.
 */
#include "lists/orders/ListOS.h"

#include "lists/orders/OfferListQueries.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>

using kel::conversions::TConversion;

namespace {

// A free function because its result is an argument of the base constructor, when no member of
// this form exists yet.
TDocumentListKind offerListKind()
{
    TDocumentListKind k;
    k.Kind = dkOS;
    k.WindowType = dwtOS;
    k.RightNew = Right::CreateSalesOffers;
    // Printing is the offers' modify right: the printout action is
    // disabled without it, PDF and mail ask it when run.
    k.RightPrint = Right::None;
    k.RightDelete = Right::DeleteSalesOffers;
    k.RightListPrint = Right::PrintSalesOfferLists;
    k.ItemSearchKind = dkOS;
    return k;
}

} // namespace

TListOSFloatForm::TListOSFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TOrderListForm(Owner, Mode, AppWindow, Connection, offerListKind())
{
    setObjectName(QStringLiteral("ListOSFloatForm"));
    setWindowTitle(QStringLiteral("Oferty sprzedaży"));
    SetListSql(kel::offers::OfferListSql());
    // Fifty thousand offers of a year show their first rows at once.
    QList->setReadInBlocks(true);
    HideGroupFilter();
    BarFilters->setWindowTitle(QStringLiteral("Narzędzia"));

    Grid->AddColumns({
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"imienazwisko", "Wystawił", true},
        {"nazwazwyczajowa", "Firma", true},
        {"datadostawy", "Data dostawy", true},
        {"wartoscbrutto", "Do zapłaty", true},
        {"waluta", "Waluta", true},
        {"profil_symbol", "Profil", true},
        {"b_brutto", "Netto/Brutto", true},
    });
    // Column names given here and below must match the names in AddColumns above.
    Grid->SetCheckColumn(QStringLiteral("b_brutto"));
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetNumericColumn(QStringLiteral("wartoscbrutto"));
    Grid->SetFooter(QStringLiteral("wartoscbrutto"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));

    actDodaj->setText(QStringLiteral("Nowa oferta "));
    actDodaj->setToolTip(QStringLiteral("Nowa oferta"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actDrukujDokument->setText(QStringLiteral("&Drukuj ofertę"));
    // Replaces the object name set for the inherited action, so a lookup by name has to use
    // actDrukujOS in this window.
    actDrukujDokument->setObjectName(QStringLiteral("actDrukujOS"));
    actZapiszPDF->setText(QStringLiteral("Zapisz jako (*.pdf)"));
    actSendEmail->setText(QStringLiteral("Wyślij pocztą"));
    actUsun->setText(QStringLiteral("Usuń"));
    actFiltrPozycje->setText(QStringLiteral("Wyszukaj &pozycje"));
    actFiltrPozycje->setToolTip(QStringLiteral("Wyszukaj towary w pozycjach zamówień zakupu"));
    actFiltrPozycje->setShortcut(QKeySequence(Qt::Key_F3));
    // Limits F3 to the focus being inside the widgets that hold the action, so that other lists in
    // the same window can use the key without a clash.
    actFiltrPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actDrukuj->setText(QStringLiteral("Drukuj listę"));
    actExport->setText(QStringLiteral("Eksportuj listę"));
    connect(actUsun, &QAction::triggered, this, &TListOSFloatForm::DeleteOffer);

    // Created in the constructor body, after the base is complete. UpdateActions uses this pointer
    // to tell whether the form is that far.
    actGenerujFS = NewListAction("actGenerujFS", QStringLiteral("Utwórz fakturę sprzedaży do oferty"),
                                 &TListOSFloatForm::MakeInvoice);
    actGenerujFSProforma = NewListAction("actGenerujFSProforma", QStringLiteral("Utwórz fakturę proforma do oferty"),
                                         &TListOSFloatForm::MakeProForma);
    actGenerujFSZaliczka = NewListAction("actGenerujFSZaliczka", QStringLiteral("Utwórz fakturę zaliczkową do oferty"),
                                         &TListOSFloatForm::MakeAdvanceInvoice);
    actGenerujZMO = NewListAction("actGenerujZMO", QStringLiteral("Utwórz zamówienie sprzedaży do oferty"),
                                  &TListOSFloatForm::MakeSalesOrder);
    actGenerujZMW = NewListAction("actGenerujZMW", QStringLiteral("Utwórz zamówienie zakupu do oferty"),
                                  &TListOSFloatForm::MakePurchaseOrder);

    // Each insertion counts on the one before it. If none of the three is in the bar yet, A B C
    // becomes A print B C, then A print mail B C, then A print mail PDF B C. An index past the end
    // gives null, which appends.
    BarManager->insertAction(BarManager->actions().value(1), actDrukujDokument);
    BarManager->insertAction(BarManager->actions().value(2), actSendEmail);
    BarManager->insertAction(BarManager->actions().value(3), actZapiszPDF);
    BarManager->addAction(actFiltrPozycje);

    // Drops the inherited entries to set a new order. QMenu deletes only actions it owns itself,
    // such as its separators, so the form's actions can be added again below.
    pmList->clear();
    pmList->addActions({actGenerujFS, actGenerujFSProforma, actGenerujFSZaliczka});
    pmList->addSeparator();
    pmList->addActions({actGenerujZMO, actGenerujZMW});
    pmList->addSeparator();
    pmList->addActions({actDodaj, actEdytuj, actUsun, actDrukujDokument, actZapiszPDF, actSendEmail});
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});
    // Enabled states are worked out afresh just before the menu opens, in case rows or rights
    // changed since the last update.
    connect(pmList, &QMenu::aboutToShow, this, &TListOSFloatForm::UpdatePopupActions);
}

void TListOSFloatForm::FormShow()
{
    TOrderListForm::FormShow();
    // The rights of the actions the base does not know; without one an
    // action is disabled and loses its handler.
    DisableActionsWithoutRights({
        {Right::ModifySalesOffers, actDrukujDokument},
        {Right::CreateSalesDocuments, actGenerujFS},
        {Right::CreateSalesDocuments, actGenerujFSProforma},
        {Right::CreateSalesDocuments, actGenerujFSZaliczka},
        {Right::CreateSalesOrders, actGenerujZMO},
        {Right::CreatePurchaseOrders, actGenerujZMW},
    });
    // Applies the row and rights state at once, so that the window does not show stale buttons
    // until the next update.
    UpdateActions();
}

void TListOSFloatForm::UpdateActions()
{
    TOrderListForm::UpdateActions();
    // Null until the constructor has created the conversion actions; an update before that ends
    // with the base's part.
    if (!actGenerujFS)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    // Rights are asked again here and not just in FormShow. Otherwise an action disabled there for
    // a missing right would come back as soon as the list has rows.
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    actUsun->setEnabled(rows && has(Right::DeleteSalesOffers));
    actDrukujDokument->setEnabled(rows && has(Right::ModifySalesOffers));
    actZapiszPDF->setEnabled(rows);
    actSendEmail->setEnabled(rows);
    UpdatePopupActions();
}

// Called both from UpdateActions and when the menu opens. The three invoice actions share one
// right, while sales and purchase orders each have their own.
void TListOSFloatForm::UpdatePopupActions()
{
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    actGenerujFS->setEnabled(rows && has(Right::CreateSalesDocuments));
    actGenerujFSProforma->setEnabled(rows && has(Right::CreateSalesDocuments));
    actGenerujFSZaliczka->setEnabled(rows && has(Right::CreateSalesDocuments));
    actGenerujZMO->setEnabled(rows && has(Right::CreateSalesOrders));
    actGenerujZMW->setEnabled(rows && has(Right::CreatePurchaseOrders));
}

// Guards the base's output for whichever mode is asked: without a row or without the modify right
// the base is not reached.
void TListOSFloatForm::OutputCurrentDocument(OutputMode Mode)
{
    if (!HasRows())
        return;
    if (!HasRight(CurrentUserId, Right::ModifySalesOffers, true))
        return;
    TOrderListForm::OutputCurrentDocument(Mode);
}

void TListOSFloatForm::DeleteOffer()
{
    if (!HasRows())
        return;
    // Fixed before the question, so the offer deleted is the one whose number the user confirms.
    const int id = CurrentId();
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć dokument „%1”?").arg(CurrentValue(QStringLiteral("numer")).toString()),
                     this, false))
        return;
    // The grid position has to be noted before the delete; KeepPlaceAfterDelete needs it once the
    // row is gone.
    const int row = GridListaViewTable->currentIndex().row();
    // The offer's lines go with it; invoices and orders made from it keep
    // themselves and lose the link. A window holding the offer elsewhere is
    // waited for as long as the main connection waits, then told.
    if (!DM->ExecSQLParamsOn(QStringLiteral("DELETE FROM OS WHERE ID = :ID"), {id}, *DM->MirtConnection, QString(), true,
                             this))
        return;
    KeepPlaceAfterDelete(row);
}

// Like the pro forma and the advance invoice, this starts without asking about earlier documents;
// only the two order conversions do that.
void TListOSFloatForm::MakeInvoice()
{
    ConvertCurrent(TConversion::FSFromOS);
}

void TListOSFloatForm::MakeProForma()
{
    ConvertCurrent(TConversion::ProFormaFromOS);
}

void TListOSFloatForm::MakeAdvanceInvoice()
{
    ConvertCurrent(TConversion::AdvanceFSFromOS);
}

void TListOSFloatForm::MakeSalesOrder()
{
    // HasRows comes first because anotherOrder reads the current offer's id. The %1 and %2 in the
    // text are passed on unfilled to AnotherOrder.
    if (HasRows() && anotherOrder(QStringLiteral("ZMO"),
                                  QStringLiteral("Dla oferty sprzedaży %1 zostało już wystawione zamówienie sprzedaży %2.\r\n"
                                                 "Czy utworzyć kolejne zamówienie sprzedaży?")))
        ConvertCurrent(TConversion::ZMOFromOS);
}

void TListOSFloatForm::MakePurchaseOrder()
{
    // ZMW names the table searched and must fit the conversion below: searching ZMO here would ask
    // about sales orders before making a purchase order.
    if (HasRows() && anotherOrder(QStringLiteral("ZMW"),
                                  QStringLiteral("Dla oferty sprzedaży %1 zostało już wystawione zamówienie zakupu %2.\r\n"
                                                 "Czy utworzyć kolejne zamówienie zakupu?")))
        ConvertCurrent(TConversion::ZMWFromOS);
}

// Looks up orders already made from the offer and lets AnotherOrder turn the finding into a yes or
// no. True means the conversion may go ahead.
bool TListOSFloatForm::anotherOrder(const QString& Table, const QString& Question)
{
    std::optional<QString> made;
    try {
        made = kel::offers::OrdersMadeFromOffer(QueryConnection(), Table, CurrentId());
    } catch (const kel::db::DbError& e) {
        // After a failed query the error is shown and made stays without a value. It is still
        // passed on, so AnotherOrder decides in that case too.
        DM->ShowExecError(e);
    }
    return AnotherOrder(made, Question);
}
