/*
 * Draws prepared pages with QPainter onto an image, a printer or a PDF, or writes them out as
 * text. RenderPage is the shared drawing path: RenderPageImage, PrintReport and ExportPdf each set
 * up a device and a painter, then pass it the pages with the resolution that turns millimetres
 * into pixels. ExportPdf builds the whole document in memory, adds the document information and
 * only then touches the disk. The printer and the file name noted from its dialog live as long as
 * the process, so settings carry over from one print to the next. DumpReport draws nothing and
 * reads the prepared items directly.
 */
#include "platform/report/ReportRender.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <memory>

namespace kel::report {

namespace {

// The result stays fractional, so positions on a page don't pick up rounding errors: 10 mm at 96
// dpi is about 37.8 pixels.
double px(double mm, double dpi)
{
    return mm * dpi / MmPerInch;
}

QRectF pxRect(const QRectF& mm, double dpi)
{
    return QRectF(px(mm.left(), dpi), px(mm.top(), dpi), px(mm.width(), dpi), px(mm.height(), dpi));
}

// The font at the engine's size on a device of its own resolution.
QFont deviceFont(const Font& font, double dpi, const QPaintDevice* device)
{
    // Qt turns points into pixels with the device's own resolution, which may differ from the dpi
    // the page is drawn at. Scaling the point size by dpi / deviceDpi evens this out: 10 pt drawn
    // at 192 dpi on a 96 dpi device becomes 20 pt, the same share of the page as before.
    QFont f = ToQFont(font);
    const double deviceDpi = device ? device->logicalDpiY() : dpi;
    f.setPointSizeF(f.pointSizeF() * dpi / (deviceDpi > 0 ? deviceDpi : dpi));
    return f;
}

void drawFrame(QPainter& p, const Frame& frame, const QRectF& r, double dpi)
{
    // A frame with no side switched on, or without a valid colour, leaves the painter's pen as it
    // was.
    if (!frame.any() || !frame.color.isValid())
        return;
    QPen pen(frame.color);
    // Thin lines are held at half a pixel or more, so they stay visible at low resolution: 0.1 mm
    // at 96 dpi would be about 0.38 pixel.
    pen.setWidthF(std::max(0.5, px(frame.width, dpi)));
    // The square cap runs half a pen width past each end, so two sides that meet fill their corner
    // without a notch.
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    if (frame.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (frame.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (frame.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// Places the lines exactly as the layout broke them; nothing is wrapped again here. Line spacing
// comes from the item's lineHeight in mm, while ascent and word widths are measured on the target
// device.
void drawText(QPainter& p, const PreparedItem& item, const QRectF& box, double dpi)
{
    if (item.lines.isEmpty())
        return;
    const QFont font = deviceFont(item.font, dpi, p.device());
    p.setFont(font);
    p.setPen(item.font.color);
    const QFontMetricsF fm(font, p.device());
    const double lineHeight = px(item.lineHeight, dpi);
    const double padX = px(item.paddingX, dpi);
    const double padY = px(item.paddingY, dpi);
    const double textHeight = item.lines.size() * lineHeight;
    // Top alignment is the default. Center ignores the vertical padding, Bottom keeps it below the
    // last line. Text taller than its box starts above the box when centred.
    double top = box.top() + padY;
    if (item.vAlign == VAlign::Center)
        top = box.top() + (box.height() - textHeight) / 2;
    else if (item.vAlign == VAlign::Bottom)
        top = box.bottom() - padY - textHeight;
    const double left = box.left() + padX;
    const double width = box.width() - 2 * padX;
    // The clip is set inside save and restore, so it ends with this item and doesn't cut the frame
    // or the items drawn after it.
    if (item.clip) {
        p.save();
        p.setClipRect(box);
    }
    for (qsizetype i = 0; i < item.lines.size(); ++i) {
        const QString& line = item.lines[i];
        const double baseline = top + i * lineHeight + fm.ascent();
        // A line without an entry in ends counts as the end of its paragraph and isn't spread.
        const bool lastOfParagraph = size_t(i) >= item.ends.size() || item.ends[size_t(i)];
        if (item.hAlign == HAlign::Justify && !lastOfParagraph) {
            // Repeated spaces are dropped, because the gaps are worked out anew from the words
            // alone.
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() > 1) {
                double used = 0;
                for (const QString& w : words)
                    used += fm.horizontalAdvance(w);
                // The room left over is shared equally between the words. With a width of 100 and
                // words of 20, 30 and 20 the gap is (100 - 70) / 2 = 15; the words start at 0, 35
                // and 80, and the last one ends at 100.
                const double gap = (width - used) / (words.size() - 1);
                double x = left;
                for (const QString& w : words) {
                    p.drawText(QPointF(x, baseline), w);
                    x += fm.horizontalAdvance(w) + gap;
                }
                continue;
            }
        }
        // Also reached by a justified line that ends a paragraph or holds a single word; it is set
        // flush left.
        double x = left;
        if (item.hAlign == HAlign::Right)
            x = left + width - fm.horizontalAdvance(line);
        else if (item.hAlign == HAlign::Center)
            x = left + (width - fm.horizontalAdvance(line)) / 2;
        p.drawText(QPointF(x, baseline), line);
    }
    if (item.clip)
        p.restore();
}

// Whole tenths keep the dump free of floating-point noise: 12.34 mm gives 123.
QString tenths(double mm)
{
    return QString::number(std::lround(mm * 10));
}

QString quoted(const QStringList& lines)
{
    QString t = lines.join(QLatin1Char('\n'));
    // Backslashes go first; done later, this would double the ones that the next two replacements
    // add. The line breaks from the join become a visible \n, which keeps an item on one line of
    // the dump.
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('"'), QLatin1String("\\\""));
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// A PDF text string: UTF-16 big-endian with its byte-order mark, in hex.
QByteArray pdfString(const QString& text)
{
    QByteArray hex = "<FEFF";
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Each UTF-16 unit takes exactly four hex digits, padded with zeros: A becomes 0041. A
        // character outside the basic plane comes as its two surrogates, as UTF-16 asks.
        hex += QByteArray::number(u, 16).rightJustified(4, '0').toUpper();
    }
    return hex + '>';
}

// Qt writes no author into the document information. The information is
// replaced by an incremental update (a new information object, a new
// cross-reference section and trailer appended after the file), which
// every PDF reader honours and which leaves Qt's bytes untouched.
bool writeInformation(QByteArray& pdf, const PdfInfo& info)
{
    // Searched from the end, because the streams earlier in the file could hold the same words by
    // chance.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailer = pdf.lastIndexOf("trailer");
    if (startxref < 0 || trailer < 0 || trailer > startxref)
        return false;
    const QByteArray tail = pdf.mid(trailer, startxref - trailer);
    const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const QString tailText = QString::fromLatin1(tail);
    const auto size = sizeRe.match(tailText);
    const auto root = rootRe.match(tailText);
    // Skips the nine letters of startxref and reads the number on the next line: "startxref,
    // 12345, %%EOF" on three lines gives 12345, the offset of Qt's own cross-reference table.
    const QByteArray afterStart = pdf.mid(startxref + 9).trimmed();
    bool ok = false;
    const qlonglong previous = afterStart.left(afterStart.indexOf('\n') < 0 ? afterStart.size() : afterStart.indexOf('\n'))
                                   .trimmed()
                                   .toLongLong(&ok);
    // Every check comes before the first append, so pdf is unchanged when this returns false.
    if (!size.hasMatch() || !root.hasMatch() || !ok)
        return false;
    // Size is one more than the highest object number, so it is the next free one. With /Size 42
    // the new object is 42 and the new trailer says 43.
    const int object = size.captured(1).toInt();
    if (!pdf.endsWith('\n'))
        pdf += '\n';
    // Must be taken after the line break above and before the object is appended: the
    // cross-reference entry has to point at the object's first byte.
    const qsizetype offset = pdf.size();
    QByteArray dict = QByteArray::number(object) + " 0 obj\n<<\n";
    if (!info.title.isEmpty())
        dict += "/Title " + pdfString(info.title) + '\n';
    if (!info.author.isEmpty())
        dict += "/Author " + pdfString(info.author) + '\n';
    if (!info.subject.isEmpty())
        dict += "/Subject " + pdfString(info.subject) + '\n';
    if (!info.creator.isEmpty())
        dict += "/Creator " + pdfString(info.creator) + '\n';
    dict += "/Producer " + pdfString(QStringLiteral("Kel")) + '\n';
    dict += "/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
            + "Z)\n>>\nendobj\n";
    pdf += dict;
    const qsizetype xref = pdf.size();
    // One section with one entry. An entry must be exactly 20 bytes long, hence the ten padded
    // digits and the space before the line break.
    pdf += "xref\n" + QByteArray::number(object) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0')
           + " 00000 n \n";
    // A reader starts at the last trailer, so the root is repeated here, and /Prev leads on to
    // Qt's table for all the older objects.
    pdf += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Root " + root.captured(1).toLatin1()
           + "\n/Info " + QByteArray::number(object) + " 0 R\n/Prev " + QByteArray::number(previous) + "\n>>\n";
    pdf += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return true;
}

// ExactMatch keeps a size near a standard format from being snapped to it. The orientation stays
// Portrait even for wide pages, because Landscape would make Qt swap the sides: 297 x 210 is meant
// to come out 297 wide.
QPageLayout layoutOf(const PreparedPage& page)
{
    const QPageSize size(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

// Items are painted in list order, so later ones cover earlier ones. Save and restore give the
// caller's painter back with its pen, font and hints as they were.
void RenderPage(QPainter& p, const PreparedPage& page, double dpi)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!page.background.isNull())
        p.drawImage(pxRect(QRectF(QPointF(0, 0), page.size), dpi), page.background);
    for (const PreparedItem& item : page.items) {
        const QRectF box = pxRect(item.rect, dpi);
        switch (item.kind) {
        case PreparedItem::Kind::Text:
            // Fill, text, frame: in this order the fill can't hide the text, and the frame stays
            // on top of both.
            if (item.fill.isValid())
                p.fillRect(box, item.fill);
            drawText(p, item, box, dpi);
            drawFrame(p, item.frame, box, dpi);
            break;
        case PreparedItem::Kind::Box:
            if (item.fill.isValid())
                p.fillRect(box, item.fill);
            drawFrame(p, item.frame, box, dpi);
            break;
        case PreparedItem::Kind::Line: {
            QPen pen(item.color);
            pen.setWidthF(std::max(0.5, px(item.lineWidth, dpi)));
            pen.setStyle(item.style);
            p.setPen(pen);
            p.drawLine(QPointF(px(item.from.x(), dpi), px(item.from.y(), dpi)),
                       QPointF(px(item.to.x(), dpi), px(item.to.y(), dpi)));
            break;
        }
        case PreparedItem::Kind::Image:
            // The image is stretched to the box; its proportions hold only if the rect already has
            // them.
            p.drawImage(box, item.image);
            break;
        }
    }
    p.restore();
}

QImage RenderPageImage(const PreparedPage& page, double dpi)
{
    // Rounded up so the last partial pixel isn't cut off: 210 mm at 96 dpi is 793.7, which gives
    // 794.
    QImage image(int(std::ceil(px(page.size.width(), dpi))), int(std::ceil(px(page.size.height(), dpi))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, because deviceFont reads the resolution back from the image.
    // 96 dpi becomes 3780 dots per metre.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter p(&image);
    RenderPage(p, page, dpi);
    // The painter has to let go of the image before it is returned.
    p.end();
    return image;
}

// Created on the first call rather than at program start, since QPrinter needs the application
// object to exist.
QPrinter& ReportPrinter()
{
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

namespace {

QString& dialogPrintFile()
{
    static QString file;
    return file;
}

} // namespace

void NoteDialogPrintChoice(QPrinter& printer)
{
    // Any choice other than PDF stores an empty name and so also drops what an earlier dialog left
    // behind.
    dialogPrintFile() = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

void ForgetDialogPrintFile(QPrinter& printer)
{
    QString& file = dialogPrintFile();
    // The name is compared first, so a file set on the printer since then is left alone. Calling
    // this again does nothing, as the noted name is empty by then.
    if (!file.isEmpty() && printer.outputFileName() == file)
        printer.setOutputFileName(QString());
    file.clear();
}

bool PrintReport(const PreparedReport& report, QPrinter& printer, int copies, const QString& jobName, QString* error)
{
    // Checked first because the paper is taken from pages.front(), which needs at least one page.
    if (report.pages.empty()) {
        if (error)
            *error = QStringLiteral("Raport nie ma żadnej strony.");
        return false;
    }
    printer.setDocName(jobName);
    printer.setCopyCount(std::max(1, copies));
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Nie można rozpocząć wydruku na drukarce „%1”.").arg(printer.printerName());
        return false;
    }
    for (size_t i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            // The layout has to be set before newPage, which is where Qt applies it; this lets
            // pages of different sizes share one job.
            printer.setPageLayout(layoutOf(report.pages[i]));
            if (!printer.newPage()) {
                painter.end();
                if (error)
                    *error = QStringLiteral("Drukarka przerwała wydruk.");
                return false;
            }
        }
        RenderPage(painter, report.pages[i], printer.resolution());
    }
    // Some failures show only when the job is closed, so the printer's state is read after end().
    const bool ok = painter.end() && printer.printerState() != QPrinter::Error
                    && printer.printerState() != QPrinter::Aborted;
    if (!ok && error)
        *error = QStringLiteral("Drukarka przerwała wydruk.");
    return ok;
}

bool ExportPdf(const PreparedReport& report, const QString& fileName, const PdfInfo& info, QString* error)
{
    auto failed = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (report.pages.empty())
        return failed(QStringLiteral("Raport nie ma żadnej strony."));
    QByteArray pdf;
    {
        // The inner block makes the painter, the writer and the buffer go away before
        // writeInformation edits the bytes they wrote to.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Set before the painter begins; RenderPage gets the same value back through
        // writer.resolution().
        writer.setResolution(1200);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        writer.setPageLayout(layoutOf(report.pages.front()));
        QPainter painter;
        if (!painter.begin(&writer))
            return failed(QStringLiteral("Nie można utworzyć dokumentu PDF."));
        for (size_t i = 0; i < report.pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutOf(report.pages[i]));
                writer.newPage();
            }
            RenderPage(painter, report.pages[i], writer.resolution());
        }
        if (!painter.end())
            return failed(QStringLiteral("Nie można utworzyć dokumentu PDF."));
    }
    if (!writeInformation(pdf, info))
        return failed(QStringLiteral("Nie można uzupełnić informacji o dokumencie PDF."));
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and puts it in place only in commit(). If a step before
    // that fails, a file already under this name keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        return failed(QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return true;
}

QString DumpReport(const PreparedReport& report)
{
    QString out;
    for (size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage& page = report.pages[i];
        out += QStringLiteral("page %1 %2x%3%4\n")
                   .arg(i + 1)
                   .arg(tenths(page.size.width()), tenths(page.size.height()),
                        page.background.isNull() ? QString() : QStringLiteral(" background"));
        for (const PreparedItem& item : page.items) {
            const QString name = item.name.isEmpty() ? QStringLiteral("-") : item.name;
            const QString at = QStringLiteral("%1,%2 %3x%4")
                                   .arg(tenths(item.rect.left()), tenths(item.rect.top()), tenths(item.rect.width()),
                                        tenths(item.rect.height()));
            switch (item.kind) {
            case PreparedItem::Kind::Text:
                // The three values go in with one arg call, so a %1 inside the report's text isn't
                // taken for a placeholder.
                out += QStringLiteral("  text %1 %2 %3\n").arg(name, at, quoted(item.lines));
                break;
            case PreparedItem::Kind::Box:
                out += QStringLiteral("  box %1 %2\n").arg(name, at);
                break;
            case PreparedItem::Kind::Line:
                out += QStringLiteral("  line %1 %2,%3 %4,%5\n")
                           .arg(name, tenths(item.from.x()), tenths(item.from.y()), tenths(item.to.x()),
                                tenths(item.to.y()));
                break;
            case PreparedItem::Kind::Image:
                out += QStringLiteral("  image %1 %2 %3x%4px\n")
                           .arg(name, at)
                           .arg(item.image.width())
                           .arg(item.image.height());
                break;
            }
        }
    }
    return out;
}

} // namespace kel::report
