#pragma once

// The goods issue lines behind a sale with the purchase prices of the cost
// layers they consumed ("Ceny zakupu": one line per price, the quantity
// taken at it, " x " and the price): for one goods item in a period, or
// for one sales invoice. A row opens its issue. Both are modal and made by
// their caller, which frees them.

#include "ui/BaseModalForm.h"

#include <QDateTime>
#include <QVariantMap>

class TReportGrid;

class TListKosztyWydaniaForm : public TBaseModalForm {
    Q_OBJECT
public:
    TListKosztyWydaniaForm(QWidget* Owner, kel::db::Connection* Connection);

    TReportGrid* gridTowary = nullptr;  // over QTowary
    // Opens the issue of a row, modally.
    void OpenRow(int Row);
    // Lists the lines (done on show); a failing query is shown and leaves
    // the list empty.
    void Open();

protected:
    virtual QString Sql() const = 0;
    virtual QVariantMap Params() const = 0;
    void FormShow() override;
};

// Caption set by the caller ("Koszty wydania towarów do faktury" and the
// goods); SetGoods before the show.
class TListKosztyWydaniaDoTowaruForm : public TListKosztyWydaniaForm {
    Q_OBJECT
public:
    explicit TListKosztyWydaniaDoTowaruForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);
    void SetGoods(int GoodsId, const QDateTime& DateFrom, const QDateTime& DateTo);

protected:
    QString Sql() const override;
    QVariantMap Params() const override;

private:
    int m_goods = 0;
    QDate m_from;
    QDate m_to;
};

// The lines of every issue linked to a sales invoice; SetInvoice before
// the show. The profitability reports open it from a document's row.
class TListKosztyWydaniaDoFakturyForm : public TListKosztyWydaniaForm {
    Q_OBJECT
public:
    explicit TListKosztyWydaniaDoFakturyForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);
    void SetInvoice(int InvoiceId) { m_invoice = InvoiceId; }

protected:
    QString Sql() const override;
    QVariantMap Params() const override;

private:
    int m_invoice = 0;
};

// The issue lines of a sales invoice captioned "Koszty wydania towarów do
// faktury <number>", modal, as a report row opens them.
void ShowInvoiceIssueCosts(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId, const QString& Number);
