#pragma once

// "Znajdź towar": the goods picker. The user narrows the goods by the text
// filter, a goods group and the hidden switch; OK or a double-click takes
// the current row. A document window whose scanned code fits several
// goods limits the list to them (SetMatchedGoods) and reads the chosen
// row's columns (CurrentValue) after OK.

#include "ui/BaseListForm.h"

class QCheckBox;
class QComboBox;

class TSelectTowarForm : public TBaseListForm {
    Q_OBJECT
public:
    // Connection null: the main connection; otherwise the caller's, kept by the caller.
    explicit TSelectTowarForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    // The goods item not to offer (the one being edited), 0 for none, and
    // whether goods with serial numbers are left out.
    void SetInputs(int WithoutId, bool WithoutSerialNumbers);
    // Offers only these goods (the rest of the selection stays).
    void SetMatchedGoods(const TIntegerDynArray& GoodsIds);

    QComboBox* cbGrupa = nullptr;
    QCheckBox* chkUkryte = nullptr;

    // After OK: the chosen goods, its price A and its text (NAZWA, then
    // " [SYMBOL]" when it has a symbol).
    int ChosenId() const { return m_chosenId; }
    QVariant ChosenPrice() const { return m_chosenPrice; }
    QString ChosenText() const { return m_chosenText; }
    // A TOWAR column of the current row.
    QVariant CurrentValue(const QString& Field) const;

    void AcceptSelection() override;
    bool CanDelete() override { return false; }

protected:
    void FormShow() override;

private:
    void fillGroups();
    void selectionChanged();
    void applyColumns();
    void editGoods(bool New);

    int m_chosenId = 0;
    QVariant m_chosenPrice;
    QString m_chosenText;
    bool m_shown = false;
};
