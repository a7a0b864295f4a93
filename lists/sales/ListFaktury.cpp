/*
 * Shows the sales invoices, with one statement for the rows and another for the footer's sums,
 * both put together from the same join and WHERE pieces. The constructor sets the statements,
 * columns and actions; PrepareShow then restores the saved view and, when the list was opened for
 * a purchase invoice, narrows it to related ids. Later filter changes set parameters first and
 * reopen the list after. The index of the view box decides the parameters, some columns and the
 * kind of a new document. The action handlers test the current row again before passing its id on.
 */
#include "lists/sales/ListFaktury.h"

#include "lists/sales/SalesInvoiceActions.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/conversions/CorrectionFromInvoice.h"
#include "documents/conversions/DocumentConversions.h"
#include "documents/generators/InvoicesFromIssues.h"
#include "platform/db/DbError.h"
#include "platform/db/ListFilter.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

const QString kDesignedCaption = QStringLiteral("Faktury - SPRZEDAŻ");
// These two names are the lower-case aliases of SalesInvoiceListSql. The flag and the number of
// the final invoice are shown and hidden together by applyView, so a renamed alias has to be
// changed here as well.
const QString kFinalInvoiceFlag = QStringLiteral("b_nofk");
const QString kFinalInvoiceNumber = QStringLiteral("fk_numer");

TDocumentListKind salesInvoiceKind()
{
    // The filled structure goes to the base form's constructor. Delete has to stay set, because
    // CancelInvoice dereferences it without a test.
    TDocumentListKind k;
    k.Kind = dkFS;
    k.WindowType = dwtFS;
    k.RightNew = Right::CreateSalesDocuments;
    k.RightPrint = Right::ModifySalesDocuments;
    k.RightDelete = Right::DeleteSalesDocuments;
    k.RightListPrint = Right::PrintSalesDocumentLists;
    k.RightSettle = Right::SettleReceivablesAndPayables;
    k.ItemSearchKind = 3;
    k.Delete = SalesInvoiceDeleteKind();
    return k;
}

