/*
 * Lists the documents tied to a goods issue or receipt and lets the user link, unlink and open
 * them. One form serves both sides; a TWarehouseDocLinksKind supplies the view, the key column,
 * the texts and the menu of link choices. Linking goes from a menu entry through Link, MayLink and
 * PickDocument to InsertLink, while unlinking finds the table from the row's document type with
 * WarehouseLinkTable and calls DeleteLink. Both then set m_linked, reread the list and enable
 * btnOK. In read-only mode the two actions are taken away and the methods refuse as well.
 */
#include "lists/links/WarehouseDocLinks.h"

#include "core/MirtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::db::Connection;
using kel::db::Query;

namespace kel::links {

namespace {

// A name of the kinds below, never the user's, as the statement names it.
QString viewName(const char* Name)
{
    // Quoting makes the name match by exact case, so it is lowered first: V_WZ_DOCS goes into the
    // statement as v_wz_docs in quotes.
    return Connection::quoteIdentifier(QString::fromLatin1(Name).toLower());
}

} // namespace

// Picks the table by warehouse side and document type: (11, 3) gives WzFs, (10, 4) gives PzFz, and
// (11, 4) or a type outside 3 to 6 gives false. Table is left untouched on false, so callers must
// test the result before using it.
bool WarehouseLinkTable(int WarehouseKind, int TypDokumentu, TLinkTable& Table)
{
    // Anything other than 11 counts as a receipt.
    const bool issue = WarehouseKind == 11;
    switch (TypDokumentu) {
    case 3:
        Table = issue ? TLinkTable::WzFs : TLinkTable::PzFs;
        return true;
    case 4:
        // Purchase invoices are linked to receipts only; the issue's Choices offer none either.
        if (issue)
            return false;
        Table = TLinkTable::PzFz;
        return true;
    case 5:
        Table = issue ? TLinkTable::WzKfs : TLinkTable::PzKfs;
        return true;
    case 6:
        Table = issue ? TLinkTable::WzKfz : TLinkTable::PzKfz;
        return true;
    default:
        return false;
    }
}

// Built on the first call and kept until the program ends, which the form relies on because it
// stores a reference and no copy. The order of Choices is the order of the menu. Invoices and
// sales receipts go into the same table, PzFs, and differ in the picker that opens.
const TWarehouseDocLinksKind& ReceiptDocLinks()
{
    static const TWarehouseDocLinksKind k{
        .ObjectName = "ListPZXDocsForm",
        .Caption = QStringLiteral("Dokumenty podpięte do dokumentu PZ"),
        .WarehouseKind = 10,
        .View = "V_PZ_DOCS",
        .KeyColumn = "X_PZ",
        .Choices = {{QStringLiteral("Podepnij do FS"), TLinkedDocumentKind::Invoice, TLinkTable::PzFs,
                     QStringLiteral("Wybrany dokument został już podpięty do dokumentu PZ")},
                    {QStringLiteral("Podepnij do paragonu"), TLinkedDocumentKind::Receipt, TLinkTable::PzFs,
                     QStringLiteral("Wybrany dokument został już podpięty do dokumentu PZ")},
                    {QStringLiteral("Podepnij do FZ"), TLinkedDocumentKind::PurchaseInvoice, TLinkTable::PzFz,
                     QStringLiteral("Wybrany dokument został już podpięty do dokumentu PZ")},
                    {QStringLiteral("Podepnij do KFS"), TLinkedDocumentKind::SalesCorrection, TLinkTable::PzKfs,
                     QStringLiteral("Wybrana korekta została już podpięta do dokumentu PZ")},
                    {QStringLiteral("Podepnij do KFZ"), TLinkedDocumentKind::PurchaseCorrection, TLinkTable::PzKfz,
                     QStringLiteral("Wybrana korekta faktury zakupu została już podpięta do dokumentu PZ")}},
        .DetachQuestion = QStringLiteral("Czy odpiąć dokument %1 od dokumentu PZ?"),
        .DetachCaption = QStringLiteral("Powiązanie PZ"),
    };
    return k;
}

// The issue's counterpart, with WarehouseKind 11, which also steers loadHeader and
// WarehouseLinkTable. It has four choices against the receipt's five, as there is no purchase
// invoice. A choice added here needs a matching case in WarehouseLinkTable, or its rows could be
// linked but not unlinked.
const TWarehouseDocLinksKind& IssueDocLinks()
{
    static const TWarehouseDocLinksKind k{
        .ObjectName = "ListWZXDocsForm",
        .Caption = QStringLiteral("Dokumenty podpięte do dokumentu WZ"),
        .WarehouseKind = 11,
        .View = "V_WZ_DOCS",
        .KeyColumn = "X_WZ",
        .Choices = {{QStringLiteral("Podepnij do FS"), TLinkedDocumentKind::Invoice, TLinkTable::WzFs,
                     QStringLiteral("Wybrany dokument został już podpięty do dokumentu WZ")},
                    {QStringLiteral("Podepnij do paragonu"), TLinkedDocumentKind::Receipt, TLinkTable::WzFs,
                     QStringLiteral("Wybrany dokument został już podpięty do dokumentu WZ")},
                    {QStringLiteral("Podepnij do KFS"), TLinkedDocumentKind::SalesCorrection, TLinkTable::WzKfs,
                     QStringLiteral("Wybrana korekta została już podpięta do dokumentu WZ")},
                    {QStringLiteral("Podepnij do KFZ"), TLinkedDocumentKind::PurchaseCorrection, TLinkTable::WzKfz,
                     QStringLiteral("Wybrana korekta faktury zakupu została już podpięta do dokumentu WZ")}},
        .DetachQuestion = QStringLiteral("Czy na pewno usunąć powiązanie WZ z „%1”?"),
        .DetachCaption = QStringLiteral("Powiązanie WZ"),
    };
    return k;
}

// Kind is held by reference and must outlive the form; the two static descriptions do.
TWarehouseDocLinksForm::TWarehouseDocLinksForm(QWidget* Owner, kel::db::Connection* Connection,
                                               const TWarehouseDocLinksKind& Kind, int DocumentId, bool ReadOnly)
    : TMasterListForm(Owner, lmSelect, 0, Connection)
    , m_kind(Kind)
    , m_document(DocumentId)
    , m_readOnly(ReadOnly)
{
    setObjectName(QString::fromLatin1(Kind.ObjectName));
    setWindowTitle(Kind.Caption);
    resize(560, 380);
    // Numbered rows: a link row and a returning document may share an id.
    SetListSql(QStringLiteral("SELECT row_number() OVER (ORDER BY V.TYPDOKUMENTU, V.XID) AS ID, V.TYPDOKUMENTU, "
                              "V.X_DOC, V.XID, V.DATA_WYSTAWIENIA, V.NR_DOC, V.X_FIRMA, K.NAZWA "
                              "FROM %1 V LEFT JOIN FIRMA K ON K.ID = V.X_FIRMA WHERE V.%2 = :DOC_ID "
                              "ORDER BY V.TYPDOKUMENTU, V.XID")
                   .arg(viewName(Kind.View), viewName(Kind.KeyColumn)));
    SetParam(QStringLiteral("DOC_ID"), DocumentId);
    SetColumns({{QStringLiteral("NR_DOC"), QStringLiteral("Numer dokumentu")},
                {QStringLiteral("DATA_WYSTAWIENIA"), QStringLiteral("Data wystawienia")},
                {QStringLiteral("NAZWA"), QStringLiteral("Kontrahent")}});
    HideFilterBox();

    auto* header = new QWidget(ClientArea());
    auto* form = new QFormLayout(header);
    lblNumer = new QLabel(header);
    lblKontrahent = new QLabel(header);
    lblData = new QLabel(header);
    form->addRow(QStringLiteral("Nr dokumentu:"), lblNumer);
    form->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    form->addRow(QStringLiteral("Data wystawienia:"), lblData);
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea()->layout()))
        l->insertWidget(0, header);

    pmPodepnij = new QMenu(QStringLiteral("Podepnij pod dokument"), this);
    for (const TWarehouseLinkChoice& choice : Kind.Choices) {
        QAction* a = pmPodepnij->addAction(choice.Caption);
        // Kind is copied into the lambda because choice is a loop variable that is gone when the
        // entry is clicked. Link looks the choice up again by that kind.
        connect(a, &QAction::triggered, this, [this, kind = choice.Kind] { Link(kind); });
    }
    actPodepnij = pmPodepnij->menuAction();
    actPodepnij->setObjectName(QStringLiteral("actPodepnij"));
    // These are second names for the inherited actions, not new ones: enabling or hiding actOtworz
    // does the same to actEdytuj, and likewise actOdepnij to actUsun.
    actOtworz = actEdytuj;
    actOtworz->setText(QStringLiteral("Otwórz dokument"));
    actOdepnij = actUsun;
    actOdepnij->setText(QStringLiteral("Odepnij dokument"));
    actDodaj->setVisible(false);
    BarManager->removeAction(actDodaj);
    // Goes before the first remaining action. On an empty bar value(0) is null, and the action is
    // simply appended.
    BarManager->insertAction(BarManager->actions().value(0), actPodepnij);
    // The menu's own action has no handler, so the button must open the menu at once. The button
    // exists only after the action was put into the bar, hence the order.
    if (auto* b = qobject_cast<QToolButton*>(BarManager->widgetForAction(actPodepnij)))
        b->setPopupMode(QToolButton::InstantPopup);
    connect(actOtworz, &QAction::triggered, this, &TWarehouseDocLinksForm::OpenDocument);
    connect(actOdepnij, &QAction::triggered, this, &TWarehouseDocLinksForm::Unlink);
    btnOK->setText(QStringLiteral("Zapisz"));
    // Nothing has changed yet; Link and Unlink enable it.
    btnOK->setEnabled(false);
    btnCancel->setText(QStringLiteral("Zamknij"));

    // Done after the actions are created and placed, as it removes them from the bar again.
    // UpdateActions also checks m_readOnly, so a later update does not enable them.
    if (m_readOnly) {
        for (QAction* a : {actPodepnij, actOdepnij}) {
            a->setVisible(false);
            a->setEnabled(false);
            BarManager->removeAction(a);
        }
        btnOK->setVisible(false);
    }

    // A replaceable default, set once the form is built; a caller may assign another function
    // afterwards. It must return an id above 0 for Link to go on.
    PickDocument = [](QWidget* Owner, TLinkedDocumentKind Kind) {
        switch (Kind) {
        case TLinkedDocumentKind::Invoice:
            return ShowSelectFakturaForm(Owner, false);
        case TLinkedDocumentKind::Receipt:
            return ShowSelectParagonForm(Owner);
        case TLinkedDocumentKind::PurchaseInvoice:
            return ShowSelectFakturaZakupuForm(Owner, false);
        case TLinkedDocumentKind::SalesCorrection:
            return ShowSelectKFSForm(Owner);
        case TLinkedDocumentKind::PurchaseCorrection:
            // Leaves the switch for the return below, which also gives the lambda a value on the
            // path after the switch.
            break;
        }
        return ShowSelectKFZForm(Owner);
    };
}

