/*
 * Builds the form for one bank account and ties each input to a column of the pending row.
 * Loading, storing and posting are the base dialog's work, driven by the bindings made in the
 * constructor. SetCurrencies has to run before the dialog is shown, because the row's currency is
 * found by searching the combo's items.
 */
#include "masterdata/bankaccounts/EditKontoBankowe.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

TEditKontoBankoweForm::TEditKontoBankoweForm(QWidget* Owner)
    : TBoundRowDialog(Owner)
{
    setWindowTitle(QStringLiteral("Konto bankowe"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    auto row = [&](const QString& caption, QWidget* control, const QString& name, const QString& hint) {
        control->setObjectName(name);
        control->setToolTip(hint);
        auto* label = new QLabel(caption, ClientArea());
        label->setBuddy(control);
        // A multi-line field needs its label at the top; a centred one would float halfway down
        // the box.
        if (qobject_cast<QPlainTextEdit*>(control))
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        form->addRow(label, control);
    };
    edtBank = new QLineEdit(ClientArea());
    edtBank->setMaxLength(100);
    row(QStringLiteral("Bank:"), edtBank, QStringLiteral("edtBank"), QStringLiteral("Nazwa banku"));
    edtNrKonta = new QLineEdit(ClientArea());
    edtNrKonta->setMaxLength(50);
    row(QStringLiteral("Konto:"), edtNrKonta, QStringLiteral("edtNrKonta"), QStringLiteral("Numer konta bankowego"));
    edtUwagi = new QLineEdit(ClientArea());
    edtUwagi->setMaxLength(250);
    row(QStringLiteral("Uwagi:"), edtUwagi, QStringLiteral("edtUwagi"), QStringLiteral("Dodatkowe uwagi"));
    edtSwift = new QLineEdit(ClientArea());
    edtSwift->setMaxLength(20);
    row(QStringLiteral("SWIFT:"), edtSwift, QStringLiteral("edtSwift"), QStringLiteral("Numer SWIFT"));
    cbWaluta = new QComboBox(ClientArea());
    row(QStringLiteral("Waluta:"), cbWaluta, QStringLiteral("cbWaluta"), QString());
    edtAdres = new QPlainTextEdit(ClientArea());
    edtAdres->setFixedHeight(60);
    row(QStringLiteral("Adres:"), edtAdres, QStringLiteral("edtAdres"), QString());
    BindField(edtBank, QStringLiteral("BANK"));
    BindField(edtNrKonta, QStringLiteral("NRKONTA"));
    BindField(edtUwagi, QStringLiteral("UWAGI"));
    BindField(edtSwift, QStringLiteral("SWIFT"));
    // Bound by item data, so the row gets the currency's ID, not the symbol shown.
    BindField(cbWaluta, QStringLiteral("X_WALUTA"));
    BindField(edtAdres, QStringLiteral("ADRESBANKU"));
    resize(440, 240);
}

void TEditKontoBankoweForm::SetCurrencies(kel::db::Query* Currencies)
{
    cbWaluta->clear();
    if (!Currencies || !Currencies->isOpen())
        return;
    // first() rewinds, so the one query the list holds can serve each opening of the editor.
    for (bool more = Currencies->first(); more; more = Currencies->next())
        cbWaluta->addItem(Currencies->field(QStringLiteral("SYMBOL")).asString(),
                          Currencies->field(QStringLiteral("ID")).asInteger());
    // Adding to an empty combo selects its first item; this undoes it, so that no currency is
    // preset by accident.
    cbWaluta->setCurrentIndex(-1);
}
