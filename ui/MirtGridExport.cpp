/*
 * Takes what a grid shows to an XLSX file, the clipboard or a printed report. Each path starts
 * from visibleColumns(), the model columns in view order, and takes cell texts from
 * GridCellText(), so the output follows the user's layout. File, table and report first call
 * FetchAllRows() and only then count rows; copying the selection works on the selected rows alone.
 * Bands add a second row of captions in the file and the clipboard table, and turn a report to
 * landscape.
 */
#include "ui/MirtGridExport.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "ui/BandedHeader.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "platform/base/CNumericScope.h"
#include "platform/report/GridReport.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportRender.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QVector>

#include <algorithm>
#include <xlsxwriter.h>

namespace {

// While this is empty, ExportGridToXls asks with defaultChooser(); SetGridExportFileChooser
// replaces it for the whole program.
GridExportFileChooser g_chooser;

// fileName carries the suggested name in and the chosen path out; on cancel it stays unchanged and
// the result is false.
bool defaultChooser(QString& fileName, QWidget* parent)
{
    QString chosen = QFileDialog::getSaveFileName(parent, QString(), fileName,
                                                  QStringLiteral("Pliki MSExcel (*.xlsx)"));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

// A position in the result is the output column, the value there is the model column. With model
// columns 0, 1, 2, column 2 dragged to the front and column 0 hidden, the result is 2, 1. Mixing
// up the two kinds of index would shift captions against data.
QList<int> visibleColumns(const QTableView* grid)
{
    QList<int> columns;
    const QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns.append(logical);
    }
    return columns;
}

QString headerText(const QTableView* grid, int column)
{
    return grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString htmlText(const QString& text)
{
    return text.toHtmlEscaped();
}

// A cell written as a number: its value and the decimals it shows.
bool numericCell(const QTableView* grid, const QModelIndex& index, double& value, int& decimals)
{
    const QVariant v = index.data(Qt::DisplayRole);
    if (v.isNull())
        return false;
    const int type = v.typeId();
    TGridDelegate* d = GridDelegate(grid);
    const bool numericColumn = d && d->isNumericColumn(index.column());
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt
        || type == QMetaType::ULongLong) {
        value = v.toDouble();
        decimals = 0;
        return true;
    }
    // A text value in a numeric column counts as a number too if it parses with a decimal point;
    // otherwise the cell stays text. The decimals come from the displayed text, counted after its
    // last comma: "1234,50" gives 2, "1234" gives 0.
    if (type == QMetaType::Double || type == QMetaType::Float || numericColumn) {
        bool ok = false;
        value = v.toString().toDouble(&ok);
        if (!ok)
            return false;
        const QString shown = GridCellText(grid, index.row(), index.column());
        const qsizetype comma = shown.lastIndexOf(QLatin1Char(','));
        decimals = comma < 0 ? 0 : int(shown.size() - comma - 1);
        return true;
    }
    return false;
}

// Excel forbids these characters in a sheet name and allows at most 31: "Stany 1/2" becomes "Stany
// 1_2". A name left empty by trimming gets the fallback.
QString sheetName(const QString& title)
{
    QString name = title;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char('_'));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Arkusz1") : name;
}

} // namespace

// Meant for a bare name, not a path, since separators and the drive colon are replaced too: "A/B:
// 1" becomes "A_B_ 1". ExportGridToXls therefore applies it to the suggestion and not to the
// chosen path.
QString CleanExportFileName(const QString& FileName)
{
    QString name = FileName;
    for (QChar c : QStringLiteral("*/:<>?\\|\""))
        name.replace(c, QLatin1Char('_'));
    return name;
}

void SetGridExportFileChooser(GridExportFileChooser Chooser)
{
    g_chooser = std::move(Chooser);
}

