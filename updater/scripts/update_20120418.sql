-- Rights limited per warehouse, the warehouses a user may use, and the
-- price a customer is offered (price choice, promotion, price list).

-- Warehouse-limited rights toggle like the plain ones. Switching one on
-- first gives the holder the plain right, since a warehouse right means
-- nothing without it; switching it off keeps the plain right.
CREATE OR REPLACE FUNCTION MAGAZYN_PRAWO_UZYTKOWNIK(integer, integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_PRAWO ALIAS FOR $2;
    A_UZYTKOWNIK ALIAS FOR $3;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('MAGAZYN_X_PRAWA_U', A_UZYTKOWNIK, A_PRAWO);
    DELETE FROM MAGAZYN_X_PRAWA
     WHERE X_MAGAZYN = A_MAGAZYN AND X_PRAWA = A_PRAWO AND X_UZYTKOWNIK = A_UZYTKOWNIK;
    IF FOUND THEN
        RETURN false;
    END IF;
    PERFORM KEL_TOGGLE_LOCK('UZYTKOWNIK_X_PRAWA', A_UZYTKOWNIK, A_PRAWO);
    IF NOT EXISTS (SELECT 1 FROM UZYTKOWNIK_X_PRAWA P
                    WHERE P.X_UZYTKOWNIK = A_UZYTKOWNIK AND P.X_PRAWA = A_PRAWO) THEN
        INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (A_UZYTKOWNIK, A_PRAWO);
    END IF;
    INSERT INTO MAGAZYN_X_PRAWA (X_UZYTKOWNIK, X_MAGAZYN, X_PRAWA)
    VALUES (A_UZYTKOWNIK, A_MAGAZYN, A_PRAWO);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION MAGAZYN_PRAWO_GRUPAUZYTKOWNIKOW(integer, integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_PRAWO ALIAS FOR $2;
    A_GRUPA ALIAS FOR $3;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('MAGAZYN_X_PRAWA_GU', A_GRUPA, A_PRAWO);
    DELETE FROM MAGAZYN_X_PRAWA
     WHERE X_MAGAZYN = A_MAGAZYN AND X_PRAWA = A_PRAWO AND X_GRUPAUZYTKOWNIKOW = A_GRUPA;
    IF FOUND THEN
        RETURN false;
    END IF;
    PERFORM KEL_TOGGLE_LOCK('GRUPAUZYTKOWNIKOW_X_PRAWA', A_GRUPA, A_PRAWO);
    IF NOT EXISTS (SELECT 1 FROM GRUPAUZYTKOWNIKOW_X_PRAWA P
                    WHERE P.X_GRUPAUZYTKOWNIKOW = A_GRUPA AND P.X_PRAWA = A_PRAWO) THEN
        INSERT INTO GRUPAUZYTKOWNIKOW_X_PRAWA (X_GRUPAUZYTKOWNIKOW, X_PRAWA) VALUES (A_GRUPA, A_PRAWO);
    END IF;
    INSERT INTO MAGAZYN_X_PRAWA (X_GRUPAUZYTKOWNIKOW, X_MAGAZYN, X_PRAWA)
    VALUES (A_GRUPA, A_MAGAZYN, A_PRAWO);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION MAGAZYN_PRAWO_GRUPAPRAW(integer, integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_MAGAZYN ALIAS FOR $1;
    A_PRAWO ALIAS FOR $2;
    A_GRUPA ALIAS FOR $3;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('MAGAZYN_X_PRAWA_GP', A_GRUPA, A_PRAWO);
    DELETE FROM MAGAZYN_X_PRAWA
     WHERE X_MAGAZYN = A_MAGAZYN AND X_PRAWA = A_PRAWO AND X_GRUPAPRAW = A_GRUPA;
    IF FOUND THEN
        RETURN false;
    END IF;
    PERFORM KEL_TOGGLE_LOCK('GRUPAPRAW_X_PRAWA', A_GRUPA, A_PRAWO);
    IF NOT EXISTS (SELECT 1 FROM GRUPAPRAW_X_PRAWA P
                    WHERE P.X_GRUPAPRAW = A_GRUPA AND P.X_PRAWA = A_PRAWO) THEN
        INSERT INTO GRUPAPRAW_X_PRAWA (X_GRUPAPRAW, X_PRAWA) VALUES (A_GRUPA, A_PRAWO);
    END IF;
    INSERT INTO MAGAZYN_X_PRAWA (X_GRUPAPRAW, X_MAGAZYN, X_PRAWA)
    VALUES (A_GRUPA, A_MAGAZYN, A_PRAWO);
    RETURN true;
END;
$$;
##
-- Warehouses a user may use for a right: all for the built-in
-- administrator (a negative id) and for a user without warehouse limits;
-- otherwise those granted to the user, to one of the user's groups, or to
-- a rights group the user holds (the program's rights engine reads the
-- same three paths).
CREATE OR REPLACE FUNCTION GET_MAGAZYN(integer, integer) RETURNS SETOF MAGAZYN
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_UZYTKOWNIK ALIAS FOR $1;
    A_PRAWO ALIAS FOR $2;
    V_LIMIT boolean;
BEGIN
    SELECT U.B_MAGAZYN_PRAWA INTO V_LIMIT FROM UZYTKOWNIK U WHERE U.ID = A_UZYTKOWNIK;
    IF A_UZYTKOWNIK < 0 OR NOT COALESCE(V_LIMIT, false) THEN
        RETURN QUERY SELECT M.* FROM MAGAZYN M ORDER BY M.ID;
        RETURN;
    END IF;
    RETURN QUERY
        SELECT M.* FROM MAGAZYN M
         WHERE EXISTS (
               SELECT 1 FROM MAGAZYN_X_PRAWA P
                WHERE P.X_MAGAZYN = M.ID AND P.X_PRAWA = A_PRAWO AND P.ID > 0
                  AND (P.X_UZYTKOWNIK = A_UZYTKOWNIK
                       OR P.X_GRUPAUZYTKOWNIKOW IN (SELECT G.X_GRUPAUZYTKOWNIKOW
                                                      FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW G
                                                     WHERE G.X_UZYTKOWNIK = A_UZYTKOWNIK)
                       OR P.X_GRUPAPRAW IN (SELECT G.X_GRUPAPRAW
                                              FROM UZYTKOWNIK_X_GRUPAPRAW G
                                             WHERE G.X_UZYTKOWNIK = A_UZYTKOWNIK)))
         ORDER BY M.ID;
END;
$$;
##
-- A customer has one price list: the link is replaced, not added.
CREATE OR REPLACE FUNCTION INSERT_OR_UPDATE_FIRMA_X_CENNIK(integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_ID integer;
BEGIN
    INSERT INTO FIRMA_X_CENNIK (X_FIRMA, X_CENNIK) VALUES ($1, $2)
    ON CONFLICT (X_FIRMA) DO UPDATE SET X_CENNIK = EXCLUDED.X_CENNIK
    RETURNING ID INTO V_ID;
    RETURN V_ID;
END;
$$;
##
-- Selling price from a purchase price and a whole-percent markup when the
-- markup flag is set, else the given price.
CREATE OR REPLACE FUNCTION CENA_TOWARU(numeric, numeric, boolean, integer) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN COALESCE($3, false)
               THEN round($2 * (1 + $4::numeric / 100), 2)
               ELSE $1 END $$;
##
-- Price proposal of a goods item for a customer, net or gross, by the
-- customer's price choice: 3 the item's price in the customer's price list
-- (0 when the list lacks it, even during a promotion); otherwise the
-- promotional price while the promotion is on; otherwise price A, B or C
-- for the choices 0, 1, 2 and price A for any other (or unknown) choice.
CREATE OR REPLACE FUNCTION KEL_CENA_TOWAR_FIRMA(integer, integer, boolean) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    A_FIRMA ALIAS FOR $2;
    A_BRUTTO ALIAS FOR $3;
    V_WYBOR integer;
    V_CENA numeric;
    T record;
BEGIN
    SELECT F.D_CENA INTO V_WYBOR FROM FIRMA F WHERE F.ID = A_FIRMA;
    IF V_WYBOR = 3 THEN
        SELECT CASE WHEN A_BRUTTO THEN C.CENABRUTTO ELSE C.CENANETTO END INTO V_CENA
          FROM FIRMA_X_CENNIK L
          JOIN CENNIK_X_TOWAR C ON C.X_CENNIK = L.X_CENNIK
         WHERE L.X_FIRMA = A_FIRMA AND C.X_TOWAR = A_TOWAR
         ORDER BY C.ID DESC
         LIMIT 1;
        RETURN round(COALESCE(V_CENA, 0), 2);
    END IF;

    SELECT * INTO T FROM TOWAR WHERE ID = A_TOWAR;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF COALESCE(T.B_CENA_PROMOCYJNA, false) THEN
        V_CENA := CASE WHEN A_BRUTTO THEN T.CENA_PROMOCYJNA_BRUTTO ELSE T.CENA_PROMOCYJNA END;
        IF V_CENA IS NOT NULL THEN
            RETURN round(V_CENA, 2);
        END IF;
    END IF;
    V_CENA := CASE COALESCE(V_WYBOR, 0)
                  WHEN 1 THEN CASE WHEN A_BRUTTO THEN T.CENABRUTTO_1 ELSE T.CENA_1 END
                  WHEN 2 THEN CASE WHEN A_BRUTTO THEN T.CENABRUTTO_2 ELSE T.CENA_2 END
                  ELSE CASE WHEN A_BRUTTO THEN T.CENABRUTTO ELSE T.CENA END
              END;
    RETURN round(V_CENA, 2);
END;
$$;
##
CREATE OR REPLACE FUNCTION CENA_TOWAR_FIRMA(integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_CENA_TOWAR_FIRMA($1, $2, false);
END;
$$;
##
CREATE OR REPLACE FUNCTION CENABRUTTO_TOWAR_FIRMA(integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_CENA_TOWAR_FIRMA($1, $2, true);
END;
$$;
