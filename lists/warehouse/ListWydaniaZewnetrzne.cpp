/*
 * Lists goods issues by kind and starts the work done on them: opening, adding, returning,
 * invoicing, changing the kind, cartons and deleting. The constructor sets up the SQL, columns and
 * actions; PrepareShow then fills the query parameters from the document, the saved settings and
 * the kind combo. A change of kind or of the document box goes through applyKind or
 * setDocumentMode, which set parameters before the list is reopened. Actions work on the current
 * or selected rows and treat id 0 as a number an issue gave up. Those that open a document window
 * hand it a connection from NewTransaction, apart from the one the list reads on.
 */
#include "lists/warehouse/ListWydaniaZewnetrzne.h"

#include "lists/warehouse/EditSelect.h"
#include "lists/warehouse/IssueList.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/stock/CostLots.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace {

const QString kIssuesCaption = QStringLiteral("Wydania towaru - MAGAZYN");
// TBecameDelegate knows a given-up number by this prefix alone, so it has to match the start of
// the customer text that the list query yields, the space at the end included.
const QString kBecame = QStringLiteral("Przekształcony na ");

TDocumentListKind issueListKind()
{
    TDocumentListKind k;
    k.Kind = dkWZ;
    k.WindowType = dwtWZ;
    k.RightNew = Right::CreateWarehouseDocuments;
    k.RightPrint = Right::ModifyWarehouseDocuments;
    k.RightDelete = Right::DeleteWarehouseDocuments;
    k.RightListPrint = Right::PrintWarehouseDocumentLists;
    k.ItemSearchKind = 11;
    return k;
}

// The customer cell of a number an issue gave up names the issue it
// became, in red.
class TBecameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::initStyleOption(Option, Index);
        if (Option->text.startsWith(kBecame)) {
            // Both colours are set, because a selected row is drawn with HighlightedText and would
            // otherwise lose the red.
            Option->palette.setColor(QPalette::Text, Qt::red);
            Option->palette.setColor(QPalette::HighlightedText, Qt::red);
        }
    }
};

} // namespace

