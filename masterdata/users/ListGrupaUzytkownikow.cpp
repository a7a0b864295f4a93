/*
 * Fixes the shared group list to the GRUPAUZYTKOWNIKOW table and forwards RunEditor to the
 * user-group launcher with the window as owner. Apart from titles and the hints of the add action,
 * the behaviour is that of the base.
 */
#include "masterdata/users/ListGrupaUzytkownikow.h"

#include "ui/launchers/FormLauncher.h"

TListGrupaUzytkownikowForm::TListGrupaUzytkownikowForm(QWidget* Owner, TBaseListMode Mode, int AppWindow)
    : TListGrupaBaseForm(Owner, Mode, AppWindow, QStringLiteral("GRUPAUZYTKOWNIKOW"))
{
    setObjectName(QStringLiteral("ListGrupaUzytkownikowForm"));
    setWindowTitle(QStringLiteral("Grupy użytkowników"));
    actDodaj->setToolTip(QStringLiteral("Dodaj nową grupę"));
    actDodaj->setStatusTip(QStringLiteral("Dodaj nową grupę"));
}

bool TListGrupaUzytkownikowForm::RunEditor(int Mode, kel::db::Query* Row, const QString& Description,
                                           const QString& Name, int Id)
{
    return ShowEditGrupaUzytkownikowForm(Mode, this, Row, Description, Name, Id);
}
