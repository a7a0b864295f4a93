// The "JPK FA" window and its dialog against a company database: the
// company block read into the header, the required fields, what the dialog
// shows and hands back after "Wykonaj" and after Cancel, the choices
// remembered between windows, the currency code and file name of a run,
// the grids, and the file saved from them or refused. Each test's rows are
// rolled back.
#include "exchange/jpk/JpkFaExport.h"
#include "exchange/jpk/RaportJPKFa.h"
#include "exchange/jpk/RaportJPKFaParam.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/exchange/jpk/JpkWindowFixture.h"
#include "tests/reports/base/ReportFixture.h"

#include "core/MirtSettings.h"
#include "reports/base/ReportGrid.h"
#include "ui/GridLook.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace kel::test;

namespace {

// Each test starts from one known company row and one set of stored choices. Tests write invoices
// with sale(), open a window with shown(), and drive the parameter dialog through run(), which
// queues the answer before it triggers the action.
class JpkFaWindow : public JpkWindowFixture {
protected:
    void SetUp() override
    {
        // False means the test is skipped and there is no database, so nothing below may run. The
        // fixed time comes back in the saved file as 2017-02-01T09:05:07.
        if (!SetUpJpkWindow([] { return QDateTime(QDate(2017, 2, 1), QTime(9, 5, 7)); }))
            return;
        // A window stores its choices when it closes, so they are put back to one starting state
        // here; otherwise a test could open its dialog on what an earlier one chose.
        for (const QString& name : {JpkFaSettingWszystkie, JpkFaSettingPln, JpkFaSettingVatPln, JpkFaSettingFaktura,
                                    JpkFaSettingKorekta})
            WriteSettingBool(name, true);
        // With -1 the dialog opens on zł, as the DefaultsOk case below expects.
        WriteSettingInt(JpkFaSettingWalutaId, -1);
        // The values are picked to be awkward: the name has Polish quotation marks and an
        // ampersand that must be escaped in XML, the NIP has dashes, REGON begins with a zero that
        // reading it as a number would lose, and the address spans two lines.
        exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia „Żuraw” & Syn', NIP = '526-000-12-46', "
                            "NIPE = 'PL5260001246', REGON = '012345678', ADRES = 'ul. Krótka 2/5' || chr(13) || "
                            "chr(10) || '00-950 Warszawa', ULICA = 'Krótka', NR_DOMU = '2', NR_LOKALU = '5', "
                            "KOD_POCZTOWY = '00-950', MIEJSCOWOSC = 'Warszawa', GMINA = 'Warszawa', "
                            "POWIAT = 'Warszawa', WOJEWODZTWO = 'mazowieckie', POCZTA = 'Warszawa', KOD_KRAJU = 'PL', "
                            "KOD_URZEDU_SKARBOWEGO = '1471'"));
        // The euro's id depends on the database, so it is looked up by its code. No such row reads
        // as 0, and the currency is then added; tests compare with this id and never with a fixed
        // number.
        euro = value(QStringLiteral("SELECT ID FROM WALUTA WHERE NAZWA = 'EUR'")).toInt();
        if (!euro)
            euro = md().currency(QStringLiteral("EUR"), QStringLiteral("€"));
    }

    // Runs the window's report for January 2017 with Prepare applied to
    // the dialog before "Wykonaj" (or Cancel).
    void run(TRaportJPKFaForm& F, bool Ok = true, std::function<void(TRaportJPKFaParamForm&)> Prepare = {})
    {
        // The answer has to be queued before the action fires, because the dialog is answered
        // while the trigger is still running. The pending() check afterwards fails if no dialog
        // took it.
        dialogs.next(Ok, [Prepare](TReportParamDialog& d) {
            choosePeriod(d, QDate(2017, 1, 1), QDate(2017, 1, 31));
            // A failed ASSERT inside a lambda leaves only the lambda: the test is marked failed,
            // Prepare is skipped and run() goes on.
            auto* fa = qobject_cast<TRaportJPKFaParamForm*>(&d);
            ASSERT_NE(fa, nullptr);
            // Prepare comes after the period is chosen, so a test can still replace January with
            // other dates.
            if (Prepare)
                Prepare(*fa);
        });
        F.actWykonaj->trigger();
        EXPECT_FALSE(dialogs.pending());
    }
    // After close() the returned reference must not be used again, since the window deletes
    // itself. Tests that need a second window call this again and bind a new name.
    TRaportJPKFaForm& shown()
    {
        // A window shown without a modal run frees itself when closed.
        auto& f = *new TRaportJPKFaForm(nullptr, 0);
        f.show();
        processEvents();
        return f;
    }
    // Adds an invoice with one line of 100.00 net, dated 10 January 2017 so that it falls in the
    // period run() chooses. The tests expect 123.00 gross for each such invoice. Rate is the price
    // of one unit of Currency in PLN, such as 4.2.
    void sale(const QString& Number, int Currency = 0, const QString& Rate = QStringLiteral("1"))
    {
        // The customer is created on the first call and reused, so several sales in one test
        // belong to one buyer.
        if (!customer)
            customer = md().customer({.name = QStringLiteral("Odbiorca"), .nip = QStringLiteral("1234563218"),
                                      .street = QStringLiteral("ul. Długa 1"), .postCode = QStringLiteral("00-001"),
                                      .city = QStringLiteral("Łódź")});
        md().invoiceLine(md().invoice({.customer = customer, .date = QStringLiteral("2017-01-10 10:00"),
                                       .number = Number, .currency = Currency, .rate = Rate}),
                         {.goods = md().goods(), .netPrice = QStringLiteral("100.00")});
    }
    // The placeholder tells "no message at all" from a message with empty text, and last() is not
    // asked of an empty recorder.
    QString lastMessage() { return recorder().count() ? recorder().last().text() : QStringLiteral("<none>"); }

    int euro = 0;
    int customer = 0;
};

