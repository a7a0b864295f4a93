#include "ui/MirtGridExport.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QTextDocument>

#include <algorithm>
#include <xlsxwriter.h>

namespace {

GridExportFileChooser g_chooser;

bool defaultChooser(QString& fileName, QWidget* parent)
{
    QString chosen = QFileDialog::getSaveFileName(parent, QString(), fileName,
                                                  QStringLiteral("Pliki MSExcel (*.xlsx)"));
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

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

QString sheetName(const QString& title)
{
    QString name = title;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char('_'));
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Arkusz1") : name;
}

} // namespace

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
    FetchAllRows(model);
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
    lxw_format* numberFormats[7] = {};
    auto numberFormat = [&](int decimals) {
        decimals = std::clamp(decimals, 0, 6);
        if (!numberFormats[decimals]) {
            lxw_format* f = workbook_add_format(workbook);
            format_set_font_name(f, "Tahoma");
            format_set_font_size(f, 8);
            const QByteArray pattern = decimals == 0
                ? QByteArray("#,##0")
                : QByteArray("#,##0.") + QByteArray(decimals, '0');
            format_set_num_format(f, pattern.constData());
            numberFormats[decimals] = f;
        }
        return numberFormats[decimals];
    };

    const QList<int> columns = visibleColumns(Grid);
    for (int c = 0; c < columns.size(); ++c) {
        const QByteArray caption = headerText(Grid, columns[c]).toUtf8();
        worksheet_write_string(worksheet, 0, lxw_col_t(c), caption.constData(), bold);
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
                worksheet_write_number(worksheet, lxw_row_t(r + 1), lxw_col_t(c), value, numberFormat(decimals));
            } else {
                const QByteArray cell = GridCellText(Grid, r, columns[c]).toUtf8();
                if (!cell.isEmpty())
                    worksheet_write_string(worksheet, lxw_row_t(r + 1), lxw_col_t(c), cell.constData(), text);
            }
        }
    }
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
    if (!chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".xlsx");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = WriteGridToXlsx(Grid, chosen, Title, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(error, Form);
        return;
    }
    if (DM && DM->MirtConnection && DM->MirtConnection->isOpen()) {
        try {
            LogUserAction(0, QStringLiteral("Eksport kartotek"), CurrentUserId,
                          QStringLiteral("Eksport kartoteki \"%1\"").arg(Title), *DM->MirtConnection);
        } catch (...) {
            // The file is written; a failed log entry does not undo it.
        }
    }
    if (Form)
        ShowInfo(QStringLiteral("Eksport zakończony powodzeniem."), Form, QStringLiteral("Kel"));
}

