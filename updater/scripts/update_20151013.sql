-- Expiry dates of the stock: the layers that make up the stock of every
-- goods item in a warehouse, each with the expiry date of the receipt or
-- stocktaking line it came from (through moves, of their first source).

-- Expiry date of a source line (receipt or stocktaking; a move line is
-- followed back to its first source).
CREATE OR REPLACE FUNCTION GET_DATA_WAZNOSCI_MM(integer, integer) RETURNS timestamp
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_TYP integer := $1;
    V_ID integer := $2;
BEGIN
    IF V_TYP = 9 THEN
        V_TYP := KEL_TYPZRODLAWYDANIA_MM($2);
        V_ID := KEL_ZRODLOWYDANIA_MM($2);
    END IF;
    IF V_TYP = 10 THEN
        RETURN (SELECT X.DATA_WAZNOSCI FROM PZ_X_TOWAR X WHERE X.ID = V_ID);
    ELSIF V_TYP = 14 THEN
        RETURN (SELECT X.DATA_WAZNOSCI FROM IW_X_TOWAR X WHERE X.ID = V_ID);
    END IF;
    RETURN NULL;
END;
$$;
##
-- Expiry date carried by a move line.
CREATE OR REPLACE FUNCTION GET_DATA_WAZNOSCI_MM(integer) RETURNS timestamp
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN GET_DATA_WAZNOSCI_MM(9, $1);
END;
$$;
##
-- For every stock row of the warehouse: the newest sources that make up
-- its stock as last recomputed, oldest first, each with what it still
-- holds (the newest listed with only what the stock leaves for it), its
-- price and expiry date; a stock beyond all sources is one more row with
-- no source and no date, at the last price listed (the goods' purchase
-- price when none is).
CREATE OR REPLACE FUNCTION KEL_DATA_WAZNOSCI_TOWARU(integer) RETURNS SETOF TYPE_DATA_WAZNOSCI_TOWARU
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    M record;
    S record;
    V_RESZTA numeric;
    V_NR integer;
    V_CENA numeric;
    R TYPE_DATA_WAZNOSCI_TOWARU;
BEGIN
    FOR M IN SELECT T.X_TOWAR, T.X_MAGAZYN, T.ILOSC FROM TOWAR_X_MAGAZYN T
              WHERE T.X_MAGAZYN = $1 AND T.ILOSC > 0 ORDER BY T.X_TOWAR LOOP
        V_RESZTA := M.ILOSC;
        V_NR := 0;
        V_CENA := NULL;
        FOR S IN SELECT Z.*, row_number() OVER () AS NR
                   FROM KEL_KOSZT_ZRODLA(M.ILOSC, M.X_TOWAR, M.X_MAGAZYN, NULL, 0, 0, 3) Z
                  ORDER BY NR DESC LOOP
            EXIT WHEN V_RESZTA <= 0;
            V_NR := V_NR + 1;
            V_CENA := round(S.CENA, 2);
            R.ID := V_NR;
            R.X_TOWAR := M.X_TOWAR;
            R.X_MAGAZYN := M.X_MAGAZYN;
            R.ILOSC := LEAST(S.ILOSC, V_RESZTA);
            R.CENAZAKUPU := V_CENA;
            R.KOSZT := round(V_CENA * R.ILOSC, 2);
            R.DATA_WAZNOSCI := GET_DATA_WAZNOSCI_MM(S.TYP, S.ID)::date;
            R.TYPDOKUMENTU := S.TYP;
            R.X_DOKUMENT_X_TOWAR := S.ID;
            IF S.TYP = 9 THEN
                R.TYPDOKUMENTUZRODLA := KEL_TYPZRODLAWYDANIA_MM(S.ID);
                R.X_DOKUMENTZRODLO_X_TOWAR := KEL_ZRODLOWYDANIA_MM(S.ID);
            ELSE
                R.TYPDOKUMENTUZRODLA := S.TYP;
                R.X_DOKUMENTZRODLO_X_TOWAR := S.ID;
            END IF;
            R.WYD_TYP := 0;
            RETURN NEXT R;
            V_RESZTA := V_RESZTA - R.ILOSC;
        END LOOP;
        IF V_RESZTA > 0 THEN
            IF V_CENA IS NULL THEN
                SELECT round(COALESCE(T.CENA_ZAKUPU, 0), 2) INTO V_CENA FROM TOWAR T WHERE T.ID = M.X_TOWAR;
            END IF;
            R.ID := V_NR + 1;
            R.X_TOWAR := M.X_TOWAR;
            R.X_MAGAZYN := M.X_MAGAZYN;
            R.ILOSC := V_RESZTA;
            R.CENAZAKUPU := COALESCE(V_CENA, 0);
            R.KOSZT := round(COALESCE(V_CENA, 0) * V_RESZTA, 2);
            R.DATA_WAZNOSCI := NULL;
            R.TYPDOKUMENTU := 0;
            R.X_DOKUMENT_X_TOWAR := 0;
            R.TYPDOKUMENTUZRODLA := 0;
            R.X_DOKUMENTZRODLO_X_TOWAR := 0;
            R.WYD_TYP := 0;
            RETURN NEXT R;
        END IF;
    END LOOP;
END;
$$;
##
-- The same for every warehouse of a list of IDs.
CREATE OR REPLACE FUNCTION KEL_DATA_WAZNOSCI_TOWARU(text, char) RETURNS SETOF TYPE_DATA_WAZNOSCI_TOWARU
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    G record;
BEGIN
    FOR G IN SELECT DISTINCT I.ID FROM GET_IDS($1, $2::varchar) I ORDER BY I.ID LOOP
        RETURN QUERY SELECT * FROM KEL_DATA_WAZNOSCI_TOWARU(G.ID);
    END LOOP;
END;
$$;
