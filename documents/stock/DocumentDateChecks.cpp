/*
 * Decides whether a warehouse document of kind 9, 10 or 11 may carry a given date, and whether it
 * may be changed at all. CheckDocumentDates reads the dates of the documents it drew goods from
 * and of those that drew from it, then compares the wanted date with both.
 * CanModifyWarehouseDocument asks first whether a move made the document, then whether the
 * server's date rule refuses the change. Both do their reading inside RunStockRequest and open a
 * message only after it has returned. The kind selects table names from one mapping, and a kind
 * outside it raises KelException in both.
 */
#include "documents/stock/DocumentDateChecks.h"

#include "documents/stock/StockRequest.h"

#include "core/KelException.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"

using kel::db::Connection;
using kel::db::Query;

namespace {

// The lines of a checked kind and the column that ties them to the header.
struct TLinesTable {
    // Header is needed only by HasLaterStocktaking; the date bounds start from Lines, filtered by
    // Link.
    const char* Header;
    const char* Lines;
    const char* Link;
};

// Returns null for an unmapped kind. The entries are static, so the returned pointer stays valid.
// Their names go straight into SQL text and must remain fixed literals.
const TLinesTable* linesTableOf(int Kind)
{
    static const TLinesTable issue{"WZ", "WZ_X_TOWAR", "X_WZ"};
    static const TLinesTable receipt{"PZ", "PZ_X_TOWAR", "X_PZ"};
    static const TLinesTable move{"MM", "MM_X_TOWAR", "X_MM"};
    switch (Kind) {
    case 11:
        return &issue;
    case 10:
        return &receipt;
    case 9:
        return &move;
    default:
        return nullptr;
    }
}

const TLinesTable& checkedLinesTable(int Kind)
{
    const TLinesTable* t = linesTableOf(Kind);
    if (!t)
        throw kel::KelException(QStringLiteral("Nieobsługiwany rodzaj dokumentu magazynowego: %1").arg(Kind));
    return *t;
}

QString quoted(const char* Identifier)
{
    // PostgreSQL folds unquoted names to lower case but takes quoted ones literally, so the name
    // is lowered before quoting: WZ_X_TOWAR becomes "wz_x_towar".
    return QLatin1Char('"') + QString::fromLatin1(Identifier).toLower() + QLatin1Char('"');
}

// The document (kind and id) that holds a line of a cost batch, for each
// kind a batch can name; rows of R carry the line's kind TYP and id LINIA.
QString documentsOfLines(const QString& R)
{
    // Each branch joins the lines table of one kind, because a line id means something only
    // together with its kind. Kind 14 can be a source or a dependent here although linesTableOf
    // does not map it. UNION ALL may repeat a document, which does not alter the MAX or MIN taken
    // over the result.
    return QStringLiteral("SELECT 9 AS TYP, X.X_MM AS ID FROM %1 R JOIN MM_X_TOWAR X ON X.ID = R.LINIA WHERE R.TYP = 9 "
                          "UNION ALL SELECT 10, X.X_PZ FROM %1 R JOIN PZ_X_TOWAR X ON X.ID = R.LINIA WHERE R.TYP = 10 "
                          "UNION ALL SELECT 11, X.X_WZ FROM %1 R JOIN WZ_X_TOWAR X ON X.ID = R.LINIA WHERE R.TYP = 11 "
                          "UNION ALL SELECT 14, X.X_IW FROM %1 R JOIN IW_X_TOWAR X ON X.ID = R.LINIA WHERE R.TYP = 14")
        .arg(R);
}

} // namespace

bool IsCheckedWarehouseKind(int Kind)
{
    return linesTableOf(Kind) != nullptr;
}

