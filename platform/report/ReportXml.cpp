// Reading a template file: the XML is read into a small tree (with the
// place of every element in its file), <include> elements are replaced by
// the fragments they name, and the tree is turned into the model. Every
// fault names the file, line and column where it is.

#include "platform/report/ReportPlan.h"
#include "platform/report/ReportTemplate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <functional>

namespace kel::report {

namespace {

// Loads a report template from XML in two passes that meet in a tree of XNode values. parseFile
// builds the tree with a stack of open elements, and it calls expandIncludes, which calls
// parseFile again for each fragment, so the tree it returns has no include elements left. Builder
// then walks that tree from report to pages, bands and objects, and adds to the model as it goes.
// The unit has to be settled before the children are read, because length scales by it. Faults
// leave through failAt as a ReportException, which Report::fromXml turns into a null result and an
// error.
struct XNode {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    std::vector<XNode> children;
    SourcePosition position;

    // Tells a missing attribute from an empty one, which get cannot do with its default fallback.
    // Callers test it where the two differ: without "frame" an object keeps its default frame,
    // while frame="" clears the sides.
    bool has(const QString& key) const
    {
        for (const auto& a : attributes)
            if (a.first == key)
                return true;
        return false;
    }
    // The fallback is for a missing attribute only; one written as empty comes back as the empty
    // text. The value is returned untrimmed, so callers that accept surrounding spaces trim it
    // themselves.
    QString get(const QString& key, const QString& fallback = {}) const
    {
        for (const auto& a : attributes)
            if (a.first == key)
                return a.second;
        return fallback;
    }
};

// Being noreturn, it may stand as the last statement of a function that returns a value, as in
// boolean and choice, and code after a failed check can rely on the check having passed.
[[noreturn]] void failAt(const SourcePosition& at, const QString& message)
{
    throw ReportException(ReportError{message, at.file, at.line, at.column});
}

// Parses one file into a tree, expanding its includes. Chain holds the
// absolute paths of the files that include this one.
XNode parseFile(const QString& path, const QByteArray* content, QStringList chain, const SourcePosition& from);

// Rebuilds the child list of the node in document order. An ordinary child is expanded recursively
// and moved over, while an include is replaced in its place by the children of its fragment, so
// one include can yield several siblings or none. Path is the file the node came from, and
// relative names start at its folder.
void expandIncludes(XNode& node, const QString& path, const QStringList& chain)
{
    std::vector<XNode> children;
    for (XNode& child : node.children) {
        if (child.name != QLatin1String("include")) {
            expandIncludes(child, path, chain);
            children.push_back(std::move(child));
            continue;
        }
        // An include takes no attribute but "file", so a misspelled one is reported under its own
        // name instead of as a missing "file".
        for (const auto& a : child.attributes)
            if (a.first != QLatin1String("file"))
                failAt(child.position, QStringLiteral("nieznany atrybut „%1” elementu „include”").arg(a.first));
        const QString name = child.get(QStringLiteral("file"));
        if (name.isEmpty())
            failAt(child.position, QStringLiteral("element „include” bez atrybutu „file”"));
        // Backslashes count as separators here, so "..\x.xml" is split into ".." and "x.xml" and
        // refused on each platform. Whole segments are compared, so a file name such as "a..b.xml"
        // is still accepted.
        const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
        if (QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')) || parts.contains(QStringLiteral("..")))
            failAt(child.position, QStringLiteral("dołączany plik „%1” musi leżeć w folderze szablonu lub pod nim "
                                                  "(nazwa względna, bez „..”)").arg(name));
        const QString target = QFileInfo(QFileInfo(path).absoluteDir().filePath(name)).absoluteFilePath();
        // The chain holds the files now being expanded, not the ones already finished, so a
        // fragment may be included twice side by side and only a file that leads back to itself is
        // refused. This check is what ends the recursion between parseFile and expandIncludes.
        if (chain.contains(target)) {
            QStringList cycle;
            // The message starts at the first occurrence of the target and leaves out the files
            // before it. With the chain t.xml, a.xml, b.xml and b.xml including a.xml, it reads
            // "a.xml → b.xml → a.xml".
            for (const QString& c : chain.mid(chain.indexOf(target)))
                cycle << QFileInfo(c).fileName();
            cycle << QFileInfo(target).fileName();
            failAt(child.position, QStringLiteral("dołączenia tworzą cykl: %1").arg(cycle.join(QStringLiteral(" → "))));
        }
        if (!QFileInfo(target).isFile())
            failAt(child.position, QStringLiteral("brak dołączanego pliku „%1”").arg(name));
        // The fragment comes back with its own includes already expanded, relative to its own
        // folder, so its children can be moved in without another pass. Passing null as content
        // makes parseFile read the target from disk.
        XNode fragment = parseFile(target, nullptr, chain, child.position);
        if (fragment.name != QLatin1String("fragment"))
            failAt(fragment.position, QStringLiteral("dołączany plik musi mieć element główny „fragment”"));
        for (XNode& f : fragment.children)
            children.push_back(std::move(f));
    }
    // The old children were moved from in the loop, so the list is replaced as a whole once the
    // new one is complete.
    node.children = std::move(children);
}

// With content given, the path is not opened; it only names the file in errors and gives the
// folder for includes. From is where an unreadable file is reported, for a fragment the include
// element that named it. Chain is taken by value, so the path added here does not reach the
// caller's list or sibling includes.
XNode parseFile(const QString& path, const QByteArray* content, QStringList chain, const SourcePosition& from)
{
    QByteArray data;
    if (content) {
        data = *content;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            failAt(from, QStringLiteral("nie można otworzyć pliku „%1”").arg(path));
        data = file.readAll();
    }
    const QString shown = QFileInfo(path).fileName().isEmpty() ? path : path;
    QXmlStreamReader xml(data);
    std::vector<XNode> stack;
    XNode root;
    bool haveRoot = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            XNode n;
            n.name = xml.name().toString();
            // The position is stored in each node because Builder works after the reader is gone,
            // and because nodes of several files end up in one tree. An error in a fragment
            // therefore names the fragment, not the template that includes it.
            n.position = {shown, int(xml.lineNumber()), int(xml.columnNumber())};
            // Attributes are kept under their qualified name, with the prefix, while elements keep
            // only the local name. An attribute with a prefix therefore does not match the plain
            // names Builder looks for.
            for (const QXmlStreamAttribute& a : xml.attributes())
                n.attributes << qMakePair(a.qualifiedName().toString(), a.value().toString());
            stack.push_back(std::move(n));
        } else if (xml.isEndElement()) {
            // The reader reports an end element only for a start element it has reported, so the
            // stack is not empty here. A node joins its parent only when it is closed, at which
            // point its text and children are complete.
            XNode n = std::move(stack.back());
            stack.pop_back();
            if (stack.empty()) {
                root = std::move(n);
                haveRoot = true;
            } else {
                stack.back().children.push_back(std::move(n));
            }
        } else if (xml.isCharacters() && !stack.empty()) {
            // Text can arrive in several pieces, for instance around a child element or a comment,
            // so it is appended. Text outside the root element has no node to go to and is
            // skipped.
            stack.back().text += xml.text();
        }
    }
    // The loop also ends when the reader meets an error, so this has to be checked before the tree
    // is used. It comes before the root check so that a broken document gets the parser's own
    // message and position.
    if (xml.hasError())
        failAt({shown, int(xml.lineNumber()), int(xml.columnNumber())},
               QStringLiteral("błąd XML: %1").arg(xml.errorString()));
    if (!haveRoot)
        failAt({shown, 1, 1}, QStringLiteral("plik nie zawiera elementu głównego"));
    // The file must be on the chain before its includes are expanded; otherwise a file that
    // includes itself would not be seen as a cycle.
    chain << QFileInfo(path).absoluteFilePath();
    expandIncludes(root, path, chain);
    return root;
}

// ---------------------------------------------------------------- values

class Builder {
public:
    // Keeps a reference to the report, which must outlive the builder. The folder is taken from
    // the path of the main template and is the base for pictures and backgrounds.
    Builder(Report& report, const QString& path)
        : m_report(report)
        , m_folder(QFileInfo(path).absoluteDir())
    {
    }