// Writes the ids as a PostgreSQL array literal, which the statement casts to integer[]: 4 and 7
// become "{4,7}". An empty list becomes "{}", a valid array that matches no invoice.
QString intArray(const QList<int>& Ids)
{
    QStringList parts;
    parts.reserve(Ids.size());
    for (int id : Ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The pieces the list and its footer's sums share, so that both read the
// same invoices. KEL_DOC_NR of the invoice number: the kind's prefix, a
// blank and NR; the two prefixes are read once for the whole answer.
QString numberJoin()
{
    // The inner SELECT has no FROM, so it yields exactly one row and the cross join can neither
    // drop nor repeat an invoice. With a prefix "AB" and NR "15" the number is "AB 15". A null
    // B_PROFORMA counts as no pro forma. listWhere searches the result as T.NUMER, so the alias T
    // must stay.
    return QStringLiteral(
        "CROSS JOIN LATERAL (SELECT CAST(CASE WHEN COALESCE(F.B_PROFORMA, FALSE) "
        "  THEN (SELECT GetSkrotTypuDokumentu(3, 2)) ELSE (SELECT GetSkrotTypuDokumentu(3, 0)) END "
        "  || ' ' || F.NR AS VARCHAR(25)) AS NUMER) T ");
}

// The receivable, taken once (the first by id), so no DISTINCT is needed.
QString receivableJoin()
{
    // LEFT JOIN with ON TRUE keeps an invoice that has no receivable; its N columns are then null,
    // which is why the list wraps the flags built from them in COALESCE. The alias N is also read
    // by valueJoin.
    return QStringLiteral(
        "LEFT JOIN LATERAL (SELECT R.ID, R.KWOTA, R.NALEZNOSC, R.TERMINPLATNOSCI, R.B_ROZLICZ_ISTNIEJACYM "
        "  FROM NALEZNOSC R WHERE R.TYPDOKUMENTU = 3 AND R.X_DOKUMENT = F.ID ORDER BY R.ID LIMIT 1) N ON TRUE ");
}

QString valueJoin()
{
    // The order of the branches matters, as an advance invoice is valued by its advance before
    // anything else is looked at. With WARTOSCBRUTTO 1230 and ZALICZKA 300 an advance invoice
    // counts 300, and an ordinary one 1230. An invoice with X_FS_ZALICZKA set takes the amount of
    // its receivable, or null when it has none. Because of that branch a source named N with a
    // NALEZNOSC column has to be joined earlier in the statement.
    return QStringLiteral(
        "CROSS JOIN LATERAL (SELECT CAST(CASE WHEN COALESCE(F.B_ZALICZKA, FALSE) THEN F.ZALICZKA "
        "  WHEN F.X_FS_ZALICZKA IS NOT NULL THEN N.NALEZNOSC ELSE F.WARTOSCBRUTTO END AS NUMERIC(16,2)) AS WARTOSC) V ");
}

// One text serves every combination of filters because the optional tests have their own off
// switch: 0 in :X_FORMAPLATNOSCI, :USER_ID or :GRUPA_ID, and true in :ALL. With :ALL false only
// the invoices in :IDS pass, and the period and other conditions still apply to them. The period
// is half-open, so an invoice dated exactly :DO is left out. The text reads T.NUMER, so numberJoin
// has to come before it.
QString listWhere()
{
    return QStringLiteral(
        "WHERE F.DATA >= :OD AND F.DATA < :DO AND F.B_FS "
        // The number, the pro forma number, the customer's name (a cancelled
        // invoice shows and matches "ANULOWANO" instead), address and the
        // digits of the NIP. An empty filter takes every invoice: said
        // first, the server drops the test when it plans the statement
        // rather than trying it on every invoice.
        "AND (") + kel::db::FilterTakesAll() + QStringLiteral(
        "  OR T.NUMER ILIKE '%' || :FILTER || '%' OR F.NRPROFORMA ILIKE '%' || :FILTER || '%' "
        "  OR (COALESCE(F.B_ANULOWANO, FALSE) AND 'ANULOWANO' ILIKE '%' || :FILTER || '%') "
        "  OR (NOT COALESCE(F.B_ANULOWANO, FALSE) AND F.X_FIRMA IN (SELECT A.ID FROM FIRMA A "
        "    WHERE A.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%')) "
        "  OR F.X_FIRMA IN (SELECT B.ID FROM FIRMA B WHERE B.FIRMA_ADRES ILIKE '%' || :FILTER || '%' "
        "    OR SameCyfry(B.NIP) ILIKE '%' || :FILTER || '%')) "
        "AND (:ALL OR F.ID = ANY (CAST(:IDS AS integer[]))) "
        "AND COALESCE(F.B_PROFORMA, FALSE) = :PROFORMA "
        "AND (COALESCE(F.B_ZALICZKA, FALSE) = :ZALICZKA OR :FV) "
        "AND (F.X_FORMAPLATNOSCI = :X_FORMAPLATNOSCI OR :X_FORMAPLATNOSCI = 0) "
        "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(F.X_FIRMA, :USER_ID)) OR (:USER_ID = 0)) "
        "AND (:GRUPA_ID = 0 OR KEL_GET_FIRMAWGRUPIE(F.X_FIRMA, :GRUPA_ID)) ");
}

} // namespace

// The aliases, in lower case, are the field names that the columns, the hints and the action
// handlers ask for. An advance invoice and its final invoice meet through a shared id: if
// X_FS_ZALICZKA_DODATKOWA is 10 and no invoice has X_FS_ZALICZKA 10, B_NOFK is true and FK_NUMER
// is empty. The sum over the lines is an aggregate without GROUP BY, so an invoice without lines
// still keeps its row, with a null ILOSC. The joins are put together in a fixed order, since
// valueJoin reads N from receivableJoin.
QString SalesInvoiceListSql()
{
    // One row per invoice, in the list's order (newest year first, then by
    // index), read in blocks: the invoices are taken in that order from the
    // list's index and each row's values (the receivable, the profile, the
    // lines, the final invoice of an advance chain, ...) are looked up by
    // its id, so the first rows come without the whole answer being joined
    // or sorted. The receivable, the profile link and the final invoice are
    // taken once each (the first by id), so no DISTINCT is needed.
    //
    // The filter of the box is decided on the invoice itself: the customer's
    // columns through the set of customers that match, which is found once
    // for all invoices rather than tried on every row.
    return QStringLiteral(
        "SELECT F.ID, F.NR, F.DATA, F.IDX, T.NUMER, "
        "V.WARTOSC AS WARTOSCBRUTTORABAT, "
        "CAST(V.WARTOSC * F.KURSWALUTY AS NUMERIC(16,2)) AS WARTOSCBRUTTO_PLN, "
        "CASE WHEN COALESCE(F.B_ANULOWANO, FALSE) THEN 'ANULOWANO' ELSE K.NAZWAZWYCZAJOWA END AS NAZWAZWYCZAJOWA, "
        "K.NAZWA, K.SYMBOL, K.FIRMA_ADRES, K.NIP, F.X_FIRMA, "
        "NOT COALESCE(F.B_WYDANO, FALSE) AS B_WZ, "
        "N.KWOTA, N.ID AS NID, N.TERMINPLATNOSCI, COALESCE(N.B_ROZLICZ_ISTNIEJACYM, FALSE) AS B_ROZLICZ_ISTNIEJACYM, "
        "CAST(N.KWOTA * F.KURSWALUTY AS NUMERIC(16,2)) AS KWOTA_PLN, "
        "COALESCE(N.TERMINPLATNOSCI < CURRENT_DATE AND N.KWOTA > 0, FALSE) AS B_SPZ, "
        "W.NAZWA AS WALUTA, F.X_WALUTA, F.KURSWALUTY, "
        "F.B_FS, F.B_PF, F.ZAREJ, F.B_PROFORMA, F.B_ANULOWANO, F.B_ZALICZKA, F.ZALICZKA, F.B_FE, F.B_BRUTTO, "
        "F.NRPAR, F.NRPROFORMA, F.NRDF, F.IMIENAZWISKO, F.X_FORMAPLATNOSCI, F.X_FS_ZALICZKA, "
        "F.X_FS_ZALICZKA_DODATKOWA, "
        "EXISTS (SELECT 1 FROM KFS C WHERE C.X_FS = F.ID) AS B_KFS, "
        "CASE WHEN COALESCE(F.X_ZMO, 0) <> 0 THEN KEL_DOC_NR(23, 0, Z.NR) ELSE '' END AS ZMO_NUMER, "
        "COALESCE(F.X_ZMO, 0) AS X_ZMO, "
        "CASE WHEN COALESCE(F.X_OS, 0) <> 0 THEN KEL_DOC_NR(24, 0, O.NR) ELSE '' END AS OS_NUMER, "
        "COALESCE(F.X_OS, 0) AS X_OS, "
        "M.NAZWA AS OZNACZENIE_DOKUMENTU, "
        "P.ILOSC, "
        "CASE WHEN F.X_FS_ZALICZKA_DODATKOWA IS NOT NULL THEN COALESCE(FK.NUMER, '') ELSE '' END AS FK_NUMER, "
        "(F.X_FS_ZALICZKA_DODATKOWA IS NOT NULL AND FK.ID IS NULL) AS B_NOFK, "
        "CASE WHEN K.B_POLSKA THEN 'PL' WHEN K.B_UE THEN 'UE' ELSE '' END AS REGION, "
        // GET_PROFIL_SYMBOL(3, F.ID): the document's latest profile link.
        "CAST(PR.SYMBOL AS VARCHAR(3)) AS PROFIL_SYMBOL, "
        "DATE_TRUNC('MONTH', F.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC, "
        "COALESCE(P.ZW, FALSE) AS B_VAT_ZW, "
        "(COALESCE(P.ZW, FALSE) AND COALESCE(F.UWAGI_VAT_ZW, '') = '') AS B_UWAGI_VAT_ZW "
        "FROM FS F ") +
        numberJoin() + QStringLiteral("LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA ") + receivableJoin() + valueJoin() +
        QStringLiteral(
        "LEFT JOIN LATERAL (SELECT P.SYMBOL FROM PROFIL_X_DOKUMENT D JOIN PROFIL P ON P.ID = D.X_PROFIL "
        "  WHERE D.TYP = 3 AND D.X_DOKUMENT = F.ID ORDER BY D.ID DESC LIMIT 1) PR ON TRUE "
        "LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA "
        "LEFT JOIN ZMO Z ON Z.ID = F.X_ZMO "
        "LEFT JOIN OS O ON O.ID = F.X_OS "
        "LEFT JOIN FS_OZNACZENIE M ON M.ID = F.X_FS_OZNACZENIE "
        "LEFT JOIN LATERAL (SELECT SUM(L.ILOSC) AS ILOSC, BOOL_OR(L.X_VAT = -6) AS ZW "
        "  FROM FS_X_POZYCJA L WHERE L.X_FS = F.ID) P ON TRUE "
        "LEFT JOIN LATERAL (SELECT G.ID, KEL_DOC_NR(3, 0, G.NR) AS NUMER FROM FS G "
        "  WHERE G.X_FS_ZALICZKA = F.X_FS_ZALICZKA_DODATKOWA ORDER BY G.ID LIMIT 1) FK ON TRUE ") +
        listWhere() +
        // The order of FS_LISTA_IDX.
        QStringLiteral("ORDER BY EXTRACT(YEAR FROM F.DATA) DESC, F.IDX DESC, F.ID DESC");
}

// FS_NALEZNOSC takes the alias N here, so valueJoin works unchanged and reads its NALEZNOSC
// column. Using listWhere again also means that the statement needs the same parameters as the
// list. A condition added to only one of the two statements would make the footer disagree with
// the rows.
QString SalesInvoiceTotalsSql()
{
    // The invoices of the list with the values its footer sums, without the
    // lookups of the other columns. The first receivable of each invoice
    // (the one the list shows) is kept per invoice in FS_NALEZNOSC by the
    // receivables' triggers: one row per invoice, where gathering it from
    // the receivables cost more than the rest of the sums.
    return QStringLiteral(
               "SELECT F.ID, V.WARTOSC AS WARTOSCBRUTTORABAT, "
               "CAST(V.WARTOSC * F.KURSWALUTY AS NUMERIC(16,2)) AS WARTOSCBRUTTO_PLN, N.KWOTA, "
               "CAST(N.KWOTA * F.KURSWALUTY AS NUMERIC(16,2)) AS KWOTA_PLN FROM FS F ") +
        numberJoin() + QStringLiteral("LEFT JOIN FS_NALEZNOSC N ON N.X_FS = F.ID ") + valueJoin() + listWhere();
}

// Walks from the purchase invoice to the sales invoices in three steps: the cost rows of
// GET_KOSZT_FZ with WYD_TYP 11 name lines of WZ_X_TOWAR, those lines name their X_WZ, and WZ_X_FS
// links these to invoices. An invoice reached through several lines is returned once, and the ids
// come in ascending order. The list is empty when nothing was found.
QList<int> SalesInvoicesOfPurchase(kel::db::Connection& Connection, int PurchaseInvoiceId)
{
    kel::db::Query q(Connection,
                     QStringLiteral("SELECT DISTINCT L.X_FS FROM WZ_X_FS L WHERE L.X_WZ IN ("
                                    "SELECT T.X_WZ FROM WZ_X_TOWAR T WHERE T.ID IN ("
                                    "SELECT K.X_WYD_X_TOWAR FROM GET_KOSZT_FZ(:FZ) K WHERE K.WYD_TYP = 11)) "
                                    "ORDER BY 1"));
    q.setParam(QStringLiteral("FZ"), PurchaseInvoiceId);
    q.open();
    QList<int> ids;
    for (bool more = q.first(); more; more = q.next())
        ids << q.field(0).asInteger();
    return ids;
}

// PurchaseId 0 means that the list was not opened for a purchase invoice; the box that switches
// that restriction is then hidden. The ids themselves are looked up later, in PrepareShow, so the
// constructor runs no query of its own for them.
TListFakturyFloatForm::TListFakturyFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                             kel::db::Connection* Connection, int PurchaseId,
                                             const QString& PurchaseNumber)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, salesInvoiceKind())
    , m_purchaseId(PurchaseId)
    , m_purchaseNumber(PurchaseNumber)
    , m_caption(kDesignedCaption)
{
    setObjectName(QStringLiteral("ListFakturyFloatForm"));
    setWindowTitle(m_caption);
    SetListSql(SalesInvoiceListSql());
    Grid->SetTotalsSql(SalesInvoiceTotalsSql());
    // A company's invoices of many years: the window shows the first rows
    // at once and reads the rest while the user looks at them.
    QList->setReadInBlocks(true);
    // True in :ALL makes the statement ignore :IDS, yet :IDS still needs a valid array literal
    // because the statement casts it in any case. An empty text would not convert to integer[].
    SetParam(QStringLiteral("ALL"), true);
    SetParam(QStringLiteral("IDS"), QStringLiteral("{}"));
    SetParam(QStringLiteral("X_FORMAPLATNOSCI"), 0);

    // The columns, in the order and with the visibility they are designed with.
    Grid->AddColumns({
        {"b_pf", "Do faktury został wystawiony paragon", true},
        {"b_wz", "Towar z faktury nie został wydany z magazynu", true},
        {"b_fe", "Faktura eksportowa", false},
        {"b_nofk", "Do faktury zaliczkowej nie została wystawiona faktura końcowa", true},
        {"b_spz", "Faktura nie została rozliczona w terminie", true},
        {"b_kfs", "Do faktury została wystawiona korekta", true},
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"nip", "NIP", false},
        {"wartoscbruttorabat", "Wartość", true},
        {"waluta", "Waluta", true},
        {"kwota", "Do zapłaty", true},
        {"firma_adres", "Adres", false},
        {"imienazwisko", "Wystawił", false},
        {"kwota_pln", "Do zapłaty [zł]", false},
        {"symbol", "Symbol", false},
        {"zmo_numer", "Zamówienie", false},
        {"nrpar", "Numer paragonu", false},
        {"nrproforma", "Numer proforma", false},
        {"os_numer", "Oferta", false},
        {"fk_numer", "Faktura końcowa", false},
        {"wartoscbrutto_pln", "Wartość PLN", true},
        {"nrdf", "Drukarka", false},
        {"profil_symbol", "Profil", true},
        {"b_brutto", "Netto/Brutto", true},
        {"oznaczenie_dokumentu", "Oznaczenie dokumentu", false},
        {"ilosc", "Ilość produktów", false},
        {"region", "Region", false},
        {"b_vat_zw", "Faktura zawiera pozycje zwolnione z VAT", true},
        {"b_uwagi_vat_zw", "Brak informacji o podstawie prawnej dotyczącej zwolnienia z VAT", true},
    });
    for (const char* f : {"b_pf", "b_fe", "b_kfs", "b_brutto", "b_vat_zw", "b_uwagi_vat_zw"})
        Grid->SetCheckColumn(QString::fromLatin1(f));
    for (const char* f : {"b_wz", "b_nofk", "b_spz"})
        Grid->SetCheckColumn(QString::fromLatin1(f), true);
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    // Sorted by the server along the indexes FS_LISTA_NR_IDX and
    // FS_LISTA_DATA_IDX: the first rows of the new order come at once.
    Grid->SetServerOrder(QStringLiteral("numer"), {QStringLiteral("KEL_NR_SORTKEY(F.NR)"), QStringLiteral("F.ID")});
    // The id as second key gives invoices of the same date a fixed order, so rows read in separate
    // blocks are neither repeated nor skipped.
    Grid->SetServerOrder(QStringLiteral("data"), {QStringLiteral("F.DATA"), QStringLiteral("F.ID")});
    Grid->SetRangeColumn(QStringLiteral("wartoscbruttorabat"));
    Grid->SetRangeColumn(QStringLiteral("kwota"));
    Grid->SetNumericColumn(QStringLiteral("kwota_pln"));
    Grid->SetNumericColumn(QStringLiteral("wartoscbrutto_pln"));
    Grid->SetNumericColumn(QStringLiteral("ilosc"), 3);
    // The four summed fields are the value columns that SalesInvoiceTotalsSql returns under the
    // same names. A sum on a further column needs that column in the totals statement too; the
    // count on the number does not.
    Grid->SetFooter(QStringLiteral("wartoscbruttorabat"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("kwota"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    Grid->SetFooter(QStringLiteral("kwota_pln"), TDocumentGrid::FooterSum, QStringLiteral(",0.00 zł"));
    Grid->SetFooter(QStringLiteral("wartoscbrutto_pln"), TDocumentGrid::FooterSum, QStringLiteral(",0.00 zł"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));

    // Toolbar.
    actDodaj->setText(QStringLiteral("&Nowa faktura"));
    actDodaj->setToolTip(QStringLiteral("Nowa faktura"));
    actUsun->setToolTip(QStringLiteral("Usuń fakturę"));
    actDrukujDokument->setText(QStringLiteral("&Drukuj fakturę"));
    actRozliczenie->setText(QStringLiteral("Historia rozliczeń faktury"));
    actFiltrPozycje->setText(QStringLiteral("Wyszukaj &pozycje"));
    actFiltrPozycje->setShortcut(QKeySequence(Qt::Key_F3));
    // With this context F3 works only while the focus is in this window or one of its children, so
    // several open lists do not compete for the key.
    actFiltrPozycje->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actNowaProForma = new TListAction(QStringLiteral("Faktura pro forma"), this);
    actNowaProForma->setObjectName(QStringLiteral("actNowaProForma"));
    connect(actNowaProForma, &QAction::triggered, this, [this] {
        // The parameters are swapped for this one call and put back afterwards. Without the
        // restore, the plain "new" button would go on creating pro formas in a view meant for
        // another kind.
        const QVariantList keep = NewDocumentParams;
        NewDocumentParams = {36};
        NewDocument();
        NewDocumentParams = keep;
    });
    auto* newMenu = new QMenu(this);
    newMenu->addAction(actNowaProForma);
    actDodaj->setMenu(newMenu);

    // Inserts before the third action of the bar. With fewer than three actions value(2) is null,
    // and Qt then appends instead.
    BarManager->insertAction(BarManager->actions().value(2), actDrukujDokument);
    BarManager->addAction(actSendEmail);
    BarManager->addAction(actZapiszPDF);
    BarManager->addAction(actFiltrPozycje);

    auto* lblWidok = new QLabel(QStringLiteral("&Widok:"), BarFilters);
    lblWidok->setContentsMargins(4, 0, 4, 0);
    cbWidok = new QComboBox(BarFilters);
    cbWidok->setObjectName(QStringLiteral("cbWidok"));
    cbWidok->addItems({QStringLiteral("Faktury"), QStringLiteral("Faktury pro forma"), QStringLiteral("Faktury zaliczkowe")});
    lblWidok->setBuddy(cbWidok);
    auto* lblForma = new QLabel(QStringLiteral("Forma płatności:"), BarFilters);
    lblForma->setContentsMargins(4, 0, 4, 0);
    cbFormaPlatnosci = new QComboBox(BarFilters);
    cbFormaPlatnosci->setObjectName(QStringLiteral("cbFormaPlatnosci"));
    cbFormaPlatnosci->setMinimumWidth(120);
    lblForma->setBuddy(cbFormaPlatnosci);
    // The label, the box and the separator are each inserted before this same action, so they end
    // up at the start of the bar in the order of the calls.
    QAction* first = BarFilters->actions().value(0);
    BarFilters->insertWidget(first, lblWidok);
    BarFilters->insertWidget(first, cbWidok);
    BarFilters->insertSeparator(first);
    BarFilters->addSeparator();
    BarFilters->addWidget(lblForma);
    BarFilters->addWidget(cbFormaPlatnosci);
    chkZakup = new QCheckBox(BarFilters);
    chkZakup->setObjectName(QStringLiteral("chkZakup"));
    // A widget in a toolbar is shown and hidden through the action that addWidget returns; hiding
    // the check box itself would not have a lasting effect.
    QAction* zakup = BarFilters->addWidget(chkZakup);
    zakup->setVisible(m_purchaseId != 0);

    // Connected only after the box has been filled, because adding the first item already changes
    // the current index and would call viewChanged during construction.
    connect(cbWidok, &QComboBox::currentIndexChanged, this, &TListFakturyFloatForm::viewChanged);
    connect(cbFormaPlatnosci, &QComboBox::currentIndexChanged, this, [this] {
        // Changes made before the window is shown are ignored here; PrepareShow sets this
        // parameter itself.
        if (!Shown())
            return;
        SetParam(QStringLiteral("X_FORMAPLATNOSCI"), cbFormaPlatnosci->currentData().toInt());
        ReopenList();
    });
    connect(chkZakup, &QCheckBox::toggled, this, &TListFakturyFloatForm::originToggled);

    actPFnaFV = NewListAction("actPFnaFV", QStringLiteral("Przekształć fakturę pro forma na fakturę VAT"),
                              &TListFakturyFloatForm::ProFormaToInvoice);
    actPFnaZaliczke =
        NewListAction("actPFnaZaliczke", QStringLiteral("Przekształć fakturę pro forma na fakturę zaliczkową"),
                      &TListFakturyFloatForm::ProFormaToAdvance);
    actPFnaZMO = NewListAction("actPFnaZMO", QStringLiteral("Przekształć fakturę proforma na zamówienie sprzedaży"),
                               &TListFakturyFloatForm::ProFormaToOrder);
    actFakturaKoncowa =
        NewListAction("actFakturaKoncowa", QStringLiteral("Wystaw fakturę rozliczeniową do faktury zaliczkowej"),
                      &TListFakturyFloatForm::FinalInvoice);
    actKolejnaZaliczka = NewListAction("actKolejnaZaliczka", QStringLiteral("Kolejna zaliczka do faktury"),
                                       &TListFakturyFloatForm::NextAdvance);
    actParagon =
        NewListAction("actParagon", QStringLiteral("Wystaw paragon do faktury"), &TListFakturyFloatForm::IssueReceipt);
    actKorekta =
        NewListAction("actKorekta", QStringLiteral("Wystaw korektę do faktury"), &TListFakturyFloatForm::Correction);
    actKorektaZaliczki = NewListAction("actKorektaZaliczki", QStringLiteral("Wystaw korektę do faktury zaliczkowej"),
                                       &TListFakturyFloatForm::AdvanceCorrection);
    actNowaZDokumentu =
        NewListAction("actNowaZDokumentu", QStringLiteral("Wystaw nową fakturę na podstawie tego dokumentu"),
                      &TListFakturyFloatForm::NewFromDocument);
    actNowaPFZDokumentu = NewListAction("actNowaPFZDokumentu",
                                        QStringLiteral("Wystaw nową fakturę pro forma na podstawie tego dokumentu"),
                                        &TListFakturyFloatForm::NewProFormaFromDocument);
    actRozlicz = NewListAction("actRozlicz", QStringLiteral("Rozlicz należność"), &TListFakturyFloatForm::Settle);
    actAnuluj = NewListAction("actAnuluj", QStringLiteral("Anuluj fakturę"), &TListFakturyFloatForm::CancelInvoice);
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actEdytuj->setToolTip(QStringLiteral("Otwórz fakturę"));

    // The menu is rebuilt from empty, so an action has to be named below to appear in it.
    // UpdatePopupActions adjusts what is visible each time the menu is about to open.
    pmList->clear();
    pmList->addActions({actPFnaFV, actPFnaZaliczke, actPFnaZMO, actFakturaKoncowa, actKolejnaZaliczka});
    pmList->addSeparator();
    pmList->addActions({actDodaj, actEdytuj, actDrukujDokument});
    pmList->addSeparator();
    pmList->addActions({actParagon, actKorekta, actKorektaZaliczki});
    pmList->addSeparator();
    pmList->addActions({actNowaZDokumentu, actNowaPFZDokumentu});
    pmList->addSeparator();
    pmList->addActions({actRozlicz, actRozliczenie});
    pmList->addSeparator();
    pmList->addActions({actAnuluj, actUsun});
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});
    connect(pmList, &QMenu::aboutToShow, this, &TListFakturyFloatForm::UpdatePopupActions);

    // At creation: the first view, with the final-invoice columns shown.
    {
        QSignalBlocker block(cbWidok);
        cbWidok->setCurrentIndex(0);
    }
    Grid->SetColumnVisible(kFinalInvoiceFlag, true);
    Grid->SetColumnVisible(kFinalInvoiceNumber, true);
    setViewParams();
}

