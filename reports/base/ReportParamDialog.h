#pragma once

// The parameter dialog of a report: the period panel of the base dialog
// and lookup combo boxes whose first row is "all" (identifier 0). The
// remembered identifiers are named integer values under the dialog's key;
// one that is no longer in its list gives "all". "Wykonaj" is enabled only
// while every combo box holds a value. The results (period, identifiers
// and caption fragments) are handed back only on OK.

#include "ui/BaseRaportParamForm.h"

#include <QVariantMap>
#include <QVector>

class QComboBox;
class QLineEdit;
class QFormLayout;

class TReportParamDialog : public TBaseRaportParamForm {
    Q_OBJECT
public:
    TReportParamDialog(QWidget* Owner, const QString& Name);

    struct Lookup {
        QComboBox* Combo = nullptr;
        QString ValueName;    // the remembered value's and the result's name
        QString Sql;          // ID and NAZWA of the real rows, by name
        QString AllCaption;   // "<Wszystkie>" or "<Wszyscy>"
        QString Prefix;       // the fragment before the chosen name
        QString AllFragment;  // the fragment of the "all" row
    };

    // A combo box under the period panel, captioned Label.
    QComboBox* AddLookup(const QString& Label, const QString& ValueName, const QString& Sql, const QString& AllCaption,
                         const QString& Prefix, const QString& AllFragment);
    // The customer filter: a read-only field with the customer's short
    // name ("<Wszyscy>" for 0). Its button, or a printable character typed
    // into it (handed over as the filter text), opens the customer picker;
    // Backspace or "." resets it to all customers.
    QLineEdit* AddCustomerField(const QString& Label, const QString& ValueName);
    int CustomerId(const QString& ValueName) const;
    // The chosen customer's short name (empty for all customers).
    QString CustomerName(const QString& ValueName) const;
    // ", kontrahent: <short name>" or ", kontrahent: <Wszyscy>".
    QString CustomerFragment(const QString& ValueName) const;
    void SetCustomerId(const QString& ValueName, int Id);
    // Opens the picker for the field (FilterText: what was typed).
    void PickCustomer(const QString& ValueName, const QString& FilterText);

    // The chosen identifier (0 for "all", -1 when the combo is empty).
    int LookupId(const QString& ValueName) const;
    QString LookupFragment(const QString& ValueName) const;
    // Chooses the row of Id ("all" when it is not in the list).
    void SetLookupId(const QString& ValueName, int Id);

    // The report's current values (DateFrom, DateTo, PeriodKind and the
    // lookups' identifiers by their names).
    virtual void SetValues(const QString& Caption, const QVariantMap& Values);
    // The period of Values alone (DateFrom, DateTo, PeriodKind), for a
    // dialog whose other values come from what it remembers.
    static QVariantMap PeriodValues(const QVariantMap& Values);
    // What OK hands back: DateFrom, DateTo, PeriodKind, WholePeriod, and
    // per lookup its identifier and "<name>Fragment".
    virtual QVariantMap Results() const;

    bool ValidateParams() override;
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    QFormLayout* FieldsLayout() const { return m_fields; }
    // Fills the combo boxes (the "all" row first, then the rows by name).
    void OpenLookups();
    void UpdateOkButton();
    void btnOKClick() override;

private:
    const Lookup* find(const QString& ValueName) const;
    struct Customer {
        QLineEdit* Edit = nullptr;
        QString ValueName;
        int Id = 0;
        QString Name;
    };
    Customer* findCustomer(const QString& ValueName);
    const Customer* findCustomer(const QString& ValueName) const;

    QVector<Lookup> m_lookups;
    QVector<Customer> m_customers;
    QFormLayout* m_fields = nullptr;
};

// Fills a lookup combo: the "all" row (identifier 0) captioned AllCaption,
// then the rows (ID, NAZWA) of Sql; the chosen identifier stays chosen
// when it is still listed, else "all". No signal is sent while filling.
void FillReportLookup(kel::db::Connection& Connection, QComboBox* Combo, const QString& Sql, const QString& AllCaption);

// Registers the plain period dialog behind ShowBaseRaportParamForm.
void RegisterBaseReportParamDialog();
