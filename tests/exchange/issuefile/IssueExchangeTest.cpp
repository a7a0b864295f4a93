// The goods-issue exchange file: written from an issue of the supplying
// company, valid against its schema, read into a new receipt of the
// receiving company (a second database cloned from the same template).
#include "exchange/issuefile/IssueExchange.h"
#include "exchange/issuefile/IssueFileWindows.h"

#include "core/MirtDM.h"
#include "core/MirtTransactions.h"
#include "platform/db/Transaction.h"
#include "tests/exchange/jpk/JpkSchemaCheck.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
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

// Carries a goods issue from one company's database to another's with nothing but the XML between
// them. BuildDokumentWZ turns the issue on tx into a document, which is checked against the
// schema; ParseDokumentWZ and ReadDokumentWZ read it back, and ImportIssueFile writes it into the
// receipt pz on rc. Ids mean nothing across the two databases, so the supplier is found by tax id,
// goods by the producer's symbol and units by name. Tests switch the default locale between the
// two steps, and the last one repeats the trip through the launchers and a real file.
QString schemaErrors(const QByteArray& Xml)
{
    return kel::test::SchemaErrors(Xml, QStringLiteral("DokumentWZ.xsd"));
}

// The receiving company, made once for the binary.
kel::db::ConnectionSettings receiverDatabase()
{
    // The static makes the database on the first call and hands the same settings to later ones.
    // Each test opens its own connection to that one database, so rows committed there would be
    // met by the next test.
    static const kel::db::ConnectionSettings settings = kel::test::createDatabase(QStringLiteral("odbiorca"));
    return settings;
}

