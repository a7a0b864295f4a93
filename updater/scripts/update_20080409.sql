-- Stock per goods item and warehouse, the stock buffer and its
-- recomputation, the triggers of the warehouse documents (receipts PZ,
-- issues WZ, moves MM, stocktakings IW and their lines), line renumbering,
-- cartons of issues and the issue and return checks.
--
-- Stock is the signed sum of the document lines: receipts +, stocktakings
-- as booked (negative for a shortfall), moves + into the target and - out of
-- the source, issues -, plus the pair's opening stock START_STAN.

-- Signed movements of one goods item in one warehouse, one row per document
-- line, with the document's time stamp, the line's kind and id. The stock
-- functions below sum slices of it.
CREATE OR REPLACE FUNCTION KEL_RUCHY_TOWARU(integer, integer)
RETURNS TABLE (DATA timestamp, TYP integer, XID integer, ILOSC numeric)
LANGUAGE sql STABLE AS
$$
    SELECT P.DATA, 10, L.ID, COALESCE(L.ILOSC, 0)
      FROM PZ_X_TOWAR L JOIN PZ P ON P.ID = L.X_PZ
     WHERE L.X_TOWAR = $2 AND P.X_MAGAZYN = $1
    UNION ALL
    SELECT I.DATA, 14, L.ID, COALESCE(L.ILOSC, 0)
      FROM IW_X_TOWAR L JOIN IW I ON I.ID = L.X_IW
     WHERE L.X_TOWAR = $2 AND I.X_MAGAZYN = $1
    UNION ALL
    SELECT M.DATA, 9, L.ID, COALESCE(L.ILOSC, 0)
      FROM MM_X_TOWAR L JOIN MM M ON M.ID = L.X_MM
     WHERE L.X_TOWAR = $2 AND M.X_MAGAZYN2 = $1
    UNION ALL
    SELECT M.DATA, 9, L.ID, -COALESCE(L.ILOSC, 0)
      FROM MM_X_TOWAR L JOIN MM M ON M.ID = L.X_MM
     WHERE L.X_TOWAR = $2 AND M.X_MAGAZYN1 = $1
    UNION ALL
    SELECT W.DATA, 11, L.ID, -COALESCE(L.ILOSC, 0)
      FROM WZ_X_TOWAR L JOIN WZ W ON W.ID = L.X_WZ
     WHERE L.X_TOWAR = $2 AND W.X_MAGAZYN = $1
