#pragma once

// One document in two windows, as two workstations hold it: the first
// edits, the second is told so and edits anyway; a save that finds the
// other's save since it read the document offers a window of the document
// as it now stands.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/ui/framework/FormsFixture.h"

#include <QPointer>

#include <gtest/gtest.h>

namespace kel::test {

// First starts editing; Second, asked whether to edit a document being
// changed on another workstation, says yes. The recorder is empty after.
inline void EditInBothWindows(TBaseDokumentForm* First, TBaseDokumentForm* Second)
{
    showActive(First);
    First->btnModyfikuj->trigger();
    ASSERT_FALSE(First->ViewMode);
    showActive(Second);
    recorder().answer(kel::ui::ModalResult::Yes);  // "... modyfikowany na innym stanowisku ..."
    Second->btnModyfikuj->trigger();
    ASSERT_FALSE(Second->ViewMode);
    recorder().clear();
}

// The document window other than Previous that a reload opened, waited
// for up to two seconds (the window opens from the event loop); null when
// none. Previous is followed as it goes: once it is freed, a new window may
// take its address.
template <class Form, class Old>
Form* ReloadedWindow(const QPointer<Old>& Previous)
{
    for (int wait = 0; wait < 100; ++wait) {
        processEvents(20);
        for (int i = 0; i < MirtDocumentList().Count(); ++i) {
            QWidget* form = MirtDocumentList().Item(i)->Form.data();
            if (form && form != Previous.data())
                if (auto* found = dynamic_cast<Form*>(form))
                    return found;
        }
    }
    return nullptr;
}

} // namespace kel::test
