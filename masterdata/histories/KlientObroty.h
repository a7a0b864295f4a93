#pragma once

// A customer's sales and purchases in a period, opened from the customer
// card: the lines of its sales invoices ("Sprzedaż: ") and its purchase
// invoices with their values ("Zakupy: ").

#include "masterdata/histories/HistoryViewForm.h"

class TKlientObrotyForm : public THistoryGridForm {
    Q_OBJECT
public:
    enum class Kind { Sales, Purchases };

    QAction* actOtworz = nullptr;

    int CustomerId() const { return m_customerId; }
    QString CustomerName() const { return m_name; }
    // Opens the invoice of the focused row; nothing on an empty list.
    void OpenCurrent();
    QString PrintTitle() const override;

protected:
    TKlientObrotyForm(QWidget* Owner, int CustomerId, Kind ViewKind);
    void BindParams() override;

private:
    Kind m_kind;
    int m_customerId = 0;
    QString m_name;
};

class TKlientSprzedazForm : public TKlientObrotyForm {
    Q_OBJECT
public:
    TKlientSprzedazForm(QWidget* Owner, int CustomerId)
        : TKlientObrotyForm(Owner, CustomerId, Kind::Sales)
    {
    }
};

class TKlientZakupyForm : public TKlientObrotyForm {
    Q_OBJECT
public:
    TKlientZakupyForm(QWidget* Owner, int CustomerId)
        : TKlientObrotyForm(Owner, CustomerId, Kind::Purchases)
    {
    }
};
