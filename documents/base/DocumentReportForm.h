#pragma once

// A report the document opener shows in a document window (the cash
// report, the VAT registers): nothing to save, number, modify or mail;
// "Wykonaj ponownie" before "Drukuj" and "Eksport do XLS" after it on the
// bar; "Kopiuj wszystko do schowka" and "Resetuj widok listy" on its
// grids' menu. The parameters are asked before the window shows: Cancel
// keeps it from opening.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"

#include <functional>

class QMenu;
class QTableView;

class TDocumentReportForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    QAction* actWykonajPonownie = nullptr;
    QAction* actEksport = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* actKopiuj = nullptr;
    QAction* actResetuj = nullptr;

    // The caption, the base, then the parameters (the dialog owned by the
    // main window: the report is not on screen yet) and the run.
    void PrepareShow(bool& CanShow) override;
    // Asks the parameters (the dialog owned by Owner) and runs on OK;
    // false when the dialog was cancelled.
    virtual bool AskAndRun(QWidget* Owner) = 0;

protected:
    TDocumentReportForm(const TDocumentWindowInputs& In, const QString& Caption);
    // The grid's context menu is pmGrid.
    void AddGridMenu(QTableView* View);
    // Runs Body under the busy cursor and the report's wait message, both
    // gone again whatever happens; a database or program failure is not
    // shown but handed back as its text (empty when Body went through).
    QString RunUnderWaitMessage(const std::function<void()>& Body);
};
