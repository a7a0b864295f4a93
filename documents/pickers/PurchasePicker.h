#pragma once

// The goods and services picker of the purchase documents: the purchase
// invoice, the purchase correction and the sales correction. It keeps the
// receipt picker's list, filter, warehouse and group choosers and switches,
// lists goods or services by the radio buttons (each kind keeps its own
// filter text) with their customs rate, and adds each chosen item as a new
// row of the document's line query through the line editor of that
// document. The row is posted under a savepoint of the document's
// transaction; Cancel leaves no row.
//
// The list runs on the picker's connection (the main one, from the
// launcher); the line, its number and its savepoint on the connection of
// the document's line query.

#include "documents/pickers/ReceiptPicker.h"

class QStyledItemDelegate;
class TEditTowarDoFZPozycjaForm;

struct TPurchasePickerValues {
    bool EditorsEnabled = false; // "EditorsEnabled": a correction line may get its values before typed
    int ZmwId = 0;               // "ZmwId": the invoice's purchase order
    int KfsId = 0;               // "KfsId": the sales correction the lines go to
    int KfzId = 0;               // "KfzId": the purchase correction the lines go to
    int FzId = 0;                // "FzId": the purchase invoice the lines go to
    int FirmaId = 0;             // "FirmaId": the supplier (the customer of a sales correction)
    int CurrencyId = 0;          // "CurrencyId"
    QDateTime DocumentDate;      // "DocumentDate"
    bool Gross = false;          // "Gross": the document computes from gross prices
    int GoodsId = 0;             // "GoodsId": to locate; its kind decides goods or services

    static TPurchasePickerValues FromMap(const QVariantMap& Values);
    bool SalesCorrection() const { return KfsId > 0; }
    bool PurchaseCorrection() const { return KfzId > 0 && KfsId <= 0; }
    bool Invoice() const { return KfsId <= 0 && KfzId <= 0; }
};

class TSelectTowarDoFakturyZakupuForm : public TSelectTowarDoPrzyjeciaForm {
    Q_OBJECT
    Q_PROPERTY(int LastVatId READ LastVatId)
public:
    TSelectTowarDoFakturyZakupuForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                                    kel::db::Query* VatQuery, const TPurchasePickerValues& Values);

    const TPurchasePickerValues& PurchaseValues() const { return m_purchase; }
    // The rate kept from the previous line for the next one (0 none).
    int LastVatId() const { return m_lastVat; }

    QAction* actKopiuj = nullptr;

    // Without showing the window (the invoice's line edit borrows the
    // picker): the list of the kind of GoodsId, hidden and zero-stock goods
    // included, on GoodsId's row.
    Q_INVOKABLE void PrepareLists();
    // Sets up the purchase invoice line editor, bound to the line already,
    // for the goods: the document's rates, the stock, the supplier's
    // earlier prices, the gross flag and the kept rate.
    Q_INVOKABLE void PrepareInvoiceLineEditor(TEditTowarDoFZPozycjaForm* Editor, int GoodsId);

    // Adds the current row as a new line of the document; false when no
    // line was added (Cancel, a refusal, an error already shown).
    bool AcceptPurchaseLine();
    void AcceptSelection() override;

protected:
    void FormShow() override;
    void FormClose() override;
    bool RestoreZeroStock() const override { return false; }
    ::QList<QPair<QString, QString>> ShownColumns() const override;
    void ArrangeColumns() override;
    // A new item starts with the name of the row the user stands on.
    QString NewItemName() const override { return CurrentValue(QStringLiteral("nazwa")).toString(); }

private:
    void applyWarehouseRule();
    void copyGoods();
    bool acceptInvoiceLine(kel::db::Query& Lines, int GoodsId);
    bool acceptCorrectionLine(kel::db::Query& Lines, int GoodsId);

    kel::db::Query* m_target = nullptr;
    QStyledItemDelegate* m_rateDelegate = nullptr;
    QString m_vatSql;
    QVariantList m_vatParams;
    TPurchasePickerValues m_purchase;
    int m_lastVat = 0;
    bool m_zeroForced = false;
};
