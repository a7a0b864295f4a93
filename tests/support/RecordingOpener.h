#pragma once

// Stands in for the document opener for the length of a scope: keeps what
// every request asked for, frees the connection a window would have owned,
// and puts the previous opener back at the end.
// Header only: binaries that use it link the core routines themselves.

#include "core/MirtDocumentOpener.h"

#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kel::test {

class RecordingOpener : public TDocumentOpener {
public:
    struct Request {
        int WindowType = 0;
        int DocumentId = 0;
        bool NewDocument = false;
        bool Modal = false;
        bool PrintAtOnce = false;
        bool OwnsConnection = false;
        // The request came with a connection in an open transaction.
        bool InTransaction = false;
        bool LoadWorkDocument = false;
        QString WorkDocumentFile;
        QVariantList Params;
        QPointer<QWidget> Owner;
        std::optional<OutputMode> Action;
    };

    RecordingOpener() : m_previous(SetDocumentOpener(this)) {}
    ~RecordingOpener() override { SetDocumentOpener(m_previous); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    int OpenDocument(const TOpenDocumentRequest& R) override
    {
        requests.push_back({R.WindowType, R.DocumentId, R.NewDocument, R.Modal, R.PrintAtOnce, R.OwnsConnection,
                            R.Connection && R.Connection->inTransaction(), R.LoadWorkDocument, R.WorkDocumentFile,
                            R.Params, R.Owner, R.Action});
        if (onRequest)
            onRequest(R);
        if (R.OwnsConnection)
            delete R.Connection;
        return int(requests.size());
    }

    std::vector<Request> requests;
    // Looks at a request while its connection is still open (what a window
    // would read on it).
    std::function<void(const TOpenDocumentRequest&)> onRequest;

private:
    TDocumentOpener* m_previous;
};

} // namespace kel::test
