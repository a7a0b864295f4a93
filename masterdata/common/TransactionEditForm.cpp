/*
 * Runs the OK button of an editor whose row already sits in an open transaction: checks, post,
 * extra storing, commit, in that order. A step that refuses before the commit returns early and
 * the window stays open. The name helpers serve the checks that derived editors put into
 * CheckRecord.
 */
#include "masterdata/common/TransactionEditForm.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "masterdata/common/NameCheck.h"
#include "ui/vornControls.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QLineEdit>

TDictionaryTransactionEditForm::TDictionaryTransactionEditForm(QWidget* Owner, kel::db::Connection* Connection,
                                                               const QString& Table)
    : TBaseEditForm(Owner, Connection)
    , m_table(Table)
{
    SetEditTable(Table);
}

// The result is false in every case, so that a check can end with it directly.
bool TDictionaryTransactionEditForm::RefuseName(QLineEdit* Name, const QString& Message)
{
    ShowInfo(Message, this, QStringLiteral("Kel"));
    SetFocusSafe(Name, true);
    return false;
}

bool TDictionaryTransactionEditForm::CheckName(QLineEdit* Name, const QString& EmptyText, const QString& TakenText)
{
    Name->setText(Name->text().trimmed());
    if (Name->text().isEmpty())
        return RefuseName(Name, EmptyText);
    if (kel::dict::NameTaken(*DM->MirtConnection, m_table, Name->text(), RecordId()))
        return RefuseName(Name, TakenText);
    return true;
}

void TDictionaryTransactionEditForm::btnOKClick()
{
    PostActiveEditor();
    // Each early return below relies on this: the result stays mrNone and the window open.
    SetModalResult(mrNone);
    if (!CheckRecord() || !RequiredFields().Check(*QEdit))
        return;
    kel::db::Connection& connection = *Connection();
    // An unchanged row is not posted, yet the steps after it still run and commit.
    if (Modified() && QEdit->state() != kel::db::Query::State::Browse) {
        if (!ValidateData())
            return;
        // A refused row leaves the rest of the transaction usable: the user
        // can mend the values and press OK again.
        kel::db::DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(connection, [this] { QEdit->post(); }, &error)) {
            QueryPostError(error.message());
            return;
        }
        // Cleared before SaveBesideRow, so if that refuses, the next OK does not post the same row
        // again.
        SetModified(false);
        AfterSave();
    }
    if (!SaveBesideRow())
        return;
    // A commit that fails has rolled everything back and said why.
    SetModalResult(CommitTransaction(connection) ? mrOk : mrCancel);
}
