/*
 * Lets the user pick one sales invoice, receipt, purchase invoice or correction, and reports the
 * choice to the caller. The SQL builders each give a query over a period and a typed filter;
 * TSelectDocumentForm shows it with creation, deletion and the inherited output handlers taken
 * away, and the derived pickers add their own open and print actions, which end in openDocument.
 * RegisterDocumentPickerWindows ties each picker to a launcher name and turns Answer into the
 * result map. Answer is meaningful only after the window closes with mrOk; otherwise it is 0.
 */
#include "lists/documents/SelectDocument.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/WindowRegistry.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QHBoxLayout>
#include <QTableView>
#include <QToolBar>

namespace {

// The typed text in any of the given expressions, case aside.
QString anyLike(std::initializer_list<const char*> Expressions)
{
    // Each expression becomes one ILIKE test and the tests are joined with OR inside parentheses,
    // so the group stays whole next to other conditions. An empty filter gives the pattern '%%',
    // and COALESCE lets that match a null column too, so a row without a name or number is still
    // listed.
    QStringList parts;
    for (const char* e : Expressions)
        parts << QStringLiteral("COALESCE(CAST(%1 AS text), '') ILIKE '%' || :FILTER || '%'").arg(QLatin1String(e));
    return QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Compares month and year together, so a date in March of last year is not current in March of
// this year. The text refers to the alias D, which every query using it must give to its document
// table.
const char* const kCurrentMonth =
    "DATE_TRUNC('MONTH', D.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC";

// The sales side's number of an invoice (subtype 0) or a receipt (1).
const char* const kSalesNumber =
    "CAST(KEL_DOC_NR(3, CASE WHEN COALESCE(D.B_FS, FALSE) THEN 0 ELSE 1 END, D.NR) AS VARCHAR(20))";

// The inner query computes NUMER and the shown name so that the outer WHERE can search them. B_FS
// and B_PF decide where a row appears: both set gives the invoice picker only, B_PF alone gives
// both pickers, neither gives none, and null counts as false. A cancelled row is found by typing
// ANULOWANO, not by its customer's name. Receipts can also be found by NRPAR.
QString salesSql(bool ReceiptsOnly)
{
    return QStringLiteral(
               "SELECT * FROM (SELECT D.ID, D.NR, D.B_ANULOWANO, %1 AS NUMER, D.DATA, D.B_FS, D.IDX, D.B_PF, D.NRPAR, "
               "CASE WHEN COALESCE(D.B_ANULOWANO, FALSE) THEN 'ANULOWANO' ELSE K.NAZWAZWYCZAJOWA END AS NAZWAZWYCZAJOWA, "
               "K.FIRMA_ADRES, K.NIP, %2 "
               "FROM FS D JOIN FIRMA K ON K.ID = D.X_FIRMA "
               "WHERE D.DATA >= :OD AND D.DATA < :DO AND %3) S WHERE %4 "
               // Earlier years first, the newest numbers first within a year.
               "ORDER BY EXTRACT(YEAR FROM S.DATA), S.IDX DESC, S.ID DESC")
        .arg(QLatin1String(kSalesNumber), QLatin1String(kCurrentMonth),
             ReceiptsOnly ? QStringLiteral("COALESCE(D.B_PF, FALSE) AND NOT COALESCE(D.B_FS, FALSE)")
                          : QStringLiteral("(COALESCE(D.B_FS, FALSE) OR COALESCE(D.B_PF, FALSE))"),
             ReceiptsOnly ? anyLike({"S.NUMER", "S.NAZWAZWYCZAJOWA", "S.NRPAR", "SameCyfry(S.NIP)"})
                          : anyLike({"S.NUMER", "S.NAZWAZWYCZAJOWA", "SameCyfry(S.NIP)"}));
}

// D is the correction and F the document it corrects, joined through X_FZ or X_FS; a correction
// whose document is not found drops out of the list. The link is returned as X_DOKUMENT on both
// sides, so TSelectCorrectionForm::run can read it without knowing the table. IDX is taken from
// the corrected document, while the year comes from the correction's own date.
QString correctionSql(bool Purchase)
{
    const QString numer = Purchase ? QStringLiteral("KEL_DOC_NR(6, 0, D.NR)") : QStringLiteral("KEL_DOC_NR(5, 0, D.NR)");
    // A sales correction may refer to a receipt, so the number's subtype follows B_FS of the
    // corrected row; purchases have just the one form.
    const QString corrected =
        Purchase ? QStringLiteral("KEL_DOC_NR(4, 0, F.NR)")
                 : QStringLiteral("KEL_DOC_NR(3, CASE WHEN COALESCE(F.B_FS, FALSE) THEN 0 ELSE 1 END, F.NR)");
    // All markers are filled by one arg() call, so %4, used twice, gets the same column in both
    // places and text already inserted is not searched for markers again. The alias in %3 must
    // match the grid column that the form's constructor adds.
    return QStringLiteral(
               "SELECT * FROM (SELECT D.ID, D.NR, CAST(%1 AS VARCHAR(20)) AS NUMER, "
               "CAST(%2 AS VARCHAR(20)) AS %3, D.DATA, F.IDX, D.%4 AS X_DOKUMENT, "
               "K.NAZWAZWYCZAJOWA, K.FIRMA_ADRES, K.NIP, %5 "
               "FROM %6 D JOIN %7 F ON F.ID = D.%4 JOIN FIRMA K ON K.ID = D.X_FIRMA "
               "WHERE D.DATA >= :OD AND D.DATA < :DO) S WHERE %8 "
               "ORDER BY EXTRACT(YEAR FROM S.DATA), S.IDX DESC, S.ID DESC")
        .arg(numer, corrected, Purchase ? QStringLiteral("NUMERFZ") : QStringLiteral("NUMERFS"),
             Purchase ? QStringLiteral("X_FZ") : QStringLiteral("X_FS"), QLatin1String(kCurrentMonth),
             Purchase ? QStringLiteral("KFZ") : QStringLiteral("KFS"), Purchase ? QStringLiteral("FZ") : QStringLiteral("FS"),
             Purchase ? anyLike({"S.NUMER", "S.NUMERFZ", "S.NAZWAZWYCZAJOWA", "SameCyfry(S.NIP)", "S.FIRMA_ADRES"})
                      : anyLike({"S.NUMER", "S.NUMERFS", "S.NAZWAZWYCZAJOWA", "SameCyfry(S.NIP)", "S.FIRMA_ADRES"}));
}

// Only the right to print the list is set. The other rights stay Right::None, so the base class
// checks nothing for them; Delete stays unset and ItemSearchKind 0, which turns off deletion and
// the item search.
TDocumentListKind pickerKind(int Kind, int WindowType, Right ListRight)
{
    TDocumentListKind k;
    k.Kind = Kind;
    k.WindowType = WindowType;
    k.RightListPrint = ListRight;
    return k;
}

// Asks without a message, for setting action states.
bool has(Right R)
{
    return HasRight(CurrentUserId, R, false);
}

} // namespace

QString SelectFakturaSql() { return salesSql(false); }
QString SelectParagonSql() { return salesSql(true); }
QString SelectKFSSql() { return correctionSql(false); }
QString SelectKFZSql() { return correctionSql(true); }

// The number shown is the stored NRORG, not one made by KEL_DOC_NR. The query returns no cancelled
// flag, so the purchase picker has none to test.
QString SelectFakturaZakupuSql()
{
    return QStringLiteral(
               "SELECT * FROM (SELECT D.ID, D.NR, CAST(D.NRORG AS VARCHAR(25)) AS NUMER, D.DATA, D.IDX, "
               "K.NAZWAZWYCZAJOWA, K.FIRMA_ADRES, K.NIP, %1 "
               "FROM FZ D JOIN FIRMA K ON K.ID = D.X_FIRMA WHERE D.DATA >= :OD AND D.DATA < :DO) S WHERE %2 "
               "ORDER BY EXTRACT(YEAR FROM S.DATA), S.IDX DESC, S.ID DESC")
        .arg(QLatin1String(kCurrentMonth),
             anyLike({"S.NUMER", "S.NAZWAZWYCZAJOWA", "SameCyfry(S.NIP)", "S.FIRMA_ADRES"}));
}

// ---------------------------------------------------------------- base

TSelectDocumentForm::TSelectDocumentForm(QWidget* Owner, kel::db::Connection* Connection, TDocumentListKind Kind,
                                         const QString& ObjectName, const QString& Caption, const QString& Sql,
                                         bool Correction)
    : TDocumentListForm(Owner, lmSelect, 0, Connection, std::move(Kind))
{
    // The base constructor sets no name, and SettingsKey is built from it.
    setObjectName(ObjectName);
    setWindowTitle(Caption);
    // Undoes the multiple selection switched on by the base constructor, since a picker answers
    // with a single id.
    SetMultiSelect(false);
    SetListSql(Sql);
    resize(760, 480);
    if (Correction) {
        Grid->AddColumn(QStringLiteral("numer"), QStringLiteral("Numer korekty"));
        // The field names follow the aliases in correctionSql, NUMERFZ for purchases and NUMERFS
        // for sales.
        Grid->AddColumn(ListKind().Kind == dkKFZ ? QStringLiteral("numerfz") : QStringLiteral("numerfs"),
                        QStringLiteral("Numer dok. koryg."));
    } else {
        Grid->AddColumn(QStringLiteral("numer"), QStringLiteral("Numer"));
    }
    Grid->AddColumn(QStringLiteral("data"), QStringLiteral("Data"));
    Grid->AddColumn(QStringLiteral("nazwazwyczajowa"), QStringLiteral("Kontrahent"));
    Grid->AddColumn(QStringLiteral("firma_adres"), QStringLiteral("Adres"));
    HideCustomerGroupFilter(*this);

    // A picker neither adds nor deletes documents.
    actDodaj->setEnabled(false);
    actUsun->setEnabled(false);
    for (QAction* a : {actDodaj, actUsun}) {
        // The actions are removed from both the toolbar and the popup menu. The objects remain,
        // because the base class's UpdateActions still uses them.
        BarManager->removeAction(a);
        pmList->removeAction(a);
    }
    // Drops every handler on this form, including the base class's OutputCurrentDocument lambdas.
    // Derived constructors run later, so the print handlers they connect survive; without this
    // step a click would run both.
    for (QAction* a : {actDrukujDokument, actZapiszPDF, actSendEmail})
        disconnect(a, &QAction::triggered, this, nullptr);

    btnPozasystemowa = new QPushButton(QStringLiteral("Korekta pozasystemowa"), PanelBottom);
    btnPozasystemowa->setObjectName(QStringLiteral("btnPozasystemowa"));
    // Keeps Enter in the dialog from pressing this button.
    btnPozasystemowa->setAutoDefault(false);
    btnPozasystemowa->setVisible(false);
    BottomLayout()->insertWidget(0, btnPozasystemowa);
    connect(btnPozasystemowa, &QPushButton::clicked, this, &TSelectDocumentForm::ChooseUnlinked);
}

// The flag and the button change together; ChooseUnlinked tests the flag again, so a call that
// does not come from the button is refused as well.
void TSelectDocumentForm::SetOfferUnlinked(bool On)
{
    m_offerUnlinked = On;
    btnPozasystemowa->setVisible(On);
}

// The unlinked choice is tested before the row, since a row usually has the focus at that moment.
// Accepting document 57 gives 57, the button gives -1, and cancelling gives 0 whatever is focused.
int TSelectDocumentForm::Answer() const
{
    if (ModalResult() != mrOk)
        return 0;
    if (m_unlinked)
        return -1;
    return CurrentId();
}

void TSelectDocumentForm::ChooseUnlinked()
{
    if (!m_offerUnlinked)
        return;
    // No document, whatever row is focused.
    m_unlinked = true;
    // The modal result is stored before the window closes, because Answer reads it afterwards.
    SetModalResult(mrOk);
    done(mrOk);
}

// Clears the choice of an earlier show, which would otherwise make Answer return -1 for a row
// picked this time. Overrides must call this one.
void TSelectDocumentForm::PrepareShow()
{
    m_unlinked = false;
}

void TSelectDocumentForm::AfterFirstPaint()
{
    TDocumentListForm::AfterFirstPaint();
    if (edtZnajdz)
        edtZnajdz->setFocus();
}

// The base class enables these again on each update: with RightNew as Right::None adding is
// allowed, and PDF and mail need only a row. They are therefore switched off after its call, not
// just once in the constructor.
void TSelectDocumentForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    actDodaj->setEnabled(false);
    actUsun->setEnabled(false);
    actZapiszPDF->setEnabled(false);
    actSendEmail->setEnabled(false);
    actRozliczenie->setEnabled(false);
}

