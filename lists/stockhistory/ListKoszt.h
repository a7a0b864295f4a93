#pragma once

// "Historia obrotu magazynowego pozycji dostawy": the whole chain of cost
// layers before and after one line of a warehouse document (where its
// goods came from, where they went), the row of the document it was opened
// from painted sky blue. A double click opens the row's document.

#include "masterdata/common/MasterListForm.h"

class TListKosztForm : public TMasterListForm {
    Q_OBJECT
public:
    // Number: the displayed number of the document the window is opened
    // from; Kind and LineId: the line's document kind (10, 11, 9, 14) and id.
    TListKosztForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Number, int LineId, int Kind);

    // Whether the row is the caller's document (painted sky blue).
    bool IsCallersRow(int Row) const;
    void OpenDocument();

    void UpdateActions() override;
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }

private:
    QString m_number;
};
