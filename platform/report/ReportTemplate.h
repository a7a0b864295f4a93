#pragma once

// The template model: a report of pages, a page of bands, a band of
// objects (memos, pictures, lines, boxes). A template is read from its XML
// file (README.md describes the format) or built at run time; callers then
// find its parts by name, change them, add memos, and hand in variables
// and datasets before the report is prepared (ReportPrepare.h).

#include "platform/report/ReportDataset.h"
#include "platform/report/ReportExpression.h"
#include "platform/report/ReportTypes.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace kel::report {

class Band;
class Page;
class Report;

enum class BandKind {
    Title,         // once, at the top of the first page of its page
    PageHeader,    // at the top of every page
    ColumnHeader,  // below the page header on every page
    Header,        // before the first row of its data band (again on each new page with repeat)
    MasterData,    // once per row of its dataset
    DetailData,    // once per row of its dataset that belongs to the current master row
    GroupHeader,   // when its condition's value changes between rows of its data band
    GroupFooter,   // when the group of its header ends
    Footer,        // after the last row of its data band
    PageFooter,    // at the bottom of every page
    Summary        // once, after all data of its page
};
// The XML element of a kind ("masterData", ...).
QString BandKindName(BandKind kind);
bool BandKindFromName(const QString& name, BandKind& kind);
bool IsDataBand(BandKind kind);

enum class ObjectKind { Memo, Picture, Line, Box };

struct SourcePosition {
    QString file;
    int line = 0;
    int column = 0;
};

// Visibility of a band or an object: a fixed flag, or an expression tested
// whenever the band prints (setVisible drops the expression).
class Visibility {
public:
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    const Expression& expression() const { return m_expression; }
    bool setExpression(const QString& expression, QString* error = nullptr);

private:
    bool m_visible = true;
    Expression m_expression;
};

// What every object of a band has: a name (may be empty), its place in
// the band in millimetres, visibility, growth and shift.
class ReportObject {
public:
    virtual ~ReportObject();
    ReportObject(const ReportObject&) = delete;
    ReportObject& operator=(const ReportObject&) = delete;

    ObjectKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    Band* band() const { return m_band; }
    const SourcePosition& source() const { return m_source; }
    void setSource(const SourcePosition& source) { m_source = source; }

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setLeft(double v) { m_left = v; }
    void setTop(double v) { m_top = v; }
    void setWidth(double v) { m_width = v; }
    void setHeight(double v) { m_height = v; }
    void setGeometry(double left, double top, double width, double height);
    // The width of the band the object lies on (the page between margins).
    double parentWidth() const;

    bool isVisible() const { return m_visibility.isVisible(); }
    void setVisible(bool visible) { m_visibility.setVisible(visible); }
    const Expression& visibleExpression() const { return m_visibility.expression(); }
    bool setVisibleExpression(const QString& expression, QString* error = nullptr)
    {
        return m_visibility.setExpression(expression, error);
    }

    StretchMode stretch() const { return m_stretch; }
    void setStretch(StretchMode mode) { m_stretch = mode; }
    ShiftMode shift() const { return m_shift; }
    void setShift(ShiftMode mode) { m_shift = mode; }

protected:
    ReportObject(ObjectKind kind, Band* band, const QString& name);

private:
    ObjectKind m_kind;
    Band* m_band;
    QString m_name;
    SourcePosition m_source;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    Visibility m_visibility;
    StretchMode m_stretch = StretchMode::None;
    ShiftMode m_shift = ShiftMode::Always;
};

// Text with [expressions], in a frame, filled, aligned and wrapped.
class Memo : public ReportObject {
public:
    Memo(Band* band, const QString& name);

    // The text in template form: literals with "[" written "[[", then
    // each expression in [ ].
    QString text() const { return MemoSourceText(m_segments); }
    // Template text: [ ] parts are expressions. False (text unchanged)
    // with Error set when the text does not parse.
    bool setText(const QString& text, QString* error = nullptr);
    bool appendText(const QString& text, QString* error = nullptr);
    // Literal text, printed as it stands and never read as expressions
    // (translations, remarks and other data go in this way).
    void setLiteral(const QString& text);
    void appendLiteral(const QString& text);
    const std::vector<TextSegment>& segments() const { return m_segments; }