// The seven values of a dialog's result as "W<wszystkie> <id> '<symbol>' <pln><vat><fa><kor>".
QString valuesOf(const TJpkFaParams& P)
{
    // One currency with id 7 and symbol €, with only the VAT conversion off, gives "W0 7 '€'
    // 1011". One string compares all seven values at once, and a failure prints them together.
    return QStringLiteral("W%1 %2 '%3' %4%5%6%7")
        .arg(int(P.Wszystkie))
        .arg(P.WalutaID)
        .arg(P.Waluta)
        .arg(int(P.PLN))
        .arg(int(P.VatPLN))
        .arg(int(P.Faktura))
        .arg(int(P.Korekta));
}

} // namespace

TEST_F(JpkFaWindow, TheHeaderShowsTheCompanyAndAnUnrunWindowStopsAtTheFirstEmptyRequiredField)
{
    TRaportJPKFaForm& f = shown();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("JPK FA"));
    EXPECT_EQ(f.edtNazwa->text(), QStringLiteral("Hurtownia „Żuraw” & Syn"));
    // The row holds 526-000-12-46; the header shows the ten digits alone.
    EXPECT_EQ(f.edtNIP->text(), QStringLiteral("5260001246"));
    EXPECT_EQ(f.edtRegon->text(), QStringLiteral("012345678"));
    EXPECT_EQ(f.edtNrLokalu->text(), QStringLiteral("5"));
    EXPECT_EQ(f.edtKodUrzeduSkarbowego->text(), QStringLiteral("1471"));
    EXPECT_EQ(f.edtWojewodztwo->text(), QStringLiteral("mazowieckie"));
    EXPECT_TRUE(f.edtNazwa->isReadOnly());
    // The period stays empty until a report is run. That is why saving from this window stops at
    // „Data od”, although the company's own fields are filled.
    EXPECT_TRUE(f.edtDataOd->text().isEmpty());
    ASSERT_EQ(f.cmbCelZlozenia->count(), 2);
    EXPECT_EQ(f.cmbCelZlozenia->itemText(0), QStringLiteral("złożenie po raz pierwszy"));
    EXPECT_EQ(f.cmbCelZlozenia->itemText(1), QStringLiteral("złożenie korekty"));
    EXPECT_EQ(f.cmbCelZlozenia->currentIndex(), 0);
    EXPECT_EQ(f.pcJPKFa->tabText(0), QStringLiteral("Faktury"));
    EXPECT_EQ(f.pcJPKFa->tabText(1), QStringLiteral("Pozycje"));
    f.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Data od” musi być wypełnione"));
    // The required fields are checked before the save dialog opens: the chooser, which notes each
    // name it is given, was not called.
    EXPECT_TRUE(proposed.isEmpty());
    f.close();

    // A company without a house number stops there after a run; a street
    // and a flat number are not required.
    recorder().clear();
    // The first window has already read the company, so the change is made before a second one is
    // opened. That window is run first, as otherwise it would stop at the empty date again and not
    // reach the house number.
    exec(QStringLiteral("UPDATE PODMIOT SET NR_DOMU = '', ULICA = '', NR_LOKALU = ''"));
    TRaportJPKFaForm& g = shown();
    run(g);
    g.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Nr domu” musi być wypełnione.\n"
                                            "Uzupełnij je w „System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK”."));
    EXPECT_TRUE(proposed.isEmpty());
    g.close();
}

