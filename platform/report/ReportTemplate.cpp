/*
 * Holds a report template in memory as a tree: the report owns pages, pages own bands, bands own
 * objects, and each child keeps a plain pointer back to its parent. Pages, bands and objects share
 * one set of names per report, claimed without regard to case when something is added, and the
 * find methods walk the tree by the same rule. Variables and datasets sit beside the tree, keyed
 * by lower-cased name. Texts and expressions are parsed when they are set, so a bad one is refused
 * at once and the old one stays. The templates folder and the last loaded path are shared by the
 * whole process.
 */
#include "platform/report/ReportTemplate.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace kel::report {

namespace {

// Empty means that no folder was set, and ReportTemplatesFolder falls back to its default.
QString g_templatesFolder;
QString g_lastLoaded;

} // namespace

QString BandKindName(BandKind kind)
{
    switch (kind) {
    case BandKind::Title: return QStringLiteral("title");
    case BandKind::PageHeader: return QStringLiteral("pageHeader");
    case BandKind::ColumnHeader: return QStringLiteral("columnHeader");
    case BandKind::Header: return QStringLiteral("header");
    case BandKind::MasterData: return QStringLiteral("masterData");
    case BandKind::DetailData: return QStringLiteral("detailData");
    case BandKind::GroupHeader: return QStringLiteral("groupHeader");
    case BandKind::GroupFooter: return QStringLiteral("groupFooter");
    case BandKind::Footer: return QStringLiteral("footer");
    case BandKind::PageFooter: return QStringLiteral("pageFooter");
    case BandKind::Summary: return QStringLiteral("summary");
    }
    // Reached only by a value outside the enum.
    return QString();
}

// The inverse of BandKindName, found by trying each kind in turn. The comparison is
// case-sensitive, and kind is left untouched when nothing matches. A new kind has to be added to
// this list as well as to the switch above, or its name can be written but not read back.
bool BandKindFromName(const QString& name, BandKind& kind)
{
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader, BandKind::Header,
                       BandKind::MasterData, BandKind::DetailData, BandKind::GroupHeader, BandKind::GroupFooter,
                       BandKind::Footer, BandKind::PageFooter, BandKind::Summary}) {
        if (BandKindName(k) == name) {
            kind = k;
            return true;
        }
    }
    return false;
}

bool IsDataBand(BandKind kind)
{
    return kind == BandKind::MasterData || kind == BandKind::DetailData;
}

// ---------------------------------------------------------------- objects

void Visibility::setVisible(bool visible)
{
    // A fixed value and an expression replace each other: this drops the expression, and
    // setExpression puts the fixed value back to true.
    m_visible = visible;
    m_expression = Expression();
}

bool Visibility::setExpression(const QString& expression, QString* error)
{
    // Parsed into a local first, so a faulty expression leaves the current visibility in force.
    Expression e;
    if (!e.parse(expression, error))
        return false;
    m_visible = true;
    m_expression = e;
    return true;
}

ReportObject::ReportObject(ObjectKind kind, Band* band, const QString& name)
    : m_kind(kind)
    , m_band(band)
    , m_name(name)
{
}

ReportObject::~ReportObject() = default;

void ReportObject::setGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

// Passes through the band to the page's content width; an object without a band gets 0.
double ReportObject::parentWidth() const
{
    return m_band ? m_band->width() : 0;
}


Memo::Memo(Band* band, const QString& name)
    : ReportObject(ObjectKind::Memo, band, name)
{
}

bool Memo::setText(const QString& text, QString* error)
{
    // The memo's segments are replaced only after the whole text has parsed; on failure the old
    // text stays.
    std::vector<TextSegment> segments;
    if (!ParseMemoText(text, segments, error))
        return false;
    m_segments = std::move(segments);
    return true;
}

bool Memo::appendText(const QString& text, QString* error)
{
    std::vector<TextSegment> segments;
    if (!ParseMemoText(text, segments, error))
        return false;
    // Added after a complete parse, so a faulty text never leaves half of its segments behind.
    for (TextSegment& s : segments)
        m_segments.push_back(std::move(s));
    return true;
}

