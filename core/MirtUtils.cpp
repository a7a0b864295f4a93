/*
 * Offers the windows a set of free helper functions over the shared data module DM: document
 * numbers, texts, last prices and payment terms, profiles, exchange rates, opening of documents
 * and interest. Plain look-ups go through DM's main connection; those that must see a caller's
 * uncommitted work take its connection as a parameter. A change that spans several statements
 * either joins the caller's transaction or runs in an OwnTransaction, which rolls back unless it
 * was committed. The launchers and the profile combo refresher are kept in function-local statics
 * and must be registered before they have an effect. CurrentProfileId mirrors the stored default
 * profile and is set again after that default changes.
 */
#include "MirtUtils.h"

#include "KelException.h"
#include "MirtDM.h"
#include "MirtDocumentOpener.h"
#include "MirtGlobals.h"
#include "MirtDMRoutines.h"
#include "MirtNbpRates.h"
#include "MirtRights.h"
#include "MirtSettings.h"
#include "vornConversion.h"
#include "vornUtils.h"

#include "platform/base/NumberFormat.h"
#include "platform/db/Transaction.h"

#include "ui/MirtDialog.h"

#include <QClipboard>
#include <QCollator>
#include <QCursor>
#include <QGuiApplication>

#include <memory>

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace {

// Brings a query value to Decimal without a detour through double where it can: integers directly,
// text by parsing. Null, an invalid variant and text that is no number all give Decimal(), so a
// caller cannot tell a missing price from a zero one.
Decimal toDecimal(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Decimal();
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return value.value<Decimal>();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Decimal(value.toLongLong());
    case QMetaType::Double:
        return Decimal::fromDouble(value.toDouble());
    default:
        break;
    }
    // Types not listed above come here as text, among them numbers that the driver delivers as
    // strings.
    auto d = Decimal::parse(value.toString().trimmed());
    return d ? *d : Decimal();
}

// No row and a null column both read as 0, which the callers below take as "none".
int readInt(const QString& sql, const QVariantList& params)
{
    return VarAsInteger(DM->QueryValueParams(sql, params, TNullAs::Zero));
}

// The same on a given connection, so that rows written in its open transaction are seen.
int readIntOn(const QString& sql, const QVariantList& params, Connection& connection)
{
    return VarAsInteger(DM->QueryValueParamsOn(sql, params, TNullAs::Zero, connection));
}

// A connection of its own for a change that must be committed as one;
// rolled back when it goes out of scope uncommitted. The guard begins the
// transaction, so that it is the one to end it.
struct OwnTransaction {
    // The order of the two members matters: the guard is built from the connection, and as members
    // are destroyed in reverse order it can still roll back before the connection is freed.
    std::unique_ptr<Connection> connection;
    kel::db::TransactionGuard guard;
    // The connection is opened without a transaction (false) because the guard starts it; nullptr
    // leaves ownership to the unique_ptr alone.
    OwnTransaction() : connection(OpenTransactionConnection(nullptr, false)), guard(*connection) {}
    Connection& operator*() { return *connection; }
};

// Used for the exchange rates, which do not touch stock, so the recalculation of the goods buffer
// is left out.
bool commitPlain(Connection& connection)
{
    return CommitTransactionWithoutStock(connection);
}

// The static lives inside the function, so it is constructed at first use, whatever the
// initialization order of other files.
std::function<void()>& profileComboRefresher()
{
    static std::function<void()> refresher;
    return refresher;
}

const QDate& zeroDate()
{
    // The date that an unset period end has: day 0 of the old calendar.
    static const QDate d(1899, 12, 30);
    return d;
}

int yearDays(const QDate& d)
{
    return QDate::isLeapYear(d.year()) ? 366 : 365;
}

// Simple interest with the rate in percent per year, divided only once at the end and kept to 12
// places, so that rounding is left to the display. Example: 1000 for 30 days at 7.3 % in a 365-day
// year is 1000 * 30 * 7.3 / 36500 = 6.
Decimal interestOf(const Decimal& amount, long long days, int yearLength, const Decimal& rate)
{
    return (amount * Decimal(days) * rate).divided(Decimal(yearLength) * Decimal(100), 12);
}

} // namespace

// ---- Texts and numbers ----

QString FormatDocumentNumber(int Index, Connection& Connection, const QString& Series, const QDate& Date,
                             bool SeriesFirst)
{
    // A null or missing setting reads as 0 and so selects the pattern with month and year.
    const int pattern = VarAsInteger(DM->QueryValueOn(QStringLiteral("SELECT DOCNR FROM MIRT"), TNullAs::Zero,
                                                      Connection));
    // For index 7 in March 2024 the patterns give 7/03/2024, 7/2024 and 7/2024/symbol.
    // DocNumberIndex takes these apart again, so a new pattern has to be added there too.
    QString number;
    switch (pattern) {
    case 0:
        number = QStringLiteral("%1/%2/%3")
                     .arg(Index)
                     .arg(Date.month(), 2, 10, QLatin1Char('0'))
                     .arg(Date.year(), 4, 10, QLatin1Char('0'));
        break;
    case 1:
        number = QStringLiteral("%1/%2").arg(Index).arg(Date.year(), 4, 10, QLatin1Char('0'));
        break;
    case 2: {
        // The warehouse is that of the user's default profile when it has one, not a property of
        // the document.
        const QString symbol = VarAsString(DM->QueryValueParamsOn(
            QStringLiteral("SELECT SYMBOL FROM MAGAZYN WHERE ID = :ID"), {GetCurrentWarehouse()},
            TNullAs::EmptyString, Connection));
        // The symbol goes in last, so a percent sign in it cannot be taken for a placeholder.
        number = QStringLiteral("%1/%2/%3").arg(Index).arg(Date.year(), 4, 10, QLatin1Char('0')).arg(symbol);
        break;
    }
    default:
        throw kel::KelException(
            QStringLiteral("Nieznany wzór numeru dokumentów (%1) w ustawieniach firmy. Dokument nie może "
                           "zostać zapisany bez numeru.")
                .arg(pattern));
    }
    // With series A the number 7/03/2024 becomes A/7/03/2024 or, when SeriesFirst is false,
    // 7/03/2024/A.
    if (!Series.isEmpty())
        number = SeriesFirst ? Series + QLatin1Char('/') + number : number + QLatin1Char('/') + Series;
    return number;
}

