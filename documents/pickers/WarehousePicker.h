#pragma once

// The base of the pickers that add goods lines to warehouse documents
// (issue, move, receipt): a list of goods with their stock on the
// document's connection that stays open for further lines. It carries
// what they share: the text filter (every word with the workstation's
// FILTER_WORDS), the goods group, hidden goods, the zero-stock button
// remembered per picker, the "Ostatnie uwagi" column computed only while it
// is shown, the goods card for a new or the current item, and the
// stocktaking check before a line joins the document.
//
// A descendant gives the list SQL, built from WarehouseGoodsFilterSql,
// ZeroStockSql and LastRemarksSql, and its acceptance (AcceptSelection).

#include "ui/BaseListForm.h"

#include <QDateTime>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QRadioButton;
class QStyledItemDelegate;
class QToolBar;

namespace kel::db {
class Query;
}

namespace kel::pickers {

// The conditions every warehouse picker puts on the goods of alias Alias:
// goods above the predefined rows, no services, the text filter (:FILTER,
// :FILTER_WORDS), the group (:GRUPA_ID, 0 for all) and the hidden switch
// (:POKAZUKRYTYCH).
QString WarehouseGoodsFilterSql(const QString& Alias = QStringLiteral("T"));
// A row whose quantity is not above 0 passes only with :ZEROWE.
QString ZeroStockSql(const QString& QuantityExpr);
// The "Ostatnie uwagi" text of a stock, goods and warehouse, computed only
// while :POKAZ_UWAGI is true (the column is shown): the function walks
// the cost batches of every row and would slow the list down otherwise.
QString LastRemarksSql(const QString& StockExpr, const QString& GoodsExpr, const QString& WarehouseExpr);

} // namespace kel::pickers

class TWarehousePickerForm : public TBaseListForm {
    Q_OBJECT
public:
    // ZeroStockSetting: the workstation setting of this picker's zero-stock
    // button (WZ_ZEROWE, MM_ZEROWE, PZ_ZEROWE). Connection: the
    // document's, kept by the document window.
    TWarehousePickerForm(QWidget* Owner, kel::db::Connection* Connection, const QString& ZeroStockSetting);

    QToolBar* BarFiltr = nullptr;
    QComboBox* cbGrupa = nullptr;
    QLabel* lblGrupa = nullptr;
    QAction* actPokazUkryte = nullptr;
    QAction* actPokazZerowe = nullptr;
    // "Towary" and "Usługi", in the pickers that list either (AddKindRadios).
    QRadioButton* rbTowary = nullptr;
    QRadioButton* rbUslugi = nullptr;

    // The kind listed: 0 goods, 2 services.
    int Kind() const { return m_kind; }
    // As the user picks it on the radio buttons.
    void SetKind(int Kind);

    // The list's field names of the "Ostatnie uwagi" column and the quantity.
    static QString RemarksField() { return QStringLiteral("ostatnieuwagi"); }

    // Shows or hides "Ostatnie uwagi"; the list is read again so that the
    // column is computed exactly while it is visible.
    void SetLastRemarksVisible(bool Visible);
    bool LastRemarksVisible() const { return m_remarksVisible; }

    bool ShowZeroStock() const;
    void SetShowZeroStock(bool Value);

    // A column of the current row (null when there is none).
    QVariant CurrentValue(const QString& Field) const;
    int CurrentGoodsId() const;

    // The stocktaking check before a line of the goods joins the document:
    // false, after the error message naming the goods, when a later
    // stocktaking of the warehouse counts it or the server refused to say.
    bool CheckStocktaking(int GoodsId, const QString& GoodsName, int WarehouseId, const QDateTime& Date);

    // Reopens the list, keeping the row of the goods (or putting it on GoodsId).
    void RefreshKeepingGoods(int GoodsId = 0);

    bool CanDelete() override { return false; }

protected:
    void FormShow() override;
    void FormClose() override;
    // Whether the zero-stock button takes its state from the setting on
    // opening (a return to the supplier keeps it up instead).
    virtual bool RestoreZeroStock() const { return true; }
    // After every reading of the list: captions, visible columns and the
    // quantity ("ilosc") shown grouped with two places.
    virtual void ArrangeColumns();
    // Shown columns in order (field, caption), and hidden ones offered by
    // the column chooser.
    virtual ::QList<QPair<QString, QString>> ShownColumns() const;
    virtual ::QList<QPair<QString, QString>> HiddenColumns() const;
    // The list's key: the goods id unless a descendant lists other rows.
    virtual QString GoodsField() const { return QStringLiteral("id"); }
    // The kind of a new item from "Nowy towar lub usługa" (goods, 0;
    // services, 2): the kind listed.
    virtual int NewItemKind() const { return m_kind; }
    // The name a new item starts with (none by default).
    virtual QString NewItemName() const { return QString(); }
    // The radio buttons "Towary" and "Usługi" at the front of the filter
    // row: the list's :B_USLUGA follows them, and each kind keeps the text
    // typed for it (the list base's filters keyed 0 and 2).
    void AddKindRadios();
    // Puts the radios and :B_USLUGA on Kind without reading the list again
    // (before it opens).
    void SetKindQuietly(int Kind);
    void ReopenList();
    // Posts the current line of Lines with what belongs to it as one step
    // under a savepoint of Lines' connection (the document's): BeforePost
    // fills the line, AfterPost writes the rows that go with it. A failure
    // takes the line back out, shows the server's message (as a notice with
    // AsNotice, an error otherwise) and returns false. Lines is read again
    // either way, so it never shows a row the rollback took away.
    bool PostLineStep(kel::db::Query& Lines, const std::function<void()>& BeforePost,
                      const std::function<void()>& AfterPost, bool AsNotice = false);
    // A further toolbar row below the filter row, for what would not fit
    // on it.
    QToolBar* AddToolbarRow(const QString& Title, const QString& Name);
    // The warehouse choice on a row of its own (beside the group and the
    // switches it would drop behind the overflow mark): the label, the
    // combo and the checkable "Wszystkie magazyny". Returns the row.
    QToolBar* AddWarehouseRow(const QString& Caption, int ComboWidth, QLabel*& Label, QComboBox*& Combo,
                              QAction*& AllWarehouses);

private:
    void fillGroups();
    void selectionChanged();
    void editGoods(bool New);
    void applyParams();
    void kindChanged(int Kind);

    QString m_zeroSetting;
    QToolBar* m_lastRow = nullptr;
    QStyledItemDelegate* m_quantityDelegate = nullptr;
    int m_kind = 0;
    bool m_remarksVisible = true;
    bool m_shown = false;
};
