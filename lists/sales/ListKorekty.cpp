/*
 * Sets up the list of sales correction invoices on top of the shared document list form: one query
 * supplies the rows, and the constructor adapts the inherited grid, toolbar and pop-up menu. New
 * corrections start from an invoice picked in a dialog or from a blank document, and a row can
 * open the invoice it corrects. Those row actions read x_fs, b_anulowano and b_proforma from the
 * current row, so the query must keep returning them although only b_psys of the flags has a grid
 * column.
 */
#include "lists/sales/ListKorekty.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "platform/db/ListFilter.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {

TDocumentListKind salesCorrectionKind()
{
    TDocumentListKind k;
    k.Kind = dkKFS;
    k.WindowType = dwtKFS;
    k.RightNew = Right::CreateSalesDocuments;
    k.RightPrint = Right::ModifySalesDocuments;
    k.RightDelete = Right::DeleteSalesDocuments;
    k.RightListPrint = Right::PrintSalesDocumentLists;
    k.ItemSearchKind = 5;
    // The settlement history follows the payable a lowering correction
    // leaves the company owing.
    k.Payable = true;
    k.Delete = SalesCorrectionDeleteKind();
    return k;
}

} // namespace

// The period is half-open: with :OD 1 March and :DO 1 April, a correction dated 31 March is listed
// and one dated 1 April is not. :USER_ID = 0 lets rows of every customer through; any other id
// needs :TYLKO_PRZYPISANI_KONTRAHENCI to be true and the customer to pass the check for that user.
QString SalesCorrectionListSql()
{
    // The left joins keep corrections whose invoice is not in the system; their X_FS is null, so
    // B_PSYS is true and COALESCE turns the missing invoice flags into FALSE. REGION tests
    // B_POLSKA first, so a firm with both flags set gives 'PL'. F.ID settles the order of
    // corrections with the same date.
    return QStringLiteral(
               "SELECT F.ID, F.NR, F.DATA, F.IDX, CAST(KEL_DOC_NR(5, 0, F.NR) AS VARCHAR(25)) AS NUMER, "
               "K.NAZWAZWYCZAJOWA, K.NAZWA, K.NIP, K.SYMBOL, F.NUMERFS, F.WARTOSCBRUTTO, "
               "(F.X_FS IS NULL) AS B_PSYS, F.X_FS, COALESCE(S.B_ANULOWANO, FALSE) AS B_ANULOWANO, "
               "COALESCE(S.B_PROFORMA, FALSE) AS B_PROFORMA, W.NAZWA AS WALUTA, F.TERMINPLATNOSCI, "
               "F.IMIENAZWISKO, CASE WHEN K.B_POLSKA THEN 'PL' WHEN K.B_UE THEN 'UE' ELSE '' END AS REGION, "
               "GET_PROFIL_SYMBOL(5, F.ID) AS PROFIL_SYMBOL, "
               "DATE_TRUNC('MONTH', F.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC "
               "FROM KFS F LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA LEFT JOIN FS S ON S.ID = F.X_FS "
               "LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA "
               "WHERE F.DATA >= :OD AND F.DATA < :DO AND (") + kel::db::FilterTakesAll() + QStringLiteral(
               "  OR UPPER(F.NR) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR UPPER(COALESCE(K.NAZWAZWYCZAJOWA, '')) LIKE '%' || UPPER(:FILTER) || '%' "
               "  OR COALESCE(SameCyfry(K.NIP), '') LIKE '%' || UPPER(:FILTER) || '%') "
               "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(F.X_FIRMA, :USER_ID)) OR (:USER_ID = 0)) "
               "ORDER BY F.DATA DESC, F.ID DESC");
}

