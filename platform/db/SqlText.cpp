/*
 * Scans SQL text without parsing it fully: it separates statements at semicolons, turns named
 * parameters into numbered ones, cuts off the final ORDER BY and builds LIKE patterns from typed
 * wildcards. The three SQL scanners share one loop shape: at each position they ask whether a
 * literal, quoted name, comment or dollar-quoted text starts there and jump past it. A semicolon,
 * colon or keyword inside such text therefore has no effect. Text left unclosed runs to the end of
 * the input.
 */
#include "SqlText.h"

namespace kel::db {
namespace {

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Length of a dollar-quote tag ("$$" or "$tag$") starting at i, or 0.
qsizetype dollarTagLength(const QString& s, qsizetype i)
{
    // For "$tag$" at position 0 the scan stops at the second dollar, position 4, and the length is
    // 5; for "$$" it is 2.
    if (s[i] != u'$')
        return 0;
    qsizetype j = i + 1;
    if (j < s.size() && s[j].isDigit())
        return 0;  // $1 is a positional parameter, not a quote
    while (j < s.size() && isNameChar(s[j]) && s[j] != u'$')
        ++j;
    if (j < s.size() && s[j] == u'$')
        return j - i + 1;
    return 0;
}

// The end of the literal, quoted name, comment or dollar-quoted text that
// starts at i; i itself when none starts there. Nested block comments and
// E'...' escapes are followed as the server reads them.
qsizetype endOfQuoted(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql[i];
    if (c == u'\'') {
        // Backslash escapes apply only when the E stands alone as a prefix. In a word such as
        // type'...' the e is the end of a name, and a backslash there is an ordinary character.
        const bool backslashes = i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e')
            && (i < 2 || !isNameChar(sql[i - 2]));
        qsizetype j = i + 1;
        while (j < n) {
            if (backslashes && sql[j] == u'\\') {
                j += 2;
                continue;
            }
            if (sql[j] == u'\'') {
                // A doubled quote is one quote inside the literal, so 'it''s' ends at its last
                // quote.
                if (j + 1 < n && sql[j + 1] == u'\'') {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        // An escape at the very end can carry j past the text, hence the upper bound.
        return std::min(j + 1, n);
    }
    if (c == u'"') {
        // A doubled quote inside a name needs no case of its own: "a""b" is passed as two quoted
        // names side by side, which ends at the same place.
        const qsizetype j = sql.indexOf(u'"', i + 1);
        return j < 0 ? n : j + 1;
    }
    if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
        // The line break itself is not part of the comment, so the caller still sees it as a
        // blank.
        const qsizetype j = sql.indexOf(u'\n', i);
        return j < 0 ? n : j;
    }
    if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
        int depth = 1;
        qsizetype j = i + 2;
        while (j < n && depth > 0) {
            if (sql[j] == u'/' && j + 1 < n && sql[j + 1] == u'*') {
                ++depth;
                j += 2;
            } else if (sql[j] == u'*' && j + 1 < n && sql[j + 1] == u'/') {
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    if (c == u'$') {
        const qsizetype tagLen = dollarTagLength(sql, i);
        // A dollar after a name character belongs to the name, as in a$b$, and opens no quote.
        if (tagLen > 0 && (i == 0 || !isNameChar(sql[i - 1]))) {
            const QString tag = sql.mid(i, tagLen);
            // Only the same tag closes the text, so a $$ inside $body$ ... $body$ is passed over.
            const qsizetype end = sql.indexOf(tag, i + tagLen);
            return end < 0 ? n : end + tagLen;
        }
    }
    return i;
}

} // namespace

QStringList splitStatements(const QString& sql)
{
    // Pieces with nothing but blanks and comments are dropped, while comments beside real SQL stay
    // in their piece. "SELECT 1; -- done" gives the single entry "SELECT 1".
    QStringList out;
    const qsizetype n = sql.size();
    qsizetype start = 0;
    qsizetype i = 0;
    bool meaningful = false;  // the current piece holds more than blanks and comments
    auto finish = [&](qsizetype end) {
        if (meaningful)
            out.append(sql.mid(start, end - start).trimmed());
        start = end + 1;
        meaningful = false;
    };
    while (i < n) {
        const qsizetype j = endOfQuoted(sql, i);
        if (j > i) {
            const QChar c = sql[i];
            // Quoted text counts as content; the two kinds of comment do not.
            if (!(c == u'-' || (c == u'/' && i + 1 < n && sql[i + 1] == u'*')))
                meaningful = true;
            i = j;
            continue;
        }
        if (sql[i] == u';') {
            finish(i);
        } else if (!sql[i].isSpace()) {
            meaningful = true;
        }
        ++i;
    }
    // Closes the last piece, which needs no semicolon.
    finish(n);
    return out;
}

ParsedSql parseParameters(const QString& sql)
{
    // Names are stored in upper case, each once, and the position in the list plus one is the
    // number in the text. "a = :id OR b = :Id" becomes "a = $1 OR b = $1" with the one name ID, so
    // values must be bound in the order of the list.
    ParsedSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const qsizetype quoted = endOfQuoted(sql, i);
        if (quoted > i) {
            out.text += QStringView(sql).mid(i, quoted - i);
            i = quoted;
            continue;
        }
        if (c == u':') {
            // The cast "::" and the ":=" sign are copied as pairs; otherwise the second colon of
            // x::int would start a parameter named INT.
            if (i + 1 < n && (sql[i + 1] == u':' || sql[i + 1] == u'=')) {
                out.text += QStringView(sql).mid(i, 2);
                i += 2;
                continue;
            }
            if (i + 1 < n && isNameStart(sql[i + 1]) && (i == 0 || sql[i - 1] != u':')) {
                qsizetype j = i + 1;
                while (j < n && isNameChar(sql[j]))
                    ++j;
                QString name = sql.mid(i + 1, j - i - 1).toUpper();
                qsizetype idx = out.names.indexOf(name);
                if (idx < 0) {
                    out.names.append(name);
                    idx = out.names.size() - 1;
                }
                out.text += u'$' + QString::number(idx + 1);
                i = j;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

QString likePattern(const QString& typed)
{
    QString out;
    out.reserve(typed.size() + 4);
    for (QChar ch : typed) {
        // The user's * and ? become the LIKE wildcards, and characters special to LIKE are escaped
        // with a backslash to match literally: "50%*" becomes "50\%%".
        if (ch == u'*')
            out += u'%';
        else if (ch == u'?')
            out += u'_';
        else if (ch == u'%' || ch == u'_' || ch == u'\\')
            out += u'\\', out += ch;
        else
            out += ch;
    }
    return out;
}

SplitOrder splitOrderBy(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    int depth = 0;
    qsizetype found = -1;
    // Matches whole words in any case, so neither "reorder" nor "order_id" is taken for ORDER.
    auto keywordAt = [&](qsizetype at, QLatin1StringView word) {
        if (at + word.size() > n || QStringView(sql).mid(at, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        const bool startOk = at == 0 || !isNameChar(sql[at - 1]);
        const bool endOk = at + word.size() == n || !isNameChar(sql[at + word.size()]);
        return startOk && endOk;
    };
    while (i < n) {
        const qsizetype quoted = endOfQuoted(sql, i);
        if (quoted > i) {
            i = quoted;
            continue;
        }
        const QChar c = sql[i];
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && keywordAt(i, QLatin1StringView("ORDER"))) {
            qsizetype j = i + 5;
            while (j < n && sql[j].isSpace())
                ++j;
            if (keywordAt(j, QLatin1StringView("BY"))) {
                // Each later match replaces the earlier one, so the last ORDER BY outside
                // parentheses wins. Those in subqueries or OVER (...) sit at a greater depth and
                // are skipped.
                found = i;
                i = j + 2;
                continue;
            }
        }
        ++i;
    }
    if (found < 0)
        return {sql.trimmed(), QString()};
    // Steps over ORDER, the blanks and BY again from the stored position. In "SELECT a FROM t
    // ORDER BY a DESC" found is 16 and start becomes 22, so the parts are "SELECT a FROM t" and "a
    // DESC".
    qsizetype start = found + 5;
    while (start < n && sql[start].isSpace())
        ++start;
    return {sql.left(found).trimmed(), sql.mid(start + 2).trimmed()};
}

} // namespace kel::db
