/*
 * Builds the input windows for single dictionary rows and checks them before they are stored.
 * Constructors lay out captioned widgets with the helpers below, tie them to columns of the table
 * named to the base class, and register the fields that must be filled. Two bases carry them:
 * editors of their own row build on Body(), those working on a launcher's transaction build on
 * ClientArea(). The battery editor departs from plain binding, since its weight is loaded in
 * FormShow and written back by a signal handler. After a save, an own-row editor registers the
 * caller's list again with the stored row's id.
 */
#include "masterdata/dictionaries/DictionaryEditors.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "core/vornUtils.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/dictionaries/DictionaryChecks.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

namespace {

QFormLayout* editorForm(QWidget* Body)
{
    // Constructing the layout on Body installs it there and gives Body the ownership, so Body must
    // not have a layout yet.
    auto* form = new QFormLayout(Body);
    form->setContentsMargins(8, 8, 8, 8);
    form->setLabelAlignment(Qt::AlignLeft);
    return form;
}

// The buddy link lets an "&" in the caption, as in "&Nazwa:", put the focus into the field. The
// object name is how the widget can be found from outside.
QLineEdit* addLine(QFormLayout* Form, QWidget* Body, const QString& Caption, const QString& Name, int MaxLength)
{
    auto* edit = new QLineEdit(Body);
    edit->setObjectName(Name);
    // A limit of 0 or less leaves Qt's own default. QLineEdit also cuts longer text set from code,
    // so a limit below the stored length would shorten existing values on display.
    if (MaxLength > 0)
        edit->setMaxLength(MaxLength);
    auto* label = new QLabel(Caption, Body);
    label->setBuddy(edit);
    Form->addRow(label, edit);
    return edit;
}

// QPlainTextEdit has no length limit of its own, and none is set here. The label is aligned to the
// top so that it stays beside the first line of a tall memo.
QPlainTextEdit* addMemo(QFormLayout* Form, QWidget* Body, const QString& Caption, const QString& Name)
{
    auto* memo = new QPlainTextEdit(Body);
    memo->setObjectName(Name);
    auto* label = new QLabel(Caption, Body);
    label->setBuddy(memo);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Form->addRow(label, memo);
    return memo;
}

// The combo comes back empty; both callers fill it with fillLookup before they bind it.
QComboBox* addCombo(QFormLayout* Form, QWidget* Body, const QString& Caption, const QString& Name)
{
    auto* combo = new QComboBox(Body);
    combo->setObjectName(Name);
    auto* label = new QLabel(Caption, Body);
    label->setBuddy(combo);
    Form->addRow(label, combo);
    return combo;
}

// The rows of a small lookup table into a combo (text, id as item data).
void fillLookup(QComboBox* Combo, kel::db::Connection& Connection, const QString& Sql)
{
    // Clearing first keeps a second call from doubling the items. Query errors are not caught
    // here, so they leave the constructor that asked for the rows.
    Combo->clear();
    kel::db::Query q(Connection, Sql);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        Combo->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
}

} // namespace

// ---------------------------------------------------------------- own row

TDictionaryEditForm::TDictionaryEditForm(QWidget* Owner, const QString& Table)
    : TBaseEditForm(Owner)
{
    SetEditTable(Table);
}

// Registers the list with the record id held at this moment. The old entry is cleared first, so
// calling again replaces it; a null view just leaves no entry.
void TDictionaryEditForm::SetCallerView(QTableView* View)
{
    m_callerView = View;
    CallerQueries().Clear();
    if (View)
        CallerQueries().Add(View, RecordId());
}

void TDictionaryEditForm::AfterSave()
{
    // The base part runs first; the id is then taken from the stored row. For example, a new
    // currency stored as 57 changes RecordId() from 0 to 57, while an existing row keeps its id.
    TBaseEditForm::AfterSave();
    if (RecordId() == 0 && QEdit->hasField(QStringLiteral("ID")))
        SetRecordId(QEdit->field(QStringLiteral("ID")).asInteger());
    // The entry made before the save still carries the old id, 0 for a new row, so it is made
    // again with the current one.
    SetCallerView(m_callerView);
}

// ---------------------------------------------------------------- windows

