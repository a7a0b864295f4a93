/*
 * Shows the correction notes and starts new ones. A new note begins with a payable chosen through
 * PickPayable, whose id, description and supplier are passed to the note's window together with a
 * new transaction. An existing note is opened by its document kind and id. The constructor cuts
 * the pop-up menu down to the actions that make sense for notes.
 */
#include "lists/purchases/ListNK.h"

#include "lists/purchases/PurchaseListQueries.h"

#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/launchers/FormLauncher.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {

TDocumentListKind correctionNoteKind()
{
    TDocumentListKind k;
    k.Kind = dkNK;
    k.WindowType = dwtNK;
    // The opener checks the right to create with its own message.
    k.RightDelete = Right::DeletePurchaseDocuments;
    // Brings in how a note is deleted; ItemSearchKind and Payable keep their defaults, as this
    // list offers neither an item search nor a settlement history.
    k.Delete = CorrectionNoteDeleteKind();
    return k;
}

} // namespace

TListNKFloatForm::TListNKFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, correctionNoteKind())
{
    setObjectName(QStringLiteral("ListNKFloatForm"));
    setWindowTitle(QStringLiteral("Noty korygujące"));
    SetListSql(kel::purchaselists::CorrectionNoteListSql());
    // Neither a period nor a customer group: the notes of every time.
    BarFilters->hide();

    Grid->AddColumns({
        {"numer", "Numer noty", true},
        {"data", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"dokument", "Wystawione do", true},
    });
    Grid->SetDocNumberColumn(QStringLiteral("numer"));

    actDodaj->setText(QStringLiteral("Nowa nota korygująca"));
    actDodaj->setToolTip(QStringLiteral("Nowa nota korygująca"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actUsun->setToolTip(QStringLiteral("Usuń notę korygującą"));

    pmList->clear();
    pmList->addActions({actDodaj, actEdytuj, actUsun});
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});

    PickPayable = [](QWidget* Owner, QString& Description, int& SupplierId) {
        return ShowSelectZobowiazanieForm(Owner, Description, SupplierId);
    };
}

void TListNKFloatForm::NewDocument()
{
    // Filled by the picker through references, and meaningful only when it returns a payable other
    // than 0.
    QString description;
    int supplier = 0;
    const int payable = PickPayable ? PickPayable(this, description, supplier) : 0;
    if (payable == 0)
        return;
    // Opened after the choice, so a cancelled picker leaves no transaction behind.
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    // Params are positional: payable, description, supplier, in the order the window reads them.
    // Modal is not set, unlike for purchase corrections, so the refresh is left to RefreshQueries.
    OpenDocumentEx({.WindowType = dwtNK,
                    .Connection = tx,
                    .NewDocument = true,
                    .Params = {payable, description, supplier},
                    .RefreshQueries = {GridListaViewTable},
                    .Owner = this});
}

void TListNKFloatForm::OpenCurrentDocument()
{
    const int id = CurrentId();
    // An empty list or a row without an id opens nothing.
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    OpenDocumentByType(this, dkNK, id, {GridListaViewTable}, false);
}
