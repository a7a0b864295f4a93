#pragma once

// "Znajdź zobowiązanie": the payable a new correction note refers to, or
// "Nota pozasystemowa", a note that refers to none. The purchase invoice a
// payable comes from can be opened or printed from here; payables of other
// documents have no invoice to open, and those two actions stay disabled
// on them.

#include "lists/documents/DocumentListForm.h"

class QPushButton;

class TSelectZobowiazanieForm : public TDocumentListForm {
    Q_OBJECT
public:
    explicit TSelectZobowiazanieForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    QPushButton* btnNotaPozasystemowa = nullptr;

    // What the launcher reads after OK: the payable (id, number, the issue
    // date of its document, supplier), or the out-of-system note.
    bool OutOfSystem() const { return m_outOfSystem; }
    int ChosenId() const { return m_id; }
    QString ChosenNumber() const { return m_number; }
    QDate ChosenDate() const { return m_date; }
    int ChosenSupplier() const { return m_supplier; }

    void NotaPozasystemowa();
    // The purchase invoice of the current payable, opened or printed.
    void OpenInvoice();
    void PrintInvoice();
    // The invoice the current payable comes from (0: none).
    int CurrentInvoice() const;

    void AcceptSelection() override;
    void UpdateActions() override;
    void done(int r) override;

protected:
    void PrepareShow() override;
    void AfterFirstPaint() override;

private:
    void openInvoice(std::optional<OutputMode> Action);

    bool m_outOfSystem = false;
    int m_id = 0;
    QString m_number;
    QDate m_date;
    int m_supplier = 0;
};
