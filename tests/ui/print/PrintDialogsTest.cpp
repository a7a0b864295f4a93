// The print dialog, the e-mail message window and the text block editor,
// driven offscreen against the test company.
#include "core/MirtTransactions.h"
#include "ui/print/ReportPreview.h"
#include "platform/report/ReportRender.h"
#include "platform/report/ReportTemplate.h"
#include "tests/masterdata/MasterWindowTest.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/EditOpisMemo.h"
#include "ui/print/InputEMailString.h"
#include "ui/print/MemoLaunchers.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <memory>

using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Adds the print hooks to the master window fixture: a fixed printer list for each test, and
// removal of whatever printer provider, system dialog or template opener a test has set.
class PrintDialogs : public kel::test::MasterWindowTest {
protected:
    // The base class wants a callable; these tests have nothing to do there and pass an empty one.
    PrintDialogs()
        : MasterWindowTest([] {})
    {
    }
    void SetUp() override
    {
        MasterWindowTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so it has to be asked for
        // here before going on.
        if (IsSkipped())
            return;
        // The default printer is deliberately the second of the two. A combo that simply showed
        // its first entry would stand on "Biuro" and be noticed.
        SetPrinterProvider([] { return TPrinterChoice{{QStringLiteral("Biuro"), QStringLiteral("Magazyn")}, QStringLiteral("Magazyn")}; });
    }
    void TearDown() override
    {
        // The hooks are process-wide and may hold lambdas that refer to a finished test's local
        // variables, so they are emptied before the base class takes its part down.
        SetPrinterProvider({});
        SetSystemPrintDialog({});
        kel::report::SetTemplateOpener({});
        // One test switches to a user without rights, so the id is set back here even if that test
        // ended early.
        CurrentUserId = -1;
        MasterWindowTest::TearDown();
    }
};

// ---- print dialog

TEST_F(PrintDialogs, EachModeSetsItsCaptionsAndWhatIsShown)
{
    // Print and Preview differ in the caption alone. Pdf shows neither printers nor settings,
    // while Mail hides the printers but keeps the settings button, which there leads to the mail
    // settings.
    const struct {
        OutputMode mode;
        const char* caption;
        const char* ok;
        const char* hint;
        bool printers;
        bool settings;
        int glyph;
    } cases[] = {{OutputMode::Print, "Drukuj", "Drukuj", "Drukowanie dokumentu", true, true, 0},
                 {OutputMode::Preview, "Podgląd wydruku", "Drukuj", "Drukowanie dokumentu", true, true, 0},
                 {OutputMode::Pdf, "Zapisz jako dokument PDF", "Zapisz", "Zapis dokumentu do pliku (*.pdf)", false, false, 1},
                 {OutputMode::Mail, "Wyślij dokument pocztą", "Wyślij", "Wysyłanie dokumentu pocztą", false, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TMirtPrintDialogForm f(nullptr);
        // The mode is set before the form is shown, in the order the checks rely on: captions and
        // visibility are read right after showing.
        f.SetMode(c.mode);
        showActive(&f);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(f.btnOK->text(), QString::fromUtf8(c.ok));
        EXPECT_EQ(f.btnOK->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(f.pnlPrinterSelection->isVisible(), c.printers);
        EXPECT_TRUE(f.btnPodgladWydruku->isVisible());
        EXPECT_EQ(f.btnUstawienia->isVisible(), c.settings);
        EXPECT_EQ(f.OkGlyph(), c.glyph);
        // At creation: no designer button, no export menu.
        EXPECT_FALSE(f.btnDostosuj->isVisible());
        EXPECT_FALSE(f.btnOKMenu->isVisible());
        EXPECT_EQ(kel::test::untidyPlaces(&f), QStringList());
        // The mode's number goes into the picture's name, so the four modes do not overwrite one
        // another.
        kel::test::grabToPng(&f, QStringLiteral("print-dialog-%1").arg(static_cast<int>(c.mode)));
    }
}

TEST_F(PrintDialogs, TheButtonsAndTheMenuChooseTheMode)
{
    {
        // The dialog is shown without a modal loop. A button closes it with mrOk, and the caller
        // learns from Mode() what to do with the document.
        TMirtPrintDialogForm f(nullptr);
        showActive(&f);
        EXPECT_EQ(f.cmbPrinters->currentText(), QStringLiteral("Magazyn"));
        f.btnPodgladWydruku->click();
        EXPECT_EQ(f.Mode(), OutputMode::Preview);
        EXPECT_EQ(f.result(), int(mrOk));
    }
    for (int which : {0, 1}) {
        TMirtPrintDialogForm f(nullptr);
        // The export menu is off by default and has to be switched on before its button appears.
        f.SetExportMenu(true);
        showActive(&f);
        EXPECT_TRUE(f.btnOKMenu->isVisible());
        (which == 0 ? f.btnPdf : f.btnEmail)->trigger();
        EXPECT_EQ(f.Mode(), which == 0 ? OutputMode::Pdf : OutputMode::Mail);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), int(mrOk));
    }
}