TEditWalutaForm::TEditWalutaForm(QWidget* Owner)
    : TDictionaryEditForm(Owner, QStringLiteral("WALUTA"))
{
    setWindowTitle(QStringLiteral("Waluta"));
    QFormLayout* form = editorForm(Body());
    edtNazwa = addLine(form, Body(), QStringLiteral("Nazwa:"), QStringLiteral("edtNazwa"), 100);
    edtOpis = addLine(form, Body(), QStringLiteral("Opis:"), QStringLiteral("edtOpis"), 200);
    edtSymbol = addLine(form, Body(), QStringLiteral("Symbol:"), QStringLiteral("edtSymbol"), 10);
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(edtOpis, QStringLiteral("OPIS"));
    BindField(edtSymbol, QStringLiteral("SYMBOL"));
    // The description is left out of the required fields and may stay empty.
    RequiredFields().Add(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), edtNazwa);
    RequiredFields().Add(QStringLiteral("symbol"), QStringLiteral("Symbol"), edtSymbol);
    resize(380, 150);
}

TEditTypRozchoduForm::TEditTypRozchoduForm(QWidget* Owner)
    : TDictionaryEditForm(Owner, QStringLiteral("TYPROZCHODU"))
{
    setWindowTitle(QStringLiteral("Typ rozchodu"));
    QFormLayout* form = editorForm(Body());
    edtNazwa = addLine(form, Body(), QStringLiteral("&Nazwa:"), QStringLiteral("edtNazwa"), 100);
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    RequiredFields().Add(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), edtNazwa);
    resize(380, 100);
}

TEditCechaDefinicjaFloatForm::TEditCechaDefinicjaFloatForm(QWidget* Owner)
    : TDictionaryEditForm(Owner, QStringLiteral("CECHA_DEFINICJA"))
{
    setWindowTitle(QStringLiteral("Definicja cech"));
    QFormLayout* form = editorForm(Body());
    edtNazwa = addLine(form, Body(), QStringLiteral("&Nazwa:"), QStringLiteral("edtNazwa"), 200);
    cbTyp = addCombo(form, Body(), QStringLiteral("&Typ:"), QStringLiteral("cbTyp"));
    // Items carry the type's ID, which is also what X_CECHA_DEFINICJA_TYP stores.
    fillLookup(cbTyp, QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM CECHA_DEFINICJA_TYP ORDER BY ID"));
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(cbTyp, QStringLiteral("X_CECHA_DEFINICJA_TYP"));
    RequiredFields().Add(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), edtNazwa);
    resize(380, 120);
}

void TEditCechaDefinicjaFloatForm::FormShow()
{
    TDictionaryEditForm::FormShow();
    // The lookup is sorted by ID, so index 0 is the type with the lowest one. Existing definitions
    // are not touched, and an empty type table leaves nothing selected.
    if (RecordId() == 0 && cbTyp->count() > 0)
        cbTyp->setCurrentIndex(0);
}

TEditOpakowanieForm::TEditOpakowanieForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("OPAKOWANIE"))
{
    setWindowTitle(QStringLiteral("Opakowanie"));
    QFormLayout* form = editorForm(ClientArea());
    edtNazwa = addLine(form, ClientArea(), QStringLiteral("Nazwa:"), QStringLiteral("edtNazwa"), 100);
    edtOpis = addMemo(form, ClientArea(), QStringLiteral("Uwagi:"), QStringLiteral("edtOpis"));
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(edtOpis, QStringLiteral("OPIS"));
    resize(400, 220);
}

bool TEditOpakowanieForm::CheckRecord()
{
    // The first message is for a missing name, the second for a name already in use.
    return CheckName(edtNazwa, QStringLiteral("Proszę wprowadzić nazwę dla opakowania."),
                     QStringLiteral("Opakowanie o podanej nazwie już istnieje w systemie."));
}

TEditBateriaRodzajForm::TEditBateriaRodzajForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("BATERIA_RODZAJ"))
{
    setWindowTitle(QStringLiteral("Rodzaj baterii"));
    QFormLayout* form = editorForm(ClientArea());
    edtNazwa = addLine(form, ClientArea(), QStringLiteral("Nazwa:"), QStringLiteral("edtNazwa"), 100);
    edtOpis = addMemo(form, ClientArea(), QStringLiteral("Uwagi:"), QStringLiteral("edtOpis"));
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(edtOpis, QStringLiteral("OPIS"));
    resize(400, 220);
}

bool TEditBateriaRodzajForm::CheckRecord()
{
    return CheckName(edtNazwa, QStringLiteral("Proszę wprowadzić nazwę dla rodzaju baterii, akumulatora."),
                     QStringLiteral("Rodzaj baterii, akumulatora o podanej nazwie już istnieje w systemie."));
}