// Callers check rights and cancellation themselves. An Id of 0, as from an empty list or a missing
// link, stops here before a connection is opened. Without an Action the document window simply
// opens.
void TSelectDocumentForm::openDocument(int WindowType, int Id, std::optional<OutputMode> Action)
{
    if (Id <= 0)
        return;
    kel::db::Connection* tx = OpenTransaction();
    if (!tx)
        return;
    // The document window owns the connection from here on.
    OpenDocumentEx({.WindowType = WindowType,
                    .Connection = tx,
                    .DocumentId = Id,
                    .RefreshQueries = {GridListaViewTable},
                    .Action = Action,
                    .Owner = this});
}

// ---------------------------------------------------------------- FS

TSelectFakturaForm::TSelectFakturaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TSelectDocumentForm(Owner, Connection, pickerKind(dkFS, dwtFS, Right::PrintSalesDocumentLists),
                          QStringLiteral("SelectFakturaForm"), QStringLiteral("Znajdź fakturę sprzedaży"),
                          SelectFakturaSql(), false)
{
    // Both names point to one action object, so the base class's UpdateActions changes it too and
    // the state set in this class's override has to come last.
    actDrukujFakture = actDrukujDokument;
    actDrukujFakture->setText(QStringLiteral("Drukuj fakturę"));
    connect(actDrukujFakture, &QAction::triggered, this, &TSelectFakturaForm::PrintInvoice);
    // Inserts the print in front of the first toolbar action; on an empty toolbar value(0) is null
    // and the action is appended.
    BarManager->insertAction(BarManager->actions().value(0), actDrukujFakture);
    actEdytuj->setText(QStringLiteral("Zmień dane"));
}