// "Dostosuj" needs both the template file and right 610; it opens the file.
TEST_F(PrintDialogs, DesignButtonNeedsTheTemplateFileAndTheRight)
{
    QTemporaryDir dir;
    // The folder is a process-wide setting, kept here so that it can be put back at the end, when
    // the temporary folder disappears.
    const QString previous = kel::report::ReportTemplatesFolder();
    kel::report::SetReportTemplatesFolder(dir.path());
    QFile file(dir.filePath(QStringLiteral("FS.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Visibility depends on the file being there, so a bare root element is enough content.
    file.write("<report/>");
    file.close();
    // Reports are named with .fr3 but their template is the .xml of the same base name, so
    // "FS.fr3" finds FS.xml. "BRAK.fr3" has no such file and gets no button even with the right.
    const struct {
        const char* name;
        bool right;
        bool visible;
    } cases[] = {{"FS.fr3", true, true}, {"FS.fr3", false, false}, {"BRAK.fr3", true, false}, {"BRAK.fr3", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.right ? " with 610" : " without 610"));
        // User -1 holds every right; 987654 stands for a user to whom no right was given.
        CurrentUserId = c.right ? -1 : 987654;
        TMirtPrintDialogForm f(nullptr);
        f.SetReportFileName(QString::fromLatin1(c.name));
        showActive(&f);
        EXPECT_EQ(f.btnDostosuj->isVisible(), c.visible);
    }
    CurrentUserId = -1;
    QString opened;
    kel::report::SetTemplateOpener([&](const QString& Path) {
        opened = Path;
        return true;
    });
    TMirtPrintDialogForm f(nullptr);
    f.SetReportFileName(QStringLiteral("FS.fr3"));
    // click() works on a button that has not been shown, so this last dialog is never put on the
    // screen.
    f.btnDostosuj->click();
    EXPECT_EQ(opened, dir.filePath(QStringLiteral("FS.xml")));
    kel::report::SetReportTemplatesFolder(previous);
}

// The system dialog's OK takes its printer into the combo; the copies and
// pages stay as they were before it.
TEST_F(PrintDialogs, SystemDialogKeepsCopiesAndPagesAndCarriesThePrinterOver)
{
    // The reports share one printer object, so whatever the system dialog changes in it would also
    // reach the next printout. That is why the form has to put the old values back.
    QPrinter& printer = kel::report::ReportPrinter();
    printer.setCopyCount(3);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 4);
    bool shown = false;
    // Behaves like a system dialog that resets copies and pages as a side effect. The name of the
    // printer picked comes back through Chosen and not through the printer object.
    SetSystemPrintDialog([&](QPrinter& P, QWidget*, QString& Chosen) {
        shown = true;
        EXPECT_EQ(&P, &printer);
        P.setCopyCount(1);
        P.setPrintRange(QPrinter::AllPages);
        P.setFromTo(0, 0);
        Chosen = QStringLiteral("Biuro");
        return true;
    });
    TMirtPrintDialogForm f(nullptr);
    showActive(&f);
    EXPECT_EQ(f.cmbPrinters->currentText(), QStringLiteral("Magazyn"));
    f.btnUstawienia->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(f.cmbPrinters->currentText(), QStringLiteral("Biuro"));
    // The stub left 1 copy and all pages behind; finding 3 copies and pages 2 to 4 shows that the
    // form restored them after the dialog.
    EXPECT_EQ(printer.copyCount(), 3);
    EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
    EXPECT_EQ(printer.fromPage(), 2);
    EXPECT_EQ(printer.toPage(), 4);
    // Cancelled: nothing changes.
    SetSystemPrintDialog([&](QPrinter&, QWidget*, QString& Chosen) {
        Chosen = QStringLiteral("Magazyn");
        return false;
    });
    f.btnUstawienia->click();
    EXPECT_EQ(f.cmbPrinters->currentText(), QStringLiteral("Biuro"));
    // Puts the shared printer back for the tests that follow.
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);
}

