/*
 * Runs one SQL statement with parameters, keeps its whole result in memory and lets callers walk,
 * edit and write back the rows. setSql() splits the text into server SQL and parameter names,
 * open() copies column names, types and values, and Field converts a single value on demand.
 * Changes go through edit() or insert(), then setValue(), then post() or cancel(); until then they
 * stand apart from the rows in m_pending and m_extraPending. Every statement passes through
 * runStatement(), so reads and writes alike follow the connection's auto-commit mode.
 */
#include "Query.h"
#include "SqlText.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace kel::db {

// ---------------------------------------------------------------- Field

Field::Field(const QString& name, const QVariant& value, QMetaType::Type type)
    : m_name(name)
    , m_value(value)
    , m_type(type)
{
}

// Null gives a null QString. Dates get a fixed year-first form whatever the locale, which locate()
// relies on when it compares values as text.
QString Field::asString() const
{
    if (m_value.isNull())
        return QString();
    switch (m_value.typeId()) {
    case QMetaType::QDate:
        return m_value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return m_value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return m_value.toString();
    }
}

Decimal Field::asDecimal() const
{
    if (m_value.isNull())
        return Decimal();
    switch (m_value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Decimal(m_value.toLongLong());
    case QMetaType::Bool:
        return Decimal(m_value.toBool() ? 1 : 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(m_value.toDouble());
    default: {
        // Numeric columns arrive as text (see runStatement()), so this branch parses them without
        // a detour through double. Text that is no number gives a default Decimal, not an error.
        auto d = Decimal::parse(m_value.toString());
        return d ? *d : Decimal();
    }
    }
}

qint64 Field::asLargeInt() const
{
    if (m_value.isNull())
        return 0;
    switch (m_value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return m_value.toLongLong();
    case QMetaType::Bool:
        return m_value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        return qint64(m_value.toDouble());
    default: {
        bool ok = false;
        // Whole numbers are read straight from the text, and only the rest go through Decimal:
        // "42" ends here, while "12.50" fails toLongLong() and is parsed below. Text that is
        // neither gives 0.
        qint64 v = m_value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return v;
        auto d = Decimal::parse(m_value.toString());
        return d ? d->toLongLong() : 0;
    }
    }
}

int Field::asInteger() const
{
    return int(asLargeInt());
}

double Field::asFloat() const
{
    if (m_value.isNull())
        return 0.0;
    if (m_value.typeId() == QMetaType::Bool)
        return m_value.toBool() ? 1.0 : 0.0;
    bool ok = false;
    double v = m_value.toDouble(&ok);
    return ok ? v : 0.0;
}

// Null is false. Text is matched as a word first and as a number after that, so "t" and "2" are
// true while "f", "" and "0.00" are false.
bool Field::asBoolean() const
{
    if (m_value.isNull())
        return false;
    switch (m_value.typeId()) {
    case QMetaType::Bool:
        return m_value.toBool();
    case QMetaType::QString: {
        QString s = m_value.toString().trimmed().toLower();
        if (s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("y"))
            return true;
        if (s == QLatin1String("f") || s == QLatin1String("false") || s.isEmpty())
            return false;
        return !asDecimal().isZero();
    }
    default:
        // The integer test alone would take 0.5 for false, since asLargeInt() cuts it to 0;
        // asFloat() still sees 0.5 and makes it true.
        return asLargeInt() != 0 || asFloat() != 0.0;
    }
}

QDate Field::asDate() const
{
    if (m_value.isNull())
        return QDate();
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime().date();
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate();
    // The first ten characters are the date part of a time stamp's text: "2024-05-01 13:45:00" is
    // read as "2024-05-01". Other text gives an invalid QDate.
    return QDate::fromString(m_value.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

QDateTime Field::asDateTime() const
{
    if (m_value.isNull())
        return QDateTime();
    if (m_value.typeId() == QMetaType::QDateTime)
        return m_value.toDateTime();
    // A plain date becomes midnight of that day, or the first moment that exists where the clock
    // change skips midnight.
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate().startOfDay();
    return QDateTime::fromString(m_value.toString(), Qt::ISODate);
}

QByteArray Field::asBytes() const
{
    if (m_value.isNull())
        return QByteArray();
    if (m_value.typeId() == QMetaType::QByteArray)
        return m_value.toByteArray();
    return m_value.toString().toUtf8();
}

// Gives each value the form in which it is bound. runStatement() uses it for parameters and
// sameValue() for comparing, so a change of form here also changes which edits count as changes.
QVariant bindableValue(const QVariant& value)
{
    // An invalid QVariant is bound as SQL NULL, whatever type the null value had.
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        // Time stamps are stored without a zone: send the local wall time.
        QDateTime dt = value.toDateTime().toLocalTime();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::Double:
    case QMetaType::Float:
        // The shortest text that reads back as the same double: 0.1 goes
        // as "0.1", never as "0.10000000000000001" into a numeric column.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value.value<Decimal>().toString();
        // A list of ids goes as one array literal, for "= ANY(CAST(:IDS AS integer[]))".
        if (value.metaType() == QMetaType::fromType<QList<int>>()) {
            // The ids 3, 5 and 8 become "{3,5,8}". An empty list becomes "{}", an empty array, for
            // which = ANY matches no row.
            QStringList items;
            for (int id : value.value<QList<int>>())
                items.append(QString::number(id));
            return QString(u'{' + items.join(u',') + u'}');
        }
        return value;
    }
}

// ---------------------------------------------------------------- Query

namespace {
// Whether a field keeps its value: the same null state and the same value
// or the same text as it would be sent to the server (a Decimal against
// the numeric text the server returned).
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool nullA = !a.isValid() || a.isNull();
    const bool nullB = !b.isValid() || b.isNull();
    if (nullA || nullB)
        return nullA == nullB;
    if (a == b)
        return true;
    // A number against the numeric text the server sent: equal amounts are
    // equal whatever their scale (2 and "2.00").
    auto isNumber = [](const QVariant& v) {
        return v.metaType() == QMetaType::fromType<Decimal>() || v.typeId() == QMetaType::Int ||
               v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
    };
    // One side being a number is enough: Decimal 2 against the text "2.00" compares as equal
    // amounts. Two texts, "2" and "2.00", skip this and differ below.
    if (isNumber(a) || isNumber(b)) {
        const auto da = Decimal::parse(bindableValue(a).toString());
        const auto db = Decimal::parse(bindableValue(b).toString());
        if (da && db)
            return *da == *db;
    }
    return bindableValue(a).toString() == bindableValue(b).toString();
}
} // namespace

// Only a pointer to the connection is kept, so the connection must outlive the query's use of it.
Query::Query(Connection& connection, const QString& sql)
    : m_connection(&connection)
{
    setSql(sql);
}

Query::~Query() = default;

void Query::setConnection(Connection& connection)
{
    close();
    m_connection = &connection;
}

// Replaces the statement and drops an open result with any unsaved edit. m_paramNames and
// m_paramValues run in parallel, one value for each name, and both are rebuilt here.
void Query::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    ParsedSql parsed = parseParameters(sql);
    m_serverSql = parsed.text;
    // Values already set for names that stay are kept.
    QVariantList values;
    // Going from a text with :ID to one with :ID and :NAME keeps the value of ID and leaves NAME
    // null. The old names must stay in place until this loop has looked them up.
    for (const QString& name : parsed.names) {
        qsizetype old = m_paramNames.indexOf(name);
        values.append(old >= 0 ? m_paramValues.value(old) : QVariant());
    }
    m_paramNames = parsed.names;
    m_paramValues = values;
}

