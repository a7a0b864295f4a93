#pragma once

// The base of every list window and picker: one query shown in one grid, a
// toolbar with add, edit, delete and a filter box that queries the server
// again while the user types, print and export, copy to the clipboard and
// the keyboard rules of all lists.

#include "ui/BaseModalForm.h"

#include <QAction>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class TOkresPanel;

namespace kel::db {
class QueryModel;
}

// 0 browse (double-click and Enter edit), 1 select (OK closes with OK),
// 2 select without closing.
enum TBaseListMode { lmBrowse = 0, lmSelect = 1, lmSelectKeepOpen = 2 };

// An action that can tell whether anything handles it.
class TListAction : public QAction {
    Q_OBJECT
public:
    using QAction::QAction;
    bool HasHandler() const;
};

struct TBaseListFiltr {
    QVariant Key;
    QString Text;
};

class TBaseListForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Create(Owner): a picker of mode 1 on the main connection.
    explicit TBaseListForm(QWidget* Owner = nullptr);
    // CreateWithMode(Owner, Mode).
    TBaseListForm(QWidget* Owner, TBaseListMode Mode);
    // CreateWithModeEx(Owner, Mode, AppWindow): list windows opened from the main window.
    TBaseListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow);
    // CreateWithModeConnection(Owner, Connection, Mode): the caller owns the connection.
    TBaseListForm(QWidget* Owner, kel::db::Connection* Connection, TBaseListMode Mode);
    // A list of the launchers: Mode and AppWindow as CreateWithModeEx, on
    // the caller's Connection (kept by the caller) or, when null, the main one.
    TBaseListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);
    ~TBaseListForm() override;

    kel::db::QueryModel* QList = nullptr;
    QTableView* GridListaViewTable = nullptr;
    QWidget* PanelDetailBase = nullptr;
    QToolBar* BarManager = nullptr;
    QLineEdit* edtZnajdz = nullptr;
    QLabel* lblFiltruj = nullptr;  // the filter box's caption on the bar
    QTimer* tmrFilter = nullptr;
    QMenu* pmList = nullptr;

    QAction* actDodaj = nullptr;
    QAction* actUsun = nullptr;
    QAction* actEdytuj = nullptr;
    QAction* actZnajdz = nullptr;
    QAction* actRefreshList = nullptr;
    QAction* actExport = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actResetGrid = nullptr;
    QAction* actBackspace = nullptr;
    QAction* actDebugModeIdentyfikator = nullptr;
    QAction* actKopiujDoSchowka = nullptr;
    QAction* actFirstFocus = nullptr;
    QAction* actZapiszPDF = nullptr;
    QAction* actSendEmail = nullptr;
    QAction* MIZaznaczWszystkie = nullptr;

    // The list's SQL with ":NAME" parameters; values by name.
    void SetListSql(const QString& Sql);
    QString ListSql() const { return m_sql; }
    void SetParam(const QString& Name, const QVariant& Value);
    QVariant Param(const QString& Name) const;
    bool HasParam(const QString& Name) const;
    // Runs QList with the parameters; the grid is locked meanwhile.
    void OpenList();
    void CloseList();
    bool ListOpen() const { return m_open; }
    // Reloads, keeping the current row (or putting it on Id).
    void RefreshList(int Id = 0);
    // After an insert on Connection (the window's by default): reloads and
    // puts the row on the table's sequence value.
    void LocateAfterInsert(const QString& Table, kel::db::Connection* Connection = nullptr);

    TBaseListMode Mode() const { return m_mode; }
    bool Browse() const { return m_browse; }
    bool KeepOpen() const { return m_keepOpen; }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool Value) { m_multiSelect = Value; }
    bool OpenOnShow() const { return m_openOnShow; }
    void SetOpenOnShow(bool Value) { m_openOnShow = Value; }
    bool FocusFirstRowAtFirstPaint() const { return m_focusFirstRow; }
    void SetFocusFirstRowAtFirstPaint(bool Value) { m_focusFirstRow = Value; }
    bool HasFilterParam() const { return m_hasFilterParam; }

    // The id of the current row (0 when none).
    int CurrentId() const;
    void GetSelectedIds(TIntegerDynArray& Ids);
    void GetSelectedIds(QTableView* View, TIntegerDynArray& Ids) override;

    void SetFiltr(const QVariant& Key, const QString& Text);
    QString GetFiltr(const QVariant& Key) const;

    virtual void AcceptSelection();
    virtual void PickerDblClick() {}
    // "*" becomes "%" and "?" becomes "_", a typed "%", "_" or "\" is a
    // literal character (kel::db::likePattern); FILTER_WORDS follows the setting.
    virtual void SetFilterParams(const QString& Text);
    virtual bool CanAdd() { return true; }
    virtual bool CanDelete() { return true; }
    virtual bool CanEdit() { return true; }
    virtual bool CanPrint() { return true; }
    virtual void UpdateActions();

    void reject() override;

    static QString ListsKey();

signals:
    void SelectionAccepted();

protected:
    void FormShow() override;
    void FormClose() override;
    void AfterFirstPaint() override;
    void btnOKClick() override;
    void closeEvent(QCloseEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void build(TBaseListMode Mode);
    void filterTimer();
    void gridDoubleClicked();
    void afterOpen();
    bool handleKey(QObject* Watched, QKeyEvent* Key);
    static bool hasHandler(QAction* Action);
    QVariantList positionalParams() const;
    void focusFirstRow();

    QString m_sql;
    QVariantMap m_params;
    TBaseListMode m_mode = lmSelect;
    bool m_browse = false;
    bool m_windowClosing = false;
    bool m_keepOpen = false;
    bool m_multiSelect = false;
    bool m_openOnShow = true;
    bool m_focusFirstRow = true;
    bool m_hasFilterParam = false;
    bool m_open = false;
    bool m_firstPaintDone = false;
    QVector<TBaseListFiltr> m_filters;
};