// Visibility and enabling use different rights: without CreateSalesDocuments the print disappears,
// while a user who has it but lacks ModifySalesDocuments sees it greyed out.
void TSelectFakturaForm::PrepareShow()
{
    TSelectDocumentForm::PrepareShow();
    // Without the right to make sales documents the print goes altogether.
    if (!has(Right::CreateSalesDocuments)) {
        BarManager->removeAction(actDrukujFakture);
        pmList->removeAction(actDrukujFakture);
        actDrukujFakture->setVisible(false);
    }
}

// Reached through actEdytuj as well: the base constructor connected the virtual method, so the
// call lands in this override. A cancelled invoice is reported by number and not opened, and no
// connection is taken for it.
void TSelectFakturaForm::OpenCurrentDocument()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    if (CurrentValue(QStringLiteral("b_anulowano")).toBool()) {
        ShowInfo(QStringLiteral("Faktura „%1” została anulowana.").arg(CurrentValue(QStringLiteral("nr")).toString()),
                 this, QStringLiteral("Kel"));
        return;
    }
    openDocument(dwtFS, CurrentId());
}

void TSelectFakturaForm::PrintInvoice()
{
    if (!ListOpen() || QList->rowCount() == 0 || !has(Right::ModifySalesDocuments))
        return;
    openDocument(dwtFS, CurrentId(), OutputMode::Print);
}

