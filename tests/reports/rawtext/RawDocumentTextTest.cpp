// The text printouts of cash and warehouse documents, byte for byte
// against golden files in code page 1250, and the layout cases that
// matter as a table.
#include "reports/rawtext/RawDocumentPrintouts.h"
#include "reports/rawtext/RawTextLayout.h"

#include "platform/rawprint/RAWPrinter.h"

#include "tests/reports/rawtext/Golden.h"
#include "tests/support/Amounts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kel::rawtext;
using kel::Decimal;

namespace {

using kel::test::dec;

// Base data for all three cash printouts. The golden files hold these values as bytes, so a change
// here means new files.
TCashText receipt()
{
    TCashText d;
    d.Number = QStringLiteral("DOWÓD WPŁATY (KP) kp/12/2026");
    d.Date = QDateTime(QDate(2026, 11, 10), QTime(9, 30));
    d.Seller = QStringLiteral("Hurtownia Kel Sp. z o.o.\r\nul. Kwiatowa 5\r\n93-100 Łódź");
    d.Party = QStringLiteral("Żabka Sp. z o.o.\r\nul. Polna 3\r\n90-001 Łódź\r\nNIP 5260001246");
    d.Title = QStringLiteral("Zapłata za FS 12/2026");
    d.Amount = dec("12345.5");
    d.IssuedBy = QStringLiteral("Anna Nowak");
    d.ReceivedBy = QStringLiteral("Jan Kowalski");
    return d;
}

TWarehouseText issue(int Kind)
{
    TWarehouseText d;
    d.Number = QStringLiteral("WZ 7/2026");
    d.Date = QDate(2026, 11, 12);
    d.Seller = QStringLiteral("Hurtownia Kel Sp. z o.o.\r\nul. Kwiatowa 5, 93-100 Łódź");
    d.Buyer = QStringLiteral("Żabka Sp. z o.o.\r\nul. Polna 3, 90-001 Łódź");
    d.SupplierNumber = QStringLiteral("D-0042");
    d.Warehouse = QStringLiteral("Główny");
    d.IssueKind = Kind;
    d.IssuedBy = QStringLiteral("Anna Nowak");
    d.ReceivedBy = QStringLiteral("Piotr Wiśniewski");
    // The first row fits its columns and has a fractional quantity. The second has a 60-character
    // name and a 15-character symbol, both too long, and the layout test below reads the two rows
    // in this order.
    d.Lines = {{QStringLiteral("Śruba M8 ocynkowana"), QStringLiteral("SR-M8"), QStringLiteral("szt."), dec("2.5"),
                QStringLiteral("Sprzedaż")},
               {QString(60, QLatin1Char('X')), QStringLiteral("SYMBOL-DLUGI-12"), QStringLiteral("opak."),
                dec("1250"), QStringLiteral("Zużycie wewnętrzne materiałów")}};
    return d;
}

} // namespace

TEST(RawDocumentText, CashDocumentsMatchTheirGoldenBytes)
{
    TCashText plain = receipt();
    TCashText withRefs = receipt();
    // The plain receipt leaves both of these empty, so kp.prn covers the form without references
    // and kp_refs.prn the one with them.
    withRefs.SupplierNumber = QStringLiteral("D-0042");
    withRefs.CustomerSymbol = QStringLiteral("ZABKA");
    TCashText payout = receipt();
    payout.Number = QStringLiteral("DOWÓD WYPŁATY (KW) 3/2026");
    // One party line against the seller's three, the reverse of the receipt, where the party block
    // is the longer one.
    payout.Party = QStringLiteral("Jan Kowalski");
    // The words are passed in, not derived from the amount, so they must be kept in step with the
    // 12345.5 set in receipt().
    const QString words = QStringLiteral("dwanaście tysięcy trzysta czterdzieści pięć zł 50/100");
    kel::test::ExpectGolden(QStringLiteral("kp.prn"), QStringLiteral("KP"), ComposeKPText(plain, words));
    kel::test::ExpectGolden(QStringLiteral("kp_refs.prn"), QStringLiteral("KP"), ComposeKPText(withRefs, words));
    kel::test::ExpectGolden(QStringLiteral("kw.prn"), QStringLiteral("KW"), ComposeKWText(payout, words));
}

