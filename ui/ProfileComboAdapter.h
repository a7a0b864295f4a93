#pragma once

// The connection-profile library's view of a drop-down list, over a
// QComboBox of the caller (the login window's list of profiles).

#include "core/KelConnectionApi.h"

#include <QComboBox>

namespace kel::connection {

// A ProfileCombo over a QComboBox of the caller.
class QComboBoxProfileCombo : public ProfileCombo {
public:
    explicit QComboBoxProfileCombo(QComboBox* Combo)
        : m_combo(Combo)
    {
    }
    QStringList itemTexts() const override
    {
        QStringList items;
        for (int i = 0; i < m_combo->count(); ++i)
            items << m_combo->itemText(i);
        return items;
    }
    void setItemsText(const QString& Lines) override
    {
        m_combo->clear();
        m_combo->addItems(SplitConnectionList(Lines));
    }
    void appendItem(const QString& Text) override { m_combo->addItem(Text); }
    void setItemIndex(int Index) override { m_combo->setCurrentIndex(Index); }

private:
    QComboBox* m_combo;
};

} // namespace kel::connection
