#pragma once

// "Prowizje handlowców - ZESTAWIENIA": a salesperson's commission for a
// period, from the invoice lines paid in it (weighted by his monthly
// turnover, the payment delay and the goods' price range) or as a flat
// percentage of his turnover. A window of the document opener on its own
// transaction connection; it changes nothing. Its " Podgląd prowadzonych
// firm " opens the customers and goods the salesperson handles.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "reports/commissions/CommissionQueries.h"

#include <QDateTime>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QSpinBox;
class TDecimalEdit;
class TOkresPanel;
class TReportGrid;

class TRaportProwizjeForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TRaportProwizjeForm(const TDocumentWindowInputs& In);

    static QString TitleText() { return QStringLiteral("Prowizje handlowców - ZESTAWIENIA"); }
    static QString DocumentListNote()
    {
        return QStringLiteral("UWAGA: Lista wykazuje wartości  dokumentów bez względu na przypisane do handlowca towary");
    }

    QComboBox* cmbHandlowiec = nullptr;
    QComboBox* cmbProwizja = nullptr;  // 0 paid in time and price range, 1 share of turnover
    QComboBox* cmbWidok = nullptr;     // 0 simple, 1 line details
    TOkresPanel* OkresPanel = nullptr;
    QWidget* pnlProgi = nullptr;       // thresholds, rates, delays, price range
    QWidget* pnlProcent = nullptr;     // the flat percentage
    TDecimalEdit* edtP[3] = {};
    TDecimalEdit* edtR[4] = {};
    QPushButton* btnV = nullptr;
    QSpinBox* edtT[3] = {};
    TDecimalEdit* edtS[4] = {};
    TDecimalEdit* edtWZakresie = nullptr;
    TDecimalEdit* edtPozaZakresem = nullptr;
    TDecimalEdit* edtProcent = nullptr;
    QPushButton* btnOblicz = nullptr;        // "OBLICZ PROWIZJĘ"
    QPushButton* btnPodglad = nullptr;       // " Podgląd prowadzonych firm "
    QAction* actZapiszDoPliku = nullptr;     // "Zapisz do pliku"

    QTabWidget* tabWyniki = nullptr;
    QWidget* tabRozliczenia = nullptr;
    QWidget* tabPozycje = nullptr;
    TReportGrid* gridRozliczenia = nullptr;
    TReportGrid* gridMiesiace = nullptr;
    TReportGrid* gridPozycje = nullptr;
    QWidget* pnlDokumenty = nullptr;
    TReportGrid* gridDokumenty = nullptr;
    QLabel* lblObrotCaption = nullptr;
    QLabel* lblObrot = nullptr;      // "Wypracowany obrót:" value
    QLabel* lblProwizja = nullptr;   // "PROWIZJA:" value

    int SalespersonId() const;
    int Kind() const;
    int View() const;
    // The parameters as typed (the defaults when the panels are disabled).
    kel::commissions::TCommissionParams Params() const;
    // The period of the panel (half-open).
    TReportPeriod Period() const;
    // The month list's rows are being computed: scrolling it loads nothing.
    bool Computing() const { return m_computing; }
    // How often the positions of a month were read (for tests).
    int PositionLoads() const { return m_positionLoads; }

    void PrepareShow(bool& CanShow) override;

    // "OBLICZ PROWIZJĘ": false after the error was shown.
    bool Compute();
    // "V": the first rate into the other three.
    void CopyFirstRate();
    // "Zapisz do pliku": the grid of the shown result.
    void SaveToFile();
    // " Podgląd prowadzonych firm ".
    void ShowAssignments();
    // A double click on the document list.
    void OpenListedDocument(int Row);
    // The grid "Zapisz do pliku" writes.
    TReportGrid* ExportGrid() const;

private:
    void build();
    void fillSalespeople();
    void kindChanged();
    void viewChanged();
    void loadPositions();
    void bind(TReportGrid* Grid, const QVariantMap& Values);
    void clearResults();

    bool m_computing = false;
    int m_positionLoads = 0;
};
