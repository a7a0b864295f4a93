// The "JPK MAG" window and its dialog against a company database holding
// the warehouse documents of February 2017: the company block read into
// the header, the required fields, the warehouse list of the dialog and
// what it hands back after "Wykonaj" and after Cancel, the file name and
// the eight grids of a run, and the file saved from them or refused. Each
// test's rows are rolled back.
#include "exchange/jpk/RaportJPKMag.h"
#include "exchange/jpk/RaportJPKMagParam.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/exchange/jpk/JpkWindowFixture.h"
#include "tests/reports/base/ReportFixture.h"
#include "tests/updater/jpk/JpkMagDocuments.h"

#include "reports/base/ReportGrid.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace kel::test;

namespace {

// Drives the warehouse report window the way a clerk does: the fixture writes a company row and
// February documents to the database, a test opens the form, triggers its actions and then reads
// the header, the grids, the messages and the bytes on disk. Each modal dialog is answered from a
// queue, so the answer must be queued before the action that opens the dialog, and the path of a
// save before the save action. The helpers share the warehouse ids, the second of the clock and
// the temporary folder. The dialog's own cases run on the same fixture without showing the window.
class JpkMagWindow : public JpkWindowFixture {
protected:
    void SetUp() override
    {
        // The clock reads the member second at each call, through the captured this, so a test can
        // move the time stamp between two saves: 7 gives 09:05:07, 8 gives 09:05:08. If the base
        // cannot set up, nothing below may touch the database.
        if (!SetUpJpkWindow([this] { return QDateTime(QDate(2017, 3, 1), QTime(9, 5, second)); }))
            return;
        // There is no WHERE, so every row of PODMIOT is changed and none is added. The NIP is
        // stored with hyphens to show that the header drops them, and the name holds Polish
        // quotes, a Polish letter and an ampersand to exercise UTF-8 and the XML escape.
        exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia „Żuraw” & Syn', NIP = '526-000-12-46', "
                            "REGON = '012345678', ULICA = 'Krótka', NR_DOMU = '2', NR_LOKALU = '5', "
                            "KOD_POCZTOWY = '00-950', MIEJSCOWOSC = 'Warszawa', GMINA = 'Warszawa', "
                            "POWIAT = 'Warszawa', WOJEWODZTWO = 'mazowieckie', POCZTA = 'Warszawa', KOD_KRAJU = 'PL', "
                            "KOD_WALUTY = 'PLN', KOD_URZEDU_SKARBOWEGO = '1471'"));
        docs = AddJpkMagDocuments(main());
    }

    // Runs the window's report for February 2017 with the warehouse
    // Warehouse (0: "-wszystkie-") chosen before "Wykonaj" (or Cancel).
    void run(TRaportJPKMagForm& F, int Warehouse, bool Ok = true)
    {
        // Queued before the trigger below, because the handler runs while the dialog is open
        // inside that call. An ASSERT in the handler leaves the handler and not the test.
        dialogs.next(Ok, [Warehouse](TReportParamDialog& d) {
            choosePeriod(d, QDate(2017, 2, 1), QDate(2017, 2, 28));
            auto* mag = qobject_cast<TRaportJPKMagParamForm*>(&d);
            ASSERT_NE(mag, nullptr);
            // The entry is found by the id stored with it, so the choice does not depend on the
            // order of the list. An id that is not listed gives index -1, which clears the
            // selection.
            mag->cmbMagazyn->setCurrentIndex(mag->cmbMagazyn->findData(Warehouse));
        });
        F.actWykonaj->trigger();
        // Proves that the action opened its dialog; an unused answer would otherwise be taken by a
        // later one.
        EXPECT_FALSE(dialogs.pending());
    }
    // Opens a window and lets the event loop finish showing it. The reference is good until
    // close(), so a test closes the window as its last use of it.
    TRaportJPKMagForm& shown()
    {
        // A window shown without a modal run frees itself when closed.
        auto& f = *new TRaportJPKMagForm(nullptr, 0);
        f.show();
        processEvents();
        return f;
    }
    // Saves the shown file to Name in a folder of the test; its bytes.
    QByteArray save(TRaportJPKMagForm& F, const QString& Name)
    {
        // The path goes into the queue first, since the file dialog takes its answer from there.
        // When the window refuses to save, no file appears, the result is an empty array and the
        // path stays queued for the test to clear.
        const QString path = dir.filePath(Name);
        answers << path;
        F.actZapiszXML->trigger();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString lastMessage() { return recorder().count() ? recorder().last().text() : QStringLiteral("<none>"); }
    // Puts one field of all rows into a single string, so one comparison covers the number of
    // rows, their order and their values. An empty value still leaves its separator. A grid
    // without rows and a grid with one empty value both give "", so emptiness is tested with
    // RowCount.
    static QString gridRows(const TReportGrid* Grid, const QString& Field)
    {
        QStringList rows;
        for (int i = 0; i < Grid->RowCount(); ++i)
            rows << Grid->Value(i, Field).toString();
        return rows.join(QLatin1Char('|'));
    }

    // Ids of the three test warehouses, known only after SetUp has inserted them.
    JpkMagDocuments docs;
    int second = 7;
    // One folder for each test, removed with its files when the fixture is destroyed.
    QTemporaryDir dir;
};

} // namespace

