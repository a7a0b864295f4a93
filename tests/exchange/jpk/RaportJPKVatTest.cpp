// The "JPK-Vat" window (the second variant of the VAT register file)
// against a company database: the company block read into the locked
// header, the required fields, the two registers of a run with their
// captions and footers, the file saved under the name the window keeps,
// a cancelled dialog, the flags shared with the "JPK VAT" window, and the
// launcher. Each test's rows are rolled back.
#include "exchange/jpk/RaportJPKVat.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "exchange/jpk/RaportJPKVatParam.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/exchange/jpk/JpkTestSupport.h"
#include "tests/exchange/jpk/JpkWindowFixture.h"
#include "tests/reports/base/ReportFixture.h"

#include "core/MirtSettings.h"
#include "reports/base/ReportGrid.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include <memory>

using namespace kel::test;

namespace {

// Fixture for the tests of this window. Each test opens a window on a company row and a clock
// fixed in SetUp, adds its own sales and purchases, answers the parameter dialog through run(),
// and then compares the grids, the recorded messages and the saved file. The answer to a dialog
// has to be queued before the action that opens it, because the action does not return to the test
// in between.
class JpkVatWindow : public JpkWindowFixture {
protected:
    void SetUp() override
    {
        // The clock is pinned to 1 March 2017, 09:05:07, so the creation time in the saved file
        // can be compared as a literal. When the base cannot set itself up, the settings and the
        // company row are left alone.
        if (!SetUpJpkWindow([] { return QDateTime(QDate(2017, 3, 1), QTime(9, 5, 7)); }))
            return;
        // Every kind of document starts switched on. Closing a window stores its flags, so without
        // this a test would depend on what was stored before it.
        for (const QString& name : JpkVatFlagSettings)
            WriteSettingBool(name, true);
        // The values are picked for what they exercise: the NIP is stored with dashes but shown as
        // digits, and the name holds Polish quotes and an ampersand that the XML has to escape.
        // The statement has no WHERE, so it sets every row of PODMIOT.
        exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia „Żuraw” & Syn', NIP = '526-000-12-46', "
                            "REGON = '012345678', ULICA = 'Krótka', NR_DOMU = '2', NR_LOKALU = '5', "
                            "KOD_POCZTOWY = '00-950', MIEJSCOWOSC = 'Warszawa', GMINA = 'Warszawa', "
                            "POWIAT = 'Warszawa', WOJEWODZTWO = 'mazowieckie', POCZTA = 'Warszawa', KOD_KRAJU = 'PL', "
                            "KOD_WALUTY = 'PLN', KOD_URZEDU_SKARBOWEGO = '1471'"));
    }

    template <class TForm>
    TForm& shown()
    {
        return shownWindow<TForm>();
    }
    // Runs the window's report for February 2017 (or From..To) with Prepare
    // applied to the dialog before "Wykonaj" (or Cancel).
    void run(TRaportJPKForm& F, bool Ok = true, DialogAnswerer::Prepare Prepare = {},
             const QDate& From = QDate(2017, 2, 1), const QDate& To = QDate(2017, 2, 28))
    {
        // The answer is queued before the action is triggered. The dates and Prepare are captured
        // by value, and Prepare comes after the period is chosen, so it sees the dialog with the
        // dates set and can still change them.
        dialogs.next(Ok, [Prepare, From, To](TReportParamDialog& d) {
            choosePeriod(d, From, To);
            if (Prepare)
                Prepare(d);
        });
        F.actWykonaj->trigger();
        // An answer still waiting here means that the dialog never opened, which would make the
        // checks after run() meaningless.
        EXPECT_FALSE(dialogs.pending());
    }
    void sale(const QString& Number, const QString& Date, const QString& Price = QStringLiteral("100.00"))
    {
        // The customer is made at the first sale and shared by the later ones of the same test. It
        // has a street and a city because the file is refused for a sale to a customer without an
        // address.
        if (!m_customer)
            m_customer = md().customer({.name = QStringLiteral("Odbiorca"), .nip = QStringLiteral("1234563218"),
                                        .street = QStringLiteral("ul. Długa 1"), .city = QStringLiteral("Łódź")});
        md().invoiceLine(md().invoice({.customer = m_customer, .date = Date, .number = Number}),
                         {.goods = md().goods(), .netPrice = Price});
    }
    void purchase(const QString& Number)
    {
        // The purchase goes in as plain SQL, the header first, since its line needs the new id.
        // Both dates of the header lie in February 2017, the default period of run(). The line is
        // 1 × 200 net, and the register shows 46,00 of tax for it, which is 23%.
        const int supplier = md().customer({.name = QStringLiteral("Hurtownia"), .nip = QStringLiteral("526-000-12-46"),
                                            .street = QStringLiteral("ul. Szeroka 9"), .city = QStringLiteral("Poznań")});
        const int fz = insertId(main(),
                                QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, "
                                               "KURSWALUTY) VALUES (TIMESTAMP '2017-02-06 10:00', DATE '2017-02-02', "
                                               ":F, -1, :N, 1)"),
                                {supplier, Number});
        insertId(main(),
                 QStringLiteral("INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
                                "VALUES (:F, 1, :T, -7, 1, 200)"),
                 {fz, md().goods()});
    }
    // Joins one field of all rows in grid order, so a single comparison covers the values, their
    // order and the number of rows, as in "1|2". A grid without rows gives an empty string.
    static QString column(const TReportGrid* Grid, const QString& Field)
    {
        QStringList rows;
        for (int i = 0; i < Grid->RowCount(); ++i)
            rows << Grid->Value(i, Field).toString();
        return rows.join(QLatin1Char('|'));
    }
    // Gives one character per check box, 1 for checked, in the order listed below: "1111110" means
    // that just chkZakupKorekta is off. A dialog of another type fails the expectation and yields
    // an empty string instead of a null dereference.
    static QString flagsShown(TReportParamDialog& D)
    {
        auto* v = qobject_cast<TRaportJPKVatParamForm*>(&D);
        EXPECT_NE(v, nullptr);
        QString shown;
        if (v)
            for (QCheckBox* b : {v->chkSprzedazFaktura, v->chkSprzedazParagon, v->chkSprzedazKorekta,
                                 v->chkSprzedazZakupFaktura, v->chkSprzedazZakupKorekta, v->chkZakupFaktura,
                                 v->chkZakupKorekta})
                shown += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return shown;
    }
    // The placeholder keeps last() from being called on an empty recorder, as this text is also
    // streamed into failure messages when no message was expected.
    QString lastMessage() { return recorder().count() ? recorder().last().text() : QStringLiteral("<none>"); }

    // Holds the files a test saves; the directory is deleted with the fixture, so nothing is left
    // for the next test.
    QTemporaryDir dir;

