#pragma once

// "Wezwanie do zapłaty": one customer's open items in one currency, the
// ones to demand ticked (payables too, to offset, with "Dokumenty
// kompensaty"), the total after offsetting, remarks; "Wystaw i drukuj"
// records the demand and prints its letter. The window closes with OK
// once the demand exists, printed or not.

#include "documents/demands/PaymentDemand.h"
#include "ui/BaseModalForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTableView;
class TDemandItemsModel;
class TColumnFooter;

class TWezwanieDoZaplatyForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TWezwanieDoZaplatyForm(QWidget* Owner = nullptr);

    // The launcher's step: the customer of the demand.
    void SetFirmaId(int CustomerId);
    int FirmaId() const { return m_demand.Customer(); }
    kel::demands::TPaymentDemand& Demand() { return m_demand; }
    // The demand recorded by "Wystaw i drukuj" (0: none yet).
    int DemandId() const { return m_demandId; }

    QLabel* lblKontrahent = nullptr;
    QDateEdit* edtData = nullptr;
    QComboBox* cmbWaluta = nullptr;
    QCheckBox* chkKompensaty = nullptr;
    QTableView* GridNaleznosci = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QLabel* LabelSuma = nullptr;
    QWidget* PrintPanel = nullptr;
    QSpinBox* edtKopie = nullptr;

    enum Column { colCheck, colDokument, colData, colKwota, colTermin, colSpoznienie, colCount };

    // The footer's text under "Kwota".
    QString FooterText() const;
    // Ticks or clears a row as a click on its check box does.
    void SetChecked(int Row, bool Checked);

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void Reload(bool CurrencyChanged);
    void ShowState();
    QString CurrencyName() const;

    kel::demands::TPaymentDemand m_demand;
    TDemandItemsModel* m_items = nullptr;
    TColumnFooter* m_footer = nullptr;
    QString m_footerText;
    QString m_amountCurrency;  // the currency the amounts are shown in
    int m_demandId = 0;
    bool m_shown = false;
};
