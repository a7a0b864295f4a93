#pragma once

// The documents a goods issue or a goods receipt belongs to, seen from the
// warehouse document: its sales and purchase documents, linked and
// unlinked from the list, and the warehouse documents that give its goods
// back (shown and opened, never unlinked here). Everything runs on the
// warehouse document window's connection, so a link made to a document not
// saved yet is saved or dropped with it. "Zapisz" closes with the links
// kept; it is enabled by each change and disabled again once a document was
// opened from the list.

#include "lists/links/LinkQueries.h"
#include "masterdata/common/MasterListForm.h"

#include <QVector>

#include <functional>

class QLabel;
class QMenu;

// The documents a warehouse document can be linked to: each has its picker
// of documents by period.
enum class TLinkedDocumentKind { Invoice, Receipt, PurchaseInvoice, SalesCorrection, PurchaseCorrection };

namespace kel::links {

struct TWarehouseLinkChoice {
    QString Caption;             // "Podepnij do FS", ...
    TLinkedDocumentKind Kind;
    TLinkTable Table;
    QString Duplicate;           // the refusal of a pair linked already
};

// What tells the receipt's list from the issue's.
struct TWarehouseDocLinksKind {
    const char* ObjectName;
    QString Caption;
    int WarehouseKind;           // 10 a receipt, 11 an issue
    const char* View;            // V_PZ_DOCS, V_WZ_DOCS
    const char* KeyColumn;       // X_PZ, X_WZ
    QVector<TWarehouseLinkChoice> Choices;
    QString DetachQuestion;      // with %1 the document's number
    QString DetachCaption;
};

// The link table of a listed row of kind TypDokumentu (3, 4, 5, 6) on the
// warehouse document's side; false for a kind that is no link (a return).
bool WarehouseLinkTable(int WarehouseKind, int TypDokumentu, TLinkTable& Table);

class TWarehouseDocLinksForm : public TMasterListForm {
    Q_OBJECT
public:
    TWarehouseDocLinksForm(QWidget* Owner, kel::db::Connection* Connection, const TWarehouseDocLinksKind& Kind,
                           int DocumentId, bool ReadOnly);

    QLabel* lblNumer = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLabel* lblData = nullptr;
    QMenu* pmPodepnij = nullptr;
    QAction* actPodepnij = nullptr;
    QAction* actOdepnij = nullptr;
    QAction* actOtworz = nullptr;

    // The picker of each kind: the chosen id, 0 when cancelled and -1 for a
    // document kept outside the system (both link nothing). By default the
    // pickers' launchers; tests answer through it.
    std::function<int(QWidget* Owner, TLinkedDocumentKind Kind)> PickDocument;

    void Link(TLinkedDocumentKind Kind);
    void Unlink();
    void OpenDocument();

    bool Linked() const { return m_linked; }
    bool ReadOnly() const { return m_readOnly; }
    void UpdateActions() override;
    bool CanAdd() override { return false; }

protected:
    void FormShow() override;
    // Asked before the picker opens; false refuses the link (and says why).
    virtual bool MayLink() { return true; }
    int DocumentId() const { return m_document; }
    const QString& Number() const { return m_number; }

private:
    void loadHeader();

    const TWarehouseDocLinksKind& m_kind;
    int m_document = 0;
    bool m_readOnly = false;
    bool m_linked = false;
    QString m_number;
};

const TWarehouseDocLinksKind& ReceiptDocLinks();
const TWarehouseDocLinksKind& IssueDocLinks();

} // namespace kel::links

// "Dokumenty podpięte do dokumentu WZ".
class TListWZXDocsForm : public kel::links::TWarehouseDocLinksForm {
    Q_OBJECT
public:
    TListWZXDocsForm(QWidget* Owner, kel::db::Connection* Connection, int WzId, bool ReadOnly);
};
