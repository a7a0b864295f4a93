#pragma once

// "Zapotrzebowanie: " a customer's regular demand: goods with the quantity
// it takes for a number of days. Rows are added through the goods picker
// (quantity 0, 30 days), typed into and removed in the grid, each change
// written at once on the main connection.

#include "masterdata/histories/HistoryViewForm.h"

class TTabGrid;

class TKlientZapotrzebowanieForm : public THistoryViewForm {
    Q_OBJECT
public:
    // Connection: the customer card's transaction, which the demand rows
    // are written on (nullptr: the main connection).
    TKlientZapotrzebowanieForm(QWidget* Owner, int CustomerId, kel::db::Connection* Connection = nullptr);

    TTabGrid* grdZapotrzebowanie = nullptr;
    QAction* actDodaj = nullptr;
    QAction* actUsun = nullptr;

    int CustomerId() const { return m_customerId; }
    QTableView* GridView() const override;
    bool GridOpen() const override;
    bool GridEmpty() const override;

    // Picks goods and adds its row.
    void AddRow();
    // Removes the focused row, without a question.
    void DeleteRow();
    // Writes a typed quantity ("ILOSC") or number of days ("DNI") of a row;
    // text that is no such value is refused with a message.
    bool WriteCell(int Row, const QString& Field, const QString& Text);
    QString PrintTitle() const override;

protected:
    void OpenGrid() override;
    void RefreshGrid() override;

private:
    int m_customerId = 0;
    QString m_name;
};
