-- Cost layers: first-in-first-out allocation of every issuing line over the
-- stock that is left, its recomputation after back-dated changes, the layer
-- triggers, the duty carried by moves, the purchase value of the stock and
-- the tracing of quantities through moves.
--
-- Kinds: 10 receipt line (PZ_X_TOWAR), 11 issue line (WZ_X_TOWAR), 9 move
-- line (MM_X_TOWAR), 14 stocktaking line (IW_X_TOWAR), 0 no source.
--
-- One order of layers is used everywhere: by the document time stamp, then
-- the issuing line ID, then the issuing kind (line IDs of different tables
-- can be equal). A layer counts as drawn before an issuing line when it is
-- earlier in that order, and the recomputation walks the lines in it, so
-- every allocation reads only layers that are already final.

-- Lock order of every save, so that workstations saving at once wait for
-- each other but never deadlock:
--   1. numbering scopes (KEL_LOCK_DOC_IDX) and the document's own rows, as
--      the save writes them, documents of a lower kind numbered first;
--   2. goods items, in ascending item ID, through KEL_LOCK_TOWARY only:
--      PRZELICZ_TOWAR_BUFOR takes them, right before COMMIT, for every item
--      the save touched; no layer, stock row or buffer row of an item is
--      locked before its item lock;
--   3. within one item, its stock rows in warehouse order.
-- A save runs PRZELICZ_TOWAR_BUFOR once, as its last statement before
-- COMMIT. Code that must lock goods items itself (layers written by hand)
-- passes all of them to KEL_LOCK_TOWARY in one call.
-- Key: two-integer advisory lock, first key 1262833664 ("KEL\0" + 1024,
-- apart from the numbering keys), second key the item ID; held until the
-- end of the transaction. KEL_LOCK_TOWAR takes one item's lock; only
-- the layer code below calls it directly, for an item whose lock the
-- transaction holds already or as the only item it locks.
CREATE OR REPLACE FUNCTION KEL_LOCK_TOWAR(integer) RETURNS void
LANGUAGE sql VOLATILE AS
$$ SELECT pg_advisory_xact_lock(1262833664, $1) $$;
##
CREATE OR REPLACE FUNCTION KEL_LOCK_TOWARY(integer[]) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_TOWAR integer;
BEGIN
    FOR V_TOWAR IN SELECT DISTINCT U FROM unnest($1) U WHERE U IS NOT NULL ORDER BY 1 LOOP
        PERFORM KEL_LOCK_TOWAR(V_TOWAR);
    END LOOP;
END;
$$;
##