void TSelectFakturaForm::UpdateActions()
{
    TSelectDocumentForm::UpdateActions();
    // The action is null until the constructor body has set it, so an earlier update must stop
    // here.
    if (!actDrukujFakture)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    actDrukujFakture->setEnabled(rows && has(Right::ModifySalesDocuments));
    actEdytuj->setEnabled(rows && CanEdit());
}

// ---------------------------------------------------------------- receipts

TSelectParagonForm::TSelectParagonForm(QWidget* Owner, kel::db::Connection* Connection)
    : TSelectDocumentForm(Owner, Connection, pickerKind(dkFS, dwtParagon, Right::PrintSalesDocumentLists),
                          QStringLiteral("SelectParagonForm"), QStringLiteral("Znajdź paragon fiskalny"),
                          SelectParagonSql(), false)
{
    // The print action lost its handler in the base constructor and gets no new one here, so it
    // leaves the toolbar.
    BarManager->removeAction(actDrukujDokument);
}

// The same steps as for invoices, but the document opens in the receipt window type, although both
// kinds of row come from table FS.
void TSelectParagonForm::OpenCurrentDocument()
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    if (CurrentValue(QStringLiteral("b_anulowano")).toBool()) {
        ShowInfo(QStringLiteral("Paragon „%1” został anulowany.").arg(CurrentValue(QStringLiteral("nr")).toString()),
                 this, QStringLiteral("Kel"));
        return;
    }
    openDocument(dwtParagon, CurrentId());
}

