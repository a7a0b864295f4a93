-- Serial numbers: one NUMERSERYJNY row per physical unit, one
-- NUMERSERYJNYHIST row per document line that moved it (10 receipt,
-- 11 issue, 9 move, 14 stocktaking). A number that is '' or '<Pusty>' has
-- not been typed yet.

-- True while an issue holds a unit whose number is still empty.
CREATE OR REPLACE FUNCTION SPRAWDZ_WYDANIE_NUMERSERYJNY(integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN EXISTS (
        SELECT 1
          FROM NUMERSERYJNYHIST H
          JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY
         WHERE H.TYPDOKUMENTU = 11 AND H.X_DOKUMENT = $1
           AND COALESCE(N.NUMER, '') IN ('', '<Pusty>'));
END;
$$;
##
-- Renews WZ.B_BRAKNUMEROW of every issue that holds the unit. Only issues
-- whose flag really changes are written, so the issue's own triggers do not
-- fire for nothing.
CREATE OR REPLACE FUNCTION KEL_NRSER_USTAW_BRAKI(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_ILE integer;
BEGIN
    UPDATE WZ W
       SET B_BRAKNUMEROW = SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID)
     WHERE W.ID IN (SELECT H.X_DOKUMENT FROM NUMERSERYJNYHIST H
                     WHERE H.X_NUMERSERYJNY = $1 AND H.TYPDOKUMENTU = 11)
       AND W.B_BRAKNUMEROW IS DISTINCT FROM SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID);
    GET DIAGNOSTICS V_ILE = ROW_COUNT;
    RETURN V_ILE;
END;
$$;
##
-- Moves at most A_ILOSC units of the goods that stand in the source
-- warehouse and came through the source line to the issuing line: a history
-- row of the issuing line each, and the unit goes to the target warehouse
-- (no warehouse when the target is 0: a goods issue). Run by the trigger of
-- every new cost layer. Units this issuing line already took through the
-- same source count towards the quantity, so re-allocating the layers of a
-- line does not issue its units twice. Returns the quantity.
CREATE OR REPLACE FUNCTION KEL_WYDAJ_NUMERYSERYJNE(integer, integer, integer, integer, integer,
                                                   integer, integer, integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_TYPZRODLA ALIAS FOR $3;
    A_ZRODLO ALIAS FOR $4;
    A_ILOSC ALIAS FOR $5;
    A_TYP ALIAS FOR $6;
    A_POZYCJA ALIAS FOR $7;
    A_MAGAZYN_DOCELOWY ALIAS FOR $8;
    A_DOKUMENT ALIAS FOR $9;
    V_JUZ integer;
    V_RESZTA integer;
    R record;
BEGIN
    IF COALESCE(A_ILOSC, 0) <= 0 THEN
        RETURN A_ILOSC;
    END IF;
    SELECT COUNT(*) INTO V_JUZ
      FROM NUMERSERYJNY N
     WHERE N.X_TOWAR = A_TOWAR
       AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H
                    WHERE H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = A_TYPZRODLA AND H.X_POZYCJA = A_ZRODLO)
       AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H
                    WHERE H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = A_TYP AND H.X_POZYCJA = A_POZYCJA);
    V_RESZTA := A_ILOSC - V_JUZ;
    IF V_RESZTA < 0 THEN
        -- The layer shrank on re-allocation: the surplus goes back to the
        -- source warehouse, units without a typed number first, and only
        -- units that have not moved on since.
        FOR R IN
            SELECT N.ID, H.ID AS HID
              FROM NUMERSERYJNY N
              JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID
                                     AND H.TYPDOKUMENTU = A_TYP AND H.X_POZYCJA = A_POZYCJA
             WHERE N.X_TOWAR = A_TOWAR
               AND N.X_MAGAZYN IS NOT DISTINCT FROM NULLIF(A_MAGAZYN_DOCELOWY, 0)
               AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST S
                            WHERE S.X_NUMERSERYJNY = N.ID AND S.TYPDOKUMENTU = A_TYPZRODLA
                              AND S.X_POZYCJA = A_ZRODLO AND S.ID < H.ID)
               AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST L
                                WHERE L.X_NUMERSERYJNY = N.ID AND L.ID > H.ID)
             ORDER BY (COALESCE(N.NUMER, '') IN ('', '<Pusty>')) DESC, N.ID DESC
             LIMIT -V_RESZTA
        LOOP
            UPDATE NUMERSERYJNY SET X_MAGAZYN = A_MAGAZYN WHERE ID = R.ID;
            DELETE FROM NUMERSERYJNYHIST WHERE ID = R.HID;
        END LOOP;
        RETURN A_ILOSC;
    ELSIF V_RESZTA = 0 THEN
        RETURN A_ILOSC;
    END IF;
    FOR R IN
        SELECT N.ID
          FROM NUMERSERYJNY N
         WHERE N.X_TOWAR = A_TOWAR AND N.X_MAGAZYN = A_MAGAZYN
           AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H
                        WHERE H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = A_TYPZRODLA AND H.X_POZYCJA = A_ZRODLO)
           AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H
                            WHERE H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = A_TYP AND H.X_POZYCJA = A_POZYCJA)
         ORDER BY N.ID
         LIMIT V_RESZTA
         FOR UPDATE
    LOOP
        UPDATE NUMERSERYJNY SET X_MAGAZYN = NULLIF(A_MAGAZYN_DOCELOWY, 0) WHERE ID = R.ID;
        INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT)
        VALUES (R.ID, A_TYP, A_POZYCJA, A_DOKUMENT);
    END LOOP;
    RETURN A_ILOSC;
