#pragma once

// The goods pickers of order and offer lines ("Wybierz towar"): one window
// on the document's connection, which adds lines to the document's lines
// query and stays open for more. What the purchase order, sales order and
// offer pickers differ in is their TOrderPickerShape; the purchase order's
// alone has the demand analysis ("Generuj zamówienie") that proposes what
// to order from the sales of a period, the stock and the open orders.
//
// Each line is posted under a savepoint of the document's transaction: a
// refused line leaves nothing and the picker open.

#include "documents/orders/OrderShape.h"
#include "documents/pickers/WarehousePicker.h"

#include <QDateTime>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class TBoundLineForm;

namespace kel::db {
class Query;
}

namespace kel::orders {
// The editor of one line of the shape's document, titled with its caption,
// for the counterparty (the supplier of a purchase order, the customer of a
// sales order or an offer).
TBoundLineForm* NewOrderLineEditor(const TOrderPickerShape& Shape, QWidget* Owner, kel::db::Connection* Connection,
                                   int CounterpartyId);
} // namespace kel::orders

// The inputs the document window gives (the launcher's value map).
struct TOrderPickerValues {
    int DocumentId = 0;        // "DocumentId"
    int FirmaId = 0;           // "FirmaId": the supplier, or the customer
    QDateTime DocumentDate;    // "DocumentDate"
    bool Gross = false;        // "Gross"
    int GoodsId = 0;           // "GoodsId": the line's goods when changing one
    bool Analysis = false;     // "Analysis": "Generuj zamówienie" starts on
    bool Polish = true;        // "Polish": the supplier is Polish

    static TOrderPickerValues FromMap(const QVariantMap& Values);
};

class TOrderGoodsPickerForm : public TWarehousePickerForm {
    Q_OBJECT
public:
    TOrderGoodsPickerForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                          kel::db::Query* VatQuery, const kel::orders::TOrderPickerShape& Shape,
                          const TOrderPickerValues& Values);

    const kel::orders::TOrderPickerShape& Shape() const { return m_shape; }
    const TOrderPickerValues& Values() const { return m_values; }

    // Without showing the window: the show handler's work, the list on the
    // goods of Values.GoodsId (the order window's line change).
    void PrepareOnly();
    bool AnalysisOn() const;
    void SetAnalysis(bool On);
    // "Wykonaj analizę": the list read again with the panel's values.
    void RunAnalysis();
    // Every query parameter set as the window's state says.
    void ApplyOrderParams();
    // Inserts the selected rows (or all, or the current one, as the shape
    // says); the number of lines posted.
    int InsertSelection();

    QCheckBox* chkGeneruj = nullptr;   // "Generuj zamówienie"
    QWidget* pnlParametry = nullptr;
    QSpinBox* edtSprzedaz = nullptr;
    QComboBox* cmbSprzedaz = nullptr;
    QSpinBox* edtRealizacja = nullptr;
    QComboBox* cmbRealizacja = nullptr;
    QSpinBox* edtZaopatrzenie = nullptr;
    QComboBox* cmbZaopatrzenie = nullptr;
    QCheckBox* chkMin = nullptr;
    QCheckBox* chkMax = nullptr;
    QCheckBox* chkZaokraglenie = nullptr;
    QPushButton* btnWykonaj = nullptr;
    QComboBox* cmbProducent = nullptr;
    QComboBox* cmbMagazyn = nullptr;
    QComboBox* cmbDostawca = nullptr;

    void AcceptSelection() override;

protected:
    void FormShow() override;
    void FormClose() override;
    ::QList<QPair<QString, QString>> ShownColumns() const override;
    ::QList<QPair<QString, QString>> HiddenColumns() const override;
    void ArrangeColumns() override;
    // The zero-stock toggle takes this picker's setting (default on).
    bool RestoreZeroStock() const override { return false; }

private:
    void applyAnalysisView(bool On);
    void buildAnalysisPanel();
    void buildChoiceRows();
    void readAnalysisSettings();
    void writeAnalysisSettings();
    void fillChoices();
    void choiceChanged();
    void newGoods();
    // One line for the current row; false when none was posted.
    bool insertCurrent(bool WithDialog);

    kel::db::Query* m_target = nullptr;
    const kel::orders::TOrderPickerShape& m_shape;
    TOrderPickerValues m_values;
    QString m_vatSql;
    QVariantList m_vatParams;
    QString m_plainSql;
    QString m_analysisSql;
    bool m_choicesFilled = false;
    QWidget* m_analysisRow = nullptr;
};

// The three pickers, each a picker of its shape under the class name its
// launcher row names.
class TSelectTowarDoZamowieniaWlasnegoForm : public TOrderGoodsPickerForm {
    Q_OBJECT
public:
    TSelectTowarDoZamowieniaWlasnegoForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                                         kel::db::Query* VatQuery, const TOrderPickerValues& Values);
};
class TSelectTowarDoZamowieniaObcegoForm : public TOrderGoodsPickerForm {
    Q_OBJECT
public:
    TSelectTowarDoZamowieniaObcegoForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines,
                                       kel::db::Query* VatQuery, const TOrderPickerValues& Values);
};
class TSelectTowarDoOSForm : public TOrderGoodsPickerForm {
    Q_OBJECT
public:
    TSelectTowarDoOSForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Lines, kel::db::Query* VatQuery,
                         const TOrderPickerValues& Values);
};