// Document mode needs an id: with DocumentId 0 the kind is stored as 0 too, so the later tests of
// m_documentKind alone are enough.
TListWydaniaZewnetrzneFloatForm::TListWydaniaZewnetrzneFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                                                 kel::db::Connection* Connection, int DocumentKind,
                                                                 int DocumentId, const QString& DocumentNumber)
    : TWarehouseListForm(Owner, Mode, AppWindow, Connection, issueListKind(), QStringLiteral("Widok:"))
    , m_documentKind(DocumentId != 0 ? DocumentKind : 0)
    , m_documentId(DocumentId)
    , m_documentNumber(DocumentNumber)
    , m_caption(kIssuesCaption)
{
    setObjectName(QStringLiteral("ListWydaniaZewnetrzneFloatForm"));
    setWindowTitle(m_caption);
    SetListSql(IssueListSql());
    Grid->SetTotalsSql(IssueListTotalsSql());
    QList->setReadInBlocks(true);
    GridListaViewTable->setProperty("KeyFieldName", QStringLiteral("id"));
    // Starting values that tie the list to no document: ALL lifts the limit and IDS is an empty
    // array. PrepareShow replaces all three.
    SetParam(QStringLiteral("ALL"), true);
    SetParam(QStringLiteral("IDS"), QStringLiteral("{}"));
    SetParam(QStringLiteral("TYP_WYDANIA"), 0);

    Grid->AddColumns({
        {"b_fs", "Wydanie towaru bez wystawienia faktury", true},
        {"brak_pozycji_sprzedazy_dla_wydania", "Wydanie towaru bez określonych pozycji sprzedaży", true},
        {"b_braknumerow", "Brak numerów seryjnych", true},
        {"numer", "Numer", true},
        {"data", "Data", true},
        {"nazwazwyczajowa", "Kontrahent", true},
        {"magazyn", "Magazyn", true},
        {"wartosc", "Wartość", true},
        {"dodok", "Wystawione do", true},
        {"datadok", "z dnia", true},
        {"przesuniecie", "Przesunięcie", true},
        {"firma_adres", "Adres", false},
        {"nip", "NIP", false},
        {"imienazwisko", "Wystawił", false},
        {"symbol", "Symbol", false},
    });
    Grid->SetCheckColumn(QStringLiteral("b_fs"), true);
    Grid->SetCheckColumn(QStringLiteral("brak_pozycji_sprzedazy_dla_wydania"), true);
    Grid->SetCheckColumn(QStringLiteral("b_braknumerow"), true);
    Grid->SetDocNumberColumn(QStringLiteral("numer"));
    Grid->SetRangeColumn(QStringLiteral("wartosc"));
    Grid->SetFooter(QStringLiteral("numer"), TDocumentGrid::FooterCount, QStringLiteral(",#0 dokumentów"));
    Grid->SetFooter(QStringLiteral("wartosc"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    auto* became = new TBecameDelegate(this);
    // The column is looked up by name after each model reset, since its index is known only once
    // the model has fields; a negative index means the field is not there.
    connect(QList, &QAbstractItemModel::modelReset, this, [this, became] {
        const int col = QList->fieldIndex(QStringLiteral("nazwazwyczajowa"));
        if (col >= 0)
            GridListaViewTable->setItemDelegateForColumn(col, became);
    });

    actDodaj->setText(QStringLiteral("&Nowe wydanie towaru"));
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actUsun->setText(QStringLiteral("Usuń"));
    actFiltrPozycje->setToolTip(QStringLiteral("Wyszukaj towary w pozycjach wydań towaru"));
    actFaktura = new TListAction(QStringLiteral("Wystaw fakturę sprzedaży do wydania"), this);
    actFaktura->setObjectName(QStringLiteral("actFaktura"));
    actFakturaPoNazwie = new TListAction(QStringLiteral("Wystaw fakturę do wydania (grupuj towary po nazwie)"), this);
    actFakturaPoNazwie->setObjectName(QStringLiteral("actFakturaPoNazwie"));
    actFakturaPoCesze =
        new TListAction(QStringLiteral("Wystaw fakturę do wydania (grupuj towary po wartości cechy)"), this);
    actFakturaPoCesze->setObjectName(QStringLiteral("actFakturaPoCesze"));
    actZwrot = new TListAction(QStringLiteral("Zwrot towaru"), this);
    actZwrot->setObjectName(QStringLiteral("actZwrot"));
    actKartony = new TListAction(QStringLiteral("Definicja kartonów"), this);
    actKartony->setObjectName(QStringLiteral("actKartony"));
    actZmienTyp = new TListAction(QStringLiteral("Zmień typ wydania"), this);
    actZmienTyp->setObjectName(QStringLiteral("actZmienTyp"));

    // The base's own new and delete handlers give way to the issue's.
    disconnect(actDodaj, &QAction::triggered, this, nullptr);
    disconnect(actEdytuj, &QAction::triggered, this, nullptr);
    // The connections have to follow the disconnects: a null method there drops whatever this form
    // has connected to triggered, which would include the issue's own handlers.
    connect(actEdytuj, &QAction::triggered, this, &TListWydaniaZewnetrzneFloatForm::OpenIssue);
    connect(actDodaj, &QAction::triggered, this, &TListWydaniaZewnetrzneFloatForm::NewIssue);
    connect(actUsun, &QAction::triggered, this, &TListWydaniaZewnetrzneFloatForm::DeleteIssue);
    // The three invoice actions share one method and differ only in the grouping: 0 for none, 1 by
    // name, 2 by feature value.
    connect(actFaktura, &QAction::triggered, this, [this] { InvoiceFromIssues(0); });
    connect(actFakturaPoNazwie, &QAction::triggered, this, [this] { InvoiceFromIssues(1); });
    connect(actFakturaPoCesze, &QAction::triggered, this, [this] { InvoiceFromIssues(2); });
    connect(actZwrot, &QAction::triggered, this, &TListWydaniaZewnetrzneFloatForm::ReturnGoods);
    connect(actKartony, &QAction::triggered, this, &TListWydaniaZewnetrzneFloatForm::ShowCartons);
    connect(actZmienTyp, &QAction::triggered, this, &TListWydaniaZewnetrzneFloatForm::ChangeKind);

    // Toolbar: new, print document, delete, refresh, item search; then the
    // filters: warehouse, all warehouses, kind, period, document box.
    BarManager->insertAction(BarManager->actions().value(2), actDrukujDokument);
    BarManager->addAction(actFiltrPozycje);

    // The base's kind combo under this window's own name, not a second one; each item carries its
    // kind as data.
    cmbTypWydanie = cmbTyp;
    cmbTypWydanie->setObjectName(QStringLiteral("cmbTypWydanie"));
    for (const TIssueKind& k : IssueKinds())
        cmbTypWydanie->addItem(k.ComboText, k.Kind);
    chkDokument = new QCheckBox(BarFilters);
    chkDokument->setObjectName(QStringLiteral("chkDokument"));
    QAction* document = BarFilters->addWidget(chkDokument);
    // A widget placed on a toolbar is shown or hidden through the action that addWidget returned,
    // not through the widget itself.
    document->setVisible(m_documentKind != 0);

    connect(chkDokument, &QCheckBox::toggled, this, &TListWydaniaZewnetrzneFloatForm::documentToggled);

    pmList->clear();
    pmList->addActions({actDodaj, actEdytuj, actDrukujDokument});
    pmList->addSeparator();
    pmList->addActions({actFaktura, actFakturaPoNazwie, actFakturaPoCesze});
    pmList->addSeparator();
    pmList->addActions({actZwrot, actKartony, actZmienTyp});
    pmList->addSeparator();
    pmList->addAction(actUsun);
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addActions({actDrukuj, actExport, actKopiujDoSchowka, actResetGrid, actDebugModeIdentyfikator});

    // Stays hidden until UpdateActions finds kind 5 in the combo.
    actKartony->setVisible(false);
}

void TListWydaniaZewnetrzneFloatForm::PrepareShow()
{
    // Read back from the window, so a title set after construction becomes the base text to which
    // setDocumentMode adds its suffix.
    m_caption = windowTitle();
    if (m_documentKind == 10)
        m_documentIds = IssuesOfReceipt(QueryConnection(), m_documentId);
    else if (m_documentKind == 3)
        m_documentIds = IssuesOfInvoice(QueryConnection(), m_documentId);
    // The ids are read once, before the list is shown. Ticking or clearing the box later only
    // flips ALL and uses the same ids again.
    SetParam(QStringLiteral("IDS"), IntArrayText(m_documentIds));
    {
        // Keeps setChecked from calling documentToggled; the mode is set directly below, and the
        // list must not be reopened from here.
        QSignalBlocker block(chkDokument);
        chkDokument->setText(QStringLiteral("dla %1").arg(m_documentNumber));
        chkDokument->setChecked(m_documentKind != 0);
    }
    setDocumentMode(m_documentKind != 0);
    LoadWarehouses();
    LoadSettings();
    applyKind();
}

// Switches between the document's issues and the whole list by parameters only; the caller has to
// open the list afterwards. Switching on also clears the year and period filters, while switching
// off leaves them as they are.
void TListWydaniaZewnetrzneFloatForm::setDocumentMode(bool On)
{
    if (On) {
        // The document's issues of every date.
        OkresPanel->SetCRokChecked(false);
        OkresPanel->SetCOkresChecked(false);
        SetStandardParams();
    }
    // ALL is the reverse of the mode: true makes the query pass over IDS, false limits it to them.
    SetParam(QStringLiteral("ALL"), !On);
    // Only a receipt (kind 10) adds its number to the title; for an invoice (kind 3) the title
    // stays as it was and the number shows beside the box.
    setWindowTitle(On && m_documentKind == 10
                       ? m_caption + QStringLiteral(" z dokumentu przyjęcia %1 ").arg(m_documentNumber)
                       : m_caption);
}

void TListWydaniaZewnetrzneFloatForm::documentToggled(bool On)
{
    // Before the window is shown PrepareShow sets the mode itself, so a change of the box then
    // needs no reopening.
    if (!Shown())
        return;
    setDocumentMode(On);
    ReopenList();
}

// Carries the combo's kind into the query parameter, the captions and the parameters for a new
// document. It does not reopen the list; KindChanged does that.
void TListWydaniaZewnetrzneFloatForm::applyKind()
{
    const int kind = CurrentKind();
    SetParam(QStringLiteral("TYP_WYDANIA"), kind);
    // The kind serves as an index here, so IssueKinds has to stay in the order of its Kind values.
    // The clamp keeps the index in range: a negative kind takes the first entry's captions, one
    // past the end the last entry's.
    const TIssueKind& k = IssueKinds().at(std::clamp(kind, 0, int(IssueKinds().size()) - 1));
    actDodaj->setText(k.NewCaption);
    actDodaj->setToolTip(k.NewCaption);
    // A kind without an invoice caption leaves the texts of the kind before it on the three
    // actions.
    if (!k.InvoiceCaption.isEmpty()) {
        actFaktura->setText(k.InvoiceCaption);
        actFakturaPoNazwie->setText(IssueGroupedByNameCaption(k.InvoiceCaption));
        actFakturaPoCesze->setText(IssueGroupedByFeatureCaption(k.InvoiceCaption));
    }
    NewDocumentParams = {kind};
}

void TListWydaniaZewnetrzneFloatForm::KindChanged()
{
    // The order matters: the query needs the new kind before it is reopened, and UpdateActions
    // counts the rows of the reopened list.
    applyKind();
    ReopenList();
    UpdateActions();
}

void TListWydaniaZewnetrzneFloatForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // actZmienTyp is the last action the constructor makes, so a call that comes while the window
    // is still being built stops here instead of using null pointers.
    if (!actZmienTyp)
        return;
    const bool rows = ListOpen() && QList->rowCount() > 0;
    TIntegerDynArray selected;
    GetSelectedIds(selected);
    // An empty selection counts as one, because the actions then work on the current row. With two
    // rows selected, opening, deleting, printing and returning are disabled.
    const bool one = rows && selected.size() <= 1;
    const int kind = CurrentKind();
    const auto has = [](::Right Right) { return HasRight(CurrentUserId, Right, false); };
    actDodaj->setEnabled(CanAdd() && has(Right::CreateWarehouseDocuments));
    actUsun->setEnabled(rows && has(Right::DeleteWarehouseDocuments) && one);
    actEdytuj->setEnabled(rows && one);
    actFaktura->setVisible(kind != 1);
    // Several issues may go on one invoice except for kind 2, where each is invoiced alone.
    actFaktura->setEnabled(rows && has(Right::CreateSalesDocuments) && (kind != 2 || one));
    // Kind 1 thus shows no invoice action at all, kind 2 only the plain one, and the others, such
    // as 0 or 5, all three together with the return of goods.
    const bool grouped = kind != 1 && kind != 2;
    actFakturaPoNazwie->setVisible(grouped);
    actFakturaPoCesze->setVisible(grouped);
    actZwrot->setVisible(grouped);
    actFakturaPoNazwie->setEnabled(rows && has(Right::CreateSalesDocuments));
    actFakturaPoCesze->setEnabled(rows && has(Right::CreateSalesDocuments));
    actZwrot->setEnabled(rows && one);
    actDrukujDokument->setEnabled(rows && has(Right::ModifyWarehouseDocuments) && one);
    actKartony->setVisible(kind == 5);
    actKartony->setEnabled(actEdytuj->isEnabled() && one);
    actZmienTyp->setEnabled(rows);
}

// Gives no hint for any cell.
QString TListWydaniaZewnetrzneFloatForm::GetColumnHint(const QString& Field, int Row)
{
    Q_UNUSED(Field);
    Q_UNUSED(Row);
    return {};
}

// Starts a new issue of the combo's kind. Kind 2, a return to the supplier, first asks for the
// receipt being returned and opens the document modally; the other kinds open it at once with just
// kind and warehouse.
void TListWydaniaZewnetrzneFloatForm::NewIssue()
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
        const int receipt = ReceiptPicker ? ReceiptPicker(this) : ShowSelectPrzyjecieForm(this);
        modal = true;
        if (receipt > 0) {
            // The return takes the warehouse and company of the receipt rather than those of the
            // filter; a receipt without a warehouse falls back to the current one.
            kel::db::Query q(QueryConnection(),
                             QStringLiteral("SELECT COALESCE(X_MAGAZYN, 0), COALESCE(X_FIRMA, 0) FROM PZ WHERE ID = :ID"));
            q.setParam(QStringLiteral("ID"), receipt);
            q.open();
            warehouse = q.isEmpty() ? 0 : q.field(0).asInteger();
            if (warehouse <= 0)
                warehouse = GetCurrentWarehouse();
            // The order is kind, warehouse, company, receipt: receipt 70 of company 15 in
            // warehouse 3 gives {2, 3, 15, 70}.
            params = {2, warehouse, q.isEmpty() ? 0 : q.field(1).asInteger(), receipt};
        } else {
            // "Zwrot pozasystemowy" or a closed picker: a return to the
            // supplier that refers to no receipt.
            params = {2, warehouse};
        }
    }
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return;
    // This method does not free tx and passes true as the last argument; ChangeKind, which keeps
    // its connection in a unique_ptr, passes false.
    OpenWarehouseDocument(11, tx, 0, true, params, modal, true);
    // After a modal window the work is finished when the call returns, so the list can be read
    // again here; otherwise the window may still be open.
    if (modal)
        RefreshList();
}

