#pragma once

// "Uprawnienia": the rights of the program, from which the right editor
// opens. Rights are not added or deleted here: the program names them by
// their ids.

#include "ui/BaseListForm.h"

class TListPrawaForm : public TBaseListForm {
    Q_OBJECT
public:
    TListPrawaForm(QWidget* Owner, TBaseListMode Mode, int AppWindow);

    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }
    void ZmienDane();
};
