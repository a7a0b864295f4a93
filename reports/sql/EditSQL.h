#pragma once

// The statement editor of the SQL report: the statement, its parameters
// with their values, and loading a statement from a file.

#include "reports/sql/RaportSQLQuery.h"
#include "ui/BaseModalForm.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TEditSQLForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditSQLForm(QWidget* Owner);

    QPlainTextEdit* edtSQL = nullptr;
    QTableWidget* ValueList = nullptr;
    QPushButton* btnWczytaj = nullptr;

    void SetStatement(const QString& Sql, const QList<TRaportSQLQuery::Param>& Values);
    QString Statement() const;
    // The list's rows: parameter and value.
    QList<TRaportSQLQuery::Param> Params() const;

    // Asks for the file to load; empty when cancelled. Tests put their own here.
    using FileChooser = std::function<QString(QWidget* Parent)>;
    static void SetFileChooser(FileChooser Chooser);

    void btnWczytajClick();

private:
    void rebuildList();
    void fillList(const QList<TRaportSQLQuery::Param>& Params);
    bool m_filling = false;
};
