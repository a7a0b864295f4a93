// Spreadsheet files: what is written reads back as the sheet shows it, a
// legacy .xls written by another program reads too, and a file that is no
// workbook gives an error instead of an empty sheet.
#include "platform/sheet/Workbook.h"

#include "platform/base/Decimal.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/XlsFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel::sheet;

TEST(Workbook, WrittenCellsReadBackAsTheyShow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ceny.xlsx"));
    TXlsxWriter w;
    w.setCell(0, 0, QStringLiteral("Nazwa produktu"), TCellFormat::Header);
    w.setCell(0, 1, QStringLiteral("Cena"), TCellFormat::Header);
    w.setCell(0, 3, QStringLiteral("VAT"), TCellFormat::Header);
    w.setCell(1, 0, QStringLiteral("Żółta łódź"), TCellFormat::StringLeft);
    w.setCell(1, 1, QVariant::fromValue(*kel::Decimal::parse(u"1234.5")), TCellFormat::Number);
    w.setCell(1, 2, QVariant(), TCellFormat::Number);
    w.setCell(1, 3, 0.23, TCellFormat::Percent);
    w.setCell(2, 0, QStringLiteral("x"), TCellFormat::StringCenter);
    w.setCell(2, 1, 7, TCellFormat::Integer);
    w.setCell(2, 3, 0.0, TCellFormat::Percent);
    QString error;
    ASSERT_TRUE(w.save(path, error)) << error.toStdString();

    const auto sheet = ReadFirstSheet(path, error);
    ASSERT_TRUE(sheet) << error.toStdString();
    const QList<QStringList> expected{
        {QStringLiteral("Nazwa produktu"), QStringLiteral("Cena"), QString(), QStringLiteral("VAT")},
        {QStringLiteral("Żółta łódź"), QStringLiteral("1234.50"), QString(), QStringLiteral("23%")},
        {QStringLiteral("x"), QStringLiteral("7"), QString(), QStringLiteral("0%")},
    };
    EXPECT_EQ(sheet->Rows, expected);
}

TEST(Workbook, ALegacyXlsFileReads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kody.xls"));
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
    QString error;
    EXPECT_FALSE(ReadFirstSheet(dir.filePath(QStringLiteral("brak.xlsx")), error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Nie można otworzyć pliku"))) << error.toStdString();
}
