/*
 * Builds small edit dialogs for dictionary rows from shared helpers that create a labelled field
 * or a check box. Most of them exchange data as a map: SetValues fills the controls, and Values
 * returns them under the column names for the caller to store. The VAT symbol dialog instead binds
 * its controls to fields of a row and only supplies a validation. The cash document dialog is the
 * one that queries the database, when OK is pressed.
 */
#include "masterdata/dictionaries/DictionaryDialogs.h"

#include "core/MirtDM.h"
#include "ui/vornControls.h"
#include "masterdata/common/AmountEdit.h"
#include "masterdata/dictionaries/DictionaryChecks.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Giving Body to the constructor installs the layout on it, so Body must not have a layout yet.
QFormLayout* formOf(QWidget* Body)
{
    auto* form = new QFormLayout(Body);
    form->setContentsMargins(8, 8, 8, 8);
    return form;
}

// Returns the control with its own type, so a caller can create it, add it and assign it to a
// member in one statement without a cast. An empty Hint sets no tooltip.
template <class Control>
Control* addRow(QFormLayout* Form, QWidget* Body, const QString& Caption, Control* Edit, const QString& Name,
                const QString& Hint = {})
{
    Edit->setObjectName(Name);
    if (!Hint.isEmpty())
        Edit->setToolTip(Hint);
    auto* label = new QLabel(Caption, Body);
    // The buddy makes a mnemonic in the caption work: with "&Nazwa:", Alt+N moves the focus to the
    // edit.
    label->setBuddy(Edit);
    Form->addRow(label, Edit);
    return Edit;
}

QCheckBox* addCheck(QFormLayout* Form, QWidget* Body, const QString& Caption, const QString& Name)
{
    auto* box = new QCheckBox(Caption, Body);
    box->setObjectName(Name);
    // The box carries its own caption, so it takes the whole row and has no label.
    Form->addRow(box);
    return box;
}

} // namespace

// ---------------------------------------------------------------- payment form

TEditFormaPlatnosciForm::TEditFormaPlatnosciForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Forma płatności"));
    QFormLayout* form = formOf(ClientArea());
    edtNazwa = addRow(form, ClientArea(), QStringLiteral("&Nazwa:"), new QLineEdit(ClientArea()),
                      QStringLiteral("edtNazwa"), QStringLiteral("Nazwa formy płatności"));
    edtNazwa->setMaxLength(100);
    edtUwagi = addRow(form, ClientArea(), QStringLiteral("Opis:"), new QPlainTextEdit(ClientArea()),
                      QStringLiteral("edtUwagi"), QStringLiteral("Słowny opis formy płatności"));
    edtUwagi->setFixedHeight(60);
    edtDni = addRow(form, ClientArea(), QStringLiteral("Dni płatności:"), new QSpinBox(ClientArea()),
                    QStringLiteral("edtDni"), QStringLiteral("Domyślna liczba dni na urgulowanie rachunku"));
    edtDni->setRange(0, 9999);
    cbRozlicz = addCheck(form, ClientArea(), QStringLiteral("Rozlicz kwitem po wystawieniu faktury"),
                         QStringLiteral("cbRozlicz"));
    cbRozliczIstniejacym = addCheck(form, ClientArea(), QStringLiteral("Pozwól rozliczyć tylko istniejącym dokumentem"),
                                    QStringLiteral("cbRozliczIstniejacym"));
    chkDrukuj = addCheck(form, ClientArea(), QStringLiteral("Drukuj liczbę dni na fakturze"), QStringLiteral("chkDrukuj"));
    // The two ways of settling exclude each other.
    connect(cbRozlicz, &QCheckBox::clicked, this, [this](bool on) {
        // clicked comes from the user and not from setChecked. SetValues can therefore fill the
        // boxes without running these handlers, and clearing the other box does not trigger its
        // handler in turn.
        if (on)
            cbRozliczIstniejacym->setChecked(false);
    });
    connect(chkDrukuj, &QCheckBox::clicked, this, [this] {
        if (cbRozlicz->isChecked())
            cbRozliczIstniejacym->setChecked(false);
    });
    connect(cbRozliczIstniejacym, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            cbRozlicz->setChecked(false);
    });
    resize(400, 250);
}

