#pragma once

// "Wybór": one column of a query to choose a row from, with an optional
// check box below it. ShowEditSelect runs it modally.

#include "ui/BaseModalForm.h"

#include <QVariant>

class QCheckBox;
class QTableView;

class QStandardItemModel;

namespace kel::db {
class Connection;
}

class TEditSelectForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Sql runs on Connection (the main one when null) when the window shows;
    // the grid shows DisplayField under ColumnCaption and keeps KeyField.
    TEditSelectForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Sql, const QString& DisplayField,
                    const QString& ColumnCaption, const QString& KeyField);

    QTableView* Grid = nullptr;
    QStandardItemModel* Rows = nullptr;  // the display text, the key in Qt::UserRole
    QCheckBox* chkFlag = nullptr;

    // The focused row's key (invalid when the query gave no row).
    QVariant CurrentKey() const;

protected:
    void FormShow() override;

private:
    kel::db::Connection* m_connection;
    QString m_sql;
    QString m_display;
    QString m_caption;
    QString m_key;
};

// Runs the window; on OK with a row, Value takes the focused row's key and
// Flag the check box's state. Value is left alone on Cancel. True on OK
// with a row.
bool ShowEditSelect(QWidget* Owner, const QString& Sql, const QString& DisplayField, QVariant& Value, bool& Flag,
                    const QString& CheckCaption, bool CheckVisible, const QString& KeyField,
                    const QString& ColumnCaption, kel::db::Connection* Connection = nullptr);