// Takes the text as it is, without ParseMemoText, so nothing in it is read as an expression. An
// empty text leaves the memo with no segments.
void Memo::setLiteral(const QString& text)
{
    m_segments.clear();
    appendLiteral(text);
}

void Memo::appendLiteral(const QString& text)
{
    if (text.isEmpty())
        return;
    TextSegment s;
    s.text = text;
    m_segments.push_back(std::move(s));
}

void Memo::setPadding(double x, double y)
{
    // Negative padding counts as none: setPadding(-1, 2) gives 0 and 2.
    m_paddingX = std::max(0.0, x);
    m_paddingY = std::max(0.0, y);
}

Picture::Picture(Band* band, const QString& name)
    : ReportObject(ObjectKind::Picture, band, name)
{
}

bool Picture::loadFromFile(const QString& path)
{
    QImageReader reader(path);
    QImage image = reader.read();
    // An unreadable file leaves the previous picture and its size in place.
    if (image.isNull())
        return false;
    setImage(image);
    return true;
}

bool Picture::loadFromBytes(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return false;
    setImage(image);
    return true;
}

void Picture::setImage(const QImage& image)
{
    m_image = image;
    // With auto size on, each new image overwrites the object's width and height, including ones
    // set by hand.
    if (m_autoSize)
        sizeToImage();
}

QSizeF Picture::imageSizeMm(const QImage& image)
{
    if (image.isNull())
        return {};
    // An image that states no resolution is taken as 96 dpi, so 96 pixels come out as 25.4 mm. The
    // factor 1000 turns metres into millimetres.
    const double dpmX = image.dotsPerMeterX() > 0 ? image.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = image.dotsPerMeterY() > 0 ? image.dotsPerMeterY() : 96 / 0.0254;
    return {image.width() / dpmX * 1000, image.height() / dpmY * 1000};
}

void Picture::sizeToImage()
{
    // Without an image the size stays as it is instead of shrinking to nothing.
    if (m_image.isNull())
        return;
    const QSizeF mm = imageSizeMm(m_image);
    setWidth(mm.width());
    setHeight(mm.height());
}

Line::Line(Band* band, const QString& name)
    : ReportObject(ObjectKind::Line, band, name)
{
}

Box::Box(Band* band, const QString& name)
    : ReportObject(ObjectKind::Box, band, name)
{
    // A box starts with all four sides drawn.
    m_frame.setAll(true);
}

// ---------------------------------------------------------------- bands

Band::Band(Page* page, BandKind kind, const QString& name)
    : m_page(page)
    , m_kind(kind)
    , m_name(name)
{
}

// Asked from the page on each call and not stored, so a change of the page's content width shows
// at once in the band and its objects.
double Band::width() const
{
    return m_page ? m_page->contentWidth() : 0;
}

template <class T>
T* Band::add(const QString& name)
{
    // The name is claimed before the object is made, so a duplicate returns null and leaves the
    // band unchanged. A band without a page or report has no set of names to check against.
    Report* report = m_page ? m_page->report() : nullptr;
    if (report && !report->claimName(name))
        return nullptr;
    auto object = std::make_unique<T>(this, name);
    // The band keeps ownership through the unique_ptr. The returned pointer stays good while the
    // list grows, and ends with removeObject or with the band itself.
    T* raw = object.get();
    m_objects.push_back(std::move(object));
    return raw;
}

Memo* Band::addMemo(const QString& name)
{
    return add<Memo>(name);
}

Picture* Band::addPicture(const QString& name)
{
    return add<Picture>(name);
}

Line* Band::addLine(const QString& name)
{
    return add<Line>(name);
}

Box* Band::addBox(const QString& name)
{
    return add<Box>(name);
}

