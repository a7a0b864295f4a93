// An EDI order read from its file and written into a goods issue being
// edited: header, lines in file order with their numbers, goods by whole
// barcode, quantities with either decimal separator, the unknown codes,
// the quantity check stopping the import, and files that are no order.
#include "exchange/edi/EdiOrderImport.h"
#include "exchange/edi/EdiWindows.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "ui/launchers/WindowRegistry.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

// Runs the order import on a goods issue held in one open transaction and compares the stored rows
// as text. SetUp makes the issue, a buyer and two goods with barcodes; a test then builds or loads
// order XML, which goes through ParseDocumentOrder and ReadDocumentOrder before ImportEdiOrder
// writes it. Header() and Lines() read the result back over the same connection, so they see rows
// that are not committed. The last two tests go through the registered launcher instead, with the
// file chooser replaced and the messages caught by the shared recorder.
QByteArray fixture()
{
    QFile f(QStringLiteral(KEL_EDI_FIXTURES "/order.xml"));
    // A fatal ASSERT cannot be used in a function that returns a value, so a file that does not
    // open fails the test here and the caller goes on with empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// An order of the given lines (LineNumber, EAN, OrderedQuantity, pack).
QByteArray order(const QString& Number, const QString& TaxId,
                 const QList<std::tuple<QString, QString, QString, QString>>& Lines, bool WithLines = true)
{
    // Number, tax id and EAN are escaped and may hold markup characters. LineNumber, quantity and
    // pack go in raw, so pass no "<" or "&" there. Passing the values to one arg() call replaces
    // the places in a single pass, so a "%1" inside a value stays as it is.
    QString x = QStringLiteral("<?xml version=\"1.0\"?><Document-Order><Order-Header><OrderNumber>%1</OrderNumber>"
                               "</Order-Header><Order-Parties><Buyer><TaxID>%2</TaxID></Buyer></Order-Parties>")
                    .arg(Number.toHtmlEscaped(), TaxId.toHtmlEscaped());
    // With an empty list, true still writes an empty Order-Lines element, while false leaves the
    // element out altogether.
    if (WithLines) {
        x += QStringLiteral("<Order-Lines>");
        for (const auto& [lp, ean, qty, pcb] : Lines)
            x += QStringLiteral("<Line><Line-Item><LineNumber>%1</LineNumber><EAN>%2</EAN><OrderedQuantity>%3"
                                "</OrderedQuantity><OrderedUnitPacksize>%4</OrderedUnitPacksize></Line-Item></Line>")
                     .arg(lp, ean.toHtmlEscaped(), qty, pcb);
        x += QStringLiteral("</Order-Lines>");
    }
    return (x + QStringLiteral("</Document-Order>")).toUtf8();
}

class EdiOrderImport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder outlives a single test, and the launcher tests count its messages from
        // zero.
        recorder().clear();
        kel::test::dataModule();
        // The launcher takes the company's stock rules: stock may go below
        // zero unless a test says otherwise.
        saved = MirtValues;
        MirtValues.ZKART = false;
        MirtValues.B_BRAKIMAGAZYNOWE = true;
        tx.reset(OpenTransactionConnection(nullptr, true));
        md.emplace(*tx);
        kg = md->unit(QStringLiteral("kg"));
        warehouse = md->warehouse(QStringLiteral("Wysyłkowy"), QStringLiteral("WY"));
        // The tax id is stored without hyphens; a test below relies on "526-000-11-22" not
        // matching it.
        buyer = md->customer({.name = QStringLiteral("Sklep Pod Lipą"), .nip = QStringLiteral("5260001122")});
        tea = Goods(QStringLiteral("HER"), QStringLiteral("5901234123457"));
        coffee = Goods(QStringLiteral("KAW"), QStringLiteral("5907654321098"));
        // The issue starts with no order number and no customer, so Header() gives "-|0" until an
        // import writes to it.
        wz = md->issue({.warehouse = warehouse});
    }
    void TearDown() override
    {
        // MirtValues is global, so the whole copy goes back or the changed stock rules would leak
        // into other tests.
        MirtValues = saved;
        // The helper was built on *tx, so it goes before the connection does.
        md.reset();
        tx.reset();  // rolled back when freed
    }

    // The barcode is set by a separate UPDATE with bound values, so a code such as 59'01 needs no
    // escaping.
    int Goods(const QString& Symbol, const QString& Ean)
    {
        const int id = md->goods({.name = QStringLiteral("Towar ") + Symbol, .symbol = Symbol, .unit = kg});
        kel::test::exec(*tx, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = :K WHERE ID = :T"), {Ean, id});
        return id;
    }

    // The second flag decides whether goods without stock pass: with the default {false, true}
    // they are imported although nothing was received, while the refusal test passes {false,
    // false}.
    TEdiImportResult Import(const QByteArray& Xml, TEdiQuantityRules Rules = {false, true})
    {
        return ImportEdiOrder(*tx, wz, ReadDocumentOrder(ParseDocumentOrder(Xml)), Rules);
    }

    // "LP goods quantity pcb unit" per line, in LP order.
    QString Lines()
    {
        // The LEFT JOIN keeps a line that has no unit, and concat_ws then just leaves the unit
        // out. Lines sharing an LP follow their ID, which keeps the text stable, and an issue
        // without lines gives an empty text instead of NULL.
        return kel::test::text(*tx,
                               QStringLiteral("SELECT COALESCE(string_agg(concat_ws(' ', L.LP, T.SYMBOL, L.ILOSC, L.PCB, "
                                              "J.NAZWA), '; ' ORDER BY L.LP, L.ID), '') "
                                              "FROM WZ_X_TOWAR L JOIN TOWAR T ON T.ID = L.X_TOWAR "
                                              "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JEDNOSTKAMIARY WHERE L.X_WZ = :W"),
                               {wz});
    }
    QString Header()
    {
        // concat_ws skips NULLs, so without the COALESCE a missing number would drop out of the
        // text together with its separator. "-" also tells a NULL number from an empty one.
        return kel::test::text(*tx,
                               QStringLiteral("SELECT concat_ws('|', COALESCE(NRZAMOWIENIA, '-'), COALESCE(X_FIRMA, 0)) "
                                              "FROM WZ WHERE ID = :W"),
                               {wz});
    }

    TMirtValues saved;
    std::unique_ptr<kel::db::Connection> tx;
    // Optional because it can be built only once tx is open; being declared after tx, it is also
    // destroyed before it.
    std::optional<kel::test::MasterData> md;
    int kg = 0, warehouse = 0, buyer = 0, tea = 0, coffee = 0, wz = 0;
};

