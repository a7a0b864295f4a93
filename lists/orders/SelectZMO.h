#pragma once

// "Zamówienia sprzedaży" as a picker: the sales orders of one customer
// within the period, one chosen with OK (or a double click); the answer
// is its id, 0 when the picker was cancelled.

#include "lists/documents/SelectDocument.h"

class TSelectZMOForm : public TSelectDocumentForm {
    Q_OBJECT
public:
    TSelectZMOForm(QWidget* Owner, kel::db::Connection* Connection, int CustomerId);

    int CustomerId() const { return m_customer; }
    void OpenCurrentDocument() override;

protected:
    void PrepareShow() override;

private:
    int m_customer = 0;
};
