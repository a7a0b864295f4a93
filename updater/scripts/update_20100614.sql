-- Values of customer orders (ZMO) and purchase orders (ZMW), of their lines
-- and of the header totals that their triggers store. The totals follow the
-- invoice rules: the VAT of each rate is computed from the rate's total,
-- with the document's discount added to each line's.
--
-- Orders and offers keep their lines and headers alike: a header table D
-- (B_BRUTTO, RABAT, KURSWALUTY, the values and their PLN twins) and its
-- lines in D_X_POZYCJA, linked by X_D (ILOSC, CENANETTO, CENABRUTTO, RABAT,
-- X_RABAT, VAT, X_VAT and the values). The rules are written once, in the
-- routines below; each table reaches its own rows in short static queries,
-- since a line save and the lists' value calls are hot paths and only
-- static SQL keeps its plan between calls.

-- A line's prices, discount, rate and values by the invoice-line rule, from
-- the document's price mode and discount and the line's new and old column
-- values (A_NOWA: an inserted line, no old values). A gross price gives the
-- net one and the other way round as the price mode and the changed column
-- say. The per-table routines store the result in the line.
CREATE OR REPLACE FUNCTION KEL_POZYCJA_LICZ(A_BRUTTO boolean, A_RABAT_D numeric, A_NOWA boolean,
        A_ILOSC numeric, A_X_RABAT integer, A_RABAT numeric, A_X_VAT integer, A_VAT numeric,
        A_CENANETTO numeric, A_CENABRUTTO numeric,
        A_STARY_X_RABAT integer, A_STARY_RABAT numeric, A_STARY_VAT numeric,
        A_STARA_CENANETTO numeric, A_STARA_CENABRUTTO numeric,
        OUT RABAT numeric, OUT VAT numeric, OUT CENANETTO numeric, OUT CENABRUTTO numeric,
        OUT WARTOSCNETTO numeric, OUT WARTOSCVAT numeric, OUT WARTOSCBRUTTO numeric)
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_BRUTTO boolean := COALESCE(A_BRUTTO, false);
    V_RABAT numeric := A_RABAT;
    V_VAT numeric := A_VAT;
    V_NETTO numeric := A_CENANETTO;
    V_CBRUTTO numeric := A_CENABRUTTO;
    V_R numeric;
    V_ZBRUTTO boolean;
    V_W record;
BEGIN
    -- A discount picked from the list wins unless only the percent itself
    -- was changed by hand.
    IF A_X_RABAT IS NOT NULL AND (A_NOWA OR A_X_RABAT IS DISTINCT FROM A_STARY_X_RABAT
                                  OR A_RABAT IS NOT DISTINCT FROM A_STARY_RABAT) THEN
        V_RABAT := CAST((SELECT R.RABAT FROM RABAT R WHERE R.ID = A_X_RABAT) / 100 AS numeric(14,4));
    END IF;
    V_RABAT := COALESCE(V_RABAT, 0);
    IF A_X_VAT IS NOT NULL THEN
        V_VAT := CAST((SELECT V.VAT FROM VAT V WHERE V.ID = A_X_VAT) / 100 AS numeric(16,2));
    END IF;
    V_R := COALESCE(V_VAT, 0);
    IF A_NOWA THEN
        V_ZBRUTTO := V_BRUTTO AND COALESCE(V_CBRUTTO, 0) > 0;
    ELSIF V_BRUTTO THEN
        V_ZBRUTTO := COALESCE(V_CBRUTTO, 0) > 0
                     AND (V_CBRUTTO IS DISTINCT FROM A_STARA_CENABRUTTO OR V_VAT IS DISTINCT FROM A_STARY_VAT
                          OR V_NETTO IS NOT DISTINCT FROM A_STARA_CENANETTO);
    ELSE
        V_ZBRUTTO := COALESCE(V_CBRUTTO, 0) > 0
                     AND V_CBRUTTO IS DISTINCT FROM A_STARA_CENABRUTTO
                     AND V_NETTO IS NOT DISTINCT FROM A_STARA_CENANETTO
                     AND V_VAT IS NOT DISTINCT FROM A_STARY_VAT;
    END IF;
    IF V_ZBRUTTO OR (COALESCE(V_NETTO, 0) = 0 AND COALESCE(V_CBRUTTO, 0) > 0) THEN
        IF V_BRUTTO THEN
            V_NETTO := V_CBRUTTO - round(V_CBRUTTO * V_R * 100 / (100 + V_R * 100), 2);
        ELSE
            V_NETTO := round(V_CBRUTTO / (1 + V_R), 2);
        END IF;
    ELSIF COALESCE(V_NETTO, 0) > 0 THEN
        V_CBRUTTO := round(V_NETTO * (1 + V_R), 2);
    END IF;
    RABAT := V_RABAT;
    VAT := V_VAT;
    CENANETTO := V_NETTO;
    CENABRUTTO := V_CBRUTTO;
    -- An assignment, not a query: nothing to start on every line save.
    V_W := KEL_FZ_POZYCJA_WARTOSCI(V_BRUTTO, A_ILOSC, V_NETTO, V_CBRUTTO, V_RABAT, COALESCE(A_RABAT_D, 0), V_R);
    WARTOSCNETTO := V_W.NETTO;
    WARTOSCVAT := V_W.VAT;
    WARTOSCBRUTTO := V_W.BRUTTO;
