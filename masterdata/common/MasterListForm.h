#pragma once

// The list base of the master-data dictionaries: the list base of the
// framework with the columns the list shows (in order, with their
// captions and looks; every other column of the query hidden), the
// half-height rule of the small dictionaries, the one row that an editor
// of the list writes, and the delete of the current row.

#include "core/Rights.h"
#include "masterdata/common/MasterGrid.h"
#include "ui/BaseListForm.h"

#include <QVector>

#include <functional>
#include <memory>

struct TListColumn {
    QString Field;
    QString Caption;
    TColumnLook Look = TColumnLook::Text;
};
// (A list window's QList is its query model, so the container is named apart.)
using TListColumns = QVector<TListColumn>;

class TMasterListForm : public TBaseListForm {
    Q_OBJECT
public:
    // Connection null: the main connection (the list launchers' windows);
    // otherwise the caller's, which the caller keeps.
    TMasterListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection = nullptr);
    ~TMasterListForm() override;

    void SetColumns(const TListColumns& Columns);
    const TListColumns& Columns() const { return m_columns; }
    TMasterGridDelegate* Look() const { return m_look; }

    // The window opens at half the height it was designed with.
    void SetHalfHeight(bool Value) { m_halfHeight = Value; }
    bool HalfHeight() const { return m_halfHeight; }

    // The current row's value of a field of the list's query (invalid when
    // the list is empty).
    QVariant CurrentValue(const QString& Field) const;
    bool IsEmpty() const;

    // The row of Table that an editor of the list writes: the row of Id,
    // or, for Id 0, an empty query ready for an insert. Posting a new row
    // keeps the query on it, so that RowId() gives the inserted id (the
    // server's RETURNING, never a sequence read). The list's connection.
    kel::db::Query& EditRow(const QString& Table, int Id);
    kel::db::Query* Row() const { return m_row.get(); }
    // The id of the row EditRow last held (0 when none was stored).
    int RowId() const;

    // For a list without a text filter: the bar's "Filtruj:" box, its label
    // and its clear button are hidden.
    void HideFilterBox();
    // A double click on View (the list's grid when null) runs Open instead
    // of what the list's mode does with it (a picker's OK, a browsing
    // list's edit): for the small modal lists whose OK means something else.
    void OpenOnDoubleClick(const std::function<void()>& Open, QTableView* View = nullptr);

    // Runs Sql (a DELETE with the parameter :ID) for the current row on the
    // list's connection and reloads the list. A refusal of the server (the
    // row is used) is shown with its own text; false then.
    bool DeleteCurrent(const QString& Sql);

    // Deletes the selected rows through Delete, which works each row on its
    // own, calls Step once a row and returns the names the database kept.
    // Right is checked and Question asked first (DefaultYes as for
    // AskQuestion); a wait window titled Caption counts the rows, the kept
    // names are shown through RefusedMessage, a failure of the connection
    // with its own text. The list is read again whatever happened.
    using TDeleteRows = std::function<QStringList(const ::QList<int>& Ids, const std::function<void()>& Step)>;
    void DeleteSelected(::Right Right, const QString& Question, bool DefaultYes, const QString& Caption,
                        const TDeleteRows& Delete, const std::function<QString(const QStringList&)>& RefusedMessage);

protected:
    void FormShow() override;
    // After every run of the list's query: headers, looks, hidden columns.
    virtual void ApplyColumns();
    // A list's own actions: in the popup after the add, edit and delete
    // items, set apart by a separator; on the bar after "Usuń", as text.
    void InsertOwnActions(const ::QList<QAction*>& Actions);

private:
    TListColumns m_columns;
    TMasterGridDelegate* m_look = nullptr;
    std::unique_ptr<kel::db::Query> m_row;
    bool m_halfHeight = false;
    bool m_halved = false;
    bool m_sized = false;
};
