/*
 * Edits one table row in a modal form, with QEdit holding the row and m_bindings linking controls
 * to its fields. SetEditTable and BindField prepare the form; FormShow then opens the row, or
 * starts an insert, and fills the controls. From then on each change signal of a bound control
 * writes to the field and sets m_modified. OK checks and posts the row, Cancel discards it.
 * m_loading separates filling the controls from edits by the user.
 */
#include "ui/BaseEditForm.h"

#include "core/MirtDM.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>

TBaseEditForm::TBaseEditForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    build();
}

TBaseEditForm::TBaseEditForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, Connection)
{
    build();
}

TBaseEditForm::TBaseEditForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, AppWindow, CallerForm, Connection)
{
    build();
}

// The SQL is a placeholder that SetEditTable replaces. QEdit is created here only when there is a
// connection, so SetEditTable needs one.
void TBaseEditForm::build()
{
    btnOK->setToolTip(QString());
    btnCancel->setToolTip(QString());
    if (Connection())
        QEdit = CreateQuery(QStringLiteral("SELECT * FROM TABELA WHERE ID = :RECORD_ID"));
}

void TBaseEditForm::SetEditTable(const QString& Table, const QString& Sql)
{
    // The name is lowercased before quoting because PostgreSQL folds unquoted names to lower case
    // but matches quoted ones exactly: Klienci must be asked for as "klienci". A custom Sql has to
    // keep the :RECORD_ID parameter, which FormShow sets.
    QEdit->setSql(Sql.isEmpty()
                      ? QStringLiteral("SELECT * FROM %1 WHERE ID = :RECORD_ID").arg(kel::db::Connection::quoteIdentifier(Table.toLower()))
                      : Sql);
    QEdit->setUpdateTable(Table);
}

void TBaseEditForm::FormShow()
{
    TBaseModalForm::FormShow();
    QEdit->setParam(QStringLiteral("RECORD_ID"), m_recordId);
    QEdit->open();
    // A record id of 0 means a new record. The query is opened first all the same, and the insert
    // starts on it. m_recordId must therefore be set before the form is shown.
    if (m_recordId == 0)
        QEdit->insert();
    m_modified = false;
    loadControls();
}

void TBaseEditForm::AfterFirstPaint()
{
    TBaseModalForm::AfterFirstPaint();
    if (m_firstPaint) {
        m_firstPaint = false;
        AfterFirstPaintEdit();
    }
}

void TBaseEditForm::beginEdit()
{
    // A query already inserting or editing is left in that state, and an empty result has no row
    // to edit.
    if (QEdit->state() == kel::db::Query::State::Browse && !QEdit->isEmpty())
        QEdit->edit();
}

// Counts as a modification even when Value equals what the field already holds.
void TBaseEditForm::SetFieldValue(const QString& FieldName, const QVariant& Value)
{
    beginEdit();
    QEdit->setValue(FieldName, Value);
    m_modified = true;
}

void TBaseEditForm::BindField(QWidget* Control, const QString& FieldName)
{
    // Amounts go through the exact decimal editor only: a spin box of
    // doubles would change 99999999999999.99 into ...98.
    if (qobject_cast<QDoubleSpinBox*>(Control))
        throw std::logic_error("a numeric field binds a TDecimalEdit, not a QDoubleSpinBox");
    // A control of a type not listed below is still recorded but gets no signal, and controlValue
    // returns null for it.
    m_bindings.insert(Control, FieldName);
    auto changed = [this, Control] { controlChanged(Control); };
    if (auto* n = qobject_cast<TDecimalEdit*>(Control))
        connect(n, &TDecimalEdit::valueChanged, this, changed);
    else if (auto* e = qobject_cast<QLineEdit*>(Control))
        connect(e, &QLineEdit::textChanged, this, changed);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(Control))
        connect(p, &QPlainTextEdit::textChanged, this, changed);
    else if (auto* c = qobject_cast<QComboBox*>(Control))
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    else if (auto* d = qobject_cast<QDateEdit*>(Control))
        connect(d, &QDateEdit::dateChanged, this, changed);
    else if (auto* s = qobject_cast<QSpinBox*>(Control))
        connect(s, &QSpinBox::valueChanged, this, changed);
    else if (auto* b = qobject_cast<QCheckBox*>(Control))
        connect(b, &QCheckBox::toggled, this, changed);
}

// An empty line edit gives null, whereas an empty plain text editor gives an empty string. A combo
// box gives the item's data, or its index when the item has none, and null when nothing is
// selected. loadControls has to read values back by the same convention.
QVariant TBaseEditForm::controlValue(QWidget* Control) const
{
    if (auto* n = qobject_cast<TDecimalEdit*>(Control))
        return n->sqlValue();
    if (auto* e = qobject_cast<QLineEdit*>(Control))
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(Control))
        return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(Control)) {
        if (c->currentIndex() < 0)
            return QVariant();
        const QVariant data = c->currentData();
        return data.isValid() ? data : QVariant(c->currentIndex());
    }
    if (auto* d = qobject_cast<QDateEdit*>(Control))
        return d->date();
    if (auto* s = qobject_cast<QSpinBox*>(Control))
        return s->value();
    if (auto* b = qobject_cast<QCheckBox*>(Control))
        return b->isChecked();
    return QVariant();
}

void TBaseEditForm::controlChanged(QWidget* Control)
{
    // Filling a control fires its change signal. Without the m_loading test, opening a record
    // would write its values back and mark it modified.
    if (m_loading || !QEdit->isOpen())
        return;
    SetFieldValue(m_bindings.value(Control), controlValue(Control));
}

