/*
 * Finds a customer's late payments, works out interest on the ticked ones and writes them as an
 * interest note in PostgreSQL; the rate table is read and edited here too. Rows come from
 * LoadCandidates, get their interest through SetChecked, and go to WriteNote, which stores the
 * note, its rows and a receivable for the total. A stored note is read back by LoadNoteHeader and
 * LoadIssuedRows, or by LoadSingleNote when it concerns one receivable. No function here begins or
 * commits a transaction, so the caller of WriteNote must hold one open around it.
 */
#include "documents/receivables/InterestNotes.h"

#include "core/KelException.h"
#include "core/MirtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::interest {

namespace {

// The first key of the advisory lock that holds one customer's notes while
// a note is written (the second key is the customer). Apart from the keys
// of the order conversions, which add a document kind below 4096.
constexpr int kNoteLockKey = 1262834688 + 4096 + kNoteKind;

// A settlement made after its receivable's due date that no note covers.
const char* const kChargeableSettlement =
    "FROM ROZLICZENIENALEZNOSCI R JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
    "WHERE CAST(R.DATAROZLICZENIA AS date) - N.TERMINPLATNOSCI > 0 "
    "AND NOT EXISTS (SELECT 1 FROM NOTAZROZLICZEN Z WHERE Z.X_ROZLICZENIENALEZNOSCI = R.ID)";

// Reads just the columns that CandidatesSql and IssuedRowsSql both return under the same names, so
// a column renamed in one must be renamed in the other. Tick, interest, details and lateness text
// are left to the caller, because the two lists fill them differently.
TNoteRow rowOf(const Query& q)
{
    TNoteRow r;
    r.Id = q.field(QStringLiteral("ID")).asInteger();
    r.PaymentDate = q.field(QStringLiteral("DATAROZLICZENIA")).asDate();
    r.Amount = q.field(QStringLiteral("KWOTA")).asDecimal();
    r.Document = q.field(QStringLiteral("DOKUMENT")).asString();
    r.ReceivableId = q.field(QStringLiteral("X_NALEZNOSC")).asInteger();
    r.PayingDocument = q.field(QStringLiteral("RDOKUMENT")).asString();
    r.DueDate = q.field(QStringLiteral("TERMINPLATNOSCI")).asDate();
    r.Days = q.field(QStringLiteral("DNI")).asInteger();
    return r;
}

// The texts of one line of the note, each inserted into the line before
// its 1-based column, what stood there moving right. A text that reaches
// past the next one's column (a long document number) moves that one and
// all after it right by as much, so that no text is ever split by another
// and the columns after it keep their widths.
class TNoteLineBuilder {
public:
    TNoteLineBuilder() : m_line(79, QLatin1Char(' ')) {}
    // Calls must come in ascending column order, because m_end remembers only where the last text
    // stopped. The blanks are pushed right and not overwritten, so the finished line keeps
    // trailing blanks after its last column.
    void Insert(const QString& Text, int Column)
    {
        // With an 18-character document at column 1, m_end is 18. The next text, meant for column
        // 16, would start at offset 15, so m_shift grows by 3 and the text starts at 18. Column 27
        // then begins at offset 29 instead of 26.
        qsizetype at = Column - 1 + m_shift;
        if (at < m_end) {
            m_shift += m_end - at;
            at = m_end;
        }
        m_line.insert(at, Text);
        m_end = at + Text.size();
    }
    const QString& Line() const { return m_line; }

private:
    QString m_line;
    qsizetype m_end = 0;
    qsizetype m_shift = 0;
};

} // namespace

