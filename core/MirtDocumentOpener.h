#pragma once

#include "core/OutputMode.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class QObject;
class QTableView;
class QWidget;

// Window type codes of the documents the core opens.
enum TDocumentWindowType {
    dwtFS = 3,  // sales invoice
    dwtFZ = 4,  // purchase invoice
    dwtDZ = 32,
    dwtDD = 34,
};

// What a document window is opened with. Callers name the fields they set
// (designated initializers follow this order) and leave the rest at their
// defaults, so no flag is passed by position.
struct TOpenDocumentRequest {
    int WindowType = 0;
    kel::db::Connection* Connection = nullptr;
    // The window keeps the connection until it closes and frees it then;
    // when no window takes it the opener rolls it back and frees it.
    bool OwnsConnection = true;
    int DocumentId = 0;
    bool NewDocument = false;
    QVariantList Params;
    // Views of the caller to refresh after a save.
    QList<QTableView*> RefreshQueries;
    // What the opener does with the loaded window: none shows it; print,
    // PDF or e-mail runs the window's own output unseen (a new document is
    // saved first).
    std::optional<OutputMode> Action;
    // The same as Action print, for callers that only ever print; Action
    // wins when both are set.
    bool PrintAtOnce = false;
    bool Modal = false;
    bool LoadWorkDocument = false;
    QString WorkDocumentFile;
    QWidget* Owner = nullptr;
    QObject* DocumentList = nullptr;   // the list of open document windows
};

// Opens document windows by their type. The document subsystem installs
// the real opener; tests install a recording one.
class TDocumentOpener {
public:
    virtual ~TDocumentOpener();
    // The id after a modal edit (0 when a new document was cancelled), else
    // the window's number. An opener that takes the request takes over an
    // owned connection.
    virtual int OpenDocument(const TOpenDocumentRequest& Request) = 0;
    // Whether a window of the type exists in this build; launchers ask
    // before they open a connection for it, so an opener that does not
    // know a report yet answers false for it.
    virtual bool CanOpen(int WindowType) const
    {
        Q_UNUSED(WindowType);
        return true;
    }
};

TDocumentOpener* DocumentOpener();
// Installs an opener and returns the previous one; the caller keeps ownership.
TDocumentOpener* SetDocumentOpener(TDocumentOpener* Opener);

// Hands the request to the installed opener. Without one no window type is
// known: "Nieprawidłowy typ dokumentu" is shown, an owned connection is
// rolled back and freed, and the result is 0.
int OpenDocumentWindow(const TOpenDocumentRequest& Request);
