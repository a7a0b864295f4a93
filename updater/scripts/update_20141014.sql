-- Values of sales offers (OS), of their lines and of the header totals that
-- their triggers store. The totals follow the invoice rules: the VAT of
-- each rate is computed from the rate's total, with the document's
-- discount added to each line's.

-- Line values by the invoice-line rule, computed by the same routine as
-- the value functions of the line, so that stored and computed values
-- cannot drift apart; a gross price gives the net one and the other way
-- round as the price mode and the changed column say.
CREATE OR REPLACE FUNCTION KEL_OS_X_POZYCJA_LICZ(P_NEW OS_X_POZYCJA, P_OLD OS_X_POZYCJA) RETURNS OS_X_POZYCJA
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_BRUTTO boolean;
    V_RABAT_D numeric;
    V_R numeric;
    V_ZBRUTTO boolean;
BEGIN
    SELECT COALESCE(D.B_BRUTTO, false), COALESCE(D.RABAT, 0)
      INTO V_BRUTTO, V_RABAT_D FROM OS D WHERE D.ID = P_NEW.X_OS;
    V_BRUTTO := COALESCE(V_BRUTTO, false);
    V_RABAT_D := COALESCE(V_RABAT_D, 0);
    IF P_NEW.X_RABAT IS NOT NULL AND (P_OLD IS NULL OR P_NEW.X_RABAT IS DISTINCT FROM P_OLD.X_RABAT
                                    OR P_NEW.RABAT IS NOT DISTINCT FROM P_OLD.RABAT) THEN
        P_NEW.RABAT := CAST((SELECT R.RABAT FROM RABAT R WHERE R.ID = P_NEW.X_RABAT) / 100 AS numeric(14,4));
    END IF;
    P_NEW.RABAT := COALESCE(P_NEW.RABAT, 0);
    IF P_NEW.X_VAT IS NOT NULL THEN
        P_NEW.VAT := CAST((SELECT V.VAT FROM VAT V WHERE V.ID = P_NEW.X_VAT) / 100 AS numeric(16,2));
    END IF;
    V_R := COALESCE(P_NEW.VAT, 0);
    IF P_OLD IS NULL THEN
        V_ZBRUTTO := V_BRUTTO AND COALESCE(P_NEW.CENABRUTTO, 0) > 0;
    ELSIF V_BRUTTO THEN
        V_ZBRUTTO := COALESCE(P_NEW.CENABRUTTO, 0) > 0
                     AND (P_NEW.CENABRUTTO IS DISTINCT FROM P_OLD.CENABRUTTO OR P_NEW.VAT IS DISTINCT FROM P_OLD.VAT
                          OR P_NEW.CENANETTO IS NOT DISTINCT FROM P_OLD.CENANETTO);
    ELSE
        V_ZBRUTTO := COALESCE(P_NEW.CENABRUTTO, 0) > 0
                     AND P_NEW.CENABRUTTO IS DISTINCT FROM P_OLD.CENABRUTTO
                     AND P_NEW.CENANETTO IS NOT DISTINCT FROM P_OLD.CENANETTO
                     AND P_NEW.VAT IS NOT DISTINCT FROM P_OLD.VAT;
    END IF;
    IF V_ZBRUTTO OR (COALESCE(P_NEW.CENANETTO, 0) = 0 AND COALESCE(P_NEW.CENABRUTTO, 0) > 0) THEN
        IF V_BRUTTO THEN
            P_NEW.CENANETTO := P_NEW.CENABRUTTO - round(P_NEW.CENABRUTTO * V_R * 100 / (100 + V_R * 100), 2);
        ELSE
            P_NEW.CENANETTO := round(P_NEW.CENABRUTTO / (1 + V_R), 2);
        END IF;
    ELSIF COALESCE(P_NEW.CENANETTO, 0) > 0 THEN
        P_NEW.CENABRUTTO := round(P_NEW.CENANETTO * (1 + V_R), 2);
    END IF;
    SELECT W.NETTO, W.VAT, W.BRUTTO INTO P_NEW.WARTOSCNETTO, P_NEW.WARTOSCVAT, P_NEW.WARTOSCBRUTTO
      FROM KEL_FZ_POZYCJA_WARTOSCI(V_BRUTTO, P_NEW.ILOSC, P_NEW.CENANETTO, P_NEW.CENABRUTTO,
                                   P_NEW.RABAT, V_RABAT_D, V_R) W;
    RETURN P_NEW;
