/*
 * Connects the purchase correction's save to its window: pending edits are posted through one
 * callback, and a refusal calls the error box first and the focus callback after it, either
 * callback being skipped when empty.
 */
#include "documents/purchases/PurchaseCorrectionDialogs.h"

#include "ui/MirtDialog.h"

namespace kel::purchases {

TPurchaseCorrectionWindowDialogs::TPurchaseCorrectionWindowDialogs(QWidget* Window, std::function<void()> Post,
                                                                   std::function<void(TCorrectionSaveFocus)> Focus)
    : m_window(Window), m_post(std::move(Post)), m_focus(std::move(Focus)), m_returns(Window)
{
}

void TPurchaseCorrectionWindowDialogs::PostPending()
{
    if (m_post)
        m_post();
}

void TPurchaseCorrectionWindowDialogs::Refuse(const QString& Text, TCorrectionSaveFocus Focus)
{
    ShowError(Text, m_window, QStringLiteral("Kel"));
    if (m_focus)
        m_focus(Focus);
}

} // namespace kel::purchases
