#pragma once

// A combo that may refresh its entries just before it drops down, so that
// rows added or removed elsewhere meanwhile (customer groups, cash desks)
// are offered without reopening the window.

#include <QComboBox>

#include <functional>

class TDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforePopup;
    void showPopup() override
    {
        if (BeforePopup)
            BeforePopup();
        QComboBox::showPopup();
    }
};
