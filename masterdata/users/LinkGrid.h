#pragma once

// The grids of the administration windows: one row per group, right,
// user, warehouse or customer with a check box that shows whether the
// link exists. Ticking a box does not change the row by itself: the grid
// asks its window to run the toggle and then loads the rows again from
// the database, so it always shows what the database holds.

#include "masterdata/users/RightsLinks.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>

class QAction;
class QMenu;

class TLinkModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColName = 0, ColCheck = 1, ColButton = 2 };
    // Which rows carry a button: none, rights that can be limited per
    // warehouse ("..."), or linked rows ("Towary").
    enum class TButtons { None, OnLimitable, OnLinked };

    explicit TLinkModel(QObject* Parent = nullptr);

    void SetCaptions(const QString& Name, const QString& Check, const QString& Button = {});
    void SetButtons(TButtons Buttons, const QString& Text);
    void SetReadOnly(bool Value) { m_readOnly = Value; }
    void SetRows(QList<TLinkRow> Rows);
    const QList<TLinkRow>& Rows() const { return m_rows; }
    const TLinkRow* RowAt(int Row) const;
    bool HasButton(int Row) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

signals:
    void ToggleRequested(int Row);

private:
    QList<TLinkRow> m_rows;
    QString m_nameCaption, m_checkCaption, m_buttonCaption, m_buttonText;
    TButtons m_buttons = TButtons::None;
    bool m_readOnly = false;
};

// A check column shows the box alone; its text ("Tak", "Nie") is what a
// printout and a spreadsheet of the grid get.
class TCheckCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;
};

// Paints a push button in the cells whose text is not empty and reports a
// click on it.
class TButtonCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                     const QModelIndex& Index) override;

signals:
    void Clicked(const QModelIndex& Index);
};

class TLinkGrid : public QTableView {
    Q_OBJECT
public:
    // Full: "Odśwież listę", "Drukuj listę", "Eksportuj listę", "Resetuj
    // widok listy"; Short: "Drukuj" and "Eksport do XLS".
    enum class TMenu { Full, Short };

    TLinkGrid(const QString& Name, QWidget* Parent);

    TLinkModel* Model() const { return m_model; }
    void SetLoader(std::function<QList<TLinkRow>()> Loader) { m_loader = std::move(Loader); }
    void SetMenu(TMenu Menu);
    void SetRefreshCaption(const QString& Caption);
    // Titles of the printout and of the spreadsheet.
    void SetPrintTitle(std::function<QString()> Title) { m_printTitle = std::move(Title); }
    void SetExportTitle(std::function<QString()> Title) { m_exportTitle = std::move(Title); }

    // Loads the rows again, keeping the current row and the rows in view;
    // an error of the database is shown and the grid emptied.
    void Reload(bool Hourglass = false);
    // Puts the current row on the row with Key (false when none).
    bool LocateKey(const QString& Key);

    const TLinkRow* CurrentRow() const;
    int RowOfKey(const QString& Key) const;

    // Runs what a click on a row's check box or button runs (tests and the
    // keyboard use them too).
    void RequestToggle(int Row);
    void PressButton(int Row);

    QMenu* PopupMenu() const { return m_menu; }
    QAction* actOdswiez = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actEksport = nullptr;
    QAction* actResetuj = nullptr;

signals:
    void ToggleRequested(const TLinkRow& Row);
    void ButtonPressed(const TLinkRow& Row);
    void RowDoubleClicked(const TLinkRow& Row);
    void CurrentRowChanged();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void applySpans();
    void fitColumns();

    TLinkModel* m_model;
    TButtonCellDelegate* m_buttons;
    QMenu* m_menu;
    std::function<QList<TLinkRow>()> m_loader;
    std::function<QString()> m_printTitle, m_exportTitle;
};
