#pragma once

// The picker of stocktaking lines ("Wybierz towar"): every goods item with
// its stock in the stocktaking's warehouse at the start of the stocktaking
// date. Each acceptance checks the later stocktakings and the goods' one
// line per stocktaking, draws the delivery batch of a stock above 0, asks
// the counted quantity in the line editor and writes the line, the cost
// batch of a decrease, the line's serial records and the serial pieces that
// come in or go out, all under one savepoint of the stocktaking's
// transaction: a failure leaves nothing of the line behind and the picker
// stays open for the next item.

#include "documents/pickers/WarehousePicker.h"

#include "documents/stock/CostLots.h"

#include <functional>
#include <optional>

class QLabel;
class TEditTowarDoIWPozycjaForm;

namespace kel::db {
class Query;
}

// What the stocktaking window hands the picker.
struct TStocktakingPickerValues {
    int IwId = 0;
    int WarehouseId = 0;
    QString WarehouseName;
    QDateTime Date;
};

namespace kel::pickers {

// The goods of the picker: not services, above the predefined rows, the
// group, hidden and text filters of the base, with ILOSC the stock at the
// start of :DATA in :MAGAZYN_ID and NUMERY.
QString StocktakingGoodsSql();

// The rows a new stocktaking line brings with it, once the line LineId is
// written with its difference (ILOSC): the cost batch of a decrease (the
// chosen Lot with DeliveryChoice, else the database's FIFO), the pieces of
// serial-numbered goods in the warehouse recorded on the line (those of
// the batch's source line when it has one), and for the whole pieces of
// the difference, pieces out of the warehouse or new surplus pieces in
// state 14. Throws kel::db::DbError; the caller holds the savepoint.
void WriteStocktakingLineRows(kel::db::Connection& Connection, bool DeliveryChoice, int LineId,
                              const std::optional<TCostLot>& Lot);

// The refusal when the goods is already on the stocktaking (its symbol,
// or its name when the symbol is empty).
QString StocktakingDuplicateText(const QString& Symbol, const QString& Name);

} // namespace kel::pickers

class TSelectTowarDoIWForm : public TWarehousePickerForm {
    Q_OBJECT
    Q_PROPERTY(bool LinesAdded READ LinesAdded)
public:
    TSelectTowarDoIWForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines);

    // The stocktaking, its warehouse (and the caption with its name), its
    // date and its lines; the list is read again when it was open.
    void Setup(int IwId, int WarehouseId, const QDateTime& Date, kel::db::Query* Lines, const QString& WarehouseName);

    const TStocktakingPickerValues& Values() const { return m_values; }
    bool LinesAdded() const { return m_linesAdded; }
    int LastGoodsId() const { return m_lastGoods; }
    QLabel* lblUwaga = nullptr;

    // The line editor runs through this when set (tests answer it); it
    // returns the editor's modal result.
    std::function<int(TEditTowarDoIWPozycjaForm&)> EditorRunner;
    // Called inside the line's savepoint after everything was written
    // (tests make it fail).
    std::function<void(int LineId)> AfterLineWritten;

    bool AcceptCurrent();
    void AcceptSelection() override;
    bool CanDelete() override { return false; }

protected:
    void ArrangeColumns() override;
    ::QList<QPair<QString, QString>> ShownColumns() const override;
    ::QList<QPair<QString, QString>> HiddenColumns() const override { return {}; }
    int NewItemKind() const override { return 0; }
    QString NewItemName() const override;

private:
    // The stocktaking window's lines read again on its transaction, under a
    // savepoint: a failed read is shown and leaves the document usable.
    void refreshStocktakingLines();

    kel::db::Query* m_lines = nullptr;
    TStocktakingPickerValues m_values;
    bool m_linesAdded = false;
    int m_lastGoods = 0;
};
