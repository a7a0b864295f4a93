// The text printout of sales invoices (ordinary, advance, final after
// advances) byte for byte against golden files, and its layout cases.
#include "reports/rawtext/RawCorrectionPrintouts.h"
#include "reports/rawtext/RawInvoicePrintouts.h"
#include "reports/rawtext/RawTextLayout.h"

#include "tests/reports/rawtext/Golden.h"
#include "tests/support/Amounts.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kel::rawtext;
using kel::Decimal;

namespace {

using kel::test::dec;

// Base invoice for the golden and layout tests. Each call builds a fresh object, so a test can
// change or clear fields without touching another. A changed value here shows up in all three
// golden files and in the column checks below.
TInvoiceText invoice()
{
    TInvoiceText f;
    f.Number = QStringLiteral("Faktura VAT fs/21/2026");
    f.Date = QDate(2026, 11, 20);
    f.SaleDate = QDate(2026, 11, 19);
    f.DueDate = QDate(2026, 12, 4);
    f.Seller = QStringLiteral("Hurtownia Kel Sp. z o.o.\r\nul. Kwiatowa 5, 93-100 Łódź\r\nNIP 725-000-12-34");
    f.Buyer = QStringLiteral("Żabka Sp. z o.o.\r\nul. Polna 3, 90-001 Łódź\r\nNIP 526-000-12-46");
    // Three lines on purpose: the layout test expects the first behind the delivery label, the
    // second on the next line and the third, with the town, nowhere in the printout.
    f.DeliveryAddress = QStringLiteral("Magazyn Żabka\r\nul. Składowa 9\r\n95-100 Zgierz");
    f.SupplierNumber = QStringLiteral("D-0042");
    f.CustomerSymbol = QStringLiteral("ZABKA");
    f.OrderNumber = QStringLiteral("ZAM/77");
    f.PaymentForm = QStringLiteral("przelew 14 dni");
    f.Remarks = QStringLiteral("Towar odebrano bez zastrzeżeń.");
    f.IssuedBy = QStringLiteral("Anna Nowak");
    f.ReceivedBy = QStringLiteral("Jan Kowalski");
    // The figures agree with each other by hand, as nothing here calculates them: 40.00 less 12.5%
    // is 35.00, times 2.5 is 87.50, 23% of that is 20.125, rounded to 20.13, gross 107.63. The
    // discount of 12.5 is chosen because its four characters do not fit the three-character cell.
    f.Items = {{1, QStringLiteral("Śruba M8 ocynkowana"), QStringLiteral("25.94.11.0"), dec("2.5"), QStringLiteral("kg"),
                dec("40.00"), dec("12.5"), dec("35.00"), dec("87.50"), dec("23"), dec("20.13"), dec("107.63")},
               {2, QStringLiteral("Chleb żytni"), QString(), dec("10"), QStringLiteral("szt."), dec("4.00"), dec("0"),
                dec("4.00"), dec("40.00"), dec("5"), dec("2.00"), dec("42.00")}};
    // One row for each rate of the two items. They add up to the total below: 87.50 + 40.00 =
    // 127.50 net, 20.13 + 2.00 = 22.13 tax, 149.63 gross, which is also the amount text in
    // options().
    f.Rates = {{dec("87.50"), QStringLiteral("23%"), dec("20.13"), dec("107.63")},
               {dec("40.00"), QStringLiteral("5%"), dec("2.00"), dec("42.00")}};
    f.Total = {dec("127.50"), QString(), dec("22.13"), dec("149.63")};
    return f;
}

// The amount comes in as finished text and is not derived from the invoice, so a test that prints
// another sum has to set it itself, as the advance and final cases do.
TInvoiceTextOptions options(int Kind)
{
    TInvoiceTextOptions o;
    o.Kind = Kind;
    o.Amount = QStringLiteral("149,63");
    o.Currency = QStringLiteral("PLN");
    o.AmountInWords = QStringLiteral("sto czterdzieści dziewięć zł 63/100");
    return o;
}

} // namespace

