#pragma once

// What the goods issue and goods receipt lists share: the kind combo, the
// warehouse filter with its stored settings ("AllStores", "StoreId"), the
// warehouse a new document gets, and the list printout titled by the kind
// and the period.

#include "lists/documents/DocumentListForm.h"

#include <functional>

class QComboBox;
class QToolButton;

class TWarehouseListForm : public TDocumentListForm {
    Q_OBJECT
public:
    // KindLabel empty: a list of one kind, without the kind combo on its bar.
    TWarehouseListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection,
                       TDocumentListKind Kind, const QString& KindLabel);

    QComboBox* cmbTyp = nullptr;          // the kind shown
    QComboBox* cmbMagazyn = nullptr;      // "&Magazyn:"
    QToolButton* btnWszystkieMagazyny = nullptr;

    int CurrentKind() const;
    // The warehouse a new document gets: the combo's when it shows an
    // active one (or the list is empty), else the focused row's when it is
    // active, else the current warehouse.
    int NewDocumentWarehouse() const;
    // The list printout's title.
    QString PrintTitle() const;
    // The row's warehouse and its active flag that NewDocumentWarehouse
    // reads (by default "x_magazyn" and "b_aktywny").
    void SetRowWarehouseFields(const QString& Warehouse, const QString& Active);

protected:
    void LoadSettings() override;
    void SaveSettings() override;
    // Reads the warehouses the user may see (right 401), "<Wszystkie>" first.
    void LoadWarehouses();
    // The combo's kind was changed by the user.
    virtual void KindChanged() {}
    // A transaction connection of its own for a document window (null
    // after the error was shown).
    kel::db::Connection* NewTransaction();
    // Deletes the current warehouse document Number through Delete on a
    // transaction of its own: committed, audited (right 404) and the list
    // reopened; a failure is rolled back, shown and the list refreshed.
    void DeleteOnTransaction(const QString& Number, const std::function<void(kel::db::Connection&)>& Delete);
    // Opens a document window through the document opener on Tx (owned by
    // the window when OwnsConnection), the list refreshed after its save.
    // The opener's answer: after a modal run the document's id, 0 when a
    // new document was not saved.
    int OpenWarehouseDocument(int WindowType, kel::db::Connection* Tx, int DocumentId, bool IsNew,
                              const QVariantList& Params, bool Modal, bool OwnsConnection = true);
    // Opens the current row's document on a transaction of its own; 0 when
    // there is no row or no connection.
    int OpenCurrentDocument(int WindowType, bool Modal);
    // New, delete, open and print of a warehouse document by the user's
    // rights and whether the list has rows.
    void UpdateDocumentActions();

private:
    void warehouseChanged();
    void allWarehousesToggled(bool On);
    bool warehouseActive(int Index) const;

    QString m_rowWarehouse = QStringLiteral("x_magazyn");
    QString m_rowActive = QStringLiteral("b_aktywny");
};