private:
    // Zero means not created yet. GoogleTest builds a new fixture for each test, so an id never
    // outlives the rows it belongs to.
    int m_customer = 0;
};

} // namespace

// Walks the check of required fields from stop to stop. After every change to the company row a
// new window is opened, and the recorder is cleared so that lastMessage() belongs to the current
// step.
TEST_F(JpkVatWindow, TheHeaderShowsTheCompanyLockedAndAnUnrunWindowStopsAtDataOd)
{
    auto& f = shown<TRaportJPKVatForm>();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("JPK-Vat"));
    EXPECT_EQ(f.FileName, QStringLiteral("RaportJPKVat.xml"));
    // The two period edits are expected empty: they are filled by a run, not from the company
    // record.
    const QList<std::pair<QLineEdit*, const char*>> company = {
        {f.edtNazwa, "Hurtownia „Żuraw” & Syn"}, {f.edtNIP, "5260001246"},        {f.edtRegon, "012345678"},
        {f.edtUlica, "Krótka"},                   {f.edtNrDomu, "2"},               {f.edtNrLokalu, "5"},
        {f.edtKodPocztowy, "00-950"},             {f.edtMiejscowosc, "Warszawa"},   {f.edtPoczta, "Warszawa"},
        {f.edtGmina, "Warszawa"},                 {f.edtPowiat, "Warszawa"},        {f.edtWojewodztwo, "mazowieckie"},
        {f.edtKodKraju, "PL"},                    {f.edtWaluta, "PLN"},             {f.edtKodUrzeduSkarbowego, "1471"},
        {f.edtDataOd, ""},                        {f.edtDataDo, ""},
    };
    for (const auto& [edit, text] : company) {
        // The object name is streamed because the assertion sits in a loop and its line alone
        // would not tell which edit differs.
        EXPECT_EQ(edit->text(), QString::fromUtf8(text)) << edit->objectName().toStdString();
        EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
    }
    ASSERT_EQ(f.cmbCelZlozenia->count(), 2);
    EXPECT_EQ(f.cmbCelZlozenia->currentText(), QStringLiteral("złożenie po raz pierwszy"));
    EXPECT_EQ(f.cmbCelZlozenia->itemText(1), QStringLiteral("złożenie korekty"));
    EXPECT_TRUE(f.cmbCelZlozenia->isEnabled());
    EXPECT_EQ(f.pcJPKVat->currentIndex(), 0);
    EXPECT_EQ(f.pcJPKVat->tabText(0), QStringLiteral("Sprzedaż "));
    EXPECT_EQ(f.pcJPKVat->tabText(1), QStringLiteral("Zakup"));
    EXPECT_FALSE(f.gridSprzedaz->IsOpen());
    // Sixteen fields, checked in this order, each by its edit.
    QStringList required;
    // Pairs each caption with the edit it is bound to, so a wrong order and a wrong binding both
    // show up. An entry without a control would end right after the equals sign.
    for (int i = 0; i < f.RequiredFields().Count(); ++i) {
        const TRequiredFields::Entry e = f.RequiredFields().GetEntry(i);
        required << e.Caption + QLatin1Char('=') + (e.Control ? e.Control->objectName() : QString());
    }
    EXPECT_EQ(required, QStringList({"Nazwa pełna podmiotu=edtNazwa", "Data od=edtDataOd", "Data do=edtDataDo",
                                     "Kod waluty=edtWaluta", "Kod urzędu skarbowego=edtKodUrzeduSkarbowego",
                                     "NIP=edtNIP", "Kod kraju=edtKodKraju", "Ulica=edtUlica", "Nr domu=edtNrDomu",
                                     "Nr lokalu=edtNrLokalu", "Kod pocztowy=edtKodPocztowy",
                                     "Miejscowość=edtMiejscowosc", "Województwo=edtWojewodztwo", "Gmina=edtGmina",
                                     "Powiat=edtPowiat", "Poczta=edtPoczta"}));
    // The company name is filled, so the first empty field is the second in the list, "Data od".
    // Its message names no settings page, as the period does not come from the company record. No
    // file name was proposed, so the check stops before the file dialog.
    f.actZapiszXML->trigger();
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Data od” musi być wypełnione"));
    EXPECT_TRUE(proposed.isEmpty());
    f.close();

    // The company record decides the first stop; an empty tax office comes
    // after the period and the currency.
    recorder().clear();
    // The period is empty here as well, but the name is first in the list and therefore wins.
    exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = NULL"));
    auto& g = shown<TRaportJPKVatForm>();
    g.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Nazwa pełna podmiotu” musi być wypełnione.\n"
                                            "Uzupełnij je w „System → Ustawienia administracyjne → Dane podmiotu drukowane na dokumentach”."));
    g.close();
    recorder().clear();
    // Two fields are emptied at once to test the order. The run fills the period, so the check
    // passes the name, both dates and the currency and stops at the tax office, the fifth;
    // "Poczta" is the sixteenth and is not reached.
    exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Firma', KOD_URZEDU_SKARBOWEGO = '', POCZTA = ''"));
    auto& h = shown<TRaportJPKVatForm>();
    run(h);
    h.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Kod urzędu skarbowego” musi być wypełnione.\n"
                                            "Uzupełnij je w „System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK”."));
    // The message box shows the place whole.
    {
        // The box is built again from the recorded request. It has to be shown and its events
        // processed before its layout can be measured; the unique_ptr deletes it at the end of the
        // block.
        std::unique_ptr<TMirtDialogForm> box(CreateMirtDialog(recorder().last().request));
        box->show();
        processEvents();
        EXPECT_EQ(untidyPlaces(box.get()), QStringList());
        grabToPng(box.get(), QStringLiteral("RaportJPKVat-KodUrzeduBrak"));
    }
    h.close();
    // A company without a flat number stops at it, after the house number.
    recorder().clear();
    // POCZTA is still empty from the previous update, yet the flat number, tenth in the list, is
    // reported before it.
    exec(QStringLiteral("UPDATE PODMIOT SET KOD_URZEDU_SKARBOWEGO = '1471', NR_LOKALU = ''"));
    auto& l = shown<TRaportJPKVatForm>();
    run(l);
    l.actZapiszXML->trigger();
    EXPECT_EQ(lastMessage(), QStringLiteral("Pole „Nr lokalu” musi być wypełnione.\n"
                                            "Uzupełnij je w „System → Ustawienia administracyjne → Dane podmiotu dla raportów JPK”."));
    EXPECT_TRUE(proposed.isEmpty());
    l.close();
}

