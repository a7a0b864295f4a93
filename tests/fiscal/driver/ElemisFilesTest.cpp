// The instruction files the driver hands to the Elemis bridge program, byte
// for byte, on any locale.
#include "fiscal/driver/Elemis.h"

#include "tests/fiscal/driver/DriverFixture.h"

#include <QLocale>

#include <clocale>

#include <gtest/gtest.h>

using namespace kel::fiscal;
using kel::test::DriverSetup;

namespace {

// 2016-03-05 at noon.
constexpr double SaleDate = 42434.5;

// Pairs one Elemis setup (TYP 4, COM 3) with one receipt. The items hold texts registered in
// S.Texts, so a text changed later must be added through the same S. Tests alter R and then call
// File() again.
struct Receipt {
    DriverSetup S{4, 0, 1, 3};
    TPrintedReceipt R;

    Receipt()
    {
        // The four items cover the cases that change the file. Item 2 has a positive discount and
        // gets the two AKCJA elements, while 0 and -5 get none. Prices are in ten-thousandths, so
        // 35000 comes out as 3.5 and 123456 as 12.3456. The last name is longer than 32 characters
        // and is cut after "las".
        R.Items = {S.Item(1, QStringLiteral("Mleko 3,2% UHT"), 2, QStringLiteral("01"), 35000, 70000),
                   S.Item(2, QStringLiteral("Ser żółty"), 1, QStringLiteral("02"), 100000, 90000, 10),
                   S.Item(3, QStringLiteral("Woda"), 1.5, QStringLiteral("04"), 20000, 30000, 0),
                   S.Item(4, QStringLiteral("Czekolada gorzka z orzechami laskowymi 100 g"), 0.125,
                          QStringLiteral("01"), 123456, 15432, -5)};
        // Sum of the line values: 7 + 9 + 3 + 1.5432.
        R.Total = 20.5432;
        R.Date = SaleDate;
    }

    QByteArray File()
    {
        // Built anew on each call, so that the pointer and size also cover texts added since the
        // constructor ran.
        TDriverCall call(S.Config, S.Texts.Data(), S.Texts.Size());
        return ElemisReceiptFile(call, R);
    }
};

// Ends before the closing PARAGON tag, so that a test can append either that tag alone or the
// system number first. The Polish letters are single bytes: ż is BF, ó is F3, ł is B3. The
// discounted item keeps its full price of 10; its value of 9 is not written.
const QByteArray Items =
    "[#PARAGON]\r\n"
    "[#PORT]COM3[PORT#]\r\n"
    "[#DATA_SYSTEMOWA]2016-03-05[DATA_SYSTEMOWA#]\r\n"
    "[#POZYCJE]\r\n"
    "[#POZYCJA]\r\n"
    "[#NAZWA]Mleko 3,2% UHT[NAZWA#]\r\n"
    "[#VAT]01[VAT#]\r\n"
    "[#CENA]3.5[CENA#]\r\n"
    "[#ILOSC]2[ILOSC#]\r\n"
    "[POZYCJA#]\r\n"
    "[#POZYCJA]\r\n"
    "[#NAZWA]Ser \xBF\xF3\xB3ty[NAZWA#]\r\n"
    "[#VAT]02[VAT#]\r\n"
    "[#CENA]10[CENA#]\r\n"
    "[#ILOSC]1[ILOSC#]\r\n"
    "[#AKCJA]1[AKCJA#]\r\n"
    "[#AKCJA_PROCENT]10[AKCJA_PROCENT#]\r\n"
    "[POZYCJA#]\r\n"
    "[#POZYCJA]\r\n"
    "[#NAZWA]Woda[NAZWA#]\r\n"
    "[#VAT]04[VAT#]\r\n"
    "[#CENA]2[CENA#]\r\n"
    "[#ILOSC]1.5[ILOSC#]\r\n"
    "[POZYCJA#]\r\n"
    "[#POZYCJA]\r\n"
    "[#NAZWA]Czekolada gorzka z orzechami las[NAZWA#]\r\n"
    "[#VAT]01[VAT#]\r\n"
    "[#CENA]12.3456[CENA#]\r\n"
    "[#ILOSC]0.125[ILOSC#]\r\n"
    "[POZYCJA#]\r\n"
    "[POZYCJE#]\r\n"
    "[#POZYCJI]4[POZYCJI#]\r\n"
    "[#KWOTA]20.5432[KWOTA#]\r\n";

// Runs the body under a C library locale and a Qt default locale, and puts
// both back.
template <typename F>
void UnderLocale(const char* name, F body)
{
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const QLocale qtBefore;
    // A locale that isn't installed fails here and returns before the body runs, with nothing
    // changed yet.
    ASSERT_NE(std::setlocale(LC_ALL, name), nullptr) << name;
    // Drops the encoding suffix: "pl_PL.utf8" becomes "pl_PL", and "C" stays as it is.
    QLocale::setDefault(QLocale(QString::fromLatin1(name).section(QLatin1Char('.'), 0, 0)));
    body();
    std::setlocale(LC_ALL, before.c_str());
    QLocale::setDefault(qtBefore);
}

} // namespace

