#pragma once

// The SQL report: the result of a statement the user writes in the
// statement editor, in a grid that prints and exports.

#include "reports/sql/RaportSQLQuery.h"
#include "ui/BaseModalForm.h"

class QMenu;
class QPushButton;
class QTableView;
class TResultTableModel;

class TRaportSQLForm : public TBaseModalForm {
    Q_OBJECT
public:
    // CreateWithCaller: a null Connection is the main connection, whose
    // settings the report's own connection is cloned from.
    TRaportSQLForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);

    TResultTableModel* QRaport = nullptr;
    QTableView* gridRaport = nullptr;
    QMenu* pmGrid = nullptr;
    QPushButton* btnSQL = nullptr;
    QPushButton* btnDrukuj = nullptr;
    QPushButton* btnEksport = nullptr;

    const QString& Statement() const { return m_sql; }
    const QList<TRaportSQLQuery::Param>& Params() const { return m_params; }

    // "SQL": the statement editor; with "Wykonaj raport" the report runs.
    void btnSQLClick();
    // Closes the result, takes the statement and values and runs it; the
    // grid's columns are made again from the result. Errors are shown and
    // leave the result closed; false then.
    bool RunStatement(const QString& Sql, const QList<TRaportSQLQuery::Param>& Values);
    void btnDrukujClick();
    void btnEksportClick();

private:
    void rebuildColumns();

    QString m_sql;
    QList<TRaportSQLQuery::Param> m_params;
};
