#pragma once

// The group settlement windows: the open items of one customer, ticked
// and given amounts to settle, then settled by a new cash document, a new
// bank transfer or a compensation. The payables window and the receivables
// window differ only in their main side and their texts.

#include "documents/settlements/SettlementModel.h"
#include "documents/settlements/SettlementOperation.h"
#include "ui/BaseModalForm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class TDecimalEdit;
class TSettlementTableModel;

class TSelectRozliczeniaForm : public TBaseModalForm {
    Q_OBJECT
public:
    TSelectRozliczeniaForm(QWidget* Owner, TSettlementSide Side);
    ~TSelectRozliczeniaForm() override;

    // The launcher's steps: the customer, its items, the items ticked at
    // the start and (receivables window) the name above the grid.
    void SetCustomer(int CustomerId) { m_customerId = CustomerId; }
    // Reads the customer's items; false (the error shown) when they cannot
    // be read.
    bool OpenQuery();
    void SetPreselectedIds(const QList<int>& Ids) { m_preselected = Ids; }
    void SetCustomerName(const QString& Name);

    TSettlementModel& Model() { return m_model; }
    // How the operation gets its connection (tests count or watch it).
    TSettlementOperation& Operation() { return *m_operation; }
    // What the last settling action did (nothing yet: Refused).
    const TSettlementOutcome& LastOutcome() const { return m_lastOutcome; }

    QLabel* LabelFirma = nullptr;
    QPushButton* btnRozdziel = nullptr;
    QCheckBox* chkKwoty = nullptr;
    QTableView* Grid = nullptr;
    QLabel* lblSuma = nullptr;
    QPushButton* btnRozliczGotowka = nullptr;
    QPushButton* btnRozliczPrzelewem = nullptr;
    QPushButton* btnKompensuj = nullptr;

    // The grid's columns.
    enum Column { colSelect, colDokument, colData, colKwota, colSpoznienie, colTermin, colRozliczenie, colNr, colCount };

    void btnRozdzielClick();
    void btnRozliczGotowkaClick();
    void btnRozliczPrzelewemClick();
    void btnKompensujClick();

protected:
    void FormShow() override;

private:
    void Settle(TSettlementAction Action);
    void ShowState();

    TSettlementModel m_model;
    std::unique_ptr<TSettlementOperation> m_operation;
    TSettlementTableModel* m_table = nullptr;
    TSettlementOutcome m_lastOutcome;
    int m_customerId = 0;
    QList<int> m_preselected;
};

class TSelectZobowiazaniaForm : public TSelectRozliczeniaForm {
    Q_OBJECT
public:
    explicit TSelectZobowiazaniaForm(QWidget* Owner = nullptr);
};

class TSelectNaleznosciForm : public TSelectRozliczeniaForm {
    Q_OBJECT
public:
    explicit TSelectNaleznosciForm(QWidget* Owner = nullptr);
};

// The amount dialog of the distribution: a prompt and an amount.
class TInputKwotaForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TInputKwotaForm(QWidget* Owner = nullptr);
    void SetPrompt(const QString& Text);
    void SetAmount(const kel::Decimal& Amount);
    kel::Decimal Amount() const;

    QLabel* lblPrompt = nullptr;
    TDecimalEdit* edtKwota = nullptr;

protected:
    void FormShow() override;
};