// The cases are built before any test has a database, so they cannot hold the euro's real id. They
// carry -2 in the given values and the word EURO in the expected result, and the test body puts
// the id in for both.
struct FaDialogCase {
    const char* name;
    TJpkFaParams given;  // WalutaID -2: the euro
    bool ok;
    std::function<void(TRaportJPKFaParamForm&)> change;
    const char* shown;  // radio value, combo text, the four boxes
    const char* back;   // valuesOf the result, "EURO" for the euro's id
};

// Deriving from the window fixture makes its SetUp run before each case, so the euro's id is known
// when the body replaces the markers.
class JpkFaParamDialog : public JpkFaWindow, public ::testing::WithParamInterface<FaDialogCase> {};

// The dialog's state is read before anything is changed, then the period and the case's controls
// are altered. The values handed back are compared afterwards, so what it shows and what it
// returns are checked apart.
TEST_P(JpkFaParamDialog, ShowsTheGivenValuesAndHandsBackItsProperties)
{
    const FaDialogCase& k = GetParam();
    TRaportJPKFaForm owner(nullptr, 0);
    // A copy, because the dialog writes its result into the structure it is given and the case
    // itself is const.
    TJpkFaParams p = k.given;
    if (p.WalutaID == -2)
        p.WalutaID = euro;
    QDate od(2017, 2, 1), dd(2017, 2, 28);
    QString shown;
    dialogs.next(k.ok, [&](TReportParamDialog& d) {
        auto& fa = *qobject_cast<TRaportJPKFaParamForm*>(&d);
        shown = QStringLiteral("%1 %2 %3%4%5%6")
                    .arg(fa.DokumentyValue())
                    .arg(fa.cmbWaluta->currentText())
                    .arg(int(fa.chkPLN->isChecked()))
                    .arg(int(fa.chkVatPLN->isChecked()))
                    .arg(int(fa.chkFaktura->isChecked()))
                    .arg(int(fa.chkKorekta->isChecked()));
        // April differs from the February passed in, so the dates checked after "Wykonaj" can only
        // have come from the dialog.
        choosePeriod(d, QDate(2017, 4, 1), QDate(2017, 4, 30));
        if (k.change)
            k.change(fa);
    });
    EXPECT_EQ(ShowRaportJPKFaParamForm(&owner, QStringLiteral("JPK FA"), od, dd, p), k.ok);
    EXPECT_EQ(shown, QString::fromUtf8(k.shown));
    QString back = QString::fromUtf8(k.back);
    // With a euro id of 3, "W0 EURO '€' 1111" becomes "W0 3 '€' 1111".
    back.replace(QLatin1String("EURO"), QString::number(euro));
    EXPECT_EQ(valuesOf(p), back);
    if (k.ok) {
        EXPECT_EQ(od, QDate(2017, 4, 1));
        EXPECT_EQ(dd, QDate(2017, 4, 30));
    }
}

