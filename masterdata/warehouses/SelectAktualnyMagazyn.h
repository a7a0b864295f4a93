#pragma once

// "Aktualny magazyn": the choice of this workstation's current warehouse
// among the active ones. A blocked current warehouse is not offered, so
// the dialog then opens with nothing chosen.

#include "ui/BaseModalForm.h"

#include <QVariantMap>

class QComboBox;

class TSelectAktualnyMagazynForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TSelectAktualnyMagazynForm(QWidget* Owner = nullptr);

    QComboBox* cbMagazyn = nullptr;

    // The warehouse to show chosen (the current one).
    void SetCurrentWarehouse(int Id) { m_current = Id; }
    // "ID": the chosen warehouse; nothing when none is chosen.
    QVariantMap Values() const;

protected:
    void FormShow() override;

private:
    int m_current = 0;
};