// A key missing from the map gives an empty text, 0 or an unticked box, so an empty map resets the
// whole form.
void TEditFormaPlatnosciForm::SetValues(const QVariantMap& Values)
{
    edtNazwa->setText(Values.value(QStringLiteral("NAZWA")).toString());
    edtUwagi->setPlainText(Values.value(QStringLiteral("UWAGI")).toString());
    // The spin box clamps to its range, so a stored 12000 shows as 9999 and -5 as 0, and Values
    // then returns the clamped number.
    edtDni->setValue(Values.value(QStringLiteral("DNI")).toInt());
    cbRozlicz->setChecked(Values.value(QStringLiteral("ROZLICZ")).toBool());
    // ROZLICZ wins when a row has both flags: with both true only cbRozlicz ends up ticked.
    // cbRozlicz must already be set here, as its state is part of the condition.
    cbRozliczIstniejacym->setChecked(Values.value(QStringLiteral("B_ROZLICZ_ISTNIEJACYM")).toBool()
                                     && !cbRozlicz->isChecked());
    chkDrukuj->setChecked(Values.value(QStringLiteral("B_DRUKUJ_DNI")).toBool());
}

// Uses the same keys that SetValues reads, so the result can be fed back into the form.
QVariantMap TEditFormaPlatnosciForm::Values() const
{
    return {{QStringLiteral("NAZWA"), edtNazwa->text()},
            {QStringLiteral("UWAGI"), edtUwagi->toPlainText()},
            {QStringLiteral("DNI"), edtDni->value()},
            {QStringLiteral("ROZLICZ"), cbRozlicz->isChecked()},
            {QStringLiteral("B_ROZLICZ_ISTNIEJACYM"), cbRozliczIstniejacym->isChecked()},
            {QStringLiteral("B_DRUKUJ_DNI"), chkDrukuj->isChecked()}};
}

// ---------------------------------------------------------------- discount

TEditRabatForm::TEditRabatForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Rabat"));
    QFormLayout* form = formOf(ClientArea());
    edtNazwa = addRow(form, ClientArea(), QStringLiteral("Nazwa:"), new QLineEdit(ClientArea()),
                      QStringLiteral("edtNazwa"), QStringLiteral("Nazwa rabatu"));
    edtNazwa->setMaxLength(100);
    edtRabat = addRow(form, ClientArea(), QStringLiteral("Rabat (%):"), new TAmountEdit(2, 3, ClientArea()),
                      QStringLiteral("edtRabat"), QStringLiteral("Procentowa wartość rabatu"));
    resize(320, 110);
}

void TEditRabatForm::SetValues(const QVariantMap& Values)
{
    edtNazwa->setText(Values.value(QStringLiteral("NAZWA")).toString());
    const QVariant rate = Values.value(QStringLiteral("RABAT"));
    // canConvert alone would also accept types that can merely be converted to Decimal, so the
    // exact type is compared too. A real Decimal is taken as it is, without a detour through text.
    if (rate.canConvert<kel::Decimal>() && rate.metaType() == QMetaType::fromType<kel::Decimal>())
        edtRabat->setValue(rate.value<kel::Decimal>());
    else
        edtRabat->setValue(rate.isNull() ? std::nullopt : kel::Decimal::parse(rate.toString().trimmed()));
}

QVariantMap TEditRabatForm::Values() const
{
    // An empty field is returned as a default Decimal, so the caller gets a value of that type in
    // either case.
    return {{QStringLiteral("NAZWA"), edtNazwa->text()},
            {QStringLiteral("RABAT"), QVariant::fromValue(edtRabat->value().value_or(kel::Decimal()))}};
}

