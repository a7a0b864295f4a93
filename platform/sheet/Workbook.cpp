/*
 * Turns the first sheet of a workbook into a rectangle of texts, and writes gathered cells out as
 * a new .xlsx. ReadFirstSheet looks at the leading bytes and hands the path to readXlsx or
 * readXls; both return nullopt and fill the error text on failure. readXlsx follows the archive's
 * references from workbook to relationship to sheet part, and loads shared strings and styles
 * before the cells, because cells refer to both by index. TXlsxWriter only gathers cells in
 * setCell; save creates the workbook, writes the cells in that order, sizes the columns and closes
 * it.
 */
#include "platform/sheet/Workbook.h"

#include "platform/base/CNumericScope.h"
#include "platform/base/Decimal.h"
#include "platform/sheet/LegacyXls.h"

#include <QFile>
#include <QHash>
#include <QMap>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <cmath>
#include <memory>

namespace kel::sheet {

// A position outside the sheet gives an empty text, so callers may ask for rows or columns the
// file does not have.
QString TSheet::text(int Row, int Column) const
{
    if (Row < 0 || Row >= Rows.size() || Column < 0 || Column >= Rows[Row].size())
        return {};
    return Rows[Row][Column];
}

namespace {

// ---- Reading .xlsx ----

class TZip {
public:
    // A failed open leaves m_zip null; check isOpen() before asking for an entry.
    explicit TZip(const QString& path)
        : m_zip(unzOpen64(QFile::encodeName(path).constData()))
    {
    }
    ~TZip()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    bool isOpen() const { return m_zip != nullptr; }
    // Unpacks one part of the archive into memory; nullopt when it is absent or cannot be read to
    // its end.
    std::optional<QByteArray> entry(const QString& name)
    {
        // The last argument asks minizip for a case-sensitive match of the name.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 1) != UNZ_OK)
            return std::nullopt;
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray data;
        char buffer[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0)
            data.append(buffer, n);
        // The read loop ends with 0 at the end of the part and with a negative code on an error.
        // Closing after a full read also reports a checksum mismatch, so damaged data is refused
        // too.
        const bool ok = n == 0 && unzCloseCurrentFile(m_zip) == UNZ_OK;
        if (!ok)
            return std::nullopt;
        return data;
    }

private:
    unzFile m_zip;
};

// "A1" -> row 0, column 0.
bool cellReference(QStringView ref, int& row, int& column)
{
    column = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        // Letters are digits 1 to 26 in base 26: "AB12" gives 1, then 1 * 26 + 2 = 28, which
        // becomes column 27 after the step to zero-based; its row becomes 11.
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok) - 1;
    column -= 1;
    // Refuses a reference without letters ("12"), without a number ("A") or with row zero ("A0").
    return ok && row >= 0 && column >= 0 && i > 0;
}

// What a number format shows: a percentage, and the decimals it keeps.
struct TNumberShape {
    bool percent = false;
    int decimals = -1;  // -1: general
};

// Reads only the first section of the format code, up to the first semicolon. For example, 0.00"
// kg" leaves 0.00 once the literal is dropped, so two decimals and no percentage.
TNumberShape shapeOf(const QString& code)
{
    TNumberShape shape;
    // Quoted literals and bracketed colours/conditions say nothing of the number.
    QString plain;
    bool quoted = false, bracket = false;
    for (QChar ch : code.section(QLatin1Char(';'), 0, 0)) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (!quoted && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket)
            plain += ch;
    }
    // Nothing left, or "General", keeps decimals at -1, which numberText takes as the shortest
    // form.
    if (plain.isEmpty() || plain.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return shape;
    shape.percent = plain.contains(QLatin1Char('%'));
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    // From here on the number of decimals is fixed, even without a point: "0" gives 0, so 12.6
    // shows as "13".
    shape.decimals = 0;
    if (point >= 0)
        for (qsizetype i = point + 1; i < plain.size() && (plain[i] == QLatin1Char('0') || plain[i] == QLatin1Char('#')); ++i)
            ++shape.decimals;
    return shape;
}

// The fallback for format ids that the styles part does not define itself; an id not listed here
// counts as general.
TNumberShape builtinShape(int id)
{
    switch (id) {
    case 1: case 3: return {false, 0};
    case 2: case 4: return {false, 2};
    case 9: return {true, 0};
    case 10: return {true, 2};
    default: return {};
    }
}

QString numberText(double v, const TNumberShape& shape)
{
    // Scaled before rounding, so the decimals apply to the percentage: 0.23 with no decimals
    // becomes 23 and then "23%".
    if (shape.percent)
        v *= 100;
    QString text = shape.decimals < 0 ? detail::ShortestNumberText(v) : QString::number(v, 'f', shape.decimals);
    // A small negative such as -0.4 rounds to "-0" without decimals. The check comes before the
    // percent sign is added, so one comparison serves both cases.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return shape.percent ? text + QLatin1Char('%') : text;
}

QString relsTarget(const QByteArray& rels, const QString& id)
{
    QXmlStreamReader x(rels);
    while (x.readNextStartElement() || !x.atEnd()) {
        if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
            x.attributes().value(QLatin1String("Id")) == id)
            return x.attributes().value(QLatin1String("Target")).toString();
        if (!x.isStartElement())
            x.readNext();
    }
    // readXlsx takes the empty text as a sign of an unreadable workbook.
    return {};
}

