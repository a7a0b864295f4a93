#include "QueryModel.h"
#include "Query.h"
#include "SqlText.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace {
const QString kCursor = QStringLiteral("kel_list_rows");
constexpr int kFirstReadDelayMs = 50;
// The blocks the event loop reads grow while one takes less than the
// first bound and shrink when one takes more than the second, between the
// read block and the largest.
constexpr qint64 kQuickBlockMs = 40;
constexpr qint64 kSlowBlockMs = 120;
constexpr int kLargestReadBlock = 32000;
// Cursors on a shared transaction get names of their own: a cursor that
// could not be closed stays until the transaction ends and must not stand
// in the way of the next answer, nor of another model's.
int gNextOwnCursor = 0;
}

namespace kel::db {

QueryModel::QueryModel(Connection& connection, QObject* parent)
    : QAbstractTableModel(parent)
    , m_connection(&connection)
{
    m_readTimer.setSingleShot(true);
    connect(&m_readTimer, &QTimer::timeout, this, &QueryModel::readerStep);
}

void QueryModel::setSql(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
    refresh();
}

void QueryModel::clear()
{
    stopReading();
    beginResetModel();
    m_query = QSqlQuery();
    m_parts.clear();
    m_partStart.clear();
    m_inBlocks = false;
    m_ownCursor = false;
    m_complete = true;
    m_fields.clear();
    m_captions.clear();
    m_total = m_shown = m_sourceTotal = 0;
    m_arranged = false;
    m_order.clear();
    endResetModel();
}

QString QueryModel::sqlWithoutOrder() const
{
    return splitOrderBy(m_sql).body;
}

QVariant QueryModel::paramValue(const QString& name) const
{
    const qsizetype at = parseParameters(m_sql).names.indexOf(name.toUpper());
    return at >= 0 ? m_params.value(at) : QVariant();
}

void QueryModel::refresh()
{
    m_expected = 0;
    ParsedSql parsed = parseParameters(m_sql);
    QVariantList values = m_params;
    while (values.size() < parsed.names.size())
        values.append(QVariant());
    if (!m_orderOverride.isEmpty()) {
        // The parameters follow their names into the reordered statement.
        const QStringList names = parsed.names;
        parsed = parseParameters(splitOrderBy(m_sql).body + QStringLiteral(" ORDER BY ") + m_orderOverride);
        QVariantList reordered;
        for (const QString& name : parsed.names)
            reordered.append(values.value(names.indexOf(name)));
        values = reordered;
    }
    // A connection inside a transaction holds changes no other session
    // sees yet: its lists read on it, the classic way.
    const bool ownCursor = m_readInBlocks && m_blocksWithinTransaction && m_connection->inTransaction();
    const bool inBlocks =
        ownCursor || (m_readInBlocks && m_connection->autoCommit() && !m_connection->inTransaction());
    stopReading();

    QSqlQuery q;
    std::unique_ptr<Connection> fresh;
    QString cursorName;
    if (ownCursor) {
        QVariantList bound;
        bound.reserve(values.size());
        for (const QVariant& v : values)
            bound.append(bindableValue(v));
        cursorName = QStringLiteral("kel_list_rows_%1").arg(++gNextOwnCursor);
        try {
            // A failure is undone to the savepoint, and the caller's
            // transaction goes on as before.
            Savepoint step(*m_connection);
            m_connection->execWithParams(
                QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(cursorName) + parsed.text, bound);
            q = QSqlQuery(m_connection->database());
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!q.exec(QStringLiteral("FETCH %1 FROM %2").arg(m_block).arg(cursorName)))
                throw m_connection->errorFrom(q.lastError(), m_sql);
            if (q.size() < m_block)
                m_connection->exec(QStringLiteral("CLOSE ") + cursorName);
            step.release();
        } catch (const DbError& e) {
            throw DbError(e.message(), e.sqlState(), m_sql, e.isConnectionLost());
        }
    } else if (inBlocks) {
        Connection* reader = m_reader.get();
        if (!reader || !reader->isOpen() || reader->transactionStatus() == Connection::TxStatus::Unknown) {
            fresh = openReader();
            reader = fresh.get();
        }
        QVariantList bound;
        bound.reserve(values.size());
        for (const QVariant& v : values)
            bound.append(bindableValue(v));
        try {
            // One snapshot for every block of the answer.
            reader->exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
            reader->execWithParams(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(kCursor) + parsed.text,
                                   bound);
            q = QSqlQuery(reader->database());
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!q.exec(QStringLiteral("FETCH %1 FROM %2").arg(m_block).arg(kCursor)))
                throw reader->errorFrom(q.lastError(), m_sql);
            if (q.size() < m_block)
                reader->exec(QStringLiteral("COMMIT"));
        } catch (const DbError& e) {
            if (reader->inTransaction()) {
                try {
                    reader->exec(QStringLiteral("ROLLBACK"));
                } catch (const DbError&) {
                }
            }
            throw DbError(e.message(), e.sqlState(), m_sql, e.isConnectionLost());
        }
    } else {
        m_connection->beforeStatement(parsed.text);
        q = QSqlQuery(m_connection->database());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        bool ok;
        if (parsed.names.isEmpty()) {
            ok = q.exec(parsed.text);
        } else {
            ok = q.prepare(parsed.text);
            if (ok) {
                for (int i = 0; i < parsed.names.size(); ++i)
                    q.addBindValue(bindableValue(values[i]));
                ok = q.exec();
            }
        }
        if (!ok)
            throw m_connection->errorFrom(q.lastError(), m_sql);
    }

    beginResetModel();
    ++m_answerNumber;
    QStringList oldFields = m_fields, oldCaptions = m_captions;
    m_parts.clear();
    m_partStart.clear();
    if (fresh)
        m_reader = std::move(fresh);
    m_inBlocks = inBlocks;
    m_ownCursor = ownCursor;
    m_cursorName = cursorName;
    m_fields.clear();
    m_captions.clear();
    QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i) {
        QString name = rec.fieldName(i).toLower();
        m_fields.append(name);
        qsizetype old = oldFields.indexOf(name);
        m_captions.append(old >= 0 ? oldCaptions[old] : name);
    }
    const int rows = std::max(0, q.size());
    m_sourceTotal = rows;
    if (inBlocks) {
        m_query = QSqlQuery();
        m_complete = rows < m_block;
        m_partStart.append(0);
        m_parts.push_back(std::move(q));
    } else {
        m_query = std::move(q);
        m_complete = true;
    }
    arrange();
    m_shown = std::min(m_total, m_block);
    endResetModel();
    m_stepBlock = m_readBlock;
    m_held = false;
    // The window paints the first block before the reading goes on.
    if (!m_complete)
        m_readTimer.start(kFirstReadDelayMs);
}

