// The "JPK VAT" window and its dialog against a company database: the
// required header, the dialog's flags and period, the flags remembered
// between windows, the proposed file names and folders, a failed register
// and the file saved from the grids. Each test's rows are rolled back.
#include "exchange/jpk/JpkVat3Export.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "exchange/jpk/RaportJPKVatParam.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/exchange/jpk/JpkWindowFixture.h"
#include "tests/reports/base/ReportFixture.h"

#include "core/MirtSettings.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace kel::test;

namespace {

// Checks the VAT report window from its dialog to the saved XML: a test inserts invoices, queues
// an answer for the dialog, triggers "Wykonaj" to fill the header and the two register grids, and
// then saves or provokes a refusal. The seven flags pass from the settings through the window into
// the dialog and back, and are stored when the window closes. The folder of the last save is
// shared by all JPK windows, so SetUp sets the flags and the tests that choose a path clear the
// folder at their end. Refusals are expected before the file dialog, which is why they check that
// nothing was proposed.
class JpkVat3Window : public JpkWindowFixture {
protected:
    void SetUp() override
    {
        // The clock stands still, so the time stamp in the file can be compared as fixed text.
        if (!SetUpJpkWindow([] { return QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7)); }))
            return;
        // Every flag starts as true, whatever an earlier window stored; the test of the stored
        // flags relies on it when it expects a single 0.
        for (const QString& name : JpkVatFlagSettings)
            WriteSettingBool(name, true);
        // A NIP with a right check digit: the weighted sum of its first nine digits is 118, and
        // 118 mod 11 = 8, the last digit. With a wrong one every save here would be refused.
        exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia „Żuraw” & Syn', NIP = '123-456-32-18'"));
    }

    // Runs the window's report for February 2017 with Prepare applied to
    // the dialog before "Wykonaj" (or Cancel).
    void run(TRaportJPKVat3Form& F, bool Ok = true, DialogAnswerer::Prepare Prepare = {})
    {
        // The period is set first and Prepare comes after it, so a test can still change what it
        // needs. Prepare may be empty and is then skipped.
        dialogs.next(Ok, [Prepare](TReportParamDialog& d) {
            choosePeriod(d, QDate(2017, 2, 1), QDate(2017, 2, 28));
            if (Prepare)
                Prepare(d);
        });
        F.actWykonaj->trigger();
        // An answer still queued means that the action never opened its dialog.
        EXPECT_FALSE(dialogs.pending());
    }
    // Adds one invoice that the file can hold, dated inside the February of run(). The customer
    // needs the street and the city, since a row without an address is refused.
    void sale(const QString& Number)
    {
        const int k = md().customer({.name = QStringLiteral("Odbiorca"), .nip = QStringLiteral("1234563218"),
                                     .street = QStringLiteral("ul. Długa 1"), .city = QStringLiteral("Łódź")});
        // The inner call creates the invoice and its id goes to the line. One line of 100.00 net
        // carries 23.00 of tax, which the footer check counts on.
        md().invoiceLine(md().invoice({.customer = k, .date = QStringLiteral("2017-02-10 10:00"), .number = Number}),
                         {.goods = md().goods(), .netPrice = QStringLiteral("100.00")});
    }

};

// Gives the handlers the check boxes, which the base dialog type does not have. Another kind of
// dialog makes the cast null and fails the expectation.
TRaportJPKVatParamForm& vatDialog(TReportParamDialog& D)
{
    auto* v = qobject_cast<TRaportJPKVatParamForm*>(&D);
    EXPECT_NE(v, nullptr);
    return *v;
}

} // namespace

