#include "masterdata/goodslist/GoodsListLogic.h"

#include "core/MirtRights.h"
#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/ListFilter.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::goodslist {

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

QString arrayParam(const QList<int>& Ids)
{
    QStringList parts;
    for (int id : Ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The name of a dictionary entry the goods item names by its id in Field:
// the dictionary (units, VAT rates, currencies, barcode kinds: a few rows)
// is read once per statement into a map by id, and every row of the list
// looks its entry up there instead of in the table.
QString dictionaryName(const char* Table, const char* Column, const char* Field)
{
    return QStringLiteral("((SELECT jsonb_object_agg(D.ID, D.%2) FROM %1 D) ->> CAST(T.%3 AS text))")
        .arg(QLatin1String(Table), QLatin1String(Column), QLatin1String(Field));
}

} // namespace

QString GoodsAuditGroup()
{
    return QStringLiteral("Kartoteka towarów");
}

QString FeatureField(int DefinitionId)
{
    return DefinitionId < 0 ? QStringLiteral("C_M%1").arg(-DefinitionId) : QStringLiteral("C_%1").arg(DefinitionId);
}

QVector<TFeatureColumn> FeatureColumns(Connection& C)
{
    Query q(C, QStringLiteral("SELECT ID, NAZWA FROM CECHA_DEFINICJA ORDER BY NAZWA, ID"));
    q.open();
    QVector<TFeatureColumn> out;
    for (bool more = q.first(); more; more = q.next()) {
        const int id = q.field(0).asInteger();
        out.push_back({id, q.field(1).asString(), FeatureField(id)});
    }
    return out;
}

QString GoodsListFilterSql(const QString& Alias)
{
    const QString a = Alias + QLatin1Char('.');
    const QString texts = QStringLiteral("KEL_TOWAR_SZUKANE(%1NAZWA, %1SYMBOL, %1KODKRESKOWY)").arg(a);
    const QString longest = QStringLiteral("KEL_NAJDLUZSZA_CZESC(%1)").arg(kel::goods::GoodsFilterPartsSql());
    const QString typed = QStringLiteral("COALESCE(CAST(:FILTER AS text), '')");
    return QStringLiteral(
               // An empty box (or wildcards only) lets through every item
               // with any of the three texts, as the tests below would.
               "(CASE WHEN %1 THEN (%2NAZWA IS NOT NULL OR %2SYMBOL IS NOT NULL OR %2KODKRESKOWY IS NOT NULL) "
               // The candidates: the three texts in capitals through their
               // trigram index (TOWAR_SZUKANE_IDX) hold the whole text, or
               // the longest word of the word filter. A row the tests take
               // is always among them; the tests decide. Fewer than three
               // characters give no trigram to look for, and a "_" of a
               // word may stand for the "ß" that is "SS" in capitals: such
               // a filter goes without the index. Every parameter is known
               // when the server plans the statement, so it keeps only the
               // branch the filter takes.
               "ELSE (CASE WHEN COALESCE(CAST(:FILTER_WORDS AS boolean), false) "
               "THEN (strpos(%4, '_') > 0 OR length(btrim(%4, '%')) < 3 OR %3 LIKE upper(%4)) "
               "ELSE (length(btrim(%5, '%')) < 3 OR %3 LIKE upper('%' || %5 || '%')) END) "
               "AND %6 END)")
        .arg(kel::db::FilterTakesAll(), a, texts, longest, typed, kel::goods::GoodsTextFilterSql(Alias));
}

QString GoodsListSql(const QVector<TFeatureColumn>& Features, const QSet<int>& Unread)
{
    // The ticked warehouses the user may see for right 410, worked out once
    // per statement: each goods item then reads its stock rows of just
    // those warehouses through TOWAR_X_MAGAZYN_UK, none when none is ticked.
    const QString checked = QStringLiteral(
        "ARRAY(SELECT I.ID FROM GET_IDS(CAST(:MAGAZYN_ID AS text), ',') I "
        "WHERE I.ID IN (SELECT M.ID FROM GET_MAGAZYN(CAST(:X_UZYTKOWNIK AS integer), CAST(:X_PRAWA AS integer)) M))");
    // What the sales orders not yet fulfilled reserve of each goods item,
    // summed once per statement over the open order lines only: an item
    // without any costs a look-up in that map, not a pass over the orders.
    const QString reservations = QStringLiteral(
        "(SELECT jsonb_object_agg(R.X_TOWAR, CAST(R.ILOSC AS text)) FROM (SELECT P.X_TOWAR, SUM(P.ILOSC) AS ILOSC "
        "FROM ZO_X_TOWAR P JOIN ZO ON ZO.ID = P.X_ZO WHERE NOT COALESCE(ZO.B_ZREALIZOWANE, false) "
        "AND P.X_TOWAR IS NOT NULL GROUP BY P.X_TOWAR) R)");
    // The columns the window shows or asks for; the stock, kind and limit
    // columns the selection below needs stay on the server, every value
    // sent for each of a whole register's goods being time of the read.
    QStringList shown;
    for (const char* c : {"ID", "NAZWA", "SYMBOL", "ILOSC", "REZERWACJA", "ZNACZNIK", "USLUGA", "CZY_NUMERY", "OPAKOWANIE",
                          "BATERIA", "UWAGI_DOKUMENTOW", "ZAMIENNIK", "KOLOR", "WAGA_JM", "SYMBOL_PRODUCENTA", "CLO_STAWKA",
                          "PKWIU", "PCB", "KODKRESKOWY", "RODZAJ_KODU", "KODTOWARU", "JEDNOSTKA", "VAT", "WALUTA", "CENA",
                          "CENA_1", "CENA_2", "B_CENA_PROMOCYJNA", "CENA_PROMOCYJNA", "CENA_ZAKUPU", "CENA_MIN", "CENA_MAX",
                          "CENA_NARZUT", "NARZUT", "SHOPER_1", "SHOPER_2", "SHOPER_3"})
        shown << QStringLiteral("TW.") + QLatin1String(c);
    QString sql = QStringLiteral(
        "SELECT %8/*PIVOT_TABLE_COLUMN*/ FROM ("
        "SELECT T.ID, T.NAZWA, T.SYMBOL, T.B_USLUGA, T.UKRYTY, T.X_TOWAR, T.B_NUMSER, "
        "T.B_MINIMALNY, T.STAN_MINIMALNY, T.B_MAKSYMALNY, T.STAN_MAKSYMALNY, "
        "COALESCE(S.ILOSC, 0) AS STAN_RAW, "
        "CASE WHEN COALESCE(T.B_USLUGA, 0) > 0 THEN NULL ELSE CAST(COALESCE(S.ILOSC, 0) AS numeric(15,3)) END AS ILOSC, "
        "CAST(COALESCE(CAST(%7 ->> CAST(T.ID AS text) AS numeric), 0) AS numeric(15,3)) AS REZERWACJA, "
        "CASE WHEN COALESCE(CAST(:MAGAZYN_ALL AS boolean), false) THEN NULL "
        "     WHEN COALESCE(T.B_MINIMALNY, false) AND COALESCE(S.ILOSC, 0) < T.STAN_MINIMALNY THEN false "
        "     WHEN COALESCE(T.B_MAKSYMALNY, false) AND COALESCE(S.ILOSC, 0) > T.STAN_MAKSYMALNY THEN true "
        "     ELSE NULL END AS ZNACZNIK, "
        "COALESCE(T.B_USLUGA, 0) > 0 AS USLUGA, "
        "CASE WHEN NOT COALESCE(T.B_NUMSER, false) THEN 0 "
        "     WHEN EXISTS (SELECT 1 FROM NUMERSERYJNY N WHERE N.X_TOWAR = T.ID AND N.X_MAGAZYN IS NOT NULL "
        "                  AND (COALESCE(CAST(:MAGAZYN_ALL AS boolean), false) OR N.X_MAGAZYN = ANY (%1))) THEN 1 "
        "     ELSE -1 END AS CZY_NUMERY, "
        "CASE WHEN EXISTS (SELECT 1 FROM TOWAR_X_OPAKOWANIE O WHERE O.X_TOWAR = T.ID) THEN 1 ELSE 0 END AS OPAKOWANIE, "
        "CASE WHEN EXISTS (SELECT 1 FROM TOWAR_X_BATERIA B WHERE B.X_TOWAR = T.ID) THEN 1 ELSE 0 END AS BATERIA, "
        "CAST('....' AS varchar(10)) AS UWAGI_DOKUMENTOW, "
        // Few goods have a replacement: only those look it up.
        "CASE WHEN T.X_TOWAR IS NULL THEN NULL ELSE (SELECT Z.NAZWA || ' [' || TRIM(COALESCE(Z.SYMBOL, '')) || ']' "
        "  FROM TOWAR Z WHERE Z.ID = T.X_TOWAR) END AS ZAMIENNIK, "
        "T.KOLOR, T.WAGA_JM, T.SYMBOL_PRODUCENTA, T.CLO_STAWKA, T.PKWIU, T.PCB, T.KODKRESKOWY, "
        "%3 AS RODZAJ_KODU, T.KODTOWARU, %4 AS JEDNOSTKA, %5 AS VAT, %6 AS WALUTA, "
        "T.CENA, T.CENA_1, T.CENA_2, T.B_CENA_PROMOCYJNA, T.CENA_PROMOCYJNA, T.CENA_ZAKUPU, T.CENA_MIN, "
        "T.CENA_MAX, CENA_TOWARU(T.CENA, T.CENA_ZAKUPU, T.B_NARZUT, T.NARZUT) AS CENA_NARZUT, T.NARZUT, "
        "T.SHOPER_1, T.SHOPER_2, T.SHOPER_3 "
        // The goods are walked in the list's order through TOWAR_LISTA_IDX
        // and each one's facts are looked up by its id, so that a cursor
        // hands out the first rows without aggregating whole tables first.
        "FROM TOWAR T "
        // With no warehouse ticked the server skips the look-up altogether.
        "LEFT JOIN LATERAL (SELECT SUM(S.ILOSC) AS ILOSC FROM TOWAR_X_MAGAZYN S "
        "           WHERE S.X_TOWAR = T.ID AND S.X_MAGAZYN = ANY (%1) AND cardinality(%1) > 0) S ON true "
        "WHERE T.ID > 0 AND %2 "
        "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(T.UKRYTY, false)) "
        "AND (CASE WHEN COALESCE(CAST(:B_USLUGA AS integer), 0) = 0 THEN COALESCE(T.B_USLUGA, 0) = 0 "
        "          ELSE COALESCE(T.B_USLUGA, 0) > 0 END) "
        // Groups: all with goods without a group, any group, a ticked one,
        // or none at all.
        "AND ((COALESCE(CAST(:GRUPA_ALL AS boolean), false) AND COALESCE(CAST(:BEZ_GRUPY AS boolean), false)) "
        "  OR (COALESCE(CAST(:GRUPA_ALL AS boolean), false) "
        "      AND EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = T.ID)) "
        "  OR EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = T.ID AND G.X_GRUPATOWAROW IN "
        "             (SELECT I.ID FROM GET_IDS(CAST(:GRUPA_ID AS text), ',') I)) "
        "  OR (COALESCE(CAST(:BEZ_GRUPY AS boolean), false) "
        "      AND NOT EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = T.ID))) "
        ") TW/*PIVOT_TABLE_CECHY*/ "
        "WHERE (COALESCE(TW.B_USLUGA, 0) > 0 OR COALESCE(CAST(:ZEROWE AS boolean), false) OR TW.STAN_RAW <> 0) "
        "AND (COALESCE(CAST(:PRZEKR_ALL AS boolean), true) "
        "  OR (COALESCE(TW.B_MINIMALNY, false) AND TW.STAN_RAW < TW.STAN_MINIMALNY) "
        "  OR (COALESCE(TW.B_MAKSYMALNY, false) AND TW.STAN_RAW > TW.STAN_MAKSYMALNY)) "
        "ORDER BY TW.NAZWA, TW.SYMBOL, TW.ID")
                      .arg(checked, GoodsListFilterSql(QStringLiteral("T")), dictionaryName("KOD_KRESKOWY", "NAZWA", "X_KOD_KRESKOWY"),
                           dictionaryName("JEDNOSTKAMIARY", "NAZWA", "X_JEDNOSTKAMIARY"),
                           dictionaryName("VAT", "SYMBOL", "X_VAT"), dictionaryName("WALUTA", "SYMBOL", "X_WALUTA"),
                           reservations, shown.join(QStringLiteral(", ")));
    if (Features.isEmpty()) {
        sql.replace(QStringLiteral("/*PIVOT_TABLE_COLUMN*/"), QString());
        sql.replace(QStringLiteral("/*PIVOT_TABLE_CECHY*/"), QString());
        return sql;
    }
    // One aggregate per definition, picked by the definition's integer id:
    // no name of a feature ever becomes part of the statement. Only goods
    // features count (customers' features share the table). Looking up each
    // item's features is most of what the server does for the list, so an
    // unread feature is a typed Null, and with none read there is no look-up.
    QStringList columns, aggregates;
    for (const TFeatureColumn& f : Features) {
        if (Unread.contains(f.Id)) {
            columns << QStringLiteral("CAST(NULL AS varchar(255)) AS ") + f.Field;
            continue;
        }
        columns << QStringLiteral("CECHA_3.") + f.Field;
        aggregates << QStringLiteral("CAST(KEL_CONCAT(CASE WHEN C.X_CECHA_DEFINICJA = %1 THEN CAST(C.WARTOSC AS "
                                     "varchar(200)) END) AS varchar(255)) AS %2")
                          .arg(f.Id)
                          .arg(f.Field);
    }
    sql.replace(QStringLiteral("/*PIVOT_TABLE_COLUMN*/"), QStringLiteral(", ") + columns.join(QStringLiteral(", ")));
    sql.replace(QStringLiteral("/*PIVOT_TABLE_CECHY*/"),
                aggregates.isEmpty()
                    ? QString()
                    // One aggregate row per goods item (Null values when it
                    // has no feature), without grouping a single item's rows.
                    : QStringLiteral(" LEFT JOIN LATERAL (SELECT %1 FROM CECHA C WHERE C.RODZAJ = 1 "
                                     "AND C.X_ELEMENT = TW.ID) CECHA_3 ON true")
                          .arg(aggregates.join(QStringLiteral(", "))));
    return sql;
}

QString ReplacementsSql()
{
    return QStringLiteral(
        "SELECT T.ID, T.NAZWA, T.SYMBOL, "
        "CAST(COALESCE((SELECT SUM(S.ILOSC) FROM TOWAR_X_MAGAZYN S WHERE S.X_TOWAR = T.ID "
        "  AND (COALESCE(CAST(:MAGAZYN_ALL AS boolean), false) "
        "       OR S.X_MAGAZYN IN (SELECT I.ID FROM GET_IDS(CAST(:MAGAZYN_ID AS text), ',') I))), 0) "
        "  AS numeric(15,3)) AS ILOSC "
        "FROM TOWAR T WHERE T.X_TOWAR = CAST(:TOWAR AS integer) AND T.ID > 0 ORDER BY T.NAZWA, T.SYMBOL, T.ID");
}

QString WarehousePanelSql()
{
    return QStringLiteral("SELECT M.ID, M.NAZWA FROM GET_MAGAZYN(CAST(:U AS integer), 410) M "
                          "WHERE COALESCE(M.B_AKTYWNY, true) ORDER BY M.NAZWA, M.ID");
}

QString JoinIds(const QList<int>& Ids)
{
    QStringList parts;
    for (int id : Ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

QList<int> SplitIdList(const QString& Text)
{
    QList<int> out;
    for (const QString& part : Text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && !out.contains(id))
            out << id;
    }
    return out;
}

// ---- delete

namespace {

// Where documents and stock records name a goods item (the same records a
// merge of two goods moves over).
const char* const kGoodsReferences[][2] = {
    {"DD_X_TOWAR", "X_TOWARW"},   {"DD_X_TOWAR", "X_TOWARP"},          {"DZ", "X_TOWAR"},
    {"DZ_X_POZYCJA", "X_TOWAR"},  {"FS_X_POZYCJA", "X_TOWAR"},         {"FS_X_POZYCJADODATKOWA", "X_TOWAR"},
    {"FZ_X_POZYCJA", "X_TOWAR"},  {"IW_X_TOWAR", "X_TOWAR"},           {"KFS_X_POZYCJA", "X_TOWAR"},
    {"KFS_X_POZYCJADODATKOWA", "X_TOWAR"}, {"KFZ_X_POZYCJA", "X_TOWAR"}, {"MM_X_TOWAR", "X_TOWAR"},
    {"NUMERSERYJNY", "X_TOWAR"},  {"PZ_X_TOWAR", "X_TOWAR"},           {"WZ_X_TOWAR", "X_TOWAR"},
    {"ZO_X_TOWAR", "X_TOWAR"},    {"ZMO_X_POZYCJA", "X_TOWAR"},        {"ZMW_X_POZYCJA", "X_TOWAR"},
    {"OS_X_POZYCJA", "X_TOWAR"},  {"RE", "X_TOWAR"},                   {"RE_X_TOWAR", "X_TOWAR"},
    {"KOSZT", "X_TOWAR"},
};

QString deleteGoodsSql()
{
    QStringList guards;
    for (const auto& r : kGoodsReferences)
        guards << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 R WHERE R.%2 = CAST(:ID AS integer))")
                      .arg(QString::fromLatin1(r[0]), QString::fromLatin1(r[1]));
    return QStringLiteral("DELETE FROM TOWAR WHERE ID = CAST(:ID AS integer) AND ") + guards.join(QStringLiteral(" AND "));
}

} // namespace

QString GoodsDeletionAuditText(const QString& Name)
{
    return QStringLiteral("Usunięcie towaru \"%1\"").arg(Name);
}

TGoodsDeleteOutcome DeleteGoods(Connection& C, const QList<int>& Ids, int UserId, const std::function<void()>& Step)
{
    TGoodsDeleteOutcome out;
    // Inside the caller's transaction every item's lock is held to its end:
    // all of them are taken at once, in the global order, so that deleting
    // several items never holds one while it waits for another. A wait that
    // runs out leaves each delete to try its own item.
    if (C.inTransaction() && Ids.size() > 1) {
        QStringList ids;
        for (int id : Ids)
            ids << QString::number(id);
        kel::db::RunUnderSavepoint(C, [&] {
            Query lock(C, QStringLiteral("SELECT KEL_LOCK_TOWARY(CAST(:IDS AS integer[]))"));
            lock.setParam(QStringLiteral("IDS"), QLatin1Char('{') + ids.join(QLatin1Char(',')) + QLatin1Char('}'));
            lock.open();
        });
    }
    for (int id : Ids) {
        if (Step)
            Step();
        Query row(C, QStringLiteral("SELECT NAZWA FROM TOWAR WHERE ID = :ID"));
        row.setParam(QStringLiteral("ID"), id);
        row.open();
        if (row.isEmpty())
            continue;
        const QString name = row.field(0).asString();
        // Each delete stands alone: a refusal (documents use the goods, or a
        // goods card open elsewhere holds the row until the main
        // connection's lock timeout ends the wait) leaves the others and the
        // connection usable.
        // Document lines keep no foreign key to the goods, so the statement
        // itself leaves a used item alone instead of orphaning its lines.
        int removed = 0;
        auto remove = [&] {
            Query del(C, deleteGoodsSql());
            del.setParam(QStringLiteral("ID"), id);
            removed = del.exec();
            // Its stock rows per warehouse go with it in the same step, or
            // the stock lists would show a goods item that is no more.
            if (removed > 0) {
                // Under the item's lock, as every writer of stock rows.
                Query lock(C, QStringLiteral("SELECT KEL_LOCK_TOWARY(ARRAY[CAST(:ID AS integer)])"));
                lock.setParam(QStringLiteral("ID"), id);
                lock.open();
                Query stock(C, QStringLiteral("DELETE FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :ID"));
                stock.setParam(QStringLiteral("ID"), id);
                stock.exec();
            }
        };
        bool done = true;
        if (C.inTransaction()) {
            done = kel::db::RunUnderSavepoint(C, remove);
        } else {
            try {
                kel::db::TransactionGuard tx(C);
                remove();
                tx.commit();
            } catch (const DbError&) {
                done = false;
            }
        }
        done = done && removed > 0;
        if (done) {
            out.Deleted << id;
            LogUserAction(Right::DeleteGoods, GoodsAuditGroup(), UserId, GoodsDeletionAuditText(name), C);
        } else if (!out.Refused.contains(name)) {
            out.Refused << name;
        }
    }
    return out;
}

QString RefusedGoodsMessage(const QStringList& Names)
{
    QString joined = Names.join(QStringLiteral(", "));
    if (joined.size() > 100)
        joined = joined.left(97) + QStringLiteral("...");
    return QStringLiteral("Towary \"%1\" nie mogą zostać usunięte. \r\n Istnieją pozwiązane dane.").arg(joined);
}

// ---- hints

namespace {

QString decimalText(const QVariant& V)
{
    QString s = V.toString();
    return s.isEmpty() ? QStringLiteral("0") : s;
}

} // namespace

QString PackagingHint(Connection& C, int Goods)
{
    Query q(C, QStringLiteral("SELECT O.NAZWA, X.WAGA, X.ILOSC FROM TOWAR_X_OPAKOWANIE X "
                              "JOIN OPAKOWANIE O ON O.ID = X.X_OPAKOWANIE WHERE X.X_TOWAR = :T ORDER BY X.ID"));
    q.setParam(QStringLiteral("T"), Goods);
    q.open();
    if (q.isEmpty())
        return QStringLiteral("Brak opakowań dla towaru");
    QStringList lines{QStringLiteral("Opakowania:")};
    for (bool more = q.first(); more; more = q.next())
        lines << QStringLiteral("%1  %2 kg %3 szt.")
                     .arg(q.field(0).asString(), decimalText(q.field(1).value()), decimalText(q.field(2).value()));
    return lines.join(QLatin1Char('\n'));
}

QString BatteryHint(Connection& C, int Goods)
{
    Query q(C, QStringLiteral("SELECT R.NAZWA, B.NAZWA, B.WAGA, X.ILOSC FROM TOWAR_X_BATERIA X "
                              "JOIN BATERIA B ON B.ID = X.X_BATERIA "
                              "LEFT JOIN BATERIA_RODZAJ R ON R.ID = B.X_BATERIA_RODZAJ "
                              "WHERE X.X_TOWAR = :T ORDER BY X.ID"));
    q.setParam(QStringLiteral("T"), Goods);
    q.open();
    if (q.isEmpty())
        return QStringLiteral("Brak baterii dla towaru");
    QStringList lines{QStringLiteral("Baterie:")};
    for (bool more = q.first(); more; more = q.next()) {
        if (q.field(0).isNull())
            continue;
        lines << QStringLiteral("%1 - %2 %3 kg %4 szt.")
                     .arg(q.field(0).asString(), q.field(1).asString(), decimalText(q.field(2).value()),
                          decimalText(q.field(3).value()));
    }
    return lines.join(QLatin1Char('\n'));
}

QString SerialNumbersHint(Connection& C, int Goods, const QList<int>& Warehouses, bool AllWarehouses)
{
    Query q(C, QStringLiteral("SELECT N.NUMER FROM NUMERSERYJNY N WHERE N.X_TOWAR = :T AND N.X_MAGAZYN IS NOT NULL "
                              "AND (CAST(:ALL AS boolean) OR N.X_MAGAZYN = ANY(CAST(:M AS integer[]))) "
                              "ORDER BY N.NUMER, N.ID LIMIT 21"));
    q.setParam(QStringLiteral("T"), Goods);
    q.setParam(QStringLiteral("ALL"), AllWarehouses);
    q.setParam(QStringLiteral("M"), arrayParam(Warehouses));
    q.open();
    if (q.isEmpty())
        return QStringLiteral("Brak numerów seryjnych");
    QStringList lines{QStringLiteral("Numery seryjne:")};
    int n = 0;
    for (bool more = q.first(); more; more = q.next()) {
        lines << q.field(0).asString();
        ++n;
    }
    if (n == 21)
        lines << QStringLiteral("...");
    return lines.join(QLatin1Char('\n'));
}

QString RemarksHint(Connection& C, int Goods, const QList<int>& Warehouses, bool AllWarehouses)
{
    Query(C, QStringLiteral("SELECT KEL_CREATE_TEMP_KOSZT_DETAILS()")).open();
    Query now(C, QStringLiteral("SELECT CAST(LOCALTIMESTAMP AS timestamp)"));
    now.open();
    const QVariant run = now.field(0).value();
    // One call per stock row of the goods in the chosen warehouses, in one
    // statement.
    Query walk(C, QStringLiteral("SELECT KEL_KOSZT_ZAKUPU_DETAILS(S.ILOSC, S.X_TOWAR, S.X_MAGAZYN, "
                                 "CAST(:R AS timestamp), CAST(:R AS timestamp), 0) FROM TOWAR_X_MAGAZYN S "
                                 "WHERE S.X_TOWAR = :T AND (CAST(:ALL AS boolean) OR S.X_MAGAZYN = ANY(CAST(:M AS integer[]))) "
                                 "ORDER BY S.X_MAGAZYN"));
    walk.setParam(QStringLiteral("R"), run);
    walk.setParam(QStringLiteral("T"), Goods);
    walk.setParam(QStringLiteral("ALL"), AllWarehouses);
    walk.setParam(QStringLiteral("M"), arrayParam(Warehouses));
    walk.open();
    Query q(C, QStringLiteral("SELECT UWAGI FROM KOSZT_DETAILS WHERE EXETIME = CAST(:R AS timestamp) AND X_TOWAR = :T "
                              "AND COALESCE(UWAGI, '') <> '' ORDER BY ID"));
    q.setParam(QStringLiteral("R"), run);
    q.setParam(QStringLiteral("T"), Goods);
    q.open();
    if (q.isEmpty())
        return QStringLiteral("Brak uwag.");
    QStringList lines{QStringLiteral("Uwagi:")};
    for (bool more = q.first(); more; more = q.next())
        lines << q.field(0).asString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace kel::goodslist
