#pragma once

// The purchase correction window's side of its save: the refusals shown
// with the program's error box (captioned "Kel") and the return issue's
// questions with the program's dialogs.

#include "documents/purchases/PurchaseCorrectionSave.h"

#include <functional>

class QWidget;

namespace kel::purchases {

// Owned by Window (null: the application's); Post posts what the window
// holds (throws kel::db::DbError), Focus puts the cursor into the editor a
// refusal names. Either may be empty.
class TPurchaseCorrectionWindowDialogs : public TPurchaseCorrectionSaveDialogs {
public:
    explicit TPurchaseCorrectionWindowDialogs(QWidget* Window, std::function<void()> Post = {},
                                              std::function<void(TCorrectionSaveFocus)> Focus = {});
    void PostPending() override;
    void Refuse(const QString& Text, TCorrectionSaveFocus Focus) override;
    TReturnIssueDialogs& ReturnIssue() override { return m_returns; }

private:
    QWidget* m_window;
    std::function<void()> m_post;
    std::function<void(TCorrectionSaveFocus)> m_focus;
    TReturnIssueWindowDialogs m_returns;
};

} // namespace kel::purchases
