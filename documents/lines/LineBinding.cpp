/*
 * Keeps dialog editors and the fields of one row in step, both ways. A user's change goes through
 * editorChanged into the row; the row's event comes back through fieldChanged, which reloads the
 * field's other editors and runs its handlers. m_loading marks writes into an editor and m_typing
 * the editor being written from, so a change doesn't circle. attach must come before bind, since
 * without a row no field exists, and a combo needs its items before it is bound. The price
 * coupling hangs on the same handlers.
 */
#include "documents/lines/LineBinding.h"

#include "ui/DecimalEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using kel::Decimal;
using kel::db::Query;

namespace kel::lines {

TLineBinding::TLineBinding(QObject* Parent) : QObject(Parent) {}

TLineBinding::~TLineBinding() { detach(); }

void TLineBinding::attach(Query& Row)
{
    // Detaching first gives an earlier row its listener back before m_previous is overwritten with
    // the new row's.
    detach();
    m_row = &Row;
    m_previous = Row.fieldChanged;
    Row.fieldChanged = [this](Query& q, const QString& f) {
        fieldChanged(f);
        if (m_previous)
            m_previous(q, f);
    };
}

// Writes the saved listener back into the row, so the row must still exist here and when the
// destructor runs. Editor signals stay connected and m_handlers is kept; emptying m_editors is
// what silences the editors.
void TLineBinding::detach()
{
    if (!m_row)
        return;
    m_row->fieldChanged = m_previous;
    m_previous = nullptr;
    m_row = nullptr;
    m_editors.clear();
}

bool TLineBinding::hasField(const QString& Field) const
{
    return m_row && m_row->hasField(Field);
}

bool TLineBinding::bind(TDecimalEdit* Editor, const QString& Field)
{
    if (!hasField(Field))
        return false;
    // The editor is registered before load, which looks its field up in m_editors, and connected
    // after it, so showing the first value writes nothing back. Lower case matches the key
    // fieldChanged searches for.
    m_editors.insert(Editor, Field.toLower());
    load(Editor);
    connect(Editor, &TDecimalEdit::valueChanged, this, [this, Editor] { editorChanged(Editor); });
    return true;
}

bool TLineBinding::bind(QComboBox* Editor, const QString& Field)
{
    if (!hasField(Field))
        return false;
    m_editors.insert(Editor, Field.toLower());
    load(Editor);
    connect(Editor, &QComboBox::currentIndexChanged, this, [this, Editor] { editorChanged(Editor); });
    return true;
}

bool TLineBinding::bind(QLineEdit* Editor, const QString& Field)
{
    if (!hasField(Field))
        return false;
    m_editors.insert(Editor, Field.toLower());
    load(Editor);
    connect(Editor, &QLineEdit::textChanged, this, [this, Editor] { editorChanged(Editor); });
    return true;
}

bool TLineBinding::bind(QPlainTextEdit* Editor, const QString& Field)
{
    if (!hasField(Field))
        return false;
    m_editors.insert(Editor, Field.toLower());
    load(Editor);
    connect(Editor, &QPlainTextEdit::textChanged, this, [this, Editor] { editorChanged(Editor); });
    return true;
}

bool TLineBinding::bind(QDateEdit* Editor, const QString& Field)
{
    if (!hasField(Field))
        return false;
    // Qt shows the special text in place of the minimum date only when that text isn't empty,
    // hence a single space. A text the editor already has is kept.
    if (Editor->specialValueText().isEmpty())
        Editor->setSpecialValueText(QStringLiteral(" "));
    m_editors.insert(Editor, Field.toLower());
    load(Editor);
    connect(Editor, &QDateEdit::dateChanged, this, [this, Editor] { editorChanged(Editor); });
    return true;
}

void TLineBinding::onChange(const QString& Field, std::function<void()> Handler)
{
    m_handlers[Field.toLower()].append(std::move(Handler));
}

QVariant TLineBinding::value(const QString& Field) const
{
    if (!hasField(Field))
        return {};
    return m_row->field(Field).value();
}

// A null field gives nothing rather than 0, so a missing price can be told from a price of zero.
std::optional<Decimal> TLineBinding::decimal(const QString& Field) const
{
    if (!hasField(Field) || m_row->field(Field).isNull())
        return std::nullopt;
    return m_row->field(Field).asDecimal();
}

void TLineBinding::setValue(const QString& Field, const QVariant& Value)
{
    if (m_row)
        m_row->setValue(Field, Value);
}

void TLineBinding::fieldChanged(const QString& Field)
{
    const QString f = Field.toLower();
    // The editor being typed in is skipped, since reloading it would replace the text under the
    // user's cursor.
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        if (it.value() == f && it.key() != m_typing)
            load(it.key());
    // Copied: a handler may add handlers or change other fields.
    const auto handlers = m_handlers.value(f);
    for (const auto& h : handlers)
        h();
}

void TLineBinding::editorChanged(QWidget* Editor)
{
    // An editor of an earlier binding keeps its signal; it writes nothing now.
    if (m_loading || !m_row || !m_editors.contains(Editor))
        return;
    // Writes can nest: a handler run by this write may lead to another editor's change. The outer
    // editor is put back afterwards, also when setValue throws.
    QWidget* outer = m_typing;
    m_typing = Editor;
    try {
        m_row->setValue(m_editors.value(Editor), editorValue(Editor));
    } catch (...) {
        m_typing = outer;
        throw;
    }
    m_typing = outer;
}

QVariant TLineBinding::editorValue(QWidget* Editor) const
{
    // TDecimalEdit is itself a QLineEdit, so it has to be tested before the plain line edit, here
    // and in load. Empty editors, no selection and the minimum date all become a null value.
    if (auto* n = qobject_cast<TDecimalEdit*>(Editor))
        return n->sqlValue();
    if (auto* c = qobject_cast<QComboBox*>(Editor))
        return c->currentIndex() < 0 ? QVariant() : c->currentData();
    if (auto* e = qobject_cast<QLineEdit*>(Editor))
        return e->text().isEmpty() ? QVariant() : QVariant(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(Editor))
        return p->toPlainText().isEmpty() ? QVariant() : QVariant(p->toPlainText());
    if (auto* d = qobject_cast<QDateEdit*>(Editor))
        return d->date() == d->minimumDate() ? QVariant() : QVariant(d->date());
    return {};
}

void TLineBinding::load(QWidget* Editor)
{
    const QVariant v = m_row->field(m_editors.value(Editor)).value();
    m_loading = true;
    if (auto* n = qobject_cast<TDecimalEdit*>(Editor)) {
        n->setValue(v.isNull() ? std::nullopt : std::optional<Decimal>(m_row->field(m_editors.value(Editor)).asDecimal()));
    } else if (auto* c = qobject_cast<QComboBox*>(Editor)) {
        int index = -1;
        // Ids are compared as whole numbers. With item data 3, 7, 9 and the value 7 the index is
        // 1; a null or unlisted id leaves -1, no selection.
        if (!v.isNull())
            for (int i = 0; i < c->count(); ++i)
                if (c->itemData(i).toLongLong() == v.toLongLong())
                    index = i;
        c->setCurrentIndex(index);
    } else if (auto* e = qobject_cast<QLineEdit*>(Editor)) {
        e->setText(v.toString());
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(Editor)) {
        // Setting the same text again would reset the cursor and the undo history.
        if (p->toPlainText() != v.toString())
            p->setPlainText(v.toString());
    } else if (auto* d = qobject_cast<QDateEdit*>(Editor)) {
        d->setDate(v.isNull() ? d->minimumDate() : v.toDate());
    }
    m_loading = false;
}

std::unique_ptr<TPriceCoupling> CoupleLinePrices(TLineBinding& Binding, bool GrossPrices, QWidget* Owner)
{
    const QString net = QStringLiteral("CENANETTO"), gross = QStringLiteral("CENABRUTTO"), vat = QStringLiteral("X_VAT");
    if (!Binding.hasField(net) || !Binding.hasField(gross))
        return nullptr;
    TPriceCoupling::TAccess access;
    // The accessors and handlers hold Binding by reference, so it must outlive the coupling.
    // Prices are written as text with two decimals, and through the binding, so their editors
    // follow.
    access.Net = [&Binding, net] { return Binding.decimal(net); };
    access.Gross = [&Binding, gross] { return Binding.decimal(gross); };
    access.SetNet = [&Binding, net](const Decimal& v) { Binding.setValue(net, v.toString(2)); };
    access.SetGross = [&Binding, gross](const Decimal& v) { Binding.setValue(gross, v.toString(2)); };
    access.VatId = [&Binding, vat] { return Binding.value(vat); };
    auto coupling = std::make_unique<TPriceCoupling>(Binding.row()->connection(), std::move(access), GrossPrices, Owner);
    // The handlers go with the coupling: a weak view keeps a later
    // binding from calling into a coupling that is gone.
    TPriceCoupling* p = coupling.get();
    auto alive = std::make_shared<bool>(true);
    coupling->onDestroyed = [alive] { *alive = false; };
    Binding.onChange(net, [p, alive] { if (*alive) p->netChanged(); });
    Binding.onChange(gross, [p, alive] { if (*alive) p->grossChanged(); });
    Binding.onChange(vat, [p, alive] { if (*alive) p->vatChanged(); });
    // Started last, when the accessors and all three handlers are in place.
    coupling->setBound(true);
    return coupling;
}

void FillLookup(QComboBox* Combo, kel::db::Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.open();
    // Refilling moves the current index; with signals blocked no bound field is written by that.
    const QSignalBlocker block(Combo);
    Combo->clear();
    for (q.first(); !q.eof(); q.next())
        Combo->addItem(q.field(1).asString(), q.field(0).value());
    Combo->setCurrentIndex(-1);
}

void FillVatChoices(QComboBox* Combo, kel::db::Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.open();
    // Columns are found by name, otherwise by position: 0 for the id, 1 for the text.
    const int id = q.hasField(QStringLiteral("ID")) ? q.fieldIndex(QStringLiteral("ID")) : 0;
    const int text = q.hasField(QStringLiteral("NAZWA")) ? q.fieldIndex(QStringLiteral("NAZWA")) : 1;
    const QVariant current = Combo->currentData();
    const QSignalBlocker block(Combo);
    Combo->clear();
    for (bool ok = q.first(); ok; ok = q.next())
        Combo->addItem(q.field(text).asString(), q.field(id).asInteger());
    // A rate that the new list no longer holds makes findData return -1, so nothing is selected.
    Combo->setCurrentIndex(current.isValid() ? Combo->findData(current) : -1);
}

}  // namespace kel::lines
