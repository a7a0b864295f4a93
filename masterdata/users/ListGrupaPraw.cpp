/*
 * Fixes the shared group list to the GRUPAPRAW table and forwards RunEditor to the rights-group
 * launcher, adding the window itself as owner; loading, deleting and refreshing come from the
 * base.
 */
#include "masterdata/users/ListGrupaPraw.h"

#include "ui/launchers/FormLauncher.h"

TListGrupaPrawForm::TListGrupaPrawForm(QWidget* Owner, TBaseListMode Mode, int AppWindow)
    : TListGrupaBaseForm(Owner, Mode, AppWindow, QStringLiteral("GRUPAPRAW"))
{
    setObjectName(QStringLiteral("ListGrupaPrawForm"));
    setWindowTitle(QStringLiteral("Grupy praw"));
}

bool TListGrupaPrawForm::RunEditor(int Mode, kel::db::Query* Row, const QString& Description, const QString& Name,
                                   int Id)
{
    return ShowEditGrupaPrawForm(Mode, this, Row, Description, Name, Id);
}
