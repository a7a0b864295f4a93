/*
 * Turns expression text into a tree, ties its names to an environment and computes its value.
 * Expression::parse runs a recursive-descent Parser, bind() then stores the environment's slots in
 * the nodes, and evaluate() walks the tree with those slots, so the calls have to come in that
 * order. Syntax errors are returned with a position, while errors met during evaluation leave as a
 * ReportException. ParseMemoText applies the same parser to the bracketed parts of a memo, and
 * MemoSourceText writes the segments back as text.
 */
#include "platform/report/ReportExpression.h"

#include "platform/base/NumberFormat.h"

#include <QDate>
#include <QDateTime>

namespace kel::report {

namespace {

// These codes go into ExprNode::op of Unary and Binary nodes only. In a System node the same
// member holds a SystemName and in an Aggregate node an AggregateKind, so look at kind before
// reading op.
enum ExprOp { OpOr, OpAnd, OpNot, OpEq, OpNe, OpLt, OpLe, OpGt, OpGe, OpAdd, OpSub, OpMul, OpDiv, OpIntDiv, OpMod, OpNeg };

// Used for errors that depend on values, such as a division by zero. Syntax errors go through
// ParseFault instead, and Expression::parse catches only that.
[[noreturn]] void fail(const QString& message)
{
    throw ReportException(ReportError{message});
}

// The position is an offset into the text given to the parser; ParseMemoText shifts it to the
// whole memo.
struct ParseFault {
    QString message;
    int position;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

struct FunctionInfo {
    const char* name;
    int minArgs;
    int maxArgs;
};

// Names are in lower case because parseCall looks them up lowercased. The argument limits are
// checked while parsing, and callFunction relies on them when it indexes its arguments. A new
// function needs a row here and a branch there; sum and count become Aggregate nodes and don't
// reach callFunction.
const FunctionInfo functions[] = {
    {"iif", 3, 3},        {"sum", 2, 3},       {"count", 1, 2},     {"formatfloat", 2, 2}, {"formatdate", 1, 2},
    {"trim", 1, 1},       {"uppercase", 1, 1}, {"lowercase", 1, 1}, {"length", 1, 1},      {"copy", 3, 3},
    {"round", 1, 2},      {"abs", 1, 1},
};

const FunctionInfo* findFunction(const QString& lower)
{
    for (const FunctionInfo& f : functions)
        if (lower == QLatin1String(f.name))
            return &f;
    return nullptr;
}

// One method per precedence level, from the loosest: or, and, not, comparison, + and -, * / div
// mod, sign, single value. Each level reads its operands through the next tighter one, so 1 + 2 *
// 3 becomes 1 + (2 * 3). The cursor p is shared by them all and moves forward only.
class Parser {
public:
    explicit Parser(QStringView text) : s(text) {}

    std::unique_ptr<ExprNode> parseAll()
    {
        auto node = parseOr();
        skip();
        // Text left after a full expression is an error: "1 2" yields the literal 1 and then a
        // fault at offset 2.
        if (p < s.size())
            throw ParseFault{QStringLiteral("nieoczekiwany znak „%1”").arg(s[p]), int(p)};
        return node;
    }

private:
    QStringView s;
    qsizetype p = 0;

