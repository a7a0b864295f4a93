-- Values of sales invoices and sales corrections, price conversions, the
-- spreading of advances over the lines of advance invoices and their
-- corrections, the amount left to pay on a final invoice, the starting
-- values of a correction line, and the making of an invoice from another
-- invoice or from a purchase invoice.
--
-- All money is numeric and every rounding is round(x, 2) on numeric, which
-- rounds halves away from zero. A discount factor is 1 - line discount -
-- invoice discount cut to four decimals: the discounts add, they do not
-- multiply.
--
-- Some callers sit in other areas (customer descriptions, rights of a user
-- to goods, receivables). Where such a function may be missing from a
-- database the call is looked up first and made through EXECUTE, so that a
-- sales document can still be saved and valued.

-- Price conversions with the line rules: a gross price gives its net price
-- by taking off the VAT contained in it (gross mode) or by dividing
-- (net mode); a net price gives the gross one by multiplying.
CREATE OR REPLACE FUNCTION CENANETTOZBRUTTO(numeric, numeric, boolean) RETURNS numeric(16,2)
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
    A_CENA numeric := COALESCE($1, 0);
    A_VAT numeric := COALESCE($2, 0);
BEGIN
    IF COALESCE($3, false) THEN
        RETURN A_CENA - round(A_CENA * A_VAT * 100 / (100 + A_VAT * 100), 2);
    END IF;
    RETURN round(A_CENA / (1 + A_VAT), 2);
END;
$$;
##
CREATE OR REPLACE FUNCTION CENABRUTTOZNETTO(numeric, numeric, boolean) RETURNS numeric(16,2)
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    RETURN round(COALESCE($1, 0) * (1 + COALESCE($2, 0)), 2);
END;
$$;
##
-- One sales correction line from old quantity, quantity change, old price,
-- price change, old rate and new rate (rates as fractions, NULL as 0).
-- n is the new value, o the old one.
CREATE OR REPLACE FUNCTION WARTOSC_KFS_NETTO_POZYCJA_CALC_NETTO(numeric, numeric, numeric, numeric, numeric, numeric)
RETURNS numeric(16,2) LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    RETURN COALESCE(round((COALESCE($1, 0) + COALESCE($2, 0)) * (COALESCE($3, 0) + COALESCE($4, 0)), 2)
                    - round(COALESCE($1, 0) * COALESCE($3, 0), 2), 0.00);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_VAT_POZYCJA_CALC_NETTO(numeric, numeric, numeric, numeric, numeric, numeric)
RETURNS numeric(16,2) LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
    V_N numeric := round((COALESCE($1, 0) + COALESCE($2, 0)) * (COALESCE($3, 0) + COALESCE($4, 0)), 2);
    V_O numeric := round(COALESCE($1, 0) * COALESCE($3, 0), 2);
BEGIN
    RETURN COALESCE(round(V_N * COALESCE($6, 0) - V_O * COALESCE($5, 0), 2), 0.00);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_BRUTTO_POZYCJA_CALC_NETTO(numeric, numeric, numeric, numeric, numeric, numeric)
RETURNS numeric(16,2) LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    RETURN WARTOSC_KFS_NETTO_POZYCJA_CALC_NETTO($1, $2, $3, $4, $5, $6)
         + WARTOSC_KFS_VAT_POZYCJA_CALC_NETTO($1, $2, $3, $4, $5, $6);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_BRUTTO_POZYCJA_CALC_BRUTTO(numeric, numeric, numeric, numeric, numeric, numeric)
RETURNS numeric(16,2) LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    RETURN COALESCE(round((COALESCE($1, 0) + COALESCE($2, 0)) * (COALESCE($3, 0) + COALESCE($4, 0)), 2)
                    - round(COALESCE($1, 0) * COALESCE($3, 0), 2), 0.00);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_VAT_POZYCJA_CALC_BRUTTO(numeric, numeric, numeric, numeric, numeric, numeric)
RETURNS numeric(16,2) LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
    V_N numeric := round((COALESCE($1, 0) + COALESCE($2, 0)) * (COALESCE($3, 0) + COALESCE($4, 0)), 2);
    V_O numeric := round(COALESCE($1, 0) * COALESCE($3, 0), 2);
    V_R0 numeric := COALESCE($5, 0);
    V_R1 numeric := COALESCE($6, 0);
BEGIN
    RETURN COALESCE(round(V_N * V_R1 * 100 / (100 + V_R1 * 100) - V_O * V_R0 * 100 / (100 + V_R0 * 100), 2), 0.00);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_NETTO_POZYCJA_CALC_BRUTTO(numeric, numeric, numeric, numeric, numeric, numeric)
RETURNS numeric(16,2) LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    RETURN WARTOSC_KFS_BRUTTO_POZYCJA_CALC_BRUTTO($1, $2, $3, $4, $5, $6)
         - WARTOSC_KFS_VAT_POZYCJA_CALC_BRUTTO($1, $2, $3, $4, $5, $6);
