#pragma once

// Which invoice line sells, or carries the cost of, each issue line: a
// three-state box per row (free, bound to the line in question, bound to
// another line) that binds or frees the issue line at once on the calling
// document's connection and is then read again, so the box always shows
// the stored state. Two twins: from an invoice line ("Koszt usługi") the
// lines of the invoice's issues; from an issue line the lines of the
// issue's invoices.

#include "masterdata/common/MasterListForm.h"

class QLabel;

class TSalesLineBindingForm : public TMasterListForm {
    Q_OBJECT
public:
    // The state box of a row: what the focused row's click does.
    void Toggle();
    // Whether a binding was changed (the launcher's result).
    bool Changed() const { return m_changed; }
    // The stored state of the row: 0, 1 or 2.
    int State(int Row) const;

    QLabel* lblDokument = nullptr;
    QLabel* lblPozycja = nullptr;

    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }
    bool CanEdit() override { return false; }

protected:
    // InvoiceSide: the rows are issue lines bound to the invoice line
    // LineId; otherwise invoice lines, for the issue line LineId.
    TSalesLineBindingForm(QWidget* Owner, kel::db::Connection* Connection, bool InvoiceSide, const QString& Sql,
                          const QString& DocumentText, const QString& LineText, int LineId);

private:
    bool m_invoiceSide = true;
    int m_line = 0;
    bool m_changed = false;
};

// "Koszt usługi": the lines of the invoice's issues, of the goods item
// GoodsId (0 all), against the invoice line LineId.
class TEditKosztUslugiForm : public TSalesLineBindingForm {
    Q_OBJECT
public:
    TEditKosztUslugiForm(QWidget* Owner, kel::db::Connection* Connection, int InvoiceId, const QString& DocumentText,
                         int GoodsId, const QString& LineText, int LineId);
};

// The lines of the invoices linked to the issue, against the issue line
// LineId.
class TEditPozycjaSprzedazyForm : public TSalesLineBindingForm {
    Q_OBJECT
public:
    TEditPozycjaSprzedazyForm(QWidget* Owner, kel::db::Connection* Connection, int IssueId,
                              const QString& DocumentText, const QString& LineText, int LineId);
};
