#pragma once

// The pickers that fill price lists and a customer's own prices. Each runs
// on the caller's connection (often the editor's open transaction, so rows
// added there earlier count), lets several rows be chosen and hands back
// their ids.
//
// - goods not yet on a list (`TSelectTowarDoCennikaForm`);
// - customers on no list at all (`TSelectKontrahentDoCennikaForm`): a
//   customer prices from one list only, so one on another list is changed
//   in its own card or removed from that list first;
// - the lists that do not hold a goods item (`TSelectCennikForm`, "Znajdź
//   cennik"), whose "Dodaj" makes a new list;
// - goods or services without a price of the customer yet
//   (`TSelectTowarDoCennikaKontrahentaForm`).

#include "masterdata/common/MasterListForm.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

// What the pickers share: a group combo on the bar ("<Wszystkie>" first,
// then the groups by name) that reopens the list when changed, and the
// hidden-rows switch that the next reopening takes.
class TPriceListPickerBase : public TMasterListForm {
    Q_OBJECT
public:
    TPriceListPickerBase(QWidget* Owner, kel::db::Connection* Connection, const QString& Caption);

    QComboBox* cbGrupa = nullptr;
    QCheckBox* chkUkryte = nullptr;

    bool CanDelete() override { return false; }
    bool CanEdit() override { return false; }

protected:
    void FormShow() override;
    // Adds the combo over the groups of GroupTable, with an entry for the
    // rows of no group (value UnassignedId) when asked.
    void AddGroupCombo(const QString& Caption, const QString& GroupTable, const QString& CheckCaption,
                       bool WithUnassigned = false);
    // GRUPA_ID, WSZYSTKIE and POKAZUKRYTYCH from the combo and the switch.
    virtual void ApplyGroup();
    bool Shown() const { return m_shown; }

private:
    void fillGroups();
    void groupChanged();

    QString m_groupTable;
    bool m_withUnassigned = false;
    bool m_shown = false;
};

class TSelectTowarDoCennikaForm : public TPriceListPickerBase {
    Q_OBJECT
public:
    TSelectTowarDoCennikaForm(QWidget* Owner, kel::db::Connection* Connection);
    int CennikID() const { return m_cennikId; }
    void SetCennikID(int Id);

private:
    int m_cennikId = 0;
};

class TSelectKontrahentDoCennikaForm : public TPriceListPickerBase {
    Q_OBJECT
public:
    TSelectKontrahentDoCennikaForm(QWidget* Owner, kel::db::Connection* Connection);
    int CennikID() const { return m_cennikId; }
    void SetCennikID(int Id);

protected:
    void FormShow() override;

private:
    int m_cennikId = 0;
};

class TSelectCennikForm : public TPriceListPickerBase {
    Q_OBJECT
public:
    TSelectCennikForm(QWidget* Owner, kel::db::Connection* Connection);
    void SetTowarID(int Id);
    int TowarID() const { return m_towarId; }
    // "Dodaj": a new list through its editor; listed after OK.
    void AddList();

private:
    int m_towarId = 0;
};

class TSelectTowarDoCennikaKontrahentaForm : public TPriceListPickerBase {
    Q_OBJECT
public:
    // On Connection, for the customer's own prices; goods (B_USLUGA 0) first.
    TSelectTowarDoCennikaKontrahentaForm(QWidget* Owner, int CustomerId, kel::db::Connection* Connection);

    QRadioButton* rbTowary = nullptr;
    QRadioButton* rbUslugi = nullptr;

    // The value of the "<Nieprzypisane>" entry: no group carries it.
    static constexpr int UnassignedId = 2147483647;

private:
    void kindChanged(int Kind);
};
