/*
 * Shows a prepared report page by page in a modal window, from which it can be printed, saved as
 * PDF or have its template opened in an editor. ReportPreviewForm holds the toolbar and the zoom
 * mode, while PagesView stacks the pages vertically and paints them; both read the same report
 * through a pointer. A zoom change runs from setZoom() through applyZoom() to the view, and
 * scrolling updates the page label. The functions set at the top of the namespace replace dialogs
 * and messages for the whole program, so they have to be set before the action they serve.
 */
#include "ui/print/ReportPreview.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QEvent>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace kel::report {

namespace {

// An empty function here means the built-in behaviour, except for g_designAllowed, where empty
// means that changing templates is refused.
PreviewHook g_previewHook;
PrintDialogRunner g_printDialog;
PdfFileChooser g_pdfChooser;
ReportMessageHandler g_messageHandler;
std::function<bool()> g_designAllowed;
TemplateOpener g_opener;

constexpr int PageGap = 12;  // pixels between pages in the preview

} // namespace

// Each character that file names may not hold becomes an underscore, so "FV 12/A" gives "FV
// 12_A.pdf". A title that already ends in .pdf, in any case of letters, gets no second ending.
QString ProposedPdfFileName(const QString& title)
{
    QString name = title.isEmpty() ? QStringLiteral("raport") : title;
    for (QChar c : QStringLiteral("/\\*?:\"<>|\r\n"))
        name.replace(c, QLatin1Char('_'));
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    return name;
}

void SetReportPreviewHook(PreviewHook hook)
{
    g_previewHook = std::move(hook);
}

// Without a hook the call returns only when the window is closed, so the caller's report just has
// to live that long.
void ShowReportPreview(const PreviewRequest& request)
{
    if (g_previewHook) {
        g_previewHook(request);
        return;
    }
    ReportPreviewForm form(request);
    form.exec();
}

void SetPreviewPrintDialog(PrintDialogRunner runner)
{
    g_printDialog = std::move(runner);
}

void SetPreviewPdfFileChooser(PdfFileChooser chooser)
{
    g_pdfChooser = std::move(chooser);
}

void SetReportMessageHandler(ReportMessageHandler handler)
{
    g_messageHandler = std::move(handler);
}

void ShowReportMessage(const QString& message, QWidget* parent)
{
    if (g_messageHandler)
        g_messageHandler(message, parent);
    else
        QMessageBox::warning(parent, QStringLiteral("Kel"), message);
}

void SetReportDesignAllowed(std::function<bool()> allowed)
{
    g_designAllowed = std::move(allowed);
}

bool ReportDesignAllowed()
{
    return g_designAllowed && g_designAllowed();
}

void SetTemplateOpener(TemplateOpener opener)
{
    g_opener = std::move(opener);
}

