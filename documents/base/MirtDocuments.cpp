/*
 * Opens document and report windows by their type number. Window classes first register a factory
 * per type; OpenDocumentEx then checks the type and the user's rights, has the factory build the
 * window, loads the document, lists it and finally shows, prints, exports or mails it. The other
 * opening functions and the opener object all end in that one function. The factory registry, the
 * window counter and the default list are shared by the whole program and have no locking. Until a
 * window has taken over the connection, each early exit has to release it if the caller handed it
 * over.
 */
#include "documents/base/MirtDocuments.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QHash>
#include <QTableView>

namespace {

// Only goes up. A window whose document then fails to load has already used its number, so the
// numbers may have gaps.
int windowCounter = 0;

// Built on first use, so a registration made while other static objects are being set up still
// finds a working table.
QHash<int, TDocumentWindowFactory>& registry()
{
    static QHash<int, TDocumentWindowFactory> factories;
    return factories;
}

// A connection handed over that no window took: its transaction must not
// stay open (it would keep locks and an idle session).
void dropConnection(kel::db::Connection* connection, bool owns)
{
    // Without ownership the connection still belongs to the caller and is left untouched, with its
    // transaction open.
    if (!owns || !connection)
        return;
    kel::db::RollbackQuietly(*connection);
    connection->close();
    delete connection;
}

bool hasOpenRight(const TDocumentWindowTypeRow& type, bool isNew, int documentId, kel::db::Connection* connection,
                  QWidget* owner)
{
    // Reports and existing documents need the view right, a new document the create right. Types
    // flagged WarehouseRight also need the right to the stored document's warehouse, which is
    // asked only after the view right has passed.
    if (type.Report || !isNew) {
        if (!HasRight(CurrentUserId, type.ViewRight, true))
            return false;
        if (!type.Report && type.WarehouseRight && connection &&
            !HasDocumentWarehouseRight(CurrentUserId, type.ViewRight, type.WindowType, documentId, *connection, true,
                                       owner))
            return false;
        return true;
    }
    return HasRight(CurrentUserId, type.CreateRight, true);
}

} // namespace

// ---------------------------------------------------------------- list

void TMirtDocumentList::Add(std::unique_ptr<TMirtDokument> Entry)
{
    m_entries.push_back(std::move(Entry));
}

void TMirtDocumentList::RemoveWindow(const TBaseDokumentForm* Form)
{
    // Going backwards keeps the remaining indexes valid, as erasing shifts only the entries
    // already visited. Entries whose window has been destroyed are dropped on the way, whichever
    // window was asked for.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        const TMirtDokument& e = *m_entries[size_t(i)];
        if (e.Form == Form || e.Form.isNull())
            m_entries.erase(m_entries.begin() + i);
    }
}

TMirtDokument* TMirtDocumentList::Item(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    // The list keeps ownership: the pointer is good only until the entry is removed or the list
    // cleared.
    return m_entries[size_t(Index)].get();
}

TMirtDocumentList& MirtDocumentList()
{
    static TMirtDocumentList list;
    return list;
}

int DocumentWindowCounter()
{
    return windowCounter;
}

// ---------------------------------------------------------------- registry

bool RegisterDocumentWindow(int WindowType, TDocumentWindowFactory Factory)
{
    if (!IsValidDocumentWindowType(WindowType)) {
        qWarning("RegisterDocumentWindow: %d is no window type", WindowType);
        return false;
    }
    if (Factory)
        registry().insert(WindowType, std::move(Factory));
    else
        registry().remove(WindowType);
    return true;
}

bool DocumentWindowRegistered(int WindowType)
{
    return registry().contains(WindowType);
}

TDocumentWindowFactory DocumentWindowFactory(int WindowType)
{
    // An unregistered type gives an empty factory, which callers test before calling it.
    return registry().value(WindowType);
}

// The previous factory is fetched in the initialiser list, before the body replaces it.
TScopedDocumentWindow::TScopedDocumentWindow(int WindowType, TDocumentWindowFactory Factory)
    : m_windowType(WindowType)
    , m_previous(DocumentWindowFactory(WindowType))
{
    RegisterDocumentWindow(WindowType, std::move(Factory));
}

