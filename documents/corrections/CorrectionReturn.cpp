/*
 * Plans and writes the goods receipt by which the quantity a sales correction takes off an invoice
 * returns to stock. Planning asks the user for a warehouse and, where the choice is open, for a
 * split between batches, and collects the answers as parts in a plan. Writing takes the invoice's
 * hold, reads the batches again, locks the goods and only then changes stock data. Both stages get
 * their batches from ReturnCandidates, which rebuilds the temporary table TMP_TOWARY_DO_ZZ; the
 * split functions work on that table, so they need an earlier call on the same connection.
 */
#include "documents/corrections/CorrectionReturn.h"

#include "core/KelException.h"
#include "core/MirtRights.h"
#include "documents/base/DocumentNumbering.h"
#include "documents/corrections/CorrectionQueries.h"
#include "documents/stock/GoodsLocks.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace kel::corrections {

using kel::Decimal;
using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;
using kel::db::queryValue;

namespace {

using TNamedValues = QVector<QPair<QString, QVariant>>;

// Statements whose parameters appear in another order than the values.
void runNamed(Connection& C, const QString& Sql, const TNamedValues& Values)
{
    Query q(C, Sql);
    // One list of values can serve several statements, as a value whose marker is absent from the
    // text is skipped. The test is a plain substring search, so a new name must not be the
    // beginning of another marker: a value named P would be taken as present wherever :PZ stands.
    for (const auto& [name, value] : Values)
        if (Sql.contains(QLatin1Char(':') + name))
            q.setParam(name, value);
    q.exec();
}

// The batches still to be returned. A batch counts what returns took back
// from it already (their cost rows name it as the source of the issued
// goods); the batches of the receipt being renewed are about to be
// rewritten and so count as not taken. A batch emptied by several earlier
// returns drops out as a whole (HAVING), not row by row.
const char* const CandidateSql =
    "SELECT NEXTVAL('TMP_LP_SEQ') AS LP, V.* FROM ( "
    "SELECT CASE WHEN KXT.B_USLUGA = 2 THEN KX.TRESC ELSE KXT.NAZWA END AS TOWAR_KORYGOWANY, KX.ID, "
    "       FX.ID AS X_FS_X_POZYCJA, WX.X_TOWAR, T.NAZWA, -KX.ILOSC AS ILOSC, KX.ILOSC AS ILOSC_KOREKTA, "
    "       KX.X_JEDNOSTKAMIARY, K.CENAZAKUPU, WX.ID AS WXID, WX.X_WZ AS WZID, K.ILOSC AS WZ_ILOSC, "
    "       K.ILOSC - SUM(COALESCE(KKK.ILOSC, 0.00)) AS KOSZTILOSC, K.TYPDOKUMENTU AS ZZTYP, "
    "       K.X_DOKUMENT_X_TOWAR AS ZZDOK, CAST(0 AS numeric(15,5)) AS KOREKTA_ILOSCI, MIN(K.ID) AS KOSZT_ID "
    "  FROM KOSZT K "
    "  LEFT OUTER JOIN KOSZT KKK ON K.X_WYD_X_TOWAR = KKK.X_DOKUMENT_X_TOWAR AND KKK.TYPDOKUMENTU = 11 "
    "       AND KKK.WYD_TYP = 10 AND KKK.ZZ_TYP = K.TYPDOKUMENTU AND KKK.X_ZZ_X_TOWAR = K.X_DOKUMENT_X_TOWAR "
    "       AND NOT EXISTS (SELECT 1 FROM PZ_X_TOWAR RX WHERE RX.ID = KKK.X_WYD_X_TOWAR AND RX.X_PZ = %2), "
    "       WZ_X_TOWAR WX, FS_X_POZYCJA FX, KFS, KFS_X_POZYCJA KX, TOWAR T, TOWAR AS KXT "
    " WHERE WX.X_FS_X_POZYCJA = FX.ID AND FX.X_FS = KFS.X_FS AND KFS.ID = KX.X_KFS AND KX.LP = FX.LP "
    "   AND KFS.ID = %1 AND KX.ILOSC < 0 AND K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = WX.ID "
    "   AND T.ID = WX.X_TOWAR AND KX.X_TOWAR = KXT.ID "
    " GROUP BY KXT.B_USLUGA, KX.TRESC, KXT.NAZWA, KX.ID, FX.ID, WX.X_TOWAR, T.NAZWA, KX.ILOSC, "
    "       KX.X_JEDNOSTKAMIARY, K.CENAZAKUPU, WX.ID, WX.X_WZ, K.ILOSC, K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR "
    "HAVING K.ILOSC - SUM(COALESCE(KKK.ILOSC, 0.00)) > 0 "
    " ORDER BY KX.ID, WX.X_TOWAR, MIN(K.ID) ) V ORDER BY V.ID, V.X_TOWAR, V.KOSZT_ID";

// Used both for the fresh candidate list and for the rows read back after a split, so the two must
// offer the same column names. The query has to stand on a row.
TReturnCandidate candidateOf(const Query& Q)
{
    TReturnCandidate r;
    r.Lp = Q.field(QStringLiteral("LP")).asInteger();
    r.CorrectedGoods = Q.field(QStringLiteral("TOWAR_KORYGOWANY")).asString();
    r.LineId = Q.field(QStringLiteral("ID")).asInteger();
    r.InvoiceLineId = Q.field(QStringLiteral("X_FS_X_POZYCJA")).asInteger();
    r.GoodsId = Q.field(QStringLiteral("X_TOWAR")).asInteger();
    r.GoodsName = Q.field(QStringLiteral("NAZWA")).asString();
    // Returned and Declared are the same change with opposite signs: a line lowered by 5 has
    // Returned 5 and Declared -5. Quantities to take are compared with the first, split entries
    // with the second.
    r.Returned = Q.field(QStringLiteral("ILOSC")).asDecimal();
    r.Declared = Q.field(QStringLiteral("ILOSC_KOREKTA")).asDecimal();
    r.UnitId = Q.field(QStringLiteral("X_JEDNOSTKAMIARY")).asInteger();
    r.PurchasePrice = Q.field(QStringLiteral("CENAZAKUPU")).asDecimal();
    r.IssueLineId = Q.field(QStringLiteral("WXID")).asInteger();
    r.IssueId = Q.field(QStringLiteral("WZID")).asInteger();
    // BatchQuantity is what the issue took from the batch, and Left is that less what returns have
    // already taken back. With 10 issued and 4 returned they are 10 and 6. Left is the limit for a
    // new return.
    r.BatchQuantity = Q.field(QStringLiteral("WZ_ILOSC")).asDecimal();
    r.Left = Q.field(QStringLiteral("KOSZTILOSC")).asDecimal();
    r.SourceKind = Q.field(QStringLiteral("ZZTYP")).asInteger();
    r.SourceLine = Q.field(QStringLiteral("ZZDOK")).asInteger();
    return r;
}

// How the issue lines of each invoice line gave it out: their number and
// the quantity they issued together.
struct TIssuedBy {
    int Count = 0;
    Decimal Quantity;
};

// Gives the planner what it needs to tell whether a line's return leaves a choice. An invoice line
// without issue lines has no entry, so looking it up yields a count of 0.
QHash<int, TIssuedBy> issuedBy(Connection& C, const QVector<TReturnCandidate>& Rows)
{
    QStringList ids;
    for (const TReturnCandidate& r : Rows)
        ids << QString::number(r.InvoiceLineId);
    QHash<int, TIssuedBy> out;
    if (ids.isEmpty())
        return out;
    Query q(C, QStringLiteral("SELECT X_FS_X_POZYCJA, COUNT(*), COALESCE(SUM(ILOSC), 0) FROM WZ_X_TOWAR "
                              " WHERE X_FS_X_POZYCJA = ANY(CAST(:IDS AS integer[])) GROUP BY X_FS_X_POZYCJA"));
    // The ids travel as one text parameter in PostgreSQL's array form, such as {4,7}. An id
    // repeated because its line has several batches does no harm, since ANY only tests membership.
    q.setParam(0, QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'));
    q.open();
    for (bool ok = q.first(); ok; ok = q.next())
        out.insert(q.field(0).asInteger(), {q.field(1).asInteger(), q.field(2).asDecimal()});
    return out;
}

// Makes a PostgreSQL array literal, for example {3,8}; no values give {}, an empty array.
QString intArray(const QVector<int>& Values)
{
    QStringList parts;
    for (int v : Values)
        parts << QString::number(v);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The comma separates elements here, so the numbers must carry a decimal point. This is why
// returnQuantityText, which writes a comma, must not be used for it.
QString decimalArray(const QVector<Decimal>& Values)
{
    QStringList parts;
    for (const Decimal& v : Values)
        parts << v.toString();
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A quantity as the user reads it: no trailing zeros, a decimal comma.
QString returnQuantityText(const Decimal& Value)
{
    // For example, 2.500 becomes 2,5. The result is for messages only.
    return Value.normalized().toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// Takes up to Quantity from the rows Start..End of one line, batch after
// batch in their order, each up to what it still holds; what was taken.
Decimal takeInOrder(const QVector<TReturnCandidate>& Rows, int Start, int End, const Decimal& Quantity,
                    QVector<TReturnPart>& Parts)
{
    // Asked for 7 from batches holding 5 and 4, this adds parts of 5 and 2 and returns 7. Asked
    // for 12, it adds 5 and 4 and returns 9. A shortage is not an error here; the caller has to
    // compare the result with what it asked for.
    Decimal rest = Quantity;
    for (int i = Start; i < End && rest > Decimal(); ++i) {
        const Decimal part = std::min(rest, Rows[i].Left);
        // A batch with nothing left adds no part, so no receipt line with a zero quantity arises
        // from it.
        if (part > Decimal()) {
            Parts.append({Rows[i], part});
            rest -= part;
        }
    }
    return Quantity - rest;
}

// The candidate rows of each correction line: the first row and one past
// the last, by line.
QMap<int, QPair<int, int>> rowsByLine(const QVector<TReturnCandidate>& Rows)
{
    QMap<int, QPair<int, int>> out;
    for (int start = 0; start < Rows.size();) {
        int end = start;
        while (end < Rows.size() && Rows[end].LineId == Rows[start].LineId)
            ++end;
        out.insert(Rows[start].LineId, {start, end});
        start = end;
    }
    return out;
}

// One batch of one issue line, whatever its row number in this plan.
bool sameBatch(const TReturnCandidate& A, const TReturnCandidate& B)
{
    // Lp is left out because each read numbers the rows afresh, and a batch used up in the
    // meantime shifts those after it. The price is compared because the candidate query groups by
    // it as well.
    return A.LineId == B.LineId && A.IssueLineId == B.IssueLineId && A.SourceKind == B.SourceKind &&
           A.SourceLine == B.SourceLine && A.PurchasePrice == B.PurchasePrice;
}

// The plan's parts as the batches stand now (read under the invoice's
// hold): an automatic line takes again as much as the plan took for it, a
// split line keeps the user's parts where their batches still hold them.
QVector<TReturnPart> partsAsTheBatchesStand(Connection& C, int KfsId, const TReturnPlan& Plan)
{
    QMap<int, Decimal> planned;
    QHash<int, QString> goods;
    for (const TReturnPart& p : Plan.Parts) {
        // Parts of one line are added up: batches giving 2 and 3 make 5 planned for that line.
        planned[p.Row.LineId] += p.Quantity;
        goods.insert(p.Row.LineId, p.Row.CorrectedGoods);
    }
    if (planned.isEmpty())
        return {};
    // The same renewed receipt is passed as in planning. Otherwise the quantities it took back
    // earlier would count as gone, and renewing it could fail on its own old rows.
    const QVector<TReturnCandidate> rows = ReturnCandidates(C, KfsId, Plan.RenewedReceipt);
    const QMap<int, QPair<int, int>> byLine = rowsByLine(rows);
    QVector<TReturnPart> parts;
    for (auto it = planned.begin(); it != planned.end(); ++it) {
        const int line = it.key();
        // A line whose batches have all been used up is missing from the new rows. The empty range
        // then leads to the exception below and not to a silent omission.
        const QPair<int, int> range = byLine.value(line, {0, 0});
        if (!Plan.SplitLines.contains(line)) {
            // The batches may differ from the planned ones as long as the total is reached. If 6
            // was planned and only 4 can still be taken, the save stops with the message naming
            // both.
            const Decimal taken = takeInOrder(rows, range.first, range.second, it.value(), parts);
            if (taken < it.value())
                throw kel::KelException(ReturnTakenElsewhereText(goods.value(line), taken, it.value()));
            continue;
        }
        // Here the user chose the batches, so a part is not moved to another one even if that has
        // enough left.
        for (const TReturnPart& p : Plan.Parts) {
            if (p.Row.LineId != line)
                continue;
            const TReturnCandidate* now = nullptr;
            for (int i = range.first; i < range.second && !now; ++i)
                if (sameBatch(rows[i], p.Row))
                    now = &rows[i];
            // Both a batch that has vanished and one that holds too little stop the save; the
            // vanished one is reported with 0 left.
            if (!now || now->Left < p.Quantity)
                throw kel::KelException(
                    ReturnTakenElsewhereText(goods.value(line), now ? now->Left : Decimal(), p.Quantity));
            // The fresh row is stored, not the planned one, so its Lp belongs to the same
            // numbering as the others when the parts are sorted.
            parts.append({*now, p.Quantity});
        }
    }
    // In the order of the rows, as the plan wrote them.
    std::stable_sort(parts.begin(), parts.end(),
                     [](const TReturnPart& A, const TReturnPart& B) { return A.Row.Lp < B.Row.Lp; });
    return parts;
}

int writePlannedReturn(Connection& C, int KfsId, const Query& k, const TReturnPlan& Plan, int UserId,
                       const QString& Caption);

}  // namespace

QString ReturnShortfallQuestion(const QString& Goods, const Decimal& Returned, const Decimal& Left)
{
    // The single arg call matters because the goods name is free text: a place marker inside it is
    // not filled by the quantities that follow.
    return QStringLiteral("Korekta zmniejsza ilość towaru „%1” o %2, a z wydań do faktury wróci na magazyn tylko %3 "
                          "(reszta nie została wydana albo została już zwrócona).\r\n"
                          "Czy zapisać korektę z takim zwrotem towaru?")
        .arg(Goods, returnQuantityText(Returned), returnQuantityText(Left));
}

QString SplitOverdrawText(const QString& Goods, const Decimal& Taken, const Decimal& Left)
{
    // The sentence names the limit before the entry, so Left is passed ahead of Taken, the reverse
    // of the parameter order.
    return QStringLiteral("Z jednej dostawy towaru „%1” można zwrócić najwyżej %2, a wpisano %3.")
        .arg(Goods, returnQuantityText(Left), returnQuantityText(Taken));
}

QString ReturnTakenElsewhereText(const QString& Goods, const Decimal& Left, const Decimal& Planned)
{
    return QStringLiteral("W międzyczasie inna korekta tej faktury przyjęła na innym stanowisku zwrot towaru „%1” z "
                          "tych samych dostaw: do zwrotu pozostało %2, a ta korekta przyjmuje %3.\r\n"
                          "Korekta nie została zapisana. Zapisz ją ponownie.")
        .arg(Goods, returnQuantityText(Left), returnQuantityText(Planned));
}

QString SplitMismatchQuestion()
{
    return QStringLiteral("Niezgodna suma korygowanych ilości towarów z ilością zdeklarowaną w pozycji towarowej "
                          "korekty.\r\nCzy kontynułować operację?");
}

QString HandLinkedReceiptMessage()
{
    return QStringLiteral("Nie można automatycznie dokonać zmian w dokumencie magazynowym.\r\nponieważ do korekty "
                          "przywiązany jest ręcznie utworzony dokument");
}

// Each call starts over: the temporary table is rebuilt, row numbers restart at 1 and quantities
// entered for a split are lost. A batch of 10 with 4 returned comes out with 6 left, and one with
// all 10 returned does not come out at all. The table stays behind for SetSplitQuantity, SplitSum
// and the planner's split loop.
QVector<TReturnCandidate> ReturnCandidates(Connection& C, int KfsId, int RenewedReceipt)
{
    // Temporary objects live as long as the database session, so those of a previous call on this
    // connection may still exist and would make CREATE fail.
    execStatement(C, QStringLiteral("DROP SEQUENCE IF EXISTS TMP_LP_SEQ"));
    execStatement(C, QStringLiteral("CREATE TEMP SEQUENCE TMP_LP_SEQ START 1"));
    // In the statement built next, arg fills the lowest-numbered place first, so the correction id
    // goes to %1 although %2 stands earlier in the text. A negative receipt id becomes 0, meaning
    // that no receipt is being renewed and no earlier return is disregarded.
    execStatement(C, QStringLiteral("DROP TABLE IF EXISTS TMP_TOWARY_DO_ZZ"));
    // Both ids are integers the program holds, never typed text.
    execStatement(C, QStringLiteral("CREATE TEMP TABLE TMP_TOWARY_DO_ZZ AS ") +
                         QString::fromLatin1(CandidateSql).arg(KfsId).arg(std::max(0, RenewedReceipt)));
    // Reading from the table and not from the query again keeps LP equal to the number by which
    // SetSplitQuantity finds a row.
    Query q(C, QStringLiteral("SELECT * FROM TMP_TOWARY_DO_ZZ ORDER BY LP"));
    q.open();
    QVector<TReturnCandidate> rows;
    for (bool ok = q.first(); ok; ok = q.next())
        rows.append(candidateOf(q));
    return rows;
}

// The entry carries the sign of the correction: to return 2 pieces from a batch, -2 is stored. The
// planner takes only negative entries as parts. Lp must come from the latest ReturnCandidates
// call.
void SetSplitQuantity(Connection& C, int Lp, const Decimal& Quantity)
{
    execStatement(C, QStringLiteral("UPDATE TMP_TOWARY_DO_ZZ SET KOREKTA_ILOSCI = CAST(:Q AS numeric) WHERE LP = :LP"),
                  {Quantity.toString(), Lp});
}

// The sum keeps the sign of the entries, so it can be compared directly with the Declared
// quantity. A value that does not parse counts as zero.
Decimal SplitSum(Connection& C, int LineId)
{
    const QVariant v =
        queryValue(C, QStringLiteral("SELECT COALESCE(SUM(KOREKTA_ILOSCI), 0) FROM TMP_TOWARY_DO_ZZ WHERE ID = :ID"), {LineId});
    return Decimal::parse(v.toString()).value_or(Decimal());
}

// Decides whether a receipt is due, whether it is a new one or a renewal, and from which batches
// it takes. It writes no stock data, only the temporary table, and its dialogs run without the
// invoice's hold. For that reason WriteCorrectionReturn checks the parts again.
TReturnPlan PlanCorrectionReturn(Connection& C, const TReturnPlanInput& In, TReturnDialogs& Dialogs)
{
    TReturnPlan plan;
    const bool needed = ReceiptNeeded(C, In.KfsId);
    // A changed quantity goes on even when no receipt is due, because a receipt that already
    // exists may have to be rewritten.
    if (!needed && !In.QuantityChanged)
        return plan;
    const bool linked = HasLinkedReceipt(C, In.KfsId);
    int warehouse = -1;
    // An existing correction with a linked receipt is not asked for a warehouse; a renewed receipt
    // keeps its own.
    if (In.WasNew || !linked)
        warehouse = Dialogs.SelectReturnWarehouse();
    const bool renewing = In.QuantityChanged && !In.WasNew;
    // Without a chosen warehouse there is no return, except when an existing correction with
    // changed quantities has a linked receipt, where no choice was asked for.
    if (warehouse <= 0 && !(renewing && linked))
        return plan;
    plan.Renew = renewing;
    if (renewing) {
        plan.RenewedReceipt = AutomaticReceipt(C, In.KfsId);
        // Receipts are linked but none is automatic, so they were made by hand and are not
        // rewritten. The user is told and the plan ends without a return. With nothing linked, the
        // code goes on and a new receipt is planned.
        if (plan.RenewedReceipt <= 0 && linked) {
            Dialogs.InformReturn(HandLinkedReceiptMessage());
            plan.Renew = false;
            return plan;
        }
    }
    plan.Run = true;
    // The -1 of a renewal becomes 0 here; writing then reads the warehouse from the receipt
    // itself.
    plan.Warehouse = std::max(0, warehouse);
    const QVector<TReturnCandidate> rows = ReturnCandidates(C, In.KfsId, plan.RenewedReceipt);
    const QHash<int, TIssuedBy> issued = issuedBy(C, rows);
    const QMap<int, QPair<int, int>> byLine = rowsByLine(rows);
    // Every line with batches to take from, and every goods line the
    // correction lowers, in the order of the correction's lines.
    QMap<int, TLoweredLine> lowered;
    for (const TLoweredLine& l : LoweredGoodsLines(C, In.KfsId))
        lowered.insert(l.LineId, l);
    QList<int> lines = byLine.keys();
    // Adds the lowered goods lines that have no batch left, so that their shortfall is asked about
    // and they are not passed over.
    for (int id : lowered.keys())
        if (!byLine.contains(id))
            lines << id;
    std::sort(lines.begin(), lines.end());
    for (int id : lines) {
        const QPair<int, int> range = byLine.value(id, {0, 0});
        if (range.first < range.second) {
            const TReturnCandidate& first = rows[range.first];
            const TIssuedBy by = issued.value(first.InvoiceLineId);
            // The user is asked to split only when there is a real choice. A return of 3 from two
            // issue lines of 5 each needs a decision; if those two lines issued 3 together,
            // everything comes back and none is needed. A single issue line also counts as
            // automatic, its batches being taken in order.
            const bool automatic = by.Count == 0 || by.Quantity == first.Returned || by.Count == 1;
            if (!automatic) {
                // Marked before the dialog opens. At writing, the mark makes
                // partsAsTheBatchesStand keep the user's batches and not redistribute the total.
                plan.SplitLines << id;
                const TReturnSplitRequest request{first.LineId, first.CorrectedGoods, first.Declared};
                // The dialog opens again after an overdrawn batch or a refused mismatch. The table
                // is not rebuilt between rounds, so earlier entries remain. Leaving the dialog
                // ends the loop with neither parts nor a changed quantity for this line.
                while (Dialogs.SplitReturn(request)) {
                    // Read anew after each round, because the entries are in the table and not in
                    // the rows loaded earlier.
                    Query q(C, QStringLiteral("SELECT * FROM TMP_TOWARY_DO_ZZ WHERE ID = :ID ORDER BY LP"));
                    q.setParam(0, first.LineId);
                    q.open();
                    QVector<TReturnPart> split;
                    Decimal sum;
                    QString overdraw;
                    for (bool ok = q.first(); ok; ok = q.next()) {
                        const TReturnCandidate row = candidateOf(q);
                        const Decimal entered = q.field(QStringLiteral("KOREKTA_ILOSCI")).asDecimal();
                        // Every entry goes into the sum with its sign, while only negative ones
                        // become parts, with the sign turned: -2 gives a part of 2.
                        sum += entered;
                        if (entered < Decimal())
                            split.append({row, -entered});
                        // A batch gives back no more than it holds.
                        if (-entered > row.Left && overdraw.isEmpty())
                            overdraw = SplitOverdrawText(row.GoodsName, -entered, row.Left);
                    }
                    // Only the first overdrawn batch is reported. This limit cannot be confirmed
                    // away, unlike the mismatch below.
                    if (!overdraw.isEmpty()) {
                        Dialogs.InformReturn(overdraw);
                        continue;
                    }
                    // Entries of -2 and -3 match a declared -5 and pass without a question. For
                    // another sum the user decides, and a refusal leads back to the dialog.
                    if (sum == first.Declared || Dialogs.AskReturn(SplitMismatchQuestion())) {
                        plan.Parts += split;
                        // The accepted sum later replaces the line's ILOSC, so the correction
                        // states what was really split: -4 accepted against a declared -5 makes
                        // the line -4.
                        plan.LineChanges.append({first.LineId, sum});
                        break;
                    }
                }
                // A split line skips the shortfall question, since its difference was already
                // settled in the dialog.
                continue;
            }
        }
        // Batches in the query's order, each up to what it still holds.
        const Decimal returned = range.first < range.second ? rows[range.first].Returned : lowered.value(id).Returned;
        // A line without batches has an empty range, so nothing is taken and its whole quantity
        // counts as missing. Declining the question below ends the planning with an exception that
        // carries no text, so no plan reaches the caller.
        const Decimal taken = takeInOrder(rows, range.first, range.second, returned, plan.Parts);
        // A goods line that cannot come back whole (issued in part, never
        // issued, returned already) is not cut short unseen.
        if (lowered.contains(id) && taken < returned &&
            !Dialogs.AskReturn(ReturnShortfallQuestion(lowered.value(id).Goods, returned, taken)))
            throw kel::KelException(QString());
    }
    return plan;
}

// Must run in the transaction that saves the correction, as the locks taken here last until it
// ends. Returns the receipt's id, or -1 when the plan asks for no return, the correction is not
// found or nothing was left to write.
int WriteCorrectionReturn(Connection& C, int KfsId, const TReturnPlan& Plan, int UserId, const QString& Caption)
{
    if (!Plan.Run)
        return -1;
    // A missing invoice is read as 0, for which HoldInvoiceForReturn takes no lock.
    Query k(C, QStringLiteral("SELECT ID, X_FIRMA, DATA, COALESCE(X_FS, 0) FROM KFS WHERE ID = :ID"));
    k.setParam(0, KfsId);
    k.open();
    if (k.isEmpty())
        return -1;
    // The batches are read again under the invoice's hold: what another
    // correction of it returned since the plan counts now.
    HoldInvoiceForReturn(C, k.field(3).asInteger());
    // A copy, because the parts are replaced by freshly read ones while the warehouse, renewed
    // receipt and line changes stay as planned.
    TReturnPlan plan = Plan;
    plan.Parts = partsAsTheBatchesStand(C, KfsId, Plan);
    // Every goods item whose cost rows the return writes or deletes, at once
    // and before the first of them.
    QList<int> goods;
    for (const TReturnPart& p : plan.Parts)
        goods << p.Row.GoodsId;
    // The old receipt may hold goods that the new parts no longer contain, and their cost rows are
    // deleted too.
    if (plan.RenewedReceipt > 0)
        goods += ReceiptGoods(C, plan.RenewedReceipt);
    // Comes after the invoice's hold, in the order all saves are to follow: two saves taking these
    // locks in opposite orders could wait for each other.
    kel::stock::LockGoodsItems(C, goods);
    return writePlannedReturn(C, KfsId, k, plan, UserId, Caption);
}

namespace {

int writePlannedReturn(Connection& C, int KfsId, const Query& k, const TReturnPlan& Plan, int UserId,
                       const QString& Caption)
{
    // Stays -1 when there is neither a receipt to renew nor a part to return; the line changes are
    // written even then.
    int receipt = -1;
    int warehouse = Plan.Warehouse;
    if (Plan.RenewedReceipt > 0) {
        // A renewed receipt keeps its id, number and date; only its lines are replaced. If no
        // parts remain, it is left without lines.
        receipt = Plan.RenewedReceipt;
        warehouse = queryValue(C, QStringLiteral("SELECT X_MAGAZYN FROM PZ WHERE ID = :ID"), {receipt}).toInt();
        // The old lines give their pieces, cost rows and history back
        // before they go, so that they can be written again.
        const QString lines = QStringLiteral("(SELECT L.ID FROM PZ_X_TOWAR L WHERE L.X_PZ = :PZ)");
        // The deletions find their rows through the receipt's lines, so the lines themselves have
        // to go last.
        execStatement(C, QStringLiteral("DELETE FROM KOSZT WHERE WYD_TYP = 10 AND X_WYD_X_TOWAR IN ") + lines, {receipt});
        // Has to precede the deletion of the history, which is what tells the pieces of this
        // receipt. Clearing X_MAGAZYN takes them out of the warehouse until they are booked in
        // again.
        execStatement(C,
                      QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = NULL WHERE ID IN (SELECT H.X_NUMERSERYJNY "
                                     "FROM NUMERSERYJNYHIST H WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA IN ") +
                          lines + QLatin1Char(')'),
                      {receipt});
        execStatement(C, QStringLiteral("DELETE FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 10 AND X_POZYCJA IN ") + lines,
                      {receipt});
        execStatement(C, QStringLiteral("DELETE FROM PZ_X_TOWAR WHERE X_PZ = :PZ"), {receipt});
    } else if (!Plan.Parts.isEmpty()) {
        // Numbered in the correction date's year under the series lock,
        // which the save took with its other series.
        TNumberingRequest r;
        r.NumberingTable = QStringLiteral("PZ");
        // The same value is written to TYP_PRZYJECIA below, so the number comes from the series of
        // the receipt's own type.
        r.Subtype = 2;
        r.Date = k.field(QStringLiteral("DATA")).asDateTime();
        const TAssignedNumber n = NextDocumentNumber(C, r);
        Query pz(C, QStringLiteral("INSERT INTO PZ (TYP_PRZYJECIA, IDX, NR, DATA, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, X_WZ, "
                                   "B_AUTO) VALUES (2, :IDX, :NR, (SELECT DATA FROM KFS WHERE ID = :K), NULLIF(:F, 0), :M, :U, "
                                   ":WZ, TRUE) RETURNING ID"));
        // The values follow the order in which the markers first appear in the statement. The
        // receipt's X_WZ has room for one issue and gets that of the first part; the lines keep
        // their own issue line each.
        pz.setParams({n.Idx, n.Number, KfsId, k.field(QStringLiteral("X_FIRMA")).asInteger(), warehouse, UserId,
                      Plan.Parts.first().Row.IssueId});
        // Opened and not just executed, because RETURNING hands back the new id as a row.
        pz.open();
        receipt = pz.field(0).asInteger();
        execStatement(C, QStringLiteral("INSERT INTO PZ_X_KFS (X_PZ, X_KFS) VALUES (:P, :K)"), {receipt, KfsId});
    }
    // The receipt has no lines at this point, whether new or just emptied, so numbering can start
    // at 1.
    if (receipt > 0 && !Plan.Parts.isEmpty())
        AddReturnedLotLines(C, receipt, Plan.Parts, 1, warehouse, true);
    // Only lines that went through the split dialog have a change here; automatic lines keep the
    // quantity they were saved with.
    if (!Plan.LineChanges.isEmpty()) {
        QVector<int> ids;
        QVector<Decimal> changes;
        for (const auto& [id, change] : Plan.LineChanges) {
            ids << id;
            changes << change;
        }
        // unnest pairs the two arrays by position, so one statement updates all the lines. The
        // condition on X_KFS keeps it to lines of this correction.
        execStatement(C,
                      QStringLiteral("UPDATE KFS_X_POZYCJA P SET ILOSC = S.Q FROM unnest(CAST(:IDS AS integer[]), "
                                     "CAST(:QS AS numeric[])) AS S(ID, Q) WHERE P.ID = S.ID AND P.X_KFS = :K"),
                      {intArray(ids), decimalArray(changes), KfsId});
    }
    if (receipt > 0)
        LogUserAction(Right::CreateWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"), UserId,
                      QStringLiteral("Przyjęcie towaru do ") + QLatin1Char('"') + Caption + QLatin1Char('"'), C);
    return receipt;
}

}  // namespace

// Writes receipt lines, then cost rows, then serial numbers; the later steps find a line by
// receipt and LP, so the order is fixed and the numbers from FirstLp on must be free on that
// receipt. With WriteCost, parts of 2 at 10.00 and 1 at 13.00 give the correction line a cost of
// 33.00 and a purchase price of 11.0000.
void AddReturnedLotLines(Connection& C, int ReceiptId, const QVector<TReturnPart>& Parts, int FirstLp, int WarehouseId,
                         bool WriteCost)
{
    if (Parts.isEmpty())
        return;
    QVector<int> lp, goods, unit, issueLine, issue, sourceKind, sourceLine, line;
    QVector<Decimal> quantity, price;
    // The order of the parts decides which serial pieces each one gets. Two parts of 2 and 3 from
    // one issue line start at offsets 0 and 2, so they take its pieces 1 to 2 and 3 to 5.
    // Fractions are rounded down, as a piece is whole.
    for (int i = 0; i < Parts.size(); ++i) {
        const TReturnPart& p = Parts[i];
        lp << FirstLp + i;
        goods << p.Row.GoodsId;
        unit << p.Row.UnitId;
        issueLine << p.Row.IssueLineId;
        issue << p.Row.IssueId;
        sourceKind << p.Row.SourceKind;
        sourceLine << p.Row.SourceLine;
        line << p.Row.LineId;
        quantity << p.Quantity;
        price << p.Row.PurchasePrice;
    }
    const TNamedValues arrays{{QStringLiteral("LP"), intArray(lp)},
                              {QStringLiteral("T"), intArray(goods)},
                              {QStringLiteral("Q"), decimalArray(quantity)},
                              {QStringLiteral("J"), intArray(unit)},
                              {QStringLiteral("C"), decimalArray(price)},
                              {QStringLiteral("WX"), intArray(issueLine)},
                              {QStringLiteral("WZ"), intArray(issue)},
                              {QStringLiteral("ZT"), intArray(sourceKind)},
                              {QStringLiteral("ZD"), intArray(sourceLine)},
                              {QStringLiteral("KX"), intArray(line)}};
    // The column names after AS P follow the order of the arrays, and a value put in the wrong
    // place would still run when the types agree. All arrays have one element per part, because
    // unnest would fill a shorter one with NULL.
    const QString parts = QStringLiteral(
        "unnest(CAST(:LP AS integer[]), CAST(:T AS integer[]), CAST(:Q AS numeric[]), CAST(:J AS integer[]), "
        "CAST(:C AS numeric[]), CAST(:WX AS integer[]), CAST(:WZ AS integer[]), CAST(:ZT AS integer[]), "
        "CAST(:ZD AS integer[]), CAST(:KX AS integer[])) AS P(LP, X_TOWAR, ILOSC, X_JM, CENA, WXID, WZID, ZZTYP, ZZDOK, KXID)");
    // The receipt's id is kept apart, as the closing cost update concerns only the correction's
    // lines and uses the plain arrays.
    TNamedValues withReceipt = arrays;
    withReceipt.append({QStringLiteral("PZ"), ReceiptId});
    // 1. the receipt lines, in the parts' order
    runNamed(C,
                 QStringLiteral("INSERT INTO PZ_X_TOWAR (LP, X_PZ, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO, "
                                "X_WZ_X_TOWAR) SELECT P.LP, :PZ, P.X_TOWAR, P.ILOSC, P.X_JM, P.CENA, P.WXID FROM ") +
                     parts + QStringLiteral(" ORDER BY P.LP"),
                 withReceipt);
    // 2. one cost row each: the issue line is the source, the receipt line
    // takes it back, the batch's own source stays named.
    runNamed(C,
                 QStringLiteral("INSERT INTO KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, WYD_TYP, X_WYD_X_TOWAR, X_TOWAR, "
                                "ILOSC, CENAZAKUPU, KOSZT, DATA, ZZ_TYP, X_ZZ_X_TOWAR) "
                                "SELECT 11, P.WXID, 10, L.ID, P.X_TOWAR, P.ILOSC, P.CENA, ROUND(P.ILOSC * P.CENA, 2), "
                                "(SELECT R.DATA FROM PZ R WHERE R.ID = :PZ), P.ZZTYP, P.ZZDOK FROM ") +
                     parts + QStringLiteral(" JOIN PZ_X_TOWAR L ON L.X_PZ = :PZ AND L.LP = P.LP ORDER BY P.LP"),
                 withReceipt);
    // 3. the serial pieces: of each issue line the pieces it gave out and
    // no return took back yet, each part taking the next ones, as many as
    // it returns.
    runNamed(C,
                 QStringLiteral(
                     "WITH P AS (SELECT P.*, COALESCE(SUM(FLOOR(P.ILOSC)) OVER (PARTITION BY P.WXID ORDER BY P.LP "
                     "ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS OD FROM ") +
                     parts +
                     QStringLiteral(
                         " JOIN TOWAR T ON T.ID = P.X_TOWAR AND T.B_NUMSER), "
                         "S AS (SELECT H.X_NUMERSERYJNY, H.X_POZYCJA, "
                         "ROW_NUMBER() OVER (PARTITION BY H.X_POZYCJA ORDER BY H.ID) AS N "
                         "FROM NUMERSERYJNYHIST H WHERE H.TYPDOKUMENTU = 11 "
                         "AND H.X_POZYCJA IN (SELECT WXID FROM P) "
                         "AND H.X_DOKUMENT = (SELECT W.X_WZ FROM WZ_X_TOWAR W WHERE W.ID = H.X_POZYCJA) "
                         "AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST R WHERE R.X_NUMERSERYJNY = H.X_NUMERSERYJNY "
                         "AND R.TYPDOKUMENTU = 10 AND R.ID > H.ID)) "
                         "INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT) "
                         "SELECT S.X_NUMERSERYJNY, 10, L.ID, :PZ FROM P "
                         "JOIN PZ_X_TOWAR L ON L.X_PZ = :PZ AND L.LP = P.LP "
                         "JOIN S ON S.X_POZYCJA = P.WXID AND S.N > P.OD AND S.N <= P.OD + FLOOR(P.ILOSC) "
                         "ORDER BY P.LP, S.N"),
                 withReceipt);
    // Needs the history rows written just before, since it finds the pieces through them. It
    // covers all serial pieces booked to the receipt, including those of lines it had before this
    // call.
    execStatement(C,
                  QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = :M WHERE ID IN (SELECT H.X_NUMERSERYJNY "
                                 "FROM NUMERSERYJNYHIST H JOIN PZ_X_TOWAR L ON L.ID = H.X_POZYCJA "
                                 "WHERE H.TYPDOKUMENTU = 10 AND L.X_PZ = :PZ)"),
                  {WarehouseId, ReceiptId});
    // 4. a line returned from several batches costs what all its parts
    // cost, and its purchase price is that cost per piece.
    if (WriteCost)
        runNamed(C,
                     QStringLiteral("UPDATE KFS_X_POZYCJA K SET KOSZT = S.KOSZT, "
                                    "CENAZAKUPU = CASE WHEN S.ILOSC = 0 THEN 0 ELSE ROUND(S.KOSZT / S.ILOSC, 4) END "
                                    "FROM (SELECT P.KXID, SUM(ROUND(P.ILOSC * P.CENA, 2)) AS KOSZT, SUM(P.ILOSC) AS ILOSC "
                                    "FROM ") +
                         parts + QStringLiteral(" GROUP BY P.KXID) S WHERE K.ID = S.KXID"),
                     arrays);
}

}  // namespace kel::corrections
