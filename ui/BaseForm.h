#pragma once

#include <functional>

// The base of every window of the main program: the connection its queries
// work on, the common look, stored grid layouts, the status bar, the
// floating or docked placing, a modal run that blocks only the owner, the
// restore-or-open-new question for a window already open, the required
// fields with their check and the caller queries refreshed when the window
// goes away.

#include "core/vornIntegerDynArray.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVector>

#include <initializer_list>
#include <memory>

class QLabel;
class QStatusBar;
class QTableView;
class QVBoxLayout;

// The main window every other window opens beside or inside; set by the
// main window when it is created.
QWidget* MainForm();
void SetMainForm(QWidget* Form);

// The colour that marks required fields (the tooltip background).
QColor RequiredFieldColour();

class TRequiredFields {
public:
    struct Entry {
        QString FieldName;
        QString Caption;
        QWidget* Control = nullptr;
        QString Place;  // where the user fills a value this window only shows
    };

    // Owner: the window whose messages these are.
    explicit TRequiredFields(QWidget* Owner = nullptr);

    // Appends a field; an edit control gets the required-field colour.
    // Place, for a value kept in another window, is named in the refusal.
    void Add(const QString& FieldName, const QString& Caption, QWidget* Control, const QString& Place = {});
    // Each field of the query in order: empty text or no value fails. At the
    // first failure the user is told, the control gets the focus (its tab
    // page is brought forward first) and false is returned.
    bool Check(const kel::db::Query& Query) const;
    // The controls themselves: a text edit must hold text, a combo box a
    // selected item; any other kind of control fails.
    bool CheckControls() const;
    int Count() const { return int(m_entries.size()); }
    Entry GetEntry(int Index) const { return m_entries.value(Index); }

    static QString MissingFieldMessage(const QString& Caption, const QString& Place = {});

private:
    void refuse(const Entry& entry, QWidget* owner) const;

    QWidget* m_owner;
    QVector<Entry> m_entries;
};

// Views of other windows (a grid over a query model) to refresh when this
// window goes away. The record id to put the view back on is the view's
// Tag (0 keeps the current row).
class TMirtQueryList {
public:
    int Add(QTableView* Query, int Id);
    void AddArray(std::initializer_list<QTableView*> Queries, bool ClearFirst);
    void Clear() { m_queries.clear(); }
    int Count() const { return int(m_queries.size()); }
    QTableView* Get(int Index) const;
    // Reloads every view; errors of one do not stop the others.
    void RefreshAll(const QString& KeyField);

    static int QueryTag(const QTableView* Query);

private:
    QVector<QPointer<QTableView>> m_queries;
};

class TBaseForm;

// Objects of higher layers that every base window owns (the document output
// engine): each factory runs when a window is created and makes its
// object a child of the window, so it is freed with the window. The
// program registers them at start; ui/ knows nothing of their kinds.
using TBaseFormCompanionFactory = std::function<void(TBaseForm& Form)>;
void AddBaseFormCompanionFactory(TBaseFormCompanionFactory Factory);

class TBaseForm : public QDialog {
    Q_OBJECT
public:
    // Create(Owner): on the main connection; queries created with a
    // design-time connection keep it.
    explicit TBaseForm(QWidget* Owner = nullptr);
    // CreateWithConnection(Owner, Connection): every query of the window
    // goes to Connection, whatever it named. The caller keeps ownership.
    TBaseForm(QWidget* Owner, kel::db::Connection* Connection);
    // CreateWithCaller(Owner, AppWindow, CallerForm, Connection): a null
    // Connection means the main connection; AppWindow 1 gives the window its
    // own taskbar button in floating mode.
    TBaseForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);
    ~TBaseForm() override;

    // The connection of all queries of the window.
    kel::db::Connection* Connection() const { return m_connection; }
    // The connection a query of the window takes: the window's when it was
    // created with a connection, else DesignConnection when given.
    kel::db::Connection& QueryConnection(kel::db::Connection* DesignConnection = nullptr) const;
    // A query owned by the window, on QueryConnection(DesignConnection).
    kel::db::Query* CreateQuery(const QString& Sql, kel::db::Connection* DesignConnection = nullptr);

    TRequiredFields& RequiredFields() { return *m_requiredFields; }
    TMirtQueryList& CallerQueries() { return m_callerQueries; }
    QWidget* CallerForm() const { return m_callerForm; }
    bool OwnTaskbarWindow() const { return m_ownTaskbarWindow; }
    bool ShownModally() const { return m_shownModally; }
    bool Embedded() const { return m_embedded; }
    void SetEmbedded(bool Value) { m_embedded = Value; }
    bool FitHeight() const { return m_fitHeight; }
    void SetFitHeight(bool Value) { m_fitHeight = Value; }
    QStatusBar* barStatus() const { return m_barStatus; }
    QLabel* StatusPanel(int Index) const;

    // The modal result the window ends with (the platform's numbers).
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int Value);

    virtual void AfterFirstPaint() {}
    virtual void CanShowModal(bool& Allow) { Allow = true; }
    virtual void LoadSettings() {}
    virtual void SaveSettings() {}
    virtual void GetSelectedIds(QTableView* View, TIntegerDynArray& Ids);

    // Shows modally, blocking only the owner window; 0 when refused.
    virtual int ShowModal();

    void SetFocusBarEdit(QLineEdit* Edit) { m_focusBarEdit = Edit; }
    // Hands the value of the focused editor over to its field.
    void PostActiveEditor();
    QWidget* GetActiveEditor() const;
    void FitHeightToMainWindow(QWidget* MainWindow);

    // The grids of the window have had their look applied.
    bool LookApplied() const { return m_lookApplied; }

    void setVisible(bool visible) override;
    void done(int r) override;

    // Texts of the restore-or-open-new question.
    static QString DuplicateWindowQuestion(const QString& Caption);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    // Runs once before the window is first shown: common look of the
    // components created by the descendant's constructor.
    virtual void ApplyCommonLook();
    // The showing steps (duplicate question excluded); descendants call
    // the inherited one first.
    virtual void FormShow();
    // Closing: editor posted, grid layouts stored. Runs once per showing.
    virtual void FormClose();

    // Editors hand their values over when asked (PostActiveEditor).
    virtual void PostEditor(QWidget* Editor) { Q_UNUSED(Editor); }

    QVBoxLayout* MainLayout() const { return m_mainLayout; }
    // The area above the status bar that descendants fill.
    QWidget* ClientArea() const { return m_client; }

private:
    void init(QWidget* Owner, kel::db::Connection* Connection, bool ExplicitConnection);
    // False when the window was replaced by one already open.
    bool CheckDuplicateWindow();
    void updateStatusBar();

    kel::db::Connection* m_connection = nullptr;
    bool m_explicitConnection = false;
    std::unique_ptr<TRequiredFields> m_requiredFields;
    TMirtQueryList m_callerQueries;
    std::vector<std::unique_ptr<kel::db::Query>> m_queries;
    QPointer<QWidget> m_callerForm;
    QPointer<QLineEdit> m_focusBarEdit;
    QStatusBar* m_barStatus = nullptr;
    QLabel* m_status1 = nullptr;
    QLabel* m_status2 = nullptr;
    QVBoxLayout* m_mainLayout = nullptr;
    QWidget* m_client = nullptr;
    bool m_ownTaskbarWindow = false;
    bool m_shownModally = false;
    bool m_embedded = false;
    bool m_fitHeight = false;
    bool m_firstPaintPending = true;
    bool m_lookApplied = false;
    bool m_showDone = false;
    bool m_closeDone = false;
    bool m_duplicateChecked = false;
    int m_modalResult = 0;
};