void TListWydaniaZewnetrzneFloatForm::OpenIssue()
{
    if (!ListOpen() || QList->rowCount() == 0)
        return;
    // A number an issue gave up opens the issue it became.
    int id = CurrentId();
    // Such a row has id 0 and carries the id of the issue in x_firma, the field that holds the
    // customer in ordinary rows.
    if (id == 0)
        id = CurrentValue(QStringLiteral("x_firma")).toInt();
    if (id == 0)
        return;
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return;
    OpenWarehouseDocument(11, tx, id, false, {}, false, true);
}

// Opens a new receipt of kind 2 for goods coming back from the customer of the current issue.
// Given-up numbers are turned away by their id 0, so x_firma is sure to be read as a customer
// here.
void TListWydaniaZewnetrzneFloatForm::ReturnGoods()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return;
    // The warehouse comes from the filter, not from the issue, and falls back to the current one
    // when the filter holds 0. With warehouse 4, customer 15 and issue 200 the parameters become
    // {2, 4, 15, 200}.
    int warehouse = cmbMagazyn->currentData().toInt();
    if (warehouse == 0)
        warehouse = GetCurrentWarehouse();
    const int customer = CurrentValue(QStringLiteral("x_firma")).toInt();
    kel::db::Connection* tx = NewTransaction();
    if (!tx)
        return;
    OpenWarehouseDocument(10, tx, 0, true, {2, warehouse, customer, id}, true);
    RefreshList();
}

