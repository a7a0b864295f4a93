// The internal invoice's values without a window: one edit reaches every
// value that depends on it, sums walk every line, the discounted totals
// follow, values are exact decimals at their columns' scales.
#include "documents/purchases/DokumentFZWModel.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using kel::Decimal;
using kel::purchases::TFZWLine;
using kel::purchases::TFZWLineValue;
using kel::purchases::TFZWTotal;
using kel::purchases::TInternalInvoiceModel;

namespace {

Decimal d(const char* Text)
{
    return *Decimal::parse(QString::fromLatin1(Text));
}

TFZWLine line(const char* Vat, const char* Price, const char* Quantity, const Decimal& Rate)
{
    TFZWLine l;
    l.Vat = QString::fromLatin1(Vat);
    l.CenaNetto = d(Price);
    l.Ilosc = d(Quantity);
    l.WartoscNettoEU = (l.CenaNetto * l.Ilosc).round(2);
    l.WartoscNettoZL = (l.WartoscNettoEU * Rate).round(2);
    l.WartoscBruttoZL = (l.WartoscNettoZL * (Decimal(1) + l.VatRate().divided(Decimal(100), 6))).round(2);
    return l;
}

// The values of a model, as "COLUMN=value" joined by blanks: the line's
// three values, then the nine totals.
QString state(const TInternalInvoiceModel& M, int Row)
{
    QStringList parts;
    const TFZWLine& l = M.Lines[Row];
    parts << l.WartoscNettoEU.toString() << l.WartoscNettoZL.toString() << l.WartoscBruttoZL.toString() << QStringLiteral("|");
    for (int t = 0; t < kel::purchases::FZWTotalCount; ++t)
        parts << M.Total(TFZWTotal(t)).toString();
    return parts.join(QLatin1Char(' '));
}

// Two lines at 23 % (the first current) and rate 4.0, totals as stored.
TInternalInvoiceModel twoLines(const char* Discount)
{
    TInternalInvoiceModel m;
    m.Kurs = d("4.0000");
    m.DocumentVat = d("23");
    m.Lines = {line("23", "10.00", "5", m.Kurs), line("23", "2.50", "4", m.Kurs)};
    m.LoadTotal(TFZWTotal::Rabat, d(Discount));
    m.LoadTotal(TFZWTotal::ObrotNetto, d("60.00"));
    m.LoadTotal(TFZWTotal::WartoscNetto, d("240.00"));
    m.LoadTotal(TFZWTotal::KwotaVat, d("55.20"));
    m.LoadTotal(TFZWTotal::WartoscBrutto, d("295.20"));
    m.LoadTotal(TFZWTotal::ObrotNettoR, d("60.00"));
    m.LoadTotal(TFZWTotal::WartoscNettoR, d("240.00"));
    m.LoadTotal(TFZWTotal::KwotaVatR, d("55.20"));
    m.LoadTotal(TFZWTotal::WartoscBruttoR, d("295.20"));
    m.TakeHeaderChanged();
    m.TakeChangedLines();
    return m;
}

TEST(FZWValues, OneEditReachesEveryValueThatDependsOnIt)
{
    struct Case {
        const char* name;
        const char* discount;
        std::function<void(TInternalInvoiceModel&)> edit;
        int row;
        // line EU ZL BRUTTO | RABAT ON ONR WN WNR KV KVR WB WBR
        const char* expected;
    };
    const Case cases[] = {
        {"a line's price, one line", "0",
         [](TInternalInvoiceModel& m) {
             m.Lines.removeLast();
             m.Lines[0].CenaNetto = d("10.00");
             m.SetLineValue(0, TFZWLineValue::CenaNetto, d("12.00"));
         },
         0, "60.00 240.00 295.20 | 0.0000 60.00 60.00 240.00 240.00 55.20 55.20 295.20 295.20"},
        // The second line's 10.00 counts in every sum; the discounted
        // totals follow at 10 %.
        {"a line's quantity, two lines, discount", "10",
         [](TInternalInvoiceModel& m) { m.SetLineValue(0, TFZWLineValue::Ilosc, d("6")); }, 0,
         "60.00 240.00 295.20 | 10.0000 70.00 63.00 280.00 252.00 64.40 57.96 344.40 309.96"},
        // The rate of the line changes its gross and the VAT of the totals:
        // 23 % of 200.00 and 8 % of 40.00, not 8 % of the whole net.
        {"a line's rate", "0",
         [](TInternalInvoiceModel& m) {
             m.CurrentLine = 1;
             m.SetLineVat(1, QStringLiteral("8"));
         },
         1,
         "10.00 40.00 43.20 | 0.0000 60.00 60.00 240.00 240.00 49.20 49.20 289.20 289.20"},
        // A line value typed over: its gross and the header's VAT and gross
        // from the lines' sums; the nets above it stay.
        {"a line's home-currency value", "0",
         [](TInternalInvoiceModel& m) { m.SetLineValue(0, TFZWLineValue::WartoscNettoZL, d("201.00")); }, 0,
         "50.00 201.00 247.23 | 0.0000 60.00 60.00 240.00 240.00 55.43 55.43 295.43 295.43"},
        // The VAT typed over: gross follows from net and VAT.
        {"the header's VAT", "5",
         [](TInternalInvoiceModel& m) { m.SetTotal(TFZWTotal::KwotaVat, d("50.00")); }, 0,
         "50.00 200.00 246.00 | 5.0000 60.00 60.00 240.00 240.00 50.00 47.50 290.00 275.50"},
        // A new discount reaches the discounted turnover and what follows it.
        {"the discount", "0", [](TInternalInvoiceModel& m) { m.SetTotal(TFZWTotal::Rabat, d("12.5")); }, 0,
         "50.00 200.00 246.00 | 12.5000 60.00 52.50 240.00 210.00 55.20 48.30 295.20 258.30"},
        // Halves go away from zero at the column's two places.
        {"a half cent", "0",
         [](TInternalInvoiceModel& m) {
             m.Kurs = d("1.0000");
             m.Lines.removeLast();
             m.SetLineValue(0, TFZWLineValue::Ilosc, d("1"));
             m.SetLineValue(0, TFZWLineValue::CenaNetto, d("0.125"));
         },
         0, "0.13 0.13 0.16 | 0.0000 0.13 0.13 0.13 0.13 0.03 0.03 0.16 0.16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TInternalInvoiceModel m = twoLines(c.discount);
        c.edit(m);
        EXPECT_EQ(state(m, c.row), QString::fromLatin1(c.expected));
        EXPECT_TRUE(m.TakeHeaderChanged());
    }
}

// Lines at 23 % and 8 % (rate 4.0, discount 10 %), totals as stored: the
// header's VAT is what the lines' VAT adds up to, and it stays so whichever
// line is current when a value changes; the discounted VAT follows.
TEST(FZWValues, TheHeaderVatOfTwoRatesIsTheLinesVatWhicheverLineIsCurrent)
{
    struct Case {
        const char* name;
        int editedRow;
        std::function<void(TInternalInvoiceModel&, int)> edit;
        // RABAT ON ONR WN WNR KV KVR WB WBR
        const char* expected;
    };
    const Case cases[] = {
        // 6 × 10.00 × 4 = 240.00 at 23 % (55.20) and 40.00 at 8 % (3.20).
        {"the 23 % line's quantity", 0, [](TInternalInvoiceModel& m, int r) { m.SetLineValue(r, TFZWLineValue::Ilosc, d("6")); },
         "10.0000 70.00 63.00 280.00 252.00 58.40 52.56 338.40 304.56"},
        // 200.00 at 23 % (46.00) and 5 × 2.50 × 4 = 50.00 at 8 % (4.00).
        {"the 8 % line's quantity", 1, [](TInternalInvoiceModel& m, int r) { m.SetLineValue(r, TFZWLineValue::Ilosc, d("5")); },
         "10.0000 62.50 56.25 250.00 225.00 50.00 45.00 300.00 270.00"},
        // The header's net typed over: each rate keeps its share of it.
        {"the net typed over", 0, [](TInternalInvoiceModel& m, int) { m.SetTotal(TFZWTotal::WartoscNetto, d("120.00")); },
         "10.0000 60.00 54.00 120.00 108.00 24.60 22.14 144.60 130.14"},
    };
    for (const Case& c : cases) {
        for (int current : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + ", current line " + std::to_string(current));
            TInternalInvoiceModel m;
            m.Kurs = d("4.0000");
            m.DocumentVat = d("23");
            m.Lines = {line("23", "10.00", "5", m.Kurs), line("8", "2.50", "4", m.Kurs)};
            const char* stored[] = {"10", "60.00", "54.00", "240.00", "216.00", "49.20", "44.28", "289.20", "260.28"};
            for (int t = 0; t < kel::purchases::FZWTotalCount; ++t)
                m.LoadTotal(TFZWTotal(t), d(stored[t]));
            m.CurrentLine = current;
            c.edit(m, c.editedRow);
            QStringList totals;
            for (int t = 0; t < kel::purchases::FZWTotalCount; ++t)
                totals << m.Total(TFZWTotal(t)).toString();
            EXPECT_EQ(totals.join(QLatin1Char(' ')), QString::fromLatin1(c.expected));
        }
    }
}

// The creation: each summary value assigned runs its rule, and what stays
// is the summary itself, not what the rules made of the values before it.
TEST(FZWValues, TheFillFromTheSummaryEndsAtTheSummary)
{
    TInternalInvoiceModel m = twoLines("0");
    kel::purchases::TFZWSummary s;
    s.Present = true;
    s.Rabat = d("10");
    s.ObrotNetto = d("70.00");
    s.ObrotNettoR = d("63.01");
    s.WartoscNetto = d("280.00");
    s.WartoscNettoR = d("252.02");
    s.KwotaVat = d("64.41");
    s.KwotaVatR = d("57.97");
    s.WartoscBrutto = d("344.42");
    s.WartoscBruttoR = d("309.98");
    QStringList assigned;
    m.Assigned = [&](const QString& a) { assigned << a; };
    m.FillFromSummary(s);
    EXPECT_EQ(state(m, 0), QStringLiteral("50.00 200.00 246.00 | 10.0000 70.00 63.01 280.00 252.02 64.41 57.97 "
                                          "344.42 309.98"));
    // Each rule ran: the first total's rule assigned the discounted turnover
    // before the summary's own value of it came.
    ASSERT_GE(assigned.size(), 3);
    EXPECT_EQ(assigned.mid(0, 2), (QStringList{QStringLiteral("RABAT"), QStringLiteral("OBROTNETTOR")}));
    // No line is touched by the header's rules.
    EXPECT_TRUE(m.TakeChangedLines().isEmpty());
}

} // namespace