END;
$$;
##
-- The three totals of a sales invoice in one pass, optionally restricted to
-- one VAT rate (A_VAT), to services (A_USLUGA) and to the goods a user may
-- sell to the customer (A_USER, 0 for all). Line values follow the line
-- rules; the VAT of each rate is computed from the rate's total, or summed
-- line by line on an invoice marked B_OLDVAT. Additional lines count in the
-- net total of the whole invoice only.
CREATE OR REPLACE FUNCTION KEL_FS_WARTOSCI(A_FS integer, A_VAT integer, A_USLUGA boolean, A_USER integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_BRUTTO boolean;
    V_OLDVAT boolean;
    V_RABAT numeric;
    V_FIRMA integer;
    V_IDS integer[];
    V_SUMA numeric;
    V_VAT numeric;
    V_DOD numeric := 0;
BEGIN
    NETTO := 0; VAT := 0; BRUTTO := 0;
    SELECT COALESCE(F.B_BRUTTO, false), COALESCE(F.B_OLDVAT, false), COALESCE(F.RABAT, 0), F.X_FIRMA
      INTO V_BRUTTO, V_OLDVAT, V_RABAT, V_FIRMA
      FROM FS F WHERE F.ID = A_FS;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF COALESCE(A_USER, 0) <> 0
       AND NOT COALESCE((SELECT M.WG_WYSTAWIAJACYCH FROM MIRT M ORDER BY M.ID LIMIT 1), false) THEN
        SELECT COALESCE(array_agg(P.ID), '{}') INTO V_IDS
          FROM FS_X_POZYCJA P
         WHERE P.X_FS = A_FS AND COALESCE(KEL_CZYPROWADZITOWAR(V_FIRMA, A_USER, P.X_TOWAR), false);
    END IF;

    WITH L AS (
        SELECT COALESCE(P.VAT, 0) AS R,
               round(COALESCE(P.ILOSC, 0)
                     * round(COALESCE(CASE WHEN V_BRUTTO THEN P.CENABRUTTO ELSE P.CENANETTO END, 0)
                             * round(1 - COALESCE(P.RABAT, 0) - V_RABAT, 4), 2), 2) AS W
          FROM FS_X_POZYCJA P
          LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
         WHERE P.X_FS = A_FS
           AND (A_VAT IS NULL OR P.X_VAT = A_VAT)
           AND (NOT COALESCE(A_USLUGA, false) OR T.B_USLUGA = 2)
           AND (V_IDS IS NULL OR P.ID = ANY (V_IDS))
    ), G AS (
        SELECT R, sum(W) AS W,
               sum(CASE WHEN V_BRUTTO THEN round(W * R * 100 / (100 + R * 100), 2) ELSE round(W * R, 2) END) AS LINIOWO
          FROM L GROUP BY R
    )
    SELECT COALESCE(sum(W), 0),
           COALESCE(sum(CASE WHEN V_OLDVAT THEN LINIOWO
                             WHEN V_BRUTTO THEN round(W * R * 100 / (100 + R * 100), 2)
                             ELSE round(W * R, 2) END), 0)
      INTO V_SUMA, V_VAT
      FROM G;

    IF A_VAT IS NULL AND NOT COALESCE(A_USLUGA, false) AND NOT V_BRUTTO THEN
        SELECT COALESCE(round(sum(COALESCE(D.WARTOSC, 0) * (1 - V_RABAT)), 2), 0)
          INTO V_DOD FROM FS_X_POZYCJADODATKOWA D WHERE D.X_FS = A_FS;
    END IF;

    VAT := V_VAT;
    IF V_BRUTTO THEN
        BRUTTO := V_SUMA;
        NETTO := V_SUMA - V_VAT;
    ELSE
        NETTO := V_SUMA + V_DOD;
        BRUTTO := NETTO + V_VAT;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_FS_WARTOSCI($1, NULL, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_VAT(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_FS_WARTOSCI($1, NULL, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_FS_WARTOSCI($1, NULL, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_NETTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_FS_WARTOSCI($1, $2, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_VAT_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_FS_WARTOSCI($1, $2, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_BRUTTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_FS_WARTOSCI($1, $2, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_NETTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_FS_WARTOSCI($1, $2, true, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_VAT_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_FS_WARTOSCI($1, $2, true, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_BRUTTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_FS_WARTOSCI($1, $2, true, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_NETTO_PLN(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(W.NETTO * COALESCE(F.KURSWALUTY, 1), 2)
     FROM KEL_FS_WARTOSCI($1, NULL, false, $2) W LEFT JOIN FS F ON F.ID = $1 $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_VAT_PLN(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(W.VAT * COALESCE(F.KURSWALUTY, 1), 2)
     FROM KEL_FS_WARTOSCI($1, NULL, false, $2) W LEFT JOIN FS F ON F.ID = $1 $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_BRUTTO_PLN(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(W.BRUTTO * COALESCE(F.KURSWALUTY, 1), 2)
     FROM KEL_FS_WARTOSCI($1, NULL, false, $2) W LEFT JOIN FS F ON F.ID = $1 $$;
##
-- Gross total in the invoice's own currency: the sum of the parts of every
-- rate (and the additional lines), each part counted even where two parts
-- are equal.
CREATE OR REPLACE FUNCTION WARTOSC_FS_BRUTTO_WALUTA(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_FS_WARTOSCI($1, NULL, false, 0) $$;
##
-- Gross total for the VAT register, in PLN.
CREATE OR REPLACE FUNCTION WARTOSC_FS_BRUTTO_DO_REJESTRU(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(W.BRUTTO * COALESCE(F.KURSWALUTY, 1), 2)
     FROM KEL_FS_WARTOSCI($1, NULL, false, 0) W LEFT JOIN FS F ON F.ID = $1 $$;
##
-- One invoice line: the three values as the line trigger computes them.
CREATE OR REPLACE FUNCTION KEL_FS_X_POZYCJA_WARTOSCI(A_ID integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_BRUTTO boolean;
    V_R numeric;
    V_W numeric;
BEGIN
    NETTO := 0; VAT := 0; BRUTTO := 0;
    SELECT COALESCE(F.B_BRUTTO, false), COALESCE(P.VAT, 0),
           round(COALESCE(P.ILOSC, 0)
                 * round(COALESCE(CASE WHEN COALESCE(F.B_BRUTTO, false) THEN P.CENABRUTTO ELSE P.CENANETTO END, 0)
                         * round(1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0), 4), 2), 2)
      INTO V_BRUTTO, V_R, V_W
      FROM FS_X_POZYCJA P LEFT JOIN FS F ON F.ID = P.X_FS
     WHERE P.ID = A_ID;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF V_BRUTTO THEN
        BRUTTO := V_W;
        VAT := round(V_W * V_R * 100 / (100 + V_R * 100), 2);
        NETTO := V_W - VAT;
    ELSE
        NETTO := V_W;
        VAT := round(V_W * V_R, 2);
        BRUTTO := NETTO + VAT;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_X_POZYCJA_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_FS_X_POZYCJA_WARTOSCI($1) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_X_POZYCJA_VAT(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_FS_X_POZYCJA_WARTOSCI($1) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_X_POZYCJA_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_FS_X_POZYCJA_WARTOSCI($1) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_POZYCJA_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_FS_X_POZYCJA_WARTOSCI($1) $$;
##
-- Net unit price after discounts, in the invoice currency and in PLN.
CREATE OR REPLACE FUNCTION CENA_FS_POZYCJA_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(COALESCE(P.CENANETTO, 0) * round(1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0), 4), 2)
     FROM FS_X_POZYCJA P LEFT JOIN FS F ON F.ID = P.X_FS WHERE P.ID = $1 $$;
##
CREATE OR REPLACE FUNCTION CENA_FS_POZYCJA_NETTOZL(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(round(COALESCE(P.CENANETTO, 0) * round(1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0), 4), 2)
                * COALESCE(F.KURSWALUTY, 1), 2)
     FROM FS_X_POZYCJA P LEFT JOIN FS F ON F.ID = P.X_FS WHERE P.ID = $1 $$;
##
-- Unit discount of a line with the price of the invoice's price mode.
CREATE OR REPLACE FUNCTION RABAT_FS_X_POZYCJA(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(COALESCE(CASE WHEN COALESCE(F.B_BRUTTO, false) THEN P.CENABRUTTO ELSE P.CENANETTO END, 0)
                * (COALESCE(P.RABAT, 0) + COALESCE(F.RABAT, 0)), 2)
     FROM FS_X_POZYCJA P LEFT JOIN FS F ON F.ID = P.X_FS WHERE P.ID = $1 $$;
##
CREATE OR REPLACE FUNCTION RABAT_PLN_FS_X_POZYCJA(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(RABAT_FS_X_POZYCJA(P.ID) * COALESCE(F.KURSWALUTY, 1), 2)
     FROM FS_X_POZYCJA P LEFT JOIN FS F ON F.ID = P.X_FS WHERE P.ID = $1 $$;
##
-- Advances paid on one first-advance line by the invoices of its chain
-- dated before the given invoice: their advance rows less the absolute
-- values of the corrections of those rows.
CREATE OR REPLACE FUNCTION KEL_FS_ZALICZKA_WPLACONA(A_FS integer, A_POZYCJA integer,
    OUT NETTO numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_DATA timestamp;
BEGIN
    NETTO := 0; BRUTTO := 0;
    IF A_POZYCJA IS NULL THEN
        RETURN;
    END IF;
    SELECT F.DATA INTO V_DATA FROM FS F WHERE F.ID = A_FS;
    SELECT COALESCE(sum(COALESCE(Z.WARTOSCNETTO, 0) - COALESCE(K.NETTO, 0)), 0),
           COALESCE(sum(COALESCE(Z.WARTOSCBRUTTO, 0) - COALESCE(K.BRUTTO, 0)), 0)
      INTO NETTO, BRUTTO
      FROM FS_ZALICZKA Z
      JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA
      JOIN FS F ON F.ID = P.X_FS
      LEFT JOIN (SELECT KZ.X_FS_ZALICZKA,
                        sum(abs(COALESCE(KZ.WARTOSCNETTO, 0))) AS NETTO,
                        sum(abs(COALESCE(KZ.WARTOSCBRUTTO, 0))) AS BRUTTO
                   FROM KFS_ZALICZKA KZ GROUP BY KZ.X_FS_ZALICZKA) K ON K.X_FS_ZALICZKA = Z.ID
     WHERE Z.X_FS_X_POZYCJA_ZALICZKA = A_POZYCJA
       AND F.ID <> A_FS
       AND F.DATA < V_DATA;
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_NETTO(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_FS_ZALICZKA_WPLACONA($1, $2) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_BRUTTO(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_FS_ZALICZKA_WPLACONA($1, $2) $$;
##
-- Advance parts of one VAT rate (A_VAT) of an invoice, optionally services
-- only. On an advance invoice they are its own advance rows (what it
-- collects per rate); on any other invoice they are the advances of the
-- chain paid before it on its lines (what a final invoice deducts). The
-- values after deduction (_ZALICZKAPO_) take the advances off the net
-- before VAT is added (net prices) or off the gross (gross prices), as the
-- amount left to pay on a final invoice does.
CREATE OR REPLACE FUNCTION KEL_FS_ZALICZKA_GRUPA(A_FS integer, A_VAT integer, A_USLUGA boolean,
    OUT ZAL_NETTO numeric(16,2), OUT ZAL_VAT numeric(16,2), OUT ZAL_BRUTTO numeric(16,2),
    OUT PO_NETTO numeric(16,2), OUT PO_VAT numeric(16,2), OUT PO_BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_ZAL boolean;
    V_BRUTTO boolean;
    V_R numeric;
    V_N numeric;
    V_B numeric;
BEGIN
    ZAL_NETTO := 0; ZAL_VAT := 0; ZAL_BRUTTO := 0; PO_NETTO := 0; PO_VAT := 0; PO_BRUTTO := 0;
    SELECT COALESCE(F.B_ZALICZKA, false), COALESCE(F.B_BRUTTO, false) INTO V_ZAL, V_BRUTTO
      FROM FS F WHERE F.ID = A_FS;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    SELECT COALESCE(V.VAT, 0) / 100 INTO V_R FROM VAT V WHERE V.ID = A_VAT;
    V_R := COALESCE(V_R, 0);
    IF V_ZAL THEN
        SELECT COALESCE(sum(Z.WARTOSCNETTO), 0), COALESCE(sum(Z.WARTOSCVAT), 0), COALESCE(sum(Z.WARTOSCBRUTTO), 0)
          INTO ZAL_NETTO, ZAL_VAT, ZAL_BRUTTO
          FROM FS_ZALICZKA Z
          JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA
          LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
         WHERE P.X_FS = A_FS AND P.X_VAT = A_VAT
           AND (NOT COALESCE(A_USLUGA, false) OR T.B_USLUGA = 2);
    ELSE
        SELECT COALESCE(sum(W.NETTO), 0), COALESCE(sum(W.BRUTTO), 0),
               COALESCE(sum(COALESCE(P.WARTOSCNETTO, 0) - W.NETTO), 0),
               COALESCE(sum(COALESCE(P.WARTOSCBRUTTO, 0) - W.BRUTTO), 0)
          INTO ZAL_NETTO, ZAL_BRUTTO, V_N, V_B
          FROM FS_X_POZYCJA P
          LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
          CROSS JOIN LATERAL KEL_FS_ZALICZKA_WPLACONA(A_FS, P.X_FS_X_POZYCJA_ZALICZKA) W
         WHERE P.X_FS = A_FS AND P.X_VAT = A_VAT
           AND (NOT COALESCE(A_USLUGA, false) OR T.B_USLUGA = 2);
        ZAL_VAT := ZAL_BRUTTO - ZAL_NETTO;
        IF V_BRUTTO THEN
            PO_BRUTTO := V_B;
            PO_VAT := round(V_B * V_R * 100 / (100 + V_R * 100), 2);
            PO_NETTO := PO_BRUTTO - PO_VAT;
        ELSE
            PO_NETTO := round(V_N, 2);
            PO_BRUTTO := round(PO_NETTO * (1 + V_R), 2);
            PO_VAT := PO_BRUTTO - PO_NETTO;
        END IF;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_NETTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT ZAL_NETTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_VAT_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT ZAL_VAT FROM KEL_FS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_BRUTTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT ZAL_BRUTTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKAPO_NETTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT PO_NETTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKAPO_VAT_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT PO_VAT FROM KEL_FS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKAPO_BRUTTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT PO_BRUTTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_NETTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT ZAL_NETTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, true) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_VAT_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT ZAL_VAT FROM KEL_FS_ZALICZKA_GRUPA($1, $2, true) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKA_BRUTTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT ZAL_BRUTTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, true) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKAPO_NETTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT PO_NETTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, true) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKAPO_VAT_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT PO_VAT FROM KEL_FS_ZALICZKA_GRUPA($1, $2, true) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_FS_ZALICZKAPO_BRUTTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT PO_BRUTTO FROM KEL_FS_ZALICZKA_GRUPA($1, $2, true) $$;
##
-- The amount still to pay on a final invoice: per VAT rate, the net after
-- the advances' net with the rate's VAT added (net prices), or the gross
-- less the advances' gross (gross prices).
CREATE OR REPLACE FUNCTION WARTOSC_ROZLICZENIOWA_ZALICZKI(integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_BRUTTO boolean;
    V_WYNIK numeric := 0;
BEGIN
    SELECT COALESCE(F.B_BRUTTO, false) INTO V_BRUTTO FROM FS F WHERE F.ID = $1;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    IF V_BRUTTO THEN
        SELECT COALESCE(sum(COALESCE(P.WARTOSCBRUTTO, 0) - W.BRUTTO), 0) INTO V_WYNIK
          FROM FS_X_POZYCJA P
          CROSS JOIN LATERAL KEL_FS_ZALICZKA_WPLACONA($1, P.X_FS_X_POZYCJA_ZALICZKA) W
         WHERE P.X_FS = $1;
    ELSE
        SELECT COALESCE(sum(G.KWOTA), 0) INTO V_WYNIK
          FROM (SELECT round(round(sum(COALESCE(P.WARTOSCNETTO, 0) - W.NETTO), 2)
                             * (1 + COALESCE(P.VAT, 0)), 2) AS KWOTA
                  FROM FS_X_POZYCJA P
                  CROSS JOIN LATERAL KEL_FS_ZALICZKA_WPLACONA($1, P.X_FS_X_POZYCJA_ZALICZKA) W
                 WHERE P.X_FS = $1
                 GROUP BY COALESCE(P.VAT, 0)) G;
    END IF;
    RETURN round(V_WYNIK, 2);
END;
$$;
##
-- Spreads the paid advance of an advance invoice over its lines in the
-- order of their numbers: each line takes what is still open on it (its
-- value less what earlier invoices of the chain collected on the same
-- first-advance line) until the amount is used up; what exceeds the open
-- value of all lines goes to the largest row. Returns the number of rows.
CREATE OR REPLACE FUNCTION ZALICZKA_DO_FS(integer, numeric) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_FS ALIAS FOR $1;
    V_RESZTA numeric := COALESCE($2, 0);
    V_BRUTTO boolean;
    V_UDZIAL numeric;
    V_OTWARTE numeric;
    V_NETTO numeric;
    V_PIERWSZA integer;
    V_WPL RECORD;
    V_ZAL_ID integer;
    V_ILE integer := 0;
    L RECORD;
BEGIN
    DELETE FROM FS_ZALICZKA
     WHERE X_FS_X_POZYCJA IN (SELECT P.ID FROM FS_X_POZYCJA P WHERE P.X_FS = A_FS);
    IF V_RESZTA <= 0 THEN
        RETURN 0;
    END IF;
    SELECT COALESCE(F.B_BRUTTO, false) INTO V_BRUTTO FROM FS F WHERE F.ID = A_FS;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;

    FOR L IN SELECT P.ID, P.X_VAT, COALESCE(P.VAT, 0) AS R, COALESCE(P.WARTOSCNETTO, 0) AS WN,
                    COALESCE(P.WARTOSCBRUTTO, 0) AS WB, COALESCE(P.X_FS_X_POZYCJA_ZALICZKA, P.ID) AS PIERWSZA
               FROM FS_X_POZYCJA P WHERE P.X_FS = A_FS ORDER BY P.LP, P.ID
    LOOP
        SELECT * INTO V_WPL FROM KEL_FS_ZALICZKA_WPLACONA(A_FS, L.PIERWSZA);
        IF V_BRUTTO THEN
            V_OTWARTE := L.WB - V_WPL.BRUTTO;
        ELSE
            V_NETTO := L.WN - V_WPL.NETTO;
            V_OTWARTE := V_NETTO + round(V_NETTO * L.R, 2);
        END IF;
        V_UDZIAL := V_RESZTA;
        V_RESZTA := V_RESZTA - V_OTWARTE;
        IF V_RESZTA > 0 THEN
            V_UDZIAL := V_OTWARTE;
        END IF;
        IF V_UDZIAL > 0 THEN
            INSERT INTO FS_ZALICZKA (X_FS_X_POZYCJA, WARTOSCBRUTTO, WARTOSCVAT, WARTOSCNETTO, VAT, X_VAT, X_FS_X_POZYCJA_ZALICZKA)
            VALUES (L.ID, V_UDZIAL, round(V_UDZIAL * L.R * 100 / (100 + L.R * 100), 2),
                    V_UDZIAL - round(V_UDZIAL * L.R * 100 / (100 + L.R * 100), 2), L.R, L.X_VAT, L.PIERWSZA);
            V_ILE := V_ILE + 1;
        END IF;
        EXIT WHEN V_RESZTA <= 0;
    END LOOP;

    IF V_RESZTA > 0 THEN
        SELECT Z.ID INTO V_ZAL_ID
          FROM FS_ZALICZKA Z JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA
         WHERE P.X_FS = A_FS ORDER BY Z.WARTOSCBRUTTO DESC, P.LP, Z.ID LIMIT 1;
        IF FOUND THEN
            UPDATE FS_ZALICZKA SET WARTOSCBRUTTO = WARTOSCBRUTTO + V_RESZTA WHERE ID = V_ZAL_ID;
            UPDATE FS_ZALICZKA
               SET WARTOSCVAT = round(WARTOSCBRUTTO * COALESCE(VAT, 0) * 100 / (100 + COALESCE(VAT, 0) * 100), 2),
                   WARTOSCNETTO = WARTOSCBRUTTO - round(WARTOSCBRUTTO * COALESCE(VAT, 0) * 100 / (100 + COALESCE(VAT, 0) * 100), 2)
             WHERE ID = V_ZAL_ID;
        ELSE
            -- Nothing was open on any line (the chain has collected it all):
            -- the paid amount is still recorded, on the largest line, so that
            -- the advance rows always add up to the amount paid.
            SELECT P.ID, P.X_VAT, COALESCE(P.VAT, 0) AS R, COALESCE(P.X_FS_X_POZYCJA_ZALICZKA, P.ID) AS PIERWSZA
              INTO L FROM FS_X_POZYCJA P WHERE P.X_FS = A_FS
             ORDER BY P.WARTOSCBRUTTO DESC NULLS LAST, P.LP, P.ID LIMIT 1;
            IF FOUND THEN
                INSERT INTO FS_ZALICZKA (X_FS_X_POZYCJA, WARTOSCBRUTTO, WARTOSCVAT, WARTOSCNETTO, VAT, X_VAT, X_FS_X_POZYCJA_ZALICZKA)
                VALUES (L.ID, V_RESZTA, round(V_RESZTA * L.R * 100 / (100 + L.R * 100), 2),
                        V_RESZTA - round(V_RESZTA * L.R * 100 / (100 + L.R * 100), 2), L.R, L.X_VAT, L.PIERWSZA);
                V_ILE := V_ILE + 1;
            END IF;
        END IF;
    END IF;

    -- Each line carries the sum of its advance rows.
    UPDATE FS_X_POZYCJA P
       SET ZALICZKA_NETTO = S.NETTO, ZALICZKA_VAT = S.VAT, X_FS_ZALICZKA = S.ZID
      FROM (SELECT Q.ID, COALESCE(sum(Z.WARTOSCNETTO), 0) AS NETTO, COALESCE(sum(Z.WARTOSCVAT), 0) AS VAT,
                   min(Z.ID) AS ZID
              FROM FS_X_POZYCJA Q LEFT JOIN FS_ZALICZKA Z ON Z.X_FS_X_POZYCJA = Q.ID
             WHERE Q.X_FS = A_FS GROUP BY Q.ID) S
     WHERE P.ID = S.ID
       AND (P.ZALICZKA_NETTO IS DISTINCT FROM S.NETTO OR P.ZALICZKA_VAT IS DISTINCT FROM S.VAT
            OR P.X_FS_ZALICZKA IS DISTINCT FROM S.ZID);
    RETURN V_ILE;
END;
$$;
##
-- Spreads the correction of an advance over the advance rows of the
-- corrected invoice: the rows are reduced in turn, each by its whole gross
-- value while more is left, the last by the rest. The correction rows are
-- negative (they take the advance back). Returns the number of rows.
CREATE OR REPLACE FUNCTION ZALICZKA_DO_KFS(integer, numeric) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_KFS ALIAS FOR $1;
    V_RESZTA numeric := abs(COALESCE($2, 0));
    V_FS integer;
    V_KWOTA numeric;
    V_ILE integer := 0;
    Z RECORD;
BEGIN
    SELECT K.X_FS INTO V_FS FROM KFS K WHERE K.ID = A_KFS;
    IF V_FS IS NULL THEN
        RETURN 0;
    END IF;
    DELETE FROM KFS_ZALICZKA
     WHERE X_FS_ZALICZKA IN (SELECT FZ.ID FROM FS_ZALICZKA FZ JOIN FS_X_POZYCJA P ON P.ID = FZ.X_FS_X_POZYCJA
                              WHERE P.X_FS = V_FS);
    FOR Z IN SELECT FZ.ID, FZ.X_FS_X_POZYCJA, FZ.X_VAT, COALESCE(FZ.VAT, 0) AS R, COALESCE(FZ.WARTOSCBRUTTO, 0) AS WB
               FROM FS_ZALICZKA FZ JOIN FS_X_POZYCJA P ON P.ID = FZ.X_FS_X_POZYCJA
              WHERE P.X_FS = V_FS ORDER BY P.LP, FZ.ID
    LOOP
        EXIT WHEN V_RESZTA <= 0;
        V_KWOTA := LEAST(Z.WB, V_RESZTA);
        IF V_KWOTA > 0 THEN
            INSERT INTO KFS_ZALICZKA (X_FS_ZALICZKA, X_FS_X_POZYCJA, WARTOSCBRUTTO, WARTOSCVAT, WARTOSCNETTO, VAT, X_VAT)
            VALUES (Z.ID, Z.X_FS_X_POZYCJA, -V_KWOTA, -round(V_KWOTA * Z.R * 100 / (100 + Z.R * 100), 2),
                    -(V_KWOTA - round(V_KWOTA * Z.R * 100 / (100 + Z.R * 100), 2)), Z.R, Z.X_VAT);
            V_ILE := V_ILE + 1;
        END IF;
        V_RESZTA := V_RESZTA - V_KWOTA;
    END LOOP;
    RETURN V_ILE;
END;
$$;
##
-- The three differences of a sales correction in one pass, optionally for
-- one VAT rate (the new values at their new rate, the old values at their
-- old rate), services only, or the goods a user may sell to the customer.
-- A correction of an advance sums the advance-correction rows of the
-- corrected invoice. VAT is rounded once per pair of old and new rates.
CREATE OR REPLACE FUNCTION KEL_KFS_WARTOSCI(A_KFS integer, A_VAT integer, A_USLUGA boolean, A_USER integer,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    V_BRUTTO boolean;
    V_ZAL boolean;
    V_FS integer;
    V_FIRMA integer;
    V_IDS integer[];
    V_SUMA numeric;
    V_VAT numeric;
    V_DOD numeric := 0;
BEGIN
    NETTO := 0; VAT := 0; BRUTTO := 0;
    SELECT COALESCE(K.B_BRUTTO, false), COALESCE(K.B_ZALICZKA, false), K.X_FS, K.X_FIRMA
      INTO V_BRUTTO, V_ZAL, V_FS, V_FIRMA
      FROM KFS K WHERE K.ID = A_KFS;
    IF NOT FOUND THEN
        RETURN;
    END IF;

    IF V_ZAL THEN
        SELECT COALESCE(sum(Z.WARTOSCNETTO), 0), COALESCE(sum(Z.WARTOSCVAT), 0)
          INTO NETTO, VAT
          FROM KFS_ZALICZKA Z
          JOIN FS_ZALICZKA FZ ON FZ.ID = Z.X_FS_ZALICZKA
          JOIN FS_X_POZYCJA P ON P.ID = FZ.X_FS_X_POZYCJA
          LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
         WHERE P.X_FS = V_FS
           AND (A_VAT IS NULL OR Z.X_VAT = A_VAT)
           AND (NOT COALESCE(A_USLUGA, false) OR T.B_USLUGA = 2);
        BRUTTO := NETTO + VAT;
        RETURN;
    END IF;

    IF COALESCE(A_USER, 0) <> 0
       AND NOT COALESCE((SELECT M.WG_WYSTAWIAJACYCH FROM MIRT M ORDER BY M.ID LIMIT 1), false) THEN
        SELECT COALESCE(array_agg(P.ID), '{}') INTO V_IDS
          FROM KFS_X_POZYCJA P
         WHERE P.X_KFS = A_KFS AND COALESCE(KEL_CZYPROWADZITOWAR(V_FIRMA, A_USER, P.X_TOWAR), false);
    END IF;

    WITH L AS (
        SELECT COALESCE(P.VAT, 0) AS R0, COALESCE(P.VAT_NEW, 0) AS R1,
               CASE WHEN A_VAT IS NULL OR P.X_VAT_NEW = A_VAT THEN
                   round((COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0))
                         * (CASE WHEN V_BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0) + COALESCE(P.CENABRUTTO, 0)
                                 ELSE COALESCE(P.CENANETTO_OLD, 0) + COALESCE(P.CENANETTO, 0) END), 2)
               ELSE 0 END AS N,
               CASE WHEN A_VAT IS NULL OR P.X_VAT = A_VAT THEN
                   round(COALESCE(P.ILOSC_OLD, 0)
                         * (CASE WHEN V_BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0) ELSE COALESCE(P.CENANETTO_OLD, 0) END), 2)
               ELSE 0 END AS O
          FROM KFS_X_POZYCJA P
          LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
         WHERE P.X_KFS = A_KFS
           AND (NOT COALESCE(A_USLUGA, false) OR T.B_USLUGA = 2)
           AND (V_IDS IS NULL OR P.ID = ANY (V_IDS))
    ), G AS (
        SELECT sum(N - O) AS W,
               CASE WHEN V_BRUTTO THEN round(sum(N * R1 * 100 / (100 + R1 * 100) - O * R0 * 100 / (100 + R0 * 100)), 2)
                    ELSE round(sum(N * R1 - O * R0), 2) END AS V
          FROM L GROUP BY R0, R1
    )
    SELECT COALESCE(sum(W), 0), COALESCE(sum(V), 0) INTO V_SUMA, V_VAT FROM G;

    IF A_VAT IS NULL AND NOT COALESCE(A_USLUGA, false) AND NOT V_BRUTTO THEN
        SELECT COALESCE(sum(D.WARTOSC), 0) INTO V_DOD FROM KFS_X_POZYCJADODATKOWA D WHERE D.X_KFS = A_KFS;
    END IF;

    VAT := V_VAT;
    IF V_BRUTTO THEN
        BRUTTO := V_SUMA;
        NETTO := V_SUMA - V_VAT;
    ELSE
        NETTO := V_SUMA + V_DOD;
        BRUTTO := NETTO + V_VAT;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_NETTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_KFS_WARTOSCI($1, NULL, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_VAT(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_KFS_WARTOSCI($1, NULL, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_BRUTTO(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_KFS_WARTOSCI($1, NULL, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_NETTO(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_KFS_WARTOSCI($1, $2, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_VAT(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_KFS_WARTOSCI($1, $2, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_BRUTTO(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_KFS_WARTOSCI($1, $2, false, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_NETTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_KFS_WARTOSCI($1, $2, true, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_VAT_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_KFS_WARTOSCI($1, $2, true, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_BRUTTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_KFS_WARTOSCI($1, $2, true, 0) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_NETTO_PLN(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(W.NETTO * COALESCE(K.KURSWALUTY, 1), 2)
     FROM KEL_KFS_WARTOSCI($1, NULL, false, $2) W LEFT JOIN KFS K ON K.ID = $1 $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_VAT_PLN(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(W.VAT * COALESCE(K.KURSWALUTY, 1), 2)
     FROM KEL_KFS_WARTOSCI($1, NULL, false, $2) W LEFT JOIN KFS K ON K.ID = $1 $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_BRUTTO_PLN(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS
$$ SELECT round(W.BRUTTO * COALESCE(K.KURSWALUTY, 1), 2)
     FROM KEL_KFS_WARTOSCI($1, NULL, false, $2) W LEFT JOIN KFS K ON K.ID = $1 $$;
##
-- Advance corrections of one VAT rate of a correction (services only in
-- the _USLUGA forms).
CREATE OR REPLACE FUNCTION KEL_KFS_ZALICZKA_GRUPA(A_KFS integer, A_VAT integer, A_USLUGA boolean,
    OUT NETTO numeric(16,2), OUT VAT numeric(16,2), OUT BRUTTO numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    SELECT COALESCE(sum(Z.WARTOSCNETTO), 0), COALESCE(sum(Z.WARTOSCVAT), 0), COALESCE(sum(Z.WARTOSCBRUTTO), 0)
      INTO NETTO, VAT, BRUTTO
      FROM KFS K
      JOIN FS_X_POZYCJA P ON P.X_FS = K.X_FS
      JOIN FS_ZALICZKA FZ ON FZ.X_FS_X_POZYCJA = P.ID
      JOIN KFS_ZALICZKA Z ON Z.X_FS_ZALICZKA = FZ.ID
      LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
     WHERE K.ID = A_KFS AND Z.X_VAT = A_VAT
       AND (NOT COALESCE(A_USLUGA, false) OR T.B_USLUGA = 2);
END;
$$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_ZALICZKA_NETTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_KFS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_ZALICZKA_VAT_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_KFS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_ZALICZKA_BRUTTO_GRUPA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_KFS_ZALICZKA_GRUPA($1, $2, false) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_ZALICZKA_NETTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT NETTO FROM KEL_KFS_ZALICZKA_GRUPA($1, $2, true) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_ZALICZKA_VAT_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT VAT FROM KEL_KFS_ZALICZKA_GRUPA($1, $2, true) $$;
##
CREATE OR REPLACE FUNCTION WARTOSC_KFS_ZALICZKA_BRUTTO_GRUPA_USLUGA(integer, integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT BRUTTO FROM KEL_KFS_ZALICZKA_GRUPA($1, $2, true) $$;
##
-- Starting values of a new correction line: the newest by date of the
-- invoice line (dated by its invoice) and its correction lines (dated by
-- their corrections); on equal dates the later correction wins.
CREATE OR REPLACE FUNCTION KEL_FS_X_POZYCJA_DOKOREKTY(A_POZYCJA integer,
    OUT ILOSC numeric(15,5), OUT CENANETTO numeric(16,2), OUT CENABRUTTO numeric(16,2), OUT X_VAT integer)
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    SELECT S.ILOSC, S.CN, S.CB, S.XV INTO ILOSC, CENANETTO, CENABRUTTO, X_VAT
      FROM (SELECT F.DATA AS D, 0 AS K, 0 AS I, P.ILOSC,
                   round(COALESCE(P.CENANETTO, 0) * round(1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0), 4), 2) AS CN,
                   round(COALESCE(P.CENABRUTTO, 0) * round(1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0), 4), 2) AS CB,
                   P.X_VAT AS XV
              FROM FS_X_POZYCJA P LEFT JOIN FS F ON F.ID = P.X_FS
             WHERE P.ID = A_POZYCJA
            UNION ALL
            SELECT K.DATA, 1, KP.ID, COALESCE(KP.ILOSC_OLD, 0) + COALESCE(KP.ILOSC, 0),
                   round(COALESCE(KP.CENANETTO_OLD, 0) + COALESCE(KP.CENANETTO, 0), 2),
                   round(COALESCE(KP.CENABRUTTO_OLD, 0) + COALESCE(KP.CENABRUTTO, 0), 2),
                   COALESCE(KP.X_VAT_NEW, KP.X_VAT)
              FROM KFS_X_POZYCJA KP JOIN KFS K ON K.ID = KP.X_KFS
             WHERE KP.X_FS_X_POZYCJA = A_POZYCJA) S
     ORDER BY S.D DESC NULLS LAST, S.K DESC, S.I DESC
     LIMIT 1;
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_ILOSCDOKOREKTY(integer) RETURNS numeric(15,5)
LANGUAGE sql STABLE AS $$ SELECT ILOSC FROM KEL_FS_X_POZYCJA_DOKOREKTY($1) $$;
##
CREATE OR REPLACE FUNCTION KEL_CENADOKOREKTY(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT CENANETTO FROM KEL_FS_X_POZYCJA_DOKOREKTY($1) $$;
##
CREATE OR REPLACE FUNCTION KEL_CENABRUTTODOKOREKTY(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT CENABRUTTO FROM KEL_FS_X_POZYCJA_DOKOREKTY($1) $$;
##
CREATE OR REPLACE FUNCTION KEL_X_VATDOKOREKTY(integer) RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT X_VAT FROM KEL_FS_X_POZYCJA_DOKOREKTY($1) $$;
##
-- A new sales invoice from an existing one: a pro forma into an invoice,
-- an advance invoice into the next advance invoice or the final invoice.
-- Error codes: 0 done, 2 the header, 3 the lines, 4 the additional lines
-- could not be written (the new id is then 0).
CREATE OR REPLACE FUNCTION FS_FROM_FS(integer, integer, integer, integer, OUT ID integer, OUT KOD integer)
LANGUAGE plpgsql VOLATILE AS
$$
#variable_conflict use_column
DECLARE
    A_FS ALIAS FOR $1;
    A_USER ALIAS FOR $2;
    A_ZALICZKA integer := NULLIF(COALESCE($3, 0), 0);
    A_PIERWSZA integer := NULLIF(COALESCE($4, 0), 0);
    S RECORD;
    V_KONTO integer;
    V_WALUTA integer;
    V_NOWA integer;
BEGIN
    ID := 0;
    KOD := 2;
    SELECT * INTO S FROM FS F WHERE F.ID = A_FS;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    V_WALUTA := COALESCE(S.X_WALUTA, (SELECT M.X_WALUTA FROM MIRT M ORDER BY M.ID LIMIT 1), -1);
    SELECT B.ID INTO V_KONTO FROM KONTOBANKOWE B WHERE B.ID = S.X_KONTOBANKOWE AND COALESCE(B.B_AKTYWNE, 0) <> 0;
    IF V_KONTO IS NULL THEN
        SELECT B.ID INTO V_KONTO FROM KONTOBANKOWE B
         WHERE COALESCE(B.B_AKTYWNE, 0) <> 0 AND COALESCE(B.X_WALUTA, -1) = V_WALUTA
         ORDER BY B.ID LIMIT 1;
    END IF;

    BEGIN
        INSERT INTO FS (DATA, B_FS, B_PF, DATASPRZEDAZY, TERMINPLATNOSCI, NRZAMOWIENIA, ODEBRAL, UWAGI, UWAGIWYSTAWCY,
                        X_FIRMA, X_FORMAPLATNOSCI, X_KONTOBANKOWE, X_RABAT, RABAT, X_UZYTKOWNIK, X_WALUTA, ZAREJ,
                        KURSWALUTY, DATAKURSU, B_OLDVAT, B_PROFORMA, B_PRINTED, X_ODBIORCA, X_PLATNIK, B_BRUTTO,
                        B_FE, UWAGI_EKSPORT, X_FS_OZNACZENIE, PODPIS_SPRZEDAJACY, PODPIS_ODBIERAJACY, X_ZMO, X_OS,
                        WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO,
                        B_ZALICZKA, X_FS_ZALICZKA, X_FS_ZALICZKA_DODATKOWA)
        VALUES (localtimestamp, true, false, current_date,
                current_date + COALESCE(S.TERMINPLATNOSCI - CAST(S.DATA AS date), 0),
                S.NRZAMOWIENIA, S.ODEBRAL, S.UWAGI, S.UWAGIWYSTAWCY,
                S.X_FIRMA, S.X_FORMAPLATNOSCI, V_KONTO, S.X_RABAT, S.RABAT, A_USER, S.X_WALUTA, false,
                1, NULL, S.B_OLDVAT, false, false, S.X_ODBIORCA, S.X_PLATNIK, S.B_BRUTTO,
                S.B_FE, S.UWAGI_EKSPORT, S.X_FS_OZNACZENIE, S.PODPIS_SPRZEDAJACY, S.PODPIS_ODBIERAJACY, S.X_ZMO, S.X_OS,
                S.WARTOSCNETTO, S.WARTOSCVAT, S.WARTOSCBRUTTO,
                A_PIERWSZA IS NOT NULL, A_ZALICZKA, COALESCE(A_PIERWSZA, A_ZALICZKA))
        RETURNING FS.ID INTO V_NOWA;
    EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'FS_FROM_FS(%): %', A_FS, SQLERRM;
        RETURN;
    END;

    KOD := 3;
    BEGIN
        INSERT INTO FS_X_POZYCJA (X_FS, LP, ILOSC, CENANETTO, CENABRUTTO, CENAZAKUPU, X_JEDNOSTKAMIARY, X_RABAT, RABAT,
                                  X_TOWAR, X_VAT, VAT, POZYCJA, X_MAGAZYN, TRESC, KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU,
                                  KODKRESKOWY, X_FS_X_POZYCJA_ZALICZKA)
        SELECT V_NOWA, P.LP, P.ILOSC, P.CENANETTO, P.CENABRUTTO, P.CENAZAKUPU, P.X_JEDNOSTKAMIARY, P.X_RABAT, P.RABAT,
               P.X_TOWAR, P.X_VAT, P.VAT, P.POZYCJA, P.X_MAGAZYN, P.TRESC, P.KOSZT_TYPDOKUMENTU, P.KOSZT_IDDOKUMENTU,
               P.KODKRESKOWY,
               CASE WHEN A_ZALICZKA IS NOT NULL OR A_PIERWSZA IS NOT NULL
                    THEN COALESCE(P.X_FS_X_POZYCJA_ZALICZKA, P.ID) END
          FROM FS_X_POZYCJA P WHERE P.X_FS = A_FS ORDER BY P.LP, P.ID;
    EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'FS_FROM_FS(%): %', A_FS, SQLERRM;
        RETURN;
    END;

    KOD := 4;
    BEGIN
        INSERT INTO FS_X_POZYCJADODATKOWA (X_FS, OPIS, WARTOSC, X_TOWAR)
        SELECT V_NOWA, D.OPIS, D.WARTOSC, D.X_TOWAR FROM FS_X_POZYCJADODATKOWA D WHERE D.X_FS = A_FS ORDER BY D.ID;
        INSERT INTO PROFIL_X_DOKUMENT (TYP, X_DOKUMENT, X_PROFIL)
        SELECT PD.TYP, V_NOWA, PD.X_PROFIL FROM PROFIL_X_DOKUMENT PD WHERE PD.TYP = 3 AND PD.X_DOKUMENT = A_FS;
    EXCEPTION WHEN OTHERS THEN
        RAISE WARNING 'FS_FROM_FS(%): %', A_FS, SQLERRM;
        RETURN;
    END;

    ID := V_NOWA;
    KOD := 0;
END;
$$;
##
CREATE OR REPLACE FUNCTION FS_FROM_FS(integer, integer, integer, OUT ID integer, OUT KOD integer)
LANGUAGE sql VOLATILE AS $$ SELECT * FROM FS_FROM_FS($1, $2, $3, 0) $$;
##
CREATE OR REPLACE FUNCTION FS_FROM_FS(integer, integer, OUT ID integer, OUT KOD integer)
LANGUAGE sql VOLATILE AS $$ SELECT * FROM FS_FROM_FS($1, $2, 0, 0) $$;
##
-- A sales invoice from a purchase invoice: no customer, no discount, the
-- purchase invoice's currency, rate and totals; its lines with the net
-- price also as the purchase price.
CREATE OR REPLACE FUNCTION FS_FROM_FZ(integer, integer, OUT ID integer, OUT KOD integer)
LANGUAGE plpgsql VOLATILE AS
$$
#variable_conflict use_column
DECLARE
    S RECORD;
    V_NOWA integer;
BEGIN
    ID := 0;
    KOD := 2;
    SELECT * INTO S FROM FZ F WHERE F.ID = $1;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    INSERT INTO FS (DATA, DATASPRZEDAZY, TERMINPLATNOSCI, X_UZYTKOWNIK, X_FIRMA, X_RABAT, RABAT, X_WALUTA,
                    KURSWALUTY, WARTOSCNETTO, WARTOSCVAT, WARTOSCBRUTTO, B_FS, B_PF, ZAREJ, B_PROFORMA, B_PRINTED)
    VALUES (localtimestamp, current_date, current_date, $2, NULL, NULL, 0, S.X_WALUTA,
            COALESCE(S.KURSWALUTY, 1), S.WARTOSCNETTO, S.WARTOSCVAT, S.WARTOSCBRUTTO, true, false, false, false, false)
    RETURNING FS.ID INTO V_NOWA;
    KOD := 3;
    INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, VAT, CENANETTO, CENAZAKUPU, ILOSC, LP, TRESC)
    SELECT V_NOWA, P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.X_VAT, P.VAT, P.CENANETTO, P.CENANETTO, P.ILOSC, P.LP, P.TRESC
      FROM FZ_X_POZYCJA P WHERE P.X_FZ = $1 ORDER BY P.LP, P.ID;
    ID := V_NOWA;
    KOD := 0;
END;
$$;