void BuildGridClipboardTable(QTableView* Grid, QString& Plain, QByteArray& Html)
{
    FetchAllRows(Grid->model());
    const QList<int> columns = visibleColumns(Grid);
    QString html = QStringLiteral("<table border=1 style=\"font-family: arial; font-size: 8pt;\"><tr>");
    Plain.clear();
    for (int c : columns) {
        const QString caption = headerText(Grid, c);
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
    QModelIndexList rows = Grid->selectionModel()->selectedRows();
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
    text.replace("<END>", QByteArray::number(qlonglong(length)).rightJustified(6, '0'));
    return text;
}

void SetClipboardHtml(const QString& PlainText, const QByteArray& Html)
{
    auto* data = new QMimeData;
    data->setData(ClipboardHtmlFormat, MakeClipboardHtml(Html));
    data->setHtml(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>") + QString::fromUtf8(Html)
                  + QStringLiteral("</body></html>"));
    data->setText(PlainText);
    QApplication::clipboard()->setMimeData(data);
}

int RenderGridPrintout(QTableView* Grid, QPrinter& Printer, const QString& Title, const QDate& PrintDate)
{
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QAbstractItemModel* model = Grid->model();
    QHeaderView* header = Grid->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!Grid->isColumnHidden(logical))
            columns << logical;
    }
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    const int rows = model->rowCount();

    QPainter painter;
    if (!painter.begin(&Printer))
        return 0;
    const QRectF page = Printer.pageLayout().paintRectPixels(Printer.resolution());
    const QRectF area(0, 0, page.width(), page.height());
    QFont body(QStringLiteral("Liberation Sans"));
    body.setPointSizeF(8);
    QFont bold = body;
    bold.setBold(true);
    QFont fixed(QStringLiteral("Liberation Mono"));
    fixed.setPointSizeF(9);
    painter.setFont(body);
    const double rowHeight = QFontMetricsF(body, &Printer).height() * 1.35;
    const double footerHeight = QFontMetricsF(fixed, &Printer).height() * 2;

    // Column widths follow the grid's, scaled to the page ("automatic width").
    double total = 0;
    for (int c : columns)
        total += std::max(1, header->sectionSize(c));
    QList<double> widths;
    for (int c : columns)
        widths << area.width() * std::max(1, header->sectionSize(c)) / std::max(1.0, total);

    painter.setFont(fixed);
    const QRectF titleBox =
        painter.boundingRect(QRectF(0, 0, area.width(), area.height()), Qt::AlignLeft | Qt::TextWordWrap, Title);
    const double firstTop = titleBox.height() + rowHeight * 0.5;
    const int perFirst = std::max(1, int((area.height() - footerHeight - firstTop) / rowHeight) - 1);
    const int perPage = std::max(1, int((area.height() - footerHeight) / rowHeight) - 1);
    const int pages = rows <= perFirst ? 1 : 1 + (rows - perFirst + perPage - 1) / perPage;

    auto drawRow = [&](double y, const QStringList& texts, const QList<Qt::Alignment>& align, const QFont& font) {
        painter.setFont(font);
        double x = 0;
        for (int i = 0; i < texts.size(); ++i) {
            const QRectF cell(x, y, widths[i], rowHeight);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(2, 0, -2, 0), int(align[i] | Qt::AlignVCenter), texts[i]);
            x += widths[i];
        }
    };
    QStringList captions;
    QList<Qt::Alignment> left;
    for (int c : columns) {
        captions << model->headerData(c, Qt::Horizontal).toString();
        left << Qt::AlignLeft;
    }

    int row = 0;
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            Printer.newPage();
        double y = 0;
        if (p == 1) {
            painter.setFont(fixed);
            painter.drawText(titleBox, Qt::AlignLeft | Qt::TextWordWrap, Title);
            y = firstTop;
        }
        drawRow(y, captions, left, bold);
        y += rowHeight;
        const int last = std::min(rows, row + (p == 1 ? perFirst : perPage));
        for (; row < last; ++row, y += rowHeight) {
            QStringList texts;
            QList<Qt::Alignment> align;
            for (int c : columns) {
                const QModelIndex index = model->index(row, c);
                texts << model->data(index, Qt::DisplayRole).toString();
                const QVariant a = model->data(index, Qt::TextAlignmentRole);
                align << (a.isValid() ? Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft);
            }
            drawRow(y, texts, align, body);
        }
        painter.setFont(fixed);
        const QRectF footer(0, area.height() - footerHeight * 0.6, area.width(), footerHeight * 0.6);
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Data wykonania: %1").arg(PrintDate.toString(QStringLiteral("yyyy-MM-dd"))));
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("str. %1/%2").arg(p).arg(pages));
    }
    painter.end();
    return pages;
}

void PrintGrid(QTableView* Grid, const QString& Title, int Mode)
{
    const QString header =
        DM->QueryValue(QStringLiteral("SELECT DANEPODMIOTUDOKMAGAZYN()"), TNullAs::EmptyString).toString();
    const QString title = header + QStringLiteral("\r\n\r\n") + Title;
    const QDate date = DM->QueryValue(QStringLiteral("SELECT CURRENT_DATE"), TNullAs::Keep).toDate();
    LogUserAction(0, QStringLiteral("Wydruk kartotek"), CurrentUserId,
                  QStringLiteral("Wydruk kartoteki\r\n\"%1\"").arg(Title), *DM->MirtConnection);
    QPrinter printer(QPrinter::HighResolution);
    if (Mode == 0) {
        QPrintDialog dialog(&printer, Grid->window());
        if (dialog.exec() == QDialog::Accepted)
            RenderGridPrintout(Grid, printer, title, date);
        return;
    }
    QPrintPreviewDialog preview(&printer, Grid->window());
    preview.setWindowTitle(Title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* p) { RenderGridPrintout(Grid, *p, title, date); });
    preview.exec();
}
