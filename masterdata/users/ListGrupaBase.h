#pragma once

// The lists of rights groups and of user groups: the same window over
// GRUPAPRAW or GRUPAUZYTKOWNIKOW, whose editor opens through its launcher
// with the list's row to write the name and description into.

#include "ui/BaseListForm.h"

class TListGrupaBaseForm : public TBaseListForm {
    Q_OBJECT
public:
    // Table: GRUPAPRAW or GRUPAUZYTKOWNIKOW.
    TListGrupaBaseForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, const QString& Table);

    void NowaGrupa();
    void ZmienDane();
    void Usun();

protected:
    // Runs the editor's launcher for the row in Row (Mode 0 new, 1 edit).
    virtual bool RunEditor(int Mode, kel::db::Query* Row, const QString& Description, const QString& Name,
                           int Id) = 0;

private:
    QString m_table;
};
