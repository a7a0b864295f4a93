/*
 * Carries values between a query row and the input controls bound to its fields. FormShow loads
 * the controls once; OK validates, stores them into the row and posts it; Cancel abandons a
 * pending row. setControl and controlValue are mirror images that pick the conversion by the
 * control's class, so a new kind of control needs a branch in both. The bindings and the row must
 * be set before the dialog is shown.
 */
#include "masterdata/common/BoundRowDialog.h"

#include "masterdata/common/AmountEdit.h"
#include "masterdata/common/NullableDateEdit.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

TBoundRowDialog::TBoundRowDialog(QWidget* Owner)
    : TBaseModalForm(Owner)
{
}

void TBoundRowDialog::BindField(QWidget* Control, const QString& Field)
{
    m_bindings.append({Control, Field});
}

void TBoundRowDialog::FormShow()
{
    TBaseModalForm::FormShow();
    // Loaded only on the first showing, so that showing the dialog again does not overwrite what
    // was typed.
    if (!m_loaded) {
        m_loaded = true;
        LoadControls();
    }
}

void TBoundRowDialog::setControl(QWidget* Control, const QVariant& Value)
{
    // TAmountEdit is a QLineEdit too and has to be tested first, here and in controlValue, or its
    // text would be handled as plain text.
    if (auto* amount = qobject_cast<TAmountEdit*>(Control)) {
        amount->setValue(Value.isNull() ? std::nullopt : kel::Decimal::parse(Value.toString().trimmed()));
    } else if (auto* e = qobject_cast<QLineEdit*>(Control)) {
        e->setText(Value.toString());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(Control)) {
        p->setPlainText(Value.toString());
    } else if (auto* c = qobject_cast<QComboBox*>(Control)) {
        c->setCurrentIndex(Value.isNull() ? -1 : c->findData(Value.toInt()));
    } else if (auto* d = qobject_cast<TNullableDateEdit*>(Control)) {
        d->SetDate(Value.isNull() ? std::nullopt : std::optional<QDate>(Value.toDate()));
    } else if (auto* s = qobject_cast<QSpinBox*>(Control)) {
        // Whole numbers arrive as the server's numeric text too ("23.00").
        const std::optional<kel::Decimal> n = kel::Decimal::parse(Value.toString().trimmed());
        s->setValue(n ? int(n->round(0).toLongLong()) : 0);
    } else if (auto* b = qobject_cast<QCheckBox*>(Control)) {
        b->setChecked(Value.typeId() == QMetaType::Bool ? Value.toBool() : Value.toInt() != 0);
    }
}

QVariant TBoundRowDialog::controlValue(QWidget* Control) const
{
    if (auto* amount = qobject_cast<TAmountEdit*>(Control))
        return amount->sqlValue();
    // An empty line edit is stored as a null of text type.
    if (auto* e = qobject_cast<QLineEdit*>(Control))
        return e->text().isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(Control))
        return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(Control))
        return c->currentIndex() < 0 ? QVariant(QMetaType(QMetaType::Int)) : c->currentData();
    if (auto* d = qobject_cast<TNullableDateEdit*>(Control))
        return d->Value();
    if (auto* s = qobject_cast<QSpinBox*>(Control))
        return s->value();
    if (auto* b = qobject_cast<QCheckBox*>(Control))
        return b->isChecked();
    return QVariant();
}

void TBoundRowDialog::LoadControls()
{
    if (!m_row)
        return;
    const bool inserting = m_row->state() == kel::db::Query::State::Insert;
    // No current row means nothing to load; a row being inserted is loaded regardless of its
    // number.
    if (!inserting && m_row->recNo() < 0)
        return;
    // A new row shows what the caller put into it (its defaults).
    for (const auto& [control, field] : m_bindings)
        if (m_row->hasField(field) || inserting)
            setControl(control, fieldValue(field));
}

QVariant TBoundRowDialog::fieldValue(const QString& Field) const
{
    try {
        return m_row->field(Field).value();
    } catch (const kel::db::DbError&) {
        // A new row without that field yet.
        return QVariant();
    }
}

void TBoundRowDialog::StoreControls()
{
    if (!m_row)
        return;
    for (const auto& [control, field] : m_bindings)
        m_row->setValue(field, controlValue(control));
}

void TBoundRowDialog::btnOKClick()
{
    // Comes first so that the mrNone set below on a failed check or post has the last word.
    TBaseModalForm::btnOKClick();
    if (!Validate()) {
        SetModalResult(mrNone);
        return;
    }
    if (!m_row)
        return;
    StoreControls();
    if (!m_postOnOk)
        return;
    kel::db::Connection& connection = m_row->connection();
    try {
        // In PostgreSQL a failed statement spoils the whole transaction. The savepoint confines a
        // refused post to itself, so the caller's earlier work survives and OK can be tried again.
        if (connection.inTransaction()) {
            kel::db::DbError error{QString()};
            if (!kel::db::RunUnderSavepoint(connection, [this] { m_row->post(); }, &error))
                throw error;
        } else {
            m_row->post();
        }
    } catch (const kel::db::DbError& e) {
        // The row stays pending with the values typed: the user may mend them.
        ShowError(e.message(), this);
        SetModalResult(mrNone);
    }
}

void TBoundRowDialog::btnCancelClick()
{
    TBaseModalForm::btnCancelClick();
    // A row no longer in the insert or edit state has nothing to cancel.
    if (m_row && (m_row->state() == kel::db::Query::State::Edit || m_row->state() == kel::db::Query::State::Insert))
        m_row->cancel();
}