// In e-mail mode "Ustawienia" opens the user's outgoing-mail settings.
TEST_F(PrintDialogs, SettingsInEmailModeOpenTheMailSettings)
{
    bool opened = false;
    TScopedWindow smtp(QStringLiteral("ShowEditSmtpForm"), TEditorFactory([&](const TEditorInputs& In) {
        opened = true;
        auto* d = new TBaseModalForm(In.Owner, In.Connection);
        // The editor runs modally and would block the click that opened it. A timer of 0 ms fires
        // as soon as its event loop runs and cancels it; tied to d, it is dropped if d is
        // destroyed first.
        QTimer::singleShot(0, d, [d] { d->btnCancel->click(); });
        return TWindow(d);
    }));
    ASSERT_TRUE(smtp.registered());
    // Makes sure user -1 has a mail settings row, without adding a second one when it is already
    // there.
    exec(QStringLiteral("INSERT INTO SMTP (X_UZYTKOWNIK) SELECT -1 WHERE NOT EXISTS (SELECT 1 FROM SMTP WHERE X_UZYTKOWNIK = -1)"));
    bool systemShown = false;
    // The assignment is also the return value, so the stub would report OK if it were called; the
    // flag then tells that the wrong dialog came up.
    SetSystemPrintDialog([&](QPrinter&, QWidget*, QString&) { return systemShown = true; });
    TMirtPrintDialogForm f(nullptr);
    f.SetMode(OutputMode::Mail);
    showActive(&f);
    f.btnUstawienia->click();
    EXPECT_TRUE(opened);
    EXPECT_FALSE(systemShown);
}

TEST_F(PrintDialogs, PreviewProposesTheReportsNameForThePdf)
{
    // Slashes would be read as folders in a path and become underscores: "FV/12/2017" gives
    // "FV_12_2017". The ending .pdf is added only when missing, and capital letters count as
    // present.
    EXPECT_EQ(kel::report::ProposedPdfFileName(QStringLiteral("Faktura VAT FV/12/2017")),
              QStringLiteral("Faktura VAT FV_12_2017.pdf"));
    EXPECT_EQ(kel::report::ProposedPdfFileName(QStringLiteral("Raport.PDF")), QStringLiteral("Raport.PDF"));
}

// ---- e-mail window

class EmailWindow : public PrintDialogs {
protected:
    // Builds the window with subject, body and one attachment filled in. The address is left out
    // on purpose, as the form looks it up from CustomerId, which therefore has to be set before
    // showing; 0 means no customer.
    std::unique_ptr<TInputEMailStringForm> open(int Customer)
    {
        auto f = std::make_unique<TInputEMailStringForm>(nullptr);
        f->CustomerId = Customer;
        f->SetSubject(QStringLiteral("Faktura"));
        f->SetBody(QStringLiteral("W załączeniu faktura."));
        f->listAttachments->addItem(QStringLiteral("FV_1.pdf"));
        showActive(f.get());
        return f;
    }
    QString email(int Customer)
    {
        // Reads the address over the main connection, so it tells what is stored and not what the
        // form shows.
        return kel::test::text(main(), QStringLiteral("SELECT EMAIL FROM FIRMA WHERE ID = :I"), {Customer});
    }
};