void TListFakturyFloatForm::LoadSettings()
{
    // A stored index outside the box's entries is ignored and the current view stays. When the
    // stored index differs from the current one, setting it runs viewChanged; when it is equal, no
    // signal comes.
    const int view = ReadRegInt(SettingsKey(), QStringLiteral("WIDOK_FS"), 0);
    if (view >= 0 && view < cbWidok->count())
        cbWidok->setCurrentIndex(view);
}

void TListFakturyFloatForm::SaveSettings()
{
    // The view is stored by position, and setViewParams and applyView test the same positions.
    // Reordering the entries of cbWidok would change what stored settings mean, and both methods
    // would have to follow.
    WriteRegInt(SettingsKey(), QStringLiteral("WIDOK_FS"), cbWidok->currentIndex());
}

void TListFakturyFloatForm::setOriginCaption(bool On)
{
    setWindowTitle(On ? m_caption + QStringLiteral(" z dokumentu zakupu %1 ").arg(m_purchaseNumber) : m_caption);
}

// Brings the controls and parameters into agreement before the first read: the saved view, the
// restriction to a purchase invoice, the payment forms and finally the view's parameters and
// columns. Signals of the boxes it fills are blocked, so the handlers do not act on half-set
// state.
void TListFakturyFloatForm::PrepareShow()
{
    LoadSettings();
    {
        QSignalBlocker block(chkZakup);
        chkZakup->setText(QStringLiteral("dla %1").arg(m_purchaseNumber));
        chkZakup->setChecked(m_purchaseId != 0);
    }
    if (m_purchaseId != 0) {
        // The period boxes are cleared because listWhere tests the period along with the ids: an
        // invoice from outside the period would be missing even though its id is in :IDS. They
        // have to be cleared before SetStandardParams is called.
        OkresPanel->SetCRokChecked(false);
        OkresPanel->SetCOkresChecked(false);
        m_originIds = SalesInvoicesOfPurchase(QueryConnection(), m_purchaseId);
        SetParam(QStringLiteral("ALL"), false);
        SetParam(QStringLiteral("IDS"), intArray(m_originIds));
        setOriginCaption(true);
        SetStandardParams();
    } else {
        SetParam(QStringLiteral("ALL"), true);
    }
    {
        QSignalBlocker block(cbFormaPlatnosci);
        cbFormaPlatnosci->clear();
        kel::db::Query q(QueryConnection(),
                         QStringLiteral("SELECT 0 AS ID, 'Wszystkie' AS NAZWA UNION ALL "
                                        "SELECT ID, NAZWA FROM FORMAPLATNOSCI WHERE ID > -1000 "
                                        "ORDER BY 1, 2"));
        q.open();
        QVector<QPair<int, QString>> rows;
        for (bool more = q.first(); more; more = q.next())
            rows.append(qMakePair(q.field(0).asInteger(), q.field(1).asString()));
        // Sorts by the absolute value of the id, then by name, so that a negative id stands next
        // to its positive counterpart: -2, -1, 0, 1 become 0, then -1 and 1 by name, then -2. The
        // "Wszystkie" entry with id 0 therefore always comes first, and index 0 below means no
        // restriction.
        std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::abs(a.first) != std::abs(b.first) ? std::abs(a.first) < std::abs(b.first) : a.second < b.second;
        });
        for (const auto& [id, name] : rows)
            cbFormaPlatnosci->addItem(name, id);
        cbFormaPlatnosci->setCurrentIndex(0);
    }
    SetParam(QStringLiteral("X_FORMAPLATNOSCI"), 0);
    // Repeated here although viewChanged does the same, because a saved view equal to the current
    // one raises no signal in LoadSettings.
    setViewParams();
    applyView();
}