// Builds the starting values of a case and leaves the symbol unset, which is why the cancelled
// case expects '' in its place. For example given(true, -2, true, false, true, true) means all
// documents, the euro, and boxes 1011.
TJpkFaParams given(bool Wszystkie, int Waluta, bool Pln = true, bool VatPln = true, bool Faktura = true,
                   bool Korekta = true)
{
    TJpkFaParams p;
    p.Wszystkie = Wszystkie;
    p.WalutaID = Waluta;
    p.PLN = Pln;
    p.VatPLN = VatPln;
    p.Faktura = Faktura;
    p.Korekta = Korekta;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JpkFaParamDialog,
    ::testing::Values(
        // "Wykonaj" on all documents still hands back the combo's currency.
        FaDialogCase{"DefaultsOk", given(true, -1), true, {}, "1 zł 1111", "W1 -1 'zł' 1111"},
        // The dialog always opens on all documents, the currency kept.
        FaDialogCase{"OneCurrencyChosenAgain", given(false, -2), true,
                   [](TRaportJPKFaParamForm& d) { d.rbWWalucie->setChecked(true); }, "1 € 1111",
                   "W0 EURO '€' 1111"},
        FaDialogCase{"BoxesOk", given(true, -2, true, false, true, true), true,
                   [](TRaportJPKFaParamForm& d) {
                       // The boxes open as 1011, in the order PLN, VAT in PLN, invoices,
                       // corrections. Clearing the first and the last leaves 0010.
                       d.chkPLN->setChecked(false);
                       d.chkKorekta->setChecked(false);
                   },
                   "1 € 1011", "W1 EURO '€' 0010"},
        // Cancel hands back what was given, without a symbol.
        FaDialogCase{"CancelKeepsTheGivenValues", given(false, -2, true, false, false, true), false,
                   [](TRaportJPKFaParamForm& d) {
                       // Each control touched here moves away from its shown value, so the boxes
                       // read 1111 at Cancel. The result must still be the given 1001 with the
                       // euro, which shows that nothing leaks out of a cancelled dialog.
                       d.rbWWalucie->setChecked(true);
                       d.chkVatPLN->setChecked(true);
                       d.chkFaktura->setChecked(true);
                       d.cmbWaluta->setCurrentIndex(d.cmbWaluta->findText(QStringLiteral("zł")));
                   },
                   "1 € 1001", "W0 EURO '' 1001"}),
    [](const auto& info) { return std::string(info.param.name); });

// A currency the list does not hold shows none; "Wykonaj" takes the row the
// currency list stands on, its first; an empty list gives 0 and no symbol.
TEST_F(JpkFaWindow, TheDialogTakesTheFirstCurrencyWhenNoneIsShownAndNoneFromAnEmptyList)
{
    TRaportJPKFaForm owner(nullptr, 0);
    // The expected row is asked of the database instead of being written down, so the test does
    // not depend on which currencies are there.
    const int first = value(QStringLiteral("select id from waluta limit 1")).toInt();
    const QString firstSymbol = value(QStringLiteral("select symbol from waluta limit 1")).toString();
    // An id that no currency is expected to have, so the combo opens without a selection.
    TJpkFaParams p = given(true, 987654);
    QDate od, dd;
    QString combo;
    dialogs.next(true, [&](TReportParamDialog& d) {
        combo = qobject_cast<TRaportJPKFaParamForm*>(&d)->cmbWaluta->currentText();
        choosePeriod(d, QDate(2017, 1, 1), QDate(2017, 1, 31));
        // The layout check and the picture are made in here because the dialog is open only while
        // it is being answered.
        EXPECT_EQ(untidyPlaces(&d), QStringList());
        grabToPng(&d, QStringLiteral("RaportJPKFaParamForm"));
    });
    ASSERT_TRUE(ShowRaportJPKFaParamForm(&owner, QStringLiteral("JPK FA"), od, dd, p));
    EXPECT_EQ(combo, QString());
    EXPECT_EQ(p.WalutaID, first);
    EXPECT_EQ(p.Waluta, firstSymbol);

    // In PostgreSQL a temporary table is found before a permanent one of the same name, so an
    // unqualified waluta now means this empty one. The real table is untouched, and the temporary
    // one goes with the test's transaction.
    exec(QStringLiteral("CREATE TEMP TABLE waluta (id integer, nazwa varchar(100), symbol varchar(10)) "
                        "ON COMMIT DROP"));
    dialogs.next(true, [&](TReportParamDialog& d) {
        combo = QString::number(qobject_cast<TRaportJPKFaParamForm*>(&d)->cmbWaluta->count());
        choosePeriod(d, QDate(2017, 1, 1), QDate(2017, 1, 31));
    });
    // p still holds the first currency from the call above, so the 0 and the empty symbol below
    // show that an empty list overwrites the earlier result.
    ASSERT_TRUE(ShowRaportJPKFaParamForm(&owner, QStringLiteral("JPK FA"), od, dd, p));
    EXPECT_EQ(combo, QStringLiteral("0"));
    EXPECT_EQ(p.WalutaID, 0);
    EXPECT_EQ(p.Waluta, QString());
}

