/*
 * Checks the receipt described in an instruction file and sells it on the printer. The whole text
 * is validated first, including a recalculation of the total, and a single message is enough to
 * keep the receipt from the printer. Selling then sends each item with its discount or surcharge,
 * the system number and the payment, and stops at the first error. Messages from either stage end
 * up in the result file; an empty list means success.
 */
#include "fiscal/fiskgate/ParagonSection.h"

#include "fiscal/fiskgate/InstructionFile.h"
#include "fiscal/fiskgate/Sections.h"
#include "platform/base/CodePage.h"

#include <QThread>

namespace kel::fiscal {

namespace {

// The printer needs a moment after each item and each discount.
constexpr unsigned long CommandPauseMs = 300;

// One hundredth as an exact decimal, so that a percentage needs a multiplication and no division.
const Decimal Hundredth = Decimal::fromUnits(1, 2);

QString n(int ordinal)
{
    return QString::number(ordinal);
}

// Fills the item and returns what is wrong with it. The checks do not stop at the first fault, so
// one run names them all; an item with messages is only partly filled and must not be sold. The
// ordinal counts from 1.
QStringList itemChecks(const QString& itemText, int ordinal, TReceiptItem& item)
{
    QStringList messages;
    item.Name = ReadKey(itemText, QStringLiteral("NAZWA"));
    if (item.Name.isEmpty() || item.Name.size() > 32)
        messages << QStringLiteral("NAZWA ") + n(ordinal) + QStringLiteral(" TOWARU MUSI BYC DLUZSZA NIZ 0 ZNAKOW KROTSZA NIZ 32 ZNAKI");

    item.Rate = ReadKey(itemText, QStringLiteral("VAT"));
    // The length is tested first because the two characters are then indexed. "01" to "09" pass,
    // "00", "10" and "1" do not.
    const bool rateOk = item.Rate.size() == 2 && item.Rate[0] == QLatin1Char('0') && item.Rate[1] >= QLatin1Char('1')
                        && item.Rate[1] <= QLatin1Char('9');
    if (!rateOk)
        messages << QStringLiteral("VAT ") + n(ordinal) + QStringLiteral(" TOWARU MOZE PRZYJAC WARTOSC OD 01 do 09");

    const auto price = ParseAmount(ReadKey(itemText, QStringLiteral("CENA")));
    if (!price)
        messages << QStringLiteral("NIEPRAWDILOWY FORMAT CENY ") + n(ordinal) + QStringLiteral(" TOWARU, MUSI BYC mmmmm.mm");
    else
        item.Price = *price;

    const auto quantity = ParseQuantity(ReadKey(itemText, QStringLiteral("ILOSC")));
    if (!quantity)
        messages << QStringLiteral("NIEPRAWDILOWY FORMAT ILOSCI ") + n(ordinal) + QStringLiteral(" TOWARU, MUSI BYC mmmmm.mm ");
    else if (quantity->sign() <= 0)
        messages << QStringLiteral("ILOSC ") + n(ordinal) + QStringLiteral(" TOWARU MUSI BYC > 0");
    else
        item.Quantity = *quantity;

    item.Unit = ReadKey(itemText, QStringLiteral("JM"));
    if (item.Unit.size() > 4)
        messages << QStringLiteral("JM ") + n(ordinal) + QStringLiteral(" TOWARU NIE MOZE BYC DLUZSZA NIZ 4 ZNAKI");

    // A missing deposit is not the same as a deposit of 0: the latter gives the item a value, and
    // SellReceipt sends it with the deposit flag set.
    const QString deposit = ReadKey(itemText, QStringLiteral("OPAKOWANIE_ZWROTNE"));
    if (!deposit.isEmpty()) {
        item.Deposit = ParseAmount(deposit);
        if (!item.Deposit)
            messages << QStringLiteral("NIEPRAWDILOWY FORMAT OPAKOWANIA ZWROTNEGO ") + n(ordinal)
                            + QStringLiteral(" TOWARU, MUSI BYC mmmmm.mm");
    }

    // 1 is a discount and 3 a surcharge on the item, 2 a discount and 4 a surcharge on the
    // subtotal. Without the key the percent is not looked at.
    const QString action = ReadKey(itemText, QStringLiteral("AKCJA"));
    if (!action.isEmpty()) {
        const auto kind = ParseInteger(action);
        if (!kind) {
            messages << QStringLiteral("NIEPRAWDILOWY FORMAT AKCJI ") + n(ordinal)
                            + QStringLiteral(" TOWARU, MUSI BYC 1 lub 2 lub 3 lub 4 ");
        } else if (*kind < 1 || *kind > 4) {
            messages << QStringLiteral("AKCJA ") + n(ordinal) + QStringLiteral(" TOWARU MUSI ZNAJDOWAC SIE W ZAKRESIE 1..4");
        } else {
            item.Action = *kind;
            const auto percent = ParseAmount(ReadKey(itemText, QStringLiteral("AKCJA_PROCENT")));
            // The range is checked before the percent is rounded to two decimals, so 100.004 is
            // refused although it would round to 100.
            if (!percent)
                messages << QStringLiteral("NIEPRAWDILOWY FORMAT PROCENTU AKCJI ") + n(ordinal)
                                + QStringLiteral(" TOWARU, MUSI BYC mmmmm.mm");
            else if (percent->sign() < 0 || *percent > Decimal(100))
                messages << QStringLiteral("AKCJA PROCENT") + n(ordinal)
                                + QStringLiteral(" TOWARU MUSI ZNAJDOWAC SIE W ZAKRESIE 0-100");
            else
                item.Percent = RoundCurrency(2, *percent);
        }
    }
    return messages;
}

// round2(value x p / 100)
Decimal share(const Decimal& value, const Decimal& percent)
{
    // Rounded once, at the end: 7.5 percent of 19.99 is 1.49925 and gives 1.50.
    return RoundCurrency(2, value * percent * Hundredth);
}

// Adds one item to the running totals. The items must come in receipt order, because actions 2 and
// 4 work on the subtotal reached so far, this item included. With 20.00 already sold, 3 pieces at
// 4.50 make 13.50; a 10 percent action 1 takes off 1.35 and leaves 32.15, while action 2 takes
// 3.35 off 33.50 and leaves 30.15.
void addToSale(const TReceiptItem& item, Decimal& saleValue, Decimal& depositTotal)
{
    // Deposits are summed apart from the sale, so discounts and surcharges do not touch them: 3
    // pieces at 0.50 add 1.50.
    if (item.Deposit)
        depositTotal += RoundCurrency(2, *item.Deposit * item.Quantity);
    Decimal value = RoundCurrency(2, item.Price * item.Quantity);
    switch (item.Action) {
    case 1: value -= share(value, item.Percent); break;
    case 3: value += share(value, item.Percent); break;
    default: break;
    }
    saleValue += value;
    switch (item.Action) {
    case 2: saleValue -= share(saleValue, item.Percent); break;
    case 4: saleValue += share(saleValue, item.Percent); break;
    default: break;
    }
}

int percentTimes100(const Decimal& percent)
{
    // The printer takes the percent in hundredths: 12.5 is sent as 1250. With at most 100 percent
    // the result stays within 10000.
    return static_cast<int>((percent * Decimal(100)).round(0).toLongLong());
}

} // namespace

// Works in two stages. The keys of the receipt as a whole come first, and a fault there ends the
// check; then the items are read, summed and compared with the declared amount and count. The
// receipt may be sold only if Messages is empty, since it can be returned partly filled.
TReceiptCheck ValidateReceipt(const QString& text, const QDate& today)
{
    TReceiptCheck check;
    TReceipt& receipt = check.Receipt;
    QStringList& messages = check.Messages;
    bool failed = false;

    const TCommonKeys keys = CheckCommonKeys(text, today, messages);
    receipt.Port = keys.Port;
    receipt.Date = keys.Date;

    // The text is kept beside the parsed value so that the mismatch message can quote the amount
    // as it was written.
    const QString amountText = ReadKey(text, QStringLiteral("KWOTA"));
    const auto amount = ParseAmount(amountText);
    if (!amount)
        messages << QStringLiteral("NIEPRAWDILOWY FORMAT KWOTY, MUSI BYC mmmmm.mm ");
    else
        receipt.Amount = *amount;

    receipt.SystemNo = ReadKey(text, QStringLiteral("NR_SYSTEMOWY"));

    const QString paymentText = ReadKey(text, QStringLiteral("WPLATA"));
    if (!paymentText.isEmpty()) {
        // Stays without a value when the key is empty, which later selects payment of the
        // receipt's total.
        receipt.Payment = ParseAmount(paymentText);
        if (!receipt.Payment)
            messages << QStringLiteral("NIEPRAWDILOWY FORMAT WPLATY, MUSI BYC mmmmm.mm albo w ogole nic");
        else if (!amount)
            failed = true;  // nothing to compare with; KWOTA has its message
        else if (*receipt.Payment < *amount)
            messages << QStringLiteral("WPLATA NIE MOZE BYC MNIEJSZA NIZ KWOTA, MUSI BYC ROWNA LUB WIEKSZA!");
    }

    const auto declaredCount = ParseInteger(ReadKey(text, QStringLiteral("POZYCJI")));
    if (!declaredCount)
        messages << QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU POZYCJI,MUSI BYC LICZBA NATURALNA");

    // The item stage needs both the amount and the count, and the count is dereferenced right
    // below, so nothing may go on without them.
    failed = failed || !messages.isEmpty();
    if (failed)
        return check;

    if (*declaredCount < 1) {
        messages << QStringLiteral("NIEPRAWDILOWA WARTOSC W ZNACZNIKU POZYCJI,MUSI BYC LICZBA NATURALNA > 0");
        return check;
    }

    const QStringList itemTexts = ReadItems(text);
    bool itemFailed = false;
    for (int i = 0; i < itemTexts.size(); ++i) {
        TReceiptItem item;
        const QStringList itemMessages = itemChecks(itemTexts[i], i + 1, item);
        if (!itemMessages.isEmpty()) {
            messages += itemMessages;
            itemFailed = true;
            continue;
        }
        // Reached only by items that passed, so the totals hold no half-read values.
        addToSale(item, receipt.SaleValue, receipt.DepositTotal);
        receipt.Items.append(item);
    }

    // A sum over items that failed their checks would name a wrong value.
    if (!itemFailed) {
        // An exact decimal comparison without tolerance: a sale value of 30.15 with deposits of
        // 1.50 needs a declared 31.65, and 31.64 is refused.
        const Decimal sum = receipt.SaleValue + receipt.DepositTotal;
        if (sum != receipt.Amount)
            messages << QStringLiteral("ZADEKLAROWANA KWOTA NIE ZGADZA SIE Z WARTOSCIA SPRZEDAZY, KWOTA ZADEKLAROWANA = ")
                            + amountText + QStringLiteral(" KWOTA SPRZEDAZY = ") + FormatCurrency(sum);
    }
    // Counts the items found, failed ones and an unclosed last one included, so this message can
    // stand beside those of the items.
    if (itemTexts.size() != *declaredCount)
        messages << QStringLiteral("ZADEKLAROWANA ILOSC POZYCJI NIE ZGADZA SIE Z ILOSCIA SEKCJI POZYCJA");
    return check;
}

// Expects a validated receipt, a prepared printer and a library that has the four commands. The
// items go out in order, then the system number, then the payment; after an error the remaining
// commands are skipped. Returns true if no command failed, and each failure adds a line to
// messages.
bool SellReceipt(TPrinter& printer, const TReceipt& receipt, QStringList& messages)
{
    const TFprnLibrary& lib = printer.Library();
    bool failed = false;
    int sold = 0;

    // After any error the receipt must not stay open on the printer: the
    // caller does not register it, and the next run would find it open.
    // Before the first item is accepted only a receipt the printer reports
    // open is cancelled.
    auto fail = [&](const FPrnResult& result) {
        messages << PrinterErrorLine(result);
        printer.ReadPrinterStatus();
        failed = true;
        if (sold > 0) {
            printer.CancelOpenReceipt(QStringLiteral("blad"));
            return;
        }
        switch (printer.CheckPrinterReady(0)) {
        case PrinterReceiptOpen:
        case PrinterUnsettled:
        case PrinterUnsettledReceiptOpen:
            printer.CancelOpenReceipt(QStringLiteral("blad"));
            break;
        default:
            break;
        }
    };

    for (const TReceiptItem& item : receipt.Items) {
        // The encoded texts are kept in variables because the command receives bare pointers into
        // them, which must stay valid until it returns.
        const QByteArray unit = ToCp1250Lossy(item.Unit);
        const QByteArray rate = ToCp1250Lossy(item.Rate);
        const QByteArray name = ToCp1250Lossy(item.Name.left(32));
        const FPrnResult sale = printer.Command([&](char* buffer, int32_t* size) {
            // Decimals become doubles only here, after the totals have been checked exactly. The
            // deposit is passed as read, not multiplied by the quantity.
            return lib.cmSaleItem(item.Quantity.toDouble(), unit.constData(), item.Price.toDouble(), rate.constData(),
                                  name.constData(), item.Deposit ? 1 : 0, item.Deposit ? item.Deposit->toDouble() : 0.0,
                                  buffer, size);
        });
        if (sale.Code < 0) {
            fail(sale);
            break;
        }
        // Counted only once the printer has accepted the item; from then on fail() cancels without
        // looking at the status.
        ++sold;
        QThread::msleep(CommandPauseMs);
        if (item.Action != 0) {
            // Action 2 gives scope 1 and kind 1, a discount on the subtotal; action 3 gives scope
            // 0 and kind 0, a surcharge on the item.
            const int scope = item.Action == 1 || item.Action == 3 ? 0 : 1;
            const int kind = item.Action == 1 || item.Action == 2 ? 1 : 0;
            const int percent = percentTimes100(item.Percent);
            const FPrnResult discount = printer.Command([&](char* buffer, int32_t* size) {
                return lib.cmDiscount(scope, percent, kind, 1, buffer, size);
            });
            // The pause comes before the result is looked at, so a cancel after a refused discount
            // is also preceded by it.
            QThread::msleep(CommandPauseMs);
            if (discount.Code < 0) {
                fail(discount);
                break;
            }
        }
    }

    printer.OpenPrinterPort();
    if (!failed) {
        // Padded after trimming, or the blanks would be taken off again. "ZAM 12" gets ten blanks,
        // an empty number becomes sixteen, and a text longer than 16 characters is not cut.
        const QByteArray systemNo =
            ToCp1250Lossy(TrimText(FoldPolishLetters(receipt.SystemNo)).leftJustified(16, QLatin1Char(' ')));
        const FPrnResult result = printer.Command(
            [&](char* buffer, int32_t* size) { return lib.cmSetSysNum(systemNo.constData(), buffer, size); });
        if (result.Code < 0)
            fail(result);
    }

    printer.OpenPrinterPort();
    if (!failed) {
        // A given payment is sent as the amount with mode 1, for example 50.00 for a receipt of
        // 31.65; otherwise mode 0 has the receipt's total paid.
        const int mode = receipt.Payment ? 1 : 0;
        const double amount = receipt.Payment ? receipt.Payment->toDouble() : receipt.SaleValue.toDouble();
        const FPrnResult result = printer.Command(
            [&](char* buffer, int32_t* size) { return lib.cmPayment(mode, "", amount, buffer, size); });
        if (result.Code < 0)
            fail(result);
    }

    printer.CheckPrinterReady(0);
    return !failed;
}

// The text is checked before the library and the library before the port is used, so a faulty file
// or a missing function leaves the printer alone.
void RunParagon(TSectionContext& context)
{
    TReceiptCheck check = ValidateReceipt(context.Text, context.Today);
    if (!check.Messages.isEmpty()) {
        context.Output.WriteFailure(check.Messages);
        return;
    }
    TPrinter& printer = context.Printer;
    if (!HasPrinterFunctions(printer.Library(), {TFprnExport::cmSaleItem, TFprnExport::cmDiscount,
                                                 TFprnExport::cmSetSysNum, TFprnExport::cmPayment})) {
        context.Output.WriteFailure({NoLibraryMessage});
        return;
    }
    printer.BeginSection(check.Receipt.Port, check.Receipt.Date);
    // Preparation and sale both report through this list, which alone decides the outcome; the
    // return value of SellReceipt is not needed, because each of its failures adds a line.
    QStringList messages;
    if (PreparePrinter(printer, messages))
        SellReceipt(printer, check.Receipt, messages);
    // Closed whether or not the sale went through, and before the result is written.
    printer.ClosePrinterPort();
    if (messages.isEmpty())
        context.Output.WriteSuccess();
    else
        context.Output.WriteFailure(messages);
}

} // namespace kel::fiscal