// Gathers the chosen issues into one request and passes it to the function held by
// IssueInvoiceMaker; nothing is written here.
void TListWydaniaZewnetrzneFloatForm::InvoiceFromIssues(int Grouping)
{
    if (!ListOpen() || QList->rowCount() == 0 || CurrentId() == 0)
        return;
    TIntegerDynArray selected;
    GetSelectedIds(selected);
    TIssueInvoiceRequest request;
    request.Owner = this;
    // Given-up numbers in the selection are dropped: selected ids 0, 12 and 15 leave 12 and 15. If
    // nothing is left, the current row is used, whose id was checked above.
    for (int id : selected)
        if (id != 0)
            request.Ids << id;
    if (request.Ids.isEmpty())
        request.Ids << CurrentId();
    // One kind stands for the whole request and is read from the current row, not from each
    // selected one.
    request.Kind = CurrentValue(QStringLiteral("typ_wydania")).toInt();
    request.Grouping = Grouping;
    // With several issues there is no single date to pass on, so Date is left unset.
    if (request.Ids.size() == 1)
        request.Date = CurrentValue(QStringLiteral("data"));
    request.Refresh = GridListaViewTable;
    if (!IssueInvoiceMaker()) {
        ShowInfo(WindowNotAvailableMessage(), this);
        return;
    }
    IssueInvoiceMaker()(request);
}