// One window is run with changed choices and closed, the stored settings are read directly, and a
// second window is opened to see them come back.
TEST_F(JpkFaWindow, TheChoicesAreStoredOnCloseAndShownByTheNextWindow)
{
    {
        TRaportJPKFaForm& f = shown();
        run(f, true, [this](TRaportJPKFaParamForm& d) {
            d.rbWWalucie->setChecked(true);
            d.cmbWaluta->setCurrentIndex(d.cmbWaluta->findData(euro));
            d.chkKorekta->setChecked(false);
            d.chkVatPLN->setChecked(false);
        });
        EXPECT_FALSE(f.Params.Wszystkie);
        EXPECT_EQ(f.Params.WalutaID, euro);
        f.close();
    }
    // The fallback passed to each read is different from the expected value, so a setting that was
    // not stored fails the check instead of passing by its default.
    EXPECT_FALSE(ReadSettingBool(JpkFaSettingWszystkie, true));
    EXPECT_EQ(ReadSettingInt(JpkFaSettingWalutaId, -1), euro);
    EXPECT_TRUE(ReadSettingBool(JpkFaSettingPln, false));
    EXPECT_FALSE(ReadSettingBool(JpkFaSettingVatPln, true));
    EXPECT_TRUE(ReadSettingBool(JpkFaSettingFaktura, false));
    EXPECT_FALSE(ReadSettingBool(JpkFaSettingKorekta, true));

    TRaportJPKFaForm& g = shown();
    QString seen;
    // The dialog is cancelled: it is opened only to look at what it shows, and the same run then
    // proves that Cancel reads no data.
    run(g, false, [&](TRaportJPKFaParamForm& d) {
        seen = QStringLiteral("%1 %2 %3%4").arg(d.DokumentyValue()).arg(d.cmbWaluta->currentText())
                   .arg(int(d.chkVatPLN->isChecked())).arg(int(d.chkKorekta->isChecked()));
    });
    // The radio is back on all documents although "one currency" was stored, while the euro and
    // the two cleared boxes are kept.
    EXPECT_EQ(seen, QStringLiteral("1 € 00"));
    // A cancelled run leaves the window unread.
    EXPECT_TRUE(g.edtDataOd->text().isEmpty());
    EXPECT_EQ(g.FileName, QStringLiteral("RaportJPKFa.xml"));
    EXPECT_FALSE(g.gridFA->IsOpen());
    g.close();
}

