#pragma once

// The picker of goods-receipt (PZ) lines, also of a return from a customer
// (the receipt names the WZ the goods come back from) and, in variants, of
// lease and internal-order lines. A return lists the cost-batch rows of the
// WZ still to be returned; its acceptance writes the line, the return's
// cost-batch row and the way back of the serial pieces under one savepoint.
// In select-only mode the picker only hands the chosen goods and price to
// its caller (properties ChosenGoodsId, ChosenPrice; signal SelectionAccepted).

#include "documents/pickers/WarehousePicker.h"

#include "platform/base/Decimal.h"

class QComboBox;
class QLabel;

namespace kel::db {
class Query;
}

struct TReceiptPickerValues {
    int DocumentId = 0;         // "DocumentId": PZ, lease (DZ) or internal order (ZO)
    int WarehouseId = 0;        // "WarehouseId": the receipt's warehouse
    QDateTime Date;             // "Date"
    int LocateGoodsId = 0;      // "GoodsId"
    int Subtype = 0;            // "Subtype": 1 an internal receipt
    int ReturnWzId = 0;         // "ReturnWzId": the WZ of a customer return, 0 otherwise
    bool Lease = false;         // "Lease": lines of a lease (X_DZ)
    bool InternalOrder = false; // "InternalOrder": lines of an internal order (X_ZO)
    bool SelectOnly = false;    // "SelectOnly": the caller adds the line itself

    static TReceiptPickerValues FromMap(const QVariantMap& Values);
};

class TSelectTowarDoPrzyjeciaForm : public TWarehousePickerForm {
    Q_OBJECT
    Q_PROPERTY(bool LinesAdded READ LinesAdded)
    Q_PROPERTY(int ChosenGoodsId READ ChosenGoodsId)
    Q_PROPERTY(QString ChosenPrice READ ChosenPriceText)
public:
    TSelectTowarDoPrzyjeciaForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                                const TReceiptPickerValues& Values);

    const TReceiptPickerValues& Values() const { return m_values; }
    bool IsReturn() const { return m_values.ReturnWzId > 0; }
    bool LinesAdded() const { return m_linesAdded; }
    int ChosenGoodsId() const { return m_chosenGoods; }
    kel::Decimal ChosenPrice() const { return m_chosenPrice; }
    QString ChosenPriceText() const { return m_chosenPrice.toString(); }

    QLabel* lblMagazyn = nullptr;
    QComboBox* cbMagazyn = nullptr;
    QAction* actWszystkieMagazyny = nullptr;

    // The warehouse the list sums over (0 all).
    int ListWarehouseId() const;

    bool AcceptCurrent();
    void AcceptSelection() override;

protected:
    // A picker built on this one, with the workstation setting of its own
    // zero-stock button.
    TSelectTowarDoPrzyjeciaForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                                const TReceiptPickerValues& Values, const QString& ZeroStockSetting);

    void FormShow() override;
    ::QList<QPair<QString, QString>> ShownColumns() const override;
    QString GoodsField() const override { return IsReturn() ? QStringLiteral("kid") : QStringLiteral("id"); }

private:
    void fillWarehouses();
    void warehouseChanged();
    bool postLine(kel::db::Query& Lines, const kel::Decimal& Price);

    kel::db::Query* m_lines = nullptr;
    TReceiptPickerValues m_values;
    bool m_linesAdded = false;
    int m_chosenGoods = 0;
    kel::Decimal m_chosenPrice;
};
