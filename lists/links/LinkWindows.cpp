/*
 * Ties launcher names to the link windows: each registration pairs a name with a lambda that
 * builds the form from the launcher's inputs and wraps it in a TWindow. Arguments come out of the
 * Values map by key, so a key must be spelled here as the caller spells it. Forms that report
 * changes go through changedOf, which adds a FLAG result read from the form's Changed(); the
 * others are wrapped without a result. No form exists until its launcher runs the lambda.
 */
#include "lists/links/LinkWindows.h"

#include "lists/links/DocumentLinksForm.h"
#include "lists/links/LeaseLinks.h"
#include "lists/links/SalesLineBinding.h"
#include "lists/links/WarehouseDocLinks.h"

#include "platform/base/Decimal.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

// The launchers' Value: nonzero when the calling document is only viewed.
bool readOnly(const QVariantMap& Values)
{
    // A missing key yields an invalid QVariant, which converts to nothing, so a caller that passes
    // no Value gets an editable window. A Value of 1 or -1 makes it read-only, 0 does not.
    const QVariant v = Values.value(QStringLiteral("Value"));
    return v.canConvert<kel::Decimal>() && !v.value<kel::Decimal>().isZero();
}

// A link list answers whether a link changed.
TWindow changedOf(kel::links::TDocumentLinksForm* Form)
{
    // The lambda asks the form when the result is wanted, not now: Changed() is still false at
    // this point. It holds a bare pointer, so it must run while the form is alive.
    return TWindow(Form, [Form] { return QVariantMap{{QStringLiteral("FLAG"), Form->Changed()}}; });
}

// A separate overload because this form descends from TMasterListForm and shares only the name
// Changed() with the link lists.
TWindow changedOf(TSalesLineBindingForm* Form)
{
    return TWindow(Form, [Form] { return QVariantMap{{QStringLiteral("FLAG"), Form->Changed()}}; });
}

} // namespace

void RegisterLinkWindows()
{
    // Takes its last argument from Flag as a plain bool, while the three registrations after it
    // test Value through readOnly.
    RegisterListWindow(QStringLiteral("ShowListKosztyFakturyForm"), [](const TListWindowInputs& In) {
        return changedOf(new TListKosztyFakturyForm(In.Owner, In.Connection,
                                                    In.Values.value(QStringLiteral("InvoiceId")).toInt(),
                                                    In.Values.value(QStringLiteral("Flag")).toBool()));
    });
    RegisterListWindow(QStringLiteral("ShowListZyskFakturyForm"), [](const TListWindowInputs& In) {
        return changedOf(new TListZyskFakturyForm(In.Owner, In.Connection,
                                                  In.Values.value(QStringLiteral("InvoiceId")).toInt(),
                                                  readOnly(In.Values)));
    });
    RegisterListWindow(QStringLiteral("ShowListWZxKFZForm"), [](const TListWindowInputs& In) {
        return changedOf(new TListWZxKFZForm(In.Owner, In.Connection,
                                             In.Values.value(QStringLiteral("CorrectionId")).toInt(),
                                             readOnly(In.Values)));
    });
    RegisterListWindow(QStringLiteral("ShowListPZxKFSForm"), [](const TListWindowInputs& In) {
        return changedOf(new TListPZxKFSForm(In.Owner, In.Connection,
                                             In.Values.value(QStringLiteral("CorrectionId")).toInt(),
                                             readOnly(In.Values)));
    });
    // Wrapped without FLAG, so the caller learns nothing from the result map about links made or
    // removed. The read-only state comes from the ReadOnly key here.
    RegisterListWindow(QStringLiteral("ShowListWZXDocsForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListWZXDocsForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("WzId")).toInt(),
                                            In.Values.value(QStringLiteral("ReadOnly")).toBool()));
    });
    // Gets the list mode and application window instead of the caller's connection.
    RegisterListWindow(QStringLiteral("ShowListRozliczeniaDZForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListRozliczeniaDZForm(In.Owner, In.Mode, In.AppWindow,
                                                  In.Values.value(QStringLiteral("LeaseId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditSzczegolyDzierzawyForm"), [](const TEditorInputs& In) {
        return TWindow(new TEditSzczegolyDzierzawyForm(In.Owner, In.Values.value(QStringLiteral("LeaseId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditKosztUslugiForm"), [](const TEditorInputs& In) {
        return changedOf(new TEditKosztUslugiForm(
            In.Owner, In.Connection, In.Values.value(QStringLiteral("InvoiceId")).toInt(),
            In.Values.value(QStringLiteral("DocumentText")).toString(),
            In.Values.value(QStringLiteral("GoodsId")).toInt(), In.Values.value(QStringLiteral("LineText")).toString(),
            In.Values.value(QStringLiteral("LineId")).toInt()));
    });
    // Registered among the list windows although its name says Edit, so the lambda receives
    // TListWindowInputs.
    RegisterListWindow(QStringLiteral("ShowEditPozycjaSprzedazyForm"), [](const TListWindowInputs& In) {
        return changedOf(new TEditPozycjaSprzedazyForm(
            In.Owner, In.Connection, In.Values.value(QStringLiteral("IssueId")).toInt(),
            In.Values.value(QStringLiteral("DocumentText")).toString(),
            In.Values.value(QStringLiteral("LineText")).toString(), In.Values.value(QStringLiteral("LineId")).toInt()));
    });
}
