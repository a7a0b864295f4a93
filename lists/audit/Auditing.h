#pragma once

// The audit viewer: the user actions recorded in KELLOG for the period
// chosen in its period panel.

#include "ui/BaseForm.h"

namespace kel::db {
class QueryModel;
}
class QTableView;
class TOkresPanel;

class TAuditingForm : public TBaseForm {
    Q_OBJECT
public:
    // CreateWithCaller: a null Connection is the main connection.
    TAuditingForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);

    TOkresPanel* OkresPanel = nullptr;
    QTableView* GridAuditing = nullptr;
    kel::db::QueryModel* QAuditing = nullptr;

    // Closes the list and opens it again for the panel's period.
    void Reopen();

protected:
    void FormShow() override;

private:
    void build();
};
