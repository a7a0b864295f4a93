#pragma once

// The picker of the lines of a move between warehouses (MM). Each
// acceptance checks the stocktakings of both warehouses, draws the batch in
// the source warehouse, asks the move line dialog and writes the line with
// its delivery-choice cost-batch row under one savepoint. In replacement
// mode the quantity goes to ILOSC_ZAMIENNIK and no cost-batch row is
// written: an issue line takes the goods later.

#include "documents/pickers/WarehousePicker.h"

#include "documents/stock/CostLots.h"

class QLabel;

namespace kel::db {
class Query;
}

// What the move window hands the picker (the launcher's values by these names).
struct TMovePickerValues {
    int MmId = 0;                // "MmId"
    int WarehouseId = 0;         // "WarehouseId": the source warehouse
    QString WarehouseName;       // "WarehouseName"
    QDateTime Date;              // "Date": the server's time for a new move, else the MM date
    bool Replacement = false;    // "Replacement": the move's B_ZAMIENNIK

    static TMovePickerValues FromMap(const QVariantMap& Values);
};

namespace kel::pickers {

// The batch text of a move line: number, supplier, the quantity with "."
// as decimal separator and the price.
QString MoveLotText(const TCostLot& Lot);

} // namespace kel::pickers

class TSelectTowarDoPrzesunieciaForm : public TWarehousePickerForm {
    Q_OBJECT
    Q_PROPERTY(bool LinesAdded READ LinesAdded)
public:
    TSelectTowarDoPrzesunieciaForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                                   const TMovePickerValues& Values);

    const TMovePickerValues& Values() const { return m_values; }
    bool LinesAdded() const { return m_linesAdded; }
    QLabel* lblMagazyn = nullptr;

    bool AcceptCurrent();
    void AcceptSelection() override;

private:
    bool postLine(int GoodsId, const kel::Decimal& Quantity, int UnitId, const kel::Decimal& Price,
                  const TCostLot& Lot);

    kel::db::Query* m_lines = nullptr;
    TMovePickerValues m_values;
    bool m_linesAdded = false;
};
