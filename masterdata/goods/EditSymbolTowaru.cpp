/*
 * Edits a pending row of a query that belongs to the caller, writing the typed symbol and the
 * picked customer straight into it and leaving the posting to the caller. FormShow fills the
 * controls from the row, ChooseCustomer runs the picker, and SetCustomer is the shared last step
 * of both: it writes the firm and shows its name. Writes are made only while the row is in insert
 * or edit, so with no row or a browsing one the dialog changes nothing.
 */
#include "masterdata/goods/EditSymbolTowaru.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// An empty SymbolField falls back to SYMBOL, so a launcher may pass an empty name on. Row is kept
// as a bare pointer and must outlive the dialog.
TEditSymbolTowaruForm::TEditSymbolTowaruForm(QWidget* Owner, kel::db::Connection* Connection, kel::db::Query* Row,
                                             const QString& GoodsName, const QString& SymbolField)
    : TBaseModalForm(Owner, Connection)
    , m_row(Row)
    , m_symbolField(SymbolField.isEmpty() ? QStringLiteral("SYMBOL") : SymbolField)
{
    setObjectName(QStringLiteral("EditSymbolTowaruForm"));
    setWindowTitle(QStringLiteral("Symbol towaru"));
    auto* form = new QFormLayout(ClientArea());
    form->setContentsMargins(10, 10, 10, 10);
    auto* customer = new QHBoxLayout;
    edtOdbiorca = new QLineEdit(ClientArea());
    edtOdbiorca->setObjectName(QStringLiteral("edtOdbiorca"));
    edtOdbiorca->setReadOnly(true);
    edtOdbiorca->setToolTip(QStringLiteral("Odbiorca, dla którego definiownay jest indywidualny symbol towaru"));
    btnOdbiorca = new QToolButton(ClientArea());
    btnOdbiorca->setText(QStringLiteral("..."));
    customer->addWidget(edtOdbiorca, 1);
    customer->addWidget(btnOdbiorca);
    form->addRow(QStringLiteral("Odbiorca:"), customer);
    lblTowar = new QLabel(GoodsName, ClientArea());
    lblTowar->setObjectName(QStringLiteral("lblTowar"));
    form->addRow(QStringLiteral("Towar:"), lblTowar);
    edtSymbol = new QLineEdit(ClientArea());
    edtSymbol->setObjectName(QStringLiteral("edtSymbol"));
    edtSymbol->setMaxLength(100);
    edtSymbol->setToolTip(QStringLiteral("Indywidualny symbol towaru związany z odbiorcą"));
    form->addRow(QStringLiteral("Symbol:"), edtSymbol);
    resize(420, 150);
    connect(btnOdbiorca, &QToolButton::clicked, this, [this] { ChooseCustomer(); });
    // textEdited comes from typing and not from setText, so the filling in FormShow is not written
    // back. A cleared box is stored as Null, not as an empty text.
    connect(edtSymbol, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (m_row && m_row->state() != kel::db::Query::State::Browse)
            m_row->setValue(m_symbolField, Text.isEmpty() ? QVariant() : QVariant(Text));
    });
}

void TEditSymbolTowaruForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Without a pending row there is nothing to load, and the boxes stay blank.
    if (!m_row || !m_row->isOpen() || m_row->state() == kel::db::Query::State::Browse)
        return;
    edtSymbol->setText(m_row->field(m_symbolField).asString());
    // 0 stands for no customer yet: a new row then keeps the customer box empty.
    const int firm = m_row->field(QStringLiteral("X_FIRMA")).asInteger();
    if (firm != 0)
        SetCustomer(firm);
    edtSymbol->setFocus();
}

void TEditSymbolTowaruForm::ChooseCustomer()
{
    // The variable goes in as the row's present customer and holds the picked one afterwards; a
    // cancelled picker or a firm of 0 leaves the row as it was.
    int firm = m_row ? m_row->field(QStringLiteral("X_FIRMA")).asInteger() : 0;
    if (ShowSelectKontrahentForm(firm, this, QString(), 0) && firm != 0)
        SetCustomer(firm);
}

void TEditSymbolTowaruForm::SetCustomer(int FirmId)
{
    // An equal id is not written again, so showing the stored customer from FormShow does not
    // touch the row.
    if (m_row && m_row->state() != kel::db::Query::State::Browse
        && m_row->field(QStringLiteral("X_FIRMA")).asInteger() != FirmId)
        m_row->setValue(QStringLiteral("X_FIRMA"), FirmId);
    // The id is already in the row by now: a failed lookup costs only the shown name, and an
    // unknown firm shows as an empty box.
    try {
        kel::db::Query q(QueryConnection(), QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"));
        q.setParams({FirmId});
        q.open();
        edtOdbiorca->setText(q.isEmpty() ? QString() : q.field(0).asString());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
}