END;
$$;
##
-- Values of one OS line as its trigger stores them: the invoice-line rule
-- on the line's price, quantity, both discounts and rate.
CREATE OR REPLACE FUNCTION KEL_OS_X_POZYCJA_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    NETTO := 0; VAT := 0; BRUTTO := 0;
    SELECT W.NETTO, W.VAT, W.BRUTTO INTO NETTO, VAT, BRUTTO
      FROM OS_X_POZYCJA P
      LEFT JOIN OS D ON D.ID = P.X_OS
     CROSS JOIN LATERAL KEL_FZ_POZYCJA_WARTOSCI(COALESCE(D.B_BRUTTO, false), P.ILOSC, P.CENANETTO, P.CENABRUTTO,
                                                P.RABAT, COALESCE(D.RABAT, 0), P.VAT) W
     WHERE P.ID = A_ID;
    IF NOT FOUND THEN
        NETTO := 0; VAT := 0; BRUTTO := 0;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_OS_X_POZYCJA_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_OS_X_POZYCJA_WARTOSCI($1)).NETTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_OS_X_POZYCJA_VAT(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_OS_X_POZYCJA_WARTOSCI($1)).VAT AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_OS_X_POZYCJA_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_OS_X_POZYCJA_WARTOSCI($1)).BRUTTO AS numeric(16,2)); END; $$;
##
-- Totals of a OS by the invoice rules: the line values summed, the VAT of
-- each rate computed once from the rate's total (taken out of the gross
-- total with gross prices, put on the net total otherwise).
CREATE OR REPLACE FUNCTION KEL_OS_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_BRUTTO boolean;
    V_RABAT numeric;
    V_SUMA numeric;
    V_VAT numeric;
BEGIN
    NETTO := 0; VAT := 0; BRUTTO := 0;
    SELECT COALESCE(D.B_BRUTTO, false), COALESCE(D.RABAT, 0) INTO V_BRUTTO, V_RABAT
      FROM OS D WHERE D.ID = A_ID;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    WITH L AS (
        SELECT COALESCE(P.VAT, 0) AS R,
               CASE WHEN V_BRUTTO THEN W.BRUTTO ELSE W.NETTO END AS W
          FROM OS_X_POZYCJA P
         CROSS JOIN LATERAL KEL_FZ_POZYCJA_WARTOSCI(V_BRUTTO, P.ILOSC, P.CENANETTO, P.CENABRUTTO,
                                                    P.RABAT, V_RABAT, P.VAT) W
         WHERE P.X_OS = A_ID
    ), G AS (
        SELECT R, sum(W) AS W FROM L GROUP BY R
    )
    SELECT COALESCE(sum(W), 0),
           COALESCE(sum(CASE WHEN V_BRUTTO THEN round(W * R * 100 / (100 + R * 100), 2)
                             ELSE round(W * R, 2) END), 0)
      INTO V_SUMA, V_VAT
      FROM G;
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
CREATE OR REPLACE FUNCTION WARTOSC_OS_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_OS_WARTOSCI($1)).NETTO AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_OS_VAT(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_OS_WARTOSCI($1)).VAT AS numeric(16,2)); END; $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_OS_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS $$ BEGIN RETURN CAST((KEL_OS_WARTOSCI($1)).BRUTTO AS numeric(16,2)); END; $$;
##
-- Header totals: the document's values, and those times the exchange rate
-- in PLN.
CREATE OR REPLACE FUNCTION KEL_OS_PRZELICZ(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_N numeric; V_V numeric; V_B numeric; V_K numeric;
BEGIN
    SELECT W.NETTO, W.VAT, W.BRUTTO INTO V_N, V_V, V_B FROM KEL_OS_WARTOSCI($1) W;
    SELECT COALESCE(D.KURSWALUTY, 1) INTO V_K FROM OS D WHERE D.ID = $1;
    UPDATE OS D
       SET WARTOSCNETTO = V_N, WARTOSCVAT = V_V, WARTOSCBRUTTO = V_B,
           WARTOSCNETTO_PLN = round(V_N * V_K, 2), WARTOSCVAT_PLN = round(V_V * V_K, 2),
           WARTOSCBRUTTO_PLN = round(V_B * V_K, 2)
     WHERE D.ID = $1
       AND (D.WARTOSCNETTO, D.WARTOSCVAT, D.WARTOSCBRUTTO, D.WARTOSCNETTO_PLN, D.WARTOSCVAT_PLN, D.WARTOSCBRUTTO_PLN)
           IS DISTINCT FROM (V_N, V_V, V_B, round(V_N * V_K, 2), round(V_V * V_K, 2), round(V_B * V_K, 2));
END;
$$;
##
-- Stored totals of the documents already made follow the rules above.
ALTER TABLE OS DISABLE TRIGGER USER;
SELECT KEL_OS_PRZELICZ(D.ID) FROM OS D;
ALTER TABLE OS ENABLE TRIGGER USER;
