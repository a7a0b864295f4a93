#pragma once

// Serial numbers of document lines: the text rules of the entry dialog
// (natural order, generation of following numbers) and the choice of
// pieces for an issue, a move or a return line. Every write goes to the
// document's own connection, so the document's commit or rollback keeps or
// undoes each choice.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

#include <optional>

namespace kel::lines {

// What the database stores for a piece whose number is not known yet.
inline const QString BlankSerialNumber = QStringLiteral("<Pusty>");

bool IsBlankSerialNumber(const QString& Number);

// The number split into the text before its trailing digits and those
// digits; nothing when it does not end in a digit.
struct TSerialParts {
    QString Prefix;
    QString Digits;
};
std::optional<TSerialParts> SplitSerialNumber(const QString& Number);

// Decimal digits increased by one as text: the width stays, and grows only
// on overflow ("0009" -> "0010", "999" -> "1000"). Any length works.
QString IncrementDigits(const QString& Digits);

// Natural order of the entry dialog: by the text before the trailing
// digits, then by those digits as a number; numbers that end in no digit
// come after them (by text), and blank numbers last of all.
bool SerialNumberLess(const QString& A, const QString& B);

struct TSerialRow {
    int Id = 0;
    QString Number;
};

// How many numbers a generation from the row at Current may write: that
// row and every other blank row.
int GenerationLimit(const QList<TSerialRow>& Rows, int Current);

// The rows a generation writes, in list order: the current row gets
// Number, then walking from the top each blank row gets the next number
// until Count numbers are given. Empty when Number ends in no digit.
QList<TSerialRow> PlanGeneration(const QList<TSerialRow>& Rows, int Current, const QString& Number, int Count);

// The choosing dialogs.
enum class TSerialChoice { Issue, Move, Return };

// The choosing dialog a document kind opens: issues 11 and 15, move 9,
// return receipt 10; nothing for any other kind.
std::optional<TSerialChoice> SerialChoiceForKind(int Kind);

struct TSerialLine {
    TSerialChoice Choice = TSerialChoice::Issue;
    int Kind = 11;         // history kind written for this line
    int LineId = 0;
    int DocumentId = 0;
    int GoodsId = 0;
    int Declared = 0;      // the line's quantity in pieces
    int SourceKind = 0;    // the line the pieces come from
    int SourceLine = 0;
    int WarehouseId = 0;   // the document's warehouse
};

struct TSerialTexts {
    QString Caption;
    QString Counter;   // "%1 of %2" style, filled by CounterText
    QString TooFew;
    QString TooMany;
    QString WrongCount;
};
const TSerialTexts& SerialTexts(TSerialChoice Choice);

// The pieces of one line and the moves between "available" and "on the
// line". Each move is one step under a savepoint: the history row and the
// warehouse change together or not at all.
class TSerialChooser {
public:
    TSerialChooser(kel::db::Connection& Connection, const TSerialLine& Line);

    const TSerialLine& line() const { return m_line; }

    // Ordered by number as text.
    QList<TSerialRow> available() const;
    QList<TSerialRow> onLine() const;
    int countOnLine() const;
    bool countIsRight() const { return countOnLine() == m_line.Declared; }
    QString counterText() const;

    enum class TMove { Done, Full, Nothing };
    // Puts a piece onto the line (Full when the line already holds the
    // declared quantity, Nothing when the piece is not available). Throws
    // DbError with every change of the step undone.
    TMove down(int PieceId);
    // Takes a piece of the line back where it came from.
    TMove up(int PieceId);
    // Takes up to N available pieces in list order; the number taken.
    int takeMissing(int N);
    // Gives back up to N pieces of the line, the last ones first.
    int giveBackSurplus(int N);

private:
    kel::db::Connection& m_c;
    TSerialLine m_line;
};

}  // namespace kel::lines