// ---------------------------------------------------------------- document kind

TEditTypDokumentuForm::TEditTypDokumentuForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Typ dokumentu"));
    auto* box = new QVBoxLayout(ClientArea());
    box->setContentsMargins(8, 8, 8, 8);
    lblOpis = new QLabel(ClientArea());
    lblOpis->setObjectName(QStringLiteral("lblOpis"));
    box->addWidget(lblOpis);
    // Created without a parent because it is nested: addLayout hands it to the outer box, which
    // already is the layout of the client area.
    auto* form = new QFormLayout;
    box->addLayout(form);
    edtSkrot = addRow(form, ClientArea(), QStringLiteral("Skrót:"), new QLineEdit(ClientArea()),
                      QStringLiteral("edtSkrot"), QStringLiteral("Skrót używany na dokumentach"));
    edtSkrot->setMaxLength(10);
    resize(320, 110);
}

void TEditTypDokumentuForm::SetValues(const QVariantMap& Values)
{
    // The description is only shown. Values leaves it out, so saving cannot change it.
    lblOpis->setText(Values.value(QStringLiteral("Description")).toString());
    edtSkrot->setText(Values.value(QStringLiteral("SKROT")).toString());
}

QVariantMap TEditTypDokumentuForm::Values() const
{
    return {{QStringLiteral("SKROT"), edtSkrot->text()}};
}

// ---------------------------------------------------------------- cash-document kind

TEditTypKwituForm::TEditTypKwituForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setWindowTitle(QStringLiteral("Typ dokumentu kasowego"));
    QFormLayout* form = formOf(ClientArea());
    edtNazwa = addRow(form, ClientArea(), QStringLiteral("Nazwa:"), new QLineEdit(ClientArea()),
                      QStringLiteral("edtNazwa"), QStringLiteral("Nazwa typu kwitu"));
    edtNazwa->setMaxLength(30);
    edtOpis = addRow(form, ClientArea(), QStringLiteral("Opis:"), new QLineEdit(ClientArea()), QStringLiteral("edtOpis"));
    edtOpis->setMaxLength(255);
    chkKP = addCheck(form, ClientArea(), QStringLiteral("Wykorzystywany w KP"), QStringLiteral("chkKP"));
    chkKW = addCheck(form, ClientArea(), QStringLiteral("Wykorzystywany w KW"), QStringLiteral("chkKW"));
    chkBW = addCheck(form, ClientArea(), QStringLiteral("Wykorzystywany w BW"), QStringLiteral("chkBW"));
    chkBP = addCheck(form, ClientArea(), QStringLiteral("Wykorzystywany w BP"), QStringLiteral("chkBP"));
    resize(360, 210);
}

// Kept apart from the OK handler, which shows this text when none of the four boxes is ticked.
QString TEditTypKwituForm::NoDocumentQuestion()
{
    return QStringLiteral("Nie została zaznaczona żadna opcja związana z wykorzystywaniem typu kwitu w dokumentach "
                          "kasowych/bankowych. Kontynuować zapis?");
}

void TEditTypKwituForm::SetValues(const QVariantMap& Values)
{
    // The id is kept for the name check, which leaves this row out. Saving row 4 under its old
    // name is therefore no clash. Without an "Id" key it is 0.
    m_id = Values.value(QStringLiteral("Id")).toInt();
    edtNazwa->setText(Values.value(QStringLiteral("NAZWA")).toString());
    edtOpis->setText(Values.value(QStringLiteral("OPIS")).toString());
    chkKP->setChecked(Values.value(QStringLiteral("B_KP")).toBool());
    chkKW->setChecked(Values.value(QStringLiteral("B_KW")).toBool());
    chkBP->setChecked(Values.value(QStringLiteral("B_BP")).toBool());
    chkBW->setChecked(Values.value(QStringLiteral("B_BW")).toBool());
}