// Builds a text key that sorts by the part before the second slash. 7/03/2024 is cut to 7/03; the
// key is its last part, 03, followed by 7/03 filled with zeros to 20 characters. Without the zeros
// 10 would sort before 9. What follows the second slash takes no part in the key.
QString DocNumberSortKey(const QString& Number)
{
    const int firstSlash = Number.indexOf(QLatin1Char('/'));
    // The search for a second slash is made only when there is a first one; otherwise indexOf
    // would start again from position 0.
    const int secondSlash = firstSlash < 0 ? -1 : Number.indexOf(QLatin1Char('/'), firstSlash + 1);
    const QString head = secondSlash < 0 ? Number : Number.left(secondSlash);
    const int lastSlash = head.lastIndexOf(QLatin1Char('/'));
    const QString tail = lastSlash < 0 ? QString() : head.mid(lastSlash + 1);
    // Text up to the first blank, such as a prefix before the index, is left out of the padded
    // part.
    const int blank = head.indexOf(QLatin1Char(' '));
    const QString index = blank < 0 ? head : head.mid(blank + 1);
    // Exactly 20 characters are kept, so a longer part loses its beginning.
    return tail + (QString(20, QLatin1Char('0')) + index).right(20);
}

// Compares by the locale's collation and reduces the result to -1, 0 or 1. A 0 means equal keys,
// which two different numbers can have.
int CompareDocNumbers(const QString& A, const QString& B)
{
    QCollator collator;
    const int r = collator.compare(DocNumberSortKey(A), DocNumberSortKey(B));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

namespace {

// Accepts ASCII digits only, while QChar::isDigit would also let digits of other scripts through.
bool allDigits(const QString& Text, int MinLength, int MaxLength)
{
    if (Text.size() < MinLength || Text.size() > MaxLength)
        return false;
    for (QChar c : Text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

// Finds the running index in a number written by FormatDocumentNumber, with or without a series at
// either end. A candidate counts only when the date parts of the pattern follow it: with pattern
// 1, 2023/7/2024 gives 7, because 2023 is followed by 7, which is no four-digit year.
std::optional<int> DocNumberIndex(const QString& Number, int Pattern)
{
    const QStringList parts = Number.trimmed().split(QLatin1Char('/'));
    // Nine digits at most keep the value below the limit of int, so toInt cannot overflow.
    const auto isIndex = [](const QString& s) { return allDigits(s.trimmed(), 1, 9); };
    const auto isYear = [](const QString& s) { return allDigits(s.trimmed(), 4, 4); };
    const auto isMonth = [](const QString& s) {
        const QString m = s.trimmed();
        return allDigits(m, 1, 2) && m.toInt() >= 1 && m.toInt() <= 12;
    };
    // What follows the index: month and year, the year, or the year and the
    // warehouse symbol.
    const int tail = Pattern == 1 ? 1 : 2;
    // The index is the first or, behind a series, the second part.
    for (int i = 0; i <= 1 && i + tail < parts.size(); ++i) {
        if (!isIndex(parts[i]))
            continue;
        // The loop condition has already made sure that i + tail is a valid part, so parts[i + 2]
        // exists for pattern 0.
        const bool dated = Pattern == 0 ? isMonth(parts[i + 1]) && isYear(parts[i + 2]) : isYear(parts[i + 1]);
        // The count of parts left behind the pattern. One is allowed, the series at the end:
        // 7/03/2024/A has four parts and leaves 4 - (0 + 1 + 2) = 1.
        const int behind = int(parts.size()) - (i + 1 + tail);
        if (dated && behind <= 1)
            return parts[i].trimmed().toInt();
    }
    // A number that does not fit the pattern still gives its index when it begins with digits and
    // has a slash: 15/X gives 15, while 15 alone gives nothing.
    if (parts.size() > 1 && isIndex(parts[0]))
        return parts[0].trimmed().toInt();
    return std::nullopt;
}

// Ties each document table to the kind number that callers pass. DocumentNumberTaken tests kinds
// 10 and 11 by value, so these numbers must not be reassigned. Kind 16 has no table here.
const QVector<QPair<QString, int>>& NumberedDocumentTables()
{
    static const QVector<QPair<QString, int>> tables = {
        {QStringLiteral("BP"), 1},   {QStringLiteral("BW"), 2},   {QStringLiteral("FS"), 3},
        {QStringLiteral("FZ"), 4},   {QStringLiteral("KFS"), 5},  {QStringLiteral("KFZ"), 6},
        {QStringLiteral("KP"), 7},   {QStringLiteral("KW"), 8},   {QStringLiteral("MM"), 9},
        {QStringLiteral("PZ"), 10},  {QStringLiteral("WZ"), 11},  {QStringLiteral("FSE"), 12},
        {QStringLiteral("FZW"), 13}, {QStringLiteral("IW"), 14},  {QStringLiteral("WT"), 15},
        {QStringLiteral("DZ"), 17},  {QStringLiteral("DD"), 18},  {QStringLiteral("UZ"), 19},
        {QStringLiteral("ZO"), 20},  {QStringLiteral("NK"), 21},  {QStringLiteral("ZMW"), 22},
        {QStringLiteral("ZMO"), 23}, {QStringLiteral("OS"), 24},  {QStringLiteral("ZP"), 25},
    };
    return tables;
}

// An unknown kind gives an empty string, which the caller has to check before it builds SQL with
// it.
QString NumberedDocumentTable(int Kind)
{
    for (const auto& [table, kind] : NumberedDocumentTables())
        if (kind == Kind)
            return table;
    return QString();
}

// Looks for another document with the same number in the table of this kind. The answer covers
// what Connection can see, including its own uncommitted rows. A kind without a table throws
// instead of answering "free".
bool DocumentNumberTaken(Connection& Connection, int Kind, int Subtype, const QString& Number, int ExceptId)
{
    const QString table = NumberedDocumentTable(Kind);
    if (table.isEmpty())
        throw kel::KelException(QStringLiteral("Dokumenty rodzaju %1 nie mają numerów.").arg(Kind));
    // The table name comes from the fixed list above, never from the caller.
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE NR = :NR").arg(Connection::quoteIdentifier(table.toLower()));
    // The values are appended in the order in which their names appear in the SQL; a new condition
    // must keep the two in step.
    QVariantList params{Number};
    // A document that is saved again must not collide with itself; an id of 0 or less means that
    // it is not stored yet.
    if (ExceptId > 0) {
        sql += QStringLiteral(" AND ID <> :ID");
        params << ExceptId;
    }
    // PZ and WZ number each subtype separately, so the same number may occur once per subtype. For
    // other kinds Subtype is ignored.
    if (Kind == 10 || Kind == 11) {
        sql += Kind == 10 ? QStringLiteral(" AND TYP_PRZYJECIA = :T") : QStringLiteral(" AND TYP_WYDANIA = :T");
        params << Subtype;
    }
    // One row is enough to answer the question.
    sql += QStringLiteral(" LIMIT 1");
    Query q(Connection, sql);
    q.setParams(params);
    q.open();
    return !q.isEmpty();
}

int CompareVariantValues(const QVariant& A, const QVariant& B)
{
    const QPartialOrdering order = QVariant::compare(A, B);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 2;
    // Values that QVariant cannot order against each other end here too, together with equal ones.
    return 0;
}

QString FloatToSQLStr(double Value)
{
    return FloatToDotStr(Value);
}

QString FloatToSQLStr(const Decimal& Value)
{
    return Value.normalized().toString();
}

// For text that has to stand inside the SQL itself; the other functions here pass values as
// parameters.
QString QuoteSqlText(const QString& Text)
{
    return Connection::quoteLiteral(Text);
}

QString RepeatStr(const QString& Text, int Count)
{
    return Count > 0 ? Text.repeated(Count) : QString();
}

// Right-aligns the trimmed text in exactly Width characters and cuts from the left when it is too
// long: abc in 5 gives two blanks and abc, abcdef in 4 gives cdef.
QString PadLeftStr(const QString& Text, int Width)
{
    const QString t = Text.trimmed();
    if (Width <= 0)
        return QString();
    if (t.size() >= Width)
        return t.right(Width);
    return QString(Width - t.size(), QLatin1Char(' ')) + t;
}

QString DigitsOnly(const QString& Text)
{
    QString r;
    for (QChar c : Text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

// Replacement is put in once for each character that is not allowed; it may be empty, which drops
// them, or longer than one character, which lengthens the text.
QString FilterChars(const QString& Text, const QString& Allowed, const QString& Replacement)
{
    QString r;
    for (QChar c : Text) {
        if (Allowed.contains(c))
            r += c;
        else
            r += Replacement;
    }
    return r;
}

QString MakeFileName(const QString& Text)
{
    QString r = Text;
    // The pair is replaced as a whole first, so that a line break gives one underscore.
    r.replace(QStringLiteral("\r\n"), QStringLiteral("_"));
    static const QString bad = QStringLiteral("/\\*?:<>|\"");
    for (QChar& c : r)
        if (bad.contains(c))
            c = QLatin1Char('_');
    return r;
}

// Replaces the same nine characters as MakeFileName, but with a text of the caller's choice, and
// does not treat line breaks specially.
QString CleanFileName(const QString& Text, const QString& Replacement)
{
    static const QString bad = QStringLiteral("*/:<>?\\|\"");
    QString r;
    for (QChar c : Text) {
        if (bad.contains(c))
            r += Replacement;
        else
            r += c;
    }
    return r;
}

// An invalid date gives an empty string.
QString ShortDateText(const QDate& Date)
{
    return Date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Kinds 0 and 4 both stand for the whole period and ignore the dates; for every other kind the
// dates alone decide the wording.
QString PeriodCaptionByKind(int Kind, const QDate& DateFrom, const QDate& DateTo)
{
    if (Kind == 0 || Kind == 4)
        return QStringLiteral("za cały okres działalności");
    if (DateFrom == DateTo)
        return QStringLiteral("na dzień %1").arg(ShortDateText(DateFrom));
    return QStringLiteral("za okres od %1 do %2").arg(ShortDateText(DateFrom), ShortDateText(DateTo));
}

QString PeriodCaption(bool WholePeriod, const QDate& DateFrom, const QDate& DateTo)
{
    // Kind 1 stands here for any kind that is worded by its dates.
    return PeriodCaptionByKind(WholePeriod ? 0 : 1, DateFrom, DateTo);
}

// ---- Lookups ----

namespace {

// Table and column names cannot be bound as parameters, so this and the next helpers paste them
// into the SQL. They must stay literals from this file, as they are in the wrappers below.
int lastPaymentForm(const char* table, int firmaId)
{
    return readInt(QStringLiteral("SELECT X_FORMAPLATNOSCI FROM %1 WHERE X_FIRMA = :FIRMA ORDER BY DATA DESC LIMIT 1")
                       .arg(QLatin1String(table)),
                   {firmaId});
}

// Subtracting two dates gives whole days in PostgreSQL; the casts cut off a time of day that would
// turn the result into an interval. A document dated the 1st and due on the 15th gives 14. No
// document gives 0, the same as payment on the day itself.
int lastPaymentDays(const char* table, const char* fromColumn, int firmaId)
{
    return readInt(QStringLiteral("SELECT CAST(TERMINPLATNOSCI AS date) - CAST(%2 AS date) FROM %1 "
                                  "WHERE X_FIRMA = :FIRMA ORDER BY DATA DESC LIMIT 1")
                       .arg(QLatin1String(table), QLatin1String(fromColumn)),
                   {firmaId});
}

// Reads price, currency id and symbol from one row, so that they belong to the same invoice. The
// left join keeps an invoice without a currency; the id decides between invoices with the same
// date.
Decimal lastPurchasePrice(const char* column, int towarId, int firmaId, int& walutaId, QString& walutaSymbol)
{
    const QVariant row = DM->QueryValueParams(
        QStringLiteral("SELECT P.%1, FZ.X_WALUTA, W.SYMBOL FROM FZ JOIN FZ_X_POZYCJA P ON P.X_FZ = FZ.ID "
                       "LEFT JOIN WALUTA W ON W.ID = FZ.X_WALUTA "
                       "WHERE P.X_TOWAR = :TOWAR AND FZ.X_FIRMA = :FIRMA ORDER BY FZ.DATA DESC, FZ.ID DESC LIMIT 1")
            .arg(QLatin1String(column)),
        {towarId, firmaId});
    // When there is no purchase the list is empty; value() then returns an invalid variant, and
    // the results become 0, an empty symbol and a zero price.
    const QVariantList values = row.toList();
    walutaId = VarAsInteger(values.value(1));
    walutaSymbol = VarAsString(values.value(2));
    return toDecimal(values.value(0));
}

// Returns no currency, unlike the purchase price: the amount is in whatever currency the sale was
// made.
Decimal lastSalePrice(const char* column, int towarId, int firmaId)
{
    return toDecimal(DM->QueryValueParams(
        QStringLiteral("SELECT P.%1 FROM FS JOIN FS_X_POZYCJA P ON P.X_FS = FS.ID "
                       "WHERE P.X_TOWAR = :TOWAR AND FS.X_FIRMA = :FIRMA ORDER BY FS.DATA DESC, FS.ID DESC LIMIT 1")
            .arg(QLatin1String(column)),
        {towarId, firmaId}, TNullAs::Zero));
}

int findOrderItem(const char* table, const char* orderColumn, int orderId, int towarId, const QString& tresc)
{
    // A goods line usually has no text of its own: no text on either side
    // is the same text.
    return readInt(QStringLiteral("SELECT ID FROM %1 WHERE %2 = :ZAM AND X_TOWAR = :TOWAR "
                                  "AND COALESCE(TRESC, '') = COALESCE(CAST(:TRESC AS text), '') ORDER BY ID LIMIT 1")
                       .arg(QLatin1String(table), QLatin1String(orderColumn)),
                   {orderId, towarId, tresc});
}

} // namespace

int LastPaymentFormFS(int FirmaId) { return lastPaymentForm("FS", FirmaId); }
int LastPaymentFormFZ(int FirmaId) { return lastPaymentForm("FZ", FirmaId); }
int LastPaymentFormZMO(int FirmaId) { return lastPaymentForm("ZMO", FirmaId); }
int LastPaymentFormZMW(int FirmaId) { return lastPaymentForm("ZMW", FirmaId); }
int LastPaymentFormOS(int FirmaId) { return lastPaymentForm("OS", FirmaId); }
int LastPaymentDaysFS(int FirmaId) { return lastPaymentDays("FS", "DATA", FirmaId); }
// For FZ the term is counted from DATAWYSTAWIENIA, while the latest document is still chosen by
// DATA.
int LastPaymentDaysFZ(int FirmaId) { return lastPaymentDays("FZ", "DATAWYSTAWIENIA", FirmaId); }
int LastPaymentDaysZMO(int FirmaId) { return lastPaymentDays("ZMO", "DATA", FirmaId); }
int LastPaymentDaysZMW(int FirmaId) { return lastPaymentDays("ZMW", "DATA", FirmaId); }
int LastPaymentDaysOS(int FirmaId) { return lastPaymentDays("OS", "DATA", FirmaId); }

Decimal LastPurchasePriceNetEx(int TowarId, int FirmaId, int& WalutaId, QString& WalutaSymbol)
{
    return lastPurchasePrice("CENANETTO", TowarId, FirmaId, WalutaId, WalutaSymbol);
}

Decimal LastPurchasePriceNet(int TowarId, int FirmaId)
{
    // The currency is dropped here; a caller that has to convert the price needs the Ex variant.
    int w = 0;
    QString s;
    return LastPurchasePriceNetEx(TowarId, FirmaId, w, s);
}

Decimal LastPurchasePriceGrossEx(int TowarId, int FirmaId, int& WalutaId, QString& WalutaSymbol)
{
    return lastPurchasePrice("CENABRUTTO", TowarId, FirmaId, WalutaId, WalutaSymbol);
}

Decimal LastPurchasePriceGross(int TowarId, int FirmaId)
{
    int w = 0;
    QString s;
    return LastPurchasePriceGrossEx(TowarId, FirmaId, w, s);
}

Decimal LastSalePriceNet(int TowarId, int FirmaId) { return lastSalePrice("CENANETTO", TowarId, FirmaId); }
Decimal LastSalePriceGross(int TowarId, int FirmaId) { return lastSalePrice("CENABRUTTO", TowarId, FirmaId); }

int LastPurchaseCurrency(int FirmaId)
{
    return readInt(QStringLiteral("SELECT X_WALUTA FROM FZ WHERE X_FIRMA = :FIRMA ORDER BY DATA DESC LIMIT 1"),
                   {FirmaId});
}

int FindZMOItem(int OrderId, int TowarId, const QString& Tresc)
{
    return findOrderItem("ZMO_X_POZYCJA", "X_ZMO", OrderId, TowarId, Tresc);
}

int FindZMWItem(int OrderId, int TowarId, const QString& Tresc)
{
    return findOrderItem("ZMW_X_POZYCJA", "X_ZMW", OrderId, TowarId, Tresc);
}

// Follows the link backwards: the final invoice points to its advance invoice. With several, the
// one with the lowest id wins; 0 means none.
int FindFinalInvoiceForAdvance(int FsId)
{
    return readInt(QStringLiteral("SELECT ID FROM FS WHERE X_FS_ZALICZKA = :FS ORDER BY ID LIMIT 1"), {FsId});
}

// Builds the name, a line break, then street and city with a comma between them. For FirmaId 0
// only NameAndAddress is emptied; CommonName keeps what the caller had in it.
void GetCounterpartyAddress(int FirmaId, Connection& Connection, QString& CommonName, QString& NameAndAddress)
{
    NameAndAddress.clear();
    if (FirmaId == 0)
        return;
    const QVariantList v = DM->QueryValueParamsOn(
                                 QStringLiteral("SELECT NAZWA, FIRMAULICA, MIASTO, NAZWAZWYCZAJOWA FROM V_FIRMA "
                                                "WHERE ID = :ID"),
                                 {FirmaId}, TNullAs::Keep, Connection)
                               .toList();
    QString name = VarAsString(v.value(0));
    // Line breaks at both ends of the name are removed, since they would leave blank lines above
    // the name or between it and the address.
    while (!name.isEmpty() && (name.front() == QLatin1Char('\r') || name.front() == QLatin1Char('\n')))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('\r') || name.back() == QLatin1Char('\n')))
        name.chop(1);
    NameAndAddress = name + QStringLiteral("\r\n") + VarAsString(v.value(1)).trimmed() + QStringLiteral(", ") +
                     VarAsString(v.value(2));
    CommonName = VarAsString(v.value(3));
}

bool IsForeignCounterparty(int FirmaId)
{
    if (FirmaId == 0)
        return false;
    const QVariantList v =
        DM->QueryValueParams(QStringLiteral("SELECT B_POLSKA, B_UE, NUMERVAT FROM FIRMA WHERE ID = :ID"), {FirmaId})
            .toList();
    const bool polish = v.value(0).toBool();
    const bool eu = v.value(1).toBool();
    const bool hasVatNumber = !VarAsString(v.value(2)).isEmpty();
    // Outside the EU a foreign firm always counts; inside the EU only one with a VAT number does.
    // An EU firm without a number is thus treated like a domestic one.
    return !polish && (!eu || hasVatNumber);
}

void GetFirmaProfile(int FirmaId, QVariant& Value)
{
    Value = DM->QueryValueParams(QStringLiteral("SELECT X_PROFIL FROM FIRMA WHERE ID = :ID"), {FirmaId});
}

void GetFirmaBrutto(int FirmaId, QVariant& Value)
{
    Value = DM->QueryValueParams(QStringLiteral("SELECT B_BRUTTO FROM FIRMA WHERE ID = :ID"), {FirmaId});
}

bool HasFiscalPrinters()
{
    return DM->QueryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DF)"), TNullAs::False).toBool();
}

bool HasRegisteredReceipts()
{
    return DM->QueryValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM FS WHERE ZAREJ)"), TNullAs::False).toBool();
}

int ServerMajorVersion()
{
    return VarAsInteger(DM->QueryValue(QStringLiteral("SELECT KEL_MAJOR_SERVER_VERSION();"), TNullAs::Zero));
}

// ---- Document profiles ----

int GetDefaultProfileId()
{
    // The order by id makes the choice repeatable should several rows be marked as default. 0
    // means that the user has no default profile.
    return readInt(QStringLiteral("SELECT X_PROFIL FROM PROFIL_X_UZYTKOWNIK WHERE B_DOMYSLNY AND X_UZYTKOWNIK = :U "
                                  "ORDER BY ID LIMIT 1"),
                   {CurrentUserId});
}

int GetDefaultProfileWarehouse()
{
    return readInt(QStringLiteral("SELECT P.X_MAGAZYN FROM PROFIL P JOIN PROFIL_X_UZYTKOWNIK PU ON PU.X_PROFIL = P.ID "
                                  "WHERE PU.B_DOMYSLNY AND PU.X_UZYTKOWNIK = :U ORDER BY PU.ID LIMIT 1"),
                   {CurrentUserId});
}

// The warehouse of the user's default profile goes before AktMag, which is used only when there is
// no such profile or it names no warehouse.
int GetCurrentWarehouse()
{
    const int warehouse = GetDefaultProfileWarehouse();
    return warehouse != 0 ? warehouse : AktMag;
}

bool SetDefaultProfile(int ProfilId)
{
    // Any failing statement ends the && chain before the commit, and the destructor of tx then
    // rolls everything back.
    OwnTransaction tx;
    // One default per user: the previous one is cleared with the same commit.
    const bool ok =
        DM->ExecSQLParamsOn(QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = FALSE "
                                           "WHERE X_UZYTKOWNIK = :U AND X_PROFIL <> :P AND B_DOMYSLNY"),
                            {CurrentUserId, ProfilId}, *tx) &&
        DM->ExecSQLParamsOn(QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY=TRUE "
                                           "WHERE X_PROFIL = :P AND X_UZYTKOWNIK = :U"),
                            {ProfilId, CurrentUserId}, *tx) &&
        CommitTransaction(*tx);
    // The global changes only after a successful commit, so it never names a default that was not
    // stored.
    if (ok)
        CurrentProfileId = ProfilId;
    return ok;
}

bool ClearDefaultProfile()
{
    bool ok = false;
    {
        // The inner block ends the transaction and frees its connection before the default is read
        // again below.
        OwnTransaction tx;
        ok = DM->ExecSQLParamsOn(QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = FALSE "
                                                "WHERE X_UZYTKOWNIK = :U"),
                                 {CurrentUserId}, *tx) &&
             CommitTransaction(*tx);
    }
    if (ok)
        CurrentProfileId = 0;
    // Called after a failure as well: it reads CurrentProfileId back from the database, so the
    // global and the combo show what is really stored.
    RefreshProfileCombo();
    return ok;
}