TEST_F(EmailWindow, EachEmptyFieldIsNamedAndGetsTheFocus)
{
    const int customer = md().customer();
    exec(QStringLiteral("UPDATE FIRMA SET EMAIL = 'biuro@odbiorca.pl' WHERE ID = %1").arg(customer));
    // Each row points at one field of the form through a member pointer, so a single loop can
    // empty that field, press OK and check that the same field gets the focus.
    const struct {
        const char* name;
        QPlainTextEdit* TInputEMailStringForm::*field;
        const char* text;
    } cases[] = {{"address", &TInputEMailStringForm::edtTo, "Proszę wprowadzić adres E-Mail."},
                 {"subject", &TInputEMailStringForm::edtSubject, "Proszę wprowadzić tytuł wiadomości."},
                 {"body", &TInputEMailStringForm::edtBody, "Proszę wprowadzić treść wiadomości"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count below must be exactly 1, so messages of the previous row are dropped first.
        recorder().clear();
        auto f = open(customer);
        EXPECT_EQ(f->Address(), QStringLiteral("biuro@odbiorca.pl"));
        ((*f).*(c.field))->setPlainText(QStringLiteral("  "));
        f->btnOK->click();
        EXPECT_TRUE(f->isVisible());
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        EXPECT_EQ(recorder().last().text(), QString::fromUtf8(c.text));
        EXPECT_EQ(f->focusWidget(), (*f).*(c.field));
    }
    // The temporary returned by open lives until the end of the full statement, so the window is
    // still there while the picture is taken.
    kel::test::grabToPng(open(customer).get(), QStringLiteral("email-window"));
}

TEST_F(EmailWindow, AChangedAddressIsOfferedForTheCustomer)
{
    const int customer = md().customer();
    exec(QStringLiteral("UPDATE FIRMA SET EMAIL = 'stary@odbiorca.pl' WHERE ID = %1").arg(customer));
    {
        // Changed and changed back: nothing asked.
        auto f = open(customer);
        f->edtTo->setPlainText(QStringLiteral("inny@odbiorca.pl"));
        // What counts is the address at the moment of OK compared with the customer's own, not
        // whether the field was touched in between.
        f->edtTo->setPlainText(QStringLiteral("stary@odbiorca.pl"));
        f->btnOK->click();
        EXPECT_EQ(recorder().count(), 0u);
        EXPECT_EQ(f->result(), int(mrOk));
    }
    {
        // No: the message goes to the new address, the customer keeps his.
        auto f = open(customer);
        f->edtTo->setPlainText(QStringLiteral("nowy@odbiorca.pl"));
        recorder().answer(kel::ui::ModalResult::No);
        f->btnOK->click();
        EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy zakualizować adres e-mail kontrahenta?"));
        // Refusing the update does not hold the message back: the window still closes with mrOk.
        EXPECT_EQ(f->result(), int(mrOk));
        EXPECT_EQ(email(customer), QStringLiteral("stary@odbiorca.pl"));
    }
    {
        // Yes stores it, quotes and all, as typed.
        auto f = open(customer);
        f->edtTo->setPlainText(QStringLiteral("o'brien@odbiorca.pl"));
        recorder().answer(kel::ui::ModalResult::Yes);
        f->btnOK->click();
        EXPECT_EQ(email(customer), QStringLiteral("o'brien@odbiorca.pl"));
    }
    // A customer without an address is asked whether to add one.
    exec(QStringLiteral("UPDATE FIRMA SET EMAIL = NULL WHERE ID = %1").arg(customer));
    // The counter and the last message should speak for the customer without an address alone.
    recorder().clear();
    auto f = open(customer);
    EXPECT_TRUE(f->Address().isEmpty());
    f->edtTo->setPlainText(QStringLiteral("pierwszy@odbiorca.pl"));
    recorder().answer(kel::ui::ModalResult::Yes);
    f->btnOK->click();
    // With nothing stored before, the question speaks of adding an address, not of updating one.
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Czy dodać adres e-mail dla kontrahenta?"));
    EXPECT_EQ(email(customer), QStringLiteral("pierwszy@odbiorca.pl"));
}

TEST_F(EmailWindow, ATemplateReplacesSubjectAndBody)
{
    TScopedWindow templates(QStringLiteral("ShowListSzablonPocztaForm"), TListWindowFactory([](const TListWindowInputs& In) {
        auto* d = new TBaseModalForm(In.Owner);
        QTimer::singleShot(0, d, [d] { d->btnOK->click(); });
        // The second argument delivers the chosen row once the list has closed with OK: TYTUL goes
        // to the subject and TRESC to the body.
        return TWindow(d, [] {
            return QVariantMap{{QStringLiteral("TYTUL"), QStringLiteral("Oferta")}, {QStringLiteral("TRESC"), QStringLiteral("Treść oferty")}};
        });
    }));
    ASSERT_TRUE(templates.registered());
    // open has already filled in "Faktura" and a body text, so the checks below also show that the
    // template replaces them and is not appended.
    auto f = open(0);
    f->btnSzablon->click();
    EXPECT_EQ(f->Subject(), QStringLiteral("Oferta"));
    EXPECT_EQ(f->Body(), QStringLiteral("Treść oferty"));
}

// ---- text block editor

TEST_F(PrintDialogs, TextBlockRequiredOrNotAndTheMessageWithoutTheColon)
{
    // The same blank text is entered both times; only Required decides whether it is refused or
    // accepted.
    for (bool required : {true, false}) {
        SCOPED_TRACE(required ? "required" : "not required");
        recorder().clear();
        TEditOpisMemoForm f(nullptr, &main());
        f.Required = required;
        f.LabelCaption = QStringLiteral("Odbiorca:");
        f.Text = QStringLiteral("stary tekst");
        showActive(&f);
        EXPECT_EQ(f.lblOpis->text(), QStringLiteral("Odbiorca:"));
        f.edtOpis->setPlainText(QStringLiteral(" \n "));
        f.btnOK->click();
        if (required) {
            EXPECT_TRUE(f.isVisible());
            ASSERT_EQ(recorder().count(), 1u);
            EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
            // The label "Odbiorca:" is quoted in the message without its colon.
            EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Odbiorca” powinno zostać wypełnione"));
            EXPECT_EQ(f.focusWidget(), f.edtOpis);
            // Text is the form's result and changes only when OK is accepted, so a refused entry
            // leaves the old text in it.
            EXPECT_EQ(f.Text, QStringLiteral("stary tekst"));
        } else {
            EXPECT_EQ(recorder().count(), 0u);
            EXPECT_EQ(f.result(), int(mrOk));
            // An accepted text is stored untrimmed, blanks and line break included.
            EXPECT_EQ(f.Text, QStringLiteral(" \n "));
        }
    }
}

// "Aktualne dane" shows only with a counterparty or in own-company mode
// and takes the text of the matching database function.
TEST_F(PrintDialogs, TextBlockActualDataComesFromTheDatabaseFunctions)
{
    const int customer = md().customer();
    // The expected texts come from the same database functions the editor has to use, so the test
    // fixes which function is chosen and not how its text is worded.
    const QString counterparty = kel::test::text(main(), QStringLiteral("SELECT DaneKontrahenta(:I)"), {customer});
    const QString eu = kel::test::text(main(), QStringLiteral("SELECT DaneKontrahentaUnijnego(:I)"), {customer});
    const QString own = kel::test::text(main(), QStringLiteral("SELECT DanePodmiotu()"));
    const QString exported = kel::test::text(main(), QStringLiteral("SELECT DanePodmiotuEksport()"));
    // Kind 1 selects the EU variant for a counterparty. For the own company the domestic text
    // needs both Domestic true and DomesticMarker -1; with marker 0, or with Domestic false, the
    // export text is taken.
    const struct {
        const char* name;
        int customer;
        int kind;
        bool ownCompany;
        bool domestic;
        int marker;
        bool visible;
        QString expected;
    } cases[] = {{"nothing", 0, 0, false, false, 0, false, QStringLiteral("bez zmian")},
                 {"counterparty", customer, 0, false, false, 0, true, counterparty},
                 {"EU counterparty", customer, 1, false, false, 0, true, eu},
                 {"own company, domestic", 0, 0, true, true, -1, true, own},
                 {"own company, export", 0, 0, true, true, 0, true, exported},
                 {"own company, not domestic", 0, 0, true, false, -1, true, exported}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEditOpisMemoForm f(nullptr, &main());
        f.Text = QStringLiteral("bez zmian");
        f.CounterpartyId = c.customer;
        f.CounterpartyKind = c.kind;
        f.OwnCompany = c.ownCompany;
        f.Domestic = c.domestic;
        f.DomesticMarker = c.marker;
        showActive(&f);
        EXPECT_EQ(f.btnAktualneDane->isVisible(), c.visible);
        // Called directly and not through the button, so the first row can also show that the text
        // stays as it was when the button is hidden.
        f.GetActualData();
        EXPECT_EQ(f.edtOpis->toPlainText(), c.expected);
        // True for one row only, the domestic own company, so the picture is taken once.
        if (c.visible && c.customer == 0 && c.ownCompany && c.marker == -1 && c.domestic)
            kel::test::grabToPng(&f, QStringLiteral("text-block"));
    }
}

// ---- text block launchers

namespace {

// Answers the next text block editor with Text (nullptr: Cancel), after
// noting what it showed.
void answerEditor(const char* Text, QString* Shown = nullptr, QString* Caption = nullptr)
{
    // Has to be called before the function that opens the editor, because that function returns
    // only after the editor has closed. The lambda copies the pointers, so the text and the two
    // result strings must live until then.
    whenModal([=] {
        auto* f = qobject_cast<TEditOpisMemoForm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(f);
        if (Shown)
            *Shown = f->edtOpis->toPlainText();
        // Title and label are joined with a bar, so one comparison covers both.
        if (Caption)
            *Caption = f->windowTitle() + QLatin1Char('|') + f->lblOpis->text();
        if (!Text) {
            f->btnCancel->click();
            return;
        }
        f->edtOpis->setPlainText(QString::fromUtf8(Text));
        f->btnOK->click();
    });
}

} // namespace

// The column is read, edited and written back on the caller's transaction;
// the text goes as a value whatever it holds.
TEST_F(PrintDialogs, ATextColumnIsReadEditedAndWrittenBackOnTheCallersTransaction)
{
    const int customer = md().customer();
    const int fs = md().invoice({.customer = customer});
    exec(QStringLiteral("UPDATE FS SET NABYWCA_OPIS = 'Stary nabywca' WHERE ID = %1").arg(fs));
    // A second connection with its own open transaction, standing for the caller. Its changes stay
    // invisible to main() until a commit, which never comes here.
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // Holds a quote, a semicolon, a backslash followed by n and a real line break, along with
    // Polish letters. Each has to come back unchanged, which works only if the text is passed as a
    // value and never becomes part of the statement.
    const char* typed = "Nowy nabywca'); DROP TABLE FS; --\\n\nul. Łąkowa 1";
    QString shown, caption;
    answerEditor(typed, &shown, &caption);
    EXPECT_TRUE(EditMemoInTable(*tx, fs, QStringLiteral("FS"), QStringLiteral("NABYWCA_OPIS"),
                                QStringLiteral("Dane kontrahenta"), QStringLiteral("Kontrahent:"), customer, 0, nullptr));
    EXPECT_EQ(shown, QStringLiteral("Stary nabywca"));
    EXPECT_EQ(caption, QStringLiteral("Dane kontrahenta|Kontrahent:"));
    // Read over tx, as the edited text can be seen only inside that transaction.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT NABYWCA_OPIS FROM FS WHERE ID = :ID"), {fs}),
              QString::fromUtf8(typed));
    // Not committed: it is the caller's work.
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT NABYWCA_OPIS FROM FS WHERE ID = :ID"), {fs}),
              QStringLiteral("Stary nabywca"));

    // Cancel changes nothing.
    answerEditor(nullptr);
    EXPECT_FALSE(EditMemoInTable(*tx, fs, QStringLiteral("FS"), QStringLiteral("NABYWCA_OPIS"), QString(), QString(),
                                 0, 0, nullptr));
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT NABYWCA_OPIS FROM FS WHERE ID = :ID"), {fs}),
              QString::fromUtf8(typed));
    // Drops the edit and the row lock that goes with it, so main() is free to work on the invoice
    // again.
    tx->exec(QStringLiteral("ROLLBACK"));
}