TListKorektyFloatForm::TListKorektyFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                             kel::db::Connection* Connection)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, salesCorrectionKind())
{
    setObjectName(QStringLiteral("ListKorektyFloatForm"));
    setWindowTitle(QStringLiteral("Faktury korygujące - SPRZEDAŻ"));
    SetListSql(SalesCorrectionListSql());
    HideGroupFilter();

    Grid->AddColumns({
        {"b_psys", "Korekta do faktury której nie ma w systemie", true},
        {"numer", "Korekta", true},
        {"numerfs", "Do faktury", true},
        {"data", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"nip", "NIP", false},
        {"wartoscbrutto", "Wartość brutto", true},
        {"waluta", "Waluta", true},
        {"symbol", "Symbol", true},
        {"region", "Region", true},
        {"imienazwisko", "Wystawił", false},
        {"profil_symbol", "Profil", true},
    });
    Grid->SetCheckColumn(QStringLiteral("b_psys"));
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetNumericColumn(QStringLiteral("wartoscbrutto"));
    Grid->SetFooter(QStringLiteral("wartoscbrutto"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));

    actDodaj->setText(QStringLiteral("&Nowa faktura korygująca"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actDrukujDokument->setText(QStringLiteral("Drukuj fakturę korygującą"));
    actZapiszPDF->setText(QStringLiteral("Zapisz jako (*.pdf)"));
    actSendEmail->setText(QStringLiteral("Wyślij pocztą"));
    actRozliczenie->setText(QStringLiteral("Historia rozliczenia faktury korygującej"));
    actFiltrPozycje->setToolTip(QStringLiteral("Wyszukaj towary w pozycjach korekt faktur sprzedaży"));
    actOtworzKorygowany = NewListAction("actOtworzKorygowany", QStringLiteral("Otwórz korygowany dokument"),
                                        &TListKorektyFloatForm::OpenCorrectedDocument);

    // Each insert goes before the action then at that index, so the order of these lines matters.
    // With A, B, C on the bar and none of the three there yet, the result is A, print, e-mail,
    // PDF, B, C.
    BarManager->insertAction(BarManager->actions().value(1), actDrukujDokument);
    BarManager->insertAction(BarManager->actions().value(2), actSendEmail);
    BarManager->insertAction(BarManager->actions().value(3), actZapiszPDF);
    BarManager->addAction(actFiltrPozycje);

    // QMenu::clear() deletes actions that the menu itself owns and no other widget shows, so the
    // inherited actions added again below must belong to another object.
    pmList->clear();
    pmList->addActions({actDodaj, actEdytuj, actUsun, actDrukujDokument});
    pmList->addSeparator();
    pmList->addAction(actOtworzKorygowany);
    pmList->addSeparator();
    pmList->addAction(actRozliczenie);
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});

    // Kept as a replaceable callable; its result must follow the sign convention that
    // NewDocument() reads.
    PickInvoice = [](QWidget* Owner) { return ShowSelectFakturaForm(Owner, true); };
}

void TListKorektyFloatForm::NewDocument()
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return;
    // A positive result is the id of the invoice to correct, 0 means nothing was chosen, and a
    // negative one asks for a blank correction. An unset PickInvoice counts as 0, so nothing
    // opens.
    const int invoice = PickInvoice ? PickInvoice(this) : 0;
    if (invoice == 0)
        return;
    if (invoice > 0) {
        // Made from the invoice on a transaction of its own, which the
        // correction window owns.
        OpenCorrectionOfInvoice(this, invoice, {});
        ReopenList();
        return;
    }
    // A correction of an invoice outside the system starts blank.
    TDocumentListForm::NewDocument();
}

void TListKorektyFloatForm::OpenCorrectedDocument()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    const int invoice = CurrentValue(QStringLiteral("x_fs")).toInt();
    // A null x_fs converts to 0, so corrections of invoices outside the system end here with the
    // message.
    if (invoice <= 0) {
        ShowError(QStringLiteral("Nie istnieje dokument powiązany z korektą „%1”")
                      .arg(CurrentValue(QStringLiteral("numer")).toString()),
                  this);
        return;
    }
    if (CurrentValue(QStringLiteral("b_anulowano")).toBool()) {
        ShowInfo(QStringLiteral("Faktura „%1” została anulowana.").arg(CurrentValue(QStringLiteral("numerfs")).toString()),
                 this);
        return;
    }
    // Opened only after all the checks, so none of the early returns above leaves a transaction
    // behind. It is passed on with the document and is not finished here.
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    QVariantList params;
    if (CurrentValue(QStringLiteral("b_proforma")).toBool())
        params = {36};
    OpenDocumentEx({.WindowType = dwtFS,
                    .Connection = tx,
                    .DocumentId = invoice,
                    .Params = params,
                    .RefreshQueries = {GridListaViewTable},
                    .Owner = this});
}

void TListKorektyFloatForm::UpdateActions()
{
    // The base goes first because the settlement action's state is set again below and must be the
    // last word.
    TDocumentListForm::UpdateActions();
    // The constructor creates this action only after setting the query and columns; an update
    // arriving before that has nothing more to set.
    if (!actOtworzKorygowany)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    // Matches the x_fs test in OpenCorrectedDocument(). A cancelled invoice leaves the action
    // enabled, and the user gets the explanation on using it.
    actOtworzKorygowany->setEnabled(rows && CurrentValue(QStringLiteral("x_fs")).toInt() > 0);
    actRozliczenie->setEnabled(rows);
}
