-- The customer list's filter box searches the common name, the address as
-- V_FIRMA shows it, the symbol, the e-mail and the digits of the NIP for
-- the typed text anywhere in them. Over a large register a scan of every
-- row for that is slow; a trigram index finds the candidates instead.
-- pg_trgm is a trusted extension: the company's role, owner of its
-- database, installs it itself.
CREATE EXTENSION IF NOT EXISTS pg_trgm;

-- Those texts of a customer in one, each apart (chr(1) is never typed). A
-- customer one of whose texts contains the filter contains it here too, so
-- the index on it gives every customer the list's own tests may take. The
-- NIP's digits as SameCyfry keeps them, written out: an index's function
-- may call the server's own functions only, since a restore builds the
-- index with no schema of the company's on its search path.
CREATE OR REPLACE FUNCTION KEL_FIRMA_SZUKANE(varchar, varchar, varchar, varchar, varchar, varchar) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT concat_ws(chr(1), $1, concat_ws(', ', NULLIF(TRIM($2), ''), NULLIF(TRIM($3), '')), $4, $5,
                    regexp_replace($6, '[^0-9]', '', 'g')) $$;

CREATE INDEX IF NOT EXISTS FIRMA_SZUKANE_IDX ON FIRMA
    USING gin (KEL_FIRMA_SZUKANE(NAZWAZWYCZAJOWA, FIRMA_ADRES, MIASTO, SYMBOL, EMAIL, NIP) gin_trgm_ops);

-- The salespeople of every customer as GET_FIRMA_PROWADZI gives them (a
-- customer without any has no row), kept by the triggers of the links and
-- of the users: the customer list shows them beside a register of many
-- thousands, where putting them together row by row costs more than the
-- rest of the row.
CREATE TABLE FIRMA_PROWADZI (
    X_FIRMA integer PRIMARY KEY,
    PROWADZI varchar NOT NULL
);

-- Puts the salespeople of the customers given together again. Two
-- workstations changing the links of one customer take turns: each first
-- has the customer's row (an empty one for the moment) and locks it, in
-- the order of the customers; the second waits for the first to end, and
-- the statement that then puts the names together sees what the first
-- committed. Row locks, not a lock per customer: a change of the links of
-- many thousands of customers in one transaction is no trouble.
CREATE OR REPLACE FUNCTION KEL_FIRMA_PROWADZI_ODSWIEZ(integer[]) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    INSERT INTO FIRMA_PROWADZI (X_FIRMA, PROWADZI)
    SELECT DISTINCT X, '' FROM unnest($1) X WHERE X IS NOT NULL ORDER BY 1
    ON CONFLICT (X_FIRMA) DO NOTHING;
    PERFORM 1 FROM FIRMA_PROWADZI WHERE X_FIRMA = ANY ($1) ORDER BY X_FIRMA FOR UPDATE;
    INSERT INTO FIRMA_PROWADZI (X_FIRMA, PROWADZI)
    SELECT S.X, GET_FIRMA_PROWADZI(S.X) FROM (SELECT DISTINCT X FROM unnest($1) X WHERE X IS NOT NULL) S ORDER BY 1
    ON CONFLICT (X_FIRMA) DO UPDATE SET PROWADZI = EXCLUDED.PROWADZI;
    DELETE FROM FIRMA_PROWADZI WHERE X_FIRMA = ANY ($1) AND PROWADZI = '';
END;
$$;

-- Once per statement, for every customer whose links it changed.
CREATE OR REPLACE FUNCTION FIRMA_X_UZYTKOWNIK_PROWADZI() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM KEL_FIRMA_PROWADZI_ODSWIEZ(ARRAY(SELECT X_FIRMA FROM NOWE));
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM KEL_FIRMA_PROWADZI_ODSWIEZ(ARRAY(SELECT X_FIRMA FROM STARE));
    ELSE
        PERFORM KEL_FIRMA_PROWADZI_ODSWIEZ(ARRAY(SELECT X_FIRMA FROM NOWE UNION SELECT X_FIRMA FROM STARE));
    END IF;
    RETURN NULL;
END;
$$;
CREATE TRIGGER FIRMA_X_UZYTKOWNIK_PROWADZI_INSERT AFTER INSERT ON FIRMA_X_UZYTKOWNIK
    REFERENCING NEW TABLE AS NOWE FOR EACH STATEMENT EXECUTE FUNCTION FIRMA_X_UZYTKOWNIK_PROWADZI();
CREATE TRIGGER FIRMA_X_UZYTKOWNIK_PROWADZI_DELETE AFTER DELETE ON FIRMA_X_UZYTKOWNIK
    REFERENCING OLD TABLE AS STARE FOR EACH STATEMENT EXECUTE FUNCTION FIRMA_X_UZYTKOWNIK_PROWADZI();
CREATE TRIGGER FIRMA_X_UZYTKOWNIK_PROWADZI_UPDATE AFTER UPDATE ON FIRMA_X_UZYTKOWNIK
    REFERENCING OLD TABLE AS STARE NEW TABLE AS NOWE FOR EACH STATEMENT EXECUTE FUNCTION FIRMA_X_UZYTKOWNIK_PROWADZI();

-- A user renamed or removed: the customers he handles.
CREATE OR REPLACE FUNCTION UZYTKOWNIK_PROWADZI() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_FIRMA_PROWADZI_ODSWIEZ(ARRAY(SELECT X_FIRMA FROM FIRMA_X_UZYTKOWNIK WHERE X_UZYTKOWNIK = OLD.ID));
    RETURN NULL;
END;
$$;
CREATE TRIGGER UZYTKOWNIK_PROWADZI AFTER DELETE OR UPDATE OF IMIE, NAZWISKO
    ON UZYTKOWNIK FOR EACH ROW EXECUTE FUNCTION UZYTKOWNIK_PROWADZI();

INSERT INTO FIRMA_PROWADZI (X_FIRMA, PROWADZI)
SELECT L.X_FIRMA, GET_FIRMA_PROWADZI(L.X_FIRMA)
  FROM (SELECT DISTINCT X_FIRMA FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA IS NOT NULL) L
 WHERE GET_FIRMA_PROWADZI(L.X_FIRMA) <> '';