TEST(RawDocumentText, WarehouseDocumentsMatchTheirGoldenBytes)
{
    kel::test::ExpectGolden(QStringLiteral("wz76.prn"), QStringLiteral("WZ"), ComposeWZText(issue(0)));
    kel::test::ExpectGolden(QStringLiteral("wz96.prn"), QStringLiteral("WZ"), ComposeWZText(issue(1)));
    // The goods and parties of the WZ are reused under a PZ number. The variable hides the
    // receipt() function within this test.
    TWarehouseText receipt = issue(0);
    receipt.Number = QStringLiteral("PZ 4/2026");
    kel::test::ExpectGolden(QStringLiteral("pz.prn"), QStringLiteral("PZ"), ComposePZText(receipt));
}

TEST(RawDocumentText, LayoutCasesOfTheDocuments)
{
    // Reference lines: neither without values, each alone with its value.
    EXPECT_TRUE(ComposeReferenceLines(QStringLiteral("  "), QString()).isEmpty());
    const QStringList one = ComposeReferenceLines(QString(), QStringLiteral("ZABKA"));
    // An assertion that stops the test, because one[0] must not be read from an empty list.
    ASSERT_EQ(one.size(), 1);
    // Skips the control code and then 60 columns: the customer number keeps to the right half even
    // when the left one has nothing to show.
    EXPECT_EQ(one[0].mid(Master4.size() + 60, 16), QStringLiteral("NR KONTRAHENTA: "));
    EXPECT_TRUE(one[0].contains(Master8 + QStringLiteral("ZABKA")));

    // 3 seller and 5 payer lines give 5 party lines, the last two right only.
    THead h;
    h.Number = QStringLiteral("kp 123/2026");  // 11 characters
    h.LeftText = QStringLiteral("a\nb\nc");
    h.RightText = QStringLiteral("1\n2\n3\n4\n5");
    h.LeftHeading = QStringLiteral("PODMIOT:");
    const QStringList head = ComposeHead(h);
    // Seven lines come on top of the five party lines, which makes head[11] the last line, the one
    // with "5". The left text has run out by then, so 60 blanks stand in for it and the line is
    // padded to 120.
    ASSERT_EQ(head.size(), 7 + 5);
    // The number is put in upper case after 9 blanks. Its underline has 8 blanks and two
    // characters more than the number, 11 + 2 = 13, so it sticks out by one on each side.
    EXPECT_EQ(head[0], BoldOn + Master8 + QStringLiteral("         KP 123/2026"));
    EXPECT_EQ(head[1], QStringLiteral("        ") + QString(13, QLatin1Char('=')));
    EXPECT_EQ(head[11], Master4 + (QString(60, QLatin1Char(' ')) + QStringLiteral("5")).leftJustified(120));

    // A 12-character number gets 14 "=" starting one column before it.
    h.Number = QStringLiteral("FV 12/2026/A");
    const QStringList twelve = ComposeHead(h);
    EXPECT_EQ(twelve[1], QString(8, QLatin1Char(' ')) + QString(14, QLatin1Char('=')));

    // Goods rows: quantity 2.5 right-aligned in 10, a 60-character name cut
    // to 47, a long symbol to 10; the row ends with its bar.
    const QStringList wz = ComposeWZText(issue(0));
    // This indexOf needs the whole string to match, hence the ".*" at both ends. It gives -1 when
    // no line fits, which the next check catches before the index is used.
    const int row = int(wz.indexOf(QRegularExpression(QStringLiteral(".*Śruba.*"))));
    ASSERT_GT(row, 0);
    // Without the leading control code, the offsets below are printed columns.
    const QString first = wz[row].mid(Master5.size());
    EXPECT_EQ(first.size(), 76);
    // The bar is at 64, the quantity fills 65 to 74 and the closing bar is at 75, the last of the
    // 76 columns. "2,5" is printed with a decimal comma after seven blanks.
    EXPECT_EQ(first.mid(64, 11), QStringLiteral("|       2,5"));
    EXPECT_EQ(first.right(1), QStringLiteral("|"));
    // The second item is expected on the very next line, so a long name is cut and not wrapped.
    const QString second = wz[row + 1].mid(Master5.size());
    // Bar, 47 characters and bar take columns 0 to 48, which is why the symbol is read from 49.
    EXPECT_EQ(second.left(49), QLatin1Char('|') + QString(47, QLatin1Char('X')) + QLatin1Char('|'));
    EXPECT_EQ(second.mid(49, 10), QStringLiteral("SYMBOL-DLU"));
    // The issue type column exists only for issue kind 1.
    EXPECT_FALSE(wz.join(QString()).contains(QStringLiteral("TYP ROZCHODU")));
    EXPECT_TRUE(ComposeWZText(issue(1)).join(QString()).contains(QStringLiteral("TYP ROZCHODU")));
}
