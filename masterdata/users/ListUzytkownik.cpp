/*
 * Shows the accounts of V_UZYTKOWNIK filtered by login and runs the actions on the current one.
 * New and edit go to the user editor's launcher, while deleting and switching an account on or off
 * write to UZYTKOWNIK over the list's query connection. A model reset leads to listReset, which
 * restores captions, hidden columns and the counter. UpdateActions fits the actions to the current
 * row, and the methods that change an existing account check that row again before they act.
 */
#include "masterdata/users/ListUzytkownik.h"

#include "core/MirtDM.h"
#include "masterdata/common/MasterGrid.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TListUzytkownikForm::TListUzytkownikForm(QWidget* Owner, TBaseListMode Mode, int AppWindow)
    : TBaseListForm(Owner, Mode, AppWindow)
{
    setObjectName(QStringLiteral("ListUzytkownikForm"));
    setWindowTitle(QStringLiteral("Użytkownicy i uprawnienia"));
    // The stored passwords are not in the view: no list row carries one.
    SetListSql(QStringLiteral("SELECT ID, LOGIN, NAZWISKOIMIE, B_AKTYWNY, NAZWISKO, IMIE, UWAGI, IMIENAZWISKO "
                              "FROM V_UZYTKOWNIK WHERE UPPER(COALESCE(LOGIN, '')) LIKE UPPER('%' || :FILTER || '%') "
                              "ORDER BY LOGIN, ID"));
    // Inactive accounts grey across the whole row.
    auto* look = new TMasterGridDelegate(GridListaViewTable);
    // The delegate asks for the colour by row number at painting time, so a reloaded list needs no
    // extra step to be coloured correctly.
    look->SetRowBackground([this](int row) { return RowBackground(row); });
    GridListaViewTable->setItemDelegate(look);

    actDodaj->setText(QStringLiteral("Nowy użytkownik"));
    actDodaj->setIconText(QStringLiteral("Nowy użytkownik"));
    actAktywuj = new TListAction(QStringLiteral("Aktywuj użytkownika"), this);
    actDeaktywuj = new TListAction(QStringLiteral("Deaktywuj użytkownika"), this);
    actAktywuj->setObjectName(QStringLiteral("actAktywuj"));
    actDeaktywuj->setObjectName(QStringLiteral("actDeaktywuj"));
    addAction(actAktywuj);
    addAction(actDeaktywuj);
    // Positions count from the bar as it is at that moment. The first insert puts activate at
    // index 3 and moves the old item there to 4; inserting before index 4 therefore places
    // deactivate directly behind activate.
    BarManager->insertAction(BarManager->actions().value(3), actAktywuj);
    BarManager->insertAction(BarManager->actions().value(4), actDeaktywuj);
    // New, edit, delete | activate, deactivate | the list's own items.
    QAction* firstSeparator = pmList->actions().value(3);
    // The old separator is held by pointer, so each insert lands just before it. The result is a
    // new separator, activate, deactivate and then the old separator.
    pmList->insertSeparator(firstSeparator);
    pmList->insertAction(firstSeparator, actAktywuj);
    pmList->insertAction(firstSeparator, actDeaktywuj);

    lblPozycji = new QLabel(PanelDetailBase);
    lblPozycji->setObjectName(QStringLiteral("lblPozycji"));
    lblPozycji->setContentsMargins(4, 2, 4, 2);
    qobject_cast<QVBoxLayout*>(PanelDetailBase->layout())->addWidget(lblPozycji);

    connect(actDodaj, &QAction::triggered, this, &TListUzytkownikForm::NowyUzytkownik);
    connect(actEdytuj, &QAction::triggered, this, &TListUzytkownikForm::ZmienDane);
    connect(actUsun, &QAction::triggered, this, &TListUzytkownikForm::Usun);
    connect(actAktywuj, &QAction::triggered, this, [this] { Aktywuj(true); });
    connect(actDeaktywuj, &QAction::triggered, this, [this] { Aktywuj(false); });
    connect(QList, &QAbstractItemModel::modelReset, this, &TListUzytkownikForm::listReset);
    resize(520, 480);
}

void TListUzytkownikForm::listReset()
{
    QList->setHeader(QStringLiteral("LOGIN"), QStringLiteral("Login"));
    QList->setHeader(QStringLiteral("NAZWISKOIMIE"), QStringLiteral("Nazwisko i imię"));
    QList->setHeader(QStringLiteral("B_AKTYWNY"), QStringLiteral("Konto aktywne"));
    const QStringList shown{QStringLiteral("LOGIN"), QStringLiteral("NAZWISKOIMIE"), QStringLiteral("B_AKTYWNY")};
    // Everything outside the three shown columns is hidden, not dropped: ZmienDane and Aktywuj
    // read UWAGI, IMIE, NAZWISKO and ID from the same rows.
    for (int c = 0; c < QList->columnCount(); ++c)
        GridListaViewTable->setColumnHidden(c, !shown.contains(QList->fieldName(c).toUpper()));
    lblPozycji->setText(QStringLiteral("pozycji: %1").arg(QList->totalRowCount()));
}

