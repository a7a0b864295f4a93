/*
 * Declares the group list bound to the user groups; the base does the work and asks it for the
 * editor.
 */
#pragma once

// "Grupy użytkowników": the user groups.

#include "masterdata/users/ListGrupaBase.h"

class TListGrupaUzytkownikowForm : public TListGrupaBaseForm {
    Q_OBJECT
public:
    TListGrupaUzytkownikowForm(QWidget* Owner, TBaseListMode Mode, int AppWindow);

protected:
    bool RunEditor(int Mode, kel::db::Query* Row, const QString& Description, const QString& Name, int Id) override;
};