// Joins two lists: settlements that no note row refers to, and, when :NIEROZLICZONE is true,
// receivables with an amount still open, treated as settled today. An open receivable carries its
// own ID negated, which keeps it apart from settlement IDs and lets WriteNote recognise it. The
// outer condition drops whatever is not late: due 10 March and settled 14 March gives DNI 4 and
// stays, settled on 10 March gives 0 and goes. The second SELECT takes its column names from the
// first, so their order must match.
QString CandidatesSql()
{
    return QStringLiteral(
        "SELECT * FROM ("
        "SELECT R.ID, CAST(R.DATAROZLICZENIA AS date) AS DATAROZLICZENIA, R.KWOTA, N.DOKUMENT, F.NAZWAZWYCZAJOWA, "
        "R.X_NALEZNOSC, COALESCE(R.DOKUMENT, '') AS RDOKUMENT, N.TERMINPLATNOSCI, "
        "CAST(R.DATAROZLICZENIA AS date) - N.TERMINPLATNOSCI AS DNI "
        "FROM ROZLICZENIENALEZNOSCI R JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC JOIN FIRMA F ON F.ID = N.X_FIRMA "
        "WHERE N.X_FIRMA = :FIRMA_ID "
        "AND NOT EXISTS (SELECT 1 FROM NOTAZROZLICZEN Z WHERE Z.X_ROZLICZENIENALEZNOSCI = R.ID) "
        "UNION ALL "
        "SELECT -N.ID, CURRENT_DATE, N.KWOTA, N.DOKUMENT, F.NAZWAZWYCZAJOWA, N.ID, '', N.TERMINPLATNOSCI, "
        "CURRENT_DATE - N.TERMINPLATNOSCI "
        "FROM NALEZNOSC N JOIN FIRMA F ON F.ID = N.X_FIRMA "
        "WHERE CAST(:NIEROZLICZONE AS boolean) AND N.X_FIRMA = :FIRMA_ID AND N.KWOTA > 0"
        ") C "
        "WHERE C.DNI > 0 "
        "ORDER BY C.TERMINPLATNOSCI, C.DOKUMENT, C.DATAROZLICZENIA, C.ID");
}

// Amount, date, days and interest come from the note's own rows, so later changes to the
// settlement or to the rates do not alter an issued note. The document and due date are still read
// from the receivable. A row whose settlement is not found drops out through the inner join.
QString IssuedRowsSql()
{
    return QStringLiteral(
        "SELECT R.ID, CAST(Z.DATA AS date) AS DATAROZLICZENIA, Z.KWOTA, N.DOKUMENT, F.NAZWAZWYCZAJOWA, "
        "R.X_NALEZNOSC, COALESCE(R.DOKUMENT, '') AS RDOKUMENT, N.TERMINPLATNOSCI, Z.DNI, Z.ODSETKI, "
        "COALESCE(Z.OPIS, '') AS OPIS, "
        "CASE WHEN Z.DNI <= 0 THEN 'w terminie' ELSE 'spóźnione ' || Z.DNI || ' dni' END AS SPOZNIENIE "
        "FROM NOTAZROZLICZEN Z JOIN ROZLICZENIENALEZNOSCI R ON R.ID = Z.X_ROZLICZENIENALEZNOSCI "
        "JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC JOIN FIRMA F ON F.ID = N.X_FIRMA "
        "WHERE Z.X_NOTA = :NOTA_ID AND N.X_FIRMA = :FIRMA_ID "
        "ORDER BY Z.ID");
}

// Returns the rows without computed interest; SetChecked must be called on a row before its
// interest counts in a total or a note. WithOpen adds the open receivables, recognisable by their
// negative Id.
QVector<TNoteRow> LoadCandidates(Connection& Connection, int CustomerId, bool WithOpen)
{
    Query q(Connection, CandidatesSql());
    q.setParam(QStringLiteral("FIRMA_ID"), CustomerId);
    q.setParam(QStringLiteral("NIEROZLICZONE"), WithOpen);
    q.open();
    QVector<TNoteRow> rows;
    rows.reserve(q.recordCount());
    for (bool more = q.first(); more; more = q.next()) {
        TNoteRow r = rowOf(q);
        // The short form, such as "12 dni", fits the ten places NoteLine leaves for it; the
        // wording of issued rows, "spóźnione 12 dni", takes sixteen and would push the interest
        // column right.
        r.Lateness = r.Days <= 0 ? QStringLiteral("w terminie") : QStringLiteral("%1 dni").arg(r.Days);
        rows.append(r);
    }
    return rows;
}