// The function is kept until it is replaced, so whatever it captures must live that long; an empty
// function switches the refresh off.
void SetProfileComboRefresher(std::function<void()> Refresher)
{
    profileComboRefresher() = std::move(Refresher);
}

void RefreshProfileCombo()
{
    CurrentProfileId = GetDefaultProfileId();
    if (profileComboRefresher())
        profileComboRefresher()();
}

// Sets, changes or, with ProfilId 0, removes the profile of a document. With a connection from the
// caller the change joins that transaction and the caller has to commit; without one it is
// committed here.
bool SaveDocumentProfile(int DocType, int DocId, int ProfilId, Connection* Connection)
{
    std::unique_ptr<OwnTransaction> own;
    if (!Connection) {
        own = std::make_unique<OwnTransaction>();
        Connection = own->connection.get();
    }
    bool ok;
    if (ProfilId != 0) {
        // An update followed by an insert that acts only when no row exists; whichever case
        // applies, just one of the two has an effect. Each value list follows the first appearance
        // of the names, so the two lists are ordered differently.
        ok = DM->ExecSQLParamsOn(QStringLiteral("UPDATE PROFIL_X_DOKUMENT SET X_PROFIL = :P "
                                                "WHERE TYP = :T AND X_DOKUMENT = :D"),
                                 {ProfilId, DocType, DocId}, *Connection) &&
             DM->ExecSQLParamsOn(QStringLiteral("INSERT INTO PROFIL_X_DOKUMENT ( TYP, X_DOKUMENT, X_PROFIL ) "
                                                "SELECT CAST(:T AS integer), CAST(:D AS integer), CAST(:P AS integer) WHERE NOT EXISTS ( SELECT 1 FROM "
                                                "PROFIL_X_DOKUMENT WHERE TYP = :T AND X_DOKUMENT = :D )"),
                                 {DocType, DocId, ProfilId}, *Connection);
    } else {
        ok = DM->ExecSQLParamsOn(QStringLiteral("DELETE FROM PROFIL_X_DOKUMENT WHERE TYP = :T AND X_DOKUMENT = :D"),
                                 {DocType, DocId}, *Connection);
    }
    // Only a transaction begun here is committed, and only after every statement succeeded.
    if (own)
        ok = ok && CommitTransaction(*Connection);
    return ok;
}