// Only an existing file is passed on, so a set opener never gets an empty path or a folder. The
// opener receives the path as given; the desktop's program gets it made absolute.
bool OpenTemplateInEditor(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    if (g_opener)
        return g_opener(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

// Works on the template loaded last, not on one named by the caller. error may be null, and it is
// written only when the result is false.
bool ShowReportDesigner(QString* error)
{
    const QString path = LastLoadedTemplate();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nie wczytano jeszcze żadnego szablonu wydruku.");
        return false;
    }
    if (!OpenTemplateInEditor(path)) {
        if (error)
            *error = QStringLiteral("Nie można otworzyć szablonu „%1” w edytorze.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- view

class ReportPreviewForm::PagesView : public QWidget {
public:
    // The report is not copied or owned; it must outlive the view.
    PagesView(const PreparedReport* report, QWidget* parent)
        : QWidget(parent)
        , m_report(report)
    {
        setAutoFillBackground(false);
    }
    void setZoom(double zoom)
    {
        m_zoom = zoom;
        updateGeometry();
        // The scroll area does not resize its widget (setWidgetResizable is false), so the view
        // has to take its new size itself or the scroll bars would keep the old range.
        resize(sizeHint());
        update();
    }
    double dpi() const { return logicalDpiY() * m_zoom; }
    QSize pageSize(size_t i) const
    {
        const QSizeF mm = m_report->pages[i].size;
        // Rounded up so that a started pixel still belongs to the page. An A4 page of 210 x 297 mm
        // at 96 dpi is 793.7 x 1122.5 pixels and becomes 794 x 1123.
        return QSize(int(std::ceil(mm.width() * dpi() / MmPerInch)), int(std::ceil(mm.height() * dpi() / MmPerInch)));
    }
    // Must add up the same way as paintEvent() and sizeHint(), or the page label and the page
    // buttons would miss the painted pages. With A4 pages at 96 dpi the first starts at 12 and the
    // second at 12 + 1123 + 12 = 1147.
    int pageTop(size_t i) const
    {
        int y = PageGap;
        for (size_t k = 0; k < i; ++k)
            y += pageSize(k).height() + PageGap;
        return y;
    }
    QSize sizeHint() const override
    {
        int w = 0;
        int h = PageGap;
        for (size_t i = 0; i < m_report->pages.size(); ++i) {
            const QSize s = pageSize(i);
            w = std::max(w, s.width());
            h += s.height() + PageGap;
        }
        // The widest page sets the width, with a gap on both sides. Two A4 pages at 96 dpi need
        // 794 + 24 = 818 by 12 + 2 * 1135 = 2282 pixels.
        return QSize(w + 2 * PageGap, h);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        int y = PageGap;
        for (size_t i = 0; i < m_report->pages.size(); ++i) {
            const QSize s = pageSize(i);
            const QRect r((width() - s.width()) / 2, y, s.width(), s.height());
            // Pages outside the area to be repainted are skipped, so scrolling a long report
            // renders only the pages in sight. Their height is still added to y below.
            if (r.intersects(event->rect())) {
                p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
                p.fillRect(r, Qt::white);
                // The clip and the shifted origin hold for one page; without the restore they
                // would pile up on the next one.
                p.save();
                p.setClipRect(r);
                p.translate(r.topLeft());
                RenderPage(p, m_report->pages[i], dpi());
                p.restore();
            }
            y += s.height() + PageGap;
        }
    }

private:
    const PreparedReport* m_report;
    double m_zoom = 1.0;
};

// ---------------------------------------------------------------- form

ReportPreviewForm::ReportPreviewForm(const PreviewRequest& request)
    : QDialog(request.parent)
    , m_request(request)
{
    // A request without a report gets an empty one, so the rest of the form needs no null check.
    // It is static because the form keeps only the pointer.
    static const PreparedReport nothing;
    if (!m_request.report)
        m_request.report = &nothing;
    setObjectName(QStringLiteral("ReportPreviewForm"));
    setWindowTitle(request.title.isEmpty() ? QStringLiteral("Podgląd wydruku")
                                           : QStringLiteral("Podgląd wydruku - %1").arg(request.title));
    setModal(true);
    resize(900, 760);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    m_print = bar->addAction(QStringLiteral("Drukuj"), this, &ReportPreviewForm::print);
    m_print->setObjectName(QStringLiteral("actDrukuj"));
    m_print->setToolTip(QStringLiteral("Drukowanie dokumentu"));
    m_pdf = bar->addAction(QStringLiteral("Zapisz jako PDF"), this, &ReportPreviewForm::savePdf);
    m_pdf->setObjectName(QStringLiteral("actPdf"));
    m_pdf->setToolTip(QStringLiteral("Zapis dokumentu do pliku (*.pdf)"));
    bar->addSeparator();
    // Steps from the zoom really in use, so it also works out of a fitting mode: a page fitted at
    // 87% goes to 62%. The limits of 10 and 400 match the range in applyZoom().
    QAction* smaller = bar->addAction(QStringLiteral("−"), this, [this] {
        setZoom(std::max(10, int(std::lround(m_zoom * 100)) - 25));
    });
    smaller->setObjectName(QStringLiteral("actPomniejsz"));
    smaller->setToolTip(QStringLiteral("Pomniejsz"));
    m_zoomBox = new QComboBox(bar);
    m_zoomBox->setObjectName(QStringLiteral("cmbZoom"));
    // The item data is what setZoom() takes: 0 fits the whole page, -1 the page width, and a
    // positive number is a percentage.
    m_zoomBox->addItem(QStringLiteral("Cała strona"), 0);
    m_zoomBox->addItem(QStringLiteral("Szerokość strony"), -1);
    for (int z : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(z), z);
    bar->addWidget(m_zoomBox);
    QAction* larger = bar->addAction(QStringLiteral("+"), this, [this] {
        setZoom(std::min(400, int(std::lround(m_zoom * 100)) + 25));
    });
    larger->setObjectName(QStringLiteral("actPowieksz"));
    larger->setToolTip(QStringLiteral("Powiększ"));
    bar->addSeparator();
    QAction* prior = bar->addAction(QStringLiteral("<"), this, [this] { showPage(currentPage() - 1); });
    prior->setToolTip(QStringLiteral("Poprzednia strona"));
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setObjectName(QStringLiteral("lblStrona"));
    m_pageLabel->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(m_pageLabel);
    QAction* next = bar->addAction(QStringLiteral(">"), this, [this] { showPage(currentPage() + 1); });
    next->setToolTip(QStringLiteral("Następna strona"));
    bar->addSeparator();
    m_design = bar->addAction(QStringLiteral("Dostosuj"), this, &ReportPreviewForm::design);
    m_design->setObjectName(QStringLiteral("actDostosuj"));
    m_design->setToolTip(QStringLiteral("Dostosowanie dokumentu"));
    // Decided once when the window is built; a right or file that changes later does not alter the
    // button.
    m_design->setVisible(!request.templatePath.isEmpty() && QFileInfo(request.templatePath).isFile()
                         && ReportDesignAllowed());
    bar->addSeparator();
    QAction* close = bar->addAction(QStringLiteral("Zamknij"), this, &QDialog::reject);
    close->setObjectName(QStringLiteral("actZamknij"));

    m_scroll = new QScrollArea(this);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new PagesView(m_request.report, m_scroll);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(false);
    m_scroll->viewport()->installEventFilter(this);
    layout->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updatePageLabel(); });

    const bool empty = m_request.report->pages.empty();
    m_print->setEnabled(!empty);
    m_pdf->setEnabled(!empty);
    m_zoomBox->setCurrentIndex(m_zoomBox->findData(-1));
    // activated fires only for the user's own choice, so setZoom() can move the box to match
    // without being called again.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });
    setZoom(-1);
}

ReportPreviewForm::~ReportPreviewForm() = default;

int ReportPreviewForm::pageCount() const
{
    return int(m_request.report->pages.size());
}

int ReportPreviewForm::currentPage() const
{
    if (m_request.report->pages.empty())
        return 0;
    // The page counted as current is the one under a line a third of the way down the visible
    // area. With a view 600 pixels high scrolled to 950, the line is at 1150, and a second page
    // starting at 1147 already counts.
    const int y = m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3;
    int page = 1;
    // Page tops only grow, so the last page starting at or above the line wins.
    for (size_t i = 0; i < m_request.report->pages.size(); ++i)
        if (m_view->pageTop(i) <= y)
            page = int(i) + 1;
    return page;
}

void ReportPreviewForm::showPage(int page)
{
    if (m_request.report->pages.empty())
        return;
    // The toolbar simply asks for the page before or after; going back from page 1 asks for 0 and
    // stays on 1.
    page = std::clamp(page, 1, pageCount());
    // Stops one gap above the page so that its upper edge stays visible.
    m_scroll->verticalScrollBar()->setValue(m_view->pageTop(size_t(page - 1)) - PageGap);
    // The scroll bar sends no signal when its value does not change, so the label is refreshed
    // here as well.
    updatePageLabel();
}

void ReportPreviewForm::updatePageLabel()
{
    m_pageLabel->setText(QStringLiteral("Strona %1 z %2").arg(currentPage()).arg(pageCount()));
}

void ReportPreviewForm::setZoom(int percent)
{
    m_zoomMode = percent;
    const int index = m_zoomBox->findData(percent);
    if (index >= 0)
        m_zoomBox->setCurrentIndex(index);
    else
        m_zoomBox->setEditText(QStringLiteral("%1%").arg(percent));
    applyZoom();
}

void ReportPreviewForm::applyZoom()
{
    double zoom = m_zoomMode / 100.0;
    // The fitting modes measure the first page only; other pages of a different size follow the
    // same zoom. Without pages the mode code gives 0 or -0.01, which the clamp below raises to
    // 0.1.
    if (m_zoomMode <= 0 && !m_request.report->pages.empty()) {
        const QSizeF mm = m_request.report->pages.front().size;
        const double dpi = m_view->logicalDpiY();
        const double pageW = mm.width() * dpi / MmPerInch;
        const double pageH = mm.height() * dpi / MmPerInch;
        const QSize room = m_scroll->viewport()->size() - QSize(2 * PageGap + 4, 2 * PageGap + 4);
        // While the viewport has no usable size the old zoom is kept; the resize event filter
        // tries again later.
        if (room.width() <= 0 || room.height() <= 0)
            return;
        // A viewport 900 pixels wide leaves 872, so an A4 page of 793.7 pixels gets a zoom of
        // about 1.10. Fitting the whole page takes the smaller of the width and height ratios.
        zoom = room.width() / pageW;
        if (m_zoomMode == 0)
            zoom = std::min(zoom, room.height() / pageH);
    }
    m_zoom = std::clamp(zoom, 0.1, 4.0);
    m_view->setZoom(m_zoom);
    updatePageLabel();
}

bool ReportPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // The fitting zooms follow the room the pages have.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoomMode <= 0)
        applyZoom();
    // The event is only watched, not consumed, so the scroll area still handles its own resize.
    return QDialog::eventFilter(watched, event);
}

void ReportPreviewForm::print()
{
    QPrinter& printer = ReportPrinter();
    const bool go = g_printDialog ? g_printDialog(printer, this) : [&] {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    }();
    if (!go)
        return;
    // Has to come before the print, so that ForgetDialogPrintFile() can tell a file picked in this
    // dialog from other output settings.
    NoteDialogPrintChoice(printer);
    QString error;
    const bool printed = PrintReport(*m_request.report, printer, m_request.copies, m_request.title, &error);
    // A PDF file picked in the dialog was for this print only.
    ForgetDialogPrintFile(printer);
    // Shown only after the picked file is forgotten, so a failed print leaves no file behind on
    // the shared printer either.
    if (!printed)
        ShowReportMessage(error, this);
}

void ReportPreviewForm::savePdf()
{
    const QString proposed = ProposedPdfFileName(m_request.title);
    const QString file = g_pdfChooser ? g_pdfChooser(proposed, this)
                                      : QFileDialog::getSaveFileName(this, QStringLiteral("Zapisz jako PDF"), proposed,
                                                                     QStringLiteral("Dokumenty PDF (*.pdf)"));
    if (file.isEmpty())
        return;
    // A copy, so the title filled in below stays out of the request. An empty PDF title takes the
    // report's title.
    PdfInfo info = m_request.pdfInfo;
    if (info.title.isEmpty())
        info.title = m_request.title;
    QString error;
    if (!ExportPdf(*m_request.report, file, info, &error))
        ShowReportMessage(error, this);
}

void ReportPreviewForm::design()
{
    if (!OpenTemplateInEditor(m_request.templatePath))
        ShowReportMessage(QStringLiteral("Nie można otworzyć szablonu „%1” w edytorze.")
                              .arg(QDir::toNativeSeparators(m_request.templatePath)),
                          this);
}

} // namespace kel::report
