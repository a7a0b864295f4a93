/*
 * Builds the PostgreSQL text for recipes, production orders and the stock documents made from
 * them; it holds no connection or state, and the caller binds the named parameters and runs each
 * statement. Two private fragments, what an order needs and what its issues took, are spliced in
 * as WITH queries, so that the realisation view, the issue run and the receipt check count issued
 * goods alike. An issue or receipt header is inserted first, and its returned ID then feeds the
 * line and link statements. The link tables ZP_X_WZ and ZP_X_PZ tie these documents to their
 * order.
 */
#include "documents/production/ProductionQueries.h"

namespace kel::production {

namespace {

// What the order's issues took, per goods item and the issue's warehouse,
// for a statement that binds the order as :ZP.
QString issuedByOrderSql()
{
    // Grouping leaves one row per goods item and warehouse, so a LEFT JOIN to it never multiplies
    // the rows of the other side, however many issues the order has.
    return QStringLiteral("SELECT L.X_TOWAR, D.X_MAGAZYN, SUM(L.ILOSC) AS WYDANO "
                          "  FROM ZP_X_WZ X JOIN WZ D ON D.ID = X.X_WZ JOIN WZ_X_TOWAR L ON L.X_WZ = D.ID "
                          " WHERE X.X_ZP = :ZP GROUP BY L.X_TOWAR, D.X_MAGAZYN");
}

// What the order (:ZP) needs per goods item and the ingredient's warehouse,
// with the first ingredient naming it: one line per goods item and
// warehouse, so that an ingredient the recipe names twice is issued once
// with both quantities.
QString requiredByOrderSql()
{
    // Each row is rounded to three places before the sum, as in RealisationSql, so the total
    // equals the sum of the quantities shown there: two rows of 0.125 for an order of 2.5 give
    // 0.313 + 0.313 = 0.626, not 0.625. Rows without goods or a warehouse are left out, since no
    // issue could be planned for them.
    return QStringLiteral("SELECT I.X_TOWAR, I.X_MAGAZYN, MIN(I.ID) AS PIERWSZY, "
                          "       SUM(CAST(COALESCE(I.ILOSC, 0) * COALESCE(Z.ILOSC, 0) AS numeric(15,3))) AS POTRZEBA "
                          "  FROM ZP Z JOIN RE_X_TOWAR I ON I.X_RE = Z.X_RE "
                          " WHERE Z.ID = :ZP AND I.X_TOWAR IS NOT NULL AND I.X_MAGAZYN IS NOT NULL "
                          " GROUP BY I.X_TOWAR, I.X_MAGAZYN");
}

} // namespace

// ---- recipes

QString RecipeListSql()
{
    // The COALESCE in the filter matters: NULL ILIKE gives NULL, so without it a recipe with
    // neither a name nor a product would vanish even under an empty filter. A typed % or _ works
    // as a wildcard. ORDER BY 2 means the second selected column, so a reordered select list
    // changes the sort.
    return QStringLiteral("SELECT R.ID, COALESCE(R.NAZWA, '') AS NAZWA, M.NAZWA AS MAGAZYN, T.NAZWA AS TOWAR, "
                          "       J.NAZWA AS JM, R.X_TOWAR, R.X_MAGAZYN "
                          "  FROM RE R LEFT JOIN TOWAR T ON T.ID = R.X_TOWAR "
                          "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY "
                          "  LEFT JOIN MAGAZYN M ON M.ID = R.X_MAGAZYN "
                          " WHERE COALESCE(R.NAZWA, '') ILIKE '%' || :FILTER || '%' "
                          "    OR COALESCE(T.NAZWA, '') ILIKE '%' || :FILTER || '%' "
                          " ORDER BY 2, R.ID");
}

QString RecipeSql()
{
    return QStringLiteral("SELECT R.*, T.NAZWA AS TOWAR_NAZWA, M.NAZWA AS MAGAZYN_NAZWA "
                          "  FROM RE R LEFT JOIN TOWAR T ON T.ID = R.X_TOWAR "
                          "  LEFT JOIN MAGAZYN M ON M.ID = R.X_MAGAZYN WHERE R.ID = :RECORD_ID");
}

QString IngredientsSql()
{
    return QStringLiteral("SELECT I.ID, I.X_RE, I.X_TOWAR, I.X_MAGAZYN, I.ILOSC, M.NAZWA AS MAGAZYN, "
                          "       T.NAZWA AS TOWAR, T.SYMBOL, J.NAZWA AS JM "
                          "  FROM RE_X_TOWAR I LEFT JOIN TOWAR T ON T.ID = I.X_TOWAR "
                          "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY "
                          "  LEFT JOIN MAGAZYN M ON M.ID = I.X_MAGAZYN "
                          " WHERE I.X_RE = :X_RE ORDER BY I.ID");
}

QString InsertIngredientSql()
{
    // The cast lets the quantity be bound as text and still be stored as an exact numeric.
    return QStringLiteral("INSERT INTO RE_X_TOWAR (X_RE, X_TOWAR, X_MAGAZYN, ILOSC) "
                          "VALUES (:X_RE, :X_TOWAR, :X_MAGAZYN, CAST(:ILOSC AS numeric)) RETURNING ID");
}

QString UpdateIngredientSql()
{
    // Goods, warehouse and quantity are all overwritten, so a caller that changes one must bind
    // the current values of the others.
    return QStringLiteral("UPDATE RE_X_TOWAR SET X_TOWAR = :X_TOWAR, X_MAGAZYN = :X_MAGAZYN, "
                          "ILOSC = CAST(:ILOSC AS numeric), MODIFY_DATE = CURRENT_TIMESTAMP WHERE ID = :OLD_ID");
}

QString DeleteIngredientSql()
{
    return QStringLiteral("DELETE FROM RE_X_TOWAR WHERE ID = :OLD_ID");
}

QString DeleteRecipeSql()
{
    return QStringLiteral("DELETE FROM RE WHERE ID = :ID");
}

QString InsertOrderFromRecipeSql()
{
    // The values come from a SELECT on the recipe, so an unknown :X_RE raises no error: nothing is
    // inserted and no ID comes back. The product is copied, so a later change of the recipe's
    // product leaves the order's own as it was.
    return QStringLiteral("INSERT INTO ZP (IDX, NR, X_UZYTKOWNIK, IMIENAZWISKO, X_TOWAR, X_RE, ILOSC, DATA, "
                          "                DATA_WYKONANIA) "
                          "SELECT 0, :NR, :X_UZYTKOWNIK, :IMIENAZWISKO, R.X_TOWAR, R.ID, 1, CURRENT_DATE, CURRENT_DATE "
                          "  FROM RE R WHERE R.ID = :X_RE RETURNING ID");
}

// ---- production orders

QString OrderListSql()
{
    // The ID breaks ties between orders of the same day, which keeps the list's order stable.
    return QStringLiteral("SELECT Z.ID, Z.NR, T.NAZWA AS TOWAR, Z.ILOSC, J.NAZWA AS JM, Z.DATA, Z.DATA_WYKONANIA "
                          "  FROM ZP Z LEFT JOIN TOWAR T ON T.ID = Z.X_TOWAR "
                          "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY "
                          " WHERE COALESCE(Z.UWAGI, '') ILIKE '%' || :FILTER || '%' "
                          "    OR COALESCE(T.NAZWA, '') ILIKE '%' || :FILTER || '%' "
                          "    OR COALESCE(T.SYMBOL, '') ILIKE '%' || :FILTER || '%' "
                          " ORDER BY Z.DATA DESC, Z.ID DESC");
}

QString DeleteOrderSql()
{
    return QStringLiteral("DELETE FROM ZP WHERE ID = :ID");
}

QString OrderHeaderSql()
{
    return QStringLiteral("SELECT * FROM ZP WHERE ID = :ID");
}

QString TouchOrderSql()
{
    // Being an UPDATE, this also keeps the order's row locked until the transaction ends.
    return QStringLiteral("UPDATE ZP SET MODIFY_DATE = CURRENT_TIMESTAMP WHERE ID = :ID");
}

QString ProductRecipesSql()
{
    return QStringLiteral("SELECT ID, COALESCE(NAZWA, '') AS NAZWA FROM RE WHERE X_TOWAR = :X_TOWAR ORDER BY 2, ID");
}

QString ProductSql()
{
    return QStringLiteral("SELECT T.NAZWA, COALESCE(J.NAZWA, '') AS JM FROM TOWAR T "
                          "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY WHERE T.ID = :ID");
}

QString RealisationSql()
{
    // WYDANO is counted per goods item and warehouse, not per ingredient: when the recipe names
    // the same pair twice, both rows show the full issued quantity, so the column must not be
    // added up.
    return QStringLiteral("WITH W AS (") + issuedByOrderSql() + QStringLiteral(
               ") "
               "SELECT I.ID, T.NAZWA AS TOWAR, T.SYMBOL, J.NAZWA AS JM, I.ILOSC, "
               "       CAST(COALESCE(I.ILOSC, 0) * COALESCE(Z.ILOSC, 0) AS numeric(15,3)) AS DO_WYDANIA, "
               "       COALESCE(W.WYDANO, 0) AS WYDANO, M.NAZWA AS MAGAZYN, "
               "       COALESCE(KEL_STAN_TOWARU(I.X_MAGAZYN, I.X_TOWAR), 0) AS NA_MAGAZYNIE "
               "  FROM ZP Z JOIN RE_X_TOWAR I ON I.X_RE = Z.X_RE "
               "  LEFT JOIN TOWAR T ON T.ID = I.X_TOWAR "
               "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY "
               "  LEFT JOIN MAGAZYN M ON M.ID = I.X_MAGAZYN "
               "  LEFT JOIN W ON W.X_TOWAR = I.X_TOWAR AND W.X_MAGAZYN = I.X_MAGAZYN "
               " WHERE Z.ID = :ZP ORDER BY I.ID");
}

QString OrderReceiptsSql()
{
    return QStringLiteral("SELECT P.ID, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NR_DOC, P.DATA "
                          "  FROM ZP_X_PZ X JOIN PZ P ON P.ID = X.X_PZ WHERE X.X_ZP = :ZP ORDER BY P.DATA, P.ID");
}

QString OrderIssuesSql()
{
    return QStringLiteral("SELECT D.ID, KEL_DOC_NR(11, D.TYP_WYDANIA, D.NR) AS NR_DOC, D.DATA, M.NAZWA AS MAGAZYN "
                          "  FROM ZP_X_WZ X JOIN WZ D ON D.ID = X.X_WZ LEFT JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN "
                          " WHERE X.X_ZP = :ZP ORDER BY D.DATA, D.ID");
}

QString OrderRelatedDocumentsSql()
{
    // The constants 10 and 11 tell receipts from issues, whose IDs come from separate tables and
    // may coincide. The sort by type, then ID, puts receipts first.
    return QStringLiteral("SELECT P.ID AS X_DOC, 10 AS TYPDOKUMENTU, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NR_DOC "
                          "  FROM ZP_X_PZ X JOIN PZ P ON P.ID = X.X_PZ WHERE X.X_ZP = :DOC_ID "
                          "UNION ALL "
                          "SELECT D.ID, 11, KEL_DOC_NR(11, D.TYP_WYDANIA, D.NR) "
                          "  FROM ZP_X_WZ X JOIN WZ D ON D.ID = X.X_WZ WHERE X.X_ZP = :DOC_ID "
                          "ORDER BY 2, 1");
}

QString OrderHasDocumentsSql()
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM ZP_X_PZ WHERE X_ZP = :ZP) "
                          "    OR EXISTS (SELECT 1 FROM ZP_X_WZ WHERE X_ZP = :ZP)");
}

