/*
 * Lays a report out into pages of positioned items, in millimetres. PrepareReport runs an Engine,
 * which plans the pages, opens the datasets, binds the expressions and then walks the data bands
 * in pass. A data row goes from printData through printRow and layout to place, which breaks pages
 * and emits the items. These steps share the page cursor, the current dataset rows, the stack of
 * active bands and the aggregate totals, so the order in which they change them decides what a
 * band shows. When an expression uses the total page count, the pass runs twice.
 */
#include "platform/report/ReportPrepare.h"

#include "platform/report/ReportPlan.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace kel::report {

namespace {

// Slack for comparing sums of fractions, so that a band or line that fits exactly is not pushed
// out by rounding.
constexpr double Eps = 0.001;  // mm

// ---------------------------------------------------------------- metrics

// Text is measured on one fixed high-resolution device, so that a layout
// does not depend on the screen or printer it is later drawn on.
class Metrics {
public:
    // Built on first use and kept for the life of the process, so measured fonts stay cached
    // between reports.
    static Metrics& instance()
    {
        static Metrics m;
        return m;
    }
    const QFontMetricsF& of(const Font& font)
    {
        // The style flags are packed as bits: bold 1, italic 2, underline 4, strikeout 8, so bold
        // and underlined gives 5. A new font property that changes widths must go into this key,
        // or fonts would share the wrong metrics.
        const QString key = font.family + QLatin1Char('|') + QString::number(font.size) + QLatin1Char('|')
                            + QString::number(int(font.bold) | int(font.italic) << 1 | int(font.underline) << 2
                                              | int(font.strikeout) << 3);
        auto it = m_cache.find(key);
        // A std::map keeps its elements in place, so a reference returned earlier stays valid when
        // another font is added.
        if (it == m_cache.end())
            it = m_cache.emplace(key, QFontMetricsF(ToQFont(font), &m_device)).first;
        return it->second;
    }
    // At 1200 pixels to the inch, 600 pixels come to half an inch, 12.7 mm.
    double toMm(double px) const { return px * MmPerInch / Dpi; }

private:
    static constexpr double Dpi = 1200;
    Metrics()
        : m_device(1, 1, QImage::Format_ARGB32)
    {
        // Qt takes the resolution per metre: 1200 / 0.0254 rounds to 47244. The image is one pixel
        // in size because nothing is drawn on it; it lends its resolution to the font metrics.
        m_device.setDotsPerMeterX(int(std::lround(Dpi / 0.0254)));
        m_device.setDotsPerMeterY(int(std::lround(Dpi / 0.0254)));
    }
    QImage m_device;
    std::map<QString, QFontMetricsF> m_cache;
};

double widthMm(const QFontMetricsF& fm, const QString& s)
{
    return Metrics::instance().toMm(fm.horizontalAdvance(s));
}

// Breaks Text into lines no wider than Width (mm): at blanks, and inside
// a word only when the word alone is wider than a line.
void wrapText(const QString& text, const Font& font, double width, bool wrap, QStringList& lines,
              std::vector<bool>& ends)
{
    const QFontMetricsF& fm = Metrics::instance().of(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    // Lines and ends grow together, one flag per line, true where the line closes a paragraph. An
    // empty text still gives one empty line.
    for (const QString& paragraph : paragraphs) {
        // A width of zero or less is not wrapped, since otherwise the text would be cut into
        // single characters.
        if (!wrap || width <= 0 || widthMm(fm, paragraph) <= width + Eps) {
            lines << paragraph;
            ends.push_back(true);
            continue;
        }
        QString line;
        qsizetype i = 0;
        const qsizetype n = paragraph.size();
        auto pushLine = [&](const QString& l) {
            lines << l;
            ends.push_back(false);
        };
        while (i < n) {
            qsizetype spaceStart = i;
            while (i < n && paragraph[i] == u' ')
                ++i;
            const QString spaces = paragraph.mid(spaceStart, i - spaceStart);
            qsizetype wordStart = i;
            while (i < n && paragraph[i] != u' ')
                ++i;
            QString word = paragraph.mid(wordStart, i - wordStart);
            // No word after the blanks means the paragraph is over; trailing blanks hang on the
            // last line without being measured.
            if (word.isEmpty()) {
                line += spaces;
                continue;
            }
            // Blanks between words count towards the width while the line goes on. When the word
            // moves to a new line, the blanks before it are dropped.
            const QString candidate = line + spaces + word;
            if (widthMm(fm, candidate) <= width + Eps) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty()) {
                pushLine(line);
                line.clear();
            }
            // A word wider than the line is cut where it must be.
            while (widthMm(fm, word) > width + Eps) {
                // At least one character is taken even if it is wider than the line, so the word
                // gets shorter in each round and the loop ends. A word of ten equal letters where
                // four fit becomes 4, 4 and a rest of 2 that starts the next line.
                qsizetype fit = 1;
                while (fit < word.size() && widthMm(fm, word.left(fit + 1)) <= width + Eps)
                    ++fit;
                pushLine(word.left(fit));
                word = word.mid(fit);
            }
            line = word;
        }
        lines << line;
        ends.push_back(true);
    }
}

// ---------------------------------------------------------------- layout

struct ObjLayout {
    const ReportObject* object = nullptr;
    // Measured from the top left corner of the band, not of the page; emitLayout adds the rest.
    double left = 0, top = 0, width = 0, height = 0;
    // The place in the template. Shifting compares these values, because top and height change
    // while the band is laid out.
    double designTop = 0, designBottom = 0;
    // Growth is the height gained over the template, offset the distance the object was pushed
    // down. Their sum is handed on to objects further below.
    double growth = 0, offset = 0;
    QStringList lines;
    std::vector<bool> ends;
    double lineHeight = 0;
    bool clip = false;
    // Set on both pieces of a split memo, whose lines must follow on from the top whatever the
    // memo's vertical alignment.
    bool forceTop = false;
    QImage image;

