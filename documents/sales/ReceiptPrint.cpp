/*
 * Turns a stored receipt or invoice into lines for a fiscal printer and records on its FS row how
 * the print ended. One of three queries supplies the lines, and these become driver items carrying
 * the rate symbols of the configured printer. Run commits a pending state before it sends
 * anything, then registers the receipt, clears the state or leaves it pending, according to what
 * the printer reports. The next Run settles a pending state first, so a receipt that may already
 * be on paper is not simply sent again. Each change of state is committed at once, and a new
 * transaction is started on the same connection.
 */
#include "documents/sales/ReceiptPrint.h"

#include "core/KelException.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentNumbering.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

#include <QDate>
#include <QRegularExpression>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::sales {

namespace {

const QString kAlreadyRegistered = QStringLiteral("Ten paragon został już zarejestrowany fiskalnie.");
const QString kNoLink = QStringLiteral("Brak komunikacji z drukarką");

// The number a document shows (NUMER of the window's header query).
const char* const kNumberSql =
    "SELECT CAST(KEL_DOC_NR(3, CASE WHEN F.B_FS THEN CASE WHEN F.B_PROFORMA THEN 2 ELSE 0 END ELSE 1 END, F.NR) "
    "            AS VARCHAR(20)) FROM FS F WHERE F.ID = :ID";

// The formatted number, not the raw NR. The SQL passes 1 for a document that is not an invoice, 2
// for a pro forma and 0 for other invoices.
QString documentNumber(Connection& C, int FsId)
{
    return kel::db::queryValue(C, QString::fromLatin1(kNumberSql), {FsId}).toString();
}

// One line per rate from a query of X_VAT, the rate's name and the gross
// sum, rates with nothing to pay left out and the rest numbered 1 .. n.
QVector<TReceiptLine> perRateLines(Connection& C, const QString& Sql, int FsId, const QString& Prefix)
{
    const QString name = Prefix + documentNumber(C, FsId);
    QVector<TReceiptLine> lines;
    Query q(C, Sql);
    q.setParam(0, FsId);
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        // The query has to return the rate's id, its name and the gross sum in exactly this order,
        // since the columns are read by position.
        const Decimal sum = q.field(2).asDecimal();
        if (sum <= Decimal(0))
            continue;
        TReceiptLine l;
        l.Lp = lines.size() + 1;
        l.Name = name;
        // With a quantity of 1 the price and the value are both the whole sum for the rate, so
        // there is nothing to round between them.
        l.Quantity = Decimal(1);
        l.VatId = q.field(0).asInteger();
        l.VatName = q.field(1).asString();
        l.Price = sum;
        l.Value = sum;
        lines << l;
    }
    return lines;
}

// The letters' symbols by printer family: Elzab and Elemis, Posnet with the
// Thermal protocol, Posnet with the vendor library.
const char* const kElzabSymbols[] = {"01", "02", "03", "04", "06", "07", "05"};
// Entry i of each table belongs to the i-th of the letters A to G as GetFiscalRateSymbol lists
// them. The tables need seven entries in that order.
const char* const kThermalSymbols[] = {"A", "B", "C", "D", "E", "F", "G"};
const char* const kLibrarySymbols[] = {"0", "1", "2", "3", "4", "5", "6"};

} // namespace

QString NoFiscalPrinterReceiptMessage()
{
    return QStringLiteral("Na tym stanowisku nie ustawiono drukarki fiskalnej.\r\n"
                          "Paragon zostanie wydrukowany jako wydruk niefiskalny "
                          "i nie zostanie zarejestrowany fiskalnie.");
}

// Finds which of the seven configured letters holds the rate's id and returns that letter's symbol
// for the printer family. TYP is tested before PROTOKOL, so types 3 and 4 use their own table
// whatever the protocol. A rate on letter G gives 05 there, G with protocol 1 and 6 with protocol
// 2. With any other protocol, or a rate on no letter, the symbol stays empty, and ToDriverLines
// refuses the receipt.
void GetFiscalRateSymbol(const TDFConfig& Config, int VatId, QString& Symbol)
{
    Symbol.clear();
    const char* const* symbols = nullptr;
    if (Config.TYP == 3 || Config.TYP == 4)
        symbols = kElzabSymbols;
    else if (Config.PROTOKOL == 1)
        symbols = kThermalSymbols;
    else if (Config.PROTOKOL == 2)
        symbols = kLibrarySymbols;
    const int32_t letters[] = {Config.A, Config.B, Config.C, Config.D, Config.E, Config.F, Config.G};
    // The loop does not stop at a match: if B and D both hold the rate, the symbol of D is the
    // result.
    for (int i = 0; i < 7; ++i)
        if (letters[i] == VatId)
            Symbol = symbols ? QString::fromLatin1(symbols[i]) : QString();
}