    // Fills the report from the root element. Variables and pages may be mixed and are handled in
    // document order; an unknown element fails the load instead of being skipped, and so does a
    // template without a page.
    void build(const XNode& root)
    {
        if (root.name != QLatin1String("report"))
            failAt(root.position, QStringLiteral("element główny szablonu musi nazywać się „report”"));
        allow(root, {"title", "units", "name"});
        text(root);
        const QString units = root.get(QStringLiteral("units"), QStringLiteral("mm"));
        if (units == QLatin1String("mm"))
            m_unit = 1;
        else if (units == QLatin1String("cm"))
            m_unit = 10;
        else
            failAt(root.position, QStringLiteral("jednostka „%1”: dozwolone „mm” i „cm”").arg(units));
        m_report.setTitle(root.get(QStringLiteral("title")));
        for (const XNode& child : root.children) {
            if (child.name == QLatin1String("variable"))
                variable(child);
            else if (child.name == QLatin1String("page"))
                page(child);
            else
                failAt(child.position, QStringLiteral("element „%1” nie może stać w „report”").arg(child.name));
        }
        if (m_report.pages().empty())
            failAt(root.position, QStringLiteral("szablon nie ma żadnej strony („page”)"));
    }

private:
    Report& m_report;
    QDir m_folder;
    // Millimetres per unit for lengths written without a suffix: 1 for mm, 10 for cm.
    double m_unit = 1;

