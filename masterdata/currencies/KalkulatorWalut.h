#pragma once

// "Kalkulator walut": converts between two currencies at the bank's
// average rates of a document's rate date and hands the chosen currency,
// its rate, the rate date and the cross rate back to the document window.

#include "KalkulatorWalutLogic.h"

#include "ui/BaseModalForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TKalkulatorWalutForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TKalkulatorWalutForm(QWidget* Owner = nullptr);

    // Set by the launcher before showing.
    void SetInputs(const QDate& DocumentDate, int CurrencyId);

    // Read by the launcher after OK: the "Przelicz na:" currency, its rate,
    // the rate date used and the cross rate.
    int ToCurrencyId() const { return m_toId; }
    kel::Decimal ToRate() const { return m_toRate; }
    QDate RateDate() const { return m_rateDate; }
    kel::Decimal CrossRate() const { return m_crossRate; }

    QComboBox* cbWalutaZ = nullptr;
    QComboBox* cbWalutaNa = nullptr;
    // The rates of the two currencies; shown only, a typed rate would not
    // be the bank's.
    QLineEdit* edKursZ = nullptr;
    QLineEdit* edKursNa = nullptr;
    QLabel* lblInformacje = nullptr;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void fillCombo(QComboBox* Combo, int CurrencyId);
    TKalkulatorWaluta currencyOf(const QComboBox* Combo) const;
    void recalculate();

    TKalkulatorWalutLogic m_logic;
    QList<TKalkulatorWaluta> m_currencies;
    QDate m_documentDate;
    int m_currencyId = 0;
    bool m_shown = false;
    int m_toId = 0;
    kel::Decimal m_toRate;
    QDate m_rateDate;
    kel::Decimal m_crossRate;
};