void TWarehouseDocLinksForm::FormShow()
{
    // Comes before the base's part, so Number() and the header labels are filled when the base
    // starts showing the list.
    loadHeader();
    TMasterListForm::FormShow();
}

void TWarehouseDocLinksForm::loadHeader()
{
    // Read on the document's connection: a document not saved yet is there.
    const bool issue = m_kind.WarehouseKind == 11;
    try {
        // The first arg call fills %1 with the kind, the second fills %2 and %3. For an issue this
        // reads KEL_DOC_NR(11, COALESCE(D.TYP_WYDANIA, 0), D.NR) from WZ, for a receipt the same
        // with 10, TYP_PRZYJECIA and PZ. A document without a type is numbered as type 0.
        Query q(QueryConnection(),
                QStringLiteral("SELECT K.NAZWA, D.DATA, CAST(KEL_DOC_NR(%1, COALESCE(D.%2, 0), D.NR) AS VARCHAR(50)) "
                               "FROM %3 D LEFT JOIN FIRMA K ON K.ID = D.X_FIRMA WHERE D.ID = :ID")
                    .arg(m_kind.WarehouseKind)
                    .arg(issue ? QStringLiteral("TYP_WYDANIA") : QStringLiteral("TYP_PRZYJECIA"),
                         issue ? QStringLiteral("WZ") : QStringLiteral("PZ")));
        q.setParam(QStringLiteral("ID"), m_document);
        q.open();
        // With no such document the labels and m_number stay empty, and no message appears.
        if (q.isEmpty())
            return;
        m_number = q.field(2).asString();
        lblNumer->setText(m_number);
        lblKontrahent->setText(q.field(0).asString());
        lblData->setText(q.field(1).value().toDate().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
}

// Checks run from cheap to costly: read-only state, a known choice, MayLink, then the picker. Each
// refusal leaves the list, m_linked and btnOK as they were.
void TWarehouseDocLinksForm::Link(TLinkedDocumentKind Kind)
{
    if (m_readOnly)
        return;
    const TWarehouseLinkChoice* choice = nullptr;
    for (const TWarehouseLinkChoice& c : m_kind.Choices)
        if (c.Kind == Kind)
            choice = &c;
    // A kind this side does not offer ends here, for example PurchaseInvoice on an issue.
    if (!choice)
        return;
    try {
        // Inside the try block, so a database error raised by an overriding MayLink or by the
        // picker is shown like one from the insert.
        if (!MayLink())
            return;
        // An unset PickDocument counts as a cancelled choice, and calling an empty std::function
        // would throw.
        const int document = PickDocument ? PickDocument(this, Kind) : 0;
        if (document <= 0)
            return;
        // False means the pair is linked already. The choice's own text is shown and nothing is
        // reread, as nothing was added.
        if (!InsertLink(QueryConnection(), choice->Table, m_document, document)) {
            ShowInfo(choice->Duplicate, this, QStringLiteral("Kel"));
            return;
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    m_linked = true;
    RefreshList();
    btnOK->setEnabled(true);
}

void TWarehouseDocLinksForm::Unlink()
{
    if (m_readOnly || IsEmpty())
        return;
    TLinkTable table;
    // A row that is no link, such as a return, is left alone even when the method is called
    // directly and not through the action.
    if (!WarehouseLinkTable(m_kind.WarehouseKind, CurrentValue(QStringLiteral("typdokumentu")).toInt(), table))
        return;
    if (!AskQuestion(m_kind.DetachQuestion.arg(CurrentValue(QStringLiteral("nr_doc")).toString()), this, false,
                     m_kind.DetachCaption))
        return;
    try {
        // Deletes by the link row's id in the table found above. The id alone would not do,
        // because rows of different types come from different tables.
        DeleteLink(QueryConnection(), table, CurrentValue(QStringLiteral("xid")).toInt());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    // The flag means that links were changed, so a removal sets it too, and it is not lowered
    // again.
    m_linked = true;
    RefreshList();
    btnOK->setEnabled(true);
}

void TWarehouseDocLinksForm::OpenDocument()
{
    if (IsEmpty())
        return;
    // The document's own id, unlike the xid used by Unlink. A row without one cannot be opened.
    const int id = CurrentValue(QStringLiteral("x_doc")).toInt();
    if (id <= 0)
        return;
    OpenDocumentByType(this, CurrentValue(QStringLiteral("typdokumentu")).toInt(), id, {}, false);
    // Within this class only a further Link or Unlink enables it again; m_linked keeps its value.
    btnOK->setEnabled(false);
}

void TWarehouseDocLinksForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // Null until the constructor has taken the inherited actions over, so an update that arrives
    // earlier stops here.
    if (!actOtworz)
        return;
    const bool rows = !IsEmpty();
    TLinkTable table;
    actOtworz->setEnabled(rows);
    actPodepnij->setEnabled(!m_readOnly);
    // The row's type is read only when there is a row, thanks to the short circuit. The table
    // itself is not used; the call just tells whether the row is a link that can be removed.
    actOdepnij->setEnabled(rows && !m_readOnly &&
                           WarehouseLinkTable(m_kind.WarehouseKind, CurrentValue(QStringLiteral("typdokumentu")).toInt(),
                                              table));
    // Set after the base's update, which may have enabled it.
    actDodaj->setEnabled(false);
}

} // namespace kel::links

TListWZXDocsForm::TListWZXDocsForm(QWidget* Owner, kel::db::Connection* Connection, int WzId, bool ReadOnly)
    : TWarehouseDocLinksForm(Owner, Connection, kel::links::IssueDocLinks(), WzId, ReadOnly)
{
}