// ---------------------------------------------------------------- corrections

TSelectCorrectionForm::TSelectCorrectionForm(QWidget* Owner, kel::db::Connection* Connection, bool Purchase)
    : TSelectDocumentForm(
          Owner, Connection,
          Purchase ? pickerKind(dkKFZ, dwtKFZ, Right::PrintPurchaseDocumentLists)
                   : pickerKind(dkKFS, dwtKFS, Right::PrintSalesDocumentLists),
          Purchase ? QStringLiteral("SelectKFZForm") : QStringLiteral("SelectKFSForm"),
          Purchase ? QStringLiteral("Znajdź korektę faktury zakupu") : QStringLiteral("Znajdź korektę faktury sprzedaży"),
          Purchase ? SelectKFZSql() : SelectKFSSql(), true)
    , m_purchase(Purchase)
{
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    // Does the same as actEdytuj, which reaches OpenCurrentDocument through the base class's
    // connection.
    actOtworzKorekte = NewListAction("actOtworzKorekte", QStringLiteral("Otwórz korektę"),
                                     &TSelectCorrectionForm::OpenCurrentDocument);
    actOtworzFakture =
        NewListAction("actOtworzFakture", QStringLiteral("Otwórz fakturę"), &TSelectCorrectionForm::OpenInvoice);
    actDrukujFakture = new TListAction(QStringLiteral("Drukuj fakturę"), this);
    actDrukujFakture->setObjectName(QStringLiteral("actDrukujFakture"));
    // The print actions need arguments for run, and NewListAction accepts only a method without
    // parameters, so they are connected by hand.
    connect(actDrukujFakture, &QAction::triggered, this, [this] { run(true, OutputMode::Print); });
    actDrukujKorekte = new TListAction(QStringLiteral("Drukuj korektę"), this);
    actDrukujKorekte->setObjectName(QStringLiteral("actDrukujKorekte"));
    connect(actDrukujKorekte, &QAction::triggered, this, [this] { run(false, OutputMode::Print); });
    BarManager->removeAction(actDrukujDokument);
    BarManager->addActions({actOtworzKorekte, actOtworzFakture, actDrukujFakture, actDrukujKorekte});
    pmList->addActions({actOtworzKorekte, actOtworzFakture, actDrukujFakture, actDrukujKorekte});
}

// Opening and printing both require the right to print the list of that side, and its absence is
// reported. For a purchase correction with ID 12 and X_FZ 7, Invoice true opens window type dwtFZ
// with document 7, and false opens dwtKFZ with document 12.
void TSelectCorrectionForm::run(bool Invoice, std::optional<OutputMode> Action)
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    const Right right = m_purchase ? Right::PrintPurchaseDocumentLists : Right::PrintSalesDocumentLists;
    if (!HasRight(CurrentUserId, right, true))
        return;
    if (Invoice)
        openDocument(m_purchase ? dwtFZ : dwtFS, CurrentValue(QStringLiteral("x_dokument")).toInt(), Action);
    else
        openDocument(m_purchase ? dwtKFZ : dwtKFS, CurrentId(), Action);
}

void TSelectCorrectionForm::OpenCurrentDocument()
{
    run(false, std::nullopt);
}

void TSelectCorrectionForm::OpenInvoice()
{
    run(true, std::nullopt);
}

void TSelectCorrectionForm::UpdateActions()
{
    TSelectDocumentForm::UpdateActions();
    // This is the last of the four actions the constructor creates, so once it is set the others
    // are too.
    if (!actDrukujKorekte)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    const bool right = has(m_purchase ? Right::PrintPurchaseDocumentLists : Right::PrintSalesDocumentLists);
    actEdytuj->setEnabled(rows && CanEdit() && right);
    actOtworzKorekte->setEnabled(rows && CanEdit() && right);
    actOtworzFakture->setEnabled(rows && CanEdit() && right);
    // Printing needs a row and the right, but not CanEdit, unlike the three opening actions above.
    actDrukujFakture->setEnabled(rows && right);
    actDrukujKorekte->setEnabled(rows && right);
}

// ---------------------------------------------------------------- FZ

