-- Master-data rules that need every table in place: the rights and user
-- views, the lookup views of accounts, warehouse rights and scan codes,
-- group and salesman tests and toggles, VAT lookups, the descriptions that
-- documents store, and the guards that keep predefined and used rows.

-- Every (right, user) pair a user holds, by any of the four grant paths,
-- once.
CREATE OR REPLACE VIEW VIEW_PRAWA AS
SELECT P.X_PRAWA, P.X_UZYTKOWNIK
  FROM UZYTKOWNIK_X_PRAWA P
UNION
SELECT G.X_PRAWA, U.X_UZYTKOWNIK
  FROM UZYTKOWNIK_X_GRUPAPRAW U
  JOIN GRUPAPRAW_X_PRAWA G ON G.X_GRUPAPRAW = U.X_GRUPAPRAW
UNION
SELECT G.X_PRAWA, U.X_UZYTKOWNIK
  FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW U
  JOIN GRUPAUZYTKOWNIKOW_X_PRAWA G ON G.X_GRUPAUZYTKOWNIKOW = U.X_GRUPAUZYTKOWNIKOW
UNION
SELECT R.X_PRAWA, U.X_UZYTKOWNIK
  FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW U
  JOIN GRUPAUZYTKOWNIKOW_X_GRUPAPRAW G ON G.X_GRUPAUZYTKOWNIKOW = U.X_GRUPAUZYTKOWNIKOW
  JOIN GRUPAPRAW_X_PRAWA R ON R.X_GRUPAPRAW = G.X_GRUPAPRAW;
##
-- Users with their display names. The stored passwords are left out on
-- purpose: lists and pickers read this view, and no window needs them.
CREATE OR REPLACE VIEW V_UZYTKOWNIK AS
SELECT U.ID, U.LOGIN, U.IMIE, U.NAZWISKO, U.UWAGI, U.B_AKTYWNY, U.B_MAGAZYN_PRAWA,
       CAST(TRIM(CONCAT_WS(' ', NULLIF(TRIM(U.IMIE), ''), NULLIF(TRIM(U.NAZWISKO), ''))) AS varchar(150)) AS IMIENAZWISKO,
       CAST(TRIM(CONCAT_WS(' ', NULLIF(TRIM(U.NAZWISKO), ''), NULLIF(TRIM(U.IMIE), ''))) AS varchar(150)) AS NAZWISKOIMIE
  FROM UZYTKOWNIK U;
##
-- Bank accounts as document windows offer them: bank, two blanks, number,
-- and the currency symbol in brackets when it has one.
CREATE OR REPLACE VIEW V_KONTO AS
SELECT K.*,
       CAST(COALESCE(K.BANK, '') || '  ' || COALESCE(K.NRKONTA, '')
            || CASE WHEN COALESCE(W.SYMBOL, '') <> '' THEN '(' || W.SYMBOL || ')' ELSE '' END
            AS varchar(310)) AS OPIS
  FROM KONTOBANKOWE K
  LEFT JOIN WALUTA W ON W.ID = K.X_WALUTA;
##
-- Every warehouse paired with every right that can be limited per
-- warehouse (the template rows with negative ids).
CREATE OR REPLACE VIEW V_MAGAZYNPRAWA AS
SELECT M.ID, M.NAZWA, P.X_PRAWA
  FROM MAGAZYN M
 CROSS JOIN MAGAZYN_X_PRAWA P
 WHERE P.ID < 0;
##
-- Codes a goods item can be scanned by: its barcode for one piece, and
-- each collective code for its quantity.
CREATE OR REPLACE VIEW V_TOWAR_KOD AS
SELECT T.ID, CAST(1 AS numeric(15,3)) AS ILOSC, CAST(T.KODKRESKOWY AS varchar(128)) AS KOD
  FROM TOWAR T
UNION ALL
SELECT K.X_TOWAR, K.ILOSC, K.KOD
  FROM KODZBIORCZY K;
##
-- Group membership; a group id below 1 means every group.
CREATE OR REPLACE FUNCTION KEL_CZYTOWARWGRUPIE(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF $2 IS NULL OR $2 < 1 THEN
        RETURN true;
    END IF;
    RETURN EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G
                    WHERE G.X_TOWAR = $1 AND G.X_GRUPATOWAROW = $2);