$$;
##
-- Stock of a goods item in a warehouse from every document dated on or
-- after MIRT.MAGAZYNSTART_DATA (2000-01-01 when unset), plus the opening
-- stock; 0.000 when there is nothing.
CREATE OR REPLACE FUNCTION KEL_STAN_TOWARU(integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    V_START timestamp;
    V_STAN numeric;
    V_POCZATEK numeric;
BEGIN
    SELECT M.MAGAZYNSTART_DATA INTO V_START FROM MIRT M LIMIT 1;
    V_START := COALESCE(V_START, timestamp '2000-01-01');
    SELECT SUM(R.ILOSC) INTO V_STAN
      FROM KEL_RUCHY_TOWARU(A_MAGAZYN, A_TOWAR) R
     WHERE R.DATA >= V_START;
    SELECT SUM(T.START_STAN) INTO V_POCZATEK
      FROM TOWAR_X_MAGAZYN T
     WHERE T.X_MAGAZYN = A_MAGAZYN AND T.X_TOWAR = A_TOWAR;
    RETURN CAST(COALESCE(V_STAN, 0) + COALESCE(V_POCZATEK, 0) AS numeric(15,3));
END;
$$;
##
-- The same up to a time stamp (inclusive), counting documents from the
-- start date (1900-01-01 when unset). NULL when neither a document line nor
-- an opening stock row of the pair matches.
CREATE OR REPLACE FUNCTION KEL_STAN_TOWARU(integer, integer, timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_DATA ALIAS FOR $3;
    V_START timestamp;
    V_STAN numeric;
    V_POCZATEK numeric;
    V_JEST boolean;
BEGIN
    SELECT M.MAGAZYNSTART_DATA INTO V_START FROM MIRT M LIMIT 1;
    V_START := COALESCE(V_START, timestamp '1900-01-01');
    SELECT SUM(R.ILOSC) INTO V_STAN
      FROM KEL_RUCHY_TOWARU(A_MAGAZYN, A_TOWAR) R
     WHERE R.DATA >= V_START AND R.DATA <= A_DATA;
    SELECT SUM(COALESCE(T.START_STAN, 0)), COUNT(*) > 0 INTO V_POCZATEK, V_JEST
      FROM TOWAR_X_MAGAZYN T
     WHERE T.X_MAGAZYN = A_MAGAZYN AND T.X_TOWAR = A_TOWAR;
    IF V_STAN IS NULL AND NOT V_JEST THEN
        RETURN NULL;
    END IF;
    RETURN CAST(COALESCE(V_STAN, 0) + COALESCE(V_POCZATEK, 0) AS numeric(15,3));
END;
$$;
##
-- Stock before a time stamp (documents dated before it, from the start
-- date, 1900-01-01 when unset), plus the opening stock; 0 when nothing.
CREATE OR REPLACE FUNCTION KEL_STAN_TOWARU_PRZED(integer, integer, timestamp) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_DATA ALIAS FOR $3;
    V_START timestamp;
    V_STAN numeric;
    V_POCZATEK numeric;
BEGIN
    SELECT M.MAGAZYNSTART_DATA INTO V_START FROM MIRT M LIMIT 1;
    V_START := COALESCE(V_START, timestamp '1900-01-01');
    SELECT SUM(R.ILOSC) INTO V_STAN
      FROM KEL_RUCHY_TOWARU(A_MAGAZYN, A_TOWAR) R
     WHERE R.DATA >= V_START AND R.DATA < A_DATA;
    SELECT SUM(T.START_STAN) INTO V_POCZATEK
      FROM TOWAR_X_MAGAZYN T
     WHERE T.X_MAGAZYN = A_MAGAZYN AND T.X_TOWAR = A_TOWAR;
    RETURN CAST(COALESCE(V_STAN, 0) + COALESCE(V_POCZATEK, 0) AS numeric(15,3));
END;
$$;
##
-- Stock just before one document line: documents dated before the time
-- stamp and, of those dated exactly at it, the lines of the same kind with
-- a smaller line id.
CREATE OR REPLACE FUNCTION KEL_STAN_TOWARU_PRZED(integer, integer, timestamp, integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_DATA ALIAS FOR $3;
    A_TYP ALIAS FOR $4;
    A_POZYCJA ALIAS FOR $5;
BEGIN
    RETURN CAST(
        COALESCE((SELECT SUM(R.ILOSC)
                    FROM KEL_RUCHY_TOWARU(A_MAGAZYN, A_TOWAR) R
                   WHERE R.DATA >= COALESCE((SELECT M.MAGAZYNSTART_DATA FROM MIRT M LIMIT 1), timestamp '1900-01-01')
                     AND (R.DATA < A_DATA OR (R.DATA = A_DATA AND R.TYP = A_TYP AND R.XID < A_POZYCJA))), 0)
      + COALESCE((SELECT SUM(T.START_STAN) FROM TOWAR_X_MAGAZYN T
                   WHERE T.X_MAGAZYN = A_MAGAZYN AND T.X_TOWAR = A_TOWAR), 0)
        AS numeric(15,3));
END;
$$;
##
-- Notes a touched pair in the stock buffer under the writing session's
-- server process id (the value KEL_SESSION_ID gives).
CREATE OR REPLACE FUNCTION KEL_BUFOR_DODAJ(integer, integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    IF $1 IS NOT NULL AND $2 IS NOT NULL THEN
        INSERT INTO TOWAR_X_MAGAZYN_BUFOR (SESSION_ID, X_MAGAZYN, X_TOWAR)
        VALUES (pg_backend_pid(), $1, $2);
    END IF;
END;
$$;
##
-- Notes that the layers of a goods item need allocating again from one
-- position of the layer order on (time stamp, line, kind; line and kind 0
-- for everything dated from the time stamp on). PRZELICZ_TOWAR_BUFOR does
-- the allocation under the item's lock, right before the commit.
CREATE OR REPLACE FUNCTION KEL_KOSZT_BUFOR_DODAJ(integer, timestamp, integer, integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    IF $1 IS NOT NULL AND $2 IS NOT NULL THEN
        INSERT INTO KOSZT_BUFOR (SESSION_ID, X_TOWAR, DATA, X_POZYCJA, TYP)
        VALUES (pg_backend_pid(), $1, $2, COALESCE($3, 0), COALESCE($4, 0));
    END IF;
END;
$$;
##
-- Runs right before every commit of a save: allocates the cost layers that
-- the save's lines changed, recomputes the stock of every pair in the stock
-- buffer, and empties both buffers. Only the rows this call removes are
-- worked on (DELETE ... RETURNING): rows of transactions still open are
-- invisible here and stay for their own commit, rows that another session
-- is taking at this moment are skipped (SKIP LOCKED, so no one waits on a
-- buffer row), and rows a transaction committed without running this are
-- taken by the next run.
-- Every goods item to work on is then locked, in ascending ID (the lock
-- order of KEL_LOCK_TOWARY): a second session touching one of them waits
-- there until this one commits, and then reads what it committed. Under the
-- locks:
--   * an item whose notes all name one issuing line with nothing after it
--     in the layer order (the usual save) has only that line allocated, all
--     such lines of the save in one statement;
--   * any other item is allocated again from the earliest place noted;
--   * the stock of all pairs is written at once (no one writes an item's
--     stock rows without its lock, except a change of the opening stock,
--     which is read from the row being written so it is not lost); a stock
--     that did not change is not written.
-- Returns 0.
CREATE OR REPLACE FUNCTION PRZELICZ_TOWAR_BUFOR() RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    -- layer notes: per goods item (ascending) its earliest position
    K_TOWAR integer[];
    K_DATA timestamp[];
    K_POZYCJA integer[];
    K_TYP integer[];
    K_JEDNA boolean[];
    -- the items of K_TOWAR whose one line alone is allocated; by stock
    -- pair, the line of the pair (if any) and the stock just before it
    F_TOWAR integer[];
    F_POZYCJA integer[];
    F_TYP integer[];
    F_STAN numeric[];
    -- stock pairs, by goods item, then warehouse
    S_TOWAR integer[];
    S_MAGAZYN integer[];
    S_RUCHY numeric[];
    V_START timestamp;
    I integer;
BEGIN
    WITH U AS (
        DELETE FROM KOSZT_BUFOR B
         WHERE B.ID IN (SELECT Q.ID FROM KOSZT_BUFOR Q FOR UPDATE SKIP LOCKED)
        RETURNING B.X_TOWAR, B.DATA, B.X_POZYCJA, B.TYP)
    SELECT array_agg(D.X_TOWAR ORDER BY D.X_TOWAR), array_agg(D.DATA ORDER BY D.X_TOWAR),
           array_agg(D.X_POZYCJA ORDER BY D.X_TOWAR), array_agg(D.TYP ORDER BY D.X_TOWAR),
           array_agg(D.JEDNA ORDER BY D.X_TOWAR)
      INTO K_TOWAR, K_DATA, K_POZYCJA, K_TYP, K_JEDNA
      FROM (SELECT U.X_TOWAR,
                   (array_agg(U.DATA ORDER BY U.DATA, U.X_POZYCJA, U.TYP))[1] AS DATA,
                   (array_agg(U.X_POZYCJA ORDER BY U.DATA, U.X_POZYCJA, U.TYP))[1] AS X_POZYCJA,
                   (array_agg(U.TYP ORDER BY U.DATA, U.X_POZYCJA, U.TYP))[1] AS TYP,
                   -- every note of the item names one and the same issuing line
                   min(U.TYP) <> 0 AND min(U.TYP) = max(U.TYP) AND min(U.X_POZYCJA) = max(U.X_POZYCJA)
                       AND min(U.DATA) = max(U.DATA) AS JEDNA
              FROM U
             WHERE U.X_TOWAR IS NOT NULL AND U.DATA IS NOT NULL
             GROUP BY U.X_TOWAR) D;

    WITH U AS (
        DELETE FROM TOWAR_X_MAGAZYN_BUFOR B
         WHERE B.ID IN (SELECT Q.ID FROM TOWAR_X_MAGAZYN_BUFOR Q FOR UPDATE SKIP LOCKED)
        RETURNING B.X_TOWAR, B.X_MAGAZYN)
    SELECT array_agg(D.X_TOWAR ORDER BY D.X_TOWAR, D.X_MAGAZYN),
           array_agg(D.X_MAGAZYN ORDER BY D.X_TOWAR, D.X_MAGAZYN)
      INTO S_TOWAR, S_MAGAZYN
      FROM (SELECT DISTINCT U.X_TOWAR, U.X_MAGAZYN FROM U
             WHERE U.X_TOWAR IS NOT NULL AND U.X_MAGAZYN IS NOT NULL) D;

    PERFORM KEL_LOCK_TOWARY(COALESCE(K_TOWAR, '{}') || COALESCE(S_TOWAR, '{}'));

    IF K_TOWAR IS NOT NULL AND KEL_KOSZTY_AUTOMATYCZNE() THEN
        -- One line with nothing after it, and the line (when it still
        -- exists) issues this item: only that line.
        SELECT array_agg(N.T) INTO F_TOWAR
          FROM unnest(K_TOWAR, K_DATA, K_POZYCJA, K_TYP, K_JEDNA) AS N(T, D, P, K, J)
         WHERE N.J
           AND NOT EXISTS (SELECT 1 FROM KOSZT Q
                            WHERE Q.X_TOWAR = N.T AND Q.DATA >= N.D AND Q.WYD_TYP IN (9, 11, 14)
                              AND (Q.DATA, Q.X_WYD_X_TOWAR, Q.WYD_TYP) > (N.D, N.P, N.K))
           AND NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR X WHERE N.K = 11 AND X.ID = N.P AND X.X_TOWAR <> N.T
                           UNION ALL
                           SELECT 1 FROM MM_X_TOWAR X WHERE N.K = 9 AND X.ID = N.P AND X.X_TOWAR <> N.T
                           UNION ALL
                           SELECT 1 FROM IW_X_TOWAR X WHERE N.K = 14 AND X.ID = N.P AND X.X_TOWAR <> N.T);
        IF F_TOWAR IS NOT NULL THEN
            DELETE FROM KOSZT K
             USING unnest(K_TOWAR, K_POZYCJA, K_TYP) AS N(T, P, K)
             WHERE N.T = ANY (F_TOWAR) AND K.WYD_TYP = N.K AND K.X_WYD_X_TOWAR = N.P;
            -- The stock just before each of these lines (KEL_STAN_TOWARU_PRZED)
            -- and the stock of every pair of the buffer from one pass over
            -- the movements; the lines take their stock from it. A deleted
            -- line has no pair here: its layers are gone, it gets none.
            V_START := (SELECT M.MAGAZYNSTART_DATA FROM MIRT M LIMIT 1);
            WITH L AS (
                SELECT N.T, N.P, N.K, D.MAGAZYN, D.DATA
                  FROM unnest(K_TOWAR, K_POZYCJA, K_TYP) AS N(T, P, K)
                 CROSS JOIN LATERAL (
                        SELECT W.X_MAGAZYN AS MAGAZYN, W.DATA FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ
                         WHERE N.K = 11 AND X.ID = N.P
                        UNION ALL
                        SELECT M.X_MAGAZYN1, M.DATA FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM
                         WHERE N.K = 9 AND X.ID = N.P
                        UNION ALL
                        SELECT I.X_MAGAZYN, I.DATA FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW
                         WHERE N.K = 14 AND X.ID = N.P) D
                 WHERE N.T = ANY (F_TOWAR)
            ), P AS (
                SELECT P.T, P.M FROM unnest(S_TOWAR, S_MAGAZYN) AS P(T, M)
                UNION
                SELECT L.T, L.MAGAZYN FROM L
            ), S AS (
                SELECT P.T, P.M,
                       COALESCE(SUM(R.ILOSC) FILTER (WHERE R.DATA >= COALESCE(V_START, timestamp '2000-01-01')), 0)
                           AS RAZEM,
                       COALESCE(SUM(R.ILOSC) FILTER (
                           WHERE R.DATA >= COALESCE(V_START, timestamp '1900-01-01')
                             AND (R.DATA < L.DATA OR (R.DATA = L.DATA AND R.TYP = L.K AND R.XID < L.P))), 0)
                       + COALESCE((SELECT SUM(T.START_STAN) FROM TOWAR_X_MAGAZYN T
                                    WHERE T.X_MAGAZYN = P.M AND T.X_TOWAR = P.T), 0) AS PRZED,
                       MIN(L.P) AS P_LINII, MIN(L.K) AS K_LINII
                  FROM P
                  LEFT JOIN L ON L.T = P.T AND L.MAGAZYN = P.M
                  LEFT JOIN LATERAL KEL_RUCHY_TOWARU(P.M, P.T) R ON true
                 GROUP BY P.T, P.M
            )
            SELECT array_agg(S.T ORDER BY S.T, S.M), array_agg(S.M ORDER BY S.T, S.M),
                   array_agg(S.RAZEM ORDER BY S.T, S.M),
                   array_agg(S.P_LINII ORDER BY S.T, S.M), array_agg(S.K_LINII ORDER BY S.T, S.M),
                   array_agg(S.PRZED ORDER BY S.T, S.M)
              INTO S_TOWAR, S_MAGAZYN, S_RUCHY, F_POZYCJA, F_TYP, F_STAN
              FROM S;
            INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU,
                               KOSZT, X_TOWAR, DATA, X_KOSZT_MM)
            SELECT N.K, N.P, W.TYPDOKUMENTU, W.X_DOKUMENT_X_TOWAR, W.ILOSC, W.CENAZAKUPU, W.KOSZT,
                   W.X_TOWAR, W.DATA, W.X_KOSZT_MM
              FROM unnest(S_TOWAR, F_POZYCJA, F_TYP, F_STAN) AS N(T, P, K, STAN)
             CROSS JOIN LATERAL KEL_KOSZT_WARSTWY(N.K, N.P, N.STAN) W
             WHERE N.P IS NOT NULL
             ORDER BY N.T, W.NR;
        END IF;
        FOR I IN 1 .. array_length(K_TOWAR, 1) LOOP
            IF F_TOWAR IS NULL OR NOT K_TOWAR[I] = ANY (F_TOWAR) THEN
                PERFORM KEL_KOSZT_PRZELICZ_TOWAR(K_TOWAR[I], K_DATA[I], K_POZYCJA[I], K_TYP[I]);
            END IF;
        END LOOP;
        PERFORM KEL_NRSER_WG_KOSZTOW(T.ID) FROM TOWAR T WHERE T.ID = ANY (K_TOWAR) AND T.B_NUMSER ORDER BY T.ID;
    END IF;

    IF S_TOWAR IS NULL THEN
        RETURN 0;
    END IF;
    IF S_RUCHY IS NULL THEN
        SELECT M.MAGAZYNSTART_DATA INTO V_START FROM MIRT M LIMIT 1;
        V_START := COALESCE(V_START, timestamp '2000-01-01');
        SELECT array_agg(COALESCE((SELECT SUM(R.ILOSC) FROM KEL_RUCHY_TOWARU(P.M, P.T) R WHERE R.DATA >= V_START), 0)
                         ORDER BY P.N)
          INTO S_RUCHY
          FROM unnest(S_TOWAR, S_MAGAZYN) WITH ORDINALITY AS P(T, M, N);
    END IF;
    UPDATE TOWAR_X_MAGAZYN T
       SET ILOSC = CAST(P.R + COALESCE(T.START_STAN, 0) AS numeric(15,3))
      FROM unnest(S_TOWAR, S_MAGAZYN, S_RUCHY) AS P(T, M, R)
     WHERE T.X_TOWAR = P.T AND T.X_MAGAZYN = P.M
       AND T.ILOSC IS DISTINCT FROM CAST(P.R + COALESCE(T.START_STAN, 0) AS numeric(15,3));
    INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC)
    SELECT P.T, P.M, CAST(P.R AS numeric(15,3))
      FROM unnest(S_TOWAR, S_MAGAZYN, S_RUCHY) AS P(T, M, R)
     WHERE NOT EXISTS (SELECT 1 FROM TOWAR_X_MAGAZYN T WHERE T.X_TOWAR = P.T AND T.X_MAGAZYN = P.M)
     ORDER BY P.T, P.M
    ON CONFLICT (X_TOWAR, X_MAGAZYN) DO UPDATE
       SET ILOSC = CAST(EXCLUDED.ILOSC + COALESCE(TOWAR_X_MAGAZYN.START_STAN, 0) AS numeric(15,3));
    RETURN 0;
END;
$$;
##
-- Recomputes the stock of one goods item in every warehouse from its stock
-- up to the end of today. Returns true.
CREATE OR REPLACE FUNCTION PRZELICZSTANTOWARU(integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    V_KONIEC timestamp := current_date + interval '1 day' - interval '1 microsecond';
    R record;
BEGIN
    PERFORM KEL_LOCK_TOWAR(A_TOWAR);
    FOR R IN SELECT M.ID FROM MAGAZYN M ORDER BY M.ID LOOP
        INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC)
        VALUES (A_TOWAR, R.ID, 0)
        ON CONFLICT (X_TOWAR, X_MAGAZYN) DO NOTHING;
        PERFORM 1 FROM TOWAR_X_MAGAZYN T
         WHERE T.X_TOWAR = A_TOWAR AND T.X_MAGAZYN = R.ID FOR UPDATE;
        UPDATE TOWAR_X_MAGAZYN
           SET ILOSC = COALESCE(KEL_STAN_TOWARU(R.ID, A_TOWAR, V_KONIEC), 0)
         WHERE X_TOWAR = A_TOWAR AND X_MAGAZYN = R.ID;
    END LOOP;
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION TOWAR_X_MAGAZYN_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.ILOSC := COALESCE(NEW.ILOSC, 0);
    NEW.CREATE_DATE := COALESCE(NEW.CREATE_DATE, current_timestamp);
    NEW.MODIFY_DATE := COALESCE(NEW.MODIFY_DATE, current_timestamp);
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER TOWAR_X_MAGAZYN_BEFORE_INSERT BEFORE INSERT ON TOWAR_X_MAGAZYN
    FOR EACH ROW EXECUTE FUNCTION TOWAR_X_MAGAZYN_BEFORE_INSERT();
##
-- A changed opening stock changes the stock by the same amount at once.
CREATE OR REPLACE FUNCTION TOWAR_X_MAGAZYN_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.START_STAN IS DISTINCT FROM OLD.START_STAN AND NEW.ILOSC IS NOT DISTINCT FROM OLD.ILOSC THEN
        NEW.ILOSC := COALESCE(NEW.ILOSC, 0) - COALESCE(OLD.START_STAN, 0) + COALESCE(NEW.START_STAN, 0);
    END IF;
    NEW.MODIFY_DATE := current_timestamp;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER TOWAR_X_MAGAZYN_BEFORE_UPDATE BEFORE UPDATE ON TOWAR_X_MAGAZYN
    FOR EACH ROW EXECUTE FUNCTION TOWAR_X_MAGAZYN_BEFORE_UPDATE();
##
-- Cost layers are kept automatically unless MIRT.ZKART is set.
CREATE OR REPLACE FUNCTION KEL_KOSZTY_AUTOMATYCZNE() RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_ZKART boolean;
BEGIN
    SELECT M.ZKART INTO V_ZKART FROM MIRT M LIMIT 1;
    RETURN NOT COALESCE(V_ZKART, false);
END;
$$;
##
-- After a change of a warehouse line or document, the allocations of the
-- goods from the change's place in the layer order on shift: a changed
-- issuing line from its own place (its time stamp, line and kind; what
-- comes before it cannot depend on it), any other change from its time
-- stamp (A_TYP and A_POZYCJA 0). The allocation itself is noted for
-- PRZELICZ_TOWAR_BUFOR, which runs it once per goods item, from the
-- earliest place noted, under the item's lock right before the commit.
-- Returns 1 when noted, 0 when layers are not kept automatically (chosen by
-- hand, MIRT.ZKART) or there is nothing to note.
CREATE OR REPLACE FUNCTION KEL_KOSZTY_OD_DATY(integer, timestamp, integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    IF $1 IS NULL OR $2 IS NULL OR NOT KEL_KOSZTY_AUTOMATYCZNE() THEN
        RETURN 0;
    END IF;
    PERFORM KEL_KOSZT_BUFOR_DODAJ($1, $2, $4, $3);
    RETURN 1;
END;
$$;
##
-- The sales orders linked to an issue recompute what is still to issue.
CREATE OR REPLACE FUNCTION KEL_WZ_REALIZACJA_ZO(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    R record;
BEGIN
    IF $1 IS NULL THEN
        RETURN;
    END IF;
    FOR R IN SELECT DISTINCT L.X_ZO FROM WZ_X_ZO L WHERE L.X_WZ = $1 AND L.X_ZO IS NOT NULL LOOP
        PERFORM ZO_REALIZACJA(R.X_ZO);
    END LOOP;
END;
$$;
##
-- Receipt lines: buffer, serial numbers of new pieces, and the allocations
-- that the source changes.
CREATE OR REPLACE FUNCTION PZ_X_TOWAR_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
BEGIN
    SELECT P.X_MAGAZYN, P.DATA INTO V_MAGAZYN, V_DATA FROM PZ P WHERE P.ID = NEW.X_PZ;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, NEW.X_TOWAR);
    PERFORM KEL_NRSER_PZ_POZYCJA(NEW.ID);
    PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, V_DATA, 0, 0);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER PZ_X_TOWAR_AFTER_INSERT AFTER INSERT ON PZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION PZ_X_TOWAR_AFTER_INSERT();
##
CREATE OR REPLACE FUNCTION PZ_X_TOWAR_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
    V_MAGAZYN_OLD integer;
    V_DATA_OLD timestamp;
BEGIN
    SELECT P.X_MAGAZYN, P.DATA INTO V_MAGAZYN, V_DATA FROM PZ P WHERE P.ID = NEW.X_PZ;
    SELECT P.X_MAGAZYN, P.DATA INTO V_MAGAZYN_OLD, V_DATA_OLD FROM PZ P WHERE P.ID = OLD.X_PZ;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, NEW.X_TOWAR);
    IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR OR V_MAGAZYN_OLD IS DISTINCT FROM V_MAGAZYN THEN
        PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN_OLD, OLD.X_TOWAR);
    END IF;
    -- New pieces get their units before the issues are allocated again;
    -- pieces taken off lose theirs once the issues have let them go.
    IF NEW.ILOSC IS DISTINCT FROM OLD.ILOSC THEN
        PERFORM KEL_NRSER_PZ_POZYCJA(NEW.ID);
    END IF;
    PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, COALESCE(MIN(V_DATA, V_DATA_OLD), V_DATA, V_DATA_OLD), 0, 0);
    IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR THEN
        PERFORM KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA_OLD, 0, 0);
    END IF;
    IF NEW.ILOSC < OLD.ILOSC THEN
        PERFORM KEL_NRSER_PZ_POZYCJA(NEW.ID);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER PZ_X_TOWAR_AFTER_UPDATE AFTER UPDATE ON PZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION PZ_X_TOWAR_AFTER_UPDATE();