END;
$$;
##
-- After layers of a goods item were allocated again, a unit that an issue
-- or move line took through a source from which the line has no layer any
-- more goes back to that source's warehouse (when it has not moved on);
-- the new layers have issued their own units. A receipt line left with more
-- units than pieces (its quantity fell while issues still held them) then
-- gives up the spare ones nothing holds any more. Returns the number of
-- units given back.
CREATE OR REPLACE FUNCTION KEL_NRSER_WG_KOSZTOW(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    V_ILE integer := 0;
    V_MAGAZYN integer;
    R record;
BEGIN
    IF NOT COALESCE((SELECT T.B_NUMSER FROM TOWAR T WHERE T.ID = A_TOWAR), false) THEN
        RETURN 0;
    END IF;
    FOR R IN
        SELECT N.ID, H.ID AS HID, P.TYPDOKUMENTU AS ZTYP, P.X_POZYCJA AS ZPOZ
          FROM NUMERSERYJNY N
          JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU IN (9, 11)
          JOIN LATERAL (SELECT Q.TYPDOKUMENTU, Q.X_POZYCJA FROM NUMERSERYJNYHIST Q
                         WHERE Q.X_NUMERSERYJNY = N.ID AND Q.ID < H.ID
                         ORDER BY Q.ID DESC LIMIT 1) P ON true
         WHERE N.X_TOWAR = A_TOWAR
           AND P.TYPDOKUMENTU IN (9, 10, 14)
           AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST L WHERE L.X_NUMERSERYJNY = N.ID AND L.ID > H.ID)
           AND (H.TYPDOKUMENTU = 9 OR N.X_MAGAZYN IS NULL)
           AND NOT EXISTS (SELECT 1 FROM KOSZT K
                            WHERE K.WYD_TYP = H.TYPDOKUMENTU AND K.X_WYD_X_TOWAR = H.X_POZYCJA
                              AND K.TYPDOKUMENTU = P.TYPDOKUMENTU AND K.X_DOKUMENT_X_TOWAR = P.X_POZYCJA)
         ORDER BY N.ID
    LOOP
        IF R.ZTYP = 10 THEN
            SELECT Z.X_MAGAZYN INTO V_MAGAZYN FROM PZ_X_TOWAR L JOIN PZ Z ON Z.ID = L.X_PZ WHERE L.ID = R.ZPOZ;
        ELSIF R.ZTYP = 9 THEN
            SELECT M.X_MAGAZYN2 INTO V_MAGAZYN FROM MM_X_TOWAR L JOIN MM M ON M.ID = L.X_MM WHERE L.ID = R.ZPOZ;
        ELSE
            SELECT I.X_MAGAZYN INTO V_MAGAZYN FROM IW_X_TOWAR L JOIN IW I ON I.ID = L.X_IW WHERE L.ID = R.ZPOZ;
        END IF;
        UPDATE NUMERSERYJNY SET X_MAGAZYN = V_MAGAZYN WHERE ID = R.ID;
        DELETE FROM NUMERSERYJNYHIST WHERE ID = R.HID;
        V_ILE := V_ILE + 1;
    END LOOP;
    PERFORM KEL_NRSER_PZ_POZYCJA(L.ID)
       FROM PZ_X_TOWAR L
      WHERE L.X_TOWAR = A_TOWAR
        AND (SELECT COUNT(*) FROM NUMERSERYJNYHIST H WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA = L.ID)
            > GREATEST(trunc(COALESCE(L.ILOSC, 0)), 0);
    RETURN V_ILE;
