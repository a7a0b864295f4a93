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
    // Closing the handed-over connection ends its session, and the server
    // drops whatever its transaction held: nothing of it is kept.
    if (Request.OwnsConnection && Request.Connection)
        delete Request.Connection;
    ShowError(QStringLiteral("Nieprawidłowy typ dokumentu"), Request.Owner, QStringLiteral("Kel"));
    return 0;
}
