/*
 * Maintains the links between one invoice or correction and its warehouse documents: it lists
 * them, attaches existing ones, detaches them and creates new ones to link. TDocumentLinksForm
 * does the work, driven by a static descriptor that names the link tables, picker, messages and
 * creation actions; the classes at the end only bind it to a descriptor. Showing the form loads
 * the header first, because its customer id filters the pickers and is passed to new documents.
 * Picked and created documents both end in link(), which writes on the list's own connection,
 * while a new document is edited on a separate transaction.
 */
#include "lists/links/DocumentLinksForm.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace kel::links {

namespace {

const QString kDetachQuestion = QStringLiteral("Czy na pewno usunąć powiązanie dokumentów?");

// Shared by the links list and both pickers, so each of their statements has to return NUMER and
// DATA. The code also reads typdokumentu and x_doc from the current row, and xid in the links
// list, without showing them as columns.
TListColumns linkColumns()
{
    return {{QStringLiteral("NUMER"), QStringLiteral("Numer dokumentu")},
            {QStringLiteral("DATA"), QStringLiteral("Data wystawienia")}};
}

} // namespace

// Both link tables are set, so issues (kind 11) go to WzFs and receipts (kind 10) to PzFs. The
// static is built on the first call and lives until the program ends, so a form may hold a
// reference to it.
const TDocumentLinksKind& SalesInvoiceLinks()
{
    static const TDocumentLinksKind k{
        .ObjectName = "ListKosztyFakturyForm",
        .Caption = QStringLiteral("Dokumenty magazynowe do faktury"),
        .DocumentKind = 3,
        .IssueTable = TLinkTable::WzFs,
        .ReceiptTable = TLinkTable::PzFs,
        .DetachCaption = QStringLiteral("Koszty faktury"),
        .Duplicates = {{TLinkTable::WzFs, QStringLiteral("Wybrany dokument został już podpięty do tej faktury")},
                       {TLinkTable::PzFs, QStringLiteral("Wybrany dokument został już podpięty do tej faktury")}},
        .NewDocuments = {{"actNowyWZ", QStringLiteral("Nowy WZ do faktury"), 11, 0, TLinkTable::WzFs}},
        .NewNeedsRight = true,
    };
    return k;
}

// IssueTable is left unset on purpose: the list then uses the receipts-only statement, tableOf()
// can return nothing but PzFz, and Attach() turns away a picked document of kind 11.
// ReceiptsPicker selects the matching picker, and there are no creation actions.
const TDocumentLinksKind& PurchaseInvoiceLinks()
{
    static const TDocumentLinksKind k{
        .ObjectName = "ListZyskFakturyForm",
        .Caption = QStringLiteral("Dokumenty magazynowe do faktury"),
        .DocumentKind = 4,
        .ReceiptTable = TLinkTable::PzFz,
        .ByStoredNumber = true,
        .ReceiptsPicker = true,
        .DetachCaption = QStringLiteral("Zysk faktury"),
        .Duplicates = {{TLinkTable::PzFz, QStringLiteral("Ten dokument został już podpięty do tej faktury")}},
    };
    return k;
}

const TDocumentLinksKind& PurchaseCorrectionLinks()
{
    // In NewDocuments the window type and the table must agree with tableOf(): 10 goes with PzKfz
    // and 11 with WzKfz. Otherwise Detach(), which works the table out again from the row's kind,
    // would look for the link in the wrong table.
    static const TDocumentLinksKind k{
        .ObjectName = "ListWZxKFZForm",
        .Caption = QStringLiteral("Dokumenty magazynowe do korekty zakupu"),
        .DocumentKind = 6,
        .IssueTable = TLinkTable::WzKfz,
        .ReceiptTable = TLinkTable::PzKfz,
        .PickerIssueKind = 2,
        .PickerReceiptKind = 2,
        .DetachCaption = QStringLiteral("Kel"),
        .Duplicates = {{TLinkTable::WzKfz, QStringLiteral("Dokument WZ został już podpięty do korekty faktury zakupu")},
                       {TLinkTable::PzKfz, QStringLiteral("Wybrany dokument został już podpięty do tej korekty")}},
        .NewDocuments = {{"actNowyPZ", QStringLiteral("Nowy PZ do korekty"), 10, 0, TLinkTable::PzKfz},
                         {"actNowyZEZ", QStringLiteral("Nowy ZEZ do korekty"), 11, 2, TLinkTable::WzKfz}},
        .NewNeedsRight = true,
        .NewNeedsHeader = true,
    };
    return k;
}

