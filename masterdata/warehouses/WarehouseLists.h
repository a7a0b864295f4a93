#pragma once

// "Kartoteka magazynów - MAGAZYN", "Kartoteka kas dla dokumentów kasowych"
// and "Kartoteka banków dla przelewów". Warehouses are blocked rather than
// deleted once documents use them.

#include "masterdata/common/DictionaryListForm.h"

class TListMagazynForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListMagazynForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                     kel::db::Connection* Connection = nullptr);

    QAction* actAktywuj = nullptr;
    QAction* actBlokuj = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    // Asks, then activates or blocks the current warehouse.
    void SetCurrentActive(bool Active);
    void UpdateActions() override;
};

class TListKasaForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListKasaForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                  kel::db::Connection* Connection = nullptr);
    void AddRecord() override;
    void EditRecord() override;
};

class TListBankForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListBankForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                  kel::db::Connection* Connection = nullptr);
    void AddRecord() override;
    void EditRecord() override;
};
