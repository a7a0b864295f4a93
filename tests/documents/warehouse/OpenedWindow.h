#pragma once

// Opens a warehouse document window through the opener on a transaction
// connection of its own, as the lists do: a new document (Id 0) with the
// opening parameters, or an existing one. The window the opener made, or
// null when it made none.

#include "core/MirtDocumentOpener.h"
#include "core/MirtTransactions.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"

#include <QVariantList>

namespace kel::warehousetest {

template <class TForm>
TForm* openThroughOpener(int WindowType, int Id, const QVariantList& Params = {})
{
    const int r = OpenDocumentEx({.WindowType = WindowType,
                                  .Connection = OpenTransactionConnection(nullptr, true),
                                  .DocumentId = Id,
                                  .NewDocument = Id == 0,
                                  .Params = Params});
    for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
        if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == r)
            return static_cast<TForm*>(MirtDocumentList().Item(i)->Form.data());
    return nullptr;
}

} // namespace kel::warehousetest
