#pragma once

// What must hold of the cost layers whatever documents made them: every
// issuing line is covered exactly, no source gives more than it holds, and
// a text of all layers that can be compared before and after recomputing.
#include "tests/support/SqlHelpers.h"

#include <QString>

namespace kel::costtest {

struct Invariants {
    int uncovered = 0;   // issuing lines whose layers do not sum to their quantity
    int overdrawn = 0;   // sources that gave more than they hold, or move links that lead nowhere
};

inline Invariants checkLayers(db::Connection& c)
{
    Invariants r;
    r.uncovered = test::value(c, QStringLiteral(
        "SELECT count(*) FROM ("
        "  SELECT 11 AS T, ID, ILOSC FROM WZ_X_TOWAR UNION ALL SELECT 9, ID, ILOSC FROM MM_X_TOWAR"
        "  UNION ALL SELECT 14, ID, -ILOSC FROM IW_X_TOWAR WHERE ILOSC < 0) L "
        "WHERE L.ILOSC <> COALESCE((SELECT SUM(K.ILOSC) FROM KOSZT K WHERE K.WYD_TYP = L.T "
        "                            AND K.X_WYD_X_TOWAR = L.ID), 0)")).toInt();
    r.overdrawn = test::value(c, QStringLiteral(
        "SELECT (SELECT count(*) FROM PZ_X_TOWAR X WHERE X.ILOSC < (SELECT COALESCE(SUM(K.ILOSC), 0) FROM KOSZT K "
        "          WHERE K.TYPDOKUMENTU = 10 AND K.X_DOKUMENT_X_TOWAR = X.ID))"
        "     + (SELECT count(*) FROM IW_X_TOWAR X WHERE X.ILOSC > 0 AND X.ILOSC < (SELECT COALESCE(SUM(K.ILOSC), 0) "
        "          FROM KOSZT K WHERE K.TYPDOKUMENTU = 14 AND K.X_DOKUMENT_X_TOWAR = X.ID))"
        "     + (SELECT count(*) FROM KOSZT M WHERE M.WYD_TYP = 9 AND M.ILOSC < (SELECT COALESCE(SUM(K.ILOSC), 0) "
        "          FROM KOSZT K WHERE K.TYPDOKUMENTU = 9 AND K.X_KOSZT_MM = M.ID))"
        "     + (SELECT count(*) FROM KOSZT K WHERE K.TYPDOKUMENTU = 9 AND NOT EXISTS (SELECT 1 FROM KOSZT M "
        "          WHERE M.ID = K.X_KOSZT_MM AND M.WYD_TYP = 9 AND M.X_WYD_X_TOWAR = K.X_DOKUMENT_X_TOWAR))")).toInt();
    return r;
}

// The layers as a comparable text, with move links named by the move
// layer's own content rather than its ID (IDs change when layers are
// written again).
inline QString layersSnapshot(db::Connection& c)
{
    return test::value(c, QStringLiteral(
        "SELECT string_agg(S, '|' ORDER BY S) FROM ("
        " SELECT K.WYD_TYP || ':' || K.X_WYD_X_TOWAR || '<' || K.TYPDOKUMENTU || ':' || K.X_DOKUMENT_X_TOWAR || ' '"
        "     || K.ILOSC::text || '@' || K.CENAZAKUPU::text || '=' || K.KOSZT::text || ' ' || K.DATA::text || ' mm '"
        "     || COALESCE((SELECT M.TYPDOKUMENTU || ':' || M.X_DOKUMENT_X_TOWAR || ' ' || M.ILOSC::text"
        "                    FROM KOSZT M WHERE M.ID = K.X_KOSZT_MM), '-') AS S"
        "   FROM KOSZT K) Q")).toString();
}

} // namespace kel::costtest