// A KOSZT row links a taking line (WYD_TYP, X_WYD_X_TOWAR) to the line it took from (TYPDOKUMENTU,
// X_DOKUMENT_X_TOWAR). Matching this document's lines on the taking side gives the sources, whose
// latest date is kept; matching on the other side gives the dependents, whose earliest date is
// kept. The casts to date drop the time, so documents of the same day compare as equal.
TDocumentDateBounds ReadDocumentDateBounds(Connection& Connection, int Kind, int DocumentId)
{
    const TLinesTable& t = checkedLinesTable(Kind);
    // The document's lines once; the batches that took goods for them name
    // their sources, the batches that took goods from them name the
    // documents depending on this one. Moves appear twice in the view (once
    // per warehouse) with one date, which neither bound minds.
    const QString sql =
        QStringLiteral("WITH MOJE AS (SELECT ID FROM %1 WHERE %2 = :ID), "
                       "ZRODLA AS (SELECT K.TYPDOKUMENTU AS TYP, K.X_DOKUMENT_X_TOWAR AS LINIA "
                       "FROM KOSZT K JOIN MOJE M ON M.ID = K.X_WYD_X_TOWAR WHERE K.WYD_TYP = :KIND), "
                       "ZALEZNE AS (SELECT K.WYD_TYP AS TYP, K.X_WYD_X_TOWAR AS LINIA "
                       "FROM KOSZT K JOIN MOJE M ON M.ID = K.X_DOKUMENT_X_TOWAR WHERE K.TYPDOKUMENTU = :KIND) "
                       "SELECT (SELECT MAX(CAST(V.DATA AS date)) FROM (%3) D "
                       "JOIN V_DOKMAGAZYN V ON V.TYP = D.TYP AND V.ID = D.ID), "
                       "(SELECT MIN(CAST(V.DATA AS date)) FROM (%4) D "
                       "JOIN V_DOKMAGAZYN V ON V.TYP = D.TYP AND V.ID = D.ID)")
            .arg(quoted(t.Lines), quoted(t.Link), documentsOfLines(QStringLiteral("ZRODLA")),
                 documentsOfLines(QStringLiteral("ZALEZNE")));
    Query q(Connection, sql);
    // Values go in the order in which the names first appear in the SQL: :ID, then :KIND, which is
    // given once though used twice.
    q.setParams({DocumentId, Kind});
    q.open();
    TDocumentDateBounds bounds;
    // MAX and MIN over no documents give null. The bound then stays unset, and
    // DocumentDateConflict treats it as no limit on that side.
    if (!q.isEmpty()) {
        if (!q.field(0).isNull())
            bounds.LatestSource = q.field(0).asDate();
        if (!q.field(1).isNull())
            bounds.EarliestDependent = q.field(1).asDate();
    }
    return bounds;
}

// Both bounds are inclusive. With a latest source of 10 May and an earliest dependent of 20 May,
// the 10th and the 20th pass, the 9th gives BeforeSource and the 21st AfterDependent. The source
// is tested first, so it is the one reported if both are violated.
TDocumentDateConflict DocumentDateConflict(const TDocumentDateBounds& Bounds, const QDate& Date)
{
    if (Bounds.LatestSource.isValid() && Bounds.LatestSource > Date)
        return TDocumentDateConflict::BeforeSource;
    if (Bounds.EarliestDependent.isValid() && Date > Bounds.EarliestDependent)
        return TDocumentDateConflict::AfterDependent;
    return TDocumentDateConflict::None;
}

QString DocumentDateConflictText(int Kind, TDocumentDateConflict Conflict)
{
    if (Conflict == TDocumentDateConflict::None)
        return QString();
    const bool earlier = Conflict == TDocumentDateConflict::BeforeSource;
    // The texts are the ones users and their instructions know, with their
    // slips in the receipt and move variants.
    switch (Kind) {
    case 11:
        return earlier ? QStringLiteral("Dokument wydania nie może być wystawiony z datą wcześniejszą od daty "
                                        "dokumentu źródłowego.")
                       : QStringLiteral("Dokument wydania nie może być wystawiony z datą późniejszą od daty "
                                        "dokumentu, dla którego dokument wydania jest dokumentem źródłowym.");
    case 10:
        return earlier ? QStringLiteral("Dokument przyjęcia nie może być wystawiony z datą wcześniejszą od daty "
                                        "dokumentu źródłowego.")
                       : QStringLiteral("Dokument przyjęcia nie może byc wystawiony z datą późniejsza od daty "
                                        "dokumentu, dla którego dokument przyjęcia jest dokumentem źródłowym.");
    case 9:
        return earlier ? QStringLiteral("Dokument przesunięcia magazynowego nie może być wystawiony z datą "
                                        "wcześniejszą od daty dokumentu źródłowego.")
                       : QStringLiteral("Dokument przesunięcia magazynowego nie może byc wystawiony z datą "
                                        "późniejsza od daty dokumentu, dla którego dokument przesunięcia "
                                        "magazynowego jest dokumentem źródłowym.");
    default:
        // A kind without texts gets an empty string here, not an exception; CheckDocumentDates has
        // rejected such kinds before it asks for a text.
        return QString();
    }
}

bool CheckDocumentDates(Connection& Connection, int Kind, int DocumentId, const QDateTime& Date, QWidget* Owner)
{
    // Called only for its exception, so that an unsupported kind fails before the request is
    // started.
    checkedLinesTable(Kind);
    TDocumentDateBounds bounds;
    // A failed request counts as a refusal: with no bounds read, the date cannot be confirmed.
    if (!RunStockRequest(Connection, Owner, [&] { bounds = ReadDocumentDateBounds(Connection, Kind, DocumentId); }))
        return false;
    const TDocumentDateConflict conflict = DocumentDateConflict(bounds, Date.date());
    if (conflict == TDocumentDateConflict::None)
        return true;
    ShowError(DocumentDateConflictText(Kind, conflict), Owner, QStringLiteral("Kel"), 400, 180);
    return false;
}

