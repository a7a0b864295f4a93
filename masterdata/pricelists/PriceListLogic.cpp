/*
 * Builds and runs the SQL that fills, recomputes, copies and deletes price lists, links customers
 * to them and sets prices on goods cards. Prices are computed in the database: PriceSourceSql
 * gives a row set with the price CENA_U, and the add and update routines wrap it, storing CENA_U
 * on the list's own side (net or gross) and a converted price on the other. Routines that report
 * through Error hand their statements as one step to runStep; StoredParams and CopyPriceList run
 * straight on the connection and let DbError out. No state is kept between calls except what the
 * connection and its transaction hold.
 */
#include "masterdata/pricelists/PriceListLogic.h"

#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"

#include <QLocale>
#include <QStringList>

namespace kel::pricelists {

using db::Connection;
using db::DbError;
using db::Query;

namespace {

// Runs Step under a savepoint when the connection is inside a transaction
// (the editor's), else on its own; the server's text goes to *Error.
template <class Step>
bool runStep(Connection& C, Step&& step, QString* Error)
{
    // Starts empty and is filled by whichever branch fails; its text is read only when done is
    // false.
    DbError error{QString()};
    bool done = true;
    // Inside the caller's transaction a refused statement would block everything after it, so the
    // step gets a savepoint to fall back to.
    if (C.inTransaction()) {
        done = db::RunUnderSavepoint(C, step, &error);
    } else {
        // With no transaction open the step gets its own, so its statements are stored together.
        // commit() is reached only when step() returns; a DbError skips it.
        db::TransactionGuard tx(C);
        try {
            step();
            tx.commit();
        } catch (const DbError& e) {
            error = e;
            done = false;
        }
    }
    // Error may be null, and on success it is left as the caller passed it.
    if (!done && Error)
        *Error = error.message();
    return done;
}

// The magnitude of the discount or markup, with '.' as separator.
QString magnitude(const Decimal& Value)
{
    // -12.5 becomes "12.5". The sign is not lost: PriceSourceSql writes it into the expression as
    // the operator, so binding a signed value there would turn a discount into a markup.
    QString text = Value.toString();
    if (text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    return text;
}

// The names are the column aliases of PriceSourceSql, not those of the goods card, so they hold
// for net and gross lists alike. 'A' and every other letter fall to the default. The result has no
// table prefix; callers put "S." or "T." before it.
QString priceColumn(QChar Letter)
{
    switch (Letter.toLatin1()) {
    case 'Z': return QStringLiteral("CENAZAKUPU");
    case 'B': return QStringLiteral("CENA_1");
    case 'C': return QStringLiteral("CENA_2");
    default: return QStringLiteral("CENA");
    }
}

// Only basis Z has a date to keep with the base price. Unlike priceColumn the result already
// carries the "T." prefix, because NULL must stand without one; the wrapping statement has to name
// the row set T.
QString dateColumn(QChar Letter)
{
    return Letter == QLatin1Char('Z') ? QStringLiteral("T.DATAZAKUPU") : QStringLiteral("NULL");
}

// The other price of a line from CENA_U: gross of a net list, net of a
// gross one. No price stays no price (the conversion functions read a
// missing price as 0).
QString otherPrice(bool Gross)
{
    // CENA_U is gross for a gross list and net for a net one, so the flag picks both the direction
    // of the conversion and its last argument. T.VAT is the fraction from PriceSourceSql, for
    // example 0.23.
    return Gross ? QStringLiteral("CASE WHEN T.CENA_U IS NULL THEN NULL ELSE CENANETTOZBRUTTO(T.CENA_U, T.VAT, TRUE) END")
                 : QStringLiteral("CASE WHEN T.CENA_U IS NULL THEN NULL ELSE CENABRUTTOZNETTO(T.CENA_U, T.VAT, FALSE) END");
}

} // namespace

QString IdArray(const QList<int>& Ids)
{
    return goods::IdArrayParam(Ids);
}

// " b " gives 'B', while "AB", an empty text or a null gives 'A'. The length is tested first, so
// at(0) is never read from an empty text.
QChar NormalizedLetter(const QVariant& Stored)
{
    const QString text = Stored.toString().trimmed().toUpper();
    if (text.size() == 1 && QStringLiteral("ZABC").contains(text.at(0)))
        return text.at(0);
    return QLatin1Char('A');
}

TPriceListParams StoredParams(Connection& C, int ListId)
{
    Query q(C, QStringLiteral("SELECT CENA, B_BRUTTO, B_PROCENT, RABAT_MARZA FROM CENNIK WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), ListId);
    q.open();
    TPriceListParams p;
    // A missing list is not an error here: the caller gets the defaults, basis 'A', net, an amount
    // rather than a percentage.
    if (q.isEmpty())
        return p;
    p.Letter = NormalizedLetter(q.field(QStringLiteral("CENA")).value());
    p.Gross = q.field(QStringLiteral("B_BRUTTO")).asBoolean();
    p.Percent = q.field(QStringLiteral("B_PROCENT")).asBoolean();
    p.Value = q.field(QStringLiteral("RABAT_MARZA")).asDecimal();
    return p;
}

// The inner select S brings the base prices to common names; the outer one adds CENA_U from them,
// since SQL cannot use an alias in the select that defines it. Whoever runs the text must bind :V
// by magnitude() of the same P, and :LIST_ID or :GOODS_IDS depending on ForListLines.
QString PriceSourceSql(const TPriceListParams& P, bool ForListLines)
{
    const bool z = P.Letter == QLatin1Char('Z');
    // The sign goes into the text and only the magnitude into :V. A value of -10 as an amount
    // gives "S.CENA - 10"; zero takes "+" and changes nothing.
    const QString sign = P.Value.sign() < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const QString col = QStringLiteral("S.") + priceColumn(P.Letter);
    const QString v = QStringLiteral("CAST(:V AS NUMERIC(20,4))");
    // With -10 percent and a base of 50.00 the factor is 10 / 100 = 0.10 and the price 50.00 -
    // 50.00 * 0.10 = 45.00. The factor is rounded to two places before it is multiplied: 12.5 /
    // 100 = 0.125 becomes 0.13. A null base price makes the whole expression null.
    const QString expression =
        P.Percent ? QStringLiteral("CAST( %1 %2 %1 * CAST( ( CAST( %3 AS DECIMAL(16,2) ) / 100 ) AS DECIMAL(16,2) ) "
                                   "AS DECIMAL(16,2) )")
                        .arg(col, sign, v)
                  : QStringLiteral("CAST( %1 %2 %3 AS DECIMAL(16,2) )").arg(col, sign, v);
    // Net or gross is decided here, on the source columns. They leave the inner select as CENA,
    // CENA_1 and CENA_2 either way, so the expression above needs no gross variant.
    const QString a = P.Gross ? QStringLiteral("TW.CENABRUTTO") : QStringLiteral("TW.CENA");
    const QString b = P.Gross ? QStringLiteral("TW.CENABRUTTO_1") : QStringLiteral("TW.CENA_1");
    const QString c = P.Gross ? QStringLiteral("TW.CENABRUTTO_2") : QStringLiteral("TW.CENA_2");
    const QString purchaseCol = P.Gross ? QStringLiteral("P.CENABRUTTO") : QStringLiteral("P.CENANETTO");
    // The list variant uses the name :LIST_ID, the same as in the surrounding UPDATE, so one
    // setParam serves both places.
    const QString goods = ForListLines
                              ? QStringLiteral("TW.ID IN (SELECT L.X_TOWAR FROM CENNIK_X_TOWAR L WHERE L.X_CENNIK = :LIST_ID)")
                              : QStringLiteral("TW.ID = ANY(CAST(:GOODS_IDS AS integer[]))");
    // The goods currency's current rate: the row of the current table
    // (DATA set); none means the price is in the home currency.
    QString sql = QStringLiteral(
                      "SELECT S.*, %1 AS CENA_U FROM ("
                      "SELECT TW.ID, "
                      "%2 * COALESCE(K.KURS, 1) AS CENA, "
                      "%3 * COALESCE(K.KURS, 1) AS CENA_1, "
                      "%4 * COALESCE(K.KURS, 1) AS CENA_2, "
                      "TW.X_VAT, ")
                      .arg(expression, a, b, c);
    // The purchase price is converted with the rate of its own invoice, not with today's. The
    // other bases get typed nulls under the same names, so S has the same columns for every
    // letter.
    if (z) {
        sql += QStringLiteral("CAST( Z.CENA * COALESCE(Z.KURSWALUTY, 1) AS DECIMAL(16,2) ) AS CENAZAKUPU, "
                              "Z.DATA AS DATAZAKUPU, ");
    } else {
        sql += QStringLiteral("CAST(NULL AS DECIMAL(16,2)) AS CENAZAKUPU, CAST(NULL AS timestamp) AS DATAZAKUPU, ");
    }
    // A VAT of 23 becomes 0.23, and goods without a VAT row count as 0. LIMIT 1 in the rate join
    // keeps one row per goods item; a second would double the item's line when goods are added.
    sql += QStringLiteral("CAST( COALESCE( V.VAT, 0.00 ) / 100 AS NUMERIC( 16, 2 ) ) AS VAT "
                          "FROM TOWAR TW "
                          "LEFT JOIN VAT V ON V.ID = TW.X_VAT "
                          "LEFT JOIN LATERAL (SELECT WK.KURS FROM WALUTA_KURS WK "
                          "WHERE WK.X_WALUTA = TW.X_WALUTA AND WK.DATA IS NOT NULL "
                          "ORDER BY WK.DATA DESC, WK.ID DESC LIMIT 1) K ON TRUE ");
    // Must test the same flag as the column block above, which refers to the alias Z. The LEFT
    // JOIN keeps goods that were never bought: their CENAZAKUPU, and with it CENA_U, is null.
    if (z) {
        // The newest purchase: by date, then the later invoice, then the
        // later line of it, so one line is always chosen the same way.
        sql += QStringLiteral("LEFT JOIN LATERAL (SELECT %1 AS CENA, F.KURSWALUTY, F.DATA "
                              "FROM FZ_X_POZYCJA P JOIN FZ F ON F.ID = P.X_FZ WHERE P.X_TOWAR = TW.ID "
                              "ORDER BY F.DATA DESC NULLS LAST, F.ID DESC, P.ID DESC LIMIT 1) Z ON TRUE ")
                   .arg(purchaseCol);
    }
    sql += QStringLiteral("WHERE ") + goods + QStringLiteral(") S");
    return sql;
}

bool AddGoodsToPriceList(Connection& C, int ListId, const QList<int>& GoodsIds, const TPriceListParams& P,
                         QString* Error)
{
    // Nothing to add counts as success, and no statement is sent.
    if (GoodsIds.isEmpty())
        return true;
    // The SELECT gives CENA_U first and the converted price second, so the column order is swapped
    // to match: CENA_U lands in CENABRUTTO for a gross list and in CENANETTO for a net one.
    const QString first = P.Gross ? QStringLiteral("CENABRUTTO, CENANETTO") : QStringLiteral("CENANETTO, CENABRUTTO");
    // The base price and its date are stored beside the result. An id repeated in GoodsIds adds
    // one line only, because = ANY tests each goods row once. All five texts go in with a single
    // arg() call, so no inserted text is searched for place markers again.
    const QString sql = QStringLiteral("INSERT INTO CENNIK_X_TOWAR (X_CENNIK, X_TOWAR, CENABAZOWA, CENABAZOWA_DATA, %1) "
                                       "SELECT :LIST_ID, T.ID, T.%2, %3, T.CENA_U, %4 FROM (%5) T "
                                       "WHERE NOT EXISTS (SELECT 1 FROM CENNIK_X_TOWAR O "
                                       "WHERE O.X_CENNIK = :LIST_ID AND O.X_TOWAR = T.ID) ORDER BY T.ID")
                            .arg(first, priceColumn(P.Letter), dateColumn(P.Letter), otherPrice(P.Gross),
                                 PriceSourceSql(P, false));
    return runStep(
        C,
        [&] {
            Query q(C, sql);
            q.setParam(QStringLiteral("LIST_ID"), ListId);
            q.setParam(QStringLiteral("GOODS_IDS"), IdArray(GoodsIds));
            q.setParam(QStringLiteral("V"), magnitude(P.Value));
            q.exec();
        },
        Error);
}

bool UpdatePriceListPrices(Connection& C, int ListId, const TPriceListParams& P, QString* Error)
{
    // priceSet keeps its own %1 for the converted price and is completed before it goes into the
    // statement below. Both prices are set from T, so neither depends on the line's old values.
    const QString priceSet = P.Gross ? QStringLiteral("CENABRUTTO = T.CENA_U, CENANETTO = %1")
                                     : QStringLiteral("CENANETTO = T.CENA_U, CENABRUTTO = %1");
    const QString sql = QStringLiteral("UPDATE CENNIK_X_TOWAR CT SET CENABAZOWA = T.%1, CENABAZOWA_DATA = %2, %3 "
                                       "FROM (%4) T WHERE T.ID = CT.X_TOWAR AND CT.X_CENNIK = :LIST_ID")
                            .arg(priceColumn(P.Letter), dateColumn(P.Letter), priceSet.arg(otherPrice(P.Gross)),
                                 PriceSourceSql(P, true));
    return runStep(
        C,
        [&] {
            Query q(C, sql);
            q.setParam(QStringLiteral("LIST_ID"), ListId);
            q.setParam(QStringLiteral("V"), magnitude(P.Value));
            q.exec();
            // Belongs to the same step as the lines, so prices and date change together. It runs
            // even when the list has no lines to recompute.
            Query d(C, QStringLiteral("UPDATE CENNIK SET DATA_AKTUALIZACJI = NOW() WHERE ID = :ID"));
            d.setParam(QStringLiteral("ID"), ListId);
            d.exec();
        },
        Error);
}

bool RemoveGoodsLines(Connection& C, int ListId, const QList<int>& LineIds, QString* Error)
{
    if (LineIds.isEmpty())
        return true;
    return runStep(
        C,
        [&] {
            // The list id is a second condition, so a line id that belongs to another list deletes
            // nothing.
            Query q(C, QStringLiteral("DELETE FROM CENNIK_X_TOWAR WHERE ID = ANY(CAST(:IDS AS integer[])) "
                                      "AND X_CENNIK = :LIST_ID"));
            q.setParam(QStringLiteral("IDS"), IdArray(LineIds));
            q.setParam(QStringLiteral("LIST_ID"), ListId);
            q.exec();
        },
        Error);
}

bool SetLinePrices(Connection& C, int LineId, const QVariant& Net, const QVariant& Gross, QString* Error)
{
    return runStep(
        C,
        [&] {
            Query q(C, QStringLiteral("UPDATE CENNIK_X_TOWAR SET CENANETTO = CAST(:N AS numeric), "
                                      "CENABRUTTO = CAST(:B AS numeric) WHERE ID = :ID"));
            // A null stores SQL NULL, that is no price, and not 0. Other values travel as text and
            // are cast by the server, so they need '.' as the decimal separator.
            q.setParam(QStringLiteral("N"), Net.isNull() ? QVariant() : QVariant(Net.toString()));
            q.setParam(QStringLiteral("B"), Gross.isNull() ? QVariant() : QVariant(Gross.toString()));
            q.setParam(QStringLiteral("ID"), LineId);
            q.exec();
        },
        Error);
}

int AddCustomersToPriceList(Connection& C, int ListId, const QList<int>& CustomerIds, QString* Error)
{
    if (CustomerIds.isEmpty())
        return 0;
    int linked = 0;
    const bool done = runStep(
        C,
        [&] {
            // NOT EXISTS looks for a link to any list, not just this one. RETURNING names the
            // customers really inserted: of three ids with one already linked, two come back.
            Query q(C, QStringLiteral("INSERT INTO FIRMA_X_CENNIK (X_CENNIK, X_FIRMA) "
                                      "SELECT :LIST_ID, F.ID FROM FIRMA F WHERE F.ID = ANY(CAST(:IDS AS integer[])) "
                                      "AND NOT EXISTS (SELECT 1 FROM FIRMA_X_CENNIK X WHERE X.X_FIRMA = F.ID) "
                                      "ORDER BY F.ID RETURNING X_FIRMA"));
            q.setParam(QStringLiteral("LIST_ID"), ListId);
            q.setParam(QStringLiteral("IDS"), IdArray(CustomerIds));
            q.open();
            QList<int> ids;
            for (bool more = q.first(); more; more = q.next())
                ids << q.field(0).asInteger();
            linked = ids.size();
            if (ids.isEmpty())
                return;
            // Works on the returned ids, not on CustomerIds, so customers who were left out keep
            // their price choice.
            Query u(C, QStringLiteral("UPDATE FIRMA SET D_CENA = 3 WHERE ID = ANY(CAST(:IDS AS integer[]))"));
            u.setParam(QStringLiteral("IDS"), IdArray(ids));
            u.exec();
        },
        Error);
    // linked is set before the UPDATE runs. If that is refused the links are undone too, so the
    // count must not be returned then.
    return done ? linked : -1;
}

int RemoveCustomersFromPriceList(Connection& C, int ListId, const QList<int>& LinkIds, QString* Error)
{
    if (LinkIds.isEmpty())
        return 0;
    int removed = 0;
    const bool done = runStep(
        C,
        [&] {
            // The links go first, because the check for remaining links in the UPDATE below must
            // already see them gone.
            Query q(C, QStringLiteral("DELETE FROM FIRMA_X_CENNIK WHERE ID = ANY(CAST(:IDS AS integer[])) "
                                      "AND X_CENNIK = :LIST_ID RETURNING X_FIRMA"));
            q.setParam(QStringLiteral("IDS"), IdArray(LinkIds));
            q.setParam(QStringLiteral("LIST_ID"), ListId);
            q.open();
            QList<int> ids;
            for (bool more = q.first(); more; more = q.next())
                ids << q.field(0).asInteger();
            // Counts deleted links, not the customers whose price choice changes; a customer still
            // linked elsewhere is in this number too.
            removed = ids.size();
            if (ids.isEmpty())
                return;
            // A customer still on a list keeps pricing from it.
            Query u(C, QStringLiteral("UPDATE FIRMA SET D_CENA = 0 WHERE ID = ANY(CAST(:IDS AS integer[])) "
                                      "AND NOT EXISTS (SELECT 1 FROM FIRMA_X_CENNIK X WHERE X.X_FIRMA = FIRMA.ID)"));
            u.setParam(QStringLiteral("IDS"), IdArray(ids));
            u.exec();
        },
        Error);
    return done ? removed : -1;
}

QString CustomersRemovedText()
{
    return QStringLiteral("Dla usuniętych kontahentów ustawiony został wybór /CENY 1/ z cennika towarów.");
}

// Has no savepoint of its own: the two inserts are one unit only inside the caller's transaction.
int CopyPriceList(Connection& C, int SourceId)
{
    Query q(C, QStringLiteral("INSERT INTO CENNIK ( NAZWA, UWAGI, CENA, B_PROCENT, RABAT_MARZA, B_BRUTTO, "
                              "DATA_AKTUALIZACJI ) SELECT NAZWA || '-KOPIA', UWAGI, CENA, B_PROCENT, RABAT_MARZA, "
                              "B_BRUTTO, DATA_AKTUALIZACJI FROM CENNIK WHERE ID = :ID RETURNING ID"));
    q.setParam(QStringLiteral("ID"), SourceId);
    q.open();
    // No row returned means SourceId does not exist; 0 tells the caller that no list was made.
    if (q.isEmpty())
        return 0;
    const int id = q.field(0).asInteger();
    // Prices are copied as stored, not recomputed, so those typed by hand survive and still agree
    // with the copied update date.
    Query lines(C, QStringLiteral("INSERT INTO CENNIK_X_TOWAR ( X_CENNIK, X_TOWAR, CENANETTO, CENABRUTTO, CENABAZOWA, "
                                  "CENABAZOWA_DATA ) SELECT :X_NEWID, X_TOWAR, CENANETTO, CENABRUTTO, CENABAZOWA, "
                                  "CENABAZOWA_DATA FROM CENNIK_X_TOWAR WHERE X_CENNIK = :X_CENNIK ORDER BY ID"));
    lines.setParam(QStringLiteral("X_NEWID"), id);
    lines.setParam(QStringLiteral("X_CENNIK"), SourceId);
    lines.exec();
    return id;
}

bool DeletePriceList(Connection& C, int ListId, QString* Error)
{
    return runStep(
        C,
        [&] {
            // The lines have no foreign key to their list: they go with it.
            Query l(C, QStringLiteral("DELETE FROM CENNIK_X_TOWAR WHERE X_CENNIK = :ID"));
            l.setParam(QStringLiteral("ID"), ListId);
            l.exec();
            // Shares one step with the delete above: if the list itself cannot be deleted, its
            // lines come back.
            Query q(C, QStringLiteral("DELETE FROM CENNIK WHERE ID = :ID"));
            q.setParam(QStringLiteral("ID"), ListId);
            q.exec();
        },
        Error);
}

QString DeleteQuestion(const QString& Name)
{
    return QStringLiteral("Czy chcesz usunąć cennik „%1”?").arg(Name);
}

QString DiscountText(const QVariant& Value, bool Percent)
{
    // A null shows as nothing, which keeps it apart from a stored 0, shown as "0,00". Text that
    // does not parse as a number is shown as it is, with only the dots turned into commas.
    if (Value.isNull())
        return QString();
    const auto d = Decimal::parse(Value.toString());
    QString text = d ? d->toString(2) : Value.toString();
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return Percent ? text + QLatin1Char('%') : text;
}

// ---- the sales-price window

QString SalesPriceSetList(const TSalesPriceValues& V, QVariantMap* Params)
{
    // The result is never empty, because the markup item is added in both cases, so the UPDATE
    // built from it is valid even when no price was entered. With only Min = 10.50 it reads
    // "CENA_MIN = CAST(:CENA_MIN AS numeric)", then "B_NARZUT = False, NARZUT = NULL".
    QStringList items;
    // An amount of 0 or below is skipped and the goods card keeps its old price, so this cannot
    // set a price to zero. The column name doubles as the parameter name; Params may be null when
    // only the text is wanted.
    auto amount = [&](const char* Column, const Decimal& Value) {
        if (Value.sign() <= 0)
            return;
        const QString name = QString::fromLatin1(Column);
        items << QStringLiteral("%1 = CAST(:%1 AS numeric)").arg(name);
        if (Params)
            Params->insert(name, Value.toString());
    };
    amount("CENA_MIN", V.Min);
    amount("CENA_MAX", V.Max);
    amount("CENA", V.Suggested);
    if (!V.CurrencyId.isNull() && V.CurrencyId.toInt() != 0) {
        items << QStringLiteral("X_WALUTA = :X_WALUTA");
        if (Params)
            Params->insert(QStringLiteral("X_WALUTA"), V.CurrencyId.toInt());
    }
    amount("CENA_1", V.Price1);
    amount("CENA_2", V.Price2);
    amount("CENA_ZAKUPU", V.Purchase);
    // A switch that is on with a markup of 0 counts as off, and off clears any stored markup
    // instead of leaving it.
    if (V.MarkupOn && V.Markup > 0) {
        items << QStringLiteral("B_NARZUT = True, NARZUT = :NARZUT");
        if (Params)
            Params->insert(QStringLiteral("NARZUT"), V.Markup);
    } else {
        items << QStringLiteral("B_NARZUT = False, NARZUT = NULL");
    }
    return items.join(QStringLiteral(",\n"));
}

bool ApplySalesPrices(Connection& C, const TSalesPriceValues& V, const QList<int>& GroupIds,
                      const QList<int>& GoodsIds, QString* Error)
{
    // Without this test both empty lists would still build a statement, one that matches no goods.
    if (GroupIds.isEmpty() && GoodsIds.isEmpty())
        return true;
    QVariantMap params;
    const QString set = SalesPriceSetList(V, &params);
    // Groups win when both lists are filled; GoodsIds is then ignored, so callers must rule out a
    // mixed selection beforehand. The array bound to :IDS below is chosen by the same test and
    // must stay in step with this one.
    const QString where =
        GroupIds.isEmpty()
            ? QStringLiteral("ID = ANY(CAST(:IDS AS integer[]))")
            : QStringLiteral("ID IN (SELECT G.X_TOWAR FROM TOWAR_X_GRUPATOWAROW G "
                             "WHERE G.X_GRUPATOWAROW = ANY(CAST(:IDS AS integer[])))");
    return runStep(
        C,
        [&] {
            Query q(C, QStringLiteral("UPDATE TOWAR SET\n%1\nWHERE %2").arg(set, where));
            // The keys are the parameter names SalesPriceSetList wrote into the text. None of them
            // is IDS, so the id array cannot overwrite a price.
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                q.setParam(it.key(), it.value());
            q.setParam(QStringLiteral("IDS"), IdArray(GroupIds.isEmpty() ? GoodsIds : GroupIds));
            q.exec();
        },
        Error);
}

QString MixedSelectionText()
{
    return QStringLiteral("Zaznaczone zostały zarówno wiersze pogrupowane jak i pojedyncze towary. Operacja "
                          "ustalania cen nie może zostać przeprowadzona.");
}

QString UnassignedGroupName()
{
    // The same text stands as a literal in SalesPriceRowsSql; change both together.
    return QStringLiteral("<nieprzypisany>");
}

QString SalesPriceRowsSql()
{
    // GRUPA_ID follows GRUPA in the order so that two groups of the same name do not mix their
    // rows: the grid expects rows of one key to be adjacent. The final ID keeps equal names in a
    // fixed order. COALESCE lets goods with a null name or symbol be filtered as empty text, and a
    // null UKRYTY counts as visible.
    return QStringLiteral(
        "SELECT R.* FROM (SELECT T.ID, T.NAZWA, T.SYMBOL, T.CENA, T.CENABRUTTO, T.CENA_1, T.CENABRUTTO_1, "
        "T.CENABRUTTO_2, T.CENA_2, T.B_CENA_PROMOCYJNA, T.CENA_PROMOCYJNA, T.CENA_PROMOCYJNA_BRUTTO, "
        "T.CENA_MIN, T.CENA_MAX, T.CENA_ZAKUPU, T.X_WALUTA, T.B_NARZUT, T.NARZUT, "
        "COALESCE(KEL_GET_GRUPATOWARU_NAZWA(T.ID), '<nieprzypisany>') AS GRUPA, "
        "KEL_GET_GRUPATOWARU_ID(T.ID) AS GRUPA_ID "
        "FROM TOWAR T WHERE T.ID > 0 AND NOT COALESCE(T.UKRYTY, false) "
        "AND KEL_CZYTOWARWGRUPIE(T.ID, :GRUPA_ID) "
        "AND (COALESCE(T.NAZWA, '') ILIKE :FILTER OR COALESCE(T.SYMBOL, '') ILIKE :FILTER)) R "
        "ORDER BY R.GRUPA, R.GRUPA_ID, R.NAZWA, R.SYMBOL, R.ID");
}

QString FilterPattern(const QString& Text)
{
    // The outer wildcards are added after likePattern has run; put in before, they would be
    // treated as typed text and match only a literal percent sign.
    return QLatin1Char('%') + kel::db::likePattern(Text) + QLatin1Char('%');
}

} // namespace kel::pricelists