const TDocumentLinksKind& SalesCorrectionLinks()
{
    // NewNeedsRight is not set here, so the creation actions stay enabled for a user without the
    // right, and the check inside NewDocument() is what stops them. They still wait for a header
    // that was found.
    static const TDocumentLinksKind k{
        .ObjectName = "ListPZxKFSForm",
        .Caption = QStringLiteral("Dokumenty magazynowe do korekty sprzedaży"),
        .DocumentKind = 5,
        .IssueTable = TLinkTable::WzKfs,
        .ReceiptTable = TLinkTable::PzKfs,
        .DetachCaption = QStringLiteral("Kel"),
        .Duplicates = {{TLinkTable::WzKfs, QStringLiteral("Wybrany dokument został już podpięty do tej korekty")},
                       {TLinkTable::PzKfs, QStringLiteral("Wybrany dokument został już podpięty do tej korekty")}},
        .NewDocuments = {{"actNowyZZ", QStringLiteral("Nowy ZZ do korekty"), 10, 2, TLinkTable::PzKfs},
                         {"actNowyWZ", QStringLiteral("Nowy WZ do korekty"), 11, 0, TLinkTable::WzKfs}},
        .NewNeedsHeader = true,
    };
    return k;
}

// ---------------------------------------------------------------- the list