// Only kinds 11 and 10 have a link table to moves; any other kind, a move included, returns empty
// without a query. An empty result is what CanModifyWarehouseDocument takes as "not made by a
// move".
QString GeneratingMoveNumber(Connection& Connection, int Kind, int DocumentId)
{
    QString linkTable, linkColumn;
    if (Kind == 11) {
        linkTable = QStringLiteral("MM_X_WZ");
        linkColumn = QStringLiteral("X_WZ");
    } else if (Kind == 10) {
        linkTable = QStringLiteral("MM_X_PZ");
        linkColumn = QStringLiteral("X_PZ");
    } else {
        return QString();
    }
    // One move makes a document; should a link ever be doubled, the first
    // one names it rather than the read failing.
    Query q(Connection, QStringLiteral("SELECT KEL_DOC_NR(9, 0, NR) FROM MM WHERE ID = "
                                       "(SELECT X_MM FROM %1 WHERE %2 = :ID ORDER BY ID LIMIT 1)")
                            .arg(linkTable, linkColumn));
    q.setParams({DocumentId});
    q.open();
    return q.isEmpty() || q.field(0).isNull() ? QString() : q.field(0).asString();
}

QString MoveGeneratedRefusalText(const QString& MoveNumber)
{
    return QStringLiteral("Ten dokument nie może być modyfikowany ponieważ jest związany z %1\r\n"
                          "Proszę modyfikować dokument przesunięcia %1")
        .arg(MoveNumber);
}

// The server function answers whether the date may be modified, so its answer is inverted here: 0
// means a later stocktaking. For a move the two answers are joined with AND, so one refusing
// warehouse is enough: true AND false casts to 0.
bool HasLaterStocktaking(Connection& Connection, int Kind, int DocumentId)
{
    const TLinesTable& t = checkedLinesTable(Kind);
    // The rule itself is the server's (the pickers and the invoice ask it
    // too); a move is asked for both of its warehouses.
    const QString sql =
        Kind == 9 ? QStringLiteral("SELECT CAST(canModifyDocDate(9, H.ID, H.X_MAGAZYN1, H.DATA) "
                                   "AND canModifyDocDate(9, H.ID, H.X_MAGAZYN2, H.DATA) AS integer) "
                                   "FROM MM H WHERE H.ID = :ID")
                  : QStringLiteral("SELECT CAST(canModifyDocDate(CAST(:KIND AS integer), H.ID, H.X_MAGAZYN, H.DATA) "
                                   "AS integer) FROM %1 H WHERE H.ID = :ID")
                        .arg(quoted(t.Header));
    Query q(Connection, sql);
    // The order of values follows each text: the move has 9 written in and needs only :ID, while
    // the other text names :KIND before :ID.
    if (Kind == 9)
        q.setParams({DocumentId});
    else
        q.setParams({Kind, DocumentId});
    q.open();
    // Only an explicit 0 blocks the change; a missing document or a null answer does not.
    return !q.isEmpty() && !q.field(0).isNull() && q.field(0).asInteger() == 0;
}

QString LaterStocktakingRefusalText()
{
    return QStringLiteral("Modyfikacja tego dokumentu nie jest możliwa ze względu\r\n"
                          "na przeprowadzoną później inwentaryzcję");
}

bool CanModifyWarehouseDocument(Connection& Connection, int Kind, int DocumentId, QWidget* Owner)
{
    checkedLinesTable(Kind);
    // An id of zero or less has nothing stored to look up, so the change is allowed without a
    // query, though an unsupported kind has already thrown above.
    if (DocumentId <= 0)
        return true;
    QString moveNumber;
    bool later = false;
    if (!RunStockRequest(Connection, Owner, [&] {
            moveNumber = GeneratingMoveNumber(Connection, Kind, DocumentId);
            // The stocktaking is asked about only when no move was found, so the user gets a
            // single reason and the move takes precedence.
            if (moveNumber.isEmpty())
                later = HasLaterStocktaking(Connection, Kind, DocumentId);
        }))
        return false;
    if (!moveNumber.isEmpty()) {
        // Such documents change only with their move, which rebuilds them.
        ShowInfo(MoveGeneratedRefusalText(moveNumber), Owner, QStringLiteral("Kel"), 470, 180);
        return false;
    }
    if (later) {
        ShowInfo(LaterStocktakingRefusalText(), Owner, QStringLiteral("Kel"), 400, 180);
        return false;
    }
    return true;
}