TEditBateriaForm::TEditBateriaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("BATERIA"))
{
    setWindowTitle(QStringLiteral("Typ baterii, akumulatora"));
    QFormLayout* form = editorForm(ClientArea());
    edtNazwa = addLine(form, ClientArea(), QStringLiteral("Typ:"), QStringLiteral("edtNazwa"), 100);
    cbRodzaj = addCombo(form, ClientArea(), QStringLiteral("Rodzaj:"), QStringLiteral("cbRodzaj"));
    // The ID breaks ties between kinds of the same name, which keeps their order stable.
    fillLookup(cbRodzaj, QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM BATERIA_RODZAJ ORDER BY NAZWA, ID"));
    // Unlike the other fields, the weight has no BindField: FormShow loads it and the handler
    // below stores it.
    edtWaga = new TAmountEdit(3, 12, ClientArea());
    edtWaga->setObjectName(QStringLiteral("edtWaga"));
    auto* label = new QLabel(QStringLiteral("Waga:"), ClientArea());
    label->setBuddy(edtWaga);
    form->addRow(label, edtWaga);
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(cbRodzaj, QStringLiteral("X_BATERIA_RODZAJ"));
    // The name is not registered here because CheckRecord tests it with its own message.
    RequiredFields().Add(QStringLiteral("X_BATERIA_RODZAJ"), QStringLiteral("Rodzaj"), cbRodzaj);
    // The weight is an exact decimal: an empty field weighs nothing.
    connect(edtWaga, &TAmountEdit::valueChanged, this, [this] {
        // Nothing is written before the row is open or while FormShow fills the field. Without the
        // flag, loading a NULL weight could store 0 in a row nobody has edited.
        if (QEdit->isOpen() && !m_loadingWeight)
            SetFieldValue(QStringLiteral("WAGA"),
                          edtWaga->value() ? edtWaga->sqlValue() : QVariant(QStringLiteral("0")));
    });
    resize(400, 140);
}

void TEditBateriaForm::FormShow()
{
    TDictionaryTransactionEditForm::FormShow();
    // Must be set around setValue, whose change signal would otherwise reach the handler that
    // writes WAGA.
    m_loadingWeight = true;
    const kel::db::Field weight = QEdit->field(QStringLiteral("WAGA"));
    // Parsing the text keeps the decimal exact, with no detour through a double. NULL and
    // unparseable text both show as an empty field.
    edtWaga->setValue(weight.isNull() ? std::nullopt : kel::Decimal::parse(weight.asString()));
    m_loadingWeight = false;
    // Tests the selection, not the id: whenever no kind is selected after loading, the first by
    // name is taken.
    if (cbRodzaj->currentIndex() < 0 && cbRodzaj->count() > 0)
        cbRodzaj->setCurrentIndex(0);
}

bool TEditBateriaForm::CheckRecord()
{
    // The trimmed text goes back into the field, so "  AA " is checked and shown as "AA", and
    // blanks alone count as empty.
    edtNazwa->setText(edtNazwa->text().trimmed());
    if (edtNazwa->text().isEmpty())
        return RefuseName(edtNazwa, QStringLiteral("Proszę wprowadzić nazwę dla bateri, akumulatora."));
    // Without a selection the kind is passed as 0.
    const int kind = cbRodzaj->currentIndex() < 0 ? 0 : cbRodzaj->currentData().toInt();
    // A name must be unique within its kind, so two kinds may share one. Passing RecordId() keeps
    // a row saved under its unchanged name from clashing with itself.
    if (kel::dict::BatteryNameTaken(*DM->MirtConnection, edtNazwa->text(), kind, RecordId()))
        return RefuseName(
            edtNazwa,
            QStringLiteral("Typ baterii, akumulatora o podanej nazwie dla danego rodzaju już istnieje w systemie."));
    return true;
}

TEditSzablonPocztaForm::TEditSzablonPocztaForm(QWidget* Owner, kel::db::Connection* Connection)
    : TDictionaryTransactionEditForm(Owner, Connection, QStringLiteral("SZABLON_POCZTA"))
{
    setWindowTitle(QStringLiteral("Szablon wiadomości pocztowej"));
    QFormLayout* form = editorForm(ClientArea());
    edtTytul = addLine(form, ClientArea(), QStringLiteral("Tytuł wiadomości:"), QStringLiteral("edtTytul"), 255);
    edtTresc = addMemo(form, ClientArea(), QStringLiteral("Treść wiadomości:"), QStringLiteral("edtTresc"));
    BindField(edtTytul, QStringLiteral("TYTUL"));
    BindField(edtTresc, QStringLiteral("TRESC"));
    // Both subject and body are required; this class adds no check for a subject used twice.
    RequiredFields().Add(QStringLiteral("tytul"), QStringLiteral("Tytuł wiadomości"), edtTytul);
    RequiredFields().Add(QStringLiteral("tresc"), QStringLiteral("Treść wiadmomości"), edtTresc);
    resize(520, 360);
}