END;
$$;
##
-- Document totals by the invoice rules from the price mode, the document's
-- discount and its lines' quantities, prices, discounts and rates (arrays
-- in one order, as array_agg gathers them; none for a document without
-- lines): the line values summed, the VAT of each rate computed once from
-- the rate's total (taken out of the gross total with gross prices, put on
-- the net total otherwise). Each table gathers its own lines in a static
-- query. The rule runs as a loop without a query of its own: a query over
-- the arrays would be planned again on every call (its row count follows
-- the arrays), and this runs on every line save and every value call.
CREATE OR REPLACE FUNCTION KEL_DOKUMENT_SUMY(A_BRUTTO boolean, A_RABAT_D numeric,
        A_ILOSC numeric[], A_CENANETTO numeric[], A_CENABRUTTO numeric[], A_RABAT numeric[], A_VAT numeric[],
        OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
    V_BRUTTO boolean := COALESCE(A_BRUTTO, false);
    V_RABAT_D numeric := COALESCE(A_RABAT_D, 0);
    V_STAWKI numeric[] := '{}';  -- the rates met so far
    V_SUMY numeric[] := '{}';    -- their totals, gross with gross prices, net otherwise
    V_W record;
    V_R numeric;
    V_K integer;
    V_SUMA numeric := 0;
    V_VAT numeric := 0;
BEGIN
    FOR I IN 1 .. COALESCE(array_length(A_ILOSC, 1), 0) LOOP
        V_W := KEL_FZ_POZYCJA_WARTOSCI(V_BRUTTO, A_ILOSC[I], A_CENANETTO[I], A_CENABRUTTO[I], A_RABAT[I], V_RABAT_D, A_VAT[I]);
        V_R := COALESCE(A_VAT[I], 0);
        V_K := array_position(V_STAWKI, V_R);
        IF V_K IS NULL THEN
            V_STAWKI := V_STAWKI || V_R;
            V_SUMY := V_SUMY || CASE WHEN V_BRUTTO THEN V_W.BRUTTO ELSE V_W.NETTO END;
        ELSE
            V_SUMY[V_K] := V_SUMY[V_K] + CASE WHEN V_BRUTTO THEN V_W.BRUTTO ELSE V_W.NETTO END;
        END IF;
    END LOOP;
    FOR K IN 1 .. COALESCE(array_length(V_STAWKI, 1), 0) LOOP
        V_SUMA := V_SUMA + V_SUMY[K];
        V_VAT := V_VAT + CASE WHEN V_BRUTTO THEN round(V_SUMY[K] * V_STAWKI[K] * 100 / (100 + V_STAWKI[K] * 100), 2)
                              ELSE round(V_SUMY[K] * V_STAWKI[K], 2) END;
    END LOOP;
    VAT := V_VAT;
    IF V_BRUTTO THEN
        BRUTTO := V_SUMA;
        NETTO := V_SUMA - V_VAT;
    ELSE
        NETTO := V_SUMA;
        BRUTTO := V_SUMA + V_VAT;
    END IF;
END;
$$;
##
-- What a header stores: the totals, and those times the exchange rate in
-- PLN. Plain assignments, so that a call costs no query.
CREATE OR REPLACE FUNCTION KEL_DOKUMENT_KWOTY(A_NETTO numeric, A_VAT numeric, A_BRUTTO numeric, A_KURS numeric,
        OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2),
        OUT NETTO_PLN numeric(16,2), OUT VAT_PLN numeric(16,2), OUT BRUTTO_PLN numeric(16,2))
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    NETTO := A_NETTO;
    VAT := A_VAT;
    BRUTTO := A_BRUTTO;
    NETTO_PLN := round(A_NETTO * COALESCE(A_KURS, 1), 2);
    VAT_PLN := round(A_VAT * COALESCE(A_KURS, 1), 2);
    BRUTTO_PLN := round(A_BRUTTO * COALESCE(A_KURS, 1), 2);