bool WriteGridToXlsx(QTableView* Grid, const QString& Path, const QString& SheetName, QString* Error)
{
    QAbstractItemModel* model = Grid->model();
    // Must come before rowCount() is read below, because that count bounds the row loop.
    FetchAllRows(model);
    // libxlsxwriter writes its numbers with printf at the close.
    const kel::CNumericScope numbers;
    const QByteArray path = Path.toLocal8Bit();
    lxw_workbook* workbook = workbook_new(path.constData());
    if (!workbook) {
        if (Error)
            *Error = QStringLiteral("Nie można utworzyć pliku %1").arg(Path);
        return false;
    }
    const QByteArray sheet = sheetName(SheetName).toUtf8();
    lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.constData());
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    format_set_font_name(bold, "Tahoma");
    format_set_font_size(bold, 8);
    lxw_format* text = workbook_add_format(workbook);
    format_set_font_name(text, "Tahoma");
    format_set_font_size(text, 8);
    // One slot for each number of decimals from 0 to 6, filled on first use, so the workbook gets
    // at most seven number formats however many cells it has.
    lxw_format* numberFormats[7] = {};
    auto numberFormat = [&](int decimals) {
        decimals = std::clamp(decimals, 0, 6);
        if (!numberFormats[decimals]) {
            lxw_format* f = workbook_add_format(workbook);
            format_set_font_name(f, "Tahoma");
            format_set_font_size(f, 8);
            // Two decimals give "#,##0.00". The clamp limits only what is shown, as the cell
            // itself receives the full value. The pattern uses the file format's fixed separators;
            // Excel displays those of the user's locale.
            const QByteArray pattern = decimals == 0
                ? QByteArray("#,##0")
                : QByteArray("#,##0.") + QByteArray(decimals, '0');
            format_set_num_format(f, pattern.constData());
            numberFormats[decimals] = f;
        }
        return numberFormats[decimals];
    };

    const QList<int> columns = visibleColumns(Grid);
    // With bands the captions take two rows: a band over its columns'
    // captions, a column without a band over both rows.
    const QList<TGridBand> bands = GridBands(Grid, columns);
    // Number of caption rows, and so also the offset of the first data row: r + head.
    const int head = bands.isEmpty() ? 1 : 2;
    QVector<bool> banded(columns.size(), false);
    for (const TGridBand& b : bands) {
        const QByteArray caption = b.Caption.toUtf8();
        // First and Count are positions in columns: First = 2, Count = 3 merges the third to fifth
        // sheet columns. A band over one column is written plainly, because libxlsxwriter refuses
        // to merge a single cell.
        if (b.Count > 1)
            worksheet_merge_range(worksheet, 0, lxw_col_t(b.First), 0, lxw_col_t(b.First + b.Count - 1),
                                  caption.constData(), bold);
        else
            worksheet_write_string(worksheet, 0, lxw_col_t(b.First), caption.constData(), bold);
        for (int c = b.First; c < b.First + b.Count; ++c)
            banded[c] = true;
    }
    for (int c = 0; c < columns.size(); ++c) {
        const QByteArray caption = headerText(Grid, columns[c]).toUtf8();
        if (head == 2 && !banded[c])
            worksheet_merge_range(worksheet, 0, lxw_col_t(c), 1, lxw_col_t(c), caption.constData(), bold);
        else
            worksheet_write_string(worksheet, lxw_row_t(head - 1), lxw_col_t(c), caption.constData(), bold);
        // Sheet widths are in characters, taken here as 7 pixels each with a minimum of 8: 140
        // pixels give 20, 35 pixels give 8.
        worksheet_set_column(worksheet, lxw_col_t(c), lxw_col_t(c),
                             std::max(8.0, Grid->columnWidth(columns[c]) / 7.0), nullptr);
    }
    const int rows = model->rowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(r, columns[c]);
            double value = 0;
            int decimals = 0;
            if (numericCell(Grid, index, value, decimals)) {
                worksheet_write_number(worksheet, lxw_row_t(r + head), lxw_col_t(c), value, numberFormat(decimals));
            } else {
                const QByteArray cell = GridCellText(Grid, r, columns[c]).toUtf8();
                if (!cell.isEmpty())
                    worksheet_write_string(worksheet, lxw_row_t(r + head), lxw_col_t(c), cell.constData(), text);
            }
        }
    }
    // The file is written only now, so a path that cannot be written shows up here. The call also
    // frees the workbook with its sheets and formats; none of those pointers may be used
    // afterwards.
    const lxw_error rc = workbook_close(workbook);
    if (rc != LXW_NO_ERROR) {
        if (Error)
            *Error = QStringLiteral("Błąd zapisu pliku %1: %2").arg(Path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}

void ExportGridToXls(QTableView* Grid, QWidget* Form, const QString& Title, const QString& FileName)
{
    QString chosen = CleanExportFileName(FileName);
    const bool confirmed = g_chooser ? g_chooser(chosen, Form) : defaultChooser(chosen, Form);
    if (!confirmed || chosen.isEmpty())
        return;
    // The suffix is added unless already there in any letter case: "raport" becomes "raport.xlsx",
    // "raport.XLSX" stays, "raport.xls" becomes "raport.xls.xlsx".
    if (!chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".xlsx");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = WriteGridToXlsx(Grid, chosen, Title, &error);
    // Restored before any message is shown, so the wait cursor covers only the writing.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(error, Form);
        return;
    }
    // Without an open connection the log entry is skipped and the export still succeeds.
    if (DM && DM->MirtConnection && DM->MirtConnection->isOpen()) {
        // The file is written; a failed log entry does not undo it.
        LogUserActionOrShowError(Right::None, QStringLiteral("Eksport kartotek"), CurrentUserId,
                                 QStringLiteral("Eksport kartoteki \"%1\"").arg(Title), *DM->MirtConnection);
    }
    if (Form)
        ShowInfo(QStringLiteral("Eksport zakończony powodzeniem."), Form, QStringLiteral("Kel"));
}

