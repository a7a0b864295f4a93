/*
 * Works out which data band the other bands of a page belong to. BuildPagePlan first makes a node
 * for each data band, then links detail nodes to their masters, collects the master bands as
 * roots, and last walks the page once more to attach headers, footers and groups. The order
 * matters, because the later steps find nodes through plan.byBand. Nodes are owned by plan.nodes
 * and pointed to from elsewhere in the plan, while bands still belong to the page, which must
 * outlive the plan.
 */
#include "platform/report/ReportPlan.h"

namespace kel::report {

namespace {

// A band without a name is reported by its kind; the position in the file still tells two such
// bands apart.
ReportError bandError(const Band& band, const QString& message)
{
    const QString who = band.name().isEmpty() ? QStringLiteral("pasmo „%1”").arg(BandKindName(band.kind()))
                                              : QStringLiteral("pasmo „%1”").arg(band.name());
    return ReportError{who + QStringLiteral(": ") + message, band.source().file, band.source().line,
                       band.source().column};
}

} // namespace

// Resets the plan first and stops at the first fault. After a false return the plan is partly
// filled and must not be walked.
bool BuildPagePlan(Page& page, PagePlan& plan, ReportError* error)
{
    plan = PagePlan();
    plan.page = &page;
    auto failWith = [&](const ReportError& e) {
        if (error)
            *error = e;
        return false;
    };
    const auto& bands = page.bands();
    // Ignores case, and the first match in page order wins when a name occurs twice.
    auto bandByName = [&](const QString& name) -> Band* {
        for (const auto& b : bands)
            if (b->name().compare(name, Qt::CaseInsensitive) == 0)
                return b.get();
        return nullptr;
    };

    // Data bands first, so that headers may name bands below them.
    for (const auto& b : bands) {
        if (!IsDataBand(b->kind()))
            continue;
        // Nodes live on the heap, so pointers to them stay valid while plan.nodes grows.
        auto node = std::make_unique<DataNode>();
        node->band = b.get();
        plan.byBand.insert(b.get(), node.get());
        plan.nodes.push_back(std::move(node));
    }
    for (size_t i = 0; i < bands.size(); ++i) {
        Band* b = bands[i].get();
        if (b->kind() != BandKind::DetailData)
            continue;
        Band* master = nullptr;
        if (!b->master().isEmpty()) {
            // A named master may stand above or below the detail and may itself be a detail band,
            // which is how deeper nesting is written.
            master = bandByName(b->master());
            if (!master || !IsDataBand(master->kind()) || master == b)
                return failWith(bandError(*b, QStringLiteral("brak pasma danych „%1” na tej stronie").arg(b->master())));
        } else {
            // Counts down from i - 1 to 0 without the unsigned index wrapping. Other detail bands
            // are passed over, so two unnamed details below one master both hang on that master
            // and not on each other.
            for (size_t j = i; j-- > 0;)
                if (bands[j]->kind() == BandKind::MasterData) {
                    master = bands[j].get();
                    break;
                }
            if (!master)
                return failWith(bandError(*b, QStringLiteral("brak pasma „masterData” nad pasmem szczegółów")));
        }
        DataNode* node = plan.byBand.value(b);
        DataNode* parent = plan.byBand.value(master);
        // Climbs from the proposed parent; meeting the node itself means the link would close a
        // loop. If B already hangs under A and A now names B, the climb goes B, A and stops there.
        // Testing before linking keeps the existing chains free of loops, so the climb ends.
        for (DataNode* up = parent; up; up = up->master)
            if (up == node)
                return failWith(bandError(*b, QStringLiteral("pasma szczegółów tworzą cykl")));
        node->master = parent;
        parent->details.push_back(node);
    }
    for (const auto& n : plan.nodes)
        if (n->band->kind() == BandKind::MasterData)
            plan.roots.push_back(n.get());

    // A band named in forBand decides alone. Without one, a header takes the nearest data band
    // below it and a footer the nearest above. Gives nullptr when there is none or the named band
    // holds no data.
    auto dataBandFor = [&](size_t i, bool below) -> DataNode* {
        Band* b = bands[i].get();
        if (!b->forBand().isEmpty()) {
            Band* target = bandByName(b->forBand());
            return target ? plan.byBand.value(target) : nullptr;
        }
        if (below) {
            for (size_t j = i + 1; j < bands.size(); ++j)
                if (IsDataBand(bands[j]->kind()))
                    return plan.byBand.value(bands[j].get());
        } else {
            for (size_t j = i; j-- > 0;)
                if (IsDataBand(bands[j]->kind()))
                    return plan.byBand.value(bands[j].get());
        }
        return nullptr;
    };

    // Group headers still waiting for a footer, the innermost last. With headers G1, G2, the first
    // unnamed footer closes G2 and the next one G1.
    std::vector<Band*> openGroups;
    for (size_t i = 0; i < bands.size(); ++i) {
        Band* b = bands[i].get();
        // Fills a slot that may be taken once per page and fails when it already holds a band.
        auto once = [&](Band*& slot) {
            if (slot)
                return failWith(bandError(*b, QStringLiteral("strona może mieć tylko jedno pasmo „%1”")
                                                  .arg(BandKindName(b->kind()))));
            slot = b;
            return true;
        };
        switch (b->kind()) {
        case BandKind::Title:
            if (!once(plan.title))
                return false;
            break;
        case BandKind::PageHeader:
            if (!once(plan.pageHeader))
                return false;
            break;
        case BandKind::ColumnHeader:
            if (!once(plan.columnHeader))
                return false;
            break;
        case BandKind::PageFooter:
            if (!once(plan.pageFooter))
                return false;
            break;
        case BandKind::Summary:
            if (!once(plan.summary))
                return false;
            break;
        case BandKind::Header:
        case BandKind::Footer: {
            const bool header = b->kind() == BandKind::Header;
            DataNode* node = dataBandFor(i, header);
            if (!node)
                return failWith(bandError(*b, b->forBand().isEmpty()
                                                  ? QStringLiteral("brak pasma danych, do którego należy")
                                                  : QStringLiteral("brak pasma danych „%1”").arg(b->forBand())));
            Band*& slot = header ? node->header : node->footer;
            if (slot)
                return failWith(bandError(*b, QStringLiteral("pasmo danych „%1” ma już pasmo „%2”")
                                                  .arg(node->band->name(), BandKindName(b->kind()))));
            slot = b;
            plan.ownerOf.insert(b, node);
            break;
        }
        case BandKind::GroupHeader: {
            DataNode* node = dataBandFor(i, true);
            if (!node)
                return failWith(bandError(*b, b->forBand().isEmpty()
                                                  ? QStringLiteral("brak pasma danych, do którego należy")
                                                  : QStringLiteral("brak pasma danych „%1”").arg(b->forBand())));
            if (b->condition().isEmpty())
                return failWith(bandError(*b, QStringLiteral("brak warunku grupy (condition)")));
            node->groupHeaders.push_back(b);
            // The empty place keeps groupFooters aligned with groupHeaders; a group without a
            // footer leaves it null.
            node->groupFooters.push_back(nullptr);
            plan.ownerOf.insert(b, node);
            openGroups.push_back(b);
            break;
        }
        case BandKind::GroupFooter: {
            Band* header = nullptr;
            if (!b->forBand().isEmpty()) {
                header = bandByName(b->forBand());
                if (!header || header->kind() != BandKind::GroupHeader)
                    return failWith(bandError(*b, QStringLiteral("brak pasma „groupHeader” o nazwie „%1”").arg(b->forBand())));
                // Taken off the list so that a later unnamed footer does not pair with this header
                // again.
                std::erase(openGroups, header);
            } else {
                if (openGroups.empty())
                    return failWith(bandError(*b, QStringLiteral("brak pasma „groupHeader” nad stopką grupy")));
                header = openGroups.back();
                openGroups.pop_back();
            }
            DataNode* node = plan.ownerOf.value(header);
            for (size_t g = 0; g < node->groupHeaders.size(); ++g) {
                if (node->groupHeaders[g] != header)
                    continue;
                if (node->groupFooters[g])
                    return failWith(bandError(*b, QStringLiteral("grupa „%1” ma już stopkę").arg(header->name())));
                node->groupFooters[g] = b;
            }
            plan.ownerOf.insert(b, node);
            // The prepare run uses this pair to let a sum in the group footer start where the
            // group header opened.
            plan.headerOfFooter.insert(b, header);
            break;
        }
        case BandKind::MasterData:
        case BandKind::DetailData:
            break;
        }
    }
    return true;
}

} // namespace kel::report