TEST_F(JpkVat3Window, AnUnrunWindowStopsAtTheFirstEmptyRequiredField)
{
    // A window shown without a modal run frees itself when closed.
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    EXPECT_EQ(f.edtNazwa->text(), QStringLiteral("Hurtownia „Żuraw” & Syn"));
    EXPECT_EQ(f.edtNIP->text(), QStringLiteral("1234563218"));
    EXPECT_TRUE(f.edtDataOd->text().isEmpty());
    // The purpose is a number box that starts blank; trimming lets blanks count as empty. It does
    // not stop a save, as the message below names another field.
    EXPECT_EQ(f.edtCelZlozenia->text().trimmed(), QString());
    f.actZapiszXML->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Data od” musi być wypełnione"));
    EXPECT_TRUE(proposed.isEmpty());
    f.close();

    // Without a company the first stop is its name.
    recorder().clear();
    // Now the name, the NIP and the period are all empty, so the message also proves that the name
    // is checked first.
    exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = NULL, NIP = NULL"));
    // A window shown without a modal run frees itself when closed.
    auto& g = *new TRaportJPKVat3Form(nullptr, 0);
    g.show();
    processEvents();
    g.actZapiszXML->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Pole „Nazwa pełna podmiotu” musi być wypełnione.\n"
                                                       "Uzupełnij je w „System → Ustawienia administracyjne → Dane podmiotu drukowane na dokumentach”."));
    g.close();
}

// One run of the dialog. offFlag and untick are indexes from 0 to 6 into the same order of flags,
// which is also the order of the digits in shown and back.
struct Vat3DialogCase {
    const char* name;
    int offFlag;        // the flag given false (-1: none)
    int untick;         // the box unticked in the dialog (-1: none)
    bool ok;
    const char* shown;  // the boxes as the dialog showed them, 1 ticked
    const char* back;   // the flags handed back
};

class JpkVatParamDialog : public JpkVat3Window, public ::testing::WithParamInterface<Vat3DialogCase> {};

