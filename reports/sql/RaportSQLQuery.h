#pragma once

// The statement of an ad-hoc SQL report: its parameters, and its run on a
// connection of its own, in a read-only transaction under a time limit, so
// that a report can neither change data nor hold a workstation for ever.

#include "platform/db/DbError.h"
#include "platform/db/SingleStatement.h"

#include <QList>
#include <QString>

class TRaportSQLQuery {
public:
    struct Param {
        QString Name;   // as the statement's ":NAME", in upper case
        QString Value;  // the text the server reads in the parameter's place
        bool operator==(const Param&) const = default;
    };

    // The distinct parameters of the text, in order of first use; casts
    // ("::int"), quoted texts and comments hold none.
    static QStringList ParameterNames(const QString& Sql);
    // One entry per parameter of Sql; a name that was in Previous keeps its
    // value, a new one starts empty.
    static QList<Param> ParameterList(const QString& Sql, const QList<Param>& Previous);

    // The limit of one run in seconds, from the workstation settings (0: none).
    static int TimeoutSeconds();

    // Runs Sql with the values (a parameter without one gets the empty
    // text) on a new connection cloned from Main, inside a READ ONLY
    // transaction with statement_timeout set, and rolls it back once the
    // rows are on the client. A text of several statements is refused.
    // Throws DbError.
    static kel::db::ResultTable Run(const kel::db::Connection& Main, const QString& Sql, const QList<Param>& Values,
                                    int TimeoutSeconds);

    // What the user is told of a failed run: the server's text, after a
    // Polish sentence for the refusals of this window.
    static QString ErrorMessage(const kel::db::DbError& Error, int TimeoutSeconds);

    // A statement file saved in UTF-8 or in code page 1250. False with Error
    // set when it cannot be read.
    static bool ReadSqlFile(const QString& Path, QString& Text, QString& Error);
};