TEST_F(JpkFaWindow, SavesTheShownDocumentsUnderTheProposedName)
{
    // Two invoices of 100.00 net give every total below: two documents, 246,00 gross and 200,00
    // net over two lines. The grid footers write the amounts with a comma, the file with a dot.
    sale(QStringLiteral("1/01/2017"));
    sale(QStringLiteral("2/01/2017"));
    TRaportJPKFaForm& f = shown();
    run(f);
    EXPECT_EQ(f.edtDataOd->text(), QStringLiteral("2017-01-01"));
    EXPECT_EQ(f.edtDataDo->text(), QStringLiteral("2017-01-31"));
    EXPECT_EQ(f.edtWaluta->text(), QStringLiteral("PLN"));
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_FA PLN 2017-01-01 2017-01-31.xml"));
    ASSERT_EQ(f.gridFA->RowCount(), 2);
    EXPECT_EQ(f.gridFA->Value(0, QStringLiteral("p_2a")).toString(), QStringLiteral("FS 1/01/2017"));
    EXPECT_EQ(f.gridFA->FooterText(QStringLiteral("p_2a")), QStringLiteral("2 dokumentów"));
    EXPECT_EQ(f.gridFA->FooterText(QStringLiteral("p_15")), QStringLiteral("246,00"));
    EXPECT_EQ(f.gridPozycjeFA->RowCount(), 2);
    EXPECT_EQ(f.gridPozycjeFA->FooterText(QStringLiteral("p_11")), QStringLiteral("200,00"));
    // Flags show as boxes, not as words.
    int p16 = -1;
    // The column is found by its field name, so the test keeps working when columns are added or
    // moved.
    for (int i = 0; i < f.gridFA->Columns().size(); ++i)
        if (f.gridFA->Columns().at(i).Field == QLatin1String("p_16"))
            p16 = i;
    ASSERT_GE(p16, 0);
    // The index is used again further down to scroll the grid, so the report must not be run in
    // between: reloading the rows could make it invalid.
    const QModelIndex flag = f.gridFA->View->model()->index(0, p16);
    EXPECT_EQ(flag.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(f.gridFA->View->model()->headerData(p16, Qt::Horizontal).toString(),
              QStringLiteral("P_16 Metoda kasowa"));
    // A copy or a spreadsheet of the grid still says it in words.
    EXPECT_EQ(GridCellText(f.gridFA->View, 0, p16), QStringLiteral("Nie"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plik JPK_FA.xml"));
    answers << path;
    f.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("<none>"));
    ASSERT_EQ(proposed.size(), 1);
    // Only the end is compared, because the folder in front of the name depends on the machine.
    EXPECT_TRUE(proposed[0].endsWith(QStringLiteral("/JPK_FA PLN 2017-01-01 2017-01-31.xml"))) << proposed[0].toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The whole file is held against the schema first; the checks after it look for values a
    // schema cannot judge, such as the right currency and totals.
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Fa1), QString());
    EXPECT_TRUE(bytes.contains("<DataWytworzeniaJPK>2017-02-01T09:05:07</DataWytworzeniaJPK>"));
    EXPECT_TRUE(bytes.contains("<DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>"));
    // The ampersand of the company's name must arrive as an entity, while the Polish quotation
    // marks stay as they are in UTF-8.
    EXPECT_TRUE(bytes.contains(QStringLiteral("<etd:PelnaNazwa>Hurtownia „Żuraw” &amp; Syn</etd:PelnaNazwa>").toUtf8()));
    EXPECT_TRUE(bytes.contains("<etd:Wojewodztwo>mazowieckie</etd:Wojewodztwo>"));
    EXPECT_TRUE(bytes.contains("<LiczbaFaktur>2</LiczbaFaktur>"));
    EXPECT_TRUE(bytes.contains("<WartoscFaktur>246.00</WartoscFaktur>"));
    EXPECT_TRUE(bytes.contains("<WartoscWierszyFaktur>200.00</WartoscWierszyFaktur>"));
    // The header's captions and fields fit (the report window's own size
    // is the base's).
    QStringList untidy = untidyPlaces(&f);
    untidy.removeIf([](const QString& Line) { return Line.contains(QLatin1String("off the screen")); });
    EXPECT_EQ(untidy, QStringList());
    grabToPng(&f, QStringLiteral("RaportJPKFaForm"));
    // Brings the flag column into view, so that the second picture shows the boxes.
    f.gridFA->View->scrollTo(flag);
    grabToPng(&f, QStringLiteral("RaportJPKFaForm-flagi"));
    f.pcJPKFa->setCurrentIndex(1);
    EXPECT_EQ(f.ActiveGrid(), f.gridPozycjeFA);
    grabToPng(&f, QStringLiteral("RaportJPKFaForm-pozycje"));
    f.close();
    // The folder of this save is a temporary one, deleted when the test ends, so it is not left
    // behind as the remembered folder.
    SetLastJpkFolder(QString());
}

