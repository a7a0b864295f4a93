#pragma once

// "Okres dzierżawy": the period an invoice bills a lease for. The caller
// gives the lease and the proposed period and reads the chosen period
// after OK. The dialog shows the lease, the period panel (set to the
// proposed range, nothing remembered) and the lease's earlier billings;
// "Otwórz dzierżawę" opens the lease in its own window beside it.

#include "ui/BaseModalForm.h"

#include <QDate>

class QLabel;
class QPushButton;
class QTableView;
class TOkresPanel;

namespace kel::db {
class Connection;
class QueryModel;
}

class TEditOkresDZForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditOkresDZForm(QWidget* Owner, kel::db::Connection* Connection, int DzId, const QDate& From, const QDate& To);

    static QString Caption() { return QStringLiteral("Okres dzierżawy"); }

    QLabel* lblNumer = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLabel* lblData = nullptr;
    TOkresPanel* OkresPanel = nullptr;
    QTableView* GridRozliczenia = nullptr;
    kel::db::QueryModel* mdRozliczenia = nullptr;
    QPushButton* btnOtworzDzierzawe = nullptr;

    int LeaseId() const { return m_dzId; }
    // The chosen period (the panel's range).
    QDate DateFrom() const;
    QDate DateTo() const;
    // False after the error box when the lease could not be read.
    bool Load();
    // Opens the lease (window type 32) not modally, on a transaction
    // connection of its own that its window keeps.
    void OpenLease();

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    // The proposed range in the panel, which remembers nothing.
    void showProposedRange();

    int m_dzId = 0;
    int m_billingGoods = 0;
    QDate m_from;
    QDate m_to;
};

// The dialog behind the invoices' lease lines (EditLeasePeriod).
bool ShowEditOkresDZForm(QWidget* Owner, int DzId, QDate& From, QDate& To);
