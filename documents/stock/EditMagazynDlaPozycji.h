#pragma once

// "Wydanie towaru": the issuing warehouse (and, for a sales invoice, the
// cost batch) of every goods line of a sales invoice, or the warehouse of
// every returned line of a purchase correction, written on the document's
// own transaction.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "ui/BaseModalForm.h"

#include <QDateTime>
#include <QList>

class QGroupBox;
class QStandardItemModel;
class QTableView;

struct TIssueWarehouseLine {
    int Id = 0;
    int GoodsId = 0;
    QString Name;
    QString Symbol;
    int WarehouseId = 0;      // 0 for none, -1 for "<Brak towaru>"
    QString WarehouseText;    // what the "Z magazynu" cell shows
    int CostKind = 0;
    int CostLineId = 0;
    kel::Decimal Quantity;
    QDateTime Date;
    kel::Decimal PurchasePrice;
};

// The reads and writes of the dialog, on the document's connection; each
// write runs under a savepoint of the document's transaction. Throw DbError.
class TEditMagazynDlaPozycjiLogic {
public:
    enum class Document { Invoice, PurchaseCorrection };
    TEditMagazynDlaPozycjiLogic(kel::db::Connection& Connection, Document Kind, int DocumentId);

    Document Kind() const { return m_kind; }
    int DocumentId() const { return m_id; }
    // The goods lines (services never), by name: an invoice's lines, a
    // correction's lines that return goods (negative quantity).
    QList<TIssueWarehouseLine> Lines();
    // Writes a line's warehouse, and for an invoice its batch and price.
    void PostLine(const TIssueWarehouseLine& Line);
    // The lines the dialog shows that still have no warehouse.
    int LinesWithoutWarehouse();

    static QString WarehouseText(int WarehouseId, const QString& Name);

private:
    kel::db::Connection& m_c;
    Document m_kind;
    int m_id;
};

class TEditMagazynDlaPozycjiForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditMagazynDlaPozycjiForm(QWidget* Owner, kel::db::Connection* Connection,
                               TEditMagazynDlaPozycjiLogic::Document Kind, int DocumentId);

    static QString IntroText();
    static QString MissingWarehouseQuestion();

    const QList<TIssueWarehouseLine>& Lines() const { return m_lines; }
    // The ellipsis of "Z magazynu" of a row.
    void ChooseWarehouse(int Row);

    QGroupBox* grpPozycje = nullptr;
    QTableView* grdPozycje = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void reload();
    // The batch of a line that has a warehouse (invoices only); false when
    // nothing was chosen.
    bool pickBatch(TIssueWarehouseLine& Line);
    bool post(const TIssueWarehouseLine& Line);

    TEditMagazynDlaPozycjiLogic m_logic;
    QStandardItemModel* m_model = nullptr;
    QList<TIssueWarehouseLine> m_lines;
    bool m_prepared = false;
};
