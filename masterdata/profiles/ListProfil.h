#pragma once

// "Profile": the profiles of the current user with his default one. The
// editor opens beside the list (the list refreshes on the profile when it
// closes); a delete of a profile that documents were issued under is
// refused by the database and leaves the list as it was. The button at
// the right end of the toolbar shows and hides the main window's profile
// bar.

#include "masterdata/common/DictionaryListForm.h"

class TListProfilFloatForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListProfilFloatForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                         kel::db::Connection* Connection = nullptr);

    QAction* actProfileBar = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void DeleteRecord() override;
    // Shows or hides the main window's profile bar.
    void ToggleProfileBar();

protected:
    void FormShow() override;

private:
    // The button's caption and state after the bar's visibility.
    void showProfileBarState();
};
