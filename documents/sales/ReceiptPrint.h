#pragma once

// The fiscal receipt of a sales document, without widgets: the printer's
// rate symbols, the receipt's extra lines, the lines of an ordinary,
// advance or final invoice in exact decimals, and the print itself with its
// registration.
//
// A receipt is never printed twice by accident. Before the printer is asked
// to print, the document is committed in a "printing pending" state that
// holds the printer's last receipt number read before (for an Elemis
// printer the number reserved for the receipt under the receipt series
// lock). Afterwards the receipt is registered when the printer printed it
// and its number advanced (Elemis: when the printer reported it printed),
// the state is cleared when nothing was printed and the number did not
// move, and otherwise it stays pending. A pending receipt is not sent again:
// the next print compares the printer's last number with the stored one
// and asks the operator.

#include "core/DrukarkiGlobals.h"
#include "core/PozycjaPF.h"
#include "platform/base/Decimal.h"
#include "ui/FiscalPrinterDriver.h"

#include <QString>
#include <QVector>

#include <vector>

class QWidget;

namespace kel::db {
class Connection;
}

namespace kel::sales {

// The tag of the print action that asks for the fiscal receipt of an
// invoice issued to a receipt ("Drukuj paragon").
inline constexpr int ReceiptPrintTag = 3762;

// The printer's rate symbol of a VAT id: each of the letters A .. G that
// holds the id gives its symbol, the last one wins; empty when no letter
// holds it or a Posnet printer has a protocol other than 1 and 2.
void GetFiscalRateSymbol(const TDFConfig& Config, int VatId, QString& Symbol);
QString GetFiscalRateSymbol(const TDFConfig& Config, int VatId);

// L1, L2 and L3 of the record, each followed by CR, with every "[NR]" (in
// any letter case) replaced by the document's number.
QString BuildReceiptHeader(const TDFConfig& Config, const TDFTexts& Texts, const QString& DocumentNumber);

// One receipt line as the document gives it, amounts in PLN.
struct TReceiptLine {
    int Lp = 0;
    QString Name;
    kel::Decimal Quantity;
    int VatId = 0;
    QString VatName;
    kel::Decimal Price;  // unit gross
    kel::Decimal Value;  // gross value of the line
};

// The lines of an ordinary receipt or invoice: every line in LP order with
// its text, quantity, rate and gross unit price and value in PLN.
QVector<TReceiptLine> ItemReceiptLines(kel::db::Connection& Connection, int FsId);
// An advance invoice: one line per VAT rate with what its advance collects
// at that rate ("Zaliczka: " and the number), rates with nothing left out.
QVector<TReceiptLine> AdvanceReceiptLines(kel::db::Connection& Connection, int FsId);
// A final invoice: one line per VAT rate with what is left to pay at that
// rate after the advances of its chain ("Rozliczenie koncowe: " and the
// number); rates with nothing left out, the lines numbered 1 .. n.
QVector<TReceiptLine> FinalReceiptLines(kel::db::Connection& Connection, int FsId);
// The lines the document's kind gives (advance, final or ordinary).
QVector<TReceiptLine> ReceiptLines(kel::db::Connection& Connection, int FsId);
kel::Decimal ReceiptTotal(const QVector<TReceiptLine>& Lines);

// The lines as the driver takes them, their texts added to Texts. An
// empty text when every line has a rate symbol, else the refusal naming
// the first rate without one.
QString ToDriverLines(const QVector<TReceiptLine>& Lines, const TDFConfig& Config, TDFTexts& Texts,
                      std::vector<TPozycjaPF>& Items);

// Money as the receipt question shows it: ",#0.00 zł".
QString ReceiptAmountText(const kel::Decimal& Amount);
// Said before a receipt is printed on paper because this computer and the
// company have no fiscal printer: the copy is not a fiscal receipt.
QString NoFiscalPrinterReceiptMessage();

// The pending state of a receipt as stored. Printer is the fiscal number
// of the printer it was sent to (FS.NRDF, empty when the printer has none):
// only that printer can tell whether it printed. While a receipt is
// pending it is not changed; the print action settles it.
struct TPendingReceipt {
    bool Pending = false;
    QString NumberBefore;
    int ElemisNumber = 0;  // 0: not an Elemis reservation
    QString Printer;
};
TPendingReceipt ReadPendingReceipt(kel::db::Connection& Connection, int FsId);
// "Paragon czeka na potwierdzenie wydruku na drukarce fiskalnej ...".
QString PendingReceiptText(const QString& Printer);

enum class TReceiptPrintResult {
    Registered,     // printed and registered under the printer's number
    NotPrinted,     // nothing printed; the state is clear, it may be printed again
    Pending,        // the outcome is not known; it stays pending
    Stopped,        // refused or declined before anything was sent
};

// The print of one receipt on the window's transaction connection, which
// must be inside a transaction; each state it stores is committed at once
// and the next transaction started. The settings record and its texts are
// the caller's (LoadDFConfig).
class TReceiptPrint {
public:
    TReceiptPrint(kel::db::Connection& Connection, int FsId, QWidget* Owner, const TDFConfig& Config,
                  const TDFTexts& Texts, TFiscalPrinterDriver& Driver = FiscalPrinterDriver());

    // The cash receipt whose title names the receipt once it is
    // registered (the save's KP, 0 for none).
    int CashReceiptId = 0;

    // From "already registered" to the registration, asking what it must
    // (the amount, a pending receipt's outcome).
    TReceiptPrintResult Run();

    // The number registered, when Run registered one.
    const QString& RegisteredNumber() const { return m_registered; }

private:
    // The pending receipt's outcome settled with the operator: true when
    // the print may go on (the state was cleared).
    bool resolvePending(const TPendingReceipt& Pending, bool& Connected, TReceiptPrintResult& Result);
    bool storePending(const QString& NumberBefore, int ElemisNumber);
    bool clearPending();
    bool registerReceipt(const QString& Number);
    bool commit();
    int reserveElemisNumber();

    kel::db::Connection& m_connection;
    int m_fsId;
    QWidget* m_owner;
    const TDFConfig& m_config;
    const TDFTexts& m_texts;
    TFiscalPrinterDriver& m_driver;
    QString m_registered;
};

// The receipt number a driver answered, as a number (0 when it is none).
int ReceiptNumberValue(const QString& Number);

} // namespace kel::sales