QString GetFiscalRateSymbol(const TDFConfig& Config, int VatId)
{
    QString symbol;
    GetFiscalRateSymbol(Config, VatId, symbol);
    return symbol;
}

// Joins three configured texts, each ended by a carriage return, and puts the document's number in
// place of [NR] in any letter case. With number 12, "Paragon [nr]" becomes "Paragon 12". Run
// passes the result to the driver as the footer.
QString BuildReceiptHeader(const TDFConfig& Config, const TDFTexts& Texts, const QString& DocumentNumber)
{
    const QChar cr(13);
    QString header = Texts.Text(Config.L1) + cr + Texts.Text(Config.L2) + cr + Texts.Text(Config.L3) + cr;
    header.replace(QStringLiteral("[NR]"), DocumentNumber, Qt::CaseInsensitive);
    return header;
}

// One receipt line for each invoice line. The name is the text of the line's first DZ_ROZLICZENIE
// row if that has one, then the line's own text when B_USLUGA is 2, otherwise the name of the
// goods. The lateral join takes one row at most, so several such rows cannot repeat a line and
// raise the total.
QVector<TReceiptLine> ItemReceiptLines(Connection& C, int FsId)
{
    // The text and the gross amounts in PLN as the invoice window's lines
    // show them (TOWAR, FS_BRUTTO_JEDNOSTKOWA, FS_BRUTTO).
    Query q(C, QStringLiteral(
                   "SELECT CASE WHEN DR.TRESC IS NOT NULL THEN DR.TRESC WHEN T.B_USLUGA = 2 THEN P.TRESC "
                   "            ELSE T.NAZWA END AS TOWAR, "
                   "       P.ILOSC, P.X_VAT, V.NAZWA AS VATNAZWA, "
                   "       ROUND(COALESCE(P.CENABRUTTO, 0) * (1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0)) "
                   "             * CASE WHEN COALESCE(F.X_WALUTA, -1) = -1 THEN 1 ELSE COALESCE(F.KURSWALUTY, 1) END, 2) "
                   "             AS FS_BRUTTO_JEDNOSTKOWA, "
                   "       ROUND(COALESCE(P.WARTOSCBRUTTO, 0) "
                   "             * CASE WHEN COALESCE(F.X_WALUTA, -1) = -1 THEN 1 ELSE COALESCE(F.KURSWALUTY, 1) END, 2) "
                   "             AS FS_BRUTTO "
                   "  FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS "
                   "  LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR "
                   "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
                   "  LEFT JOIN LATERAL (SELECT D.TRESC FROM DZ_ROZLICZENIE D WHERE D.X_FS_X_POZYCJA = P.ID "
                   "                      ORDER BY D.ID LIMIT 1) DR ON true "
                   " WHERE P.X_FS = :ID ORDER BY P.LP, P.ID"));
    q.setParam(0, FsId);
    q.open();
    QVector<TReceiptLine> lines;
    for (bool more = q.first(); more; more = q.next()) {
        TReceiptLine l;
        // Lines are numbered afresh from 1. The stored LP only sets the order, so gaps or repeats
        // in it do not reach the printer.
        l.Lp = lines.size() + 1;
        l.Name = q.field(0).asString();
        l.Quantity = q.field(1).asDecimal();
        l.VatId = q.field(2).asInteger();
        l.VatName = q.field(3).asString();
        // The line's and the document's discounts are added, not applied one after the other. A
        // price of 10.00 with discounts of 0.10 and 0.05 at a currency rate of 4 gives 10.00 *
        // 0.85 * 4 = 34.00. Without a currency (null or -1) the stored rate is ignored and 1 is
        // used.
        l.Price = q.field(4).asDecimal();
        // Taken from the line's stored gross value and not from quantity times price, so rounding
        // of the unit price does not change what is charged.
        l.Value = q.field(5).asDecimal();
        lines << l;
    }
    return lines;
}

