-- The cost of sales per goods item in one pass. A report that shows the
-- cost of every goods item sold in a period asked the one-item functions
-- once per row, each reading all the period's documents again: thousands
-- of goods took minutes. The sum behind every cost-of-sales function is now
-- kept per goods item, and the one-item functions take their row of it, so
-- both give the same figures by construction.

-- The cost of sales of each goods item: the layers of the issues linked to
-- the chosen sales documents less the customer returns linked to them, in
-- full (not rounded), for the arguments of KEL_KOSZT_SPRZEDAZY. Goods
-- without a layer or a return line are left out.
CREATE OR REPLACE FUNCTION KEL_KOSZT_SPRZEDAZY_TOWAROW(integer, integer, timestamp, timestamp, integer, integer,
                                                       integer, integer, integer, boolean)
RETURNS TABLE (X_TOWAR integer, KOSZT numeric)
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    A_FS ALIAS FOR $1;
    A_KFS ALIAS FOR $2;
    A_OD ALIAS FOR $3;
    A_DO ALIAS FOR $4;
    A_FIRMA ALIAS FOR $5;
    A_GRUPAFIRM ALIAS FOR $6;
    A_TOWAR ALIAS FOR $7;
    A_GRUPATOW ALIAS FOR $8;
    A_USER ALIAS FOR $9;
    A_ZWROTY_FS ALIAS FOR $10;
    V_WGWYST boolean := COALESCE(KEL_WGWYST(), false);
    V_USER integer := COALESCE(A_USER, 0);
    V_DO timestamp;
    V_FS boolean := A_KFS IS NULL;
    V_KFS boolean := A_FS IS NULL;
BEGIN
    IF A_DO IS NOT NULL THEN
        V_DO := CASE WHEN A_DO::time >= time '23:59:59' THEN date_trunc('day', A_DO) + interval '1 day'
                     ELSE A_DO + interval '1 microsecond' END;
    END IF;

    RETURN QUERY
    WITH DOK AS (
        SELECT 3 AS RODZAJ, F.ID, F.X_UZYTKOWNIK
          FROM FS F
         WHERE V_FS AND (A_FS IS NULL OR F.ID = A_FS)
           AND (A_OD IS NULL OR F.DATA >= A_OD) AND (V_DO IS NULL OR F.DATA < V_DO)
           AND (A_FIRMA IS NULL OR F.X_FIRMA = A_FIRMA)
           AND (A_GRUPAFIRM IS NULL OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G
                                                WHERE G.X_FIRMA = F.X_FIRMA AND G.X_GRUPAFIRM = A_GRUPAFIRM))
        UNION ALL
        SELECT 5, F.ID, F.X_UZYTKOWNIK
          FROM KFS F
         WHERE V_KFS AND (A_KFS IS NULL OR F.ID = A_KFS)
           AND (A_OD IS NULL OR F.DATA >= A_OD) AND (V_DO IS NULL OR F.DATA < V_DO)
           AND (A_FIRMA IS NULL OR F.X_FIRMA = A_FIRMA)
           AND (A_GRUPAFIRM IS NULL OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G
                                                WHERE G.X_FIRMA = F.X_FIRMA AND G.X_GRUPAFIRM = A_GRUPAFIRM))
    ), WYD AS (
        SELECT DISTINCT D.X_UZYTKOWNIK, L.X_WZ
          FROM DOK D JOIN WZ_X_FS L ON D.RODZAJ = 3 AND L.X_FS = D.ID
        UNION
        SELECT D.X_UZYTKOWNIK, L.X_WZ
          FROM DOK D JOIN WZ_X_KFS L ON D.RODZAJ = 5 AND L.X_KFS = D.ID
    ), ZW AS (
        SELECT DISTINCT D.X_UZYTKOWNIK, L.X_PZ
          FROM DOK D JOIN PZ_X_FS L ON D.RODZAJ = 3 AND A_ZWROTY_FS AND L.X_FS = D.ID
        UNION
        SELECT D.X_UZYTKOWNIK, L.X_PZ
          FROM DOK D JOIN PZ_X_KFS L ON D.RODZAJ = 5 AND L.X_KFS = D.ID
    ), KWOTY AS (
        SELECT X.X_TOWAR, COALESCE(K.KOSZT, 0) AS KWOTA
          FROM WYD
          JOIN WZ W ON W.ID = WYD.X_WZ
          JOIN WZ_X_TOWAR X ON X.X_WZ = W.ID
          JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
         WHERE (A_TOWAR IS NULL OR X.X_TOWAR = A_TOWAR)
           AND (A_GRUPATOW IS NULL OR A_GRUPATOW = -1
                OR EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G
                            WHERE G.X_TOWAR = X.X_TOWAR AND G.X_GRUPATOWAROW = A_GRUPATOW))
           AND (V_USER = 0
                OR (V_WGWYST AND WYD.X_UZYTKOWNIK = V_USER)
                OR (NOT V_WGWYST AND KEL_CZYPROWADZITOWAR(W.X_FIRMA, V_USER, X.X_TOWAR)))
        UNION ALL
        SELECT X.X_TOWAR, -COALESCE(CASE WHEN V_WGWYST THEN round(X.ILOSC * X.CENANETTO, 2)
                                         ELSE X.ILOSC * X.CENANETTO END, 0)
          FROM ZW
          JOIN PZ P ON P.ID = ZW.X_PZ AND P.TYP_PRZYJECIA = 2
          JOIN PZ_X_TOWAR X ON X.X_PZ = P.ID
         WHERE (A_TOWAR IS NULL OR X.X_TOWAR = A_TOWAR)
           AND (A_GRUPATOW IS NULL OR A_GRUPATOW = -1
                OR EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G
                            WHERE G.X_TOWAR = X.X_TOWAR AND G.X_GRUPATOWAROW = A_GRUPATOW))
           AND (V_USER = 0
                OR (V_WGWYST AND ZW.X_UZYTKOWNIK = V_USER)
                OR (NOT V_WGWYST AND KEL_CZYPROWADZITOWAR(P.X_FIRMA, V_USER, X.X_TOWAR)))
    )
    SELECT KWOTY.X_TOWAR, SUM(KWOTY.KWOTA) FROM KWOTY GROUP BY KWOTY.X_TOWAR;