QVector<TNoteRow> LoadIssuedRows(Connection& Connection, int CustomerId, int NoteId)
{
    Query q(Connection, IssuedRowsSql());
    q.setParam(QStringLiteral("NOTA_ID"), NoteId);
    q.setParam(QStringLiteral("FIRMA_ID"), CustomerId);
    q.open();
    QVector<TNoteRow> rows;
    for (bool more = q.first(); more; more = q.next()) {
        TNoteRow r = rowOf(q);
        // Rows of an issued note count as ticked, so that NoteTotal, NoteText and AnyChecked,
        // which look only at ticked rows, include them.
        r.Checked = true;
        r.Interest = q.field(QStringLiteral("ODSETKI")).asDecimal();
        r.Details = q.field(QStringLiteral("OPIS")).asString();
        r.Lateness = q.field(QStringLiteral("SPOZNIENIE")).asString();
        rows.append(r);
    }
    return rows;
}

QString CustomerName(Connection& Connection, int CustomerId)
{
    return kel::db::queryValue(Connection, QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"),
                               {CustomerId})
        .toString();
}

// Ticking computes the interest afresh from the row's days, dates and amount, so these must be
// filled first; unticking clears interest and details, leaving nothing stale behind. Rounding per
// row matters for the sum: two rows of 1.004 would print as 1.00 each but total 2.01, while
// rounded first they total 2.00.
void SetChecked(TNoteRow& Row, bool Checked)
{
    Row.Checked = Checked;
    if (!Checked) {
        Row.Interest = Decimal();
        Row.Details.clear();
        return;
    }
    QString details;
    // Each payment's interest is kept to the grosz, as its row stores and
    // prints it, so that the note's total is the sum of what its lines show.
    Row.Interest = CalculateInterest(Row.Days, true, details, Row.DueDate, Row.Amount, Decimal(), Row.PaymentDate)
                       .round(2);
    Row.Details = details;
}

// The column numbers must agree with the heading in NoteText: each bar stands at the column given
// here, and the last text ends at column 79. A document of up to 15 characters keeps the line
// aligned; a longer one shifts what follows. The payment date is printed twice, under DATA and
// under ROZLICZONO.
QString NoteLine(const TNoteRow& Row)
{
    TNoteLineBuilder line;
    line.Insert(Row.Document, 1);
    line.Insert(u'|' + ShortDateText(Row.PaymentDate), 16);
    line.Insert(u'|' + ShortDateText(Row.DueDate), 27);
    line.Insert(u'|' + ShortDateText(Row.PaymentDate), 38);
    // Right-aligned in nine places; a longer amount is never cut.
    line.Insert(u'|' + FormatAmount2(Row.Amount).rightJustified(9, QLatin1Char(' ')), 49);
    line.Insert(u'|' + Row.Lateness, 59);
    line.Insert(u'|' + FormatAmount2(Row.Interest).rightJustified(9, QLatin1Char(' ')), 70);
    return line.Line();
}

// Builds the plain text that WriteNote stores as the note's OPIS. Only ticked rows are listed;
// with none ticked, just the heading and its rule remain.
QString NoteText(const QVector<TNoteRow>& Rows)
{
    const QString crlf = QStringLiteral("\r\n");
    QString text = QStringLiteral("FAKTURA        |DATA      |TERMIN    |ROZLICZONO|KWOTA    |SPOZNIENIE|ODSETKI  ") + crlf +
                   QString(79, QLatin1Char('-')) + crlf;
    for (const TNoteRow& r : Rows)
        if (r.Checked)
            text += NoteLine(r) + crlf;
    return text;
}

