#pragma once

// The dialog of the internal issues report: the period, the issue type
// (remembered as "TYP_ROZCHODU_ID"; one no longer listed comes back as all)
// and the customer (not remembered).

#include "reports/base/ReportParamDialog.h"

class QComboBox;
class QLineEdit;

class TRaportWTParamForm : public TReportParamDialog {
    Q_OBJECT
public:
    explicit TRaportWTParamForm(QWidget* Owner);

    QComboBox* cmbTypRozchodu = nullptr;  // "Typ rozchodu:"
    QLineEdit* edtKontrahent = nullptr;   // "Kontrahent:"

    // Besides the period: IssueTypeValue() with its fragment (", typ
    // rozchodu: <name>" or ", wszystkie typy rozchodu"), CustomerValue()
    // with its fragment and CustomerNameValue(), the short name (empty for
    // all customers).
    QVariantMap Results() const override;

    static QString IssueTypeValue() { return QStringLiteral("TYP_ROZCHODU_ID"); }
    static QString CustomerValue() { return QStringLiteral("FIRMA_ID"); }
    static QString CustomerNameValue() { return QStringLiteral("FirmaNazwa"); }
};

// Registers it behind ShowRaportWTParamForm.
void RegisterRaportWTParamDialog();