QStringList Query::paramNames() const
{
    return m_paramNames;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // The colon is optional and case is ignored: "id", ":Id" and "ID" all look up ID. An unknown
    // name throws rather than being passed over.
    QString key = name.startsWith(u':') ? name.mid(1).toUpper() : name.toUpper();
    qsizetype idx = m_paramNames.indexOf(key);
    if (idx < 0)
        throw DbError(QStringLiteral("Zapytanie nie ma parametru %1.").arg(name), QString(), m_sql);
    m_paramValues[idx] = value;
}

void Query::setParam(int index, const QVariant& value)
{
    if (index < 0 || index >= m_paramValues.size())
        throw DbError(QStringLiteral("Zapytanie nie ma parametru numer %1.").arg(index), QString(), m_sql);
    m_paramValues[index] = value;
}

// Sets values by position, from the first parameter on. Too many throw before anything is changed;
// with fewer, the remaining parameters keep the values they had.
void Query::setParams(const QVariantList& values)
{
    if (values.size() > m_paramValues.size())
        throw DbError(QStringLiteral("Zapytanie ma %1 parametrów, podano %2.").arg(m_paramValues.size()).arg(values.size()),
                      QString(), m_sql);
    for (int i = 0; i < values.size(); ++i)
        m_paramValues[i] = values[i];
}

