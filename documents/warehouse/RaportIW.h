#pragma once

// "Raport inwentaryzacji": the lines of one stocktaking with the value of
// each change, an increase at the line's net price, a decrease at the cost
// of the batches it took (a row per batch, so that every row's price times
// quantity is its value); only the changed lines until "pozycje
// nieskorygowane" are asked for. Printed and exported as the grid shows it.

#include "ui/BaseModalForm.h"

class QCheckBox;
class QTableView;
class QToolBar;
class TDocumentGrid;

namespace kel::db {
class QueryModel;
}

namespace kel::warehouse {
// The report's rows of :IW_ID, all lines with :ALL, else the changed ones.
QString StocktakingReportSql();
}  // namespace kel::warehouse

class TRaportIWForm : public TBaseModalForm {
    Q_OBJECT
public:
    TRaportIWForm(QWidget* Owner, kel::db::Connection* Connection, int IwId, const QString& Title);

    QToolBar* BarRaport = nullptr;
    QCheckBox* chkAll = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actEksport = nullptr;
    QTableView* GridRaport = nullptr;
    TDocumentGrid* Grid = nullptr;
    kel::db::QueryModel* Model = nullptr;

    // Reads the rows again, all of them or the changed ones.
    void Reopen();
    QString Title() const { return m_title; }

protected:
    void FormShow() override;

private:
    int m_iwId = 0;
    QString m_title;
};
