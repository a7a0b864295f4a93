// The price spreadsheets against the company database: exported sheets
// read back unchanged, the price-list import replaces the list's lines in
// one go or not at all, and the goods-price import finds, creates and
// prices goods.
#include "masterdata/goodstools/PriceSheets.h"

#include "core/MirtDM.h"
#include "platform/sheet/Workbook.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/XlsFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using kel::test::exec;
using kel::test::recorder;
using kel::test::text;
using kel::test::value;
using kel::test::writeXlsFixture;
using namespace kel::goodstools;

namespace {

// Each test gets its own name prefix in tag, its own temporary folder and a scripted file chooser.
// The tests write goods, lists and currencies through the company connection and TearDown deletes
// none of them, so names and codes that must not meet rows of another test have to be built from
// tag.
class PriceSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        c = kel::test::dataModule().MirtConnection;
        recorder().clear();
        md.emplace(*c);
        // Counted before tag is built, so the first test works with R1, the second with R2. The
        // counter has to be static because gtest builds a new fixture object for every test.
        ++round;
        tag = QStringLiteral("R%1").arg(round);
        // Plays the clerk in the file dialog. An empty answer is a cancelled dialog; otherwise the
        // answer becomes the chosen path, a folder or a file as the test needs. The lambda holds
        // this, so it must not outlive the fixture.
        SetSheetFileChooser([this](TSheetDialog Kind, const QString& Title, QString& Path, QWidget*) {
            dialogs << std::pair{Kind, Title};
            // Path holds the name the export proposes on entry and the chosen one on return, so
            // the proposal has to be noted before answer overwrites it.
            proposed << Path;
            if (answer.isEmpty())
                return false;
            Path = answer;
            return true;
        });
    }
    // Takes the chooser back while the fixture still exists; the lambda would otherwise point at a
    // destroyed object.
    void TearDown() override { SetSheetFileChooser({}); }

    int priceList(const QString& name)
    {
        return value(*c, QStringLiteral("INSERT INTO CENNIK ( NAZWA ) VALUES ( :N ) RETURNING ID"), {name}).toInt();
    }
    // The goods name stays without the tag while symbol and code carry it, so the expected texts
    // can say A or B. The code is written by a separate UPDATE and is passed in complete, with the
    // tag already in front.
    int goods(const QString& name, const QString& code)
    {
        const int id = md->goods({.name = name, .symbol = tag + name});
        exec(*c, QStringLiteral("UPDATE TOWAR SET KODTOWARU = :K WHERE ID = :ID"), {code, id});
        return id;
    }
    // Prices travel as text and are cast on the server, so 12.50 reaches the numeric column
    // exactly, without a detour through a double.
    void line(int list, int goods, const char* net, const char* gross)
    {
        exec(*c, QStringLiteral("INSERT INTO CENNIK_X_TOWAR ( X_CENNIK, X_TOWAR, CENANETTO, CENABRUTTO ) "
                                "VALUES ( :L, :T, CAST(:N AS numeric), CAST(:B AS numeric) )"),
             {list, goods, QString::fromLatin1(net), QString::fromLatin1(gross)});
    }
    // The list's lines: goods name=net/gross, in goods name order.
    QString lines(int list)
    {
        // A NULL price has to be turned into the word NULL: joined with || it would make the whole
        // entry NULL and string_agg would silently skip the line. The outer COALESCE gives an
        // empty string for a list without lines. One line at 12.50 and 15.38 reads A=12.50/15.38.
        return text(*c, QStringLiteral("SELECT COALESCE(string_agg(T.NAZWA || '=' || COALESCE(CT.CENANETTO::text, 'NULL') "
                                       "|| '/' || COALESCE(CT.CENABRUTTO::text, 'NULL'), ',' ORDER BY T.NAZWA), '') "
                                       "FROM CENNIK_X_TOWAR CT JOIN TOWAR T ON T.ID = CT.X_TOWAR WHERE CT.X_CENNIK = :L"),
                    {list});
    }
    QString sheetFile(const QString& name) { return dir.filePath(name); }

    static inline int round = 0;
    kel::db::Connection* c = nullptr;
    // Optional because it needs the connection, which is known only once SetUp runs.
    std::optional<kel::test::MasterData> md;
    QString tag;
    // The folder and the sheets written into it go when the fixture is destroyed.
    QTemporaryDir dir;
    // Empty at the start of a test, which means a cancelled dialog until the test sets a path.
    QString answer;
    QList<std::pair<TSheetDialog, QString>> dialogs;
    QStringList proposed;
};

}  // namespace

