#pragma once

// The goods demand report ("Zapotrzebowanie na towary"): what the
// customers' demand rows ask of each goods item over a number of days,
// beside the goods' stock in every warehouse. Opened by the document opener
// (window type 33) without a dialog: the days are on its parameters page.

#include "reports/yearly/RaportDokumentForm.h"

class QSpinBox;

class TRaportZapotrzebowanieForm : public TRaportDokumentForm {
    Q_OBJECT
public:
    explicit TRaportZapotrzebowanieForm(const TDocumentWindowInputs& In);

    static QString TitleText() { return QStringLiteral("Zapotrzebowanie na towary"); }

    QLabel* lblOpis = nullptr;
    QSpinBox* edtdNI = nullptr;  // "Zapotrzebowanie na dni:"

    void PrepareShow(bool& CanShow) override;
    // "Zapotrzebowanie towarow na <days> dni".
    QString PrintTitle() const override;

protected:
    void OpenQuery() override;
    QString ResultCaption() const override;
    // "<caption>".
    QString AuditText() const override;
};