QString IssueNeedsSql()
{
    // The window minimum is taken after WHERE, so a warehouse is placed by its first ingredient
    // that still has something to issue. With ingredients 1 (A), 2 (B), 3 (A) the order is 1, 3,
    // 2; once 1 is fully issued it is 2, 3. Lines of one warehouse stay together, as one issue per
    // warehouse requires.
    return QStringLiteral("WITH W AS (") + issuedByOrderSql() + QStringLiteral("), R AS (") + requiredByOrderSql() +
           QStringLiteral(
               "), "
               "N AS (SELECT R.X_TOWAR, R.X_MAGAZYN, R.PIERWSZY, R.POTRZEBA - COALESCE(W.WYDANO, 0) AS POZOSTALO, "
               "             COALESCE(KEL_STAN_TOWARU_PRZED(R.X_MAGAZYN, R.X_TOWAR, CAST(:AT AS timestamp)), 0) AS STAN "
               "        FROM R LEFT JOIN W ON W.X_TOWAR = R.X_TOWAR AND W.X_MAGAZYN = R.X_MAGAZYN) "
               "SELECT N.X_TOWAR, N.X_MAGAZYN, N.POZOSTALO, N.STAN, T.X_JEDNOSTKAMIARY, T.X_VAT "
               "  FROM N JOIN TOWAR T ON T.ID = N.X_TOWAR "
               " WHERE N.POZOSTALO > 0 AND N.STAN > 0 "
               " ORDER BY MIN(N.PIERWSZY) OVER (PARTITION BY N.X_MAGAZYN), N.PIERWSZY");
}

