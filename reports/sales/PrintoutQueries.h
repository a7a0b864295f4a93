#pragma once

// What the correction, note, order and offer printouts share: the queries
// one pass hands to its template, one-row look-ups, and the copy pass
// loop. Private to reports/sales.

#include "platform/base/Decimal.h"
#include "platform/db/Query.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTemplate.h"
#include "reports/output/MirtReports.h"
#include "reports/output/TemplateQueries.h"
#include "reports/sales/SalesReports.h"
#include "ui/MirtDialog.h"

#include <QVariant>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kel::reports::printouts {

using Params = std::vector<std::pair<QString, QVariant>>;

using Queries = kel::reports::TemplateQueries;

// A one-row result read by column name: empty values when there is no
// row, so a document deleted meanwhile prints empty rather than failing.
class Row {
public:
    Row(kel::db::Connection& C, const char* Sql, const Params& Bound)
        : m_q(std::make_unique<kel::db::Query>(C, QString::fromUtf8(Sql)))
    {
        for (const auto& [name, value] : Bound)
            m_q->setParam(name, value);
        m_q->open();
    }
    // Over a query already open (a dataset of the pass).
    explicit Row(kel::db::Query& Open)
        : m_open(&Open)
    {
    }
    bool exists() const { return !q().isEmpty(); }
    QString text(const char* Field) const { return exists() ? q().field(QLatin1String(Field)).asString() : QString(); }
    QVariant value(const char* Field) const { return exists() ? q().field(QLatin1String(Field)).value() : QVariant(); }
    int integer(const char* Field, int Default = -1) const
    {
        return exists() && !q().field(QLatin1String(Field)).isNull() ? q().field(QLatin1String(Field)).asInteger()
                                                                      : Default;
    }
    kel::Decimal decimal(const char* Field) const
    {
        return exists() && !q().field(QLatin1String(Field)).isNull() ? q().field(QLatin1String(Field)).asDecimal()
                                                                      : kel::Decimal();
    }
    bool boolean(const char* Field) const { return exists() && q().field(QLatin1String(Field)).asBoolean(); }

private:
    kel::db::Query& q() const { return m_open ? *m_open : *m_q; }
    std::unique_ptr<kel::db::Query> m_q;
    kel::db::Query* m_open = nullptr;
};

// A caption in the printout language: the language's own translation of
// the field, else the Polish text written by the caller (so an
// untranslated language prints exactly the Polish printout).
inline QString Caption(kel::db::Connection& C, int Language, int Field, const QString& Polish)
{
    if (Language == -1)
        return Polish;
    Row r(C, "SELECT NULLIF(TRIM(TLUMACZENIE), '') AS T FROM POLE_JEZYK WHERE X_JEZYK = :L AND X_POLE = :P",
          {{QStringLiteral("L"), Language}, {QStringLiteral("P"), Field}});
    const QString t = r.text("t");
    return t.isEmpty() ? Polish : t;
}

// Runs Pass once per copy pass of the marking and answers the last one's
// result. An unknown marking outputs nothing and says so; the passes stop
// at the first that failed to load its template (one error box, not one
// per pass). Pass sets Loaded when its template was there.
inline int RunCopyPasses(int Marking, const std::function<int(int Pass, bool& Loaded)>& Pass)
{
    const std::vector<int> passes = CopyPasses(Marking);
    if (passes.empty()) {
        ShowError(QStringLiteral("Nieznany napis na wydruku (%1).").arg(Marking));
        return orFailed;
    }
    int result = orFailed;
    for (int pass : passes) {
        bool loaded = false;
        result = Pass(pass, loaded);
        if (!loaded)
            break;
    }
    return result;
}

// The copy mark of an output name: printing names the document by its
// number alone, the files and the preview carry the pass's mark.
inline QString NameSuffixFor(const TMirtReports& Reports, int Pass)
{
    return Reports.GetOutputMode() == OutputMode::Print ? QString() : TMirtReports::GetCopyMark(Pass);
}

} // namespace kel::reports::printouts
