/*
 * Shows a modal form with two text fields and hands their contents back as strings. It touches no
 * document row itself, so the caller fills it with SetTexts before showing it and takes Text and
 * Symbol afterwards.
 */
#include "documents/warehouse/TrescSymbol.h"

#include <QFormLayout>
#include <QLineEdit>

TEditTrescSymbolForm::TEditTrescSymbolForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    setObjectName(QStringLiteral("TEditTrescSymbolForm"));
    setWindowTitle(QStringLiteral("Treść i symbol na wydruku"));
    auto* form = new QFormLayout(ClientArea());
    edtTresc = new QLineEdit(ClientArea());
    edtTresc->setObjectName(QStringLiteral("edtTresc"));
    // The widths of WZ_X_TOWAR.TRESC and TRESCSYMBOL.
    edtTresc->setMaxLength(200);
    edtTresc->setMinimumWidth(360);
    edtSymbol = new QLineEdit(ClientArea());
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    edtSymbol->setMaxLength(100);
    form->addRow(QStringLiteral("Treść:"), edtTresc);
    form->addRow(QStringLiteral("Symbol:"), edtSymbol);
}

// QLineEdit cuts text set here to the field's maximum length too, not only what is typed.
void TEditTrescSymbolForm::SetTexts(const QString& Text, const QString& Symbol)
{
    edtTresc->setText(Text);
    edtSymbol->setText(Symbol);
}

QString TEditTrescSymbolForm::Text() const
{
    return edtTresc->text();
}

QString TEditTrescSymbolForm::Symbol() const
{
    return edtSymbol->text();
}
