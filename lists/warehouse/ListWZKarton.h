#pragma once

// "Kartony [%s]": the cartons of one issue with their gross weights,
// edited in place (the issue window makes the rows from its lines).

#include "ui/BaseModalForm.h"

class QTableWidget;

class TListWZ_KartonForm : public TBaseModalForm {
    Q_OBJECT
public:
    TListWZ_KartonForm(QWidget* Owner, kel::db::Connection* Connection, int WzId, bool ReadOnly,
                       const QString& Caption);

    QTableWidget* Grid = nullptr;
    int WzId() const { return m_wzId; }
    // Reads the cartons again.
    void Reload();

private:
    void cellChanged(int Row, int Column);

    int m_wzId;
    bool m_readOnly;
    bool m_loading = false;
};