// Walks the required fields in two steps. The first window has a full company but no period, so it
// stops at "Data od"; the second has been run and so has a period, but its company lacks a house
// number.
TEST_F(JpkMagWindow, TheHeaderShowsTheCompanyAndAnUnrunWindowStopsAtDataOd)
{
    TRaportJPKMagForm& f = shown();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("JPK MAG"));
    // The name a window carries until a run builds one from the warehouse and the period.
    EXPECT_EQ(f.FileName, QStringLiteral("RaportJPKMag.xml"));
    EXPECT_EQ(f.edtNazwa->text(), QStringLiteral("Hurtownia „Żuraw” & Syn"));
    // Stored as 526-000-12-46; the header shows the digits alone.
    EXPECT_EQ(f.edtNIP->text(), QStringLiteral("5260001246"));
    EXPECT_EQ(f.edtRegon->text(), QStringLiteral("012345678"));
    EXPECT_EQ(f.edtNrLokalu->text(), QStringLiteral("5"));
    EXPECT_EQ(f.edtKodWaluty->text(), QStringLiteral("PLN"));
    EXPECT_EQ(f.edtKodUrzeduSkarbowego->text(), QStringLiteral("1471"));
    EXPECT_EQ(f.edtWojewodztwo->text(), QStringLiteral("mazowieckie"));
    // Only the REGON may be typed in.
    for (QLineEdit* e : f.pnlHeader->findChildren<QLineEdit*>())
        EXPECT_EQ(e->isReadOnly(), e != f.edtRegon) << e->objectName().toStdString();
    QStringList hints;
    for (QLabel* l : f.pnlHeader->findChildren<QLabel*>())
        if (!l->toolTip().isEmpty())
            hints << l->text() + QLatin1Char('=') + l->toolTip();
    // findChildren follows the object tree and not the places on the screen; sorting frees the
    // comparison from that order.
    hints.sort();
    EXPECT_EQ(hints, QStringList({"Firma:=Nazwa pełna podmiotu", "Kod urzędu:=Kod urzędu skarbowego"}));
    ASSERT_EQ(f.cmbCelZlozenia->count(), 2);
    EXPECT_EQ(f.cmbCelZlozenia->itemText(0), QStringLiteral("złożenie po raz pierwszy"));
    EXPECT_EQ(f.cmbCelZlozenia->itemText(1), QStringLiteral("złożenie korekty"));
    EXPECT_EQ(f.cmbCelZlozenia->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < f.pcJPK->count(); ++i)
        tabs << f.pcJPK->tabText(i);
    EXPECT_EQ(tabs, QStringList({"PZ", "Pozycje PZ", "WZ", "Pozycje WZ", "RW", "Pozycje RW", "MM", "Pozycje MM"}));
    EXPECT_EQ(f.pcJPK->currentIndex(), 0);
    EXPECT_EQ(f.ActiveGrid(), f.gridPZ);
    f.actZapiszXML->trigger();
    // The period comes from a run and not from the company data, so this message lacks the second
    // sentence that tells where to fill in a company field.
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Data od” musi być wypełnione"));
    // The required fields are checked before the file dialog opens, so no name has been proposed.
    EXPECT_TRUE(proposed.isEmpty());
    f.close();

    // A company without a house number stops there after a run; a street
    // and a flat number are not required.
    recorder().clear();
    // Must come before the next window is opened, as that one reads the company into its header.
    exec(QStringLiteral("UPDATE PODMIOT SET NR_DOMU = '', ULICA = '', NR_LOKALU = ''"));
    TRaportJPKMagForm& g = shown();
    // Without this run the save would stop at "Data od" again and never reach the house number.
    run(g, 0);
    g.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Nr domu” musi być wypełnione.\n"
                                            "Uzupełnij je w „System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK”."));
    EXPECT_TRUE(proposed.isEmpty());
    g.close();
}