    void skip()
    {
        while (p < s.size() && s[p].isSpace())
            ++p;
    }
    // Blanks are skipped even when the token doesn't match, so a failed peek or eat may still
    // advance p, but only over blanks.
    bool peek(QStringView t)
    {
        skip();
        return s.mid(p).startsWith(t);
    }
    bool eat(QStringView t)
    {
        if (!peek(t))
            return false;
        p += t.size();
        return true;
    }
    bool keyword(QStringView k)
    {
        skip();
        if (!s.mid(p).startsWith(k, Qt::CaseInsensitive))
            return false;
        // The word has to end here, or a name beginning with the keyword would be split: "order"
        // must not be read as "or" followed by "der".
        const qsizetype end = p + k.size();
        if (end < s.size() && isIdentChar(s[end]))
            return false;
        p = end;
        return true;
    }
    std::unique_ptr<ExprNode> make(ExprNode::Kind kind, qsizetype at)
    {
        auto n = std::make_unique<ExprNode>();
        n->kind = kind;
        n->position = int(at);
        return n;
    }
    std::unique_ptr<ExprNode> binary(int op, std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b, qsizetype at)
    {
        auto n = make(ExprNode::Kind::Binary, at);
        n->op = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<ExprNode> parseOr()
    {
        auto left = parseAnd();
        for (;;) {
            const qsizetype at = p;
            if (!keyword(u"or"))
                return left;
            left = binary(OpOr, std::move(left), parseAnd(), at);
        }
    }
    std::unique_ptr<ExprNode> parseAnd()
    {
        auto left = parseNot();
        for (;;) {
            const qsizetype at = p;
            if (!keyword(u"and"))
                return left;
            left = binary(OpAnd, std::move(left), parseNot(), at);
        }
    }
    // Binds looser than comparison, so "not a = b" means not (a = b). The recursion lets "not not
    // a" through.
    std::unique_ptr<ExprNode> parseNot()
    {
        skip();
        const qsizetype at = p;
        if (keyword(u"not")) {
            auto n = make(ExprNode::Kind::Unary, at);
            n->op = OpNot;
            n->args.push_back(parseNot());
            return n;
        }
        return parseCompare();
    }
    std::unique_ptr<ExprNode> parseCompare()
    {
        auto left = parseAdd();
        skip();
        const qsizetype at = p;
        int op = -1;
        // The two-character operators are tried first. If "<" came before "<=", the "=" would be
        // left over and parseAdd would fail on it.
        if (eat(u"<>"))
            op = OpNe;
        else if (eat(u"<="))
            op = OpLe;
        else if (eat(u">="))
            op = OpGe;
        else if (eat(u"="))
            op = OpEq;
        else if (eat(u"<"))
            op = OpLt;
        else if (eat(u">"))
            op = OpGt;
        if (op < 0)
            return left;
        // A single comparison is taken per level: in "a < b < c" the second "<" stays unread and
        // is refused later. Brackets are needed to compare the result of a comparison.
        return binary(op, std::move(left), parseAdd(), at);
    }
    std::unique_ptr<ExprNode> parseAdd()
    {
        auto left = parseMul();
        for (;;) {
            skip();
            const qsizetype at = p;
            if (eat(u"+"))
                left = binary(OpAdd, std::move(left), parseMul(), at);
            else if (eat(u"-"))
                left = binary(OpSub, std::move(left), parseMul(), at);
            else
                return left;
        }
    }
    std::unique_ptr<ExprNode> parseMul()
    {
        auto left = parseUnary();
        for (;;) {
            skip();
            const qsizetype at = p;
            // The right operand goes through parseUnary, so 2 * -3 needs no brackets.
            if (eat(u"*"))
                left = binary(OpMul, std::move(left), parseUnary(), at);
            else if (eat(u"/"))
                left = binary(OpDiv, std::move(left), parseUnary(), at);
            else if (keyword(u"div"))
                left = binary(OpIntDiv, std::move(left), parseUnary(), at);
            else if (keyword(u"mod"))
                left = binary(OpMod, std::move(left), parseUnary(), at);
            else
                return left;
        }
    }
    std::unique_ptr<ExprNode> parseUnary()
    {
        skip();
        const qsizetype at = p;
        if (eat(u"-")) {
            auto n = make(ExprNode::Kind::Unary, at);
            n->op = OpNeg;
            n->args.push_back(parseUnary());
            return n;
        }
        // A plus sign leaves no node behind, so unlike minus it doesn't require a number: +'a' is
        // simply the text 'a'.
        if (eat(u"+"))
            return parseUnary();
        return parsePrimary();
    }

    // 'text' with '' for a quote, #13 for a character by its code; pieces
    // written next to each other form one text ('a'#13#10'b').
    std::unique_ptr<ExprNode> parseTextLiteral()
    {
        const qsizetype at = p;
        QString text;
        for (;;) {
            // Blanks between pieces are dropped, so 'a' 'b' gives the same text as 'a''s
            // neighbours written without a gap: ab.
            skip();
            if (p < s.size() && s[p] == u'\'') {
                ++p;
                for (;;) {
                    if (p >= s.size())
                        throw ParseFault{QStringLiteral("niezamknięty tekst"), int(at)};
                    if (s[p] == u'\'') {
                        // This test must come before the closing one, as a doubled quote starts
                        // like an end: 'it''s' gives it's.
                        if (p + 1 < s.size() && s[p + 1] == u'\'') {
                            text += u'\'';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    text += s[p++];
                }
            } else if (p < s.size() && s[p] == u'#' && p + 1 < s.size() && s[p + 1].isDigit()) {
                ++p;
                uint code = 0;
                while (p < s.size() && s[p].isDigit()) {
                    code = code * 10 + uint(s[p].digitValue());
                    // Checked after every digit, so code stays far below the range of uint however
                    // long the digits run, and ends up no higher than the last Unicode code point.
                    if (code > 0x10FFFF)
                        throw ParseFault{QStringLiteral("zły kod znaku"), int(p)};
                    ++p;
                }
                // A code above 0xFFFF becomes a surrogate pair, that is two QChars, and Length
                // counts it as 2.
                text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            } else {
                // A "#" with no digit after it also ends up here. When it is the first character,
                // the literal is empty and p hasn't moved, so the caller stops at the "#" with a
                // fault.
                break;
            }
        }
        auto n = make(ExprNode::Kind::Literal, at);
        n->value = text;
        return n;
    }

    // A field ds."field", a variable or a system name, as written inside
    // < > (names there may hold blanks).
    std::unique_ptr<ExprNode> reference(QStringView inner, qsizetype at)
    {
        const QStringView t = inner.trimmed();
        const qsizetype dot = t.indexOf(u".\"");
        // A dataset name has to precede the dot, hence > 0 and not >= 0.
        if (dot > 0) {
            const QStringView rest = t.mid(dot + 2);
            // The size check demands at least one character before the closing quote, so an empty
            // field name is refused.
            if (!rest.endsWith(u'"') || rest.size() < 2)
                throw ParseFault{QStringLiteral("zła nazwa pola „%1”").arg(t.toString()), int(at)};
            auto n = make(ExprNode::Kind::Field, at);
            n->name = t.left(dot).trimmed().toString();
            n->field = rest.chopped(1).toString();
            return n;
        }
        if (t.endsWith(u'#'))
            return systemName(t.chopped(1).toString(), at);
        if (t.isEmpty())
            throw ParseFault{QStringLiteral("pusta nazwa"), int(at)};
        auto n = make(ExprNode::Kind::Variable, at);
        n->name = t.toString();
        return n;
    }
    std::unique_ptr<ExprNode> systemName(const QString& name, qsizetype at)
    {
        auto n = make(ExprNode::Kind::System, at);
        if (name.compare(QLatin1String("Page"), Qt::CaseInsensitive) == 0)
            n->op = int(SystemName::Page);
        else if (name.compare(QLatin1String("TotalPages"), Qt::CaseInsensitive) == 0)
            n->op = int(SystemName::TotalPages);
        else if (name.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0)
            n->op = int(SystemName::Line);
        else
            throw ParseFault{QStringLiteral("nieznana nazwa systemowa „%1#”").arg(name), int(at)};
        return n;
    }

    std::unique_ptr<ExprNode> parsePrimary()
    {
        skip();
        const qsizetype at = p;
        if (p >= s.size())
            throw ParseFault{QStringLiteral("brak wartości"), int(p)};
        const QChar c = s[p];
        if (c.isDigit()) {
            qsizetype e = p;
            while (e < s.size() && s[e].isDigit())
                ++e;
            // The dot belongs to the number only when a digit follows: "1.5" is read whole, while
            // in "1." the dot stays behind and is refused as an unexpected character.
            if (e + 1 < s.size() && s[e] == u'.' && s[e + 1].isDigit()) {
                ++e;
                while (e < s.size() && s[e].isDigit())
                    ++e;
            }
            auto value = Decimal::parse(s.mid(p, e - p));
            if (!value)
                throw ParseFault{QStringLiteral("zła liczba"), int(p)};
            p = e;
            auto n = make(ExprNode::Kind::Literal, at);
            n->value = QVariant::fromValue(*value);
            return n;
        }
        if (c == u'\'' || c == u'#')
            return parseTextLiteral();
        if (c == u'(') {
            ++p;
            auto n = parseOr();
            if (!eat(u")"))
                throw ParseFault{QStringLiteral("brak nawiasu „)”"), int(p)};
            return n;
        }
        if (c == u'<') {
            ++p;
            const qsizetype start = p;
            bool quoted = false;
            // A ">" between double quotes is part of a field name, so <ds."a>b"> ends at the last
            // ">" and not at the first.
            while (p < s.size() && (quoted || s[p] != u'>')) {
                if (s[p] == u'"')
                    quoted = !quoted;
                ++p;
            }
            if (p >= s.size())
                throw ParseFault{QStringLiteral("brak zamykającego „>”"), int(at)};
            // reference() works on the slice and leaves p at the ">", which the next line steps
            // over.
            auto n = reference(s.mid(start, p - start), at);
            ++p;
            return n;
        }
        if (isIdentStart(c)) {
            qsizetype e = p;
            while (e < s.size() && isIdentChar(s[e]))
                ++e;
            const QString ident = s.mid(p, e - p).toString();
            p = e;
            // The "#" has to touch the name, since no blanks are skipped before this test. It
            // comes before the checks for constants and calls.
            if (p < s.size() && s[p] == u'#') {
                ++p;
                return systemName(ident, at);
            }
            // The dot and the quote must follow the name directly. A name holding blanks needs the
            // < > form.
            if (p + 1 < s.size() && s[p] == u'.' && s[p + 1] == u'"') {
                p += 2;
                const qsizetype close = s.indexOf(u'"', p);
                if (close < 0)
                    throw ParseFault{QStringLiteral("niezamknięta nazwa pola"), int(at)};
                auto n = make(ExprNode::Kind::Field, at);
                n->name = ident;
                n->field = s.mid(p, close - p).toString();
                p = close + 1;
                return n;
            }
            const QString lower = ident.toLower();
            // These words are constants only when written bare. Inside < > they go through
            // reference() and name a variable.
            if (lower == QLatin1String("true") || lower == QLatin1String("false")) {
                auto n = make(ExprNode::Kind::Literal, at);
                n->value = lower == QLatin1String("true");
                return n;
            }
            if (lower == QLatin1String("null")) {
                // No value is set, and the node's untouched value is the null.
                return make(ExprNode::Kind::Literal, at);
            }
            // peek skips blanks, so "Trim (x)" is a call as well. A variable can't be followed by
            // an opening bracket, as the name would then be looked up as a function.
            if (peek(u"("))
                return parseCall(lower, ident, at);
            auto n = make(ExprNode::Kind::Variable, at);
            n->name = ident;
            return n;
        }
        throw ParseFault{QStringLiteral("nieoczekiwany znak „%1”").arg(c), int(p)};
    }

    std::unique_ptr<ExprNode> parseCall(const QString& lower, const QString& ident, qsizetype at)
    {
        const FunctionInfo* info = findFunction(lower);
        if (!info)
            throw ParseFault{QStringLiteral("nieznana funkcja „%1”").arg(ident), int(at)};
        eat(u"(");
        std::vector<std::unique_ptr<ExprNode>> args;
        if (!eat(u")")) {
            for (;;) {
                args.push_back(parseOr());
                if (eat(u")"))
                    break;
                if (!eat(u","))
                    throw ParseFault{QStringLiteral("brak przecinka lub nawiasu „)”"), int(p)};
            }
        }
        // "f()" gives no arguments and is refused here, since every function in the table takes at
        // least one. The check also guarantees that aggregate() finds its band argument.
        if (int(args.size()) < info->minArgs || int(args.size()) > info->maxArgs)
            throw ParseFault{QStringLiteral("zła liczba argumentów funkcji „%1”").arg(ident), int(at)};
        if (lower == QLatin1String("sum") || lower == QLatin1String("count"))
            return aggregate(lower == QLatin1String("sum") ? AggregateKind::Sum : AggregateKind::Count, ident,
                             std::move(args), at);
        auto n = make(ExprNode::Kind::Call, at);
        n->name = lower;
        n->args = std::move(args);
        return n;
    }

    // SUM(value, band[, running]) and COUNT(band[, running]): the band is
    // named by its bare name; running is a constant.
    std::unique_ptr<ExprNode> aggregate(AggregateKind kind, const QString& ident,
                                        std::vector<std::unique_ptr<ExprNode>> args, qsizetype at)
    {
        // The band is the second argument of SUM and the first of COUNT; the running flag, if
        // given, comes right after it.
        const size_t bandIndex = kind == AggregateKind::Sum ? 1 : 0;
        if (args[bandIndex]->kind != ExprNode::Kind::Variable)
            throw ParseFault{QStringLiteral("%1: drugi argument musi być nazwą pasma").arg(ident), int(at)};
        auto n = make(ExprNode::Kind::Aggregate, at);
        n->op = int(kind);
        // parseOr has read the band as a variable. Only its name is kept and that node is dropped,
        // so bindNode doesn't look for a variable called like the band.
        n->name = args[bandIndex]->name;
        if (args.size() > bandIndex + 1) {
            const ExprNode& flag = *args[bandIndex + 1];
            // The flag is read once, now, so it can't depend on data. true and 1 switch it on; -1
            // is refused, because a sign makes a Unary node.
            if (flag.kind != ExprNode::Kind::Literal)
                throw ParseFault{QStringLiteral("%1: znacznik sumy narastającej musi być stałą").arg(ident), int(at)};
            n->running = IsTrue(flag.value);
        }
        // The summed value stays as the only child, which lets bindNode and usesTotal reach the
        // names inside it. COUNT has no children.
        if (kind == AggregateKind::Sum)
            n->args.push_back(std::move(args[0]));
        return n;
    }
};

// ---------------------------------------------------------------- values

QString typeName(const QVariant& v)
{
    // Used for error messages only. Null and numbers are tested before the switch, and a type not
    // listed there is reported as a picture.
    if (IsNull(v))
        return QStringLiteral("pusta wartość");
    if (IsNumber(v))
        return QStringLiteral("liczba");
    switch (v.typeId()) {
    case QMetaType::QString:
        return QStringLiteral("tekst");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("data");
    case QMetaType::Bool:
        return QStringLiteral("wartość logiczna");
    default:
        return QStringLiteral("obraz");
    }
}

// op serves only to name the operator or function in the message.
Decimal number(const QVariant& v, const char* op)
{
    Decimal d;
    if (!ToDecimal(v, d))
        fail(QStringLiteral("operator „%1” nie działa na wartości typu „%2”").arg(QLatin1String(op), typeName(v)));
    return d;
}

QString text(const QVariant& v)
{
    return ValueText(v);
}

int compareValues(const QVariant& a, const QVariant& b)
{
    // Returns -1, 0 or 1. The rules are tried in order: nulls, numbers, dates, logical values, and
    // finally the texts of both sides.
    const bool na = IsNull(a), nb = IsNull(b);
    if (na && nb)
        return 0;
    // Null stands for the empty text, 0, false or the earliest date.
    if (na || nb) {
        const QVariant& other = na ? b : a;
        int r;
        if (IsText(other))
            r = other.toString().isEmpty() ? 0 : -1;
        else if (IsNumber(other))
            r = -other.value<Decimal>().sign();
        else if (other.typeId() == QMetaType::Bool)
            r = other.toBool() ? -1 : 0;
        else
            r = -1;
        return na ? r : -r;
    }
    // One number is enough to try a numeric comparison, and a text on the other side is then
    // parsed: 10 against '9' gives 1, where texts would give -1. If either side can't be read as a
    // number, the later rules decide.
    if (IsNumber(a) || IsNumber(b)) {
        Decimal x, y;
        const bool okA = ToDecimal(a, x) || (IsText(a) && [&] {
                             auto d = Decimal::parse(a.toString().trimmed());
                             if (d)
                                 x = *d;
                             return d.has_value();
                         }());
        const bool okB = ToDecimal(b, y) || (IsText(b) && [&] {
                             auto d = Decimal::parse(b.toString().trimmed());
                             if (d)
                                 y = *d;
                             return d.has_value();
                         }());
        if (okA && okB) {
            const auto c = x <=> y;
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
    }
    if (IsDate(a) && IsDate(b)) {
        // A plain date counts as the start of its day, so it equals a date-time at midnight and is
        // less than a later one on that day.
        const QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return int(a.toBool()) - int(b.toBool());
    const int c = text(a).compare(text(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

QVariant addValues(const QVariant& a, const QVariant& b)
{
    // Text on either side turns + into joining, and this comes before the date rules: a date plus
    // a text is a text, not a shifted date.
    if (IsText(a) || IsText(b))
        return text(a) + text(b);
    if (a.typeId() == QMetaType::QDate && (IsNumber(b) || IsNull(b)))
        return a.toDate().addDays(number(b, "+").toLongLong());
    if (b.typeId() == QMetaType::QDate && IsNumber(a))
        return b.toDate().addDays(number(a, "+").toLongLong());
    return dec(number(a, "+") + number(b, "+"));
}

QVariant subValues(const QVariant& a, const QVariant& b)
{
    // The difference in days is positive when a is later: 10 March minus 7 March gives 3, because
    // the count runs from b to a.
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return dec(Decimal(qlonglong(b.toDate().daysTo(a.toDate()))));
    if (a.typeId() == QMetaType::QDate && (IsNumber(b) || IsNull(b)))
        return a.toDate().addDays(-number(b, "-").toLongLong());
    return dec(number(a, "-") - number(b, "-"));
}

// Drops the fraction before div and mod, so 7.9 div 2 is worked out as 7 div 2.
Decimal wholeOf(const QVariant& v, const char* op)
{
    return number(v, op).truncate(0);
}

QVariant callFunction(const ExprNode& n, ExprEnvironment& env)
{
    const QString& f = n.name;
    // Arguments are evaluated when asked for, not in advance. iif therefore computes only the
    // chosen branch, and iif(x = 0, 0, 10 / x) doesn't divide when x is 0.
    auto arg = [&](size_t i) { return EvaluateNode(*n.args[i], env); };
    if (f == QLatin1String("iif"))
        return IsTrue(arg(0)) ? arg(1) : arg(2);
    if (f == QLatin1String("formatfloat"))
        return FormatNumber(number(arg(1), "FormatFloat"), text(arg(0)));
    if (f == QLatin1String("formatdate")) {
        const QVariant d = arg(0);
        const QString pattern = n.args.size() > 1 ? text(arg(1)) : QStringLiteral("yyyy-MM-dd");
        // A null date prints as nothing rather than raising the error below; the test must precede
        // the type checks, which a null would fail.
        if (IsNull(d))
            return QString();
        if (d.typeId() == QMetaType::QDate)
            return d.toDate().toString(pattern);
        if (d.typeId() == QMetaType::QDateTime)
            return d.toDateTime().toString(pattern);
        fail(QStringLiteral("FormatDate: wartość typu „%1” nie jest datą").arg(typeName(d)));
    }
    if (f == QLatin1String("trim"))
        return text(arg(0)).trimmed();
    if (f == QLatin1String("uppercase"))
        return text(arg(0)).toUpper();
    if (f == QLatin1String("lowercase"))
        return text(arg(0)).toLower();
    if (f == QLatin1String("length"))
        return dec(Decimal(qlonglong(text(arg(0)).size())));
    if (f == QLatin1String("copy")) {
        const QString s = text(arg(0));
        // Positions count from 1: Copy('abcdef', 2, 3) calls mid(1, 3) and gives bcd. A start
        // below 1 becomes 1 without shortening the count. A negative count becomes 0, since mid
        // would take -1 as "up to the end".
        const long long from = std::max(1LL, number(arg(1), "Copy").toLongLong());
        const long long count = std::max(0LL, number(arg(2), "Copy").toLongLong());
        return s.mid(qsizetype(from - 1), qsizetype(count));
    }
    if (f == QLatin1String("round")) {
        const int decimals = n.args.size() > 1 ? int(number(arg(1), "Round").toLongLong()) : 0;
        if (decimals < 0 || decimals > Decimal::MaxScale)
            fail(QStringLiteral("Round: zła liczba miejsc po przecinku"));
        return dec(number(arg(0), "Round").round(decimals));
    }
    if (f == QLatin1String("abs"))
        return dec(number(arg(0), "Abs").abs());
    // Reached only by a name that is in the functions table but has no branch above.
    fail(QStringLiteral("nieznana funkcja „%1”").arg(f));
}

// Fills the slots that EvaluateNode later passes to the environment. A node is bound before its
// children, so bindAggregate sees the summed value still unbound. The first failure stops the walk
// and leaves the nodes already visited bound.
bool bindNode(ExprNode& n, ExprEnvironment& env, QString& error)
{
    switch (n.kind) {
    case ExprNode::Kind::Variable:
        if (!env.bindVariable(n.name, n.slot)) {
            error = QStringLiteral("nieznana nazwa „%1”").arg(n.name);
            return false;
        }
        break;
    case ExprNode::Kind::Field:
        if (!env.bindField(n.name, n.field, n.slot, n.slot2)) {
            error = QStringLiteral("nieznane pole „%1.\"%2\"”").arg(n.name, n.field);
            return false;
        }
        break;
    case ExprNode::Kind::Aggregate:
        if (!env.bindAggregate(n, error))
            return false;
        break;
    default:
        break;
    }
    for (auto& a : n.args)
        if (!bindNode(*a, env, error))
            return false;
    return true;
}

bool usesTotal(const ExprNode& n)
{
    if (n.kind == ExprNode::Kind::System && n.op == int(SystemName::TotalPages))
        return true;
    for (const auto& a : n.args)
        if (usesTotal(*a))
            return true;
    return false;
}

} // namespace

// Null, false, zero and the empty text are false, and other values are true, dates included. Texts
// aren't interpreted: '0' and 'false' are both true.
bool IsTrue(const QVariant& value)
{
    if (IsNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (IsNumber(value))
        return !value.value<Decimal>().isZero();
    if (IsText(value))
        return !value.toString().isEmpty();
    return true;
}

// Needs a bound tree, as variables and fields are read by slot and not by name. The child indexes
// aren't checked here; the parser gives a Unary node one child and a Binary node two.
QVariant EvaluateNode(const ExprNode& n, ExprEnvironment& env)
{
    switch (n.kind) {
    case ExprNode::Kind::Literal:
        return n.value;
    case ExprNode::Kind::Variable:
        return env.variableValue(n.slot);
    case ExprNode::Kind::Field:
        return env.fieldValue(n.slot, n.slot2);
    case ExprNode::Kind::System:
        return env.systemValue(SystemName(n.op));
    case ExprNode::Kind::Aggregate:
        return env.aggregateValue(n);
    case ExprNode::Kind::Call:
        return callFunction(n, env);
    case ExprNode::Kind::Unary: {
        const QVariant v = EvaluateNode(*n.args[0], env);
        if (n.op == OpNot)
            return !IsTrue(v);
        return dec(-number(v, "-"));
    }
    case ExprNode::Kind::Binary: {
        // The right side is evaluated only when the left is true, so "d <> 0 and 10 / d > 1" is
        // safe from a zero divisor. The result is a logical value, not one of the operands.
        if (n.op == OpAnd)
            return IsTrue(EvaluateNode(*n.args[0], env)) && IsTrue(EvaluateNode(*n.args[1], env));
        if (n.op == OpOr)
            return IsTrue(EvaluateNode(*n.args[0], env)) || IsTrue(EvaluateNode(*n.args[1], env));
        // From here on both sides are computed before the operator is looked at, so an error in
        // either one surfaces.
        const QVariant a = EvaluateNode(*n.args[0], env);
        const QVariant b = EvaluateNode(*n.args[1], env);
        switch (n.op) {
        case OpEq:
            return compareValues(a, b) == 0;
        case OpNe:
            return compareValues(a, b) != 0;
        case OpLt:
            return compareValues(a, b) < 0;
        case OpLe:
            return compareValues(a, b) <= 0;
        case OpGt:
            return compareValues(a, b) > 0;
        case OpGe:
            return compareValues(a, b) >= 0;
        case OpAdd:
            return addValues(a, b);
        case OpSub:
            return subValues(a, b);
        case OpMul:
            return dec(number(a, "*") * number(b, "*"));
        case OpDiv: {
            const Decimal d = number(b, "/");
            if (d.isZero())
                fail(QStringLiteral("dzielenie przez zero"));
            // The quotient is taken to 10 decimals and then normalised: 1 / 3 gives 0.3333333333
            // and 1 / 4 gives 0.25.
            return dec(number(a, "/").divided(d, 10).normalized());
        }
        case OpIntDiv:
        case OpMod: {
            const Decimal x = wholeOf(a, n.op == OpMod ? "mod" : "div");
            const Decimal y = wholeOf(b, n.op == OpMod ? "mod" : "div");
            if (y.isZero())
                fail(QStringLiteral("dzielenie przez zero"));
            const Decimal q = x.divided(y, 0).truncate(0);
            // divided rounds; step back when it rounded away from zero.
            Decimal whole = q;
            // For 8 div 3 the quotient 2.67 rounds to 3; 3 * 3 = 9 exceeds 8, so it steps back to
            // 2, and mod gives 8 - 2 * 3 = 2. For -8 the results are -2 and -2: div cuts towards
            // zero and mod takes the sign of the dividend.
            if ((whole * y).abs() > x.abs())
                whole = whole - Decimal(whole.sign());
            return dec(n.op == OpIntDiv ? whole : x - whole * y);
        }
        default:
            break;
        }
        break;
    }
    }
    return QVariant();
}

bool Expression::parse(QStringView text, QString* error, int* errorPosition)
{
    m_source = text.toString();
    // Dropped before parsing, so a failed parse leaves no tree, only the source text. Without a
    // tree bind() succeeds and evaluate() returns null.
    m_root.reset();
    try {
        // Blank text is a fault too, because parsePrimary insists on a value.
        Parser parser(text);
        m_root = parser.parseAll();
        return true;
    } catch (const ParseFault& f) {
        if (error)
            *error = f.message;
        if (errorPosition)
            *errorPosition = f.position;
        return false;
    }
}

bool Expression::bind(ExprEnvironment& env, QString* error)
{
    if (!m_root)
        return true;
    QString message;
    if (bindNode(*m_root, env, message))
        return true;
    if (error)
        *error = message;
    return false;
}

QVariant Expression::evaluate(ExprEnvironment& env) const
{
    return m_root ? EvaluateNode(*m_root, env) : QVariant();
}

bool Expression::usesTotalPages() const
{
    // Reads only node kinds and op, so it works after parse() without bind(). It finds TotalPages#
    // at any depth, also in an iif branch that may not be chosen.
    return m_root && usesTotal(*m_root);
}

bool ParseMemoText(const QString& text, std::vector<TextSegment>& out, QString* error, int* errorPosition)
{
    // For "Page [Page#] of [[x]" the segments are the text "Page ", the expression Page# and the
    // text " of [x]". On failure out keeps the segments finished before the fault.
    out.clear();
    QString literal;
    // Adds the collected literal as one segment, and nothing when it is empty, so adjacent
    // expressions have no blank segment between them.
    auto flush = [&] {
        if (!literal.isEmpty()) {
            TextSegment s;
            s.text = literal;
            out.push_back(std::move(s));
            literal.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'[') {
            literal += c;
            continue;
        }
        // A doubled bracket is one literal "[". A "]" outside an expression needs no doubling, as
        // it is copied like other characters.
        if (i + 1 < text.size() && text[i + 1] == u'[') {
            literal += u'[';
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        QChar quote;
        while (j < text.size()) {
            const QChar d = text[j];
            // Inside quotes a "]" doesn't close the expression, so [ds."a]b"] is read whole. Only
            // the same kind of quote ends the quoted part; a doubled '' closes and reopens it at
            // once, which comes to the same.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u']') {
                break;
            }
            ++j;
        }
        if (j >= text.size()) {
            if (error)
                *error = QStringLiteral("niezamknięty nawias „[”");
            if (errorPosition)
                *errorPosition = int(i);
            return false;
        }
        flush();
        TextSegment s;
        s.literal = false;
        s.text = text.mid(i + 1, j - i - 1);
        int pos = 0;
        QString message;
        if (!s.expression.parse(s.text, &message, &pos)) {
            if (error)
                *error = QStringLiteral("wyrażenie „%1”: %2").arg(s.text, message);
            // Moves the position from the expression to the whole memo: in "ab[1 2]" the bracket
            // is at 2 and the fault at 2 within "1 2", so 2 + 1 + 2 = 5 points at the second
            // digit.
            if (errorPosition)
                *errorPosition = int(i + 1 + pos);
            return false;
        }
        out.push_back(std::move(s));
        // Stops on the "]", and the loop's own increment steps past it.
        i = j;
    }
    flush();
    return true;
}

QString MemoSourceText(const std::vector<TextSegment>& segments)
{
    QString result;
    for (const TextSegment& s : segments) {
        // The opposite of ParseMemoText: each literal "[" is doubled again, while expressions are
        // written back from their stored text. The copy is needed because replace() changes the
        // string it is called on.
        if (s.literal)
            result += QString(s.text).replace(QLatin1String("["), QLatin1String("[["));
        else
            result += QLatin1Char('[') + s.text + QLatin1Char(']');
    }
    return result;
}

} // namespace kel::report
