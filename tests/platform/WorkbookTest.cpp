// Spreadsheet files: what is written reads back as the sheet shows it, a
// legacy .xls written by another program reads too, and a file that is no
// workbook gives an error instead of an empty sheet.
#include "platform/sheet/Workbook.h"

#include "platform/base/Decimal.h"
#include "tests/support/PolishLocale.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/XlsFixture.h"
#include "tests/support/XlsxNumbers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace kel::sheet;

// Also where the C library writes "133,4", as under pl_PL, which Kel runs
// under: the numbers, column widths and margins keep the form readers take.
TEST(Workbook, WrittenCellsReadBackAsTheyShow)
{
    // The second pass writes the same cells under the Polish locale and must give the same file
    // contents, with a point and not a comma in its numbers.
    for (const bool polish : {false, true}) {
        SCOPED_TRACE(polish ? "pl_PL" : "the locale of the run");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ceny.xlsx"));
        TXlsxWriter w;
        w.setCell(0, 0, QStringLiteral("Nazwa produktu"), TCellFormat::Header);
        w.setCell(0, 1, QStringLiteral("Cena"), TCellFormat::Header);
        w.setCell(0, 3, QStringLiteral("VAT"), TCellFormat::Header);
        w.setCell(1, 0, QStringLiteral("Żółta łódź"), TCellFormat::StringLeft);
        w.setCell(1, 1, QVariant::fromValue(*kel::Decimal::parse(u"1234.5")), TCellFormat::Number);
        // A null value with a number format has to read back as an empty cell, not as zero; row 2
        // has a real 0.0 in its percent column for contrast.
        w.setCell(1, 2, QVariant(), TCellFormat::Number);
        w.setCell(1, 3, 0.23, TCellFormat::Percent);
        w.setCell(2, 0, QStringLiteral("x"), TCellFormat::StringCenter);
        w.setCell(2, 1, 7, TCellFormat::Integer);
        w.setCell(2, 3, 0.0, TCellFormat::Percent);
        w.setCell(3, 1, QVariant::fromValue(*kel::Decimal::parse(u"133.4")), TCellFormat::Number);
        QString error;
        {
            // The optional lives just for this block, so the save runs under the Polish locale
            // while the checks and the reading below run after the object is gone.
            std::optional<kel::test::UnderPolishLocale> locale;
            if (polish) {
                locale.emplace();
                ASSERT_TRUE(locale->Installed()) << "pl_PL.UTF-8 is not installed (scripts/deps generates it)";
            }
            ASSERT_TRUE(w.save(path, error)) << error.toStdString();
        }
        // Looks at the numbers in the file itself, because a reader that tolerates a comma could
        // hide a badly written one.
        EXPECT_EQ(kel::test::XlsxNumberFaults(path), QStringList());
        const auto sheet = ReadFirstSheet(path, error);
        ASSERT_TRUE(sheet) << error.toStdString();
        // Rows are filled up to the widest one, four columns here, so cells that were not set
        // appear as empty strings. The number format shows two decimals (1234.5 gives 1234.50) and
        // the percent format multiplies by a hundred (0.23 gives 23%).
        const QList<QStringList> expected{
            {QStringLiteral("Nazwa produktu"), QStringLiteral("Cena"), QString(), QStringLiteral("VAT")},
            {QStringLiteral("Żółta łódź"), QStringLiteral("1234.50"), QString(), QStringLiteral("23%")},
            {QStringLiteral("x"), QStringLiteral("7"), QString(), QStringLiteral("0%")},
            {QString(), QStringLiteral("133.40"), QString(), QString()},
        };
        EXPECT_EQ(sheet->Rows, expected);
    }
}