##
-- A receipt line that goes takes its own units that never moved on and have
-- no number; issues that took from it are allocated again.
CREATE OR REPLACE FUNCTION PZ_X_TOWAR_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
BEGIN
    SELECT P.X_MAGAZYN, P.DATA INTO V_MAGAZYN, V_DATA FROM PZ P WHERE P.ID = OLD.X_PZ;
    IF NOT FOUND THEN
        -- the receipt itself is being deleted; its trigger does the rest
        RETURN NULL;
    END IF;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, OLD.X_TOWAR);
    DELETE FROM NUMERSERYJNY N
     WHERE N.ID IN (
        SELECT H.X_NUMERSERYJNY
          FROM NUMERSERYJNYHIST H
          JOIN NUMERSERYJNY U ON U.ID = H.X_NUMERSERYJNY
         WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA = OLD.ID
           AND COALESCE(U.NUMER, '') IN ('', '<Pusty>')
           AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST O
                            WHERE O.X_NUMERSERYJNY = U.ID AND O.ID <> H.ID)
           AND NOT EXISTS (SELECT 1 FROM IW_X_TOWAR_X_NUMERSERYJNY S
                            WHERE S.X_NUMERSERYJNY = U.ID));
    PERFORM KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA, 0, 0);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER PZ_X_TOWAR_AFTER_DELETE AFTER DELETE ON PZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION PZ_X_TOWAR_AFTER_DELETE();