TScopedDocumentWindow::~TScopedDocumentWindow()
{
    // If nothing was registered before, m_previous is empty and this call removes the entry again.
    // Nested scopes for one type must end in reverse order, or an outer factory is put back too
    // early.
    RegisterDocumentWindow(m_windowType, m_previous);
}

QString DocumentWindowNotAvailableMessage()
{
    return QStringLiteral("To okno nie jest jeszcze dostępne w tej wersji programu.");
}

// ---------------------------------------------------------------- opener

int OpenDocumentEx(const TOpenDocumentRequest& Request, TMirtDocumentList* List)
{
    QWidget* const Owner = Request.Owner;
    const int WindowType = Request.WindowType;
    kel::db::Connection* const Connection = Request.Connection;
    const int DocumentId = Request.DocumentId;
    const bool IsNew = Request.NewDocument;
    const QVariantList& Params = Request.Params;
    // An explicit Action wins; PrintAtOnce counts only when none is given.
    const std::optional<OutputMode> Action =
        Request.Action ? Request.Action : (Request.PrintAtOnce ? std::optional(OutputMode::Print) : std::nullopt);
    const bool OwnsConnection = Request.OwnsConnection;

    const TDocumentWindowTypeRow* type = FindDocumentWindowType(WindowType);
    if (!type) {
        ShowError(QStringLiteral("Nieprawidłowy typ dokumentu"), Owner, QStringLiteral("Kel"), 400, 180);
        dropConnection(Connection, OwnsConnection);
        return 0;
    }
    if (!hasOpenRight(*type, IsNew, DocumentId, Connection, Owner)) {
        dropConnection(Connection, OwnsConnection);
        return 0;
    }
    const TDocumentWindowFactory factory = DocumentWindowFactory(WindowType);
    if (!factory) {
        ShowInfo(DocumentWindowNotAvailableMessage(), Owner, QStringLiteral("Kel"));
        dropConnection(Connection, OwnsConnection);
        return 0;
    }
    if (!List)
        List = &MirtDocumentList();

    // A QPointer, because the window can be destroyed by calls made on it below; it then turns
    // null, which is why it is tested again after such calls.
    QPointer<TBaseDokumentForm> form;
    int result = 0;
    {
        // Lives only to the end of this block, so the busy cursor is gone before PrepareShow,
        // where a report opens its parameter dialog.
        TWaitCursor wait;
        const bool modal = Request.Modal || !FloatingWindows;
        QVariantList params = Params;
        // A receipt window opened without parameters gets the receipt mode as its only one.
        if (WindowType == dwtParagon && params.isEmpty())
            params = {QVariant(FSModeReceipt)};
        TDocumentWindowInputs inputs{WindowType, Owner, Connection, modal, params};
        form = factory(inputs);
        if (!form) {
            dropConnection(Connection, OwnsConnection);
            return 0;
        }
        for (QTableView* view : Request.RefreshQueries)
            form->CallerQueries().Add(view, TMirtQueryList::QueryTag(view));
        form->WindowNumber = ++windowCounter;
        // Must come before LoadDocument: when loading fails, only the window is deleted, and the
        // connection is freed through this ownership.
        form->SetOwnsConnection(OwnsConnection);
        form->Params = params;
        form->IsNew = IsNew;
        try {
            form->LoadDocument(DocumentId);
        } catch (const std::exception& e) {
            const auto* db = dynamic_cast<const kel::db::DbError*>(&e);
            const auto* kel = dynamic_cast<const kel::KelException*>(&e);
            ShowError(db ? db->message() : (kel ? kel->message() : QString::fromUtf8(e.what())), Owner,
                      QStringLiteral("Kel"));
            // The window frees the connection it owns.
            delete form.data();
            return 0;
        }
        // Listed only after a successful load, so a failed document never appears among the open
        // ones.
        auto entry = std::make_unique<TMirtDokument>();
        entry->Form = form;
        entry->WindowType = WindowType;
        entry->DocumentId = DocumentId;
        List->Add(std::move(entry));
        result = form->WindowNumber;
    }

    bool canShow = true;
    form->PrepareShow(canShow);
    if (form && Request.LoadWorkDocument)
        form->LoadWorkDocument(Request.WorkDocumentFile);
    if (!form)
        return result;

    if (!canShow) {
        // The window is abandoned through its own cancel handler, which may already destroy it,
        // hence the test that follows. A window not shown modally is deleted later, from the event
        // loop, so that events still under way can finish.
        form->CloseMode = 1;
        form->btnAnulujClick();
        if (form && form->ShownModally())
            delete form.data();
        else if (form)
            form->deleteLater();
        // No window was shown: the caller gets no window number.
        return 0;
    }
    if (Action == OutputMode::Print || Action == OutputMode::Pdf || Action == OutputMode::Mail) {
        // A new document is saved before it is printed, then the window
        // closes without being seen.
        if (form->IsNew) {
            form->SaveDocument();
            // A save that did not succeed abandons the document and nothing is printed, exported
            // or mailed. The caller still gets the window's number, so a nonzero result does not
            // prove that the output was made.
            if (form && !form->SaveSucceeded) {
                form->CloseMode = 1;
                form->btnAnulujClick();
                return result;
            }
        }
        QAction* action = Action == OutputMode::Print ? form->actDrukuj
                          : (Action == OutputMode::Pdf ? form->actZapiszPDF : form->actSendEMail);
        // Triggering a disabled QAction does nothing, so the action is enabled first, whatever
        // state the window left it in.
        action->setEnabled(true);
        action->trigger();
        if (form)
            form->CloseDocument(0);
        return result;
    }
    if (form->Modal()) {
        int modalResult = 0;
        // The window writes its result through this pointer to a local variable. ShowModal returns
        // only after closing, and the window is deleted before the variable goes out of scope, so
        // the pointer is never left dangling.
        form->ResultTarget = &modalResult;
        form->ShowModal();
        delete form.data();
        return modalResult;
    }
    // The window outlives this call; the caller gets its number at once, not the result of the
    // editing.
    form->show();
    form->raise();
    form->activateWindow();
    return result;
}

