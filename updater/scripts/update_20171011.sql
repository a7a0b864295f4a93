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
-- Receipt rows (from, to, warehouse), with the purchase invoice (by the
-- supplier's own number and date of issue), the sales invoice or receipt
-- (a customer return) or the sales correction the receipt is linked to.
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
    SELECT CAST(KEL_DOC_NR(10, D.TYP_PRZYJECIA, D.NR) AS varchar(256)),
           CAST(D.DATA AS date),
           CAST(COALESCE(V.W, 0) AS numeric(16,2)),
           CAST(D.DATA AS date),
           KEL_JPK_MAG_PARTNER(D.X_FIRMA),
           CAST(L.NR AS varchar(256)),
           L.DATA,
           D.X_MAGAZYN,
           CAST(M.NAZWA AS varchar(100))
      FROM PZ D
      LEFT JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN
      LEFT JOIN LATERAL (
          SELECT sum(round(COALESCE(P.ILOSC, 0) * COALESCE(P.CENANETTO, 0), 2)) AS W
            FROM PZ_X_TOWAR P WHERE P.X_PZ = D.ID) V ON true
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
     WHERE D.DATA >= $1 AND D.DATA < $2 + 1
       AND (COALESCE($3, 0) = 0 OR D.X_MAGAZYN = $3)
     ORDER BY D.DATA, D.ID;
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
    SELECT CAST(KEL_DOC_NR(10, D.TYP_PRZYJECIA, D.NR) AS varchar(256)),
           CAST(T.SYMBOL AS varchar(256)),
           CAST(T.NAZWA AS varchar(256)),
           CAST(P.ILOSC AS numeric(16,6)),
           CAST(J.NAZWA AS varchar(100)),
           CAST(P.CENANETTO AS numeric(16,2)),
           CAST(CASE WHEN P.ID IS NOT NULL THEN round(COALESCE(P.ILOSC, 0) * COALESCE(P.CENANETTO, 0), 2) END
                AS numeric(16,2)),
           D.X_MAGAZYN,
           CAST(M.NAZWA AS varchar(100))
      FROM PZ D
      LEFT JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN
      LEFT JOIN PZ_X_TOWAR P ON P.X_PZ = D.ID
      LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
      LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY)
     WHERE D.DATA >= $1 AND D.DATA < $2 + 1
       AND (COALESCE($3, 0) = 0 OR D.X_MAGAZYN = $3)
     ORDER BY D.DATA, D.ID, P.LP, P.ID;