// One run of the dialog. The cases are built before any test has inserted its warehouses, so they
// name them, and idOf and nameOf translate between names and ids.
struct MagDialogCase {
    const char* name;
    const char* given;   // the warehouse handed in: "" for 0, a name, "?" for an id of none
    bool ok;
    const char* choose;  // chosen in the dialog: nullptr for nothing, "" for "-wszystkie-"
    const char* shown;   // what the combo box showed first
    const char* back;    // "<id name> '<name>' '<symbol>'" handed back
};

class JpkMagParamDialog : public JpkMagWindow, public ::testing::WithParamInterface<MagDialogCase> {
protected:
    // Any name other than "Główny" and "Sklep" stands for the third warehouse, so a new case must
    // spell those two exactly.
    int idOf(const char* Name)
    {
        const QString n = QString::fromUtf8(Name);
        if (n.isEmpty())
            return 0;
        if (n == QLatin1String("?"))
            return 987654;
        return n == QStringLiteral("Główny") ? docs.MagA : n == QStringLiteral("Sklep") ? docs.MagB : docs.MagC;
    }
    // The way back from idOf for 0 and the first two warehouses. Other ids come out as their
    // number, which makes an unexpected one readable in a failure.
    QString nameOf(int Id)
    {
        return Id == 0 ? QStringLiteral("0") : Id == docs.MagA ? QStringLiteral("Główny") : Id == docs.MagB ? QStringLiteral("Sklep")
                                                                                                           : QString::number(Id);
    }
};

TEST_P(JpkMagParamDialog, PreselectsTheGivenWarehouseAndHandsBackItsRow)
{
    const MagDialogCase& k = GetParam();
    TRaportJPKMagForm owner(nullptr, 0);
    // Starts in January, so that finding February at the end proves the dates were handed back.
    QDate od(2017, 1, 1), dd(2017, 1, 31);
    int id = idOf(k.given);
    // Filled with a value no case expects: the dialog has to overwrite both, with the warehouse's
    // name and symbol after "Wykonaj" and with empty strings after Cancel.
    QString name = QStringLiteral("stale"), symbol = QStringLiteral("stale");
    QString shown;
    QStringList list;
    dialogs.next(k.ok, [&](TReportParamDialog& d) {
        auto& mag = *qobject_cast<TRaportJPKMagParamForm*>(&d);
        // Read before the choice below, as this is the preselection and not the result.
        shown = mag.cmbMagazyn->currentText();
        for (int i = 0; i < mag.cmbMagazyn->count(); ++i)
            list << mag.cmbMagazyn->itemText(i);
        choosePeriod(d, QDate(2017, 2, 1), QDate(2017, 2, 28));
        // A null choose leaves the preselection alone, while "" passes through idOf to 0, the id
        // of "-wszystkie-".
        if (k.choose)
            mag.cmbMagazyn->setCurrentIndex(mag.cmbMagazyn->findData(idOf(k.choose)));
    });
    EXPECT_EQ(ShowRaportJPKMagParamForm(&owner, QStringLiteral("JPK MAG"), od, dd, id, name, symbol), k.ok);
    EXPECT_EQ(shown, QString::fromUtf8(k.shown));
    // Traced for AnotherChosen: id 0 goes in, "Główny" is chosen, the id of the first warehouse
    // comes back, and the line reads "Główny 'Główny' 'G'".
    EXPECT_EQ(QStringLiteral("%1 '%2' '%3'").arg(nameOf(id), name, symbol), QString::fromUtf8(k.back));
    // "-wszystkie-" first, then the warehouses by name.
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.first(), QStringLiteral("-wszystkie-"));
    // Compares places and not fixed indexes, so other warehouses in the database may stand between
    // these.
    EXPECT_LT(list.indexOf(QStringLiteral("Główny")), list.indexOf(QStringLiteral("Sklep")));
    EXPECT_LT(list.indexOf(QStringLiteral("Sklep")), list.indexOf(QStringLiteral("Trzeci")));
    // Expected of the cancelled case too: Cancel keeps the warehouse but still hands back the
    // period chosen in the dialog.
    EXPECT_EQ(od, QDate(2017, 2, 1));
    EXPECT_EQ(dd, QDate(2017, 2, 28));
}