void BuildGridClipboardTable(QTableView* Grid, QString& Plain, QByteArray& Html)
{
    FetchAllRows(Grid->model());
    const QList<int> columns = visibleColumns(Grid);
    QString html = QStringLiteral("<table border=1 style=\"font-family: arial; font-size: 8pt;\">");
    Plain.clear();
    const QList<TGridBand> bands = GridBands(Grid, columns);
    QVector<bool> banded(columns.size(), false);
    if (!bands.isEmpty()) {
        // The band row: each band over its columns, a column without one
        // over both rows of captions.
        QStringList plainBands(columns.size());
        for (const TGridBand& b : bands) {
            // Plain text has no spans, so a caption stands at its band's first column and the
            // other positions stay empty: four columns with a band "2024" over the second and
            // third give "\t2024\t\t\t".
            plainBands[b.First] = b.Caption;
            for (int c = b.First; c < b.First + b.Count; ++c)
                banded[c] = true;
        }
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns.size(); ++c) {
            if (!banded[c]) {
                html += QStringLiteral("<td rowspan=2><b>") + htmlText(headerText(Grid, columns[c])) +
                        QStringLiteral("</b></td>");
                continue;
            }
            // Only the column where a band starts writes a cell; its colspan covers the rest, and
            // a cell for those too would push the row to the right.
            for (const TGridBand& b : bands)
                if (b.First == c)
                    html += QStringLiteral("<td colspan=%1><b>").arg(b.Count) + htmlText(b.Caption) +
                            QStringLiteral("</b></td>");
        }
        html += QStringLiteral("</tr>");
        Plain += plainBands.join(QLatin1Char('\t')) + QStringLiteral("\t\r\n");
    }
    html += QStringLiteral("<tr>");
    for (int i = 0; i < columns.size(); ++i) {
        const QString caption = headerText(Grid, columns[i]);
        // In a banded table the unbanded captions already reach into this row through their
        // rowspan, so the HTML leaves them out. The plain text writes each caption here.
        if (bands.isEmpty() || banded[i])
            html += QStringLiteral("<td><b>") + htmlText(caption) + QStringLiteral("</b></td>");
        Plain += caption + QLatin1Char('\t');
    }
    html += QStringLiteral("</tr>");
    Plain += QStringLiteral("\r\n");
    const int rows = Grid->model()->rowCount();
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c : columns) {
            const QString text = GridCellText(Grid, r, c);
            html += QStringLiteral("<td>") + htmlText(text) + QStringLiteral("</td>");
            Plain += text + QLatin1Char('\t');
        }
        html += QStringLiteral("</tr>");
        Plain += QStringLiteral("\r\n");
    }
    html += QStringLiteral("</table>");
    Html = html.toUtf8();
}

