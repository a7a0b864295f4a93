-- Checks of issues against their invoices and returns, line renumbering of
-- warehouse documents and the carton rows of issues.

-- An invoice line is fully issued when it is a service, or when the
-- quantity of its goods item over all lines of its invoice does not exceed
-- the quantity of that item over the lines of the invoice's issues.
CREATE OR REPLACE FUNCTION SPRAWDZ_WYDANIE_DO_FS_X_POZYCJA(integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_FS integer;
    V_TOWAR integer;
    V_USLUGA integer;
    V_NA_FS numeric;
    V_WYDANO numeric;
BEGIN
    SELECT P.X_FS, P.X_TOWAR, COALESCE(T.B_USLUGA, 0) INTO V_FS, V_TOWAR, V_USLUGA
      FROM FS_X_POZYCJA P LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
     WHERE P.ID = $1;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    IF V_USLUGA > 0 THEN
        RETURN true;
    END IF;
    SELECT COALESCE(SUM(P.ILOSC), 0) INTO V_NA_FS
      FROM FS_X_POZYCJA P WHERE P.X_FS = V_FS AND P.X_TOWAR = V_TOWAR;
    SELECT COALESCE(SUM(L.ILOSC), 0) INTO V_WYDANO
      FROM WZ_X_FS X JOIN WZ_X_TOWAR L ON L.X_WZ = X.X_WZ
     WHERE X.X_FS = V_FS AND L.X_TOWAR = V_TOWAR;
    RETURN V_NA_FS <= V_WYDANO;
END;
$$;
##
-- Advance and pro forma invoices issue nothing; others are fully issued when
-- every line is.
CREATE OR REPLACE FUNCTION SPRAWDZ_WYDANIE_DO_FS(integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_ZALICZKA boolean;
    V_PROFORMA boolean;
BEGIN
    SELECT COALESCE(F.B_ZALICZKA, false), COALESCE(F.B_PROFORMA, false)
      INTO V_ZALICZKA, V_PROFORMA
      FROM FS F WHERE F.ID = $1;
    IF V_ZALICZKA OR V_PROFORMA THEN
        RETURN true;
    END IF;
    RETURN NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA P
                        WHERE P.X_FS = $1 AND NOT SPRAWDZ_WYDANIE_DO_FS_X_POZYCJA(P.ID));
END;
$$;
##
-- Quantity of an invoice line's goods still to issue from a warehouse: the
-- item's quantity over the invoice's lines of that warehouse or of none,
-- less what the invoice's issues from that warehouse hold; 0 for services.
CREATE OR REPLACE FUNCTION SPRAWDZ_WYDANIE_DO_FS_X_POZYCJA_ILOSC(integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_FS integer;
    V_TOWAR integer;
    V_USLUGA integer;
    V_NA_FS numeric;
    V_WYDANO numeric;
BEGIN
    SELECT P.X_FS, P.X_TOWAR, COALESCE(T.B_USLUGA, 0) INTO V_FS, V_TOWAR, V_USLUGA
      FROM FS_X_POZYCJA P LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
     WHERE P.ID = $1;
    IF NOT FOUND OR V_USLUGA > 0 THEN
        RETURN CAST(0 AS numeric(15,3));
    END IF;
    SELECT COALESCE(SUM(P.ILOSC), 0) INTO V_NA_FS
      FROM FS_X_POZYCJA P
     WHERE P.X_FS = V_FS AND P.X_TOWAR = V_TOWAR
       AND (P.X_MAGAZYN = $2 OR COALESCE(P.X_MAGAZYN, 0) = 0);
    SELECT COALESCE(SUM(L.ILOSC), 0) INTO V_WYDANO
      FROM WZ_X_FS X
      JOIN WZ W ON W.ID = X.X_WZ
      JOIN WZ_X_TOWAR L ON L.X_WZ = W.ID
     WHERE X.X_FS = V_FS AND L.X_TOWAR = V_TOWAR AND W.X_MAGAZYN = $2;
    RETURN CAST(V_NA_FS - V_WYDANO AS numeric(15,3));
END;
$$;
##
CREATE OR REPLACE FUNCTION SPRAWDZ_BRAK_POZYCJI_SPRZEDAZY_DLA_WYDANIA(integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN EXISTS (SELECT 1 FROM WZ_X_TOWAR L WHERE L.X_WZ = $1 AND L.X_FS_X_POZYCJA IS NULL);
END;
$$;
##
-- An issue line is fully returned when receipt lines give it back: with
-- MIRT.ZKART by their own quantities, otherwise by the quantity of the
-- item on the return receipt of the first of them against the item's
-- quantity on the whole issue.
CREATE OR REPLACE FUNCTION SPRAWDZ_ZWROT_DO_WZ_X_TOWAR(integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_ZKART boolean;
    V_WZ integer;
    V_TOWAR integer;
    V_ILOSC numeric;
    V_PZ integer;
    V_ZWROCONO numeric;
BEGIN
    IF NOT EXISTS (SELECT 1 FROM PZ_X_TOWAR P WHERE P.X_WZ_X_TOWAR = $1) THEN
        RETURN false;
    END IF;
    SELECT L.X_WZ, L.X_TOWAR, COALESCE(L.ILOSC, 0) INTO V_WZ, V_TOWAR, V_ILOSC
      FROM WZ_X_TOWAR L WHERE L.ID = $1;
    SELECT M.ZKART INTO V_ZKART FROM MIRT M LIMIT 1;
    IF COALESCE(V_ZKART, false) THEN
        SELECT COALESCE(SUM(P.ILOSC), 0) INTO V_ZWROCONO FROM PZ_X_TOWAR P WHERE P.X_WZ_X_TOWAR = $1;
        RETURN V_ZWROCONO >= V_ILOSC;
    END IF;
    SELECT P.X_PZ INTO V_PZ FROM PZ_X_TOWAR P WHERE P.X_WZ_X_TOWAR = $1 ORDER BY P.ID LIMIT 1;
    SELECT COALESCE(SUM(P.ILOSC), 0) INTO V_ZWROCONO
      FROM PZ_X_TOWAR P WHERE P.X_PZ = V_PZ AND P.X_TOWAR = V_TOWAR;
    SELECT COALESCE(SUM(L.ILOSC), 0) INTO V_ILOSC
      FROM WZ_X_TOWAR L WHERE L.X_WZ = V_WZ AND L.X_TOWAR = V_TOWAR;
    RETURN V_ZWROCONO >= V_ILOSC;
END;
$$;
##
-- 0 for internal issues, returns to suppliers, issues without lines and
-- fully returned issues; 1 when some lines are returned; 2 when none is.
CREATE OR REPLACE FUNCTION SPRAWDZ_ZWROT_DO_WZ(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_TYP integer;
    V_WSZYSTKIE integer;
    V_ZWROCONE integer;
BEGIN
    SELECT W.TYP_WYDANIA INTO V_TYP FROM WZ W WHERE W.ID = $1;
    IF V_TYP IN (1, 2) THEN
        RETURN 0;
    END IF;
    SELECT COUNT(*), COUNT(*) FILTER (WHERE SPRAWDZ_ZWROT_DO_WZ_X_TOWAR(L.ID))
      INTO V_WSZYSTKIE, V_ZWROCONE
      FROM WZ_X_TOWAR L WHERE L.X_WZ = $1;
    IF V_WSZYSTKIE = 0 OR V_ZWROCONE = V_WSZYSTKIE THEN
        RETURN 0;
    ELSIF V_ZWROCONE > 0 THEN
        RETURN 1;
    END IF;
    RETURN 2;
END;
$$;
##
-- Shown number of the issue a customer return gives back ('' when none).
CREATE OR REPLACE FUNCTION NrWZ_ZZ(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) INTO V
      FROM WZ W
     WHERE W.ID = COALESCE((SELECT Z.X_WZ FROM ZZ_X_WZ Z WHERE Z.X_PZ = $1 ORDER BY Z.ID LIMIT 1),
                           (SELECT P.X_WZ FROM PZ P WHERE P.ID = $1));
    RETURN COALESCE(V, '');
END;
$$;
##
-- Shown number of the sales correction linked to a return ('' when none).
CREATE OR REPLACE FUNCTION NrKFS_ZZ(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT KEL_DOC_NR(5, 0, K.NR) INTO V
      FROM PZ_X_KFS X JOIN KFS K ON K.ID = X.X_KFS
     WHERE X.X_PZ = $1
     ORDER BY X.ID
     LIMIT 1;
    RETURN COALESCE(V, '');
END;
$$;
##
-- Number of sales and purchase documents linked to a receipt.
CREATE OR REPLACE FUNCTION IleSprzedazZakupDoPz(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN (SELECT COUNT(*) FROM PZ_X_FS X WHERE X.X_PZ = $1)
         + (SELECT COUNT(*) FROM PZ_X_FZ X WHERE X.X_PZ = $1)
         + (SELECT COUNT(*) FROM PZ_X_KFS X WHERE X.X_PZ = $1)
         + (SELECT COUNT(*) FROM PZ_X_KFZ X WHERE X.X_PZ = $1);
END;
$$;
##
-- Renumbering: the lines of one document become 1, 2, 3 in the order of
-- their line numbers, then ids; only lines whose number changes are
-- written. Returns the number of lines.
CREATE OR REPLACE FUNCTION POZYCJE_PZ(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE PZ_X_TOWAR L SET LP = N.NR
      FROM (SELECT X.ID, row_number() OVER (ORDER BY X.LP NULLS LAST, X.ID)::integer AS NR
              FROM PZ_X_TOWAR X WHERE X.X_PZ = $1) N
     WHERE L.ID = N.ID AND L.LP IS DISTINCT FROM N.NR;
    RETURN (SELECT COUNT(*) FROM PZ_X_TOWAR X WHERE X.X_PZ = $1);
END;
$$;
##
CREATE OR REPLACE FUNCTION POZYCJE_WZ(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE WZ_X_TOWAR L SET LP = N.NR
      FROM (SELECT X.ID, row_number() OVER (ORDER BY X.LP NULLS LAST, X.ID)::integer AS NR
              FROM WZ_X_TOWAR X WHERE X.X_WZ = $1) N
     WHERE L.ID = N.ID AND L.LP IS DISTINCT FROM N.NR;
    RETURN (SELECT COUNT(*) FROM WZ_X_TOWAR X WHERE X.X_WZ = $1);
END;
$$;
##
CREATE OR REPLACE FUNCTION POZYCJE_MM(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE MM_X_TOWAR L SET LP = N.NR
      FROM (SELECT X.ID, row_number() OVER (ORDER BY X.LP NULLS LAST, X.ID)::integer AS NR
              FROM MM_X_TOWAR X WHERE X.X_MM = $1) N
     WHERE L.ID = N.ID AND L.LP IS DISTINCT FROM N.NR;
    RETURN (SELECT COUNT(*) FROM MM_X_TOWAR X WHERE X.X_MM = $1);
END;
$$;
##
CREATE OR REPLACE FUNCTION POZYCJE_IW(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE IW_X_TOWAR L SET LP = N.NR
      FROM (SELECT X.ID, row_number() OVER (ORDER BY X.LP NULLS LAST, X.ID)::integer AS NR
              FROM IW_X_TOWAR X WHERE X.X_IW = $1) N
     WHERE L.ID = N.ID AND L.LP IS DISTINCT FROM N.NR;
    RETURN (SELECT COUNT(*) FROM IW_X_TOWAR X WHERE X.X_IW = $1);
END;
$$;
##
-- Renumbers the lines of every issue linked to a sales invoice; returns the
-- number of lines.
CREATE OR REPLACE FUNCTION PrzenumerujWszystkieWZ(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V integer := 0;
    R record;
BEGIN
    FOR R IN SELECT DISTINCT X.X_WZ FROM WZ_X_FS X WHERE X.X_FS = $1 ORDER BY 1 LOOP
        V := V + POZYCJE_WZ(R.X_WZ);
    END LOOP;
    RETURN V;
END;
$$;
##
CREATE OR REPLACE FUNCTION PrzenumerujWszystkieWZDlaZO(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V integer := 0;
    R record;
BEGIN
    FOR R IN SELECT DISTINCT X.X_WZ FROM WZ_X_ZO X WHERE X.X_ZO = $1 ORDER BY 1 LOOP
        V := V + POZYCJE_WZ(R.X_WZ);
    END LOOP;
    RETURN V;
END;
$$;
##
-- Carton rows of an issue from the distinct carton numbers of its lines
-- (numbers it has already are kept). Returns the number of rows added.
CREATE OR REPLACE FUNCTION UtworzKartony(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V integer;
BEGIN
    INSERT INTO WZ_KARTON (X_WZ, NRKARTONU)
    SELECT DISTINCT $1, L.NRKARTONU
      FROM WZ_X_TOWAR L
     WHERE L.X_WZ = $1 AND L.NRKARTONU IS NOT NULL AND L.NRKARTONU <> 0
       AND NOT EXISTS (SELECT 1 FROM WZ_KARTON K WHERE K.X_WZ = $1 AND K.NRKARTONU = L.NRKARTONU)
     ORDER BY 2;
    GET DIAGNOSTICS V = ROW_COUNT;
    RETURN V;
END;
$$;
##
-- Cartons 1 to n of an issue (numbers it has already are kept).
CREATE OR REPLACE FUNCTION UtworzKartony(integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V integer;
BEGIN
    INSERT INTO WZ_KARTON (X_WZ, NRKARTONU)
    SELECT $1, N
      FROM generate_series(1, COALESCE($2, 0)) AS N
     WHERE NOT EXISTS (SELECT 1 FROM WZ_KARTON K WHERE K.X_WZ = $1 AND K.NRKARTONU = N)
     ORDER BY N;
    GET DIAGNOSTICS V = ROW_COUNT;
    RETURN V;
END;
$$;
##
-- Adds the cartons the lines use and removes those no line uses any more.
-- Returns the number of cartons the issue has afterwards.
CREATE OR REPLACE FUNCTION AktualizujKartony(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    PERFORM UtworzKartony($1);
    DELETE FROM WZ_KARTON K
     WHERE K.X_WZ = $1
       AND NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR L WHERE L.X_WZ = $1 AND L.NRKARTONU = K.NRKARTONU);
    RETURN (SELECT COUNT(*) FROM WZ_KARTON K WHERE K.X_WZ = $1);
END;
$$;
##
-- Linking an issue to a sales order, or unlinking it, changes what the
-- order still has to issue.
CREATE OR REPLACE FUNCTION WZ_X_ZO_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.X_ZO IS NOT NULL THEN
        PERFORM ZO_REALIZACJA(NEW.X_ZO);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER WZ_X_ZO_AFTER_INSERT AFTER INSERT ON WZ_X_ZO
    FOR EACH ROW EXECUTE FUNCTION WZ_X_ZO_AFTER_INSERT();
##
CREATE OR REPLACE FUNCTION WZ_X_ZO_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF OLD.X_ZO IS NOT NULL THEN
        PERFORM ZO_REALIZACJA(OLD.X_ZO);
    END IF;
    RETURN NULL;
END;
$$;
##
CREATE TRIGGER WZ_X_ZO_AFTER_DELETE AFTER DELETE ON WZ_X_ZO
    FOR EACH ROW EXECUTE FUNCTION WZ_X_ZO_AFTER_DELETE();
