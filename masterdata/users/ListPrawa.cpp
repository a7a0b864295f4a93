/*
 * Lists the rights filtered by WARTOSC and opens the right editor for the current one. Captions
 * and column visibility are applied whenever the model resets, so they survive a reload.
 */
#include "masterdata/users/ListPrawa.h"

#include "platform/db/QueryModel.h"
#include "ui/launchers/FormLauncher.h"

#include <QTableView>

TListPrawaForm::TListPrawaForm(QWidget* Owner, TBaseListMode Mode, int AppWindow)
    : TBaseListForm(Owner, Mode, AppWindow)
{
    setObjectName(QStringLiteral("ListPrawaForm"));
    setWindowTitle(QStringLiteral("Uprawnienia"));
    SetListSql(QStringLiteral("SELECT ID, WARTOSC, GRUPA, OPIS FROM PRAWA "
                              "WHERE UPPER(WARTOSC) LIKE UPPER('%' || :FILTER || '%') ORDER BY WARTOSC, ID"));
    connect(actEdytuj, &QAction::triggered, this, &TListPrawaForm::ZmienDane);
    connect(QList, &QAbstractItemModel::modelReset, this, [this] {
        QList->setHeader(QStringLiteral("WARTOSC"), QStringLiteral("Nazwa"));
        QList->setHeader(QStringLiteral("GRUPA"), QStringLiteral("Grupa"));
        // ID and OPIS are hidden but stay loaded. Field names are compared in upper case, whatever
        // case the database reports.
        for (int c = 0; c < QList->columnCount(); ++c) {
            const QString field = QList->fieldName(c).toUpper();
            GridListaViewTable->setColumnHidden(c, field != QLatin1String("WARTOSC") && field != QLatin1String("GRUPA"));
        }
    });
    resize(560, 480);
}

void TListPrawaForm::ZmienDane()
{
    if (QList->rowCount() == 0 || CurrentId() == 0)
        return;
    ShowEditPrawaForm(this, GridListaViewTable, CurrentId());
    // Refreshes without asking how the editor ended, and returns to the same right.
    RefreshList(CurrentId());
}