// Translates the view into the three switches of listWhere. Index 0 gives PROFORMA false, ZALICZKA
// false and FV true; FV turns the advance test off, so ordinary and advance invoices show
// together, without pro formas. Index 1 asks for pro formas that are not advances, and index 2 for
// advance invoices only. The parameters take effect when the list is next opened.
void TListFakturyFloatForm::setViewParams()
{
    const int view = cbWidok->currentIndex();
    SetParam(QStringLiteral("PROFORMA"), view == 1);
    SetParam(QStringLiteral("ZALICZKA"), view == 2);
    SetParam(QStringLiteral("FV"), view == 0);
}

void TListFakturyFloatForm::applyView()
{
    // Both final-invoice columns are hidden first and shown again by the branches that want them,
    // which leaves them hidden for pro formas alone.
    Grid->SetColumnVisible(kFinalInvoiceFlag, false);
    Grid->SetColumnVisible(kFinalInvoiceNumber, false);
    switch (cbWidok->currentIndex()) {
    case 1:
        Grid->SetColumnVisible(QStringLiteral("nrproforma"), false);
        Grid->SetColumnChoosable(QStringLiteral("nrproforma"), false);
        actDodaj->setText(QStringLiteral("Nowa faktura pro forma"));
        // The base form's "new" action then creates a document of the kind the view shows: 36
        // opens the invoice window for a pro forma, 37 for an advance, and an empty list for an
        // ordinary invoice.
        NewDocumentParams = {36};
        break;
    case 2:
        Grid->SetColumnChoosable(QStringLiteral("nrproforma"), true);
        actDodaj->setText(QStringLiteral("Nowa faktura zaliczkowa"));
        NewDocumentParams = {37};
        Grid->SetColumnVisible(kFinalInvoiceFlag, true);
        Grid->SetColumnVisible(kFinalInvoiceNumber, true);
        break;
    default:
        // Leaving the pro forma view makes the column choosable again but does not show it; that
        // is left to the user.
        Grid->SetColumnChoosable(QStringLiteral("nrproforma"), true);
        actDodaj->setText(QStringLiteral("Nowa faktura"));
        NewDocumentParams = {};
        Grid->SetColumnVisible(kFinalInvoiceFlag, true);
        Grid->SetColumnVisible(kFinalInvoiceNumber, true);
        break;
    }
}