TEST_F(EdiOrderImport, TheOrderBecomesTheIssuesLinesWithTheUnknownCodeNamed)
{
    const TEdiImportResult r = Import(fixture());
    // An unknown code is not a refusal: its line is left out and named in UnknownCodes, the known
    // lines are written, and LinesAdded counts just those.
    EXPECT_TRUE(r.Refusal.isEmpty()) << r.Refusal.toStdString();
    EXPECT_EQ(r.LinesAdded, 2);
    EXPECT_EQ(r.UnknownCodes,
              QStringList{QStringLiteral("Towar o kodzie kreskowym 5900000099999 nie figuruje w bazie danych.")});
    EXPECT_EQ(Lines(), QStringLiteral("10 HER 12.500 6.000 kg; 30 KAW 3.250 12.000 kg"));
    // The number as the customer wrote it, leading zeros kept.
    EXPECT_EQ(Header(), QStringLiteral("00417|%1").arg(buyer));
}

TEST_F(EdiOrderImport, DecimalSeparatorsReadAlikeUnderEveryLocale)
{
    for (const char* locale : {"pl_PL", "C"}) {
        SCOPED_TRACE(locale);
        // Polish writes the decimal separator as a comma and C as a dot, so reading through the
        // default locale would fail for one of the two spellings in each round.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const TEdiOrder o = ReadDocumentOrder(ParseDocumentOrder(
            order(QStringLiteral("1"), QString(),
                  {{"1", "1", "12.5", "0"}, {"2", "2", "12,5", "0"}, {"3", "3", "", ""}})));
        ASSERT_EQ(o.Lines.size(), 3);
        EXPECT_EQ(o.Lines[0].Quantity.toString(), QStringLiteral("12.5"));
        EXPECT_EQ(o.Lines[1].Quantity.toString(), QStringLiteral("12.5"));
        // An empty quantity reads as zero, unlike a text such as "x", which makes the whole file
        // fail in a later test.
        EXPECT_EQ(o.Lines[2].Quantity.toString(), QStringLiteral("0"));
    }
    // SetUp does not set the locale, so the default has to be put back here for the tests that
    // follow.
    QLocale::setDefault(QLocale::c());
}

