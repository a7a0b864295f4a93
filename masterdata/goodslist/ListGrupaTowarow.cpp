/*
 * Lists goods groups in a dictionary form and edits one group in a form bound to its table. The
 * list is driven by a definition that holds its SQL, columns and delete statement; adding and
 * editing both open the editor through the launcher, with id 0 for a new group. The editor limits
 * the text lengths, and after a save it registers the caller's view again with the id the record
 * then has.
 */
#include "masterdata/goodslist/ListGrupaTowarow.h"

#include "ui/vornControls.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

namespace {
// GRUPATOWAROW.UWAGI as the editor lets it be typed.
constexpr int OpisMaxLength = 1000;
} // namespace

TDictionaryDef GrupaTowarowListDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Grupy towarów");
    // The filter matches any part of the name without regard to case: "ab" finds "Kable". ID
    // settles the order of groups with equal names.
    d.ListSql = QStringLiteral("SELECT G.* FROM GRUPATOWAROW G WHERE UPPER(G.NAZWA) LIKE UPPER('%' || :FILTER || '%') "
                               "ORDER BY G.NAZWA, G.ID");
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa grupy")}};
    d.Size = QSize(540, 520);
    d.DeleteQuestion = QStringLiteral("Czy chcesz usunąć pozycję „%1”?");
    d.DeleteDefaultYes = true;
    // The goods links go in the same statement: none is left naming a
    // group that is gone.
    d.DeleteSql = QStringLiteral("WITH L AS (DELETE FROM TOWAR_X_GRUPATOWAROW WHERE X_GRUPATOWAROW = :ID) "
                                 "DELETE FROM GRUPATOWAROW WHERE ID = :ID");
    return d;
}

TListGrupaTowarowForm::TListGrupaTowarowForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                             kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, GrupaTowarowListDef())
{
    actDodaj->setText(QStringLiteral("Nowa grupa towarów"));
    actUsun->setText(QStringLiteral("Usuń grupę"));
}

void TListGrupaTowarowForm::AddRecord()
{
    ShowEditGrupaTowarowFloatForm(this, 0);
}

void TListGrupaTowarowForm::EditRecord()
{
    // Id 0 means a new group to the editor, so an empty list must not get as far as the call.
    if (!IsEmpty())
        ShowEditGrupaTowarowFloatForm(this, CurrentId());
}

// ---------------------------------------------------------------- the record editor

TEditGrupaTowarowFloatForm::TEditGrupaTowarowFloatForm(QWidget* Owner)
    : TBaseEditForm(Owner)
{
    setObjectName(QStringLiteral("EditGrupaTowarowFloatForm"));
    setWindowTitle(QStringLiteral("Grupa towarów"));
    SetEditTable(QStringLiteral("GRUPATOWAROW"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    edtNazwa = new QLineEdit(ClientArea());
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    // The line edit stops at 100 characters by itself, so ValidateData has no length to test for
    // the name.
    edtNazwa->setMaxLength(100);
    auto* lblNazwa = new QLabel(QStringLiteral("&Nazwa:"), ClientArea());
    lblNazwa->setBuddy(edtNazwa);
    form->addRow(lblNazwa, edtNazwa);
    edtOpis = new QPlainTextEdit(ClientArea());
    edtOpis->setObjectName(QStringLiteral("edtOpis"));
    auto* lblOpis = new QLabel(QStringLiteral("&Opis:"), ClientArea());
    lblOpis->setBuddy(edtOpis);
    lblOpis->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form->addRow(lblOpis, edtOpis);
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    // The description is kept in the column UWAGI, although the control and its label say Opis.
    BindField(edtOpis, QStringLiteral("UWAGI"));
    RequiredFields().Add(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), edtNazwa);
    resize(400, 230);
}

void TEditGrupaTowarowFloatForm::FormShow()
{
    TBaseEditForm::FormShow();
    SetFocusSafe(edtNazwa);
}

bool TEditGrupaTowarowFloatForm::ValidateData()
{
    // A plain text edit has no length limit of its own, so the text is measured here. Line breaks
    // count too: 1000 characters pass, 1001 bring the message and put the focus back in the text.
    if (edtOpis->toPlainText().size() <= OpisMaxLength)
        return true;
    ShowError(QStringLiteral("Opis może mieć najwyżej %1 znaków.").arg(OpisMaxLength), this);
    SetFocusSafe(edtOpis);
    return false;
}

void TEditGrupaTowarowFloatForm::SetCallerView(QTableView* View)
{
    m_callerView = View;
    // Clearing first keeps one entry however often this is called; a null view leaves none.
    CallerQueries().Clear();
    if (View)
        CallerQueries().Add(View, RecordId());
}

void TEditGrupaTowarowFloatForm::AfterSave()
{
    TBaseEditForm::AfterSave();
    // A new group has its id only now (the insert's RETURNING): the list
    // is put on it when the editor goes away.
    if (RecordId() == 0 && QEdit->hasField(QStringLiteral("ID")))
        SetRecordId(QEdit->field(QStringLiteral("ID")).asInteger());
    // The entry made when the editor opened holds the id of that moment, 0 for a new group. Adding
    // the view again replaces it: if the insert returned 57, the view is now paired with 57.
    SetCallerView(m_callerView);
}