TEST(RawInvoiceText, InvoicesOfEachKindMatchTheirGoldenBytes)
{
    TInvoiceText ordinary = invoice();
    ordinary.Extras = {{QStringLiteral("Transport"), dec("15.5")}};
    TInvoiceTextOptions withDeclaration = options(0);
    withDeclaration.Declaration = QStringLiteral("Oświadczenie odbiorcy:\r\nTowar zgodny z zamówieniem.");
    kel::test::ExpectGolden(QStringLiteral("fs0.prn"), QStringLiteral("Faktura VAT"), ComposeFSText(ordinary, withDeclaration));

    TInvoiceText advance = invoice();
    advance.Number = QStringLiteral("Faktura VAT zaliczkowa fz/3/2026");
    // 23% of 40.65 is 9.35 after rounding, which makes the gross 50.00 that the amount text below
    // repeats.
    advance.Advance = {{dec("40.65"), QStringLiteral("23%"), dec("9.35"), dec("50.00")}};
    TInvoiceTextOptions a = options(1);
    a.Amount = QStringLiteral("50,00");
    kel::test::ExpectGolden(QStringLiteral("fs1.prn"), QStringLiteral("Faktura VAT"), ComposeFSText(advance, a));

    TInvoiceText final = invoice();
    final.Number = QStringLiteral("Faktura VAT końcowa fs/22/2026");
    // The first advance carries a date with a time and the second a plain date, so the golden file
    // covers both kinds of value in the date column.
    final.EarlierAdvances = {{QStringLiteral("FZ 3/2026"), QDateTime(QDate(2026, 10, 1), QTime(8, 0)), dec("50.00")},
                             {QStringLiteral("FZ 4/2026"), QDate(2026, 10, 15), dec("1250.00")}};
    // The gross values, 1230.00 + 42.00, give the 1 272,00 set as the amount of the final invoice.
    final.AfterAdvances = {{dec("1000.00"), QStringLiteral("23%"), dec("230.00"), dec("1230.00")},
                           {dec("40.00"), QStringLiteral("5%"), dec("2.00"), dec("42.00")}};
    TInvoiceTextOptions f = options(2);
    f.Amount = QStringLiteral("1 272,00");
    kel::test::ExpectGolden(QStringLiteral("fs2.prn"), QStringLiteral("Faktura VAT"), ComposeFSText(final, f));
}

