#pragma once

// The goods and services picker of the sales documents (invoice, sales
// correction, workshop order). Each acceptance opens the invoice item
// editor on a new row of the document's line query with price, VAT,
// discount and, for goods on a regular invoice, the cost batch filled in;
// the picker stays open for further lines.

#include "documents/pickers/WarehousePicker.h"

#include "platform/base/Decimal.h"


class QComboBox;
class QLabel;
class QRadioButton;
class TEditTowarDoFakturyPozycjaForm;

namespace kel::db {
class Query;
}

struct TSalesPickerValues {
    int DocumentKind = 3;        // "DocumentKind": 3 invoice (X_FS), 5 sales correction (X_KFS), 19 workshop order (X_UZ)
    int DocumentId = 0;          // "DocumentId"
    int WarehouseId = 0;         // "WarehouseId": the first warehouse filter, 0 all
    int CustomerId = 0;          // "CustomerId"
    int GoodsId = 0;             // "GoodsId": to locate; its kind decides goods or services
    QDateTime Date;              // "Date": the document date
    bool GrossPricing = false;   // "GrossPricing"
    bool ProForma = false;       // "ProForma"
    bool Advance = false;        // "Advance"
    bool Receipt = false;        // "Receipt": a fiscal receipt
    bool LimitAccepted = false;  // "LimitAccepted": the fiscal line-limit question was answered
    int SalesOrderId = 0;        // "SalesOrderId"

    static TSalesPickerValues FromMap(const QVariantMap& Values);
    // Not pro forma, not advance: batches are drawn and the invoice's own
    // unissued quantities come off the stock.
    bool RegularInvoice() const { return !ProForma && !Advance; }
};

namespace kel::pickers {

// The most lines a fiscal receipt takes.
constexpr int FiscalLineLimit = 48;

// The reference texts of the item editor from a row of the list.
struct TSalesReferenceTexts {
    QString Suggested, Min, Max, Special;
};
TSalesReferenceTexts SalesReferenceTexts(const QVariantMap& Row);

} // namespace kel::pickers

class TSelectTowarDoFakturyForm : public TWarehousePickerForm {
    Q_OBJECT
    Q_PROPERTY(bool LinesAdded READ LinesAdded)
    Q_PROPERTY(bool LimitAccepted READ LimitAccepted)
public:
    TSelectTowarDoFakturyForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                              kel::db::Query* VatQuery, const TSalesPickerValues& Values);

    const TSalesPickerValues& Values() const { return m_values; }
    bool LinesAdded() const { return m_linesAdded; }
    bool LimitAccepted() const { return m_limitAccepted; }
    int RememberedVatId() const { return m_rememberedVat; }
    int WarehouseFilter() const;

    QLabel* lblMagazyn = nullptr;
    QComboBox* cbMagazyn = nullptr;
    QAction* actWszystkieMagazyny = nullptr;
    QAction* actCenyZakupu = nullptr;

    bool AcceptCurrent();
    void AcceptSelection() override;
    void UpdateActions() override;

protected:
    void FormShow() override;
    void FormClose() override;
    bool RestoreZeroStock() const override { return false; }
    ::QList<QPair<QString, QString>> ShownColumns() const override;
    ::QList<QPair<QString, QString>> HiddenColumns() const override;
    QString GoodsField() const override { return QStringLiteral("id"); }

private:
    void fillWarehouses();
    void warehouseChanged();
    void showCostLots();
    bool fiscalLimitAllows();
    int documentLineCount();
    QString lastSalePriceText(int GoodsId);
    void copyVatList(TEditTowarDoFakturyPozycjaForm& Editor);
    bool postLine(kel::db::Query& Lines, int GoodsId, const QString& Text);

    kel::db::Query* m_lines = nullptr;
    kel::db::Query* m_vatQuery = nullptr;
    TSalesPickerValues m_values;
    bool m_linesAdded = false;
    bool m_limitAccepted = false;
    int m_accepted = 0;
    int m_rememberedVat = 0;
    bool m_lastPriceFlag = false;
    bool m_foreign = false;
};