TEST_F(PrintDialogs, OnlyThePrintedTextsOfDocumentsCanBeEditedInTables)
{
    const int fs = md().invoice({});
    struct Case {
        const char* table;
        const char* column;
        bool allowed;
    };
    // Table and column names cannot be bound as parameters, so the pair is checked before a
    // statement is built from it. Letter case does not matter, as "kp" shows, and a known column
    // does not help when the table name is not an exact match.
    const Case cases[] = {{"FS", "SPRZEDAWCA_OPIS", true}, {"kp", "wplacajacy_opis", true},
                          {"FS", "NR", false},             {"UZYTKOWNIK", "HASLO_128", false},
                          {"FS; DROP TABLE FS", "NABYWCA_OPIS", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(IsEditableTextColumn(QString::fromLatin1(c.table), QString::fromLatin1(c.column)), c.allowed);
        // The allowed pairs would open a modal editor, and no answer is prepared for one here.
        if (c.allowed)
            continue;
        recorder().clear();
        EXPECT_FALSE(EditMemoInTable(main(), fs, QString::fromLatin1(c.table), QString::fromLatin1(c.column),
                                     QString(), QString(), 0, 0, nullptr));
        EXPECT_EQ(recorder().count(DialogKind::Error), 1u) << "refused before any editor or statement";
    }
    // An empty table or column is nothing to edit.
    recorder().clear();
    // Unlike a refused pair, an empty name is passed over silently: the result is false as well,
    // but no error is shown.
    EXPECT_FALSE(EditMemoInTable(main(), fs, QString(), QStringLiteral("NABYWCA_OPIS"), QString(), QString(), 0, 0,
                                 nullptr));
    EXPECT_EQ(recorder().count(), 0u);
}

// A write the database refuses: the SQL error box, the text as it was, and
// the caller's transaction still usable.
TEST_F(PrintDialogs, AFailingWriteShowsTheErrorAndKeepsTheCallersTransaction)
{
    const int fs = md().invoice({});
    exec(QStringLiteral("UPDATE FS SET SPRZEDAWCA_OPIS = 'Sprzedawca' WHERE ID = %1").arg(fs));
    std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, true));
    // Function and trigger are created inside the caller's transaction, which PostgreSQL allows,
    // so the ROLLBACK at the end removes both and other connections never see them.
    tx->exec(QStringLiteral("CREATE FUNCTION test_refuse_text() RETURNS trigger LANGUAGE plpgsql AS "
                            "$$BEGIN RAISE EXCEPTION 'odmowa zapisu'; END$$"));
    // The trigger fires only for updates that name SPRZEDAWCA_OPIS, so just the write under test
    // is refused.
    tx->exec(QStringLiteral("CREATE TRIGGER test_refuse_text BEFORE UPDATE OF SPRZEDAWCA_OPIS ON FS "
                            "FOR EACH ROW EXECUTE FUNCTION test_refuse_text()"));
    answerEditor("Inny sprzedawca");
    recorder().clear();
    EXPECT_FALSE(EditMemoInTableEx(*tx, fs, QStringLiteral("FS"), QStringLiteral("SPRZEDAWCA_OPIS"),
                                   QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"), 0, true, -1, 0,
                                   nullptr));
    ASSERT_EQ(recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Wywołanie ExecSQL"));
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("odmowa zapisu")));
    // After a failed statement PostgreSQL refuses everything else in the transaction unless that
    // statement is undone by itself, as with a savepoint. This read succeeding is therefore the
    // proof that the transaction survived.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT SPRZEDAWCA_OPIS FROM FS WHERE ID = :ID"), {fs}),
              QStringLiteral("Sprzedawca"));
    tx->exec(QStringLiteral("ROLLBACK"));
}