TEST_F(JpkVatWindow, SavesTheShownRegistersUnderTheNameItKeeps)
{
    sale(QStringLiteral("12/2017"), QStringLiteral("2017-02-10 10:00"));
    // The negative price makes the footers differ from a plain sum of absolute values and puts a
    // minus sign into the file.
    sale(QStringLiteral("3/2017"), QStringLiteral("2017-02-11 10:00"), QStringLiteral("-50.00"));
    purchase(QStringLiteral("Z/1"));
    // Remembered before the window opens, since the name it keeps at first is relative and the
    // proposed path is expected to be resolved against this directory.
    const QString cwd = QDir::currentPath();
    auto& f = shown<TRaportJPKVatForm>();
    run(f);
    EXPECT_EQ(recorder().count(), 0u) << lastMessage().toStdString();
    EXPECT_EQ(f.FileName, QStringLiteral("RaportJPKVat.xml"));
    EXPECT_EQ(f.edtDataOd->text(), QStringLiteral("2017-02-01"));
    EXPECT_EQ(f.edtDataDo->text(), QStringLiteral("2017-02-28"));
    // The function's own numbers and order (by date).
    EXPECT_EQ(column(f.gridSprzedaz, QStringLiteral("lpsprzedazy")), QStringLiteral("1|2"));
    EXPECT_EQ(column(f.gridSprzedaz, QStringLiteral("dowodsprzedazy")), QStringLiteral("FV 12/2017|FV 3/2017"));
    // The number column counts rows, the amount columns add them up: 100 − 50 = 50 net, and 23 −
    // 11.50 = 11.50 tax. The grid writes a decimal comma, the file further down a point.
    EXPECT_EQ(f.gridSprzedaz->FooterText(QStringLiteral("lpsprzedazy")), QStringLiteral("2 dokumentów"));
    EXPECT_EQ(f.gridSprzedaz->FooterText(QStringLiteral("k_19")), QStringLiteral("50,00"));
    EXPECT_EQ(f.gridSprzedaz->FooterText(QStringLiteral("podateknalezny")), QStringLiteral("11,50"));
    EXPECT_EQ(f.gridZakup->FooterText(QStringLiteral("lpzakupu")), QStringLiteral("1 dokumentów"));
    EXPECT_EQ(f.gridZakup->FooterText(QStringLiteral("k_46")), QStringLiteral("46,00"));
    QStringList captions;
    // Columns are looked up by field name, so the test does not depend on their order. The
    // captions are compared exactly, spaces included.
    for (const QString& field : {QStringLiteral("lpsprzedazy"), QStringLiteral("nrkontrahenta"),
                                 QStringLiteral("datawystawienia"), QStringLiteral("k_18"), QStringLiteral("k_31")})
        captions << f.gridSprzedaz->Model->headerData(f.gridSprzedaz->Model->fieldIndex(field), Qt::Horizontal).toString();
    for (const QString& field : {QStringLiteral("lpzakupu"), QStringLiteral("nazwadostawcy"), QStringLiteral("k_43")})
        captions << f.gridZakup->Model->headerData(f.gridZakup->Model->fieldIndex(field), Qt::Horizontal).toString();
    EXPECT_EQ(captions, QStringList({"Lp ", "NIP/VATUE", "Data wykonania", "K_18  Vat 8%", "K_31", "Lp", "Nazwa dostwcy",
                                     "K_43"}));

    // The second entry, the correction, must reach the file as purpose 2.
    f.cmbCelZlozenia->setCurrentIndex(1);
    const QString path = dir.filePath(QStringLiteral("rejestr.xml"));
    // The path is queued for the file dialog before the save is triggered. The window first
    // proposes its own name and afterwards keeps the full path it was given.
    answers << path;
    f.actZapiszXML->trigger();
    EXPECT_EQ(recorder().count(), 0u) << lastMessage().toStdString();
    ASSERT_EQ(proposed.size(), 1);
    EXPECT_EQ(proposed[0], QDir(cwd).filePath(QStringLiteral("RaportJPKVat.xml")));
    EXPECT_EQ(f.FileName, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The schema check covers the structure; the lines after it cover values that a valid file
    // could still have wrong, such as the escaped name, the sign and the row count.
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Vat2), QString());
    EXPECT_TRUE(bytes.contains("<CelZlozenia>2</CelZlozenia>"));
    EXPECT_TRUE(bytes.contains("<DataWytworzeniaJPK>2017-03-01T09:05:07</DataWytworzeniaJPK>"));
    EXPECT_TRUE(bytes.contains("<DomyslnyKodWaluty>PLN</DomyslnyKodWaluty>"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("<etd:PelnaNazwa>Hurtownia „Żuraw” &amp; Syn</etd:PelnaNazwa>").toUtf8()));
    EXPECT_TRUE(bytes.contains("<K_19>-50.00</K_19>"));
    EXPECT_TRUE(bytes.contains("<LiczbaWierszySprzedazy>2</LiczbaWierszySprzedazy>"));
    EXPECT_TRUE(bytes.contains("<PodatekNalezny>11.50</PodatekNalezny>"));
    EXPECT_TRUE(bytes.contains("<ZakupWiersz typ=\"G\">"));

    // A second run numbers from 1 again and the name stays the chosen one.
    run(f);
    EXPECT_EQ(column(f.gridSprzedaz, QStringLiteral("lpsprzedazy")), QStringLiteral("1|2"));
    EXPECT_EQ(column(f.gridZakup, QStringLiteral("lpzakupu")), QStringLiteral("1"));
    EXPECT_EQ(f.FileName, path);
    f.resize(1000, 560);
    grabToPng(&f, QStringLiteral("RaportJPKVatForm"));
    f.pcJPKVat->setCurrentIndex(1);
    grabToPng(&f, QStringLiteral("RaportJPKVatForm-zakup"));
    f.close();
}

