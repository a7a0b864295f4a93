#pragma once

// "Wersje językowe raportów": every printout language once per kind of
// printout that has texts. The Polish base language (-1) may be renamed but
// is neither deleted nor translated.

#include "masterdata/common/DictionaryListForm.h"

class TListJezykForm : public TDictionaryListForm {
    Q_OBJECT
public:
    TListJezykForm(QWidget* Owner = nullptr, TBaseListMode Mode = lmBrowse, int AppWindow = 0,
                   kel::db::Connection* Connection = nullptr);

    QAction* actWersja = nullptr;

    void AddRecord() override;
    void EditRecord() override;
    void UpdateActions() override;
    // Opens the translation window of the current language and printout kind.
    void OpenTranslations();
};