std::unique_ptr<Connection> QueryModel::openReader() const
{
    std::unique_ptr<Connection> reader = m_connection->clone();
    reader->setAutoCommit(true);
    reader->open();
    // The reading session behaves as the list's own: the same output of
    // binary values and the same patience with locks.
    QSqlQuery own(m_connection->database());
    if (!own.exec(QStringLiteral("SELECT current_setting('bytea_output'), current_setting('lock_timeout')")) ||
        !own.next())
        throw m_connection->errorFrom(own.lastError(), own.lastQuery());
    QSqlQuery set(reader->database());
    // A cursor's plan is costed for its whole answer, which puts a list of a
    // large table over the compile threshold of the server's JIT; compiling
    // would delay the first block by more than it saves over the rest.
    const QString sql = QStringLiteral(
        "SELECT set_config('bytea_output', ?, false), set_config('lock_timeout', ?, false), "
        "set_config('jit', 'off', false)");
    if (!set.prepare(sql))
        throw reader->errorFrom(set.lastError(), sql);
    set.addBindValue(own.value(0).toString());
    set.addBindValue(own.value(1).toString());
    if (!set.exec())
        throw reader->errorFrom(set.lastError(), sql);
    return reader;
}

void QueryModel::readOwnCursorBlock(int Rows)
{
    const QString count = Rows > 0 ? QString::number(Rows) : QStringLiteral("ALL");
    QSqlQuery q;
    try {
        if (!m_connection->inTransaction())
            throw DbError(QStringLiteral("Transakcja, w której czytano listę, została zakończona."),
                          QStringLiteral("34000"));
        Savepoint step(*m_connection);
        q = QSqlQuery(m_connection->database());
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(QStringLiteral("FETCH %1 FROM %2").arg(count, m_cursorName)))
            throw m_connection->errorFrom(q.lastError(), m_sql);
        if (Rows <= 0 || q.size() < Rows)
            m_connection->exec(QStringLiteral("CLOSE ") + m_cursorName);
        step.release();
    } catch (const DbError& e) {
        // The cursor may be gone (the transaction ended, or was rolled back
        // to a savepoint older than the cursor): what was read stays.
        m_complete = true;
        m_readTimer.stop();
        closeOwnCursor();
        throw DbError(e.message(), e.sqlState(), m_sql, e.isConnectionLost());
    }
    const int n = std::max(0, q.size());
    if (n > 0) {
        m_partStart.append(m_sourceTotal);
        m_parts.push_back(std::move(q));
        m_sourceTotal += n;
    }
    if (Rows <= 0 || n < Rows)
        m_complete = true;
}

