-- The slow-stock report's results per server session. TOWAR_ZALEGLOSC is
-- one table for the whole company and every run emptied it, so two
-- workstations running the report at once read each other's layers (or
-- none). A run now replaces only the rows of its own session (the server
-- process id, as KEL_SESSION_ID gives it), clears the rows of sessions that
-- are no longer connected, and the report reads its own session's rows.
ALTER TABLE TOWAR_ZALEGLOSC ADD COLUMN SESSION_ID integer;
##
CREATE INDEX TOWAR_ZALEGLOSC_SESSION_IDX ON TOWAR_ZALEGLOSC (SESSION_ID);
##
-- Rows of earlier runs belong to no session.
DELETE FROM TOWAR_ZALEGLOSC;
##
-- Empties this session's results and those of sessions gone since. Rows
-- another session is clearing at this moment are skipped, not waited for:
-- the next run takes whatever is left.
CREATE OR REPLACE FUNCTION KEL_ZALEGLOSC_WYCZYSC() RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    DELETE FROM TOWAR_ZALEGLOSC WHERE SESSION_ID = pg_backend_pid();
    DELETE FROM TOWAR_ZALEGLOSC Z
     WHERE Z.ID IN (SELECT D.ID FROM TOWAR_ZALEGLOSC D
                     WHERE D.SESSION_ID IS NULL
                        OR D.SESSION_ID <> ALL (ARRAY(SELECT A.pid FROM pg_stat_activity A
                                                    WHERE A.datname = current_database() AND A.pid IS NOT NULL))
                       FOR UPDATE SKIP LOCKED);
END;
$$;
##
-- Slow-stock report: the layers of every stock of the warehouse (0 for
-- all) whose source document is more than the idle days old, for goods
-- not sold within the last sale days (never sold counts as not sold),
-- written for this session. Stock that no source covers is not listed.
CREATE OR REPLACE FUNCTION ZALEGANIE_TOWARU(integer, integer, integer) RETURNS real
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_DNI ALIAS FOR $2;
    A_DNI_SPRZEDAZY ALIAS FOR $3;
    V_RUN timestamp := clock_timestamp()::timestamp;
    V_SESJA integer := pg_backend_pid();
    R record;
BEGIN
    IF to_regclass('pg_temp.koszt_details') IS NULL THEN
        PERFORM KEL_CREATE_TEMP_KOSZT_DETAILS();
    END IF;
    PERFORM KEL_ZALEGLOSC_WYCZYSC();
    DELETE FROM KOSZT_DETAILS WHERE EXETIME < current_date - 1;
    -- Warehouse 0 of a stock row would make the layer function walk every
    -- warehouse again: only real warehouses are read.
    FOR R IN SELECT M.X_TOWAR, M.X_MAGAZYN, M.ILOSC FROM TOWAR_X_MAGAZYN M
              WHERE (COALESCE(A_MAGAZYN, 0) = 0 OR M.X_MAGAZYN = A_MAGAZYN) AND M.ILOSC > 0 AND M.X_MAGAZYN <> 0
              ORDER BY M.X_TOWAR, M.X_MAGAZYN LOOP
        PERFORM KEL_KOSZT_ZAKUPU_DETAILS(R.ILOSC, R.X_TOWAR, R.X_MAGAZYN, localtimestamp, V_RUN, 0);
    END LOOP;
    INSERT INTO TOWAR_ZALEGLOSC (SESSION_ID, X_TOWAR, DATA, CENA, ILOSC, ZAKUP, DOKUMENT, SPRZEDAZ, DATASPRZEDAZY)
    SELECT V_SESJA, L.X_TOWAR, L.DATA, L.CENAZAKUPU, L.ILOSC, current_date - L.DATA::date, L.DOKUMENT,
           current_date - S.DATA::date, S.DATA::date
      FROM (SELECT D.ID, D.X_TOWAR, D.CENAZAKUPU, D.ILOSC, Z.DATA, Z.DOKUMENT
              FROM KOSZT_DETAILS D
             CROSS JOIN LATERAL (
                   SELECT P.DATA, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS DOKUMENT
                     FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ
                    WHERE D.TYPDOKUMENTU = 10 AND X.ID = D.X_DOKUMENT_X_TOWAR
                   UNION ALL
                   SELECT I.DATA, KEL_DOC_NR(14, 0, I.NR)
                     FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW
                    WHERE D.TYPDOKUMENTU = 14 AND X.ID = D.X_DOKUMENT_X_TOWAR
                   UNION ALL
                   SELECT M.DATA, KEL_DOC_NR(9, 0, M.NR)
                     FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM
                    WHERE D.TYPDOKUMENTU = 9 AND X.ID = D.X_DOKUMENT_X_TOWAR) Z
             WHERE D.EXETIME = V_RUN AND D.TYPDOKUMENTU > 0) L
      LEFT JOIN (SELECT X.X_TOWAR, MAX(F.DATA) AS DATA
                   FROM FS_X_POZYCJA X JOIN FS F ON F.ID = X.X_FS
                  WHERE X.X_TOWAR IN (SELECT K.X_TOWAR FROM KOSZT_DETAILS K WHERE K.EXETIME = V_RUN)
                  GROUP BY X.X_TOWAR) S ON S.X_TOWAR = L.X_TOWAR
     WHERE L.DATA IS NOT NULL
       AND current_date - L.DATA::date > COALESCE(A_DNI, 0)
       AND (S.DATA IS NULL OR current_date - S.DATA::date > COALESCE(A_DNI_SPRZEDAZY, 0))
     ORDER BY L.DATA, L.ID;
    RETURN 0;
END;
$$;
##
-- Older form: one row per goods item with stock in the warehouse (0 for
-- all), with its newest purchase at a price above 0, for this session.
CREATE OR REPLACE FUNCTION ZALEGANIE_TOWARU(integer) RETURNS real
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    PERFORM KEL_ZALEGLOSC_WYCZYSC();
    INSERT INTO TOWAR_ZALEGLOSC (SESSION_ID, X_TOWAR, STAN, DATA, CENA, ILOSC, DOKUMENT)
    SELECT pg_backend_pid(), S.X_TOWAR, S.STAN, Z.DATA, Z.CENA, Z.ILOSC, Z.DOKUMENT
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
