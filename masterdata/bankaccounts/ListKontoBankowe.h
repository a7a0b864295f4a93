#pragma once

// "Konta bankowe": the company's own bank accounts. An account is retired
// by deactivating it, never by deleting one that documents use: inactive
// accounts stay on old documents, are listed after the active ones in
// grey, and cannot be edited until activated again. The select-mode list
// of the customer and settings windows offers the active accounts and the
// one the caller already holds.

#include "masterdata/common/DictionaryListForm.h"

#include <memory>

class QCheckBox;

class TListKontoBankoweForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListKontoBankoweForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                          kel::db::Connection* Connection = nullptr);
    ~TListKontoBankoweForm() override;

    QCheckBox* chkTylkoAktywne = nullptr;
    QAction* actAktywnosc = nullptr;
    // The currencies of the editor ("select * from waluta order by symbol").
    kel::db::Query* QWaluta() const { return m_currencies.get(); }

    // The statement of the select-mode list: KeepAccountId (0: none) is
    // listed whatever its state and the filter; OnlyActive leaves out the
    // other inactive accounts.
    static QString PrepareQueryText(int KeepAccountId, bool OnlyActive);
    void PrepareQuery(int KeepAccountId, bool OnlyActive);

    void AddRecord() override;
    void EditRecord() override;
    // Asks, then deactivates or activates the current account.
    void ToggleActive();
    void UpdateActions() override;
    bool CanAdd() override;
    bool CanEdit() override;
    bool CanDelete() override;

    static QString MaintenanceSql();

protected:
    void FormShow() override;

private:
    void setActivityParams();
    bool currentActive() const;
    std::unique_ptr<kel::db::Query> m_currencies;
    bool m_prepared = false;
    QAction* m_activeOnly = nullptr;
};