// One line per VAT rate with the net and VAT of the advance rows added up: 100.00 and 23.00 at a
// currency rate of 1 give 123.00. Invoice lines without an advance row drop out through the inner
// join.
QVector<TReceiptLine> AdvanceReceiptLines(Connection& C, int FsId)
{
    return perRateLines(C,
                        QStringLiteral("SELECT P.X_VAT, V.NAZWA, "
                                       "       ROUND((SUM(COALESCE(Z.WARTOSCNETTO, 0)) + SUM(COALESCE(Z.WARTOSCVAT, 0))) "
                                       "             * COALESCE(F.KURSWALUTY, 1), 2) AS SUMABRUTTO "
                                       "  FROM FS F JOIN FS_X_POZYCJA P ON P.X_FS = F.ID "
                                       "  JOIN FS_ZALICZKA Z ON Z.X_FS_X_POZYCJA = P.ID "
                                       "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
                                       " WHERE F.ID = :ID "
                                       " GROUP BY P.X_VAT, V.NAZWA, F.KURSWALUTY ORDER BY P.X_VAT, V.NAZWA"),
                        FsId, QStringLiteral("Zaliczka: "));
}

// With net prices, a line of 1000.00 with 400.00 already paid leaves 600.00, and at 0.23 VAT that
// asks for 738.00. With gross prices the paid gross is simply subtracted. A rate fully covered by
// advances comes to zero and is left out by perRateLines. Lines of one rate that store different
// VAT values are grouped apart and give separate receipt lines.
QVector<TReceiptLine> FinalReceiptLines(Connection& C, int FsId)
{
    // What is left per rate, as the invoice counts what it asks for
    // (WARTOSC_ROZLICZENIOWA_ZALICZKI): gross prices take the paid advances
    // off the gross, net prices off the net before VAT is added.
    return perRateLines(
        C,
        QStringLiteral("SELECT P.X_VAT, V.NAZWA, "
                       "       ROUND(CASE WHEN COALESCE(F.B_BRUTTO, false) "
                       "                  THEN SUM(COALESCE(P.WARTOSCBRUTTO, 0) - W.BRUTTO) "
                       "                  ELSE ROUND(ROUND(SUM(COALESCE(P.WARTOSCNETTO, 0) - W.NETTO), 2) "
                       "                             * (1 + COALESCE(P.VAT, 0)), 2) END "
                       "             * COALESCE(F.KURSWALUTY, 1), 2) AS SUMABRUTTO "
                       "  FROM FS F JOIN FS_X_POZYCJA P ON P.X_FS = F.ID "
                       "  CROSS JOIN LATERAL KEL_FS_ZALICZKA_WPLACONA(F.ID, P.X_FS_X_POZYCJA_ZALICZKA) W "
                       "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
                       " WHERE F.ID = :ID "
                       " GROUP BY P.X_VAT, V.NAZWA, COALESCE(P.VAT, 0), F.B_BRUTTO, F.KURSWALUTY "
                       " ORDER BY P.X_VAT, V.NAZWA, F.KURSWALUTY"),
        FsId, QStringLiteral("Rozliczenie koncowe: "));
}

// The advance flag is tested first, so an advance invoice that also refers to another one still
// prints its advance rows. Any X_FS_ZALICZKA from 1 up makes it a final invoice. A document that
// does not exist gives no lines.
QVector<TReceiptLine> ReceiptLines(Connection& C, int FsId)
{
    Query q(C, QStringLiteral("SELECT COALESCE(B_ZALICZKA, false), COALESCE(X_FS_ZALICZKA, 0) FROM FS WHERE ID = :ID"));
    q.setParam(0, FsId);
    q.open();
    if (q.isEmpty())
        return {};
    if (q.field(0).asBoolean())
        return AdvanceReceiptLines(C, FsId);
    if (q.field(1).asInteger() >= 1)
        return FinalReceiptLines(C, FsId);
    return ItemReceiptLines(C, FsId);
}

// Adds up the same values that are sent as items, so the total the user confirms and the one
// passed to the printer match the lines. No lines give 0.
Decimal ReceiptTotal(const QVector<TReceiptLine>& Lines)
{
    Decimal total(0);
    for (const TReceiptLine& l : Lines)
        total += l.Value;
    return total;
}