END;
$$;
##
-- The item's main group (the first link by B_GLOWNA, then by id); -1 when
-- the item has no group.
CREATE OR REPLACE FUNCTION KEL_GET_GRUPATOWARU_ID(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V integer;
BEGIN
    SELECT G.X_GRUPATOWAROW INTO V
      FROM TOWAR_X_GRUPATOWAROW G
     WHERE G.X_TOWAR = $1
     ORDER BY COALESCE(G.B_GLOWNA, false) DESC, G.ID
     LIMIT 1;
    RETURN COALESCE(V, -1);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_GET_GRUPATOWARU_NAZWA(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT N.NAZWA INTO V FROM GRUPATOWAROW N WHERE N.ID = KEL_GET_GRUPATOWARU_ID($1);
    RETURN V;
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_CZYFIRMAWGRUPIE(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF $2 IS NULL OR $2 < 1 THEN
        RETURN true;
    END IF;
    RETURN EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G
                    WHERE G.X_FIRMA = $1 AND G.X_GRUPAFIRM = $2);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_IN_GRUPAFIRM(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G
                    WHERE G.X_FIRMA = $1 AND G.X_GRUPAFIRM = $2);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_GET_FIRMAWGRUPIE(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_IN_GRUPAFIRM($1, $2);
END;
$$;
##
CREATE OR REPLACE FUNCTION CzyPrzypisanyPracownik(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN CHECK_FIRMA_X_UZYTKOWNIK($1, $2);
END;
$$;
##
-- (customer, user): always true while lists go by the issuing user.
CREATE OR REPLACE FUNCTION KEL_CZYPROWADZIFIRME(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF KEL_WGWYST() THEN
        RETURN true;
    END IF;
    RETURN CHECK_FIRMA_X_UZYTKOWNIK($1, $2);
END;
$$;
##
-- (customer, user, goods): the customer is the user's, and the user either
-- has no goods list for that customer or the item is on it.
CREATE OR REPLACE FUNCTION KEL_CZYPROWADZITOWAR(integer, integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF KEL_WGWYST() THEN
        RETURN true;
    END IF;
    IF NOT CHECK_FIRMA_X_UZYTKOWNIK($1, $2) THEN
        RETURN false;
    END IF;
    RETURN NOT EXISTS (SELECT 1 FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X
                        WHERE X.X_FIRMA = $1 AND X.X_UZYTKOWNIK = $2)
        OR EXISTS (SELECT 1 FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X
                    WHERE X.X_FIRMA = $1 AND X.X_UZYTKOWNIK = $2 AND X.X_TOWAR = $3);
END;
$$;
##
-- Names of the users handling a customer, separated by a comma and a line
-- break.
CREATE OR REPLACE FUNCTION GET_FIRMA_PROWADZI(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT string_agg(TRIM(CONCAT_WS(' ', NULLIF(TRIM(U.IMIE), ''), NULLIF(TRIM(U.NAZWISKO), ''))),
                      ',' || chr(13) || chr(10) ORDER BY U.NAZWISKO, U.IMIE, U.ID)
      INTO V
      FROM UZYTKOWNIK U
     WHERE U.ID IN (SELECT F.X_UZYTKOWNIK FROM FIRMA_X_UZYTKOWNIK F WHERE F.X_FIRMA = $1);
    RETURN COALESCE(V, '');
END;
$$;
##
-- Goods group toggle; a first group becomes the item's main group.
CREATE OR REPLACE FUNCTION USTAWGRUPETOWARU(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    A_GRUPA ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('TOWAR_X_GRUPATOWAROW', A_TOWAR, 0);
    DELETE FROM TOWAR_X_GRUPATOWAROW WHERE X_TOWAR = A_TOWAR AND X_GRUPATOWAROW = A_GRUPA;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA)
    VALUES (A_TOWAR, A_GRUPA,
            NOT EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = A_TOWAR));
    RETURN true;
END;
$$;
##
-- Makes the group the item's only main group (adding the link if missing).
CREATE OR REPLACE FUNCTION USTAWGRUPEGLOWNATOWARU(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    A_GRUPA ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('TOWAR_X_GRUPATOWAROW', A_TOWAR, 0);
    IF NOT EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G
                    WHERE G.X_TOWAR = A_TOWAR AND G.X_GRUPATOWAROW = A_GRUPA) THEN
        INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA)
        VALUES (A_TOWAR, A_GRUPA, true);
    END IF;
    UPDATE TOWAR_X_GRUPATOWAROW
       SET B_GLOWNA = (X_GRUPATOWAROW = A_GRUPA)
     WHERE X_TOWAR = A_TOWAR
       AND B_GLOWNA IS DISTINCT FROM (X_GRUPATOWAROW = A_GRUPA);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION USTAWGRUPEFIRMY(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_FIRMA ALIAS FOR $1;
    A_GRUPA ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('FIRMA_X_GRUPAFIRM', A_FIRMA, A_GRUPA);
    DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_FIRMA = A_FIRMA AND X_GRUPAFIRM = A_GRUPA;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO FIRMA_X_GRUPAFIRM (X_FIRMA, X_GRUPAFIRM) VALUES (A_FIRMA, A_GRUPA);
    RETURN true;
END;
$$;
##
-- (customer, user, on): assigns the customer to the user with every goods
-- item, or removes the assignment (the goods list goes with it); true.
CREATE OR REPLACE FUNCTION USTAWPROWADZACEGO(integer, integer, boolean) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_FIRMA ALIAS FOR $1;
    A_UZYTKOWNIK ALIAS FOR $2;
    A_WLACZ ALIAS FOR $3;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('FIRMA_X_UZYTKOWNIK', A_FIRMA, A_UZYTKOWNIK);
    IF A_WLACZ THEN
        IF NOT CHECK_FIRMA_X_UZYTKOWNIK(A_FIRMA, A_UZYTKOWNIK) THEN
            INSERT INTO FIRMA_X_UZYTKOWNIK (X_FIRMA, X_UZYTKOWNIK) VALUES (A_FIRMA, A_UZYTKOWNIK);
        END IF;
        INSERT INTO UZYTKOWNIK_X_FIRMA_X_TOWAR (X_UZYTKOWNIK, X_FIRMA, X_TOWAR)
        SELECT A_UZYTKOWNIK, A_FIRMA, T.ID
          FROM TOWAR T
         WHERE T.ID > 0
           AND NOT EXISTS (SELECT 1 FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X
                            WHERE X.X_UZYTKOWNIK = A_UZYTKOWNIK AND X.X_FIRMA = A_FIRMA
                              AND X.X_TOWAR = T.ID)
         ORDER BY T.ID;
    ELSE
        DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = A_FIRMA AND X_UZYTKOWNIK = A_UZYTKOWNIK;
    END IF;
    RETURN true;
END;
$$;
##
-- (customer, user): toggles the assignment; true when given.
CREATE OR REPLACE FUNCTION USTAWPROWADZACEGO(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_BYL boolean := CHECK_FIRMA_X_UZYTKOWNIK($1, $2);
BEGIN
    PERFORM USTAWPROWADZACEGO($1, $2, NOT V_BYL);
    RETURN NOT V_BYL;
END;
$$;
##
-- (customer, user, goods, on): puts one item on the user's goods list for
-- the customer or takes it off; true.
CREATE OR REPLACE FUNCTION USTAWPROWADZACEGOTOWAR(integer, integer, integer, boolean) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_FIRMA ALIAS FOR $1;
    A_UZYTKOWNIK ALIAS FOR $2;
    A_TOWAR ALIAS FOR $3;
    A_WLACZ ALIAS FOR $4;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('FIRMA_X_UZYTKOWNIK', A_FIRMA, A_UZYTKOWNIK);
    IF A_WLACZ THEN
        IF NOT EXISTS (SELECT 1 FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X
                        WHERE X.X_UZYTKOWNIK = A_UZYTKOWNIK AND X.X_FIRMA = A_FIRMA
                          AND X.X_TOWAR = A_TOWAR) THEN
            INSERT INTO UZYTKOWNIK_X_FIRMA_X_TOWAR (X_UZYTKOWNIK, X_FIRMA, X_TOWAR)
            VALUES (A_UZYTKOWNIK, A_FIRMA, A_TOWAR);
        END IF;
    ELSE
        DELETE FROM UZYTKOWNIK_X_FIRMA_X_TOWAR
         WHERE X_UZYTKOWNIK = A_UZYTKOWNIK AND X_FIRMA = A_FIRMA AND X_TOWAR = A_TOWAR;
    END IF;
    RETURN true;
END;
$$;
##
-- (kind 1 goods / 2 customer, element, value): a feature row for every
-- definition the element lacks, with that value; true.
CREATE OR REPLACE FUNCTION WSTAWCECHY(integer, integer, varchar) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT)
    SELECT D.ID, $1, COALESCE($3, ''), $2
      FROM CECHA_DEFINICJA D
     WHERE NOT EXISTS (SELECT 1 FROM CECHA C
                        WHERE C.X_CECHA_DEFINICJA = D.ID AND C.RODZAJ = $1 AND C.X_ELEMENT = $2)
     ORDER BY D.ID;
    RETURN true;
END;
$$;
##
-- Discount of the customer's newest sales invoice as "5.00%" ("0.00%" when
-- none); the invoice keeps it as a fraction.
CREATE OR REPLACE FUNCTION OSTATNIRABAT(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT F.RABAT INTO V FROM FS F
     WHERE F.X_FIRMA = $1
     ORDER BY F.DATA DESC, F.ID DESC
     LIMIT 1;
    RETURN to_char(round(COALESCE(V, 0) * 100, 2), 'FM999999990.00') || '%';
END;
$$;
##
-- Payment days of the customer's newest sales invoice as "14 dni".
CREATE OR REPLACE FUNCTION OSTATNITERMIN(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V integer;
BEGIN
    SELECT F.TERMINPLATNOSCI - F.DATA::date INTO V FROM FS F
     WHERE F.X_FIRMA = $1
     ORDER BY F.DATA DESC, F.ID DESC
     LIMIT 1;
    RETURN COALESCE(V, 0)::text || ' dni';
END;
$$;
##
-- VAT rates valid on a day (both ends of the period are valid days), or
-- every rate.
CREATE OR REPLACE FUNCTION GET_VAT(timestamp, boolean) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN QUERY
        SELECT V.* FROM VAT V
         WHERE COALESCE($2, false)
            OR ((V.START_DATE IS NULL OR V.START_DATE::date <= $1::date)
                AND (V.END_DATE IS NULL OR V.END_DATE::date >= $1::date))
         ORDER BY V.VAT DESC, V.ID;
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_VAT_ZW() RETURNS integer
LANGUAGE sql IMMUTABLE AS
$$ SELECT -6 $$;
##
-- Number of tables whose rows use the rate (0 when none): every column
-- X_VAT, X_VAT_NEW or X_VAT_OLD of a table counts, so a rate used by any
-- document line, document or goods item is found.
CREATE OR REPLACE FUNCTION IleVATWykorzystano(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
    V_ILE integer := 0;
    V_JEST boolean;
BEGIN
    IF $1 IS NULL THEN
        RETURN 0;
    END IF;
    FOR R IN
        SELECT C.table_name, C.column_name
          FROM information_schema.columns C
          JOIN information_schema.tables T
            ON T.table_schema = C.table_schema AND T.table_name = C.table_name
         WHERE C.table_schema = current_schema()
           AND T.table_type = 'BASE TABLE'
           AND lower(C.column_name) IN ('x_vat', 'x_vat_new', 'x_vat_old')
           AND lower(C.table_name) <> 'vat'
         ORDER BY C.table_name, C.column_name
    LOOP
        EXECUTE format('SELECT EXISTS (SELECT 1 FROM %I WHERE %I = $1)', R.table_name, R.column_name)
           INTO V_JEST USING $1;
        IF V_JEST THEN
            V_ILE := V_ILE + 1;
        END IF;
    END LOOP;
    RETURN V_ILE;
END;
$$;
##
-- Customer id as 12 digits.
CREATE OR REPLACE FUNCTION GET_FIRMA_ID(integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS
$$ SELECT CAST(lpad($1::text, 12, '0') AS varchar(12)) $$;
##
-- Goods name followed by " [symbol]" when it has a symbol.
CREATE OR REPLACE FUNCTION OpisTowar(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT COALESCE(T.NAZWA, '')
           || CASE WHEN COALESCE(T.SYMBOL, '') <> '' THEN ' [' || T.SYMBOL || ']' ELSE '' END
      INTO V
      FROM TOWAR T WHERE T.ID = $1;
    RETURN CAST(V AS varchar(205));
END;
$$;
##
-- The party text documents store: name, street line, postal code and
-- city, the country (foreign form), and the tax number, one per line;
-- empty parts are left out. Form 0 domestic ("NIP "), 1 foreign (the EU
-- VAT number where there is one).
CREATE OR REPLACE FUNCTION KEL_DANE_FIRMY(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_FIRMA ALIAS FOR $1;
    A_FORMA ALIAS FOR $2;
    F record;
    V_NR varchar;
    V_NL constant text := chr(13) || chr(10);
BEGIN
    SELECT * INTO F FROM V_FIRMA WHERE ID = A_FIRMA;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF A_FORMA = 1 THEN
        V_NR := COALESCE(NULLIF(TRIM(F.NUMERVAT), ''), NULLIF(TRIM(F.NIPE), ''), NULLIF(TRIM(F.NIP), ''));
    ELSE
        V_NR := NULLIF(TRIM(F.NIP), '');
    END IF;
    RETURN CONCAT_WS(V_NL,
        NULLIF(TRIM(F.NAZWA), ''),
        NULLIF(F.FIRMAULICA, ''),
        NULLIF(F.ADRESMIASTO, ''),
        CASE WHEN A_FORMA = 1 OR NOT COALESCE(F.B_POLSKA, true) THEN NULLIF(TRIM(F.KRAJ), '') END,
        CASE WHEN V_NR IS NOT NULL THEN 'NIP ' || V_NR END);
END;
$$;
##
CREATE OR REPLACE FUNCTION DaneKontrahenta(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_DANE_FIRMY($1, 0);
END;
$$;
##
CREATE OR REPLACE FUNCTION DaneKontrahentaUnijnego(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_DANE_FIRMY($1, 1);
END;
$$;
##
-- Recipient or payer: the domestic or the foreign form by the customer.
CREATE OR REPLACE FUNCTION DaneOdbiorcyPlatnika(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_POLSKA boolean;
BEGIN
    SELECT COALESCE(F.B_POLSKA, true) INTO V_POLSKA FROM FIRMA F WHERE F.ID = $1;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN KEL_DANE_FIRMY($1, CASE WHEN V_POLSKA THEN 0 ELSE 1 END);
END;
$$;
##
-- The company's text for documents. Forms: 0 domestic, 1 EU, 2 export,
-- 3 warehouse and money documents, 4 their export form. The bank line (not
-- on warehouse forms) is the given account, or MIRT's default account when
-- none is given; the foreign forms carry the country and the EU VAT number.
CREATE OR REPLACE FUNCTION KEL_DANE_PODMIOTU(integer, integer) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_KONTO ALIAS FOR $1;
    A_FORMA ALIAS FOR $2;
    P record;
    K record;
    V_KONTO integer := A_KONTO;
    V_OBCY boolean := A_FORMA IN (1, 2, 4);
    V_NR varchar;
    V_TEL text;
    V_BANK text;
    V_NL constant text := chr(13) || chr(10);
BEGIN
    SELECT * INTO P FROM PODMIOT ORDER BY ID LIMIT 1;
    IF NOT FOUND THEN
        RETURN '';
    END IF;
    IF V_OBCY THEN
        V_NR := COALESCE(NULLIF(TRIM(P.NIPE), ''), NULLIF(TRIM(P.NIP), ''));
    ELSE
        V_NR := NULLIF(TRIM(P.NIP), '');
    END IF;
    V_TEL := NULLIF(CONCAT_WS(' ',
                 CASE WHEN COALESCE(TRIM(P.TELEFON), '') <> '' THEN 'TEL. ' || TRIM(P.TELEFON) END,
                 CASE WHEN COALESCE(TRIM(P.FAX), '') <> '' THEN 'FAX ' || TRIM(P.FAX) END), '');
    IF A_FORMA IN (0, 1, 2) THEN
        IF V_KONTO IS NULL OR V_KONTO = 0 THEN
            SELECT M.X_KONTOBANKOWE INTO V_KONTO FROM MIRT M LIMIT 1;
        END IF;
        SELECT * INTO K FROM KONTOBANKOWE WHERE ID = V_KONTO;
        IF FOUND AND COALESCE(TRIM(K.NRKONTA), '') <> '' THEN
            V_BANK := CONCAT_WS(' ', NULLIF(TRIM(K.BANK), ''), 'NR KONTA: ' || TRIM(K.NRKONTA));
            IF V_OBCY AND COALESCE(TRIM(K.SWIFT), '') <> '' THEN
                V_BANK := V_BANK || ' SWIFT: ' || TRIM(K.SWIFT);
            END IF;
        END IF;
    END IF;
    RETURN CONCAT_WS(V_NL,
        NULLIF(TRIM(P.NAZWA), ''),
        NULLIF(TRIM(P.ADRES), ''),
        CASE WHEN V_OBCY THEN NULLIF(TRIM(P.KRAJ), '') END,
        CASE WHEN V_NR IS NOT NULL THEN 'NIP ' || V_NR END,
        V_TEL,
        V_BANK);
END;
$$;
##
CREATE OR REPLACE FUNCTION DanePodmiotu() RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_DANE_PODMIOTU(NULL, 0); END; $$;
##
CREATE OR REPLACE FUNCTION DanePodmiotu(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_DANE_PODMIOTU($1, 0); END; $$;
##
CREATE OR REPLACE FUNCTION DanePodmiotuUnijnego() RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_DANE_PODMIOTU(NULL, 1); END; $$;
##
CREATE OR REPLACE FUNCTION DanePodmiotuEksport() RETURNS text
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_DANE_PODMIOTU(NULL, 2); END; $$;
##
CREATE OR REPLACE FUNCTION DanePodmiotuEksport(integer) RETURNS text
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_DANE_PODMIOTU($1, 2); END; $$;
##
CREATE OR REPLACE FUNCTION DanePodmiotuDokMagazyn() RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_DANE_PODMIOTU(NULL, 3); END; $$;
##
CREATE OR REPLACE FUNCTION DanePodmiotuDokMagazynEksport() RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_DANE_PODMIOTU(NULL, 4); END; $$;
##
-- False when a stocktaking of the warehouse dated after the date holds
-- the goods item.
CREATE OR REPLACE FUNCTION canAddTowar(integer, integer, timestamp) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN NOT EXISTS (SELECT 1 FROM IW I JOIN IW_X_TOWAR X ON X.X_IW = I.ID
                        WHERE I.X_MAGAZYN = $2 AND X.X_TOWAR = $1 AND I.DATA > $3);
END;
$$;
##
-- False when a later stocktaking of the warehouse holds goods of the
-- goods issue (kind 11), goods receipt (10), warehouse move (9, asked once
-- per warehouse) or sales invoice (3).
CREATE OR REPLACE FUNCTION canModifyDocDate(integer, integer, integer, timestamp) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF $1 = 11 THEN
        RETURN NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR W
                            WHERE W.X_WZ = $2 AND NOT canAddTowar(W.X_TOWAR, $3, $4));
    ELSIF $1 = 10 THEN
        RETURN NOT EXISTS (SELECT 1 FROM PZ_X_TOWAR P
                            WHERE P.X_PZ = $2 AND NOT canAddTowar(P.X_TOWAR, $3, $4));
    ELSIF $1 = 9 THEN
        RETURN NOT EXISTS (SELECT 1 FROM MM_X_TOWAR M
                            WHERE M.X_MM = $2 AND NOT canAddTowar(M.X_TOWAR, $3, $4));
    ELSIF $1 = 3 THEN
        RETURN NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA F
                            WHERE F.X_FS = $2 AND NOT canAddTowar(F.X_TOWAR, $3, $4));
    END IF;
    RETURN true;
END;
$$;
##
-- Rows the system defines itself (ids of 0 and below) stay.
CREATE OR REPLACE FUNCTION KEL_CHRON_PREDEFINIOWANE(text, integer) RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
    IF $2 <= 0 THEN
        RAISE EXCEPTION 'Nie można usunąć pozycji predefiniowanej (tabela %, ID %).', $1, $2
            USING ERRCODE = 'restrict_violation';
    END IF;
END;
$$;
##
-- A rate that the system defines or that anything uses cannot be deleted.
CREATE OR REPLACE FUNCTION VAT_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_CHRON_PREDEFINIOWANE('VAT', OLD.ID);
    IF IleVATWykorzystano(OLD.ID) > 0 THEN
        RAISE EXCEPTION 'Nie można usunąć stawki VAT "%": stawka jest używana w dokumentach lub towarach.', OLD.NAZWA
            USING ERRCODE = 'restrict_violation';
    END IF;
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER VAT_BEFORE_DELETE BEFORE DELETE ON VAT
    FOR EACH ROW EXECUTE FUNCTION VAT_BEFORE_DELETE();
##
CREATE OR REPLACE FUNCTION WALUTA_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_CHRON_PREDEFINIOWANE('WALUTA', OLD.ID);
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER WALUTA_BEFORE_DELETE BEFORE DELETE ON WALUTA
    FOR EACH ROW EXECUTE FUNCTION WALUTA_BEFORE_DELETE();
##
CREATE OR REPLACE FUNCTION FORMAPLATNOSCI_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_CHRON_PREDEFINIOWANE('FORMAPLATNOSCI', OLD.ID);
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER FORMAPLATNOSCI_BEFORE_DELETE BEFORE DELETE ON FORMAPLATNOSCI
    FOR EACH ROW EXECUTE FUNCTION FORMAPLATNOSCI_BEFORE_DELETE();
##
-- A customer takes its links that have no foreign key with it; when a
-- document still refers to the customer, the delete fails and the links
-- stay (one statement).
CREATE OR REPLACE FUNCTION FIRMA_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_CHRON_PREDEFINIOWANE('FIRMA', OLD.ID);
    DELETE FROM FIRMA_X_UZYTKOWNIK WHERE X_FIRMA = OLD.ID;
    DELETE FROM FIRMA_X_GRUPAFIRM WHERE X_FIRMA = OLD.ID;
    DELETE FROM FIRMA_X_CENA WHERE X_FIRMA = OLD.ID;
    DELETE FROM CECHA WHERE RODZAJ = 2 AND X_ELEMENT = OLD.ID;
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER FIRMA_BEFORE_DELETE BEFORE DELETE ON FIRMA
    FOR EACH ROW EXECUTE FUNCTION FIRMA_BEFORE_DELETE();
##
-- Unassigning a salesman drops his goods list for that customer.
CREATE OR REPLACE FUNCTION FIRMA_X_UZYTKOWNIK_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM UZYTKOWNIK_X_FIRMA_X_TOWAR
     WHERE X_FIRMA = OLD.X_FIRMA AND X_UZYTKOWNIK = OLD.X_UZYTKOWNIK;
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER FIRMA_X_UZYTKOWNIK_BEFORE_DELETE BEFORE DELETE ON FIRMA_X_UZYTKOWNIK
    FOR EACH ROW EXECUTE FUNCTION FIRMA_X_UZYTKOWNIK_BEFORE_DELETE();
##
-- Time stamps that the web shop synchronisation reads.
CREATE OR REPLACE FUNCTION TOWAR_BEFORE_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.CREATE_DATE := COALESCE(NEW.CREATE_DATE, current_timestamp);
    NEW.MODIFY_DATE := COALESCE(NEW.MODIFY_DATE, current_timestamp);
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER TOWAR_BEFORE_INSERT BEFORE INSERT ON TOWAR
    FOR EACH ROW EXECUTE FUNCTION TOWAR_BEFORE_INSERT();
##
-- A change of the item's data marks it modified; opening it in an editor
-- (SESSION_ID) is not a change.
CREATE OR REPLACE FUNCTION TOWAR_BEFORE_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.MODIFY_DATE IS NOT DISTINCT FROM OLD.MODIFY_DATE
       AND (to_jsonb(NEW) - 'session_id' - 'modify_date')
           IS DISTINCT FROM (to_jsonb(OLD) - 'session_id' - 'modify_date') THEN
        NEW.MODIFY_DATE := current_timestamp;
    END IF;
    RETURN NEW;
END;
$$;
##
CREATE TRIGGER TOWAR_BEFORE_UPDATE BEFORE UPDATE ON TOWAR
    FOR EACH ROW EXECUTE FUNCTION TOWAR_BEFORE_UPDATE();
##
CREATE OR REPLACE FUNCTION TOWAR_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_CHRON_PREDEFINIOWANE('TOWAR', OLD.ID);
    RETURN OLD;
END;
$$;
##
CREATE TRIGGER TOWAR_BEFORE_DELETE BEFORE DELETE ON TOWAR
    FOR EACH ROW EXECUTE FUNCTION TOWAR_BEFORE_DELETE();
##
-- A new item joins every salesman's goods list that a customer assignment
-- keeps: those lists were made with every item (USTAWPROWADZACEGO), and an
-- item left off them could not be sold by that salesman at all.
CREATE OR REPLACE FUNCTION TOWAR_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.ID > 0 THEN
        INSERT INTO UZYTKOWNIK_X_FIRMA_X_TOWAR (X_UZYTKOWNIK, X_FIRMA, X_TOWAR)
        SELECT DISTINCT X.X_UZYTKOWNIK, X.X_FIRMA, NEW.ID
          FROM UZYTKOWNIK_X_FIRMA_X_TOWAR X
         WHERE X.X_TOWAR <> NEW.ID;
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER TOWAR_AFTER_INSERT AFTER INSERT ON TOWAR
    FOR EACH ROW EXECUTE FUNCTION TOWAR_AFTER_INSERT();
##
-- Links of the item that have no foreign key go with it.
CREATE OR REPLACE FUNCTION TOWAR_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM TOWAR_X_GRUPATOWAROW WHERE X_TOWAR = OLD.ID;
    DELETE FROM FIRMA_X_CENA WHERE X_TOWAR = OLD.ID;
    DELETE FROM CENNIK_X_TOWAR WHERE X_TOWAR = OLD.ID;
    DELETE FROM CECHA WHERE RODZAJ = 1 AND X_ELEMENT = OLD.ID;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER TOWAR_AFTER_DELETE AFTER DELETE ON TOWAR
    FOR EACH ROW EXECUTE FUNCTION TOWAR_AFTER_DELETE();
##
-- VAT rates (rows of VAT, highest rate first) used in a period by the
-- documents of a VAT register: 0 sales invoices and fiscal receipts, 1
-- sales invoices, 2 fiscal receipts, 3 purchase invoices; with the flag the
-- corrections of those documents (their old and new rates). Pro forma
-- invoices never count; any other register gives no rows. The period's
-- days are whole: from the first day's start to the end of the last.
CREATE OR REPLACE FUNCTION GET_VAT_REJESTR(integer, boolean, timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_REJESTR ALIAS FOR $1;
    A_KOREKTY ALIAS FOR $2;
    V_OD timestamp := $3::date;
    V_DO timestamp := $4::date + 1;
BEGIN
    IF A_REJESTR NOT IN (0, 1, 2, 3) THEN
        RETURN;
    END IF;
    IF A_REJESTR = 3 THEN
        IF COALESCE(A_KOREKTY, false) THEN
            RETURN QUERY SELECT V.* FROM VAT V
             WHERE V.ID IN (SELECT P.X_VAT FROM KFZ_X_POZYCJA P JOIN KFZ D ON D.ID = P.X_KFZ
                             WHERE D.DATA >= V_OD AND D.DATA < V_DO
                            UNION
                            SELECT P.X_VAT_OLD FROM KFZ_X_POZYCJA P JOIN KFZ D ON D.ID = P.X_KFZ
                             WHERE D.DATA >= V_OD AND D.DATA < V_DO)
             ORDER BY V.VAT DESC, V.ID;
        ELSE
            RETURN QUERY SELECT V.* FROM VAT V
             WHERE V.ID IN (SELECT P.X_VAT FROM FZ_X_POZYCJA P JOIN FZ D ON D.ID = P.X_FZ
                             WHERE D.DATA >= V_OD AND D.DATA < V_DO)
             ORDER BY V.VAT DESC, V.ID;
        END IF;
        RETURN;
    END IF;
    IF COALESCE(A_KOREKTY, false) THEN
        RETURN QUERY SELECT V.* FROM VAT V
         WHERE V.ID IN (SELECT UNNEST(ARRAY[P.X_VAT, P.X_VAT_NEW])
                          FROM KFS_X_POZYCJA P
                          JOIN KFS K ON K.ID = P.X_KFS
                          JOIN FS F ON F.ID = K.X_FS
                         WHERE K.DATA >= V_OD AND K.DATA < V_DO
                           AND NOT COALESCE(F.B_PROFORMA, false)
                           AND CASE A_REJESTR
                                   WHEN 1 THEN COALESCE(F.B_FS, false)
                                   WHEN 2 THEN COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false)
                                   ELSE COALESCE(F.B_FS, false) OR COALESCE(F.B_PF, false)
                               END)
         ORDER BY V.VAT DESC, V.ID;
    ELSE
        RETURN QUERY SELECT V.* FROM VAT V
         WHERE V.ID IN (SELECT P.X_VAT
                          FROM FS_X_POZYCJA P
                          JOIN FS F ON F.ID = P.X_FS
                         WHERE F.DATA >= V_OD AND F.DATA < V_DO
                           AND NOT COALESCE(F.B_PROFORMA, false)
                           AND CASE A_REJESTR
                                   WHEN 1 THEN COALESCE(F.B_FS, false)
                                   WHEN 2 THEN COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false)
                                   ELSE COALESCE(F.B_FS, false) OR COALESCE(F.B_PF, false)
                               END)
         ORDER BY V.VAT DESC, V.ID;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_VAT_FS(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(1, false, $1, $2); END; $$;
##
CREATE OR REPLACE FUNCTION GET_VAT_FSPF(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(2, false, $1, $2); END; $$;
##
CREATE OR REPLACE FUNCTION GET_VAT_FS_FSPF(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(0, false, $1, $2); END; $$;
##
CREATE OR REPLACE FUNCTION GET_VAT_FZ(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(3, false, $1, $2); END; $$;
##
CREATE OR REPLACE FUNCTION GET_VAT_KFS(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(1, true, $1, $2); END; $$;
##
CREATE OR REPLACE FUNCTION GET_VAT_KFSPF(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(2, true, $1, $2); END; $$;
##
CREATE OR REPLACE FUNCTION GET_VAT_KFS_KFSPF(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(0, true, $1, $2); END; $$;
##
CREATE OR REPLACE FUNCTION GET_VAT_KFZ(timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN QUERY SELECT * FROM GET_VAT_REJESTR(3, true, $1, $2); END; $$;
##
-- Suffix of a rate's columns in the register datasets: the rate's name in
-- capitals with "%", "." and blanks dropped and any other character that
-- cannot stand in a column name made "_" ("23%" -> 23, "zw" -> ZW); the
-- rate itself when the name gives nothing.
CREATE OR REPLACE FUNCTION GET_VAT_NAZWA_REJESTR(varchar, integer) RETURNS varchar
LANGUAGE sql IMMUTABLE AS
$$ SELECT COALESCE(NULLIF(regexp_replace(upper(regexp_replace(COALESCE($1, ''), '[%. ]', '', 'g')),
                                         '[^A-Z0-9_]', '_', 'g'), ''),
                   COALESCE($2::text, '')) $$;
##
-- The customer's first customer group (by link id), -1 when none.
CREATE OR REPLACE FUNCTION KEL_GET_GRUPAFIRMY_ID(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V integer;
BEGIN
    SELECT G.X_GRUPAFIRM INTO V
      FROM FIRMA_X_GRUPAFIRM G
     WHERE G.X_FIRMA = $1
     ORDER BY G.ID
     LIMIT 1;
    RETURN COALESCE(V, -1);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_GET_GRUPAFIRMY_NAZWA(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT G.NAZWA INTO V FROM GRUPAFIRM G WHERE G.ID = KEL_GET_GRUPAFIRMY_ID($1);
    RETURN V;
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_IN_GRUPATOWARU(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G
                    WHERE G.X_TOWAR = $1 AND G.X_GRUPATOWAROW = $2);
END;
$$;
##
-- (user, customer): the commission threshold percent of the assignment;
-- NULL when the customer is not assigned to the user.
CREATE OR REPLACE FUNCTION PROGPROC(integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V numeric;
BEGIN
    SELECT F.PROGPROC INTO V
      FROM FIRMA_X_UZYTKOWNIK F
     WHERE F.X_UZYTKOWNIK = $1 AND F.X_FIRMA = $2
     ORDER BY F.ID
     LIMIT 1;
    RETURN V;
END;
$$;
##
-- Bank and account of an active company account as documents print them
-- ("BANK NR KONTA: number"); '' for an inactive or unknown account. The
-- export form adds the SWIFT code.
CREATE OR REPLACE FUNCTION KEL_KONTO_BANKOWE(integer, boolean) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    K record;
    V text;
BEGIN
    SELECT * INTO K FROM KONTOBANKOWE WHERE ID = $1;
    IF NOT FOUND OR COALESCE(K.B_AKTYWNE, 1) = 0 THEN
        RETURN '';
    END IF;
    V := CONCAT_WS(' ', NULLIF(TRIM(K.BANK), ''), 'NR KONTA: ' || COALESCE(TRIM(K.NRKONTA), ''));
    IF $2 AND COALESCE(TRIM(K.SWIFT), '') <> '' THEN
        V := V || ' SWIFT: ' || TRIM(K.SWIFT);
    END IF;
    RETURN V;
END;
$$;
##
CREATE OR REPLACE FUNCTION AktywneKontoBankowe(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KONTO_BANKOWE($1, false); END; $$;
##
CREATE OR REPLACE FUNCTION AktywneKontoBankoweEksport(integer) RETURNS text
LANGUAGE plpgsql STABLE AS
$$ BEGIN RETURN KEL_KONTO_BANKOWE($1, true); END; $$;
##
CREATE OR REPLACE FUNCTION AktywneKontoBankoweMirt() RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V integer;
BEGIN
    SELECT M.X_KONTOBANKOWE INTO V FROM MIRT M LIMIT 1;
    RETURN KEL_KONTO_BANKOWE(V, false);
END;
$$;
##
-- Keeps only the newest special price (highest id) of each customer and
-- goods item; true.
CREATE OR REPLACE FUNCTION WYCZYSC_CENNIKI() RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    DELETE FROM FIRMA_X_CENA C
     WHERE EXISTS (SELECT 1 FROM FIRMA_X_CENA N
                    WHERE N.X_FIRMA = C.X_FIRMA AND N.X_TOWAR = C.X_TOWAR AND N.ID > C.ID);
    RETURN true;
END;
$$;
