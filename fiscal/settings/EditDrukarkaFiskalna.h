#pragma once

// The fiscal printer settings of this computer: its one row of table DF,
// opened by the computer's name (a new row when it has none). Only serial
// ports that can be opened are offered.

#include "ui/BaseEditForm.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class TEditDrukarkaFiskalnaForm : public TBaseEditForm {
    Q_OBJECT
public:
    explicit TEditDrukarkaFiskalnaForm(QWidget* Owner = nullptr);

    QComboBox* cbTyp = nullptr;
    QButtonGroup* rgPodlaczenie = nullptr;
    QRadioButton* rbRS232 = nullptr;
    QRadioButton* rbUSB = nullptr;
    QRadioButton* rbEthernet = nullptr;
    QComboBox* cbCOM = nullptr;
    QLineEdit* edtIP = nullptr;
    QLineEdit* edtPort = nullptr;
    QButtonGroup* rgProtokol = nullptr;
    QRadioButton* rbThermal = nullptr;
    QRadioButton* rbPosnet = nullptr;
    QList<QComboBox*> cbVat;  // rate letters A .. G
    QLineEdit* edtL1 = nullptr;
    QLineEdit* edtL2 = nullptr;
    QLineEdit* edtL3 = nullptr;
    QLineEdit* edtTerminal = nullptr;
    QLineEdit* edtNrDrukarki = nullptr;
    QCheckBox* chkSzuflada = nullptr;

    static QString BaseCaption() { return QStringLiteral("Ustawienia drukarki fiskalnej"); }

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void buildControls();
    void fillPorts();
    void loadOwnControls();
    void updateLinkControls();
    int link() const;

    bool m_loadingOwn = false;
};