TEST_F(EdiOrderImport, CodesAndTaxIdsMatchOnlyAsWholeTexts)
{
    // Goods whose barcode holds an apostrophe, and goods without a barcode
    // that an empty code must not reach.
    const int quoted = Goods(QStringLiteral("APO"), QStringLiteral("59'01"));
    md->goods({.name = QStringLiteral("Bez kodu"), .symbol = QStringLiteral("BEZ"), .unit = kg});
    kel::test::exec(*tx, QStringLiteral("UPDATE TOWAR SET KODKRESKOWY = '' WHERE SYMBOL = 'BEZ'"));
    ASSERT_GT(quoted, 0);

    // The first code matches in spite of its apostrophe. The third starts with the tea's barcode
    // but goes on, and as a whole value it equals no stored code, so it joins the empty code among
    // the two unknown ones.
    const TEdiImportResult r = Import(order(QStringLiteral("ZAM/7"), QStringLiteral("526-000-11-22"),
                                            {{"1", "59'01", "2", "1"}, {"2", "", "1", "1"},
                                             {"3", "5901234123457' OR ''='", "1", "1"}}));
    EXPECT_EQ(Lines(), QStringLiteral("1 APO 2.000 1.000 kg"));
    ASSERT_EQ(r.UnknownCodes.size(), 2);
    // The two spaces in a row are where the empty code was put into the message.
    EXPECT_EQ(r.UnknownCodes[0], QStringLiteral("Towar o kodzie kreskowym  nie figuruje w bazie danych."));
    // A tax id with hyphens is not the stored one: the customer is cleared.
    EXPECT_EQ(Header(), QStringLiteral("ZAM/7|0"));
}

TEST_F(EdiOrderImport, TheOrdersLineNumbersStayGapsAndRepeatsIncluded)
{
    Import(order(QStringLiteral("3"), QString(),
                 {{"10", "5901234123457", "1", "1"}, {"20", "5907654321098", "1", "1"}, {"30", "5901234123457", "1", "1"},
                  {"20", "5907654321098", "2", "1"}}));
    // Sorted by ID, the order of insertion, and not through Lines(), which sorts by LP and would
    // show 10 20 20 30. The second 20 is a line of its own, neither merged nor renumbered.
    EXPECT_EQ(kel::test::text(*tx, QStringLiteral("SELECT string_agg(LP::text, ' ' ORDER BY ID) FROM WZ_X_TOWAR "
                                                  "WHERE X_WZ = :W"),
                              {wz}),
              QStringLiteral("10 20 30 20"));
}

TEST_F(EdiOrderImport, AnOrderWithoutLinesSetsTheNumberAndTheCustomerOnly)
{
    for (bool container : {true, false}) {
        const TEdiImportResult r = Import(order(QStringLiteral("55"), QStringLiteral("5260001122"), {}, container));
        EXPECT_TRUE(r.Refusal.isEmpty());
        EXPECT_EQ(r.LinesAdded, 0);
        EXPECT_EQ(Header(), QStringLiteral("55|%1").arg(buyer));
        EXPECT_EQ(Lines(), QString());
    }
}