    double bottom() const { return top + height; }
};

// A band with its texts already evaluated and measured. Place can therefore move it to another
// page or split it without evaluating its expressions again.
struct BandLayout {
    const Band* band = nullptr;
    double height = 0;
    std::vector<ObjLayout> objects;
};

QString describe(const ReportObject& o)
{
    const char* kind = o.kind() == ObjectKind::Memo      ? "notatka"
                       : o.kind() == ObjectKind::Picture ? "obraz"
                       : o.kind() == ObjectKind::Line    ? "linia"
                                                         : "ramka";
    if (o.name().isEmpty())
        return QStringLiteral("%1 w paśmie „%2”").arg(QLatin1String(kind),
                                                       o.band()->name().isEmpty() ? BandKindName(o.band()->kind())
                                                                                  : o.band()->name());
    return QStringLiteral("%1 „%2”").arg(QLatin1String(kind), o.name());
}

QString describe(const Band& b)
{
    return QStringLiteral("pasmo „%1”").arg(b.name().isEmpty() ? BandKindName(b.kind()) : b.name());
}

ReportError errorAt(const SourcePosition& at, const QString& who, const QString& message)
{
    return ReportError{who + QStringLiteral(": ") + message, at.file, at.line, at.column};
}

// Answers the names in expressions and does the layout with the same state. Binding writes slots
// into the report's own expression nodes, and these index the vectors of this engine, so a new
// engine has to bind the report again before it evaluates anything.
class Engine final : public ExprEnvironment {
public:
    Engine(Report& report, PreparedReport& out)
        : m_report(report)
        , m_out(out)
    {
    }

    void run()
    {
        m_plans.resize(m_report.pages().size());
        for (size_t i = 0; i < m_report.pages().size(); ++i) {
            ReportError e;
            if (!BuildPagePlan(*m_report.pages()[i], m_plans[i], &e))
                throw ReportException(e);
        }
        // Every dataset opens before binding, so that a closed query
        // already knows its fields.
        for (const QString& name : m_report.datasetNames())
            datasetSlotOf(name);
        // Calls end() on the datasets when run is left, also by an exception. It stands before the
        // first begin(), so if one of those throws, end() also reaches datasets that were not
        // begun.
        struct EndDatasets {
            Engine* engine;
            ~EndDatasets()
            {
                for (auto& d : engine->m_datasets)
                    d.dataset->end();
            }
        } guard{this};
        for (auto& d : m_datasets)
            d.dataset->begin();
        bindAll();
        pass();
        // Binding has set this flag. In the first pass TotalPages# reads 0 and just the page count
        // is kept; the second pass builds the pages anew with that count.
        if (m_twoPass) {
            m_totalPages = int(m_out.pages.size());
            pass();
        } else {
            m_totalPages = int(m_out.pages.size());
        }
        m_out.title = m_report.title();
    }

    // ---- ExprEnvironment
    bool bindVariable(const QString& name, int& slot) override
    {
        // Names are matched without regard to case. The value is copied into m_vars at the first
        // use, so later uses in the run share one slot and one value.
        const QString key = name.toLower();
        auto it = m_varSlots.constFind(key);
        if (it != m_varSlots.constEnd()) {
            slot = *it;
            return true;
        }
        if (!m_report.hasVariable(name))
            return false;
        slot = int(m_vars.size());
        m_vars.push_back(m_report.variable(name));
        m_varSlots.insert(key, slot);
        return true;
    }
    bool bindField(const QString& dataset, const QString& field, int& datasetSlot, int& fieldSlot) override
    {
        datasetSlot = datasetSlotOf(dataset);
        if (datasetSlot < 0)
            return false;
        fieldSlot = m_datasets[size_t(datasetSlot)].dataset->fieldIndex(field);
        return fieldSlot >= 0;
    }
    // Makes an entry in m_aggregates for one SUM or COUNT and picks where it counts from by the
    // band the expression stands in. A SUM in a group footer covers its group, the same SUM in the
    // page footer covers the page. Running aggregates, and those bound outside a band, count from
    // the start of the report.
    bool bindAggregate(ExprNode& node, QString& error) override
    {
        Band* target = m_report.findAnyBand(node.name);
        if (!target || !IsDataBand(target->kind())) {
            error = QStringLiteral("%1: „%2” nie jest pasmem danych")
                        .arg(node.op == int(AggregateKind::Sum) ? QStringLiteral("SUM") : QStringLiteral("COUNT"),
                             node.name);
            return false;
        }
        Aggregate a;
        a.kind = AggregateKind(node.op);
        // Points into the expression tree, which must stay alive and unchanged until the run is
        // over.
        a.argument = node.args.empty() ? nullptr : node.args.front().get();
        a.target = target;
        a.scope = Scope::Report;
        const Band* b = m_bindBand;
        if (!node.running && b) {
            switch (b->kind()) {
            case BandKind::GroupHeader:
                a.scope = Scope::Group;
                a.scopeBand = b;
                break;
            case BandKind::GroupFooter:
                a.scope = Scope::Group;
                // The count starts when the group header opens, so a footer is tied to the header
                // band and shares its snapshot.
                a.scopeBand = m_bindPlan->headerOfFooter.value(b);
                break;
            case BandKind::Header:
            case BandKind::Footer:
                a.scope = Scope::Activation;
                // For headers and footers this is the data band they serve, whose scope starts
                // afresh on each call of printData that finds rows.
                a.scopeBand = m_bindPlan->ownerOf.value(b)->band;
                break;
            case BandKind::MasterData:
            case BandKind::DetailData:
                a.scope = Scope::Activation;
                a.scopeBand = b;
                break;
            case BandKind::PageHeader:
            case BandKind::PageFooter:
            case BandKind::ColumnHeader:
                a.scope = Scope::Page;
                break;
            case BandKind::Title:
            case BandKind::Summary:
                a.scope = Scope::Report;
                break;
            }
        }
        // The index of the entry pushed at the end of this method. The lists below let printRow
        // find an aggregate by the band it adds up, and snapshotScope and startPage by the scope
        // that restarts it.
        node.slot = int(m_aggregates.size());
        m_aggregatesByTarget[target].push_back(node.slot);
        if (a.scope == Scope::Page)
            m_pageAggregates.push_back(node.slot);
        else if (a.scopeBand)
            m_aggregatesByScope[a.scopeBand].push_back(node.slot);
        m_aggregates.push_back(a);
        return true;
    }
    QVariant variableValue(int slot) override { return m_vars[size_t(slot)]; }
    QVariant fieldValue(int datasetSlot, int fieldSlot) override
    {
        // Reads the dataset's current row, so the result depends on the setRow call that came last
        // before the evaluation.
        const DatasetSlot& d = m_datasets[size_t(datasetSlot)];
        return d.dataset->value(d.row, fieldSlot);
    }
    QVariant systemValue(SystemName name) override
    {
        switch (name) {
        case SystemName::Page:
            return QVariant::fromValue(Decimal(m_pageNo));
        case SystemName::TotalPages:
            return QVariant::fromValue(Decimal(m_totalPages));
        case SystemName::Line:
            // The row number of the innermost data band being printed, counted from 1, or 0
            // outside data bands such as in a summary.
            return QVariant::fromValue(Decimal(m_active.empty() ? 0 : m_active.back().line));
        }
        return QVariant();
    }
    QVariant aggregateValue(const ExprNode& node) override
    {
        const Aggregate& a = m_aggregates[size_t(node.slot)];
        // With a total of 150 and a snapshot of 100 taken when the group opened, the group shows
        // 50. While a row worth 20 is being laid out, that row shows 70.
        Decimal v = a.total;
        if (a.scope != Scope::Report)
            v -= a.snapshot;
        // The waiting row counts just while its own band is laid out. A page footer printed by a
        // break before the row is placed must not include it.
        if (a.hasPending && m_pendingBand == a.target)
            v += a.pending;
        return QVariant::fromValue(v);
    }

private:
    // Where an aggregate starts counting: at its group header, at the start of a run of its data
    // band, at the top of the page or at the start of the report.
    enum class Scope { Group, Activation, Page, Report };
    struct Aggregate {
        AggregateKind kind = AggregateKind::Sum;
        const ExprNode* argument = nullptr;
        const Band* target = nullptr;
        Scope scope = Scope::Report;
        const Band* scopeBand = nullptr;
        // The total runs through the whole pass and is not reset between groups or pages. Snapshot
        // is the total when the scope began, pending the share of a row not yet placed.
        Decimal total, snapshot, pending;
        bool hasPending = false;
    };
    struct DatasetSlot {
        QString name;
        Dataset* dataset = nullptr;
        int row = 0;
        std::map<int, QHash<QString, std::vector<int>>> indexes;  // key field → key → rows
    };
    // One data band in the middle of its rows. The stack m_active holds them from the outermost
    // master to the innermost detail, and startPage reads from it which headers to repeat.
    struct Active {
        DataNode* node = nullptr;
        int line = 0;
        // These two say which headers are already out. They are set after a header is printed,
        // because a page break while printing it would otherwise print it twice.
        bool headerShown = false;
        size_t openGroups = 0;
    };

