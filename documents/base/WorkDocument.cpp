/*
 * Turns datasets into work-document records and turns such records back into values for a new
 * document. Loading has two phases: PlanWorkDocument converts what the target accepts without
 * writing anything, then ApplyWorkDocument sets and posts the planned values. A conversion error
 * therefore surfaces before the first field is touched, provided the whole plan is built before it
 * is applied.
 */
#include "documents/base/WorkDocument.h"

#include "exchange/workdoc/WorkDocumentValues.h"

using kel::db::Query;

bool IsValidWorkDocumentName(const QString& Name)
{
    return !Name.trimmed().isEmpty() && !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\')) &&
           !Name.contains(QLatin1String(".."));
}

QString InvalidWorkDocumentNameMessage()
{
    return QStringLiteral("Nieprawidłowa nazwa dokumentu roboczego.");
}

QString WorkDocumentFilePath(const QString& Folder, const QString& Name, const QString& Extension)
{
    QString path = Folder;
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    return path + Name + QLatin1Char('.') + Extension;
}

TWorkDocumentRecord WorkDocumentRecord(const Query& Dataset)
{
    TWorkDocumentRecord record;
    const int n = Dataset.fieldCount();
    record.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QMetaType::Type type = Dataset.fieldType(i);
        record.append({Dataset.fieldName(i), WorkDocumentValueText(Dataset.field(i).value(), type),
                       WorkDocumentTypeNameOf(type)});
    }
    return record;
}

QVector<TWorkDocumentRecord> WorkDocumentRecords(Query& Dataset)
{
    QVector<TWorkDocumentRecord> records;
    if (!Dataset.isOpen())
        return records;
    // The walk below moves the dataset's cursor, so the row number is taken first and sought again
    // afterwards. An early exit added in between would leave the caller on another row.
    const int at = Dataset.recNo();
    records.reserve(Dataset.recordCount());
    for (bool more = Dataset.first(); more; more = Dataset.next())
        records.append(WorkDocumentRecord(Dataset));
    Dataset.seek(at);
    return records;
}

namespace {

bool declared(const QStringList& Columns, const QString& Name)
{
    return Columns.contains(Name, Qt::CaseInsensitive);
}

TWorkDocumentValues planRecord(const TWorkDocumentRecord& Record, const Query& Dataset, const QStringList& Columns,
                               const QString& LinkColumn)
{
    TWorkDocumentValues values;
    for (const TWorkDocumentField& f : Record) {
        // Skipping an empty text leaves the new record's own value in the column instead of
        // overwriting it with a blank. With LinkColumn X_FS, a field named x_fs is dropped too,
        // since names are compared without regard to case.
        if (f.Value.isEmpty() || f.Name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            (!LinkColumn.isEmpty() && f.Name.compare(LinkColumn, Qt::CaseInsensitive) == 0) ||
            !declared(Columns, f.Name))
            continue;
        const int column = Dataset.fieldIndex(f.Name);
        if (column < 0)
            continue;
        // The name is stored in the dataset's spelling, not the file's, and the column's own type,
        // not the type name in the file, decides the conversion.
        values.append({Dataset.fieldName(column), WorkDocumentValueFromText(f.Value, Dataset.fieldType(column), f.Name)});
    }
    return values;
}

} // namespace

TWorkDocumentPlan PlanWorkDocument(const TWorkDocumentContent& Content, const TWorkDocumentTarget& Target)
{
    TWorkDocumentPlan plan;
    if (Target.Header)
        plan.Header = planRecord(Content.Header, *Target.Header, Target.HeaderColumns, QString());
    if (Target.Lines) {
        plan.Lines.reserve(Content.Items.size());
        for (const TWorkDocumentRecord& item : Content.Items)
            plan.Lines.append(planRecord(item, *Target.Lines, Target.LineColumns, Target.LinkColumn));
    }
    return plan;
}

void ApplyWorkDocument(const TWorkDocumentPlan& Plan, Query& Header, Query* Lines, const QString& LinkColumn,
                       int DocumentId)
{
    for (const auto& [name, value] : Plan.Header)
        Header.setValue(name, value);
    // The header is posted before the first line is inserted, so lines that refer to DocumentId
    // follow their stored header.
    Header.post();
    if (!Lines)
        return;
    // A link column the line dataset lacks is passed over, and the lines are then inserted without
    // it.
    const bool linked = !LinkColumn.isEmpty() && Lines->hasField(LinkColumn);
    for (const TWorkDocumentValues& line : Plan.Lines) {
        Lines->insert();
        if (linked)
            Lines->setValue(LinkColumn, DocumentId);
        for (const auto& [name, value] : line)
            Lines->setValue(name, value);
        Lines->post();
    }
}