-- Duty per unit that a move adds to the price of the quantity it moves: the
-- move's CLO spread over its lines by their cost value times the goods'
-- duty rate. A move whose lines carry no value or no rate cannot spread it
-- and adds nothing.
CREATE OR REPLACE FUNCTION CLO_MM_POZYCJA(integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_LINIA ALIAS FOR $1;
    V_MM integer;
    V_CLO numeric;
    V_ILOSC numeric;
    V_STAWKA numeric;
    V_WARTOSC numeric;
    V_SUMA numeric;
BEGIN
    SELECT X.X_MM, M.CLO, X.ILOSC, COALESCE(T.CLO_STAWKA, 0)
      INTO V_MM, V_CLO, V_ILOSC, V_STAWKA
      FROM MM_X_TOWAR X
      JOIN MM M ON M.ID = X.X_MM
      LEFT JOIN TOWAR T ON T.ID = X.X_TOWAR
     WHERE X.ID = A_LINIA;
    IF NOT FOUND OR COALESCE(V_CLO, 0) <= 0 OR COALESCE(V_ILOSC, 0) = 0 THEN
        RETURN 0;
    END IF;
    SELECT COALESCE(SUM(K.KOSZT), 0) INTO V_WARTOSC
      FROM KOSZT K WHERE K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = A_LINIA;
    SELECT COALESCE(SUM(W.WARTOSC * COALESCE(T.CLO_STAWKA, 0)), 0) INTO V_SUMA
      FROM (SELECT X.ID, X.X_TOWAR,
                   (SELECT COALESCE(SUM(K.KOSZT), 0) FROM KOSZT K
                     WHERE K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = X.ID) AS WARTOSC
              FROM MM_X_TOWAR X WHERE X.X_MM = V_MM) W
      LEFT JOIN TOWAR T ON T.ID = W.X_TOWAR;
    IF V_SUMA = 0 THEN
        RETURN 0;
    END IF;
    RETURN round(V_WARTOSC * V_STAWKA * V_CLO / V_SUMA / V_ILOSC, 2);
END;
$$;
##
-- The sources of a goods item in a warehouse, newest first, each with the
-- quantity still left in it: receipt lines, stocktaking lines with a
-- positive quantity, and the layers of moves into the warehouse (at the
-- layer's price plus the move's duty). Only sources with something left
-- are returned, and only as many as it takes for their quantities to reach
-- A_STAN (all of them when they do not; none when A_STAN is 0 or less;
-- all when A_STAN is NULL).
-- A_TRYB 1: as seen by the issuing line (A_WYD_TYP, A_WYD_ID) at A_DATA:
--   sources dated up to A_DATA, less the layers drawn before that line;
--   ties of date broken by line ID descending.
-- A_TRYB 2: the stock as it stood at A_DATA: sources and layers dated up to
--   it; ties broken by line ID ascending.
-- A_TRYB 3: no date bound at all; ties as in 2.
-- The callers walk the result backwards, oldest first.
CREATE OR REPLACE FUNCTION KEL_KOSZT_ZRODLA(numeric, integer, integer, timestamp, integer, integer, integer)
RETURNS TABLE (TYP integer, ID integer, DATA timestamp, ILOSC numeric, CENA numeric, X_KOSZT_MM integer)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_STAN ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_MAGAZYN ALIAS FOR $3;
    A_DATA ALIAS FOR $4;
    A_WYD_TYP ALIAS FOR $5;
    A_WYD_ID ALIAS FOR $6;
    A_TRYB ALIAS FOR $7;
    V_DO timestamp := CASE WHEN A_TRYB = 3 THEN NULL ELSE A_DATA END;
    V_WYD_TYP integer := COALESCE(A_WYD_TYP, 0);
    V_WYD_ID integer := COALESCE(A_WYD_ID, 0);
    V_SUMA numeric := 0;
    V_POBRANE numeric;
    R record;
BEGIN
    IF A_STAN IS NOT NULL AND A_STAN <= 0 THEN
        RETURN;
    END IF;
    FOR R IN
        SELECT S.TYP, S.ID, S.DATA, S.ILOSC, S.CENA, S.MMID, S.X_MM_X_TOWAR FROM (
            SELECT 10 AS TYP, X.ID, P.DATA, X.ILOSC, X.CENANETTO AS CENA, 0 AS MMID, 0 AS X_MM_X_TOWAR
              FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ
             WHERE X.X_TOWAR = A_TOWAR AND P.X_MAGAZYN = A_MAGAZYN
               AND (V_DO IS NULL OR P.DATA <= V_DO)
            UNION ALL
            SELECT 14, X.ID, I.DATA, X.ILOSC, X.CENANETTO, 0, 0
              FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW
             WHERE X.X_TOWAR = A_TOWAR AND I.X_MAGAZYN = A_MAGAZYN AND X.ILOSC > 0
               AND (V_DO IS NULL OR I.DATA <= V_DO)
            UNION ALL
            SELECT 9, X.ID, M.DATA, K.ILOSC, K.CENAZAKUPU, K.ID, X.ID
              FROM MM_X_TOWAR X
              JOIN MM M ON M.ID = X.X_MM
              JOIN KOSZT K ON K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = X.ID
             WHERE X.X_TOWAR = A_TOWAR AND M.X_MAGAZYN2 = A_MAGAZYN
               AND (V_DO IS NULL OR M.DATA <= V_DO)
               AND (A_TRYB <> 1 OR M.DATA < A_DATA
                    OR (M.DATA = A_DATA AND (X.ID < V_WYD_ID OR (X.ID = V_WYD_ID AND 9 < V_WYD_TYP))))
        ) S
        WHERE S.DATA IS NOT NULL
        ORDER BY S.DATA DESC,
                 CASE WHEN A_TRYB = 1 THEN -S.ID ELSE S.ID END,
                 S.TYP DESC, S.MMID DESC
    LOOP
        -- what was taken from the source, summed only for the sources the
        -- walk reaches
        IF R.TYP = 9 THEN
            SELECT COALESCE(SUM(K.ILOSC), 0) INTO V_POBRANE
              FROM KOSZT K
             WHERE K.X_KOSZT_MM = R.MMID AND K.TYPDOKUMENTU = 9
               AND (A_TRYB = 3
                    OR (A_TRYB = 2 AND K.DATA <= A_DATA)
                    OR (A_TRYB = 1 AND (K.DATA < A_DATA OR (K.DATA = A_DATA AND (K.X_WYD_X_TOWAR < V_WYD_ID
                        OR (K.X_WYD_X_TOWAR = V_WYD_ID AND K.WYD_TYP < V_WYD_TYP))))));
        ELSE
            SELECT COALESCE(SUM(K.ILOSC), 0) INTO V_POBRANE
              FROM KOSZT K
             WHERE K.TYPDOKUMENTU = R.TYP AND K.X_DOKUMENT_X_TOWAR = R.ID
               AND (A_TRYB = 3
                    OR (A_TRYB = 2 AND K.DATA <= A_DATA)
                    OR (A_TRYB = 1 AND (K.DATA < A_DATA OR (K.DATA = A_DATA AND (K.X_WYD_X_TOWAR < V_WYD_ID
                        OR (K.X_WYD_X_TOWAR = V_WYD_ID AND K.WYD_TYP < V_WYD_TYP))))));
        END IF;
        ILOSC := COALESCE(R.ILOSC, 0) - V_POBRANE;
        CONTINUE WHEN ILOSC <= 0;
        TYP := R.TYP;
        ID := R.ID;
        DATA := R.DATA;
        CENA := COALESCE(R.CENA, 0);
        IF R.TYP = 9 THEN
            CENA := CENA + CLO_MM_POZYCJA(R.X_MM_X_TOWAR);
        END IF;
        X_KOSZT_MM := R.MMID;
        RETURN NEXT;
        V_SUMA := V_SUMA + ILOSC;
        EXIT WHEN A_STAN IS NOT NULL AND V_SUMA >= A_STAN;
    END LOOP;
END;
$$;
##
-- Number of the newest sources whose remaining quantities reach a stock
-- (all of them when they do not; 0 for a stock of 0 or less).
-- Three arguments: no date bound.
CREATE OR REPLACE FUNCTION COUNT_PRZYJECIA(numeric, integer, integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT count(*) FROM KEL_KOSZT_ZRODLA($1, $2, $3, NULL, 0, 0, 3));
END;
$$;
##
-- Up to a time stamp: sources and layers dated up to it. -1 when a stock
-- is there but no source line with anything left stands behind it (an
-- opening stock only): the caller must neither refuse the issue nor take
-- a layer silently then.
CREATE OR REPLACE FUNCTION COUNT_PRZYJECIA(numeric, integer, integer, timestamp) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_ILE integer;
BEGIN
    IF COALESCE($1, 0) <= 0 THEN
        RETURN 0;
    END IF;
    V_ILE := (SELECT count(*) FROM KEL_KOSZT_ZRODLA($1, $2, $3, $4, 0, 0, 2));
    RETURN CASE WHEN V_ILE = 0 THEN -1 ELSE V_ILE END;
END;
$$;
##
-- As seen by an issuing line: only layers drawn before the line count.
-- The line's kind is not given here; among equal line IDs at one time
-- stamp the layers of other kinds are then not counted as earlier.
CREATE OR REPLACE FUNCTION COUNT_PRZYJECIA(numeric, integer, integer, timestamp, integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT count(*) FROM KEL_KOSZT_ZRODLA($1, $2, $3, $4, 0, $5, 1));
END;
$$;
##
-- The cost layers one issuing line (11 issue, 9 move out of its source
-- warehouse, 14 stocktaking shortfall) gets, as rows to insert into KOSZT in
-- the order of NR, without writing anything: the sources that make up the
-- stock just before the line, taken oldest first, the oldest of them less
-- what the newest ones hold beyond that stock; the part they do not cover
-- is one layer without a source at the goods' purchase price. A source
-- price of 0 is the goods' purchase price too. A line that does not exist
-- or issues nothing gets no rows. The caller holds the goods item's lock,
-- deletes the line's old layers first and checks the costing mode. A caller
-- that has the stock just before the line at hand already may pass it as
-- A_STAN (KEL_STAN_TOWARU_PRZED of the line otherwise).
CREATE OR REPLACE FUNCTION KEL_KOSZT_WARSTWY(integer, integer, numeric DEFAULT NULL)
RETURNS TABLE (NR integer, TYPDOKUMENTU integer, X_DOKUMENT_X_TOWAR integer, ILOSC numeric, CENAZAKUPU numeric,
               KOSZT numeric, X_TOWAR integer, DATA timestamp, X_KOSZT_MM integer)
LANGUAGE plpgsql STABLE
SET plan_cache_mode = force_generic_plan AS
$$
#variable_conflict use_column
DECLARE
    A_TYP ALIAS FOR $1;
    A_LINIA ALIAS FOR $2;
    A_STAN ALIAS FOR $3;
    V_TOWAR integer;
    V_ILOSC numeric;
    V_MAGAZYN integer;
    V_DATA timestamp;
    V_CENA0 numeric;
    V_STAN numeric;
BEGIN
    SELECT L.X_TOWAR, L.ILOSC, L.X_MAGAZYN, L.DATA, round(COALESCE(T.CENA_ZAKUPU, 0), 2)
      INTO V_TOWAR, V_ILOSC, V_MAGAZYN, V_DATA, V_CENA0
      FROM (SELECT X.X_TOWAR, X.ILOSC, W.X_MAGAZYN, W.DATA
              FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ WHERE A_TYP = 11 AND X.ID = A_LINIA
            UNION ALL
            SELECT X.X_TOWAR, X.ILOSC, M.X_MAGAZYN1, M.DATA
              FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE A_TYP = 9 AND X.ID = A_LINIA
            UNION ALL
            SELECT X.X_TOWAR, -X.ILOSC, I.X_MAGAZYN, I.DATA
              FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE A_TYP = 14 AND X.ID = A_LINIA) L
      LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR;
    IF V_TOWAR IS NULL OR V_DATA IS NULL OR COALESCE(V_ILOSC, 0) <= 0 OR A_TYP NOT IN (9, 11, 14) THEN
        RETURN;
    END IF;
    V_CENA0 := COALESCE(V_CENA0, 0);
    V_STAN := COALESCE(A_STAN, KEL_STAN_TOWARU_PRZED(V_MAGAZYN, V_TOWAR, V_DATA, A_TYP, A_LINIA), 0);

    -- The sources come newest first (N 1); the walk takes them oldest
    -- first. What the sources hold beyond the stock (never below 0) comes
    -- off the oldest; each then gives its rest until the line is covered.
    RETURN QUERY
    WITH Z AS (
        SELECT S.N, S.TYP, S.ID, S.ILOSC AS R, S.CENA, S.X_KOSZT_MM,
               S.ILOSC - CASE WHEN S.N = MAX(S.N) OVER () THEN GREATEST(SUM(S.ILOSC) OVER () - V_STAN, 0)
                              ELSE 0 END AS DAJE
          FROM KEL_KOSZT_ZRODLA(V_STAN, V_TOWAR, V_MAGAZYN, V_DATA, A_TYP, A_LINIA, 1)
               WITH ORDINALITY AS S(TYP, ID, DATA, ILOSC, CENA, X_KOSZT_MM, N)
    ), B AS (
        SELECT Z.*, round(CASE WHEN Z.CENA = 0 THEN V_CENA0 ELSE Z.CENA END, 2) AS CENA2,
               LEAST(Z.DAJE, GREATEST(V_ILOSC - COALESCE(SUM(Z.DAJE) OVER (ORDER BY Z.N DESC
                                                   ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0), 0)) AS BIERZE
          FROM Z
    )
    SELECT CAST(row_number() OVER (ORDER BY Q.KOLEJNOSC) AS integer), Q.TYP, Q.ID, Q.BIERZE, Q.CENA2,
           round(Q.CENA2 * Q.BIERZE, 2), V_TOWAR, V_DATA, Q.X_KOSZT_MM
      FROM (SELECT -B.N AS KOLEJNOSC, B.TYP, B.ID, B.BIERZE, B.CENA2, B.X_KOSZT_MM FROM B WHERE B.BIERZE > 0
            UNION ALL
            SELECT 1, 0, 0, V_ILOSC - COALESCE((SELECT SUM(B.BIERZE) FROM B WHERE B.BIERZE > 0), 0), V_CENA0, 0
             WHERE V_ILOSC > COALESCE((SELECT SUM(B.BIERZE) FROM B WHERE B.BIERZE > 0), 0)) Q
     ORDER BY Q.KOLEJNOSC;
END;
$$;
##
-- Allocates the cost layers of one issuing line (see KEL_KOSZT_WARSTWY) in
-- place of those it had, and returns the line's cost: first in, first out
-- over the stock that is left. A line that no longer exists, or no longer
-- issues anything, loses its layers. Nothing is done with layers chosen by
-- hand (MIRT.ZKART).
CREATE OR REPLACE FUNCTION KEL_KOSZT_WYD_X_TOWAR(integer, integer) RETURNS numeric
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TYP ALIAS FOR $1;
    A_LINIA ALIAS FOR $2;
    V_TOWAR integer;
    V_WYNIK numeric;
BEGIN
    IF A_TYP IS NULL OR A_TYP NOT IN (9, 11, 14) OR A_LINIA IS NULL
       OR COALESCE((SELECT M.ZKART FROM MIRT M ORDER BY M.ID LIMIT 1), false) THEN
        RETURN 0;
    END IF;
    SELECT L.X_TOWAR INTO V_TOWAR
      FROM (SELECT X.X_TOWAR FROM WZ_X_TOWAR X WHERE A_TYP = 11 AND X.ID = A_LINIA
            UNION ALL
            SELECT X.X_TOWAR FROM MM_X_TOWAR X WHERE A_TYP = 9 AND X.ID = A_LINIA
            UNION ALL
            SELECT X.X_TOWAR FROM IW_X_TOWAR X WHERE A_TYP = 14 AND X.ID = A_LINIA) L;
    -- The layers of one item are read and written under its lock; every
    -- statement after it sees what the item's earlier holders committed.
    IF V_TOWAR IS NOT NULL THEN
        PERFORM KEL_LOCK_TOWAR(V_TOWAR);
    END IF;
    DELETE FROM KOSZT K WHERE K.WYD_TYP = A_TYP AND K.X_WYD_X_TOWAR = A_LINIA;
    WITH NOWE AS (
        INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU,
                           KOSZT, X_TOWAR, DATA, X_KOSZT_MM)
        SELECT A_TYP, A_LINIA, W.TYPDOKUMENTU, W.X_DOKUMENT_X_TOWAR, W.ILOSC, W.CENAZAKUPU, W.KOSZT,
               W.X_TOWAR, W.DATA, W.X_KOSZT_MM
          FROM KEL_KOSZT_WARSTWY(A_TYP, A_LINIA) W
         ORDER BY W.NR
        RETURNING KOSZT)
    SELECT SUM(N.KOSZT) INTO V_WYNIK FROM NOWE N;
    RETURN COALESCE(V_WYNIK, 0);
END;
$$;
##
-- Recomputes the layers of a goods item from one position of the layer
-- order on (time stamp A_OD, then line A_POZYCJA, then kind A_TYP; line 0
-- and kind 0 stand before every line of that time stamp): allocates again,
-- in that order, every issuing line of the goods at or after the position,
-- and every line that still has layers of the goods there (a line whose
-- document moved to an earlier date, or that left the goods or is gone,
-- loses those layers). Lines before the position keep their layers: what
-- they drew cannot depend on anything later in the order. The links to move
-- layers of the lines allocated again are cleared first. Returns the number
-- of lines allocated.
CREATE OR REPLACE FUNCTION KEL_KOSZT_PRZELICZ_TOWAR(integer, timestamp, integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    A_OD ALIAS FOR $2;
    V_POZYCJA integer := COALESCE($3, 0);
    V_TYP integer := COALESCE($4, 0);
    V_ILE integer := 0;
    R record;
BEGIN
    IF A_TOWAR IS NULL OR A_OD IS NULL THEN
        RETURN 0;
    END IF;
    PERFORM KEL_LOCK_TOWAR(A_TOWAR);
    IF COALESCE((SELECT M.ZKART FROM MIRT M ORDER BY M.ID LIMIT 1), false) THEN
        RETURN 0;
    END IF;
    UPDATE KOSZT K SET X_KOSZT_MM = 0
     WHERE K.X_TOWAR = A_TOWAR AND K.DATA >= A_OD AND K.X_KOSZT_MM <> 0
       AND (K.DATA, K.X_WYD_X_TOWAR, K.WYD_TYP) >= (A_OD, V_POZYCJA, V_TYP);
    FOR R IN
        SELECT L.TYP, L.ID, bool_or(L.NASZA) AS NASZA FROM (
            SELECT 11 AS TYP, X.ID, W.DATA, true AS NASZA
              FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ
             WHERE X.X_TOWAR = A_TOWAR AND W.DATA >= A_OD
               AND (W.DATA, X.ID, 11) >= (A_OD, V_POZYCJA, V_TYP)
            UNION ALL
            SELECT 9, X.ID, M.DATA, true
              FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM
             WHERE X.X_TOWAR = A_TOWAR AND M.DATA >= A_OD
               AND (M.DATA, X.ID, 9) >= (A_OD, V_POZYCJA, V_TYP)
            UNION ALL
            SELECT 14, X.ID, I.DATA, true
              FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW
             WHERE X.X_TOWAR = A_TOWAR AND I.DATA >= A_OD AND X.ILOSC < 0
               AND (I.DATA, X.ID, 14) >= (A_OD, V_POZYCJA, V_TYP)
            UNION ALL
            -- lines with layers of the goods from then on, at the date
            -- their document has now when they still issue the goods
            SELECT K.WYD_TYP, K.X_WYD_X_TOWAR, COALESCE(B.DATA, K.DATA), B.DATA IS NOT NULL
              FROM (SELECT DISTINCT Q.WYD_TYP, Q.X_WYD_X_TOWAR, Q.DATA
                      FROM KOSZT Q
                     WHERE Q.X_TOWAR = A_TOWAR AND Q.DATA >= A_OD AND Q.WYD_TYP IN (9, 11, 14)
                       AND (Q.DATA, Q.X_WYD_X_TOWAR, Q.WYD_TYP) >= (A_OD, V_POZYCJA, V_TYP)) K
              LEFT JOIN LATERAL (
                    SELECT W.DATA FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ
                     WHERE K.WYD_TYP = 11 AND X.ID = K.X_WYD_X_TOWAR AND X.X_TOWAR = A_TOWAR
                    UNION ALL
                    SELECT M.DATA FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM
                     WHERE K.WYD_TYP = 9 AND X.ID = K.X_WYD_X_TOWAR AND X.X_TOWAR = A_TOWAR
                    UNION ALL
                    SELECT I.DATA FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW
                     WHERE K.WYD_TYP = 14 AND X.ID = K.X_WYD_X_TOWAR AND X.X_TOWAR = A_TOWAR) B ON true
        ) L
        GROUP BY L.TYP, L.ID
        HAVING (MIN(L.DATA), L.ID, L.TYP) >= (A_OD, V_POZYCJA, V_TYP)
        ORDER BY MIN(L.DATA), L.ID, L.TYP
    LOOP
        IF R.NASZA THEN
            PERFORM KEL_KOSZT_WYD_X_TOWAR(R.TYP, R.ID);
        ELSE
            DELETE FROM KOSZT K WHERE K.WYD_TYP = R.TYP AND K.X_WYD_X_TOWAR = R.ID AND K.X_TOWAR = A_TOWAR;
        END IF;
        V_ILE := V_ILE + 1;
    END LOOP;
    RETURN V_ILE;
END;
$$;
##
-- Recomputes the layers of a goods item from a time stamp on: every line
-- dated at or after it (see the four-argument form).
CREATE OR REPLACE FUNCTION KEL_KOSZT_PRZELICZ_TOWAR(integer, timestamp) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    RETURN KEL_KOSZT_PRZELICZ_TOWAR($1, $2, 0, 0);
END;
$$;
##
-- With layers chosen by hand, a layer taken from a move line passes through
-- the move's own layer of the same price.
CREATE OR REPLACE FUNCTION KOSZT_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.TYPDOKUMENTU IS DISTINCT FROM 9 THEN
        RETURN NEW;
    END IF;
    IF COALESCE((SELECT M.ZKART FROM MIRT M ORDER BY M.ID LIMIT 1), false) THEN
        NEW.X_KOSZT_MM := (SELECT K.ID FROM KOSZT K
                            WHERE K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = NEW.X_DOKUMENT_X_TOWAR
                              AND K.CENAZAKUPU = NEW.CENAZAKUPU
                            ORDER BY K.ID LIMIT 1);
    END IF;
    RETURN NEW;
END;
$$;
##
DROP TRIGGER IF EXISTS KOSZT_BEFORE_INSERT ON KOSZT;
CREATE TRIGGER KOSZT_BEFORE_INSERT BEFORE INSERT ON KOSZT
    FOR EACH ROW EXECUTE FUNCTION KOSZT_BEFORE_INSERT();
##
-- The serial numbers of a layer's quantity go with it: out of the source's
-- warehouse (the receipt's or stocktaking's, the move's target), to no
-- warehouse for an issue or stocktaking shortfall, to the move's target for
-- a move. Only goods with serial numbers have any to move.
CREATE OR REPLACE FUNCTION KOSZT_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_Z_MAGAZYN integer;
    V_DO_MAGAZYN integer := 0;
    V_DOKUMENT integer;
BEGIN
    IF NEW.TYPDOKUMENTU NOT IN (9, 10, 14) OR NEW.WYD_TYP NOT IN (9, 11, 14)
       OR NOT COALESCE((SELECT T.B_NUMSER FROM TOWAR T WHERE T.ID = NEW.X_TOWAR), false) THEN
        RETURN NULL;
    END IF;
    IF NEW.TYPDOKUMENTU = 10 THEN
        SELECT P.X_MAGAZYN INTO V_Z_MAGAZYN
          FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ WHERE X.ID = NEW.X_DOKUMENT_X_TOWAR;
    ELSIF NEW.TYPDOKUMENTU = 9 THEN
        SELECT M.X_MAGAZYN2 INTO V_Z_MAGAZYN
          FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE X.ID = NEW.X_DOKUMENT_X_TOWAR;
    ELSE
        SELECT I.X_MAGAZYN INTO V_Z_MAGAZYN
          FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE X.ID = NEW.X_DOKUMENT_X_TOWAR;
    END IF;
    IF NEW.WYD_TYP = 11 THEN
        SELECT X.X_WZ INTO V_DOKUMENT FROM WZ_X_TOWAR X WHERE X.ID = NEW.X_WYD_X_TOWAR;
    ELSIF NEW.WYD_TYP = 9 THEN
        SELECT X.X_MM, M.X_MAGAZYN2 INTO V_DOKUMENT, V_DO_MAGAZYN
          FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE X.ID = NEW.X_WYD_X_TOWAR;
    ELSE
        SELECT X.X_IW INTO V_DOKUMENT FROM IW_X_TOWAR X WHERE X.ID = NEW.X_WYD_X_TOWAR;
    END IF;
    PERFORM KEL_WYDAJ_NUMERYSERYJNE(V_Z_MAGAZYN, NEW.X_TOWAR, NEW.TYPDOKUMENTU, NEW.X_DOKUMENT_X_TOWAR,
                                    ceil(NEW.ILOSC)::integer, NEW.WYD_TYP, NEW.X_WYD_X_TOWAR,
                                    COALESCE(V_DO_MAGAZYN, 0), V_DOKUMENT);
    RETURN NULL;
END;
$$;
##
DROP TRIGGER IF EXISTS KOSZT_AFTER_INSERT ON KOSZT;
CREATE TRIGGER KOSZT_AFTER_INSERT AFTER INSERT ON KOSZT
    FOR EACH ROW EXECUTE FUNCTION KOSZT_AFTER_INSERT();
##
-- Where the quantity of a move line came from: the first layer of the line
-- followed back through earlier moves to the receipt or stocktaking line
-- (0 when the line has no layer). The chain is cut after 1000 moves, which
-- only a damaged chain can reach.
CREATE OR REPLACE FUNCTION KEL_TYPZRODLAWYDANIA_MM(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_TYP integer := 9;
    V_ID integer := $1;
    V_KROK integer := 0;
BEGIN
    WHILE V_TYP = 9 AND V_KROK < 1000 LOOP
        SELECT K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR INTO V_TYP, V_ID
          FROM KOSZT K WHERE K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = V_ID ORDER BY K.ID LIMIT 1;
        IF NOT FOUND THEN
            RETURN 0;
        END IF;
        V_KROK := V_KROK + 1;
    END LOOP;
    RETURN COALESCE(V_TYP, 0);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_ZRODLOWYDANIA_MM(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_TYP integer := 9;
    V_ID integer := $1;
    V_KROK integer := 0;
BEGIN
    WHILE V_TYP = 9 AND V_KROK < 1000 LOOP
        SELECT K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR INTO V_TYP, V_ID
          FROM KOSZT K WHERE K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = V_ID ORDER BY K.ID LIMIT 1;
        IF NOT FOUND THEN
            RETURN 0;
        END IF;
        V_KROK := V_KROK + 1;
    END LOOP;
    RETURN COALESCE(V_ID, 0);
END;
$$;
##
-- The receipt and stocktaking lines the quantity of a move line came from,
-- through every layer of the line and earlier moves.
CREATE OR REPLACE FUNCTION GET_ZRODLO_MM(integer) RETURNS SETOF TYPE_ZRODLO_MM
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN QUERY
    WITH RECURSIVE DROGA (TYP, ID, KROK) AS (
        SELECT K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR, 1
          FROM KOSZT K WHERE K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = $1
        UNION
        SELECT K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR, D.KROK + 1
          FROM DROGA D JOIN KOSZT K ON D.TYP = 9 AND K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = D.ID
         WHERE D.KROK < 1000
    )
    SELECT DISTINCT D.TYP, D.ID FROM DROGA D WHERE D.TYP <> 9 ORDER BY 1, 2;
END;
$$;
##
-- The layers of an issuing line and, where a part came through a move, the
-- layers of that move line in turn, back to the receipts.
CREATE OR REPLACE FUNCTION GET_ZRODLO(integer, integer) RETURNS SETOF KOSZT
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN QUERY
    WITH RECURSIVE DROGA (KID, KROK) AS (
        SELECT K.ID, 1 FROM KOSZT K WHERE K.WYD_TYP = $1 AND K.X_WYD_X_TOWAR = $2
        UNION
        SELECT K.ID, D.KROK + 1
          FROM DROGA D JOIN KOSZT P ON P.ID = D.KID
          JOIN KOSZT K ON P.TYPDOKUMENTU = 9 AND K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = P.X_DOKUMENT_X_TOWAR
         WHERE D.KROK < 1000
    )
    SELECT K.* FROM KOSZT K WHERE K.ID IN (SELECT D.KID FROM DROGA D) ORDER BY K.DATA, K.ID;
END;
$$;
##
-- The layers of an issue line (kind 11), each with the receipt or
-- stocktaking line its quantity came from (through moves) and that line's
-- quantity.
CREATE OR REPLACE FUNCTION GET_ZRODLO(integer) RETURNS SETOF TYPE_KOSZT
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN QUERY
    SELECT Z.TYP, Z.ID,
           CAST(CASE Z.TYP WHEN 10 THEN (SELECT X.ILOSC FROM PZ_X_TOWAR X WHERE X.ID = Z.ID)
                           WHEN 14 THEN (SELECT X.ILOSC FROM IW_X_TOWAR X WHERE X.ID = Z.ID) END AS numeric(15,3)),
           Z.KID, Z.X_WYD_X_TOWAR, Z.TYPDOKUMENTU, Z.X_DOKUMENT_X_TOWAR, Z.ILOSC, Z.CENAZAKUPU, Z.KOSZT,
           Z.X_TOWAR, Z.WYD_TYP, Z.DATA, Z.ZZ_TYP, Z.X_ZZ_X_TOWAR, Z.X_KOSZT_MM
      FROM (SELECT CASE WHEN K.TYPDOKUMENTU = 9 THEN KEL_TYPZRODLAWYDANIA_MM(K.X_DOKUMENT_X_TOWAR)
                        ELSE K.TYPDOKUMENTU END AS TYP,
                   CASE WHEN K.TYPDOKUMENTU = 9 THEN KEL_ZRODLOWYDANIA_MM(K.X_DOKUMENT_X_TOWAR)
                        ELSE K.X_DOKUMENT_X_TOWAR END AS ID,
                   K.ID AS KID, K.X_WYD_X_TOWAR, K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR, K.ILOSC, K.CENAZAKUPU,
                   K.KOSZT, K.X_TOWAR, K.WYD_TYP, K.DATA, K.ZZ_TYP, K.X_ZZ_X_TOWAR, K.X_KOSZT_MM
              FROM KOSZT K WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = $1) Z
     ORDER BY Z.KID;
END;
$$;
##
-- Every layer taken from a source line and, through moves, from the layers
-- of those moves on: where the quantity of a receipt went.
CREATE OR REPLACE FUNCTION GET_KOSZT(integer, integer) RETURNS SETOF KOSZT
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN QUERY
    WITH RECURSIVE DROGA (KID, KROK) AS (
        SELECT K.ID, 1 FROM KOSZT K WHERE K.TYPDOKUMENTU = $1 AND K.X_DOKUMENT_X_TOWAR = $2
        UNION
        SELECT K.ID, D.KROK + 1
          FROM DROGA D JOIN KOSZT P ON P.ID = D.KID
          JOIN KOSZT K ON P.WYD_TYP = 9 AND K.TYPDOKUMENTU = 9 AND K.X_DOKUMENT_X_TOWAR = P.X_WYD_X_TOWAR
         WHERE D.KROK < 1000
    )
    SELECT K.* FROM KOSZT K WHERE K.ID IN (SELECT D.KID FROM DROGA D) ORDER BY K.DATA, K.ID;
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_KOSZT_PZ(integer) RETURNS SETOF KOSZT
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
BEGIN
    FOR R IN SELECT X.ID FROM PZ_X_TOWAR X WHERE X.X_PZ = $1 ORDER BY X.LP, X.ID LOOP
        RETURN QUERY SELECT * FROM GET_KOSZT(10, R.ID);
    END LOOP;
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_KOSZT_FZ(integer) RETURNS SETOF KOSZT
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
BEGIN
    FOR R IN SELECT X.ID FROM PZ_X_FZ L JOIN PZ_X_TOWAR X ON X.X_PZ = L.X_PZ
              WHERE L.X_FZ = $1 ORDER BY X.X_PZ, X.LP, X.ID LOOP
        RETURN QUERY SELECT * FROM GET_KOSZT(10, R.ID);
    END LOOP;
END;
$$;
##
-- Layers of the issue lines linked to a sales invoice line's invoice for
-- the line's goods: the first found, 0 when none.
CREATE OR REPLACE FUNCTION KOSZT_WYDANIA_FS_POZYCJA(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN COALESCE((
        SELECT K.ID
          FROM FS_X_POZYCJA F
          JOIN WZ_X_FS L ON L.X_FS = F.X_FS
          JOIN WZ_X_TOWAR X ON X.X_WZ = L.X_WZ AND X.X_TOWAR = F.X_TOWAR
          JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
         WHERE F.ID = $1
         ORDER BY X.X_WZ, X.LP, X.ID, K.ID
         LIMIT 1), 0);
END;
$$;
##
-- Links an issue line to a sales invoice line, or unlinks it when it is
-- linked to that line already.
CREATE OR REPLACE FUNCTION USTAWKOSZTUSLUGI(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE WZ_X_TOWAR X
       SET X_FS_X_POZYCJA = CASE WHEN X.X_FS_X_POZYCJA IS NOT DISTINCT FROM $2 THEN NULL ELSE $2 END
     WHERE X.ID = $1;
    RETURN true;
END;
$$;
##
-- (Re)creates the connection's own table of the layers that make up a
-- stock, filled by KEL_KOSZT_ZAKUPU_DETAILS under a run time stamp.
CREATE OR REPLACE FUNCTION KEL_CREATE_TEMP_KOSZT_DETAILS() RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    DROP TABLE IF EXISTS pg_temp.KOSZT_DETAILS;
    CREATE TEMP TABLE KOSZT_DETAILS (
        ID serial,
        EXETIME timestamp,
        X_FS_X_TOWAR integer,
        TYPDOKUMENTU integer,
        X_DOKUMENT_X_TOWAR integer,
        ILOSC numeric(15,3),
        CENAZAKUPU numeric(16,2),
        KOSZT numeric(16,2),
        X_TOWAR integer,
        TYPDOKUMENTUZRODLA integer,
        X_DOKUMENTZRODLO_X_TOWAR integer,
        UWAGI text
    );
END;
$$;
##
-- Remarks and date of a source line's document, for the layer lists.
CREATE OR REPLACE FUNCTION KEL_KOSZT_UWAGI_ZRODLA(integer, integer) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_UWAGI text;
    V_DATA timestamp;
BEGIN
    IF $1 = 10 THEN
        SELECT P.UWAGI, P.DATA INTO V_UWAGI, V_DATA FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ WHERE X.ID = $2;
    ELSIF $1 = 14 THEN
        SELECT I.UWAGI, I.DATA INTO V_UWAGI, V_DATA FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE X.ID = $2;
    ELSIF $1 = 9 THEN
        SELECT M.UWAGI, M.DATA INTO V_UWAGI, V_DATA FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE X.ID = $2;
    ELSE
        RETURN '';
    END IF;
    RETURN COALESCE(V_UWAGI, '') || ' (' || COALESCE(to_char(V_DATA, 'YYYY-MM-DD'), '') || ')';
END;
$$;
##
-- Writes into KOSZT_DETAILS, under the run time stamp, the layers that make
-- up the stock of a goods item in a warehouse at a time stamp, oldest first
-- (the stock decides how many; the oldest listed carries only its part
-- still in stock), each with the quantity still free for the given sales
-- invoice (what its lines reserve in that layer and its issues have not
-- yet drawn is taken off; invoice 0 or -1 reserves nothing). The part no
-- source covers is a row without a source at the goods' purchase price.
-- Warehouse 0: every warehouse where the goods are in stock. Returns the
-- value of the rows written.
CREATE OR REPLACE FUNCTION KEL_KOSZT_ZAKUPU_DETAILS(numeric, integer, integer, timestamp, timestamp, integer)
RETURNS numeric(16,2)
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $2;
    A_MAGAZYN ALIAS FOR $3;
    A_DATA ALIAS FOR $4;
    A_RUN ALIAS FOR $5;
    A_FS ALIAS FOR $6;
    V_STAN numeric;
    V_NADWYZKA numeric;
    V_SUMA numeric := 0;
    V_UDZIAL numeric;
    V_REZERWA numeric;
    V_CENA numeric;
    V_WARTOSC numeric := 0;
    V_TYPZ integer;
    V_IDZ integer;
    Z_TYP integer[];
    Z_ID integer[];
    Z_ILOSC numeric[];
    Z_CENA numeric[];
    Z_TYPI integer;
    Z_IDI integer;
    I integer;
BEGIN
    IF to_regclass('pg_temp.koszt_details') IS NULL THEN
        PERFORM KEL_CREATE_TEMP_KOSZT_DETAILS();
    END IF;
    IF COALESCE(A_MAGAZYN, 0) = 0 THEN
        -- Every warehouse that holds the goods.
        FOR Z_IDI IN SELECT DISTINCT M.X_MAGAZYN FROM TOWAR_X_MAGAZYN M
                      WHERE M.X_TOWAR = A_TOWAR AND M.ILOSC > 0 AND M.X_MAGAZYN <> 0 ORDER BY 1 LOOP
            V_WARTOSC := V_WARTOSC + KEL_KOSZT_ZAKUPU_DETAILS($1, A_TOWAR, Z_IDI, A_DATA, A_RUN, A_FS);
        END LOOP;
        RETURN V_WARTOSC;
    END IF;
    V_STAN := COALESCE(KEL_STAN_TOWARU_PRZED(A_MAGAZYN, A_TOWAR, A_DATA), 0);
    IF V_STAN <= 0 THEN
        RETURN 0;
    END IF;
    SELECT array_agg(S.TYP), array_agg(S.ID), array_agg(S.ILOSC), array_agg(S.CENA)
      INTO Z_TYP, Z_ID, Z_ILOSC, Z_CENA
      FROM KEL_KOSZT_ZRODLA(V_STAN, A_TOWAR, A_MAGAZYN, A_DATA, 0, 0, 2) S;
    IF Z_ID IS NOT NULL THEN
        SELECT SUM(Q) INTO V_SUMA FROM unnest(Z_ILOSC) Q;
    END IF;
    V_NADWYZKA := GREATEST(V_SUMA - V_STAN, 0);
    FOR I IN REVERSE COALESCE(array_length(Z_ID, 1), 0) .. 1 LOOP
        Z_TYPI := Z_TYP[I];
        Z_IDI := Z_ID[I];
        V_UDZIAL := Z_ILOSC[I] - V_NADWYZKA;
        V_NADWYZKA := 0;
        IF COALESCE(A_FS, 0) > 0 THEN
            SELECT COALESCE(SUM(F.ILOSC), 0) INTO V_REZERWA
              FROM FS_X_POZYCJA F
             WHERE F.X_FS = A_FS AND F.X_TOWAR = A_TOWAR
               AND F.KOSZT_TYPDOKUMENTU = Z_TYPI AND F.KOSZT_IDDOKUMENTU = Z_IDI
               AND (F.X_MAGAZYN IS NULL OR F.X_MAGAZYN IN (0, A_MAGAZYN));
            SELECT V_REZERWA - COALESCE(SUM(K.ILOSC), 0) INTO V_REZERWA
              FROM WZ_X_FS L
              JOIN WZ_X_TOWAR X ON X.X_WZ = L.X_WZ AND X.X_TOWAR = A_TOWAR
              JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
             WHERE L.X_FS = A_FS AND K.TYPDOKUMENTU = Z_TYPI AND K.X_DOKUMENT_X_TOWAR = Z_IDI;
            V_UDZIAL := GREATEST(V_UDZIAL - GREATEST(V_REZERWA, 0), 0);
        END IF;
        IF Z_TYPI = 9 THEN
            V_TYPZ := KEL_TYPZRODLAWYDANIA_MM(Z_IDI);
            V_IDZ := KEL_ZRODLOWYDANIA_MM(Z_IDI);
        ELSE
            V_TYPZ := Z_TYPI;
            V_IDZ := Z_IDI;
        END IF;
        V_CENA := round(Z_CENA[I], 2);
        INSERT INTO KOSZT_DETAILS (EXETIME, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, KOSZT, X_TOWAR,
                                   TYPDOKUMENTUZRODLA, X_DOKUMENTZRODLO_X_TOWAR, UWAGI)
        VALUES (A_RUN, Z_TYPI, Z_IDI, V_UDZIAL, V_CENA, round(V_CENA * V_UDZIAL, 2), A_TOWAR, V_TYPZ, V_IDZ,
                KEL_KOSZT_UWAGI_ZRODLA(Z_TYPI, Z_IDI));
        V_WARTOSC := V_WARTOSC + round(V_CENA * V_UDZIAL, 2);
    END LOOP;
    IF V_SUMA < V_STAN THEN
        SELECT round(COALESCE(T.CENA_ZAKUPU, 0), 2) INTO V_CENA FROM TOWAR T WHERE T.ID = A_TOWAR;
        V_CENA := COALESCE(V_CENA, 0);
        INSERT INTO KOSZT_DETAILS (EXETIME, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, KOSZT, X_TOWAR,
                                   TYPDOKUMENTUZRODLA, X_DOKUMENTZRODLO_X_TOWAR, UWAGI)
        VALUES (A_RUN, 0, 0, V_STAN - V_SUMA, V_CENA, round(V_CENA * (V_STAN - V_SUMA), 2), A_TOWAR, 0, 0, '');
        V_WARTOSC := V_WARTOSC + round(V_CENA * (V_STAN - V_SUMA), 2);
    END IF;
    RETURN V_WARTOSC;
END;
$$;
##
-- Purchase value of a quantity taken from the stock of a warehouse as it
-- stood at a time stamp: the oldest parts of that stock first; what the
-- stock's sources do not cover is valued at the last price visited.
CREATE OR REPLACE FUNCTION KEL_KOSZT_ZAKUPU(numeric, integer, integer, timestamp) RETURNS numeric(16,3)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_ILOSC ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_MAGAZYN ALIAS FOR $3;
    A_DATA ALIAS FOR $4;
    V_STAN numeric;
    V_NADWYZKA numeric;
    V_ZOSTALO numeric := COALESCE(A_ILOSC, 0);
    V_WYNIK numeric := 0;
    V_CENA numeric;
    V_UDZIAL numeric;
    Z_ILOSC numeric[];
    Z_CENA numeric[];
    I integer;
BEGIN
    V_STAN := COALESCE(KEL_STAN_TOWARU_PRZED(A_MAGAZYN, A_TOWAR, A_DATA), 0);
    SELECT array_agg(S.ILOSC), array_agg(S.CENA) INTO Z_ILOSC, Z_CENA
      FROM KEL_KOSZT_ZRODLA(V_STAN, A_TOWAR, A_MAGAZYN, A_DATA, 0, 0, 2) S;
    IF Z_ILOSC IS NULL THEN
        RETURN 0.000;
    END IF;
    SELECT GREATEST(SUM(Q) - V_STAN, 0) INTO V_NADWYZKA FROM unnest(Z_ILOSC) Q;
    FOR I IN REVERSE array_length(Z_ILOSC, 1) .. 1 LOOP
        EXIT WHEN V_ZOSTALO <= 0;
        V_CENA := Z_CENA[I];
        IF Z_ILOSC[I] <= V_NADWYZKA THEN
            V_NADWYZKA := 0;
        END IF;
        V_UDZIAL := Z_ILOSC[I] - V_NADWYZKA;
        V_NADWYZKA := 0;
        IF V_ZOSTALO >= V_UDZIAL THEN
            V_WYNIK := V_WYNIK + round(V_CENA * V_UDZIAL, 2);
            V_ZOSTALO := V_ZOSTALO - V_UDZIAL;
        ELSE
            V_WYNIK := V_WYNIK + round(V_CENA * V_ZOSTALO, 2);
            V_ZOSTALO := 0;
        END IF;
    END LOOP;
    IF V_ZOSTALO > 0 THEN
        V_WYNIK := V_WYNIK + V_CENA * V_ZOSTALO;
    END IF;
    RETURN round(V_WYNIK, 3);
END;
$$;
##
-- Unit purchase price of a quantity taken from the stock at a time stamp.
CREATE OR REPLACE FUNCTION KEL_CENA_ZAKUPU(numeric, integer, integer, timestamp) RETURNS numeric(16,3)
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF COALESCE($1, 0) <= 0 THEN
        RETURN 0.000;
    END IF;
    RETURN round(KEL_KOSZT_ZAKUPU($1, $2, $3, $4) / $1, 3);
END;
$$;
##
-- Net unit price of the newest purchase invoice line of a goods item (by
-- invoice date, then line); NULL when the item was never bought.
CREATE OR REPLACE FUNCTION KEL_CENA_ZAKUPU_OSTATNIA(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT round(X.CENANETTO, 2) FROM FZ_X_POZYCJA X JOIN FZ F ON F.ID = X.X_FZ
             WHERE X.X_TOWAR = $1 ORDER BY F.DATA DESC NULLS LAST, X.ID DESC LIMIT 1);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_CENA_ZAKUPU_OSTATNIA_PLN(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT round(X.CENANETTO * COALESCE(NULLIF(F.KURSWALUTY, 0), 1), 2)
              FROM FZ_X_POZYCJA X JOIN FZ F ON F.ID = X.X_FZ
             WHERE X.X_TOWAR = $1 ORDER BY F.DATA DESC NULLS LAST, X.ID DESC LIMIT 1);
END;
$$;
##
-- Stock of a goods item before an issue: everything up to the time stamp
-- except the issue's own lines.
CREATE OR REPLACE FUNCTION STAN_TOWARU_PRZED_WZ(integer, integer, integer, timestamp) RETURNS numeric(15,3)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    A_MAGAZYN ALIAS FOR $2;
    A_WZ ALIAS FOR $3;
    A_DATA ALIAS FOR $4;
BEGIN
    RETURN COALESCE(KEL_STAN_TOWARU(A_MAGAZYN, A_TOWAR, A_DATA), 0)
         + COALESCE((SELECT SUM(X.ILOSC) FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ
                      WHERE X.X_WZ = A_WZ AND X.X_TOWAR = A_TOWAR AND W.X_MAGAZYN = A_MAGAZYN
                        AND W.DATA <= A_DATA), 0);
END;
$$;
##
-- Stock of a goods item in all warehouses at a time stamp: every receipt,
-- stocktaking and issue up to it (moves cancel out) plus the opening stocks.
CREATE OR REPLACE FUNCTION GET_STANTOWARU(integer, timestamp) RETURNS numeric(15,3)
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN COALESCE((SELECT SUM(X.ILOSC) FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ
                      WHERE X.X_TOWAR = $1 AND P.DATA <= $2), 0)
         + COALESCE((SELECT SUM(X.ILOSC) FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW
                      WHERE X.X_TOWAR = $1 AND I.DATA <= $2), 0)
         - COALESCE((SELECT SUM(X.ILOSC) FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ
                      WHERE X.X_TOWAR = $1 AND W.DATA <= $2), 0)
         + COALESCE((SELECT SUM(M.START_STAN) FROM TOWAR_X_MAGAZYN M WHERE M.X_TOWAR = $1), 0);
END;
$$;
##
-- Remarks of the newest sources that make up a quantity of a goods item in
-- a warehouse, for the goods pickers: newest first, each source preceded by
-- a line feed once the text is not empty; a source whose document has
-- remarks adds "n) remarks (number z dnia YYYY-MM-DD)". The walk stops after
-- the source at which the sources' quantities exceed the quantity.
CREATE OR REPLACE FUNCTION KEL_OSTATNIE_UWAGI(numeric, integer, integer) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_TEKST text := '';
    V_NR integer := 0;
    V_UWAGI text;
    V_DOK varchar;
    V_DATA timestamp;
    S record;
BEGIN
    IF COALESCE($1, 0) <= 0 THEN
        RETURN '';
    END IF;
    -- Quantities carry three decimals: just above the quantity means
    -- "exceeds" it.
    FOR S IN SELECT * FROM KEL_KOSZT_ZRODLA($1 + 0.0005, $2, $3, localtimestamp, 0, 0, 1) LOOP
        IF V_TEKST <> '' THEN
            V_TEKST := V_TEKST || chr(10);
        END IF;
        IF S.TYP = 10 THEN
            SELECT P.UWAGI, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR), P.DATA INTO V_UWAGI, V_DOK, V_DATA
              FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ WHERE X.ID = S.ID;
        ELSIF S.TYP = 14 THEN
            SELECT I.UWAGI, KEL_DOC_NR(14, 0, I.NR), I.DATA INTO V_UWAGI, V_DOK, V_DATA
              FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE X.ID = S.ID;
        ELSE
            SELECT M.UWAGI, KEL_DOC_NR(9, 0, M.NR), M.DATA INTO V_UWAGI, V_DOK, V_DATA
              FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE X.ID = S.ID;
        END IF;
        IF COALESCE(V_UWAGI, '') <> '' THEN
            V_NR := V_NR + 1;
            V_TEKST := V_TEKST || V_NR || ') ' || V_UWAGI || ' (' || COALESCE(V_DOK, '') || ' z dnia '
                       || to_char(V_DATA, 'YYYY-MM-DD') || ')';
        END IF;
    END LOOP;
    RETURN V_TEKST;
END;
$$;
##
UPDATE MIRT SET WERSJABAZY = 20061013