// Given the connection used by SaveDocumentProfile, it sees the new profile before the commit.
int GetDocumentProfile(int DocType, int DocId, Connection& Connection)
{
    return readIntOn(QStringLiteral("SELECT X_PROFIL FROM PROFIL_X_DOKUMENT WHERE TYP = :T AND X_DOKUMENT = :D "
                                    "ORDER BY ID LIMIT 1"),
                     {DocType, DocId}, Connection);
}

// ---- Exchange rates ----

QDate GetNbpRateDate(int Rule, const QDate& Date)
{
    // Counts calendar days, not working days: the step back to a day with a table is made by
    // UpdateCurrencyRates. An unknown rule gives an invalid date, which that function refuses.
    switch (Rule) {
    case 0:
        return Date;
    case 1:
        return Date.addDays(-1);
    case 2:
        return Date.addDays(1);
    default:
        return QDate();
    }
}

// Asks whether no currency lacks a rate for the day. A row with a null rate counts as missing. The
// currency with id -1 is left out, as it is when the rates are written; otherwise the answer could
// stay false for ever.
bool AreRatesComplete(const QDate& Date)
{
    return DM->QueryValueParams(QStringLiteral("SELECT NOT EXISTS ( SELECT 1 FROM WALUTA W WHERE W.ID <> -1 AND "
                                               "NOT EXISTS ( SELECT 1 FROM WALUTA_KURS K WHERE K.X_WALUTA = W.ID "
                                               "AND K.DATA_KURSU = :D AND K.KURS IS NOT NULL ) )"),
                                {Date}, TNullAs::False)
        .toBool();
}

