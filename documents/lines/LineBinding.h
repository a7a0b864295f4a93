#pragma once

// The editors of a line dialog bound to the fields of the caller's line
// row: the caller inserts or edits the row, binds, shows the dialog and
// posts or cancels. What the user types reaches the row at once; what the
// program writes into the row (a price the coupling computed, a price
// taken from a button) shows in its editor. The row's own field events go
// on reaching whoever listened before, and are given back when the binding
// ends, since the row outlives the dialog.
#include "documents/lines/PriceCoupling.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QDateEdit>
#include <QObject>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TDecimalEdit;

namespace kel::lines {

class TLineBinding : public QObject {
    Q_OBJECT
public:
    explicit TLineBinding(QObject* Parent = nullptr);
    ~TLineBinding() override;

    // Starts listening to the row's field events. A second attach first
    // ends the first.
    void attach(kel::db::Query& Row);
    void detach();
    bool attached() const { return m_row != nullptr; }
    kel::db::Query* row() const { return m_row; }
    bool hasField(const QString& Field) const;

    // Binds an editor to a field and shows the field's value in it. A field
    // the row does not hold binds nothing and returns false.
    bool bind(TDecimalEdit* Editor, const QString& Field);
    bool bind(QComboBox* Editor, const QString& Field);  // by item data (the row's id)
    bool bind(QLineEdit* Editor, const QString& Field);
    bool bind(QPlainTextEdit* Editor, const QString& Field);
    // A date that may be empty: the editor's minimum date stands for no
    // date and shows blank (the editor's special value text is set here).
    bool bind(QDateEdit* Editor, const QString& Field);

    // Runs after the field took a new value, typed or written.
    void onChange(const QString& Field, std::function<void()> Handler);

    QVariant value(const QString& Field) const;
    std::optional<kel::Decimal> decimal(const QString& Field) const;
    // Writes into the row; its editors follow.
    void setValue(const QString& Field, const QVariant& Value);

private:
    void fieldChanged(const QString& Field);
    void editorChanged(QWidget* Editor);
    void load(QWidget* Editor);
    QVariant editorValue(QWidget* Editor) const;

    kel::db::Query* m_row = nullptr;
    std::function<void(kel::db::Query&, const QString&)> m_previous;
    QHash<QWidget*, QString> m_editors;
    QHash<QString, QList<std::function<void()>>> m_handlers;
    QWidget* m_typing = nullptr;  // the editor whose change is being written
    bool m_loading = false;
};

// Couples CENANETTO and CENABRUTTO of the bound row at the rate in X_VAT
// and starts it; nothing when the row lacks either price.
std::unique_ptr<TPriceCoupling> CoupleLinePrices(TLineBinding& Binding, bool GrossPrices, QWidget* Owner);

// Fills a combo with the rows of Sql (first column the id, kept as item
// data; second the text shown). Throws DbError.
void FillLookup(QComboBox* Combo, kel::db::Connection& C, const QString& Sql, const QVariantList& Params = {});
// Fills a rate combo from a document's VAT query (its SQL and values):
// the rows' ID and NAZWA (the first two columns when it has no such
// names), in the query's order; the combo keeps the rate it showed.
void FillVatChoices(QComboBox* Combo, kel::db::Connection& C, const QString& Sql, const QVariantList& Params = {});

}  // namespace kel::lines