// The function at the end turns the name of a case into the suffix of its test, so the names must
// differ and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, JpkMagParamDialog,
    ::testing::Values(MagDialogCase{"ZeroPreselectsAll", "", true, nullptr, "-wszystkie-", "0 '-wszystkie-' 'A-Z'"},
                      MagDialogCase{"AWarehouseById", "Sklep", true, nullptr, "Sklep", "Sklep 'Sklep' 'S'"},
                      MagDialogCase{"AllChosen", "Sklep", true, "", "Sklep", "0 '-wszystkie-' 'A-Z'"},
                      MagDialogCase{"AnotherChosen", "", true, "Główny", "-wszystkie-", "Główny 'Główny' 'G'"},
                      MagDialogCase{"AnIdOfNoWarehouseShowsAll", "?", true, nullptr, "-wszystkie-", "0 '-wszystkie-' 'A-Z'"},
                      // Cancel hands back the warehouse given, without name and symbol.
                      MagDialogCase{"CancelKeepsTheGivenWarehouse", "Sklep", false, "Główny", "Sklep", "Sklep '' ''"}),
    [](const auto& info) { return std::string(info.param.name); });

// "-wszystkie-": 0 to every query, in the name of the file and in Magazyn;
// the grids show the functions' rows, counted and summed in their footers.
TEST_F(JpkMagWindow, AllWarehousesFillEveryGridAndSaveAValidFile)
{
    TRaportJPKMagForm& f = shown();
    run(f, 0);
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_MAG -wszystkie- 2017-02-01 2017-02-28.xml"));
    EXPECT_EQ(f.edtDataOd->text(), QStringLiteral("2017-02-01"));
    EXPECT_EQ(f.edtDataDo->text(), QStringLiteral("2017-02-28"));
    EXPECT_EQ(f.edtMagazyn->text(), QStringLiteral("-wszystkie-"));
    EXPECT_EQ(f.WarehouseId, 0);
    // All eight queries must have run with the same warehouse; a grid left out would mix two
    // selections in one file.
    for (const TReportGrid* g : f.Grids()) {
        EXPECT_TRUE(g->IsOpen()) << g->objectName().toStdString();
        EXPECT_EQ(g->Param(QStringLiteral("MAGAZYN")).toInt(), 0);
    }
    EXPECT_EQ(gridRows(f.gridPZ, QStringLiteral("numerpz")), QStringLiteral("PZ 1/02/2017|PZ 2/02/2017|PZ 3/02/2017"));
    // Two invoices of one receipt share a cell, and the third receipt has none, hence the trailing
    // separator.
    EXPECT_EQ(gridRows(f.gridPZ, QStringLiteral("numerfapz")), QStringLiteral("ORG/7|ORG/8, ORG/9|"));
    EXPECT_EQ(f.gridPZ->FooterText(QStringLiteral("numerpz")), QStringLiteral("3 dokumentów"));
    // The footer is text for the screen, with a decimal comma; the file must carry the same sum as
    // 52.55.
    EXPECT_EQ(f.gridPZ->FooterText(QStringLiteral("wartoscpz")), QStringLiteral("52,55"));
    // The grid shows the receipt without lines as the function gives it.
    EXPECT_EQ(f.gridPozycjePZ->RowCount(), 3);
    EXPECT_EQ(f.gridPozycjePZ->FooterText(QStringLiteral("iloscprzyjetapz")), QStringLiteral("15,000"));
    EXPECT_EQ(gridRows(f.gridWZ, QStringLiteral("numerwz")), QStringLiteral("WZ 1/02/2017|WZD 2/02/2017"));
    EXPECT_EQ(gridRows(f.gridRW, QStringLiteral("numerrw")), QStringLiteral("WW 1/02/2017"));
    EXPECT_EQ(gridRows(f.gridMM, QStringLiteral("skadmm")), QStringLiteral("Główny"));
    EXPECT_EQ(gridRows(f.gridPozycjeMM, QStringLiteral("wartoscpozycjimm")), QStringLiteral("8.52"));
    // The columns each page shows, in their order; the moves' lines name
    // no goods and no warehouse.
    const std::pair<const TReportGrid*, const char*> shownColumns[] = {
        {f.gridPZ, "Numer|Data|Wartość|Data otrzymania|Dostawca|Numer Faktury|Data faktury|Magazyn"},
        {f.gridPozycjePZ, "Numer |Kod towaru|Nazwa towaru|Ilość |j.m.|Cena|Wartość|Magazyn"},
        {f.gridWZ, "Numer|Data|Wartość|Data wydania|Odbiorca|Numer faktury|Data faktury|Magazyn"},
        {f.gridPozycjeWZ, "Numer|Kod towaru|Nazwa towaru|Ilośc wydana|j.m.|Cena|Wartość|Magazyn"},
        {f.gridRW, "Numer|Data|Wartość|Data wydania|Skąd|Dokąd|Magazyn"},
        {f.gridPozycjeRW, "Numer|Kod towaru|Nazwa towaru|Ilość|j.m.|Cena|Wartość|Magazyn"},
        {f.gridMM, "Numer|Data|Wartość|Data wydania|Skąd|Dokąd"},
        {f.gridPozycjeMM, "Numer|Kod towaru|Ilość|j.m.|Cena|Wartość"},
    };
    for (const auto& [grid, captions] : shownColumns) {
        QStringList shownCaptions;
        const QHeaderView* header = grid->View->horizontalHeader();
        // Goes by visual position, because a header can show its columns in another order than the
        // model holds them. The logical index then gives the hidden state and the caption.
        for (int visual = 0; visual < header->count(); ++visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                shownCaptions << grid->Model->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
        EXPECT_EQ(shownCaptions.join(QLatin1Char('|')), QString::fromUtf8(captions)) << grid->objectName().toStdString();
    }

    const QByteArray bytes = save(f, QStringLiteral("plik JPK_MAG.xml"));
    EXPECT_EQ(lastMessage(), QStringLiteral("<none>"));
    ASSERT_EQ(proposed.size(), 1);
    // Only the end is compared, since the folder in front depends on the last save or the current
    // folder.
    EXPECT_TRUE(proposed[0].endsWith(QStringLiteral("/JPK_MAG -wszystkie- 2017-02-01 2017-02-28.xml")))
        << proposed[0].toStdString();
    // The checker returns the errors as text, so an empty string means a valid file.
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Mag1), QString());
    EXPECT_TRUE(bytes.contains("<Magazyn>-wszystkie-</Magazyn>"));
    EXPECT_TRUE(bytes.contains("<DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>"));
    EXPECT_TRUE(bytes.contains("<etd:REGON>012345678</etd:REGON>"));
    // The ampersand has to arrive as &amp; and the quotes as UTF-8 bytes; the header field above
    // keeps the plain text.
    EXPECT_TRUE(bytes.contains(QStringLiteral("<etd:PelnaNazwa>Hurtownia „Żuraw” &amp; Syn</etd:PelnaNazwa>").toUtf8()));
    EXPECT_TRUE(bytes.contains("<LiczbaPZ>3</LiczbaPZ>"));
    EXPECT_TRUE(bytes.contains("<SumaPZ>52.55</SumaPZ>"));
    // Three receipts are counted and the grid has three rows, but the row of the receipt without
    // lines is left out of the file: 3 - 1 = 2.
    EXPECT_EQ(QString::fromUtf8(bytes).count(QStringLiteral("<PZWiersz>")), 2);
    // The move's own value is summed, not its line: the one line in the grid is worth 8.52.
    EXPECT_TRUE(bytes.contains("<SumaMM>10.02</SumaMM>"));
    // A save replaces the proposed name by the full path that was chosen.
    EXPECT_EQ(f.FileName, dir.filePath(QStringLiteral("plik JPK_MAG.xml")));

    // The header's captions and fields fit (the report window's own size
    // is the base's).
    QStringList untidy = untidyPlaces(&f);
    untidy.removeIf([](const QString& Line) { return Line.contains(QLatin1String("off the screen")); });
    EXPECT_EQ(untidy, QStringList());
    grabToPng(&f, QStringLiteral("RaportJPKMagForm"));
    f.pcJPK->setCurrentIndex(1);
    grabToPng(&f, QStringLiteral("RaportJPKMagForm-pozycje-pz"));
    // Page 7 is "Pozycje MM"; ActiveGrid has to follow the page.
    f.pcJPK->setCurrentIndex(7);
    EXPECT_EQ(f.ActiveGrid(), f.gridPozycjeMM);
    grabToPng(&f, QStringLiteral("RaportJPKMagForm-pozycje-mm"));
    f.close();
}