void TListFakturyFloatForm::viewChanged()
{
    applyView();
    setViewParams();
    // The reopen comes last because it reads with the parameters that setViewParams has just set.
    ReopenList();
}

// Only :ALL is switched here. The ids found by PrepareShow stay in :IDS, so turning the box on
// again needs no new search. Turning it off removes the restriction but leaves the period boxes as
// they are.
void TListFakturyFloatForm::originToggled(bool On)
{
    if (!Shown())
        return;
    if (On) {
        OkresPanel->SetCRokChecked(false);
        OkresPanel->SetCOkresChecked(false);
        SetStandardParams();
    }
    SetParam(QStringLiteral("ALL"), !On);
    setOriginCaption(On);
    ReopenList();
}

// Sets the actions from the user's rights and the flags of the current row, after the base form
// has done its share. The handlers repeat the tests that matter, so this decides what is offered,
// not what is allowed.
void TListFakturyFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // The base form can ask for an update while the constructor is still running. actAnuluj is the
    // last action the constructor creates, so once it exists the others used below exist as well.
    if (!actAnuluj)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const bool proforma = CurrentValue(QStringLiteral("b_proforma")).toBool();
    const bool advance = CurrentValue(QStringLiteral("b_zaliczka")).toBool();
    const bool cancelled = CurrentValue(QStringLiteral("b_anulowano")).toBool();
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    // A null amount, as on an invoice without a receivable, becomes an empty optional rather than
    // zero, so "no receivable" and "nothing left to pay" remain different.
    const auto amount = [this](const QString& f) {
        const QVariant v = CurrentValue(f);
        return v.isNull() ? std::optional<kel::Decimal>() : kel::Decimal::parse(v.toString());
    };
    const std::optional<kel::Decimal> open = amount(QStringLiteral("kwota"));
    const std::optional<kel::Decimal> value = amount(QStringLiteral("wartoscbruttorabat"));
    const auto shownWhenEnabled = [](QAction* a, bool on) {
        a->setEnabled(on);
        a->setVisible(on);
    };

    actEdytuj->setEnabled(CanEdit() && rows && !cancelled);
    actDodaj->setEnabled(CanAdd() && has(Right::CreateSalesDocuments));
    shownWhenEnabled(actAnuluj, rows && has(Right::DeleteSalesDocuments) && !proforma);
    // An empty amount fails this test just as zero does, so settling is offered only while
    // something is still open.
    shownWhenEnabled(actRozlicz,
                     rows && has(Right::SettleReceivablesAndPayables) && !proforma && open && open->sign() > 0);
    shownWhenEnabled(actParagon, rows && !CurrentValue(QStringLiteral("b_pf")).toBool() && !proforma);
    shownWhenEnabled(actKorekta, rows && has(Right::CreateSalesDocuments) && !proforma && !advance);
    shownWhenEnabled(actKorektaZaliczki, rows && advance);
    shownWhenEnabled(actNowaZDokumentu, rows && !proforma && !advance);
    shownWhenEnabled(actNowaPFZDokumentu, rows);
    shownWhenEnabled(actPFnaFV, rows && proforma);
    shownWhenEnabled(actPFnaZaliczke, rows && proforma);
    // The history is offered when the open amount differs from the value. With 1230 open of 1230
    // nothing has been settled and the action is hidden; with 230 open of 1230 it shows.
    shownWhenEnabled(actRozliczenie, rows && !proforma && open != value);
    // The lookup of the final invoice stands last, so it is made only when the current row is an
    // advance invoice.
    actKolejnaZaliczka->setEnabled(rows && advance && FindFinalInvoiceForAdvance(CurrentId()) == 0);
    actDrukuj->setEnabled(has(Right::PrintSalesDocumentLists));
    actExport->setEnabled(has(Right::PrintSalesDocumentLists));
}