// Follows one export of several lists, which asks for a folder, and one of a single list, which
// asks for a file name. File names come from list names, so they must be cleaned of path
// characters and kept apart when two lists share a name.
TEST_F(PriceSheets, ThreeListsGiveThreeFilesNamedAfterThemAndReadBack)
{
    const int gvat = md->vat23();
    const int a = goods(QStringLiteral("Żarówka"), tag + QStringLiteral("K1"));
    // Fills the VAT and remarks columns of the expected sheet. The test sets no currency, and that
    // cell is expected empty.
    exec(*c, QStringLiteral("UPDATE TOWAR SET X_VAT = :V, UWAGI = 'uwaga' WHERE ID = :ID"), {gvat, a});
    // The second name would climb out of the chosen folder if it were used as it stands, and the
    // third repeats the first, so its file would overwrite the other.
    const int lists[] = {priceList(tag + QStringLiteral(" hurt")), priceList(QStringLiteral("../") + tag + QStringLiteral("/detal")),
                         priceList(tag + QStringLiteral(" hurt"))};
    // Just the first of the two lists of the same name has a line; reading its file back therefore
    // also shows that the plain name went to the first list and the numbered one to the second.
    line(lists[0], a, "12.50", "15.38");
    answer = dir.path();
    ExportCennikToXls({lists[0], lists[1], lists[2]}, nullptr);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Eksport cennika został zakończony"));
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].first, TSheetDialog::Folder);

    QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    // In name order a space sorts before a dot, so the numbered file comes first, and a capital R
    // sorts before an underscore. The leading ../ becomes two underscores and the inner slash one,
    // which keeps the file inside the folder.
    const QStringList expected{tag + QStringLiteral(" hurt (2).xlsx"), tag + QStringLiteral(" hurt.xlsx"),
                               QStringLiteral("__") + tag + QStringLiteral("_detal.xlsx")};
    EXPECT_EQ(files, expected);

    QString error;
    const auto sheet = kel::sheet::ReadFirstSheet(sheetFile(tag + QStringLiteral(" hurt.xlsx")), error);
    ASSERT_TRUE(sheet) << error.toStdString();
    // The reader hands back cells as text, so the price must still show both decimals, 12.50 and
    // not 12.5, and the rate must read 23%.
    const QList<QStringList> rows{
        {QStringLiteral("Kod towaru"), QStringLiteral("Nazwa produktu"), QStringLiteral("Symbol produktu"),
         QStringLiteral("Cena netto"), QStringLiteral("VAT"), QStringLiteral("Cena brutto"), QStringLiteral("Waluta"),
         QStringLiteral("Uwagi")},
        {tag + QStringLiteral("K1"), QStringLiteral("Żarówka"), tag + QStringLiteral("Żarówka"), QStringLiteral("12.50"),
         QStringLiteral("23%"), QStringLiteral("15.38"), QString(), QStringLiteral("uwaga")},
    };
    EXPECT_EQ(sheet->Rows, rows);

    // One list: its cleaned name is proposed in the save dialog.
    dialogs.clear();
    // From here the chooser answers with a file instead of a folder, as a single list goes through
    // the save dialog.
    answer = sheetFile(QStringLiteral("jeden.xlsx"));
    ExportCennikToXls({lists[1]}, nullptr);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].first, TSheetDialog::SaveFile);
    EXPECT_EQ(dialogs[0].second, QStringLiteral("Wybierz plik XLS do zapisu danych"));
    // Only dialogs was cleared above; proposed still holds the entry of the folder dialog, hence
    // last().
    EXPECT_EQ(proposed.last(), QStringLiteral("__") + tag + QStringLiteral("_detal.xlsx"));
    EXPECT_TRUE(QFile::exists(answer));
}

