/*
 * Shows a customer's card as a list of elements with ticks, and maintains the elements themselves.
 * A tick reaches ToggleRow through the grid model's Writer, is written to the database at once and
 * is followed by a delayed RefreshView. The elements list opens from the card; adding and changing
 * both obtain a row through withRow, hand it to the editor's launcher and reload the list when
 * that is accepted. The editor touches no database and only turns a value map into fields and
 * back.
 */
#include "masterdata/histories/KlientAnkieta.h"

#include "masterdata/common/Colours.h"
#include "masterdata/goods/TowarTabGrid.h"
#include "masterdata/histories/HistoryQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

using kel::db::DbError;

namespace {

void showSurveyDbError(const DbError& e, QWidget* Owner)
{
    ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

// Period stays false, so the card has no period panel or period label.
THistoryViewOptions cardOptions()
{
    THistoryViewOptions o;
    o.GridName = QStringLiteral("grdKarta");
    o.ResetCaption = QStringLiteral("Resetuj widok listy");
    o.Size = QSize(720, 520);
    return o;
}

} // namespace

// ---- the card

TKlientAnkietaForm::TKlientAnkietaForm(QWidget* Owner, int CustomerId, kel::db::Connection* Connection)
    : THistoryViewForm(Owner, QString(), cardOptions(), Connection)
    , m_customerId(CustomerId)
{
    setObjectName(QStringLiteral("KlientAnkietaForm"));
    // The title is set here and not passed to the base, because the name is read on
    // QueryConnection(), which exists only once the base is built. The name is kept for
    // PrintTitle.
    m_name = CustomerCommonName(CustomerId, Owner, &QueryConnection());
    setWindowTitle(QStringLiteral("Karta klienta: ") + m_name);

    grdKarta = new TTabGrid(QueryConnection(), kel::histories::CardSql(), QString(), ClientArea());
    grdKarta->setObjectName(QStringLiteral("grdKarta"));
    grdKarta->SetKeyParam(QStringLiteral("FIRMA_ID"));
    // Starts with the full list, in step with the unticked check box; its toggled handler below is
    // the other place that sets CLEAR.
    grdKarta->Query().setParam(QStringLiteral("CLEAR"), false);
    grdKarta->SetColumns({{QStringLiteral("KOLOR"), QString(), TTabColumn::TKind::Colour, 0, {}, false, 28},
                          {QStringLiteral("PR"), QStringLiteral("?"), TTabColumn::TKind::Check, 0, {}, true, 28},
                          {QStringLiteral("NAZWA"), QStringLiteral("Element"), TTabColumn::TKind::Text, 0, {}, false, 220},
                          {QStringLiteral("OPIS"), QStringLiteral("Opis"), TTabColumn::TKind::Text, 0, {}, false, 300}});
    // No cell opens an editor; the tick in PR reaches the database through the Writer instead.
    grdKarta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column and new value are ignored: the write flips what the database holds for the element,
    // so it relies on the row shown being current.
    grdKarta->Model()->Writer = [this](int Row, const QString&, const QVariant&) { return ToggleRow(Row); };
    connect(grdKarta, &TTabGrid::Reloaded, this, [this] { UpdateActions(); });

    // Needs no rows, because the elements list is also the way to create the first element when
    // the card is empty.
    actElementy = AddCommand(QStringLiteral("Elementy ankiety"), false, [this] { EditElements(); });
    actElementy->setObjectName(QStringLiteral("actElementy"));
    actElementy->setToolTip(QStringLiteral("Lista elementów ankiety do karty kontrahenta"));
    AddStandardCommands();
    // Made after AddStandardCommands so that the box stands behind the commands, past a separator.
    chkTylkoZaznaczone = new QCheckBox(QStringLiteral("Pokaż tylko zaznaczone"), BarManager);
    chkTylkoZaznaczone->setObjectName(QStringLiteral("chkTylkoZaznaczone"));
    BarManager->addSeparator();
    BarManager->addWidget(chkTylkoZaznaczone);
    // The query is closed before its parameter changes; Reopen then opens it with the new CLEAR
    // value and updates the commands.
    connect(chkTylkoZaznaczone, &QCheckBox::toggled, this, [this](bool On) {
        grdKarta->Query().close();
        grdKarta->Query().setParam(QStringLiteral("CLEAR"), On);
        Reopen();
    });
    SetGrid(grdKarta);
}

QTableView* TKlientAnkietaForm::GridView() const
{
    return grdKarta;
}

bool TKlientAnkietaForm::GridOpen() const
{
    return grdKarta->Query().isOpen();
}

// A closed grid counts as empty, so print and export do nothing before the first opening.
bool TKlientAnkietaForm::GridEmpty() const
{
    return !GridOpen() || grdKarta->IsEmpty();
}

void TKlientAnkietaForm::OpenGrid()
{
    // The customer id is the key value, bound under FIRMA_ID as named by SetKeyParam in the
    // constructor.
    grdKarta->Open(m_customerId);
}

void TKlientAnkietaForm::RefreshGrid()
{
    grdKarta->Refresh(false);
}

// Returns true only when the change was written; a row without an element id, or a database error
// that has been shown, gives false to the model. The refresh is queued because reloading here
// would replace the rows while the model is still handling the click. The grid is the timer's
// context, so nothing runs once it is destroyed.
bool TKlientAnkietaForm::ToggleRow(int Row)
{
    const int element = grdKarta->Model()->RowId(Row);
    if (element == 0)
        return false;
    try {
        kel::histories::ToggleCardElement(QueryConnection(), m_customerId, element);
    } catch (const DbError& e) {
        showSurveyDbError(e, this);
        return false;
    }
    // Shown again once the click that ticked the box is over.
    QTimer::singleShot(0, grdKarta, [this] { RefreshView(); });
    return true;
}

void TKlientAnkietaForm::EditElements()
{
    ShowListKartaWpisForm(this);
    // Refreshed whatever the list returned, since elements may have been added, renamed or deleted
    // in it by then.
    RefreshView();
}

QString TKlientAnkietaForm::PrintTitle() const
{
    return QStringLiteral("Karta kontrahenta:\r\n%1").arg(m_name);
}

// ---- the elements

namespace {

// Describes the list to the dictionary base class. DeleteSql is also what DeleteRecord passes on
// through Def().
TDictionaryDef cardElementsDef()
{
    TDictionaryDef d;
    d.Caption = QStringLiteral("Elementy karty kontrahenta");
    d.ListSql = kel::histories::CardElementsSql();
    d.Columns = {{QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                 {QStringLiteral("OPIS"), QStringLiteral("Opis")},
                 {QStringLiteral("KOLOR"), QStringLiteral("Kolor"), TColumnLook::Colour}};
    d.Size = QSize(680, 480);
    d.DeleteSql = QStringLiteral("DELETE FROM KARTAWPIS WHERE ID = :ID");
    return d;
}

// Fetches the row to edit, with Id 0 standing for a new one, and runs the step on it. Only the
// fetch is inside the try: if it fails, the error is shown and the step is skipped, while an error
// from the step itself passes to the caller. The pointer is there because a reference could not be
// set inside the try and used after it.
template <class Step>
void withRow(TMasterListForm& List, int Id, Step&& Step_)
{
    kel::db::Query* row = nullptr;
    try {
        row = &List.EditRow(QStringLiteral("KARTAWPIS"), Id);
    } catch (const DbError& e) {
        ShowError(e.message(), &List);
        return;
    }
    Step_(*row);
}

} // namespace

TListKartaWpisForm::TListKartaWpisForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                       kel::db::Connection* Connection)
    : TDictionaryListForm(Owner, Mode, AppWindow, Connection, cardElementsDef())
{
    setObjectName(QStringLiteral("ListKartaWpisForm"));
    // Both texts are set because Qt tool buttons show the icon text, which no longer follows
    // setText once it has been set on its own.
    actDodaj->setText(QStringLiteral("Nowy element"));
    actDodaj->setIconText(QStringLiteral("Nowy element"));
    actDodaj->setObjectName(QStringLiteral("actNowyKartaWpis"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actEdytuj->setIconText(QStringLiteral("Zmień dane"));
    actUsun->setText(QStringLiteral("Usuń"));
    actUsun->setIconText(QStringLiteral("Usuń"));
    // Deleted without a question: the base offers a delete only where a
    // list has one (and has hidden it while this list was being made).
    connect(actUsun, &QAction::triggered, this, [this] { DeleteRecord(); });
    actUsun->setVisible(true);
    UpdateActions();
    // Opened from the card modally: closed with its own button.
    PanelBottom->show();
    btnOK->hide();
    btnCancel->setEnabled(true);
    btnCancel->setText(QStringLiteral("Zamknij"));
    btnCancel->setDefault(true);
}

// Opens the editor in mode 0 with colour 0 and empty texts. A cancelled editor leaves the list as
// it is.
void TListKartaWpisForm::AddRecord()
{
    withRow(*this, 0, [this](kel::db::Query& row) {
        if (ShowEditKartaWpisForm(0, this, &row, 0, QString(), QString()))
            RefreshList(RowId());
    });
}

void TListKartaWpisForm::EditRecord()
{
    if (IsEmpty())
        return;
    // The id is taken before the editor opens, so the reload afterwards is asked for the same
    // record whatever happens to the selection meanwhile.
    const int id = CurrentId();
    withRow(*this, id, [&](kel::db::Query& row) {
        if (ShowEditKartaWpisForm(1, this, &row, CurrentValue(QStringLiteral("KOLOR")).toInt(),
                                  CurrentValue(QStringLiteral("OPIS")).toString(),
                                  CurrentValue(QStringLiteral("NAZWA")).toString()))
            RefreshList(id);
    });
}

// Id 0 names no stored element, so nothing is deleted for it.
void TListKartaWpisForm::DeleteRecord()
{
    if (IsEmpty() || CurrentId() == 0)
        return;
    DeleteCurrent(Def().DeleteSql);
}

// ---- the element editor

TEditKartaWpisForm::TEditKartaWpisForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditKartaWpisForm"));
    setWindowTitle(QStringLiteral("Element karty kontrahenta"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    edtNazwa = new QLineEdit(ClientArea());
    edtNazwa->setObjectName(QStringLiteral("edtNazwa"));
    // The limits of 100 and 1000 characters are enforced while typing; Values does not check
    // lengths again.
    edtNazwa->setMaxLength(100);
    form->addRow(QStringLiteral("Nazwa:"), edtNazwa);
    edtOpis = new QLineEdit(ClientArea());
    edtOpis->setObjectName(QStringLiteral("edtOpis"));
    edtOpis->setMaxLength(1000);
    form->addRow(QStringLiteral("Opis:"), edtOpis);
    cbKolor = new QComboBox(ClientArea());
    cbKolor->setObjectName(QStringLiteral("cbKolor"));
    FillColourCombo(cbKolor, false);
    form->addRow(QStringLiteral("Kolor:"), cbKolor);
    resize(420, 150);
}

// Missing keys are allowed: the texts become empty and the colour falls back to 0.
void TEditKartaWpisForm::SetValues(const QVariantMap& Values)
{
    edtNazwa->setText(Values.value(QStringLiteral("NAZWA")).toString());
    edtOpis->setText(Values.value(QStringLiteral("OPIS")).toString());
    SelectColour(cbKolor, Values.value(QStringLiteral("KOLOR"), 0));
}

// The keys are the same as in SetValues, so the map can make the round trip. The texts are
// returned as typed, without trimming, and the colour comes from the item's data; with nothing
// selected that is 0.
QVariantMap TEditKartaWpisForm::Values() const
{
    return {{QStringLiteral("NAZWA"), edtNazwa->text()},
            {QStringLiteral("OPIS"), edtOpis->text()},
            {QStringLiteral("KOLOR"), cbKolor->currentData().toInt()}};
}