END;
$$;
##
-- Issues of a period and warehouse (from, to, warehouse, internal): the
-- internal issues (subtype 1) or the other issues (subtypes 0, 2, 3, 4,
-- 5), valued at the cost of their layers, with the sales invoice or
-- receipt, the sales or purchase correction, the lease or the workshop
-- order they are linked to. Shared by the WZ and RW rows.
CREATE OR REPLACE FUNCTION KEL_JPK_MAG_WYDANIA(date, date, integer, boolean)
RETURNS TABLE (
    ID integer,
    DATA timestamp,
    NUMER varchar(256),
    WARTOSC numeric(16,2),
    PARTNER varchar(256),
    NUMERDOK varchar(256),
    DATADOK date,
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT D.ID,
           D.DATA,
           CAST(KEL_DOC_NR(11, D.TYP_WYDANIA, D.NR) AS varchar(256)),
           CAST(COALESCE(V.W, 0) AS numeric(16,2)),
           KEL_JPK_MAG_PARTNER(D.X_FIRMA),
           CAST(L.NR AS varchar(256)),
           L.DATA,
           D.X_MAGAZYN,
           CAST(M.NAZWA AS varchar(100))
      FROM WZ D
      LEFT JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN
      LEFT JOIN LATERAL (
          SELECT sum(K.KOSZT) AS W
            FROM WZ_X_TOWAR P JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = P.ID
           WHERE P.X_WZ = D.ID) V ON true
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
     WHERE D.DATA >= $1 AND D.DATA < $2 + 1
       AND (COALESCE($3, 0) = 0 OR D.X_MAGAZYN = $3)
       AND CASE WHEN COALESCE($4, false) THEN D.TYP_WYDANIA = 1 ELSE D.TYP_WYDANIA IN (0, 2, 3, 4, 5) END;
END;
$$;
##
-- Lines of the same issues: the line's net price, its value the cost of
-- its layers.
CREATE OR REPLACE FUNCTION KEL_JPK_MAG_WYDANIA_POZYCJE(date, date, integer, boolean)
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
    SELECT D.ID,
           D.DATA,
           P.LP,
           P.ID,
           CAST(KEL_DOC_NR(11, D.TYP_WYDANIA, D.NR) AS varchar(256)),
           CAST(T.SYMBOL AS varchar(256)),
           CAST(T.NAZWA AS varchar(256)),
           CAST(P.ILOSC AS numeric(16,6)),
           CAST(J.NAZWA AS varchar(100)),
           CAST(P.CENANETTO AS numeric(16,2)),
           CAST(CASE WHEN P.ID IS NOT NULL THEN
                    COALESCE((SELECT sum(K.KOSZT) FROM KOSZT K WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = P.ID), 0)
                END AS numeric(16,2)),
           D.X_MAGAZYN,
           CAST(M.NAZWA AS varchar(100))
      FROM WZ D
      LEFT JOIN MAGAZYN M ON M.ID = D.X_MAGAZYN
      LEFT JOIN WZ_X_TOWAR P ON P.X_WZ = D.ID
      LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
      LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY)
     WHERE D.DATA >= $1 AND D.DATA < $2 + 1
       AND (COALESCE($3, 0) = 0 OR D.X_MAGAZYN = $3)
       AND CASE WHEN COALESCE($4, false) THEN D.TYP_WYDANIA = 1 ELSE D.TYP_WYDANIA IN (0, 2, 3, 4, 5) END;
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
      FROM KEL_JPK_MAG_WYDANIA($1, $2, $3, false) W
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
      FROM KEL_JPK_MAG_WYDANIA_POZYCJE($1, $2, $3, false) W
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
      FROM KEL_JPK_MAG_WYDANIA($1, $2, $3, true) W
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
      FROM KEL_JPK_MAG_WYDANIA_POZYCJE($1, $2, $3, true) W
     ORDER BY W.DATA, W.ID, W.LP, W.PID;
END;
$$;
##
-- Moves whose source or target is the warehouse, with the names of both.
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
    SELECT CAST(KEL_DOC_NR(9, 0, D.NR) AS varchar(256)),
           CAST(D.DATA AS date),
           CAST(COALESCE(V.W, 0) + COALESCE(D.CLO, 0) AS numeric(16,2)),
           CAST(D.DATA AS date),
           CAST(M1.NAZWA AS varchar(256)),
           CAST(M2.NAZWA AS varchar(256))
      FROM MM D
      LEFT JOIN MAGAZYN M1 ON M1.ID = D.X_MAGAZYN1
      LEFT JOIN MAGAZYN M2 ON M2.ID = D.X_MAGAZYN2
      LEFT JOIN LATERAL (
          SELECT sum(K.KOSZT) AS W
            FROM MM_X_TOWAR P JOIN KOSZT K ON K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = P.ID
           WHERE P.X_MM = D.ID) V ON true
     WHERE D.DATA >= $1 AND D.DATA < $2 + 1
       AND (COALESCE($3, 0) = 0 OR D.X_MAGAZYN1 = $3 OR D.X_MAGAZYN2 = $3)
     ORDER BY D.DATA, D.ID;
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
    SELECT CAST(KEL_DOC_NR(9, 0, D.NR) AS varchar(256)),
           CAST(T.SYMBOL AS varchar(256)),
           CAST(T.NAZWA AS varchar(256)),
           CAST(P.ILOSC AS numeric(16,6)),
           CAST(J.NAZWA AS varchar(100)),
           CAST(P.CENANETTO AS numeric(16,2)),
           CAST(CASE WHEN P.ID IS NOT NULL THEN round(COALESCE(P.ILOSC, 0) * COALESCE(P.CENANETTO, 0), 2) END
                AS numeric(16,2))
      FROM MM D
      LEFT JOIN MM_X_TOWAR P ON P.X_MM = D.ID
      LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
      LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY)
     WHERE D.DATA >= $1 AND D.DATA < $2 + 1
       AND (COALESCE($3, 0) = 0 OR D.X_MAGAZYN1 = $3 OR D.X_MAGAZYN2 = $3)
     ORDER BY D.DATA, D.ID, P.LP, P.ID;
END;
$$;