// Lets the user pick an issue kind from TYP_DOKUMENTU and returns its D_DODATEK; a closed window
// gives nullopt, which keeps a cancel apart from kind 0.
std::optional<int> TListWydaniaZewnetrzneFloatForm::chooseKind()
{
    QVariant value;
    bool flag = false;
    if (!ShowEditSelect(this,
                        QStringLiteral("SELECT D_DODATEK, SKROT || ' - ' || COALESCE(OPIS, '') AS OPIS_TYPU "
                                       "FROM TYP_DOKUMENTU WHERE D_RODZAJ = 11 ORDER BY SKROT"),
                        QStringLiteral("OPIS_TYPU"), value, flag, QStringLiteral("Zachowaj numer dokumentu"), false,
                        QStringLiteral("D_DODATEK"), QStringLiteral("Typ wydania"), &QueryConnection()))
        return std::nullopt;
    return value.toInt();
}

void TListWydaniaZewnetrzneFloatForm::refreshKeepingRow()
{
    // Taken before the refresh, which may move the current row. The place is kept by wid because
    // id is 0 for every given-up number.
    const QVariant key = CurrentValue(QStringLiteral("wid"));
    RefreshList();
    if (key.isValid())
        LocateRecord(GridListaViewTable, QStringLiteral("wid"), key);
}