TEST_P(JpkVatParamDialog, HandsBackThePeriodAndTheFlagsOfItsResult)
{
    const Vat3DialogCase& k = GetParam();
    TRaportJPKVat3Form owner(nullptr, 0);
    TJpkVatFlags flags;
    // All() gives pointers to the flags, so this writes into flags itself. The others keep their
    // default of true: offFlag 6 gives "1111110".
    if (k.offFlag >= 0)
        *flags.All()[k.offFlag] = false;
    QDate od(2017, 2, 1), dd(2017, 2, 28);
    QString shown;
    QString zakupGroup;
    dialogs.next(k.ok, [&](TReportParamDialog& d) {
        TRaportJPKVatParamForm& v = vatDialog(d);
        // Must stay in the order of flags.All() and flags.Values(), because boxes and flags are
        // matched by position: index 1 is the receipts box on both sides.
        const QList<QCheckBox*> boxes = {v.chkSprzedazFaktura, v.chkSprzedazParagon, v.chkSprzedazKorekta,
                                         v.chkSprzedazZakupFaktura, v.chkSprzedazZakupKorekta, v.chkZakupFaktura,
                                         v.chkZakupKorekta};
        // Taken before any box is unticked, so it holds what the dialog was given and not what it
        // will return.
        for (QCheckBox* b : boxes)
            shown += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        // The parent shows in which group the box was laid out; purchase corrections belong to the
        // purchases.
        zakupGroup = v.chkZakupKorekta->parentWidget()->objectName();
        choosePeriod(d, QDate(2017, 4, 1), QDate(2017, 4, 30));
        if (k.untick >= 0)
            boxes[k.untick]->setChecked(false);
    });
    EXPECT_EQ(ShowRaportJPKVatParamForm(&owner, QStringLiteral("JPK VAT"), od, dd, flags), k.ok);
    EXPECT_EQ(shown, QString::fromLatin1(k.shown));
    EXPECT_EQ(zakupGroup, QStringLiteral("gbZakup"));
    QString back;
    // Unticking box 1 turns "1111111" into "1011111" after "Wykonaj", while Cancel leaves the
    // caller's flags as they were.
    for (bool b : flags.Values())
        back += b ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(back, QString::fromLatin1(k.back));
    // The dates are compared here after "Wykonaj" alone; what Cancel hands back is covered by the
    // test of the zero period.
    if (k.ok) {
        EXPECT_EQ(od, QDate(2017, 4, 1));
        EXPECT_EQ(dd, QDate(2017, 4, 30));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpkVatParamDialog,
    ::testing::Values(Vat3DialogCase{"AllTrueOkUnchanged", -1, -1, true, "1111111", "1111111"},
                      Vat3DialogCase{"UntickedReceiptsCancelled", -1, 1, false, "1111111", "1111111"},
                      Vat3DialogCase{"PurchaseCorrectionsOffOk", 6, -1, true, "1111110", "1111110"},
                      Vat3DialogCase{"UntickedReceiptsOk", -1, 1, true, "1111111", "1011111"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JpkVat3Window, AZeroPeriodLeavesTheDialogItsRememberedPeriod)
{
    TRaportJPKVat3Form owner(nullptr, 0);
    TJpkVatFlags flags;
    // Null dates tell the dialog that the caller has no period of its own.
    QDate od, dd;
    dialogs.next(true, [](TReportParamDialog& d) {
        choosePeriod(d, QDate(2017, 5, 1), QDate(2017, 5, 31));
        EXPECT_EQ(untidyPlaces(&d), QStringList());
        grabToPng(&d, QStringLiteral("RaportJPKVatParamForm"));
    });
    // The first dialog has to be accepted, as it leaves May behind for the second one to show.
    ASSERT_TRUE(ShowRaportJPKVatParamForm(&owner, QStringLiteral("JPK VAT"), od, dd, flags));
    // Fresh null dates, because od and dd now hold May and would hide whether the dialog
    // remembered anything.
    QDate none1, none2;
    QDate seenFrom;
    // Reads the period as the dialog opens, before anything is chosen in it.
    dialogs.next(false, [&](TReportParamDialog& d) { seenFrom = d.OkresPanel->PeriodStart().date(); });
    EXPECT_FALSE(ShowRaportJPKVatParamForm(&owner, QStringLiteral("JPK VAT"), none1, none2, flags));
    EXPECT_EQ(seenFrom, QDate(2017, 5, 1));
    // Even after Cancel the caller gets the period the panel showed.
    EXPECT_EQ(none1, QDate(2017, 5, 1));
}

TEST_F(JpkVat3Window, TheFlagsAreStoredOnCloseAndShownByTheNextWindow)
{
    {
        auto& f = *new TRaportJPKVat3Form(nullptr, 0);
        f.show();
        processEvents();
        run(f, true, [](TReportParamDialog& d) { vatDialog(d).chkSprzedazParagon->setChecked(false); });
        // The run has already changed the window's flags; the settings get them when it closes.
        EXPECT_FALSE(f.Flags.SprzedazParagon);
        // Closing stores the flags, so it has to come before the settings are read. The block ends
        // here because f is freed.
        f.close();
    }
    QString stored;
    // The default is true, so a 0 can come only from a stored false and not from a missing
    // setting.
    for (const QString& name : JpkVatFlagSettings)
        stored += ReadSettingBool(name, true) ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(stored, QStringLiteral("1011111"));

    // A window shown without a modal run frees itself when closed.
    auto& g = *new TRaportJPKVat3Form(nullptr, 0);
    g.show();
    processEvents();
    // Starts as true, so the check below fails if the handler never ran.
    bool receiptsShown = true;
    // Cancelled, since this run only looks at the box.
    run(g, false, [&](TReportParamDialog& d) { receiptsShown = vatDialog(d).chkSprzedazParagon->isChecked(); });
    EXPECT_FALSE(receiptsShown);
    g.close();
}

TEST_F(JpkVat3Window, SavesTheShownRegistersUnderTheProposedNameAndKeepsTheFullPath)
{
    // The higher number is inserted first, with the same date for both, to put the order of the
    // register to the test.
    sale(QStringLiteral("12/2017"));
    sale(QStringLiteral("3/2017"));
    QTemporaryDir dir;
    // Kept for two checks: the first proposal lies in this folder, and saving must not change it.
    const QString cwd = QDir::currentPath();
    // With no last folder the first proposal falls back to the current one; a folder left by
    // another test would break that check.
    SetLastJpkFolder(QString());
    // A window shown without a modal run frees itself when closed.
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    run(f);
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_VAT 2017-02-01 2017-02-28.xml"));
    EXPECT_EQ(f.edtDataOd->text(), QStringLiteral("2017-02-01"));
    EXPECT_EQ(f.edtDataDo->text(), QStringLiteral("2017-02-28"));
    ASSERT_EQ(f.gridSprzedaz->RowCount(), 2);
    // Neither the order of insertion nor ascending text order would put 3/2017 before 12/2017: as
    // text "12" comes before "3".
    EXPECT_EQ(f.gridSprzedaz->Value(0, QStringLiteral("dowodsprzedazy")).toString(), QStringLiteral("FV 3/2017"));
    EXPECT_EQ(f.gridSprzedaz->FooterText(QStringLiteral("lp")), QStringLiteral("2 dokumentów"));
    // Two sales with 23.00 of tax each: 23.00 + 23.00 = 46.00.
    EXPECT_EQ(f.gridSprzedaz->FooterText(QStringLiteral("k_20")), QStringLiteral("46,00"));
    // The purchase register is open but empty, and its footer still counts.
    EXPECT_EQ(f.gridZakup->FooterText(QStringLiteral("lpzakupu")), QStringLiteral("0 dokumentów"));
    // Set by hand, because a run does not fill in the purpose.
    f.edtCelZlozenia->setValue(1);

    const QString path = dir.filePath(QStringLiteral("plik JPK.xml"));
    answers << path;
    f.actZapiszXML->trigger();
    EXPECT_EQ(recorder().count(), 0u) << (recorder().count() ? recorder().last().text().toStdString() : "");
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_EQ(proposed[0], QDir(cwd).filePath(QStringLiteral("JPK_VAT 2017-02-01 2017-02-28.xml")));
    EXPECT_TRUE(filters.contains(QStringLiteral("Pliki(*.xml)")));
    EXPECT_TRUE(filters.contains(QStringLiteral("Wszystkie pliki (*.*)")));
    EXPECT_EQ(f.FileName, path);
    EXPECT_EQ(QDir::currentPath(), cwd);
    // A save records the folder of the chosen path for the next JPK window.
    EXPECT_EQ(LastJpkFolder(), dir.path());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(JpkVat3SchemaErrors(bytes), QString());
    EXPECT_TRUE(bytes.contains("<tns:CelZlozenia>1</tns:CelZlozenia>"));
    EXPECT_TRUE(bytes.contains("<tns:DataWytworzeniaJPK>2017-03-01T09:05:07</tns:DataWytworzeniaJPK>"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("<tns:PelnaNazwa>Hurtownia „Żuraw” &amp; Syn</tns:PelnaNazwa>").toUtf8()));
    EXPECT_TRUE(bytes.contains("<tns:LiczbaWierszySprzedazy>2</tns:LiczbaWierszySprzedazy>"));
    // Without purchases the file leaves out their control element altogether, not writing one with
    // zeros.
    EXPECT_FALSE(bytes.contains("ZakupCtrl"));

    // The second save proposes the path of the first; a cancel keeps it.
    f.actZapiszXML->trigger();
    // No path was queued for this save, so the file dialog counts as cancelled.
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(proposed[1], path);
    EXPECT_EQ(f.FileName, path);

    // Another JPK window starts in the folder of the last save.
    // A window shown without a modal run frees itself when closed.
    auto& g = *new TRaportJPKVat3Form(nullptr, 0);
    g.show();
    processEvents();
    // This window has saved nothing yet, so its run builds the plain name and the folder comes
    // from the first window's save.
    run(g);
    g.actZapiszXML->trigger();
    ASSERT_EQ(proposed.size(), 3);
    EXPECT_EQ(proposed[2], QDir(dir.path()).filePath(QStringLiteral("JPK_VAT 2017-02-01 2017-02-28.xml")));
    grabToPng(&f, QStringLiteral("RaportJPKVat3Form"));
    f.close();
    g.close();
    // Takes the temporary folder out of the shared setting, as it is deleted when the test ends.
    SetLastJpkFolder(QString());
}

TEST_F(JpkVat3Window, ACancelledRunChangesNeitherTheHeaderNorTheFileName)
{
    // A window shown without a modal run frees itself when closed.
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    run(f, false);
    // Still the name from before any run, since it is rebuilt only after "Wykonaj".
    EXPECT_EQ(f.FileName, QStringLiteral("RaportJPKVat3.xml"));
    EXPECT_TRUE(f.edtDataOd->text().isEmpty());
    // The query waits for the dialog's result, so after Cancel the grid has not been opened at
    // all.
    EXPECT_FALSE(f.gridSprzedaz->IsOpen());
    f.close();
}

TEST_F(JpkVat3Window, ARegisterThatFailedToOpenShowsItsErrorAndNothingIsWritten)
{
    // A window shown without a modal run frees itself when closed.
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    run(f);
    // Makes sure the register was open, so that finding it closed below is the work of the failed
    // run.
    ASSERT_TRUE(f.gridZakup->IsOpen());
    // The next run cannot read the purchase register.
    exec(QStringLiteral("SAVEPOINT gone"));
    // The rename makes the purchase query fail as calling an unknown function. The argument types
    // are part of the name PostgreSQL looks up, so they must match the function's.
    exec(QStringLiteral("ALTER FUNCTION jpk_vat_zakup(date, date, boolean, boolean) RENAME TO jpk_vat_zakup_gone"));
    run(f);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    // A failed run must not leave the rows of the run before it on show, or they could be saved
    // under the new period.
    EXPECT_FALSE(f.gridZakup->IsOpen());
    // Restores the function's name and also ends the failed state: after an error PostgreSQL
    // accepts no other command in the transaction until a rollback.
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT gone"));

    // Drops the message of the run, so that the count of one below belongs to the save.
    recorder().clear();
    // Queued in case the file dialog did open; the empty proposed list shows that it did not, and
    // the path is then cleared.
    answers << QDir::temp().filePath(QStringLiteral("never-written.xml"));
    f.actZapiszXML->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("zamkniętym zbiorze danych")));
    EXPECT_TRUE(proposed.isEmpty());
    answers.clear();
    f.close();
}

TEST_F(JpkVat3Window, ARowThatTheFileCannotHoldIsShownAndNothingIsSaved)
{
    // Differs from sale() in having no street and no city, the one thing that keeps the row out of
    // the file.
    const int k = md().customer({.name = QStringLiteral("Bez adresu"), .nip = QStringLiteral("1234563218")});
    md().invoiceLine(md().invoice({.customer = k, .date = QStringLiteral("2017-02-10 10:00"),
                                   .number = QStringLiteral("5/2017")}),
                     {.goods = md().goods(), .netPrice = QStringLiteral("1.00")});
    // A window shown without a modal run frees itself when closed.
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    run(f);
    f.actZapiszXML->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    // The message names both the customer and the document, with the prefix "FV" before the stored
    // number, so the clerk can find the row.
    EXPECT_TRUE(recorder().last().text().contains(QStringLiteral("kontrahent „Bez adresu” dokumentu „FV 5/2017” nie ma adresu")));
    EXPECT_TRUE(proposed.isEmpty());
    f.close();
}

// The tax office refuses a file whose company NIP fails the check digit:
// the clerk is told before the save dialog, and nothing is written.
TEST_F(JpkVat3Window, AWrongCompanyNipIsShownBeforeTheSaveDialog)
{
    // The weighted sum of the first nine digits is 230, and 230 mod 11 = 10, which no single check
    // digit can match.
    exec(QStringLiteral("UPDATE PODMIOT SET NIP = '123-456-78-90'"));
    // A sale that is in order leaves the company's NIP as the one reason to refuse.
    sale(QStringLiteral("1/2017"));
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    run(f);
    answers << QStringLiteral("/nonexistent/never.xml");
    f.actZapiszXML->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("NIP firmy „1234567890” nie jest poprawnym polskim numerem NIP (dziesięć cyfr z właściwą "
                             "cyfrą kontrolną). Popraw NIP firmy w „Ustawieniach administracyjnych”.\nPlik nie został "
                             "zapisany."));
    EXPECT_TRUE(proposed.isEmpty());
    answers.clear();
    f.close();
}

