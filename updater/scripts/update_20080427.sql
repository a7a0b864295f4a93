-- Lookups behind the invoice and issue windows: the links between invoice
-- lines and issue lines as text, renumbering invoice lines by symbol, the
-- issue warehouse of invoice and purchase-correction lines, the text of a
-- lease invoice line, and the one-off grant of the rights 50 to 57.

-- The invoice lines an issue line delivers, as "FS 3/2017 poz. 2", several
-- joined by ", "; '' when the issue line serves none.
CREATE OR REPLACE FUNCTION GET_POZYCJA_FS(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT string_agg(KEL_FS_NR(F.ID) || ' poz. ' || COALESCE(L.LP::text, '?'), ', '
                      ORDER BY F.IDX, F.ID, L.LP, L.ID)
      INTO V
      FROM WZ_X_TOWAR W
      JOIN FS_X_POZYCJA L ON L.ID = W.X_FS_X_POZYCJA
      JOIN FS F ON F.ID = L.X_FS
     WHERE W.ID = $1;
    RETURN COALESCE(V, '');
END;
$$;
##
-- The issue lines that deliver an invoice line, as "WZ 5/2017 poz. 1",
-- several joined by ", " in the order of the issues; '' when none.
CREATE OR REPLACE FUNCTION GET_POZYCJA_WZ(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT string_agg(KEL_DOC_NR(11, Z.TYP_WYDANIA, Z.NR) || ' poz. ' || COALESCE(W.LP::text, '?'), ', '
                      ORDER BY Z.DATA, Z.ID, W.LP, W.ID)
      INTO V
      FROM WZ_X_TOWAR W
      JOIN WZ Z ON Z.ID = W.X_WZ
     WHERE W.X_FS_X_POZYCJA = $1;
    RETURN COALESCE(V, '');
END;
$$;
##
-- Lines numbered 1, 2, 3 in the order of the goods symbols, then of their
-- current numbers and ids; returns the number of lines.
CREATE OR REPLACE FUNCTION POZYCJE_FS_SORT(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE FS_X_POZYCJA L SET LP = N.NR
      FROM (SELECT X.ID,
                   row_number() OVER (ORDER BY T.SYMBOL NULLS LAST, X.LP NULLS LAST, X.ID)::integer AS NR
              FROM FS_X_POZYCJA X LEFT JOIN TOWAR T ON T.ID = X.X_TOWAR
             WHERE X.X_FS = $1) N
     WHERE L.ID = N.ID AND L.LP IS DISTINCT FROM N.NR;
    RETURN (SELECT COUNT(*) FROM FS_X_POZYCJA X WHERE X.X_FS = $1);
END;
$$;
##
-- The one warehouse holding stock (above 0) of a goods item before a time
-- stamp; 0 when several do, -1 when none does or the goods are unknown.
CREATE OR REPLACE FUNCTION KEL_MAGAZYN_ZE_STANEM(integer, timestamp) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_ILE integer;
    V_MAGAZYN integer;
BEGIN
    IF $1 IS NULL THEN
        RETURN -1;
    END IF;
    SELECT COUNT(*), MIN(M.ID) INTO V_ILE, V_MAGAZYN
      FROM MAGAZYN M
     WHERE KEL_STAN_TOWARU_PRZED(M.ID, $1, $2) > 0;
    RETURN CASE WHEN V_ILE = 0 THEN -1 WHEN V_ILE = 1 THEN V_MAGAZYN ELSE 0 END;
END;
$$;
##
CREATE OR REPLACE FUNCTION POZYCJA_FS_ZNAJDZ_MAGAZYN(integer, timestamp) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_MAGAZYN_ZE_STANEM((SELECT L.X_TOWAR FROM FS_X_POZYCJA L WHERE L.ID = $1), $2);
END;
$$;
##
CREATE OR REPLACE FUNCTION POZYCJA_KFZ_ZNAJDZ_MAGAZYN(integer, timestamp) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_MAGAZYN_ZE_STANEM((SELECT L.X_TOWAR FROM KFZ_X_POZYCJA L WHERE L.ID = $1), $2);
END;
$$;
##
-- Goods lines of a document without a warehouse (NULL or not above 0) get
-- the one warehouse that holds their goods before the document's date;
-- lines whose goods lie in several warehouses or in none stay for the user
-- to choose. True when no goods line is left without a warehouse. Lines,
-- documents and the lines' key of their document are given as names, for
-- the invoice and the purchase correction work alike.
CREATE OR REPLACE FUNCTION KEL_PRZYPISZ_MAGAZYN_POZYCJI(regclass, regclass, varchar, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_POZYCJE ALIAS FOR $1;
    A_DOKUMENTY ALIAS FOR $2;
    A_KLUCZ ALIAS FOR $3;
    A_ID ALIAS FOR $4;
    V boolean;
BEGIN
    EXECUTE format('UPDATE %1$s L SET X_MAGAZYN = S.MAGAZYN '
                   '  FROM (SELECT X.ID, KEL_MAGAZYN_ZE_STANEM(X.X_TOWAR, COALESCE(D.DATA, localtimestamp)) AS MAGAZYN '
                   '          FROM %1$s X '
                   '          JOIN %2$s D ON D.ID = X.%3$I '
                   '          JOIN TOWAR T ON T.ID = X.X_TOWAR '
                   '         WHERE X.%3$I = $1 AND COALESCE(X.X_MAGAZYN, 0) <= 0 AND COALESCE(T.B_USLUGA, 0) = 0) S '
                   ' WHERE L.ID = S.ID AND S.MAGAZYN > 0',
                   A_POZYCJE, A_DOKUMENTY, lower(A_KLUCZ))
      USING A_ID;
    EXECUTE format('SELECT NOT EXISTS (SELECT 1 FROM %1$s X JOIN TOWAR T ON T.ID = X.X_TOWAR '
                   '                    WHERE X.%2$I = $1 AND COALESCE(X.X_MAGAZYN, 0) <= 0 '
                   '                      AND COALESCE(T.B_USLUGA, 0) = 0)',
                   A_POZYCJE, lower(A_KLUCZ))
      INTO V
      USING A_ID;
    RETURN V;
END;
$$;
##
-- An invoice's goods lines, by the invoice date.
CREATE OR REPLACE FUNCTION PRZYPISZ_MAGAZYN_POZYCJA_FS(integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    RETURN KEL_PRZYPISZ_MAGAZYN_POZYCJI('FS_X_POZYCJA', 'FS', 'X_FS', $1);
END;
$$;
##
-- A purchase correction's goods lines, by its date.
CREATE OR REPLACE FUNCTION PRZYPISZ_MAGAZYN_POZYCJA_KFZ(integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    RETURN KEL_PRZYPISZ_MAGAZYN_POZYCJI('KFZ_X_POZYCJA', 'KFZ', 'X_KFZ', $1);
END;
$$;
##
-- Text of an invoice line that bills a lease: the period of its first
-- settlement row, then one row per leased goods item held (quantity above
-- 0): name, pieces and the price per day, each row after CR LF. Dates as
-- YYYY-MM-DD, prices with two decimals and a point. Without a settlement
-- row (or without held goods) the line's goods name.
CREATE OR REPLACE FUNCTION get_towar_fs_x_pozycja(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
    V text := NULL;
BEGIN
    FOR R IN
        SELECT S.DATAOD, S.DATADO, T.NAZWA, P.ILOSC, P.CENANETTO
          FROM DZ_ROZLICZENIE S
          JOIN DZ_X_POZYCJA P ON P.X_DZ = S.X_DZ AND P.ILOSC > 0
          JOIN TOWAR T ON T.ID = P.X_TOWAR
         WHERE S.X_FS_X_POZYCJA = $1
         ORDER BY S.DATAOD, S.ID, P.ID
    LOOP
        IF V IS NULL THEN
            V := 'Dzierżawa od ' || COALESCE(to_char(R.DATAOD, 'YYYY-MM-DD'), '')
                 || ' do ' || COALESCE(to_char(R.DATADO, 'YYYY-MM-DD'), '');
        END IF;
        V := V || chr(13) || chr(10) || COALESCE(R.NAZWA, '') || ' ('
             || COALESCE(round(R.ILOSC)::text, '0') || ' szt. x '
             || to_char(COALESCE(R.CENANETTO, 0), 'FM999999999999990.00') || ' zł/dz. )';
    END LOOP;
    IF V IS NULL THEN
        SELECT T.NAZWA INTO V FROM FS_X_POZYCJA L JOIN TOWAR T ON T.ID = L.X_TOWAR WHERE L.ID = $1;
    END IF;
    -- The text is stored in DZ_ROZLICZENIE.TRESC, varchar(2000).
    RETURN left(V, 2000);
END;
$$;
##
-- One-off grant of the rights 50 to 57 to every user named in the rights
-- table of old installations, UPRAWNIENIA (its user column X_UZYTKOWNIK).
-- A database without that table, or without those rights in PRAWA, gets
-- nothing. Returns the number of rights given; calling it again gives 0.
CREATE OR REPLACE FUNCTION SET_UPR16() RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_TABELA regclass := to_regclass('uprawnienia');
    V_ILE integer := 0;
BEGIN
    IF V_TABELA IS NULL THEN
        RETURN 0;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_attribute A
                    WHERE A.attrelid = V_TABELA AND A.attname = 'x_uzytkownik' AND NOT A.attisdropped) THEN
        RETURN 0;
    END IF;
    EXECUTE format('INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) '
                   'SELECT DISTINCT U.ID, P.ID '
                   '  FROM %s O JOIN UZYTKOWNIK U ON U.ID = O.X_UZYTKOWNIK '
                   ' CROSS JOIN PRAWA P '
                   ' WHERE P.ID BETWEEN 50 AND 57 '
                   '   AND NOT EXISTS (SELECT 1 FROM UZYTKOWNIK_X_PRAWA X '
                   '                    WHERE X.X_UZYTKOWNIK = U.ID AND X.X_PRAWA = P.ID)', V_TABELA);
    GET DIAGNOSTICS V_ILE = ROW_COUNT;
    RETURN V_ILE;
END;
$$;