// Export and import have to agree on columns and number format: the list is written to a sheet,
// read into the same list and compared as text with its state before.
TEST_F(PriceSheets, AnExportedListImportsBackUnchanged)
{
    const int list = priceList(tag);
    line(list, goods(QStringLiteral("A"), tag + QStringLiteral("a")), "1.00", "1.23");
    // An amount above a thousand, so that grouping of digits in either direction would show up in
    // the comparison.
    line(list, goods(QStringLiteral("B"), tag + QStringLiteral("b")), "1234.56", "1518.51");
    // A line without prices. It has to survive as NULL on both sides; a zero would read
    // C=0.00/0.00 and differ.
    exec(*c, QStringLiteral("INSERT INTO CENNIK_X_TOWAR ( X_CENNIK, X_TOWAR ) VALUES ( :L, :T )"),
         {list, goods(QStringLiteral("C"), tag + QStringLiteral("c"))});
    const QString before = lines(list);
    QString error;
    ASSERT_TRUE(WritePriceListSheet(*DM, list, sheetFile(QStringLiteral("l.xlsx")), error));
    ASSERT_TRUE(ReadPriceListSheet(*DM, list, sheetFile(QStringLiteral("l.xlsx")), error)) << error.toStdString();
    EXPECT_EQ(lines(list), before);
}

// The import takes the code from column A, the net price from D and the gross price from F, and
// the sheet then decides the whole content of the list. Three sheets are read one after another
// into the same list.
TEST_F(PriceSheets, ImportReplacesTheLinesByTheSheetsRows)
{
    const int list = priceList(tag);
    const int other = priceList(tag + QStringLiteral("inny"));
    // Stored in small letters while the sheet writes AB12, so the match must not depend on case.
    const int a = goods(QStringLiteral("A"), tag + QStringLiteral("ab12"));
    const int b = goods(QStringLiteral("B"), tag + QStringLiteral("B"));
    goods(QStringLiteral("C"), tag + QStringLiteral("C"));
    line(list, b, "9.00", "9.00");   // not in the sheet: goes
    line(other, a, "5.00", "5.00");  // another list: stays
    const QString path = sheetFile(QStringLiteral("i.xls"));
    // Traced row by row: AB12 finds A and its decimal commas and currency sign are read as 12.50
    // and 15.38; C first comes without prices; an unknown code is passed over without an error;
    // the last row names C again as a small c and wins with 7.00 and 8.61. The 7 is a number cell,
    // the others are text.
    ASSERT_TRUE(writeXlsFixture(path, {{"Kod", "", "", "Netto", "", "Brutto"},
                                       {tag + "AB12", "", "", "12,50", "", "15,38 zł"},
                                       {tag + "C", "", "", "", "", ""},
                                       {"nieznany", "", "", "1", "", "1"},
                                       {tag + "c", "", "", 7, "", "8.61"}}));
    QString error;
    ASSERT_TRUE(ReadPriceListSheet(*DM, list, path, error)) << error.toStdString();
    EXPECT_EQ(lines(list), QStringLiteral("A=12.50/15.38,C=7.00/8.61"));
    EXPECT_EQ(lines(other), QStringLiteral("A=5.00/5.00"));

    // The same file now names C alone, so A has to go and the prices C got from the first sheet
    // must not linger.
    ASSERT_TRUE(writeXlsFixture(path, {{"Kod", "", "", "Netto", "", "Brutto"}, {tag + "C", "", "", "", "", ""}}));
    ASSERT_TRUE(ReadPriceListSheet(*DM, list, path, error));
    EXPECT_EQ(lines(list), QStringLiteral("C=NULL/NULL")) << "an empty price cell stores NULL";

    ASSERT_TRUE(writeXlsFixture(path, {{"Kod", "", "", "Netto", "", "Brutto"}}));
    ASSERT_TRUE(ReadPriceListSheet(*DM, list, path, error));
    EXPECT_EQ(lines(list), QString()) << "a header-only sheet empties the list";
}