void Query::clearParams()
{
    // The values become null but their number stays, since runStatement() binds one for each
    // parameter.
    for (QVariant& v : m_paramValues)
        v = QVariant();
}

// The one way to the server for open(), exec(), post() and remove(). Values are bound by position,
// so their order must match the placeholders in the text.
QSqlQuery Query::runStatement(const QString& sql, const QVariantList& values)
{
    // Must come first: it throws when the connection is closed and, with auto-commit off, sends
    // BEGIN so that the statement belongs to a transaction the caller commits.
    m_connection->beforeStatement(sql);
    QSqlQuery q(m_connection->database());
    // Has to be set before the statement runs. Numeric values then come back as text with all
    // their digits instead of as rounded doubles.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    // Without values the text runs directly, with no prepare step.
    if (values.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant& v : values)
                q.addBindValue(bindableValue(v));
            ok = q.exec();
        }
    }
    if (!ok)
        throw m_connection->errorFrom(q.lastError(), m_sql.isEmpty() ? sql : m_sql);
    return q;
}

// Reads the complete result into m_rows, so the server query is no longer needed afterwards and
// the rows can be walked both ways. The old result is dropped before the statement runs: when that
// throws, the query stays closed.
void Query::open()
{
    close();
    QSqlQuery q = runStatement(m_serverSql, m_paramValues);
    QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        QString name = rec.fieldName(i).toLower();
        m_columns.append(name);
        m_types.append(QMetaType::Type(rec.field(i).metaType().id()));
        // Of two columns with the same name, the first is the one found by name. In "SELECT a.id,
        // b.id" field("id") reads column 0, and column 1 is reached only by its number.
        if (!m_columnIndex.contains(name))
            m_columnIndex.insert(name, i);
    }
    if (q.isSelect()) {
        int size = q.size();
        if (size > 0)
            m_rows.reserve(size_t(size));
        const int n = rec.count();
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row.append(q.value(i));
            m_rows.push_back(std::move(row));
        }
    }
    // A statement that returns no rows also ends in Browse, with no current row and both end flags
    // set.
    m_state = State::Browse;
    first();
}

// For statements whose rows are not wanted. It closes an open result first and returns the
// driver's count of affected rows.
int Query::exec()
{
    close();
    QSqlQuery q = runStatement(m_serverSql, m_paramValues);
    return q.numRowsAffected();
}

// Forgets the result, the position and unsaved edits. The SQL text, the parameter values and the
// update table stay, so open() can follow at once.
void Query::close()
{
    m_state = State::Closed;
    m_columns.clear();
    m_types.clear();
    m_columnIndex.clear();
    m_rows.clear();
    m_current = -1;
    m_eof = m_bof = true;
    m_pending.clear();
    m_changed.clear();
    m_extraPending.clear();
}

bool Query::seek(int row)
{
    // A row out of range leaves the position and both flags as they were.
    if (row < 0 || row >= recordCount()) {
        return false;
    }
    m_current = row;
    m_eof = m_bof = false;
    return true;
}

bool Query::first()
{
    if (m_rows.empty()) {
        m_current = -1;
        m_eof = m_bof = true;
        return false;
    }
    return seek(0);
}

bool Query::last()
{
    if (m_rows.empty())
        return first();
    return seek(recordCount() - 1);
}

