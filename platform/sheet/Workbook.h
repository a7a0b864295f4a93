#pragma once

// Spreadsheet files of the price lists and imports: the first sheet of an
// .xlsx or legacy .xls workbook read as the texts its cells show, and
// .xlsx workbooks written with a small set of cell formats.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kel::sheet {

// The first sheet: every row up to the last used one, every row as long as
// the widest; a cell never written is empty.
struct TSheet {
    QList<QStringList> Rows;
    int rowCount() const { return static_cast<int>(Rows.size()); }
    int columnCount() const { return Rows.isEmpty() ? 0 : static_cast<int>(Rows.front().size()); }
    QString text(int Row, int Column) const;
};

// Reads the first sheet of the file (.xlsx, or .xls by its content). A
// number shows as its format shows it ("23%" for 0.23 in "0%", "12.50" in
// "0.00", decimals with "."; no thousand separators); a general number in
// its shortest form. Nullopt and a Polish error text when the file cannot
// be read.
std::optional<TSheet> ReadFirstSheet(const QString& Path, QString& Error);

// The cell formats of written workbooks (Tahoma 8, Central European).
enum class TCellFormat {
    Number,        // "### ##0.00", right
    Integer,       // "##0", right
    Percent,       // "0%", centred
    StringCenter,  // centred
    StringLeft,    // left
    Header         // centred, solid fill
};

// An .xlsx workbook of one sheet built in memory and written at Save; the
// columns are sized to their contents.
class TXlsxWriter {
public:
    // A text, a number (double, int or kel::Decimal) or nothing (an empty
    // cell that still carries the format).
    void setCell(int Row, int Column, const QVariant& Value, TCellFormat Format);
    // Writes (overwrites) the file; false with a Polish error text.
    bool save(const QString& Path, QString& Error) const;

private:
    struct TCell {
        int row, column;
        QVariant value;
        TCellFormat format;
    };
    QList<TCell> m_cells;
};

}  // namespace kel::sheet
