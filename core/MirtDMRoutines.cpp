/*
 * Does the database work that windows and printouts share: looks up texts and settings, finds or
 * adds dictionary rows, and makes invoices, payment demands and compensations from existing
 * documents. Plain reads mostly go through the TDM passed in, on its main connection or on one the
 * caller names. Invoices and payment demands are made on a connection of their own inside a
 * transaction, so a failure leaves nothing half done. A new invoice is not committed here: its
 * window receives the connection with the transaction still open. CreatePaymentDemand commits its
 * own work, and CompensateDocuments runs on the connection the caller gives.
 */
#include "MirtDMRoutines.h"

#include "KelException.h"
#include "MirtDocumentOpener.h"
#include "MirtGlobals.h"
#include "MirtTransactions.h"
#include "vornConversion.h"

#include "platform/db/Transaction.h"

#include "ui/MirtDialog.h"

#include <memory>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// A NULL and a missing row both become an empty text; a database error goes on to the caller.
QString readText(TDM& dm, Connection& connection, const QString& sql, const QVariantList& params)
{
    return VarAsString(dm.QueryValueParamsOn(sql, params, TNullAs::EmptyString, connection));
}

// Removes breaks at the two ends only. A name stored as "\r\nAB\r\nCD\n" becomes "AB\r\nCD", so an
// address of several lines keeps its shape.
QString stripLineBreaks(QString s)
{
    while (!s.isEmpty() && (s.front() == QLatin1Char('\r') || s.front() == QLatin1Char('\n')))
        s.remove(0, 1);
    while (!s.isEmpty() && (s.back() == QLatin1Char('\r') || s.back() == QLatin1Char('\n')))
        s.chop(1);
    return s;
}

// The ids of a list as one bound array, for "= ANY(CAST(:IDS AS integer[]))";
// 0 is never an id and is left out.
QVariant boundIds(const TIntegerDynArray& ids)
{
    // {5, 0, 7} becomes {5, 7}. Duplicates may stay because = ANY only tests membership, and an
    // empty array matches no row.
    QList<int> out;
    for (int id : ids)
        if (id != 0)
            out.append(id);
    return QVariant::fromValue(out);
}

// Opens the window of a document just made on connection's transaction;
// the window takes the connection and its open transaction over.
bool openNewDocument(kel::db::TransactionGuard& tx, std::unique_ptr<Connection> connection, int windowType, int id,
                     const QList<QTableView*>& queries, const QVariantList& windowParams, QWidget* owner)
{
    // The guard must let go before the connection is handed on; otherwise its destructor would
    // still act on a transaction that now belongs to the window.
    tx.release();
    TOpenDocumentRequest r;
    r.Owner = owner;
    r.WindowType = windowType;
    r.OwnsConnection = true;
    r.RefreshQueries = queries;
    r.Params = windowParams;
    r.NewDocument = true;
    r.DocumentId = id;
    // From here the unique_ptr no longer deletes the connection; OwnsConnection above passes that
    // duty to the receiver.
    r.Connection = connection.release();
    OpenDocumentWindow(r);
    // Tells whether an opener is installed, not how the opening itself went.
    return DocumentOpener() != nullptr;
}

// Runs the creating function on a new transaction and opens the document
// it made; its window takes the connection over. The function returns the
// new document's id, or 0 and a reason code.
bool createDocument(TDM& /*dm*/, const QString& sql, const QVariantList& args, int windowType, QString (*message)(int),
                    const QList<QTableView*>& queries, const QVariantList& windowParams)
{
    // The guard begins the transaction and owns it until the window takes
    // it over.
    std::unique_ptr<Connection> connection(OpenTransactionConnection(nullptr, false));
    // Declared after the connection and therefore destroyed before it, so on an exception the
    // guard still has a live connection to work with.
    kel::db::TransactionGuard tx(*connection);
    int id = 0;
    int code = 0;
    {
        // The block ends the query's life before the connection is deleted or handed to the
        // window.
        Query q(*connection, sql);
        q.setParams(args);
        q.open();
        if (!q.isEmpty()) {
            // Read by position: the SQL function has to return the id first and the reason code
            // second. Without a row both stay 0, and since the message functions give no text for
            // 0, the call then returns false without a box.
            id = q.field(0).asInteger();
            code = q.field(1).asInteger();
        }
    }
    if (id == 0) {
        // The transaction is ended and the connection closed before the box appears, so no locks
        // are held while the user reads it. The rollback has to come first because it needs the
        // connection.
        tx.rollback();
        connection.reset();
        const QString text = message(code);
        if (!text.isEmpty())
            ShowError(text, nullptr, QStringLiteral("Kel"));
        return false;
    }
    return openNewDocument(tx, std::move(connection), windowType, id, queries, windowParams, nullptr);
}

} // namespace