TEST_F(JpkVat3Window, TheMenuLauncherOpensTheWindowBesideTheMainWindow)
{
    ShowRaportJPKVat3Form(nullptr, false, 1);
    TRaportJPKVat3Form* f = nullptr;
    // The launcher is given time to show its window; the pointer found by the last poll is used
    // below.
    ASSERT_TRUE(waitFor([&] { return (f = kel::test::VisibleTopLevel<TRaportJPKVat3Form>()) != nullptr; }));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("JPK VAT"));
    EXPECT_FALSE(dialogs.pending());
    EXPECT_EQ(recorder().count(), 0u);
    f->close();
}

TEST_F(JpkVat3Window, AFileThatCannotBeWrittenIsReportedAndTheChosenNameKept)
{
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    run(f);
    // The folder does not exist, so the write fails after the file dialog and not before it.
    const QString path = QStringLiteral("/nonexistent-folder-of-kel/plik.xml");
    answers << path;
    f.actZapiszXML->trigger();
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_FALSE(QFile::exists(path));
    // Unlike Cancel, a failed write keeps the chosen path, so the next save proposes it again.
    EXPECT_EQ(f.FileName, path);
    f.close();
    // Keeps the path of this attempt from deciding where the next window's proposal starts.
    SetLastJpkFolder(QString());
}