END;
$$;
##
-- Customer orders. The line routine keeps the line's own row type, as its
-- triggers pass it; the values come from the routines above.
CREATE OR REPLACE FUNCTION KEL_ZMO_X_POZYCJA_LICZ(P_NEW ZMO_X_POZYCJA, P_OLD ZMO_X_POZYCJA) RETURNS ZMO_X_POZYCJA
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT L.RABAT, L.VAT, L.CENANETTO, L.CENABRUTTO, L.WARTOSCNETTO, L.WARTOSCVAT, L.WARTOSCBRUTTO
      INTO P_NEW.RABAT, P_NEW.VAT, P_NEW.CENANETTO, P_NEW.CENABRUTTO,
           P_NEW.WARTOSCNETTO, P_NEW.WARTOSCVAT, P_NEW.WARTOSCBRUTTO
      FROM (SELECT 1) X
      LEFT JOIN ZMO D ON D.ID = P_NEW.X_ZMO
     CROSS JOIN LATERAL KEL_POZYCJA_LICZ(D.B_BRUTTO, D.RABAT, P_OLD IS NULL,
         P_NEW.ILOSC, P_NEW.X_RABAT, P_NEW.RABAT, P_NEW.X_VAT, P_NEW.VAT, P_NEW.CENANETTO, P_NEW.CENABRUTTO,
         P_OLD.X_RABAT, P_OLD.RABAT, P_OLD.VAT, P_OLD.CENANETTO, P_OLD.CENABRUTTO) L;
    RETURN P_NEW;
END;
$$;
##
-- Values of one line as its trigger stores them; nothing for a line that
-- does not exist.
CREATE OR REPLACE FUNCTION KEL_ZMO_X_POZYCJA_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT W.NETTO, W.VAT, W.BRUTTO INTO NETTO, VAT, BRUTTO
      FROM ZMO_X_POZYCJA P LEFT JOIN ZMO D ON D.ID = P.X_ZMO
     CROSS JOIN LATERAL KEL_FZ_POZYCJA_WARTOSCI(COALESCE(D.B_BRUTTO, false), P.ILOSC, P.CENANETTO, P.CENABRUTTO,
                                                P.RABAT, COALESCE(D.RABAT, 0), P.VAT) W
     WHERE P.ID = A_ID;
    NETTO := COALESCE(NETTO, 0); VAT := COALESCE(VAT, 0); BRUTTO := COALESCE(BRUTTO, 0);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMO_X_POZYCJA_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMO_X_POZYCJA_WARTOSCI($1)).NETTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMO_X_POZYCJA_VAT(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMO_X_POZYCJA_WARTOSCI($1)).VAT AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMO_X_POZYCJA_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMO_X_POZYCJA_WARTOSCI($1)).BRUTTO AS numeric(16,2)); END; $$;
