/*
 * Builds the window that shows where one right is used: the rights groups holding it, and the
 * users and user groups given it. The constructor sets no id, so the caller has to do it through
 * SetPrawoId.
 */
#include "masterdata/users/EditPrawa.h"

TEditPrawaForm::TEditPrawaForm(QWidget* Owner)
    : TBaseRightsEditForm(Owner, QString())
{
    setObjectName(QStringLiteral("EditPrawaForm"));
    gridGrupy = AddGridPage(QStringLiteral(" Grupy uprawnień"), QStringLiteral(" Uprawnienie w grupie uprawnień "),
                            QStringLiteral("gridGrupy"), QStringLiteral("Grupa praw"),
                            [this] { return Links().RightsGroupsOfRight(EditedId()); },
                            QStringLiteral(" Uprawnienie w grupie uprawnień"), false, false);
    gridUzytkownicy = AddGridPage(QStringLiteral(" Użytkownicy i grupy"), QStringLiteral(" Uprawnienie dla użytkowników "),
                                  QStringLiteral("gridUzytkownicy"),
                                  QStringLiteral("Użytkownik lub grupa użytkowników"),
                                  [this] { return Links().UsersOfRight(EditedId()); },
                                  QStringLiteral(" Uprawnienie dla użytkowników"), false, false);
}

QString TEditPrawaForm::CaptionFor(int Id)
{
    // Unlike the group editors this has no caption for id 0; the name is looked up for every id.
    return QStringLiteral("Uprawnienie: ") + Links().RightName(Id);
}

void TEditPrawaForm::WarehouseOwner(int& RightsGroup, int& UserGroup) const
{
    // This window adds no warehouse page, so it names no owner: both ids are zero.
    RightsGroup = 0;
    UserGroup = 0;
}
