// What a receipt is made of: the printer's rate symbols, its extra lines,
// and the lines and exact totals of an ordinary receipt, an advance invoice
// and a final invoice.
#include "tests/documents/sales/FiscalFixture.h"

#include "documents/sales/ReceiptPrint.h"

#include <gtest/gtest.h>

using namespace kel::salestest;
using kel::Decimal;
using kel::sales::GetFiscalRateSymbol;
using kel::sales::TReceiptLine;

namespace {

// ---------------------------------------------------------------- rate symbols

struct SymbolCase {
    // Goes into the record's TYP, as Protokol goes into its PROTOKOL. The pair picks the family:
    // with TYP 0 to 2 the protocol decides, while the rows for TYP 3 and 4 give the same symbols
    // whatever the protocol.
    int Typ;
    int Protokol;
    const char* Symbols;  // A .. G, blank-separated; "-" for none
};

// The family is the parameter, so a wrong symbol is reported under the TYP and PROTOKOL it belongs
// to.
class RateSymbols : public ::testing::TestWithParam<SymbolCase> {};

// Starts from ZeroDFConfig, so a test sets only the rate letters it is about. Protokol is narrowed
// to eight bits and has to lie between 0 and 255.
TDFConfig recordFor(int Typ, int Protokol)
{
    TDFConfig c = ZeroDFConfig();
    c.TYP = Typ;
    c.PROTOKOL = uint8_t(Protokol);
    return c;
}

// Lets a loop reach the seven rate fields by number, 0 for A up to 6 for G. The index is not
// checked, and the pointer is good only as long as the record it points into.
int32_t* letter(TDFConfig& C, int Index)
{
    // The array is local, but what it holds are addresses of the record's own fields, so the
    // returned pointer outlives it.
    int32_t* letters[] = {&C.A, &C.B, &C.C, &C.D, &C.E, &C.F, &C.G};
    return letters[Index];
}

} // namespace

TEST_P(RateSymbols, EachLetterGivesItsFamilysSymbol)
{
    const SymbolCase& k = GetParam();
    const QStringList expected = QString::fromLatin1(k.Symbols).split(QLatin1Char(' '));
    // Has to stop the test here: the loop and the shared-rate check below index the list without
    // looking at its size.
    ASSERT_EQ(expected.size(), 7);
    for (int i = 0; i < 7; ++i) {
        // A fresh record for each letter, so that the symbol can come only from the one field set.
        // For i = 2 the rate 102 is put in C alone and must give the third symbol, "2" in the
        // digit family.
        TDFConfig c = recordFor(k.Typ, k.Protokol);
        *letter(c, i) = 100 + i;
        // The dash keeps the table splittable at blanks; the function itself answers with an empty
        // string for a family without symbols.
        const QString want = expected[i] == QLatin1String("-") ? QString() : expected[i];
        EXPECT_EQ(GetFiscalRateSymbol(c, 100 + i), want) << "letter " << char('A' + i);
        // A rate no letter holds has no symbol.
        EXPECT_EQ(GetFiscalRateSymbol(c, 99), QString());
    }
    // A rate held by two letters takes the later one's symbol.
    TDFConfig shared = recordFor(k.Typ, k.Protokol);
    // A and E are far enough apart to tell first from last: with TYP 3 the answer must be "06",
    // E's symbol, and not A's "01".
    shared.A = shared.E = 7;
    EXPECT_EQ(GetFiscalRateSymbol(shared, 7), expected[4] == QLatin1String("-") ? QString() : expected[4]);
}