void QueryModel::closeOwnCursor()
{
    if (!m_connection->inTransaction())
        return;
    try {
        RunUnderSavepoint(*m_connection, [this] { m_connection->exec(QStringLiteral("CLOSE ") + m_cursorName); });
    } catch (const DbError&) {
        // Left open, it ends with the transaction; the next answer has a cursor of its own.
    }
}

void QueryModel::readBlock(int Rows)
{
    if (m_complete)
        return;
    if (m_ownCursor) {
        readOwnCursorBlock(Rows);
        return;
    }
    if (!m_reader)
        return;
    QSqlQuery q(m_reader->database());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QString count = Rows > 0 ? QString::number(Rows) : QStringLiteral("ALL");
    if (!q.exec(QStringLiteral("FETCH %1 FROM %2").arg(count, kCursor))) {
        const DbError e = m_reader->errorFrom(q.lastError(), m_sql);
        stopReading();
        throw e;
    }
    const int n = std::max(0, q.size());
    if (n > 0) {
        m_partStart.append(m_sourceTotal);
        m_parts.push_back(std::move(q));
        m_sourceTotal += n;
    }
    if (Rows <= 0 || n < Rows) {
        m_complete = true;
        try {
            m_reader->exec(QStringLiteral("COMMIT"));
        } catch (const DbError&) {
            // The rows are in; a failed end of a read-only transaction
            // loses nothing, and the next refresh starts a new one.
        }
    }
}

bool QueryModel::readMore(int Rows)
{
    const int before = m_sourceTotal;
    try {
        readBlock(Rows);
    } catch (const DbError& e) {
        // Told from the event loop: the caller may be in the middle of a
        // reset of the model or of a paint of the view.
        const QString message = e.message();
        QMetaObject::invokeMethod(this, [this, message] { emit readFailed(message); }, Qt::QueuedConnection);
    }
    return m_sourceTotal > before;
}

void QueryModel::rowsArrived(int PreviousTotal)
{
    if (m_arranged)
        return;
    m_total = m_sourceTotal;
    // A view that had shown every row read so far shows the new ones.
    if (m_shown >= PreviousTotal && m_shown < m_total)
        fetchMore(QModelIndex());
}

void QueryModel::holdReading(bool Held)
{
    if (m_held == Held)
        return;
    m_held = Held;
    if (m_held)
        m_readTimer.stop();
    else if (!m_complete && m_inBlocks)
        m_readTimer.start(0);
}

void QueryModel::readerStep()
{
    if (m_complete || m_held)
        return;
    const int before = m_total;
    QElapsedTimer took;
    took.start();
    readMore(m_stepBlock);
    if (!m_readBlockFixed) {
        const qint64 ms = took.elapsed();
        if (ms < kQuickBlockMs)
            m_stepBlock = std::min(kLargestReadBlock, m_stepBlock * 2);
        else if (ms > kSlowBlockMs)
            m_stepBlock = std::max(m_readBlock, m_stepBlock / 2);
    }
    rowsArrived(before);
    if (m_complete)
        emit answerComplete();
    else if (!m_held)
        m_readTimer.start(0);
}

void QueryModel::readAll()
{
    if (m_complete)
        return;
    m_readTimer.stop();
    const int before = m_total;
    readBlock(0);
    rowsArrived(before);
    emit answerComplete();
}