    Report& m_report;
    PreparedReport& m_out;
    std::vector<PagePlan> m_plans;

    QHash<QString, int> m_varSlots;
    std::vector<QVariant> m_vars;
    QHash<QString, int> m_datasetSlots;
    std::vector<DatasetSlot> m_datasets;
    QHash<const Band*, int> m_bandDataset;  // data band → dataset slot
    std::vector<Aggregate> m_aggregates;
    QHash<const Band*, std::vector<int>> m_aggregatesByTarget;
    QHash<const Band*, std::vector<int>> m_aggregatesByScope;
    std::vector<int> m_pageAggregates;
    // Images from variables, decoded once at binding.
    QHash<const Picture*, QImage> m_variablePictures;
    const Band* m_bindBand = nullptr;
    const PagePlan* m_bindPlan = nullptr;
    bool m_twoPass = false;

    // Layout state
    const PagePlan* m_plan = nullptr;
    // Points into m_out.pages, which may move when a page is added, so startPage sets it again for
    // each page.
    PreparedPage* m_page = nullptr;
    int m_pageNo = 0;
    int m_totalPages = 0;
    int m_planFirstPage = 0;
    bool m_firstPageOfPlan = true;
    // The cursor: the next band starts here, measured from the top of the page. m_limit is the
    // lowest place the body may reach.
    double m_y = 0;
    double m_limit = 0;
    double m_bodyTop = 0;
    // True while the page holds no body band. Breaks are refused in that state, as they would
    // leave blank pages or go on without end.
    bool m_bodyEmpty = true;
    std::vector<Active> m_active;
    const Band* m_pendingBand = nullptr;

    // ---- binding

    int datasetSlotOf(const QString& name)
    {
        const QString key = name.toLower();
        auto it = m_datasetSlots.constFind(key);
        if (it != m_datasetSlots.constEnd())
            return *it;
        Dataset* d = m_report.dataset(name);
        if (!d)
            return -1;
        const int slot = int(m_datasets.size());
        m_datasets.push_back(DatasetSlot{name, d, 0, {}});
        m_datasetSlots.insert(key, slot);
        return slot;
    }

    // Where is called just on a fault and turns the bare message into one that names the band or
    // object and its place.
    void bindExpression(Expression& e, const std::function<ReportError(const QString&)>& where)
    {
        QString error;
        if (!e.bind(*this, &error))
            throw ReportException(where(error));
        if (e.usesTotalPages())
            m_twoPass = true;
    }

