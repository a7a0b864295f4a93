#pragma once

// The audit log as the audit viewer lists it: the actions recorded in
// KELLOG from a start up to, not including, a bound, with the user's name
// and the right the action needed.

#include "platform/db/QueryModel.h"

#include <QDateTime>

class TAuditLog {
public:
    // The list's statement; parameters OD (first moment) and DO (first
    // moment after the period).
    static QString Sql();
    // Loads the actions of [From, Before) into the model. Throws DbError.
    static void Open(kel::db::QueryModel& Model, const QDateTime& From, const QDateTime& Before);
    // Column captions and widths, in the order of the statement's fields.
    struct Column {
        const char* field;
        const char* caption;
        int width;
    };
    static const QList<Column>& Columns();
};
