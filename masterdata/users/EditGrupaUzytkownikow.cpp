/*
 * Builds the editor of one user group on the same base as the rights group editor: rights given to
 * the group, its members and its warehouse limits. Each loader asks for EditedId() at the moment
 * it runs, so the grids follow whatever group SetEditedId has chosen last.
 */
#include "masterdata/users/EditGrupaUzytkownikow.h"

TEditGrupaUzytkownikowForm::TEditGrupaUzytkownikowForm(QWidget* Owner)
    : TBaseRightsEditForm(Owner, QStringLiteral(" Dane grupy użytkowników "))
{
    setObjectName(QStringLiteral("EditGrupaUzytkownikowForm"));
    gridUprawnienia = AddGridPage(QStringLiteral(" Uprawnienia dla grupy "), QStringLiteral(" Uprawnienia w grupie "),
                                  QStringLiteral("gridUprawnienia"), QStringLiteral("Prawo lub grupa praw"),
                                  [this] { return Links().RightsOfUserGroup(EditedId()); },
                                  QStringLiteral(" Uprawnienia dla grupy użytkowników"), true, true);
    gridUzytkownicy = AddGridPage(QStringLiteral(" Użytkownicy w grupie "),
                                  QStringLiteral(" Przynależność użytkowników do grup "),
                                  QStringLiteral("gridUzytkownicy"), QStringLiteral("Uzytkownik"),
                                  [this] { return Links().UsersOfUserGroup(EditedId()); },
                                  QStringLiteral(" Użytkownicy w grupie użytkowników"), false, false);
    gridMagazyny = AddWarehousePage(THolderKind::UserGroup);
    SetRefreshCaption(QStringLiteral("Odśwież"));
    // Must stay after the page calls: the grids have to exist before an id is set.
    SetEditedId(0);
}

QString TEditGrupaUzytkownikowForm::CaptionFor(int Id)
{
    // Id 0 skips the name lookup, because a new group has none.
    return Id == 0 ? QStringLiteral("Grupa użytkowników")
                   : QStringLiteral("Grupa użytkowników: ") + Links().UserGroupName(Id);
}

void TEditGrupaUzytkownikowForm::WarehouseOwner(int& RightsGroup, int& UserGroup) const
{
    // The mirror of the rights group editor: user group 7 gives 0 and 7.
    RightsGroup = 0;
    UserGroup = EditedId();
}
