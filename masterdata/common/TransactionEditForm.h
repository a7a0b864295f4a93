#pragma once

// The editor base of the small master-data tables whose launcher opens a
// transaction, puts the row there (a new one as a placeholder) and hands
// the editor that connection.

#include "ui/BaseEditForm.h"

class QLineEdit;

// An editor on the launcher's transaction: the row exists there already
// (a new one as the launcher's placeholder). OK checks the name, stores the
// row and commits; a failed step keeps the editor open with the server's
// text; Cancel and closing leave the transaction to the launcher, which
// rolls it back.
class TDictionaryTransactionEditForm : public TBaseEditForm {
    Q_OBJECT
public:
    TDictionaryTransactionEditForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Table);

    void SetNewRecord(bool Value) { m_new = Value; }
    bool NewRecord() const { return m_new; }

protected:
    void btnOKClick() override;
    // The checks of OK before the row is stored (the empty name, another
    // row of the same name); false keeps the editor open.
    virtual bool CheckRecord() { return true; }
    // What OK stores beside the row, on the editor's connection, after the
    // row is posted and before the commit (also when the row was not
    // changed); false keeps the editor open. The caller has said why.
    virtual bool SaveBesideRow() { return true; }
    // The name control that an empty or taken name sends the focus to.
    bool RefuseName(QLineEdit* Name, const QString& Message);
    // The usual name check: the name trimmed, then refused when empty or
    // when another row of the editor's table carries it.
    bool CheckName(QLineEdit* Name, const QString& EmptyText, const QString& TakenText);

private:
    QString m_table;
    bool m_new = false;
};
