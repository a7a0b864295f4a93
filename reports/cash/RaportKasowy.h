#pragma once

// The cash report window: for one cash desk and one period, every cash
// receipt and payout with the period's totals, the desk's balance before
// the period and at its end; printed through its template, or as text on
// a dot-matrix printer when the workstation prints so.

#include "documents/base/DocumentReportForm.h"
#include "reports/cash/CashReportQueries.h"
#include "reports/cash/CashReportText.h"

#include <QDateTime>

class QLabel;
class TReportGrid;

class TRaportKasowyForm : public TDocumentReportForm {
    Q_OBJECT
public:
    explicit TRaportKasowyForm(const TDocumentWindowInputs& In);

    static QString TitleText() { return QStringLiteral("Raport kasowy - ZESTAWIENIA"); }

    TReportGrid* Grid = nullptr;
    QLabel* lblPoziom = nullptr;          // the grid level's caption
    QLabel* lblStanPoprzedni = nullptr;   // opening balance
    QLabel* lblStanObecny = nullptr;      // closing balance
    QAction* actPodglad = nullptr;        // "Podgląd wydruku" (toggle)

    // The parameters of the last run.
    QDateTime DateFrom;
    QDateTime DateTo;
    int PeriodKind = 0;
    bool WholePeriod = true;
    int KasaId = -1;
    QString KasaNazwa;

    // The last run's results.
    kel::cash::TCashReportData Data;
    QString ClosingText() const;
    QString LevelCaption() const;

    void PrintDocument() override;

    bool AskAndRun(QWidget* Owner) override;
    // Runs with the current parameters; false after the error box.
    bool Run();
    // The report variable TITLE and the dot-matrix text of the last run.
    QString PrintTitle() const;
    kel::cash::TCashText TextReport() const;

private:
    void updateActions();
    bool printRaw(QWidget* Parent);
};

// Registers the dialog behind ShowRaportKasowyParamForm and the window
// behind the document opener's cash report type.
void RegisterCashReportWindows();