TEST_F(JpkVatWindow, AnEmptyPeriodSavesTheHeaderAndTheCompanyAlone)
{
    auto& f = shown<TRaportJPKVatForm>();
    // No test data is added, so both registers are empty for July 2016. The file then has neither
    // register rows nor their control elements under the root, and still has to match the schema.
    run(f, true, {}, QDate(2016, 7, 1), QDate(2016, 7, 31));
    EXPECT_EQ(f.gridSprzedaz->RowCount(), 0);
    EXPECT_EQ(f.gridZakup->RowCount(), 0);
    const QString path = dir.filePath(QStringLiteral("lipiec.xml"));
    answers << path;
    f.actZapiszXML->trigger();
    EXPECT_EQ(recorder().count(), 0u) << lastMessage().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(RootChildren(bytes), QStringList({"Naglowek", "Podmiot1"}));
    EXPECT_TRUE(bytes.contains("<DataOd>2016-07-01</DataOd>"));
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Vat2), QString());
    f.close();
}

TEST_F(JpkVatWindow, ACancelledDialogKeepsTheListsAndThePeriodEdits)
{
    sale(QStringLiteral("1/2017"), QStringLiteral("2017-02-10 10:00"));
    // This sale lies in the period of the cancelled dialog. Had Cancel run the report anyway, the
    // list would show FV 2/2017.
    sale(QStringLiteral("2/2017"), QStringLiteral("2017-04-10 10:00"));
    auto& f = shown<TRaportJPKVatForm>();
    run(f);
    ASSERT_EQ(f.gridSprzedaz->RowCount(), 1);
    // Both a flag and the period are changed before Cancel, so that each can be seen to be kept or
    // not: the flag, the lists and the edits stay, while DataOd moves to April.
    run(f, false, [](TReportParamDialog& d) {
        qobject_cast<TRaportJPKVatParamForm*>(&d)->chkSprzedazFaktura->setChecked(false);
    }, QDate(2017, 4, 1), QDate(2017, 4, 30));
    EXPECT_EQ(column(f.gridSprzedaz, QStringLiteral("dowodsprzedazy")), QStringLiteral("FV 1/2017"));
    EXPECT_TRUE(f.gridZakup->IsOpen());
    EXPECT_EQ(f.edtDataOd->text(), QStringLiteral("2017-02-01"));
    EXPECT_EQ(f.edtDataDo->text(), QStringLiteral("2017-02-28"));
    EXPECT_TRUE(f.Flags.SprzedazFaktura);
    // The period is the one the dialog's panel showed.
    EXPECT_EQ(f.DataOd, QDate(2017, 4, 1));
    // The file is still the one of the lists shown.
    answers << dir.filePath(QStringLiteral("luty.xml"));
    f.actZapiszXML->trigger();
    QFile file(dir.filePath(QStringLiteral("luty.xml")));
    // The last message is streamed because a refused save would explain why there is no file to
    // open.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << lastMessage().toStdString();
    const QByteArray bytes = file.readAll();
    // DataOd of the window is already 1 April at this point, so the February date shows that the
    // header follows the period of the listed rows.
    EXPECT_TRUE(bytes.contains("<DataOd>2017-02-01</DataOd>"));
    EXPECT_TRUE(bytes.contains("<DowodSprzedazy>FV 1/2017</DowodSprzedazy>"));
    EXPECT_EQ(JpkSchemaErrors(bytes, JpkSchema::Vat2), QString());
    f.close();
}