// Without a current row the result is an invalid QVariant, which converts to false or to an empty
// string, so callers may convert it unchecked.
QVariant TListUzytkownikForm::currentValue(const QString& Field) const
{
    const QModelIndex current = GridListaViewTable->currentIndex();
    return current.isValid() ? QList->value(current.row(), Field) : QVariant();
}

// An invalid colour means no special background. It is returned for a row out of range, for a
// model that has no B_AKTYWNY column yet, and for a null flag; only an explicit false turns the
// row grey.
QColor TListUzytkownikForm::RowBackground(int Row) const
{
    if (Row < 0 || Row >= QList->rowCount() || QList->fieldIndex(QStringLiteral("B_AKTYWNY")) < 0)
        return {};
    const QVariant active = QList->value(Row, QStringLiteral("B_AKTYWNY"));
    return !active.isNull() && !active.toBool() ? InactiveRowColour() : QColor();
}

void TListUzytkownikForm::UpdateActions()
{
    // The base runs first because the states set below must override its choice for delete and
    // edit.
    TBaseListForm::UpdateActions();
    // The pointer is null until the constructor has created the actions; a call arriving earlier
    // stops after the base part.
    if (!actAktywuj)
        return;
    const bool notEmpty = QList && QList->rowCount() > 0 && GridListaViewTable->currentIndex().isValid();
    const int id = CurrentId();
    const bool active = currentValue(QStringLiteral("B_AKTYWNY")).toBool();
    // System accounts (ids below 1) stay; the built-in administrator is
    // always active.
    actUsun->setEnabled(CanDelete() && notEmpty && id > 0);
    actEdytuj->setEnabled(CanEdit() && notEmpty);
    // At most one of the two switches is visible. An active account 5 shows deactivate, an
    // inactive one shows activate, and the active administrator (-1) shows neither, as does an
    // empty list.
    actAktywuj->setVisible(notEmpty && !active);
    actAktywuj->setEnabled(CanEdit() && notEmpty && !active);
    actDeaktywuj->setVisible(notEmpty && active && id != -1);
    actDeaktywuj->setEnabled(CanEdit() && notEmpty && active && id != -1);
}

void TListUzytkownikForm::NowyUzytkownik()
{
    int id = 0;
    // The id variable is read again after the editor returns, and the list is refreshed around the
    // value it then holds.
    if (ShowEditUzytkownikForm(0, id, this, true, QString(), QString(), QString(), QString(), nullptr))
        RefreshList(id);
}

void TListUzytkownikForm::ZmienDane()
{
    if (QList->rowCount() == 0 || !GridListaViewTable->currentIndex().isValid())
        return;
    int id = CurrentId();
    // The last four values are all strings, in the order remarks, first name, surname, login; the
    // compiler would not notice a swap.
    if (ShowEditUzytkownikForm(1, id, this, currentValue(QStringLiteral("B_AKTYWNY")).toBool(),
                               currentValue(QStringLiteral("UWAGI")).toString(),
                               currentValue(QStringLiteral("IMIE")).toString(),
                               currentValue(QStringLiteral("NAZWISKO")).toString(),
                               currentValue(QStringLiteral("LOGIN")).toString(), nullptr))
        RefreshList(id);
}

void TListUzytkownikForm::Usun()
{
    if (QList->rowCount() == 0 || !GridListaViewTable->currentIndex().isValid())
        return;
    const int id = CurrentId();
    // The delete action is already disabled for these ids; the check here also covers a direct
    // call of this public method.
    if (id < 1) {
        ShowInfo(QStringLiteral("Nie można usunąć konta administratora systemu"), this, QStringLiteral("Kel"));
        return;
    }
    if (!AskQuestion(QStringLiteral("Czy usunąć konto wybranego użytkownika?"), this, false))
        return;
    try {
        kel::db::Query q(QueryConnection(), QStringLiteral("DELETE FROM UZYTKOWNIK WHERE ID = :ID"));
        q.setParams({id});
        q.exec();
    } catch (const kel::db::DbError& e) {
        // An account that documents still name stays.
        ShowError(e.message(), this);
    }
    // Runs after a failed delete as well, so the list again matches the table.
    RefreshList();
}

void TListUzytkownikForm::Aktywuj(bool Active)
{
    if (QList->rowCount() == 0 || !GridListaViewTable->currentIndex().isValid())
        return;
    // The id is taken before the question opens, so the update and the refresh concern the account
    // the user was asked about.
    const int id = CurrentId();
    // The built-in administrator cannot be locked out.
    if (!Active && id == -1)
        return;
    const QString name = currentValue(QStringLiteral("NAZWISKOIMIE")).toString();
    const QString question = Active ? QStringLiteral("Czy chcesz aktywować użytkownika\r\n") + name
                                    : QStringLiteral("Czy chcesz deaktywować użytkownika\r\n") + name
                                          + QStringLiteral("\r\n - nie będzie miał on dostępu do aplikacji");
    if (!AskQuestion(question, this, true))
        return;
    // Both values are bound in the order of their markers, :A then :ID. The statement runs on the
    // connection that the list reads from.
    DM->ExecSQLParamsOn(QStringLiteral("UPDATE UZYTKOWNIK SET B_AKTYWNY = :A WHERE ID = :ID"), {Active, id},
                        QueryConnection());
    RefreshList(id);
}