// 1. D := the date of Rule. 2. When D's table is complete, only mark it as
// the table in use. 3. Otherwise try D, D-1, ..., D-13 until the bank has
// a table; then, in one transaction, clear every mark, write the rates
// that the table gives (a currency the table does not list keeps its old
// rates) and mark the table's rows. 4. No table: false.
bool UpdateCurrencyRates(int Rule, bool MarkToday, QDate& RateDate, const QDate& Date)
{
    const QDate d = GetNbpRateDate(Rule, Date);
    if (!d.isValid())
        return false;
    static const QString markSql =
        QStringLiteral("UPDATE WALUTA_KURS SET DATA = CURRENT_DATE WHERE DATA_KURSU = :D");

    // A complete table needs no call to the bank and no transaction.
    if (AreRatesComplete(d)) {
        if (MarkToday)
            DM->ExecSQLParamsOn(markSql, {d}, *DM->MirtConnection);
        RateDate = d;
        return true;
    }

    // No rate source is registered: the rates stay as they are.
    TNbpRateSource* source = NbpRateSource();
    if (!source)
        return false;
    // The bank has no table for weekends and holidays. For a Sunday the tries are Sunday, Saturday
    // and Friday, so the loop stops at back = 2.
    for (int back = 0; back < 14; ++back) {
        const QDate day = d.addDays(-back);
        if (!source->LoadNbpTableForDate(true, day))
            continue;

        struct Rate {
            int id;
            std::optional<Decimal> value;
        };
        // All rates are collected before the transaction starts, so it stays short, and the query
        // on the main connection is finished by then.
        std::vector<Rate> rates;
        {
            Query currencies(*DM->MirtConnection,
                             QStringLiteral("SELECT ID, SYMBOL FROM WALUTA WHERE ID <> -1 ORDER BY ID"));
            currencies.open();
            for (bool more = currencies.first(); more; more = currencies.next())
                rates.push_back({currencies.field(QStringLiteral("ID")).asInteger(),
                                 source->GetNbpAverageRate(currencies.field(QStringLiteral("SYMBOL")).asString())});
        }

        // Created inside the loop, but at most once: every path from here on returns.
        OwnTransaction tx;
        bool ok = DM->ExecSQLFmtOn(QStringLiteral("UPDATE WALUTA_KURS SET DATA = NULL WHERE NOT DATA IS NULL"), {},
                                   *tx);
        for (const Rate& r : rates) {
            if (!ok)
                break;
            // No value means that the table does not list the currency; writing it would overwrite
            // an existing rate with nothing.
            if (!r.value)
                continue;
            const QVariant rate = QVariant::fromValue(*r.value);
            // The row is stored under day, the date of the table found, which can be earlier than
            // the d asked for. As with the document profiles, the insert acts only when the update
            // found no row.
            ok = DM->ExecSQLParamsOn(QStringLiteral("UPDATE WALUTA_KURS SET KURS = :KURS "
                                                    "WHERE X_WALUTA = :W AND DATA_KURSU = :D"),
                                     {rate, r.id, day}, *tx) &&
                 DM->ExecSQLParamsOn(QStringLiteral("INSERT INTO WALUTA_KURS ( X_WALUTA, DATA_KURSU, KURS ) "
                                                    "SELECT CAST(:W AS integer), CAST(:D AS date), CAST(:KURS AS numeric) WHERE NOT EXISTS ( SELECT 1 FROM "
                                                    "WALUTA_KURS WHERE X_WALUTA = :W AND DATA_KURSU = :D )"),
                                     {r.id, day, rate}, *tx);
        }
        if (ok && MarkToday)
            ok = DM->ExecSQLParamsOn(markSql, {day}, *tx);
        // RateDate is written only after the commit, so after a failure the caller's value is
        // untouched.
        if (!(ok && commitPlain(*tx)))
            return false;
        RateDate = day;
        return true;
    }
    return false;
}