void CopyGridToClipboardHtml(QTableView* Grid)
{
    QString plain;
    QByteArray html;
    BuildGridClipboardTable(Grid, plain, html);
    SetClipboardHtml(plain, html);
}

void CopyGridSelectionToClipboard(QTableView* Grid)
{
    if (!Grid->selectionModel())
        return;
    // selectedRows() returns only rows selected across all columns. If there are none, the
    // clipboard receives an empty text.
    QModelIndexList rows = Grid->selectionModel()->selectedRows();
    // The selection model lists rows in no promised order; sorting gives the order of the grid.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    const QList<int> columns = visibleColumns(Grid);
    QString text;
    for (const QModelIndex& r : rows) {
        QStringList cells;
        for (int c : columns)
            cells << GridCellText(Grid, r.row(), c);
        text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    QApplication::clipboard()->setText(text);
}

QByteArray MakeClipboardHtml(const QByteArray& Fragment)
{
    // The start offset is fixed because the five header lines have a fixed length: 13 + 14 + 12 +
    // 22 + 20 bytes with their line ends, the last counted with six digits in place of the marker,
    // make 81. Offset 81 is the first byte after the header, so any change to these lines must
    // change that number too.
    const QByteArray crlf("\r\n");
    QByteArray text;
    for (const char* line : {"Version:0.9", "StartHTML:-1", "EndHTML:-1", "StartFragment:000081", "EndFragment:<END>",
                             "<!DOCTYPE >", "<HTML>", "<HEAD>"})
        text += QByteArray(line) + crlf;
    text += Fragment + crlf;
    for (const char* line : {"</HEAD>", "<BODY>", "</BODY>"})
        text += QByteArray(line) + crlf;
    text += "</HTML>";
    // The end offset is the length of the finished text: six digits take
    // the place of the five-character marker.
    const qsizetype length = text.size() + 1;
    // Replaces every occurrence, so the fragment must not contain the marker. Cell texts from
    // BuildGridClipboardTable are escaped and cannot bring it in.
    text.replace("<END>", QByteArray::number(qlonglong(length)).rightJustified(6, '0'));
    return text;
}

void SetClipboardHtml(const QString& PlainText, const QByteArray& Html)
{
    auto* data = new QMimeData;
    // The same table is offered three ways: with the offset header, as ordinary HTML that names
    // its character set, and as plain text. The program that pastes picks one. The clipboard takes
    // ownership of data, so it is not deleted here.
    data->setData(ClipboardHtmlFormat, MakeClipboardHtml(Html));
    data->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + QString::fromUtf8(Html)
                  + QStringLiteral("</body></html>"));
    data->setText(PlainText);
    QApplication::clipboard()->setMimeData(data);
}

namespace {

// The grid as the report engine prints it: the visible columns in view
// order with their captions, widths and alignment, the texts the cells
// show, and the footer row when one is given.
kel::report::GridReportSpec gridReportSpec(QTableView* Grid, const QString& Title, const QDate& PrintDate,
                                           const QStringList& Footer)
{
    using namespace kel::report;
    QAbstractItemModel* model = Grid->model();
    FetchAllRows(model);
    const QList<int> columns = visibleColumns(Grid);
    const TGridDelegate* delegate = GridDelegate(Grid);
    GridReportSpec spec;
    spec.title = Title;
    spec.printDate = PrintDate;
    const QList<TGridBand> bands = GridBands(Grid, columns);
    // A banded grid is a wide one (months side by side): it goes across the page.
    spec.landscape = !bands.isEmpty();
    for (int c : columns) {
        GridReportColumn column;
        column.caption = headerText(Grid, c);
        column.band = model->headerData(c, Qt::Horizontal, GridBandRole).toString();
        column.width = std::max(1, Grid->horizontalHeader()->sectionSize(c));
        Qt::Alignment align = Qt::AlignLeft;
        if (delegate && delegate->isNumericColumn(c)) {
            align = Qt::AlignRight;
        } else if (model->rowCount() > 0) {
            // For a column that is not numeric, the alignment of its first row stands for the
            // whole column. An empty grid leaves it left-aligned.
            const QVariant a = model->data(model->index(0, c), Qt::TextAlignmentRole);
            if (a.isValid())
                align = Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask;
        }
        column.align = (align & Qt::AlignRight) ? HAlign::Right : (align & Qt::AlignHCenter) ? HAlign::Center : HAlign::Left;
        spec.columns << column;
    }
    const int rows = model->rowCount();
    spec.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        for (int c : columns)
            texts << GridCellText(Grid, r, c);
        spec.rows.push_back(texts);
    }
    // Footer is indexed by model column, not by view position: with columns 2, 0 and the footer a,
    // b, c the report gets c, a. A list that is too short gives empty texts.
    if (!Footer.isEmpty())
        for (int c : columns)
            spec.footer << Footer.value(c);
    return spec;
}

} // namespace

