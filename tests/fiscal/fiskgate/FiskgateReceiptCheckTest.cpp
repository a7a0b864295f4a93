// The checks of a receipt and its sale value, before any printer is asked.
#include "fiscal/fiskgate/ParagonSection.h"
#include "tests/fiscal/fiskgate/ReceiptText.h"
#include "tests/support/Amounts.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace kel::fiscal;
using kel::Decimal;

namespace {

// Runs receipt texts through ValidateReceipt with a fixed date and compares the messages, the sale
// value and the parsed fields. The texts mostly come from receipt(), which adds a valid head
// unless a case passes its own, so a case spells out only what it changes. One test works through
// the arithmetic, the next through the messages and their order, and the last through the values
// kept in the parsed receipt. The tests share constants only, so their order does not matter.
const QDate CheckDate(2016, 3, 5);

using kel::test::dec;

// This is CheckDate in the form the head carries. The two must change together: the check compares
// the head's date with the date passed in, so otherwise the cases that expect no message would get
// the one about the system date.
const QString Day = QStringLiteral("2016-03-05");

using kel::test::Item;
using kel::test::ReceiptItem;

// The default count of -1 has to give a POZYCJI that matches the list, since cases with one and
// with two items expect no count message. A case passes its own count to break that match, such as
// 3 for two items.
QString receipt(const QList<ReceiptItem>& items, const QString& amount, const QString& extra = {}, int count = -1,
                const QString& head = kel::test::Head(Day))
{
    return kel::test::Receipt(head, items, amount, extra, count);
}

TEST(FiskgateReceiptCheck, SaleValueWithDepositsAndActions)
{
    // Amounts are kept as text and turned into Decimal for the comparison, so no binary fraction
    // gets in. The KWOTA written in the text must equal sale plus deposits, as in 8.00 + 2.00 =
    // 10.00 for the first case.
    struct Case {
        const char* what;
        QString text;
        const char* sale;
        const char* deposits;
    };
    // AKCJA 1 and 3 act on their own item, 2 and 4 on the subtotal so far. The item discount
    // rounds before it is taken off: 10 % of 9.99 is 0.999, so 1.00, which leaves 8.99. The
    // subtotal discount takes 10 % of 5.00 + 5.00 and gives 9.00, where the last item alone would
    // give 9.50. For the deposit, 0.50 x 0.333 = 0.1665 rounds to 0.17 and the sale 0.333 to 0.33,
    // which together make the KWOTA of 0.50.
    const Case cases[] = {
        {"deposit counts in KWOTA, not in the sale",
         receipt({Item("Piwo", "4.00", "2", QStringLiteral("[#OPAKOWANIE_ZWROTNE]1.00[OPAKOWANIE_ZWROTNE#]"))},
                 QStringLiteral("10.00")),
         "8.00", "2.00"},
        {"item discount 10 % on 9.99",
         receipt({Item("Kawa", "9.99", "1", QStringLiteral("[#AKCJA]1[AKCJA#][#AKCJA_PROCENT]10[AKCJA_PROCENT#]"))},
                 QStringLiteral("8.99")),
         "8.99", "0"},
        {"subtotal discount 10 % after two items of 5.00",
         receipt({Item("A", "5.00", "1"),
                  Item("B", "5.00", "1", QStringLiteral("[#AKCJA]2[AKCJA#][#AKCJA_PROCENT]10[AKCJA_PROCENT#]"))},
                 QStringLiteral("9.00")),
         "9.00", "0"},
        {"item surcharge 12.5 % on 3 x 3.33",
         receipt({Item("C", "3.33", "3", QStringLiteral("[#AKCJA]3[AKCJA#][#AKCJA_PROCENT]12.5[AKCJA_PROCENT#]"))},
                 QStringLiteral("11.24")),
         "11.24", "0"},  // 9.99 + round2(1.24875)
        {"subtotal surcharge 1 % on 7.50 + 2.50",
         receipt({Item("D", "7.50", "1"),
                  Item("E", "2.50", "1", QStringLiteral("[#AKCJA]4[AKCJA#][#AKCJA_PROCENT]1[AKCJA_PROCENT#]"))},
                 QStringLiteral("10.10")),
         "10.10", "0"},
        {"quantity of five decimals, value rounded half away",
         receipt({Item("Ser", "10.00", "0.12345")}, QStringLiteral("1.23")), "1.23", "0"},
        {"deposit times quantity rounded",
         receipt({Item("F", "1.00", "0.333", QStringLiteral("[#OPAKOWANIE_ZWROTNE]0.50[OPAKOWANIE_ZWROTNE#]"))},
                 QStringLiteral("0.50")),
         "0.33", "0.17"},
    };
    for (const Case& c : cases) {
        const TReceiptCheck check = ValidateReceipt(c.text, CheckDate);
        // An empty list also proves the total, because a KWOTA that differs from sale plus
        // deposits adds a message of its own.
        EXPECT_EQ(check.Messages, QStringList()) << c.what;
        EXPECT_EQ(check.Receipt.SaleValue, dec(c.sale)) << c.what << ": " << check.Receipt.SaleValue.toString().toStdString();
        EXPECT_EQ(check.Receipt.DepositTotal, dec(c.deposits)) << c.what;
    }
    // Index 3 is the 12.5 % surcharge case. A case inserted ahead of it shifts the index, and the
    // two expectations on Action and Percent would then look at another receipt.
    const TReceiptCheck pct = ValidateReceipt(cases[3].text, CheckDate);
    // Stops the test before Items[0] is read from an empty list.
    ASSERT_EQ(pct.Receipt.Items.size(), 1);
    EXPECT_EQ(pct.Receipt.Items[0].Action, 3);
    EXPECT_EQ(pct.Receipt.Items[0].Percent, dec("12.5"));
}

// Each case lists every message in the order the checks give them.
TEST(FiskgateReceiptCheck, ChecksInOrderWithTheirMessages)
{
    // Needed by the two cases that write the whole PARAGON text by hand, one to leave out the
    // items section and one to leave out an item's closing tag.
    const QString okHead = kel::test::Head(Day);
    // One valid item worth 1.00. With a KWOTA of 1.00 it adds no message, so what a case reports
    // comes from the part it changed.
    const QList<ReceiptItem> one = {Item("A", "1.00", "1")};
    struct Case {
        const char* what;
        QString text;
        // The comparison is exact in order and in text, including the blank that ends some
        // messages. An empty list means the receipt is accepted.
        QStringList messages;
    };
    // The checks run in stages. Port, date format, date, KWOTA and WPLATA come first, and a
    // failure there or in POZYCJI keeps the items from being looked at: an item with no name,
    // price x and quantity 0 then gives no message. Items come next, numbered from 1. Totals are
    // compared only when the items passed: the item that was cut off has no value against a KWOTA
    // of 1.00, yet no KWOTA message is expected.
    const Case cases[] = {
        {"valid", receipt(one, QStringLiteral("1.00")), {}},
        {"port, date format and date all fail, then KWOTA",
         receipt(one, QStringLiteral("x"), {}, -1,
                 kel::test::Head(QStringLiteral("05.03.2016"), QStringLiteral("lpt1"))),
         {QStringLiteral("ZLY PORT, MUSI BYC W FORMACIE COMX GDZIE X TO LICZBA NATURALNA"),
          QStringLiteral("NIEPRAWDILOWY FORMAT DATY, MUSI BYC YYYY-MM-DD (Y-rok,M-miesiac,D-dzien)"),
          QStringLiteral("DATA NIE ZGADZA SIE Z DATA SYSTEMOWA"),
          QStringLiteral("NIEPRAWDILOWY FORMAT KWOTY, MUSI BYC mmmmm.mm ")}},
        {"another day", receipt(one, QStringLiteral("1.00"), {}, -1,
                                kel::test::Head(QStringLiteral("2016/03/04"), QStringLiteral("xCOM7"))),
         {QStringLiteral("DATA NIE ZGADZA SIE Z DATA SYSTEMOWA")}},
        {"WPLATA not a number", receipt(one, QStringLiteral("1.00"), QStringLiteral("[#WPLATA]abc[WPLATA#]")),
         {QStringLiteral("NIEPRAWDILOWY FORMAT WPLATY, MUSI BYC mmmmm.mm albo w ogole nic")}},
        {"WPLATA below KWOTA", receipt({Item("A", "10.00", "1")}, QStringLiteral("10.00"),
                                       QStringLiteral("[#WPLATA]5.00[WPLATA#]")),
         {QStringLiteral("WPLATA NIE MOZE BYC MNIEJSZA NIZ KWOTA, MUSI BYC ROWNA LUB WIEKSZA!")}},
        {"WPLATA with a KWOTA that did not parse",
         receipt(one, QStringLiteral("1,0,0"), QStringLiteral("[#WPLATA]5.00[WPLATA#]")),
         {QStringLiteral("NIEPRAWDILOWY FORMAT KWOTY, MUSI BYC mmmmm.mm ")}},
        {"POZYCJI not a number, items not checked",
         receipt({Item("", "x", "0")}, QStringLiteral("1.00")).replace(QStringLiteral("[#POZYCJI]1"),
                                                                      QStringLiteral("[#POZYCJI]jeden")),
         {QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU POZYCJI,MUSI BYC LICZBA NATURALNA")}},
        {"POZYCJI zero", receipt(one, QStringLiteral("1.00"), {}, 0),
         {QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU POZYCJI,MUSI BYC LICZBA NATURALNA > 0")}},
        {"an earlier failure skips the items",
         receipt({Item("", "x", "0")}, QStringLiteral("1.00"), QStringLiteral("[#WPLATA]0.50[WPLATA#]")),
         {QStringLiteral("WPLATA NIE MOZE BYC MNIEJSZA NIZ KWOTA, MUSI BYC ROWNA LUB WIEKSZA!")}},
        {"every item check of item 2, in order",
         receipt({Item("A", "1.00", "1"),
                  ReceiptItem{QStringLiteral("[#NAZWA]  [NAZWA#][#VAT]10[VAT#][#CENA]1.0.0[CENA#][#ILOSC]x[ILOSC#]"
                                      "[#JM]sztuk[JM#][#OPAKOWANIE_ZWROTNE]z[OPAKOWANIE_ZWROTNE#][#AKCJA]5[AKCJA#]")}},
                 QStringLiteral("1.00")),
         {QStringLiteral("NAZWA 2 TOWARU MUSI BYC DLUZSZA NIZ 0 ZNAKOW KROTSZA NIZ 32 ZNAKI"),
          QStringLiteral("VAT 2 TOWARU MOZE PRZYJAC WARTOSC OD 01 do 09"),
          QStringLiteral("NIEPRAWDILOWY FORMAT CENY 2 TOWARU, MUSI BYC mmmmm.mm"),
          QStringLiteral("NIEPRAWDILOWY FORMAT ILOSCI 2 TOWARU, MUSI BYC mmmmm.mm "),
          QStringLiteral("JM 2 TOWARU NIE MOZE BYC DLUZSZA NIZ 4 ZNAKI"),
          QStringLiteral("NIEPRAWDILOWY FORMAT OPAKOWANIA ZWROTNEGO 2 TOWARU, MUSI BYC mmmmm.mm"),
          QStringLiteral("AKCJA 2 TOWARU MUSI ZNAJDOWAC SIE W ZAKRESIE 1..4")}},
        {"quantity zero, action not a number",
         receipt({Item("A", "1.00", "0", QStringLiteral("[#AKCJA]1.5[AKCJA#]"))}, QStringLiteral("0.00")),
         {QStringLiteral("ILOSC 1 TOWARU MUSI BYC > 0"),
          QStringLiteral("NIEPRAWDILOWY FORMAT AKCJI 1 TOWARU, MUSI BYC 1 lub 2 lub 3 lub 4 ")}},
        {"action percent not a number",
         receipt({Item("A", "1.00", "1", QStringLiteral("[#AKCJA]1[AKCJA#][#AKCJA_PROCENT]%[AKCJA_PROCENT#]"))},
                 QStringLiteral("1.00")),
         {QStringLiteral("NIEPRAWDILOWY FORMAT PROCENTU AKCJI 1 TOWARU, MUSI BYC mmmmm.mm")}},
        {"action percent above 100, no blank before n",
         receipt({Item("A", "1.00", "1", QStringLiteral("[#AKCJA]3[AKCJA#][#AKCJA_PROCENT]100.01[AKCJA_PROCENT#]"))},
                 QStringLiteral("1.00")),
         {QStringLiteral("AKCJA PROCENT1 TOWARU MUSI ZNAJDOWAC SIE W ZAKRESIE 0-100")}},
        {"a VAT that is not exactly two digits",
         receipt({ReceiptItem{QStringLiteral("[#NAZWA]A[NAZWA#][#VAT]1[VAT#][#CENA]1[CENA#][#ILOSC]1[ILOSC#]")}},
                 QStringLiteral("1.00")),
         {QStringLiteral("VAT 1 TOWARU MOZE PRZYJAC WARTOSC OD 01 do 09")}},
        {"names of 32 characters pass, of 33 do not",
         receipt({Item("12345678901234567890123456789012", "1.00", "1"),
                  Item("123456789012345678901234567890123", "1.00", "1")},
                 QStringLiteral("2.00")),
         {QStringLiteral("NAZWA 2 TOWARU MUSI BYC DLUZSZA NIZ 0 ZNAKOW KROTSZA NIZ 32 ZNAKI")}},
        {"KWOTA against the sale, as written and in Polish currency form",
         receipt({Item("A", "1234.50", "1")}, QStringLiteral("1234.00")),
         {QStringLiteral("ZADEKLAROWANA KWOTA NIE ZGADZA SIE Z WARTOSCIA SPRZEDAZY, KWOTA ZADEKLAROWANA = 1234.00 "
                         "KWOTA SPRZEDAZY = 1\u00A0234,50 zł")}},
        {"POZYCJI 3 with two items", receipt({Item("A", "1.00", "1"), Item("B", "1.00", "1")}, QStringLiteral("2.00"),
                                             {}, 3),
         {QStringLiteral("ZADEKLAROWANA ILOSC POZYCJI NIE ZGADZA SIE Z ILOSCIA SEKCJI POZYCJA")}},
        {"a receipt-wide discount after the last item is never read",
         receipt({Item("A", "5.00", "2")}, QStringLiteral("10.00"))
             .replace(QStringLiteral("[POZYCJE#]"), QStringLiteral("[#AKCJA]2[AKCJA#][#AKCJA_PROCENT]50[AKCJA_PROCENT#]"
                                                                   "[POZYCJE#]")),
         {}},
        {"no items section at all", QStringLiteral("[#PARAGON]") + okHead
                                        + QStringLiteral("[#POZYCJI]1[POZYCJI#][#KWOTA]1.00[KWOTA#][PARAGON#]"),
         {QStringLiteral("ZADEKLAROWANA KWOTA NIE ZGADZA SIE Z WARTOSCIA SPRZEDAZY, KWOTA ZADEKLAROWANA = 1.00 "
                         "KWOTA SPRZEDAZY = 0,00 zł"),
          QStringLiteral("ZADEKLAROWANA ILOSC POZYCJI NIE ZGADZA SIE Z ILOSCIA SEKCJI POZYCJA")}},
        {"an item cut off before its closing tag",
         QStringLiteral("[#PARAGON]") + okHead
             + QStringLiteral("[#POZYCJE][#POZYCJA][#NAZWA]A[NAZWA#][POZYCJE#][#POZYCJI]1[POZYCJI#]"
                              "[#KWOTA]1.00[KWOTA#][PARAGON#]"),
         {QStringLiteral("NAZWA 1 TOWARU MUSI BYC DLUZSZA NIZ 0 ZNAKOW KROTSZA NIZ 32 ZNAKI"),
          QStringLiteral("VAT 1 TOWARU MOZE PRZYJAC WARTOSC OD 01 do 09"),
          QStringLiteral("NIEPRAWDILOWY FORMAT CENY 1 TOWARU, MUSI BYC mmmmm.mm"),
          QStringLiteral("NIEPRAWDILOWY FORMAT ILOSCI 1 TOWARU, MUSI BYC mmmmm.mm ")}},
    };
    // The item that was cut off still counts as one item, but an empty one, so name, VAT, price
    // and quantity are reported, while unit, deposit and action may be absent. In the KWOTA
    // mismatch the declared amount appears as written, 1234.00, and the computed one as currency
    // with a no-break space and a comma.
    for (const Case& c : cases)
        EXPECT_EQ(ValidateReceipt(c.text, CheckDate).Messages, c.messages) << c.what;
}

TEST(FiskgateReceiptCheck, ReceiptCarriesWhatThePrinterIsSent)
{
    // KWOTA is 2 x 4.00 plus 2 x 0.5 deposit, so 9.00. WPLATA may be higher than that, and the
    // blanks around name, unit and system number are there to be trimmed.
    const TReceiptCheck check = ValidateReceipt(
        receipt({Item(" Żółw  ", "4.00", "2",
                      QStringLiteral("[#JM] szt [JM#][#OPAKOWANIE_ZWROTNE]0.5[OPAKOWANIE_ZWROTNE#]"))},
                QStringLiteral("9.00"), QStringLiteral("[#WPLATA]20[WPLATA#][#NR_SYSTEMOWY] FS 1 [NR_SYSTEMOWY#]")),
        CheckDate);
    // The fields below are looked at only for a receipt that passed.
    ASSERT_EQ(check.Messages, QStringList());
    // A reference into check, so check has to outlive it.
    const TReceipt& r = check.Receipt;
    EXPECT_EQ(r.Port, QStringLiteral("COM1"));
    EXPECT_EQ(r.Date, CheckDate);
    // Decimal compares by value, so the 9.00 of the text equals 9.
    EXPECT_EQ(r.Amount, dec("9"));
    EXPECT_EQ(r.Payment, dec("20"));
    // Only the outer blanks go; the one inside the number stays.
    EXPECT_EQ(r.SystemNo, QStringLiteral("FS 1"));
    ASSERT_EQ(r.Items.size(), 1);
    // Polish letters are still in place here, so the check itself does not fold them.
    EXPECT_EQ(r.Items[0].Name, QStringLiteral("Żółw"));
    EXPECT_EQ(r.Items[0].Unit, QStringLiteral("szt"));
    // This is the deposit for one unit; multiplying by the quantity shows only in DepositTotal.
    EXPECT_EQ(r.Items[0].Deposit, dec("0.5"));
}

} // namespace
