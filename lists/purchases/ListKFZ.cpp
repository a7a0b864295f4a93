/*
 * Shows the corrections of purchase invoices and starts new ones. NewDocument asks PickInvoice
 * which invoice to correct and either hands over to the shared opener or opens a blank correction
 * on a fresh transaction. The current row leads to its corrected invoice through x_fz and to its
 * attachments through its own id. The constructor sets up the grid, the actions and the two menus,
 * and UpdateActions keeps the list's own two actions in step with the current row.
 */
#include "lists/purchases/ListKFZ.h"

#include "lists/purchases/PurchaseListQueries.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/launchers/FormLauncher.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {

TDocumentListKind purchaseCorrectionKind()
{
    TDocumentListKind k;
    k.Kind = dkKFZ;
    // RightNew stays at its default here, unlike in the purchase invoice list.
    k.WindowType = dwtKFZ;
    // The opener checks the right to create with its own message.
    k.RightDelete = Right::DeletePurchaseDocuments;
    k.ItemSearchKind = dkKFZ;
    // A correction that lowers the purchase leaves the supplier owing the
    // company: its settlement history is that of its receivable.
    k.Payable = false;
    k.Delete = PurchaseCorrectionDeleteKind();
    return k;
}

} // namespace

TListKFZFloatForm::TListKFZFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, purchaseCorrectionKind())
{
    setObjectName(QStringLiteral("ListKFZFloatForm"));
    setWindowTitle(QStringLiteral("Faktura korygująca - ZAKUPY"));
    SetListSql(kel::purchaselists::PurchaseCorrectionListSql());
    HideGroupFilter();

    Grid->AddColumns({
        {"nrorg", "Nr orginału", true},
        {"numer", "Nr", true},
        {"numerfz", "Nr faktury zakupu", true},
        {"dofaktury", "Nr orginału faktury zakupu", true},
        {"data", "Data", true},
        {"data_zakupu", "Z dnia", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"wartoscbrutto", "Wartość brutto", true},
        {"waluta", "Waluta", true},
        {"symbol", "Symbol", false},
        {"profil_symbol", "Profil", true},
        {"zalacznik", "Załącznik", true},
    });
    // Both numbers are document numbers: nrorg is the one on the original, numer the one given
    // here.
    Grid->SetDocNumberColumn(QStringLiteral("nrorg"));
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetNumericColumn(QStringLiteral("wartoscbrutto"));
    Grid->SetFooter(QStringLiteral("nrorg"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 pozycji"));

    actDodaj->setText(QStringLiteral("&Nowa faktura korygująca"));
    actDodaj->setToolTip(QStringLiteral("Nowa faktura korygująca"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actUsun->setToolTip(QStringLiteral("Usuń korektę faktury zakupu"));
    actRozliczenie->setText(QStringLiteral("Historia rozliczenia faktury korygującej"));
    actFiltrPozycje->setText(QStringLiteral("Wyszukaj pozycje"));
    actFiltrPozycje->setToolTip(QStringLiteral("Wyszukaj towary w pozycjach korekt faktur zakupu"));
    actOtworzFZ = NewListAction("actOtworzFZ", QStringLiteral("Otwórz fakturę zakupu"),
                                &TListKFZFloatForm::OpenCorrectedInvoice);
    actZalaczniki = NewListAction("actZalaczniki", QStringLiteral("Załączniki"), &TListKFZFloatForm::Attachments);

    // New, delete, refresh and the item search; the rest in the pop-up.
    BarManager->removeAction(actEdytuj);
    BarManager->addAction(actFiltrPozycje);

    // A click on a row's attachment mark opens its attachments.
    connect(GridListaViewTable, &QTableView::clicked, this, [this](const QModelIndex& Index) {
        if (QList->fieldName(Index.column()) == QLatin1String("zalacznik")
            && QList->value(Index.row(), QStringLiteral("zalacznik")).toString() == QLatin1String("Z"))
            Attachments();
    });

    pmList->clear();
    pmList->addActions({actDodaj, actEdytuj, actUsun});
    pmList->addSeparator();
    pmList->addAction(actZalaczniki);
    pmList->addSeparator();
    pmList->addAction(actOtworzFZ);
    pmList->addSeparator();
    pmList->addAction(actRozliczenie);
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});

    // The second argument offers the entry for a correction from outside the system, which is
    // where NewDocument's -1 comes from.
    PickInvoice = [](QWidget* Owner) { return ShowSelectFakturaZakupuForm(Owner, true); };
}

// Guards the row actions: the list is open, has a row, and that row has a real id.
bool TListKFZFloatForm::hasRow() const
{
    return ListOpen() && QList->rowCount() > 0 && CurrentId() != 0;
}

// The sign of the answer picks the path: 0 stops, a positive id such as 42 makes a correction of
// invoice 42, and a negative one opens an empty correction. The zero test must stay ahead, or a
// cancelled picker would fall through to the blank document.
void TListKFZFloatForm::NewDocument()
{
    const int invoice = PickInvoice ? PickInvoice(this) : 0;
    if (invoice == 0)
        return;
    if (invoice > 0) {
        // Made from the invoice on a transaction of its own, which the
        // correction window owns; the list follows when it closes.
        OpenCorrectionOfPurchaseInvoice(this, invoice, {GridListaViewTable});
        return;
    }
    // A correction of an invoice kept outside the system starts blank.
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    // No DocumentId is given, as nothing has been created yet; NewDocument marks the window as
    // starting a new one.
    OpenDocumentEx({.WindowType = dwtKFZ,
                    .Connection = tx,
                    .NewDocument = true,
                    .RefreshQueries = {GridListaViewTable},
                    .Modal = true,
                    .Owner = this});
}

void TListKFZFloatForm::OpenCorrectedInvoice()
{
    if (!hasRow())
        return;
    // A null x_fz reads as 0, so a correction without an invoice in the system opens nothing.
    const int invoice = CurrentValue(QStringLiteral("x_fz")).toInt();
    if (invoice <= 0)
        return;
    // The invoice's window gets a transaction of its own, since it may be edited there; if none
    // can be opened, nothing is shown.
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    OpenDocumentEx({.WindowType = dwtFZ,
                    .Connection = tx,
                    .DocumentId = invoice,
                    .RefreshQueries = {GridListaViewTable},
                    .Modal = true,
                    .Owner = this});
}

void TListKFZFloatForm::Attachments()
{
    if (!hasRow())
        return;
    const int id = CurrentId();
    ShowListZalacznikForm(dkKFZ, id, this, nullptr);
    // The refresh brings the row's attachment mark up to date; the id was taken before the window
    // opened.
    RefreshList(id);
}

void TListKFZFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // actZalaczniki is created after actOtworzFZ, so once it is set both can be used.
    if (!actZalaczniki)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    // The same condition as in OpenCorrectedInvoice, so the action is grey for a correction of an
    // outside invoice.
    actOtworzFZ->setEnabled(rows && CurrentValue(QStringLiteral("x_fz")).toInt() > 0);
    actZalaczniki->setEnabled(rows);
}