QString IssueRemainderSql()
{
    // Unlike IssueNeedsSql this keeps rows whose remainder is zero or negative, so a planned line
    // can still be compared after another run has issued its goods.
    return QStringLiteral("WITH W AS (") + issuedByOrderSql() + QStringLiteral("), R AS (") + requiredByOrderSql() +
           QStringLiteral(
               ") "
               "SELECT R.X_TOWAR, R.X_MAGAZYN, R.POTRZEBA - COALESCE(W.WYDANO, 0) AS POZOSTALO "
               "  FROM R LEFT JOIN W ON W.X_TOWAR = R.X_TOWAR AND W.X_MAGAZYN = R.X_MAGAZYN");
}

QString ReceiptBasisSql()
{
    // MOZNA is the scarcest ingredient's share: if a unit takes 2 and 0.5, and 10 and 2 were
    // issued, the shares are 5 and 4, so 4 can be made. An ingredient not issued gives 0, HAVING
    // keeps the divisor above zero, and no ingredients at all give NULL. KOSZT divides the issues'
    // value by the ordered quantity, 120 for 8 units being 15.000, and is NULL when that quantity
    // is zero or missing.
    return QStringLiteral("WITH W AS (") + issuedByOrderSql() + QStringLiteral(
               "), "
               "I AS (SELECT R.X_TOWAR, R.X_MAGAZYN, SUM(R.ILOSC) AS ILOSC "
               "        FROM ZP Z JOIN RE_X_TOWAR R ON R.X_RE = Z.X_RE "
               "       WHERE Z.ID = :ZP AND R.X_TOWAR IS NOT NULL "
               "       GROUP BY R.X_TOWAR, R.X_MAGAZYN HAVING SUM(R.ILOSC) > 0) "
               "SELECT COALESCE(Z.ILOSC, 0) AS ILOSC, COALESCE(Z.CENANETTO, 0) AS CENANETTO, "
               "       COALESCE(Z.X_TOWAR, 0) AS X_TOWAR, COALESCE(RE.X_MAGAZYN, 0) AS X_MAGAZYN, "
               "       (SELECT CAST(MIN(COALESCE(W.WYDANO, 0) / I.ILOSC) AS numeric(15,3)) "
               "          FROM I LEFT JOIN W ON W.X_TOWAR = I.X_TOWAR AND W.X_MAGAZYN IS NOT DISTINCT FROM I.X_MAGAZYN) "
               "           AS MOZNA, "
               "       (SELECT CAST(COALESCE(SUM(WARTOSC_WZ(X.X_WZ)), 0) / NULLIF(Z.ILOSC, 0) AS numeric(15,3)) "
               "          FROM ZP_X_WZ X WHERE X.X_ZP = Z.ID) AS KOSZT, "
               "       EXISTS (SELECT 1 FROM ZP_X_PZ P WHERE P.X_ZP = Z.ID) AS PRZYJETO "
               "  FROM ZP Z LEFT JOIN RE ON RE.ID = Z.X_RE WHERE Z.ID = :ZP");
}

