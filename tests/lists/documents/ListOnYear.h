#pragma once

// A document list window of the tests, shown offscreen on the whole of one
// year (each test fixture keeps its documents in a year of its own).

#include "tests/support/Offscreen.h"
#include "ui/BaseListForm.h"
#include "ui/OkresPanel.h"

#include <QDate>

#include <memory>

namespace kel::test {

template <class TList>
std::unique_ptr<TList> showListOnYear(int Year)
{
    auto list = std::make_unique<TList>(nullptr, lmBrowse, 0, nullptr);
    list->show();
    processEvents();
    list->OkresPanel->SetCOkresChecked(true);
    list->OkresPanel->SetCDataOdValue(QDate(Year, 1, 1));
    list->OkresPanel->SetCDataDoValue(QDate(Year, 12, 31));
    list->OkresPanel->Apply();
    emit list->OkresPanel->OnChange();
    return list;
}

} // namespace kel::test