bool PrepareGridPrintout(QTableView* Grid, const QString& Title, const QDate& PrintDate,
                         kel::report::PreparedReport& Out, const QStringList& Footer)
{
    return kel::report::PrepareGridReport(gridReportSpec(Grid, Title, PrintDate, Footer), Out);
}

int RenderGridPrintout(QTableView* Grid, QPrinter& Printer, const QString& Title, const QDate& PrintDate,
                       const QStringList& Footer)
{
    kel::report::PreparedReport prepared;
    if (!PrepareGridPrintout(Grid, Title, PrintDate, prepared, Footer))
        return 0;
    // The last line of the title names the print job: "Firma\r\n\r\nStany" gives "Stany", without
    // the heading lines above it.
    if (!kel::report::PrintReport(prepared, Printer, 1, Title.section(QLatin1Char('\n'), -1).trimmed()))
        return 0;
    return int(prepared.pages.size());
}

void PrintGrid(QTableView* Grid, const QString& Title, int Mode, const QStringList& Footer)
{
    const QString header =
        DM->QueryValue(QStringLiteral("SELECT DANEPODMIOTUDOKMAGAZYN()"), TNullAs::EmptyString).toString();
    const QString title = header + QStringLiteral("\r\n\r\n") + Title;
    // The date comes from the database, so printouts do not depend on the workstation's clock.
    const QDate date = DM->QueryValue(QStringLiteral("SELECT CURRENT_DATE"), TNullAs::Keep).toDate();
    // Logged before the report is prepared, so the entry also exists for a preview or a cancelled
    // print dialog.
    LogUserActionOrShowError(Right::None, QStringLiteral("Wydruk kartotek"), CurrentUserId,
                             QStringLiteral("Wydruk kartoteki\r\n\"%1\"").arg(Title), *DM->MirtConnection);
    kel::report::PreparedReport prepared;
    kel::report::ReportError error;
    if (!kel::report::PrepareGridReport(gridReportSpec(Grid, title, date, Footer), prepared, &error)) {
        ShowError(error.text(), Grid->window(), QStringLiteral("Kel"));
        return;
    }
    // Mode 0 prints through the dialog; any other value opens the preview.
    if (Mode == 0) {
        QPrinter& printer = kel::report::ReportPrinter();
        QPrintDialog dialog(&printer, Grid->window());
        if (dialog.exec() != QDialog::Accepted)
            return;
        kel::report::NoteDialogPrintChoice(printer);
        QString message;
        const bool printed = kel::report::PrintReport(prepared, printer, 1, Title, &message);
        // A PDF file picked in the dialog was for this print only.
        kel::report::ForgetDialogPrintFile(printer);
        if (!printed)
            ShowError(message, Grid->window(), QStringLiteral("Kel"));
        return;
    }
    kel::report::PreviewRequest request;
    // The request only points to prepared, a local variable, so the pointer is valid no longer
    // than this call of PrintGrid.
    request.report = &prepared;
    request.title = Title;
    request.parent = Grid->window();
    kel::report::ShowReportPreview(request);
}
