-- Values of the warehouse documents: a receipt at its prices, an issue and
-- a move at the cost of their layers, the gross selling value and the
-- discount of an issue, and the value of a stocktaking, which its lines now
-- keep in IW.WARTOSC.
--
-- Every round is to 2 decimals on numeric (halves away from zero). Layers
-- are KOSZT rows of the issuing kind: 11 issue line, 9 move line.

-- Gross value of one line from its net unit price, quantity, discount and
-- VAT, both in per cent, by the line rules: the price after the discount
-- rounded, times the quantity rounded, and the rounded VAT of that net
-- value added.
CREATE OR REPLACE FUNCTION KEL_WARTOSC_BRUTTO(A_CENA numeric, A_ILOSC numeric, A_RABAT numeric, A_VAT numeric)
RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
    V_NETTO numeric;
BEGIN
    V_NETTO := round(COALESCE(A_ILOSC, 0)
                     * round(COALESCE(A_CENA, 0) * round(1 - COALESCE(A_RABAT, 0) / 100, 4), 2), 2);
    RETURN V_NETTO + round(V_NETTO * COALESCE(A_VAT, 0) / 100, 2);
END;
$$;
##
CREATE OR REPLACE FUNCTION wartosc_brutto(numeric, numeric, numeric, smallint) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    RETURN KEL_WARTOSC_BRUTTO($1, $2, $3, $4);
END;
$$;
##
-- Value of a line at its price: quantity times net price, rounded. A
-- plain expression, so that the planner folds it into the queries that sum
-- many lines.
CREATE OR REPLACE FUNCTION KEL_WARTOSC_POZYCJI(numeric, numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE AS
$$
    SELECT round(COALESCE($1, 0) * COALESCE($2, 0), 2)
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_PZ(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT COALESCE(sum(KEL_WARTOSC_POZYCJI(X.ILOSC, X.CENANETTO)), 0) INTO V
      FROM PZ_X_TOWAR X WHERE X.X_PZ = $1;
    RETURN CAST(V AS numeric(16,2));
END;
$$;
##
CREATE OR REPLACE FUNCTION get_wartosc_pz(integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN WARTOSC_PZ($1);
END;
$$;
##
-- Cost of an issue: what its layers took from the stock.
CREATE OR REPLACE FUNCTION WARTOSC_WZ(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT COALESCE(sum(K.KOSZT), 0) INTO V
      FROM WZ_X_TOWAR X JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
     WHERE X.X_WZ = $1;
    RETURN CAST(V AS numeric(16,2));
END;
$$;
##
CREATE OR REPLACE FUNCTION get_wartosc_wz(integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN WARTOSC_WZ($1);
END;
$$;
##
-- One issue line at purchase cost: quantity times purchase price of its
-- layers; NULL while the line has no layers (not yet costed).
CREATE OR REPLACE FUNCTION WARTOSC_WZ_X_TOWAR(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT round(sum(COALESCE(K.ILOSC, 0) * COALESCE(K.CENAZAKUPU, 0)), 2) INTO V
      FROM KOSZT K WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = $1;
    RETURN CAST(V AS numeric(16,2));
END;
$$;
##
-- The purchase prices of an issue line as text: one line per price, the
-- quantity taken at it, " x " and the price, cheapest first, joined by
-- CR LF; '' when the line has no layers.
CREATE OR REPLACE FUNCTION WARTOSC_WZ_POZYCJA(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V text;
BEGIN
    SELECT string_agg(trim_scale(S.ILOSC)::text || ' x ' || to_char(S.CENA, 'FM999999999990.00'),
                      chr(13) || chr(10) ORDER BY S.CENA)
      INTO V
      FROM (SELECT COALESCE(K.CENAZAKUPU, 0) AS CENA, sum(COALESCE(K.ILOSC, 0)) AS ILOSC
              FROM KOSZT K WHERE K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = $1
             GROUP BY COALESCE(K.CENAZAKUPU, 0)) S;
    RETURN COALESCE(V, '');
END;
$$;
##
-- The lines of an issue with what prices them for sale: net price,
-- quantity, the line's and the issue's discount (per cent, added) and the
-- VAT per cent (the line's rate, else the goods item's).
CREATE OR REPLACE FUNCTION KEL_WZ_POZYCJE_SPRZEDAZ(integer)
RETURNS TABLE (CENA numeric, ILOSC numeric, RABAT numeric, VAT numeric)
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN QUERY
    SELECT COALESCE(X.CENANETTO, 0)::numeric, COALESCE(X.ILOSC, 0)::numeric,
           (COALESCE(RL.RABAT, 0) + COALESCE(RW.RABAT, 0))::numeric,
           COALESCE(VL.VAT, VT.VAT, 0)::numeric
      FROM WZ_X_TOWAR X
      JOIN WZ W ON W.ID = X.X_WZ
      LEFT JOIN RABAT RL ON RL.ID = X.X_RABAT
      LEFT JOIN RABAT RW ON RW.ID = W.X_RABAT
      LEFT JOIN VAT VL ON VL.ID = X.X_VAT
      LEFT JOIN TOWAR T ON T.ID = X.X_TOWAR
      LEFT JOIN VAT VT ON VT.ID = T.X_VAT
     WHERE X.X_WZ = $1;
END;
$$;
##
-- Gross selling value of an issue: its lines at their prices after both
-- discounts, with VAT.
CREATE OR REPLACE FUNCTION wartosc_wydania_wz(integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT COALESCE(sum(KEL_WARTOSC_BRUTTO(P.CENA, P.ILOSC, P.RABAT, P.VAT)), 0.00) INTO V
      FROM KEL_WZ_POZYCJE_SPRZEDAZ($1) P;
    RETURN V;
END;
$$;
##
-- What the discounts take off the gross selling value of an issue.
CREATE OR REPLACE FUNCTION wartosc_rabatu_wz(integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT COALESCE(sum(KEL_WARTOSC_BRUTTO(P.CENA, P.ILOSC, 0, P.VAT)
                        - KEL_WARTOSC_BRUTTO(P.CENA, P.ILOSC, P.RABAT, P.VAT)), 0.00) INTO V
      FROM KEL_WZ_POZYCJE_SPRZEDAZ($1) P;
    RETURN V;
END;
$$;
##
-- A move at the cost of its layers (the duty is added by the callers).
CREATE OR REPLACE FUNCTION WARTOSC_MM(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT COALESCE(sum(K.KOSZT), 0) INTO V
      FROM MM_X_TOWAR X JOIN KOSZT K ON K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = X.ID
     WHERE X.X_MM = $1;
    RETURN CAST(V AS numeric(16,2));
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_MM_X_TOWAR(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT COALESCE(sum(K.KOSZT), 0) INTO V
      FROM KOSZT K WHERE K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = $1;
    RETURN CAST(V AS numeric(16,2));
END;
$$;
##
-- A stocktaking at its lines' prices: the booked difference (negative for
-- a shortfall) times the net price, each line rounded.
CREATE OR REPLACE FUNCTION WARTOSC_IW(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT COALESCE(sum(KEL_WARTOSC_POZYCJI(X.ILOSC, X.CENANETTO)), 0) INTO V
      FROM IW_X_TOWAR X WHERE X.X_IW = $1;
    RETURN CAST(V AS numeric(16,2));
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_IW_PRZELICZ_WARTOSC(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V numeric := WARTOSC_IW($1);
BEGIN
    UPDATE IW SET WARTOSC = V WHERE ID = $1 AND WARTOSC IS DISTINCT FROM V;
END;
$$;