##
-- Issue lines: a line without a line number goes to the end of its issue.
CREATE OR REPLACE FUNCTION WZ_X_TOWAR_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.LP IS NULL THEN
        SELECT COALESCE(MAX(L.LP), 0) + 1 INTO NEW.LP FROM WZ_X_TOWAR L WHERE L.X_WZ = NEW.X_WZ;
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER WZ_X_TOWAR_BEFORE_INSERT BEFORE INSERT ON WZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION WZ_X_TOWAR_BEFORE_INSERT();
##
CREATE OR REPLACE FUNCTION WZ_X_TOWAR_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.LP IS NULL AND OLD.LP IS NOT NULL THEN
        NEW.LP := OLD.LP;
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER WZ_X_TOWAR_BEFORE_UPDATE BEFORE UPDATE ON WZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION WZ_X_TOWAR_BEFORE_UPDATE();
##
CREATE OR REPLACE FUNCTION WZ_X_TOWAR_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
BEGIN
    SELECT W.X_MAGAZYN, W.DATA INTO V_MAGAZYN, V_DATA FROM WZ W WHERE W.ID = NEW.X_WZ;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, NEW.X_TOWAR);
    PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, V_DATA, 11, NEW.ID);
    PERFORM KEL_WZ_REALIZACJA_ZO(NEW.X_WZ);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER WZ_X_TOWAR_AFTER_INSERT AFTER INSERT ON WZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION WZ_X_TOWAR_AFTER_INSERT();
