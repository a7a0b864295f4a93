#pragma once

// "Drukuj": the printer and the way a document goes out (print, preview,
// PDF file, e-mail) chosen before the report engine runs; "Dostosuj" opens
// the document's template for a user who may change templates.

#include "core/OutputMode.h"
#include "ui/BaseModalForm.h"

#include <QStringList>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QPrinter;
class QPushButton;
class QToolButton;

// The printers the dialog lists and the one selected at first; the default
// asks the system (QPrinterInfo). Tests replace it.
struct TPrinterChoice {
    QStringList Names;
    QString Current;
};
using TPrinterProvider = std::function<TPrinterChoice()>;
void SetPrinterProvider(TPrinterProvider Provider);
// The system print dialog for the report's printer: true on OK, with the
// printer chosen there in ChosenPrinter. Tests replace it (no dialog shown).
using TSystemPrintDialog = std::function<bool(QPrinter& Printer, QWidget* Parent, QString& ChosenPrinter)>;
void SetSystemPrintDialog(TSystemPrintDialog Dialog);

// Before a print goes to Printer: a printer without a name (nothing chosen
// and no default printer on this computer) gets the system print dialog,
// where a printer or a PDF file is chosen; when the computer knows no
// printer at all the user is told so first. False when the dialog was
// cancelled (nothing is printed then). A named printer, or output already
// going to a PDF file, passes without a question; a file picked in the
// system dialog serves one print only (the engine forgets it after that
// print, see ForgetDialogPrintFile), so the next print asks again.
bool EnsurePrinterChosen(QPrinter& Printer, QWidget* Owner);
// What the user is told when this computer has no printer.
QString NoPrinterSetUpMessage();

class TMirtPrintDialogForm : public TBaseModalForm {
    Q_OBJECT
public:
    // A hidden Owner hands its own owner over (a window not shown yet
    // cannot carry a dialog).
    explicit TMirtPrintDialogForm(QWidget* Owner);

    QWidget* pnlPrinterSelection = nullptr;
    QComboBox* cmbPrinters = nullptr;
    QWidget* pnlMain = nullptr;
    // Where a caller places options of its own; hidden until it does.
    QWidget* DetailPanel = nullptr;
    QToolButton* btnOKMenu = nullptr;  // the drop-down part of "Drukuj"
    QMenu* pmBtn = nullptr;
    QAction* btnPdf = nullptr;
    QAction* btnEmail = nullptr;
    QPushButton* btnPodgladWydruku = nullptr;
    QPushButton* btnUstawienia = nullptr;
    QPushButton* btnDostosuj = nullptr;

    // The output mode the caller reads after OK (print, preview, PDF or
    // e-mail; anything else starts as print).
    OutputMode Mode() const { return m_mode; }
    void SetMode(OutputMode Mode);
    // The template: its name and full path in the templates folder;
    // "Dostosuj" shows when the file exists and the user holds right 610.
    void SetReportFileName(const QString& FileName);
    const QString& ReportFileName() const { return m_fileName; }
    const QString& ReportFullPath() const { return m_fullPath; }
    void SetExportMenu(bool Value);
    bool ExportMenu() const { return m_exportMenu; }
    // 0 print, 1 PDF, 2 e-mail: the glyph OK shows.
    int OkGlyph() const { return m_glyph; }

    void Ustawienia();
    void Dostosuj();

    // Shows Panel (options of the calling window) in the detail area, runs
    // the dialog modally and, in every case, hands the panel back hidden to
    // the widget it came from. The modal result.
    int ShowModalWithPanel(QWidget* Panel);

    void done(int Result) override;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    void applyMode();
    void printerChanged(int Index);

    OutputMode m_mode = OutputMode::Print;
    int m_glyph = 0;
    bool m_exportMenu = false;
    bool m_filling = false;
    QString m_fileName;
    QString m_fullPath;
};