END;
$$;
##
-- The one sum behind every cost-of-sales function (see the function above
-- for the arguments), rounded once, over all the goods it covers.
CREATE OR REPLACE FUNCTION KEL_KOSZT_SPRZEDAZY(integer, integer, timestamp, timestamp, integer, integer,
                                               integer, integer, integer, boolean)
RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT round(COALESCE(SUM(S.KOSZT), 0), 2)
              FROM KEL_KOSZT_SPRZEDAZY_TOWAROW($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) S);
END;
$$;
##
-- Per goods item (A_TOWAR; NULL every goods item): its layers worth nothing
-- of issues linked to invoices of a period, and its return lines worth
-- nothing linked to corrections of it. Goods with neither are left out.
CREATE OR REPLACE FUNCTION KEL_KOSZT_TOWAROW_ZERO(integer, timestamp, timestamp)
RETURNS TABLE (X_TOWAR integer, ZERO integer)
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_DO timestamp := CASE WHEN $3::time >= time '23:59:59' THEN date_trunc('day', $3) + interval '1 day'
                           ELSE $3 + interval '1 microsecond' END;
BEGIN
    RETURN QUERY
    WITH Z AS (
        SELECT X.X_TOWAR
          FROM FS F
          JOIN WZ_X_FS L ON L.X_FS = F.ID
          JOIN WZ_X_TOWAR X ON X.X_WZ = L.X_WZ
          JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
         WHERE F.DATA >= $2 AND F.DATA < V_DO AND COALESCE(K.KOSZT, 0) = 0
           AND ($1 IS NULL OR X.X_TOWAR = $1)
        UNION ALL
        SELECT X.X_TOWAR
          FROM KFS F
          JOIN PZ_X_KFS L ON L.X_KFS = F.ID
          JOIN PZ P ON P.ID = L.X_PZ AND P.TYP_PRZYJECIA = 2
          JOIN PZ_X_TOWAR X ON X.X_PZ = P.ID
         WHERE F.DATA >= $2 AND F.DATA < V_DO AND COALESCE(X.ILOSC * X.CENANETTO, 0) = 0
           AND ($1 IS NULL OR X.X_TOWAR = $1)
    )
    SELECT Z.X_TOWAR, CAST(count(*) AS integer) FROM Z GROUP BY Z.X_TOWAR;
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_TOWARU_ZERO(integer, timestamp, timestamp) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN COALESCE((SELECT Z.ZERO FROM KEL_KOSZT_TOWAROW_ZERO($1, $2, $3) Z), 0);
END;
$$;
