-- Values of sales offers (OS), of their lines and of the header totals that
-- their triggers store. The totals follow the invoice rules: the VAT of
-- each rate is computed from the rate's total, with the document's
-- discount added to each line's. Offers keep their lines and headers as
-- the orders do, so the orders' rules compute them too; the offers' own
-- rows are reached in short static queries, as the orders' are.

-- The line routine keeps the line's own row type, as its triggers pass it.
CREATE OR REPLACE FUNCTION KEL_OS_X_POZYCJA_LICZ(P_NEW OS_X_POZYCJA, P_OLD OS_X_POZYCJA) RETURNS OS_X_POZYCJA
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT L.RABAT, L.VAT, L.CENANETTO, L.CENABRUTTO, L.WARTOSCNETTO, L.WARTOSCVAT, L.WARTOSCBRUTTO
      INTO P_NEW.RABAT, P_NEW.VAT, P_NEW.CENANETTO, P_NEW.CENABRUTTO,
           P_NEW.WARTOSCNETTO, P_NEW.WARTOSCVAT, P_NEW.WARTOSCBRUTTO
      FROM (SELECT 1) X
      LEFT JOIN OS D ON D.ID = P_NEW.X_OS
     CROSS JOIN LATERAL KEL_POZYCJA_LICZ(D.B_BRUTTO, D.RABAT, P_OLD IS NULL,
         P_NEW.ILOSC, P_NEW.X_RABAT, P_NEW.RABAT, P_NEW.X_VAT, P_NEW.VAT, P_NEW.CENANETTO, P_NEW.CENABRUTTO,
         P_OLD.X_RABAT, P_OLD.RABAT, P_OLD.VAT, P_OLD.CENANETTO, P_OLD.CENABRUTTO) L;
    RETURN P_NEW;
END;
$$;
##
-- Values of one line as its trigger stores them; nothing for a line that
-- does not exist.
CREATE OR REPLACE FUNCTION KEL_OS_X_POZYCJA_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT W.NETTO, W.VAT, W.BRUTTO INTO NETTO, VAT, BRUTTO
      FROM OS_X_POZYCJA P LEFT JOIN OS D ON D.ID = P.X_OS
     CROSS JOIN LATERAL KEL_FZ_POZYCJA_WARTOSCI(COALESCE(D.B_BRUTTO, false), P.ILOSC, P.CENANETTO, P.CENABRUTTO,
                                                P.RABAT, COALESCE(D.RABAT, 0), P.VAT) W
     WHERE P.ID = A_ID;
    NETTO := COALESCE(NETTO, 0); VAT := COALESCE(VAT, 0); BRUTTO := COALESCE(BRUTTO, 0);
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
-- Totals of one document from its lines in one static query; nothing for
-- one that does not exist.
CREATE OR REPLACE FUNCTION KEL_OS_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    SELECT S.NETTO, S.VAT, S.BRUTTO INTO NETTO, VAT, BRUTTO
      FROM OS D
     CROSS JOIN LATERAL (SELECT array_agg(P.ILOSC) AS ILOSC, array_agg(P.CENANETTO) AS CENANETTO,
                                array_agg(P.CENABRUTTO) AS CENABRUTTO, array_agg(P.RABAT) AS RABAT, array_agg(P.VAT) AS VAT
                           FROM OS_X_POZYCJA P WHERE P.X_OS = D.ID) A
     CROSS JOIN LATERAL KEL_DOKUMENT_SUMY(D.B_BRUTTO, D.RABAT, A.ILOSC, A.CENANETTO, A.CENABRUTTO, A.RABAT, A.VAT) S
     WHERE D.ID = A_ID;
    NETTO := COALESCE(NETTO, 0); VAT := COALESCE(VAT, 0); BRUTTO := COALESCE(BRUTTO, 0);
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
-- Header totals of one document; the header is written only where a value
-- changes, so that its own update triggers do not run for nothing.
CREATE OR REPLACE FUNCTION KEL_OS_PRZELICZ(integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE OS D
       SET WARTOSCNETTO = K.NETTO, WARTOSCVAT = K.VAT, WARTOSCBRUTTO = K.BRUTTO,
           WARTOSCNETTO_PLN = K.NETTO_PLN, WARTOSCVAT_PLN = K.VAT_PLN, WARTOSCBRUTTO_PLN = K.BRUTTO_PLN
      FROM KEL_OS_WARTOSCI($1) W
     CROSS JOIN LATERAL KEL_DOKUMENT_KWOTY(W.NETTO, W.VAT, W.BRUTTO, (SELECT H.KURSWALUTY FROM OS H WHERE H.ID = $1)) K
     WHERE D.ID = $1
       AND (D.WARTOSCNETTO, D.WARTOSCVAT, D.WARTOSCBRUTTO, D.WARTOSCNETTO_PLN, D.WARTOSCVAT_PLN, D.WARTOSCBRUTTO_PLN)
           IS DISTINCT FROM (K.NETTO, K.VAT, K.BRUTTO, K.NETTO_PLN, K.VAT_PLN, K.BRUTTO_PLN);
END;
$$;