// Both VAT windows keep the seven kinds under the same settings: what one
// leaves on closing, the other's dialog shows.
TEST_F(JpkVatWindow, AFlagChangedAndTheWindowClosedShowsInTheNextWindowOfEitherVariant)
{
    auto& f = shown<TRaportJPKVatForm>();
    run(f, true, [](TReportParamDialog& d) {
        qobject_cast<TRaportJPKVatParamForm*>(&d)->chkZakupKorekta->setChecked(false);
    });
    f.close();
    QString stored;
    // A missing setting reads as true, so a 0 can come only from a flag really stored as off. The
    // settings are read after close(), when the window has written them.
    for (const QString& name : JpkVatFlagSettings)
        stored += ReadSettingBool(name, true) ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(stored, QStringLiteral("1111110"));

    auto& g = shown<TRaportJPKVat3Form>();
    QString seen;
    // The boxes are read before they are changed; the other way round, seen would hold this test's
    // own edits. Capturing by reference is fine because the callback finishes inside run().
    run(g, true, [&](TReportParamDialog& d) {
        seen = flagsShown(d);
        auto* v = qobject_cast<TRaportJPKVatParamForm*>(&d);
        v->chkZakupKorekta->setChecked(true);
        v->chkSprzedazParagon->setChecked(false);
    });
    EXPECT_EQ(seen, QStringLiteral("1111110"));
    g.close();

    auto& h = shown<TRaportJPKVatForm>();
    // The dialog is cancelled, since it is opened just to read its boxes. The purchase correction
    // is on again and the second flag, chkSprzedazParagon, is off: "1011111".
    run(h, false, [&](TReportParamDialog& d) { seen = flagsShown(d); });
    EXPECT_EQ(seen, QStringLiteral("1011111"));
    h.close();
}

