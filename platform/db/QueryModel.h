#pragma once

#include "Connection.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kel::db {

// A read-only table model over a SELECT for list grids. The server's whole
// answer arrives in one round trip, but rows are handed to the view in
// blocks as it scrolls, and values are converted only when shown, so a list
// of a large table opens without freezing the window.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(Connection& connection, QObject* parent = nullptr);

    void setSql(const QString& sql, const QVariantList& params = {});
    const QString& sql() const { return m_sql; }
    const QVariantList& params() const { return m_params; }
    // Runs the query again, keeping the SQL and parameters. Throws DbError.
    void refresh();
    // Counts the answers the model has taken (each refresh that ran): a
    // new number means rows read anew, which a rearrangement of the same
    // answer (a sort, a range filter) does not give.
    quint64 answerNumber() const { return m_answerNumber; }
    Connection& connection() const { return *m_connection; }

    // A sort by the server: Order (what follows ORDER BY) takes the place of
    // the final ORDER BY of the SQL at every run, so that a list read in
    // blocks shows the first rows of the new order without reading the whole
    // answer. Empty: the SQL's own order. Takes effect at the next refresh.
    void setOrderOverride(const QString& order) { m_orderOverride = order; }
    const QString& orderOverride() const { return m_orderOverride; }
    // The SQL without its final ORDER BY, and the value of one of its
    // parameters (name in any case), for a statement over the same rows.
    QString sqlWithoutOrder() const;
    QVariant paramValue(const QString& name) const;
    void clear();

    void setHeader(const QString& field, const QString& caption);
    int fieldIndex(const QString& name) const;
    QString fieldName(int column) const;
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    // The first row whose field equals value, or -1; fetches as needed.
    int findRow(const QString& field, const QVariant& value);
    int totalRowCount() const { return m_total; }

    void setBlockSize(int rows) { m_block = rows > 0 ? rows : 1; }

    // Reading in blocks, for lists of large tables: the query runs as a
    // cursor on a read-only connection of the model's own (one snapshot for
    // the whole answer), the first block is read at once and shown, and the
    // rest is read block by block from the event loop, so the window paints
    // and answers meanwhile. Until the answer is complete totalRowCount()
    // counts the rows read so far; a view scrolling past them, findRow,
    // readAll() and an arranger that sorts or narrows read the rest first.
    // The query must then return its rows in the order to show (ORDER BY).
    // A model on a connection inside a transaction reads the classic way,
    // so that it sees the transaction's own changes. Off by default; takes
    // effect at the next refresh.
    void setReadInBlocks(bool on) { m_readInBlocks = on; }
    bool readsInBlocks() const { return m_readInBlocks; }
    // With reading in blocks on, a model whose connection is inside a
    // transaction reads in blocks too, through a cursor of that very
    // transaction, so that it still sees the transaction's own changes
    // (a picker on a document being edited). Each step runs under a
    // savepoint: a failed block never aborts the caller's transaction. The
    // cursor ends with the transaction; a later block then fails as any
    // other (readFailed). Off by default; takes effect at the next refresh.
    void setReadInBlocksWithinTransaction(bool on) { m_blocksWithinTransaction = on; }
    // Rows of a block read after the first (the first is the view block).
    // Unset, the blocks the event loop reads grow while each comes back
    // quickly (and shrink again when one is slow), so that a long answer
    // costs few round trips and repaints without holding the window up
    // for long at a time; set, every block has this size.
    void setReadBlockSize(int rows)
    {
        m_readBlock = rows > 0 ? rows : 1;
        m_readBlockFixed = true;
    }
    bool complete() const { return m_complete; }
    // How many rows the whole answer has, when someone counted them (the
    // footer's count of the server); 0 when unknown. Reset by every refresh.
    void setExpectedRowCount(int rows) { m_expected = rows; }
    int expectedRowCount() const { return m_complete ? m_sourceTotal : m_expected; }
    // Reads what is left of the answer now. Throws DbError.
    void readAll();
    // Held, the event loop reads no further block (a view scrolling past
    // the rows read, findRow and readAll still read what they need), so
    // that a statement of its own the window waits for (the footer's sums)
    // has the server and the event loop to itself; released, the reading
    // goes on. A new answer starts unheld.
    void holdReading(bool Held);

    // The rows the view sees may be a sorted or narrowed selection of the
    // server's answer. The arranger gets the model (read it through
    // sourceRowCount and sourceValue) and returns the source rows in the
    // order to show, or nothing for the answer as it came. It runs after
    // every refresh and on rearrange(); row numbers everywhere else in the
    // model (value, findRow, rowCount) are rows of the arranged view.
    using RowArranger = std::function<std::optional<QVector<int>>(const QueryModel&)>;
    void setRowArranger(RowArranger arranger) { m_arranger = std::move(arranger); }
    void rearrange();
    int sourceRowCount() const { return m_sourceTotal; }
    QVariant sourceValue(int sourceRow, int column) const;
    // The source row behind a row of the view (-1 outside it).
    int sourceRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The whole answer is in (at once for a model that does not read in
    // blocks, after the last block otherwise).
    void answerComplete();
    // Reading a later block from the event loop failed; the rows read
    // before stay and the answer is taken as complete.
    void readFailed(const QString& message);

private:
    std::unique_ptr<Connection> openReader() const;
    // Reads up to Rows further rows of the cursor (all with 0) and keeps
    // them; no signals. Throws DbError.
    void readBlock(int Rows);
    void readOwnCursorBlock(int Rows);
    void closeOwnCursor();
    // readBlock for a caller that cannot throw: a failure ends the reading
    // and is reported by readFailed. True when rows were added.
    bool readMore(int Rows);
    void stopReading();
    void readerStep();
    void rowsArrived(int PreviousTotal);

    Connection* m_connection;
    QString m_sql;
    QVariantList m_params;
    QString m_orderOverride;
    int m_expected = 0;
    quint64 m_answerNumber = 0;
    mutable QSqlQuery m_query;
    QStringList m_fields;
    QStringList m_captions;
    void arrange();

    int m_total = 0;       // rows of the view
    int m_sourceTotal = 0; // rows of the server's answer
    int m_shown = 0;
    bool m_arranged = false;
    QVector<int> m_order;
    RowArranger m_arranger;
    int m_block = 1000;

    // Reading in blocks: the connection first, so that the blocks' results
    // go before it.
    bool m_readInBlocks = false;
    bool m_blocksWithinTransaction = false;
    bool m_inBlocks = false;  // the current answer is read in blocks
    bool m_ownCursor = false; // ... through a cursor on m_connection's transaction
    QString m_cursorName;     // that cursor, new for every answer
    bool m_complete = true;
    int m_readBlock = 1000;
    bool m_readBlockFixed = false;
    bool m_held = false;
    int m_stepBlock = 1000; // the next block the event loop reads
    std::unique_ptr<Connection> m_reader;
    mutable std::vector<QSqlQuery> m_parts;
    QVector<int> m_partStart;  // first source row of each part
    QTimer m_readTimer;
};

} // namespace kel::db
