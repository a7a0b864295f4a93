#pragma once

#include "Connection.h"
#include "platform/base/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace kel::db {

// One value of a result row. Reads are lenient: a Null reads as 0, the
// empty text, false or an invalid date, never as an error.
class Field {
public:
    Field(const QString& name, const QVariant& value, QMetaType::Type type);

    const QString& name() const { return m_name; }
    const QVariant& value() const { return m_value; }
    // The column's type as the driver reports it (numeric columns: Double).
    QMetaType::Type type() const { return m_type; }
    bool isNull() const { return m_value.isNull(); }

    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    Decimal asDecimal() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

private:
    QString m_name;
    QVariant m_value;
    QMetaType::Type m_type;
};

// A query on a connection: SQL text with ":NAME" parameters, opened into
// rows held on the client, read by field name (case-insensitive), and, for
// editors, edited, inserted, posted and deleted by the row's key.
class Query {
public:
    enum class State { Closed, Browse, Edit, Insert };

    explicit Query(Connection& connection, const QString& sql = {});
    ~Query();

    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Connection& connection() const { return *m_connection; }
    void setConnection(Connection& connection);

    const QString& sql() const { return m_sql; }
    void setSql(const QString& sql);

    // Parameters by name (without the colon, any case) or by position in
    // order of first appearance in the text.
    QStringList paramNames() const;
    // The values of the parameters, in the order of paramNames().
    QVariantList paramValues() const { return m_paramValues; }
    void setParam(const QString& name, const QVariant& value);
    void setParam(int index, const QVariant& value);
    void setParams(const QVariantList& values);
    void clearParams();

    // Runs a row-returning statement and keeps its rows. Throws DbError.
    void open();
    // Runs a statement; returns the number of rows it changed. Throws DbError.
    int exec();
    void close();
    bool isOpen() const { return m_state != State::Closed; }
    State state() const { return m_state; }

    // Cursor
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_current; }  // 0-based, -1 when empty
    bool first();
    bool next();   // false at the end
    bool prior();
    bool last();
    bool seek(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Moves to the first row whose field equals value; false when none.
    bool locate(const QString& field, const QVariant& value);

    int fieldCount() const { return int(m_columns.size()); }
    QString fieldName(int index) const { return m_columns.value(index); }
    // The type the driver gives the column (numeric columns are Double,
    // their values the server's exact text); UnknownType outside the result.
    QMetaType::Type fieldType(int index) const { return m_types.value(index, QMetaType::UnknownType); }
    bool hasField(const QString& name) const;
    int fieldIndex(const QString& name) const;  // -1 when absent
    Field field(const QString& name) const;      // throws DbError when absent
    Field field(int index) const;
    Field operator[](const QString& name) const { return field(name); }
    QVariantList rowValues() const;

    // Reopens with the same text and parameters and goes back to the row
    // whose key holds the value it held before (the first row when that
    // row is gone). A pending edit or insert is posted first, so nothing
    // typed is dropped. Throws DbError.
    void refresh();

    // Editing: the table and key that post and delete write to.
    void setUpdateTable(const QString& table, const QString& keyField = QStringLiteral("ID"));
    // The table edits are written to; empty for a read-only query.
    const QString& updateTable() const { return m_updateTable; }
    void edit();
    void insert();
    void setValue(const QString& name, const QVariant& value);
    // Writes the pending row (UPDATE of the changed fields by key, or
    // INSERT ... RETURNING *). Throws DbError; the row stays pending then.
    void post();
    void cancel();
    // Deletes the current row by key.
    void remove();

    // A query that is not live refuses edit, insert, setValue, post and
    // remove with a DbError: a window showing a document read-only cannot
    // write to it by mistake. Queries are live from the start.
    void setLive(bool live) { m_live = live; }
    bool isLive() const { return m_live; }

    std::function<void(Query&)> beforePost;
    std::function<void(Query&)> afterPost;
    // Called by setValue after a field took a value different from the one
    // it held, with the field's name as the query gives it (lower case).
    // Not called while a SilentChanges of the query is alive.
    std::function<void(Query&, const QString& field)> fieldChanged;

    // For the length of a scope, values the program writes (loading a row
    // into the editors, defaults, numbering) raise no fieldChanged. Scopes
    // nest.
    class SilentChanges {
    public:
        explicit SilentChanges(Query& query)
            : m_query(query)
        {
            ++m_query.m_silent;
        }
        ~SilentChanges() { --m_query.m_silent; }
        SilentChanges(const SilentChanges&) = delete;
        SilentChanges& operator=(const SilentChanges&) = delete;

    private:
        Query& m_query;
    };
    bool changesSilent() const { return m_silent > 0; }

private:
    class QSqlQuery runStatement(const QString& sql, const QVariantList& values);
    QVariant currentValue(int column) const;
    void requireRow() const;
    void requireLive() const;

    Connection* m_connection;
    QString m_sql;
    QString m_serverSql;
    QStringList m_paramNames;
    QVariantList m_paramValues;

    State m_state = State::Closed;
    QStringList m_columns;                 // lower case, result order
    QVector<QMetaType::Type> m_types;
    QHash<QString, int> m_columnIndex;
    std::vector<QVariantList> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;

    QString m_updateTable;
    QString m_keyField = QStringLiteral("id");
    QVariantList m_pending;
    QVector<bool> m_changed;
    QVariantMap m_extraPending;            // insert before any open: names not in the result
    bool m_live = true;
    int m_silent = 0;
};

// Converts a value for binding: dates and time stamps as ISO text without a
// zone, decimals as text, so the server reads them exactly.
QVariant bindableValue(const QVariant& value);

// The first column of the first row Sql answers with Params bound; an
// empty answer gives a null value. Errors throw, as Query does.
QVariant queryValue(Connection& connection, const QString& sql, const QVariantList& params = {});
// Runs Sql (a statement without an answer) with Params bound. Errors
// throw, as Query does.
void execStatement(Connection& connection, const QString& sql, const QVariantList& params = {});

} // namespace kel::db
