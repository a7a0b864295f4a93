/*
 * Connects window names and one document type to functions that build the commission windows. Each
 * function receives the caller's inputs and returns the finished window. The margin report may
 * first need a database connection of its own, and its function returns an empty window when that
 * connection cannot be opened.
 */
#include "reports/commissions/CommissionWindows.h"

#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportRegistration.h"
#include "reports/commissions/RaportProwizja.h"
#include "reports/commissions/RaportProwizjaZysk.h"
#include "reports/commissions/RaportProwizje.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/WindowRegistry.h"

#include <memory>

void RegisterCommissionWindows()
{
    RegisterReportForm<TRaportProwizjaForm>("ShowRaportProwizjaForm");
    RegisterParamDialog(QStringLiteral("ShowRaportProwizjaParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportProwizjaParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        // The results are read when the returned function is called, so they hold what the user
        // chose, not the values set here.
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    // The rate table is a temporary table of the window's session: without
    // a connection handed in, the window gets one of its own, committing
    // each statement, that goes with it.
    RegisterReportWindow(QStringLiteral("ShowRaportProwizjaZyskForm"), [](const TReportWindowInputs& In) {
        std::unique_ptr<kel::db::Connection> own;
        if (!In.Connection) {
            try {
                own.reset(OpenTransactionConnection(nullptr, false));
            } catch (const kel::db::DbError& e) {
                ShowError(e.message(), In.Owner);
                return TWindow();
            }
            own->setAutoCommit(true);
        }
        auto* form = new TRaportProwizjaZyskForm(In.Owner, In.AppWindow, own ? own.get() : In.Connection);
        // Until here the smart pointer frees the connection if the form's constructor throws; from
        // now on the form, as its parent, deletes it.
        if (own)
            own.release()->setParent(form);
        return TWindow(form);
    });
    RegisterDocumentWindow(dwtRaportProwizje,
                           [](const TDocumentWindowInputs& In) { return new TRaportProwizjeForm(In); });
}