// Converts all lines or none: an empty return means success, any other text is the reason for
// refusal, and Items is then empty. A rate without a symbol has to stop the receipt here, before
// Run asks anything or stores the pending state.
QString ToDriverLines(const QVector<TReceiptLine>& Lines, const TDFConfig& Config, TDFTexts& Texts,
                      std::vector<TPozycjaPF>& Items)
{
    Items.clear();
    for (const TReceiptLine& l : Lines) {
        const QString symbol = GetFiscalRateSymbol(Config, l.VatId);
        if (symbol.isEmpty()) {
            Items.clear();
            return QStringLiteral("Stawka VAT %1 nie jest przypisana do żadnej stawki drukarki fiskalnej.")
                .arg(l.VatName.isEmpty() ? QString::number(l.VatId) : l.VatName);
        }
        TPozycjaPF item{};
        item.Lp = l.Lp;
        // The item holds what Texts.Add returned and not the text itself, so Items can be used
        // only together with this Texts object. The symbol below is stored the same way.
        item.Nazwa = Texts.Add(l.Name);
        item.Ilosc = l.Quantity.toDouble();
        item.Vat = Texts.Add(symbol);
        // Price and value are brought to four decimal places before their units are taken,
        // whatever scale the query returned: 12.34 goes out as 123400.
        item.Cena = l.Price.rescaled(4).units();
        item.Wartosc = l.Value.rescaled(4).units();
        item.RabatProc = 0;
        Items.push_back(item);
    }
    return QString();
}

QString ReceiptAmountText(const Decimal& Amount)
{
    return FormatDecimalGrouped(Amount, 2) + QStringLiteral(" zł");
}

// Reads a printer's number for comparison: " 00123 " gives 123. Empty text or anything that is not
// a whole number gives 0, so 0 stands for unreadable as well.
int ReceiptNumberValue(const QString& Number)
{
    bool ok = false;
    const int n = Number.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A missing row returns the default state. The printer is read from NRDF only while a print is
// pending, because registerReceipt writes the same column for a finished receipt.
TPendingReceipt ReadPendingReceipt(Connection& C, int FsId)
{
    TPendingReceipt p;
    Query q(C, QStringLiteral("SELECT PF_DRUK_OCZEKUJE, PF_DRUK_NR_PRZED, PF_DRUK_NR_ELEMIS, "
                              "  CASE WHEN PF_DRUK_OCZEKUJE THEN TRIM(COALESCE(NRDF, '')) ELSE '' END "
                              "FROM FS WHERE ID = :ID"));
    q.setParam(0, FsId);
    q.open();
    if (q.isEmpty())
        return p;
    p.Pending = q.field(0).asBoolean();
    p.NumberBefore = q.field(1).asString();
    p.ElemisNumber = q.field(2).asInteger();
    p.Printer = q.field(3).asString();
    return p;
}

QString PendingReceiptText(const QString& Printer)
{
    return Printer.trimmed().isEmpty()
               ? QStringLiteral("Paragon czeka na potwierdzenie wydruku na drukarce fiskalnej.")
               : QStringLiteral("Paragon czeka na potwierdzenie wydruku na drukarce fiskalnej %1.").arg(Printer.trimmed());
}

// ------------------------------------------------------------------ the print

TReceiptPrint::TReceiptPrint(Connection& Connection, int FsId, QWidget* Owner, const TDFConfig& Config,
                             const TDFTexts& Texts, TFiscalPrinterDriver& Driver)
    : m_connection(Connection)
    , m_fsId(FsId)
    , m_owner(Owner)
    , m_config(Config)
    , m_texts(Texts)
    , m_driver(Driver)
{
}

// A new transaction is started even when the commit fails, so the next statement has one to run
// in. The result speaks only of the commit.
bool TReceiptPrint::commit()
{
    const bool ok = CommitTransactionWithoutStock(m_connection);
    StartTransaction(m_connection);
    return ok;
}

// Has to succeed before anything goes to the printer. If the program stops during the print, the
// committed row is what tells the next Run that a receipt may be out. On false, Run ends without
// printing.
bool TReceiptPrint::storePending(const QString& NumberBefore, int ElemisNumber)
{
    // The receipt's own series number goes: a printed receipt takes the
    // printer's. The printer it goes to is kept with the state: no other
    // printer can settle it.
    const QString printer = m_texts.Text(m_config.NRDF).trimmed();
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(m_connection, [&] {
            Query q(m_connection, QStringLiteral("UPDATE FS SET IDXPAR = 0, NRPAR = '', PF_DRUK_OCZEKUJE = true, "
                                                 "  PF_DRUK_NR_PRZED = :B, PF_DRUK_NR_ELEMIS = :E, NRDF = :D "
                                                 "WHERE ID = :ID"));
            // A missing Elemis number or printer name is stored as NULL. resolvePending relies on
            // this: a number above 0 sends it to the operator's answer instead of the comparison
            // of numbers.
            q.setParams({NumberBefore, ElemisNumber > 0 ? QVariant(ElemisNumber) : QVariant(QMetaType(QMetaType::Int)),
                         printer.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(printer), m_fsId});
            q.exec();
        }, &error)) {
        ShowError(error.message(), m_owner, QStringLiteral("Kel"));
        RollbackTransaction(m_connection);
        StartTransaction(m_connection);
        return false;
    }
    return commit();
}