bool Band::removeObject(ReportObject* object)
{
    // Compares addresses only, so a null pointer or an object of another band is simply not found
    // and is never dereferenced.
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& o) { return o.get() == object; });
    if (it == m_objects.end())
        return false;
    // The name is given back before the erase, because erasing destroys the object that holds it.
    // After that the name can be used again.
    if (m_page && m_page->report())
        m_page->report()->releaseName(object->name());
    m_objects.erase(it);
    return true;
}

void Band::setLink(const QString& keyField, const QString& masterField)
{
    // Both names are stored as given; no dataset is consulted here.
    m_keyField = keyField;
    m_masterField = masterField;
}

bool Band::setCondition(const QString& expression, QString* error)
{
    // As with visibility, a condition that doesn't parse leaves the old one standing.
    Expression e;
    if (!e.parse(expression, error))
        return false;
    m_condition = e;
    return true;
}


// ---------------------------------------------------------------- pages

Page::Page(Report* report, const QString& name)
    : m_report(report)
    , m_name(name)
{
}

bool Page::setBackgroundFile(const QString& path)
{
    QImage image(path);
    // A file that can't be read as an image keeps the earlier background.
    if (image.isNull())
        return false;
    m_background = image;
    return true;
}

bool Page::setBackgroundBytes(const QByteArray& bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return false;
    m_background = image;
    return true;
}

Band* Page::addBand(BandKind kind, const QString& name)
{
    // Band names come from the same set as page and object names, so a band can't share a name
    // with a memo either.
    if (m_report && !m_report->claimName(name))
        return nullptr;
    m_bands.push_back(std::make_unique<Band>(this, kind, name));
    return m_bands.back().get();
}

// ---------------------------------------------------------------- report

Report::Report() = default;
Report::~Report() = default;

Page* Report::addPage(const QString& name)
{
    if (!claimName(name))
        return nullptr;
    m_pages.push_back(std::make_unique<Page>(this, name));
    return m_pages.back().get();
}

// Answers whether claimName would succeed, without reserving anything.
bool Report::isNameFree(const QString& name) const
{
    return name.isEmpty() || !m_names.contains(name.toLower());
}

bool Report::claimName(const QString& name)
{
    // Empty names are never recorded, so there can be as many unnamed objects as the template
    // needs.
    if (name.isEmpty())
        return true;
    // Lower-cased, so Memo1 and MEMO1 clash. The find methods ignore case and rely on this:
    // without it the first match might not be the only one.
    const QString key = name.toLower();
    if (m_names.contains(key))
        return false;
    m_names.insert(key, 1);
    return true;
}

void Report::releaseName(const QString& name)
{
    if (!name.isEmpty())
        m_names.remove(name.toLower());
}

Page* Report::findPage(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& p : m_pages)
        if (p->name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Memo* Report::findMemo(const Band* band, const QString& name) const
{
    if (!band || name.isEmpty())
        return nullptr;
    // The search stops at the first object with this name. Names are unique in the report, so if
    // it isn't a memo the answer is null and looking further would be pointless.
    for (const auto& o : band->objects())
        if (o->name().compare(name, Qt::CaseInsensitive) == 0)
            return o->kind() == ObjectKind::Memo ? static_cast<Memo*>(o.get()) : nullptr;
    return nullptr;
}

Memo* Report::findMemo(const Page* page, const QString& name) const
{
    if (!page)
        return nullptr;
    for (const auto& b : page->bands())
        for (const auto& o : b->objects())
            if (!name.isEmpty() && o->name().compare(name, Qt::CaseInsensitive) == 0)
                return o->kind() == ObjectKind::Memo ? static_cast<Memo*>(o.get()) : nullptr;
    return nullptr;
}

Picture* Report::findPicture(const Page* page, const QString& name) const
{
    if (!page || name.isEmpty())
        return nullptr;
    for (const auto& b : page->bands())
        for (const auto& o : b->objects())
            if (o->name().compare(name, Qt::CaseInsensitive) == 0)
                return o->kind() == ObjectKind::Picture ? static_cast<Picture*>(o.get()) : nullptr;
    return nullptr;
}

Band* Report::findAnyBand(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& p : m_pages)
        for (const auto& b : p->bands())
            if (b->name().compare(name, Qt::CaseInsensitive) == 0)
                return b.get();
    return nullptr;
}

