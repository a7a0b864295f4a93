#pragma once

// The modal preview of prepared pages (zoom, print, PDF, "Dostosuj"),
// reached through a replaceable hook so that tests receive the pages
// instead of a window; and the opening of a template in the desktop's
// editor, which stands for the report designer.

#include "platform/report/ReportRender.h"

#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;

namespace kel::report {

struct PreviewRequest {
    const PreparedReport* report = nullptr;
    // The window's caption, the print job's name and the name a PDF saved
    // from the preview is proposed under.
    QString title;
    // The template file "Dostosuj" opens (empty: no such button).
    QString templatePath;
    int copies = 1;
    PdfInfo pdfInfo;
    QWidget* parent = nullptr;
};

// Shows the prepared pages: through the hook when one is set, else in the
// modal preview window. Printing or saving from the preview is the
// user's own business; the caller learns nothing of it.
void ShowReportPreview(const PreviewRequest& request);
// The file name a PDF saved from the preview is proposed under: the
// report's name (its title) with the characters a file name cannot hold
// replaced, and ".pdf" added when missing.
QString ProposedPdfFileName(const QString& title);
using PreviewHook = std::function<void(const PreviewRequest&)>;
void SetReportPreviewHook(PreviewHook hook);

// The preview window itself (tests show it without exec and grab it).
class ReportPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewForm(const PreviewRequest& request);
    ~ReportPreviewForm() override;

    // Percent; 0 fits the whole page, -1 the page's width.
    void setZoom(int percent);
    double zoom() const { return m_zoom; }
    int pageCount() const;
    int currentPage() const;  // 1-based
    void showPage(int page);

    QAction* printAction() const { return m_print; }
    QAction* pdfAction() const { return m_pdf; }
    QAction* designAction() const { return m_design; }

    void print();
    void savePdf();
    void design();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PagesView;
    void applyZoom();
    void updatePageLabel();

    PreviewRequest m_request;
    PagesView* m_view = nullptr;
    QScrollArea* m_scroll = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLabel* m_pageLabel = nullptr;
    QAction* m_print = nullptr;
    QAction* m_pdf = nullptr;
    QAction* m_design = nullptr;
    int m_zoomMode = 100;
    double m_zoom = 1.0;
};

// Replaceable parts of the preview: the printer dialog (true: print), the
// PDF file chooser (empty: cancelled; given the proposed file name), and
// the box that tells the user of a failure.
using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;
void SetPreviewPrintDialog(PrintDialogRunner runner);
using PdfFileChooser = std::function<QString(const QString& proposedName, QWidget* parent)>;
void SetPreviewPdfFileChooser(PdfFileChooser chooser);
using ReportMessageHandler = std::function<void(const QString& message, QWidget* parent)>;
void SetReportMessageHandler(ReportMessageHandler handler);
void ShowReportMessage(const QString& message, QWidget* parent);

// Whether the user may change templates (the preview's "Dostosuj"); the
// program sets the rights check, the default refuses.
void SetReportDesignAllowed(std::function<bool()> allowed);
bool ReportDesignAllowed();

// Opens a template in the desktop's editor for XML files; replaceable for
// tests. False when the file is missing or nothing could open it.
using TemplateOpener = std::function<bool(const QString& path)>;
void SetTemplateOpener(TemplateOpener opener);
bool OpenTemplateInEditor(const QString& path);
// "Dostosuj raport": opens the template loaded last (LastLoadedTemplate).
// False with Error set when no template was loaded yet or it cannot open.
bool ShowReportDesigner(QString* error = nullptr);

} // namespace kel::report