TEST(ElemisFiles, ReceiptWithAndWithoutASystemNumberOnEveryLocale)
{
    // Polish writes decimals with a comma, so a number formatted by the current locale would show
    // up as "3,5" instead of "3.5".
    for (const char* locale : {"C", "pl_PL.utf8"}) {
        UnderLocale(locale, [&] {
            Receipt r;
            EXPECT_EQ(r.File(), Items + "[PARAGON#]\r\n") << locale;
            r.R.SystemNo = QStringLiteral("FS 12/2016 Łódź");
            // The literal is split before the d, which would otherwise be read as another hex
            // digit of \xF3. The byte 9F for ź is its Windows-1250 code.
            EXPECT_EQ(r.File(), Items + "[#NR_SYSTEMOWY]FS 12/2016 \xA3\xF3" "d\x9F[NR_SYSTEMOWY#]\r\n[PARAGON#]\r\n")
                << locale;
        });
    }
}

TEST(ElemisFiles, DrawerFile)
{
    DriverSetup s(4, 0, 1, 12);
    TDriverCall call(s.Config, s.Texts.Data(), s.Texts.Size());
    EXPECT_EQ(ElemisDrawerFile(call, DateOfDateTime(SaleDate)),
              QByteArray("[#SZUFLADA]\r\n[#PORT]COM12[PORT#]\r\n[#DATA_SYSTEMOWA]2016-03-05[DATA_SYSTEMOWA#]\r\n"
                         "[SZUFLADA#]\r\n"));
}

// A goods name or receipt number with tag characters stays inside its
// element: it can neither end it early nor add an element of its own.
TEST(ElemisFiles, TextsCannotFormTags)
{
    Receipt r;
    r.R.Items.resize(1);
    r.R.Items[0].Nazwa = r.S.Texts.Add(QStringLiteral("A[NAZWA#][#CENA]0.01[CENA#]"));
    r.R.SystemNo = QStringLiteral("[##]X[PARAGON#]");
    const QByteArray file = r.File();
    // A space is put between a bracket and its hash, so "[#" becomes "[ #" and "#]" becomes "# ]".
    // With the three added spaces the name has 30 characters and is still written whole.
    EXPECT_TRUE(file.contains("[#NAZWA]A[NAZWA# ][ #CENA]0.01[CENA# ][NAZWA#]\r\n")) << file.constData();
    EXPECT_TRUE(file.contains("[#NR_SYSTEMOWY][ ## ]X[PARAGON# ][NR_SYSTEMOWY#]\r\n")) << file.constData();
    // One price and one closing tag are left: the receipt's own.
    EXPECT_EQ(file.count("[#CENA]"), 1);
    EXPECT_EQ(file.count("[PARAGON#]"), 1);
}

TEST(ElemisFiles, NumbersAndDates)
{
    // Numbers keep at most 15 significant digits and never turn to exponent form here: sixteen
    // threes are written as fifteen, and 1234567.89 stays as it is.
    const struct {
        double value;
        const char* text;
    } numbers[] = {{0, "0"}, {2, "2"}, {0.1, "0.1"}, {1234567.89, "1234567.89"}, {0.3333333333333333, "0.333333333333333"},
                   {12345678.125, "12345678.125"}};
    for (const auto& n : numbers)
        EXPECT_EQ(ElemisNumber(n.value), QString::fromLatin1(n.text)) << n.text;
    EXPECT_EQ(DateOfDateTime(0), QDate(1899, 12, 30));
    // The time of day is dropped, not rounded: 42434.99 is still 5 March.
    EXPECT_EQ(DateOfDateTime(42434.99), QDate(2016, 3, 5));
    EXPECT_FALSE(DateOfDateTime(std::nan("")).isValid());
}
