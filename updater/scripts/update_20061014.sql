-- Cost of sales for the margin reports, summed from the cost layers of the
-- issues linked to sales invoices and corrections, less the customer
-- returns linked to them; and the slow-stock report.

-- The one sum behind every cost-of-sales function. The sales documents are
-- chosen by the arguments that are not NULL: one invoice (A_FS) or one
-- correction (A_KFS), or all invoices and corrections dated in a period
-- (A_OD, A_DO; an end at 23:59:59 includes its whole day); a customer or a
-- customer group; a goods item or a goods group (-1 all goods). A_USER 0
-- counts all users; otherwise, by MIRT.WGWYSTAWIAJACYCH, the documents the
-- user issued, or the layers and return lines whose party the user may sell
-- the goods to. A_ZWROTY_FS: whether the returns linked to the invoices
-- (not only those of the corrections) are taken off.
CREATE OR REPLACE FUNCTION KEL_KOSZT_SPRZEDAZY(integer, integer, timestamp, timestamp, integer, integer,
                                               integer, integer, integer, boolean)
RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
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
    V_KOSZT numeric := 0;
    V_ZWROTY numeric := 0;
BEGIN
    IF A_DO IS NOT NULL THEN
        V_DO := CASE WHEN A_DO::time >= time '23:59:59' THEN date_trunc('day', A_DO) + interval '1 day'
                     ELSE A_DO + interval '1 microsecond' END;
    END IF;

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
    )
    SELECT COALESCE(SUM(K.KOSZT), 0) INTO V_KOSZT
      FROM WYD
      JOIN WZ W ON W.ID = WYD.X_WZ
      JOIN WZ_X_TOWAR X ON X.X_WZ = W.ID
      JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
     WHERE (A_TOWAR IS NULL OR X.X_TOWAR = A_TOWAR)
       AND (A_GRUPATOW IS NULL OR A_GRUPATOW = -1
            OR EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = X.X_TOWAR AND G.X_GRUPATOWAROW = A_GRUPATOW))
       AND (V_USER = 0
            OR (V_WGWYST AND WYD.X_UZYTKOWNIK = V_USER)
            OR (NOT V_WGWYST AND KEL_CZYPROWADZITOWAR(W.X_FIRMA, V_USER, X.X_TOWAR)));

    WITH DOK AS (
        SELECT 3 AS RODZAJ, F.ID, F.X_UZYTKOWNIK
          FROM FS F
         WHERE V_FS AND A_ZWROTY_FS AND (A_FS IS NULL OR F.ID = A_FS)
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
    ), ZW AS (
        SELECT DISTINCT D.X_UZYTKOWNIK, L.X_PZ
          FROM DOK D JOIN PZ_X_FS L ON D.RODZAJ = 3 AND L.X_FS = D.ID
        UNION
        SELECT D.X_UZYTKOWNIK, L.X_PZ
          FROM DOK D JOIN PZ_X_KFS L ON D.RODZAJ = 5 AND L.X_KFS = D.ID
    )
    SELECT COALESCE(SUM(CASE WHEN V_WGWYST THEN round(X.ILOSC * X.CENANETTO, 2)
                             ELSE X.ILOSC * X.CENANETTO END), 0) INTO V_ZWROTY
      FROM ZW
      JOIN PZ P ON P.ID = ZW.X_PZ AND P.TYP_PRZYJECIA = 2
      JOIN PZ_X_TOWAR X ON X.X_PZ = P.ID
     WHERE (A_TOWAR IS NULL OR X.X_TOWAR = A_TOWAR)
       AND (A_GRUPATOW IS NULL OR A_GRUPATOW = -1
            OR EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = X.X_TOWAR AND G.X_GRUPATOWAROW = A_GRUPATOW))
       AND (V_USER = 0
            OR (V_WGWYST AND ZW.X_UZYTKOWNIK = V_USER)
            OR (NOT V_WGWYST AND KEL_CZYPROWADZITOWAR(P.X_FIRMA, V_USER, X.X_TOWAR)));

    -- Declared result sizes do not round; the sum is rounded here.
    RETURN round(V_KOSZT - V_ZWROTY, 2);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_FAKTURY(integer, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY($1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, $2, true); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_FAKTURY(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY($1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, true); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_KFS(integer, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, $1, NULL, NULL, NULL, NULL, NULL, NULL, $2, true); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_KFS(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, $1, NULL, NULL, NULL, NULL, NULL, NULL, 0, true); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_TOWARU_FS(integer, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY($1, NULL, NULL, NULL, NULL, NULL, $2, NULL, 0, true); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_TOWARU_KFS(integer, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, $1, NULL, NULL, NULL, NULL, $2, NULL, 0, true); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_TOWARU(integer, timestamp, timestamp, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $2, $3, NULL, NULL, $1, NULL, $4, false); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_TOWARU(integer, timestamp, timestamp) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $2, $3, NULL, NULL, $1, NULL, 0, false); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_FIRMA(integer, timestamp, timestamp, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $2, $3, $1, NULL, NULL, NULL, $4, false); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_FIRMA(integer, timestamp, timestamp) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $2, $3, $1, NULL, NULL, NULL, 0, false); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_FIRMA_TOWAR(integer, integer, timestamp, timestamp, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $3, $4, $1, NULL, $2, NULL, $5, false); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_FIRMA_TOWAR(integer, integer, timestamp, timestamp) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $3, $4, $1, NULL, $2, NULL, 0, false); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_GRUPAFIRM_TOWAR(integer, integer, timestamp, timestamp, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $3, $4, NULL, $1, $2, NULL, $5, false); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_GRUPYTOWARU(integer, timestamp, timestamp) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KOSZT_SPRZEDAZY(NULL, NULL, $2, $3, NULL, NULL, NULL, $1, 0, false); END; $$;