// Moves one row on. open() already stands on the first row, so a loop starts with first() and
// calls next() after each row; starting with next() would skip row 0.
bool Query::next()
{
    if (m_current + 1 < recordCount()) {
        ++m_current;
        m_bof = false;
        return true;
    }
    // The position stays on the last row, so field() still reads that row after the end. Loops
    // must go by the return value or the end flag.
    m_eof = true;
    return false;
}

bool Query::prior()
{
    if (m_current > 0) {
        --m_current;
        m_eof = false;
        return true;
    }
    // The mirror of next(): the first row stays current and only the flag tells that the start was
    // reached.
    m_bof = true;
    return false;
}

// Searches from the top, not from the current row, and stops at the first match. Without a match,
// or without such a column, the position does not move.
bool Query::locate(const QString& fieldName, const QVariant& value)
{
    int col = fieldIndex(fieldName);
    if (col < 0)
        return false;
    for (int r = 0; r < recordCount(); ++r) {
        const QVariant& v = m_rows[size_t(r)][col];
        // Null matches only null. Other values are compared as text under the column's type, so
        // the integer 7 finds a row holding "7".
        bool equal = v.isNull() ? value.isNull()
                                : (!value.isNull() && Field(m_columns[col], v, m_types[col]).asString()
                                           == Field(m_columns[col], value, m_types[col]).asString());
        if (equal)
            return seek(r);
    }
    return false;
}

bool Query::hasField(const QString& name) const
{
    return m_columnIndex.contains(name.toLower());
}

int Query::fieldIndex(const QString& name) const
{
    return m_columnIndex.value(name.toLower(), -1);
}

QVariant Query::currentValue(int column) const
{
    // While a row is edited or inserted, field() and rowValues() read the unsaved values, so
    // handlers such as beforePost see what is about to be written.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_pending.value(column);
    if (m_current < 0 || m_current >= recordCount())
        return QVariant();
    return m_rows[size_t(m_current)][column];
}

Field Query::field(const QString& name) const
{
    int col = fieldIndex(name);
    if (col < 0) {
        // During an insert, a value set for a column the result lacks can be read back too. Its
        // type is unknown, as no result column describes it.
        if (m_state == State::Insert && m_extraPending.contains(name.toLower()))
            return Field(name.toLower(), m_extraPending.value(name.toLower()), QMetaType::UnknownType);
        throw DbError(QStringLiteral("Brak pola %1 w wyniku zapytania.").arg(name), QString(), m_sql);
    }
    return field(col);
}

Field Query::field(int index) const
{
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Brak pola numer %1 w wyniku zapytania.").arg(index), QString(), m_sql);
    return Field(m_columns[index], currentValue(index), m_types[index]);
}

QVariantList Query::rowValues() const
{
    QVariantList r;
    for (int i = 0; i < fieldCount(); ++i)
        r.append(currentValue(i));
    return r;
}

// Edit and Insert are refused as well as a missing row, so remove() cannot run in the middle of an
// unsaved change.
void Query::requireRow() const
{
    if (m_state != State::Browse || m_current < 0)
        throw DbError(QStringLiteral("Brak bieżącego rekordu."), QString(), m_sql);
}

void Query::requireLive() const
{
    if (!m_live)
        throw DbError(QStringLiteral("Dane są tylko do odczytu."), QString(), m_sql);
}

// Saves a pending edit, runs the statement again and returns to the same record by its key. When
// the key is null or no longer in the result, the first row stays current.
void Query::refresh()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    QVariant key;
    const int keyCol = fieldIndex(m_keyField);
    // The key is copied before open(), which empties m_rows. After an insert, post() has already
    // filled it in from the server's answer.
    if (m_state == State::Browse && keyCol >= 0 && m_current >= 0)
        key = m_rows[size_t(m_current)][keyCol];
    open();
    if (!key.isNull())
        locate(m_keyField, key);
}

void Query::setUpdateTable(const QString& table, const QString& keyField)
{
    // Names are quoted when SQL is built, and quoting keeps their case. Lower case here matches
    // the way PostgreSQL folds unquoted names, and the lower-case names in m_columnIndex.
    m_updateTable = table.toLower();
    m_keyField = keyField.toLower();
}