    // Fails on the first attribute not in the list, so a typing error is reported and not silently
    // ignored. Names are compared exactly, with case. An attribute newly read by a method must
    // also be added to the list of its element, or templates that use it will not load.
    static void allow(const XNode& n, std::initializer_list<const char*> names)
    {
        for (const auto& a : n.attributes) {
            bool known = false;
            for (const char* name : names)
                if (a.first == QLatin1String(name))
                    known = true;
            if (!known)
                failAt(n.position, QStringLiteral("nieznany atrybut „%1” elementu „%2”").arg(a.first, n.name));
        }
    }
    // Refuses text in elements that have no use for it. White space passes, since the indentation
    // between child elements arrives as text too.
    static void text(const XNode& n)
    {
        if (!n.text.trimmed().isEmpty())
            failAt(n.position, QStringLiteral("element „%1” nie może zawierać tekstu").arg(n.name));
    }
    static void noChildren(const XNode& n)
    {
        if (!n.children.empty())
            failAt(n.children.front().position,
                   QStringLiteral("element „%1” nie może stać w „%2”").arg(n.children.front().name, n.name));
    }

    // Returns millimetres. A suffix in the value wins over the template's unit: with units="cm",
    // "2.5" gives 25 and "2.5mm" gives 2.5. The fallback is taken as millimetres already and is
    // not scaled. An empty value is an error, not the fallback, and a negative one passes only
    // with allowNegative.
    double length(const XNode& n, const char* key, double fallback, bool allowNegative = false) const
    {
        const QString k = QString::fromLatin1(key);
        if (!n.has(k))
            return fallback;
        QString t = n.get(k).trimmed();
        double unit = m_unit;
        if (t.endsWith(QLatin1String("mm"))) {
            unit = 1;
            t.chop(2);
        } else if (t.endsWith(QLatin1String("cm"))) {
            unit = 10;
            t.chop(2);
        }
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (!ok || (!allowNegative && v < 0))
            failAt(n.position, QStringLiteral("atrybut „%1”: „%2” nie jest długością").arg(k, n.get(k)));
        return v * unit;
    }
    // For plain numbers without a unit, such as a font size in points. Zero is refused along with
    // negative values.
    static double number(const XNode& n, const char* key, double fallback)
    {
        const QString k = QString::fromLatin1(key);
        if (!n.has(k))
            return fallback;
        bool ok = false;
        const double v = n.get(k).trimmed().toDouble(&ok);
        if (!ok || v <= 0)
            failAt(n.position, QStringLiteral("atrybut „%1”: „%2” nie jest liczbą dodatnią").arg(k, n.get(k)));
        return v;
    }
    static bool boolean(const XNode& n, const char* key, bool fallback)
    {
        const QString k = QString::fromLatin1(key);
        if (!n.has(k))
            return fallback;
        const QString v = n.get(k).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("0"))
            return false;
        failAt(n.position, QStringLiteral("atrybut „%1”: oczekiwano „true” albo „false”").arg(k));
    }
    // "none" parses successfully into an invalid QColor, so a caller that needs a real colour has
    // to check isValid itself, as object does for the text of a memo.
    static QColor color(const XNode& n, const char* key, const QColor& fallback)
    {
        const QString k = QString::fromLatin1(key);
        if (!n.has(k))
            return fallback;
        QColor c;
        if (!ParseColor(n.get(k), c))
            failAt(n.position, QStringLiteral("atrybut „%1”: „%2” nie jest kolorem (#RRGGBB albo liczba)").arg(k, n.get(k)));
        return c;
    }
    // Matches the trimmed value exactly, with case, against the listed names. Each name passed
    // over is collected, so when none matches the list is complete and the message can show all
    // allowed values.
    template <class E>
    static E choice(const XNode& n, const char* key, E fallback, std::initializer_list<std::pair<const char*, E>> values)
    {
        const QString k = QString::fromLatin1(key);
        if (!n.has(k))
            return fallback;
        const QString v = n.get(k).trimmed();
        QStringList names;
        for (const auto& p : values) {
            if (v == QLatin1String(p.first))
                return p.second;
            names << QString::fromLatin1(p.first);
        }
        failAt(n.position, QStringLiteral("atrybut „%1”: „%2” (dozwolone: %3)").arg(k, v, names.join(QStringLiteral(", "))));
    }
    // A path given in the template: relative to its folder, never above it.
    QString localFile(const XNode& n, const char* key) const
    {
        const QString name = n.get(QString::fromLatin1(key));
        const QStringList parts = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
        if (QDir::isAbsolutePath(name) || parts.contains(QStringLiteral("..")))
            failAt(n.position, QStringLiteral("plik „%1” musi leżeć w folderze szablonu lub pod nim "
                                              "(nazwa względna, bez „..”)").arg(name));
        // Names are resolved from the folder of the main template, also for elements that came
        // from a fragment. An include inside a fragment, by contrast, starts from the fragment's
        // own folder.
        const QString path = m_folder.filePath(name);
        if (!QFileInfo(path).isFile())
            failAt(n.position, QStringLiteral("brak pliku „%1”").arg(name));
        return path;
    }
    // Hands the trimmed expression to the setter, which checks it and fills in the error text when
    // it returns false. A faulty expression is thus reported while loading, at the element that
    // holds it, and not first during a run.
    static void expression(const XNode& n, const char* key, const std::function<bool(const QString&, QString*)>& set)
    {
        QString e = n.get(QString::fromLatin1(key)).trimmed();
        if (e.startsWith(QLatin1Char('[')) && e.endsWith(QLatin1Char(']')))
            e = e.mid(1, e.size() - 2);
        QString error;
        if (!set(e, &error))
            failAt(n.position, QStringLiteral("atrybut „%1”: %2").arg(QString::fromLatin1(key), error));
    }
    // visible="true|false" or an expression.
    template <class T>
    static void visibility(const XNode& n, T& target)
    {
        if (!n.has(QStringLiteral("visible")))
            return;
        const QString v = n.get(QStringLiteral("visible")).trimmed();
        // Only the exact words "true" and "false" become a fixed state; other values, "1" or
        // "True" included, are passed on as expressions. Without the attribute the target keeps
        // the state it was created with.
        if (v == QLatin1String("true") || v == QLatin1String("false")) {
            target.setVisible(v == QLatin1String("true"));
            return;
        }
        expression(n, "visible", [&](const QString& e, QString* err) { return target.setVisibleExpression(e, err); });
    }
    static QString name(const XNode& n)
    {
        return n.get(QStringLiteral("name")).trimmed();
    }
    [[noreturn]] static void nameTaken(const XNode& n)
    {
        failAt(n.position, QStringLiteral("nazwa „%1” jest już użyta w tym szablonie").arg(name(n)));
    }