    const Font& font() const { return m_font; }
    void setFont(const Font& font) { m_font = font; }
    const DisplayFormat& format() const { return m_format; }
    void setFormat(const DisplayFormat& format) { m_format = format; }
    const Frame& frame() const { return m_frame; }
    void setFrame(const Frame& frame) { m_frame = frame; }
    // Background colour; an invalid colour leaves the memo transparent.
    const QColor& fill() const { return m_fill; }
    void setFill(const QColor& colour) { m_fill = colour; }
    HAlign hAlign() const { return m_hAlign; }
    void setHAlign(HAlign a) { m_hAlign = a; }
    VAlign vAlign() const { return m_vAlign; }
    void setVAlign(VAlign a) { m_vAlign = a; }
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    // A number that is zero prints as nothing.
    bool hideZeros() const { return m_hideZeros; }
    void setHideZeros(bool on) { m_hideZeros = on; }
    // Space between the frame and the text, in mm.
    double paddingX() const { return m_paddingX; }
    double paddingY() const { return m_paddingY; }
    void setPadding(double x, double y);

private:
    std::vector<TextSegment> m_segments;
    Font m_font;
    DisplayFormat m_format;
    Frame m_frame;
    QColor m_fill;
    HAlign m_hAlign = HAlign::Left;
    VAlign m_vAlign = VAlign::Top;
    bool m_wordWrap = true;
    bool m_hideZeros = false;
    double m_paddingX = 0.5;
    double m_paddingY = 0.3;
};

// An image from a file, from bytes, or from a variable holding bytes or a
// QImage. With autosize it takes the size of its image.
class Picture : public ReportObject {
public:
    Picture(Band* band, const QString& name);

    // Loads the image; false (picture unchanged) when the data is no
    // image. With autosize the picture takes the image's size.
    bool loadFromFile(const QString& path);
    bool loadFromBytes(const QByteArray& bytes);
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    // Width and height from the image: its own resolution, else 96 dpi.
    void sizeToImage();
    static QSizeF imageSizeMm(const QImage& image);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on) { m_autoSize = on; }
    // Scaled to fit its box without distortion, centred (else stretched).
    bool keepAspect() const { return m_keepAspect; }
    void setKeepAspect(bool on) { m_keepAspect = on; }
    // A variable whose value (bytes or a QImage) the picture shows.
    const QString& variable() const { return m_variable; }
    void setVariable(const QString& name) { m_variable = name; }

private:
    QImage m_image;
    bool m_autoSize = false;
    bool m_keepAspect = true;
    QString m_variable;
};

// A line from (left, top) to (left + width, top + height).
class Line : public ReportObject {
public:
    Line(Band* band, const QString& name);
    const QColor& color() const { return m_color; }
    void setColor(const QColor& c) { m_color = c; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double mm) { m_lineWidth = mm; }
    Qt::PenStyle style() const { return m_style; }
    void setStyle(Qt::PenStyle s) { m_style = s; }

private:
    QColor m_color = Qt::black;
    double m_lineWidth = 0.2;
    Qt::PenStyle m_style = Qt::SolidLine;
};

// A rectangle with a frame and a fill.
class Box : public ReportObject {
public:
    Box(Band* band, const QString& name);
    const Frame& frame() const { return m_frame; }
    void setFrame(const Frame& f) { m_frame = f; }
    const QColor& fill() const { return m_fill; }
    void setFill(const QColor& c) { m_fill = c; }

private:
    Frame m_frame;
    QColor m_fill;
};

class Band {
public:
    Band(Page* page, BandKind kind, const QString& name);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    BandKind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    Page* page() const { return m_page; }
    const SourcePosition& source() const { return m_source; }
    void setSource(const SourcePosition& source) { m_source = source; }

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    // The page's width between its margins.
    double width() const;

