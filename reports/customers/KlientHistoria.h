#pragma once

// The goods issued to one customer (or received from one supplier) in a
// period, line by line, each marked when its document has no invoice yet.
// Opened modally from the customer card.

#include "reports/base/ReportGrid.h"
#include "ui/BaseForm.h"

class QAction;
class QLabel;
class QToolBar;
class TOkresPanel;

class TKlientHistoriaForm : public TBaseForm {
    Q_OBJECT
public:
    enum class Kind { Issues, Receipts };

    QToolBar* BarManager = nullptr;
    TOkresPanel* OkresPanel = nullptr;
    QLabel* lblOkres = nullptr;  // the grid level's caption: the period text
    TReportGrid* gridHistoria = nullptr;
    QAction* actOtworz = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actExport = nullptr;
    QAction* actOdswiez = nullptr;
    QAction* actResetuj = nullptr;
    QAction* actZamknij = nullptr;

    int CustomerId() const { return m_customerId; }
    QString CustomerName() const { return m_customerName; }
    Kind HistoryKind() const { return m_kind; }

    // Closes, binds the panel's period and reopens.
    void ReopenForPeriod();
    // Opens the current row's document, then reloads the list.
    void OpenDocument();
    QString PrintTitle() const;

protected:
    // CreateFor(Owner, CustomerId).
    TKlientHistoriaForm(QWidget* Owner, int CustomerId, Kind HistoryKind);
    void FormShow() override;

private:
    void updateActions();

    Kind m_kind;
    int m_customerId = 0;
    QString m_customerName;
};

class TKlientWydaniaForm : public TKlientHistoriaForm {
    Q_OBJECT
public:
    TKlientWydaniaForm(QWidget* Owner, int CustomerId)
        : TKlientHistoriaForm(Owner, CustomerId, Kind::Issues)
    {
    }
};

class TKlientPrzyjeciaForm : public TKlientHistoriaForm {
    Q_OBJECT
public:
    TKlientPrzyjeciaForm(QWidget* Owner, int CustomerId)
        : TKlientHistoriaForm(Owner, CustomerId, Kind::Receipts)
    {
    }
};

// The line query of the history: :FIRMA_ID, :OD and :DO (half-open).
QString CustomerHistorySql(TKlientHistoriaForm::Kind HistoryKind);

// Registers both windows behind the customer card's launchers.
void RegisterCustomerHistoryWindows();