TEST(RawInvoiceText, LayoutCasesOfTheInvoice)
{
    const QStringList three = ComposeFSText(invoice(), options(0));
    // The search for an expression in a string list matches whole lines, hence the ".*" at both
    // ends. It gives -1 when nothing matches, so the assertion has to stop the test before the
    // index is used.
    const int dostawa = int(three.indexOf(QRegularExpression(QStringLiteral(".*DOSTAWA: Magazyn.*"))));
    ASSERT_GT(dostawa, 0);
    EXPECT_TRUE(three[dostawa + 1].contains(QStringLiteral("ul. Składowa 9")));
    EXPECT_FALSE(three.join(QString()).contains(QStringLiteral("Zgierz")));  // only two address lines

    TInvoiceText none = invoice();
    none.DeliveryAddress.clear();
    none.SupplierNumber.clear();
    none.CustomerSymbol.clear();
    none.OrderNumber.clear();
    const QStringList blank = ComposeFSText(none, options(0));
    const QString empty120 = Master4 + QString(120, QLatin1Char(' '));
    // One is added to the index found, so a missing line gives 0 and still fails the assertion.
    // "NIP 526" is the last line of the buyer, which makes this the first line after the parties.
    const int after = int(blank.indexOf(QRegularExpression(QStringLiteral(".*NIP 526.*")))) + 1;
    ASSERT_GT(after, 0);
    // Empty references still take their two lines, blank but at full width behind the control
    // sequence. The line after them has no control sequence at all.
    EXPECT_EQ(blank[after], empty120);
    EXPECT_EQ(blank[after + 1], empty120);
    EXPECT_EQ(blank[after + 2], QString());

    // The discount cell keeps the rightmost three characters of "12,5".
    const int row = int(three.indexOf(QRegularExpression(QStringLiteral(".*Śruba.*"))));
    ASSERT_GT(row, 0);
    // With the control sequence cut off, positions in the string are print columns counted from
    // zero: mid(92, 4) is the bar and the three characters of the discount in columns 93 to 96.
    const QString r = three[row].mid(Master5.size());
    EXPECT_EQ(r.size(), 140);
    EXPECT_EQ(r.mid(92, 4), QStringLiteral("|2,5"));
    EXPECT_EQ(r.mid(68, 10), QStringLiteral("|    2,500"));

    // "RAZEM:" ends at column 105, the totals follow at 106.
    const int total = int(three.indexOf(QRegularExpression(QStringLiteral(".*RAZEM:.*"))));
    ASSERT_GT(total, 0);
    EXPECT_EQ(three[total].left(BoldOn.size() + Master5.size()), BoldOn + Master5);
    // The line starts with two control sequences, and both must be skipped. Offset 99 is then
    // column 100, the six characters of the label fill columns 100 to 105 and the bar stands in
    // column 106.
    EXPECT_EQ(three[total].mid(BoldOn.size() + Master5.size() + 99, 7), QStringLiteral("RAZEM:|"));

    // Only kind 0 has the rate summary; only kinds 1 and 2 their advances.
    struct Case {
        int kind;
        bool summary, advance, advances;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}};
    // The invoice has no advance rows for any kind, so the headings found here depend on the kind
    // alone and not on the data.
    for (const auto& c : cases) {
        const QString all = ComposeFSText(invoice(), options(c.kind)).join(QLatin1Char('\n'));
        EXPECT_EQ(all.contains(QStringLiteral("podsumowanie:")), c.summary) << c.kind;
        EXPECT_EQ(all.contains(QStringLiteral("POBRANA ZALICZKA")), c.advance) << c.kind;
        EXPECT_EQ(all.contains(QStringLiteral("ZESTAWIENIE POBRANYCH ZALICZEK")), c.advances) << c.kind;
    }
}

namespace {

// Correction with one line in three states: before, difference and after. The number is a
// parameter because its one-line and two-line forms are laid out differently.
TCorrectionText correction(const QString& Number)
{
    TCorrectionText k;
    k.Number = Number;
    k.InvoiceDate = QDate(2026, 11, 20);
    k.SaleDate = QDate(2026, 11, 19);
    k.Date = QDateTime(QDate(2026, 11, 25), QTime(12, 0));
    k.DueDate = QDate(2026, 12, 9);
    k.Seller = QStringLiteral("Hurtownia Kel Sp. z o.o.\r\nul. Kwiatowa 5, 93-100 Łódź");
    k.Buyer = QStringLiteral("Żabka Sp. z o.o.\r\nul. Polna 3, 90-001 Łódź");
    k.Remarks = QStringLiteral("Zwrot części towaru");
    k.IssuedBy = QStringLiteral("Anna Nowak");
    k.ReceivedBy = QStringLiteral("Jan Kowalski");
    TCorrectionLine l{1, QStringLiteral("Śruba M8 ocynkowana"), QStringLiteral("25.94.11.0"), QStringLiteral("SR-M8"),
                      QStringLiteral("kg"), QStringLiteral("23%"), {}};
    TCorrectionLine before = l, after = l, diff = l;
    // Before plus difference gives after in each column: 2.5 - 1 = 1.5, 87.50 - 35.00 = 52.50,
    // 20.13 - 8.05 = 12.08, 107.63 - 43.05 = 64.58. The unit price does not change, so its
    // difference is 0. The sums below repeat these values, as there is one line, and the rate row
    // holds the difference.
    before.Values = {dec("2.5"), dec("35.00"), dec("87.50"), dec("20.13"), dec("107.63")};
    diff.Values = {dec("-1"), dec("0"), dec("-35.00"), dec("-8.05"), dec("-43.05")};
    after.Values = {dec("1.5"), dec("35.00"), dec("52.50"), dec("12.08"), dec("64.58")};
    k.Before = {before};
    k.After = {after};
    k.Difference = {diff};
    k.BeforeSums = {dec("87.50"), dec("20.13"), dec("107.63")};
    k.AfterSums = {dec("52.50"), dec("12.08"), dec("64.58")};
    k.DifferenceSums = {dec("-35.00"), dec("-8.05"), dec("-43.05")};
    k.Rates = {{dec("-35.00"), QStringLiteral("23%"), dec("-8.05"), dec("-43.05")}};
    return k;
}

} // namespace

