/*
 * Shows the sales receipts that carry no invoice and lets the user create, open, print, invoice,
 * correct, settle or mark the one under the cursor. The query delivers flags and amounts as
 * columns; UpdateActions reads them from the current row to enable the actions, and several action
 * methods test them again before they act. Marking, invoicing and correcting are handed to shared
 * sales routines, and after a mark or an invoice the list is reloaded on the same id. When
 * registered receipts or fiscal printers exist, a new receipt is started only after the printer
 * has answered.
 */
#include "lists/sales/ListParagony.h"

#include "lists/sales/SalesInvoiceActions.h"

#include "core/DrukarkiGlobals.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/generators/InvoicesFromIssues.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/FiscalPrinterDriver.h"

#include <QMenu>
#include <QTableView>
#include <QToolBar>

namespace {

// Builds the description of the list that the constructor hands to the base class. Being a free
// function, it can run in the initializer list, before the form's own members exist.
TDocumentListKind receiptKind()
{
    TDocumentListKind k;
    k.Kind = dkFS;
    k.WindowType = dwtParagon;
    k.RightNew = Right::CreateSalesDocuments;
    // Printing a receipt takes the modify right. UpdateActions and OutputCurrentDocument test the
    // same right by themselves, so a change here has to be made there too.
    k.RightPrint = Right::ModifySalesDocuments;
    k.RightDelete = Right::DeleteSalesDocuments;
    k.RightListPrint = Right::PrintSalesDocumentLists;
    k.RightSettle = Right::SettleReceivablesAndPayables;
    k.ItemSearchKind = 26;
    k.Delete = ReceiptDeleteKind();
    return k;
}

} // namespace

QString FiscalReceiptListSql()
{
    // One selection of both kinds of rows the list shows: the receipts
    // (B_PF) and the rows that lost their receipt and their invoice side
    // alike, whose numbers are marked as an error. A row without its pro
    // forma flag is no pro forma.
    return QStringLiteral(
        "SELECT F.ID, F.NR, F.DATA, F.IDX, F.IDXPAR, "
        "CASE WHEN COALESCE(F.B_PF, FALSE) THEN T.NUMER ELSE 'BŁĄD ' || COALESCE(T.NUMER, '') END AS NUMER, "
        "CASE WHEN COALESCE(F.B_PF, FALSE) THEN F.NRPAR ELSE 'BŁĄD ' || COALESCE(F.NRPAR, '') END AS NRPAR, "
        "CAST(F.WARTOSCBRUTTO / COALESCE(NULLIF(F.KURSWALUTY, 0), 1) AS NUMERIC(16,2)) AS WARTOSCBRUTTORABAT, "
        "CASE WHEN COALESCE(F.B_ANULOWANO, FALSE) THEN 'ANULOWANO' ELSE K.NAZWAZWYCZAJOWA END AS NAZWAZWYCZAJOWA, "
        "K.NAZWA, K.FIRMA_ADRES, K.SYMBOL, K.NIP, F.X_FIRMA, "
        "NOT COALESCE(F.B_WYDANO, FALSE) AS B_WZ, "
        "N.KWOTA, CAST(N.KWOTA * COALESCE(F.KURSWALUTY, 1) AS NUMERIC(16,2)) AS KWOTA_PLN, N.ID AS NID, "
        "N.TERMINPLATNOSCI, COALESCE(N.B_ROZLICZ_ISTNIEJACYM, FALSE) AS B_ROZLICZ_ISTNIEJACYM, "
        "COALESCE(N.TERMINPLATNOSCI < CURRENT_DATE AND N.KWOTA > 0, FALSE) AS B_SPZ, "
        "COALESCE(F.B_PF, FALSE) AS B_PF, COALESCE(F.B_FS, FALSE) AS B_FS, "
        "COALESCE(F.B_ANULOWANO, FALSE) AS B_ANULOWANO, F.IMIENAZWISKO, F.NRDF, "
        "NOT COALESCE(F.ZAREJ, FALSE) AS DRUK, "
        "W.NAZWA AS WALUTA, "
        "CASE WHEN K.B_POLSKA THEN 'PL' WHEN K.B_UE THEN 'UE' ELSE '' END AS REGION, "
        "CAST(PR.SYMBOL AS VARCHAR(3)) AS PROFIL_SYMBOL, "
        "DATE_TRUNC('MONTH', F.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC "
        "FROM FS F "
        "CROSS JOIN LATERAL (SELECT CAST(KEL_DOC_NR(3, 1, F.NR) AS VARCHAR(20)) AS NUMER) T "
        "LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA "
        "LEFT JOIN LATERAL (SELECT R.ID, R.KWOTA, R.TERMINPLATNOSCI, R.B_ROZLICZ_ISTNIEJACYM "
        "  FROM NALEZNOSC R WHERE R.TYPDOKUMENTU = 3 AND R.X_DOKUMENT = F.ID ORDER BY R.ID LIMIT 1) N ON TRUE "
        "LEFT JOIN LATERAL (SELECT P.SYMBOL FROM PROFIL_X_DOKUMENT D JOIN PROFIL P ON P.ID = D.X_PROFIL "
        "  WHERE D.TYP = 3 AND D.X_DOKUMENT = F.ID ORDER BY D.ID DESC LIMIT 1) PR ON TRUE "
        "LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA "
        "WHERE F.DATA >= :OD AND F.DATA < :DO "
        "AND NOT COALESCE(F.B_FS, FALSE) AND COALESCE(F.B_PROFORMA, FALSE) = FALSE "
        // A row without a number or a customer is still found by an empty filter.
        "AND (COALESCE(T.NUMER, '') ILIKE '%' || :FILTER || '%' "
        "  OR K.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%' OR SameCyfry(K.NIP) ILIKE '%' || :FILTER || '%') "
        "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(F.X_FIRMA, :USER_ID)) OR (:USER_ID = 0)) "
        "ORDER BY F.DATA DESC, F.IDXPAR DESC NULLS LAST, F.ID DESC");
}