// Holds both companies at once: tx and md belong to the sender, rc, rtx and rmd to the receiver.
// The ids supplier and pz are the receiver's too, although their names lack the r.
class IssueExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        QLocale::setDefault(QLocale::c());
        kel::test::dataModule();
        // The supplying company: this binary's database.
        tx.reset(OpenTransactionConnection(nullptr, true));
        md.emplace(*tx);
        // The sender's own record; this tax id goes into the file as sprzedawca_nip and must equal
        // the one the receiver stores for its supplier.
        kel::test::exec(*tx, QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Hurtownia Nadawca', NIP = '7770001111'"));
        szt = md->unit(QStringLiteral("szt"));
        warehouse = md->warehouse(QStringLiteral("Ekspedycja"), QStringLiteral("EK"));
        // The short name is what the file carries as kontrahent_nazwa, not the full one.
        customer = md->customer({.name = QStringLiteral("Sklep Odbiorca sp. z o.o."),
                                 .shortName = QStringLiteral("Odbiorca"), .nip = QStringLiteral("1112223344")});
        // NRDOSTAWCY is the code under which this customer knows the sender; the file gives it as
        // sprzedawca_kod.
        kel::test::exec(*tx, QStringLiteral("UPDATE FIRMA SET SYMBOL = 'ODB', NRDOSTAWCY = 'D-77' WHERE ID = :F"),
                        {customer});
        cup = md->goods({.name = QStringLiteral("Kubek żółty"), .symbol = QStringLiteral("KUB-1"), .unit = szt});
        // The apostrophe in the symbol has to survive both the XML and the search for the goods on
        // the other side.
        plate = md->goods({.name = QStringLiteral("Talerz"), .symbol = QStringLiteral("TAL'2"), .unit = szt});

        // The receiving company knows the supplier by its tax id and the
        // goods under the supplier's symbols.
        rc = std::make_unique<kel::db::Connection>(receiverDatabase());
        rc->open();
        // Begun before any of the receiver's rows are made, so they all fall inside this
        // transaction, which no test commits.
        rtx.emplace(*rc);
        rmd.emplace(*rc);
        rszt = rmd->unit(QStringLiteral("szt"));
        supplier = rmd->customer({.name = QStringLiteral("Hurtownia Nadawca"), .client = false, .supplier = true,
                                  .nip = QStringLiteral("7770001111")});
        rcup = rmd->goods({.name = QStringLiteral("Kubek"), .symbol = QStringLiteral("K100"), .unit = rszt});
        rplate = rmd->goods({.name = QStringLiteral("Talerz płytki"), .symbol = QStringLiteral("T200"), .unit = rszt});
        // The receiver keeps its own symbols and finds goods by SYMBOL_PRODUCENTA: KUB-1 leads to
        // K100, and TAL'2 leads to T200.
        kel::test::exec(*rc, QStringLiteral("UPDATE TOWAR SET SYMBOL_PRODUCENTA = 'KUB-1' WHERE ID = :T"), {rcup});
        // The doubled apostrophe is SQL's way to write one, so the stored symbol is TAL'2.
        kel::test::exec(*rc, QStringLiteral("UPDATE TOWAR SET SYMBOL_PRODUCENTA = 'TAL''2' WHERE ID = :T"), {rplate});
        rwarehouse = rmd->warehouse(QStringLiteral("Przyjęcia"), QStringLiteral("PR"));
        // Made without a supplier, so a supplier found in it later was written by the import or by
        // the test itself.
        pz = rmd->receipt({.warehouse = rwarehouse});
    }
    void TearDown() override
    {
        // Repeated here because a failed ASSERT can leave a test while the Polish locale is still
        // set.
        QLocale::setDefault(QLocale::c());
        // Taken down in the reverse of the order they were built: the helper and the transaction
        // both work on the connection and must go before it.
        rmd.reset();
        rtx.reset();
        rc.reset();
        md.reset();
        tx.reset();
    }

    // The date is at midnight on purpose, since one test checks that the file then shows the day
    // without a time.
    int Issue(int Subtype, const QString& Number = QStringLiteral("WZ/12/2031"))
    {
        const int wz = md->issue({.warehouse = warehouse, .date = QStringLiteral("2031-03-04 00:00"), .number = Number,
                                  .customer = customer, .subtype = Subtype});
        kel::test::exec(*tx, QStringLiteral("UPDATE WZ SET NRZAMOWIENIA = 'Z-5', UWAGI = 'Pilne' WHERE ID = :W"), {wz});
        return wz;
    }
    // The net and the purchase price should differ, so that the price found in the file or receipt
    // tells which of them was taken. Both come as text and are cast to numeric in the statement.
    void Line(int Wz, int Lp, int Goods, const QString& Qty, const QString& Net, const QString& Purchase)
    {
        const int id = md->issueLine(Wz, Goods, Qty);
        kel::test::exec(*tx, QStringLiteral("UPDATE WZ_X_TOWAR SET LP = :LP, CENANETTO = CAST(:N AS numeric), "
                                            "CENAZAKUPU = CAST(:Z AS numeric), X_JEDNOSTKAMIARY = :J WHERE ID = :ID"),
                        {Lp, Net, Purchase, szt, id});
    }

    // "lp goods quantity price unit" of the receipt's lines, in file order.
    QString ReceiptLines()
    {
        // Sorted by ID, so the text shows the order in which the import added the lines, whatever
        // their LP. The inner joins would drop a line without goods or unit.
        return kel::test::text(*rc,
                               QStringLiteral("SELECT COALESCE(string_agg(concat_ws(' ', L.LP, T.SYMBOL, L.ILOSC, "
                                              "L.CENANETTO, J.NAZWA), '; ' ORDER BY L.ID), '') "
                                              "FROM PZ_X_TOWAR L JOIN TOWAR T ON T.ID = L.X_TOWAR "
                                              "JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JEDNOSTKAMIARY WHERE L.X_PZ = :P"),
                               {pz});
    }
    int ReceiptSupplier()
    {
        // Zero stands for a receipt without a supplier.
        return kel::test::value(*rc, QStringLiteral("SELECT COALESCE(X_FIRMA, 0) FROM PZ WHERE ID = :P"), {pz}).toInt();
    }

    std::unique_ptr<kel::db::Connection> tx;
    std::optional<kel::test::MasterData> md;
    std::unique_ptr<kel::db::Connection> rc;
    // Optional because the guard needs a connection that is already open. The order of these
    // members matters as well: they are destroyed from the last to the first, the connection after
    // what uses it.
    std::optional<kel::db::TransactionGuard> rtx;
    std::optional<kel::test::MasterData> rmd;
    int szt = 0, warehouse = 0, customer = 0, cup = 0, plate = 0;
    int rszt = 0, supplier = 0, rcup = 0, rplate = 0, rwarehouse = 0, pz = 0;
};