// ---- Readers ----

QString PrintParamString(TDM& Dm, int Kind, int Number)
{
    return readText(Dm, *Dm.MirtConnection,
                    QStringLiteral("SELECT CAST(PrintParamStringValue( :K, :N ) AS varchar(1000))"), {Kind, Number});
}

bool PrintParamBoolean(TDM& Dm, int Kind, int Number)
{
    // A NULL or missing parameter counts as false.
    return Dm.QueryValueParams(QStringLiteral("SELECT PrintParamBooleanValue( :K, :N ) AS VAL"), {Kind, Number},
                               TNullAs::False)
        .toBool();
}

void GetCompanyHeaderText(TDM& /*Dm*/, Connection& Connection, QString& Text)
{
    // Cleared first, so a caller's old text does not survive the early return. That return is also
    // taken when MIRT has no row, because the cross join then yields nothing.
    Text.clear();
    // The bank account is joined outer: a company without an account in
    // its settings still gets its header, only without the bank line.
    Query q(Connection,
            QStringLiteral("SELECT P.NAZWA, P.ADRES, P.NIP, P.TELEFON, P.FAX, K.BANK, K.NRKONTA, "
                           "CAST(PrintParamStringValue( 0, 1 ) AS varchar(1000)) AS PP1, "
                           "CAST(PrintParamStringValue( 0, 2 ) AS varchar(1000)) AS PP2, "
                           "CAST(PrintParamStringValue( 0, 3 ) AS varchar(1000)) AS PP3 "
                           "FROM PODMIOT P CROSS JOIN ( SELECT X_KONTOBANKOWE FROM MIRT ORDER BY ID LIMIT 1 ) M "
                           "LEFT JOIN KONTOBANKOWE K ON K.ID = M.X_KONTOBANKOWE "
                           "ORDER BY P.ID LIMIT 1"));
    q.open();
    if (q.isEmpty())
        return;
    // Reads a column of the single row by name, so the aliases PP1 to PP3 in the query have to
    // match the loop below.
    auto f = [&](const char* name) { return q.field(QLatin1String(name)).asString(); };
    QStringList lines;
    // These three lines are written even when a field is empty; the lines after them appear only
    // when there is something to show.
    lines << stripLineBreaks(f("NAZWA")) << stripLineBreaks(f("ADRES")) << QStringLiteral("NIP ") + f("NIP");
    QString phone;
    if (!f("TELEFON").isEmpty())
        phone = QStringLiteral("tel. ") + f("TELEFON");
    if (!f("FAX").isEmpty())
        phone += QStringLiteral(" fax ") + f("FAX");
    // Telephone and fax share one line, which is left out when both are empty.
    if (!phone.isEmpty())
        lines << phone;
    if (!f("NRKONTA").isEmpty())
        lines << f("BANK") + QStringLiteral(" nr konta: ") + f("NRKONTA");
    for (const char* pp : {"PP1", "PP2", "PP3"})
        if (!f(pp).isEmpty())
            lines << f(pp);
    Text = lines.join(QStringLiteral("\r\n"));
}

void GetCompanyData(TDM& Dm, Connection& Connection, QString& Text)
{
    Text = readText(Dm, Connection, QStringLiteral("SELECT DanePodmiotu()"), {});
}