std::optional<TSheet> readXlsx(const QString& path, QString& error)
{
    TZip zip(path);
    const QString unreadable = QStringLiteral("Plik „%1” nie jest poprawnym skoroszytem programu Excel.").arg(path);
    if (!zip.isOpen()) {
        error = unreadable;
        return std::nullopt;
    }
    const auto workbook = zip.entry(QStringLiteral("xl/workbook.xml"));
    const auto rels = zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels) {
        error = unreadable;
        return std::nullopt;
    }
    QString sheetId;
    {
        QXmlStreamReader x(*workbook);
        // Stops at the first sheet element that carries an id, so the workbook's own sheet order
        // decides which sheet is read.
        while (!x.atEnd() && sheetId.isEmpty()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet"))
                for (const auto& a : x.attributes())
                    if (a.name() == QLatin1String("id"))
                        sheetId = a.value().toString();
        }
    }
    QString target = relsTarget(*rels, sheetId);
    if (target.isEmpty()) {
        error = unreadable;
        return std::nullopt;
    }
    // A target with a leading slash counts from the archive root, others from the xl folder:
    // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" both end as
    // "xl/worksheets/sheet1.xml".
    target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
    const auto sheetXml = zip.entry(target);
    if (!sheetXml) {
        error = unreadable;
        return std::nullopt;
    }

    QStringList shared;
    // The part is optional: a workbook without it leaves the list empty and is still read.
    if (const auto sst = zip.entry(QStringLiteral("xl/sharedStrings.xml"))) {
        QXmlStreamReader x(*sst);
        QString current;
        // One si entry may hold several t runs of differently formatted text, which are joined
        // into one string. Runs inside rPh are phonetic hints and are left out.
        bool inSi = false, inRph = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == QLatin1String("si")) {
                    inSi = true;
                    current.clear();
                } else if (x.name() == QLatin1String("rPh")) {
                    inRph = true;
                } else if (x.name() == QLatin1String("t") && inSi && !inRph) {
                    current += x.readElementText();
                }
            } else if (x.isEndElement()) {
                if (x.name() == QLatin1String("si")) {
                    // Added even when empty, since cells refer to these entries by position and a
                    // skipped one would shift those after it.
                    shared << current;
                    inSi = false;
                } else if (x.name() == QLatin1String("rPh")) {
                    inRph = false;
                }
            }
        }
    }

    // Indexed by the cell's "s" attribute, so the order of the xf elements must be kept.
    QList<TNumberShape> styles;
    if (const auto stylesXml = zip.entry(QStringLiteral("xl/styles.xml"))) {
        QHash<int, TNumberShape> custom;
        QXmlStreamReader x(*stylesXml);
        // The styles part has xf elements outside cellXfs as well; counting those would shift the
        // indexes.
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("numFmt"))
                custom.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                              shapeOf(x.attributes().value(QLatin1String("formatCode")).toString()));
            else if (x.isStartElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = true;
            else if (x.isEndElement() && x.name() == QLatin1String("cellXfs"))
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                // The file's own definition of an id wins over the built-in one. The numFmt
                // elements stand before cellXfs in a styles part, so custom is filled by now.
                styles << custom.value(id, builtinShape(id));
            }
        }
    }

    // Sorted and sparse: cells may come in any order, a repeated reference replaces the earlier
    // text, and the last key is the last used row.
    QMap<int, QMap<int, QString>> cells;
    int lastColumn = -1;
    QXmlStreamReader x(*sheetXml);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("c"))
            continue;
        int row = 0, column = 0;
        if (!cellReference(x.attributes().value(QLatin1String("r")), row, column))
            continue;
        const QString type = x.attributes().value(QLatin1String("t")).toString();
        const int style = x.attributes().value(QLatin1String("s")).toInt();
        QString value, inlineText;
        bool hasValue = false;
        // Runs to the end of this cell and picks up only v and t. A formula's own text is passed
        // over, so the cell shows the result stored with it.
        while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("v")) {
                value = x.readElementText();
                hasValue = true;
            } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
                inlineText += x.readElementText();
                hasValue = true;
            }
        }
        QString text;
        // Here the value is an index into shared; one beyond the list gives an empty text.
        if (type == QLatin1String("s"))
            text = shared.value(value.toInt());
        else if (type == QLatin1String("inlineStr"))
            text = inlineText;
        else if (type == QLatin1String("str") || type == QLatin1String("e"))
            text = value;
        else if (type == QLatin1String("b"))
            text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (hasValue && !value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            // What does not parse as a number is kept as written; a style index beyond the list
            // gives the general form.
            text = ok ? numberText(number, styles.value(style)) : value;
        }
        // A cell that carries only formatting is dropped, so it does not stretch the sheet.
        if (!hasValue)
            continue;
        cells[row][column] = text;
        lastColumn = std::max(lastColumn, column);
    }
    // The reader also counts as at its end after an XML error, so the loop alone cannot tell a
    // cut-off sheet from a complete one. A partial sheet is refused.
    if (x.hasError()) {
        error = unreadable;
        return std::nullopt;
    }
    TSheet sheet;
    // Gaps are filled with empty texts: a sheet with B3 alone gives three rows of two columns. A
    // sheet without values gives no rows.
    const int rows = cells.isEmpty() ? 0 : cells.lastKey() + 1;
    for (int r = 0; r < rows; ++r) {
        QStringList line;
        for (int col = 0; col <= lastColumn; ++col)
            line << cells.value(r).value(col);
        sheet.Rows << line;
    }
    return sheet;
}

