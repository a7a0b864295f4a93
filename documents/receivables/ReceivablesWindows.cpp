/*
 * Connects window names to the code that builds the windows, so that callers can open them by name
 * through the launchers. RegisterReceivablesWindows fills the registry; the templates and lambdas
 * it hands over run later, when a window is asked for. They copy the launch inputs into a new form
 * and return it as a TWindow, in some cases with a function that reports the resulting id. The
 * interest note differs: its launcher reads the database first and shows the form itself.
 */
#include "documents/receivables/ReceivablesWindows.h"

#include "documents/receivables/EditOpenItem.h"
#include "documents/receivables/EditUwagi.h"
#include "documents/receivables/InterestNoteForms.h"
#include "documents/receivables/InterestNotes.h"
#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "documents/receivables/ListRozliczenia.h"
#include "core/MirtUtils.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

// The editor gets the launcher's transaction; a new item (Id 0) is written
// by the editor itself, a copy comes with the copy the launcher made.
template <class Editor>
TWindow editor(const TEditorInputs& In)
{
    // Editor must offer SetRecordId, SetNewRecord, Turned, TurnedId and RecordId. A copy arrives
    // with a real Id and IsNew set, so the id alone does not show that a record is new.
    auto* e = new Editor(In.Owner, In.Connection);
    e->SetRecordId(In.Id);
    e->SetNewRecord(In.Id == 0 || In.IsNew);
    // The id is read when the function is called, not now, because saving can change it: an item
    // moved to the other side reports the id it got there. The function holds a bare pointer, so
    // it must run while the editor exists.
    return TWindow(e, [e] {
        return QVariantMap{{QStringLiteral("ID"), e->Turned() ? e->TurnedId() : e->RecordId()}};
    });
}

template <class Detail>
TWindow detail(const TListWindowInputs& In, const char* IdName)
{
    auto* d = new Detail(In.Owner, In.Connection);
    // IdName must match the key the caller put in Values. A missing key gives an invalid variant,
    // which toInt turns into item 0.
    d->SetItemId(In.Values.value(QString::fromLatin1(IdName)).toInt());
    return TWindow(d);
}

// An issued note opens in the window of its kind: the note of several
// payments when it has charged rows, else the note of one payment.
void showInterestNote(const TLaunchArgs& Args)
{
    const int noteId = Args.Id;
    int rows = 0;
    kel::interest::TNoteHeader header;
    try {
        rows = kel::interest::NoteRowCount(*DM->MirtConnection, noteId);
        header = kel::interest::LoadNoteHeader(*DM->MirtConnection, noteId);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Args.Owner);
        return;
    }
    // This test must come before the choice by row count, since a note that does not exist also
    // has no rows and would open as a note of one payment.
    if (header.NoteId == 0) {
        ShowInfo(QStringLiteral("Nota odsetkowa nie istnieje."), Args.Owner);
        return;
    }
    if (rows == 0) {
        TEditNotaOdsetkowaForm form(Args.Owner);
        form.SetNote(noteId, 0, header.Date);
        form.ShowModal();
        return;
    }
    TEditNotaGrupowaForm form(Args.Owner);
    form.SetCustomer(header.CustomerId);
    form.SetNote(noteId);
    form.ShowModal();
}

} // namespace

void RegisterReceivablesWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowEditZobowiazanieForm"), &editor<TEditZobowiazanieForm>);
    RegisterEditorWindow(QStringLiteral("ShowEditNaleznoscForm"), &editor<TEditNaleznoscForm>);
    RegisterListWindow(QStringLiteral("ShowListRozliczeniaNaleznosciForm"), [](const TListWindowInputs& In) {
        return detail<TListRozliczeniaNaleznosciForm>(In, "ReceivableId");
    });
    RegisterListWindow(QStringLiteral("ShowListRozliczeniaZobowiazaniaForm"), [](const TListWindowInputs& In) {
        return detail<TListRozliczeniaZobowiazaniaForm>(In, "PayableId");
    });
    RegisterEditorWindow(QStringLiteral("ShowEditUwagiNaleznoscForm"), [](const TEditorInputs& In) {
        auto* e = new TEditUwagiNaleznoscForm(In.Owner);
        e->SetRecordId(In.Id);
        // Without a CanEdit value the remarks can be edited; a caller that wants them read-only
        // has to pass false.
        e->SetCanEdit(In.Values.value(QStringLiteral("CanEdit"), true).toBool());
        return TWindow(e);
    });
    RegisterEditorWindow(QStringLiteral("ShowEditUwagiZobowiazanieForm"), [](const TEditorInputs& In) {
        auto* e = new TEditUwagiZobowiazanieForm(In.Owner);
        e->SetRecordId(In.Id);
        return TWindow(e);
    });
    RegisterEditorWindow(QStringLiteral("ShowEditNotaGrupowaForm"), [](const TEditorInputs& In) {
        auto* form = new TEditNotaGrupowaForm(In.Owner);
        form->SetCustomer(In.Id);
        // The note id is asked from the form when the result is fetched, so it covers a note that
        // gets its id while the window is open.
        return TWindow(form, [form] { return QVariantMap{{QStringLiteral("ID"), form->NoteId()}}; });
    });
    RegisterFormLauncher(QStringLiteral("ShowEditNotaOdsetkowaForm"), &showInterestNote);
    // What the lists open for a hand-entered item.
    SetReceivableEditorLauncher([](QWidget* Owner, int Id) { ShowEditNaleznoscForm(Owner, Id); });
    // The two launch functions take their arguments in opposite orders, owner first for a
    // receivable and id first for a payable, so the lambdas cannot be swapped or merged as they
    // stand.
    SetPayableEditorLauncher([](QWidget* Owner, int Id) { ShowEditZobowiazanieForm(Id, Owner); });
}
