/*
 * Turns a TGoodsBulkEdit into PostgreSQL statements and runs them on the caller's connection.
 * GoodsBulkSetList builds the column assignments for TOWAR, and RunGoodsBulkEdit applies them and
 * the group links batch by batch, then writes features, suppliers, batteries and packaging once
 * for all the goods. Id lists travel as array parameters, so the SQL text does not grow with their
 * number. Nothing here commits or rolls back: on an error the earlier statements have already run,
 * and the caller must undo them.
 */
#include "masterdata/goodslist/GoodsBulkEdit.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace kel::goodslist {

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Writes an array literal for a CAST to integer[]: 3 and 7 give {3,7}, an empty list gives {},
// which matches no row with ANY and yields none from unnest.
QString intArray(const QList<int>& Ids)
{
    QStringList parts;
    for (int id : Ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Same form for numeric[]. The values stand unquoted between commas, so their text must not
// contain a comma itself.
QString decimalArray(const QList<Decimal>& Values)
{
    QStringList parts;
    for (const Decimal& v : Values)
        parts << v.toString();
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Zero stands for "not filled in" among the prices, so only amounts above it are written.
bool positive(const Decimal& D)
{
    return D.sign() > 0;
}

} // namespace

// Returns the assignments joined by commas, or an empty string when the edit touches no column of
// TOWAR. Parameters are named after their columns, so each column may be bound only once. P may be
// null if only the text is wanted.
QString GoodsBulkSetList(const TGoodsBulkEdit& E, QVariantMap* P)
{
    QStringList items;
    // Both %1 marks take the column name: PKWIU with varchar gives PKWIU = CAST(:PKWIU AS
    // varchar).
    auto bind = [&](const QString& Column, const QString& Type, const QVariant& V) {
        items << QStringLiteral("%1 = CAST(:%1 AS %2)").arg(Column, Type);
        if (P)
            P->insert(Column, V);
    };
    auto flag = [&](const QString& Column, bool V) {
        items << Column + (V ? QStringLiteral(" = True") : QStringLiteral(" = False"));
    };
    // A missing level is written as Null, which clears the column; it is not skipped the way a
    // missing price is.
    auto level = [&](const QString& Column, const std::optional<Decimal>& V) {
        if (V)
            bind(Column, QStringLiteral("numeric"), V->toString());
        else
            items << Column + QStringLiteral(" = Null");
    };
    if (E.Pkwiu)
        bind(QStringLiteral("PKWIU"), QStringLiteral("varchar"), *E.Pkwiu);
    if (E.Vat)
        bind(QStringLiteral("X_VAT"), QStringLiteral("integer"), *E.Vat);
    if (E.Unit)
        bind(QStringLiteral("X_JEDNOSTKAMIARY"), QStringLiteral("integer"), *E.Unit);
    // Decimals are bound as text and cast to numeric by the server, so they do not pass through a
    // floating-point type.
    if (E.Weight)
        bind(QStringLiteral("WAGA_JM"), QStringLiteral("numeric"), E.Weight->toString());
    if (E.Colour)
        bind(QStringLiteral("KOLOR"), QStringLiteral("integer"), *E.Colour);
    if (E.Duty)
        bind(QStringLiteral("CLO_STAWKA"), QStringLiteral("numeric"), E.Duty->toString());
    // All four columns are written together. Minimum on at 5 and maximum off with a blank level
    // gives True, 5, False and Null.
    if (E.Stock) {
        flag(QStringLiteral("B_MINIMALNY"), E.Stock->Minimum);
        level(QStringLiteral("STAN_MINIMALNY"), E.Stock->MinimumLevel);
        flag(QStringLiteral("B_MAKSYMALNY"), E.Stock->Maximum);
        level(QStringLiteral("STAN_MAKSYMALNY"), E.Stock->MaximumLevel);
    }
    if (E.Prices) {
        const TGoodsPrices& p = *E.Prices;
        // Writes the markup or price 1, never both, and changes B_NARZUT only along with its
        // value. Markup 25 sets NARZUT and True and leaves CENA alone; markup 0 leaves all three
        // columns as they were.
        if (p.Markup && p.MarkupValue > 0) {
            bind(QStringLiteral("NARZUT"), QStringLiteral("integer"), p.MarkupValue);
            flag(QStringLiteral("B_NARZUT"), true);
        } else if (!p.Markup && positive(p.Price1)) {
            bind(QStringLiteral("CENA"), QStringLiteral("numeric"), p.Price1.toString());
            flag(QStringLiteral("B_NARZUT"), false);
        }
        // The column numbers run one behind: price 1 is CENA, price 2 is CENA_1 and price 3 is
        // CENA_2.
        if (positive(p.Price2))
            bind(QStringLiteral("CENA_1"), QStringLiteral("numeric"), p.Price2.toString());
        // Written whenever prices are part of the edit, so a price change with the promotion box
        // clear also switches the promotion off. The promotion price itself is kept unless a new
        // one above zero is given.
        flag(QStringLiteral("B_CENA_PROMOCYJNA"), p.Promotion);
        if (positive(p.PromotionPrice))
            bind(QStringLiteral("CENA_PROMOCYJNA"), QStringLiteral("numeric"), p.PromotionPrice.toString());
        if (positive(p.Price3))
            bind(QStringLiteral("CENA_2"), QStringLiteral("numeric"), p.Price3.toString());
        if (positive(p.Minimum))
            bind(QStringLiteral("CENA_MIN"), QStringLiteral("numeric"), p.Minimum.toString());
        if (positive(p.Maximum))
            bind(QStringLiteral("CENA_MAX"), QStringLiteral("numeric"), p.Maximum.toString());
        if (positive(p.Purchase))
            bind(QStringLiteral("CENA_ZAKUPU"), QStringLiteral("numeric"), p.Purchase.toString());
        if (p.Currency)
            bind(QStringLiteral("X_WALUTA"), QStringLiteral("integer"), *p.Currency);
    }
    // The optional says whether to write, its content what to write; a present false makes the
    // goods visible again.
    if (E.Hidden)
        flag(QStringLiteral("UKRYTY"), *E.Hidden);
    return items.join(QStringLiteral(",\n"));
}

// Keeps the first occurrence of each id and the original order: 5, 0, 7, 5 becomes 5, 7. Cleaning
// a clean list changes nothing, so callers may repeat it.
QList<int> CleanGoodsIds(const QList<int>& Ids)
{
    QList<int> out;
    for (int id : Ids)
        if (id != 0 && !out.contains(id))
            out << id;
    return out;
}

QList<QList<int>> GoodsBulkBatches(const QList<int>& Ids)
{
    const QList<int> ids = CleanGoodsIds(Ids);
    QList<QList<int>> out;
    QList<int> batch;
    for (int i = 0; i < ids.size(); ++i) {
        batch << ids[i];
        // A batch closes after index 30, 60 and so on, or at the last id. The first one therefore
        // holds up to 31 ids and later ones up to 30: 70 ids split into 31, 30 and 9. An empty
        // list gives no batch.
        if ((i > 0 && i % 30 == 0) || i == ids.size() - 1) {
            out << batch;
            batch.clear();
        }
    }
    return out;
}

// Returns nothing on success and the message of the first database error otherwise, after which no
// further statement runs. OnStatement, if given, receives each SQL text just before it is
// executed, without the parameter values.
std::optional<QString> RunGoodsBulkEdit(Connection& Tx, const QList<int>& Ids, const TGoodsBulkEdit& Edit,
                                        const std::function<void(const QString&)>& OnStatement)
{
    const QList<int> ids = CleanGoodsIds(Ids);
    QVariantMap params;
    const QString set = GoodsBulkSetList(Edit, &params);
    auto run = [&](const QString& Sql, const QVariantMap& Params) {
        if (OnStatement)
            OnStatement(Sql);
        Query q(Tx, Sql);
        for (auto it = Params.cbegin(); it != Params.cend(); ++it)
            q.setParam(it.key(), it.value());
        q.exec();
    };
    const QString all = intArray(ids);
    try {
        for (const QList<int>& batch : GoodsBulkBatches(ids)) {
            const QString in = intArray(batch);
            // An edit of links or features alone leaves the set list empty, and an UPDATE without
            // assignments would be a syntax error.
            if (!set.isEmpty()) {
                // Each batch works on its own copy, to which it adds its ids. IDS must not become
                // the name of a bound column, as both share this map.
                QVariantMap p = params;
                p.insert(QStringLiteral("IDS"), in);
                run(QStringLiteral("UPDATE TOWAR SET\n%1\nWHERE ID = ANY(CAST(:IDS AS integer[]))").arg(set), p);
            }
            // The links a goods item already has are looked up by the item
            // (its index): an anti-join by the group would read every link
            // of the group once per batch, the ones earlier batches added
            // included.
            for (int g : Edit.AddGroups)
                run(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW) "
                                   "SELECT T.ID, CAST(:G AS integer) FROM TOWAR T WHERE T.ID = ANY(CAST(:IDS AS integer[])) "
                                   "AND NOT COALESCE(CAST(:G AS integer) = ANY (ARRAY(SELECT L.X_GRUPATOWAROW "
                                   "FROM TOWAR_X_GRUPATOWAROW L WHERE L.X_TOWAR = T.ID)), false)"),
                    {{QStringLiteral("G"), g}, {QStringLiteral("IDS"), in}});
            // Goods that are not in the group simply match no row, so no check is needed first.
            for (int g : Edit.RemoveGroups)
                run(QStringLiteral("DELETE FROM TOWAR_X_GRUPATOWAROW WHERE X_GRUPATOWAROW = CAST(:G AS integer) "
                                   "AND X_TOWAR = ANY(CAST(:IDS AS integer[]))"),
                    {{QStringLiteral("G"), g}, {QStringLiteral("IDS"), in}});
        }
        if (Edit.Features) {
            // One update and one insert per definition over every goods item.
            for (const TGoodsFeature& f : *Edit.Features) {
                // The same parameters serve both statements: the update covers goods that already
                // have a row for the definition, the insert adds rows only for those that have
                // none. Together they leave every chosen item that exists in the list with the new
                // value.
                const QVariantMap p{{QStringLiteral("D"), f.Definition},
                                    {QStringLiteral("V"), f.Value},
                                    {QStringLiteral("IDS"), all}};
                run(QStringLiteral("UPDATE CECHA SET WARTOSC = COALESCE(CAST(:V AS varchar), '') WHERE RODZAJ = 1 "
                                   "AND X_CECHA_DEFINICJA = CAST(:D AS integer) AND X_ELEMENT = ANY(CAST(:IDS AS integer[]))"),
                    p);
                run(QStringLiteral("INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT) "
                                   "SELECT CAST(:D AS integer), 1, COALESCE(CAST(:V AS varchar), ''), I.ID "
                                   "FROM unnest(CAST(:IDS AS integer[])) AS I(ID) "
                                   "WHERE NOT EXISTS (SELECT 1 FROM CECHA C WHERE C.RODZAJ = 1 "
                                   "AND C.X_CECHA_DEFINICJA = CAST(:D AS integer) AND C.X_ELEMENT = I.ID)"),
                    p);
            }
        }
        // Suppliers are always replaced, without the choice batteries and packaging have. The
        // insert pairs each goods item with each supplier, so 2 goods and 3 suppliers give 6 rows,
        // in the order of both lists.
        if (Edit.Suppliers) {
            run(QStringLiteral("DELETE FROM TOWAR_X_DOSTAWCA WHERE X_TOWAR = ANY(CAST(:IDS AS integer[]))"),
                {{QStringLiteral("IDS"), all}});
            if (!Edit.Suppliers->isEmpty())
                run(QStringLiteral("INSERT INTO TOWAR_X_DOSTAWCA (X_TOWAR, X_FIRMA) "
                                   "SELECT I.ID, F.ID FROM unnest(CAST(:IDS AS integer[])) WITH ORDINALITY AS I(ID, N), "
                                   "unnest(CAST(:F AS integer[])) WITH ORDINALITY AS F(ID, N) ORDER BY I.N, F.N"),
                    {{QStringLiteral("IDS"), all}, {QStringLiteral("F"), intArray(*Edit.Suppliers)}});
        }
        if (Edit.Batteries) {
            // Without this flag the new rows are added next to those the goods already have.
            if (Edit.ReplaceBatteries)
                run(QStringLiteral("DELETE FROM TOWAR_X_BATERIA WHERE X_TOWAR = ANY(CAST(:IDS AS integer[]))"),
                    {{QStringLiteral("IDS"), all}});
            // Two lists in step: unnest pairs them by position. Battery 4 with quantity 2 and
            // battery 9 with quantity 1 travel as {4,9} and {2,1} and come out as the rows 4, 2
            // and 9, 1.
            QList<int> b, q;
            for (const TGoodsBattery& x : *Edit.Batteries) {
                b << x.Id;
                q << x.Quantity;
            }
            // With no rows to add, a requested delete has still taken place.
            if (!b.isEmpty())
                run(QStringLiteral("INSERT INTO TOWAR_X_BATERIA (X_TOWAR, X_BATERIA, ILOSC) "
                                   "SELECT I.ID, L.B, L.Q FROM unnest(CAST(:IDS AS integer[])) WITH ORDINALITY AS I(ID, N), "
                                   "unnest(CAST(:B AS integer[]), CAST(:Q AS integer[])) WITH ORDINALITY AS L(B, Q, N) "
                                   "ORDER BY I.N, L.N"),
                    {{QStringLiteral("IDS"), all}, {QStringLiteral("B"), intArray(b)}, {QStringLiteral("Q"), intArray(q)}});
        }
        if (Edit.Packaging) {
            if (Edit.ReplacePackaging)
                run(QStringLiteral("DELETE FROM TOWAR_X_OPAKOWANIE WHERE X_TOWAR = ANY(CAST(:IDS AS integer[]))"),
                    {{QStringLiteral("IDS"), all}});
            // The three lists must keep the same length and order, because unnest fills a shorter
            // array with Null instead of failing.
            QList<int> o, q;
            QList<Decimal> w;
            for (const TGoodsPackaging& x : *Edit.Packaging) {
                o << x.Id;
                w << x.Weight;
                q << x.Quantity;
            }
            if (!o.isEmpty())
                run(QStringLiteral("INSERT INTO TOWAR_X_OPAKOWANIE (X_TOWAR, X_OPAKOWANIE, WAGA, ILOSC) "
                                   "SELECT I.ID, L.O, L.W, L.Q FROM unnest(CAST(:IDS AS integer[])) WITH ORDINALITY AS I(ID, N), "
                                   "unnest(CAST(:O AS integer[]), CAST(:W AS numeric[]), CAST(:Q AS integer[])) "
                                   "WITH ORDINALITY AS L(O, W, Q, N) ORDER BY I.N, L.N"),
                    {{QStringLiteral("IDS"), all},
                     {QStringLiteral("O"), intArray(o)},
                     {QStringLiteral("W"), decimalArray(w)},
                     {QStringLiteral("Q"), intArray(q)}});
        }
    } catch (const DbError& e) {
        // Only database errors become a return value; other exceptions pass through to the caller.
        return e.message();
    }
    return std::nullopt;
}

} // namespace kel::goodslist