// Runs each time the context menu is about to open. UpdateActions has to go first, because the
// lines below overrule some of what it sets, such as the visibility of the receipt and of the
// advance correction.
void TListFakturyFloatForm::UpdatePopupActions()
{
    UpdateActions();
    const bool open = ListOpen();
    const bool rows = open && QList->rowCount() > 0;
    const bool proforma = CurrentValue(QStringLiteral("b_proforma")).toBool();
    const bool advance = CurrentValue(QStringLiteral("b_zaliczka")).toBool();
    int finalInvoice = 0;
    if (rows) {
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID FROM FS WHERE X_FS_ZALICZKA = :X ORDER BY ID LIMIT 1"));
        // The final invoice is found by the id the chain shares. A row without one gives 0 here,
        // and a result of 0 stands for no final invoice.
        q.setParam(QStringLiteral("X"), CurrentValue(QStringLiteral("x_fs_zaliczka_dodatkowa")).toInt());
        q.open();
        finalInvoice = q.isEmpty() ? 0 : q.field(0).asInteger();
    }
    // A pro forma that already has an order keeps the entry in the menu but greyed out; on other
    // kinds of invoice the entry is hidden.
    actPFnaZMO->setEnabled(rows && CurrentValue(QStringLiteral("x_zmo")).toInt() == 0);
    actPFnaZMO->setVisible(rows && proforma);
    const bool finalMissing = open && rows && advance && finalInvoice == 0;
    actFakturaKoncowa->setEnabled(finalMissing);
    actFakturaKoncowa->setVisible(finalMissing);
    // A correction of an advance is offered only while the chain has no final invoice and the
    // advance has no correction yet. HasKFSForFS is asked only when the first condition holds.
    const bool correction = finalMissing && !HasKFSForFS(CurrentId());
    actKorektaZaliczki->setEnabled(correction);
    actKorektaZaliczki->setVisible(correction);
    // In the menu the receipt entry stays visible even when UpdateActions has disabled it.
    actParagon->setVisible(true);
    actKolejnaZaliczka->setVisible(rows && advance && finalInvoice == 0);
}