void GetCounterpartyData(TDM& Dm, int FirmaId, Connection& Connection, QString& Text)
{
    Text = readText(Dm, Connection, QStringLiteral("SELECT DaneKontrahenta( :ID )"), {FirmaId});
}

void GetEUCounterpartyData(TDM& Dm, int FirmaId, Connection& Connection, QString& Text)
{
    Text = readText(Dm, Connection, QStringLiteral("SELECT DaneKontrahentaUnijnego( :ID )"), {FirmaId});
}

void GetCounterpartyDataByKind(TDM& Dm, int FirmaId, int Kind, Connection& Connection, QString& Text)
{
    // Any other Kind leaves Text exactly as the caller passed it.
    if (Kind == 0)
        GetCounterpartyData(Dm, FirmaId, Connection, Text);
    else if (Kind == 1)
        GetEUCounterpartyData(Dm, FirmaId, Connection, Text);
}

void GetRecipientPayerData(TDM& Dm, int Id, Connection& Connection, QString& Text)
{
    Text = readText(Dm, Connection, QStringLiteral("SELECT DaneOdbiorcyPlatnika( :ID )"), {Id});
}

void GetTranslation(TDM& Dm, int A, int B, QString& Text)
{
    Text = readText(Dm, *Dm.MirtConnection, QStringLiteral("SELECT PobierzTlumaczenie( :A, :B )"), {A, B});
}

// A combination not in the table gives an empty text, not an error.
void GetDocTypeShortName(TDM& Dm, int Rodzaj, int Dodatek, QString& Skrot)
{
    Skrot = readText(Dm, *Dm.MirtConnection,
                     QStringLiteral("SELECT SKROT FROM TYP_DOKUMENTU WHERE D_RODZAJ = :R AND D_DODATEK = :D"),
                     {Rodzaj, Dodatek});
}

QDate ServerDate(TDM& Dm)
{
    // Asks the server, so workstations with differing clocks agree on the day.
    return Dm.QueryValue(QStringLiteral("SELECT CURRENT_DATE")).toDate();
}

QDateTime ServerNow(TDM& Dm)
{
    return Dm.QueryValue(QStringLiteral("SELECT CAST(CURRENT_TIMESTAMP AS timestamp)")).toDateTime();
}

Decimal LastReceiptPrice(TDM& Dm, int TowarId)
{
    // The price travels as text and is parsed into a Decimal, so it never becomes a double. Among
    // receipts with the same DATA the highest ID wins.
    const QVariant v = Dm.QueryValueParams(
        QStringLiteral("SELECT CAST(T.CENANETTO AS text) FROM PZ JOIN PZ_X_TOWAR T ON T.X_PZ = PZ.ID "
                       "WHERE T.X_TOWAR = :TOWAR ORDER BY PZ.DATA DESC, PZ.ID DESC LIMIT 1"),
        {TowarId}, TNullAs::EmptyString);
    auto d = Decimal::parse(v.toString());
    // Text that does not parse gives a default Decimal, so the caller cannot tell a missing
    // receipt from that value.
    return d ? *d : Decimal();
}

