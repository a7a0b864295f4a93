-- Warehouse tax file data: goods receipts (PZ), goods issues (WZ),
-- internal issues (RW) and moves (MM) of a period and a warehouse (0 for
-- all), each as document rows and as line rows, ordered by the document's
-- date and time.
--
-- A document is listed once, however many documents it is linked to: the
-- file counts its rows and sums their values, so a document listed once
-- per link would be counted and summed as often. The linked numbers are
-- joined by ", " and the earliest linked date is given.
--
-- Values: a receipt at its prices (each line's quantity times net price
-- rounded to 2 decimals); an issue at the purchase cost of its cost layers;
-- a move at the cost of its layers plus its duty; move lines at their
-- prices as receipt lines. A document without lines still gives one line
-- row, with empty line columns; a missing partner, warehouse, goods item
-- or unit gives empty columns and never drops the document.

-- The partner as the file names it: its usual name, else its name.
CREATE OR REPLACE FUNCTION KEL_JPK_MAG_PARTNER(integer) RETURNS varchar(256)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar(256);
BEGIN
    SELECT CAST(COALESCE(NULLIF(trim(F.NAZWAZWYCZAJOWA), ''), NULLIF(trim(F.NAZWA), '')) AS varchar(256))
      INTO V FROM FIRMA F WHERE F.ID = $1;
    RETURN V;