// In the two-digit family the symbols do not follow the letters to the end: E is 06, F is 07 and G
// is 05. Deriving them from the letter's position would be wrong for these three.
INSTANTIATE_TEST_SUITE_P(
    Families, RateSymbols,
    ::testing::Values(SymbolCase{1, 1, "A B C D E F G"}, SymbolCase{2, 1, "A B C D E F G"},
                      SymbolCase{0, 1, "A B C D E F G"}, SymbolCase{1, 2, "0 1 2 3 4 5 6"},
                      SymbolCase{2, 2, "0 1 2 3 4 5 6"}, SymbolCase{1, 0, "- - - - - - -"},
                      SymbolCase{2, 3, "- - - - - - -"}, SymbolCase{3, 1, "01 02 03 04 06 07 05"},
                      SymbolCase{3, 0, "01 02 03 04 06 07 05"}, SymbolCase{4, 2, "01 02 03 04 06 07 05"},
                      SymbolCase{4, 0, "01 02 03 04 06 07 05"}),
    [](const auto& info) {
        // The name must be unique within the suite and made of letters, digits and underscores,
        // which holds as long as no TYP and PROTOKOL pair is listed twice.
        return "TYP" + std::to_string(info.param.Typ) + "_PROTOKOL" + std::to_string(info.param.Protokol);
    });

TEST(ReceiptHeader, TheThreeLinesEachEndWithCrAndTakeTheNumberInAnyCase)
{
    TDFRow row;
    // L2 is left out on purpose: an empty line still takes its place in the header, as a single
    // dot. The placeholder appears in three spellings, twice within L3, so every occurrence has to
    // be replaced.
    row.L1 = QStringLiteral("Dokument [NR]");
    row.L3 = QStringLiteral("[nr] / [Nr]");
    TDFConfig config{};
    TDFTexts texts;
    FillDFConfig(row, config, texts);
    EXPECT_EQ(kel::sales::BuildReceiptHeader(config, texts, QStringLiteral("FV 12/2017")),
              QStringLiteral("Dokument FV 12/2017\r.\rFV 12/2017 / FV 12/2017\r"));
}

TEST(ReceiptLines, DriverLinesCarryExactAmountsAndRefuseAnUnheldRate)
{
    TDFConfig config = recordFor(1, 1);
    // The only letter given a rate here. With TYP 1 and PROTOKOL 1 it makes rate 5 come out as the
    // symbol "A".
    config.A = 5;
    TDFTexts texts;
    QVector<TReceiptLine> lines(2);
    lines[0] = {1, QStringLiteral("Śruba"), *Decimal::parse(u"3"), 5, QStringLiteral("23%"), *Decimal::parse(u"0.10"),
                *Decimal::parse(u"0.30")};
    lines[1] = {2, QStringLiteral("Nakrętka"), *Decimal::parse(u"7"), 5, QStringLiteral("23%"), *Decimal::parse(u"0.20"),
                *Decimal::parse(u"1.40")};
    std::vector<TPozycjaPF> items;
    // An empty answer means success; otherwise the answer is the message for the operator.
    EXPECT_EQ(kel::sales::ToDriverLines(lines, config, texts, items), QString());
    ASSERT_EQ(items.size(), 2u);
    // Driver amounts are whole ten-thousandths: 0.10 becomes 1000, and 1.40 on the second line
    // becomes 14000.
    EXPECT_EQ(items[0].Cena, 1000);
    EXPECT_EQ(items[1].Wartosc, 14000);
    // The item does not give the name or the symbol directly; both are looked up in the texts
    // filled by the same call, so the two must be kept together.
    EXPECT_EQ(texts.Text(items[1].Nazwa), QStringLiteral("Nakrętka"));
    EXPECT_EQ(texts.Text(items[1].Vat), QStringLiteral("A"));
    // 0.10 three times and 0.20 seven times: a float sum would not be 1.70.
    EXPECT_EQ(kel::sales::ReceiptTotal(lines).toString(2), QStringLiteral("1.70"));
    // Thousands apart as the Polish locale groups them.
    const QString amount = kel::sales::ReceiptAmountText(*Decimal::parse(u"1234.5"));
    // One digit, the separator, three digits, the comma, two decimals, a space and the two letters
    // of the currency. The separator is checked only for being some kind of space, since a locale
    // may use a non-breaking one.
    EXPECT_EQ(amount.size(), 11);
    EXPECT_TRUE(amount.at(1).isSpace()) << amount.toStdString();
    EXPECT_EQ(amount.left(1) + amount.mid(2), QStringLiteral("1234,50 zł"));

    // No letter holds rate 6. The first line is still valid, so this shows that one bad line
    // refuses the whole receipt.
    lines[1].VatId = 6;
    lines[1].VatName = QStringLiteral("8%");
    EXPECT_EQ(kel::sales::ToDriverLines(lines, config, texts, items),
              QStringLiteral("Stawka VAT 8% nie jest przypisana do żadnej stawki drukarki fiskalnej."));
    // The vector held two items from the call before; a refusal must leave neither those nor the
    // valid first line behind.
    EXPECT_TRUE(items.empty());
}

