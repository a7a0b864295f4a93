/*
 * The target's Kind picks the one opener to call, and only the target fields that opener needs are
 * passed on. A return of true says that an opener was called, not that the user changed or saved
 * anything there. The Document case is the only one that prepares a connection before opening.
 */
#include "lists/receivables/OpenTargetWindow.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

using kel::openitems::TOpenTarget;

bool OpenTargetWindow(QWidget* Owner, const TOpenTarget& Target, std::optional<OutputMode> Action)
{
    switch (Target.Kind) {
    case TOpenTarget::Nothing:
        return false;
    case TOpenTarget::ReceivableEditor:
        ShowEditNaleznoscForm(Owner, Target.Id);
        return true;
    case TOpenTarget::PayableEditor:
        ShowEditZobowiazanieForm(Target.Id, Owner);
        return true;
    case TOpenTarget::Document: {
        kel::db::Connection* tx = nullptr;
        try {
            // The connection is opened before the request is filled in, so a failure leaves
            // nothing to release: tx is still null, the error is shown and no window appears. Once
            // OpenDocumentWindow has been called, tx must not be used or deleted here.
            tx = OpenTransactionConnection(nullptr, true);
        } catch (const kel::db::DbError& e) {
            ShowError(QString::fromUtf8(e.what()), Owner);
            return false;
        }
        // The document window owns the connection from here on.
        TOpenDocumentRequest request;
        request.Owner = Owner;
        request.WindowType = Target.WindowType;
        request.OwnsConnection = true;
        request.Modal = true;
        request.PrintAtOnce = false;
        request.Params = Target.Params;
        request.NewDocument = false;
        request.DocumentId = Target.DocumentId;
        request.Connection = tx;
        request.Action = Action;
        OpenDocumentWindow(request);
        return true;
    }
    case TOpenTarget::ByType:
        OpenDocumentByType(Owner, Target.DocumentKind, Target.DocumentId, {}, true);
        return true;
    case TOpenTarget::InterestNote: {
        TLaunchArgs args;
        args.Owner = Owner;
        args.Modal = true;
        args.Id = Target.DocumentId;
        RunFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"), args);
        return true;
    }
    }
    // Reached only by a Kind that matches none of the cases, which counts as nothing opened.
    return false;
}
