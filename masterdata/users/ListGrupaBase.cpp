/*
 * Builds a list window over one group table, whose name arrives in the constructor and goes into
 * each statement. New and edit open a query for a single row, name its update table and hand it to
 * RunEditor, which the derived window supplies; when that returns true the list is loaded again
 * around the affected row. Deleting is done here directly, after a question. All statements run on
 * the list's own query connection, and database errors end in a message box.
 */
#include "masterdata/users/ListGrupaBase.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"

#include <QTableView>

TListGrupaBaseForm::TListGrupaBaseForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, const QString& Table)
    : TBaseListForm(Owner, Mode, AppWindow)
    , m_table(Table)
{
    // PostgreSQL folds unquoted names to lower case but takes quoted ones literally, so the table
    // name is lowered before quoting. An empty filter gives the pattern '%%', which matches each
    // non-null name.
    SetListSql(QStringLiteral("SELECT ID, NAZWA, OPIS FROM %1 WHERE UPPER(NAZWA) LIKE UPPER('%' || :FILTER || '%') "
                              "ORDER BY NAZWA, ID")
                   .arg(kel::db::Connection::quoteIdentifier(Table.toLower())));
    actDodaj->setText(QStringLiteral("Nowa grupa praw"));
    actDodaj->setIconText(QStringLiteral("Nowa grupa praw"));
    connect(actDodaj, &QAction::triggered, this, &TListGrupaBaseForm::NowaGrupa);
    connect(actEdytuj, &QAction::triggered, this, &TListGrupaBaseForm::ZmienDane);
    connect(actUsun, &QAction::triggered, this, &TListGrupaBaseForm::Usun);
    // Captions and hidden columns are set again after every model reset. ID and OPIS stay in the
    // model for the code to read although the grid hides them.
    connect(QList, &QAbstractItemModel::modelReset, this, [this] {
        QList->setHeader(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"));
        for (int c = 0; c < QList->columnCount(); ++c)
            GridListaViewTable->setColumnHidden(c, QList->fieldName(c).toUpper() != QLatin1String("NAZWA"));
    });
    resize(480, 420);
}

void TListGrupaBaseForm::NowaGrupa()
{
    // The launcher inserts the row through this query after OK.
    kel::db::Query row(QueryConnection(),
                       QStringLiteral("SELECT ID, NAZWA, OPIS FROM %1 WHERE ID = 0").arg(kel::db::Connection::quoteIdentifier(m_table.toLower())));
    row.setUpdateTable(m_table);
    try {
        row.open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (RunEditor(0, &row, QString(), QString(), 0))
        LocateAfterInsert(m_table);
}

void TListGrupaBaseForm::ZmienDane()
{
    // Zero stands for no usable row; negative ids pass, so system groups can be edited although
    // Usun refuses them.
    const int id = CurrentId();
    if (QList->rowCount() == 0 || id == 0)
        return;
    kel::db::Query row(QueryConnection(), QStringLiteral("SELECT ID, NAZWA, OPIS FROM %1 WHERE ID = :ID")
                                              .arg(kel::db::Connection::quoteIdentifier(m_table.toLower())));
    row.setUpdateTable(m_table);
    row.setParams({id});
    try {
        row.open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (row.isEmpty()) {
        // Deleted on another workstation meanwhile.
        RefreshList();
        return;
    }
    // Description comes before name here. Both are strings, so swapping them would compile without
    // a warning.
    if (RunEditor(1, &row, row.field(QStringLiteral("OPIS")).asString(), row.field(QStringLiteral("NAZWA")).asString(),
                  id))
        RefreshList(id);
}

void TListGrupaBaseForm::Usun()
{
    const QModelIndex current = GridListaViewTable->currentIndex();
    const int id = CurrentId();
    if (QList->rowCount() == 0 || !current.isValid())
        return;
    // The groups the system defines itself (the external salesmen's rights
    // group) keep their meaning for the rights engine.
    if (id < 1) {
        ShowInfo(QStringLiteral("Nie można usunąć grupy zdefiniowanej w systemie"), this, QStringLiteral("Kel"));
        return;
    }
    // The name is read while the row is still current, because the question has to quote it.
    const QString name = QList->value(current.row(), QStringLiteral("NAZWA")).toString();
    if (!AskQuestion(QStringLiteral("Czy na pewno usunąć grupę „%1”?").arg(name), this, true))
        return;
    try {
        kel::db::Query q(QueryConnection(), QStringLiteral("DELETE FROM %1 WHERE ID = :ID")
                                                .arg(kel::db::Connection::quoteIdentifier(m_table.toLower())));
        q.setParams({id});
        q.exec();
    } catch (const kel::db::DbError& e) {
        // The method goes on to the refresh after a refused delete too, so the list shows what the
        // table really holds.
        ShowError(e.message(), this);
    }
    RefreshList();
}
