#pragma once

// What the report windows the document opener creates by window type have
// in common: they run on the private transaction connection the opener
// gives them and only read. A page "Parametry" and a result page with the
// grid under the result label; "Wykonaj raport" (also the button on the
// parameters page) runs with the current values, "Wykonaj ponownie" asks
// first where the report has a dialog, "Eksport do XLS" saves the grid and
// "Drukuj" is the document window's print step (a commit of the window's
// transaction, which holds no changes) followed by the grid's printout.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class TReportGrid;

class TRaportDokumentForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    // GridName names the grid (its column layout is stored per user).
    TRaportDokumentForm(const TDocumentWindowInputs& In, const QString& GridName);

    QTabWidget* pcRaport = nullptr;
    QWidget* tsParametry = nullptr;  // "Parametry"
    QWidget* tsWynik = nullptr;      // the result page
    QLabel* lblReportCaption = nullptr;
    QPushButton* btnWykonaj = nullptr;
    QAction* actWykonajPonownie = nullptr;
    QAction* ActionExport = nullptr;
    TReportGrid* Grid = nullptr;

    // Runs the report with the current values: busy cursor, wait message,
    // the query, the result label and the audit entry; the result page
    // comes on top. False when the query failed (its error was shown).
    bool Run();
    // The dialog (owned by Owner), then on OK the run. A report without a
    // dialog just runs. False on Cancel or a failed run.
    bool AskAndRun(QWidget* Owner);

    // The title of the grid's printout and of the spreadsheet.
    virtual QString PrintTitle() const = 0;
    QString ExportTitle() const { return windowTitle(); }
    // Drukuj: the grid's print preview.
    void PrintDocument() override;

protected:
    // Where a report lays out its parameters (above the run button).
    QVBoxLayout* ParametersLayout() const { return m_parameters; }
    // The report's dialog; true on OK with its values taken over. No
    // dialog: true.
    virtual bool AskParams(QWidget* Owner)
    {
        (void)Owner;
        return true;
    }
    // Binds and opens Grid (DbError on failure).
    virtual void OpenQuery() = 0;
    // The result label after a run.
    virtual QString ResultCaption() const = 0;
    // The audit entry of a run.
    virtual QString AuditText() const = 0;
    // Print and export; by default whenever the grid was opened.
    virtual bool OutputAllowed() const;
    void UpdateActions();

private:
    QVBoxLayout* m_parameters = nullptr;
};