int OpenDocumentEx(TMirtDocumentList* List, QWidget* Owner, int WindowType, kel::db::Connection* Connection,
                   int DocumentId, bool IsNew, const QVariantList& Params, const QList<QTableView*>& RefreshQueries,
                   std::optional<OutputMode> Action, bool Modal, bool LoadWorkDocument, const QString& WorkDocumentFile,
                   bool OwnsConnection)
{
    TOpenDocumentRequest request;
    request.Owner = Owner;
    request.WindowType = WindowType;
    request.Connection = Connection;
    request.DocumentId = DocumentId;
    request.NewDocument = IsNew;
    request.Params = Params;
    request.RefreshQueries = RefreshQueries;
    request.Action = Action;
    request.Modal = Modal;
    request.LoadWorkDocument = LoadWorkDocument;
    request.WorkDocumentFile = WorkDocumentFile;
    request.OwnsConnection = OwnsConnection;
    return OpenDocumentEx(request, List);
}

int OpenDocument(TMirtDocumentList* List, QWidget* Owner, int WindowType, kel::db::Connection* Connection,
                 int DocumentId, bool IsNew, const QVariantList& Params, const QList<QTableView*>& RefreshQueries,
                 bool Print, bool Modal, bool LoadWorkDocument, const QString& WorkDocumentFile, bool OwnsConnection)
{
    // Print false passes no action at all, which shows the window.
    return OpenDocumentEx(List, Owner, WindowType, Connection, DocumentId, IsNew, Params, RefreshQueries,
                          Print ? std::optional(OutputMode::Print) : std::nullopt, Modal, LoadWorkDocument,
                          WorkDocumentFile, OwnsConnection);
}

int TMirtDocumentOpener::OpenDocument(const TOpenDocumentRequest& Request)
{
    return OpenDocumentEx(Request);
}

bool TMirtDocumentOpener::CanOpen(int WindowType) const
{
    return DocumentWindowRegistered(WindowType);
}

void InstallDocumentOpener()
{
    // Static because SetDocumentOpener is given its address: the object must last as long as
    // windows can be opened. A second call hands over the same object.
    static TMirtDocumentOpener opener;
    SetDocumentOpener(&opener);
}