END;
$$;
##
-- The file kind of an issue by its subtype: 'RW' for an internal issue
-- (1), 'WZ' for the other issues (0, 2, 3, 4, 5), NULL for a subtype the
-- file does not list. A plain expression, so that it folds into the
-- queries that filter by it.
CREATE OR REPLACE FUNCTION KEL_JPK_MAG_RODZAJ_WYDANIA(integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS
$$
    SELECT CAST(CASE WHEN $1 = 1 THEN 'RW' WHEN $1 IN (0, 2, 3, 4, 5) THEN 'WZ' END AS varchar)
$$;
##
-- The documents of one kind of the file ('PZ' receipts, 'WZ' issues, 'RW'
-- internal issues, 'MM' moves) of a period (from, to) and a warehouse: the
-- rows of every kind's file function, which only pick and name columns.
-- One query serves all kinds: the kind guards each branch, so a call reads
-- only its own tables.
--
-- Receipts are linked to the purchase invoice (by the supplier's own
-- number and date of issue), the sales invoice or receipt (a customer
-- return) or the sales correction; issues to the sales invoice or receipt,
-- the sales or purchase correction, the lease or the workshop order.
-- Internal issues are subtype 1, the other issues subtypes 0, 2, 3, 4 and
-- 5. A move is listed for its source and for its target warehouse; its
-- X_MAGAZYN is the source and MAGAZYN2_NAZWA names the target.
CREATE OR REPLACE FUNCTION KEL_JPK_MAG_DOKUMENTY(varchar, date, date, integer)
RETURNS TABLE (
    ID integer,
    DATA timestamp,
    NUMER varchar(256),
    WARTOSC numeric(16,2),
    PARTNER varchar(256),
    NUMERDOK varchar(256),
    DATADOK date,
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100),
    MAGAZYN2_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    WITH D AS (
        SELECT D.ID, D.DATA, KEL_DOC_NR(10, D.TYP_PRZYJECIA, D.NR) AS NUMER, D.X_FIRMA,
               D.X_MAGAZYN, CAST(NULL AS integer) AS X_MAGAZYN2,
               (SELECT sum(KEL_WARTOSC_POZYCJI(P.ILOSC, P.CENANETTO)) FROM PZ_X_TOWAR P WHERE P.X_PZ = D.ID) AS W,
               L.NR, L.DATA AS DATADOK
          FROM PZ D
          LEFT JOIN LATERAL (
              SELECT string_agg(Q.NR, ', ' ORDER BY Q.DATA, Q.NR) AS NR, min(Q.DATA) AS DATA
                FROM (SELECT CAST(Z.NRORG AS varchar) AS NR, CAST(COALESCE(Z.DATAWYSTAWIENIA, Z.DATA) AS date) AS DATA
                        FROM PZ_X_FZ X JOIN FZ Z ON Z.ID = X.X_FZ WHERE X.X_PZ = D.ID
                      UNION ALL
                      SELECT KEL_FS_NR(S.ID), CAST(S.DATA AS date)
                        FROM PZ_X_FS X JOIN FS S ON S.ID = X.X_FS WHERE X.X_PZ = D.ID
                      UNION ALL
                      SELECT KEL_DOC_NR(5, 0, K.NR), CAST(K.DATA AS date)
                        FROM PZ_X_KFS X JOIN KFS K ON K.ID = X.X_KFS WHERE X.X_PZ = D.ID) Q) L ON true
         WHERE $1 = 'PZ'
           AND D.DATA >= $2 AND D.DATA < $3 + 1
           AND (COALESCE($4, 0) = 0 OR D.X_MAGAZYN = $4)
        UNION ALL
        SELECT D.ID, D.DATA, KEL_DOC_NR(11, D.TYP_WYDANIA, D.NR), D.X_FIRMA,
               D.X_MAGAZYN, NULL,
               (SELECT sum(K.KOSZT)
                  FROM WZ_X_TOWAR P JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = P.ID
                 WHERE P.X_WZ = D.ID),
               L.NR, L.DATA
          FROM WZ D
          LEFT JOIN LATERAL (
              SELECT string_agg(Q.NR, ', ' ORDER BY Q.DATA, Q.NR) AS NR, min(Q.DATA) AS DATA
                FROM (SELECT KEL_FS_NR(S.ID) AS NR, CAST(S.DATA AS date) AS DATA
                        FROM WZ_X_FS X JOIN FS S ON S.ID = X.X_FS WHERE X.X_WZ = D.ID
                      UNION ALL
                      SELECT KEL_DOC_NR(5, 0, K.NR), CAST(K.DATA AS date)
                        FROM WZ_X_KFS X JOIN KFS K ON K.ID = X.X_KFS WHERE X.X_WZ = D.ID
                      UNION ALL
                      SELECT KEL_DOC_NR(6, 0, K.NR), CAST(K.DATA AS date)
                        FROM WZ_X_KFZ X JOIN KFZ K ON K.ID = X.X_KFZ WHERE X.X_WZ = D.ID
                      UNION ALL
                      SELECT KEL_DOC_NR(17, 0, Z.NR), CAST(Z.DATA AS date)
                        FROM WZ_X_DZ X JOIN DZ Z ON Z.ID = X.X_DZ WHERE X.X_WZ = D.ID
                      UNION ALL
                      SELECT KEL_DOC_NR(19, 0, U.NR), CAST(U.DATA AS date)
                        FROM WZ_X_UZ X JOIN UZ U ON U.ID = X.X_UZ WHERE X.X_WZ = D.ID) Q) L ON true
         WHERE $1 IN ('WZ', 'RW')
           AND D.DATA >= $2 AND D.DATA < $3 + 1
           AND (COALESCE($4, 0) = 0 OR D.X_MAGAZYN = $4)
           AND KEL_JPK_MAG_RODZAJ_WYDANIA(D.TYP_WYDANIA) = $1
        UNION ALL
        SELECT D.ID, D.DATA, KEL_DOC_NR(9, 0, D.NR), NULL,
               D.X_MAGAZYN1, D.X_MAGAZYN2,
               COALESCE((SELECT sum(K.KOSZT)
                           FROM MM_X_TOWAR P JOIN KOSZT K ON K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = P.ID
                          WHERE P.X_MM = D.ID), 0) + COALESCE(D.CLO, 0),
               NULL, NULL
          FROM MM D
         WHERE $1 = 'MM'
           AND D.DATA >= $2 AND D.DATA < $3 + 1
           AND (COALESCE($4, 0) = 0 OR D.X_MAGAZYN1 = $4 OR D.X_MAGAZYN2 = $4)
    )
    SELECT D.ID,
           D.DATA,
           CAST(D.NUMER AS varchar(256)),
           CAST(COALESCE(D.W, 0) AS numeric(16,2)),
           CASE WHEN D.X_FIRMA IS NOT NULL THEN KEL_JPK_MAG_PARTNER(D.X_FIRMA) END,
           CAST(D.NR AS varchar(256)),
           D.DATADOK,
           D.X_MAGAZYN,
           CAST(M.NAZWA AS varchar(100)),
           CAST(M2.NAZWA AS varchar(100))
      FROM D
      LEFT JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN
      LEFT JOIN MAGAZYN M2 ON M2.ID = D.X_MAGAZYN2;
END;
$$;
##
-- The line rows of the same documents, with the keys that order them as
-- the file wants (document date and id, line number and id). A receipt
-- line and a move line are worth their quantity at their net price, an
-- issue line the cost of its layers. A document without lines gives one
-- row with empty line columns.
CREATE OR REPLACE FUNCTION KEL_JPK_MAG_POZYCJE(varchar, date, date, integer)
RETURNS TABLE (
    ID integer,
    DATA timestamp,
    LP integer,
    PID integer,
    NUMER varchar(256),
    KOD varchar(256),
    NAZWA varchar(256),
    ILOSC numeric(16,6),
    JM varchar(100),
    CENA numeric(16,2),
    WARTOSC numeric(16,2),
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    WITH L AS (
        SELECT D.ID, D.DATA, KEL_DOC_NR(10, D.TYP_PRZYJECIA, D.NR) AS NUMER, D.X_MAGAZYN,
               P.ID AS PID, P.LP, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.ILOSC, P.CENANETTO,
               KEL_WARTOSC_POZYCJI(P.ILOSC, P.CENANETTO) AS W
          FROM PZ D
          LEFT JOIN PZ_X_TOWAR P ON P.X_PZ = D.ID
         WHERE $1 = 'PZ'
           AND D.DATA >= $2 AND D.DATA < $3 + 1
           AND (COALESCE($4, 0) = 0 OR D.X_MAGAZYN = $4)
        UNION ALL
        SELECT D.ID, D.DATA, KEL_DOC_NR(11, D.TYP_WYDANIA, D.NR), D.X_MAGAZYN,
               P.ID, P.LP, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.ILOSC, P.CENANETTO,
               COALESCE((SELECT sum(K.KOSZT) FROM KOSZT K WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = P.ID), 0)
          FROM WZ D
          LEFT JOIN WZ_X_TOWAR P ON P.X_WZ = D.ID
         WHERE $1 IN ('WZ', 'RW')
           AND D.DATA >= $2 AND D.DATA < $3 + 1
           AND (COALESCE($4, 0) = 0 OR D.X_MAGAZYN = $4)
           AND KEL_JPK_MAG_RODZAJ_WYDANIA(D.TYP_WYDANIA) = $1
        UNION ALL
        SELECT D.ID, D.DATA, KEL_DOC_NR(9, 0, D.NR), D.X_MAGAZYN1,
               P.ID, P.LP, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.ILOSC, P.CENANETTO,
               KEL_WARTOSC_POZYCJI(P.ILOSC, P.CENANETTO)
          FROM MM D
          LEFT JOIN MM_X_TOWAR P ON P.X_MM = D.ID
         WHERE $1 = 'MM'
           AND D.DATA >= $2 AND D.DATA < $3 + 1
           AND (COALESCE($4, 0) = 0 OR D.X_MAGAZYN1 = $4 OR D.X_MAGAZYN2 = $4)
    )
    SELECT L.ID,
           L.DATA,
           L.LP,
           L.PID,
           CAST(L.NUMER AS varchar(256)),
           CAST(T.SYMBOL AS varchar(256)),
           CAST(T.NAZWA AS varchar(256)),
           CAST(L.ILOSC AS numeric(16,6)),
           CAST(J.NAZWA AS varchar(100)),
           CAST(L.CENANETTO AS numeric(16,2)),
           CAST(CASE WHEN L.PID IS NOT NULL THEN L.W END AS numeric(16,2)),
           L.X_MAGAZYN,
           CAST(M.NAZWA AS varchar(100))
      FROM L
      LEFT JOIN MAGAZYN M ON M.ID = L.X_MAGAZYN
      LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
      LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(L.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY);
END;
$$;
##
-- The file functions: each kind's rows under the column names the export
-- windows read.
CREATE OR REPLACE FUNCTION jpk_mag_pz(date, date, integer)
RETURNS TABLE (
    NUMERPZ varchar(256),
    DATAPZ date,
    WARTOSCPZ numeric(16,2),
    DATAOTRZYMANIAPZ date,
    DOSTAWCA varchar(256),
    NUMERFAPZ varchar(256),
    DATAFAPZ date,
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, CAST(W.DATA AS date), W.WARTOSC, CAST(W.DATA AS date), W.PARTNER, W.NUMERDOK, W.DATADOK,
           W.X_MAGAZYN, W.MAGAZYN_NAZWA
      FROM KEL_JPK_MAG_DOKUMENTY('PZ', $1, $2, $3) W
     ORDER BY W.DATA, W.ID;
END;
$$;
##
CREATE OR REPLACE FUNCTION jpk_mag_pozycje_pz(date, date, integer)
RETURNS TABLE (
    NUMER2PZ varchar(256),
    KODTOWARUPZ varchar(256),
    NAZWATOWARUPZ varchar(256),
    ILOSCPRZYJETAPZ numeric(16,6),
    JEDNOSTKAMIARYPZ varchar(100),
    CENAJEDNPZ numeric(16,2),
    WARTOSCPOZYCJIPZ numeric(16,2),
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, W.KOD, W.NAZWA, W.ILOSC, W.JM, W.CENA, W.WARTOSC, W.X_MAGAZYN, W.MAGAZYN_NAZWA
      FROM KEL_JPK_MAG_POZYCJE('PZ', $1, $2, $3) W
     ORDER BY W.DATA, W.ID, W.LP, W.PID;
END;
$$;
##
CREATE OR REPLACE FUNCTION jpk_mag_wz(date, date, integer)
RETURNS TABLE (
    NUMERWZ varchar(256),
    DATAWZ date,
    WARTOSCWZ numeric(16,2),
    DATAWYDANIAWZ date,
    ODBIORCAWZ varchar(256),
    NUMERFAWZ varchar(256),
    DATAFAWZ date,
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, CAST(W.DATA AS date), W.WARTOSC, CAST(W.DATA AS date), W.PARTNER, W.NUMERDOK, W.DATADOK,
           W.X_MAGAZYN, W.MAGAZYN_NAZWA
      FROM KEL_JPK_MAG_DOKUMENTY('WZ', $1, $2, $3) W
     ORDER BY W.DATA, W.ID;
END;
$$;
##
CREATE OR REPLACE FUNCTION jpk_mag_pozycje_wz(date, date, integer)
RETURNS TABLE (
    NUMER2WZ varchar(256),
    KODTOWARUWZ varchar(256),
    NAZWATOWARUWZ varchar(256),
    ILOSCWYDANAWZ numeric(16,6),
    JEDNOSTKAMIARYWZ varchar(100),
    CENAJEDNWZ numeric(16,2),
    WARTOSCPOZYCJIWZ numeric(16,2),
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, W.KOD, W.NAZWA, W.ILOSC, W.JM, W.CENA, W.WARTOSC, W.X_MAGAZYN, W.MAGAZYN_NAZWA
      FROM KEL_JPK_MAG_POZYCJE('WZ', $1, $2, $3) W
     ORDER BY W.DATA, W.ID, W.LP, W.PID;
END;
$$;
##
-- Internal issues name no place they go from or to: both texts are empty.
CREATE OR REPLACE FUNCTION jpk_mag_rw(date, date, integer)
RETURNS TABLE (
    NUMERRW varchar(256),
    DATARW date,
    WARTOSCRW numeric(16,2),
    DATAWYDANIARW date,
    SKADRW varchar(256),
    DOKADRW varchar(256),
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, CAST(W.DATA AS date), W.WARTOSC, CAST(W.DATA AS date),
           CAST('' AS varchar(256)), CAST('' AS varchar(256)), W.X_MAGAZYN, W.MAGAZYN_NAZWA
      FROM KEL_JPK_MAG_DOKUMENTY('RW', $1, $2, $3) W
     ORDER BY W.DATA, W.ID;
END;
$$;
##
CREATE OR REPLACE FUNCTION jpk_mag_pozycje_rw(date, date, integer)
RETURNS TABLE (
    NUMER2RW varchar(256),
    KODTOWARURW varchar(256),
    NAZWATOWARURW varchar(256),
    ILOSCWYDANARW numeric(16,6),
    JEDNOSTKAMIARYRW varchar(100),
    CENAJEDNRW numeric(16,2),
    WARTOSCPOZYCJIRW numeric(16,2),
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, W.KOD, W.NAZWA, W.ILOSC, W.JM, W.CENA, W.WARTOSC, W.X_MAGAZYN, W.MAGAZYN_NAZWA
      FROM KEL_JPK_MAG_POZYCJE('RW', $1, $2, $3) W
     ORDER BY W.DATA, W.ID, W.LP, W.PID;
END;
$$;
##
-- Moves name their source and target warehouse.
CREATE OR REPLACE FUNCTION jpk_mag_mm(date, date, integer)
RETURNS TABLE (
    NUMERMM varchar(256),
    DATAMM date,
    WARTOSCMM numeric(16,2),
    DATAWYDANIAMM date,
    SKADMM varchar(256),
    DOKADMM varchar(256))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, CAST(W.DATA AS date), W.WARTOSC, CAST(W.DATA AS date),
           CAST(W.MAGAZYN_NAZWA AS varchar(256)), CAST(W.MAGAZYN2_NAZWA AS varchar(256))
      FROM KEL_JPK_MAG_DOKUMENTY('MM', $1, $2, $3) W
     ORDER BY W.DATA, W.ID;
END;
$$;
##
CREATE OR REPLACE FUNCTION jpk_mag_pozycje_mm(date, date, integer)
RETURNS TABLE (
    NUMER2MM varchar(256),
    KODTOWARUMM varchar(256),
    NAZWATOWARUMM varchar(256),
    ILOSCWYDANAMM numeric(16,6),
    JEDNOSTKAMIARYMM varchar(100),
    CENAJEDNMM numeric(16,2),
    WARTOSCPOZYCJIMM numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, W.KOD, W.NAZWA, W.ILOSC, W.JM, W.CENA, W.WARTOSC
      FROM KEL_JPK_MAG_POZYCJE('MM', $1, $2, $3) W
     ORDER BY W.DATA, W.ID, W.LP, W.PID;
END;
$$;
