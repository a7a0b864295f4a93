#pragma once

// A customer's money views, opened from the customer card: the open
// receivables and payables ("Należności: ", "Zobowiązania: "), each with
// the other table's items that stand on its side shown negated in red, and
// the payment reliability ("Wiarygodność płatnicza: ") with its summary.

#include "core/OutputMode.h"
#include "masterdata/histories/HistoryQueries.h"
#include "masterdata/histories/HistoryViewForm.h"

class TKlientOpenItemsForm : public THistoryGridForm {
    Q_OBJECT
public:
    using TSide = kel::histories::TOpenItemsSide;

    QAction* actRozlicz = nullptr;
    QAction* actOtworz = nullptr;
    QAction* actPdf = nullptr;
    QAction* actEmail = nullptr;

    int CustomerId() const { return m_customerId; }
    TSide Side() const { return m_side; }

    // Settles the focused item: a row of the view's own side through its
    // side's settling, a negated row through the other side's; an item
    // whose payment form settles with an existing document goes straight
    // to the choice of that document. The view is read again afterwards.
    void SettleCurrent();
    // Opens the document the focused item came from, then reads the view
    // again.
    void OpenCurrent();
    // The statement of open items through the template (Mode: the print
    // dialog's choice, or PDF or mail without it); nothing on an empty list.
    void PrintStatement(OutputMode Mode, bool AskFirst);

protected:
    TKlientOpenItemsForm(QWidget* Owner, int CustomerId, TSide Side);
    void BindParams() override;
    void Print() override;

private:
    bool currentIsOwnSide() const;

    TSide m_side;
    int m_customerId = 0;
};

class TKlientNaleznosciForm : public TKlientOpenItemsForm {
    Q_OBJECT
public:
    TKlientNaleznosciForm(QWidget* Owner, int CustomerId);
};

class TKlientZobowiazaniaForm : public TKlientOpenItemsForm {
    Q_OBJECT
public:
    TKlientZobowiazaniaForm(QWidget* Owner, int CustomerId);
};

class TKlientWiarygodnoscForm : public THistoryGridForm {
    Q_OBJECT
public:
    TKlientWiarygodnoscForm(QWidget* Owner, int CustomerId);

    QAction* actOtworz = nullptr;
    QLabel* lblWszystkie = nullptr;       // "Dotychczasowe należności:"
    QLabel* lblNierozliczone = nullptr;   // "Nierozliczone:"
    QLabel* lblSpoznione = nullptr;       // "Spóźnione i nierozliczone:"
    QLabel* lblWszystkieSpoznione = nullptr;  // "Wszystkie spóźnione:"

    int CustomerId() const { return m_customerId; }
    kel::histories::TReliability Summary() const { return m_summary; }
    // Opens the focused invoice modally on a transaction the document
    // window owns; the view is read again after a save.
    void OpenCurrent();
    QString PrintTitle() const override;

protected:
    void BindParams() override;
    void OpenGrid() override;
    void RefreshGrid() override;

private:
    void readSummary();

    int m_customerId = 0;
    QString m_name;
    kel::histories::TReliability m_summary{0, 0, 0, 0};
};
