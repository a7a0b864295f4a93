-- Starting values of a new purchase correction line, and the advance sums
-- that the final invoice shows and prints.

-- Starting values of a new purchase correction line: the newest by date of
-- the purchase line (dated by its invoice) and its correction lines (dated
-- by their corrections); on equal dates the later correction wins. A
-- purchase correction line names its corrected rate X_VAT (the old one is
-- X_VAT_OLD).
CREATE OR REPLACE FUNCTION KEL_FZ_X_POZYCJA_DOKOREKTY(A_POZYCJA integer,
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
              FROM FZ_X_POZYCJA P LEFT JOIN FZ F ON F.ID = P.X_FZ
             WHERE P.ID = A_POZYCJA
            UNION ALL
            SELECT K.DATA, 1, KP.ID, COALESCE(KP.ILOSC_OLD, 0) + COALESCE(KP.ILOSC, 0),
                   round(COALESCE(KP.CENANETTO_OLD, 0) + COALESCE(KP.CENANETTO, 0), 2),
                   round(COALESCE(KP.CENABRUTTO_OLD, 0) + COALESCE(KP.CENABRUTTO, 0), 2),
                   COALESCE(KP.X_VAT, KP.X_VAT_OLD)
              FROM KFZ_X_POZYCJA KP JOIN KFZ K ON K.ID = KP.X_KFZ
             WHERE KP.X_FZ_X_POZYCJA = A_POZYCJA) S
     ORDER BY S.D DESC NULLS LAST, S.K DESC, S.I DESC
     LIMIT 1;
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_ILOSCDOKOREKTYZAKUPU(integer) RETURNS numeric(15,5)
LANGUAGE sql STABLE AS $$ SELECT CAST(ILOSC AS numeric(15,5)) FROM KEL_FZ_X_POZYCJA_DOKOREKTY($1) $$;
##
CREATE OR REPLACE FUNCTION KEL_CENANETTODOKOREKTYZAKUPU(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT CAST(CENANETTO AS numeric(16,2)) FROM KEL_FZ_X_POZYCJA_DOKOREKTY($1) $$;
##
CREATE OR REPLACE FUNCTION KEL_CENABRUTTODOKOREKTYZAKUPU(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT CAST(CENABRUTTO AS numeric(16,2)) FROM KEL_FZ_X_POZYCJA_DOKOREKTY($1) $$;
##
CREATE OR REPLACE FUNCTION KEL_X_VATDOKOREKTYZAKUPU(integer) RETURNS integer
LANGUAGE sql STABLE AS $$ SELECT X_VAT FROM KEL_FZ_X_POZYCJA_DOKOREKTY($1) $$;
##
-- The advances of an invoice (gross) and the corrections of those advances
-- (the gross amounts taken back, as positive values). For an advance
-- invoice these are its own advance rows; for any other invoice the
-- advance rows of its chain collected before it on its lines' first-advance
-- lines, the same rows the amount left to pay deducts.
CREATE OR REPLACE FUNCTION KEL_FS_SUMY_ZALICZEK(A_FS integer,
    OUT ZALICZKI numeric(16,2), OUT KOREKTY numeric(16,2))
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_ZAL boolean;
    V_DATA timestamp;
    V_IDS integer[];
BEGIN
    ZALICZKI := 0; KOREKTY := 0;
    SELECT COALESCE(F.B_ZALICZKA, false), F.DATA INTO V_ZAL, V_DATA FROM FS F WHERE F.ID = A_FS;
    IF NOT FOUND THEN
        RETURN;
    END IF;
    IF V_ZAL THEN
        SELECT array_agg(Z.ID) INTO V_IDS
          FROM FS_ZALICZKA Z JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA
         WHERE P.X_FS = A_FS;
    ELSE
        SELECT array_agg(Z.ID) INTO V_IDS
          FROM FS_ZALICZKA Z
          JOIN FS_X_POZYCJA P ON P.ID = Z.X_FS_X_POZYCJA
          JOIN FS F ON F.ID = P.X_FS
         WHERE Z.X_FS_X_POZYCJA_ZALICZKA IN (SELECT L.X_FS_X_POZYCJA_ZALICZKA FROM FS_X_POZYCJA L
                                               WHERE L.X_FS = A_FS AND L.X_FS_X_POZYCJA_ZALICZKA IS NOT NULL)
           AND F.ID <> A_FS
           AND F.DATA < V_DATA;
    END IF;
    IF V_IDS IS NULL THEN
        RETURN;
    END IF;
    SELECT COALESCE(sum(COALESCE(Z.WARTOSCBRUTTO, 0)), 0) INTO ZALICZKI
      FROM FS_ZALICZKA Z WHERE Z.ID = ANY (V_IDS);
    SELECT COALESCE(sum(abs(COALESCE(KZ.WARTOSCBRUTTO, 0))), 0) INTO KOREKTY
      FROM KFS_ZALICZKA KZ WHERE KZ.X_FS_ZALICZKA = ANY (V_IDS);
END;
$$;
##
-- An amount as the invoice window and printouts show it: two decimals with
-- a point and, when asked, a blank and the invoice currency's symbol (the
-- home currency's for an invoice without one).
CREATE OR REPLACE FUNCTION KEL_FS_KWOTA_TEXT(A_FS integer, A_KWOTA numeric, A_SYMBOL boolean) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_SYMBOL varchar;
    V_TEXT varchar := to_char(COALESCE(A_KWOTA, 0), 'FM999999999990.00');
BEGIN
    IF NOT COALESCE(A_SYMBOL, false) THEN
        RETURN V_TEXT;
    END IF;
    SELECT W.SYMBOL INTO V_SYMBOL FROM FS F JOIN WALUTA W ON W.ID = F.X_WALUTA WHERE F.ID = A_FS;
    IF NULLIF(V_SYMBOL, '') IS NULL THEN
        SELECT W.SYMBOL INTO V_SYMBOL FROM WALUTA W WHERE W.ID = -1;
    END IF;
    IF NULLIF(V_SYMBOL, '') IS NULL THEN
        RETURN V_TEXT;
    END IF;
    RETURN V_TEXT || ' ' || V_SYMBOL;
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_SUMA_ZALICZEK(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT CAST(ZALICZKI AS numeric(16,2)) FROM KEL_FS_SUMY_ZALICZEK($1) $$;
##
CREATE OR REPLACE FUNCTION GET_SUMA_KOREKT_DLA_ZALICZEK(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT CAST(KOREKTY AS numeric(16,2)) FROM KEL_FS_SUMY_ZALICZEK($1) $$;
##
CREATE OR REPLACE FUNCTION GET_ROZNICA_ZALICZEK_I_KOREKT(integer) RETURNS numeric(16,2)
LANGUAGE sql STABLE AS $$ SELECT CAST(ZALICZKI - KOREKTY AS numeric(16,2)) FROM KEL_FS_SUMY_ZALICZEK($1) $$;
##
-- The text forms: with the currency symbol unless the second argument is
-- false.
CREATE OR REPLACE FUNCTION GET_SUMA_ZALICZEK_TEXT(integer, boolean) RETURNS varchar
LANGUAGE sql STABLE AS $$ SELECT KEL_FS_KWOTA_TEXT($1, GET_SUMA_ZALICZEK($1), $2) $$;
##
CREATE OR REPLACE FUNCTION GET_SUMA_ZALICZEK_TEXT(integer) RETURNS varchar
LANGUAGE sql STABLE AS $$ SELECT GET_SUMA_ZALICZEK_TEXT($1, true) $$;
##
CREATE OR REPLACE FUNCTION GET_SUMA_KOREKT_DLA_ZALICZEK_TEXT(integer, boolean) RETURNS varchar
LANGUAGE sql STABLE AS $$ SELECT KEL_FS_KWOTA_TEXT($1, GET_SUMA_KOREKT_DLA_ZALICZEK($1), $2) $$;
##
CREATE OR REPLACE FUNCTION GET_SUMA_KOREKT_DLA_ZALICZEK_TEXT(integer) RETURNS varchar
LANGUAGE sql STABLE AS $$ SELECT GET_SUMA_KOREKT_DLA_ZALICZEK_TEXT($1, true) $$;