END;
$$;
##
-- Creates A_ILE units with an empty number in a warehouse, in state
-- A_STAN, each with a stocktaking history row of the line. Returns 0.
CREATE OR REPLACE FUNCTION UzupelnijNumerySeryjne(integer, integer, integer, integer, integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_ILE ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_MAGAZYN ALIAS FOR $3;
    A_STAN ALIAS FOR $4;
    A_POZYCJA ALIAS FOR $5;
    A_DOKUMENT ALIAS FOR $6;
    V_ID integer;
BEGIN
    FOR I IN 1 .. COALESCE(A_ILE, 0) LOOP
        INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN, D_STAN)
        VALUES ('', A_TOWAR, A_MAGAZYN, A_STAN)
        RETURNING ID INTO V_ID;
        INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT)
        VALUES (V_ID, 14, A_POZYCJA, A_DOKUMENT);
    END LOOP;
    RETURN 0;
END;
$$;
##
-- Serial numbers recorded for a stocktaking line (goods, warehouse, line)
-- that still stand in the warehouse.
CREATE OR REPLACE FUNCTION IleNumerowSeryjnych(integer, integer, integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V integer;
BEGIN
    SELECT COUNT(DISTINCT N.ID) INTO V
      FROM NUMERSERYJNY N
      JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID
     WHERE N.X_TOWAR = $1 AND N.X_MAGAZYN = $2
       AND H.TYPDOKUMENTU = 14 AND H.X_POZYCJA = $3;
    RETURN COALESCE(V, 0);
END;
$$;
##
-- The line's serial numbers for printouts: a line break, "Numery seryjne: "
-- and the typed numbers joined by ", "; '' when the line has none.
CREATE OR REPLACE FUNCTION KEL_NRSER_LIST(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V text;
BEGIN
    SELECT string_agg(N.NUMER, ', ' ORDER BY N.ID) INTO V
      FROM NUMERSERYJNY N
     WHERE N.ID IN (SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H
                     WHERE H.TYPDOKUMENTU = $1 AND H.X_POZYCJA = $2)
       AND COALESCE(N.NUMER, '') NOT IN ('', '<Pusty>');
    IF V IS NULL THEN
        RETURN '';
    END IF;
    RETURN chr(10) || 'Numery seryjne: ' || V;
END;
$$;
##
-- The earliest receipt (by date, then id) that holds a unit; 0 when none.
CREATE OR REPLACE FUNCTION IdPZNumeruSeryjnego(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V integer;
BEGIN
    SELECT P.ID INTO V
      FROM NUMERSERYJNYHIST H
      JOIN PZ_X_TOWAR L ON L.ID = H.X_POZYCJA
      JOIN PZ P ON P.ID = L.X_PZ
     WHERE H.X_NUMERSERYJNY = $1 AND H.TYPDOKUMENTU = 10
     ORDER BY P.DATA, P.ID
     LIMIT 1;
    RETURN COALESCE(V, 0);
END;
$$;
##
-- Shown number of the receipt that brought a unit in ('' when none).
CREATE OR REPLACE FUNCTION NrPZNumeruSeryjnego(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT COALESCE(KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR), P.NR) INTO V
      FROM PZ P
     WHERE P.ID = IdPZNumeruSeryjnego($1);
    RETURN CAST(COALESCE(V, '') AS varchar(50));
END;
$$;
##
-- True when a line of the document of a serial-numbered goods item has
-- fewer typed numbers than whole pieces (kind 10 receipts, 11 issues).
CREATE OR REPLACE FUNCTION KEL_BRAK_NUMEROW_SERYJNYCH(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_TYP ALIAS FOR $1;
    A_DOKUMENT ALIAS FOR $2;
BEGIN
    IF A_TYP = 10 THEN
        RETURN EXISTS (
            SELECT 1
              FROM PZ_X_TOWAR L
              JOIN TOWAR T ON T.ID = L.X_TOWAR
             WHERE L.X_PZ = A_DOKUMENT AND COALESCE(T.B_NUMSER, false)
               AND (SELECT COUNT(*) FROM NUMERSERYJNYHIST H
                      JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY
                     WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA = L.ID
                       AND COALESCE(N.NUMER, '') NOT IN ('', '<Pusty>'))
                   < trunc(COALESCE(L.ILOSC, 0)));
    END IF;
    RETURN EXISTS (
        SELECT 1
          FROM WZ_X_TOWAR L
          JOIN TOWAR T ON T.ID = L.X_TOWAR
         WHERE L.X_WZ = A_DOKUMENT AND COALESCE(T.B_NUMSER, false)
           AND (SELECT COUNT(*) FROM NUMERSERYJNYHIST H
                  JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY
                 WHERE H.TYPDOKUMENTU = 11 AND H.X_POZYCJA = L.ID
                   AND COALESCE(N.NUMER, '') NOT IN ('', '<Pusty>'))
               < trunc(COALESCE(L.ILOSC, 0)));
END;
$$;
##
CREATE OR REPLACE FUNCTION PZ_BRAKNUMEROWSERYJNYCH(integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_BRAK_NUMEROW_SERYJNYCH(10, $1);
END;
$$;
##
CREATE OR REPLACE FUNCTION WZ_BRAKNUMEROWSERYJNYCH(integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_BRAK_NUMEROW_SERYJNYCH(11, $1);
END;
$$;
##
-- Keeps the units of a receipt line in step with its whole pieces: a
-- missing piece gets an empty unit in the receipt's warehouse with a history
-- row of the line; pieces taken off remove the line's own units that never
-- moved on and have no number yet (newest first). A customer return brings
-- back units that exist already, so it makes none. Returns the change.
CREATE OR REPLACE FUNCTION KEL_NRSER_PZ_POZYCJA(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_POZYCJA ALIAS FOR $1;
    V_PZ integer;
    V_TOWAR integer;
    V_MAGAZYN integer;
    V_TYP integer;
    V_NUMSER boolean;
    V_SZTUK integer;
    V_JEST integer;
    V_ID integer;
BEGIN
    SELECT L.X_PZ, L.X_TOWAR, P.X_MAGAZYN, P.TYP_PRZYJECIA, COALESCE(T.B_NUMSER, false),
           GREATEST(trunc(COALESCE(L.ILOSC, 0)), 0)::integer
      INTO V_PZ, V_TOWAR, V_MAGAZYN, V_TYP, V_NUMSER, V_SZTUK
      FROM PZ_X_TOWAR L
      JOIN PZ P ON P.ID = L.X_PZ
      JOIN TOWAR T ON T.ID = L.X_TOWAR
     WHERE L.ID = A_POZYCJA;
    IF NOT FOUND OR NOT V_NUMSER OR COALESCE(V_TYP, 0) = 2 THEN
        RETURN 0;
    END IF;
    SELECT COUNT(*) INTO V_JEST
      FROM NUMERSERYJNYHIST H
     WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA = A_POZYCJA;
    IF V_JEST < V_SZTUK THEN
        FOR I IN 1 .. V_SZTUK - V_JEST LOOP
            INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN, D_STAN)
            VALUES ('', V_TOWAR, V_MAGAZYN, 0)
            RETURNING ID INTO V_ID;
            INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT)
            VALUES (V_ID, 10, A_POZYCJA, V_PZ);
        END LOOP;
    ELSIF V_JEST > V_SZTUK THEN
        DELETE FROM NUMERSERYJNY N
         WHERE N.ID IN (
            SELECT H.X_NUMERSERYJNY
              FROM NUMERSERYJNYHIST H
              JOIN NUMERSERYJNY U ON U.ID = H.X_NUMERSERYJNY
             WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA = A_POZYCJA
               AND COALESCE(U.NUMER, '') IN ('', '<Pusty>')
               AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST O
                                WHERE O.X_NUMERSERYJNY = U.ID AND O.ID <> H.ID)
               AND NOT EXISTS (SELECT 1 FROM IW_X_TOWAR_X_NUMERSERYJNY S
                                WHERE S.X_NUMERSERYJNY = U.ID)
             ORDER BY U.ID DESC
             LIMIT V_JEST - V_SZTUK);
    END IF;
    RETURN V_SZTUK - V_JEST;
END;
$$;
##
-- Serial numbers for a goods item just switched to them: one empty unit per
-- whole piece of every receipt line that has none yet (customer returns
-- excepted, as on entry), then the units still in a warehouse are attached
-- to the item's issue lines in date order, piece by piece, preferring units
-- in the issue's own warehouse. Returns the number of units created.
CREATE OR REPLACE FUNCTION KEL_ZALOZ_NUMERY_SERYJNE(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    V_ILE integer := 0;
    V_ID integer;
    V_BRAK integer;
    R record;
    U record;
BEGIN
    FOR R IN
        SELECT L.ID, L.X_PZ, P.X_MAGAZYN, GREATEST(trunc(COALESCE(L.ILOSC, 0)), 0)::integer AS SZTUK
          FROM PZ_X_TOWAR L
          JOIN PZ P ON P.ID = L.X_PZ
         WHERE L.X_TOWAR = A_TOWAR AND COALESCE(P.TYP_PRZYJECIA, 0) <> 2
           AND NOT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H
                            WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA = L.ID)
         ORDER BY P.DATA, L.ID
    LOOP
        FOR I IN 1 .. R.SZTUK LOOP
            INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN, D_STAN)
            VALUES ('', A_TOWAR, R.X_MAGAZYN, 0)
            RETURNING ID INTO V_ID;
            INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT)
            VALUES (V_ID, 10, R.ID, R.X_PZ);
            V_ILE := V_ILE + 1;
        END LOOP;
    END LOOP;

    FOR R IN
        SELECT L.ID, L.X_WZ, W.X_MAGAZYN,
               GREATEST(trunc(COALESCE(L.ILOSC, 0)), 0)::integer
                 - (SELECT COUNT(*) FROM NUMERSERYJNYHIST H
                     WHERE H.TYPDOKUMENTU = 11 AND H.X_POZYCJA = L.ID)::integer AS BRAK
          FROM WZ_X_TOWAR L
          JOIN WZ W ON W.ID = L.X_WZ
         WHERE L.X_TOWAR = A_TOWAR
         ORDER BY W.DATA, L.ID
    LOOP
        V_BRAK := R.BRAK;
        CONTINUE WHEN V_BRAK <= 0;
        FOR U IN
            SELECT N.ID FROM NUMERSERYJNY N
             WHERE N.X_TOWAR = A_TOWAR AND N.X_MAGAZYN IS NOT NULL
             ORDER BY (N.X_MAGAZYN = R.X_MAGAZYN) DESC, N.ID
             LIMIT V_BRAK
        LOOP
            UPDATE NUMERSERYJNY SET X_MAGAZYN = NULL WHERE ID = U.ID;
            INSERT INTO NUMERSERYJNYHIST (X_NUMERSERYJNY, TYPDOKUMENTU, X_POZYCJA, X_DOKUMENT)
            VALUES (U.ID, 11, R.ID, R.X_WZ);
        END LOOP;
    END LOOP;
    RETURN V_ILE;
END;
$$;
##
-- A unit starts with an empty number in state 0 unless told otherwise.
CREATE OR REPLACE FUNCTION NUMERSERYJNY_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.NUMER := COALESCE(NEW.NUMER, '');
    NEW.D_STAN := COALESCE(NEW.D_STAN, 0);
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER NUMERSERYJNY_BEFORE_INSERT BEFORE INSERT ON NUMERSERYJNY
    FOR EACH ROW EXECUTE FUNCTION NUMERSERYJNY_BEFORE_INSERT();
##
-- A number typed (or cleared) changes whether its issues still lack numbers.
CREATE OR REPLACE FUNCTION NUMERSERYJNY_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.NUMER IS DISTINCT FROM OLD.NUMER THEN
        PERFORM KEL_NRSER_USTAW_BRAKI(NEW.ID);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER NUMERSERYJNY_AFTER_UPDATE AFTER UPDATE ON NUMERSERYJNY
    FOR EACH ROW EXECUTE FUNCTION NUMERSERYJNY_AFTER_UPDATE();
##
-- A unit that is gone takes its history with it; the issues that held it
-- are checked again.
CREATE OR REPLACE FUNCTION NUMERSERYJNY_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    V_WZ integer[];
BEGIN
    SELECT array_agg(DISTINCT H.X_DOKUMENT) INTO V_WZ
      FROM NUMERSERYJNYHIST H
     WHERE H.X_NUMERSERYJNY = OLD.ID AND H.TYPDOKUMENTU = 11;
    DELETE FROM NUMERSERYJNYHIST WHERE X_NUMERSERYJNY = OLD.ID;
    IF V_WZ IS NOT NULL THEN
        UPDATE WZ W SET B_BRAKNUMEROW = SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID)
         WHERE W.ID = ANY (V_WZ)
           AND W.B_BRAKNUMEROW IS DISTINCT FROM SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER NUMERSERYJNY_AFTER_DELETE AFTER DELETE ON NUMERSERYJNY
    FOR EACH ROW EXECUTE FUNCTION NUMERSERYJNY_AFTER_DELETE();
##
-- Every change of a unit's history renews the flag of the issues holding it
-- (and of the issue a removed history row belonged to).
CREATE OR REPLACE FUNCTION NUMERSERYJNYHIST_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_NRSER_USTAW_BRAKI(NEW.X_NUMERSERYJNY);
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER NUMERSERYJNYHIST_AFTER_INSERT AFTER INSERT ON NUMERSERYJNYHIST
    FOR EACH ROW EXECUTE FUNCTION NUMERSERYJNYHIST_AFTER_INSERT();
##
CREATE OR REPLACE FUNCTION NUMERSERYJNYHIST_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_NRSER_USTAW_BRAKI(NEW.X_NUMERSERYJNY);
    IF OLD.TYPDOKUMENTU = 11 THEN
        UPDATE WZ W SET B_BRAKNUMEROW = SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID)
         WHERE W.ID = OLD.X_DOKUMENT
           AND W.B_BRAKNUMEROW IS DISTINCT FROM SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER NUMERSERYJNYHIST_AFTER_UPDATE AFTER UPDATE ON NUMERSERYJNYHIST
    FOR EACH ROW EXECUTE FUNCTION NUMERSERYJNYHIST_AFTER_UPDATE();
##
CREATE OR REPLACE FUNCTION NUMERSERYJNYHIST_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF OLD.TYPDOKUMENTU = 11 THEN
        UPDATE WZ W SET B_BRAKNUMEROW = SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID)
         WHERE W.ID = OLD.X_DOKUMENT
           AND W.B_BRAKNUMEROW IS DISTINCT FROM SPRAWDZ_WYDANIE_NUMERSERYJNY(W.ID);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER NUMERSERYJNYHIST_AFTER_DELETE AFTER DELETE ON NUMERSERYJNYHIST
    FOR EACH ROW EXECUTE FUNCTION NUMERSERYJNYHIST_AFTER_DELETE();
##
UPDATE MIRT SET WERSJABAZY = 20060909