TEST(Workbook, ALegacyXlsFileReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kody.xls"));
    // The empty third row must keep its place and come back as two empty cells; dropping it would
    // shift the row numbers after it. The whole number 42 reads without a decimal part.
    ASSERT_TRUE(kel::test::writeXlsFixture(path, {{QStringLiteral("KATEGORIA"), QStringLiteral("Kod towaru")},
                                                  {QStringLiteral("Śruby"), QStringLiteral("AB12")},
                                                  {},
                                                  {12.5, 42}}));
    QString error;
    const auto sheet = ReadFirstSheet(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    const QList<QStringList> expected{
        {QStringLiteral("KATEGORIA"), QStringLiteral("Kod towaru")},
        {QStringLiteral("Śruby"), QStringLiteral("AB12")},
        {QString(), QString()},
        {QStringLiteral("12.5"), QStringLiteral("42")},
    };
    EXPECT_EQ(sheet->Rows, expected);
}

TEST(Workbook, AFileThatIsNoWorkbookIsAnError)
{
    QTemporaryDir dir;
    // The second content begins with the signature of a ZIP archive, the container of .xlsx files,
    // so recognising the first bytes is not enough to accept a file.
    for (const QByteArray& content : {QByteArray("to nie jest arkusz"), QByteArray("PK\x03\x04 uszkodzony")}) {
        const QString path = dir.filePath(QStringLiteral("zly.xls"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        QString error;
        EXPECT_FALSE(ReadFirstSheet(path, error));
        EXPECT_TRUE(error.contains(QStringLiteral("nie jest poprawnym skoroszytem"))) << error.toStdString();
    }
    // A file that does not exist gets the message about opening, distinct from the one about a bad
    // workbook.
    QString error;
    EXPECT_FALSE(ReadFirstSheet(dir.filePath(QStringLiteral("brak.xlsx")), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można otworzyć pliku"))) << error.toStdString();
}

namespace {

// Runs a python3-xlwt script with the file path as its first argument.
bool runXlwt(const QString& script, const QString& path)
{
    // With -c the script sees the path as sys.argv[1]. The call waits for the process, and a
    // Python that cannot start or crashes gives a negative result, so that counts as failure too.
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path}) == 0;
}

// A file that cannot be opened gives an empty array, which the damaged-file test catches with its
// check for empty bytes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A short write counts as a failure, so a test does not go on with a file cut by accident.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Must build the same text as text(r) in the Python script below; change both together. Row 1
// gives "Pozycja zażółć gęślą jaźń 1 " followed by forty "ł".
QString longText(int row)
{
    // Odd rows carry Polish letters (stored as two bytes a character), even
    // rows only ASCII (one byte): the shared string table then changes
    // width across the borders of its continuation records.
    return (row % 2 ? QStringLiteral("Pozycja zażółć gęślą jaźń %1 ") : QStringLiteral("Pozycja plain ascii %1 "))
               .arg(row) +
           QString(40, QChar(row % 2 ? u'ł' : u'x'));
}

}  // namespace

// Texts past the first 8 KB of the shared string table, dates and times
// in their formats, booleans and negative numbers read as the sheet shows them.
TEST(Workbook, LegacyXlsLongStringTableDatesAndBooleans)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("duzy.xls"));
    // Column 0 gets 400 long texts to fill the string table; column 1 gets one value of a
    // different kind in each of rows 0 to 7.
    ASSERT_TRUE(runXlwt(QStringLiteral(
        "import sys, datetime, xlwt\n"
        "b = xlwt.Workbook(encoding='utf-8'); s = b.add_sheet('Arkusz1')\n"
        "def text(r):\n"
        "    return ('Pozycja zażółć gęślą jaźń %d ' % r if r % 2 else 'Pozycja plain ascii %d ' % r) + ('ł' if r % 2 else 'x') * 40\n"
        "for r in range(400):\n"
        "    s.write(r, 0, text(r))\n"
        "s.write(0, 1, datetime.date(2017, 3, 1), xlwt.easyxf(num_format_str='YYYY-MM-DD'))\n"
        "s.write(1, 1, datetime.datetime(2017, 3, 1, 12, 30, 5), xlwt.easyxf(num_format_str='DD.MM.YYYY HH:MM:SS'))\n"
        "s.write(2, 1, datetime.time(7, 45), xlwt.easyxf(num_format_str='HH:MM'))\n"
        "s.write(3, 1, True); s.write(4, 1, False)\n"
        "s.write(5, 1, -12.75); s.write(6, 1, 0.23, xlwt.easyxf(num_format_str='0%'))\n"
        "s.write(7, 1, 1234567)\n"
        "b.save(sys.argv[1])\n"),
                        path));
    QString error;
    const auto sheet = ReadFirstSheet(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_EQ(sheet->rowCount(), 400);
    ASSERT_EQ(sheet->columnCount(), 2);
    // Stops at the first wrong text, since one slip in the string table can spoil the rows after
    // it and would flood the log.
    for (int row = 0; row < 400; ++row)
        ASSERT_EQ(sheet->text(row, 0), longText(row)) << row;
    // Dates and times come back in ISO form whatever their cell format: the one shown as
    // DD.MM.YYYY still reads year first, and 7:45 gains its seconds. Booleans read as 1 and 0, and
    // the cell formatted 0% gives its stored 0.23.
    const QStringList column{QStringLiteral("2017-03-01"), QStringLiteral("2017-03-01 12:30:05"),
                             QStringLiteral("07:45:00"),   QStringLiteral("1"),
                             QStringLiteral("0"),          QStringLiteral("-12.75"),
                             QStringLiteral("0.23"),       QStringLiteral("1234567")};
    for (int row = 0; row < column.size(); ++row)
        EXPECT_EQ(sheet->text(row, 1), column[row]) << row;
    // Row 8 has a text in column 0 but nothing in column 1, so the cell exists in the sheet and is
    // empty.
    EXPECT_EQ(sheet->text(8, 1), QString());
}

TEST(Workbook, APasswordProtectedXlsIsRefusedByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("haslo.xls"));
    ASSERT_TRUE(kel::test::writeXlsFixture(path, {{QStringLiteral("tajne")}}));
    // The window-protection record of the workbook's globals turned into
    // the record that marks an encrypted workbook.
    QByteArray bytes = fileBytes(path);
    // The explicit length 4 is needed because the pattern contains zero bytes. Numbers are stored
    // low byte first, so this is record 0x0019 with two bytes of data, and changing its first byte
    // makes it 0x002F without moving anything.
    const qsizetype at = bytes.indexOf(QByteArray("\x19\x00\x02\x00", 4));
    ASSERT_GT(at, 0);
    bytes[at] = '\x2F';
    ASSERT_TRUE(writeBytes(path, bytes));
    QString error;
    EXPECT_FALSE(ReadFirstSheet(path, error));
    EXPECT_EQ(error, QStringLiteral("Skoroszyt „%1” jest chroniony hasłem i nie może zostać odczytany.").arg(path));
}

// Damaged files from outside: a refusal with its reason or a sheet whose
// rows are all as wide, never a crash or a hang.
TEST(Workbook, ADamagedXlsIsRefusedOrReadNeverFollowedOffTheFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("dobry.xls"));
    ASSERT_TRUE(kel::test::writeXlsFixture(good, {{QStringLiteral("KATEGORIA"), 12.5}, {QStringLiteral("Śruby")}}));
    const QByteArray valid = fileBytes(good);
    // Overwrites bytes in a copy of the valid file without changing its length, so each case
    // carries a single defect.
    auto patched = [&](qsizetype at, const QByteArray& with) {
        QByteArray b = valid;
        b.replace(at, with.size(), with);
        return b;
    };
    // The header keeps the number of the first allocation table sector at 0x4C, low byte first.
    // Two of its four bytes are enough for a file this small.
    const quint32 firstFatSector = quint32(uchar(valid[0x4C])) | (quint32(uchar(valid[0x4D])) << 8);
    struct TCase {
        const char* name;
        QByteArray bytes;
        bool mustRefuse;
    };
    // Sector n starts at 512 + 512 * n, after the 512-byte header, so a table in sector 3 would
    // start at 2048. Zeroing its first entry makes sector 0 name itself as its successor, a loop
    // the reader has to leave. Where mustRefuse is false, both a refusal and a sheet are accepted.
    const QList<TCase> cases{
        {"header only", valid.left(512), true},
        {"cut inside the workbook stream", valid.left(2000), true},
        {"cut before the directory", valid.left(valid.size() - 600), true},
        {"sector size of 8 KB", patched(0x1E, QByteArray("\x0D\x00", 2)), true},
        {"directory past the end", patched(0x30, QByteArray("\xFF\xFF\xFF\x7F", 4)), true},
        {"first workbook sector chained to itself", patched(512 + 512 * firstFatSector, QByteArray(4, '\0')), false},
        {"DIFAT chain to itself", patched(0x44, QByteArray(4, '\0')) , false},
        {"crafted overlong strings", fileBytes(QStringLiteral(KEL_XLS_SAMPLE_DIR "/crafted-strings.xls")), false},
    };
    for (const TCase& c : cases) {
        // Also fails when the sample file could not be read, which would otherwise pass as just
        // another refused workbook.
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const QString path = dir.filePath(QStringLiteral("zly.xls"));
        ASSERT_TRUE(writeBytes(path, c.bytes));
        QString error;
        const auto sheet = ReadFirstSheet(path, error);
        if (c.mustRefuse)
            EXPECT_FALSE(sheet) << c.name;
        if (!sheet) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Plik „"))) << c.name << ": " << error.toStdString();
            continue;
        }
        // Callers address cells by row and column, so a sheet read from a damaged file must still
        // be a full rectangle.
        for (const QStringList& row : sheet->Rows)
            EXPECT_EQ(row.size(), sheet->columnCount()) << c.name;
    }
}