QString TListFakturyFloatForm::GetColumnHint(const QString& Field, int Row)
{
    // The numbers of the corrections are read only for a row whose flag says that there are some,
    // so moving over other rows costs no query.
    if (Field == QLatin1String("b_kfs") && QList->value(Row, QStringLiteral("b_kfs")).toBool())
        return CorrectionsHint(QStringLiteral("SELECT NR FROM KFS WHERE X_FS = :X_FS ORDER BY DATA, NR"),
                               QList->value(Row, QStringLiteral("id")).toInt());
    if (Field == QLatin1String("b_pf"))
        return Grid->Caption(QStringLiteral("b_pf")) + QLatin1Char(' ') + QList->value(Row, QStringLiteral("nrpar")).toString();
    return {};
}


// ---------------------------------------------------------------- actions

bool TListFakturyFloatForm::hasRows() const
{
    // CurrentId() is tested as well as the row count, since a list can have rows while none of
    // them is current. The handlers rely on this before they read any field.
    return ListOpen() && QList->rowCount() > 0 && CurrentId() != 0;
}

bool TListFakturyFloatForm::currentFlag(const char* Field) const
{
    return CurrentValue(QString::fromLatin1(Field)).toBool();
}

QString TListFakturyFloatForm::currentText(const char* Field) const
{
    return CurrentValue(QString::fromLatin1(Field)).toString();
}

QVariantList TListFakturyFloatForm::CurrentDocumentParams() const
{
    // The row's own kind, whatever the view: a pro forma and an advance
    // invoice are modes of the invoice window.
    if (currentFlag("b_proforma"))
        return {36};
    if (currentFlag("b_zaliczka"))
        return {37};
    return {};
}

void TListFakturyFloatForm::OpenCurrentDocument()
{
    if (!hasRows())
        return;
    // UpdateActions already disables editing for a cancelled invoice; the test here covers calls
    // that do not come through that action, and tells the user why nothing opens.
    if (currentFlag("b_anulowano")) {
        ShowInfo(QStringLiteral("Faktura „%1” została anulowana.").arg(currentText("nr")), this);
        return;
    }
    TDocumentListForm::OpenCurrentDocument();
}

