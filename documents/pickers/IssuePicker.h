#pragma once

// The picker of goods-issue (WZ) lines, also of a return to the supplier
// (the WZ names the receipt the goods go back from). Each acceptance draws
// the line's batch, opens the WZ line editor on a new row of the WZ
// window's line query and, on OK, writes the line and its delivery-choice
// cost-batch row under one savepoint: either both are there or neither.

#include "documents/pickers/WarehousePicker.h"

#include "documents/stock/CostLots.h"

namespace kel::db {
class Query;
}

// What the WZ window hands the picker (the launcher's values by these names).
struct TIssuePickerValues {
    int WzId = 0;             // "WzId"
    int WarehouseId = 0;      // "WarehouseId"
    int CustomerId = 0;       // "CustomerId": customer prices and discount
    QDateTime Date;           // "Date": the WZ date
    int LocateGoodsId = 0;    // "GoodsId": the row to start on
    bool WithValues = false;  // "WithValues": an issue with values (prices and discount shown)
    int ReturnPzId = 0;       // "ReturnPzId": the receipt of a return to the supplier, 0 otherwise

    static TIssuePickerValues FromMap(const QVariantMap& Values);
};

namespace kel::pickers {

// The batch text of an issue line: the batch's number, its supplier, the
// quantity that may be drawn (as of today when the document is dated
// otherwise) and the purchase price.
QString IssueLotText(const TCostLot& Lot, const QDate& DocumentDate, const QDate& Today);

} // namespace kel::pickers

class TSelectTowarDoWydaniaForm : public TWarehousePickerForm {
    Q_OBJECT
    // Read by the WZ window after closing: whether a line was added.
    Q_PROPERTY(bool LinesAdded READ LinesAdded)
public:
    TSelectTowarDoWydaniaForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                              const TIssuePickerValues& Values);

    const TIssuePickerValues& Values() const { return m_values; }
    bool LinesAdded() const { return m_linesAdded; }
    bool IsReturn() const { return m_values.ReturnPzId > 0; }

    // The acceptance of the current row; true when a line was written.
    bool AcceptCurrent();

    void AcceptSelection() override;
    void UpdateActions() override;

protected:
    void FormShow() override;
    bool RestoreZeroStock() const override { return !IsReturn(); }

private:
    // The batches of the returned receipt's goods for the list (a return only).
    bool writeReturnLots();
    bool postLine(kel::db::Query& Lines, const TCostLot& Lot);

    kel::db::Query* m_lines = nullptr;
    TIssuePickerValues m_values;
    QDateTime m_run;
    bool m_linesAdded = false;
};
