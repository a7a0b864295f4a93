#pragma once

// What the offer and order lists share on top of the document list: a
// document made from the current row by a conversion and opened at once,
// the question before a further order made from the same document, and
// a delete that stays on the row's place; and the sales and purchase order
// lists' status view, the test whether documents may still be made from
// an order, its close and its delete.

#include "documents/conversions/DocumentConversions.h"
#include "lists/documents/DocumentListForm.h"
#include "lists/orders/OrderListQueries.h"

#include <QList>
#include <QPair>

#include <initializer_list>
#include <optional>
#include <utility>

class TOrderListForm : public TDocumentListForm {
    Q_OBJECT
public:
    using TDocumentListForm::TDocumentListForm;

protected:
    bool HasRows() const;
    // Applied when the window is shown: an action whose right the user
    // lacks is disabled and loses its handler.
    static void DisableActionsWithoutRights(std::initializer_list<std::pair<::Right, QAction*>> Actions);
    // Conversion of the current row on a new transaction connection, which
    // the new document's window takes over: closing it unsaved leaves
    // nothing. The list is refreshed on the row.
    void ConvertCurrent(kel::conversions::TConversion Conversion);
    // The question before one more order of a document (Question with the
    // document's number and Made, the numbers of the orders made from it
    // so far, or an error already shown); true when there is none yet or
    // the user wants another.
    bool AnotherOrder(const std::optional<QString>& Made, const QString& Question);
    // After a delete: the list read again, the row at Row's place current.
    void KeepPlaceAfterDelete(int Row);
    // Asks "Czy chcesz usunąć dokument „Name”?" (default No), deletes the
    // current row's document from Table on the main connection and writes
    // the audit entry (Right, Group, "Usunięcie dokumentu \"Number\"").
    // True when it was deleted.
    bool DeleteCurrentRow(const QString& Table, const QString& Name, const QString& Number, ::Right Right,
                          const QString& Group);
};

// The sales and the purchase order lists: the orders of a period in the
// status the view "Widok:" chooses (remembered in Setting), the documents
// made from an order only while something of it is still to invoice and
// it waits or is partly realised, the close and the delete.
class TStatusOrderListForm : public TOrderListForm {
    Q_OBJECT
public:
    TStatusOrderListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection,
                         TDocumentListKind Kind, const kel::orderlists::TOrderListShape& Shape, const QString& Setting);

    QComboBox* cmbWidok = nullptr;  // "Widok:"
    QAction* actZamknijZamowienie = nullptr;
    // An action made from an order that wants invoicing: enabled by that
    // test before the pop-up menu shows, and only with Right (None: the
    // opener checks its own).
    void AddInvoicingAction(QAction* Action, ::Right Right);

    const kel::orderlists::TOrderListShape& Shape() const { return m_shape; }
    // The view's status (0: every order).
    int ViewStatus() const;
    // Whether the current order waits or is partly realised and still has
    // something to invoice.
    bool CurrentLeftToInvoice();
    // Before the pop-up menu: the invoicing actions by that test.
    void UpdatePopupActions();
    // "Zamknij zamówienie": the close of the current order, refreshed on it.
    void CloseCurrentOrder();
    // An order of the other side made from the current one by Conversion,
    // after Question when some were made from it already.
    void MakeOtherSideOrder(kel::conversions::TConversion Conversion, const QString& Question);

protected:
    void PrepareShow() override;
    void FormClose() override;

private:
    void applyView();

    kel::orderlists::TOrderListShape m_shape;
    QString m_setting;
    ::QList<QPair<QAction*, ::Right>> m_invoicing;
};
