/*
 * Ties window names to functions that build the warehouse windows, so a caller needs only a name
 * and a map of named values. When a name is launched, its function takes owner, connection and
 * values from the inputs, constructs the form and hands it back wrapped in a TWindow; the two
 * document pickers also attach a function that reads the user's choice. The same routine installs
 * the handler through which an issue list asks for invoices. It has to run before any of these
 * windows or invoice actions is used.
 */
#include "lists/warehouse/WarehouseListWindows.h"

#include "documents/generators/IssueInvoiceRoutines.h"
#include "lists/warehouse/IssueList.h"
#include "lists/warehouse/ListPZXDocs.h"
#include "lists/warehouse/ListPrzesuniecia.h"
#include "lists/warehouse/ListPrzyjeciaZewnetrzne.h"
#include "lists/warehouse/ListWZKarton.h"
#include "lists/warehouse/ListWydaniaZewnetrzne.h"
#include "lists/warehouse/SelectDokumentMagazynowy.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterWarehouseListWindows()
{
    // The issue list's invoice actions: one issue as the issue window makes
    // its invoice, several as one invoice for their common customer.
    SetIssueInvoiceMaker([](const TIssueInvoiceRequest& R) {
        // Stays empty when the request names no view, so the routines below don't get a null
        // pointer inside the list.
        QList<QTableView*> refresh;
        if (R.Refresh)
            refresh << R.Refresh;
        // Only a count of exactly one may use first(), which needs a non-empty list. Ids {7} go to
        // the single-issue routine as 7; {7, 9}, and an empty list too, go to the list routine.
        if (R.Ids.size() == 1)
            CreateInvoiceFromWZ(R.Owner, R.Ids.first(), R.Kind, R.Grouping, refresh);
        else
            CreateInvoiceFromWZList(R.Owner, R.Ids, R.Kind, R.Grouping, refresh);
    });
    RegisterListWindow(QStringLiteral("ShowListPZXDocsForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListPZXDocsForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("PzId")).toInt(),
                                            In.Values.value(QStringLiteral("ReadOnly")).toBool()));
    });
    // The document-mode variants of the issue list hand over the document's
    // kind (10 a receipt, 3 a sales invoice), id and number; the menu's
    // launcher hands over nothing.
    RegisterListWindow(QStringLiteral("ShowListWydaniaZewnetrzneFloatForm"), [](const TListWindowInputs& In) {
        // A value that was not handed over reads as an invalid QVariant, so the menu's launch
        // arrives here as kind 0, key 0 and an empty text.
        auto* list = new TListWydaniaZewnetrzneFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection,
                                                         In.Values.value(QStringLiteral("Kind")).toInt(),
                                                         In.Values.value(QStringLiteral("FilterKey")).toInt(),
                                                         In.Values.value(QStringLiteral("FilterText")).toString());
        return TWindow(list);
    });
    RegisterListWindow(QStringLiteral("ShowListPrzyjeciaZewnetrzneFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListPrzyjeciaZewnetrzneFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListPrzesunieciaFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListPrzesunieciaFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListInwentaryzacjeFloatForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListInwentaryzacjeFloatForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    // The choice is given as a function because nothing is picked yet when the form is
    // constructed. It holds the bare Form pointer, so it may be called only while the form exists.
    const auto picker = [](TSelectDokumentMagazynowyForm* Form) {
        return TWindow(Form, [Form] {
            // ID is forced to 0 when the user chose no document, even if a row is still current;
            // NONE carries that choice explicitly.
            return QVariantMap{{QStringLiteral("ID"), Form->NoDocument() ? 0 : Form->CurrentId()},
                               {QStringLiteral("NONE"), Form->NoDocument()}};
        });
    };
    // The picker is captured by copy: the registered function runs after this routine has
    // returned, when a reference to the local would dangle.
    RegisterListWindow(QStringLiteral("ShowSelectWydanieForm"), [picker](const TListWindowInputs& In) {
        return picker(new TSelectWydanieForm(In.Owner, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowSelectPrzyjecieForm"), [picker](const TListWindowInputs& In) {
        return picker(new TSelectPrzyjecieForm(In.Owner, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListWZ_KartonForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListWZ_KartonForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("WzId")).toInt(),
                                              In.Values.value(QStringLiteral("ReadOnly")).toBool(),
                                              In.Values.value(QStringLiteral("Caption")).toString()));
    });
}