##
CREATE OR REPLACE FUNCTION WZ_X_TOWAR_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
    V_MAGAZYN_OLD integer;
    V_DATA_OLD timestamp;
BEGIN
    SELECT W.X_MAGAZYN, W.DATA INTO V_MAGAZYN, V_DATA FROM WZ W WHERE W.ID = NEW.X_WZ;
    SELECT W.X_MAGAZYN, W.DATA INTO V_MAGAZYN_OLD, V_DATA_OLD FROM WZ W WHERE W.ID = OLD.X_WZ;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, NEW.X_TOWAR);
    IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR OR V_MAGAZYN_OLD IS DISTINCT FROM V_MAGAZYN THEN
        PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN_OLD, OLD.X_TOWAR);
    END IF;
    -- Layers depend on the goods, quantity and issue only; other columns
    -- (prices, cartons, links to invoice lines) leave them as they are.
    IF NEW.X_TOWAR IS DISTINCT FROM OLD.X_TOWAR OR NEW.ILOSC IS DISTINCT FROM OLD.ILOSC
       OR NEW.X_WZ IS DISTINCT FROM OLD.X_WZ THEN
        PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, COALESCE(MIN(V_DATA, V_DATA_OLD), V_DATA, V_DATA_OLD), 11, NEW.ID);
        IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR THEN
            PERFORM KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA_OLD, 11, NEW.ID);
        END IF;
    END IF;
    PERFORM KEL_WZ_REALIZACJA_ZO(NEW.X_WZ);
    IF OLD.X_WZ IS DISTINCT FROM NEW.X_WZ THEN
        PERFORM KEL_WZ_REALIZACJA_ZO(OLD.X_WZ);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER WZ_X_TOWAR_AFTER_UPDATE AFTER UPDATE ON WZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION WZ_X_TOWAR_AFTER_UPDATE();
##
-- A deleted issue line gives its units back to the issue's warehouse; its
-- layers go and later allocations of the goods shift when the buffer is
-- recomputed (under the goods item's lock). Layers chosen by hand go at
-- once.
CREATE OR REPLACE FUNCTION WZ_X_TOWAR_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
BEGIN
    SELECT W.X_MAGAZYN, W.DATA INTO V_MAGAZYN, V_DATA FROM WZ W WHERE W.ID = OLD.X_WZ;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, OLD.X_TOWAR);
    UPDATE NUMERSERYJNY N SET X_MAGAZYN = V_MAGAZYN
     WHERE N.ID IN (SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H
                     WHERE H.TYPDOKUMENTU = 11 AND H.X_POZYCJA = OLD.ID);
    DELETE FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 11 AND X_POZYCJA = OLD.ID;
    IF KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA, 11, OLD.ID) = 0 THEN
        DELETE FROM KOSZT WHERE WYD_TYP = 11 AND X_WYD_X_TOWAR = OLD.ID;
    END IF;
    PERFORM KEL_WZ_REALIZACJA_ZO(OLD.X_WZ);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER WZ_X_TOWAR_AFTER_DELETE AFTER DELETE ON WZ_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION WZ_X_TOWAR_AFTER_DELETE();
##
-- Move lines touch the source and the target warehouse.
CREATE OR REPLACE FUNCTION MM_X_TOWAR_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_Z integer;
    V_DO integer;
    V_DATA timestamp;
BEGIN
    SELECT M.X_MAGAZYN1, M.X_MAGAZYN2, M.DATA INTO V_Z, V_DO, V_DATA FROM MM M WHERE M.ID = NEW.X_MM;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    PERFORM KEL_BUFOR_DODAJ(V_Z, NEW.X_TOWAR);
    PERFORM KEL_BUFOR_DODAJ(V_DO, NEW.X_TOWAR);
    PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, V_DATA, 9, NEW.ID);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER MM_X_TOWAR_AFTER_INSERT AFTER INSERT ON MM_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION MM_X_TOWAR_AFTER_INSERT();
##
CREATE OR REPLACE FUNCTION MM_X_TOWAR_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_Z integer;
    V_DO integer;
    V_DATA timestamp;
    V_Z_OLD integer;
    V_DO_OLD integer;
    V_DATA_OLD timestamp;
BEGIN
    SELECT M.X_MAGAZYN1, M.X_MAGAZYN2, M.DATA INTO V_Z, V_DO, V_DATA FROM MM M WHERE M.ID = NEW.X_MM;
    SELECT M.X_MAGAZYN1, M.X_MAGAZYN2, M.DATA INTO V_Z_OLD, V_DO_OLD, V_DATA_OLD FROM MM M WHERE M.ID = OLD.X_MM;
    PERFORM KEL_BUFOR_DODAJ(V_Z, NEW.X_TOWAR);
    PERFORM KEL_BUFOR_DODAJ(V_DO, NEW.X_TOWAR);
    IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR OR OLD.X_MM IS DISTINCT FROM NEW.X_MM THEN
        PERFORM KEL_BUFOR_DODAJ(V_Z_OLD, OLD.X_TOWAR);
        PERFORM KEL_BUFOR_DODAJ(V_DO_OLD, OLD.X_TOWAR);
    END IF;
    IF NEW.X_TOWAR IS DISTINCT FROM OLD.X_TOWAR OR NEW.ILOSC IS DISTINCT FROM OLD.ILOSC
       OR NEW.X_MM IS DISTINCT FROM OLD.X_MM THEN
        PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, COALESCE(MIN(V_DATA, V_DATA_OLD), V_DATA, V_DATA_OLD), 9, NEW.ID);
        IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR THEN
            PERFORM KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA_OLD, 9, NEW.ID);
        END IF;
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER MM_X_TOWAR_AFTER_UPDATE AFTER UPDATE ON MM_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION MM_X_TOWAR_AFTER_UPDATE();
##
-- A deleted move line sends the units it carried that still stand in the
-- target back to the source warehouse; its layers go when the buffer is
-- recomputed, or at once when they were chosen by hand.
CREATE OR REPLACE FUNCTION MM_X_TOWAR_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_Z integer;
    V_DO integer;
    V_DATA timestamp;