    // Resolves every expression of the plans before the first pass. m_bindBand and m_bindPlan must
    // name the band that holds the expression, as bindAggregate chooses the scope by them.
    void bindAll()
    {
        for (PagePlan& plan : m_plans) {
            m_bindPlan = &plan;
            for (const auto& bandPtr : plan.page->bands()) {
                Band& band = *bandPtr;
                m_bindBand = &band;
                auto bandWhere = [&](const QString& message) { return errorAt(band.source(), describe(band), message); };
                if (IsDataBand(band.kind()) && !band.dataset().isEmpty()) {
                    const int slot = datasetSlotOf(band.dataset());
                    if (slot < 0)
                        throw ReportException(bandWhere(QStringLiteral("brak zestawu danych „%1”").arg(band.dataset())));
                    m_bandDataset.insert(&band, slot);
                }
                // Binding stores slots in the expression's nodes, while the band hands it out as
                // const; the report itself came in as non-const.
                bindExpression(const_cast<Expression&>(band.visibleExpression()), bandWhere);
                bindExpression(const_cast<Expression&>(band.condition()), bandWhere);
                for (const auto& objectPtr : band.objects()) {
                    ReportObject& o = *objectPtr;
                    auto where = [&](const QString& message) { return errorAt(o.source(), describe(o), message); };
                    bindExpression(const_cast<Expression&>(o.visibleExpression()), where);
                    if (o.kind() == ObjectKind::Memo) {
                        for (const TextSegment& s : static_cast<Memo&>(o).segments())
                            if (!s.literal)
                                bindExpression(const_cast<Expression&>(s.expression), where);
                    } else if (o.kind() == ObjectKind::Picture) {
                        auto& p = static_cast<Picture&>(o);
                        if (!p.variable().isEmpty()) {
                            int slot;
                            if (!bindVariable(p.variable(), slot))
                                throw ReportException(where(QStringLiteral("nieznana zmienna „%1”").arg(p.variable())));
                            QVariant v = m_vars[size_t(slot)];
                            // Bytes that cannot be decoded are a fault. A value that is neither an
                            // image nor bytes, such as null, leaves a null image, which emitLayout
                            // passes over.
                            QImage image;
                            if (v.typeId() == QMetaType::QImage)
                                image = v.value<QImage>();
                            else if (v.typeId() == QMetaType::QByteArray && !image.loadFromData(v.toByteArray()))
                                throw ReportException(where(QStringLiteral("zmienna „%1” nie zawiera obrazu").arg(p.variable())));
                            m_variablePictures.insert(&p, image);
                        }
                    }
                }
            }
            // Detail links: both fields must exist.
            for (const auto& node : plan.nodes) {
                const Band& band = *node->band;
                if (band.kind() != BandKind::DetailData || band.keyField().isEmpty())
                    continue;
                auto bandWhere = [&](const QString& message) { return errorAt(band.source(), describe(band), message); };
                // Looked up after the loop over the page's bands, because a master may stand below
                // its detail and would not have its dataset noted yet.
                const int own = m_bandDataset.value(&band, -1);
                const int master = m_bandDataset.value(node->master->band, -1);
                if (own < 0 || master < 0)
                    throw ReportException(bandWhere(QStringLiteral("powiązanie pól wymaga zestawów danych obu pasm")));
                if (m_datasets[size_t(own)].dataset->fieldIndex(band.keyField()) < 0)
                    throw ReportException(bandWhere(QStringLiteral("nieznane pole „%1”").arg(band.keyField())));
                if (m_datasets[size_t(master)].dataset->fieldIndex(band.masterField()) < 0)
                    throw ReportException(bandWhere(QStringLiteral("nieznane pole „%1”").arg(band.masterField())));
            }
        }
        m_bindBand = nullptr;
        m_bindPlan = nullptr;
    }

    // ---- evaluation

    QVariant evaluate(const Expression& e, const std::function<ReportError(const QString&)>& where)
    {
        // Expressions throw a bare message; it is thrown again with the place in the template
        // added.
        try {
            return e.evaluate(*this);
        } catch (const ReportException& ex) {
            throw ReportException(where(ex.error().message));
        }
    }

    bool bandVisible(const Band& band)
    {
        // The fixed flag comes first, so the expression of a hidden band is not evaluated and
        // cannot raise a fault here. No expression means visible.
        if (!band.isVisible())
            return false;
        if (band.visibleExpression().isEmpty())
            return true;
        return IsTrue(evaluate(band.visibleExpression(), [&](const QString& m) {
            return errorAt(band.source(), describe(band), m);
        }));
    }

    bool objectVisible(const ReportObject& o)
    {
        if (!o.isVisible())
            return false;
        if (o.visibleExpression().isEmpty())
            return true;
        return IsTrue(evaluate(o.visibleExpression(), [&](const QString& m) {
            return errorAt(o.source(), describe(o), m);
        }));
    }

    QString memoText(const Memo& memo)
    {
        QString text;
        for (const TextSegment& s : memo.segments()) {
            if (s.literal) {
                text += s.text;
                continue;
            }
            const QVariant v = evaluate(s.expression, [&](const QString& m) {
                return errorAt(memo.source(), describe(memo), m);
            });
            // Drops the zero alone; literal text around it, such as a unit, stays. Each expression
            // piece is tested by itself.
            if (memo.hideZeros() && IsNumber(v) && v.value<Decimal>().isZero())
                continue;
            text += memo.format().isSet() ? memo.format().apply(v) : ValueText(v);
        }
        // Pairs are replaced first, otherwise "\r\n" would turn into two line breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return text;
    }