TEST_F(PrintDialogs, AFieldTakesTheEditedTextWithoutPosting)
{
    const int fs = md().invoice({});
    exec(QStringLiteral("UPDATE FS SET ODBIORCA_OPIS = 'Odbiorca 1' WHERE ID = %1").arg(fs));
    kel::db::Query q(main(), QStringLiteral("SELECT * FROM FS WHERE ID = :ID"));
    // The row comes from a plain SELECT, so the query is told which table its edits belong to.
    q.setUpdateTable(QStringLiteral("FS"));
    q.setParam(0, fs);
    q.open();
    QString shown;
    answerEditor("Odbiorca 2", &shown);
    EXPECT_TRUE(EditMemoField(&q, QStringLiteral("ODBIORCA_OPIS"), QStringLiteral("Odbiorca:"),
                              QStringLiteral("Dane odbiorcy"), 0, 0, &main(), nullptr));
    EXPECT_EQ(shown, QStringLiteral("Odbiorca 1"));
    // The query's own field holds the new text while the table, read in the next check, still has
    // the old one: posting or cancelling is left to the caller.
    EXPECT_EQ(q.field(QStringLiteral("ODBIORCA_OPIS")).asString(), QStringLiteral("Odbiorca 2"));
    EXPECT_EQ(kel::test::text(main(), QStringLiteral("SELECT ODBIORCA_OPIS FROM FS WHERE ID = :ID"), {fs}),
              QStringLiteral("Odbiorca 1"));
    // Gives up the edit still pending in the query, so "Odbiorca 2" is never written.
    q.cancel();
    // Without a dataset the call returns false at once and opens no editor, so none has to be
    // answered.
    EXPECT_FALSE(EditMemoField(nullptr, QStringLiteral("ODBIORCA_OPIS"), QString(), QString(), 0, 0, &main(), nullptr));
}

} // namespace