TDocumentLinksForm::TDocumentLinksForm(QWidget* Owner, kel::db::Connection* Connection, const TDocumentLinksKind& Kind,
                                       int DocumentId, bool ReadOnly)
    : TMasterListForm(Owner, lmSelect, 0, Connection)
    , m_kind(Kind)
    , m_document(DocumentId)
    , m_readOnly(ReadOnly)
{
    setObjectName(QString::fromLatin1(Kind.ObjectName));
    setWindowTitle(Kind.Caption);
    resize(660, 400);
    // A kind without an issue table has nothing to combine with the receipts, hence the separate
    // statement. Both take the invoice or correction id as :DOC.
    SetListSql(Kind.IssueTable ? LinkedDocumentsSql(*Kind.IssueTable, Kind.ReceiptTable, Kind.ByStoredNumber)
                               : LinkedReceiptsSql(Kind.ReceiptTable, Kind.ByStoredNumber));
    SetParam(QStringLiteral("DOC"), DocumentId);
    SetColumns(linkColumns());

    auto* header = new QWidget(ClientArea());
    auto* form = new QFormLayout(header);
    lblNumer = new QLabel(header);
    lblNumer->setObjectName(QStringLiteral("lblNumer"));
    lblKontrahent = new QLabel(header);
    lblData = new QLabel(header);
    form->addRow(QStringLiteral("Numer:"), lblNumer);
    form->addRow(QStringLiteral("Kontrahent:"), lblKontrahent);
    form->addRow(QStringLiteral("Data:"), lblData);
    // Index 0 puts the header above whatever the base form has already laid out in the client
    // area.
    if (auto* l = qobject_cast<QVBoxLayout*>(ClientArea()->layout()))
        l->insertWidget(0, header);

    // The inherited edit action is reused under a new caption, so opening a document needs no
    // extra button. It is not in the list of own actions below and therefore stays available in a
    // read-only list.
    actOtworz = actEdytuj;
    actOtworz->setText(QStringLiteral("Otwórz dokument"));
    actOtworz->setIconText(QStringLiteral("Otwórz dokument"));
    connect(actOtworz, &QAction::triggered, this, &TDocumentLinksForm::OpenDocument);
    OpenOnDoubleClick([this] { OpenDocument(); });
    actPodepnij = new QAction(QStringLiteral("Podepnij dokument"), this);
    actPodepnij->setObjectName(QStringLiteral("actPodepnij"));
    connect(actPodepnij, &QAction::triggered, this, &TDocumentLinksForm::Attach);
    actOdepnij = new QAction(QStringLiteral("Odepnij dokument"), this);
    actOdepnij->setObjectName(QStringLiteral("actOdepnij"));
    connect(actOdepnij, &QAction::triggered, this, &TDocumentLinksForm::Detach);
    ::QList<QAction*> own{actPodepnij, actOdepnij};
    for (int i = 0; i < Kind.NewDocuments.size(); ++i) {
        auto* a = new QAction(Kind.NewDocuments[i].Caption, this);
        a->setObjectName(QString::fromLatin1(Kind.NewDocuments[i].Name));
        // The index is captured by value; NewDocument() uses it to find the same entry in the
        // descriptor again, so the order of actNowe and NewDocuments must match.
        connect(a, &QAction::triggered, this, [this, i] { NewDocument(i); });
        actNowe << a;
        own << a;
    }
    InsertOwnActions(own);
    if (m_readOnly)
        for (QAction* a : own) {
            a->setVisible(false);
            a->setEnabled(false);
        }
    // Nothing is chosen in this window, since every change is written as it is made, so it only
    // needs a way to close.
    btnOK->setVisible(false);
    btnCancel->setText(QStringLiteral("Zamknij"));

    // The default picker runs on the list's connection, so its query also sees links written there
    // but not yet committed. The unique_ptr keeps the window alive until Chosen() has read the
    // current row. Any result other than mrOk gives nullopt, which Attach() takes as nothing
    // picked.
    PickDocument = [this](QWidget* Owner, int CustomerId) -> std::optional<std::pair<int, int>> {
        std::unique_ptr<TSelectWZDoKosztowForm> picker(
            m_kind.ReceiptsPicker
                ? new TSelectPZDoZyskowForm(Owner, &QueryConnection(), CustomerId)
                : new TSelectWZDoKosztowForm(Owner, &QueryConnection(), CustomerId, m_kind.PickerIssueKind,
                                             m_kind.PickerReceiptKind));
        if (picker->ShowModal() != mrOk)
            return std::nullopt;
        return picker->Chosen();
    };
    // Returns the id of the new document, or 0 if the transaction can't be opened, which
    // NewDocument() treats like a window closed without saving. The connection is handed over with
    // OwnsConnection, so nothing here closes it. The window has to be modal because the caller
    // links the returned id straight away.
    OpenNewDocument = [](QWidget* Owner, int WindowType, const QVariantList& Params) {
        kel::db::Connection* tx = nullptr;
        try {
            tx = OpenTransactionConnection(nullptr, true);
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), Owner);
            return 0;
        }
        TOpenDocumentRequest r;
        r.Owner = Owner;
        r.WindowType = WindowType;
        r.Connection = tx;
        r.OwnsConnection = true;
        r.NewDocument = true;
        r.Modal = true;
        r.Params = Params;
        return OpenDocumentWindow(r);
    };
}

// The header comes before the base class fills the list, so m_found and m_customer are already
// known when the actions are first used.
void TDocumentLinksForm::FormShow()
{
    loadHeader();
    TMasterListForm::FormShow();
}

void TDocumentLinksForm::loadHeader()
{
    // On the document's connection: a document not saved yet is there.
    try {
        kel::db::Query q(QueryConnection(), LinkHeaderSql(m_kind.DocumentKind));
        q.setParam(QStringLiteral("ID"), m_document);
        q.open();
        // With no matching row the labels stay blank and m_customer keeps its earlier value.
        // UpdateActions() then disables the creation actions of kinds that need a header.
        m_found = !q.isEmpty();
        if (!m_found)
            return;
        m_customer = q.field(QStringLiteral("X_FIRMA")).asInteger();
        lblNumer->setText(q.field(QStringLiteral("NUMER")).asString());
        lblKontrahent->setText(q.field(QStringLiteral("NAZWA")).asString());
        lblData->setText(q.field(QStringLiteral("DATA")).value().toDate().toString(QStringLiteral("yyyy-MM-dd")));
    } catch (const kel::db::DbError& e) {
        m_found = false;
        ShowError(e.message(), this);
    }
}