TSelectFakturaZakupuForm::TSelectFakturaZakupuForm(QWidget* Owner, kel::db::Connection* Connection)
    : TSelectDocumentForm(Owner, Connection, pickerKind(dkFZ, dwtFZ, Right::PrintPurchaseDocumentLists),
                          QStringLiteral("SelectFakturaZakupuForm"), QStringLiteral("Znajdź fakturę zakupu"),
                          SelectFakturaZakupuSql(), false)
{
    // As in the sales picker, one action object under two names, so this class sets its state
    // after the base class has done so.
    actDrukujZobowiazanie = actDrukujDokument;
    actDrukujZobowiazanie->setText(QStringLiteral("Drukuj zobowiązanie do faktury"));
    connect(actDrukujZobowiazanie, &QAction::triggered, this, &TSelectFakturaZakupuForm::PrintPayable);
    BarManager->insertAction(BarManager->actions().value(0), actDrukujZobowiazanie);
    actEdytuj->setText(QStringLiteral("Zmień dane"));
}

// An id of 0 is stopped in openDocument, so only the open list and its rows are checked here.
void TSelectFakturaZakupuForm::OpenCurrentDocument()
{
    if (!ListOpen() || QList->rowCount() == 0)
        return;
    openDocument(dwtFZ, CurrentId());
}

void TSelectFakturaZakupuForm::PrintPayable()
{
    if (!ListOpen() || QList->rowCount() == 0 || !HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, true))
        return;
    openDocument(dwtFZ, CurrentId(), OutputMode::Print);
}

void TSelectFakturaZakupuForm::UpdateActions()
{
    TSelectDocumentForm::UpdateActions();
    if (!actDrukujZobowiazanie)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    actDrukujZobowiazanie->setEnabled(rows && has(Right::CreatePurchaseDocuments));
    // Visibility is set on every update, so here the action is hidden without being removed from
    // the toolbar.
    actDrukujZobowiazanie->setVisible(has(Right::CreatePurchaseDocuments));
    actEdytuj->setEnabled(rows);
}

// ---------------------------------------------------------------- registration

void RegisterDocumentPickerWindows()
{
    // Returns a second closure that keeps the plain pointer and asks the picker only when it is
    // called, so it must run while the picker still exists. Answer 57 gives ID 57 and NONE false,
    // -1 gives ID 0 and NONE true, and a cancelled window gives ID 0 and NONE false.
    const auto results = [](TSelectDocumentForm* Picker) {
        return [Picker] {
            const int answer = Picker->Answer();
            return QVariantMap{{QStringLiteral("ID"), answer > 0 ? answer : 0},
                               {QStringLiteral("NONE"), answer == -1}};
        };
    };
    // An input without this value yields an invalid QVariant, which reads as false, so the button
    // stays hidden unless the caller asks for it.
    const auto offer = [](const TListWindowInputs& In) {
        return In.Values.value(QStringLiteral("OfferUnlinked")).toBool();
    };
    // The capture by value copies results and offer into the factory, which is called after this
    // function has returned; references to them would dangle.
    RegisterListWindow(QStringLiteral("ShowSelectFakturaForm"), [=](const TListWindowInputs& In) {
        auto* p = new TSelectFakturaForm(In.Owner, In.Connection);
        p->SetOfferUnlinked(offer(In));
        return TWindow(p, results(p));
    });
    RegisterListWindow(QStringLiteral("ShowSelectFakturaZakupuForm"), [=](const TListWindowInputs& In) {
        auto* p = new TSelectFakturaZakupuForm(In.Owner, In.Connection);
        p->SetOfferUnlinked(offer(In));
        return TWindow(p, results(p));
    });
    // Receipts and corrections never offer the unlinked choice, so NONE is always false for them.
    RegisterListWindow(QStringLiteral("ShowSelectParagonForm"), [=](const TListWindowInputs& In) {
        auto* p = new TSelectParagonForm(In.Owner, In.Connection);
        return TWindow(p, results(p));
    });
    RegisterListWindow(QStringLiteral("ShowSelectKFSForm"), [=](const TListWindowInputs& In) {
        auto* p = new TSelectCorrectionForm(In.Owner, In.Connection, false);
        return TWindow(p, results(p));
    });
    RegisterListWindow(QStringLiteral("ShowSelectKFZForm"), [=](const TListWindowInputs& In) {
        auto* p = new TSelectCorrectionForm(In.Owner, In.Connection, true);
        return TWindow(p, results(p));
    });
}