void TListFakturyFloatForm::CancelInvoice()
{
    if (!HasRight(CurrentUserId, Right::DeleteSalesDocuments, true))
        return;
    if (!hasRows() || currentFlag("b_anulowano"))
        return;
    TDocumentDeleteRow row;
    row.Id = CurrentId();
    row.Nr = currentText("nr");
    row.Numer = currentText("numer");
    TDocumentDeleter deleter(*ListKind().Delete);
    // The list is refreshed only if the deleter did something. The id was copied into row
    // beforehand, so the refresh can return to the same invoice.
    if (deleter.RunCancel(this, row) != TDocumentDeleteResult::Nothing)
        RefreshList(row.Id);
}

void TListFakturyFloatForm::IssueReceipt()
{
    if (!hasRows())
        return;
    IssueReceiptForInvoice(this, CurrentId(), {GridListaViewTable});
}

void TListFakturyFloatForm::Settle()
{
    SettleCurrentReceivable(QStringLiteral("Faktura jest już rozliczona"));
}

// The common part of Correction and AdvanceCorrection, whose names differ from it by more than the
// capital letter in one case only. Correction passes no parameters and AdvanceCorrection passes
// 37, the mode for advance invoices. A row without b_fs is left alone.
void TListFakturyFloatForm::correction(const QVariantList& Params)
{
    if (!HasRight(CurrentUserId, Right::CreateSalesDocuments, true))
        return;
    if (!hasRows() || !currentFlag("b_fs"))
        return;
    OpenCorrectionOfInvoice(this, CurrentId(), Params);
}

void TListFakturyFloatForm::Correction()
{
    correction({});
}

void TListFakturyFloatForm::AdvanceCorrection()
{
    correction({37});
}

void TListFakturyFloatForm::ProFormaToInvoice()
{
    if (!hasRows() || !currentFlag("b_proforma"))
        return;
    const QString numer = currentText("numer");
    if (!AskQuestion(QStringLiteral("Czy zamienić dokument pro forma %1 na fakturę sprzedaży?").arg(numer), this, true))
        return;
    ConvertProFormaToFS(this, CurrentId(), numer, {GridListaViewTable});
}

void TListFakturyFloatForm::ProFormaToAdvance()
{
    if (!hasRows() || !currentFlag("b_proforma"))
        return;
    ConvertProFormaToAdvance(this, CurrentId(), currentText("numer"), {GridListaViewTable});
}

// Creates the order on a new transaction and hands that transaction to the order window. The id
// and the number are read first, because they are needed both for the window's parameters and for
// the refresh at the end.
void TListFakturyFloatForm::ProFormaToOrder()
{
    if (!hasRows())
        return;
    const int id = CurrentId();
    const QString nr = currentText("nr");
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    int order = 0;
    try {
        order = CreateZMOFromFS(id, *tx);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    }
    // An order id of 0 stands both for a failed statement and for a call that created nothing. In
    // either case the transaction is rolled back before its connection is deleted, and no window
    // opens. Past this point the connection belongs to the window and must not be deleted here.
    if (order == 0) {
        RollbackTransaction(*tx);
        delete tx;
        return;
    }
    // The order window owns the connection; the opener checks the right to
    // create orders.
    OpenNewDocumentOn(this, dwtZMO, tx, order, {true, id, nr}, {GridListaViewTable}, false);
    RefreshList(id);
}

void TListFakturyFloatForm::NewFromDocument()
{
    if (!hasRows() || currentFlag("b_proforma"))
        return;
    if (!AskQuestion(QStringLiteral("Czy wystawić dokument na podstawie faktury %1?").arg(currentText("numer")), this,
                     true))
        return;
    // The two zeros are the places where FinalInvoice and NextAdvance pass the head of an advance
    // chain; this copy names no chain. The empty list at the end asks for an ordinary invoice,
    // where NewProFormaFromDocument passes 36.
    CreateFSFromFS(*DM, CurrentId(), {GridListaViewTable}, this, 0, 0, {});
}

void TListFakturyFloatForm::NewProFormaFromDocument()
{
    if (!hasRows())
        return;
    if (!AskQuestion(QStringLiteral("Czy wystawić dokument pro forma na podstawie faktury „%1”?").arg(currentText("numer")),
                     this, true))
        return;
    CreateFSFromFS(*DM, CurrentId(), {GridListaViewTable}, this, 0, 0, {36});
}

void TListFakturyFloatForm::FinalInvoice()
{
    if (!hasRows() || currentFlag("b_proforma"))
        return;
    // The user may stand on any advance of a chain. With advances 10, 14 and 19 and the current
    // row on 14, Latest is 19 and Head is 10, so the question names the number of 19 whichever row
    // was chosen.
    const TAdvanceChain chain = ReadAdvanceChain(QueryConnection(), CurrentId(), currentText("nr"),
                                                 CurrentValue(QStringLiteral("x_fs_zaliczka_dodatkowa")).toInt());
    if (!AskQuestion(QStringLiteral("Czy wystawić fakturę rozliczeniową do faktury zaliczkowej %1?").arg(chain.LatestNr),
                     this, true))
        return;
    // The final invoice copies the chain's latest advance and settles the
    // chain of its first one.
    CreateFSFromFS(*DM, chain.Latest, {GridListaViewTable}, this, chain.Head, 0, {});
}

void TListFakturyFloatForm::NextAdvance()
{
    if (!hasRows() || !currentFlag("b_zaliczka"))
        return;
    const TAdvanceChain chain = ReadAdvanceChain(QueryConnection(), CurrentId(), currentText("nr"),
                                                 CurrentValue(QStringLiteral("x_fs_zaliczka_dodatkowa")).toInt());
    if (!AskQuestion(QStringLiteral("Czy wystawić kolejną zaliczkę do specyfikacji z faktury %1.").arg(chain.LatestNr),
                     this, true))
        return;
    // The new advance is copied from the current row, not from the chain's latest one. The head
    // goes into the sixth argument, while FinalInvoice uses the fifth; swapping the two would ask
    // for the other kind of link to the chain.
    CreateFSFromFS(*DM, CurrentId(), {GridListaViewTable}, this, 0, chain.Head, {});
}
