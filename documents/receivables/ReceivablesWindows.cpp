#include "documents/receivables/ReceivablesWindows.h"

#include "documents/receivables/EditOpenItem.h"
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
    auto* e = new Editor(In.Owner, In.Connection);
    e->SetRecordId(In.Id);
    e->SetNewRecord(In.Id == 0 || In.IsNew);
    return TWindow(e, [e] {
        return QVariantMap{{QStringLiteral("ID"), e->Turned() ? e->TurnedId() : e->RecordId()}};
    });
}

template <class Detail>
TWindow detail(const TListWindowInputs& In, const char* IdName)
{
    auto* d = new Detail(In.Owner);
    d->SetItemId(In.Values.value(QString::fromLatin1(IdName)).toInt());
    return TWindow(d);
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
    // What the lists open for a hand-entered item.
    SetReceivableEditorLauncher([](QWidget* Owner, int Id) { ShowEditNaleznoscForm(Owner, Id); });
    SetPayableEditorLauncher([](QWidget* Owner, int Id) { ShowEditZobowiazanieForm(Id, Owner); });
}
