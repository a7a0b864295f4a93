#pragma once

// Work documents of a document window without its widgets: the name check
// and file path of a save, the datasets turned into the file's content, and
// the file's content turned back into the values a new document takes.
//
// A file is outside input: only the columns a window declares as typed by
// the user are taken from it (never ID, numbers, totals, flags or edit
// marks), each line's link to its header takes the new document's id, and
// the lines get new ids of their own.

#include "exchange/workdoc/DokumentRoboczyXML.h"
#include "platform/db/Query.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Whether a typed name may become a file name in the work-document folder:
// not empty (blanks alone count as empty) and free of "/", "\" and "..".
bool IsValidWorkDocumentName(const QString& Name);
QString InvalidWorkDocumentNameMessage();

// Folder, a separator unless the folder ends in one, the name, "." and the
// kind's abbreviation.
QString WorkDocumentFilePath(const QString& Folder, const QString& Name, const QString& Extension);

// The current record of a dataset, its pending edits included: one field
// per column in column order, with its value text and data-type name.
TWorkDocumentRecord WorkDocumentRecord(const kel::db::Query& Dataset);
// Every row of a dataset from the first; the current row is kept.
QVector<TWorkDocumentRecord> WorkDocumentRecords(kel::db::Query& Dataset);

using TWorkDocumentValues = QVector<QPair<QString, QVariant>>;

// What a file gives a new document, each value already converted to its
// column's type.
struct TWorkDocumentPlan {
    TWorkDocumentValues Header;
    QVector<TWorkDocumentValues> Lines;
};

struct TWorkDocumentTarget {
    const kel::db::Query* Header = nullptr;
    const kel::db::Query* Lines = nullptr;
    // The columns a user types (any letter case); nothing else is taken.
    QStringList HeaderColumns;
    QStringList LineColumns;
    // The lines' link to their header (X_FS, ...); empty when they have none.
    QString LinkColumn;
};

// The values of a file that the target takes: declared columns the dataset
// has, non-empty values only, never ID nor the link column (which the new
// document's id fills). Lines only when the target has a line dataset.
// kel::KelException (naming the field) for a value its column cannot take:
// nothing of the file is then applied.
TWorkDocumentPlan PlanWorkDocument(const TWorkDocumentContent& Content, const TWorkDocumentTarget& Target);

// Sets the header values and posts the header, then inserts and posts one
// line per planned line with its link column set to DocumentId. Throws
// kel::db::DbError; the caller runs it under a savepoint.
void ApplyWorkDocument(const TWorkDocumentPlan& Plan, kel::db::Query& Header, kel::db::Query* Lines,
                       const QString& LinkColumn, int DocumentId);