##
-- What makes the cost of an invoice incomplete: layers of its issues worth
-- nothing, and goods lines that no issue line delivers.
CREATE OR REPLACE FUNCTION KEL_KOSZT_FAKTURY_ZERO(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT count(*) FROM WZ_X_FS L
              JOIN WZ_X_TOWAR X ON X.X_WZ = L.X_WZ
              JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
             WHERE L.X_FS = $1 AND COALESCE(K.KOSZT, 0) = 0)
         + (SELECT count(*) FROM FS_X_POZYCJA F JOIN TOWAR T ON T.ID = F.X_TOWAR
             WHERE F.X_FS = $1 AND COALESCE(T.B_USLUGA, 0) = 0
               AND NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR X WHERE X.X_FS_X_POZYCJA = F.ID));
END;
$$;
##
-- Returns and issues of a sales correction whose value is 0.
CREATE OR REPLACE FUNCTION KEL_KOSZT_KFS_ZERO(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT count(*) FROM PZ_X_KFS L
             WHERE L.X_KFS = $1
               AND COALESCE((SELECT SUM(round(X.ILOSC * X.CENANETTO, 2)) FROM PZ_X_TOWAR X
                              WHERE X.X_PZ = L.X_PZ), 0) = 0)
         + (SELECT count(*) FROM WZ_X_KFS L
             WHERE L.X_KFS = $1
               AND COALESCE((SELECT SUM(K.KOSZT) FROM WZ_X_TOWAR X
                               JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
                              WHERE X.X_WZ = L.X_WZ), 0) = 0);
END;
$$;
##
-- Layers worth nothing of a goods item's issues linked to invoices of a
-- period, and its return lines worth nothing linked to corrections of it.
CREATE OR REPLACE FUNCTION KEL_KOSZT_TOWARU_ZERO(integer, timestamp, timestamp) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_DO timestamp := CASE WHEN $3::time >= time '23:59:59' THEN date_trunc('day', $3) + interval '1 day'
                           ELSE $3 + interval '1 microsecond' END;
BEGIN
    RETURN (SELECT count(*) FROM FS F
              JOIN WZ_X_FS L ON L.X_FS = F.ID
              JOIN WZ_X_TOWAR X ON X.X_WZ = L.X_WZ AND X.X_TOWAR = $1
              JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
             WHERE F.DATA >= $2 AND F.DATA < V_DO AND COALESCE(K.KOSZT, 0) = 0)
         + (SELECT count(*) FROM KFS F
              JOIN PZ_X_KFS L ON L.X_KFS = F.ID
              JOIN PZ P ON P.ID = L.X_PZ AND P.TYP_PRZYJECIA = 2
              JOIN PZ_X_TOWAR X ON X.X_PZ = P.ID AND X.X_TOWAR = $1
             WHERE F.DATA >= $2 AND F.DATA < V_DO AND COALESCE(X.ILOSC * X.CENANETTO, 0) = 0);
END;
$$;
##
-- Slow-stock report: the layers of every stock of the warehouse (0 for
-- all) whose source is older than the idle days, for goods not sold in the
-- last sale days.
CREATE OR REPLACE FUNCTION ZALEGANIE_TOWARU(integer, integer, integer) RETURNS real
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_DNI ALIAS FOR $2;
    A_DNI_SPRZEDAZY ALIAS FOR $3;
    V_RUN timestamp := clock_timestamp()::timestamp;
    V_DATA timestamp;
    V_DOK varchar;
    V_SPRZEDAZ timestamp;
    R record;