void Query::edit()
{
    requireLive();
    // An edit under way goes on with its values. This test comes before requireRow(), which
    // accepts only Browse and would throw here.
    if (m_state == State::Edit)
        return;
    requireRow();
    // The changes are made in a copy: cancel() only has to drop it, and post() still finds the old
    // key in m_rows.
    m_pending = m_rows[size_t(m_current)];
    m_changed = QVector<bool>(fieldCount(), false);
    m_state = State::Edit;
}

// Starts a new row with every column null and drops an unsaved change. m_current does not move, so
// post() can put the row after it and cancel() falls back to it. Without an open result there are
// no columns, and each value set goes to m_extraPending.
void Query::insert()
{
    requireLive();
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    m_pending = QVariantList();
    for (int i = 0; i < fieldCount(); ++i)
        m_pending.append(QVariant());
    m_changed = QVector<bool>(fieldCount(), false);
    m_extraPending.clear();
    m_state = State::Insert;
}

void Query::setValue(const QString& name, const QVariant& value)
{
    requireLive();
    // Setting a value in Browse starts an edit by itself, so callers need not call edit() first.
    if (m_state != State::Edit && m_state != State::Insert)
        edit();
    int col = fieldIndex(name);
    if (col < 0) {
        if (m_state == State::Insert) {
            const QString key = name.toLower();
            // An insert may fill table columns that the SELECT does not show; they wait here for
            // post(). In an edit the same name throws.
            const bool differs = !sameValue(m_extraPending.value(key), value);
            m_extraPending.insert(key, value);
            if (differs && fieldChanged && m_silent == 0)
                fieldChanged(*this, key);
            return;
        }
        throw DbError(QStringLiteral("Brak pola %1 w wyniku zapytania.").arg(name), QString(), m_sql);
    }
    // Compared before the value is stored, while fieldChanged runs after it, so the handler reads
    // the new value. A handler that sets an equal value again does not trigger another call.
    const bool differs = !sameValue(m_pending[col], value);
    m_pending[col] = value;
    // Marked even when the value is equal, so each column that was set is part of the UPDATE.
    m_changed[col] = true;
    if (differs && fieldChanged && m_silent == 0)
        fieldChanged(*this, m_columns[col]);
}