// The grid, the menu and the shared actions come from the base constructor. This one gives them
// the receipt's query, columns and texts, adds four actions of its own and then builds the menu,
// which needs those actions to exist.
TListParagonyFloatForm::TListParagonyFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                               kel::db::Connection* Connection)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, receiptKind())
{
    setObjectName(QStringLiteral("ListParagonyFloatForm"));
    setWindowTitle(QStringLiteral("Paragony  - SPRZEDAŻ"));
    SetListSql(FiscalReceiptListSql());
    HideGroupFilter();

    // The names are the query's column aliases in lower case. A rename in the query has to be
    // followed here, in the column settings below and in the CurrentValue calls of the other
    // methods.
    Grid->AddColumns({
        {"druk", "Paragon niezarejestrowany na drukarce fiskalnej", true},
        {"b_wz", "Brak WZ", true},
        {"b_spz", "Spóźniona płatność", true},
        {"nrpar", "Paragon", true},
        {"data", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"wartoscbruttorabat", "Wartość", true},
        {"waluta", "Waluta", true},
        {"kwota", "Do zapłaty", true},
        {"firma_adres", "Adres", false},
        {"imienazwisko", "Wystawił", false},
        {"kwota_pln", "Do zapłaty [zł]", false},
        {"symbol", "Symbol", false},
        {"nrdf", "Drukarka", false},
        {"region", "Region", false},
        {"profil_symbol", "Profil", true},
    });
    Grid->SetCheckColumn(QStringLiteral("druk"));
    Grid->SetCheckColumn(QStringLiteral("b_wz"), true);
    Grid->SetCheckColumn(QStringLiteral("b_spz"), true);
    Grid->SetDocNumberColumn(QStringLiteral("nrpar"));
    Grid->SetRangeColumn(QStringLiteral("wartoscbruttorabat"));
    Grid->SetRangeColumn(QStringLiteral("kwota"));
    Grid->SetNumericColumn(QStringLiteral("kwota_pln"));
    Grid->SetFooter(QStringLiteral("wartoscbruttorabat"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("kwota"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("nrpar"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));

    actDodaj->setText(QStringLiteral("&Nowy paragon"));
    actDodaj->setToolTip(QStringLiteral("Nowy paragon"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actEdytuj->setToolTip(QStringLiteral("Otwórz paragon"));
    actUsun->setToolTip(QStringLiteral("Usuń paragon"));
    actDrukujDokument->setText(QStringLiteral("Drukuj paragon"));
    actRozliczenie->setText(QStringLiteral("Historia rozliczeń paragonu"));
    BarManager->addAction(actFiltrPozycje);

    actRozlicz = NewListAction("actRozlicz", QStringLiteral("Rozlicz należność"), &TListParagonyFloatForm::Settle);
    actFaktura = NewListAction("actFaktura", QStringLiteral("Wystaw fakturę do paragonu"),
                               &TListParagonyFloatForm::InvoiceForReceipt);
    actKorekta =
        NewListAction("actKorekta", QStringLiteral("Wystaw korektę do paragonu"), &TListParagonyFloatForm::Correction);
    actZarejestrowany =
        NewListAction("actZarejestrowany", QStringLiteral("Paragon został zarejestrowany na drukarce fiskalnej"),
                      &TListParagonyFloatForm::MarkRegistered);

    // QMenu::clear deletes actions that the menu itself owns and that no other widget shows, so
    // the shared actions added back here must belong to another object.
    pmList->clear();
    pmList->addActions({actDodaj, actEdytuj, actDrukujDokument});
    pmList->addSeparator();
    pmList->addActions({actRozlicz, actRozliczenie});
    pmList->addSeparator();
    pmList->addActions({actFaktura, actKorekta});
    pmList->addSeparator();
    pmList->addAction(actZarejestrowany);
    pmList->addSeparator();
    pmList->addAction(actUsun);
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});
    // Refreshes the actions just before the menu appears, so that its entries match the row the
    // cursor is on at that moment.
    connect(pmList, &QMenu::aboutToShow, this, &TListParagonyFloatForm::UpdateActions);
}

// The base class sets its own states first and this list then overrides them, so the base call has
// to stay at the top. The row's state comes from the loaded columns and is as old as the last
// refresh.
void TListParagonyFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // actZarejestrowany is the last of the four own actions to be created. Once it is set the
    // other three exist too, so they need no test of their own.
    if (!actZarejestrowany)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    const QVariant open = CurrentValue(QStringLiteral("kwota"));
    const QVariant value = CurrentValue(QStringLiteral("wartoscbruttorabat"));
    // An empty amount becomes an empty optional, not a zero. That keeps a receipt without a
    // receivable apart from one that is fully paid.
    const std::optional<kel::Decimal> due = open.isNull() ? std::nullopt : kel::Decimal::parse(open.toString());
    const std::optional<kel::Decimal> gross = value.isNull() ? std::nullopt : kel::Decimal::parse(value.toString());

    actDrukujDokument->setEnabled(rows && has(Right::ModifySalesDocuments));
    actDodaj->setEnabled(CanAdd() && has(Right::CreateSalesDocuments));
    actUsun->setEnabled(CanDelete() && rows && has(Right::DeleteSalesDocuments));
    // With 25.00 due the action is offered; with 0.00, a negative amount or no receivable it is
    // not.
    actRozlicz->setEnabled(rows && has(Right::SettleReceivablesAndPayables) && due && due->sign() > 0);
    actFaktura->setEnabled(rows && !CurrentValue(QStringLiteral("b_fs")).toBool() && has(Right::CreateSalesDocuments));
    actKorekta->setEnabled(rows && has(Right::CreateSalesDocuments));
    // A history is offered when the amount due differs from the value: 123.00 against 123.00
    // disables it, 23.00 against 123.00 enables it. A missing receivable also differs from a value
    // and enables it, while two empty amounts are equal.
    actRozliczenie->setEnabled(rows && due != gross);
    // Only for a receipt the program did not see registered; marking needs
    // the print right.
    const bool unregistered = rows && CurrentValue(QStringLiteral("b_pf")).toBool() &&
                              CurrentValue(QStringLiteral("druk")).toBool();
    actZarejestrowany->setVisible(unregistered);
    actZarejestrowany->setEnabled(unregistered && has(Right::ModifySalesDocuments));
    // Printing and exporting the list depend on the right alone, so both stay enabled when the
    // list is empty.
    actDrukuj->setEnabled(has(Right::PrintSalesDocumentLists));
    actExport->setEnabled(has(Right::PrintSalesDocumentLists));
}

// Checks the right, then the fiscal printer, and leaves the opening of the window to the base
// class. A failed check returns before a document is started.
void TListParagonyFloatForm::NewDocument()
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return;
    try {
        // One registered receipt is enough to require the printer, even if no printer is on record
        // now. When both answers are no, the receipt is started without a test.
        if (HasRegisteredReceipts() || HasFiscalPrinters()) {
            if (!LoadDFConfig(true, this))
                return;
            // The settings are loaded first because the connection test works with DFConfig and
            // DFTexts.
            if (!FiscalPrinterDriver().CheckConnection(DFConfig, DFTexts)) {
                ShowInfo(QStringLiteral("Brak komunikacji z drukarką fiskalną"), this);
                return;
            }
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        return;
    }
    // This call stands outside the try block, so a database error raised while the document is
    // being opened is not reported by the handler above.
    TDocumentListForm::NewDocument();
}

// Puts one refusal in front of the base method: a cancelled receipt is reported by its number and
// not opened. An empty list or a zero id ends quietly.
void TListParagonyFloatForm::OpenCurrentDocument()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    if (CurrentValue(QStringLiteral("b_anulowano")).toBool()) {
        ShowInfo(QStringLiteral("Paragon „%1” został anulowany.").arg(CurrentValue(QStringLiteral("nr")).toString()),
                 this);
        return;
    }
    TDocumentListForm::OpenCurrentDocument();
}