QVariantMap TEditTypKwituForm::Values() const
{
    // The name is trimmed just as in btnOKClick, so the stored text is the one that was checked.
    // The description is returned as typed.
    return {{QStringLiteral("NAZWA"), edtNazwa->text().trimmed()},
            {QStringLiteral("OPIS"), edtOpis->text()},
            {QStringLiteral("B_KP"), chkKP->isChecked()},
            {QStringLiteral("B_KW"), chkKW->isChecked()},
            {QStringLiteral("B_BP"), chkBP->isChecked()},
            {QStringLiteral("B_BW"), chkBW->isChecked()}};
}

void TEditTypKwituForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The focus is set after the base class has shown the form, so that its own handling does not
    // take it away again.
    SetFocusSafe(edtNazwa);
}

void TEditTypKwituForm::btnOKClick()
{
    // The base handler runs first and the checks follow, so that a failed check can replace its
    // result with mrNone. Moving this call to the end could undo a refusal.
    TBaseModalForm::btnOKClick();
    const QString name = edtNazwa->text().trimmed();
    if (name.isEmpty()) {
        ShowError(QStringLiteral("Nie podana została nazwa typu kwitu"), this, QStringLiteral("Kel"));
        SetFocusSafe(edtNazwa, true);
        SetModalResult(mrNone);
        return;
    }
    // The comparison ignores letter case: "Zaliczka" is refused if another row is called
    // "ZALICZKA". The check comes after the test for an empty name, which saves a query.
    if (kel::dict::CashDocumentTypeNameTaken(*DM->MirtConnection, name, m_id)) {
        ShowError(QStringLiteral("Nazwa „%1” została już zarejestrowana w systemie").arg(name), this,
                  QStringLiteral("Kel"));
        SetFocusSafe(edtNazwa, true);
        SetModalResult(mrNone);
        return;
    }
    // The question appears only when all four boxes are off, since && stops at the first ticked
    // one. Answering no puts the focus on the first box and refuses the OK; answering yes lets the
    // row through without any use.
    if (!chkKP->isChecked() && !chkKW->isChecked() && !chkBP->isChecked() && !chkBW->isChecked()
        && !AskQuestion(NoDocumentQuestion(), this, true, QStringLiteral("Kel"))) {
        SetFocusSafe(chkKP, true);
        SetModalResult(mrNone);
    }
}

// ---------------------------------------------------------------- VAT symbol

TEditVatSymbolForm::TEditVatSymbolForm(QWidget* Owner)
    : TBoundRowDialog(Owner)
{
    setWindowTitle(QStringLiteral("Symbol VAT"));
    QFormLayout* form = formOf(ClientArea());
    edtSymbol = addRow(form, ClientArea(), QStringLiteral("Symbol:"), new QLineEdit(ClientArea()),
                       QStringLiteral("edtSymbol"));
    edtSymbol->setMaxLength(10);
    edtOpis = addRow(form, ClientArea(), QStringLiteral("Opis:"), new QPlainTextEdit(ClientArea()),
                     QStringLiteral("edtOpis"));
    // The bindings tie each control to its column, which is why this dialog has no SetValues or
    // Values of its own.
    BindField(edtSymbol, QStringLiteral("SYMBOL"));
    BindField(edtOpis, QStringLiteral("OPIS"));
    resize(380, 200);
}

// A symbol made only of spaces counts as empty. Trimming serves the test alone; the text in the
// edit is not changed. On failure the user sees the message first and then lands in the field.
bool TEditVatSymbolForm::Validate()
{
    if (!edtSymbol->text().trimmed().isEmpty())
        return true;
    ShowError(QStringLiteral("Proszę wypełnić pole symbol."), this, QStringLiteral("Kel"));
    SetFocusSafe(edtSymbol, true);
    return false;
}