    // The content of the element is the initial value, read according to "type", which is string
    // when missing. String text is kept as written, spaces and line breaks included, while the
    // other types trim it. An empty number, date or boolean leaves the QVariant invalid, which is
    // the engine's null.
    void variable(const XNode& n)
    {
        allow(n, {"name", "type"});
        noChildren(n);
        const QString v = name(n);
        if (v.isEmpty())
            failAt(n.position, QStringLiteral("zmienna bez nazwy"));
        const QString type = n.get(QStringLiteral("type"), QStringLiteral("string"));
        const QString t = n.text;
        QVariant value;
        if (type == QLatin1String("string")) {
            value = t;
        } else if (type == QLatin1String("number")) {
            if (!t.trimmed().isEmpty()) {
                auto d = Decimal::parse(t.trimmed());
                if (!d)
                    failAt(n.position, QStringLiteral("zmienna „%1”: „%2” nie jest liczbą").arg(v, t));
                value = QVariant::fromValue(*d);
            }
        } else if (type == QLatin1String("date")) {
            if (!t.trimmed().isEmpty()) {
                const QDate d = QDate::fromString(t.trimmed(), QStringLiteral("yyyy-MM-dd"));
                if (!d.isValid())
                    failAt(n.position, QStringLiteral("zmienna „%1”: „%2” nie jest datą rrrr-mm-dd").arg(v, t));
                value = d;
            }
        } else if (type == QLatin1String("boolean")) {
            const QString b = t.trimmed().toLower();
            if (b != QLatin1String("true") && b != QLatin1String("false") && !b.isEmpty())
                failAt(n.position, QStringLiteral("zmienna „%1”: oczekiwano „true” albo „false”").arg(v));
            if (!b.isEmpty())
                value = b == QLatin1String("true");
        } else {
            failAt(n.position, QStringLiteral("zmienna „%1”: typ „%2” (dozwolone: string, number, date, boolean)").arg(v, type));
        }
        m_report.setVariable(v, value);
    }