QString InsertIssueSql()
{
    // The date is bound rather than read from the clock, so that every issue of a run can carry
    // the same moment its stock was counted before.
    return QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, IDX, NR, X_UZYTKOWNIK, IMIENAZWISKO, DATA, X_MAGAZYN) "
                          "VALUES (1, :IDX, :NR, :U, :N, :D, :M) RETURNING ID");
}

QString LinkIssueSql()
{
    // Issued quantities are found only through this link: without it the next run would plan the
    // same goods again.
    return QStringLiteral("INSERT INTO ZP_X_WZ (X_ZP, X_WZ) VALUES (:ZP, :WZ)");
}

QString InsertIssueLinesSql()
{
    // The arrays are read in parallel and must be equally long, as unnest fills a shorter one with
    // NULL. For issues 7, 7, 8 the line numbers are 1, 2, 1. Only unit and VAT rate turn 0 into
    // NULL; the batch's kind and line are stored as bound.
    return QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, X_VAT, KOSZT_TYPDOKUMENTU, "
                          "                        KOSZT_IDDOKUMENTU) "
                          "SELECT G.WZ, row_number() OVER (PARTITION BY G.WZ ORDER BY G.NR), G.T, G.Q, NULLIF(G.J, 0), "
                          "       NULLIF(G.V, 0), G.K, G.S "
                          "  FROM unnest(CAST(:WZ AS integer[]), CAST(:T AS integer[]), CAST(:Q AS numeric[]), "
                          "              CAST(:J AS integer[]), CAST(:V AS integer[]), CAST(:K AS integer[]), "
                          "              CAST(:S AS integer[])) WITH ORDINALITY AS G(WZ, T, Q, J, V, K, S, NR) "
                          " ORDER BY G.NR RETURNING ID");
}