// Changes the kind of the current issue and opens it for saving in one transaction, so the change
// lasts only if the issue window commits it. An error, an unchanged kind or a window closed
// without saving ends in a rollback.
void TListWydaniaZewnetrzneFloatForm::ChangeKind()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (!HasRight(CurrentUserId, Right::ModifyWarehouseDocuments, false))
        return;
    const std::optional<int> kind = KindChooser ? KindChooser(this) : chooseKind();
    if (!kind)
        return;
    // Owned here to the end of the method, so the early returns free the connection too.
    std::unique_ptr<kel::db::Connection> tx(NewTransaction());
    if (!tx)
        return;
    bool changed = false;
    try {
        changed = ChangeIssueKind(*tx, id, *kind);
    } catch (const std::exception& e) {
        RollbackTransaction(*tx);
        ShowError(QString::fromUtf8(e.what()), this);
        return;
    }
    // Nothing was changed, so the transaction is ended and the issue window is not opened.
    if (!changed) {
        RollbackTransaction(*tx);
        return;
    }
    // The issue window numbers the issue in its new kind and commits the
    // change when it saves; anything it leaves open is undone here.
    OpenWarehouseDocument(11, tx.get(), id, true, {*kind}, true, false);
    // This check relies on the window above being modal: by now it has either committed or left
    // the transaction open.
    if (tx->inTransaction())
        RollbackTransaction(*tx);
    refreshKeepingRow();
}

// Deletes the current issue after a chain of checks, each of which ends the method with nothing
// deleted: the general right, the right for the issue's warehouse, a reason against deletion, the
// user's answer and CanDeleteWZ.
void TListWydaniaZewnetrzneFloatForm::DeleteIssue()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    if (!HasRight(CurrentUserId, Right::DeleteWarehouseDocuments, true))
        return;
    if (!HasWarehouseRight(CurrentUserId, Right::DeleteWarehouseDocuments,
                           CurrentValue(QStringLiteral("x_magazyn")).toInt(), true, this))
        return;
    // An empty text means there is no objection; otherwise the text itself is the message for the
    // user, shown before any question is asked.
    const QString refusal = IssueDeleteRefusal(QueryConnection(), id);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal, this, QStringLiteral("Kel"));
        return;
    }
    if (!AskQuestion(IssueDeleteQuestion(), this, false))
        return;
    const QString number = CurrentValue(QStringLiteral("numer")).toString();
    if (!CanDeleteWZ(this, id, number))
        return;
    // The leading :: calls the free function that deletes on the given connection; without it the
    // name would mean this method. The id is captured by value, so the deletion does not depend on
    // which row is current by then.
    DeleteOnTransaction(number, [id](kel::db::Connection& Tx) { ::DeleteIssue(Tx, id); });
}

void TListWydaniaZewnetrzneFloatForm::ShowCartons()
{
    const int id = CurrentId();
    if (!ListOpen() || QList->rowCount() == 0 || id == 0)
        return;
    // The window is read-only whenever the print action is disabled, so UpdateActions decides this
    // too: a user without ModifyWarehouseDocuments can look at the cartons but not edit them. It
    // works on the list's own connection, without a new transaction.
    ShowListWZ_KartonForm(this, id, &QueryConnection(), !actDrukujDokument->isEnabled(),
                          CurrentValue(QStringLiteral("numer")).toString());
}
