/*
 * Builds one edit form for three tables, with a currency box when the table needs one. The
 * constructor creates the controls, binds them to columns of the table given to SetEditTable, and
 * fills the currency list. The three small classes at the end only choose the table, the caption
 * and whether there is a currency. The OK button follows the name field through nameChanged, both
 * while typing and when the form is shown.
 */
#include "masterdata/warehouses/WarehouseEditors.h"

#include "ui/vornControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TWarehouseEditForm::TWarehouseEditForm(QWidget* Owner, const QString& Table, const QString& Caption,
                                       bool WithCurrency)
    : TBaseEditForm(Owner)
{
    setWindowTitle(Caption);
    SetEditTable(Table);
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(8, 8, 8, 8);
    // Names the control, makes it the label's buddy and adds both as a row; the name is the
    // control's object name, not the column it is bound to.
    auto row = [&](const QString& caption, QWidget* control, const QString& name) {
        control->setObjectName(name);
        auto* label = new QLabel(caption, ClientArea());
        label->setBuddy(control);
        // A tall text box would otherwise have its label centred beside it instead of level with
        // its first line.
        if (qobject_cast<QPlainTextEdit*>(control))
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        form->addRow(label, control);
    };
    edtNazwa = new QLineEdit(ClientArea());
    // The name limit depends on the table: 64 characters for a desk or a bank, 100 for a
    // warehouse; the symbol below has 16 and 10.
    edtNazwa->setMaxLength(WithCurrency ? 64 : 100);
    row(QStringLiteral("Nazwa:"), edtNazwa, QStringLiteral("edtNazwa"));
    edtUwagi = new QPlainTextEdit(ClientArea());
    row(QStringLiteral("Opis:"), edtUwagi, QStringLiteral("edtUwagi"));
    edtSymbol = new QLineEdit(ClientArea());
    edtSymbol->setMaxLength(WithCurrency ? 16 : 10);
    row(QStringLiteral("Symbol:"), edtSymbol, QStringLiteral("edtSymbol"));
    BindField(edtNazwa, QStringLiteral("NAZWA"));
    BindField(edtUwagi, QStringLiteral("UWAGI"));
    BindField(edtSymbol, QStringLiteral("SYMBOL"));
    if (WithCurrency) {
        cbWaluta = new QComboBox(ClientArea());
        row(QStringLiteral("Waluta:"), cbWaluta, QStringLiteral("cbWaluta"));
        // The currencies are read once, during construction, and a DbError from this query is not
        // caught here.
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY UPPER( NAZWA )"));
        q.open();
        for (bool more = q.first(); more; more = q.next())
            cbWaluta->addItem(q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("ID")).asInteger());
        // A combo box selects its first item when it is filled; clearing that keeps the first
        // currency from passing as the user's choice.
        cbWaluta->setCurrentIndex(-1);
        BindField(cbWaluta, QStringLiteral("X_WALUTA"));
        // These checks belong to desks and banks; for a warehouse this constructor adds none, and
        // the OK button alone guards the name.
        RequiredFields().Add(QStringLiteral("nazwa"), QStringLiteral("Nazwa"), edtNazwa);
        RequiredFields().Add(QStringLiteral("symbol"), QStringLiteral("Symbol"), edtSymbol);
        RequiredFields().Add(QStringLiteral("x_waluta"), QStringLiteral("Waluta"), cbWaluta);
    }
    connect(edtNazwa, &QLineEdit::textChanged, this, [this] { nameChanged(); });
    // An empty field has sent no textChanged yet, so the button's first state is set by hand.
    nameChanged();
    resize(380, 200);
}

void TWarehouseEditForm::nameChanged()
{
    // Spaces alone do not count as a name.
    btnOK->setEnabled(!edtNazwa->text().trimmed().isEmpty());
}

void TWarehouseEditForm::FormShow()
{
    TBaseEditForm::FormShow();
    // A new row starts blank: nothing to save yet.
    nameChanged();
    SetFocusSafe(edtNazwa);
}

// Without a currency cbWaluta stays null, so code that uses it must not assume it is there.
TEditMagazynForm::TEditMagazynForm(QWidget* Owner)
    : TWarehouseEditForm(Owner, QStringLiteral("MAGAZYN"), QStringLiteral("Magazyn"), false)
{
}

TEditKasaForm::TEditKasaForm(QWidget* Owner)
    : TWarehouseEditForm(Owner, QStringLiteral("KASA"), QStringLiteral("Kasa"), true)
{
}

TEditBankForm::TEditBankForm(QWidget* Owner)
    : TWarehouseEditForm(Owner, QStringLiteral("BANK"), QStringLiteral("Bank"), true)
{
}