TEST_F(IssueExchange, AnIssueTravelsToTheReceiverWhateverEachSidesSeparator)
{
    const int wz = Issue(0);
    Line(wz, 2, plate, QStringLiteral("3"), QStringLiteral("9.99"), QStringLiteral("4.10"));
    Line(wz, 1, cup, QStringLiteral("1234.5"), QStringLiteral("8.00"), QStringLiteral("2.50"));

    // Under this locale 1234.5 would be shown with a comma and could be grouped, which the file
    // must not take over.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    const QByteArray file = BuildDokumentWZ(*tx, wz).Document().ToBytes(kel::xml::XmlLayout::Indented);
    EXPECT_EQ(schemaErrors(file), QString());
    const QString text = QString::fromUtf8(file);
    // Lines in LP order, numbers with "." and no grouping.
    EXPECT_LT(text.indexOf(QStringLiteral("<towar_symbol>KUB-1</towar_symbol>")),
              text.indexOf(QStringLiteral("<towar_symbol>TAL'2</towar_symbol>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<ilosc>1234.5</ilosc>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<sprzedawca_nip>7770001111</sprzedawca_nip>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<sprzedawca_kod>D-77</sprzedawca_kod>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<kontrahent_nazwa>Odbiorca</kontrahent_nazwa>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<magazyn>Ekspedycja</magazyn>")));
    // The date as the sender's workstation shows it, midnight without a time.
    const QString day = QLocale().toString(QDate(2031, 3, 4), QLocale::ShortFormat);
    EXPECT_TRUE(text.contains(QStringLiteral("<data>%1</data>").arg(day))) << text.toStdString();

    // The receiver reads under another locale than the sender wrote with; the numbers must come
    // out the same.
    QLocale::setDefault(QLocale::c());
    const TIssueFileImportResult r = ImportIssueFile(*rc, pz, ReadDokumentWZ(ParseDokumentWZ(file)));
    EXPECT_TRUE(r.Refusal.isEmpty()) << r.Refusal.toStdString();
    EXPECT_TRUE(r.Skipped.isEmpty());
    // This is the receiver's own id, found through tax id 7770001111, as the file carries no ids.
    EXPECT_EQ(r.SupplierId, supplier);
    EXPECT_EQ(ReceiptSupplier(), supplier);
    // Goods by the supplier's symbol, LP kept, purchase prices as net prices.
    EXPECT_EQ(ReceiptLines(), QStringLiteral("1 K100 1234.500 2.5000 szt; 2 T200 3.000 4.1000 szt"));
}

TEST_F(IssueExchange, OnlyAnIssueWithSalesPricesCarriesThemInItsFile)
{
    struct Case {
        int Subtype;
        const char* Price;
    };
    // Subtype 3 alone among these puts the net price into the file; the others give the purchase
    // price. The file drops trailing zeros, so 8.00 is written as "8" and 2.50 as "2.5".
    for (const Case c : {Case{3, "8"}, Case{0, "2.5"}, Case{4, "2.5"}, Case{2, "2.5"}, Case{5, "2.5"}}) {
        SCOPED_TRACE(c.Subtype);
        const int wz = Issue(c.Subtype);
        Line(wz, 1, cup, QStringLiteral("1"), QStringLiteral("8.00"), QStringLiteral("2.50"));
        const TXMLDokumentWZType root = BuildDokumentWZ(*tx, wz);
        // Must be fatal, because the next line reads the first item.
        ASSERT_EQ(root.PozycjaWZ().Count(), 1);
        EXPECT_EQ(root.PozycjaWZ().Item(0).cenanetto(), QString::fromLatin1(c.Price));
        EXPECT_EQ(schemaErrors(root.Document().ToBytes()), QString());
    }
}

TEST_F(IssueExchange, AnIssueWithoutLinesGivesTheHeaderAlone)
{
    const int wz = Issue(0);
    const TXMLDokumentWZType root = BuildDokumentWZ(*tx, wz);
    // Eleven header elements and no PozycjaWZ; a new header element has to be counted here.
    EXPECT_EQ(root.ChildElementCount(), 11);
    EXPECT_EQ(schemaErrors(root.Document().ToBytes()), QString());
    // The built document goes straight to the reader, without being written out and parsed again.
    const TIssueFileImportResult r = ImportIssueFile(*rc, pz, ReadDokumentWZ(root));
    EXPECT_EQ(r.LinesAdded, 0);
    // The supplier is set from the header, so it is filled in even when no line follows.
    EXPECT_EQ(ReceiptSupplier(), supplier);
    EXPECT_EQ(ReceiptLines(), QString());
}

