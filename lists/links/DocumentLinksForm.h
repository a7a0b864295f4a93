#pragma once

// The warehouse documents of a sales or purchase invoice or correction:
// the list of the linked issues and receipts, the picker of the documents
// that may be attached, detach, and a new warehouse document made linked.
// Every link is written on the calling document's connection, so that it
// is saved with that document or dropped with it; the caller marks itself
// changed when the window says a link changed. In read-only mode (the
// document is only viewed) only "Otwórz dokument" is left.

#include "lists/links/LinkQueries.h"
#include "masterdata/common/MasterListForm.h"

#include <QList>
#include <QMap>

#include <functional>
#include <optional>

class QLabel;

namespace kel::links {

// A warehouse document made from the list and linked at once.
struct TLinkNewDocument {
    const char* Name;   // the action's object name
    QString Caption;    // "Nowy WZ do faktury", ...
    int WindowType;     // 11 issue, 10 receipt
    int Kind;           // its TYP_WYDANIA or TYP_PRZYJECIA
    TLinkTable Table;   // where the link goes
};

// What tells the members of the family apart.
struct TDocumentLinksKind {
    const char* ObjectName;
    QString Caption;
    int DocumentKind;                    // 3 sales invoice, 4 purchase invoice, 5, 6 corrections
    std::optional<TLinkTable> IssueTable;  // none: a list of receipts only
    TLinkTable ReceiptTable;
    bool ByStoredNumber = false;         // ordered by NR rather than the shown number
    bool ReceiptsPicker = false;         // "Znajdź dokument PZ" instead of "Wybierz dokument"
    int PickerIssueKind = 0;
    int PickerReceiptKind = 2;
    QString DetachCaption;
    QMap<TLinkTable, QString> Duplicates;  // the refusal of a pair linked already
    QList<TLinkNewDocument> NewDocuments;
    bool NewNeedsRight = false;   // enabled only with right 402 (else the right is asked when run)
    bool NewNeedsHeader = false;  // enabled only when the document was found
};

const TDocumentLinksKind& SalesInvoiceLinks();
const TDocumentLinksKind& PurchaseInvoiceLinks();
const TDocumentLinksKind& PurchaseCorrectionLinks();
const TDocumentLinksKind& SalesCorrectionLinks();

class TDocumentLinksForm : public TMasterListForm {
    Q_OBJECT
public:
    TDocumentLinksForm(QWidget* Owner, kel::db::Connection* Connection, const TDocumentLinksKind& Kind,
                       int DocumentId, bool ReadOnly);

    QLabel* lblNumer = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLabel* lblData = nullptr;
    QAction* actPodepnij = nullptr;
    QAction* actOdepnij = nullptr;
    QAction* actOtworz = nullptr;
    ::QList<QAction*> actNowe;

    // The document chosen to attach, as (kind 11 or 10, id); none when the
    // picker was cancelled. By default the family's picker on this window's
    // connection with the document's customer; tests answer through it.
    std::function<std::optional<std::pair<int, int>>(QWidget* Owner, int CustomerId)> PickDocument;
    // Opens a new warehouse document (window type, params) and answers the
    // id it was saved under, 0 when it was not. By default the document
    // opener, modally, on a new transaction connection the window owns.
    std::function<int(QWidget* Owner, int WindowType, const QVariantList& Params)> OpenNewDocument;

    void Attach();
    void Detach();
    void OpenDocument();
    void NewDocument(int Index);

    bool Changed() const { return m_changed; }
    bool HeaderFound() const { return m_found; }
    bool ReadOnly() const { return m_readOnly; }
    void UpdateActions() override;
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }

protected:
    void FormShow() override;

private:
    void loadHeader();
    // Links the document, telling a duplicate with the table's text;
    // true when the link was written.
    bool link(TLinkTable Table, int WarehouseDocumentId);
    TLinkTable tableOf(int WarehouseKind) const;

    const TDocumentLinksKind& m_kind;
    int m_document = 0;
    int m_customer = 0;
    bool m_readOnly = false;
    bool m_found = false;
    bool m_changed = false;
};

// "Wybierz dokument": the customer's issues and receipts of the two kinds
// that no invoice and no correction holds yet, on the caller's connection
// (so that what its transaction linked is left out too).
class TSelectWZDoKosztowForm : public TMasterListForm {
    Q_OBJECT
public:
    TSelectWZDoKosztowForm(QWidget* Owner, kel::db::Connection* Connection, int CustomerId, int IssueKind = 0,
                           int ReceiptKind = 2);
    // The focused document as (kind, id); none on an empty list.
    std::optional<std::pair<int, int>> Chosen() const;
    void OpenDocument();
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }

protected:
    TSelectWZDoKosztowForm(QWidget* Owner, kel::db::Connection* Connection, int CustomerId, const QString& Sql,
                           const QString& Caption);
};

// "Znajdź dokument PZ": the supplier's receipts that no purchase invoice
// and no sales correction holds yet.
class TSelectPZDoZyskowForm : public TSelectWZDoKosztowForm {
    Q_OBJECT
public:
    TSelectPZDoZyskowForm(QWidget* Owner, kel::db::Connection* Connection, int SupplierId);
};

}  // namespace kel::links

// The window classes by the names the launcher rows give them.
class TListKosztyFakturyForm : public kel::links::TDocumentLinksForm {
    Q_OBJECT
public:
    TListKosztyFakturyForm(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId, bool ReadOnly);
};
class TListZyskFakturyForm : public kel::links::TDocumentLinksForm {
    Q_OBJECT
public:
    TListZyskFakturyForm(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId, bool ReadOnly);
};
class TListWZxKFZForm : public kel::links::TDocumentLinksForm {
    Q_OBJECT
public:
    TListWZxKFZForm(QWidget* Owner, kel::db::Connection* Connection, int CorrectionId, bool ReadOnly);
};
class TListPZxKFSForm : public kel::links::TDocumentLinksForm {
    Q_OBJECT
public:
    TListPZxKFSForm(QWidget* Owner, kel::db::Connection* Connection, int CorrectionId, bool ReadOnly);
};