// Uses the server's date, so a wrong clock on the workstation does not pick the wrong table.
// Without an open connection it answers false before any query is made.
bool UpdateCurrencyRatesAtLogin(TDM& Dm, int Rule)
{
    if (!Dm.MirtConnection->isOpen())
        return false;
    QDate rateDate;
    return UpdateCurrencyRates(Rule, true, rateDate, ServerDate(Dm));
}

// ---- Print copies ----

int GetPrintCopies(int Kind, int Default)
{
    // One default for each kind from 0 to 4; the range check below also protects the access to
    // this array. The parameter Default counts only for kinds outside the range.
    static const int defaults[] = {2, 1, 2, 1, 1};
    if (Kind < 0 || Kind > 4)
        return Default;
    return ReadSettingInt(QStringLiteral("ODOK_KOPIE_%1").arg(Kind), defaults[Kind]);
}

void SetPrintCopies(int Kind, int Count)
{
    if (Kind < 0 || Kind > 4)
        return;
    // Must use the same key as GetPrintCopies, or the stored count would not be found.
    WriteSettingInt(QStringLiteral("ODOK_KOPIE_%1").arg(Kind), Count);
}

// ---- Queries and controls ----

void PostIfModified(Query& DataSet)
{
    // Outside these two states there is nothing to post.
    if (DataSet.state() == Query::State::Edit || DataSet.state() == Query::State::Insert)
        DataSet.post();
}

// Reopens a query and returns to the row the user was on. A pending change is posted first, so
// that the reopened query can show it.
void RefreshDataSet(Query& DataSet, const QString& KeyField, bool Hourglass)
{
    // Without a GUI application, as in a console run, there is no cursor to change.
    const bool cursor = Hourglass && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each set needs one restore. The destructor also does this
    // on the early returns and when post or open throws.
    struct Restore {
        bool on;
        ~Restore()
        {
            if (on)
                QGuiApplication::restoreOverrideCursor();
        }
    } restore{cursor};

    // Taken before the close, while there is still a current row; an empty or closed query leaves
    // the key null.
    QVariant key;
    if (!KeyField.isEmpty() && DataSet.isOpen() && !DataSet.isEmpty() && DataSet.hasField(KeyField))
        key = DataSet.field(KeyField).value();
    PostIfModified(DataSet);
    DataSet.close();
    DataSet.open();
    if (key.isNull() || !DataSet.hasField(KeyField))
        return;
    // Keys are compared as text, so one search serves numbers and strings alike. It goes through
    // the rows one by one, which takes time on a long list.
    const QString wanted = key.toString();
    for (bool more = DataSet.first(); more; more = DataSet.next())
        if (DataSet.field(KeyField).asString().compare(wanted, Qt::CaseInsensitive) == 0)
            return;
    // The row is gone, deleted or filtered out: the first one becomes current.
    DataSet.first();
}