    // Evaluates and measures a band for the current rows and page without placing it. The steps
    // depend on each other: sizes first, then shifts, then the band's height, and last the objects
    // that stretch to that height.
    BandLayout layout(const Band& band)
    {
        BandLayout L;
        L.band = &band;
        for (const auto& objectPtr : band.objects()) {
            const ReportObject& o = *objectPtr;
            // A hidden object is left out altogether, so it takes no room and pushes nothing down.
            if (!objectVisible(o))
                continue;
            ObjLayout ol;
            ol.object = &o;
            ol.left = o.left();
            ol.top = ol.designTop = o.top();
            ol.width = o.width();
            ol.height = o.height();
            ol.designBottom = o.top() + o.height();
            if (o.kind() == ObjectKind::Memo) {
                const auto& memo = static_cast<const Memo&>(o);
                const QString text = memoText(memo);
                const double inner = memo.width() - 2 * memo.paddingX();
                wrapText(text, memo.font(), inner, memo.wordWrap(), ol.lines, ol.ends);
                ol.lineHeight = LineHeightMm(memo.font());
                // Three lines of 4.5 mm with 0.5 mm of padding above and below need 14.5 mm. A
                // growing memo designed 10 mm high gets that height and a growth of 4.5.
                const double natural = ol.lines.size() * ol.lineHeight + 2 * memo.paddingY();
                if (memo.stretch() == StretchMode::Grow && natural > ol.height + Eps) {
                    ol.growth = natural - ol.height;
                    ol.height = natural;
                }
                // Tested after growing, so a memo that took its natural height is not clipped for
                // height.
                ol.clip = natural > ol.height + Eps;
                // Without word wrap a line may be wider than the memo, which also calls for
                // clipping.
                if (!ol.clip && !memo.wordWrap()) {
                    const QFontMetricsF& fm = Metrics::instance().of(memo.font());
                    for (const QString& line : ol.lines)
                        if (widthMm(fm, line) > inner + Eps)
                            ol.clip = true;
                }
            } else if (o.kind() == ObjectKind::Picture) {
                const auto& picture = static_cast<const Picture&>(o);
                if (!picture.variable().isEmpty()) {
                    ol.image = m_variablePictures.value(&picture);
                    if (picture.autoSize() && !ol.image.isNull()) {
                        const QSizeF mm = Picture::imageSizeMm(ol.image);
                        ol.width = mm.width();
                        ol.height = mm.height();
                        // Negative when the image is smaller than the template's frame. Offsets
                        // start from 0 below, so a following object does not rise above its
                        // designed place.
                        ol.growth = ol.height - o.height();
                    }
                } else {
                    ol.image = picture.image();
                }
            }
            L.objects.push_back(std::move(ol));
        }
        // Shift objects down by the growth of those above them.
        std::vector<size_t> order(L.objects.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts indexes and leaves the objects alone, since their order is also the order of
        // drawing. Going from top to bottom means that the offsets read below are already final.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return L.objects[a].designTop < L.objects[b].designTop; });
        for (size_t k = 0; k < order.size(); ++k) {
            ObjLayout& o = L.objects[order[k]];
            const ShiftMode mode = o.object->shift();
            if (mode == ShiftMode::None)
                continue;
            double offset = 0;
            for (size_t j = 0; j < k; ++j) {
                const ObjLayout& a = L.objects[order[j]];
                // An object counts as above when its designed bottom is not below this one's
                // designed top; neighbours on the same height do not push each other.
                if (a.designBottom > o.designTop + Eps)
                    continue;
                // In this mode the two must also share some width. Objects from 0 to 50 and from
                // 50 to 80 merely touch and are passed over.
                if (mode == ShiftMode::WhenOverlapped
                    && (a.left >= o.left + o.width - Eps || o.left >= a.left + a.width - Eps))
                    continue;
                // The largest push wins: neighbours that grow by 5 and 8 move the object by 8.
                // Growth of stacked objects adds up through a.offset, so 5 above 8 makes 13.
                offset = std::max(offset, a.offset + a.growth);
            }
            o.offset = offset;
            o.top = o.designTop + offset;
        }
        // The designed height is the least a band takes; it grows to hold its lowest object.
        L.height = band.height();
        for (const ObjLayout& o : L.objects)
            L.height = std::max(L.height, o.bottom());
        // Must come after the band's height is settled. Such an object reaches down to the band's
        // bottom edge and does not get shorter.
        for (ObjLayout& o : L.objects)
            if (o.object->stretch() == StretchMode::Max)
                o.height = std::max(o.height, L.height - o.top);
        return L;
    }

    // ---- output of laid-out bands

    void emitLayout(const BandLayout& L, double y)
    {
        // The horizontal margin is added here, whereas y already counts from the page's top edge.
        const double x0 = m_plan->page->margins().left();
        for (const ObjLayout& o : L.objects) {
            PreparedItem item;
            item.name = o.object->name();
            item.rect = QRectF(x0 + o.left, y + o.top, o.width, o.height);
            switch (o.object->kind()) {
            case ObjectKind::Memo: {
                const auto& memo = static_cast<const Memo&>(*o.object);
                item.kind = PreparedItem::Kind::Text;
                item.lines = o.lines;
                item.ends = o.ends;
                item.font = memo.font();
                item.hAlign = memo.hAlign();
                item.vAlign = o.forceTop ? VAlign::Top : memo.vAlign();
                item.paddingX = memo.paddingX();
                item.paddingY = memo.paddingY();
                item.lineHeight = o.lineHeight;
                item.clip = o.clip;
                item.frame = memo.frame();
                item.fill = memo.fill();
                break;
            }
            case ObjectKind::Picture: {
                // This continue belongs to the loop over the objects, so no item is written for an
                // empty picture.
                if (o.image.isNull())
                    continue;
                const auto& picture = static_cast<const Picture&>(*o.object);
                item.kind = PreparedItem::Kind::Image;
                item.image = o.image;
                if (picture.keepAspect() && o.width > 0 && o.height > 0) {
                    QSizeF s(o.image.width(), o.image.height());
                    // Fits the image into the frame and centres it. An image of 40 by 20 in a
                    // frame of 30 by 30 becomes 30 by 15 and moves down by 7.5.
                    s.scale(o.width, o.height, Qt::KeepAspectRatio);
                    item.rect = QRectF(item.rect.left() + (o.width - s.width()) / 2,
                                       item.rect.top() + (o.height - s.height()) / 2, s.width(), s.height());
                }
                break;
            }
            case ObjectKind::Line: {
                const auto& line = static_cast<const Line&>(*o.object);
                item.kind = PreparedItem::Kind::Line;
                item.from = QPointF(x0 + o.left, y + o.top);
                item.to = QPointF(x0 + o.left + o.width, y + o.top + o.height);
                // The ends keep the direction of the line; normalized() gives the rectangle
                // positive sides even when the width or height is negative.
                item.rect = QRectF(item.from, item.to).normalized();
                item.color = line.color();
                item.lineWidth = line.lineWidth();
                item.style = line.style();
                break;
            }
            case ObjectKind::Box: {
                const auto& box = static_cast<const Box&>(*o.object);
                item.kind = PreparedItem::Kind::Box;
                item.frame = box.frame();
                item.fill = box.fill();
                break;
            }
            }
            m_page->items.push_back(std::move(item));
        }
    }

    // Writes at the cursor and moves it on without looking at the room left; that is up to the
    // caller.
    void emitHere(const BandLayout& L)
    {
        emitLayout(L, m_y);
        m_y += L.height;
    }

    // Cuts a band taller than the room left at a height no larger than
    // Room, where no text line is cut; false when nothing would fit.
    bool split(const BandLayout& L, double room, BandLayout& part, BandLayout& rest)
    {
        double cut = room;
        // Raising the cut to spare a line in one memo may put it through a line of another, so the
        // memos are checked again until nothing changes, at most 16 times.
        for (int round = 0; round < 16; ++round) {
            bool changed = false;
            for (const ObjLayout& o : L.objects) {
                if (o.object->kind() != ObjectKind::Memo || o.lines.isEmpty())
                    continue;
                if (o.top >= cut - Eps || o.bottom() <= cut + Eps)
                    continue;
                const auto& memo = static_cast<const Memo&>(*o.object);
                const double first = o.top + memo.paddingY();
                // With the cut at 20, the memo's top at 5, 1 mm of padding and lines of 4 mm, the
                // text starts at 6 and three lines fit, so the cut moves up to 18.
                const int fit = int(std::floor((cut - first + Eps) / o.lineHeight));
                // The whole text ends above the cut and just empty room below it is divided, so
                // the cut can stay.
                if (fit >= o.lines.size())
                    continue;
                // When not one line fits, the cut goes to the memo's top and the memo moves on
                // whole.
                const double at = fit <= 0 ? o.top : first + fit * o.lineHeight;
                if (at < cut - Eps) {
                    cut = at;
                    changed = true;
                }
            }
            if (!changed)
                break;
        }
        // Nothing would stay above the cut. Without this test the caller would emit an empty part
        // and gain nothing.
        if (cut <= Eps)
            return false;
        part = BandLayout{L.band, cut, {}};
        rest = BandLayout{L.band, std::max(0.0, L.height - cut), {}};
        for (const ObjLayout& o : L.objects) {
            if (o.top >= cut - Eps) {
                ObjLayout r = o;
                r.top -= cut;
                rest.objects.push_back(std::move(r));
                continue;
            }
            if (o.bottom() <= cut + Eps) {
                part.objects.push_back(o);
                continue;
            }
            // A picture is not divided; it goes whole to the top of the rest and leaves its place
            // in the first part empty.
            if (o.object->kind() == ObjectKind::Picture) {
                ObjLayout r = o;
                r.top = 0;
                rest.objects.push_back(std::move(r));
                continue;
            }
            ObjLayout a = o;
            ObjLayout b = o;
            a.height = cut - o.top;
            b.top = 0;
            b.height = o.bottom() - cut;
            if (o.object->kind() == ObjectKind::Memo) {
                const auto& memo = static_cast<const Memo&>(*o.object);
                const double first = o.top + memo.paddingY();
                // Counts the lines again with the final cut, which may lie higher than when this
                // memo was checked. The clamp keeps the count within the list.
                const int fit = std::clamp(int(std::floor((cut - first + Eps) / o.lineHeight)), 0, int(o.lines.size()));
                a.lines = o.lines.mid(0, fit);
                a.ends.assign(o.ends.begin(), o.ends.begin() + fit);
                b.lines = o.lines.mid(fit);
                b.ends.assign(o.ends.begin() + fit, o.ends.end());
                a.forceTop = b.forceTop = true;
                a.clip = b.clip = false;
                // The second piece gets padding of its own at both ends, so it may need more
                // height than the cut left it.
                b.height = std::max(b.height, b.lines.size() * o.lineHeight + 2 * memo.paddingY());
            } else if (o.object->kind() == ObjectKind::Line) {
                // A line crossing the cut goes on whole below it.
                b.top = 0;
                b.height = o.height;
                rest.objects.push_back(std::move(b));
                continue;
            }
            part.objects.push_back(std::move(a));
            rest.objects.push_back(std::move(b));
        }
        // Pictures moved whole and memos with new padding can reach lower than the plain
        // remainder, so the height is taken again before stretched objects are fitted to it.
        for (const ObjLayout& o : rest.objects)
            rest.height = std::max(rest.height, o.bottom());
        for (ObjLayout& o : rest.objects)
            if (o.object->stretch() == StretchMode::Max)
                o.height = std::max(o.height, rest.height - o.top);
        return true;
    }

    // Places a band at the cursor: a band that does not fit goes to the
    // next page, one taller than a page is split across pages. Placed runs
    // once the band's first page is known (sums count the band there).
    template <class Fn>
    void place(BandLayout L, Fn placed)
    {
        const double room = m_limit - m_y;
        // If 40 mm are left on a page that offers 250, a band of 100 moves to the next page whole,
        // while a band of 300 starts here and is split.
        if (L.height > room + Eps && !m_bodyEmpty) {
            const double pageRoom = m_limit - m_bodyTop;
            if (L.height <= pageRoom + Eps) {
                newPage();
            } else {
                BandLayout part, rest;
                // A trial whose pieces are thrown away: if nothing of the band fits here, it
                // starts on a fresh page. The real splitting is done in the loop below.
                if (!split(L, room, part, rest))
                    newPage();
            }
        }
        // Must run after the break above and before the loop. The footer of the page just left
        // then does not count this row, and the new page has already taken its snapshot, so the
        // row belongs to its sums.
        placed();
        // Each round prints a part that fits and carries the rest to a new page, until the rest
        // fits.
        while (L.height > m_limit - m_y + Eps) {
            BandLayout part, rest;
            if (!split(L, m_limit - m_y, part, rest)) {
                if (m_bodyEmpty)
                    break;  // not even one line fits on an empty page: it overflows
                newPage();
                continue;
            }
            emitHere(part);
            m_bodyEmpty = false;
            newPage();
            L = std::move(rest);
        }
        emitHere(L);
        m_bodyEmpty = false;
    }

    void place(const BandLayout& L)
    {
        place(L, [] {});
    }

    void printBand(const Band* band)
    {
        // A null band is allowed, so callers need not test whether a footer or summary exists.
        if (band && bandVisible(*band))
            place(layout(*band));
    }

    // A header is kept with the first band after it.
    void printHeader(const Band* band, double next)
    {
        if (!band || !bandVisible(*band))
            return;
        BandLayout L = layout(*band);
        // Next is the height to keep free below the header. A header of 10 mm before a row of 8
        // moves on when 15 mm are left. If both together exceed even a fresh page, a break would
        // not help and is not made.
        const double need = L.height + next;
        if (need > m_limit - m_y + Eps && !m_bodyEmpty && need <= m_limit - m_bodyTop + Eps)
            newPage();
        place(std::move(L));
    }

    // ---- pages

    bool pageFooterShown() const
    {
        const Band* f = m_plan->pageFooter;
        // Relies on m_planFirstPage, which startPage has to set before it asks.
        return f && (m_pageNo != m_planFirstPage || f->printOnFirstPage());
    }

    // Opens a page and prints what stands above the body: title, page header, column header, then
    // the repeating headers of active bands. These go straight to the cursor, as calling place
    // here could start yet another page.
    void startPage()
    {
        ++m_pageNo;
        const Page& page = *m_plan->page;
        m_out.pages.push_back(PreparedPage{page.size(), page.background(), {}});
        m_page = &m_out.pages.back();
        const bool first = m_firstPageOfPlan;
        if (first)
            m_planFirstPage = m_pageNo;
        m_firstPageOfPlan = false;
        m_y = page.margins().top();
        m_limit = page.size().height() - page.margins().bottom();
        // Reserves the designed height of the footer. Its visibility expression is left to
        // finishPage, when the page's rows and sums are known.
        if (pageFooterShown() && m_plan->pageFooter->isVisible())
            m_limit -= m_plan->pageFooter->height();
        // Done before the headers are laid out, so that a page sum in the page header does not
        // start with rows of earlier pages.
        for (int i : m_pageAggregates)
            m_aggregates[size_t(i)].snapshot = m_aggregates[size_t(i)].total;
        double title = 0;
        if (first && m_plan->title && bandVisible(*m_plan->title)) {
            const BandLayout L = layout(*m_plan->title);
            title = L.height;
            emitHere(L);
        }
        if (const Band* h = m_plan->pageHeader; h && (!first || h->printOnFirstPage()) && bandVisible(*h))
            emitHere(layout(*h));
        if (m_plan->columnHeader && bandVisible(*m_plan->columnHeader))
            emitHere(layout(*m_plan->columnHeader));
        // From the outermost master inwards, which repeats the order in which the headers first
        // appeared.
        for (const Active& a : m_active) {
            if (a.headerShown && a.node->header && a.node->header->repeat() && bandVisible(*a.node->header))
                emitHere(layout(*a.node->header));
            for (size_t g = 0; g < a.openGroups; ++g) {
                const Band* h = a.node->groupHeaders[g];
                if (h->repeat() && bandVisible(*h))
                    emitHere(layout(*h));
            }
        }
        // The title takes room on the first page only: a band that does not
        // fit below it still fits on the next page, so it moves on rather
        // than split.
        m_bodyTop = m_y - title;
        // A printed title counts as content, so place may break the page below it even if no row
        // has been printed yet.
        m_bodyEmpty = title <= 0;
    }

    void finishPage()
    {
        // Evaluated when the page is full, so page sums cover the rows placed on it. The footer is
        // set against the bottom margin and leaves the cursor alone.
        if (pageFooterShown() && bandVisible(*m_plan->pageFooter)) {
            const BandLayout L = layout(*m_plan->pageFooter);
            const Page& page = *m_plan->page;
            emitLayout(L, page.size().height() - page.margins().bottom() - L.height);
        }
    }

    void newPage()
    {
        // The footer must come first: startPage changes the page number, the current page and the
        // page snapshots it reads.
        finishPage();
        startPage();
    }

    // ---- data

    void setRow(int slot, int row)
    {
        // A band without a dataset has slot -1 and nothing to move.
        if (slot >= 0)
            m_datasets[size_t(slot)].row = row;
    }

    // The text by which keys and group values are compared. Numbers are normalized first, so that
    // the way they are written does not keep equal ones apart.
    static QString keyText(const QVariant& v)
    {
        if (IsNumber(v))
            return v.value<Decimal>().normalized().toString();
        return ValueText(v);
    }

    // Lists the row numbers a data band prints now. Without a dataset it counts up to band.rows(),
    // a linked detail takes the rows matching the master's current row, and other bands take the
    // whole dataset.
    std::vector<int> rowsOf(const DataNode& node)
    {
        const Band& band = *node.band;
        std::vector<int> rows;
        const int slot = m_bandDataset.value(&band, -1);
        if (slot < 0) {
            for (int i = 0; i < band.rows(); ++i)
                rows.push_back(i);
            return rows;
        }
        DatasetSlot& d = m_datasets[size_t(slot)];
        if (band.kind() == BandKind::DetailData && !band.keyField().isEmpty()) {
            const int keyField = d.dataset->fieldIndex(band.keyField());
            auto& index = d.indexes[keyField];
            // Built at the first use of a key field and kept for later master rows and the second
            // pass, so a master row costs one lookup and not a scan of the details.
            if (index.isEmpty()) {
                for (int r = 0; r < d.dataset->rowCount(); ++r)
                    index[keyText(d.dataset->value(r, keyField))].push_back(r);
            }
            const int masterSlot = m_bandDataset.value(node.master->band);
            const DatasetSlot& m = m_datasets[size_t(masterSlot)];
            // Reads the master's current row, which printData must have set before it goes down to
            // the details.
            const QVariant key = m.dataset->value(m.row, m.dataset->fieldIndex(band.masterField()));
            // An empty key matches nothing, not even details whose own key is empty.
            if (IsNull(key))
                return rows;
            return index.value(keyText(key));
        }
        for (int r = 0; r < d.dataset->rowCount(); ++r)
            rows.push_back(r);
        return rows;
    }

    // Restarts the aggregates whose scope begins with this band by remembering the present total;
    // the total itself runs on.
    void snapshotScope(const Band* band)
    {
        auto it = m_aggregatesByScope.constFind(band);
        if (it == m_aggregatesByScope.constEnd())
            return;
        for (int i : *it)
            m_aggregates[size_t(i)].snapshot = m_aggregates[size_t(i)].total;
    }

    // Prints one row and adds it to the aggregates over this band. A hidden row is left out of SUM
    // and COUNT as well, though printData still goes on to its details.
    void printRow(const Band& band)
    {
        if (!bandVisible(band))
            return;
        std::vector<int>* targets = nullptr;
        auto it = m_aggregatesByTarget.find(&band);
        if (it != m_aggregatesByTarget.end())
            targets = &*it;
        if (targets) {
            // The row's share is worked out before the layout, so a running total printed in the
            // row already includes that row.
            for (int i : *targets) {
                Aggregate& a = m_aggregates[size_t(i)];
                if (a.kind == AggregateKind::Count) {
                    a.pending = Decimal(1);
                } else {
                    QVariant value;
                    try {
                        value = EvaluateNode(*a.argument, *this);
                    } catch (const ReportException& ex) {
                        // Reported at the band being summed, since the argument is evaluated for
                        // its rows.
                        throw ReportException(errorAt(band.source(), describe(band),
                                                      QStringLiteral("SUM: %1").arg(ex.error().message)));
                    }
                    Decimal d;
                    if (!ToDecimal(value, d))
                        throw ReportException(errorAt(band.source(), describe(band),
                                                      QStringLiteral("SUM: wartość „%1” nie jest liczbą").arg(ValueText(value))));
                    a.pending = d;
                }
                a.hasPending = true;
            }
        }
        // Set for the layout alone. Headers and footers that place may print afterwards must not
        // see the waiting share.
        m_pendingBand = &band;
        BandLayout L = layout(band);
        m_pendingBand = nullptr;
        // The share joins the total once the row's first page is known. For a row split over
        // several pages the whole amount counts on the first of them.
        place(std::move(L), [&] {
            if (!targets)
                return;
            for (int i : *targets) {
                Aggregate& a = m_aggregates[size_t(i)];
                a.total += a.pending;
                a.pending = Decimal();
                a.hasPending = false;
            }
        });
    }

    // Prints the footers of open groups from the innermost outwards until Level groups are left.
    void closeGroups(size_t me, size_t level)
    {
        DataNode& node = *m_active[me].node;
        while (m_active[me].openGroups > level) {
            const size_t g = m_active[me].openGroups - 1;
            // Lowered before the footer is printed, so a page break caused by the footer does not
            // repeat the header of a group that is ending.
            m_active[me].openGroups = g;
            printBand(node.groupFooters[g]);
        }
    }

    // Prints the rows of one data band with its header, groups and footer, and calls itself for
    // the details of each row.
    void printData(DataNode* node)
    {
        const Band& band = *node->band;
        const std::vector<int> rows = rowsOf(*node);
        // Without rows neither the header nor the footer is printed.
        if (rows.empty())
            return;
        // Comes before the header, so sums in the header, rows and footer start from this run of
        // the band.
        snapshotScope(&band);
        const int slot = m_bandDataset.value(&band, -1);
        m_active.push_back(Active{node});
        // An index, because the calls for detail bands push onto m_active and may move its
        // elements.
        const size_t me = m_active.size() - 1;
        // The header is printed with the first row current, so fields used in it have a value.
        setRow(slot, rows.front());
        m_active[me].line = 1;
        printHeader(node->header, band.height());
        m_active[me].headerShown = true;
        const size_t groups = node->groupHeaders.size();
        std::vector<QVariant> values(groups);
        for (size_t i = 0; i < rows.size(); ++i) {
            setRow(slot, rows[i]);
            m_active[me].line = int(i) + 1;
            if (groups) {
                std::vector<QVariant> now(groups);
                for (size_t g = 0; g < groups; ++g) {
                    const Band& h = *node->groupHeaders[g];
                    now[g] = evaluate(h.condition(), [&](const QString& m) { return errorAt(h.source(), describe(h), m); });
                }
                size_t changed = groups;
                // Finds the outermost group whose condition changed; on the first row that is
                // group 0. The type is compared too, since the text "1" and the number 1 give the
                // same key text.
                for (size_t g = 0; g < groups; ++g)
                    if (i == 0 || keyText(now[g]) != keyText(values[g]) || now[g].typeId() != values[g].typeId()) {
                        changed = g;
                        break;
                    }
                if (i > 0 && changed < groups) {
                    // A group footer shows the last row of its group.
                    setRow(slot, rows[i - 1]);
                    // The loop index i equals the number of the previous row, as line numbers
                    // start at 1.
                    m_active[me].line = int(i);
                    closeGroups(me, changed);
                    setRow(slot, rows[i]);
                    m_active[me].line = int(i) + 1;
                }
                // Reopens the changed group and those inside it. With groups by country and city,
                // a new city gives changed = 1: the city's footer and header are printed and the
                // country stays open.
                for (size_t g = changed; g < groups; ++g) {
                    // Taken after the old footers and before the new header, so both show the sums
                    // of their own group.
                    snapshotScope(node->groupHeaders[g]);
                    printHeader(node->groupHeaders[g], band.height());
                    m_active[me].openGroups = g + 1;
                }
                values = std::move(now);
            }
            // The first row does not break, and neither does a page whose body is still empty,
            // which would be left blank.
            if (band.startNewPage() && i > 0 && !m_bodyEmpty)
                newPage();
            printRow(band);
            // Details follow while this row is still current, because rowsOf and their fields read
            // it.
            for (DataNode* detail : node->details)
                printData(detail);
        }
        closeGroups(me, 0);
        printBand(node->footer);
        // Removed after the footer, so a page started by the footer still repeats the band's
        // header.
        m_active.pop_back();
    }

    // Walks all page plans once. It clears the pages, totals and row positions of an earlier pass,
    // while slots, variables and key indexes are kept.
    void pass()
    {
        m_out.pages.clear();
        m_pageNo = 0;
        m_active.clear();
        for (Aggregate& a : m_aggregates) {
            a.total = a.snapshot = a.pending = Decimal();
            a.hasPending = false;
        }
        for (DatasetSlot& d : m_datasets)
            d.row = 0;
        // A template page starts on a new sheet and gives at least one page, even without data.
        // Page numbers and totals run on from one to the next.
        for (const PagePlan& plan : m_plans) {
            m_plan = &plan;
            m_firstPageOfPlan = true;
            startPage();
            for (DataNode* root : plan.roots)
                printData(root);
            printBand(plan.summary);
            finishPage();
        }
        m_plan = nullptr;
        m_page = nullptr;
    }
};

} // namespace

// Empties Out at the start and again on a ReportException, so after a false return it holds no
// half-finished pages. Error may be null. Exceptions of other types pass through to the caller.
bool PrepareReport(Report& report, PreparedReport& out, ReportError* error)
{
    out = PreparedReport();
    try {
        Engine engine(report, out);
        engine.run();
        return true;
    } catch (const ReportException& e) {
        out = PreparedReport();
        if (error)
            *error = e.error();
        return false;
    }
}

// Uses the same metrics as the layout, so a caller that places text by this width agrees with the
// line breaks made here.
double TextWidthMm(const QString& text, const Font& font)
{
    return widthMm(Metrics::instance().of(font), text);
}

// The distance from one line to the next, including the font's leading; layout and split both
// count lines with it.
double LineHeightMm(const Font& font)
{
    return Metrics::instance().toMm(Metrics::instance().of(font).lineSpacing());
}

double AscentMm(const Font& font)
{
    return Metrics::instance().toMm(Metrics::instance().of(font).ascent());
}

} // namespace kel::report