    const std::vector<std::unique_ptr<ReportObject>>& objects() const { return m_objects; }
    // New objects at the end of the band; nullptr when the name is
    // already taken in the report (an empty name is always free).
    Memo* addMemo(const QString& name = {});
    Picture* addPicture(const QString& name = {});
    Line* addLine(const QString& name = {});
    Box* addBox(const QString& name = {});
    // Removes and frees an object of this band; false when it is not here.
    bool removeObject(ReportObject* object);

    // Data bands: the dataset (none: the band prints Rows times).
    const QString& dataset() const { return m_dataset; }
    void setDataset(const QString& name) { m_dataset = name; }
    int rows() const { return m_rows; }
    void setRows(int rows) { m_rows = rows; }
    // Detail bands: the master band (empty: the nearest master data band
    // above), and the link: rows whose KeyField equals the master row's
    // MasterField (both empty: every row, for every master row).
    const QString& master() const { return m_master; }
    void setMaster(const QString& band) { m_master = band; }
    const QString& keyField() const { return m_keyField; }
    const QString& masterField() const { return m_masterField; }
    void setLink(const QString& keyField, const QString& masterField);
    // Header, footer, group header: the data band (group footer: the
    // group header) it belongs to; empty: by position on the page.
    const QString& forBand() const { return m_for; }
    void setForBand(const QString& band) { m_for = band; }
    // Group header: the value whose change starts a new group.
    const Expression& condition() const { return m_condition; }
    bool setCondition(const QString& expression, QString* error = nullptr);
    // Header and group header: printed again at the top of each new page
    // while their data runs.
    bool repeat() const { return m_repeat; }
    void setRepeat(bool on) { m_repeat = on; }
    // Page header and page footer: printed on the first page too.
    bool printOnFirstPage() const { return m_printOnFirstPage; }
    void setPrintOnFirstPage(bool on) { m_printOnFirstPage = on; }
    // Data bands: each row starts on a new page (not the first).
    bool startNewPage() const { return m_startNewPage; }
    void setStartNewPage(bool on) { m_startNewPage = on; }

    bool isVisible() const { return m_visibility.isVisible(); }
    void setVisible(bool visible) { m_visibility.setVisible(visible); }
    const Expression& visibleExpression() const { return m_visibility.expression(); }
    bool setVisibleExpression(const QString& expression, QString* error = nullptr)
    {
        return m_visibility.setExpression(expression, error);
    }

private:
    template <class T>
    T* add(const QString& name);

    Page* m_page;
    BandKind m_kind;
    QString m_name;
    SourcePosition m_source;
    double m_height = 5;
    std::vector<std::unique_ptr<ReportObject>> m_objects;
    QString m_dataset;
    int m_rows = 1;
    QString m_master;
    QString m_keyField;
    QString m_masterField;
    QString m_for;
    Expression m_condition;
    bool m_repeat = false;
    bool m_printOnFirstPage = true;
    bool m_startNewPage = false;
    Visibility m_visibility;
};

class Page {
public:
    Page(Report* report, const QString& name);
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    const QString& name() const { return m_name; }
    Report* report() const { return m_report; }
    const SourcePosition& source() const { return m_source; }
    void setSource(const SourcePosition& source) { m_source = source; }

    // Paper size in mm (A4 portrait unless set) and margins in mm.
    QSizeF size() const { return m_size; }
    void setSize(const QSizeF& mm) { m_size = mm; }
    QMarginsF margins() const { return m_margins; }
    void setMargins(const QMarginsF& mm) { m_margins = mm; }
    double contentWidth() const { return m_size.width() - m_margins.left() - m_margins.right(); }

    // A picture under everything, over the whole paper.
    const QImage& background() const { return m_background; }
    void setBackground(const QImage& image) { m_background = image; }
    bool setBackgroundFile(const QString& path);
    bool setBackgroundBytes(const QByteArray& bytes);