void QueryModel::stopReading()
{
    m_readTimer.stop();
    if (m_ownCursor) {
        if (!m_complete) {
            m_complete = true;
            closeOwnCursor();
        }
        return;
    }
    if (!m_reader || m_complete)
        return;
    // What was read is all this answer will have: its cursor is gone.
    m_complete = true;
    if (m_reader->inTransaction()) {
        try {
            m_reader->exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
    }
}

void QueryModel::arrange()
{
    m_arranged = false;
    m_order.clear();
    if (m_arranger) {
        std::optional<QVector<int>> order = m_arranger(*this);
        if (order && !m_complete) {
            // A sort or a narrowing is one of the whole answer.
            m_readTimer.stop();
            readMore(0);
            order = m_arranger(*this);
        }
        if (order) {
            m_order = std::move(*order);
            m_arranged = true;
        }
    }
    m_total = m_arranged ? int(m_order.size()) : m_sourceTotal;
}

void QueryModel::rearrange()
{
    beginResetModel();
    const int shown = m_shown;
    arrange();
    // The view keeps what it had fetched, so a sort does not jump back to
    // the first block.
    m_shown = std::min(m_total, std::max(shown, m_block));
    endResetModel();
}

int QueryModel::sourceRow(int row) const
{
    if (row < 0 || row >= m_total)
        return -1;
    return m_arranged ? m_order[row] : row;
}

QVariant QueryModel::sourceValue(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= m_sourceTotal || column < 0 || column >= m_fields.size())
        return QVariant();
    if (m_inBlocks) {
        const auto next = std::upper_bound(m_partStart.cbegin(), m_partStart.cend(), sourceRow);
        const qsizetype part = (next - m_partStart.cbegin()) - 1;
        QSqlQuery& q = m_parts[size_t(part)];
        if (!q.seek(sourceRow - m_partStart[part]))
            return QVariant();
        return q.value(column);
    }
    if (!m_query.seek(sourceRow))
        return QVariant();
    return m_query.value(column);
}

void QueryModel::setHeader(const QString& field, const QString& caption)
{
    int col = fieldIndex(field);
    if (col >= 0) {
        m_captions[col] = caption;
        emit headerDataChanged(Qt::Horizontal, col, col);
    }
}

int QueryModel::fieldIndex(const QString& name) const
{
    return int(m_fields.indexOf(name.toLower()));
}

QString QueryModel::fieldName(int column) const
{
    return m_fields.value(column);
}

QVariant QueryModel::value(int row, int column) const
{
    return sourceValue(sourceRow(row), column);
}

QVariant QueryModel::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

int QueryModel::findRow(const QString& field, const QVariant& wanted)
{
    int col = fieldIndex(field);
    if (col < 0)
        return -1;
    const QString text = wanted.toString();
    bool arrived = false;
    const bool wasComplete = m_complete;
    const int before = m_total;
    for (int r = 0;; ++r) {
        if (r >= m_total) {
            // The row may be in a block not read yet.
            if (m_complete || m_arranged || !readMore(m_readBlock))
                break;
            m_total = m_sourceTotal;
            arrived = true;
        }
        QVariant v = value(r, col);
        if (v.isNull() ? wanted.isNull() : v.toString() == text) {
            if (arrived)
                rowsArrived(before);
            while (m_shown <= r)
                fetchMore(QModelIndex());
            if (!wasComplete && m_complete)
                emit answerComplete();
            return r;
        }
    }
    if (arrived)
        rowsArrived(before);
    if (!wasComplete && m_complete)
        emit answerComplete();
    return -1;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return value(index.row(), index.column());
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A narrow column's caption is still readable as its hint.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
        return m_captions.value(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return section + 1;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && (m_shown < m_total || (!m_complete && !m_arranged));
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    if (m_shown >= m_total) {
        // The view wants rows past those read so far.
        if (m_complete || m_arranged)
            return;
        const bool added = readMore(m_readBlock);
        m_total = m_sourceTotal;
        if (m_complete)
            emit answerComplete();
        if (!added)
            return;
    }
    int next = std::min(m_total, m_shown + m_block);
    beginInsertRows(QModelIndex(), m_shown, next - 1);
    m_shown = next;
    endInsertRows();
}

} // namespace kel::db
