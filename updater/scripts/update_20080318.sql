-- Translations of printed captions and the printing parameters per
-- document kind.

-- Creates the missing (empty) translation rows of a language for every
-- caption of a document kind; returns 0. Running it again adds nothing.
CREATE OR REPLACE FUNCTION UtworzPolaDlaTypuDokumentu(integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_JEZYK ALIAS FOR $1;
    A_TYP ALIAS FOR $2;
BEGIN
    INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE)
    SELECT A_JEZYK, P.ID, ''
      FROM POLE P
     WHERE P.TYPDOKUMENTU = A_TYP
       AND NOT EXISTS (SELECT 1 FROM POLE_JEZYK J
                        WHERE J.X_JEZYK = A_JEZYK AND J.X_POLE = P.ID)
     ORDER BY P.ID
    ON CONFLICT (X_JEZYK, X_POLE) DO NOTHING;
    RETURN 0;
END;
$$;
##
-- The caption in a language; when that translation is missing or empty,
-- the default language's (-1), whose text is the caption's Polish default
-- unless a row of its own says otherwise; '' when all are empty.
CREATE OR REPLACE FUNCTION PobierzTlumaczenie(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_JEZYK ALIAS FOR $1;
    A_POLE ALIAS FOR $2;
    V varchar;
BEGIN
    SELECT NULLIF(J.TLUMACZENIE, '') INTO V
      FROM POLE_JEZYK J
     WHERE J.X_JEZYK = A_JEZYK AND J.X_POLE = A_POLE;
    IF V IS NULL AND A_JEZYK IS DISTINCT FROM -1 THEN
        SELECT NULLIF(J.TLUMACZENIE, '') INTO V
          FROM POLE_JEZYK J
         WHERE J.X_JEZYK = -1 AND J.X_POLE = A_POLE;
    END IF;
    IF V IS NULL THEN
        SELECT NULLIF(P.POLSKA, '') INTO V FROM POLE P WHERE P.ID = A_POLE;
    END IF;
    RETURN CAST(COALESCE(V, '') AS varchar(100));
END;
$$;
##
-- The seller's description with its bank caption translated (caption -11);
-- unchanged for the default language.
CREATE OR REPLACE FUNCTION POBIERZTLUMACZENIE_SPRZEDAWCA_OPIS(text, integer) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_OPIS ALIAS FOR $1;
    A_JEZYK ALIAS FOR $2;
BEGIN
    IF A_OPIS IS NULL OR A_JEZYK IS NULL OR A_JEZYK = -1 THEN
        RETURN A_OPIS;
    END IF;
    RETURN replace(A_OPIS, 'Adres banku:', PobierzTlumaczenie(A_JEZYK, -11));
END;
$$;
##
-- A new language gets an empty translation of every caption.
CREATE OR REPLACE FUNCTION JEZYK_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
DECLARE
    R record;
BEGIN
    IF NEW.ID <> -1 THEN
        FOR R IN SELECT DISTINCT P.TYPDOKUMENTU FROM POLE P ORDER BY 1 LOOP
            PERFORM UtworzPolaDlaTypuDokumentu(NEW.ID, R.TYPDOKUMENTU);
        END LOOP;
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER JEZYK_AFTER_INSERT AFTER INSERT ON JEZYK
    FOR EACH ROW EXECUTE FUNCTION JEZYK_AFTER_INSERT();
##
-- The default language (-1) and any other predefined one stay.
CREATE OR REPLACE FUNCTION JEZYK_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF OLD.ID <= 0 THEN
        RAISE EXCEPTION 'Nie można usunąć języka "%": jest to język domyślny programu.', OLD.NAZWA
            USING ERRCODE = 'restrict_violation';
    END IF;
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER JEZYK_BEFORE_DELETE BEFORE DELETE ON JEZYK
    FOR EACH ROW EXECUTE FUNCTION JEZYK_BEFORE_DELETE();
##
-- A new caption gets an empty translation in every language but the
-- default one.
CREATE OR REPLACE FUNCTION POLE_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE)
    SELECT J.ID, NEW.ID, ''
      FROM JEZYK J
     WHERE J.ID <> -1
       AND NOT EXISTS (SELECT 1 FROM POLE_JEZYK P
                        WHERE P.X_JEZYK = J.ID AND P.X_POLE = NEW.ID)
    ON CONFLICT (X_JEZYK, X_POLE) DO NOTHING;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER POLE_AFTER_INSERT AFTER INSERT ON POLE
    FOR EACH ROW EXECUTE FUNCTION POLE_AFTER_INSERT();
##
-- Printing parameters of a document kind: the text, NULL when the kind has
-- no such parameter.
CREATE OR REPLACE FUNCTION PrintParamStringValue(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT P.WARTOSC INTO V
      FROM PARAMETRY_WYDRUKU P
     WHERE P.TYPDOKUMENTU = $1 AND P.D_PARAMETR = $2
     ORDER BY P.ID
     LIMIT 1;
    RETURN CAST(V AS varchar(1000));
END;
$$;
##
-- True only for the text "True" in any case; a missing parameter is false.
CREATE OR REPLACE FUNCTION PrintParamBooleanValue(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN COALESCE(upper(trim(PrintParamStringValue($1, $2))) = 'TRUE', false);
END;
$$;
##
-- The text as an integer; NULL when missing or not a whole number, so a
-- mistyped parameter cannot stop a printout.
CREATE OR REPLACE FUNCTION PrintParamIntegerValue(integer, integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V text := trim(PrintParamStringValue($1, $2));
BEGIN
    IF V IS NULL OR V !~ '^[+-]?[0-9]{1,10}$' OR V::bigint NOT BETWEEN -2147483648 AND 2147483647 THEN
        RETURN NULL;
    END IF;
    RETURN V::integer;
END;
$$;