TEST(RawCorrectionText, CorrectionsWithOneAndTwoNumberLinesMatchTheirGoldenBytes)
{
    const TCorrectionTextOptions down{QStringLiteral("PLN"), QStringLiteral("czterdzieści trzy zł 05/100"), dec("-43.05")};
    kel::test::ExpectGolden(QStringLiteral("kfs1.prn"), QStringLiteral("Faktura VAT"),
                            ComposeKFSText(correction(QStringLiteral("Faktura korygująca VAT nr kfs/2/2026")), down));
    kel::test::ExpectGolden(
        QStringLiteral("kfs2.prn"), QStringLiteral("Faktura VAT"),
        ComposeKFSText(correction(QStringLiteral("Faktura korygująca VAT nr kfs/3/2026\r\ndo faktury fs/21/2026")), down));
}

TEST(RawCorrectionText, LayoutCasesOfTheCorrection)
{
    // One-line number: underline = length + 3; a second line is indented.
    const QString one = QStringLiteral("Faktura korygująca VAT nr 7");
    const QStringList a = ComposeKFSText(correction(one), {});
    // The number has 27 characters, so 30 equals signs follow the eight blanks.
    EXPECT_EQ(a[1], QString(8, QLatin1Char(' ')) + QString(one.size() + 3, QLatin1Char('=')));
    const QStringList b = ComposeKFSText(correction(one + QStringLiteral("\r\ndo faktury fs/1")), {});
    // The underline is measured on the first line of the number only, so a second line does not
    // lengthen it. That second line stays inside the first list element, after its own CR LF,
    // which is why the underline is still at index 1.
    EXPECT_EQ(a[1], b[1]);
    EXPECT_TRUE(b[0].endsWith(QStringLiteral("\r\n           DO FAKTURY FS/1")));

    // Increase only above zero: 0 reads as a decrease with 0,00.
    struct Case {
        const char* gross;
        QString line;
    } cases[] = {
        {"0", Master4 + QStringLiteral("Zmniejszenie wartości: ") + Master8 + QStringLiteral("0,00PLN")},
        {"-43.05", Master4 + QStringLiteral("Zmniejszenie wartości: ") + Master8 + QStringLiteral("-43,05PLN")},
        {"1234.5", Master4 + QStringLiteral("Zwiększenie wartości:  ") + Master8 + QStringLiteral("1\u00a0234,50PLN")},
    };
    for (const auto& c : cases) {
        const QStringList lines = ComposeKFSText(correction(one), {QStringLiteral("PLN"), QString(), dec(c.gross)});
        EXPECT_TRUE(lines.contains(c.line)) << c.gross;
    }

    // The total labels end at column 103.
    const int total = int(a.indexOf(QRegularExpression(QStringLiteral(".*Razem pozycje po korekcie:.*"))));
    ASSERT_GT(total, 0);
    // Offset 77 is column 78. The label has 26 characters, so it ends in column 103 and the bar
    // follows in column 104.
    EXPECT_EQ(a[total].mid(BoldOn.size() + Master5.size() + 77, 27), QStringLiteral("Razem pozycje po korekcie:|"));
}
