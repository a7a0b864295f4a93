#pragma once

// The expression language of templates: what stands between [ ] in a
// memo, in band conditions and in visibility tests. See README.md for the
// grammar; values are those of ReportTypes.h (numbers are exact Decimals).

#include "platform/report/ReportTypes.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <memory>
#include <vector>

namespace kel::report {

enum class SystemName { Page, TotalPages, Line };
enum class AggregateKind { Sum, Count };

struct ExprNode {
    enum class Kind { Literal, Variable, Field, System, Unary, Binary, Call, Aggregate };
    Kind kind = Kind::Literal;
    QVariant value;        // Literal
    QString name;          // Variable, Field (dataset), Call (function, lower case), Aggregate (band)
    QString field;         // Field
    int op = 0;            // Unary, Binary (ExprOp), System (SystemName), Aggregate (AggregateKind)
    bool running = false;  // Aggregate
    int position = 0;      // offset in the expression text
    std::vector<std::unique_ptr<ExprNode>> args;
    // Set when the expression is bound for a prepare run.
    int slot = -1;
    int slot2 = -1;
};

// Where the names of an expression come from and what they hold: the
// prepare run of the engine, or a test's own table.
class ExprEnvironment {
public:
    virtual ~ExprEnvironment() = default;
    // Binding: false when the name is unknown.
    virtual bool bindVariable(const QString& name, int& slot) = 0;
    virtual bool bindField(const QString& dataset, const QString& field, int& datasetSlot, int& fieldSlot) = 0;
    // An aggregate over a band; false with Error set when the band is no
    // data band.
    virtual bool bindAggregate(ExprNode& node, QString& error) = 0;
    // Values.
    virtual QVariant variableValue(int slot) = 0;
    virtual QVariant fieldValue(int datasetSlot, int fieldSlot) = 0;
    virtual QVariant systemValue(SystemName name) = 0;
    virtual QVariant aggregateValue(const ExprNode& node) = 0;
};

// A parsed expression.
class Expression {
public:
    Expression() = default;
    // Parses Text; false with Error and the offset of the fault set.
    bool parse(QStringView text, QString* error = nullptr, int* errorPosition = nullptr);
    bool isEmpty() const { return !m_root; }
    const QString& source() const { return m_source; }
    const ExprNode* root() const { return m_root.get(); }

    // Resolves every name; false with Error naming the first unknown one.
    bool bind(ExprEnvironment& env, QString* error = nullptr);
    // Evaluates; throws ReportException (message only) on a fault such as
    // a division by zero or a type that does not fit the operator.
    QVariant evaluate(ExprEnvironment& env) const;
    // Whether the expression uses TotalPages# (the engine then runs twice).
    bool usesTotalPages() const;

private:
    std::shared_ptr<ExprNode> m_root;
    QString m_source;
};

// Evaluates one node (an aggregate's argument).
QVariant EvaluateNode(const ExprNode& node, ExprEnvironment& env);
// Truth of a value: true, a non-zero number, a non-empty text, a date.
bool IsTrue(const QVariant& value);

// The text of a memo: literal pieces and [expression] pieces. "[[" in the
// text stands for a literal "[".
struct TextSegment {
    bool literal = true;
    QString text;            // the literal, or the expression's source
    Expression expression;   // when not literal
};

// Splits template text into segments; false with Error and the offset of
// the fault set (an unclosed "[", a faulty expression).
bool ParseMemoText(const QString& text, std::vector<TextSegment>& out, QString* error = nullptr,
                   int* errorPosition = nullptr);
// The template text of segments ("[" of literals written "[[").
QString MemoSourceText(const std::vector<TextSegment>& segments);

} // namespace kel::report