// A second run with another warehouse replaces every grid, the file name
// and the warehouse; a cancelled one leaves them.
TEST_F(JpkMagWindow, ASecondRunReplacesEveryGridAndACancelledOneKeepsThem)
{
    TRaportJPKMagForm& f = shown();
    run(f, 0);
    ASSERT_EQ(f.gridPZ->RowCount(), 3);
    // The same window is run again on purpose, so that rows left over from the first run would
    // show up below.
    run(f, docs.MagB);
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_MAG Sklep 2017-02-01 2017-02-28.xml"));
    EXPECT_EQ(f.edtMagazyn->text(), QStringLiteral("Sklep"));
    for (const TReportGrid* g : f.Grids())
        EXPECT_EQ(g->Param(QStringLiteral("MAGAZYN")).toInt(), docs.MagB);
    EXPECT_EQ(gridRows(f.gridPZ, QStringLiteral("numerpz")), QStringLiteral("PZ 2/02/2017"));
    EXPECT_EQ(gridRows(f.gridPozycjePZ, QStringLiteral("numer2pz")), QStringLiteral("PZ 2/02/2017"));
    EXPECT_EQ(gridRows(f.gridWZ, QStringLiteral("numerwz")), QStringLiteral("WZD 2/02/2017"));
    EXPECT_EQ(gridRows(f.gridPozycjeWZ, QStringLiteral("numer2wz")), QStringLiteral("WZD 2/02/2017"));
    // The first run had one document here, so zero rows prove that the grid was replaced and not
    // skipped for lack of data.
    EXPECT_EQ(f.gridRW->RowCount(), 0);
    EXPECT_EQ(f.gridPozycjeRW->RowCount(), 0);
    // The single move, which leaves "Główny", is listed for "Sklep" as well.
    EXPECT_EQ(f.gridMM->RowCount(), 1);
    EXPECT_EQ(f.gridPozycjeMM->RowCount(), 1);
    const QByteArray bytes = save(f, QStringLiteral("sklep.xml"));
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Mag1), QString());
    EXPECT_TRUE(bytes.contains("<Magazyn>Sklep</Magazyn>"));
    // A kind of document without rows leaves out its whole element.
    EXPECT_FALSE(bytes.contains("<RW>"));

    recorder().clear();
    // Chooses a third state on purpose: if Cancel let anything through, the checks below would see
    // "Główny".
    run(f, docs.MagA, false);
    // Still the path of the last save and not a newly built name.
    EXPECT_EQ(f.FileName, dir.filePath(QStringLiteral("sklep.xml")));
    EXPECT_EQ(f.edtMagazyn->text(), QStringLiteral("Sklep"));
    EXPECT_EQ(gridRows(f.gridPZ, QStringLiteral("numerpz")), QStringLiteral("PZ 2/02/2017"));
    // The next dialog starts from the warehouse the cancelled one had.
    EXPECT_EQ(f.WarehouseId, docs.MagB);
    EXPECT_EQ(recorder().count(), 0u);
    f.close();
}