TEST_F(IssueExchange, UnknownGoodsAndUnitsAreRefusedLineByLine)
{
    // Line one names K100, the receiver's own symbol, which is not searched. Line two has known
    // goods but an unknown unit, and line three an empty symbol. Only the fourth is written: "2,5"
    // is read as 2.5, and the price "abc" becomes zero instead of stopping the import.
    const QByteArray file = QByteArray(
        "<?xml version=\"1.0\"?><DokumentWZ><sprzedawca_nip>777-000-11-11</sprzedawca_nip><nr>9</nr>"
        "<PozycjaWZ><lp>7</lp><towar_symbol>K100</towar_symbol><ilosc>1</ilosc><jm>szt</jm><cenanetto>1</cenanetto></PozycjaWZ>"
        "<PozycjaWZ><lp>7</lp><towar_symbol>KUB-1</towar_symbol><ilosc>2,5</ilosc><jm>opak.</jm><cenanetto>1</cenanetto></PozycjaWZ>"
        "<PozycjaWZ><lp>9</lp><towar_symbol></towar_symbol><ilosc>1</ilosc><jm>szt</jm><cenanetto>1</cenanetto></PozycjaWZ>"
        "<PozycjaWZ><lp>5</lp><towar_symbol>TAL'2</towar_symbol><ilosc>2,5</ilosc><jm>szt</jm><cenanetto>abc</cenanetto></PozycjaWZ>"
        "</DokumentWZ>");
    // A supplier's id of something else to see it cleared.
    kel::test::exec(*rc, QStringLiteral("UPDATE PZ SET X_FIRMA = :F WHERE ID = :P"), {supplier, pz});
    const TIssueFileImportResult r = ImportIssueFile(*rc, pz, ReadDokumentWZ(ParseDokumentWZ(file)));
    // One message for each line left out, in file order. For KUB-1 it names the unit, since the
    // goods were found.
    EXPECT_EQ(r.Skipped, (QStringList{QStringLiteral("Towar o symbolu producenta K100 nie figuruje w bazie danych."),
                                      QStringLiteral("Jednostka miary opak. nie figuruje w bazie danych."),
                                      QStringLiteral("Towar o symbolu producenta  nie figuruje w bazie danych.")}));
    // A tax id with dashes is not the stored one: the supplier is cleared.
    EXPECT_EQ(ReceiptSupplier(), 0);
    // LP 5 is kept from the file, although it comes last there and the lines before it were
    // skipped.
    EXPECT_EQ(ReceiptLines(), QStringLiteral("5 T200 2.500 0.0000 szt"));
}

TEST_F(IssueExchange, TheProposedFileNameHasNoCharacterAFileNameMayNotHold)
{
    // Each forbidden character becomes one underscore, so the eight in the second number give
    // eight, while the space in "WZ 7" stays. The first entry spells out std::pair because the
    // type of the whole list is deduced from it.
    for (auto [number, name] : {std::pair{"WZ/12/2031", "WZ_12_2031.xml"}, {"A\\B*C?D:E\"F<G>H|I", "A_B_C_D_E_F_G_H_I.xml"},
                                {"WZ 7", "WZ 7.xml"}})
        EXPECT_EQ(IssueFileProposedName(QString::fromLatin1(number)), QString::fromLatin1(name));
}

TEST_F(IssueExchange, TheLaunchersWriteAndReadTheFile)
{
    RegisterIssueFileWindows();
    const int wz = Issue(0, QStringLiteral("WZ/3/2031"));
    Line(wz, 1, cup, QStringLiteral("2"), QStringLiteral("8.00"), QStringLiteral("2.50"));
    QTemporaryDir dir;
    QString proposed;
    // One chooser serves both launchers. When saving, File comes in holding the proposed name,
    // which is kept for the check below before the path replaces it; both launchers thus use the
    // same file.
    SetIssueFileChooser([&](QWidget*, bool Save, QString& File) {
        if (Save)
            proposed = File;
        File = dir.filePath(QStringLiteral("wydanie.xml"));
        return true;
    });
    TLaunchArgs out;
    out.Id = wz;
    out.Connection = tx.get();
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowEksportWZForm"), out));
    EXPECT_EQ(proposed, QStringLiteral("WZ_3_2031.xml"));
    QFile saved(dir.filePath(QStringLiteral("wydanie.xml")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\"?>"));
    EXPECT_EQ(schemaErrors(bytes), QString());

    TLaunchArgs in;
    in.Id = pz;
    // The import gets the receiver's connection, so the two launchers work on different databases
    // within one test.
    in.Connection = rc.get();
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowImportWZForm"), in));
    // Neither launcher says anything when all goes well, so the error further down is the first
    // message recorded.
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(ReceiptLines(), QStringLiteral("1 K100 2.000 2.5000 szt"));

    // A file of another root: the error alone, nothing changed.
    QFile other(dir.filePath(QStringLiteral("wydanie.xml")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write("<?xml version=\"1.0\"?><Document-Order/>");
    // Closing flushes the bytes, so the launcher reads the complete new content.
    other.close();
    // The launcher returns true for a file it rejects as well; the failure shows only in the
    // recorded message.
    EXPECT_TRUE(RunFormLauncher(QStringLiteral("ShowImportWZForm"), in));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(ReceiptLines(), QStringLiteral("1 K100 2.000 2.5000 szt"));
    // The chooser refers to locals of this test and must not stay set after they are gone.
    SetIssueFileChooser({});
}

} // namespace