BEGIN
    IF to_regclass('pg_temp.koszt_details') IS NULL THEN
        PERFORM KEL_CREATE_TEMP_KOSZT_DETAILS();
    END IF;
    DELETE FROM TOWAR_ZALEGLOSC;
    DELETE FROM KOSZT_DETAILS WHERE EXETIME < current_date - 1;
    FOR R IN SELECT M.X_TOWAR, M.X_MAGAZYN, M.ILOSC FROM TOWAR_X_MAGAZYN M
              WHERE (COALESCE(A_MAGAZYN, 0) = 0 OR M.X_MAGAZYN = A_MAGAZYN) AND M.ILOSC > 0
              ORDER BY M.X_TOWAR, M.X_MAGAZYN LOOP
        PERFORM KEL_KOSZT_ZAKUPU_DETAILS(R.ILOSC, R.X_TOWAR, R.X_MAGAZYN, localtimestamp, V_RUN, 0);
    END LOOP;
    FOR R IN SELECT D.* FROM KOSZT_DETAILS D WHERE D.EXETIME = V_RUN AND D.TYPDOKUMENTU > 0 ORDER BY D.ID LOOP
        IF R.TYPDOKUMENTU = 10 THEN
            SELECT P.DATA, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) INTO V_DATA, V_DOK
              FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ WHERE X.ID = R.X_DOKUMENT_X_TOWAR;
        ELSIF R.TYPDOKUMENTU = 14 THEN
            SELECT I.DATA, KEL_DOC_NR(14, 0, I.NR) INTO V_DATA, V_DOK
              FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE X.ID = R.X_DOKUMENT_X_TOWAR;
        ELSE
            SELECT M.DATA, KEL_DOC_NR(9, 0, M.NR) INTO V_DATA, V_DOK
              FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE X.ID = R.X_DOKUMENT_X_TOWAR;
        END IF;
        CONTINUE WHEN V_DATA IS NULL OR V_DATA::date >= current_date - COALESCE(A_DNI, 0);
        SELECT MAX(F.DATA) INTO V_SPRZEDAZ
          FROM FS_X_POZYCJA X JOIN FS F ON F.ID = X.X_FS WHERE X.X_TOWAR = R.X_TOWAR;
        CONTINUE WHEN V_SPRZEDAZ IS NOT NULL AND V_SPRZEDAZ::date >= current_date - COALESCE(A_DNI_SPRZEDAZY, 0);
        INSERT INTO TOWAR_ZALEGLOSC (X_TOWAR, DATA, CENA, ILOSC, ZAKUP, DOKUMENT, SPRZEDAZ, DATASPRZEDAZY)
        VALUES (R.X_TOWAR, V_DATA, R.CENAZAKUPU, R.ILOSC, current_date - V_DATA::date, V_DOK,
                current_date - V_SPRZEDAZ::date, V_SPRZEDAZ::date);
    END LOOP;
    RETURN 0;
END;
$$;
##
-- Older form: one row per goods item with stock in the warehouse (0 for
-- all), with its newest purchase at a price above 0.
CREATE OR REPLACE FUNCTION ZALEGANIE_TOWARU(integer) RETURNS real
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    DELETE FROM TOWAR_ZALEGLOSC;
    INSERT INTO TOWAR_ZALEGLOSC (X_TOWAR, STAN, DATA, CENA, ILOSC, DOKUMENT)
    SELECT S.X_TOWAR, S.STAN, Z.DATA, Z.CENA, Z.ILOSC, Z.DOKUMENT
      FROM (SELECT M.X_TOWAR, SUM(M.ILOSC) AS STAN FROM TOWAR_X_MAGAZYN M
             WHERE COALESCE($1, 0) = 0 OR M.X_MAGAZYN = $1 GROUP BY M.X_TOWAR) S
      LEFT JOIN LATERAL (
            SELECT F.DATA, round(X.CENANETTO * COALESCE(NULLIF(F.KURSWALUTY, 0), 1), 2) AS CENA, X.ILOSC,
                   'FZ ' || COALESCE(F.NR, '') AS DOKUMENT
              FROM FZ_X_POZYCJA X JOIN FZ F ON F.ID = X.X_FZ
             WHERE X.X_TOWAR = S.X_TOWAR AND X.CENANETTO > 0
             ORDER BY F.DATA DESC NULLS LAST, X.ID DESC LIMIT 1) Z ON true
     ORDER BY S.X_TOWAR;
    RETURN 0;
END;
$$;
##
UPDATE MIRT SET WERSJABAZY = 20061014