void TBaseEditForm::loadControls()
{
    m_loading = true;
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it) {
        QWidget* w = it.key();
        if (!QEdit->hasField(it.value()))
            continue;
        const kel::db::Field f = QEdit->field(it.value());
        if (auto* n = qobject_cast<TDecimalEdit*>(w))
            n->setValue(f.isNull() ? std::nullopt : std::optional<kel::Decimal>(f.asDecimal()));
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(f.asString());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
            p->setPlainText(f.asString());
        else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // Looks for an item whose data equals the field. If none matches and the first item
            // carries no data, the value is taken as an index: with plain items and a field of 2,
            // findData gives -1 and item 2 is selected. In a list with data an unknown value
            // leaves nothing selected.
            int idx = f.isNull() ? -1 : c->findData(f.value());
            if (idx < 0 && !f.isNull() && c->itemData(0).isNull())
                idx = f.asInteger();
            c->setCurrentIndex(idx);
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            // QDateEdit has no empty value, so a null date leaves the date it already shows.
            if (f.asDate().isValid())
                d->setDate(f.asDate());
        } else if (auto* s = qobject_cast<QSpinBox*>(w))
            s->setValue(f.asInteger());
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            b->setChecked(f.asBoolean());
    }
    m_loading = false;
}

void TBaseEditForm::PostEditor(QWidget* Editor)
{
    // Editors write on every change; a bound editor only needs its last
    // value handed over when it changed without a signal.
    if (m_bindings.contains(Editor) && !m_loading && QEdit->isOpen()) {
        const QString field = m_bindings.value(Editor);
        const QVariant v = controlValue(Editor);
        // A null field and an invalid value count as equal, so an empty line edit over a null
        // field does not mark the record modified.
        if (QEdit->hasField(field) && QEdit->field(field).value() != v
            && !(QEdit->field(field).isNull() && !v.isValid()))
            SetFieldValue(field, v);
    }
}

void TBaseEditForm::btnOKClick()
{
    // Comes first because the required-field check and the m_modified test below depend on the
    // field values being up to date.
    PostActiveEditor();
    m_closedByButton = true;
    if (PanelBottom->isVisible() && btnOK->isVisible())
        btnOK->setFocus();
    if (!RequiredFields().Check(*QEdit)) {
        SetModalResult(mrNone);
        return;
    }
    // A new record that nobody touched is in insert state but not modified, so OK passes it by
    // without writing a row.
    if (m_modified && QEdit->state() != kel::db::Query::State::Browse) {
        if (!ValidateData()) {
            SetModalResult(mrNone);
            return;
        }
        // Inside the window's own transaction the write goes under a
        // savepoint: a failure (another workstation holding the row past the
        // lock timeout, a refused value) undoes only this write, so the
        // window's other work stays and OK can be pressed again.
        try {
            kel::db::Connection& c = QEdit->connection();
            if (c.inTransaction()) {
                kel::db::Savepoint step(c);
                QEdit->post();
                // Reached only when the post succeeded; an exception skips it, and the savepoint
                // is then undone as step goes out of scope.
                step.release();
            } else {
                QEdit->post();
            }
        } catch (const kel::db::DbError& e) {
            QueryPostError(e.message());
            SetModalResult(mrNone);
            return;
        }
        // Cleared only after a successful post, so after a failure the values still count as
        // unsaved and the next OK tries them again.
        m_modified = false;
        AfterSave();
        SetModalResult(mrOk);
    }
    TBaseModalForm::btnOKClick();
}

void TBaseEditForm::QueryPostError(const QString& Message)
{
    // The sink is registered before messageSink() is used, so the request below has a dialog to go
    // to.
    RegisterMirtDialogSink();
    kel::ui::DialogRequest request;
    request.kind = kel::ui::DialogKind::SystemBox;
    request.owner = this;
    request.caption = QApplication::applicationDisplayName();
    request.text = QStringLiteral("Błąd przy zatwierdzaniu zmian:\r\n") + Message;
    request.showOk = true;
    request.centred = false;
    kel::ui::messageSink().show(request);
}

void TBaseEditForm::btnCancelClick()
{
    TBaseModalForm::btnCancelClick();
    m_closedByButton = true;
    // The state is tested as well as the flag, because an untouched new record has m_modified
    // false yet still has an insert pending.
    if (m_modified || QEdit->state() != kel::db::Query::State::Browse)
        QEdit->cancel();
    m_modified = false;
}

// Saves a new record before OK, for callers that need its id early. An existing or unmodified
// record is not posted and Id comes back unchanged. A nonzero Id, say 7, is also returned after
// the post, without asking the sequence. There is no validation here, and a database error passes
// to the caller.
int TBaseEditForm::PostAndGetId(const QString& SequenceName, int Id)
{
    if (m_recordId != 0 || !m_modified)
        return Id;
    QEdit->post();
    m_modified = false;
    if (!SequenceName.isEmpty() && Id == 0) {
        // Both branches use QEdit's own connection, because CURRVAL is kept per session and
        // another connection would not see the value this insert drew.
        if (DM)
            return DM->CurrValOn(SequenceName, QEdit->connection());
        kel::db::Query q(QEdit->connection(), QStringLiteral("SELECT CURRVAL(:SEQ)"));
        q.setParam(QStringLiteral("SEQ"), SequenceName);
        q.open();
        return q.field(0).asInteger();
    }
    return Id;
}
