/*
 * Provides the small dialogs around invoice lines: the rate and VAT for an internal invoice, the
 * value of an additional line, and the picker of additional lines. The picker stays open, and for
 * each pick it runs the value dialog and posts one row into the invoice's lines query, which
 * belongs to the caller. The internal invoice dialog writes nothing itself; its result goes back
 * as a map of values. Both are made available to the launchers by the registration at the end.
 */
#include "documents/lines/InvoiceLineDialogs.h"

#include "documents/lines/LineBinding.h"
#include "documents/lines/SerialEntry.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

using kel::Decimal;
using kel::db::DbError;
using kel::db::Query;
using namespace kel::lines;

// ---- internal invoice parameters

TEditParametryFZWForm::TEditParametryFZWForm(QWidget* Owner, const Decimal& Rate, int CurrencyId,
                                             const QDateTime& DocumentDate)
    : TBaseModalForm(Owner, nullptr)
{
    setObjectName(QStringLiteral("EditParametryFZWForm"));
    setWindowTitle(QStringLiteral("Faktura wewnętrzna"));
    // Only OK: the internal invoice cannot go on without its rates.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // With the close button off, Cancel hidden and reject() empty, OK is the way out, and it
    // demands a rate.
    btnCancel->hide();
    auto* layout = new QVBoxLayout(ClientArea());
    layout->addWidget(new QLabel(QStringLiteral("Kurs waluty i stawka VAT dla pozycji:"), ClientArea()));
    auto* form = new QFormLayout;
    edtKurs = new TDecimalEdit(4, 10, ClientArea());
    edtKurs->setToolTip(QStringLiteral("Kurs waluty"));
    edtKurs->setValue(Rate);
    cmbVat = new QComboBox(ClientArea());
    cmbVat->setToolTip(QStringLiteral("Stawka podatku VAT"));
    cmbWaluta = new QComboBox(ClientArea());
    // The currency is shown for information only; the caller decides it.
    cmbWaluta->setEnabled(false);
    form->addRow(QStringLiteral("Kurs:"), edtKurs);
    form->addRow(QStringLiteral("Stawka VAT:"), cmbVat);
    form->addRow(QStringLiteral("Waluta:"), cmbWaluta);
    layout->addLayout(form);
    try {
        auto& c = QueryConnection();
        FillLookup(cmbVat, c, QStringLiteral("SELECT ID, NAZWA FROM VAT ORDER BY NAZWA, ID"));
        FillLookup(cmbWaluta, c, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID"));
        // findData gives -1 when the proposed rate is not in the list; the first rate by name is
        // then selected, so that OK does not return VatId 0 while rates exist.
        cmbVat->setCurrentIndex(cmbVat->findData(ProposedInternalInvoiceVat(c, DocumentDate)));
        if (cmbVat->currentIndex() < 0 && cmbVat->count() > 0)
            cmbVat->setCurrentIndex(0);
        // An unknown currency leaves the box empty, but Values still returns the id that was
        // passed in.
        cmbWaluta->setCurrentIndex(cmbWaluta->findData(CurrencyId));
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
    // Set outside the try, so the currency survives a failed lookup.
    m_currency = CurrencyId;
}

void TEditParametryFZWForm::AfterFirstPaint() { edtKurs->setFocus(); }

void TEditParametryFZWForm::reject()
{
    // Neither Esc nor the window's close stands for a cancel here.
}

void TEditParametryFZWForm::btnOKClick()
{
    // A rate of zero would make every line of the internal invoice worth nothing.
    const auto rate = edtKurs->value();
    // An empty field and a negative rate are refused like zero. The base handler is not reached
    // then, and the focus goes back to the rate.
    if (!rate || *rate <= Decimal()) {
        SetModalResult(mrNone);
        ShowInfo(QStringLiteral("Proszę wprowadzić kurs waluty"), this);
        edtKurs->setFocus();
        return;
    }
    TBaseModalForm::btnOKClick();
}

// The rate travels as a Decimal inside the QVariant, so the receiver must take it out as Decimal
// and not as a double. VatId is 0 when no rate is selected, for example after a failed lookup.
QVariantMap TEditParametryFZWForm::Values() const
{
    return {{QStringLiteral("Rate"), QVariant::fromValue(edtKurs->value().value_or(Decimal()))},
            {QStringLiteral("VatId"), cmbVat->currentData().toInt()},
            {QStringLiteral("CurrencyId"), m_currency}};
}

// ---- additional line value

TEditPozycjaDodatkowaDoFSForm::TEditPozycjaDodatkowaDoFSForm(QWidget* Owner) : TBaseModalForm(Owner, nullptr)
{
    setObjectName(QStringLiteral("EditPozycjaDodatkowaDoFSForm"));
    setWindowTitle(QStringLiteral("Pozycja dodatkowa"));
    auto* form = new QFormLayout(ClientArea());
    edtOpis = new QLineEdit(ClientArea());
    edtWartosc = new TDecimalEdit(2, 14, ClientArea());
    edtWartosc->setObjectName(QStringLiteral("edtWartosc"));
    form->addRow(QStringLiteral("Ilość/dodatkowy opis:"), edtOpis);
    form->addRow(QStringLiteral("Wartość:"), edtWartosc);
}

void TEditPozycjaDodatkowaDoFSForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // Tests whether a value is present, not how large it is: 0 is accepted, an empty field is not.
    // The base handler has already run, so its result must be set back to mrNone.
    if (!edtWartosc->value()) {
        SetModalResult(mrNone);
        ShowError(QStringLiteral("Wartość pozycji musi zostać określona"), this);
        edtWartosc->setFocus();
    }
}

// ---- additional line picker

TSelectPozycjaDodatkowaForm::TSelectPozycjaDodatkowaForm(QWidget* Owner, Query* Lines)
    : TMasterListForm(Owner, lmSelectKeepOpen, 0, nullptr), m_lines(Lines)
{
    // Lines may be null; the list can then still be maintained, but AddLine does nothing.
    setObjectName(QStringLiteral("SelectPozycjaDodatkowaForm"));
    setWindowTitle(QStringLiteral("Znajdź pozycję dodatkową"));
    // Finds the filter anywhere in the name and ignores case, so "tra" finds "Transport". The ID
    // in the order keeps rows with equal names in a fixed sequence.
    SetListSql(QStringLiteral("SELECT * FROM POZYCJEDODATKOWE WHERE UPPER(NAZWA) LIKE UPPER('%' || :FILTER || '%') "
                              "ORDER BY NAZWA, ID"));
    SetColumns({{QStringLiteral("NAZWA"), QStringLiteral("Pozycja dodatkowa")}});
    resize(460, 420);
    BarManager->hide();
    btnCancel->setText(QStringLiteral("Zamknij"));
    actDodaj->setText(QStringLiteral("Nowa pozycja dodatkowa"));
    actEdytuj->setText(QStringLiteral("Zmień dane"));
    actUsun->setText(QStringLiteral("Usuń"));
    connect(actDodaj, &QAction::triggered, this, &TSelectPozycjaDodatkowaForm::AddRecord);
    connect(actEdytuj, &QAction::triggered, this, &TSelectPozycjaDodatkowaForm::EditRecord);
    connect(actUsun, &QAction::triggered, this, &TSelectPozycjaDodatkowaForm::DeleteRecord);
}

QString TSelectPozycjaDodatkowaForm::DeleteQuestion(const QString& Name)
{
    return QStringLiteral("Czy chcesz usunąć pozycję „%1”?").arg(Name);
}

// Id 0 takes the place of the current id that EditRecord passes. The row belongs to the form, so
// it is only borrowed by the editor and not deleted here. The list is refreshed only when the
// editor reports success.
void TSelectPozycjaDodatkowaForm::AddRecord()
{
    Query* row = nullptr;
    try {
        row = &EditRow(QStringLiteral("POZYCJEDODATKOWE"), 0);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (ShowEditGrupaTowarowFormNew(QStringLiteral("Pozycja dodatkowa"), row, this, false))
        RefreshList(RowId());
}

void TSelectPozycjaDodatkowaForm::EditRecord()
{
    if (!ListOpen() || IsEmpty() || CurrentId() <= 0)
        return;
    // Kept before the editor opens, so the refresh returns to the same record even if its new name
    // sorts elsewhere.
    const int id = CurrentId();
    Query* row = nullptr;
    try {
        row = &EditRow(QStringLiteral("POZYCJEDODATKOWE"), id);
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (ShowEditGrupaTowarowFormEdit(QStringLiteral("Pozycja dodatkowa"), row, this, false, QString(),
                                     CurrentValue(QStringLiteral("NAZWA")).toString()))
        RefreshList(id);
}

void TSelectPozycjaDodatkowaForm::DeleteRecord()
{
    // Without a current record there is no name for the question and no id to delete.
    if (!ListOpen() || IsEmpty() || CurrentId() <= 0)
        return;
    if (AskQuestion(DeleteQuestion(CurrentValue(QStringLiteral("NAZWA")).toString()), this, false))
        DeleteCurrent(QStringLiteral("DELETE FROM POZYCJEDODATKOWE WHERE ID = :ID"));
}

void TSelectPozycjaDodatkowaForm::AcceptSelection()
{
    // OK and the double-click add a line; only "Zamknij" closes.
    AddLine();
}

// The dialog stays owned by AddLine, which reads its fields after this returns.
int TSelectPozycjaDodatkowaForm::RunValueDialog(TEditPozycjaDodatkowaDoFSForm& Dialog) { return Dialog.ShowModal(); }

// Adds one row to the invoice's lines and leaves the picker open for the next. The name is read
// before the dialog runs, so it belongs to the record that was picked.
void TSelectPozycjaDodatkowaForm::AddLine()
{
    if (!m_lines || !ListOpen() || IsEmpty() || CurrentId() <= 0)
        return;
    const QString name = CurrentValue(QStringLiteral("NAZWA")).toString();
    TEditPozycjaDodatkowaDoFSForm dialog(this);
    if (RunValueDialog(dialog) != mrOk)
        return;
    try {
        // The row is written only after mrOk, which the value dialog refuses without a value, so
        // WARTOSC is filled here.
        m_lines->insert();
        m_lines->setValue(QStringLiteral("OPIS"), AdditionalLineText(name, dialog.edtOpis->text()));
        m_lines->setValue(QStringLiteral("WARTOSC"), dialog.edtWartosc->sqlValue());
        m_lines->post();
    } catch (const DbError& e) {
        // Nothing half-written stays in the invoice's lines.
        m_lines->cancel();
        ShowError(e.message(), this);
    }
}

void RegisterInvoiceLineDialogs()
{
    RegisterEditorWindow(QStringLiteral("ShowEditParametryFZWForm"), [](const TEditorInputs& In) {
        auto* dialog = new TEditParametryFZWForm(In.Owner, In.Values.value(QStringLiteral("Rate")).value<Decimal>(),
                                                 In.Values.value(QStringLiteral("CurrencyId")).toInt(),
                                                 In.Values.value(QStringLiteral("DocumentDate")).toDateTime());
        // The second function reads the result from the dialog itself, so it may be called only
        // while the dialog exists.
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
    // Registered as a line picker because it needs the caller's open lines query, not just plain
    // values.
    RegisterLinePicker(QStringLiteral("ShowSelectPozycjaDodatkowaForm"), [](const TLinePickerInputs& In) {
        return TWindow(new TSelectPozycjaDodatkowaForm(In.Owner, In.Lines));
    });
}