    // Later settings refine earlier ones, so the order counts: named size, then width and height,
    // then orientation, then the common margins, then single margins. Bands are added once the
    // page has its size and margins.
    void page(const XNode& n)
    {
        allow(n, {"name", "size", "orientation", "width", "height", "margins", "margin-left", "margin-top",
                  "margin-right", "margin-bottom", "background"});
        text(n);
        Page* page = m_report.addPage(name(n));
        // A null page is taken to mean that the name is already used; bands and objects are
        // handled the same way.
        if (!page)
            nameTaken(n);
        page->setSource(n.position);
        QSizeF size(210, 297);
        if (n.has(QStringLiteral("size"))) {
            // Upper case on both sides lets "Letter" and "a4" match the keys of the table.
            const QString s = n.get(QStringLiteral("size")).trimmed().toUpper();
            static const QHash<QString, QSizeF> sizes = {{QStringLiteral("A3"), {297, 420}},
                                                         {QStringLiteral("A4"), {210, 297}},
                                                         {QStringLiteral("A5"), {148, 210}},
                                                         {QStringLiteral("B5"), {176, 250}},
                                                         {QStringLiteral("LETTER"), {215.9, 279.4}},
                                                         {QStringLiteral("LEGAL"), {215.9, 355.6}}};
            if (!sizes.contains(s))
                failAt(n.position, QStringLiteral("rozmiar strony „%1” (dozwolone: A3, A4, A5, B5, Letter, Legal)").arg(s));
            size = sizes.value(s);
        }
        // Each side falls back to the named size separately, so size="A4" with height="100" gives
        // 210 × 100 with units in mm.
        size.setWidth(length(n, "width", size.width()));
        size.setHeight(length(n, "height", size.height()));
        const bool landscape = choice(n, "orientation", false, {{"portrait", false}, {"landscape", true}});
        // Turns the sheet only if it is taller than wide: A4 becomes 297 × 210, but a landscape
        // page given as 300 × 200 stays as it is. Portrait does not turn a wide sheet.
        if (landscape && size.width() < size.height())
            size.transpose();
        QMarginsF margins(10, 10, 10, 10);
        if (n.has(QStringLiteral("margins"))) {
            const QStringList parts = n.get(QStringLiteral("margins")).simplified().split(QLatin1Char(' '));
            QList<double> v;
            for (const QString& p : parts) {
                // A temporary node with one attribute lets length treat each part like a normal
                // attribute, with the same suffixes, unit and error position.
                XNode one;
                one.position = n.position;
                one.attributes << qMakePair(QStringLiteral("margins"), p);
                v << length(one, "margins", 0);
            }
            if (v.size() == 1)
                margins = QMarginsF(v[0], v[0], v[0], v[0]);
            else if (v.size() == 4)
                margins = QMarginsF(v[0], v[1], v[2], v[3]);
            else
                failAt(n.position, QStringLiteral("atrybut „margins”: jedna długość albo cztery (lewy, górny, prawy, dolny)"));
        }
        // A single margin overrides its side of "margins": with margins="20" and margin-left="30"
        // in mm, the left one is 30 and the other three stay 20.
        margins.setLeft(length(n, "margin-left", margins.left()));
        margins.setTop(length(n, "margin-top", margins.top()));
        margins.setRight(length(n, "margin-right", margins.right()));
        margins.setBottom(length(n, "margin-bottom", margins.bottom()));
        // Equality is refused too, since margins that add up to the full width or height leave an
        // area of size zero.
        if (margins.left() + margins.right() >= size.width() || margins.top() + margins.bottom() >= size.height())
            failAt(n.position, QStringLiteral("marginesy nie zostawiają miejsca na stronie"));
        page->setSize(size);
        page->setMargins(margins);
        if (n.has(QStringLiteral("background")) && !page->setBackgroundFile(localFile(n, "background")))
            failAt(n.position, QStringLiteral("plik tła „%1” nie jest obrazem").arg(n.get(QStringLiteral("background"))));
        for (const XNode& child : n.children)
            band(*page, child);
        // The plan is built only as a check and then dropped. It runs after all bands are added,
        // so that the page is judged as a whole and its error appears when the template is loaded.
        PagePlan plan;
        ReportError error;
        if (!BuildPagePlan(*page, plan, &error))
            throw ReportException(error);
    }