// True means the row is committed as no longer pending, so a print may follow. On false the state
// has to be taken as still pending, and the callers report it so.
bool TReceiptPrint::clearPending()
{
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(m_connection, [&] {
            Query q(m_connection, QStringLiteral("UPDATE FS SET PF_DRUK_OCZEKUJE = false, PF_DRUK_NR_PRZED = NULL, "
                                                 "  PF_DRUK_NR_ELEMIS = NULL, NRDF = NULL WHERE ID = :ID"));
            q.setParam(0, m_fsId);
            q.exec();
        }, &error)) {
        ShowError(error.message(), m_owner, QStringLiteral("Kel"));
        return false;
    }
    return commit();
}

// Marks the receipt as registered under the given number and commits. On failure the pending state
// committed earlier is still on the row, which is why the callers then answer Pending.
bool TReceiptPrint::registerReceipt(const QString& Number)
{
    const QString nrdf = m_texts.Text(m_config.NRDF);
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(m_connection, [&] {
            // A VAT invoice keeps its own number; a receipt takes the
            // printer's. Registering clears the pending state (trigger).
            Query q(m_connection, QStringLiteral("UPDATE FS SET ZAREJ = true, IDXPAR = :I, NRPAR = :N, NRDF = :D, "
                                                 "  NR = CASE WHEN COALESCE(B_FS, false) THEN NR ELSE :N END "
                                                 "WHERE ID = :ID"));
            // Four values serve four names: :N stands twice in the statement but is given once.
            q.setParams({ReceiptNumberValue(Number), Number, nrdf, m_fsId});
            q.exec();
            // Runs under the same savepoint as the registration, so the title changes only
            // together with it. NR is read back after the update because a receipt has just taken
            // the printer's number there, while an invoice kept its own. Without a cash receipt id
            // nothing is retitled.
            if (CashReceiptId > 0) {
                const QString nr = kel::db::queryValue(m_connection, QStringLiteral("SELECT NR FROM FS WHERE ID = :ID"),
                                                       {m_fsId})
                                       .toString();
                Query t(m_connection, QStringLiteral("UPDATE KP SET TYTULEM = :T WHERE ID = :K"));
                t.setParams({QStringLiteral("Rozliczenie należności za:\r\nPARAGON %1").arg(nr), CashReceiptId});
                t.exec();
            }
        }, &error)) {
        ShowError(error.message(), m_owner, QStringLiteral("Kel"));
        RollbackTransaction(m_connection);
        StartTransaction(m_connection);
        return false;
    }
    if (!commit())
        return false;
    // Set only after the commit, so the object does not report a number the database does not
    // hold.
    m_registered = Number;
    return true;
}

// The numbering lock comes before the read, so that two stations cannot be given the same number.
// The number is written to the row by storePending in the same transaction. A result of 0 means
// the error has been shown and a new transaction started, and Run stops on it.
int TReceiptPrint::reserveElemisNumber()
{
    try {
        LockDocumentNumbering(m_connection, {{3, 1, 0}});
        return kel::db::queryValue(m_connection, QStringLiteral("SELECT KEL_NUMER_PARAGONU_ELEMIS()")).toInt();
    } catch (const kel::KelException& e) {
        ShowError(e.message(), m_owner, QStringLiteral("Kel"));
    } catch (const DbError& e) {
        ShowError(e.message(), m_owner, QStringLiteral("Kel"));
    }
    RollbackTransaction(m_connection);
    StartTransaction(m_connection);
    return 0;
}

