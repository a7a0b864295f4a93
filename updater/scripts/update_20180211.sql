-- The value of a stocktaking, one figure per line wherever it shows (the
-- window, the list, the printouts, the report): a surplus at the line's
-- net price, the price it enters the stock at; a shortfall at the cost of
-- the batches it took (its KOSZT rows of kind 14), which is what the
-- stock's value loses. Until now every line was valued at its net price,
-- so a shortfall drawn from a dearer or cheaper batch showed another
-- figure than the stock lost. A shortfall whose rows do not cover it yet
-- (a count changed since they were written; the save writes them again)
-- is valued at the price of the batch chosen for it
-- (IW_X_TOWAR.CENAZAKUPU), else at the line's net price.
--
-- KEL_IW_POZYCJE_WARTOSC gives the rows the printouts show: a shortfall
-- one row per batch row it took (its quantity, the batch's price and their
-- product), every other line one row at its price, so that each row's
-- price times quantity is its value. NR numbers the rows of one line.
CREATE OR REPLACE FUNCTION KEL_IW_POZYCJE_WARTOSC(integer)
RETURNS TABLE (X_IW_X_TOWAR integer, NR integer, ILOSC numeric(15,3), CENANETTO numeric(16,2), WARTOSC numeric(16,2))
LANGUAGE sql STABLE AS
$$
    WITH L AS (
        SELECT X.ID, X.ILOSC, X.CENANETTO, X.CENAZAKUPU,
               X.ILOSC < 0 AND (SELECT SUM(K.ILOSC) FROM KOSZT K WHERE K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = X.ID)
                               = -X.ILOSC AS B_ROZLICZONA
          FROM IW_X_TOWAR X WHERE X.X_IW = $1)
    SELECT L.ID, CAST(row_number() OVER (PARTITION BY L.ID ORDER BY K.ID) AS integer),
           CAST(-K.ILOSC AS numeric(15,3)), CAST(K.CENAZAKUPU AS numeric(16,2)),
           CAST(-round(K.ILOSC * COALESCE(K.CENAZAKUPU, 0), 2) AS numeric(16,2))
      FROM L JOIN KOSZT K ON K.WYD_TYP = 14 AND K.X_WYD_X_TOWAR = L.ID
     WHERE L.B_ROZLICZONA
    UNION ALL
    SELECT L.ID, 1, CAST(COALESCE(L.ILOSC, 0) AS numeric(15,3)), P.CENA,
           CAST(KEL_WARTOSC_POZYCJI(L.ILOSC, P.CENA) AS numeric(16,2))
      FROM L
     CROSS JOIN LATERAL (SELECT CAST(CASE WHEN L.ILOSC < 0 THEN COALESCE(L.CENAZAKUPU, L.CENANETTO)
                                          ELSE L.CENANETTO END AS numeric(16,2)) AS CENA) P
     WHERE NOT COALESCE(L.B_ROZLICZONA, false)
$$;
##
-- One line's figure, by the same rule as the rows above.
CREATE OR REPLACE FUNCTION WARTOSC_IW_X_TOWAR(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$
    SELECT CAST(CASE WHEN X.ILOSC < 0 AND K.ILOSC = -X.ILOSC THEN K.WARTOSC
                     ELSE KEL_WARTOSC_POZYCJI(X.ILOSC, CASE WHEN X.ILOSC < 0 THEN COALESCE(X.CENAZAKUPU, X.CENANETTO)
                                                            ELSE X.CENANETTO END) END AS numeric(16,2))
      FROM IW_X_TOWAR X
     CROSS JOIN LATERAL (SELECT SUM(R.ILOSC) AS ILOSC, -SUM(round(R.ILOSC * COALESCE(R.CENAZAKUPU, 0), 2)) AS WARTOSC
                           FROM KOSZT R WHERE R.WYD_TYP = 14 AND R.X_WYD_X_TOWAR = X.ID) K
     WHERE X.ID = $1
$$;
##
-- The stocktaking's figure: the sum of its lines'. The program reads it
-- here; IW.WARTOSC, which the line triggers keep, is this figure as it
-- stood when a line last changed (a shortfall's batches may be drawn
-- after that, at the save, and again when a document dated earlier
-- changes what the batches hold).
CREATE OR REPLACE FUNCTION WARTOSC_IW(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$
    SELECT CAST(COALESCE(SUM(WARTOSC_IW_X_TOWAR(X.ID)), 0) AS numeric(16,2)) FROM IW_X_TOWAR X WHERE X.X_IW = $1
$$;
