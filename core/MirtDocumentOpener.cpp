#include "MirtDocumentOpener.h"

#include "ui/MirtDialog.h"

namespace {
TDocumentOpener* installedOpener = nullptr;
}

TDocumentOpener::~TDocumentOpener() = default;

TDocumentOpener* DocumentOpener()
{
    return installedOpener;
}

TDocumentOpener* SetDocumentOpener(TDocumentOpener* Opener)
{
    TDocumentOpener* previous = installedOpener;
    installedOpener = Opener;
    return previous;
}

int OpenDocumentWindow(const TOpenDocumentRequest& Request)
{
    if (installedOpener)
        return installedOpener->OpenDocument(Request);
    if (Request.OwnsConnection && Request.Connection) {
        try {
            if (Request.Connection->isOpen())
                Request.Connection->exec(QStringLiteral("ROLLBACK"));
        } catch (const kel::db::DbError&) {
            // the session is gone; nothing was kept
        }
        delete Request.Connection;
    }
    ShowError(QStringLiteral("Nieprawidłowy typ dokumentu"), Request.Owner, QStringLiteral("Kel"));
    return 0;
}
