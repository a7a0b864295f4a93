#pragma once

// Opens, modally, what "open the document" of a receivables, payables or
// settlement list row names (kel::openitems::TOpenTarget): the editor of a
// hand-entered item, a document window on a transaction connection of its
// own that the window owns, the document through the opener by its kind,
// or an interest note through its launcher.

#include "core/OutputMode.h"
#include "lists/receivables/OpenItems.h"

#include <optional>

class QWidget;

// False when nothing opened: the target names nothing, or the connection
// of a document window failed (the error has been shown). With an Action
// a document window runs that output instead of showing itself.
bool OpenTargetWindow(QWidget* Owner, const kel::openitems::TOpenTarget& Target,
                      std::optional<OutputMode> Action = std::nullopt);