// ---------------------------------------------------------------- from the database

namespace {

class ReceiptContents : public FiscalFixture {
protected:
    // Puts a whole receipt in one string, so a single comparison covers order, numbering, names,
    // amounts and rates. The quantity is normalized, so trailing zeros from the database do not
    // matter, and a rate other than the two expected shows as "?".
    QString describe(const QVector<TReceiptLine>& Lines)
    {
        QStringList out;
        for (const TReceiptLine& l : Lines)
            out << QStringLiteral("%1 %2 x%3 @%4 =%5 v%6")
                       .arg(l.Lp)
                       .arg(l.Name, l.Quantity.normalized().toString(), l.Price.toString(2), l.Value.toString(2))
                       .arg(l.VatId == vat23 ? QStringLiteral("23") : (l.VatId == vat8 ? QStringLiteral("8") : QStringLiteral("?")));
        return out.join(QLatin1String("; "));
    }
    // Adds a line priced net, so the gross amounts in the tests follow from the rate: 2 x 100.00
    // at 23 % is 246.00.
    int line(int Fs, const QString& Qty, const QString& Net, int Vat)
    {
        kel::test::MasterData::InvoiceLine l;
        l.goods = goods;
        l.qty = Qty;
        l.netPrice = Net;
        l.vat = Vat;
        l.warehouse = w;
        return md->invoiceLine(Fs, l);
    }
    // Has the database derive a document from Source, then sets its date and number by hand so
    // that the test does not depend on the clock or on numbering. Returns the new document's ID.
    int next(int Source, int Advance, int First, const QString& Date, const QString& Number)
    {
        const int fs = kel::test::value(*c, QStringLiteral("SELECT ID FROM FS_FROM_FS(:S, -1, :Z, :P)"),
                                        {Source, Advance, First})
                           .toInt();
        kel::test::exec(*c, QStringLiteral("UPDATE FS SET DATA = CAST(:D AS timestamp), NR = :N WHERE ID = :I"),
                        {Date, Number, fs});
        return fs;
    }
};

} // namespace

TEST_F(ReceiptContents, AnOrdinaryReceiptSendsEveryLineInPlnWithBothDiscounts)
{
    // A euro invoice at 4.2500, a 10 % line discount and a 5 % document
    // discount: 12.30 gross x (1 - 0.10 - 0.05) x 4.25 = 44.43 a piece, and
    // the line's own gross value 3 x 10.46 = 31.38 x 4.25 = 133.37 (not
    // the unit price times three).
    const int eur = kel::test::insertId(*c, QStringLiteral("INSERT INTO WALUTA (NAZWA) VALUES ('EUR')"));
    const int fs = md->invoice({.customer = customer, .receipt = true, .currency = eur, .rate = QStringLiteral("4.25")});
    kel::test::MasterData::InvoiceLine l;
    l.goods = goods;
    l.qty = QStringLiteral("3");
    l.grossPrice = QStringLiteral("12.30");
    l.vat = vat23;
    l.discount = md->discount(QStringLiteral("10"));
    l.warehouse = w;
    md->invoiceLine(fs, l);
    // The same structure is used again, so the gross price of 12.30 carries over; only quantity,
    // discount and rate change.
    l.qty = QStringLiteral("0.5");
    l.discount = 0;
    l.vat = vat8;
    md->invoiceLine(fs, l);
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_RABAT = :R WHERE ID = :F"), {md->discount(QStringLiteral("5")), fs});
    const QVector<TReceiptLine> lines = kel::sales::ReceiptLines(*c, fs);
    // The second line has only the document discount: 12.30 x 0.95 x 4.25 = 49.66 a piece. Its
    // value starts from the rounded 11.69: half of it is 5.85, and x 4.25 that gives 24.86.
    EXPECT_EQ(describe(lines), QStringLiteral("1 %1 x3 @44.43 =133.37 v23; 2 %1 x0.5 @49.66 =24.86 v8").arg(goodsName));
    EXPECT_EQ(kel::sales::ReceiptTotal(lines).toString(2), QStringLiteral("158.23"));
}