// One currency's documents: the header names the ISO code kept as the
// currency's name beside its symbol, PLN once amounts and VAT are both
// converted, and the proposed file name names what the header says; one
// conversion without the other is refused before the save dialog.
TEST_F(JpkFaWindow, OneCurrencyIsNamedByItsCodeAndConvertedAmountsByPln)
{
    sale(QStringLiteral("1/01/2017"), euro, QStringLiteral("4.2"));
    sale(QStringLiteral("2/01/2017"));
    TRaportJPKFaForm& f = shown();
    // Returns a function for run() to call later, when the dialog is open. The two flags are
    // captured by value because the outer call has ended by then.
    auto euroOnly = [this](bool Converted, bool TaxConverted) {
        return [this, Converted, TaxConverted](TRaportJPKFaParamForm& d) {
            d.rbWWalucie->setChecked(true);
            d.cmbWaluta->setCurrentIndex(d.cmbWaluta->findData(euro));
            d.chkPLN->setChecked(Converted);
            d.chkVatPLN->setChecked(TaxConverted);
        };
    };
    run(f, true, euroOnly(false, false));
    // The parameters carry the symbol, as the dialog shows it, while the header and the file name
    // need the three-letter code.
    EXPECT_EQ(f.Params.Waluta, QStringLiteral("€"));
    EXPECT_EQ(f.edtWaluta->text(), QStringLiteral("EUR"));
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_FA EUR 2017-01-01 2017-01-31.xml"));
    // The second sale was made without a currency, so only the euro invoice is left.
    ASSERT_EQ(f.gridFA->RowCount(), 1);
    EXPECT_EQ(f.gridFA->Value(0, QStringLiteral("p_15")).toString(), QStringLiteral("123.00"));
    QTemporaryDir dir;
    const QByteArray bytes = saveTo(f, dir.filePath(QStringLiteral("eur.xml")));
    EXPECT_EQ(lastMessage(), QStringLiteral("<none>"));
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Fa1), QString());
    EXPECT_TRUE(bytes.contains("<DomyslnyKodWaluty>EUR</DomyslnyKodWaluty>"));

    run(f, true, euroOnly(true, true));
    EXPECT_EQ(f.edtWaluta->text(), QStringLiteral("PLN"));
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_FA PLN 2017-01-01 2017-01-31.xml"));
    // 123.00 euro at a rate of 4.2 is 516.60 PLN.
    EXPECT_EQ(f.gridFA->Value(0, QStringLiteral("p_15")).toString(), QStringLiteral("516.60"));
    const QByteArray converted = saveTo(f, dir.filePath(QStringLiteral("pln.xml")));
    EXPECT_EQ(lastMessage(), QStringLiteral("<none>"));
    EXPECT_EQ(JpkSchemaErrors(converted, JpkSchema::Fa1), QString());
    EXPECT_TRUE(converted.contains("<DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>"));

    // With amounts converted but VAT not, the header still says EUR, since PLN is shown only when
    // both are converted.
    run(f, true, euroOnly(true, false));
    EXPECT_EQ(f.edtWaluta->text(), QStringLiteral("EUR"));
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_FA EUR 2017-01-01 2017-01-31.xml"));
    // The two saves above left their names in the list. It is emptied so that the check at the end
    // speaks of this attempt alone.
    proposed.clear();
    f.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Dokument „FS 1/01/2017” jest w walucie EUR, a zaznaczono tylko „Wartości w "
                                            "PLN wg. kursu”. Plik podaje wszystkie kwoty w jednej walucie: zaznacz oba "
                                            "przeliczenia („Wartości w PLN wg. kursu” i „Podatek VAT w PLN wg. kursu”) "
                                            "albo odznacz oba.\nPlik nie został zapisany."));
    EXPECT_TRUE(proposed.isEmpty());
    f.close();
    SetLastJpkFolder(QString());
}

