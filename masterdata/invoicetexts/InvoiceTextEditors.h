#pragma once

// The editors of the invoice marks, additional-date labels and invoice
// headers. Each works on the transaction its launcher opened (a new row is
// the launcher's placeholder there): OK checks the name, the period and
// the name's uniqueness within its own table, stores the row and commits;
// Cancel leaves nothing behind. The database keeps a printout field for
// every row, so a cancelled new row takes its field with it.

#include "masterdata/common/TransactionEditForm.h"

class QCheckBox;
class TNullableDateEdit;

// "Dodatkowe oznaczenie dla faktur": a mark and whether new invoices take it.
class TEditFakturaOznaczenieForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditFakturaOznaczenieForm(QWidget* Owner, kel::db::Connection* Connection);
    QLineEdit* edtNazwa = nullptr;
    QCheckBox* chkDomyslny = nullptr;

protected:
    bool CheckRecord() override;
};

// A name valid over a period whose ends may stay open: the additional-date
// labels and the three kinds of invoice headers.
class TInvoicePeriodTextForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    struct Texts {
        QString Caption;
        QString Empty;  // the name is empty
        QString Taken;  // another row of the table has the name
    };
    TInvoicePeriodTextForm(QWidget* Owner, kel::db::Connection* Connection, const QString& Table, Texts Texts_,
                           int NameLength);

    QLineEdit* edtNazwa = nullptr;
    TNullableDateEdit* edtOd = nullptr;
    TNullableDateEdit* edtDo = nullptr;

protected:
    void FormShow() override;
    bool CheckRecord() override;

private:
    QString m_table;
    Texts m_texts;
    bool m_loadingDates = false;
};

// "Oznaczenie dodatkowej daty na fakurze".
class TEditFakturaDataForm : public TInvoicePeriodTextForm {
    Q_OBJECT
public:
    TEditFakturaDataForm(QWidget* Owner, kel::db::Connection* Connection);
};

// "Nagłówek dla faktury".
class TEditFakturaNaglowekForm : public TInvoicePeriodTextForm {
    Q_OBJECT
public:
    TEditFakturaNaglowekForm(QWidget* Owner, kel::db::Connection* Connection);
};

// "Nagłówek dla faktury zaliczkowej".
class TEditFakturaZaliczkowaNaglowekForm : public TInvoicePeriodTextForm {
    Q_OBJECT
public:
    TEditFakturaZaliczkowaNaglowekForm(QWidget* Owner, kel::db::Connection* Connection);
};

// "Nagłówek dla faktury końcowej".
class TEditFakturaKoncowaNaglowekForm : public TInvoicePeriodTextForm {
    Q_OBJECT
public:
    TEditFakturaKoncowaNaglowekForm(QWidget* Owner, kel::db::Connection* Connection);
};