// Writes the pending row and returns to Browse. The pending values are cleared only after the
// statement has succeeded: when it throws, the state and the values remain, and the caller can
// correct them or cancel().
void Query::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    requireLive();
    if (m_updateTable.isEmpty())
        throw DbError(QStringLiteral("Nie wskazano tabeli do zapisu zmian."), QString(), m_sql);
    // Runs before the columns are collected, so values the handler sets are written too.
    if (beforePost)
        beforePost(*this);

    const QString table = Connection::quoteIdentifier(m_updateTable);
    const QString key = Connection::quoteIdentifier(m_keyField);
    // cols and values grow together: the column at index i takes parameter $(i + 1).
    QStringList cols;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        if (m_changed.value(i)) {
            cols.append(Connection::quoteIdentifier(m_columns[i]));
            values.append(m_pending[i]);
        }
    }
    for (auto it = m_extraPending.cbegin(); it != m_extraPending.cend(); ++it) {
        cols.append(Connection::quoteIdentifier(it.key()));
        values.append(it.value());
    }

    if (m_state == State::Edit) {
        int keyCol = fieldIndex(m_keyField);
        if (keyCol < 0)
            throw DbError(QStringLiteral("Brak pola klucza %1.").arg(m_keyField), QString(), m_sql);
        // With nothing set no statement is sent, but the edit still ends and afterPost still runs.
        if (!cols.isEmpty()) {
            QStringList sets;
            for (int i = 0; i < cols.size(); ++i)
                sets.append(cols[i] + QStringLiteral(" = $") + QString::number(i + 1));
            // The key comes from the stored row, not from m_pending, so the right record is found
            // even when the edit changes the key itself. It is the last parameter: with two
            // columns set, they take $1 and $2 and the key takes $3.
            values.append(m_rows[size_t(m_current)][keyCol]);
            QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = $%4")
                              .arg(table, sets.join(QStringLiteral(", ")), key)
                              .arg(values.size());
            runStatement(sql, values);
        }
        // An UPDATE reads nothing back. Values the server changes by itself, in a trigger for
        // instance, appear after refresh().
        m_rows[size_t(m_current)] = m_pending;
    } else {
        QString sql;
        if (cols.isEmpty()) {
            // PostgreSQL does not accept an empty column list, so a row with no values set needs
            // this form. RETURNING * brings back generated keys and defaults in both forms.
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING *").arg(table);
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks.append(QStringLiteral("$") + QString::number(i + 1));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING *")
                      .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        QSqlQuery q = runStatement(sql, values);
        QVariantList row = m_pending;
        if (q.next()) {
            QSqlRecord rec = q.record();
            if (m_columns.isEmpty()) {
                // Inserted without an open result: take the returned columns.
                for (int i = 0; i < rec.count(); ++i) {
                    QString name = rec.fieldName(i).toLower();
                    m_columns.append(name);
                    m_types.append(QMetaType::Type(rec.field(i).metaType().id()));
                    m_columnIndex.insert(name, i);
                }
                // The row needs a place for each returned column before the loop below assigns by
                // index.
                row = QVariantList();
                for (int i = 0; i < rec.count(); ++i)
                    row.append(QVariant());
            }
            for (int i = 0; i < rec.count(); ++i) {
                // Matched by name, since the SELECT may order its columns differently from the
                // table. Result columns that the table lacks, such as those of a join, keep their
                // pending value.
                int col = fieldIndex(rec.fieldName(i));
                if (col >= 0)
                    row[col] = q.value(i);
            }
        }
        // The new row goes right after the current one, or to the end when there is none: with row
        // 1 current of three, it becomes row 2 and the old row 2 moves to 3.
        int at = m_current < 0 ? recordCount() : m_current + 1;
        m_rows.insert(m_rows.begin() + at, row);
        m_current = at;
    }
    m_state = State::Browse;
    m_eof = m_bof = false;
    m_pending.clear();
    m_changed.clear();
    m_extraPending.clear();
    // Called last, with the saved row current and the state back in Browse, so the handler may
    // start another edit or refresh.
    if (afterPost)
        afterPost(*this);
}

void Query::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_pending.clear();
        m_changed.clear();
        m_extraPending.clear();
    }
}

void Query::remove()
{
    requireLive();
    requireRow();
    if (m_updateTable.isEmpty())
        throw DbError(QStringLiteral("Nie wskazano tabeli do zapisu zmian."), QString(), m_sql);
    int keyCol = fieldIndex(m_keyField);
    if (keyCol < 0)
        throw DbError(QStringLiteral("Brak pola klucza %1.").arg(m_keyField), QString(), m_sql);
    QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = $1")
                      .arg(Connection::quoteIdentifier(m_updateTable), Connection::quoteIdentifier(m_keyField));
    // The row leaves m_rows only after the server has deleted it; when this throws, the result is
    // unchanged.
    runStatement(sql, {m_rows[size_t(m_current)][keyCol]});
    m_rows.erase(m_rows.begin() + m_current);
    // After the erase the same index names the following row. If the last row went, the one before
    // it becomes current, and with no rows left the index ends at -1, as in an empty result.
    if (m_current >= recordCount())
        m_current = recordCount() - 1;
    m_eof = m_bof = m_rows.empty();
}

QVariant queryValue(Connection& connection, const QString& sql, const QVariantList& params)
{
    Query q(connection, sql);
    q.setParams(params);
    q.open();
    // No row gives an invalid QVariant. Further rows are read by open() but not used, so the
    // statement should return few.
    return q.isEmpty() ? QVariant() : q.field(0).value();
}

void execStatement(Connection& connection, const QString& sql, const QVariantList& params)
{
    Query q(connection, sql);
    q.setParams(params);
    q.exec();
}

} // namespace kel::db
