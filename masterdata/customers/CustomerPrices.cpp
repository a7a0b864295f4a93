/*
 * Maintains a customer's special price list: rows of FIRMA_X_CENA are listed, added, copied,
 * deleted and given new terms, and one grid cell can be written alone. Each write goes through
 * asOneStep, so it takes effect whole or not at all, inside the caller's transaction or in one of
 * its own. Typed cell text passes through CellValue, which converts it, then CellRuleError, which
 * judges the converted value, and then WriteSpecialPriceCell, which repeats neither check.
 * SetSpecialTerms reports per goods item what changed; TermsAuditTexts turns that into sentences
 * and LogUserActions enters them in KELLOG. Nothing is kept between calls except what the database
 * holds.
 */
#include "masterdata/customers/CustomerPrices.h"

#include "core/Login.h"
#include "core/MirtRights.h"
#include "core/vornNetId.h"
#include "masterdata/customers/CustomerLogic.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace kel::customers {

using db::Connection;
using db::Query;

namespace {

// Carries the whole list as one bound value; the statements cast it to integer[] and match with =
// ANY, so their text stays the same for a batch of any length.
QVariant idArray(const QList<int>& Ids) { return QVariant::fromValue(Ids); }

// The column a cell writes and the type its value is bound as; the names
// come from this table only, never from outside.
struct TCellColumn {
    const char* Field;
    // Spliced into the CAST of the update, and also what CellValue branches on to choose how typed
    // text is converted.
    const char* Type;
};
constexpr TCellColumn CellColumns[] = {
    {"CENASPECJALNA", "numeric"}, {"CENASPECJALNA_BRUTTO", "numeric"}, {"B_NARZUT", "boolean"},
    {"NARZUT", "integer"},        {"X_WALUTA", "integer"},              {"X_RABAT", "integer"},
};

// The match ignores case, and callers use the Field of the returned entry rather than the text
// they passed in. nullptr means the column is not an editable price cell.
const TCellColumn* cellColumn(const QString& Field)
{
    for (const TCellColumn& c : CellColumns)
        if (Field.compare(QLatin1String(c.Field), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool isField(const QString& Field, const char* Name) { return Field.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0; }

// Runs Step under a savepoint of the caller's transaction (or in a
// transaction of its own on a connection outside one): a failure undoes
// the whole step and throws.
template <class Step>
void asOneStep(Connection& C, Step&& step)
{
    // The caller may already have other work in its transaction, so only a savepoint is set here.
    // In PostgreSQL a failed statement blocks the rest of the transaction until a rollback, and
    // rolling back to the savepoint keeps the earlier work usable.
    if (C.inTransaction()) {
        db::Savepoint sp(C);
        step();
        // Reached only when step returned normally; an exception skips it, as it skips the commit
        // in the other branch, and so the step is undone.
        sp.release();
    } else {
        db::TransactionGuard tx(C);
        step();
        tx.commit();
    }
}

// Runs the same statement once per batch and adds up the affected rows. All batches share one
// step: if the third fails, the first two are undone as well. Sql must use the parameters F and
// IDS.
int runBatches(Connection& Tx, const QString& Sql, int Customer, const QList<int>& GoodsIds, const TBatchSeen& Seen)
{
    int changed = 0;
    const QList<QList<int>> batches = GoodsBatches(GoodsIds);
    // Also the case when the ids were all zero; no savepoint or transaction is opened for nothing.
    if (batches.isEmpty())
        return 0;
    asOneStep(Tx, [&] {
        for (const QList<int>& ids : batches) {
            // Called before the batch's statement and inside the step, so an exception thrown by
            // Seen undoes the batches already run.
            if (Seen)
                Seen(ids);
            Query q(Tx, Sql);
            q.setParam(QStringLiteral("F"), Customer);
            q.setParam(QStringLiteral("IDS"), idArray(ids));
            changed += q.exec();
        }
    });
    return changed;
}

QString quotedName(const QString& S) { return QStringLiteral("\"%1\"").arg(S); }

// A statement that adds special price rows ran into a row another
// workstation added: told in words a clerk can act on.
template <class Step>
void addingRows(Step&& step)
{
    // Must wrap asOneStep from outside, as its callers do: the step is then already undone when
    // the error gets its new text. The SQLSTATE and the statement are carried over, so a caller
    // can still tell the cases apart.
    try {
        step();
    } catch (const db::DbError& e) {
        // PostgreSQL's unique_violation: the row to be added already exists.
        if (e.sqlState() == QLatin1String("23505"))
            throw db::DbError(SpecialPriceTakenMessage(), e.sqlState(), e.statement());
        // PostgreSQL's lock_not_available: another transaction holds a lock this statement could
        // not get.
        if (e.sqlState() == QLatin1String("55P03"))
            throw db::DbError(SpecialPriceBusyMessage(), e.sqlState(), e.statement());
        throw;
    }
}

} // namespace

QString SpecialPriceTakenMessage()
{
    return QStringLiteral("Inne stanowisko dodało właśnie ten towar do cennika specjalnego kontrahenta.\r\n"
                          "Towar może mieć tylko jedną cenę specjalną: odśwież cennik kontrahenta.");
}

QString SpecialPriceBusyMessage()
{
    return QStringLiteral("Cennik specjalny kontrahenta jest właśnie zmieniany na innym stanowisku.\r\n"
                          "Spróbuj ponownie, gdy tamte zmiany zostaną zapisane.");
}

bool MayEditPrices(Connection& C, int Customer, int User)
{
    // The right to edit price lists is enough for any customer. Without it the user must be linked
    // to this customer as salesperson, and that way is open only while WGWYSTAWIAJACYCH is off.
    if (HasRight(User, Right::EditPriceLists, false))
        return true;
    return !MirtValues.WGWYSTAWIAJACYCH && SalespersonLinked(C, Customer, User);
}

QString SpecialPriceListSql()
{
    // GRUPA_ID 0 lists goods of all groups. The lateral join works out the goods' group once per
    // row for the output, the filter and the name lookup alike. The left join keeps goods without
    // a group, shown as '<nieprzypisana>', while rows whose goods are absent from TOWAR or have an
    // id of 0 or less drop out.
    return QStringLiteral(
        "SELECT C.ID, C.X_FIRMA, C.X_TOWAR, C.CENASPECJALNA, C.CENASPECJALNA_BRUTTO, C.B_NARZUT, C.NARZUT, "
        "C.X_RABAT, C.X_WALUTA, G.GRUPA_ID, T.NAZWA, T.SYMBOL, (COALESCE(T.B_USLUGA, 0) > 0) AS B_USLUGA, "
        "T.ID AS TID, CAST(COALESCE(N.NAZWA, '<nieprzypisana>') AS varchar(100)) AS GRUPA "
        "FROM FIRMA_X_CENA C "
        "JOIN TOWAR T ON T.ID = C.X_TOWAR AND T.ID > 0 "
        "CROSS JOIN LATERAL (SELECT kel_get_grupatowaru_id(T.ID) AS GRUPA_ID) G "
        "LEFT JOIN GRUPATOWAROW N ON N.ID = G.GRUPA_ID "
        "WHERE C.X_FIRMA = CAST(:FIRMA_ID AS integer) "
        "AND (G.GRUPA_ID = CAST(:GRUPA_ID AS integer) OR CAST(:GRUPA_ID AS integer) = 0) "
        "ORDER BY T.NAZWA, T.SYMBOL, T.ID, C.ID");
}

int SpecialPriceCount(Connection& C, int Customer)
{
    // Counts the raw rows, without the join to TOWAR, so the number can be higher than the rows
    // SpecialPriceListSql shows.
    return db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM FIRMA_X_CENA WHERE X_FIRMA = :F"), {Customer}).toInt();
}

int SyncSpecialPrices(Connection& Tx, int Customer)
{
    int added = 0;
    addingRows([&] {
        asOneStep(Tx, [&] {
            // The database function does the work, and the integer it returns is passed on as the
            // number of added rows.
            added = db::queryValue(Tx, QStringLiteral("SELECT SYNHRONIZUJCENNIKFIRMY(:F)"), {Customer}).toInt();
        });
    });
    return added;
}

// Drops zeros and repeats and keeps the order of first appearance. With Size 2, the ids 5, 0, 7,
// 5, 9 become {5, 7} and {9}. The batches therefore share no id, so no goods item is handled twice
// or counted twice by the callers.
QList<QList<int>> GoodsBatches(const QList<int>& Ids, int Size)
{
    QList<QList<int>> out;
    QSet<int> seen;
    for (int id : Ids) {
        if (id == 0 || seen.contains(id))
            continue;
        seen.insert(id);
        // The empty test must come first, because last() may not be called on an empty list.
        if (out.isEmpty() || out.last().size() >= Size)
            out.append(QList<int>());
        out.last().append(id);
    }
    return out;
}

int AddSpecialPriceGoods(Connection& Tx, int Customer, const QList<int>& GoodsIds, const TBatchSeen& Seen)
{
    // Goods the customer has a row for already keep it: one goods item, one
    // special price.
    int added = 0;
    addingRows([&] {
        // Only the customer and goods columns are given; the others take the table's defaults. Ids
        // not found in TOWAR, or already on the list, add nothing, so the result can be lower than
        // the number of ids. NOT EXISTS cannot see another transaction's uncommitted row; a clash
        // with one surfaces as an error that addingRows translates.
        added = runBatches(Tx,
                      QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR) "
                                     "SELECT CAST(:F AS integer), T.ID FROM TOWAR T "
                                     "WHERE T.ID = ANY(CAST(:IDS AS integer[])) "
                                     "AND NOT EXISTS (SELECT 1 FROM FIRMA_X_CENA C "
                                     "WHERE C.X_FIRMA = CAST(:F AS integer) AND C.X_TOWAR = T.ID) ORDER BY T.ID"),
                      Customer, GoodsIds, Seen);
    });
    return added;
}

int DeleteSpecialPriceGoods(Connection& Tx, int Customer, const QList<int>& GoodsIds, const TBatchSeen& Seen)
{
    // Goods without a row for this customer are passed over and not counted.
    return runBatches(Tx,
                      QStringLiteral("DELETE FROM FIRMA_X_CENA WHERE X_FIRMA = :F "
                                     "AND X_TOWAR = ANY(CAST(:IDS AS integer[]))"),
                      Customer, GoodsIds, Seen);
}

int DeleteAllSpecialPrices(Connection& Tx, int Customer)
{
    int deleted = 0;
    // Takes every row of the customer, including those SpecialPriceListSql leaves out.
    asOneStep(Tx, [&] {
        Query q(Tx, QStringLiteral("DELETE FROM FIRMA_X_CENA WHERE X_FIRMA = :F"));
        q.setParam(QStringLiteral("F"), Customer);
        deleted = q.exec();
    });
    return deleted;
}

int CopySpecialPrices(Connection& Tx, int Customer, int Source)
{
    // Onto itself the delete would leave nothing to copy.
    if (Source == Customer || Source == 0)
        return 0;
    int copied = 0;
    // Delete and insert form one step, so when the insert fails the customer's former list comes
    // back. A source without rows is still copied: the customer ends with an empty list and the
    // result is 0.
    addingRows([&] { asOneStep(Tx, [&] {
        Query d(Tx, QStringLiteral("DELETE FROM FIRMA_X_CENA WHERE X_FIRMA = :F"));
        d.setParam(QStringLiteral("F"), Customer);
        d.exec();
        // Ordering by ID inserts the rows in the order the source received them.
        Query i(Tx, QStringLiteral("INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR, CENASPECJALNA, X_RABAT, B_NARZUT, NARZUT, X_WALUTA) "
                                   "SELECT CAST(:F AS integer), X_TOWAR, CENASPECJALNA, X_RABAT, B_NARZUT, NARZUT, X_WALUTA "
                                   "FROM FIRMA_X_CENA WHERE X_FIRMA = CAST(:S AS integer) ORDER BY ID"));
        i.setParam(QStringLiteral("F"), Customer);
        i.setParam(QStringLiteral("S"), Source);
        copied = i.exec();
    }); });
    return copied;
}

// Overwrites price, discount, markup flag, markup and currency together on rows that already
// exist; goods without a row are skipped and give no entry. A null term clears its column rather
// than keeping the old value. Each updated row yields an entry, even when nothing differs. The
// flags cover price, markup and discount; the currency is written but not compared.
QList<TTermsChange> SetSpecialTerms(Connection& Tx, int Customer, const QList<int>& GoodsIds, const TSpecialTerms& Terms,
                                    const TBatchSeen& Seen)
{
    QList<TTermsChange> out;
    const QList<QList<int>> batches = GoodsBatches(GoodsIds);
    if (batches.isEmpty())
        return out;
    // The rows as they were (O) beside the rows as written (C), so that the
    // audit names only what changed.
    const QString sql = QStringLiteral(
        "WITH O AS (SELECT ID, CENASPECJALNA, X_RABAT, B_NARZUT, NARZUT FROM FIRMA_X_CENA "
        "           WHERE X_FIRMA = :F AND X_TOWAR = ANY(CAST(:IDS AS integer[])) FOR UPDATE), "
        "U AS (UPDATE FIRMA_X_CENA C SET CENASPECJALNA = CAST(:P AS numeric), X_RABAT = CAST(:R AS integer), "
        "      B_NARZUT = CAST(:B AS boolean), NARZUT = CAST(:N AS integer), X_WALUTA = CAST(:W AS integer) "
        "      FROM O WHERE C.ID = O.ID "
        "      RETURNING C.X_TOWAR, (O.CENASPECJALNA IS DISTINCT FROM C.CENASPECJALNA) AS P_CHANGED, "
        "      (O.B_NARZUT IS DISTINCT FROM C.B_NARZUT OR O.NARZUT IS DISTINCT FROM C.NARZUT) AS M_CHANGED, "
        "      (O.X_RABAT IS DISTINCT FROM C.X_RABAT) AS R_CHANGED) "
        "SELECT T.NAZWA, T.SYMBOL, U.P_CHANGED, U.M_CHANGED, U.R_CHANGED FROM U JOIN TOWAR T ON T.ID = U.X_TOWAR "
        "ORDER BY T.NAZWA, T.SYMBOL, T.ID");
    // Goes as text with two decimals, which the statement casts to numeric, so no floating-point
    // value comes between.
    const QVariant price = Terms.Price.isNull() ? QVariant() : QVariant(Terms.Price.value<Decimal>().toString(2));
    asOneStep(Tx, [&] {
        for (const QList<int>& ids : batches) {
            if (Seen)
                Seen(ids);
            Query q(Tx, sql);
            q.setParam(QStringLiteral("F"), Customer);
            q.setParam(QStringLiteral("IDS"), idArray(ids));
            q.setParam(QStringLiteral("P"), price);
            q.setParam(QStringLiteral("R"), Terms.Discount.isNull() ? QVariant() : QVariant(Terms.Discount.toInt()));
            q.setParam(QStringLiteral("B"), Terms.IsMarkup);
            q.setParam(QStringLiteral("N"), Terms.Markup.isNull() ? QVariant() : QVariant(Terms.Markup.toInt()));
            q.setParam(QStringLiteral("W"), Terms.Currency.isNull() ? QVariant() : QVariant(Terms.Currency.toInt()));
            // Opened as a query although it updates, because the change flags come back as rows.
            // They are sorted by name within a batch, not across batches.
            q.open();
            for (bool more = q.first(); more; more = q.next())
                out.append({q.field(0).asString(), q.field(1).asString(), q.field(2).asBoolean(), q.field(3).asBoolean(),
                            q.field(4).asBoolean()});
        }
    });
    return out;
}

// ---- grid cells

bool IsSpecialPriceField(const QString& Field) { return cellColumn(Field) != nullptr; }

QString CellRuleError(const QString& Field, const QVariant& Value, bool RowIsMarkup)
{
    // Clearing a cell is allowed whichever way the row is priced.
    if (Value.isNull() || !Value.isValid())
        return {};
    // A row is priced either by amount or by markup, and RowIsMarkup says which; filling the other
    // column is refused before its sign is looked at. Zero passes in both. Other fields have no
    // rule here and return an empty text, which means accepted.
    if (isField(Field, "CENASPECJALNA")) {
        if (RowIsMarkup)
            return QStringLiteral("Cena jest określana przez podanie wartości procentowej narzutu!");
        if (Value.value<Decimal>().sign() < 0)
            return QStringLiteral("Cena nie może być ujemna!");

    } else if (isField(Field, "NARZUT")) {
        if (!RowIsMarkup)
            return QStringLiteral("Cena powinna zostać podana przez wartość!");
        if (Value.toInt() < 0)
            return QStringLiteral("Wartość procentowa narzutu nie może być ujemna!");
    }
    return {};
}

// Has three outcomes to keep apart: nullopt means the field or text is not usable, a null QVariant
// inside the optional means the cell is to be cleared, and anything else is the value to write.
std::optional<QVariant> CellValue(const QString& Field, const QVariant& Typed)
{
    const TCellColumn* c = cellColumn(Field);
    if (!c)
        return std::nullopt;
    const QString type = QLatin1String(c->Type);
    // This cell has no cleared state: an invalid or null value becomes false.
    if (type == QLatin1String("boolean"))
        return QVariant(Typed.toBool());
    if (isField(Field, "X_WALUTA") || isField(Field, "X_RABAT")) {
        // A cleared choice, or the empty row of the list.
        bool ok = false;
        const int id = Typed.toInt(&ok);
        return (!Typed.isValid() || Typed.isNull() || !ok || id == 0) ? QVariant() : QVariant(id);
    }
    QString text = Typed.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    if (type == QLatin1String("integer")) {
        // Lets a percentage be typed as shown: "12 %", also with a non-breaking space, gives 12. A
        // fraction such as "12,5" is refused, since toInt does not accept it.
        text.remove(QLatin1Char('%')).remove(QLatin1Char(' ')).remove(QChar(0x00A0));
        bool ok = false;
        const int v = text.toInt(&ok);
        return ok ? std::optional<QVariant>(QVariant(v)) : std::nullopt;
    }
    const std::optional<Decimal> d = Decimal::parseUserText(text);
    if (!d)
        return std::nullopt;
    // Brought to two decimals here, so the rule check and the write see the same amount.
    return QVariant::fromValue(d->rescaled(2));
}

void WriteSpecialPriceCell(Connection& Tx, int RowId, const QString& Field, const QVariant& Value)
{
    // Column and type cannot be bound as parameters, so they are spliced in from the table entry;
    // an unknown field throws before any SQL is built. Value is stored as given, so conversion and
    // rules are the caller's job beforehand.
    const TCellColumn* c = cellColumn(Field);
    if (!c)
        throw db::DbError(QStringLiteral("Kolumna %1 nie należy do cennika kontrahenta.").arg(Field));
    asOneStep(Tx, [&] {
        Query q(Tx, QStringLiteral("UPDATE FIRMA_X_CENA SET %1 = CAST(:V AS %2) WHERE ID = :ID")
                        .arg(QLatin1String(c->Field), QLatin1String(c->Type)));
        QVariant v = Value;
        // A Decimal is bound as its text and the CAST in the statement makes it numeric; other
        // types are bound unchanged.
        if (v.metaType() == QMetaType::fromType<Decimal>())
            v = v.value<Decimal>().toString();
        q.setParam(QStringLiteral("V"), v);
        q.setParam(QStringLiteral("ID"), RowId);
        q.exec();
    });
}

// ---- minimum price

std::optional<Decimal> MinimumAbove(Connection& C, const QList<int>& GoodsIds, TSpecialPriceBasis Basis,
                                    const Decimal& Value)
{
    // One Value is applied to all the goods, and the result is the highest minimum among those it
    // would undercut. For a gross 12.00 at 23% VAT the net is 1200 / 123 = 9.76, so a minimum of
    // 10.00 is returned, while goods with a minimum of 9.00 do not count.
    QList<int> ids = GoodsIds;
    ids.removeAll(0);
    if (ids.isEmpty())
        return std::nullopt;
    // The net price each goods item gets, in numeric and rounded to the
    // grosz as documents round it: the gross less the goods' VAT, the
    // markup over the purchase price as CENA_TOWARU takes it.
    const QVariant v = db::queryValue(
        C,
        QStringLiteral("SELECT MAX(N.MINIMUM) FROM ("
                       "  SELECT COALESCE(T.CENA_MIN, 0.00) AS MINIMUM, "
                       "    CASE CAST(:B AS integer) "
                       "      WHEN 1 THEN round(CAST(:V AS numeric) * 100 / (100 + COALESCE(V.VAT, 0)), 2) "
                       "      WHEN 2 THEN CASE WHEN COALESCE(T.CENA_ZAKUPU, 0) > 0 "
                       "        THEN CENA_TOWARU(NULL, T.CENA_ZAKUPU, true, CAST(CAST(:V AS numeric) AS integer)) END "
                       "      ELSE CAST(:V AS numeric) END AS NETTO "
                       "  FROM TOWAR T LEFT JOIN VAT V ON V.ID = T.X_VAT "
                       "  WHERE T.ID = ANY(CAST(:IDS AS integer[]))) N "
                       "WHERE N.MINIMUM > N.NETTO"),
        {static_cast<int>(Basis), Value.toString(),
         idArray(ids)});
    // MAX over no rows is null: no goods item falls below its minimum. Goods judged by markup
    // without a purchase price have a null net price, so the comparison leaves them out too.
    if (v.isNull())
        return std::nullopt;
    return Decimal::parse(v.toString());
}

std::optional<Decimal> MinimumAbove(Connection& C, const QList<int>& GoodsIds, const Decimal& Price)
{
    return MinimumAbove(C, GoodsIds, TSpecialPriceBasis::Net, Price);
}

QString MinimumText(const Decimal& Minimum)
{
    // Shows the amount with two decimals and a decimal comma: 10.5 reads "10,50".
    return Minimum.toString(2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString BelowMinimumMessage(const Decimal& Minimum)
{
    return QStringLiteral("Wpisana cena specjalna dla klienta jest mniejsza\r\nod ceny minimalnej w cenniku głównym (%1)."
                          "\r\nPrzy zapisie danych wymagana będzie akceptacja\r\nosoby z uprawnieniem modyfikacji "
                          "cennika głównego.")
        .arg(MinimumText(Minimum));
}

QString AcceptanceMessage()
{
    return QStringLiteral("Dokonano modyfikacji cen, które wymagają\r\nakceptacji osoby z uprawnieniem edycji cennnika głównego");
}

QString AcceptanceRefusedMessage() { return QStringLiteral("Nie można zapisać zmian bez wymaganej akceptacji"); }

// ---- audit

QString SpecialPriceAuditText(const QString& ShortName, const QString& Goods, const QString& Symbol)
{
    // The arg overload with several strings replaces all markers in one pass, so a "%2" inside a
    // customer's or goods' name stays as it is.
    return QStringLiteral("Modyfikacja kontrahenta %1 - zmiana ceny specjalnej towaru %2 [%3]").arg(ShortName, Goods, Symbol);
}

QString MarkupAuditText(const QString& ShortName, const QString& Goods, const QString& Symbol)
{
    return QStringLiteral("Modyfikacja kontrahenta %1 - zmiana narzutu towaru %2 [%3]").arg(quotedName(ShortName), Goods, Symbol);
}

QString DiscountAuditText(const QString& ShortName, const QString& Goods, const QString& Symbol)
{
    return QStringLiteral("Modyfikacja kontrahenta %1 - zmiana rabatu dla towaru %2 [%3]").arg(quotedName(ShortName), Goods, Symbol);
}

QStringList TermsAuditTexts(const QString& ShortName, const QList<TTermsChange>& Changes)
{
    QStringList out;
    // A goods item gives up to three texts, in the order price, markup, discount, and none when no
    // flag is set. A change of price and discount gives two.
    for (const TTermsChange& c : Changes) {
        if (c.Price)
            out << SpecialPriceAuditText(ShortName, c.Goods, c.Symbol);
        if (c.Markup)
            out << MarkupAuditText(ShortName, c.Goods, c.Symbol);
        if (c.Discount)
            out << DiscountAuditText(ShortName, c.Goods, c.Symbol);
    }
    return out;
}

void LogUserActions(::Right Right, const QString& Group, int User, const QStringList& Texts, Connection& C)
{
    // With the log switched off or nothing to tell, the database is not touched.
    if (!AuditLogActive || Texts.isEmpty())
        return;
    // The texts travel as one bound JSON array, entered in their order.
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(Texts)).toJson(QJsonDocument::Compact));
    // Runs on the connection passed in, so inside a caller's transaction the entries disappear if
    // that transaction is rolled back. WITH ORDINALITY numbers the array elements, which lets
    // ORDER BY keep the order of Texts. CURRENT_TIMESTAMP is the transaction's start time, so all
    // entries of a call carry the same CZAS and cannot be ordered by it.
    asOneStep(C, [&] {
        Query q(C, QStringLiteral("INSERT INTO KELLOG (CZAS, X_PRAWA, X_UZYTKOWNIK, OPIS, GRUPA, STANOWISKO) "
                                  "SELECT CURRENT_TIMESTAMP, :P, :U, E.OPIS, :G, :S "
                                  "FROM json_array_elements_text(CAST(:T AS json)) WITH ORDINALITY AS E(OPIS, N) "
                                  "ORDER BY E.N"));
        q.setParam(QStringLiteral("P"), RightId(Right));
        q.setParam(QStringLiteral("U"), User);
        q.setParam(QStringLiteral("G"), Group);
        q.setParam(QStringLiteral("S"), GetLocalComputerName());
        q.setParam(QStringLiteral("T"), json);
        q.exec();
    });
}

// ---- price-list choice

int CustomerPriceList(Connection& C, int Customer)
{
    // A null result converts to 0, the same value StoreCustomerPriceList takes as nothing to
    // store.
    return db::queryValue(C, QStringLiteral("SELECT X_CENNIK FROM FIRMA_X_CENNIK WHERE X_FIRMA = :F"), {Customer}).toInt();
}

void StoreCustomerPriceList(Connection& Tx, int Customer, int PriceList)
{
    // 0 does not remove a stored choice; it leaves whatever is there untouched.
    if (PriceList == 0)
        return;
    asOneStep(Tx, [&] {
        db::queryValue(Tx, QStringLiteral("SELECT INSERT_OR_UPDATE_FIRMA_X_CENNIK(:F, :C)"), {Customer, PriceList});
    });
}

} // namespace kel::customers