BEGIN
    SELECT M.X_MAGAZYN1, M.X_MAGAZYN2, M.DATA INTO V_Z, V_DO, V_DATA FROM MM M WHERE M.ID = OLD.X_MM;
    PERFORM KEL_BUFOR_DODAJ(V_Z, OLD.X_TOWAR);
    PERFORM KEL_BUFOR_DODAJ(V_DO, OLD.X_TOWAR);
    UPDATE NUMERSERYJNY N SET X_MAGAZYN = V_Z
     WHERE N.X_MAGAZYN IS NOT DISTINCT FROM V_DO
       AND N.ID IN (SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H
                     WHERE H.TYPDOKUMENTU = 9 AND H.X_POZYCJA = OLD.ID);
    DELETE FROM NUMERSERYJNYHIST WHERE TYPDOKUMENTU = 9 AND X_POZYCJA = OLD.ID;
    IF KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA, 9, OLD.ID) = 0 THEN
        DELETE FROM KOSZT WHERE WYD_TYP = 9 AND X_WYD_X_TOWAR = OLD.ID;
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER MM_X_TOWAR_AFTER_DELETE AFTER DELETE ON MM_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION MM_X_TOWAR_AFTER_DELETE();
##
-- Stocktaking lines: a surplus is a source, a shortfall an issuing line;
-- the stocktaking's value follows its lines.
CREATE OR REPLACE FUNCTION IW_X_TOWAR_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
BEGIN
    SELECT I.X_MAGAZYN, I.DATA INTO V_MAGAZYN, V_DATA FROM IW I WHERE I.ID = NEW.X_IW;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, NEW.X_TOWAR);
    -- a surplus is a source for everything at its time stamp, a shortfall
    -- an issuing line in its place
    IF NEW.ILOSC > 0 THEN
        PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, V_DATA, 0, 0);
    ELSE
        PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, V_DATA, 14, NEW.ID);
    END IF;
    PERFORM KEL_IW_PRZELICZ_WARTOSC(NEW.X_IW);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER IW_X_TOWAR_AFTER_INSERT AFTER INSERT ON IW_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION IW_X_TOWAR_AFTER_INSERT();
##
CREATE OR REPLACE FUNCTION IW_X_TOWAR_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
    V_MAGAZYN_OLD integer;
    V_DATA_OLD timestamp;
BEGIN
    SELECT I.X_MAGAZYN, I.DATA INTO V_MAGAZYN, V_DATA FROM IW I WHERE I.ID = NEW.X_IW;
    SELECT I.X_MAGAZYN, I.DATA INTO V_MAGAZYN_OLD, V_DATA_OLD FROM IW I WHERE I.ID = OLD.X_IW;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, NEW.X_TOWAR);
    IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR OR V_MAGAZYN_OLD IS DISTINCT FROM V_MAGAZYN THEN
        PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN_OLD, OLD.X_TOWAR);
    END IF;
    -- A line that was or is a surplus is a source: everything from its time
    -- stamp on shifts. A line that turned from shortfall to surplus loses
    -- its layers in that recomputation.
    IF NEW.X_TOWAR IS DISTINCT FROM OLD.X_TOWAR OR NEW.ILOSC IS DISTINCT FROM OLD.ILOSC
       OR NEW.X_IW IS DISTINCT FROM OLD.X_IW THEN
        IF NEW.ILOSC > 0 OR OLD.ILOSC > 0 THEN
            PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, COALESCE(MIN(V_DATA, V_DATA_OLD), V_DATA, V_DATA_OLD), 0, 0);
        ELSE
            PERFORM KEL_KOSZTY_OD_DATY(NEW.X_TOWAR, COALESCE(MIN(V_DATA, V_DATA_OLD), V_DATA, V_DATA_OLD), 14, NEW.ID);
        END IF;
        IF OLD.X_TOWAR IS DISTINCT FROM NEW.X_TOWAR THEN
            PERFORM KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA_OLD, CASE WHEN OLD.ILOSC > 0 THEN 0 ELSE 14 END,
                                       CASE WHEN OLD.ILOSC > 0 THEN 0 ELSE NEW.ID END);
        END IF;
    END IF;
    PERFORM KEL_IW_PRZELICZ_WARTOSC(NEW.X_IW);
    IF NEW.X_IW IS DISTINCT FROM OLD.X_IW THEN
        PERFORM KEL_IW_PRZELICZ_WARTOSC(OLD.X_IW);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER IW_X_TOWAR_AFTER_UPDATE AFTER UPDATE ON IW_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION IW_X_TOWAR_AFTER_UPDATE();
##
CREATE OR REPLACE FUNCTION IW_X_TOWAR_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_MAGAZYN integer;
    V_DATA timestamp;
BEGIN
    SELECT I.X_MAGAZYN, I.DATA INTO V_MAGAZYN, V_DATA FROM IW I WHERE I.ID = OLD.X_IW;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    PERFORM KEL_BUFOR_DODAJ(V_MAGAZYN, OLD.X_TOWAR);
    IF OLD.ILOSC > 0 THEN
        PERFORM KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA, 0, 0);
    ELSIF KEL_KOSZTY_OD_DATY(OLD.X_TOWAR, V_DATA, 14, OLD.ID) = 0 THEN
        DELETE FROM KOSZT WHERE WYD_TYP = 14 AND X_WYD_X_TOWAR = OLD.ID;
    END IF;
    PERFORM KEL_IW_PRZELICZ_WARTOSC(OLD.X_IW);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER IW_X_TOWAR_AFTER_DELETE AFTER DELETE ON IW_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION IW_X_TOWAR_AFTER_DELETE();
##
-- Buffer rows for every line of a document whose warehouse changed (old
-- and new pair), and re-allocation of its goods from the earlier of the old
-- and new dates when its date or warehouse changed. A_TABELA is the line
-- table, fixed by the callers below.
CREATE OR REPLACE FUNCTION KEL_DOKMAG_ZMIANA(integer, integer, integer[], integer[], timestamp, timestamp)
RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TYP ALIAS FOR $1;
    A_ID ALIAS FOR $2;
    A_MAGAZYNY_NOWE ALIAS FOR $3;
    A_MAGAZYNY_STARE ALIAS FOR $4;
    A_DATA_NOWA ALIAS FOR $5;
    A_DATA_STARA ALIAS FOR $6;
    V_TOWARY integer[];
    V_OD timestamp;
    V_MAG integer;
    V_TOWAR integer;
