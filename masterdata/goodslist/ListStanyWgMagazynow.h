#pragma once

// "Stany wg magazynów": the stock of every goods item per warehouse, over
// the work table its builder made on the window's own transaction, with a
// goods-group choice, a printout and a spreadsheet of what it shows.

#include "masterdata/goodslist/StanyWgMagazynow.h"
#include "ui/BaseForm.h"

class QAction;
class QComboBox;
class QTableView;
class QToolBar;
class TMasterGridDelegate;
namespace kel::db {
class QueryModel;
}

class TListStanyWgMagazynowForm : public TBaseForm {
    Q_OBJECT
public:
    // Connection: the transaction the work table lives in (the caller's).
    TListStanyWgMagazynowForm(QWidget* Owner, kel::db::Connection* Connection);

    // The columns of the work table in order, set by the builder before
    // the window shows; empty when the table could not be built.
    void SetColumns(const QVector<TStockColumn>& Columns) { m_columns = Columns; }
    const QVector<TStockColumn>& Columns() const { return m_columns; }

    QToolBar* barNarzedzia = nullptr;
    QComboBox* cbGrupa = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actZapisz = nullptr;
    QTableView* GridStany = nullptr;
    kel::db::QueryModel* QStany = nullptr;

    // "Stany magazynowe YYYY-MM-DD", the server's date.
    QString ListTitle() const;
    // Reads the rows again for the chosen group.
    void Reopen();

protected:
    void FormShow() override;

private:
    void fillGroups();
    void applyColumns();

    QVector<TStockColumn> m_columns;
    TMasterGridDelegate* m_look = nullptr;
};

// The goods list's "Wszystkie stany wg magazynów": a transaction of its
// own, the work table built on it for the warehouses the current user may
// see, the window shown modally; afterwards the transaction is rolled back,
// which takes the table with it. A failure while building is shown and the
// window still opens with what there is.
void ShowStanyWgMagazynow(QWidget* Owner);