##
-- Totals of one document from its lines in one static query; nothing for
-- one that does not exist.
CREATE OR REPLACE FUNCTION KEL_ZMO_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT S.NETTO, S.VAT, S.BRUTTO INTO NETTO, VAT, BRUTTO
      FROM ZMO D
     CROSS JOIN LATERAL (SELECT array_agg(P.ILOSC) AS ILOSC, array_agg(P.CENANETTO) AS CENANETTO,
                                array_agg(P.CENABRUTTO) AS CENABRUTTO, array_agg(P.RABAT) AS RABAT, array_agg(P.VAT) AS VAT
                           FROM ZMO_X_POZYCJA P WHERE P.X_ZMO = D.ID) A
     CROSS JOIN LATERAL KEL_DOKUMENT_SUMY(D.B_BRUTTO, D.RABAT, A.ILOSC, A.CENANETTO, A.CENABRUTTO, A.RABAT, A.VAT) S
     WHERE D.ID = A_ID;
    NETTO := COALESCE(NETTO, 0); VAT := COALESCE(VAT, 0); BRUTTO := COALESCE(BRUTTO, 0);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMO_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMO_WARTOSCI($1)).NETTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMO_VAT(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMO_WARTOSCI($1)).VAT AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMO_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMO_WARTOSCI($1)).BRUTTO AS numeric(16,2)); END; $$;