// A failing import must leave the old line standing, whether the reader rejects a cell or the
// server refuses the value.
TEST_F(PriceSheets, ABadCellOrARefusedRowChangesNothing)
{
    const int list = priceList(tag);
    const int a = goods(QStringLiteral("A"), tag + QStringLiteral("a"));
    line(list, a, "3.00", "3.69");
    const QString path = sheetFile(QStringLiteral("bad.xls"));
    // The net price goes to column D and the gross price to column F of the bad row; error is the
    // complete message expected. The third value is a well-formed number, so it gets past the
    // reader and fails at the server, and its message names no row or cell.
    struct Case {
        QVariant net, gross;
        const char* error;
    } cases[] = {
        {"1.234.56", "1", "Wiersz 3, kolumna D: „1.234.56” nie jest ceną. Cennik nie został zmieniony."},
        {"1", "12,3,4", "Wiersz 3, kolumna F: „12,3,4” nie jest ceną. Cennik nie został zmieniony."},
        {"123456789012345678", "1", "Cennik nie został zmieniony."},  // too large for the column
    };
    for (const Case& k : cases) {
        // Row 1 is the header and row 2 is good, at 1 and 1. Were the lines written as they are
        // read, the list would show A=1.00/1.00 after the failure in row 3.
        ASSERT_TRUE(writeXlsFixture(path, {{"Kod", "", "", "Netto", "", "Brutto"},
                                           {tag + "a", "", "", "1", "", "1"},
                                           {tag + "a", "", "", k.net, "", k.gross}}));
        QString error;
        recorder().clear();
        EXPECT_FALSE(ReadPriceListSheet(*DM, list, path, error));
        EXPECT_EQ(error, QString::fromUtf8(k.error));
        EXPECT_EQ(lines(list), QStringLiteral("A=3.00/3.69"));
    }
}

// A row is matched by its symbol first and by its name when it has none; what matches nothing
// becomes new goods. Rates and currencies named in the sheet are looked up in the same way, and a
// missing currency is added.
TEST_F(PriceSheets, GoodsPriceImportFindsBySymbolOrNameAndCreatesTheRest)
{
    const int bySymbol = md->goods({.name = QStringLiteral("Stara nazwa"), .symbol = tag + QStringLiteral("S1")});
    const int byName = md->goods({.name = tag + QStringLiteral(" bez symbolu"), .symbol = QString()});
    // Makes sure the symbol is NULL, whatever the helper stored for the empty string, so that this
    // item can be found by its name alone.
    exec(*c, QStringLiteral("UPDATE TOWAR SET SYMBOL = NULL WHERE ID = :ID"), {byName});
    const int vatCount = value(*c, QStringLiteral("SELECT COUNT(*) FROM VAT"), {}).toInt();
    const QString path = sheetFile(QStringLiteral("towary.xls"));
    // The second row keeps its symbol but has another name and must still find bySymbol. The rate
    // comes once as the text 23% and once as the number 23. The new item's price has a space
    // between the thousands, and the x in Cena 1 leaves that price NULL without stopping the
    // import. The last row is blank.
    ASSERT_TRUE(writeXlsFixture(path, {{"Nazwa", "Symbol", "Cena", "Cena 1", "Cena 2", "VAT", "Waluta"},
                                       {"Nowa nazwa", tag + "S1", "10,50", "", "9.00", "23%", ""},
                                       {tag + " bez symbolu", "", 4, "", "", 23, tag + "EUR"},
                                       {tag + " nowy", tag + "N1", "1 234,50", "x", "", "", tag + "EUR"},
                                       {"", "", "", "", "", "", ""}}));
    ImportTowarPricesFromXls(path, nullptr);
    EXPECT_EQ(recorder().last().text(), QStringLiteral("Import cennika został zakończony"));

    // Price, two further prices, rate and currency in one string, with a dash for NULL. The joins
    // are outer ones, so an item without a rate or currency still gives a row.
    auto row = [&](int id) {
        return text(*c, QStringLiteral("SELECT COALESCE(T.CENA::text, '-') || '|' || COALESCE(T.CENA_1::text, '-') || '|' || "
                                       "COALESCE(T.CENA_2::text, '-') || '|' || COALESCE(V.VAT::text, '-') || '|' || "
                                       "COALESCE(W.NAZWA, '-') FROM TOWAR T LEFT JOIN VAT V ON V.ID = T.X_VAT "
                                       "LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA WHERE T.ID = :ID"),
                    {id});
    };
    EXPECT_EQ(row(bySymbol), QStringLiteral("10.50|-|9.00|23.00|-"));
    EXPECT_EQ(row(byName), QStringLiteral("4.00|-|-|23.00|") + tag + QStringLiteral("EUR"));
    const int created = value(*c, QStringLiteral("SELECT ID FROM TOWAR WHERE SYMBOL = :S"), {tag + QStringLiteral("N1")}).toInt();
    // A missing row reads as 0, so this stops the test before row() is asked about an id that does
    // not exist.
    ASSERT_NE(created, 0);
    // Keeps fields 0 to 2, the three prices; the sheet gives this item no rate, so the rest is
    // left open.
    EXPECT_EQ(row(created).section(QLatin1Char('|'), 0, 2), QStringLiteral("1234.50|-|-"));
    // Two rows name this currency, and the second has to find the one the first created.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM WALUTA WHERE NAZWA = :N"), {tag + QStringLiteral("EUR")}).toInt(), 1);
    // Both spellings of 23 must lead to the same VAT row, not just to equal values.
    EXPECT_EQ(value(*c, QStringLiteral("SELECT X_VAT FROM TOWAR WHERE ID = :A"), {bySymbol}),
              value(*c, QStringLiteral("SELECT X_VAT FROM TOWAR WHERE ID = :B"), {byName}));
    // At most one rate may be new: 23 if the company did not have it yet.
    EXPECT_LE(value(*c, QStringLiteral("SELECT COUNT(*) FROM VAT"), {}).toInt(), vatCount + 1);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE COALESCE(NAZWA, '') = '' AND ID > 0"), {}).toInt(), 0)
        << "an empty row creates no goods";
}