TEST_F(JpkFaWindow, AFileTheStructureCannotHoldIsRefusedBeforeTheSaveDialog)
{
    sale(QStringLiteral("1/01/2017"));
    TRaportJPKFaForm& f = shown();
    run(f);
    // The second entry is „złożenie korekty”, a purpose that version 1 of the structure does not
    // have.
    f.cmbCelZlozenia->setCurrentIndex(1);
    // An answer is ready, so a save dialog opened by mistake would go on to a path that cannot be
    // written instead of being quietly cancelled.
    answers << QStringLiteral("/nonexistent/never.xml");
    f.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Plik JPK_FA(1) składa się tylko z celem „złożenie po raz pierwszy”: jego "
                                            "struktura nie ma celu „złożenie korekty”. Wybierz w polu „Cel złożenia” "
                                            "pozycję „złożenie po raz pierwszy”.\nPlik nie został zapisany."));
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_TRUE(proposed.isEmpty());

    // A month without documents.
    recorder().clear();
    // The purpose is set back to the allowed one, so that the empty month is the only reason left
    // to refuse.
    f.cmbCelZlozenia->setCurrentIndex(0);
    // run() would choose January 2017, where the sale lies, so the dialog is answered here
    // directly with a month that has no documents.
    dialogs.next(true, [](TReportParamDialog& d) { choosePeriod(d, QDate(2016, 1, 1), QDate(2016, 1, 31)); });
    f.actWykonaj->trigger();
    EXPECT_EQ(f.gridFA->RowCount(), 0);
    EXPECT_EQ(f.gridFA->FooterText(QStringLiteral("p_2a")), QStringLiteral("0 dokumentów"));
    f.actZapiszXML->trigger();
    EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("W wybranym okresie nie ma faktur ani korekt")))
        << lastMessage().toStdString();
    EXPECT_TRUE(proposed.isEmpty());
    answers.clear();
    f.close();
}

TEST_F(JpkFaWindow, ALineQueryThatFailedShowsItsErrorAndNothingIsWritten)
{
    sale(QStringLiteral("1/01/2017"));
    TRaportJPKFaForm& f = shown();
    run(f);
    // The lines grid is open after a good run; without this check, finding it closed later would
    // not prove that the failed query closed it.
    ASSERT_TRUE(f.gridPozycjeFA->IsOpen());
    // PostgreSQL refuses further statements in a transaction once one has failed. The savepoint
    // gives the test a place to return to without losing the sale.
    exec(QStringLiteral("SAVEPOINT gone"));
    // With the function renamed, the query for invoice lines fails while the rest of the report
    // can still be read. The argument types name the exact function to rename.
    exec(QStringLiteral("ALTER FUNCTION jpk_pozycje_fa(date, date, boolean, integer, boolean, boolean, boolean) "
                        "RENAME TO jpk_pozycje_fa_gone"));
    run(f);
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    EXPECT_FALSE(f.gridPozycjeFA->IsOpen());
    // Ends the failed state and gives the function its name back. The window is not run again, so
    // its lines grid stays closed for the save below.
    exec(QStringLiteral("ROLLBACK TO SAVEPOINT gone"));

    // The query's error is cleared away, so the message checked next can only come from the
    // attempt to save.
    recorder().clear();
    answers << QDir::temp().filePath(QStringLiteral("never-written.xml"));
    f.actZapiszXML->trigger();
    // The save is refused because the lines' data set is closed, and this happens before a file
    // name is asked for. A file with invoices but no lines is not written.
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("zamkniętym zbiorze danych"))) << lastMessage().toStdString();
    EXPECT_TRUE(proposed.isEmpty());
    answers.clear();
    f.close();
}

TEST_F(JpkFaWindow, TheMenuLauncherOpensTheWindowBesideTheMainWindow)
{
    ShowRaportJPKFaForm(nullptr, false, 1);
    TRaportJPKFaForm* f = nullptr;
    // The window may appear only after the launcher has returned, so the test waits until a
    // visible one is found. The assignment inside the condition keeps the pointer for the checks
    // that follow.
    ASSERT_TRUE(waitFor([&] { return (f = kel::test::VisibleTopLevel<TRaportJPKFaForm>()) != nullptr; }));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("JPK FA"));
    // The window runs only from its own button.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Opening from the menu must bring up no message either, such as one about the empty period.
    EXPECT_EQ(recorder().count(), 0u);
    f->close();
}
