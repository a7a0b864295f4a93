/*
 * Edits one VAT rate by binding each control to a column of a row supplied from outside. The
 * constructor builds the controls and declares the bindings; after that the caller sets the row,
 * may lock the name and the rate, and shows the dialog. Validate accepts or refuses the input,
 * showing one message at a time. The message texts are static, so they can be had without a form.
 */
#include "masterdata/vat/EditVAT.h"

#include "ui/vornControls.h"
#include "masterdata/common/NullableDateEdit.h"
#include "masterdata/vat/VatRates.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

TEditVATForm::TEditVATForm(QWidget* Owner)
    : TBoundRowDialog(Owner)
{
    setWindowTitle(QStringLiteral("Stawka VAT"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    // Captures locals by reference, so it is usable only within the constructor. It returns the
    // label because those of the name and the rate are kept for SetNameAndRateLocked; the others
    // are dropped and belong to their parent widget.
    auto row = [&](const QString& caption, QWidget* control, const QString& name, const QString& hint) {
        control->setObjectName(name);
        control->setToolTip(hint);
        auto* label = new QLabel(caption, ClientArea());
        label->setBuddy(control);
        form->addRow(label, control);
        return label;
    };
    edtNazwa = new QLineEdit(ClientArea());
    edtNazwa->setMaxLength(50);
    lblNazwa = row(QStringLiteral("Nazwa:"), edtNazwa, QStringLiteral("edtNazwa"),
                   QStringLiteral("Nazwa opisowa stawki podatku VAT"));
    edtVAT = new QSpinBox(ClientArea());
    // A QSpinBox holds whole numbers, so a rate is a whole percentage from 0 to 100.
    edtVAT->setRange(0, 100);
    lblVAT = row(QStringLiteral("Stawka (%):"), edtVAT, QStringLiteral("edtVAT"),
                 QStringLiteral("Stawka podatku wyrażona w procentach"));
    edtSymbol = new QLineEdit(ClientArea());
    edtSymbol->setMaxLength(10);
    row(QStringLiteral("Symbol:"), edtSymbol, QStringLiteral("edtSymbol"), QString());
    edtStartDate = new TNullableDateEdit(ClientArea());
    row(QStringLiteral("Data od:"), edtStartDate, QStringLiteral("edtStartDate"),
        QStringLiteral("Początek okresu ważności stawki"));
    edtEndDate = new TNullableDateEdit(ClientArea());
    row(QStringLiteral("Data do:"), edtEndDate, QStringLiteral("edtEndDate"),
        QStringLiteral("Koniec okresu ważności stawki"));
    chkPodstawowa = new QCheckBox(QStringLiteral("Stawka podstawowa"), ClientArea());
    chkPodstawowa->setObjectName(QStringLiteral("chkPodstawowa"));
    form->addRow(chkPodstawowa);
    // The texts are column names and must match those of the row given to SetRow.
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(edtVAT, QStringLiteral("VAT"));
    BindField(edtSymbol, QStringLiteral("SYMBOL"));
    BindField(edtStartDate, QStringLiteral("START_DATE"));
    BindField(edtEndDate, QStringLiteral("END_DATE"));
    BindField(chkPodstawowa, QStringLiteral("B_PODSTAWOWA"));
    resize(340, 210);
}

void TEditVATForm::SetNameAndRateLocked(bool Locked)
{
    // The labels are dimmed together with their fields. The casts give the braced list a single
    // element type, which the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(lblNazwa), static_cast<QWidget*>(edtNazwa),
                       static_cast<QWidget*>(lblVAT), static_cast<QWidget*>(edtVAT)})
        w->setEnabled(!Locked);
}

QString TEditVATForm::EmptyNameMessage()
{
    return QStringLiteral("Proszę wypełnić pole nazwa.");
}

QString TEditVATForm::PeriodMessage()
{
    return QStringLiteral("Błędnie określony okres ważności stawki.");
}

bool TEditVATForm::Validate()
{
    // The text is trimmed for the test, so a name made only of spaces is refused too. Trimming
    // does not alter what the field holds.
    if (edtNazwa->text().trimmed().isEmpty()) {
        ShowError(EmptyNameMessage(), this, QStringLiteral("Kel"));
        SetFocusSafe(edtNazwa, true);
        return false;
    }
    // Reached only once the name has passed. The focus goes to the start date, whichever of the
    // two dates is wrong.
    if (!kel::vat::PeriodValid(edtStartDate->Date(), edtEndDate->Date())) {
        ShowError(PeriodMessage(), this, QStringLiteral("Kel"));
        SetFocusSafe(edtStartDate, true);
        return false;
    }
    return true;
}