// Everything except an issue of a kind with an issue table falls through to the receipt table. For
// a sales invoice 11 gives WzFs and 10 gives PzFs; for a purchase invoice even 11 would give PzFz,
// so callers must filter kinds beforehand.
TLinkTable TDocumentLinksForm::tableOf(int WarehouseKind) const
{
    return WarehouseKind == 11 && m_kind.IssueTable ? *m_kind.IssueTable : m_kind.ReceiptTable;
}

// Returns true only when a link was added. A false result from InsertLink() is reported as a
// duplicate with the message for that table, so a descriptor needs a Duplicates entry for each
// table it uses; a database error is shown as such.
bool TDocumentLinksForm::link(TLinkTable Table, int WarehouseDocumentId)
{
    try {
        if (!InsertLink(QueryConnection(), Table, WarehouseDocumentId, m_document)) {
            ShowInfo(m_kind.Duplicates.value(Table), this, QStringLiteral("Kel"));
            return false;
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return false;
    }
    return true;
}

void TDocumentLinksForm::Attach()
{
    if (m_readOnly || !PickDocument)
        return;
    const std::optional<std::pair<int, int>> chosen = PickDocument(this, m_customer);
    if (!chosen)
        return;
    m_changed = true;
    const auto [kind, id] = *chosen;
    // Accepts kinds 10 and 11 with a positive id, and 11 only where an issue table exists. Without
    // this test tableOf() would file an issue, or an unknown kind, as a receipt.
    if ((kind == 11 && !m_kind.IssueTable) || (kind != 11 && kind != 10) || id <= 0)
        return;
    link(tableOf(kind), id);
    RefreshList();
}

void TDocumentLinksForm::Detach()
{
    if (m_readOnly || IsEmpty())
        return;
    if (!AskQuestion(kDetachQuestion, this, false, m_kind.DetachCaption))
        return;
    try {
        // The row's kind selects the table and xid identifies the link within it. The warehouse
        // document's own id is x_doc, which must not be passed here.
        DeleteLink(QueryConnection(), tableOf(CurrentValue(QStringLiteral("typdokumentu")).toInt()),
                   CurrentValue(QStringLiteral("xid")).toInt());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    m_changed = true;
    RefreshList();
}

void TDocumentLinksForm::OpenDocument()
{
    if (IsEmpty())
        return;
    const int id = CurrentValue(QStringLiteral("x_doc")).toInt();
    if (id > 0)
        OpenDocumentByType(this, CurrentValue(QStringLiteral("typdokumentu")).toInt(), id, {}, false);
}

void TDocumentLinksForm::NewDocument(int Index)
{
    if (m_readOnly || Index < 0 || Index >= m_kind.NewDocuments.size() || !OpenNewDocument)
        return;
    // Checked for every kind, whatever NewNeedsRight says, as that flag only affects whether the
    // action is enabled.
    if (!HasRight(CurrentUserId, Right::CreateWarehouseDocuments, true))
        return;
    const TLinkNewDocument& d = m_kind.NewDocuments[Index];
    // The parameters are positional: document kind, current warehouse, customer. "Nowy ZZ do
    // korekty" opens window type 10 with kind 2, and its id is then linked through PzKfs.
    const int id = OpenNewDocument(this, d.WindowType, {d.Kind, GetCurrentWarehouse(), m_customer});
    // A window closed without saving made nothing to link.
    if (id <= 0)
        return;
    if (link(d.Table, id))
        m_changed = true;
    RefreshList();
}

void TDocumentLinksForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    // Leaves early until the constructor has created the actions. actOtworz is assigned before
    // actPodepnij, so testing the latter covers both.
    if (!actPodepnij)
        return;
    const bool rows = !IsEmpty();
    actOtworz->setEnabled(rows);
    actPodepnij->setEnabled(!m_readOnly);
    actOdepnij->setEnabled(!m_readOnly && rows);
    const bool mayCreate = !m_readOnly && (!m_kind.NewNeedsRight || HasRight(CurrentUserId, Right::CreateWarehouseDocuments, false))
                           && (!m_kind.NewNeedsHeader || m_found);
    for (QAction* a : actNowe)
        a->setEnabled(mayCreate);
}

// ---------------------------------------------------------------- pickers

TSelectWZDoKosztowForm::TSelectWZDoKosztowForm(QWidget* Owner, kel::db::Connection* Connection, int CustomerId,
                                               const QString& Sql, const QString& Caption)
    : TMasterListForm(Owner, lmSelect, 0, Connection)
{
    setWindowTitle(Caption);
    resize(480, 420);
    SetListSql(Sql);
    SetParam(QStringLiteral("FIRMA_ID"), CustomerId);
    SetColumns(linkColumns());
    actEdytuj->setText(QStringLiteral("Otwórz dokument"));
    actEdytuj->setIconText(QStringLiteral("Otwórz dokument"));
    connect(actEdytuj, &QAction::triggered, this, &TSelectWZDoKosztowForm::OpenDocument);
}

// The delegated constructor sets the statement, customer and columns; this one adds the two kinds
// that narrow the issues and the receipts. The purchase correction passes 2 for both.
TSelectWZDoKosztowForm::TSelectWZDoKosztowForm(QWidget* Owner, kel::db::Connection* Connection, int CustomerId,
                                               int IssueKind, int ReceiptKind)
    : TSelectWZDoKosztowForm(Owner, Connection, CustomerId, UnlinkedIssuesAndReceiptsSql(),
                             QStringLiteral("Wybierz dokument"))
{
    setObjectName(QStringLiteral("SelectWZDoKosztowForm"));
    SetParam(QStringLiteral("TYP_WYDANIA"), IssueKind);
    SetParam(QStringLiteral("TYP_PRZYJECIA"), ReceiptKind);
}

// The pair is warehouse kind first, document id second, the order in which Attach() unpacks it:
// {11, 42} means issue 42. An empty list gives nullopt, even if the window was closed with OK.
std::optional<std::pair<int, int>> TSelectWZDoKosztowForm::Chosen() const
{
    if (IsEmpty())
        return std::nullopt;
    return std::pair{CurrentValue(QStringLiteral("typdokumentu")).toInt(), CurrentValue(QStringLiteral("x_doc")).toInt()};
}

void TSelectWZDoKosztowForm::OpenDocument()
{
    if (const auto chosen = Chosen(); chosen && chosen->second > 0)
        OpenDocumentByType(this, chosen->first, chosen->second, {}, false);
}

// Reuses the base picker with a receipts-only statement. The supplier id travels as :FIRMA_ID, and
// the two kind parameters are not set.
TSelectPZDoZyskowForm::TSelectPZDoZyskowForm(QWidget* Owner, kel::db::Connection* Connection, int SupplierId)
    : TSelectWZDoKosztowForm(Owner, Connection, SupplierId, UnlinkedReceiptsSql(), QStringLiteral("Znajdź dokument PZ"))
{
    setObjectName(QStringLiteral("SelectPZDoZyskowForm"));
}

}  // namespace kel::links

// This class and the three after it add no behaviour; each fixes the descriptor, and the id passed
// must belong to the document kind that descriptor names, here 3.
TListKosztyFakturyForm::TListKosztyFakturyForm(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId,
                                               bool ReadOnly)
    : TDocumentLinksForm(Owner, Connection, kel::links::SalesInvoiceLinks(), InvoiceId, ReadOnly)
{
}

TListZyskFakturyForm::TListZyskFakturyForm(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId,
                                           bool ReadOnly)
    : TDocumentLinksForm(Owner, Connection, kel::links::PurchaseInvoiceLinks(), InvoiceId, ReadOnly)
{
}

TListWZxKFZForm::TListWZxKFZForm(QWidget* Owner, kel::db::Connection* Connection, int CorrectionId, bool ReadOnly)
    : TDocumentLinksForm(Owner, Connection, kel::links::PurchaseCorrectionLinks(), CorrectionId, ReadOnly)
{
}

TListPZxKFSForm::TListPZxKFSForm(QWidget* Owner, kel::db::Connection* Connection, int CorrectionId, bool ReadOnly)
    : TDocumentLinksForm(Owner, Connection, kel::links::SalesCorrectionLinks(), CorrectionId, ReadOnly)
{
}
