#pragma once

// "Prowizja marża": the sales lines of a period with their purchase cost
// recomputed at today's exchange rates plus a fixed duty and markup, and
// the margin a commission is paid on. The window works on a transaction
// connection of its own, which it frees when it goes: the session's rate
// table (TMP_WALUTA) lives exactly as long as the window.
//
// Each currency's rate is looked up on its own (the bank's average rate of
// today, or of the newest of the 14 days before); a currency the bank has
// no rate for is marked and keeps 0 until the user types one, and a run
// that would price a source in such a currency stops and names it.

#include "platform/base/Decimal.h"
#include "reports/base/BaseRaportForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TGridBands;
class TOkresPanel;

class TRaportProwizjaZyskForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportProwizjaZyskForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    static QString Title() { return QStringLiteral("Prowizja marża"); }
    // The run's refusal while a source is in a currency without a rate.
    static QString MissingRateMessage(const QStringList& Currencies);
    static QString MissingRateHint() { return QStringLiteral("Brak kursu średniego NBP - proszę wpisać kurs waluty."); }

    TOkresPanel* OkresPanel = nullptr;
    QSpinBox* edtClo = nullptr;
    QSpinBox* edtNarzut = nullptr;
    QComboBox* cmbGrupa = nullptr;
    QComboBox* cmbUzytkownik = nullptr;
    QTableWidget* gridWaluty = nullptr;
    QPushButton* btnWykonajRaport = nullptr;
    TReportGrid* gridRaport = nullptr;
    TGridBands* Bands = nullptr;

    // The salesperson the run binds: the login for an external
    // salesperson, the combo's choice otherwise (0: all).
    int EffectiveUserId() const;
    int GoodsGroupId() const;
    // The rate table as the grid shows it.
    struct TRateRow {
        int Id = 0;
        QString Name;
        kel::Decimal Rate;  // 0: none known, the row is marked
    };
    const QVector<TRateRow>& Rates() const { return m_rates; }
    // Types a rate into the grid's row of the currency (as the user does).
    bool SetRate(int CurrencyId, const QString& Text);
    // Fills the rates from the national bank (the window does it once,
    // when made).
    void FillRatesFromNbp();

    QString ExportTitle() const override;

protected:
    void RunQueries() override;
    bool AsksOnFirstShow() const override { return false; }
    bool ShowParams(QWidget*) override { return true; }

private:
    void build();
    void openLookups();
    void loadRates();
    void showRates();
    void rateEdited(int Row);
    void closeResult();

    QVector<TRateRow> m_rates;
    bool m_showingRates = false;
};
