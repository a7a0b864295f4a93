#pragma once

// The internal issues report ("Rozchód wewnętrzny towarów"): the goods
// given out on internal goods issues in a period per goods item, issue
// type and customer, valued at the goods' list purchase price; a row opens
// the issue lines behind it, and the whole prints as a write-off protocol
// ("Drukuj jako raport likwidacji") through the print dialog, with the
// number of copies on the report's own panel lent to it.

#include "documents/base/DocumentPrintPanel.h"
#include "reports/base/BaseRaportForm.h"
#include "reports/internal_issues/InternalIssuesQueries.h"

class QLabel;
class QMenu;
class QSpinBox;

class TRaportWTForm : public TBaseRaportForm {
    Q_OBJECT
public:
    TRaportWTForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    TReportGrid* gridRaport = nullptr;  // over QWT
    QLabel* lblNaglowek = nullptr;      // the heading
    QLabel* lblPoziom = nullptr;        // the grid level's caption
    QAction* actSzczegoly = nullptr;    // "Wyświetl szczegóły"
    QAction* actDrukujLikwidacja = nullptr;
    QMenu* pmRaport = nullptr;
    // Lent to the print dialog for the write-off printout.
    kel::documents::TDocumentPrintPanel* PrintPanel = nullptr;  // "Liczba kopii:"

    // The report's parameters as the dialog returned them.
    int IssueTypeId = 0;
    QString IssueTypeFragment = QStringLiteral(", wszystkie typy rozchodu");
    int CustomerId = 0;
    QString CustomerFragment = QStringLiteral(", kontrahent: <Wszyscy>");
    QString CustomerName;

    // "<period text><issue type><customer>".
    QString LevelCaption() const;
    // "Rozchód wewnętrzny towarów\r\n<level caption>".
    QString Heading() const override;
    QString PrintTitle() const override;

    // The issue lines of a row (double click, "Wyświetl szczegóły").
    void ShowDetail(int Row);
    // "Drukuj jako raport likwidacji".
    void PrintWriteOff();

    kel::internal_issues::TInternalIssuesFilter Filter() const;

protected:
    bool ShowParams(QWidget* Owner) override;
    void RunQueries() override;
    bool AuditsRun() const override { return false; }
    void UpdateActions() override;
};

// Registers the report and its dialog behind their launcher rows.
void RegisterInternalIssuesReportWindows();
