/*
 * Lets the user choose a printer and a way out (print, preview, PDF or e-mail) before a report
 * runs. The dialog prints nothing itself: each output button sets the mode and then clicks OK, and
 * the caller reads Mode() once the modal result is mrOk. Printer choices go straight into the one
 * printer returned by ReportPrinter(), which EnsurePrinterChosen() can check before a print. The
 * printer list and the system dialog can both be replaced by functions, and an empty function
 * means the system's own. SetReportFileName() has to be called for "Dostosuj" to appear.
 */
#include "ui/print/MirtPrintDialog.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The function is kept in a local static, built on first use, and returned by reference so that
// SetPrinterProvider() can replace it in place.
TPrinterProvider& printerProvider()
{
    static TPrinterProvider provider;
    return provider;
}
TSystemPrintDialog& systemDialog()
{
    static TSystemPrintDialog dialog;
    return dialog;
}

TPrinterChoice systemPrinters()
{
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

// Chosen is written only when the dialog is accepted; after a cancel it keeps what the caller put
// there.
bool runSystemDialog(QPrinter& Printer, QWidget* Parent, QString& Chosen)
{
    QPrintDialog dialog(&Printer, Parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Chosen = Printer.printerName();
    return true;
}

// The system dialog (or the tests' stand-in); a PDF file picked there is
// remembered so that it serves only the print it was picked for.
bool askSystemDialog(QPrinter& Printer, QWidget* Parent, QString& Chosen)
{
    // Both dialogs end here, so a PDF file is noted the same way whichever of them ran.
    const bool ok = systemDialog() ? systemDialog()(Printer, Parent, Chosen) : runSystemDialog(Printer, Parent, Chosen);
    if (ok)
        kel::report::NoteDialogPrintChoice(Printer);
    return ok;
}

// Goes up one step only. A hidden owner without a parent is returned as it is, and a null owner
// stays null.
QWidget* visibleOwner(QWidget* Owner)
{
    if (Owner && !Owner->isVisible() && Owner->parentWidget())
        return Owner->parentWidget();
    return Owner;
}

} // namespace

void SetPrinterProvider(TPrinterProvider Provider) { printerProvider() = std::move(Provider); }
void SetSystemPrintDialog(TSystemPrintDialog Dialog) { systemDialog() = std::move(Dialog); }

QString NoPrinterSetUpMessage()
{
    return QStringLiteral("Na tym komputerze nie skonfigurowano żadnej drukarki.\r\n"
                          "W oknie wydruku można zapisać dokument do pliku PDF.");
}

// The dialog works on Printer itself, so the name it hands back is not needed here; only OK or
// cancel counts.
bool EnsurePrinterChosen(QPrinter& Printer, QWidget* Owner)
{
    // Without any printer Qt's printer falls back to PDF output with no
    // file: that is "nothing chosen" as well.
    const bool chosen = Printer.outputFormat() == QPrinter::NativeFormat ? !Printer.printerName().isEmpty()
                                                                         : !Printer.outputFileName().isEmpty();
    if (chosen)
        return true;
    const TPrinterChoice choice = printerProvider() ? printerProvider()() : systemPrinters();
    // The message does not end the call: the system dialog still follows, since a PDF file can be
    // picked there even without a printer.
    if (choice.Names.isEmpty())
        ShowInfo(NoPrinterSetUpMessage(), Owner, QStringLiteral("Kel"), 400, 180);
    QString name;
    return askSystemDialog(Printer, visibleOwner(Owner), name);
}

TMirtPrintDialogForm::TMirtPrintDialogForm(QWidget* Owner)
    : TBaseModalForm(visibleOwner(Owner))
{
    setObjectName(QStringLiteral("TMirtPrintDialogForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    pnlPrinterSelection = new QWidget(ClientArea());
    pnlPrinterSelection->setObjectName(QStringLiteral("pnlPrinterSelection"));
    auto* pl = new QHBoxLayout(pnlPrinterSelection);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Drukarka:"), pnlPrinterSelection);
    cmbPrinters = new QComboBox(pnlPrinterSelection);
    cmbPrinters->setObjectName(QStringLiteral("cmbPrinters"));
    cmbPrinters->setMinimumWidth(260);
    label->setBuddy(cmbPrinters);
    pl->addWidget(label);
    pl->addWidget(cmbPrinters, 1);
    left->addWidget(pnlPrinterSelection);
    pnlMain = new QWidget(ClientArea());
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* ml = new QVBoxLayout(pnlMain);
    ml->setContentsMargins(0, 0, 0, 0);
    DetailPanel = new QWidget(pnlMain);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    DetailPanel->hide();
    ml->addWidget(DetailPanel);
    ml->addStretch();
    left->addWidget(pnlMain, 1);
    outer->addLayout(left, 1);

    // The buttons stand in a column on the right instead of the bottom row.
    auto* column = new QWidget(ClientArea());
    column->setFixedWidth(102);
    auto* cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    auto* okRow = new QHBoxLayout;
    okRow->setSpacing(0);
    // btnOK and btnCancel are created by the base form. They get the new column as parent because
    // PanelBottom is hidden below, and a child of a hidden widget is not shown.
    btnOK->setParent(column);
    btnOK->setToolTip(QStringLiteral("Drukowanie dokumentu"));
    okRow->addWidget(btnOK, 1);
    btnOKMenu = new QToolButton(column);
    btnOKMenu->setObjectName(QStringLiteral("btnOKMenu"));
    btnOKMenu->setArrowType(Qt::DownArrow);
    btnOKMenu->setPopupMode(QToolButton::InstantPopup);
    okRow->addWidget(btnOKMenu);
    cl->addLayout(okRow);
    pmBtn = new QMenu(this);
    pmBtn->setObjectName(QStringLiteral("pmBtn"));
    btnPdf = pmBtn->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Zapisz jako (*.pdf)"));
    btnPdf->setObjectName(QStringLiteral("btnPdf"));
    btnEmail = pmBtn->addAction(style()->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Wyślij pocztą"));
    btnEmail->setObjectName(QStringLiteral("btnEmail"));
    btnOKMenu->setMenu(pmBtn);
    // The mode has to be set before the click, because btnOKClick() reads m_mode to decide whether
    // the printer is taken over. The e-mail and preview handlers keep the same order.
    connect(btnPdf, &QAction::triggered, this, [this] {
        SetMode(OutputMode::Pdf);
        btnOK->click();
    });
    connect(btnEmail, &QAction::triggered, this, [this] {
        SetMode(OutputMode::Mail);
        btnOK->click();
    });
    // Each call appends to the column's layout, so the order of the calls is the order of the
    // buttons on screen.
    auto addButton = [&](const QString& Caption, const QString& Name, const QString& Hint) {
        auto* b = new QPushButton(Caption, column);
        b->setObjectName(Name);
        b->setToolTip(Hint);
        cl->addWidget(b);
        return b;
    };
    btnPodgladWydruku = addButton(QStringLiteral("Podgląd"), QStringLiteral("btnPodgladWydruku"),
                                  QStringLiteral("Podgląd wydruku dokumentu"));
    btnUstawienia =
        addButton(QStringLiteral("Ustawienia"), QStringLiteral("btnUstawienia"), QStringLiteral("Ustawienia drukowania"));
    btnDostosuj =
        addButton(QStringLiteral("Dostosuj"), QStringLiteral("btnDostosuj"), QStringLiteral("Dostosowanie dokumentu"));
    cl->addStretch();
    btnCancel->setParent(column);
    btnCancel->setText(QStringLiteral("Anuluj"));
    btnCancel->setToolTip(QStringLiteral("Zamknięcie okna"));
    cl->addWidget(btnCancel);
    outer->addWidget(column);
    PanelBottom->hide();

    connect(btnPodgladWydruku, &QPushButton::clicked, this, [this] {
        SetMode(OutputMode::Preview);
        btnOK->click();
    });
    connect(btnUstawienia, &QPushButton::clicked, this, &TMirtPrintDialogForm::Ustawienia);
    connect(btnDostosuj, &QPushButton::clicked, this, &TMirtPrintDialogForm::Dostosuj);
    connect(cmbPrinters, &QComboBox::currentIndexChanged, this, &TMirtPrintDialogForm::printerChanged);

    // Stays hidden until SetReportFileName() finds a template file and the right to change it.
    btnDostosuj->hide();
    SetExportMenu(false);
    applyMode();
}

// Any mode the dialog does not offer becomes Print. This also keeps the index applyMode() uses
// within its four rows.
void TMirtPrintDialogForm::SetMode(OutputMode Mode)
{
    const bool offered = Mode == OutputMode::Print || Mode == OutputMode::Preview || Mode == OutputMode::Pdf
        || Mode == OutputMode::Mail;
    m_mode = offered ? Mode : OutputMode::Print;
    applyMode();
}

void TMirtPrintDialogForm::applyMode()
{
    // The rows are picked by the numeric value of the mode, so they must stand in the order Print,
    // Preview, Pdf, Mail with values 0 to 3. A new mode needs a row here and a place in the check
    // in SetMode().
    static const struct {
        const char* caption;
        const char* ok;
        const char* hint;
        bool printers;
        bool settings;
        int glyph;
    } modes[] = {{"Drukuj", "Drukuj", "Drukowanie dokumentu", true, true, 0},
                 {"Podgląd wydruku", "Drukuj", "Drukowanie dokumentu", true, true, 0},
                 {"Zapisz jako dokument PDF", "Zapisz", "Zapis dokumentu do pliku (*.pdf)", false, false, 1},
                 {"Wyślij dokument pocztą", "Wyślij", "Wysyłanie dokumentu pocztą", false, true, 2}};
    const auto& m = modes[static_cast<int>(m_mode)];
    setWindowTitle(QString::fromUtf8(m.caption));
    btnOK->setText(QString::fromUtf8(m.ok));
    btnOK->setToolTip(QString::fromUtf8(m.hint));
    // A PDF file needs neither printer nor settings, so both are hidden. E-mail hides the printers
    // but keeps "Ustawienia", which opens the SMTP form in that mode.
    pnlPrinterSelection->setVisible(m.printers);
    btnPodgladWydruku->setVisible(true);
    btnUstawienia->setVisible(m.settings);
    m_glyph = m.glyph;
    const QStyle::StandardPixmap glyphs[] = {QStyle::SP_DialogApplyButton, QStyle::SP_DialogSaveButton,
                                             QStyle::SP_ArrowRight};
    btnOK->setIcon(style()->standardIcon(glyphs[m_glyph]));
}

void TMirtPrintDialogForm::SetReportFileName(const QString& FileName)
{
    m_fileName = FileName;
    // The templates folder and the name's file part only: a name never
    // points outside the folder.
    m_fullPath = kel::report::ReportTemplatePath(FileName);
    // Checked once per call: a template file that appears later shows the button only after the
    // name is set again. An empty name is refused before the disk or the user's rights are asked.
    const bool visible =
        !FileName.isEmpty() && QFileInfo(m_fullPath).isFile() && HasRight(CurrentUserId, Right::ModifyReports, false);
    btnDostosuj->setVisible(visible);
}

// Panel must not be null. It is only borrowed: the caller's widget owns it again when the call
// returns.
int TMirtPrintDialogForm::ShowModalWithPanel(QWidget* Panel)
{
    // Has to be read before addWidget(), which makes DetailPanel the parent.
    QWidget* home = Panel->parentWidget();
    // A widget can hold one layout only, so the one made on the first call is used again on later
    // calls.
    QLayout* layout = DetailPanel->layout() ? DetailPanel->layout() : new QVBoxLayout(DetailPanel);
    layout->addWidget(Panel);
    Panel->show();
    DetailPanel->show();
    const int result = ShowModal();
    // Back before the dialog is freed, which would free the panel with it.
    Panel->hide();
    layout->removeWidget(Panel);
    Panel->setParent(home);
    DetailPanel->hide();
    return result;
}

// Only the arrow beside OK is shown or hidden; the menu and its actions exist either way.
void TMirtPrintDialogForm::SetExportMenu(bool Value)
{
    m_exportMenu = Value;
    btnOKMenu->setVisible(Value);
}

void TMirtPrintDialogForm::FormShow()
{
    TBaseModalForm::FormShow();
    // The buttons moved out of the bottom panel; the dialog has no status line.
    barStatus()->hide();
    const TPrinterChoice choice = printerProvider() ? printerProvider()() : systemPrinters();
    // Clearing and filling the combo box moves its current index. Without this flag
    // printerChanged() would write the first listed name over the printer chosen earlier.
    m_filling = true;
    cmbPrinters->clear();
    cmbPrinters->addItems(choice.Names);
    const QString current = kel::report::ReportPrinter().printerName().isEmpty() ? choice.Current
                                                                                  : kel::report::ReportPrinter().printerName();
    // The report printer's own name comes first, then the provider's, then the first entry. With
    // the list A, B, a report printer C and the provider's choice B, the first search gives -1 and
    // the second gives 1. An empty list leaves the index at -1.
    int index = cmbPrinters->findText(current);
    if (index < 0)
        index = cmbPrinters->findText(choice.Current);
    cmbPrinters->setCurrentIndex(index < 0 && cmbPrinters->count() > 0 ? 0 : index);
    m_filling = false;
    applyMode();
}

// A selection reaches the shared printer at once, without waiting for OK. Index is -1 when the
// list has no current entry.
void TMirtPrintDialogForm::printerChanged(int Index)
{
    if (m_filling || Index < 0)
        return;
    kel::report::ReportPrinter().setPrinterName(cmbPrinters->itemText(Index));
}

// After mrOk the picked file is kept, because the print that uses it starts only once the dialog
// has closed.
void TMirtPrintDialogForm::done(int Result)
{
    // A file picked under "Ustawienia" was for the print now called off.
    if (Result != mrOk)
        kel::report::ForgetDialogPrintFile(kel::report::ReportPrinter());
    TBaseModalForm::done(Result);
}

void TMirtPrintDialogForm::btnOKClick()
{
    // Repeated here because the entry selected by FormShow() never passed through
    // printerChanged(). With an empty list the index is -1 and the printer keeps its setting; PDF
    // and e-mail leave it alone too.
    if ((m_mode == OutputMode::Print || m_mode == OutputMode::Preview) && cmbPrinters->currentIndex() >= 0)
        kel::report::ReportPrinter().setPrinterName(cmbPrinters->currentText());
    SetModalResult(mrOk);
}

void TMirtPrintDialogForm::Ustawienia()
{
    if (m_mode == OutputMode::Mail) {
        ShowEditSmtpForm(this);
        return;
    }
    QPrinter& printer = kel::report::ReportPrinter();
    // Copies and pages belong to this print, not to the printer chosen in
    // the system dialog: they are put back after it.
    const int copies = printer.copyCount();
    const bool collate = printer.collateCopies();
    const QPrinter::PrintRange range = printer.printRange();
    const int from = printer.fromPage();
    const int to = printer.toPage();
    QString chosen;
    const bool ok = askSystemDialog(printer, this, chosen);
    if (!ok)
        return;
    // The dialog has already written its own values into the shared printer. If the print was set
    // to 3 copies and the dialog said 5, the count goes back to 3.
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    printer.setPrintRange(range);
    printer.setFromTo(from, to);
    // A name that is not in the list leaves the selection as it was. A found one that differs from
    // the current entry runs printerChanged(), which sets the same name again.
    const int index = cmbPrinters->findText(chosen);
    if (index >= 0)
        cmbPrinters->setCurrentIndex(index);
}

// Opens the path set by SetReportFileName(). The print dialog stays open, and a failure is shown
// with the path that was tried.
void TMirtPrintDialogForm::Dostosuj()
{
    if (!kel::report::OpenTemplateInEditor(m_fullPath))
        ShowError(QStringLiteral("Nie można otworzyć szablonu wydruku:\r\n") + m_fullPath, this, QStringLiteral("Kel"),
                  400, 180);
}
