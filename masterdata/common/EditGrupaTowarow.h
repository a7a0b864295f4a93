#pragma once

// The small dialog of a name and its remarks, for the dictionaries whose
// rows are nothing more (goods groups, units of measure, ...): the caller
// gives the caption and the row's values and writes back what the dialog
// hands over. The remarks can be hidden; the dialog then shrinks to the
// name alone and leaves the remarks as they were.

#include "ui/BaseModalForm.h"

#include <QVariantMap>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class TEditGrupaTowarowForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditGrupaTowarowForm(QWidget* Owner = nullptr);

    QLineEdit* edtNazwa = nullptr;
    QLabel* lblOpis = nullptr;
    QPlainTextEdit* edtOpis = nullptr;

    void SetShowOpis(bool Show);
    bool ShowOpis() const { return m_showOpis; }

    // "NAZWA" and "UWAGI" in and out; "Caption" and "WithDescription" in.
    void SetValues(const QVariantMap& Values);
    QVariantMap Values() const;

    static constexpr int HeightWithoutOpis = 87;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    bool m_showOpis = true;
};