    void band(Page& page, const XNode& n)
    {
        BandKind kind;
        if (!BandKindFromName(n.name, kind))
            failAt(n.position, QStringLiteral("element „%1” nie może stać w „page”").arg(n.name));
        // The lists differ by kind, while the code below reads the attributes for all kinds alike.
        // That works because an attribute not allowed for a kind has already failed here, so
        // reading it later gives its default. An attribute for one kind only needs an entry in
        // that case alone.
        switch (kind) {
        case BandKind::MasterData:
            allow(n, {"name", "height", "visible", "dataset", "rows", "start-new-page"});
            break;
        case BandKind::DetailData:
            allow(n, {"name", "height", "visible", "dataset", "rows", "master", "key-field", "master-field",
                      "start-new-page"});
            break;
        case BandKind::Header:
            allow(n, {"name", "height", "visible", "for", "repeat"});
            break;
        case BandKind::Footer:
            allow(n, {"name", "height", "visible", "for"});
            break;
        case BandKind::GroupHeader:
            allow(n, {"name", "height", "visible", "for", "condition", "repeat"});
            break;
        case BandKind::GroupFooter:
            allow(n, {"name", "height", "visible", "for"});
            break;
        case BandKind::PageHeader:
        case BandKind::PageFooter:
            allow(n, {"name", "height", "visible", "print-on-first-page"});
            break;
        default:
            allow(n, {"name", "height", "visible"});
            break;
        }
        text(n);
        Band* band = page.addBand(kind, name(n));
        if (!band)
            nameTaken(n);
        band->setSource(n.position);
        // A band without a height gets 5 mm, whatever the template's unit is.
        band->setHeight(length(n, "height", 5));
        visibility(n, *band);
        band->setDataset(n.get(QStringLiteral("dataset")).trimmed());
        // Without the attribute the band keeps its own default row count. Zero is accepted;
        // negative numbers, fractions and an empty value are not.
        if (n.has(QStringLiteral("rows"))) {
            bool ok = false;
            const int rows = n.get(QStringLiteral("rows")).toInt(&ok);
            if (!ok || rows < 0)
                failAt(n.position, QStringLiteral("atrybut „rows”: oczekiwano liczby wierszy"));
            band->setRows(rows);
        }
        band->setMaster(n.get(QStringLiteral("master")).trimmed());
        band->setLink(n.get(QStringLiteral("key-field")).trimmed(), n.get(QStringLiteral("master-field")).trimmed());
        // The two fields form one link between detail and master, so giving just one is an error.
        // Both empty means no such link.
        if (band->keyField().isEmpty() != band->masterField().isEmpty())
            failAt(n.position, QStringLiteral("atrybuty „key-field” i „master-field” podaje się razem"));
        band->setForBand(n.get(QStringLiteral("for")).trimmed());
        if (n.has(QStringLiteral("condition")))
            expression(n, "condition", [&](const QString& e, QString* err) { return band->setCondition(e, err); });
        band->setRepeat(boolean(n, "repeat", false));
        band->setPrintOnFirstPage(boolean(n, "print-on-first-page", true));
        band->setStartNewPage(boolean(n, "start-new-page", false));
        for (const XNode& child : n.children)
            object(*band, child);
    }

    // Sets what all four object kinds share; the caller has already checked the attributes and
    // created the object. Only a Line may have negative positions and sizes. An object without
    // "shift" gets Always, so keeping it in place needs shift="none".
    void common(const XNode& n, ReportObject& o)
    {
        o.setSource(n.position);
        o.setGeometry(length(n, "left", 0, o.kind() == ObjectKind::Line), length(n, "top", 0, o.kind() == ObjectKind::Line),
                      length(n, "width", 0, o.kind() == ObjectKind::Line),
                      length(n, "height", 0, o.kind() == ObjectKind::Line));
        visibility(n, o);
        o.setStretch(choice(n, "stretch", StretchMode::None,
                            {{"none", StretchMode::None}, {"grow", StretchMode::Grow}, {"max", StretchMode::Max}}));
        o.setShift(choice(n, "shift", ShiftMode::Always,
                          {{"none", ShiftMode::None}, {"always", ShiftMode::Always}, {"overlap", ShiftMode::WhenOverlapped}}));
    }