BEGIN
    IF A_TYP = 10 THEN
        SELECT array_agg(DISTINCT L.X_TOWAR) INTO V_TOWARY FROM PZ_X_TOWAR L WHERE L.X_PZ = A_ID;
    ELSIF A_TYP = 11 THEN
        SELECT array_agg(DISTINCT L.X_TOWAR) INTO V_TOWARY FROM WZ_X_TOWAR L WHERE L.X_WZ = A_ID;
    ELSIF A_TYP = 9 THEN
        SELECT array_agg(DISTINCT L.X_TOWAR) INTO V_TOWARY FROM MM_X_TOWAR L WHERE L.X_MM = A_ID;
    ELSE
        SELECT array_agg(DISTINCT L.X_TOWAR) INTO V_TOWARY FROM IW_X_TOWAR L WHERE L.X_IW = A_ID;
    END IF;
    IF V_TOWARY IS NULL THEN
        RETURN;
    END IF;
    IF A_MAGAZYNY_NOWE IS DISTINCT FROM A_MAGAZYNY_STARE THEN
        FOREACH V_TOWAR IN ARRAY V_TOWARY LOOP
            FOREACH V_MAG IN ARRAY A_MAGAZYNY_NOWE || A_MAGAZYNY_STARE LOOP
                PERFORM KEL_BUFOR_DODAJ(V_MAG, V_TOWAR);
            END LOOP;
        END LOOP;
    END IF;
    IF A_MAGAZYNY_NOWE IS DISTINCT FROM A_MAGAZYNY_STARE OR A_DATA_NOWA IS DISTINCT FROM A_DATA_STARA THEN
        -- from the earlier date on, the document's own lines among them
        V_OD := COALESCE(MIN(A_DATA_NOWA, A_DATA_STARA), A_DATA_NOWA, A_DATA_STARA);
        FOREACH V_TOWAR IN ARRAY V_TOWARY LOOP
            PERFORM KEL_KOSZTY_OD_DATY(V_TOWAR, V_OD, 0, 0);
        END LOOP;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION PZ_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, current_timestamp);
    NEW.TYP_PRZYJECIA := COALESCE(NEW.TYP_PRZYJECIA, 0);
    IF NEW.IMIENAZWISKO IS NULL THEN
        NEW.IMIENAZWISKO := KEL_IMIENAZWISKO(NEW.X_UZYTKOWNIK);
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER PZ_BEFORE_INSERT BEFORE INSERT ON PZ
    FOR EACH ROW EXECUTE FUNCTION PZ_BEFORE_INSERT();
##
CREATE OR REPLACE FUNCTION PZ_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, OLD.DATA_UTWORZENIA);
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER PZ_BEFORE_UPDATE BEFORE UPDATE ON PZ
    FOR EACH ROW EXECUTE FUNCTION PZ_BEFORE_UPDATE();
##
CREATE OR REPLACE FUNCTION PZ_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.X_MAGAZYN IS DISTINCT FROM OLD.X_MAGAZYN THEN
        -- units of the receipt that have not moved on stand where it is
        UPDATE NUMERSERYJNY N SET X_MAGAZYN = NEW.X_MAGAZYN
         WHERE N.X_MAGAZYN IS NOT DISTINCT FROM OLD.X_MAGAZYN
           AND N.ID IN (SELECT H.X_NUMERSERYJNY
                          FROM NUMERSERYJNYHIST H JOIN PZ_X_TOWAR L ON L.ID = H.X_POZYCJA
                         WHERE H.TYPDOKUMENTU = 10 AND L.X_PZ = NEW.ID)
           AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST O
                            WHERE O.X_NUMERSERYJNY = N.ID AND O.TYPDOKUMENTU <> 10);
    END IF;
    PERFORM KEL_DOKMAG_ZMIANA(10, NEW.ID, ARRAY[NEW.X_MAGAZYN], ARRAY[OLD.X_MAGAZYN], NEW.DATA, OLD.DATA);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER PZ_AFTER_UPDATE AFTER UPDATE ON PZ
    FOR EACH ROW EXECUTE FUNCTION PZ_AFTER_UPDATE();
##
-- A deleted receipt takes its lines, their untouched units and its links;
-- the stock of its goods is noted for recomputation and later allocations
-- shift.
CREATE OR REPLACE FUNCTION PZ_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_TOWARY integer[];
    V_TOWAR integer;
BEGIN
    SELECT array_agg(DISTINCT L.X_TOWAR) INTO V_TOWARY FROM PZ_X_TOWAR L WHERE L.X_PZ = OLD.ID;
    DELETE FROM NUMERSERYJNY N
     WHERE N.ID IN (
        SELECT H.X_NUMERSERYJNY
          FROM NUMERSERYJNYHIST H
          JOIN PZ_X_TOWAR L ON L.ID = H.X_POZYCJA AND L.X_PZ = OLD.ID
          JOIN NUMERSERYJNY U ON U.ID = H.X_NUMERSERYJNY
         WHERE H.TYPDOKUMENTU = 10
           AND COALESCE(U.NUMER, '') IN ('', '<Pusty>')
           AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST O
                            WHERE O.X_NUMERSERYJNY = U.ID AND O.ID <> H.ID)
           AND NOT EXISTS (SELECT 1 FROM IW_X_TOWAR_X_NUMERSERYJNY S
                            WHERE S.X_NUMERSERYJNY = U.ID));
    DELETE FROM PZ_X_TOWAR WHERE X_PZ = OLD.ID;
    DELETE FROM PZ_X_FZ WHERE X_PZ = OLD.ID;
    DELETE FROM PZ_X_KFS WHERE X_PZ = OLD.ID;
    DELETE FROM ZZ_X_WZ WHERE X_PZ = OLD.ID;
    DELETE FROM ZEZ_X_PZ WHERE X_PZ = OLD.ID;
    IF V_TOWARY IS NOT NULL THEN
        FOREACH V_TOWAR IN ARRAY V_TOWARY LOOP
            PERFORM KEL_BUFOR_DODAJ(OLD.X_MAGAZYN, V_TOWAR);
            PERFORM KEL_KOSZTY_OD_DATY(V_TOWAR, OLD.DATA, 0, 0);
        END LOOP;
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER PZ_AFTER_DELETE AFTER DELETE ON PZ
    FOR EACH ROW EXECUTE FUNCTION PZ_AFTER_DELETE();
##
CREATE OR REPLACE FUNCTION WZ_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, current_timestamp);
    NEW.TYP_WYDANIA := COALESCE(NEW.TYP_WYDANIA, 0);
    NEW.B_BRAKNUMEROW := COALESCE(NEW.B_BRAKNUMEROW, false);
    IF NEW.IMIENAZWISKO IS NULL THEN
        NEW.IMIENAZWISKO := KEL_IMIENAZWISKO(NEW.X_UZYTKOWNIK);
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER WZ_BEFORE_INSERT BEFORE INSERT ON WZ
    FOR EACH ROW EXECUTE FUNCTION WZ_BEFORE_INSERT();
##
-- An issue whose subtype changes leaves its old number in DOC_HISTORY, so
-- that numbering by the largest IDX of V_WZ never hands it out again while
-- the issue exists.
CREATE OR REPLACE FUNCTION WZ_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, OLD.DATA_UTWORZENIA);
    IF NEW.TYP_WYDANIA IS DISTINCT FROM OLD.TYP_WYDANIA THEN
        INSERT INTO DOC_HISTORY (TYP_DOKUMENTU, SUBTYP_DOKUMENTU, IDX, X_DOKUMENT, DATA, NR,
                                 X_MAGAZYN, X_UZYTKOWNIK, UWAGI)
        VALUES (11, OLD.TYP_WYDANIA, OLD.IDX, OLD.ID, OLD.DATA, OLD.NR,
                OLD.X_MAGAZYN, OLD.X_UZYTKOWNIK, NULL);
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER WZ_BEFORE_UPDATE BEFORE UPDATE ON WZ
    FOR EACH ROW EXECUTE FUNCTION WZ_BEFORE_UPDATE();
