-- Values of customer orders (ZMO) and purchase orders (ZMW), of their lines
-- and of the header totals that their triggers store. The totals follow the
-- invoice rules: the VAT of each rate is computed from the rate's total,
-- with the document's discount added to each line's.
--
-- Orders and offers keep their lines and headers alike: a header table D
-- (B_BRUTTO, RABAT, KURSWALUTY, the values and their PLN twins) and its
-- lines in D_X_POZYCJA, linked by X_D (ILOSC, CENANETTO, CENABRUTTO, RABAT,
-- X_RABAT, VAT, X_VAT and the values). One computation serves them all; the
-- routines below take the header table's name and reach the lines by that
-- rule. Names are taken as written unquoted in SQL and folded to lower case
-- as the parser folds them, then quoted.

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
    SELECT W.NETTO, W.VAT, W.BRUTTO INTO WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO
      FROM KEL_FZ_POZYCJA_WARTOSCI(V_BRUTTO, A_ILOSC, V_NETTO, V_CBRUTTO, V_RABAT, COALESCE(A_RABAT_D, 0), V_R) W;
END;
$$;
##
-- Values of one line of document A_DOKUMENT as its trigger stores them: the
-- invoice-line rule on the line's price, quantity, both discounts and rate;
-- nothing for a line that does not exist.
CREATE OR REPLACE FUNCTION KEL_POZYCJA_WARTOSCI(A_DOKUMENT text, A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    EXECUTE format('SELECT W.NETTO, W.VAT, W.BRUTTO FROM %I P LEFT JOIN %I D ON D.ID = P.%I '
                   'CROSS JOIN LATERAL KEL_FZ_POZYCJA_WARTOSCI(COALESCE(D.B_BRUTTO, false), P.ILOSC, '
                   'P.CENANETTO, P.CENABRUTTO, P.RABAT, COALESCE(D.RABAT, 0), P.VAT) W WHERE P.ID = $1',
                   lower(A_DOKUMENT || '_X_POZYCJA'), lower(A_DOKUMENT), lower('X_' || A_DOKUMENT))
       INTO NETTO, VAT, BRUTTO USING A_ID;
    NETTO := COALESCE(NETTO, 0);
    VAT := COALESCE(VAT, 0);
    BRUTTO := COALESCE(BRUTTO, 0);
END;
$$;
##
-- The query of document totals by the invoice rules, one row (ID, NETTO,
-- VAT, BRUTTO) per document of A_DOKUMENT: the line values summed, the VAT
-- of each rate computed once from the rate's total (taken out of the gross
-- total with gross prices, put on the net total otherwise). A_JEDEN limits
-- it to the document $1; otherwise it covers every document in one pass.
CREATE OR REPLACE FUNCTION KEL_DOKUMENT_WARTOSCI_SQL(A_DOKUMENT text, A_JEDEN boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    -- The aggregate over a document's lines gives one row also for a
    -- document without lines (zero totals).
    RETURN format(
        'SELECT N.ID, CASE WHEN N.B_BRUTTO THEN T.SUMA - T.VAT ELSE T.SUMA END AS NETTO, T.VAT,'
        '       CASE WHEN N.B_BRUTTO THEN T.SUMA ELSE T.SUMA + T.VAT END AS BRUTTO'
        '  FROM (SELECT H.ID, COALESCE(H.B_BRUTTO, false) AS B_BRUTTO, COALESCE(H.RABAT, 0) AS RABAT'
        '          FROM %1$I H %4$s) N'
        ' CROSS JOIN LATERAL ('
        '     SELECT COALESCE(sum(G.W), 0) AS SUMA,'
        '            COALESCE(sum(CASE WHEN N.B_BRUTTO THEN round(G.W * G.R * 100 / (100 + G.R * 100), 2)'
        '                              ELSE round(G.W * G.R, 2) END), 0) AS VAT'
        '       FROM (SELECT COALESCE(P.VAT, 0) AS R, sum(CASE WHEN N.B_BRUTTO THEN W.BRUTTO ELSE W.NETTO END) AS W'
        '               FROM %2$I P'
        '              CROSS JOIN LATERAL KEL_FZ_POZYCJA_WARTOSCI(N.B_BRUTTO, P.ILOSC, P.CENANETTO, P.CENABRUTTO,'
        '                                                         P.RABAT, N.RABAT, P.VAT) W'
        '              WHERE P.%3$I = N.ID'
        '              GROUP BY 1) G) T',
        lower(A_DOKUMENT), lower(A_DOKUMENT || '_X_POZYCJA'), lower('X_' || A_DOKUMENT),
        CASE WHEN A_JEDEN THEN 'WHERE H.ID = $1' ELSE '' END);
END;
$$;
##
-- Totals of one document of A_DOKUMENT; nothing for one that does not exist.
CREATE OR REPLACE FUNCTION KEL_DOKUMENT_WARTOSCI(A_DOKUMENT text, A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    EXECUTE format('SELECT W.NETTO, W.VAT, W.BRUTTO FROM (%s) W', KEL_DOKUMENT_WARTOSCI_SQL(A_DOKUMENT, true))
       INTO NETTO, VAT, BRUTTO USING A_ID;
    NETTO := COALESCE(NETTO, 0);
    VAT := COALESCE(VAT, 0);
    BRUTTO := COALESCE(BRUTTO, 0);
END;
$$;
##
-- Header totals: the document's values, and those times the exchange rate
-- in PLN; of one document (A_ID), or with A_WSZYSTKIE of every document of
-- the table in one statement. A header is written only where a value
-- changes, so its own update triggers do not run for nothing.
CREATE OR REPLACE FUNCTION KEL_DOKUMENT_PRZELICZ(A_DOKUMENT text, A_ID integer, A_WSZYSTKIE boolean)
RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_WSZYSTKIE boolean := COALESCE(A_WSZYSTKIE, false);
BEGIN
    IF A_ID IS NULL AND NOT V_WSZYSTKIE THEN
        RETURN;
    END IF;
    EXECUTE format(
        'UPDATE %1$I D'
        '   SET WARTOSCNETTO = W.NETTO, WARTOSCVAT = W.VAT, WARTOSCBRUTTO = W.BRUTTO,'
        '       WARTOSCNETTO_PLN = round(W.NETTO * COALESCE(D.KURSWALUTY, 1), 2),'
        '       WARTOSCVAT_PLN = round(W.VAT * COALESCE(D.KURSWALUTY, 1), 2),'
        '       WARTOSCBRUTTO_PLN = round(W.BRUTTO * COALESCE(D.KURSWALUTY, 1), 2)'
        '  FROM (%2$s) W'
        ' WHERE D.ID = W.ID'
        '   AND (D.WARTOSCNETTO, D.WARTOSCVAT, D.WARTOSCBRUTTO, D.WARTOSCNETTO_PLN, D.WARTOSCVAT_PLN, D.WARTOSCBRUTTO_PLN)'
        '       IS DISTINCT FROM (W.NETTO, W.VAT, W.BRUTTO, round(W.NETTO * COALESCE(D.KURSWALUTY, 1), 2),'
        '                         round(W.VAT * COALESCE(D.KURSWALUTY, 1), 2), round(W.BRUTTO * COALESCE(D.KURSWALUTY, 1), 2))',
        lower(A_DOKUMENT), KEL_DOKUMENT_WARTOSCI_SQL(A_DOKUMENT, NOT V_WSZYSTKIE))
    USING A_ID;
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
CREATE OR REPLACE FUNCTION KEL_ZMO_X_POZYCJA_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS $$ BEGIN SELECT * INTO NETTO, VAT, BRUTTO FROM KEL_POZYCJA_WARTOSCI('ZMO', A_ID); END; $$;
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
CREATE OR REPLACE FUNCTION KEL_ZMO_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS $$ BEGIN SELECT * INTO NETTO, VAT, BRUTTO FROM KEL_DOKUMENT_WARTOSCI('ZMO', A_ID); END; $$;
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
CREATE OR REPLACE FUNCTION KEL_ZMO_PRZELICZ(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS $$ BEGIN PERFORM KEL_DOKUMENT_PRZELICZ('ZMO', $1, false); END; $$;
##
-- Stored totals of the documents already made follow the rules above.
ALTER TABLE ZMO DISABLE TRIGGER USER;
SELECT KEL_DOKUMENT_PRZELICZ('ZMO', NULL, true);
ALTER TABLE ZMO ENABLE TRIGGER USER;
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
LANGUAGE plpgsql STABLE AS $$ BEGIN SELECT * INTO NETTO, VAT, BRUTTO FROM KEL_POZYCJA_WARTOSCI('ZMW', A_ID); END; $$;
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
LANGUAGE plpgsql STABLE AS $$ BEGIN SELECT * INTO NETTO, VAT, BRUTTO FROM KEL_DOKUMENT_WARTOSCI('ZMW', A_ID); END; $$;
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
LANGUAGE plpgsql VOLATILE AS $$ BEGIN PERFORM KEL_DOKUMENT_PRZELICZ('ZMW', $1, false); END; $$;
##
ALTER TABLE ZMW DISABLE TRIGGER USER;
SELECT KEL_DOKUMENT_PRZELICZ('ZMW', NULL, true);
ALTER TABLE ZMW ENABLE TRIGGER USER;
