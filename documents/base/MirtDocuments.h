#pragma once

// The document opener: every document window and every report window of
// the document family is opened by its window type through OpenDocumentEx
// (or OpenDocument). The opener checks the type's rights, creates the
// window registered for the type on the connection the caller hands over,
// lists it among the open documents, loads the document and then shows,
// prints, exports or mails it.
//
// Window classes register per window type from their family's
// registration function (RegisterDocumentWindow), which app/ calls at
// start-up; a valid type nobody registered yet tells the user the window is
// not available in this version.

#include "core/MirtDocumentOpener.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTableView;
class QWidget;
class TBaseDokumentForm;

// One open document window: the window, its type and the id it was opened
// with.
struct TMirtDokument {
    QPointer<TBaseDokumentForm> Form;
    int WindowType = 0;
    int DocumentId = 0;
};

// The open document windows. Owns its entries, never the windows.
class TMirtDocumentList {
public:
    void Add(std::unique_ptr<TMirtDokument> Entry);
    // Removes every entry of the window, scanning from the last one.
    void RemoveWindow(const TBaseDokumentForm* Form);
    int Count() const { return int(m_entries.size()); }
    // nullptr when the list is empty or Index is outside it.
    TMirtDokument* Item(int Index) const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<TMirtDokument>> m_entries;
};

// The one list of the program.
TMirtDocumentList& MirtDocumentList();
// The window counter: the number the last opened window got (0 at start).
int DocumentWindowCounter();

// What a window factory gets: the window is created with the opener's
// constructor (owner, connection, modal flag) and not shown.
struct TDocumentWindowInputs {
    int WindowType = 0;
    QWidget* Owner = nullptr;
    kel::db::Connection* Connection = nullptr;
    bool Modal = false;
    QVariantList Params;
};
using TDocumentWindowFactory = std::function<TBaseDokumentForm*(const TDocumentWindowInputs&)>;

// Registers the window of a window type; false (and a warning) for an
// invalid type. A later registration replaces an earlier one; an empty
// factory removes it.
bool RegisterDocumentWindow(int WindowType, TDocumentWindowFactory Factory);
bool DocumentWindowRegistered(int WindowType);
TDocumentWindowFactory DocumentWindowFactory(int WindowType);

// Registers a factory for the length of a scope and puts back what was
// registered before: tests stub a window type with it.
class TScopedDocumentWindow {
public:
    TScopedDocumentWindow(int WindowType, TDocumentWindowFactory Factory);
    ~TScopedDocumentWindow();
    TScopedDocumentWindow(const TScopedDocumentWindow&) = delete;
    TScopedDocumentWindow& operator=(const TScopedDocumentWindow&) = delete;

private:
    int m_windowType;
    TDocumentWindowFactory m_previous;
};

// The text shown for a valid window type with no window registered.
QString DocumentWindowNotAvailableMessage();

// Opens a document window as the request says (TOpenDocumentRequest in
// core/MirtDocumentOpener.h: Action print prints, PDF saves as PDF, e-mail
// sends by e-mail, anything else shows the window). Result: after a modal showing
// the id the window reports when it closes (0 for an abandoned new
// document), otherwise the window's number; 0 when nothing was opened. A
// connection the caller handed over (OwnsConnection) is rolled back and
// freed when no window takes it. A null List is the program's list.
int OpenDocumentEx(const TOpenDocumentRequest& Request, TMirtDocumentList* List = nullptr);
// The same by position, for older callers; new code fills a request.
int OpenDocumentEx(TMirtDocumentList* List, QWidget* Owner, int WindowType, kel::db::Connection* Connection,
                   int DocumentId, bool IsNew, const QVariantList& Params, const QList<QTableView*>& RefreshQueries,
                   std::optional<OutputMode> Action, bool Modal, bool LoadWorkDocument,
                   const QString& WorkDocumentFile, bool OwnsConnection);
int OpenDocument(TMirtDocumentList* List, QWidget* Owner, int WindowType, kel::db::Connection* Connection,
                 int DocumentId, bool IsNew, const QVariantList& Params, const QList<QTableView*>& RefreshQueries,
                 bool Print, bool Modal, bool LoadWorkDocument, const QString& WorkDocumentFile, bool OwnsConnection);

// The opener the core's callers reach (OpenDocumentWindow): it opens
// through OpenDocumentEx on the global list.
class TMirtDocumentOpener : public TDocumentOpener {
public:
    int OpenDocument(const TOpenDocumentRequest& Request) override;
    bool CanOpen(int WindowType) const override;
};

// Installs the program's opener (app/ at start-up); idempotent.
void InstallDocumentOpener();