    const std::vector<std::unique_ptr<Band>>& bands() const { return m_bands; }
    // A new band at the end of the page; nullptr when the name is taken.
    Band* addBand(BandKind kind, const QString& name = {});

private:
    Report* m_report;
    QString m_name;
    SourcePosition m_source;
    QSizeF m_size{210, 297};
    QMarginsF m_margins{10, 10, 10, 10};
    QImage m_background;
    std::vector<std::unique_ptr<Band>> m_bands;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Reads a template file; nullptr with Error (file, line, column) set
    // when the file is missing or faulty. A successful load becomes the
    // template LastLoadedTemplate() names.
    static std::unique_ptr<Report> load(const QString& path, ReportError* error = nullptr);
    // The same from XML in memory; Path names it in errors and is where
    // included fragments and picture files are looked for.
    static std::unique_ptr<Report> fromXml(const QByteArray& xml, const QString& path, ReportError* error = nullptr);

    const QString& fileName() const { return m_fileName; }
    void setFileName(const QString& path) { m_fileName = path; }
    // The report's title: the PDF title and the print job's name unless
    // the caller gives one.
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    const std::vector<std::unique_ptr<Page>>& pages() const { return m_pages; }
    // A new page at the end; nullptr when the name is taken.
    Page* addPage(const QString& name = {});

    // Lookups by name, without regard to case. Each answers nullptr when
    // the name is absent, names a part of another kind, or the parent
    // given is nullptr.
    Page* findPage(const QString& name) const;
    Memo* findMemo(const Page* page, const QString& name) const;
    Memo* findMemo(const Band* band, const QString& name) const;
    Picture* findPicture(const Page* page, const QString& name) const;
    Band* findBand(const QString& name, BandKind kind) const;
    Band* findTitle(const QString& name) const { return findBand(name, BandKind::Title); }
    Band* findPageHeader(const QString& name) const { return findBand(name, BandKind::PageHeader); }
    Band* findColumnHeader(const QString& name) const { return findBand(name, BandKind::ColumnHeader); }
    Band* findHeader(const QString& name) const { return findBand(name, BandKind::Header); }
    Band* findMasterData(const QString& name) const { return findBand(name, BandKind::MasterData); }
    Band* findDetailData(const QString& name) const { return findBand(name, BandKind::DetailData); }
    Band* findGroupHeader(const QString& name) const { return findBand(name, BandKind::GroupHeader); }
    Band* findGroupFooter(const QString& name) const { return findBand(name, BandKind::GroupFooter); }
    Band* findFooter(const QString& name) const { return findBand(name, BandKind::Footer); }
    Band* findPageFooter(const QString& name) const { return findBand(name, BandKind::PageFooter); }
    Band* findSummary(const QString& name) const { return findBand(name, BandKind::Summary); }
    // Any band or object of that name anywhere in the report.
    Band* findAnyBand(const QString& name) const;
    ReportObject* findObject(const QString& name) const;

    // Variables hold values, never template text: a text with brackets
    // or line breaks prints as it stands. Values are normalised
    // (ReportTypes.h); a template may declare variables with defaults.
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    bool hasVariable(const QString& name) const;
    void removeVariable(const QString& name);
    QStringList variableNames() const;

    // Datasets by name (case-insensitive), shared with the caller.
    void setDataset(const QString& name, std::shared_ptr<Dataset> dataset);
    Dataset* dataset(const QString& name) const;
    QStringList datasetNames() const;

    // Whether a name is free for a new page, band or object.
    bool isNameFree(const QString& name) const;

private:
    friend class Band;
    friend class Page;
    bool claimName(const QString& name);
    void releaseName(const QString& name);

    QString m_fileName;
    QString m_title;
    std::vector<std::unique_ptr<Page>> m_pages;
    QHash<QString, int> m_names;  // lower-case names in use
    QHash<QString, QPair<QString, QVariant>> m_variables;
    QHash<QString, QPair<QString, std::shared_ptr<Dataset>>> m_datasets;
};

// The templates folder beside the program ("reports/templates" in the
// program's folder) unless set otherwise (tests, packaged installs).
QString ReportTemplatesFolder();
void SetReportTemplatesFolder(const QString& folder);
// The template file of a name the document routines use: "FS.fr3" →
// "FS.xml"; a name without extension gets ".xml".
QString ReportTemplateFileName(const QString& name);
// The full path of that file in the templates folder.
QString ReportTemplatePath(const QString& name);
// The template the last successful Report::load read (empty before any).
QString LastLoadedTemplate();

} // namespace kel::report
