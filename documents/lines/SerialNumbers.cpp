/*
 * Holds the text rules for serial numbers and the database steps that put pieces onto a document
 * line or take them off. Splitting, comparing and planning work on strings alone and touch no
 * database. The chooser builds its statements from shared fragments that depend on the kind of
 * choice. A piece is on the line when a history row says so, while X_MAGAZYN tells where it is;
 * down() and up() change both within one savepoint, and takeMissing() and giveBackSurplus() repeat
 * these single steps.
 */
#include "documents/lines/SerialNumbers.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <algorithm>

using kel::db::Connection;
using kel::db::Query;

namespace kel::lines {

bool IsBlankSerialNumber(const QString& Number)
{
    // An empty text, blanks only and the stored mark with blanks around it all count as blank.
    const QString t = Number.trimmed();
    return t.isEmpty() || t == BlankSerialNumber;
}

std::optional<TSerialParts> SplitSerialNumber(const QString& Number)
{
    // Only the ASCII digits count: a number is increased as decimal text.
    int start = int(Number.size());
    // Walks back from the end, so only the last run of digits is split off: "AB12C007" gives
    // "AB12C" and "007", and "123" gives an empty prefix.
    while (start > 0 && Number.at(start - 1) >= u'0' && Number.at(start - 1) <= u'9')
        --start;
    if (start == Number.size())
        return std::nullopt;
    return TSerialParts{Number.left(start), Number.mid(start)};
}

QString IncrementDigits(const QString& Digits)
{
    QString d = Digits;
    // Carries from the right: in "1299" both nines turn to 0 and the 2 becomes 3, giving "1300".
    // The loop runs out only when every digit was 9 (or there was none), and then a 1 goes in
    // front.
    for (int i = int(d.size()) - 1; i >= 0; --i) {
        if (d.at(i) != u'9') {
            d[i] = QChar(d.at(i).unicode() + 1);
            return d;
        }
        d[i] = u'0';
    }
    return QStringLiteral("1") + d;
}

namespace {

// Digit strings of any length compared by value; equal values by text, so
// that "007" and "7" still have a fixed order.
int compareDigits(const QString& A, const QString& B)
{
    // Drops leading zeros but keeps the last digit, so "000" becomes "0" and not an empty text.
    // The result is a view into the argument, which must outlive it.
    auto stripped = [](const QString& S) {
        int i = 0;
        while (i < S.size() - 1 && S.at(i) == u'0')
            ++i;
        return QStringView(S).mid(i);
    };
    const QStringView a = stripped(A), b = stripped(B);
    // Without leading zeros the longer text is the larger number: "10" beats "9" by length alone.
    // No conversion to an integer is needed, so long numbers cannot overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    if (const int c = a.compare(b); c != 0)
        return c;
    return A.compare(B);
}

// Gives 0 for a number ending in a digit, 1 for other text and 2 for a blank one. The blank test
// comes first, because the blank mark would otherwise rank as ordinary text. Parts holds a value
// only at rank 0, the one case in which SerialNumberLess reads it.
int rank(const QString& Number, std::optional<TSerialParts>& Parts)
{
    if (IsBlankSerialNumber(Number))
        return 2;
    Parts = SplitSerialNumber(Number);
    return Parts ? 0 : 1;
}

}  // namespace

bool SerialNumberLess(const QString& A, const QString& B)
{
    std::optional<TSerialParts> pa, pb;
    const int ra = rank(A, pa), rb = rank(B, pb);
    if (ra != rb)
        return ra < rb;
    if (ra == 0) {
        // The prefix decides before the digits: "A2" comes before "A10", and both come before
        // "B1".
        if (const int c = pa->Prefix.compare(pb->Prefix); c != 0)
            return c < 0;
        return compareDigits(pa->Digits, pb->Digits) < 0;
    }
    return A < B;
}

int GenerationLimit(const QList<TSerialRow>& Rows, int Current)
{
    // Starts at 1 for the current row, which is written whether or not it is blank. For a valid
    // Current this is also the most rows that PlanGeneration can return.
    int n = 1;
    for (int i = 0; i < Rows.size(); ++i)
        if (i != Current && IsBlankSerialNumber(Rows.at(i).Number))
            ++n;
    return n;
}

QList<TSerialRow> PlanGeneration(const QList<TSerialRow>& Rows, int Current, const QString& Number, int Count)
{
    QList<TSerialRow> out;
    std::optional<TSerialParts> parts = SplitSerialNumber(Number);
    if (!parts || Current < 0 || Current >= Rows.size() || Count < 1)
        return out;
    out.append({Rows.at(Current).Id, Number});
    QString digits = parts->Digits;
    // Filled rows are skipped and use up no number. With rows blank, "X5", blank, Current 1,
    // Number "A009" and Count 3, row 1 gets "A009", row 0 "A010" and row 2 "A011". Too few blank
    // rows give a shorter plan.
    for (int i = 0; i < Rows.size() && out.size() < Count; ++i) {
        if (i == Current || !IsBlankSerialNumber(Rows.at(i).Number))
            continue;
        digits = IncrementDigits(digits);
        out.append({Rows.at(i).Id, parts->Prefix + digits});
    }
    return out;
}

std::optional<TSerialChoice> SerialChoiceForKind(int Kind)
{
    switch (Kind) {
    case 11:
    case 15:
        return TSerialChoice::Issue;
    case 9:
        return TSerialChoice::Move;
    case 10:
        return TSerialChoice::Return;
    default:
        return std::nullopt;
    }
}

const TSerialTexts& SerialTexts(TSerialChoice Choice)
{
    // The texts are filled by position and must follow the field order of TSerialTexts. Being
    // static, they outlive the call, so the returned reference stays valid.
    static const TSerialTexts issue{
        QStringLiteral("Numery seryjne do wydania"), QStringLiteral("Wydano %1 szt. z %2"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu wydania\r\njest mniejsza od zadeklarowanej "
                       "liczby dla pozycji towarowej.\r\nCzy automatycznie wydać brakującą liczbę numerów seryjnych?"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu wydania\r\njest większa od zadeklarowanej "
                       "liczby dla pozycji towarowej.\r\nCzy automatycznie usunąć z wydania nadmiarową liczbę "
                       "numerów seryjnych?"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu wydania\r\njest różna od zadeklarowanej "
                       "liczby dla pozycji towarowej.")};
    static const TSerialTexts move{
        QStringLiteral("Przenieś numery seryjne"), QStringLiteral("Przeniesiono %1 szt. z %2"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu przesunięcia magazynowego jest mniejsza od "
                       "zadeklarowanej liczby dla pozycji towarowej.\r\nCzy automatycznie przyjąć brakującą liczbę "
                       "numerów seryjnych?"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu przesunięcia magazynowego jest większa od "
                       "zadeklarowanej liczby dla pozycji towarowej.\r\nCzy automatycznie usunąć z przyjęcia "
                       "nadmiarową liczbę numerów seryjnych?"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu przesunięcia magazynowego jest różna od "
                       "zadeklarowanej liczby dla pozycji towarowej.")};
    static const TSerialTexts ret{
        QStringLiteral("Zwrot numerów seryjnych"), QStringLiteral("Zwrócono %1 szt. z %2"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu przyjęcia\r\njest mniejsza od zadeklarowanej "
                       "liczby dla pozycji towarowej.\r\nCzy automatycznie przyjąć brakującą liczbę numerów "
                       "seryjnych?"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu przyjęcia\r\njest większa od zadeklarowanej "
                       "liczby dla pozycji towarowej.\r\nCzy automatycznie usunąć z przyjęcia nadmiarową liczbę "
                       "numerów seryjnych?"),
        QStringLiteral("Liczba numerów seryjnych dla pozycji dokumentu przyjęcia\r\njest różna od zadeklarowanej "
                       "liczby dla pozycji towarowej.")};
    switch (Choice) {
    case TSerialChoice::Move:
        return move;
    case TSerialChoice::Return:
        return ret;
    case TSerialChoice::Issue:
        break;
    }
    return issue;
}

namespace {

// The pieces a line may take. Issues and moves take pieces of the source
// line still in the document's warehouse (any piece of the goods there when
// the line names no source, as in FIFO mode); a return takes pieces of the
// returned issue line that are in no warehouse.
QString availableCondition(TSerialChoice Choice, bool HasSource)
{
    // The fragment expects the piece table under the alias N and ends in a blank, because callers
    // append ORDER BY or FOR UPDATE directly. The NOT EXISTS part keeps out pieces already on this
    // line. A return applies the source test even when SourceLine is 0, so it has to name its
    // issue line.
    QString sql = QStringLiteral(
        "N.X_TOWAR = :G "
        "AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST L WHERE L.X_NUMERSERYJNY = N.ID "
        "                AND L.TYPDOKUMENTU = :K AND L.X_POZYCJA = :L) ");
    sql += Choice == TSerialChoice::Return ? QStringLiteral("AND N.X_MAGAZYN IS NULL ")
                                           : QStringLiteral("AND N.X_MAGAZYN = :M ");
    if (HasSource || Choice == TSerialChoice::Return)
        sql += QStringLiteral(
            "AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST S WHERE S.X_NUMERSERYJNY = N.ID "
            "            AND S.TYPDOKUMENTU = :SK AND S.X_POZYCJA = :SL) ");
    return sql;
}

void bindLine(Query& Q, const TSerialLine& Line)
{
    // Binds only the names found in the statement, so one helper serves statements with different
    // placeholders. The test is a plain text search: a new placeholder must not begin with one of
    // these names, or the shorter one would be bound as well. The piece id :P is left to the
    // caller.
    const QString sql = Q.sql();
    auto maybe = [&](const char* Name, const QVariant& Value) {
        if (sql.contains(QLatin1Char(':') + QLatin1String(Name)))
            Q.setParam(QString::fromLatin1(Name), Value);
    };
    maybe("G", Line.GoodsId);
    maybe("K", Line.Kind);
    maybe("L", Line.LineId);
    maybe("M", Line.WarehouseId);
    maybe("SK", Line.SourceKind);
    maybe("SL", Line.SourceLine);
    maybe("D", Line.DocumentId);
}

QList<TSerialRow> rowsOf(Query& Q)
{
    QList<TSerialRow> rows;
    Q.open();
    for (bool ok = Q.first(); ok; ok = Q.next())
        rows.append({Q.field(0).asInteger(), Q.field(1).asString()});
    return rows;
}

// Where a piece goes when it is put onto the line, and where it goes back
// when it is taken off; fixed statements, the document only as a value.
QString warehouseOnDown(TSerialChoice Choice)
{
    switch (Choice) {
    case TSerialChoice::Move:
        return QStringLiteral("(SELECT X_MAGAZYN2 FROM MM WHERE ID = :D)");
    case TSerialChoice::Return:
        return QStringLiteral("(SELECT X_MAGAZYN FROM PZ WHERE ID = :D)");
    case TSerialChoice::Issue:
        break;
    }
    // An issued piece is in no warehouse, the very state that availableCondition asks of a piece
    // to be returned.
    return QStringLiteral("NULL");
}

QString warehouseOnUp(TSerialChoice Choice)
{
    // Has to restore the state that availableCondition looks for, or a piece taken off would not
    // be offered again. An issue from warehouse 5 sets NULL on the way down and 5 on the way up; a
    // return goes from NULL to the receipt's warehouse and back to NULL.
    switch (Choice) {
    case TSerialChoice::Move:
        return QStringLiteral("(SELECT X_MAGAZYN1 FROM MM WHERE ID = :D)");
    case TSerialChoice::Return:
        return QStringLiteral("NULL");
    case TSerialChoice::Issue:
        break;
    }
    return QStringLiteral("CAST(:M AS integer)");
}

}  // namespace

TSerialChooser::TSerialChooser(Connection& Connection, const TSerialLine& Line) : m_c(Connection), m_line(Line) {}

QList<TSerialRow> TSerialChooser::available() const
{
    Query q(m_c, QStringLiteral("SELECT N.ID, N.NUMER FROM NUMERSERYJNY N WHERE ") +
                     availableCondition(m_line.Choice, m_line.SourceLine > 0) +
                     QStringLiteral("ORDER BY N.NUMER, N.ID"));
    bindLine(q, m_line);
    return rowsOf(q);
}

QList<TSerialRow> TSerialChooser::onLine() const
{
    // Uses the same conditions as countOnLine, so that the list and the counter agree; change them
    // together.
    Query q(m_c, QStringLiteral("SELECT N.ID, N.NUMER FROM NUMERSERYJNYHIST H "
                                "JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY "
                                "WHERE H.TYPDOKUMENTU = :K AND H.X_POZYCJA = :L AND N.X_TOWAR = :G "
                                "ORDER BY N.NUMER, N.ID"));
    bindLine(q, m_line);
    return rowsOf(q);
}

int TSerialChooser::countOnLine() const
{
    Query q(m_c, QStringLiteral("SELECT count(*) FROM NUMERSERYJNYHIST H "
                                "JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY "
                                "WHERE H.TYPDOKUMENTU = :K AND H.X_POZYCJA = :L AND N.X_TOWAR = :G"));
    bindLine(q, m_line);
    q.open();
    return q.field(0).asInteger();
}

QString TSerialChooser::counterText() const
{
    // With 2 pieces on an issue line of 5 this reads "Wydano 2 szt. z 5".
    return SerialTexts(m_line.Choice).Counter.arg(countOnLine()).arg(m_line.Declared);
}

TSerialChooser::TMove TSerialChooser::down(int PieceId)
{
    // The limit is tested before the savepoint is opened, so Full leaves the database untouched.
    if (countOnLine() >= m_line.Declared)
        return TMove::Full;
    TMove result = TMove::Nothing;
    kel::db::Savepoint sp(m_c);
    // The piece is locked while it is checked and moved, so that a second
    // workstation choosing it at the same moment waits and then sees it gone.
    Query check(m_c, QStringLiteral("SELECT N.ID FROM NUMERSERYJNY N WHERE N.ID = :P AND ") +
                         availableCondition(m_line.Choice, m_line.SourceLine > 0) + QStringLiteral("FOR UPDATE OF N"));
    bindLine(check, m_line);
    check.setParam(QStringLiteral("P"), PieceId);
    check.open();
    // No row means the piece was taken meanwhile, is already on this line or does not fit it; the
    // result stays Nothing.
    if (!check.isEmpty()) {
        Query hist(m_c, QStringLiteral("INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                                       "VALUES (:P, :K, :L, :D)"));
        bindLine(hist, m_line);
        hist.setParam(QStringLiteral("P"), PieceId);
        hist.exec();
        Query place(m_c, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = ") + warehouseOnDown(m_line.Choice) +
                             QStringLiteral(" WHERE ID = :P"));
        bindLine(place, m_line);
        place.setParam(QStringLiteral("P"), PieceId);
        place.exec();
        result = TMove::Done;
    }
    // Reached only when every statement went through; an exception leaves before the release.
    sp.release();
    return result;
}

TSerialChooser::TMove TSerialChooser::up(int PieceId)
{
    kel::db::Savepoint sp(m_c);
    Query hist(m_c, QStringLiteral("DELETE FROM NUMERSERYJNYHIST WHERE X_NUMERSERYJNY = :P AND TYPDOKUMENTU = :K "
                                   "AND X_POZYCJA = :L"));
    bindLine(hist, m_line);
    hist.setParam(QStringLiteral("P"), PieceId);
    TMove result = TMove::Nothing;
    // The number of deleted rows tells whether the piece was on this line. If it was not, its
    // warehouse must stay as it is.
    if (hist.exec() > 0) {
        Query place(m_c, QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = ") + warehouseOnUp(m_line.Choice) +
                             QStringLiteral(" WHERE ID = :P"));
        bindLine(place, m_line);
        place.setParam(QStringLiteral("P"), PieceId);
        place.exec();
        result = TMove::Done;
    }
    sp.release();
    return result;
}

int TSerialChooser::takeMissing(int N)
{
    int taken = 0;
    while (taken < N) {
        // Read again on each turn, since every step changes the list and another workstation may
        // take pieces too. With N = 5 and 2 pieces available the result is 2. Each step has its
        // own savepoint, so an error in a later one leaves the earlier pieces on the line.
        const QList<TSerialRow> rows = available();
        if (rows.isEmpty() || down(rows.first().Id) != TMove::Done)
            break;
        ++taken;
    }
    return taken;
}

int TSerialChooser::giveBackSurplus(int N)
{
    int given = 0;
    while (given < N) {
        const QList<TSerialRow> rows = onLine();
        // The last piece is the last by number as text, not the one added last.
        if (rows.isEmpty() || up(rows.last().Id) != TMove::Done)
            break;
        ++given;
    }
    return given;
}

}  // namespace kel::lines
