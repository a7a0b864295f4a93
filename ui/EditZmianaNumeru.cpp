/*
 * Asks for a document number in a single text field, which the launcher fills with SetNumber and
 * reads back with Number.
 */
#include "ui/EditZmianaNumeru.h"

#include <QFormLayout>
#include <QLineEdit>

TEditZmianaNumeruForm::TEditZmianaNumeruForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    setObjectName(QStringLiteral("EditZmianaNumeruForm"));
    setWindowTitle(QStringLiteral("Zmiana numeru dokumentu"));
    resize(360, 120);
    auto* form = new QFormLayout(ClientArea());
    edtNumer = new QLineEdit(ClientArea());
    edtNumer->setObjectName(QStringLiteral("edtNumer"));
    // NR columns hold 25 characters.
    edtNumer->setMaxLength(25);
    form->addRow(QStringLiteral("Numer dokumentu:"), edtNumer);
}

void TEditZmianaNumeruForm::SetNumber(const QString& Number)
{
    edtNumer->setText(Number);
}

QString TEditZmianaNumeruForm::Number() const
{
    return edtNumer->text();
}

// The whole number is selected once the base class has done its part, so the first key typed
// replaces it.
void TEditZmianaNumeruForm::FormShow()
{
    TBaseModalForm::FormShow();
    edtNumer->setFocus();
    edtNumer->selectAll();
}