// Saving twice writes the same file but for its time stamp.
TEST_F(JpkMagWindow, TwoSavesDifferOnlyInTheirTimeStamp)
{
    TRaportJPKMagForm& f = shown();
    run(f, 0);
    const QByteArray first = save(f, QStringLiteral("pierwszy.xml"));
    // The window's clock picks this up at the next save; nothing else changes between the two.
    second = 8;
    const QByteArray again = save(f, QStringLiteral("drugi.xml"));
    // Stops here if the first save wrote nothing, before the contents are compared.
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, again);
    EXPECT_TRUE(first.contains("<DataWytworzeniaJPK>2017-03-01T09:05:07</DataWytworzeniaJPK>"));
    EXPECT_TRUE(again.contains("<DataWytworzeniaJPK>2017-03-01T09:05:08</DataWytworzeniaJPK>"));
    // [^<]* ends at the next tag, so one stamp is cut out and not everything up to the last
    // closing tag.
    const QRegularExpression stamp(QStringLiteral("<DataWytworzeniaJPK>[^<]*</DataWytworzeniaJPK>"));
    EXPECT_EQ(QString::fromUtf8(first).remove(stamp), QString::fromUtf8(again).remove(stamp));
    f.close();
}

TEST_F(JpkMagWindow, TheCorrectionPurposeIsRefusedAndNothingIsWritten)
{
    TRaportJPKMagForm& f = shown();
    run(f, 0);
    // Index 1 is "złożenie korekty"; the run before it rules out a stop at an empty period.
    f.cmbCelZlozenia->setCurrentIndex(1);
    const QByteArray bytes = save(f, QStringLiteral("korekta.xml"));
    EXPECT_EQ(lastMessage(), QStringLiteral("Plik JPK_MAG(1) składa się tylko z celem „złożenie po raz pierwszy”: jego "
                                            "struktura nie ma celu „złożenie korekty”. Wybierz w polu „Cel złożenia” "
                                            "pozycję „złożenie po raz pierwszy”.\nPlik nie został zapisany."));
    EXPECT_EQ(recorder().last().kind(), kel::ui::DialogKind::Error);
    // The refusal comes before the file dialog, so the clerk is not asked for a name first.
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("korekta.xml"))));
    // The path queued by save() was never taken; without this it would stay behind as an unused
    // answer.
    answers.clear();
    f.close();
}

