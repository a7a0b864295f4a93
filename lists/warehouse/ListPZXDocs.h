#pragma once

// "Dokumenty podpięte do dokumentu PZ": the sales or purchase document a
// goods receipt belongs to and the goods issues it gives back, with the
// linking and unlinking of the document. Everything runs on the receipt
// window's connection, so a link made to a receipt not saved yet is saved
// or dropped with it.

#include "masterdata/common/MasterListForm.h"

#include <functional>

class QLabel;
class QMenu;

// The documents a receipt can be linked to, with their link tables.
enum class TReceiptLinkKind { Invoice, Receipt, PurchaseInvoice, SalesCorrection, PurchaseCorrection };

// The receipt's links to sales and purchase documents (IleSprzedazZakupDoPz).
int ReceiptLinkCount(kel::db::Connection& C, int PzId);
// Links the receipt to the document, under a savepoint of the caller's
// transaction (or at once on a connection that commits each statement).
// Empty when linked; the duplicate text when the pair is linked already
// (here or by another workstation); any other failure throws DbError.
QString LinkReceipt(kel::db::Connection& C, int PzId, TReceiptLinkKind Kind, int DocumentId);
// Removes the link row Xid of a row of kind TypDokumentu (3, 4, 5, 6);
// goods issues (11) are no link of this list and are refused.
void UnlinkReceipt(kel::db::Connection& C, int TypDokumentu, int Xid);

class TListPZXDocsForm : public TMasterListForm {
    Q_OBJECT
public:
    TListPZXDocsForm(QWidget* Owner, kel::db::Connection* Connection, int PzId, bool ReadOnly);

    QLabel* lblNumer = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLabel* lblData = nullptr;
    QMenu* pmPodepnij = nullptr;
    QAction* actPodepnij = nullptr;
    QAction* actOdepnij = nullptr;
    QAction* actOtworz = nullptr;

    // The picker of each kind: the chosen id, 0 when cancelled. By default
    // the pickers' launchers; tests answer through it.
    std::function<int(QWidget* Owner, TReceiptLinkKind Kind)> PickDocument;

    void Link(TReceiptLinkKind Kind);
    void Unlink();
    void OpenDocument();

    bool Linked() const { return m_linked; }
    void UpdateActions() override;

protected:
    void FormShow() override;

private:
    void loadHeader();

    int m_pz = 0;
    bool m_readOnly = false;
    bool m_linked = false;
    QString m_number;
};
