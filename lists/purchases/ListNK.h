#pragma once

// "Noty korygujące": the correction notes the company issued to its
// suppliers, each to a payable of this system or to a document outside it.
// No period and no restriction to the user's own customers.

#include "lists/documents/DocumentListForm.h"

#include <functional>

class TListNKFloatForm : public TDocumentListForm {
    Q_OBJECT
public:
    TListNKFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    // The payable the new note refers to: its id with its description and
    // supplier, -1 (an empty description, supplier 0) for a note to a
    // document outside the system, 0 when cancelled. By default the
    // payable picker; tests answer through it.
    std::function<int(QWidget* Owner, QString& Description, int& SupplierId)> PickPayable;

    // "Nowa nota korygująca": the note window, not modal, as a new
    // document with the payable, its description and the supplier.
    void NewDocument() override;
    void OpenCurrentDocument() override;
};
