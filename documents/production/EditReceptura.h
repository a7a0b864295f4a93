#pragma once

// "Receptura": the editor of one recipe on the transaction its launcher
// opened (a new recipe is the launcher's placeholder row there). The name,
// the product and the receiving warehouse are required; the ingredients are
// written as they are added, changed or removed, each under a savepoint of
// that transaction, so a refused one is told and the editor stays usable.
// OK commits everything at once; Cancel rolls it all back, so a new recipe
// that is cancelled leaves nothing behind.

#include "masterdata/common/TransactionEditForm.h"

#include <QStyledItemDelegate>

#include <functional>

class QAction;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;
class TCellButtonDelegate;
class TDocumentLinesModel;

namespace kel::db {
class Query;
}

class TEditRecepturaForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditRecepturaForm(QWidget* Owner, kel::db::Connection* Connection);
    ~TEditRecepturaForm() override;

    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtTowar = nullptr;
    QToolButton* btnTowar = nullptr;
    QLineEdit* edtMagazyn = nullptr;
    QToolButton* btnMagazyn = nullptr;
    QTableView* grdSkladniki = nullptr;
    QMenu* pmSkladniki = nullptr;
    QAction* actDodajTowar = nullptr;
    QAction* actUsunTowar = nullptr;

    kel::db::Query* Ingredients() const { return QSkladniki; }
    TDocumentLinesModel* IngredientsModel() const { return mdSkladniki; }

    // The header's product and warehouse through their pickers.
    void PickProduct();
    void PickWarehouse();
    // "Dodaj towar ": the warehouse first, then the goods; nothing is added
    // when either picker is cancelled.
    void AddIngredient();
    // "Usuń towar": the current ingredient goes at once.
    void RemoveIngredient();
    // The column buttons: the current ingredient's warehouse or goods.
    void ReplaceWarehouse(int Row);
    void ReplaceGoods(int Row);
    // A typed quantity of an ingredient (the grid's writer).
    bool WriteQuantity(int Row, const QVariant& Value);
    void UpdateActions();

protected:
    void FormShow() override;
    void btnCancelClick() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void refreshIngredients(int KeepId = 0);
    // The ingredient of the row with other goods or another warehouse (0:
    // the row's own), its quantity kept.
    void replaceIngredient(int Row, int Goods, int Warehouse);
    void showHeaderNames();
    // Runs a change of the ingredients under a savepoint; a failure is told.
    bool runStep(const std::function<void()>& Step);
    int pickWarehouse();
    int pickGoods(QString& Name);

    kel::db::Query* QSkladniki = nullptr;
    TDocumentLinesModel* mdSkladniki = nullptr;
    TCellButtonDelegate* m_buttons = nullptr;
};