// Adds interest that SetChecked has already rounded, so no further rounding is needed. WriteNote
// uses this one figure for both the note and its receivable, which keeps them equal.
Decimal NoteTotal(const QVector<TNoteRow>& Rows)
{
    Decimal total;
    for (const TNoteRow& r : Rows)
        if (r.Checked)
            total += r.Interest;
    return total;
}

// False for an empty list as well, so WriteNote refuses that the same way as a list with nothing
// ticked.
bool AnyChecked(const QVector<TNoteRow>& Rows)
{
    return std::any_of(Rows.begin(), Rows.end(), [](const TNoteRow& r) { return r.Checked; });
}

QString AlreadyChargedMessage()
{
    return QStringLiteral("Część rozliczeń została w międzyczasie ujęta w innej nocie odsetkowej. "
                          "Odśwież listę i spróbuj ponownie.");
}

// Must run inside the caller's transaction: the advisory lock lasts until that transaction ends,
// and outside one it would be released as soon as its statement finished. The order is fixed:
// lock, check for settlements already charged, then the note, whose ID the rows and the receivable
// need. An exception part way leaves earlier inserts pending, so the caller has to roll back.
// Ticked rows must already carry their interest, as nothing is recomputed here.
TIssuedNote WriteNote(Connection& Connection, int CustomerId, const QDate& Date, const QVector<TNoteRow>& Rows)
{
    if (!AnyChecked(Rows))
        throw KelException(QStringLiteral("Nie zaznaczono żadnego rozliczenia."));
    try {
        // The customer is the second key, so notes for different customers do not wait for each
        // other. Loading candidates takes no lock, which is why the rows are checked again below.
        Query lock(Connection, QStringLiteral("SELECT pg_advisory_xact_lock(:K, :F)"));
        lock.setParam(QStringLiteral("K"), kNoteLockKey);
        lock.setParam(QStringLiteral("F"), CustomerId);
        lock.open();
    } catch (const DbError& e) {
        // 55P03: lock_not_available, the wait ran out.
        if (e.sqlState() == QLatin1String("55P03"))
            throw KelException(QStringLiteral("Dla tego kontrahenta nota odsetkowa jest w tej chwili wystawiana na "
                                              "innym stanowisku. Spróbuj ponownie za chwilę."));
        // Whichever exception leaves this block, PostgreSQL has already aborted the transaction,
        // and nothing more can run in it until it is rolled back.
        throw;
    }

    // Open receivables are left out, since their negative Id is no settlement's. If only such rows
    // are ticked, the list stays empty and the check is skipped.
    QList<int> settlements;
    for (const TNoteRow& r : Rows)
        if (r.Checked && r.Id > 0)
            settlements.append(r.Id);
    // One settlement taken is enough to refuse the whole note. This relies on the READ COMMITTED
    // level, where each statement sees what was committed before it began; under REPEATABLE READ
    // the snapshot would date from before the wait for the lock, and the other note's rows would
    // stay unseen.
    if (!settlements.isEmpty()) {
        // Read after the lock: what another note took meanwhile is committed now.
        const int taken = kel::db::queryValue(Connection,
                                              QStringLiteral("SELECT COUNT(*) FROM NOTAZROZLICZEN "
                                                             "WHERE X_ROZLICZENIENALEZNOSCI = ANY(CAST(:IDS AS integer[]))"),
                                              {QVariant::fromValue(settlements)})
                              .toInt();
        if (taken > 0)
            throw KelException(AlreadyChargedMessage());
    }

    TIssuedNote note;
    note.Total = NoteTotal(Rows);
    {
        // X_NALEZNOSC is not set, as the note may cover several receivables. The customer is
        // therefore stored in X_FIRMA, which LoadNoteHeader reads and LoadSingleNote falls back
        // on.
        Query q(Connection, QStringLiteral("INSERT INTO NOTA (KWOTA, DATA, USTAWOWO, X_FIRMA, OPIS) "
                                           "VALUES (CAST(:KWOTA AS numeric), CAST(:DATA AS timestamp), TRUE, :FIRMA, :OPIS) "
                                           "RETURNING ID"));
        q.setParam(QStringLiteral("KWOTA"), QVariant::fromValue(note.Total));
        q.setParam(QStringLiteral("DATA"), Date);
        q.setParam(QStringLiteral("FIRMA"), CustomerId);
        q.setParam(QStringLiteral("OPIS"), NoteText(Rows));
        q.open();
        note.NoteId = q.field(0).asInteger();
    }
    // The rows in one statement: the ticked rows as one JSON array, bound.
    // Each keeps its receivable's document, which the printed note lists.
    QJsonArray rows;
    for (const TNoteRow& r : Rows) {
        if (!r.Checked)
            continue;
        // Amounts travel as strings, because a JSON number in Qt may pass through a double and
        // lose exact decimals; the statement casts them back to numeric. The id goes in as it
        // stands, negative for an open receivable.
        rows.append(QJsonObject{{QStringLiteral("id"), r.Id},
                                {QStringLiteral("kwota"), r.Amount.toString()},
                                {QStringLiteral("data"), r.PaymentDate.toString(Qt::ISODate)},
                                {QStringLiteral("dni"), r.Days},
                                {QStringLiteral("odsetki"), r.Interest.toString()},
                                {QStringLiteral("opis"), r.Details},
                                {QStringLiteral("dokument"), r.Document.left(200)}});
    }
    {
        // The ordinality keeps the order of the ticked list during the insert, and IssuedRowsSql
        // sorts by the row ID to show the same order again.
        Query q(Connection,
                QStringLiteral("INSERT INTO NOTAZROZLICZEN (X_ROZLICZENIENALEZNOSCI, KWOTA, DATA, DNI, USTAWOWO, ODSETKI, "
                               "OPIS, DOKUMENT, X_NOTA) "
                               "SELECT CAST(U.E->>'id' AS integer), CAST(U.E->>'kwota' AS numeric), "
                               "CAST(U.E->>'data' AS timestamp), CAST(U.E->>'dni' AS integer), TRUE, "
                               "CAST(U.E->>'odsetki' AS numeric), U.E->>'opis', U.E->>'dokument', :NOTA "
                               "FROM json_array_elements(CAST(:WIERSZE AS json)) WITH ORDINALITY AS U (E, N) ORDER BY U.N"));
        q.setParam(QStringLiteral("NOTA"), note.NoteId);
        q.setParam(QStringLiteral("WIERSZE"), QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact)));
        q.exec();
    }
    {
        // KWOTA, the amount still open, and NALEZNOSC, the full amount, start out equal because
        // nothing is paid yet. X_DOKUMENT together with TYPDOKUMENTU leads from the receivable
        // back to its note.
        Query q(Connection, QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, DATA, TERMINPLATNOSCI, DOKUMENT, KWOTA, "
                                           "NALEZNOSC, X_DOKUMENT, TYPDOKUMENTU) "
                                           "VALUES (:FIRMA, CAST(:DATA AS timestamp), CAST(:TERMIN AS date), 'Nota odsetkowa', "
                                           "CAST(:KWOTA AS numeric), CAST(:KWOTA AS numeric), :NOTA, :TYP) RETURNING ID"));
        q.setParam(QStringLiteral("FIRMA"), CustomerId);
        q.setParam(QStringLiteral("DATA"), Date);
        q.setParam(QStringLiteral("TERMIN"), Date.addDays(kNoteDueDays));
        q.setParam(QStringLiteral("KWOTA"), QVariant::fromValue(note.Total));
        q.setParam(QStringLiteral("NOTA"), note.NoteId);
        q.setParam(QStringLiteral("TYP"), kNoteKind);
        q.open();
        note.ReceivableId = q.field(0).asInteger();
    }
    return note;
}

