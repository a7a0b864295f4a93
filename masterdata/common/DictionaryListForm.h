#pragma once

// The design the small dictionaries share: a list of one table, filtered
// by a name, with a modal editor of one row; what differs per dictionary
// (its statement, columns, size, guards, delete question) is its
// definition. Each window keeps a class of its own deriving from this one,
// so its size and column layout are stored under its own name.

#include "masterdata/common/MasterListForm.h"

#include <QSize>

#include <climits>

struct TDictionaryDef {
    QString Caption;
    QString ListSql;  // with :FILTER where the list has a filter
    TListColumns Columns;
    QSize Size{560, 480};
    bool HalfHeight = false;
    bool CanAdd = true;
    bool CanEdit = true;
    // The delete question, %1 the current row's NameField; empty: the
    // window offers no delete.
    QString DeleteQuestion;
    QString NameField = QStringLiteral("NAZWA");
    QString DeleteCaption = QStringLiteral("Kel");
    bool DeleteDefaultYes = true;
    QString DeleteSql;  // with :ID
    // Rows with an id at or below this cannot be deleted.
    int DeleteAboveId = INT_MIN;
    // The delete reports a refusal through the shared statement box.
    bool DeleteThroughStatementBox = false;
    // The statement box's own text above the server's (with the box only),
    // %1 the current row's NameField.
    QString DeleteErrorText;
};

class TDictionaryListForm : public TMasterListForm {
    Q_OBJECT
public:
    TDictionaryListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection,
                        TDictionaryDef Def);

    const TDictionaryDef& Def() const { return m_def; }

    // The actions of the toolbar and the popup menu.
    virtual void AddRecord() {}
    virtual void EditRecord() {}
    virtual void DeleteRecord();
    // The delete question for the current row.
    QString DeleteQuestionText() const;

    bool CanAdd() override { return m_def.CanAdd; }
    bool CanEdit() override { return m_def.CanEdit; }
    bool CanDelete() override { return !m_def.DeleteQuestion.isEmpty(); }
    void UpdateActions() override;

protected:
    // Whether the current row may be deleted (its id).
    virtual bool CurrentRowDeletable() const;

private:
    TDictionaryDef m_def;
};