// A band that has the name but another kind counts as not found.
Band* Report::findBand(const QString& name, BandKind kind) const
{
    Band* band = findAnyBand(name);
    return band && band->kind() == kind ? band : nullptr;
}

ReportObject* Report::findObject(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& p : m_pages)
        for (const auto& b : p->bands())
            for (const auto& o : b->objects())
                if (o->name().compare(name, Qt::CaseInsensitive) == 0)
                    return o.get();
    return nullptr;
}

void Report::setVariable(const QString& name, const QVariant& value)
{
    // The key is lower-cased, and the spelling as given is kept beside the value for
    // variableNames. Setting total after Total replaces both the value and the spelling.
    m_variables.insert(name.toLower(), {name, NormalizeValue(value)});
}

QVariant Report::variable(const QString& name) const
{
    // An unknown name gives an invalid QVariant; hasVariable tells that apart from a variable that
    // was set to one.
    return m_variables.value(name.toLower()).second;
}

bool Report::hasVariable(const QString& name) const
{
    return m_variables.contains(name.toLower());
}

void Report::removeVariable(const QString& name)
{
    m_variables.remove(name.toLower());
}

QStringList Report::variableNames() const
{
    QStringList names;
    for (const auto& v : m_variables)
        names << v.first;
    // Sorted so that the list doesn't depend on the order of the container.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void Report::setDataset(const QString& name, std::shared_ptr<Dataset> dataset)
{
    // A null dataset removes the entry, so no stored entry holds a null pointer.
    if (dataset)
        m_datasets.insert(name.toLower(), {name, std::move(dataset)});
    else
        m_datasets.remove(name.toLower());
}

Dataset* Report::dataset(const QString& name) const
{
    // The pointer is only lent: the report's entry keeps the dataset alive until setDataset
    // replaces or removes it. An unknown name gives null.
    return m_datasets.value(name.toLower()).second.get();
}

QStringList Report::datasetNames() const
{
    QStringList names;
    for (const auto& d : m_datasets)
        names << d.first;
    names.sort(Qt::CaseInsensitive);
    return names;
}

std::unique_ptr<Report> Report::load(const QString& path, ReportError* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = ReportError{QStringLiteral("nie można otworzyć pliku szablonu"), path};
        return nullptr;
    }
    auto report = fromXml(file.readAll(), path, error);
    // Noted only after a successful load, so a failed one keeps the earlier path. The path is made
    // absolute so that it still holds if the working directory changes.
    if (report)
        g_lastLoaded = QFileInfo(path).absoluteFilePath();
    return report;
}

QString ReportTemplatesFolder()
{
    if (!g_templatesFolder.isEmpty())
        return g_templatesFolder;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports/templates"));
}

void SetReportTemplatesFolder(const QString& folder)
{
    // Setting an empty folder brings back the default beside the program.
    g_templatesFolder = folder;
}

QString ReportTemplateFileName(const QString& name)
{
    // Any folder in the name is dropped. Then sub/List.fr3 becomes List.xml, List becomes
    // List.xml, and a name with some other extension stays as it is.
    const QString base = QFileInfo(name).fileName();
    if (base.endsWith(QLatin1String(".fr3"), Qt::CaseInsensitive))
        return base.chopped(4) + QStringLiteral(".xml");
    if (QFileInfo(base).suffix().isEmpty())
        return base + QStringLiteral(".xml");
    return base;
}

QString ReportTemplatePath(const QString& name)
{
    return QDir(ReportTemplatesFolder()).filePath(ReportTemplateFileName(name));
}

QString LastLoadedTemplate()
{
    return g_lastLoaded;
}

} // namespace kel::report