// ---- Reading .xls ----

std::optional<TSheet> readXls(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Nie można otworzyć pliku „%1”: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    detail::TXlsResult read = detail::ReadXlsFirstSheet(file.readAll());
    // Error is read only when Rows is unset.
    if (!read.Rows) {
        switch (read.Error) {
        case detail::TXlsError::NoSheet:
            error = QStringLiteral("Plik „%1” nie zawiera arkusza.").arg(path);
            break;
        case detail::TXlsError::Encrypted:
            error = QStringLiteral("Skoroszyt „%1” jest chroniony hasłem i nie może zostać odczytany.").arg(path);
            break;
        case detail::TXlsError::NotAWorkbook:
            error = QStringLiteral("Plik „%1” nie jest poprawnym skoroszytem programu Excel.").arg(path);
            break;
        }
        return std::nullopt;
    }
    TSheet sheet;
    sheet.Rows = std::move(*read.Rows);
    return sheet;
}

}  // namespace

// Chooses the reader by content, so the file's extension plays no part. A file too short to hold
// the zip mark goes to the legacy reader, which reports it.
std::optional<TSheet> ReadFirstSheet(const QString& Path, QString& Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Nie można otworzyć pliku „%1”: %2").arg(Path, file.errorString());
        return std::nullopt;
    }
    const QByteArray magic = file.read(4);
    // Closed first, because the chosen reader opens the path again itself.
    file.close();
    // An .xlsx is a zip archive; anything else goes to the legacy reader.
    if (magic.startsWith("PK"))
        return readXlsx(Path, Error);
    return readXls(Path, Error);
}