TEST_F(ReceiptContents, AnAdvanceInvoiceSendsWhatItsAdvanceCollectsPerRate)
{
    const int first = md->invoice({.customer = customer, .number = QStringLiteral("Z1/2017"), .advance = true});
    // The advance invoice refers to itself here, which can be done only once its ID is known.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = ID WHERE ID = :I"), {first});
    line(first, QStringLiteral("2"), QStringLiteral("100.00"), vat23);  // 246.00 gross
    line(first, QStringLiteral("1"), QStringLiteral("50.00"), vat8);    // 54.00 gross
    // More than the 246.00 of the first rate and less than the 300.00 of both, so the advance has
    // to be split: 246.00 at 23 % and the remaining 4.00 at 8 %.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET ZALICZKA = 250.00 WHERE ID = :I"), {first});
    const QVector<TReceiptLine> lines = kel::sales::ReceiptLines(*c, first);
    // The number is formatted by the database function, so the test does not repeat its format.
    const QString number = kel::test::value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 0, NR) FROM FS WHERE ID = :I"), {first})
                               .toString();
    EXPECT_EQ(describe(lines),
              QStringLiteral("1 Zaliczka: %1 x1 @246.00 =246.00 v23; 2 Zaliczka: %1 x1 @4.00 =4.00 v8").arg(number));
    EXPECT_EQ(kel::sales::ReceiptTotal(lines).toString(2), QStringLiteral("250.00"));
}

TEST_F(ReceiptContents, AFinalInvoiceSendsWhatIsLeftPerRateNumberedFromOne)
{
    // The advance paid the whole 23 % line: the final receipt has only the
    // 8 % rate, as line 1.
    const int first = md->invoice({.customer = customer, .date = QStringLiteral("2017-05-02 10:00"),
                                   .number = QStringLiteral("Z1/2017"), .advance = true});
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET X_FS_ZALICZKA_DODATKOWA = ID WHERE ID = :I"), {first});
    line(first, QStringLiteral("2"), QStringLiteral("100.00"), vat23);
    line(first, QStringLiteral("1"), QStringLiteral("50.00"), vat8);
    // Exactly the gross value of the 23 % line, so nothing is left at that rate and a zero line
    // would show up if it were not dropped.
    kel::test::exec(*c, QStringLiteral("UPDATE FS SET ZALICZKA = 246.00 WHERE ID = :I"), {first});
    const int final = next(first, first, 0, QStringLiteral("2017-05-20 10:00"), QStringLiteral("K1/2017"));
    const QVector<TReceiptLine> lines = kel::sales::ReceiptLines(*c, final);
    const QString number = kel::test::value(*c, QStringLiteral("SELECT KEL_DOC_NR(3, 0, NR) FROM FS WHERE ID = :I"), {final})
                               .toString();
    // What is left is 50.00 x 1.08 = 54.00. It is the invoice's second rate but must be numbered
    // 1, because numbers are given after the paid rate has dropped out.
    EXPECT_EQ(describe(lines), QStringLiteral("1 Rozliczenie koncowe: %1 x1 @54.00 =54.00 v8").arg(number));
    // The receipt asks for what the invoice asks for.
    EXPECT_EQ(kel::sales::ReceiptTotal(lines).toString(2),
              kel::test::value(*c, QStringLiteral("SELECT CAST(WARTOSC_ROZLICZENIOWA_ZALICZKI(:I) AS text)"), {final})
                  .toString());
}
