#pragma once

// "Karta klienta: " the card of a customer: every card element with a tick
// for those the customer has, written at once on the main connection;
// "Pokaż tylko zaznaczone" narrows the list to the ticked ones. The card
// elements are kept in their own list ("Elementy karty kontrahenta") with
// their editor ("Element karty kontrahenta").

#include "masterdata/common/DictionaryListForm.h"
#include "masterdata/histories/HistoryViewForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class TTabGrid;

class TKlientAnkietaForm : public THistoryViewForm {
    Q_OBJECT
public:
    // Connection: the customer card's transaction, which the ticked
    // elements are written on (nullptr: the main connection).
    TKlientAnkietaForm(QWidget* Owner, int CustomerId, kel::db::Connection* Connection = nullptr);

    TTabGrid* grdKarta = nullptr;
    QCheckBox* chkTylkoZaznaczone = nullptr;  // "Pokaż tylko zaznaczone"
    QAction* actElementy = nullptr;           // "Elementy ankiety"

    int CustomerId() const { return m_customerId; }
    QTableView* GridView() const override;
    bool GridOpen() const override;
    bool GridEmpty() const override;

    // Gives or takes away the element of a row, then shows the card again.
    bool ToggleRow(int Row);
    // The list of card elements, then the card again.
    void EditElements();
    QString PrintTitle() const override;

protected:
    void OpenGrid() override;
    void RefreshGrid() override;

private:
    int m_customerId = 0;
    QString m_name;
};

// The card elements, filtered by a part of the name; new, changed and
// deleted (without a question) through the element editor.
class TListKartaWpisForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListKartaWpisForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                       kel::db::Connection* Connection = nullptr);
    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    bool CanDelete() override { return true; }
};

// The name, description and colour of a card element; it only hands them
// back (NAZWA, OPIS, KOLOR).
class TEditKartaWpisForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditKartaWpisForm(QWidget* Owner = nullptr);
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtOpis = nullptr;
    QComboBox* cbKolor = nullptr;

    void SetValues(const QVariantMap& Values);
    QVariantMap Values() const;
};
