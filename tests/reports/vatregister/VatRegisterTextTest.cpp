// The VAT registers' dot-matrix text: paging by the line counter with the
// page's own sums, the totals over the whole list, rates past the fourth
// on continuation lines, amounts wider than their cells, the older
// register's fixed columns and its refusal of 5 %; golden byte files on
// the raw printer's file target.

#include "reports/rawtext/RawTextLayout.h"
#include "reports/vatregister/VatRegisterText.h"
#include "tests/reports/rawtext/Golden.h"

#include <gtest/gtest.h>

using namespace kel::vatregister;
using namespace kel::test;
using kel::Decimal;

namespace {

Decimal dec(const QString& Text) { return *Decimal::parse(Text); }

TRegisterRate rate(const char* Name, const char* Caption, const char* Rate)
{
    return {QString::fromLatin1(Name), QString::fromUtf8(Caption), dec(QString::fromLatin1(Rate))};
}

const TRegisterRates kThreeRates = {rate("23", "23%", "23"), rate("8", "8%", "8"), rate("ZW", "zw", "0")};

// Document i: net 100·i at the first rate, 10·i at the others.
TTextRow row(int I, int Rates)
{
    TTextRow r;
    r.Lp = QString::number(I);
    r.Data = QStringLiteral("2033-01-%1").arg(1 + I % 28, 2, 10, QLatin1Char('0'));
    r.DataSprzedazy = r.Data;
    r.Nr = QStringLiteral("FS/%1/2033").arg(I);
    r.Firma = I % 2 ? QStringLiteral("Żółta Łódź Sp. z o.o.") : QStringLiteral("Hurtownia „Świt”");
    r.Nip = QStringLiteral("526-000-%1").arg(I, 2, 10, QLatin1Char('0'));
    Decimal gross;
    for (int k = 0; k < Rates; ++k) {
        const Decimal net = dec(QString::number(k == 0 ? 100 * I : 10 * I));
        const Decimal vat = k == Rates - 1 ? Decimal() : dec(QStringLiteral("%1.%2").arg(I).arg(k + 1, 2, 10, QLatin1Char('0')));
        r.Net.append(net);
        r.Vat.append(vat);
        r.VatTotal += vat;
        gross += net + vat;
    }
    r.Wartosc = gross;
    return r;
}

TTextList list(const TRegisterRates& Rates, int Count)
{
    TTextList l;
    l.Rates = Rates;
    for (int i = 1; i <= Count; ++i)
        l.Rows.append(row(i, int(Rates.size())));
    return l;
}

// The lines between form feeds.
QList<QStringList> pages(const QStringList& Lines)
{
    QList<QStringList> out{{}};
    for (const QString& l : Lines) {
        if (l == kel::rawtext::FormFeed)
            out.append(QStringList());
        else
            out.last().append(l);
    }
    return out;
}

// The documents' numbers printed on a page, in order.
QStringList numbersOn(const QStringList& Page)
{
    QStringList out;
    for (const QString& l : Page) {
        const int at = l.indexOf(QStringLiteral("|FS/"));
        if (at >= 0)
            out << l.mid(at + 1, 15).trimmed();
    }
    return out;
}

QString lineWith(const QStringList& Lines, const QString& Text)
{
    for (const QString& l : Lines)
        if (l.contains(Text))
            return l;
    return QString();
}

const QString kCompany = QStringLiteral("Kel Sp. z o.o.\r\nul. Długa 1, 00-001 Warszawa\r\nNIP 526-000-00-00");
const QString kTitle = QStringLiteral("za okres od 2033-01-01 do 2033-01-31 [ Profil działalności: < wszystkie >]");

TEST(VatRegisterText, FortyDocumentsBreakAfterTheFourteenthAndThirtyFirstWithPageSumsAndWholeTotals)
{
    TRegister2011Text t{kCompany, kTitle, list(kThreeRates, 40), list(kThreeRates, 0)};
    t.Corrections.Rates = {};
    const QStringList lines = ComposeRegister2011Text(t);
    const QList<QStringList> p = pages(lines);
    ASSERT_EQ(p.size(), 3);
    QStringList first, second, third;
    for (int i = 1; i <= 40; ++i)
        (i <= 14 ? first : i <= 31 ? second : third) << QStringLiteral("FS/%1/2033").arg(i);
    EXPECT_EQ(numbersOn(p[0]), first);
    EXPECT_EQ(numbersOn(p[1]), second);
    EXPECT_EQ(numbersOn(p[2]), third);
    // Each page's summary: its own documents only (gross of document i is
    // 120·i + the VAT 2·i.0x).
    const auto gross = [](int From, int To) {
        Decimal g;
        for (int i = From; i <= To; ++i)
            g += row(i, 3).Wartosc;
        return kel::rawtext::Fixed2(g);
    };
    const QString sum1 = lineWith(p[0], QStringLiteral("PODSUMOWANIE STRONY (FAKTURY):"));
    const QString sum2 = lineWith(p[1], QStringLiteral("PODSUMOWANIE STRONY (FAKTURY):"));
    EXPECT_TRUE(sum1.contains(QLatin1Char('|') + gross(1, 14).rightJustified(10) + QLatin1Char('|'))) << sum1.toStdString();
    EXPECT_TRUE(sum2.contains(QLatin1Char('|') + gross(15, 31).rightJustified(10) + QLatin1Char('|'))) << sum2.toStdString();
    const QString total = lineWith(p[2], QStringLiteral("RAZEM FAKTURY:"));
    EXPECT_TRUE(total.startsWith(kel::rawtext::Master5 + kel::rawtext::BoldOn)) << total.toStdString();
    EXPECT_TRUE(total.contains(QLatin1Char('|') + gross(1, 40).rightJustified(10) + QLatin1Char('|'))) << total.toStdString();
    // Every page starts its table with the header again.
    for (const QStringList& page : p.mid(1))
        EXPECT_TRUE(page.value(1).contains(QStringLiteral("|LP  |FIRMA, NIP"))) << page.value(1).toStdString();
    // The empty correction list: title, header, rule and a line of zeros.
    const int k = int(p[2].indexOf(kel::rawtext::Master5 + QStringLiteral("KOREKTY FAKTUR VAT")));
    ASSERT_GE(k, 0);
    const QString zeros = lineWith(p[2].mid(k), QStringLiteral("RAZEM KOREKTY:"));
    EXPECT_TRUE(zeros.contains(QStringLiteral("|      0,00|     0,00|"))) << zeros.toStdString();
    // Up to four rates a table line is exactly the 145 columns.
    for (const QString& l : p[0].mid(8, 8))
        EXPECT_EQ(l.size(), 3 + 145) << l.toStdString();
    ExpectGolden(QStringLiteral("rejestr_vat_2011.prn"), QStringLiteral("Rejestr VAT"), lines);
}

TEST(VatRegisterText, SixRatesContinueOnFurtherLinesAndLoseNoAmount)
{
    const TRegisterRates six = {rate("23", "23%", "23"), rate("8", "8%", "8"), rate("5", "5%", "5"),
                                rate("4", "4%", "4"),    rate("0", "0%", "0"), rate("ZW", "zw", "0")};
    TRegister2011Text t{kCompany, kTitle, list(six, 12), list(six, 1)};
    const QStringList lines = ComposeRegister2011Text(t);
    for (const QString& l : lines)
        EXPECT_LE(l.size(), 3 + 3 + 145) << l.toStdString();  // controls and the columns
    // Document 3: every amount is printed, the last two rates on the line
    // below from column 55 on.
    const TTextRow r = row(3, 6);
    const int at = int(lines.indexOf(lineWith(lines, QStringLiteral("|FS/3/2033"))));
    ASSERT_GT(at, 0);
    const QString both = lines[at] + lines[at + 1];
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(both.contains(QLatin1Char('|') + kel::rawtext::Fixed2(r.Net[k]).rightJustified(9))) << k;
        if (!r.Vat[k].isZero()) {
            EXPECT_TRUE(both.contains(QLatin1Char('|') + kel::rawtext::Fixed2(r.Vat[k]).rightJustified(9))) << k;
        }
    }
    EXPECT_EQ(lines[at + 1].mid(3, 54), QStringLiteral("|    |          |          |               |          "));
    EXPECT_TRUE(lines[at + 1].contains(QStringLiteral("|") + kel::rawtext::Fixed2(r.VatTotal).rightJustified(9) +
                                       QStringLiteral("|")));
    // The extra line counts: 9 + 4 + 2 = 15 at the first document, 4 a
    // document, so the page breaks after the tenth.
    const QList<QStringList> p = pages(lines);
    ASSERT_GE(p.size(), 2);
    EXPECT_EQ(numbersOn(p[0]).size(), 10);
    EXPECT_TRUE(lineWith(p[0], QStringLiteral("STAWKA 23%")).contains(QStringLiteral("STAWKA 4%")));
    EXPECT_TRUE(lines.join(QString()).contains(QStringLiteral("STAWKA zw")));
    ExpectGolden(QStringLiteral("rejestr_vat_2011_6_stawek.prn"), QStringLiteral("Rejestr VAT"), lines);
}

