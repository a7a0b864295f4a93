#pragma once

// The queries a printout routine hands to its template: each opened as it
// is added, kept alive through the output, and shown to the template as a
// dataset under its name.

#include "platform/db/Query.h"
#include "platform/report/ReportDataset.h"
#include "platform/report/ReportTemplate.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace kel::reports {

class TemplateQueries {
public:
    using Params = std::vector<std::pair<QString, QVariant>>;

    explicit TemplateQueries(kel::db::Connection& C)
        : m_c(C)
    {
    }
    // Parameters by name: a name may stand more than once in the text.
    kel::db::Query& add(const QString& Dataset, const QString& Sql, const Params& Bound)
    {
        auto q = std::make_unique<kel::db::Query>(m_c, Sql);
        for (const auto& [name, value] : Bound)
            q->setParam(name, value);
        q->open();
        m_items.push_back({Dataset, std::move(q)});
        return *m_items.back().query;
    }
    kel::db::Query& add(const QString& Dataset, const char* Sql, const Params& Bound)
    {
        return add(Dataset, QString::fromUtf8(Sql), Bound);
    }
    kel::db::Query* find(const QString& Dataset) const
    {
        for (const auto& item : m_items)
            if (item.dataset == Dataset)
                return item.query.get();
        return nullptr;
    }
    void attach(kel::report::Report& R) const
    {
        for (const auto& item : m_items)
            R.setDataset(item.dataset, std::make_shared<kel::report::QueryDataset>(*item.query));
    }

private:
    struct Item {
        QString dataset;
        std::unique_ptr<kel::db::Query> query;
    };
    kel::db::Connection& m_c;
    std::vector<Item> m_items;
};

}