void TListParagonyFloatForm::OutputCurrentDocument(OutputMode Mode)
{
    const int id = CurrentId();
    // The action is offered only with the print right; the receipt window
    // prints it at once (on the fiscal printer when there is one).
    if (!ListOpen() || QList->rowCount() == 0 || id == 0
        || !HasRight(CurrentUserId, Right::ModifySalesDocuments, false))
        return;
    // The receipt window works on this transaction, so without a connection there is nothing to
    // open.
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    OpenDocumentEx({.WindowType = dwtParagon, .Connection = tx, .DocumentId = id, .Action = Mode, .Owner = this});
}

// Repeats the conditions under which UpdateActions shows the action, because the method is public
// and can be called without it. A row marked "BŁĄD" has b_pf false and is left alone.
void TListParagonyFloatForm::MarkRegistered()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0 || !CurrentValue(QStringLiteral("b_pf")).toBool() ||
        !CurrentValue(QStringLiteral("druk")).toBool())
        return;
    // The reload brings druk back as false for this receipt, after which the action is hidden for
    // it.
    if (MarkReceiptRegistered(this, id, CurrentValue(QStringLiteral("nrpar")).toString()))
        RefreshList(id);
}

void TListParagonyFloatForm::InvoiceForReceipt()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (CurrentValue(QStringLiteral("b_fs")).toBool()) {
        ShowInfo(QStringLiteral("Do tego paragonu faktura została już wystawiona."), this);
        return;
    }
    // Once invoiced the row belongs to the invoice list.
    if (CreateFSForReceipt(id, this, true))
        RefreshList(id);
}

// Leaves the work to the routine that corrects invoices, since a receipt is a row of the same
// table and is found by the same id.
void TListParagonyFloatForm::Correction()
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return;
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    OpenCorrectionOfInvoice(this, CurrentId(), {});
}

// The base class does the settling; this list supplies the message for a receipt with nothing left
// to pay.
void TListParagonyFloatForm::Settle()
{
    SettleCurrentReceivable(QStringLiteral("Paragon jest już rozliczony"));
}
