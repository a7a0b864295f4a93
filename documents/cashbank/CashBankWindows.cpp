/*
 * Connects the cash and bank windows and the settlement dialogs to the launchers that open them by
 * type or by name. RegisterCashBankWindows fills the registries; later a launcher calls the
 * registered function with its inputs, and that function builds the form and wraps it in a
 * TWindow. Inputs travel as named values, so the key strings here must match those the launchers
 * put in. An empty TWindow means there is nothing to show.
 */
#include "documents/cashbank/CashBankWindows.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/cashbank/DokumentKasowy.h"
#include "documents/cashbank/SettlementDialogs.h"
#include "documents/payments/PaymentDocuments.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QLabel>

namespace {

namespace cb = kel::cashbank;

// The picker of a document settling the item; it stays open until the
// user closes it.
template <class Picker>
TWindow picker(const TEditorInputs& In)
{
    // Picker must offer a constructor taking the owner, SetItemId and a label lblDokument. An
    // absent ItemId arrives as 0, because an invalid QVariant converts to 0.
    auto* form = new Picker(In.Owner);
    form->SetItemId(In.Values.value(QStringLiteral("ItemId")).toInt());
    const QString text = In.Values.value(QStringLiteral("TEXT")).toString();
    // Without a text the label keeps what the form itself gave it.
    if (!text.isEmpty())
        form->lblDokument->setText(text);
    return TWindow(form);
}

TWindow amountDialog(cb::TItemSide Side, const TEditorInputs& In)
{
    auto* d = new TEditKwotaRozliczeniaForm(In.Owner, Side, In.Values.value(QStringLiteral("ItemId")).toInt(),
                                            In.Values.value(QStringLiteral("Amount")).value<kel::Decimal>());
    // The amount is read when the launcher asks for the result, not now, so the dialog must still
    // exist at that moment. It is handed back under the key VALUE.
    return TWindow(d, [d] { return QVariantMap{{QStringLiteral("VALUE"), QVariant::fromValue(d->Amount())}}; });
}

// The dialog is not shown when the settlement cannot be changed (the
// user has been told why).
TWindow changeDialog(int Kind, const TEditorInputs& In)
{
    // Two different kinds meet here: the Kind argument is 0 for a receivable and 1 for a payable,
    // while the value named "Kind" comes from the launcher and is passed to Setup separately.
    auto* d = new TEditKwotaNaleznoscZobowiazanieForm(In.Owner, In.Connection);
    const QVariantMap& v = In.Values;
    if (!d->Setup(Kind, v.value(QStringLiteral("SettlementId")).toInt(), v.value(QStringLiteral("DocumentId")).toInt(),
                  v.value(QStringLiteral("Kind")).toInt(), v.value(QStringLiteral("ItemId")).toInt())) {
        // No window takes the form over on this path, so it is deleted here.
        delete d;
        return TWindow();
    }
    return TWindow(d);
}

// The payment document a settlement launcher makes for one item: left
// unnumbered, so that closing its window unsaved uses no number and no
// workstation waits for the series while the window is open.
int writePaymentDocument(int WindowType, int ItemId, kel::db::Connection& Connection, const kel::Decimal& Amount,
                         const QDateTime& Date)
{
    // Receives what the Create functions write back; it is local and its value is dropped on
    // return. Date is passed on for a KP, while the other three kinds ignore it.
    int transaction = 0;
    switch (WindowType) {
    case dwtKP:
        return CreateKPForReceivable(ItemId, Connection, true, transaction, false, Date, Amount);
    case dwtBP:
        return CreateBPForReceivable(ItemId, Connection, true, transaction, false, Amount);
    case dwtKW:
        return CreateKWForPayable(ItemId, Connection, true, transaction, false, Amount);
    case dwtBW:
        return CreateBWForPayable(ItemId, Connection, true, transaction, false, Amount);
    default:
        // A type outside the four creates nothing and yields -1, which callers must tell apart
        // from a document id.
        return -1;
    }
}

TWindow choiceDialog(bool Receivable, const TEditorInputs& In)
{
    auto* d = new TEditRozliczForm(In.Owner);
    const QString text = In.Values.value(QStringLiteral("TEXT")).toString();
    if (Receivable)
        d->SetupSettleReceivableDialog(text);
    else
        d->SetupSettlePayableDialog(text);
    return TWindow(d);
}

} // namespace

void RegisterCashBankWindows()
{
    // PaymentDocumentWriter gives access to a stored function pointer, so this assignment replaces
    // whatever was set before. It lets the settlement launchers create documents without depending
    // on this module.
    PaymentDocumentWriter() = &writePaymentDocument;
    RegisterEditorWindow(QStringLiteral("ShowEditRozliczFormNaleznosc"),
                         [](const TEditorInputs& In) { return choiceDialog(true, In); });
    RegisterEditorWindow(QStringLiteral("ShowEditRozliczFormZobowiazanie"),
                         [](const TEditorInputs& In) { return choiceDialog(false, In); });
    // One factory serves the four types, because CreateCashBankWindow picks the form by
    // WindowType. A type added here needs a case there as well, or the factory returns nullptr.
    for (int type : {int(dwtKP), int(dwtKW), int(dwtBP), int(dwtBW)})
        RegisterDocumentWindow(type, &CreateCashBankWindow);
    RegisterEditorWindow(QStringLiteral("ShowSelectKPForm"), &picker<TSelectKPForm>);
    RegisterEditorWindow(QStringLiteral("ShowSelectKWForm"), &picker<TSelectKWForm>);
    RegisterEditorWindow(QStringLiteral("ShowEditKwotaRozliczeniaForm"),
                         [](const TEditorInputs& In) { return amountDialog(cb::TItemSide::Receivable, In); });
    RegisterEditorWindow(QStringLiteral("ShowEditKwotaRozliczeniaZobowiazaniaForm"),
                         [](const TEditorInputs& In) { return amountDialog(cb::TItemSide::Payable, In); });
    RegisterEditorWindow(QStringLiteral("ShowEditKwotaNaleznoscZobowiazanieFormNaleznosc"),
                         [](const TEditorInputs& In) { return changeDialog(0, In); });
    RegisterEditorWindow(QStringLiteral("ShowEditKwotaNaleznoscZobowiazanieFormZobowiazanie"),
                         [](const TEditorInputs& In) { return changeDialog(1, In); });
}