##
-- Header totals of one document; the header is written only where a value
-- changes, so that its own update triggers do not run for nothing.
CREATE OR REPLACE FUNCTION KEL_ZMO_PRZELICZ(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE ZMO D
       SET WARTOSCNETTO = K.NETTO, WARTOSCVAT = K.VAT, WARTOSCBRUTTO = K.BRUTTO,
           WARTOSCNETTO_PLN = K.NETTO_PLN, WARTOSCVAT_PLN = K.VAT_PLN, WARTOSCBRUTTO_PLN = K.BRUTTO_PLN
      FROM KEL_ZMO_WARTOSCI($1) W
     CROSS JOIN LATERAL KEL_DOKUMENT_KWOTY(W.NETTO, W.VAT, W.BRUTTO, (SELECT H.KURSWALUTY FROM ZMO H WHERE H.ID = $1)) K
     WHERE D.ID = $1
       AND (D.WARTOSCNETTO, D.WARTOSCVAT, D.WARTOSCBRUTTO, D.WARTOSCNETTO_PLN, D.WARTOSCVAT_PLN, D.WARTOSCBRUTTO_PLN)
           IS DISTINCT FROM (K.NETTO, K.VAT, K.BRUTTO, K.NETTO_PLN, K.VAT_PLN, K.BRUTTO_PLN);
END;
$$;
##
-- Purchase orders, as the customer orders.
CREATE OR REPLACE FUNCTION KEL_ZMW_X_POZYCJA_LICZ(P_NEW ZMW_X_POZYCJA, P_OLD ZMW_X_POZYCJA) RETURNS ZMW_X_POZYCJA
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT L.RABAT, L.VAT, L.CENANETTO, L.CENABRUTTO, L.WARTOSCNETTO, L.WARTOSCVAT, L.WARTOSCBRUTTO
      INTO P_NEW.RABAT, P_NEW.VAT, P_NEW.CENANETTO, P_NEW.CENABRUTTO,
           P_NEW.WARTOSCNETTO, P_NEW.WARTOSCVAT, P_NEW.WARTOSCBRUTTO
      FROM (SELECT 1) X
      LEFT JOIN ZMW D ON D.ID = P_NEW.X_ZMW
     CROSS JOIN LATERAL KEL_POZYCJA_LICZ(D.B_BRUTTO, D.RABAT, P_OLD IS NULL,
         P_NEW.ILOSC, P_NEW.X_RABAT, P_NEW.RABAT, P_NEW.X_VAT, P_NEW.VAT, P_NEW.CENANETTO, P_NEW.CENABRUTTO,
         P_OLD.X_RABAT, P_OLD.RABAT, P_OLD.VAT, P_OLD.CENANETTO, P_OLD.CENABRUTTO) L;
    RETURN P_NEW;
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_ZMW_X_POZYCJA_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT W.NETTO, W.VAT, W.BRUTTO INTO NETTO, VAT, BRUTTO
      FROM ZMW_X_POZYCJA P LEFT JOIN ZMW D ON D.ID = P.X_ZMW
     CROSS JOIN LATERAL KEL_FZ_POZYCJA_WARTOSCI(COALESCE(D.B_BRUTTO, false), P.ILOSC, P.CENANETTO, P.CENABRUTTO,
                                                P.RABAT, COALESCE(D.RABAT, 0), P.VAT) W
     WHERE P.ID = A_ID;
    NETTO := COALESCE(NETTO, 0); VAT := COALESCE(VAT, 0); BRUTTO := COALESCE(BRUTTO, 0);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMW_X_POZYCJA_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMW_X_POZYCJA_WARTOSCI($1)).NETTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMW_X_POZYCJA_VAT(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMW_X_POZYCJA_WARTOSCI($1)).VAT AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMW_X_POZYCJA_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMW_X_POZYCJA_WARTOSCI($1)).BRUTTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_ZMW_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT S.NETTO, S.VAT, S.BRUTTO INTO NETTO, VAT, BRUTTO
      FROM ZMW D
     CROSS JOIN LATERAL (SELECT array_agg(P.ILOSC) AS ILOSC, array_agg(P.CENANETTO) AS CENANETTO,
                                array_agg(P.CENABRUTTO) AS CENABRUTTO, array_agg(P.RABAT) AS RABAT, array_agg(P.VAT) AS VAT
                           FROM ZMW_X_POZYCJA P WHERE P.X_ZMW = D.ID) A
     CROSS JOIN LATERAL KEL_DOKUMENT_SUMY(D.B_BRUTTO, D.RABAT, A.ILOSC, A.CENANETTO, A.CENABRUTTO, A.RABAT, A.VAT) S
     WHERE D.ID = A_ID;
    NETTO := COALESCE(NETTO, 0); VAT := COALESCE(VAT, 0); BRUTTO := COALESCE(BRUTTO, 0);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMW_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMW_WARTOSCI($1)).NETTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMW_VAT(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMW_WARTOSCI($1)).VAT AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_ZMW_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_ZMW_WARTOSCI($1)).BRUTTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION KEL_ZMW_PRZELICZ(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE ZMW D
       SET WARTOSCNETTO = K.NETTO, WARTOSCVAT = K.VAT, WARTOSCBRUTTO = K.BRUTTO,
           WARTOSCNETTO_PLN = K.NETTO_PLN, WARTOSCVAT_PLN = K.VAT_PLN, WARTOSCBRUTTO_PLN = K.BRUTTO_PLN
      FROM KEL_ZMW_WARTOSCI($1) W
     CROSS JOIN LATERAL KEL_DOKUMENT_KWOTY(W.NETTO, W.VAT, W.BRUTTO, (SELECT H.KURSWALUTY FROM ZMW H WHERE H.ID = $1)) K
     WHERE D.ID = $1
       AND (D.WARTOSCNETTO, D.WARTOSCVAT, D.WARTOSCBRUTTO, D.WARTOSCNETTO_PLN, D.WARTOSCVAT_PLN, D.WARTOSCBRUTTO_PLN)
           IS DISTINCT FROM (K.NETTO, K.VAT, K.BRUTTO, K.NETTO_PLN, K.VAT_PLN, K.BRUTTO_PLN);
END;
$$;