// Settles a print whose outcome was left open. True means the state was cleared and Run may print
// from the start. On false Run returns Result, which is Pending from the first line and changes
// only after a successful registration. Connected tells Run that the printer has already answered,
// so it need not be checked again.
bool TReceiptPrint::resolvePending(const TPendingReceipt& Pending, bool& Connected, TReceiptPrintResult& Result)
{
    Result = TReceiptPrintResult::Pending;
    // Another printer's receipt numbers say nothing about this receipt.
    const QString here = m_texts.Text(m_config.NRDF).trimmed();
    // A pending row without a printer name passes this test and is settled with the printer at
    // hand.
    if (!Pending.Printer.isEmpty() && Pending.Printer != here) {
        ShowInfo(PendingReceiptText(Pending.Printer) + QStringLiteral("\r\nPotwierdź wydruk na stanowisku z tą drukarką."),
                 m_owner, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    if (Pending.ElemisNumber > 0) {
        // The bridge gives no number to compare: the operator looks at the
        // printer.
        if (AskQuestion(QStringLiteral("Czy paragon został wydrukowany?"), m_owner, true, QStringLiteral("Kel"), 400, 180)) {
            // A yes registers the number reserved before the print. A no clears the state, and Run
            // then offers the receipt again with a newly reserved number.
            if (registerReceipt(QString::number(Pending.ElemisNumber)))
                Result = TReceiptPrintResult::Registered;
            return false;
        }
        return clearPending();
    }
    if (!m_driver.CheckConnection(m_config, m_texts)) {
        ShowInfo(kNoLink, m_owner);
        return false;
    }
    Connected = true;
    const QString last = m_driver.NrParagonu(m_config, m_texts);
    // Without a last number nothing shows whether the receipt came out. The state is kept, because
    // clearing it here could lead to a second print.
    if (last.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("Nie można odczytać numeru ostatniego paragonu z drukarki.\r\nParagon czeka na "
                                "potwierdzenie wydruku: nie zostanie wysłany do drukarki ponownie."),
                 m_owner, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    // A higher number proves that something was printed since, but not that it was this document,
    // so the operator is asked. With 120 stored, a last number of 121 brings the question, while
    // 120 clears the state without one. An unreadable stored number counts as 0, so any positive
    // number brings the question.
    if (ReceiptNumberValue(last) > ReceiptNumberValue(Pending.NumberBefore)) {
        if (AskQuestion(QStringLiteral("Drukarka wydrukowała paragon nr %1. Czy to paragon tego dokumentu?").arg(last),
                        m_owner, true, QStringLiteral("Kel"), 400, 180)) {
            if (registerReceipt(last))
                Result = TReceiptPrintResult::Registered;
            return false;
        }
    }
    return clearPending();
}

// Carries one receipt from the checks to its final state. Up to storePending an early return has
// sent nothing to the printer. From there on, the result depends on what the printer reports, and
// Pending is the answer whenever that is not conclusive.
TReceiptPrintResult TReceiptPrint::Run()
{
    Connection& c = m_connection;
    try {
        // Asked first, so a registered receipt is neither resolved nor printed a second time.
        if (kel::db::queryValue(c, QStringLiteral("SELECT COALESCE(ZAREJ, false) FROM FS WHERE ID = :ID"), {m_fsId})
                .toBool()) {
            ShowInfo(kAlreadyRegistered, m_owner);
            return TReceiptPrintResult::Stopped;
        }
        bool connected = false;
        const TPendingReceipt pending = ReadPendingReceipt(c, m_fsId);
        if (pending.Pending) {
            TReceiptPrintResult result;
            if (!resolvePending(pending, connected, result))
                return result;
        }

        const QVector<TReceiptLine> lines = ReceiptLines(c, m_fsId);
        // Item names, symbols, the footer and the number are added to a copy. m_texts keeps just
        // the texts it came with, and the configuration's references are valid in both.
        TDFTexts texts = m_texts;
        std::vector<TPozycjaPF> items;
        if (const QString refusal = ToDriverLines(lines, m_config, texts, items); !refusal.isEmpty()) {
            ShowError(refusal, m_owner, QStringLiteral("Kel"), 400, 180);
            return TReceiptPrintResult::Stopped;
        }
        const Decimal total = ReceiptTotal(lines);
        if (!AskQuestion(QStringLiteral("Czy chcesz wydrukować paragon fiskalny\r\nna kwotę: %1")
                             .arg(ReceiptAmountText(total)),
                         m_owner, true))
            return TReceiptPrintResult::Stopped;
        if (!connected && !m_driver.CheckConnection(m_config, m_texts)) {
            ShowInfo(kNoLink, m_owner);
            return TReceiptPrintResult::Stopped;
        }

        // Everything the print needs is read before the state is stored.
        const QString nr = kel::db::queryValue(c, QStringLiteral("SELECT NR FROM FS WHERE ID = :ID"), {m_fsId}).toString();
        const QDate today = kel::db::queryValue(c, QStringLiteral("SELECT CURRENT_DATE")).toDate();
        // The driver takes the date as days since 30 December 1899, so 1 January 1900 is 2. The
        // day comes from the database and not from the station's clock.
        const double date = double(QDate(1899, 12, 30).daysTo(today));
        const uint32_t footer = texts.Add(BuildReceiptHeader(m_config, m_texts, nr));

        const bool elemis = m_config.TYP == 4;
        QString before;
        int reserved = 0;
        // Type 4 cannot report its last number, so one is reserved in the database and used both
        // for the pending state and as the receipt's number. Other printers are asked for their
        // last number, to be compared after the print.
        if (elemis) {
            reserved = reserveElemisNumber();
            if (reserved <= 0)
                return TReceiptPrintResult::Stopped;
            before = QString::number(reserved);
        } else {
            before = m_driver.NrParagonu(m_config, m_texts);
        }
        // The last step before the printer. Stopping here when the state was not committed keeps a
        // receipt from being printed with no trace of it on the row.
        if (!storePending(before, reserved))
            return TReceiptPrintResult::Stopped;

        const uint32_t systemNo = texts.Add(before);
        const bool printed = m_driver.PrintPF(m_config, texts, items, total.toDouble(), m_config.TERMINAL, footer, 0.0,
                                              m_config.SZUFLADA, m_config.TYP, date, systemNo);
        const TFiscalPrintOutcome outcome = m_driver.LastPrintOutcome();

        if (elemis) {
            // Registration needs both the call's success and the outcome Printed. Only a definite
            // NotPrinted clears the state, and any other combination is left for the operator to
            // settle at the next Run.
            if (printed && outcome == TFiscalPrintOutcome::Printed)
                return registerReceipt(before) ? TReceiptPrintResult::Registered : TReceiptPrintResult::Pending;
            if (outcome == TFiscalPrintOutcome::NotPrinted)
                return clearPending() ? TReceiptPrintResult::NotPrinted : TReceiptPrintResult::Pending;
            return TReceiptPrintResult::Pending;
        }
        const QString after = m_driver.NrParagonu(m_config, m_texts);
        // Both texts must be there before equal numbers mean anything. Two blank answers would
        // both read as 0 and look like proof that nothing was printed.
        const bool read = !before.trimmed().isEmpty() && !after.trimmed().isEmpty();
        const int b = ReceiptNumberValue(before);
        const int a = ReceiptNumberValue(after);
        // From 120 to 121 with a successful call, the receipt is registered as 121. With 120 both
        // times and a failed call, the state is cleared. When the call and the numbers disagree,
        // such as success with an unchanged number, the receipt stays pending.
        if (printed && a > b)
            return registerReceipt(after) ? TReceiptPrintResult::Registered : TReceiptPrintResult::Pending;
        if (!printed && read && a == b)
            return clearPending() ? TReceiptPrintResult::NotPrinted : TReceiptPrintResult::Pending;
        return TReceiptPrintResult::Pending;
    } catch (const DbError& e) {
        ShowError(e.message(), m_owner, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), m_owner, QStringLiteral("Kel"));
    }
    // Reached only after an exception. The transaction is replaced only when the error left it
    // unusable. A pending state committed before the error stays on the row, and the next Run
    // starts by resolving it.
    if (!IsTransactionUsable(c)) {
        RollbackTransaction(c);
        StartTransaction(c);
    }
    return TReceiptPrintResult::Stopped;
}

} // namespace kel::sales
