/*
 * Turns a TDictionaryDef into a working list: the constructor applies its caption, statement,
 * columns and size, and deletion follows its question, limit and SQL. Adding and editing are left
 * to AddRecord and EditRecord, which the actions call as virtual methods so that a derived list's
 * versions run.
 */
#include "masterdata/common/DictionaryListForm.h"

#include "core/MirtDM.h"
#include "ui/MirtDialog.h"

#include <QAction>

TDictionaryListForm::TDictionaryListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                         kel::db::Connection* Connection, TDictionaryDef Def)
    : TMasterListForm(Owner, Mode, AppWindow, Connection)
    , m_def(std::move(Def))
{
    setWindowTitle(m_def.Caption);
    SetListSql(m_def.ListSql);
    SetColumns(m_def.Columns);
    SetHalfHeight(m_def.HalfHeight);
    resize(m_def.Size);
    connect(actDodaj, &QAction::triggered, this, [this] { AddRecord(); });
    connect(actEdytuj, &QAction::triggered, this, [this] { EditRecord(); });
    if (!m_def.DeleteQuestion.isEmpty())
        connect(actUsun, &QAction::triggered, this, [this] { DeleteRecord(); });
    // During construction this reaches only this class's version, not a derived list's override.
    UpdateActions();
}

QString TDictionaryListForm::DeleteQuestionText() const
{
    return m_def.DeleteQuestion.contains(QLatin1String("%1"))
        ? m_def.DeleteQuestion.arg(CurrentValue(m_def.NameField).toString())
        : m_def.DeleteQuestion;
}

bool TDictionaryListForm::CurrentRowDeletable() const
{
    // INT_MIN means no limit. With a limit of 10, row 10 stays and row 11 can be deleted.
    return !IsEmpty() && (m_def.DeleteAboveId == INT_MIN || CurrentId() > m_def.DeleteAboveId);
}

void TDictionaryListForm::UpdateActions()
{
    TMasterListForm::UpdateActions();
    if (CanDelete())
        actUsun->setEnabled(actUsun->isEnabled() && CurrentRowDeletable());
}

void TDictionaryListForm::DeleteRecord()
{
    if (!CurrentRowDeletable())
        return;
    if (!AskQuestion(DeleteQuestionText(), this, m_def.DeleteDefaultYes, m_def.DeleteCaption))
        return;
    // Either DeleteCurrent gets the statement, or it runs below with its own error text and the
    // list is refreshed only on success.
    if (!m_def.DeleteThroughStatementBox) {
        DeleteCurrent(m_def.DeleteSql);
        return;
    }
    // Read before the delete: a refused one still names the row.
    const QString errorText = m_def.DeleteErrorText.contains(QLatin1String("%1"))
        ? m_def.DeleteErrorText.arg(CurrentValue(m_def.NameField).toString())
        : m_def.DeleteErrorText;
    if (DM->ExecSQLParamsOn(m_def.DeleteSql, {CurrentId()}, QueryConnection(), errorText, true, this))
        RefreshList();
}