// The goods-price import is one transaction: a row the server refuses, or
// a price that is no number, stops it with the row's number, and the rows
// before it leave nothing behind (prices, new goods, new currencies).
TEST_F(PriceSheets, ARefusedGoodsPriceRowStopsTheImportWithItsNumberAndWritesNothing)
{
    const int item = md->goods({.name = tag + QStringLiteral(" stały"), .symbol = tag + QStringLiteral("K1"),
                                .price = QStringLiteral("5.00")});
    // The good rows before the refused one would have left a price of 7.00, the new item K2 and
    // the currency USD. None of the three may be there.
    auto untouched = [&] {
        EXPECT_EQ(text(*c, QStringLiteral("SELECT CENA::text FROM TOWAR WHERE ID = :ID"), {item}), QStringLiteral("5.00"));
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE SYMBOL = :S"), {tag + QStringLiteral("K2")}).toInt(), 0);
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM WALUTA WHERE NAZWA = :N"), {tag + QStringLiteral("USD")}).toInt(), 0);
    };
    struct Case {
        const char* file;
        const char* badPrice;
        const char* rowText;
        const char* reason;
    };
    // Row 4 is the third row below the header. PostgreSQL folds an unquoted name to small letters,
    // so the constraint created as T_CENA_MAX is reported as t_cena_max.
    const Case cases[] = {
        {"odmowa.xls", "5000", "w wierszu 4:", "t_cena_max"},         // the server refuses the row
        {"liczba.xls", "1.2.3", "w wierszu 4:", "„1.2.3” nie jest ceną"},  // no number
    };
    // NOT VALID lets the constraint apply to rows written from now on without checking those
    // already there; goods of 1000 or more, such as the 1234.50 another test stores, would
    // otherwise make the ALTER fail.
    exec(*c, QStringLiteral("ALTER TABLE TOWAR ADD CONSTRAINT T_CENA_MAX CHECK (CENA < 1000) NOT VALID"), {});
    for (const Case& k : cases) {
        const QString path = sheetFile(QString::fromLatin1(k.file));
        // Rows 2 and 3 succeed on their own, row 4 carries the bad price and row 5 would be good
        // again. The first item is found by its symbol, as its name here lacks the tag.
        ASSERT_TRUE(writeXlsFixture(path, {{"Nazwa", "Symbol", "Cena", "Cena 1", "Cena 2", "VAT", "Waluta"},
                                           {"Stały", tag + "K1", "7,00", "", "", "", ""},
                                           {tag + " nowy", tag + "K2", "3,00", "", "", "", tag + "USD"},
                                           {tag + " zły", tag + "K3", k.badPrice, "", "", "", ""},
                                           {tag + " po nim", tag + "K4", "2,00", "", "", "", ""}}));
        QString error;
        EXPECT_FALSE(ReadGoodsPriceSheet(path, error)) << k.file;
        EXPECT_TRUE(error.startsWith(QStringLiteral("Import cennika został przerwany ") + QString::fromUtf8(k.rowText)))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(k.reason))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("Żadna zmiana nie została zapisana."))) << error.toStdString();
        untouched();
        EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR WHERE SYMBOL = :S"), {tag + QStringLiteral("K4")}).toInt(), 0)
            << "the rows after the refused one are not read";
    }
    // The goods list's command tells the clerk so, and no success.
    recorder().clear();
    // Uses the sheet left by the first pass of the loop, and needs the constraint still in place
    // to be refused again.
    ImportTowarPricesFromXls(sheetFile(QStringLiteral("odmowa.xls")), nullptr);
    // Dropped before the ASSERT below, which would leave the function on failure and keep the
    // constraint on the table for later tests.
    exec(*c, QStringLiteral("ALTER TABLE TOWAR DROP CONSTRAINT T_CENA_MAX"), {});
    ASSERT_EQ(recorder().messages().size(), 1u);
    EXPECT_TRUE(recorder().last().text().startsWith(QStringLiteral("Import cennika został przerwany w wierszu 4:")));
    untouched();
}