// Counts late settlements not yet charged, by the same rule as the first half of CandidatesSql;
// change both together, or the count and the list will disagree. Open receivables are not counted.
// The shared fragment ends inside its WHERE clause, so further conditions are appended with AND.
int ChargeableCount(Connection& Connection, int CustomerId)
{
    return kel::db::queryValue(Connection,
                               QStringLiteral("SELECT COUNT(*) %1 AND N.X_FIRMA = :F").arg(QLatin1String(kChargeableSettlement)),
                               {CustomerId})
        .toInt();
}

// EXISTS lists a customer once, however many late settlements there are. The shared fragment uses
// the aliases R, N and Z, so the outer query must keep to another one, here F. The ID settles the
// order of customers with equal names.
QVector<TChargeableCustomer> ChargeableCustomers(Connection& Connection)
{
    Query q(Connection, QStringLiteral("SELECT F.ID, F.NAZWAZWYCZAJOWA FROM FIRMA F WHERE EXISTS (SELECT 1 %1 "
                                       "AND N.X_FIRMA = F.ID) ORDER BY F.NAZWAZWYCZAJOWA, F.ID")
                            .arg(QLatin1String(kChargeableSettlement)));
    q.open();
    QVector<TChargeableCustomer> out;
    for (bool more = q.first(); more; more = q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}

// The left joins keep a note that has no receivable; its document and due date are then empty. An
// unknown NoteId returns a default TSingleNote, so callers can tell by its NoteId. A null USTAWOWO
// counts as statutory.
TSingleNote LoadSingleNote(Connection& Connection, int NoteId)
{
    Query q(Connection,
            QStringLiteral("SELECT T.ID, T.X_NALEZNOSC, COALESCE(N.X_FIRMA, T.X_FIRMA) AS X_FIRMA, F.NAZWAZWYCZAJOWA, "
                           "N.DOKUMENT, CAST(N.DATA AS date) AS NDATA, N.TERMINPLATNOSCI, CAST(T.DATA AS date) AS DATA, "
                           "T.DNI, N.NALEZNOSC, T.STAWKA, COALESCE(T.USTAWOWO, TRUE) AS USTAWOWO, T.ODSETKI, "
                           "COALESCE(T.OPIS, '') AS OPIS, COALESCE(T.DOKUMENT, '') AS NDOKUMENT "
                           "FROM NOTA T LEFT JOIN NALEZNOSC N ON N.ID = T.X_NALEZNOSC "
                           "LEFT JOIN FIRMA F ON F.ID = COALESCE(N.X_FIRMA, T.X_FIRMA) WHERE T.ID = :ID"));
    q.setParam(QStringLiteral("ID"), NoteId);
    q.open();
    TSingleNote n;
    if (q.isEmpty())
        return n;
    n.NoteId = q.field(QStringLiteral("ID")).asInteger();
    n.ReceivableId = q.field(QStringLiteral("X_NALEZNOSC")).asInteger();
    n.CustomerId = q.field(QStringLiteral("X_FIRMA")).asInteger();
    n.CustomerName = q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString();
    n.Document = q.field(QStringLiteral("DOKUMENT")).asString();
    n.DocumentDate = q.field(QStringLiteral("NDATA")).asDate();
    n.DueDate = q.field(QStringLiteral("TERMINPLATNOSCI")).asDate();
    n.NoteDate = q.field(QStringLiteral("DATA")).asDate();
    // The days are counted from the dates whenever both are present, and the stored DNI serves
    // only when one is missing. Due 10 March with a note of 24 March gives 14, whatever DNI holds;
    // a note dated before the due date gives a negative number.
    n.Days = n.DueDate.isValid() && n.NoteDate.isValid() ? int(n.DueDate.daysTo(n.NoteDate))
                                                          : q.field(QStringLiteral("DNI")).asInteger();
    n.Amount = q.field(QStringLiteral("NALEZNOSC")).asDecimal();
    n.Rate = q.field(QStringLiteral("STAWKA")).asDecimal();
    n.Statutory = q.field(QStringLiteral("USTAWOWO")).asBoolean();
    n.Interest = q.field(QStringLiteral("ODSETKI")).asDecimal();
    n.Description = q.field(QStringLiteral("OPIS")).asString();
    n.NoteDocument = q.field(QStringLiteral("NDOKUMENT")).asString();
    return n;
}

// Zero means that the note has no settlement rows. WriteNote does not produce such a note, since
// it refuses a list with nothing ticked.
int NoteRowCount(Connection& Connection, int NoteId)
{
    return kel::db::queryValue(Connection, QStringLiteral("SELECT COUNT(*) FROM NOTAZROZLICZEN WHERE X_NOTA = :N"),
                               {NoteId})
        .toInt();
}

// Takes the customer from the note alone, without the detour through a receivable that
// LoadSingleNote makes. An unknown NoteId gives a default header, not an exception.
TNoteHeader LoadNoteHeader(Connection& Connection, int NoteId)
{
    Query q(Connection, QStringLiteral("SELECT ID, X_FIRMA, CAST(DATA AS date) AS DATA, KWOTA, COALESCE(OPIS, '') AS OPIS "
                                       "FROM NOTA WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), NoteId);
    q.open();
    TNoteHeader h;
    if (q.isEmpty())
        return h;
    h.NoteId = q.field(QStringLiteral("ID")).asInteger();
    h.CustomerId = q.field(QStringLiteral("X_FIRMA")).asInteger();
    h.Date = q.field(QStringLiteral("DATA")).asDate();
    h.Total = q.field(QStringLiteral("KWOTA")).asDecimal();
    h.Description = q.field(QStringLiteral("OPIS")).asString();
    return h;
}

// Newest rate first; of two rates with the same date, the one with the higher ID comes first, so
// the order stays stable between reloads.
QString RatesSql()
{
    return QStringLiteral("SELECT ID, DATA, STAWKA FROM ODSETKI ORDER BY DATA DESC, ID DESC");
}

// Opened as a query instead of executed, because RETURNING hands back a row with the new ID. The
// date is not compared with existing rates here.
int InsertRate(Connection& Connection, const QDate& From, const Decimal& Rate)
{
    Query q(Connection, QStringLiteral("INSERT INTO ODSETKI (DATA, STAWKA) VALUES (CAST(:DATA AS date), "
                                       "CAST(:STAWKA AS numeric)) RETURNING ID"));
    q.setParam(QStringLiteral("DATA"), From);
    q.setParam(QStringLiteral("STAWKA"), QVariant::fromValue(Rate));
    q.open();
    return q.field(0).asInteger();
}

// Writes both columns, so the caller must pass the unchanged value along with the changed one. An
// Id that no longer exists updates no row and raises no error here. Interest already stored with
// issued notes is not recalculated.
void UpdateRate(Connection& Connection, int Id, const QDate& From, const Decimal& Rate)
{
    Query q(Connection, QStringLiteral("UPDATE ODSETKI SET DATA = CAST(:DATA AS date), STAWKA = CAST(:STAWKA AS numeric) "
                                       "WHERE ID = :OLD_ID"));
    q.setParam(QStringLiteral("DATA"), From);
    q.setParam(QStringLiteral("STAWKA"), QVariant::fromValue(Rate));
    q.setParam(QStringLiteral("OLD_ID"), Id);
    q.exec();
}

// Deleting an Id that is already gone removes nothing and reports nothing. Issued notes keep their
// figures, as their interest is stored in their own rows.
void DeleteRate(Connection& Connection, int Id)
{
    Query q(Connection, QStringLiteral("DELETE FROM ODSETKI WHERE ID = :OLD_ID"));
    q.setParam(QStringLiteral("OLD_ID"), Id);
    q.exec();
}

} // namespace kel::interest