TEST_F(JpkVatWindow, ARowTheFileCannotHoldIsShownAndNothingIsSaved)
{
    // Street and city are left out on purpose. The run accepts the row and shows it without a
    // message; the save is what refuses it.
    const int k = md().customer({.name = QStringLiteral("Bez adresu"), .nip = QStringLiteral("1234563218")});
    md().invoiceLine(md().invoice({.customer = k, .date = QStringLiteral("2017-02-10 10:00"),
                                   .number = QStringLiteral("5/2017")}),
                     {.goods = md().goods(), .netPrice = QStringLiteral("1.00")});
    auto& f = shown<TRaportJPKVatForm>();
    run(f);
    // A path is queued although it should stay unused. If the window asked for a name after all,
    // it would get this one, and the checks on proposed and on the file would fail.
    answers << dir.filePath(QStringLiteral("never.xml"));
    f.actZapiszXML->trigger();
    EXPECT_EQ(recorder().count(), 1u);
    EXPECT_EQ(lastMessage(), QStringLiteral("W rejestrze sprzedaży kontrahent „Bez adresu” dokumentu „FV 5/2017” nie ma "
                                            "adresu, który plik JPK_VAT musi zawierać. Uzupełnij adres na karcie "
                                            "kontrahenta.\nPlik nie został zapisany."));
    EXPECT_TRUE(proposed.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("never.xml"))));
    f.close();
}

TEST_F(JpkVatWindow, TheLauncherOpensTheWindowBesideTheMainWindow)
{
    ShowRaportJPKVatForm(nullptr, false, 1);
    TRaportJPKVatForm* f = nullptr;
    // The window is polled for, as it need not be visible when the launcher returns. The lambda
    // stores the pointer it finds in f for the checks below.
    ASSERT_TRUE(waitFor([&] { return (f = VisibleTopLevel<TRaportJPKVatForm>()) != nullptr; }));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("JPK-Vat"));
    EXPECT_FALSE(dialogs.pending());
    EXPECT_EQ(recorder().count(), 0u);
    // The header's captions and fields fit (the report window's own size
    // is the base's).
    QStringList untidy = untidyPlaces(f);
    // Lines about lying off the screen are dropped before the comparison; anything else untidy
    // still fails the test.
    untidy.removeIf([](const QString& Line) { return Line.contains(QLatin1String("off the screen")); });
    EXPECT_EQ(untidy, QStringList());
    f->close();
}