    // F comes in as the default of the object kind: no sides for a memo, all four for a box. Width
    // and colour are applied even when "frame" is missing, so they can change a default frame
    // without naming its sides.
    Frame frame(const XNode& n, Frame f) const
    {
        if (n.has(QStringLiteral("frame"))) {
            // The listed sides replace the default and do not add to it: a box with frame="top"
            // has only its top side. "all" and "none" count only as the whole value; inside a list
            // they are refused.
            f.setAll(false);
            const QString v = n.get(QStringLiteral("frame")).trimmed();
            if (v == QLatin1String("all")) {
                f.setAll(true);
            } else if (v != QLatin1String("none")) {
                for (const QString& side : v.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts)) {
                    if (side == QLatin1String("left"))
                        f.left = true;
                    else if (side == QLatin1String("top"))
                        f.top = true;
                    else if (side == QLatin1String("right"))
                        f.right = true;
                    else if (side == QLatin1String("bottom"))
                        f.bottom = true;
                    else
                        failAt(n.position, QStringLiteral("atrybut „frame”: „%1” (dozwolone: all, none albo left, top, right, bottom)").arg(side));
                }
            }
        }
        f.width = length(n, "frame-width", f.width);
        f.color = color(n, "frame-color", f.color);
        return f;
    }

    // Creates one object in the band according to the element name. Each branch checks the
    // attributes first, then creates the object, then sets the shared properties through common
    // and its own after that. Objects cannot be nested.
    void object(Band& band, const XNode& n)
    {
        noChildren(n);
        if (n.name == QLatin1String("memo")) {
            allow(n, {"name", "left", "top", "width", "height", "visible", "stretch", "shift", "text", "font",
                      "font-size", "font-style", "color", "fill", "frame", "frame-width", "frame-color", "align",
                      "valign", "wrap", "format", "hide-zeros", "padding"});
            Memo* memo = band.addMemo(name(n));
            if (!memo)
                nameTaken(n);
            common(n, *memo);
            // The content is tested untrimmed, so even a single space or line break inside the
            // element clashes with a "text" attribute.
            if (n.has(QStringLiteral("text")) && !n.text.isEmpty())
                failAt(n.position, QStringLiteral("tekst notatki podaje się atrybutem „text” albo wewnątrz elementu, nie na oba sposoby"));
            const QString t = n.has(QStringLiteral("text")) ? n.get(QStringLiteral("text")) : n.text;
            QString error;
            int position = 0;
            std::vector<TextSegment> segments;
            // The segments serve only to check the text here; the memo receives the raw text
            // below. The position counts from 0, so the message adds 1 to name the character as a
            // reader would count it.
            if (!ParseMemoText(t, segments, &error, &position))
                failAt(n.position, QStringLiteral("notatka „%1”, znak %2: %3").arg(memo->name()).arg(position + 1).arg(error));
            memo->setText(t);
            Font font;
            font.family = n.get(QStringLiteral("font"), font.family);
            font.size = number(n, "font-size", font.size);
            for (const QString& s : n.get(QStringLiteral("font-style")).split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts)) {
                if (s == QLatin1String("bold"))
                    font.bold = true;
                else if (s == QLatin1String("italic"))
                    font.italic = true;
                else if (s == QLatin1String("underline"))
                    font.underline = true;
                else if (s == QLatin1String("strikeout"))
                    font.strikeout = true;
                else
                    failAt(n.position, QStringLiteral("atrybut „font-style”: „%1” (dozwolone: bold, italic, underline, strikeout)").arg(s));
            }
            font.color = color(n, "color", font.color);
            // "none" is a valid colour value for a fill but leaves text without one, so it is
            // refused here.
            if (!font.color.isValid())
                failAt(n.position, QStringLiteral("atrybut „color”: tekst musi mieć kolor"));
            memo->setFont(font);
            memo->setFill(color(n, "fill", QColor()));
            memo->setFrame(frame(n, Frame()));
            memo->setHAlign(choice(n, "align", HAlign::Left,
                                   {{"left", HAlign::Left}, {"center", HAlign::Center}, {"right", HAlign::Right},
                                    {"justify", HAlign::Justify}}));
            memo->setVAlign(choice(n, "valign", VAlign::Top,
                                   {{"top", VAlign::Top}, {"center", VAlign::Center}, {"bottom", VAlign::Bottom}}));
            memo->setWordWrap(boolean(n, "wrap", true));
            memo->setHideZeros(boolean(n, "hide-zeros", false));
            DisplayFormat format;
            // A missing "format" reads as the empty text, which parses as no format and is not an
            // error.
            if (!DisplayFormat::parse(n.get(QStringLiteral("format")), format))
                failAt(n.position, QStringLiteral("atrybut „format”: „%1” (dozwolone: number:<maska>, date[:<wzór>], "
                                                  "datetime[:<wzór>])").arg(n.get(QStringLiteral("format"))));
            memo->setFormat(format);
            if (n.has(QStringLiteral("padding"))) {
                // Splitting gives at least one part even for an empty value, and length refuses an
                // empty part, so v[0] exists below.
                const QStringList parts = n.get(QStringLiteral("padding")).simplified().split(QLatin1Char(' '));
                if (parts.size() > 2)
                    failAt(n.position, QStringLiteral("atrybut „padding”: jedna albo dwie długości (poziomo, pionowo)"));
                QList<double> v;
                for (const QString& p : parts) {
                    XNode one;
                    one.position = n.position;
                    one.attributes << qMakePair(QStringLiteral("padding"), p);
                    v << length(one, "padding", 0);
                }
                // The second length is optional and repeats the first: "2" gives 2 both ways, "2
                // 1" gives 2 horizontally and 1 vertically.
                memo->setPadding(v[0], v.value(1, v[0]));
            }
        } else if (n.name == QLatin1String("picture")) {
            allow(n, {"name", "left", "top", "width", "height", "visible", "stretch", "shift", "file", "variable",
                      "autosize", "keep-aspect"});
            text(n);
            Picture* picture = band.addPicture(name(n));
            if (!picture)
                nameTaken(n);
            common(n, *picture);
            picture->setAutoSize(boolean(n, "autosize", false));
            picture->setKeepAspect(boolean(n, "keep-aspect", true));
            picture->setVariable(n.get(QStringLiteral("variable")).trimmed());
            // The path is checked and the image loaded only if "file" is present, so a picture may
            // also be declared without one, for instance with a variable.
            if (n.has(QStringLiteral("file")) && !picture->loadFromFile(localFile(n, "file")))
                failAt(n.position, QStringLiteral("plik „%1” nie jest obrazem").arg(n.get(QStringLiteral("file"))));
        } else if (n.name == QLatin1String("line")) {
            allow(n, {"name", "left", "top", "width", "height", "visible", "stretch", "shift", "color", "line-width", "style"});
            text(n);
            Line* line = band.addLine(name(n));
            if (!line)
                nameTaken(n);
            common(n, *line);
            line->setColor(color(n, "color", Qt::black));
            line->setLineWidth(length(n, "line-width", 0.2));
            line->setStyle(choice(n, "style", Qt::SolidLine,
                                  {{"solid", Qt::SolidLine}, {"dash", Qt::DashLine}, {"dot", Qt::DotLine}}));
        } else if (n.name == QLatin1String("box")) {
            allow(n, {"name", "left", "top", "width", "height", "visible", "stretch", "shift", "frame", "frame-width",
                      "frame-color", "fill"});
            text(n);
            Box* box = band.addBox(name(n));
            if (!box)
                nameTaken(n);
            common(n, *box);
            // A box starts with all four sides, so it shows an outline without a "frame"
            // attribute; frame="none" leaves just the fill.
            Frame all;
            all.setAll(true);
            box->setFrame(frame(n, all));
            box->setFill(color(n, "fill", QColor()));
        } else {
            failAt(n.position, QStringLiteral("element „%1” nie może stać w paśmie").arg(n.name));
        }
    }
};

} // namespace

// Returns the finished report, or null with the details in error, which may itself be null if the
// caller does not need them. On success error is not touched. Only ReportException is caught;
// other exceptions pass to the caller.
std::unique_ptr<Report> Report::fromXml(const QByteArray& xml, const QString& path, ReportError* error)
{
    try {
        const XNode root = parseFile(path, &xml, {}, {path, 0, 0});
        // The report is owned locally until the build succeeds, so an error part of the way
        // through destroys the half-filled model and the caller does not see it.
        auto report = std::make_unique<Report>();
        report->setFileName(path);
        Builder(*report, path).build(root);
        return report;
    } catch (const ReportException& e) {
        if (error)
            *error = e.error();
        return nullptr;
    }
}

} // namespace kel::report
