/*
 * Declares the group list bound to the rights groups, which differs from its base in table, titles
 * and editor.
 */
#pragma once

// "Grupy praw": the rights groups.

#include "masterdata/users/ListGrupaBase.h"

class TListGrupaPrawForm : public TListGrupaBaseForm {
    Q_OBJECT
public:
    TListGrupaPrawForm(QWidget* Owner, TBaseListMode Mode, int AppWindow);

protected:
    bool RunEditor(int Mode, kel::db::Query* Row, const QString& Description, const QString& Name, int Id) override;
};
