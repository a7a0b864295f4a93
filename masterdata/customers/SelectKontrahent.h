#pragma once

// "Znajdź kontrahenta", the customer picker of documents, reports and other
// windows; and "Wydruk kartoteki kontrahentów", which prints the business
// cards of the ticked customers.

#include "ui/BaseListForm.h"
#include "ui/BaseModalForm.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTableWidget;

class TSelectKontrahentForm : public TBaseListForm {
    Q_OBJECT
public:
    TSelectKontrahentForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    QComboBox* cbGrupa = nullptr;
    QCheckBox* chkUkryci = nullptr;

    // The filter text to start with and the row to focus; a customer to leave out.
    void SetInputs(const QString& FilterText, int FocusId, int WithoutId = 0);
    int ChosenId() const { return m_chosenId; }
    QString ChosenName() const { return m_chosenName; }

    void AcceptSelection() override;

protected:
    void FormShow() override;
    void AfterFirstPaint() override;

private:
    void fillGroups();
    void filterChanged();
    void applyColumns();
    void editCustomer(bool New);
    int m_focusId = 0;
    int m_chosenId = 0;
    QString m_chosenName;
    bool m_shown = false;
};

class TSelectKontrahentDrukForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TSelectKontrahentDrukForm(QWidget* Owner);

    QComboBox* cbGrupa = nullptr;
    QCheckBox* chkPokazUkrytych = nullptr;
    QTableWidget* grdKontrahenci = nullptr;
    QWidget* pnlKopie = nullptr;
    QSpinBox* edtLiczbaKopii = nullptr;

    void SetAll(bool Ticked);
    void SetTicked(int Row, bool Ticked);
    QList<int> TickedIds() const;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void openList();
};
