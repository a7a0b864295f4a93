#pragma once

// How the bands of a page belong together: which header, footer and
// groups each data band has, and which detail bands hang under it. Used by
// the loader to refuse a faulty page and by the prepare run to walk it.

#include "platform/report/ReportTemplate.h"

#include <QHash>

#include <memory>
#include <vector>

namespace kel::report {

struct DataNode {
    Band* band = nullptr;
    Band* header = nullptr;
    Band* footer = nullptr;
    std::vector<Band*> groupHeaders;  // outermost first
    std::vector<Band*> groupFooters;  // aligned with groupHeaders; may hold nullptr
    std::vector<DataNode*> details;
    DataNode* master = nullptr;
};

struct PagePlan {
    Page* page = nullptr;
    Band* title = nullptr;
    Band* pageHeader = nullptr;
    Band* columnHeader = nullptr;
    Band* pageFooter = nullptr;
    Band* summary = nullptr;
    std::vector<std::unique_ptr<DataNode>> nodes;
    std::vector<DataNode*> roots;          // master data bands in page order
    QHash<const Band*, DataNode*> byBand;  // data band → node
    QHash<const Band*, DataNode*> ownerOf; // header, footer, group bands → their data band's node
    QHash<const Band*, const Band*> headerOfFooter;  // group footer → group header
};

// False with Error (naming the band's place in the file) when a band
// refers to a band that is not there, or a page holds two of a kind that
// may appear once.
bool BuildPagePlan(Page& page, PagePlan& plan, ReportError* error);

} // namespace kel::report