TEST_F(JpkVat3Window, ABlankPurposeIsWrittenAsZero)
{
    QTemporaryDir dir;
    auto& f = *new TRaportJPKVat3Form(nullptr, 0);
    f.show();
    processEvents();
    // Fills in the required period and leaves the purpose blank, which is the case under test.
    run(f);
    answers << dir.filePath(QStringLiteral("a.xml"));
    f.actZapiszXML->trigger();
    QFile file(dir.filePath(QStringLiteral("a.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A blank purpose is not an error: it becomes 0, and the schema check below accepts that.
    EXPECT_TRUE(bytes.contains("<tns:CelZlozenia>0</tns:CelZlozenia>"));
    EXPECT_EQ(JpkVat3SchemaErrors(bytes), QString());
    f.close();
    SetLastJpkFolder(QString());
}

// The base step of every JPK export: its period dialog and the default
// name, set whatever the dialog's result.
TEST_F(JpkVat3Window, TheBaseStepNamesTheFileAfterThePeriodEvenWhenCancelled)
{
    // The base form itself, on the stack and never shown, so it does not free itself.
    TRaportJPKForm f(nullptr, 0);
    EXPECT_EQ(f.FileName, QStringLiteral("RaportJPK.xml"));
    QString caption;
    dialogs.next(false, [&](TReportParamDialog& d) {
        caption = d.windowTitle();
        // The base step opens the plain period dialog, without the VAT flags.
        EXPECT_EQ(qobject_cast<TRaportJPKVatParamForm*>(&d), nullptr);
        choosePeriod(d, QDate(2017, 1, 1), QDate(2017, 1, 31));
    });
    // Called directly, as this is the step that the exports build on.
    f.Execute();
    EXPECT_FALSE(dialogs.pending());
    EXPECT_EQ(caption, QStringLiteral("Raport JPK"));
    // Here the name follows the dialog's period even after Cancel, while the VAT window keeps its
    // old name. The base prefix has no blank after it: "JPK" and "2017-01-01" run together.
    EXPECT_EQ(f.FileName, QStringLiteral("JPK2017-01-01 2017-01-31.xml"));
}