QString InsertReceiptSql()
{
    // LOCALTIMESTAMP is the start of the transaction, not of this statement, here in whole
    // seconds.
    return QStringLiteral("INSERT INTO PZ (TYP_PRZYJECIA, IDX, NR, X_UZYTKOWNIK, IMIENAZWISKO, DATA, X_MAGAZYN, X_WALUTA) "
                          "VALUES (1, 0, :NR, :U, :N, LOCALTIMESTAMP(0), :M, -1) RETURNING ID");
}

QString LinkReceiptSql()
{
    // This row is what makes PRZYJETO in ReceiptBasisSql true, and so bars a second receipt.
    return QStringLiteral("INSERT INTO ZP_X_PZ (X_ZP, X_PZ) VALUES (:ZP, :PZ)");
}

QString InsertReceiptLineSql()
{
    // The unit is read from the goods, so an unknown :T inserts no line and raises no error; only
    // the affected row count shows it.
    return QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, LP, X_TOWAR, X_JEDNOSTKAMIARY, CENANETTO, ILOSC) "
                          "SELECT :PZ, 1, T.ID, T.X_JEDNOSTKAMIARY, CAST(:C AS numeric), CAST(:Q AS numeric) "
                          "  FROM TOWAR T WHERE T.ID = :T");
}

} // namespace kel::production