// A warehouse's name is no path: a separator in it becomes "_" in the
// proposed file name, while the file names the warehouse as it is.
TEST_F(JpkMagWindow, AWarehouseNameWithASeparatorProposesAFileInTheSaveFolder)
{
    // Added before the run, whose dialog has to list it. It has no documents, so the test also
    // covers a valid file without any.
    const int hala = md().warehouse(QStringLiteral("Hala A/B"), QStringLiteral("H"));
    TRaportJPKMagForm& f = shown();
    run(f, hala);
    EXPECT_EQ(f.FileName, QStringLiteral("JPK_MAG Hala A_B 2017-02-01 2017-02-28.xml"));
    EXPECT_EQ(f.edtMagazyn->text(), QStringLiteral("Hala A/B"));
    const QByteArray bytes = save(f, QStringLiteral("hala.xml"));
    ASSERT_EQ(proposed.size(), 1);
    // fileName() takes what follows the last separator. Had the slash stayed, this would be "B
    // 2017-02-01 2017-02-28.xml" in a folder "JPK_MAG Hala A".
    EXPECT_EQ(QFileInfo(proposed[0]).fileName(), QStringLiteral("JPK_MAG Hala A_B 2017-02-01 2017-02-28.xml"));
    EXPECT_TRUE(bytes.contains("<Magazyn>Hala A/B</Magazyn>"));
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Mag1), QString());
    f.close();
}

TEST_F(JpkMagWindow, TheDialogFitsItsTexts)
{
    // Never shown and owned by the stack, so it does not free itself as the shown windows do.
    TRaportJPKMagForm owner(nullptr, 0);
    QDate od, dd;
    int id = 0;
    QString name, symbol;
    // The texts and the layout are checked in the handler, as the dialog can be examined while it
    // is open.
    dialogs.next(false, [&](TReportParamDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("JPK MAG"));
        EXPECT_EQ(qobject_cast<TRaportJPKMagParamForm*>(&d)->lblMagazyn->text(), QStringLiteral("Magazyn:"));
        EXPECT_EQ(untidyPlaces(&d), QStringList());
        grabToPng(&d, QStringLiteral("RaportJPKMagParamForm"));
    });
    EXPECT_FALSE(ShowRaportJPKMagParamForm(&owner, QStringLiteral("JPK MAG"), od, dd, id, name, symbol));
}

TEST_F(JpkMagWindow, TheMenuLauncherOpensTheWindowBesideTheMainWindow)
{
    ShowRaportJPKMagForm(nullptr, false, 1);
    TRaportJPKMagForm* f = nullptr;
    // Polls for the window instead of expecting it at once, and keeps the pointer it finds for the
    // checks below.
    ASSERT_TRUE(waitFor([&] { return (f = kel::test::VisibleTopLevel<TRaportJPKMagForm>()) != nullptr; }));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("JPK MAG"));
    // The window runs only from its own button.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(recorder().count(), 0u);
    f->close();
}