// A legacy .xls carries no cell formats: its percentage cells arrive as
// fractions and must still give the rate they show.
TEST_F(PriceSheets, AVatFractionOfALegacySheetReadsAsItsPercentage)
{
    const QString path = sheetFile(QStringLiteral("ulamki.xls"));
    // In doubles 0.07 * 100 comes out slightly above 7 and 0.29 * 100 slightly below 29, so the
    // pair catches cutting off as well as leaving the product unrounded.
    ASSERT_TRUE(writeXlsFixture(path, {{"Nazwa", "Symbol", "Cena", "Cena 1", "Cena 2", "VAT", "Waluta"},
                                       {tag + " siedem", tag + "F7", 2, "", "", 0.07, ""},
                                       {tag + " dwadzieścia dziewięć", tag + "F29", 2, "", "", 0.29, ""}}));
    ImportTowarPricesFromXls(path, nullptr);
    auto vat = [&](const QString& symbol) {
        return text(*c, QStringLiteral("SELECT V.VAT::text FROM TOWAR T JOIN VAT V ON V.ID = T.X_VAT WHERE T.SYMBOL = :S"),
                    {symbol});
    };
    EXPECT_EQ(vat(tag + QStringLiteral("F7")), QStringLiteral("7.00"));
    EXPECT_EQ(vat(tag + QStringLiteral("F29")), QStringLiteral("29.00")) << "0.29 * 100 is not truncated to 28";
}

TEST_F(PriceSheets, AnExportedGoodsSheetImportsBackUnchanged)
{
    // The import finds a rate by its value (the lowest id of that value),
    // so the item takes the company's own 8 % rate.
    const int vat8 = value(*c, QStringLiteral("SELECT MIN(ID) FROM VAT WHERE VAT = 8"), {}).toInt();
    const int item = md->goods({.name = tag + QStringLiteral(" eksport"), .symbol = tag + QStringLiteral("E1"),
                                .vat = vat8, .price = QStringLiteral("19.99")});
    // The second price is set and the third stays as it was, so both a filled and an unfilled
    // column make the trip. The service flag decides which of the two exports below contains the
    // item.
    exec(*c, QStringLiteral("UPDATE TOWAR SET CENA_1 = 18.5, B_USLUGA = 1 WHERE ID = :ID"), {item});
    // Compares the id of the rate and not its value, which is why the item had to take the lowest
    // id of 8 %.
    const auto state = [&] {
        return text(*c, QStringLiteral("SELECT CENA || '|' || CENA_1 || '|' || COALESCE(CENA_2::text, '-') || '|' || X_VAT "
                                       "FROM TOWAR WHERE ID = :ID"),
                    {item});
    };
    const QString before = state();
    // An item that is not found again on import would be created a second time, so the count must
    // stay the same.
    const int goodsCount = value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR"), {}).toInt();
    const QString path = sheetFile(QStringLiteral("towary.xlsx"));
    QString error;
    ASSERT_TRUE(WriteGoodsPriceSheet(*DM, path, GoodsKind0, error));
    const auto goodsOnly = kel::sheet::ReadFirstSheet(path, error);
    ASSERT_TRUE(goodsOnly);
    // Column 1 is the symbol. value() gives an empty string for a row that is too short instead of
    // failing.
    for (const QStringList& r : goodsOnly->Rows)
        EXPECT_NE(r.value(1), tag + QStringLiteral("E1")) << "a service is not goods of kind 0";

    // Writes over the first file, this time with every kind, so the service is in the sheet that
    // is imported.
    ASSERT_TRUE(WriteGoodsPriceSheet(*DM, path, AllGoodsKinds, error));
    ImportTowarPricesFromXls(path, nullptr);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(value(*c, QStringLiteral("SELECT COUNT(*) FROM TOWAR"), {}).toInt(), goodsCount);
}
