/*
 * Cuts a script into statements at delimiter lines and sends them one after another over a
 * connection it does not own. Splitting works line by line, gathering text until a delimiter line
 * closes it, and a SET TERM statement swaps the delimiter for the lines that follow. The whole
 * script is split before the first statement is sent, so a connection must be set by then, while
 * an empty script simply runs nothing.
 */
#include "ScriptProcessor.h"

#include <QRegularExpression>

namespace kel::db {

ScriptProcessor::ScriptProcessor(Connection* connection)
    : m_connection(connection)
{
}

namespace {

// True when the text holds nothing the server would run.
bool isBlankStatement(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        QString t = line.trimmed();
        // Only "--" lines count as comments here, so a piece holding just a block comment is still
        // sent.
        if (!t.isEmpty() && !t.startsWith(QLatin1String("--")))
            return false;
    }
    return true;
}

} // namespace

QStringList ScriptProcessor::split(const QString& script, const QString& delimiter)
{
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*;?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QString current;
    QString delim = delimiter;
    QString text = script;
    // With CRLF endings a delimiter line would read "##\r", which the trimming of blanks below
    // leaves alone, and it would not match.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(u'\n');

    auto finish = [&]() {
        if (!isBlankStatement(current)) {
            // A statement that only changes the delimiter is not sent.
            QString stripped;
            // Comment lines are dropped and the rest joined by blanks, so a SET TERM below a
            // comment is still recognised. The lines "-- x", "SET TERM @@", "##" make @@ the
            // delimiter from the next line on and add nothing to the list.
            for (const QString& l : current.split(u'\n')) {
                if (!l.trimmed().startsWith(QLatin1String("--")) && !l.trimmed().isEmpty())
                    stripped += l + u' ';
            }
            auto m = setTerm.match(stripped.trimmed());
            if (m.hasMatch())
                delim = m.captured(1);
            else {
                while (current.endsWith(u'\n'))
                    current.chop(1);
                out.append(current);
            }
        }
        current.clear();
    };

    for (const QString& line : lines) {
        QString right = line;
        while (!right.isEmpty() && (right.back() == u' ' || right.back() == u'\t'))
            right.chop(1);
        if (right == delim) {
            finish();
            continue;
        }
        current += line;
        current += u'\n';
    }
    // The last statement needs no delimiter after it.
    finish();
    return out;
}

QStringList ScriptProcessor::statements() const
{
    return split(m_script, m_delimiter);
}

void ScriptProcessor::execute()
{
    if (!m_connection)
        throw DbError(QStringLiteral("Brak połączenia dla skryptu."));
    const QStringList list = statements();
    for (int i = 0; i < list.size(); ++i) {
        if (onStatement)
            onStatement(i + 1, list[i]);
        try {
            m_connection->exec(list[i]);
        } catch (const DbError& e) {
            // The failing command itself, also when the statement holds several.
            const QString command = e.statement().isEmpty() ? list[i] : e.statement();
            // SQLSTATE and the connection-lost flag are passed on, so a caller can still tell the
            // kinds of failure apart.
            throw DbError(QStringLiteral("Polecenie %1 skryptu: %2").arg(i + 1).arg(e.message()), e.sqlState(), command,
                          e.isConnectionLost());
        }
    }
}

} // namespace kel::db