TEST_F(EdiOrderImport, ARefusedQuantityCancelsItsLineAndKeepsTheEarlierOnes)
{
    // 5 of the tea in stock, none of the coffee.
    const int pz = md->receipt({.warehouse = warehouse, .date = QStringLiteral("2017-05-01 10:00")});
    md->receiptLine(pz, tea, QStringLiteral("5"));
    kel::test::exec(*tx, QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
    // The first line takes 4 of the 5 teas. The second asks for 1 coffee where there is none, so
    // the import stops there. The third would fit the 1 tea left but is not reached, hence one
    // line added.
    const TEdiImportResult r = Import(
        order(QStringLiteral("9"), QString(), {{"1", "5901234123457", "4", "1"}, {"2", "5907654321098", "1", "1"},
                                                {"3", "5901234123457", "1", "1"}}),
        {false, false});
    EXPECT_TRUE(r.Refusal.startsWith(QStringLiteral("Dostępna ilość towaru na magazynie"))) << r.Refusal.toStdString();
    EXPECT_EQ(r.LinesAdded, 1);
    EXPECT_EQ(Lines(), QStringLiteral("1 HER 4.000 1.000 kg"));
    // In PostgreSQL a failed statement blocks its transaction until a rollback, so a plain query
    // shows that the refusal left the connection fit for use.
    EXPECT_TRUE(kel::test::text(*tx, QStringLiteral("SELECT 'usable'")) == QLatin1String("usable"));
}

TEST_F(EdiOrderImport, AFileThatIsNoOrderChangesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zamowienie.xml"));
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    // The last two cases are well-formed, have the right root and name a known barcode, so it is
    // the value alone that makes them fail.
    for (const Case& c : {Case{"wrong root", QByteArray("<?xml version=\"1.0\"?><DokumentWZ><nr>1</nr></DokumentWZ>")},
                          Case{"not well-formed", QByteArray("<Document-Order><Order-Header>")},
                          Case{"bad quantity", order(QStringLiteral("1"), QString(), {{"1", "5901234123457", "x", "1"}})},
                          Case{"bad line number", order(QStringLiteral("1"), QString(), {{"A", "5901234123457", "1", "1"}})}}) {
        SCOPED_TRACE(c.Name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.Bytes);
        f.close();
        // Returning true means a file was chosen. The lambda refers to the local path, which is
        // why the chooser is cleared before the test ends.
        SetEdiOrderFileChooser([&](QWidget*, QString& File) {
            File = path;
            return true;
        });
        recorder().clear();
        TLaunchArgs args;
        args.Id = wz;
        // The launcher is given the test's own connection, so the checks below would see anything
        // it wrote.
        args.Connection = tx.get();
        RegisterEdiWindows();
        RunFormLauncher(QStringLiteral("ShowImportZamowieniaECODForm"), args);
        ASSERT_EQ(recorder().count(), 1u);
        EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
        // The two bad-value cases carry the readable order number "1", yet not even that may
        // remain in the issue.
        EXPECT_EQ(Header(), QStringLiteral("-|0"));
        EXPECT_EQ(Lines(), QString());
    }
    SetEdiOrderFileChooser({});
}

TEST_F(EdiOrderImport, TheLauncherShowsEachUnknownCodeOnceAndACancelChangesNothing)
{
    RegisterEdiWindows();
    TLaunchArgs args;
    args.Id = wz;
    args.Connection = tx.get();
    // False stands for a cancelled choice: no message appears and the issue stays as it was.
    SetEdiOrderFileChooser([](QWidget*, QString&) { return false; });
    RunFormLauncher(QStringLiteral("ShowImportZamowieniaECODForm"), args);
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(Header(), QStringLiteral("-|0"));

    SetEdiOrderFileChooser([](QWidget*, QString& File) {
        File = QStringLiteral(KEL_EDI_FIXTURES "/order.xml");
        return true;
    });
    RunFormLauncher(QStringLiteral("ShowImportZamowieniaECODForm"), args);
    SetEdiOrderFileChooser({});
    ASSERT_EQ(recorder().count(), 1u);
    // An unknown code is told as information, while a file that cannot be read as an order gives
    // an error.
    EXPECT_EQ(recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Towar o kodzie kreskowym 5900000099999 nie figuruje w bazie danych."));
    // The same lines as the direct import gives, written without any stock because SetUp allows
    // stock below zero in MirtValues.
    EXPECT_EQ(Lines(), QStringLiteral("10 HER 12.500 6.000 kg; 30 KAW 3.250 12.000 kg"));
}

} // namespace