bool QueryHasParam(const Query& Query, const QString& Name)
{
    for (const QString& p : Query.paramNames())
        if (p.compare(Name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ShowRecordId(int Id, QWidget* Owner, bool ShowMessage)
{
    // The id is copied even when no message is shown.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::clipboard()->setText(QString::number(Id));
    if (ShowMessage)
        ShowInfo(QStringLiteral("Identyfikator bieżącego rekordu: %1").arg(Id), Owner, QStringLiteral("Kel"));
}

// Adds a discount named after its percentage, so 5 is stored under the name 5%. On failure Id is
// 0.
bool InsertRabat(Connection& Connection, int& Id, const Decimal& Percent)
{
    Id = 0;
    const bool ok = DM->ExecSQLParamsOn(QStringLiteral("INSERT INTO RABAT ( NAZWA, RABAT ) VALUES ( :NAZWA, :RABAT )"),
                                        {FloatToSQLStr(Percent) + QLatin1Char('%'), QVariant::fromValue(Percent)},
                                        Connection);
    // The current value of a sequence belongs to the session, so it must be read on the connection
    // that did the insert; another one would fail or give a different id.
    if (ok)
        Id = DM->CurrValOn(QStringLiteral("RABAT_ID_SEQ"), Connection);
    return ok;
}

// Brings the carton records of a WZ in line with the carton numbers on its lines. Everything runs
// on the caller's connection, so lines not yet committed count too. Done tells whether the
// database function was run successfully.
void UpdateWzCartons(int WzId, Connection& Connection, bool& Done)
{
    Done = false;
    // MAX over no numbered lines is null and reads as 0: no cartons are used, and Done stays
    // false.
    const int lastCarton = readIntOn(QStringLiteral("SELECT MAX(NRKARTONU) FROM WZ_X_TOWAR WHERE X_WZ = :WZ"), {WzId},
                                     Connection);
    if (lastCarton == 0)
        return;
    const bool hasCartons =
        DM->QueryValueParamsOn(QStringLiteral("SELECT EXISTS ( SELECT 1 FROM WZ_KARTON WHERE X_WZ = :WZ )"), {WzId},
                               TNullAs::False, Connection)
            .toBool();
    Done = DM->ExecSQLParamsOn(hasCartons ? QStringLiteral("SELECT AktualizujKartony( :WZ )")
                                          : QStringLiteral("SELECT UtworzKartony( :WZ )"),
                               {WzId}, Connection);
}

// ---- Opening documents from lists ----

namespace {

// Common path to a document window: a fresh connection with a started transaction is handed over
// in the request.
void openExisting(QWidget* owner, int windowType, int docId, const QList<QTableView*>& refresh, bool modal)
{
    TOpenDocumentRequest r;
    r.Owner = owner;
    r.WindowType = windowType;
    // The connection has no parent (nullptr below), so this flag is what passes its ownership on.
    r.OwnsConnection = true;
    r.Modal = modal;
    r.RefreshQueries = refresh;
    r.DocumentId = docId;
    // Only the connecting is guarded; errors from the window itself pass on to the caller.
    try {
        r.Connection = OpenTransactionConnection(nullptr, true);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), owner, QStringLiteral("Kel"));
        return;
    }
    OpenDocumentWindow(r);
}

} // namespace

// For most kinds the window type is the same number as the document type; 17 and 18 are
// translated. Types without a window, such as 12, are ignored silently.
void OpenDocumentByType(QWidget* Owner, int DocType, int DocId, const QList<QTableView*>& RefreshQueries, bool Modal)
{
    int windowType = 0;
    if ((DocType >= 1 && DocType <= 11) || DocType == 13 || DocType == 14 || (DocType >= 21 && DocType <= 23) ||
        DocType == 26)
        windowType = DocType;
    else if (DocType == 17)
        windowType = dwtDZ;
    else if (DocType == 18)
        windowType = dwtDD;
    else
        return;
    openExisting(Owner, windowType, DocId, RefreshQueries, Modal);
}

void OpenFSModalFromQuery(QWidget* Owner, const Query& Query, int FsId)
{
    // The query serves only to tell whether the list has a row at all; without one the id passed
    // in means nothing.
    if (!Query.isEmpty())
        openExisting(Owner, dwtFS, FsId, {}, true);
}

void OpenFZModalFromQuery(QWidget* Owner, const Query& Query, int FzId)
{
    if (!Query.isEmpty())
        openExisting(Owner, dwtFZ, FzId, {}, true);
}

void OpenFZFromQuery(QWidget* Owner, const Query& Query, int FzId)
{
    if (!Query.isEmpty())
        openExisting(Owner, dwtFZ, FzId, {}, false);
}

namespace {

// The launchers keep this code independent of the editor dialogs: those register themselves
// through the setters below, and without one a manual entry simply does not open.
TRecordEditorLauncher& receivableEditor()
{
    static TRecordEditorLauncher launcher;
    return launcher;
}

TRecordEditorLauncher& payableEditor()
{
    static TRecordEditorLauncher launcher;
    return launcher;
}

// Decides what lies behind a receivable or payable. Type 0 is an entry without a document, edited
// directly if the user has the right; the type of the matching invoice opens that invoice. Any
// other type does nothing.
void openSourceDocument(int recordId, int docId, int docType, int userId, Right right, int invoiceKind, int windowType,
                        const TRecordEditorLauncher& editor, QWidget* owner, QWidget* editorOwner)
{
    if (docType == 0) {
        if (!HasRight(userId, right, true))
            return;
        if (editor)
            editor(editorOwner, recordId);
    } else if (docType == invoiceKind) {
        openExisting(owner, windowType, docId, {}, true);
    }
}

void openSource(Query& query, int recordId, int docId, int docType, int userId, Right right, int invoiceKind,
                int windowType, const TRecordEditorLauncher& editor, QWidget* owner, QWidget* editorOwner)
{
    if (query.isEmpty())
        return;
    openSourceDocument(recordId, docId, docType, userId, right, invoiceKind, windowType, editor, owner, editorOwner);
    // Runs even when nothing was opened, for example because the right was missing; the query is
    // expected to carry its key in the field ID.
    RefreshDataSet(query, QStringLiteral("ID"), true);
}

} // namespace

void SetReceivableEditorLauncher(TRecordEditorLauncher Launcher)
{
    receivableEditor() = std::move(Launcher);
}

void SetPayableEditorLauncher(TRecordEditorLauncher Launcher)
{
    payableEditor() = std::move(Launcher);
}

void OpenNaleznoscSource(Query& Query, int NaleznoscId, int DocId, int DocType, int UserId, QWidget* Owner)
{
    // The 3 is the kind of FS in NumberedDocumentTables, as the 4 used for payables is that of FZ;
    // each has to match the window type beside it.
    openSource(Query, NaleznoscId, DocId, DocType, UserId, Right::ModifyReceivables, 3, dwtFS, receivableEditor(),
               Owner, Owner);
}

void OpenZobowiazanieSource(QWidget* Owner, Query& Query, int ZobowiazanieId, int DocId, int DocType, int UserId,
                            QWidget* EditorOwner)
{
    // The two owners differ: Owner belongs to the invoice window, EditorOwner to the editor of a
    // manual entry.
    openSource(Query, ZobowiazanieId, DocId, DocType, UserId, Right::ModifyPayables, 4, dwtFZ, payableEditor(), Owner,
               EditorOwner);
}

void OpenNaleznoscSource(QWidget* Owner, int NaleznoscId, int DocId, int DocType, int UserId)
{
    // Without a query there is nothing to refresh afterwards; that is left to the caller.
    openSourceDocument(NaleznoscId, DocId, DocType, UserId, Right::ModifyReceivables, 3, dwtFS, receivableEditor(),
                       Owner, Owner);
}

void OpenZobowiazanieSource(QWidget* Owner, int ZobowiazanieId, int DocId, int DocType, int UserId)
{
    openSourceDocument(ZobowiazanieId, DocId, DocType, UserId, Right::ModifyPayables, 4, dwtFZ, payableEditor(), Owner,
                       Owner);
}

// ---- Interest ----

QString FormatAmount2(const Decimal& Value)
{
    return FormatDecimalGrouped(Value, 2);
}

QString FormatDecimalGrouped(const Decimal& Value, int Decimals)
{
    return kel::FormatAmount(Value, Decimals);
}

// Gives one fixed-column line: amount at 0, days at 10, rate at 15, interest at 23. Each insert
// pushes the rest to the right, so the order from left to right is needed; an insert further left
// would move the columns already placed.
QString InterestDetailLine(const Decimal& Amount, int Days, const Decimal& Rate, const Decimal& Interest)
{
    QString line(87, QLatin1Char(' '));
    line.insert(0, FormatAmount2(Amount));
    line.insert(10, QString::number(Days));
    line.insert(15, FormatAmount2(Rate) + QLatin1Char('%'));
    line.insert(23, FormatAmount2(Interest));
    return line + QStringLiteral("\r\n");
}

// Interest on Amount from DateFrom to DateTo, with one line in Details for each rate applied.
// Without the table only Days and Rate count, and DateFrom just gives the length of the year. With
// the table Days and Rate are ignored, and the stored rates are applied one after the other.
Decimal CalculateInterest(int Days, bool UseTable, QString& Details, const QDate& DateFrom, const Decimal& Amount,
                          const Decimal& Rate, const QDate& DateTo)
{
    Details.clear();
    if (!UseTable) {
        const Decimal interest = interestOf(Amount, Days, yearDays(DateFrom), Rate);
        Details = InterestDetailLine(Amount, Days, Rate, interest);
        return interest;
    }

    // The span in which one rate applies, from its own date to that of the next rate, but not
    // beyond DateTo.
    struct Period {
        QDate start;
        QDate end;
        Decimal rate;
    };
    std::vector<Period> periods;
    {
        Query q(*DM->MirtConnection, QStringLiteral("SELECT DATA, STAWKA FROM ODSETKI ORDER BY DATA"));
        q.open();
        const int rows = q.recordCount();
        // One entry per row of the query. Entries that the loop does not reach keep the zero date
        // and are skipped in the sum, since they end before any real DateFrom.
        periods.assign(rows, Period{zeroDate(), zeroDate(), Decimal()});
        int k = 0;
        for (bool more = q.first(); more; more = q.next(), ++k) {
            const QDate data = q.field(QStringLiteral("DATA")).asDate();
            periods[k].start = data;
            periods[k].rate = q.field(QStringLiteral("STAWKA")).asDecimal();
            // A period can be closed only when the next row is known, hence the step back to k -
            // 1; the last row is closed with DateTo.
            if (k > 0)
                periods[k - 1].end = std::min(data, DateTo);
            if (k == rows - 1)
                periods[k].end = DateTo;
            // This rate begins at or after the end, so later ones cannot matter either.
            if (data >= DateTo)
                break;
        }
    }

    Decimal total;
    for (const Period& p : periods) {
        Decimal interest;
        long long days = 0;
        // The period that contains DateFrom counts from there, later ones in full. With rates from
        // day 0 and day 100, DateFrom on day 40 and DateTo on day 150, the spans are 60 and 50
        // days, together the 110 days between the two dates.
        if (p.start <= DateFrom && DateFrom <= p.end) {
            days = DateFrom.daysTo(p.end);
            interest = interestOf(Amount, days, yearDays(DateFrom), p.rate);
        } else if (DateFrom < p.start) {
            days = p.start.daysTo(p.end);
            // The year length is that of the period's end, so a period across New Year is counted
            // wholly by the later year.
            interest = interestOf(Amount, days, yearDays(p.end), p.rate);
        } else {
            continue;
        }
        // Also drops the empty periods: one of 0 days when DateFrom falls on a change of rate, and
        // for a positive amount the one at which the loop above stopped, whose day count is zero
        // or negative.
        if (interest > Decimal()) {
            total += interest;
            Details += InterestDetailLine(Amount, int(days), p.rate, interest);
        }
    }
    return total;
}

// Makes the current row editable and tells whether that worked. A query without an update table is
// read-only and is refused at once.
bool EnsureEditMode(kel::db::Query& Query)
{
    using State = kel::db::Query::State;
    if (Query.updateTable().isEmpty())
        return false;
    // recNo is negative when there is no current row, so an empty query is not put into edit mode.
    if (Query.state() == State::Browse && Query.recNo() >= 0)
        Query.edit();
    // The state is read again, so a query that was already editing or inserting answers true as
    // well.
    return Query.state() == State::Edit || Query.state() == State::Insert;
}

// Binds a new period to a query. With Open false it stays closed but holds the new values, so the
// caller can set more parameters before opening it.
void ReopenForPeriod(kel::db::Query& Query, const QDateTime& Start, const QDateTime& End, const QString& FromParam,
                     const QString& ToParam, bool Open)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back even when the query throws on opening.
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    Query.close();
    Query.setParam(FromParam, Start);
    Query.setParam(ToParam, End);
    if (Open)
        Query.open();
}