int ActiveUserCount(TDM& Dm)
{
    return VarAsInteger(Dm.QueryValue(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK WHERE B_AKTYWNY"), TNullAs::Zero));
}

// ---- Dictionaries ----

int FindOrCreateVatOn(Connection& C, int Rate)
{
    // MIN always returns one row; without a match it is NULL, which toInt turns into 0. So 0
    // stands for "not found" in these functions.
    const int found = kel::db::queryValue(C, QStringLiteral("SELECT MIN(ID) FROM VAT WHERE VAT = :RATE"), {Rate}).toInt();
    if (found != 0)
        return found;
    // For Rate 23 the new row gets the name "23%" and the value 23. RETURNING hands back the id in
    // the same statement, so no CURRVAL is needed.
    return kel::db::queryValue(C, QStringLiteral("INSERT INTO VAT ( ID, NAZWA, VAT ) "
                                                 "VALUES ( nextval('VAT_ID_SEQ'), :NAZWA, :VAT ) RETURNING ID"),
                               {QStringLiteral("%1%").arg(Rate), Rate})
        .toInt();
}

int FindOrCreateWalutaOn(Connection& C, const QString& Name)
{
    // The name is compared exactly, including case and spaces, unlike the goods below. Among equal
    // names the lowest id is used.
    const int found =
        kel::db::queryValue(C, QStringLiteral("SELECT ID FROM WALUTA WHERE NAZWA = :NAZWA ORDER BY ID LIMIT 1"), {Name})
            .toInt();
    if (found != 0)
        return found;
    return kel::db::queryValue(C, QStringLiteral("INSERT INTO WALUTA ( ID, NAZWA ) "
                                                 "VALUES ( nextval('WALUTA_ID_SEQ'), :NAZWA ) RETURNING ID"),
                               {Name.left(100)})
        .toInt();
}

int FindOrCreateTowarOn(Connection& C, const QString& Name, const QString& Symbol, int VatId, int WalutaId)
{
    // Both sides compare trimmed and in upper case, the name as well as the
    // symbol: an import must find the goods it created the last time.
    const bool hasSymbol = !Symbol.trimmed().isEmpty();
    // With a symbol the symbol alone decides and the name is not compared: " ab1 " finds the goods
    // "AB1". Without one, only goods that have no symbol themselves can match by name, so an item
    // with its own symbol is not taken by mistake.
    const int found =
        (hasSymbol ? kel::db::queryValue(C, QStringLiteral("SELECT ID FROM TOWAR WHERE UPPER(TRIM(SYMBOL)) = "
                                                           "UPPER(TRIM(:SYMBOL)) ORDER BY ID LIMIT 1"),
                                         {Symbol})
                   : kel::db::queryValue(C, QStringLiteral("SELECT ID FROM TOWAR WHERE UPPER(TRIM(NAZWA)) = UPPER(TRIM(:NAZWA)) AND "
                                                           "COALESCE(TRIM(SYMBOL), '') = '' ORDER BY ID LIMIT 1"),
                                         {Name}))
            .toInt();
    if (found != 0)
        return found;
    // Nulls that keep their column's type. A VatId or WalutaId of 0 means "none" and is stored as
    // NULL, not as a reference to row 0.
    const QVariant nullInt = QVariant(QMetaType::fromType<int>());
    const QVariant nullText = QVariant(QMetaType::fromType<QString>());
    return kel::db::queryValue(
               C,
               QStringLiteral("INSERT INTO TOWAR ( ID, NAZWA, SYMBOL, X_VAT, X_JEDNOSTKAMIARY, X_WALUTA ) "
                              "VALUES ( nextval('TOWAR_ID_SEQ'), :NAZWA, :SYMBOL, :X_VAT, -1, :X_WALUTA ) RETURNING ID"),
               {Name.left(250), hasSymbol ? QVariant(Symbol.left(100)) : nullText, VatId != 0 ? QVariant(VatId) : nullInt,
                WalutaId != 0 ? QVariant(WalutaId) : nullInt})
        .toInt();
}

namespace {

// A dictionary look-up of the main connection: a refused row is shown and
// gives no id.
template <class Step>
int shownOnFailure(TDM& Dm, Step&& step)
{
    // The "On" functions let a DbError through so that a caller with its own transaction can
    // react. Here it ends in the error box, and 0 tells the caller that there is no id. Other
    // exceptions are not caught.
    try {
        return step(*Dm.MirtConnection);
    } catch (const DbError& e) {
        Dm.ShowExecError(e);
        return 0;
    }
}

} // namespace

int FindOrCreateVat(TDM& Dm, int Rate)
{
    return shownOnFailure(Dm, [&](Connection& C) { return FindOrCreateVatOn(C, Rate); });
}

int FindOrCreateWaluta(TDM& Dm, const QString& Name)
{
    return shownOnFailure(Dm, [&](Connection& C) { return FindOrCreateWalutaOn(C, Name); });
}

int FindOrCreateTowar(TDM& Dm, const QString& Name, const QString& Symbol, int VatId, int WalutaId)
{
    return shownOnFailure(Dm, [&](Connection& C) { return FindOrCreateTowarOn(C, Name, Symbol, VatId, WalutaId); });
}

// ---- Documents created from documents ----

QString CreateFSFailureMessage(int Code)
{
    // The codes come from the SQL functions that create the invoice. An unknown code gives an
    // empty text, for which createDocument shows no box.
    switch (Code) {
    case 1:
        return QStringLiteral("Błąd przy pobieraniu identyfikatora");
    case 2:
        return QStringLiteral("Błąd przy tworzeniu faktury");
    case 3:
        return QStringLiteral("Błąd przy tworzeniu pozycji faktury");
    case 4:
        return QStringLiteral("Błąd przy tworzeniu pozycji dodatkowych faktury");
    default:
        return QString();
    }
}

QString CreateFZFailureMessage(int Code)
{
    switch (Code) {
    case 1:
        return QStringLiteral("Błąd przy pobieraniu identyfikatora");
    case 2:
        return QStringLiteral("Błąd przy tworzeniu faktury zakupu");
    case 3:
        return QStringLiteral("Błąd przy tworzeniu pozycji faktury");
    case 4:
        return QStringLiteral("Błąd przy tworzeniu połączenia faktury zakupu z przyjęciem zewnętrznym:");
    default:
        return QString();
    }
}

namespace {
QString fsFromFzMessage(int code)
{
    // Only codes 1 to 3 are passed on; code 4, the one for additional items, gives no text here.
    return code >= 1 && code <= 3 ? CreateFSFailureMessage(code) : QString();
}
} // namespace

bool CreateFSFromFS(TDM& Dm, int SourceId, const QList<QTableView*>& Queries, QWidget* /*Owner*/, int A, int B,
                    const QVariantList& Params)
{
    // The values are bound by position, so their order must follow the SQL function's parameters.
    // When B is 1 or more, the window gets the single value 37 and the caller's Params are
    // dropped.
    return createDocument(Dm, QStringLiteral("SELECT * FROM FS_FROM_FS( :SOURCE, :USER, :A, :B )"),
                          {SourceId, CurrentUserId, A, B}, dwtFS, &CreateFSFailureMessage, Queries,
                          B < 1 ? Params : QVariantList{37});
}

bool CreateFSFromFZ(TDM& Dm, int FzId, const QList<QTableView*>& Queries, QWidget* /*Owner*/)
{
    return createDocument(Dm, QStringLiteral("SELECT * FROM FS_FROM_FZ( :FZ, :USER )"), {FzId, CurrentUserId}, dwtFS,
                          &fsFromFzMessage, Queries, {});
}

bool CreateFZFromPZ(TDM& Dm, int PzId, const QList<QTableView*>& Queries, QWidget* /*Owner*/)
{
    return createDocument(Dm, QStringLiteral("SELECT * FROM FZ_FROM_PZ( :PZ, :USER )"), {PzId, CurrentUserId}, dwtFZ,
                          &CreateFZFailureMessage, Queries, {});
}

// Locks the receipts, checks them, writes the header, the items and the links, then hands the open
// transaction to the invoice window. The order matters: the checks hold only because the receipts
// are already locked, and the items and links need the header's id. Except for the lock conflict,
// a DbError raised by the direct queries or the checks goes to the caller.
bool CreateCollectiveFZFromPZ(TDM& Dm, const TIntegerDynArray& PzIds, const QList<QTableView*>& Queries,
                              QWidget* Owner)
{
    const QVariant ids = boundIds(PzIds);
    std::unique_ptr<Connection> connection(OpenTransactionConnection(nullptr, false));
    Connection& c = *connection;
    kel::db::TransactionGuard tx(c);
    // Rolls back before showing the box, so the receipts are free for other workstations while the
    // user reads it. Always returns false, so it can stand in a return statement.
    auto refuse = [&](const QString& text) {
        tx.rollback();
        ShowInfo(text, Owner, QStringLiteral("Kel"));
        return false;
    };
    // Lock the receipts first: two workstations never invoice one receipt
    // twice.
    try {
        // NOWAIT makes the server refuse at once instead of waiting for the other workstation. The
        // locks last until the transaction ends, and so go over to the window with it.
        Query lock(c, QStringLiteral("SELECT ID FROM PZ WHERE ID = ANY(CAST(:IDS AS integer[])) ORDER BY ID "
                                     "FOR UPDATE NOWAIT"));
        lock.setParams({ids});
        lock.open();
    } catch (const DbError& e) {
        if (e.sqlState() != QLatin1String("55P03"))  // lock_not_available
            throw;
        return refuse(QStringLiteral("Wybrane dokumenty są właśnie fakturowane na innym stanowisku."));
    }

    // COALESCE counts receipts without a counterparty as one of their own, since COUNT DISTINCT
    // would skip NULL. Receipts with X_FIRMA 7 and NULL therefore count 2 and are refused.
    const int counterparties = VarAsInteger(Dm.QueryValueParamsOn(
        QStringLiteral("SELECT COUNT(DISTINCT COALESCE(X_FIRMA, 0)) FROM PZ WHERE ID = ANY(CAST(:IDS AS integer[]))"), {ids},
        TNullAs::Zero, c));
    if (counterparties > 1)
        return refuse(QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów"));
    const bool invoiced =
        Dm.QueryValueParamsOn(
              QStringLiteral("SELECT EXISTS ( SELECT 1 FROM PZ_X_FZ WHERE X_PZ = ANY(CAST(:IDS AS integer[])) )"), {ids},
              TNullAs::False, c)
            .toBool();
    if (invoiced)
        return refuse(QStringLiteral("Nie można wygenerować zbiorczej faktury zakupu. Dla niektórych dokumentów "
                                     "zostały już wystawione dokumenty zakupu."));
    if (counterparties == 0)  // none of the ids is a receipt
        return false;

    // The sequence numbers the items from 1. The DROP lets the CREATE succeed even if this session
    // already has one of that name. The statements show their own error box, so a plain false is
    // enough.
    if (!Dm.ExecSQLFmtOn(QStringLiteral("DROP SEQUENCE IF EXISTS TMP_LP_SEQ"), {}, c, {}, true, Owner) ||
        !Dm.ExecSQLFmtOn(QStringLiteral("CREATE TEMP SEQUENCE TMP_LP_SEQ START 1"), {}, c, {}, true, Owner))
        return false;

    int fzId = 0;
    {
        // The header is copied from the chosen receipt with the lowest ID; the others add only
        // items and links. A missing exchange rate becomes 1.00.
        Query header(c, QStringLiteral("INSERT INTO FZ ( X_FIRMA, DATA, UWAGI, X_WALUTA, ODEBRAL, X_UZYTKOWNIK, "
                                       "KURSWALUTY, DATAWYSTAWIENIA, B_PRINTED ) "
                                       "SELECT X_FIRMA, DATA, UWAGI, X_WALUTA, ODEBRAL, CAST(:USER AS integer), "
                                       "COALESCE(KURSWALUTY, 1.00), CAST(DATA AS date), FALSE "
                                       "FROM PZ WHERE ID = ANY(CAST(:IDS AS integer[])) ORDER BY ID LIMIT 1 RETURNING ID"));
        header.setParams({CurrentUserId, ids});
        header.open();
        fzId = header.isEmpty() ? 0 : header.field(0).asInteger();
    }
    if (fzId == 0)
        return false;

    // Items that agree in goods, unit, VAT and net price become one: quantities 5 and 3 at the
    // same price give one line of 8, while a different price keeps its own line. The inner query
    // sorts by the smallest item id before NEXTVAL numbers the rows, so LP follows the order in
    // which the goods first appear. The links to PZ_X_FZ are what the check above finds the next
    // time.
    const bool stored =
        Dm.ExecSQLParamsOn(
            QStringLiteral("INSERT INTO FZ_X_POZYCJA ( X_FZ, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, VAT, CENANETTO, "
                           "ILOSC, LP ) "
                           "SELECT CAST(:FZ AS integer), G.X_TOWAR, G.X_JEDNOSTKAMIARY, G.X_VAT, G.VAT, G.CENANETTO, G.ILOSC, "
                           "NEXTVAL('TMP_LP_SEQ') FROM ( "
                           "SELECT PT.X_TOWAR, PT.X_JEDNOSTKAMIARY, T.X_VAT, "
                           "CAST(V.VAT / 100 AS numeric(16,2)) AS VAT, PT.CENANETTO, SUM(PT.ILOSC) AS ILOSC, "
                           "MIN(PT.ID) AS FIRST_ID "
                           "FROM PZ_X_TOWAR PT LEFT JOIN TOWAR T ON T.ID = PT.X_TOWAR "
                           "LEFT JOIN VAT V ON V.ID = T.X_VAT WHERE PT.X_PZ = ANY(CAST(:IDS AS integer[])) "
                           "GROUP BY PT.X_TOWAR, PT.X_JEDNOSTKAMIARY, T.X_VAT, V.VAT, PT.CENANETTO "
                           "ORDER BY FIRST_ID ) G"),
            {fzId, ids}, c, {}, true, Owner) &&
        Dm.ExecSQLParamsOn(QStringLiteral("INSERT INTO PZ_X_FZ( X_PZ, X_FZ ) "
                                          "SELECT ID, CAST(:FZ AS integer) FROM PZ WHERE ID = ANY(CAST(:IDS AS integer[]))"),
                           {fzId, ids}, c, {}, true, Owner);
    // The window gets the connection only after both inserts ran and the transaction is reported
    // usable; otherwise the connection and its work are dropped here.
    if (!stored || !IsTransactionUsable(c))
        return false;

    return openNewDocument(tx, std::move(connection), dwtFZ, fzId, Queries, {}, Owner);
}

// ---- Payment demands and compensation ----

int CreatePaymentDemand(TDM& /*Dm*/, int FirmaId, const QString& Remarks, const TIntegerDynArray& NaleznoscIds,
                        const TIntegerDynArray& ZobowiazanieIds, QWidget* Owner)
{
    std::unique_ptr<Connection> connection(OpenTransactionConnection(nullptr, false));
    Connection& c = *connection;
    kel::db::TransactionGuard tx(c);
    // Takes the workstation's date, not the server's. The same text marks every receivable and
    // liability of this demand.
    const QString stamp = QStringLiteral("Wezwanie ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    try {
        int id = 0;
        {
            Query q(c, QStringLiteral("INSERT INTO WEZWANIE( X_FIRMA, UWAGI ) VALUES( :FIRMA, :UWAGI ) RETURNING ID"));
            q.setParams({FirmaId, Remarks});
            q.open();
            id = q.isEmpty() ? 0 : q.field(0).asInteger();
        }
        // Thrown so that a missing id takes the same path as other failures: rollback, box and 0.
        if (id == 0)
            throw kel::KelException(QStringLiteral("Błąd przy tworzeniu wezwania. Błędny identyfiaktor."));

        struct Side {
            const TIntegerDynArray& ids;
            const char* link;
            const char* linkColumn;
            const char* table;
        };
        // Receivables and liabilities get the same two statements with different table names. Each
        // link table has to be paired with its own column and source table.
        const Side sides[] = {{NaleznoscIds, "WEZWANIE_NALEZNOSC", "X_NALEZNOSC", "NALEZNOSC"},
                              {ZobowiazanieIds, "WEZWANIE_ZOBOWIAZANIE", "X_ZOBOWIAZANIE", "ZOBOWIAZANIE"}};
        // The table names are this routine's own; the ids go bound.
        for (const Side& s : sides) {
            const QVariant ids = boundIds(s.ids);
            Query link(c, QStringLiteral("INSERT INTO %1 ( X_WEZWANIE, %2 ) SELECT CAST(:W AS integer), ID FROM %3 "
                                         "WHERE ID = ANY(CAST(:IDS AS integer[]))")
                              .arg(QLatin1String(s.link), QLatin1String(s.linkColumn), QLatin1String(s.table)));
            // The ids are selected from the source table, so an id that does not exist there is
            // skipped. An empty list inserts nothing, and a demand with one side only is possible.
            link.setParams({id, ids});
            link.exec();
            // Adds the stamp after a comma when a remark exists: "abc" becomes "abc, Wezwanie"
            // with the date, while an empty or NULL remark becomes the stamp alone. COALESCE is
            // needed because comparing NULL would not be true.
            Query remark(c, QStringLiteral("UPDATE %1 SET UWAGI = CASE WHEN COALESCE(UWAGI, '') <> '' THEN UWAGI || ', ' "
                                           "ELSE '' END || :STAMP WHERE ID = ANY(CAST(:IDS AS integer[]))")
                                .arg(QLatin1String(s.table)));
            remark.setParams({stamp, ids});
            remark.exec();
        }
        // A refused commit gives the same 0 as an error, so the caller receives an id only for a
        // committed demand.
        if (!CommitTransaction(c))
            return 0;
        return id;
    } catch (const DbError& e) {
        // The rollback comes before the box, so the updated rows are not kept locked while it is
        // open.
        tx.rollback();
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        tx.rollback();
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
    }
    return 0;
}

bool CompensateDocuments(TDM& Dm, int NaleznoscId, int ZobowiazanieId, const Decimal& Amount, Connection& Connection,
                         int TransakcjaId, Decimal* Settled)
{
    // Zeroed before the call, so after a failure the caller does not read an old amount. Settled
    // may be null when the amount is of no interest.
    if (Settled)
        *Settled = Decimal();
    try {
        Query q(Connection, QStringLiteral("SELECT KOMPENSUJ_DOKUMENTY( :NAL_ID, :ZOB_ID, :KWOTA, :TRANSAKCJA )"));
        q.setParams({NaleznoscId, ZobowiazanieId, QVariant::fromValue(Amount), TransakcjaId});
        q.open();
        // A NULL from the function leaves the amount at zero and still counts as success: true
        // means that the call ran, not that something was settled.
        if (Settled && !q.field(0).isNull())
            *Settled = q.field(0).asDecimal();
        return true;
    } catch (const kel::db::DbError& e) {
        Dm.ShowExecError(e);
        return false;
    }
}

// ---- Document marks ----

int GetDefaultDocumentMark(TDM& Dm)
{
    // If several marks are flagged, the lowest ID wins; if none is, the result is 0.
    return VarAsInteger(Dm.QueryValue(
        QStringLiteral("SELECT ID FROM OZNACZENIE_DOKUMENTU WHERE B_DOMYSLNY ORDER BY ID LIMIT 1"), TNullAs::Zero));
}

bool SetDefaultDocumentMark(TDM& Dm, int Id)
{
    return Dm.ExecSQLFmt(QStringLiteral("UPDATE OZNACZENIE_DOKUMENTU SET B_DOMYSLNY = TRUE WHERE ID=%d"), {Id});
}

kel::db::IdNameList DocumentMarkChoices(TDM& Dm)
{
    // Repeats the order of TDM's QOznaczenieDokumentu (0, 1, 3, 4, 2). A change to one has to be
    // made in the other, or windows would list the marks differently.
    return kel::db::queryIdNames(
        *Dm.MirtConnection,
        QStringLiteral("SELECT ID, OZNACZENIE FROM OZNACZENIE_DOKUMENTU ORDER BY CASE WHEN ID = 0 THEN 1 "
                       "WHEN ID = 1 THEN 2 WHEN ID = 2 THEN 5 WHEN ID =  3 THEN 3 WHEN ID = 4 THEN 4 END"));
}