##
-- The lines go first, while the issue still stands: their own triggers then
-- give the units back, drop the layers and note the stock.
CREATE OR REPLACE FUNCTION WZ_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM WZ_X_TOWAR WHERE X_WZ = OLD.ID;
    DELETE FROM WZ_KARTON WHERE X_WZ = OLD.ID;
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER WZ_BEFORE_DELETE BEFORE DELETE ON WZ
    FOR EACH ROW EXECUTE FUNCTION WZ_BEFORE_DELETE();
##
CREATE OR REPLACE FUNCTION WZ_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.X_MAGAZYN IS DISTINCT FROM OLD.X_MAGAZYN OR NEW.DATA IS DISTINCT FROM OLD.DATA THEN
        PERFORM KEL_DOKMAG_ZMIANA(11, NEW.ID, ARRAY[NEW.X_MAGAZYN], ARRAY[OLD.X_MAGAZYN], NEW.DATA, OLD.DATA);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER WZ_AFTER_UPDATE AFTER UPDATE ON WZ
    FOR EACH ROW EXECUTE FUNCTION WZ_AFTER_UPDATE();
##
CREATE OR REPLACE FUNCTION WZ_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM DOC_HISTORY WHERE TYP_DOKUMENTU = 11 AND X_DOKUMENT = OLD.ID;
    DELETE FROM WZ_X_FS WHERE X_WZ = OLD.ID;
    DELETE FROM WZ_X_KFS WHERE X_WZ = OLD.ID;
    DELETE FROM WZ_X_ZO WHERE X_WZ = OLD.ID;
    DELETE FROM WZ_X_DZ WHERE X_WZ = OLD.ID;
    DELETE FROM ZZ_X_WZ WHERE X_WZ = OLD.ID;
    DELETE FROM ZEZ_X_PZ WHERE X_WZ = OLD.ID;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER WZ_AFTER_DELETE AFTER DELETE ON WZ
    FOR EACH ROW EXECUTE FUNCTION WZ_AFTER_DELETE();
##
CREATE OR REPLACE FUNCTION MM_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, current_timestamp);
    IF NEW.IMIENAZWISKO IS NULL THEN
        NEW.IMIENAZWISKO := KEL_IMIENAZWISKO(NEW.X_UZYTKOWNIK);
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER MM_BEFORE_INSERT BEFORE INSERT ON MM
    FOR EACH ROW EXECUTE FUNCTION MM_BEFORE_INSERT();
##
CREATE OR REPLACE FUNCTION MM_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, OLD.DATA_UTWORZENIA);
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER MM_BEFORE_UPDATE BEFORE UPDATE ON MM
    FOR EACH ROW EXECUTE FUNCTION MM_BEFORE_UPDATE();
##
CREATE OR REPLACE FUNCTION MM_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM MM_X_TOWAR WHERE X_MM = OLD.ID;
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER MM_BEFORE_DELETE BEFORE DELETE ON MM
    FOR EACH ROW EXECUTE FUNCTION MM_BEFORE_DELETE();
##
CREATE OR REPLACE FUNCTION MM_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.X_MAGAZYN1 IS DISTINCT FROM OLD.X_MAGAZYN1 OR NEW.X_MAGAZYN2 IS DISTINCT FROM OLD.X_MAGAZYN2
       OR NEW.DATA IS DISTINCT FROM OLD.DATA THEN
        PERFORM KEL_DOKMAG_ZMIANA(9, NEW.ID, ARRAY[NEW.X_MAGAZYN1, NEW.X_MAGAZYN2],
                                  ARRAY[OLD.X_MAGAZYN1, OLD.X_MAGAZYN2], NEW.DATA, OLD.DATA);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER MM_AFTER_UPDATE AFTER UPDATE ON MM
    FOR EACH ROW EXECUTE FUNCTION MM_AFTER_UPDATE();
##
CREATE OR REPLACE FUNCTION MM_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM MM_X_WZ WHERE X_MM = OLD.ID;
    DELETE FROM MM_X_PZ WHERE X_MM = OLD.ID;
    DELETE FROM MM_X_FS WHERE X_MM = OLD.ID;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER MM_AFTER_DELETE AFTER DELETE ON MM
    FOR EACH ROW EXECUTE FUNCTION MM_AFTER_DELETE();
##
CREATE OR REPLACE FUNCTION IW_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, current_timestamp);
    IF NEW.IMIENAZWISKO IS NULL THEN
        NEW.IMIENAZWISKO := KEL_IMIENAZWISKO(NEW.X_UZYTKOWNIK);
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER IW_BEFORE_INSERT BEFORE INSERT ON IW
    FOR EACH ROW EXECUTE FUNCTION IW_BEFORE_INSERT();
##
CREATE OR REPLACE FUNCTION IW_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.DATA_UTWORZENIA := COALESCE(NEW.DATA_UTWORZENIA, OLD.DATA_UTWORZENIA);
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER IW_BEFORE_UPDATE BEFORE UPDATE ON IW
    FOR EACH ROW EXECUTE FUNCTION IW_BEFORE_UPDATE();
##
CREATE OR REPLACE FUNCTION IW_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.X_MAGAZYN IS DISTINCT FROM OLD.X_MAGAZYN OR NEW.DATA IS DISTINCT FROM OLD.DATA THEN
        PERFORM KEL_DOKMAG_ZMIANA(14, NEW.ID, ARRAY[NEW.X_MAGAZYN], ARRAY[OLD.X_MAGAZYN], NEW.DATA, OLD.DATA);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER IW_AFTER_UPDATE AFTER UPDATE ON IW
    FOR EACH ROW EXECUTE FUNCTION IW_AFTER_UPDATE();
##
-- A deleted stocktaking takes its lines (their serial links go with them);
-- its goods are noted, so that the lines' layers go and later allocations
-- shift when the buffer is recomputed.
CREATE OR REPLACE FUNCTION IW_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_TOWARY integer[];
    V_TOWAR integer;
BEGIN
    SELECT array_agg(DISTINCT L.X_TOWAR) INTO V_TOWARY FROM IW_X_TOWAR L WHERE L.X_IW = OLD.ID;
    IF V_TOWARY IS NULL THEN
        RETURN NULL;
    END IF;
    IF NOT KEL_KOSZTY_AUTOMATYCZNE() THEN
        DELETE FROM KOSZT K
         WHERE K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR IN (SELECT L.ID FROM IW_X_TOWAR L WHERE L.X_IW = OLD.ID);
    END IF;
    DELETE FROM IW_X_TOWAR WHERE X_IW = OLD.ID;
    FOREACH V_TOWAR IN ARRAY V_TOWARY LOOP
        PERFORM KEL_BUFOR_DODAJ(OLD.X_MAGAZYN, V_TOWAR);
        PERFORM KEL_KOSZTY_OD_DATY(V_TOWAR, OLD.DATA, 0, 0);
    END LOOP;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER IW_AFTER_DELETE AFTER DELETE ON IW
    FOR EACH ROW EXECUTE FUNCTION IW_AFTER_DELETE();