// ---- Writing ----

void TXlsxWriter::setCell(int Row, int Column, const QVariant& Value, TCellFormat Format)
{
    // Nothing is written yet. A cell set twice is written twice by save, and the later value
    // stays.
    m_cells.append({Row, Column, Value, Format});
}

// Leaves m_cells untouched, so the same writer can save again.
bool TXlsxWriter::save(const QString& Path, QString& Error) const
{
    // libxlsxwriter writes its numbers with printf at the close.
    const kel::CNumericScope numbers;
    lxw_workbook_options options{};
    // The constant-memory mode needs rows in ascending order, while setCell takes them in any
    // order.
    options.constant_memory = LXW_FALSE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(Path).constData(), &options);
    if (!book) {
        Error = QStringLiteral("Nie można zapisać pliku „%1”.").arg(Path);
        return false;
    }
    // The sheet and the formats below belong to book and are freed by workbook_close, so every
    // path from here must reach it.
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    auto makeFormat = [book](const char* numFormat, uint8_t align, bool fill) {
        lxw_format* f = workbook_add_format(book);
        format_set_font_name(f, "Tahoma");
        format_set_font_size(f, 8);
        f->font_charset = 238;
        if (numFormat)
            format_set_num_format(f, numFormat);
        format_set_align(f, align);
        if (fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xCCCCFF);
        }
        return f;
    };
    QHash<int, lxw_format*> formats{
        {int(TCellFormat::Number), makeFormat("### ##0.00", LXW_ALIGN_RIGHT, false)},
        {int(TCellFormat::Integer), makeFormat("##0", LXW_ALIGN_RIGHT, false)},
        {int(TCellFormat::Percent), makeFormat("0%", LXW_ALIGN_CENTER, false)},
        {int(TCellFormat::StringCenter), makeFormat(nullptr, LXW_ALIGN_CENTER, false)},
        {int(TCellFormat::StringLeft), makeFormat(nullptr, LXW_ALIGN_LEFT, false)},
        {int(TCellFormat::Header), makeFormat(nullptr, LXW_ALIGN_CENTER, true)},
    };
    QMap<int, int> widths;
    for (const TCell& cell : m_cells) {
        lxw_format* f = formats.value(int(cell.format));
        QString shown;
        if (!cell.value.isValid() || cell.value.isNull()) {
            // Written rather than skipped, so that an empty cell keeps its format, such as the
            // header fill.
            worksheet_write_blank(sheet, cell.row, cell.column, f);
        } else if (cell.value.metaType() == QMetaType::fromType<QString>()) {
            const QByteArray utf8 = cell.value.toString().toUtf8();
            worksheet_write_string(sheet, cell.row, cell.column, utf8.constData(), f);
            shown = cell.value.toString();
        } else {
            double number = 0;
            // Decimal is the program's own type, so it goes through its text to become the double
            // that the sheet stores.
            if (cell.value.metaType() == QMetaType::fromType<kel::Decimal>())
                number = cell.value.value<kel::Decimal>().toString().toDouble();
            else
                number = cell.value.toDouble();
            worksheet_write_number(sheet, cell.row, cell.column, number, f);
            // Used only to estimate the width, with two spaces as reserve: 1234.5 as Number counts
            // as "1234.50  ", 9 characters.
            shown = QString::number(number, 'f', cell.format == TCellFormat::Number ? 2 : 0) + QStringLiteral("  ");
        }
        // A column with any cell counts at least 4 characters, even if its cells are blank.
        widths[cell.column] = std::max(widths.value(cell.column, 4), static_cast<int>(shown.size()));
    }
    // 9 characters give 9 * 0.95 + 1.5 = 10.05; the cap of 100 characters keeps one long text from
    // going beyond 96.5.
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        worksheet_set_column(sheet, it.key(), it.key(), std::min(it.value(), 100) * 0.95 + 1.5, nullptr);
    // The file is put together here, so a full disk or a locked target shows up only now. The call
    // frees book on failure as well; do not use it, sheet or the formats afterwards.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        Error = QStringLiteral("Nie można zapisać pliku „%1”: %2").arg(Path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    return true;
}

}  // namespace kel::sheet