TEST(VatRegisterText, AnAmountWiderThanItsCellKeepsEveryDigit)
{
    TTextList l = list(kThreeRates, 1);
    l.Rows[0].Net[0] = dec(QStringLiteral("1234567.89"));
    l.Rows[0].Wartosc = dec(QStringLiteral("12345678.90"));
    const QStringList lines = ComposeRegister2011Text({kCompany, kTitle, l, list(kThreeRates, 0)});
    const QString value = lineWith(lines, QStringLiteral("|FS/1/2033"));
    EXPECT_TRUE(value.contains(QStringLiteral("|12345678,90|1234567,89|"))) << value.toStdString();
    const QString total = lineWith(lines, QStringLiteral("RAZEM FAKTURY:"));
    EXPECT_TRUE(total.contains(QStringLiteral("1234567,89"))) << total.toStdString();
}

TEST(VatRegisterText, TheOlderRegisterPrintsPageSumsAndTheSumOfBothLists)
{
    TOldRegisterText t;
    t.Company = kCompany;
    t.Title = QStringLiteral("za okres od 2033-01-01 do 2033-01-31");
    // Fixed rates: 22, 7, 5, 3, 0, zw; nothing at 5 %.
    const auto old = [](int I) {
        TTextRow r = row(I, 6);
        r.Net[2] = Decimal();
        r.Vat[2] = Decimal();
        r.Vat[4] = r.Vat[5] = Decimal();
        r.VatTotal = r.Vat[0] + r.Vat[1] + r.Vat[3];
        r.Wartosc = r.VatTotal;
        for (const Decimal& n : r.Net)
            r.Wartosc += n;
        return r;
    };
    for (int i = 1; i <= 20; ++i)
        t.Documents.append(old(i));
    t.Corrections.append(old(1));
    ASSERT_TRUE(FirstRowAtFivePercent(t).isEmpty());
    const QStringList lines = ComposeOldRegisterText(t);
    const QList<QStringList> p = pages(lines);
    ASSERT_GE(p.size(), 2);
    // 13 + 3 a document: the break comes after the fourteenth.
    EXPECT_EQ(numbersOn(p[0]).size(), 14);
    Decimal page2;
    for (int i = 15; i <= 20; ++i)
        page2 += old(i).Wartosc;
    // The first page's summary holds its own 14 documents, not a running
    // total; the repeated header is one column wider.
    Decimal page1;
    for (int i = 1; i <= 14; ++i)
        page1 += old(i).Wartosc;
    const QString sum1 = lineWith(p[0], QStringLiteral("PODSUMOWANIE STRONY (FAKTURY):"));
    EXPECT_TRUE(sum1.contains(QLatin1Char('|') + kel::rawtext::Fixed2(page1).rightJustified(10) + QLatin1Char('|')))
        << sum1.toStdString();
    EXPECT_TRUE(p[1].value(2).endsWith(QStringLiteral("PODATEK   |"))) << p[1].value(2).toStdString();
    const QString all = lineWith(lines, QStringLiteral("RAZEM WSZYSTKO:"));
    EXPECT_TRUE(all.contains(QLatin1Char('|') + kel::rawtext::Fixed2(page1 + page2 + old(1).Wartosc).rightJustified(10) +
                             QLatin1Char('|')))
        << all.toStdString();
    ExpectGolden(QStringLiteral("rejestr_vat.prn"), QStringLiteral("Rejestr VAT"), lines);

    // A 5 % amount in either list stops the printout, naming the document.
    t.Corrections[0].Vat[2] = dec(QStringLiteral("0.50"));
    EXPECT_EQ(FirstRowAtFivePercent(t), QStringLiteral("FS/1/2033"));
    EXPECT_TRUE(FivePercentRefusal(QStringLiteral("FS/1/2033")).contains(QStringLiteral("„FS/1/2033”")));
}

} // namespace
