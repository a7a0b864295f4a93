-- A lease and its goods issue stay in step: while the lease has an
-- issue, what a lease line holds of a goods item is that goods' quantity
-- on the issue (a line updated, or one added with the goods' unit and VAT
-- rate and the lease's price), a goods item gone from the lease goes from
-- the issue, the issue follows the lease's customer, and a deleted lease
-- takes its issues with it. Until now none of this was kept, so a line
-- changed in the lease window never reached the issue. Service goods are
-- never issued.
CREATE OR REPLACE FUNCTION KEL_DZ_USTAW_WZ(integer, integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_DZ ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    V_WZ integer;
    V_ILOSC numeric;
    V_LINIA integer;
BEGIN
    IF A_DZ IS NULL OR A_TOWAR IS NULL
       OR EXISTS (SELECT 1 FROM TOWAR T WHERE T.ID = A_TOWAR AND COALESCE(T.B_USLUGA, 0) <> 0) THEN
        RETURN;
    END IF;
    SELECT MIN(X.X_WZ) INTO V_WZ FROM WZ_X_DZ X WHERE X.X_DZ = A_DZ;
    IF V_WZ IS NULL THEN
        RETURN;
    END IF;
    SELECT SUM(COALESCE(P.ILOSC, 0)) INTO V_ILOSC FROM DZ_X_POZYCJA P WHERE P.X_DZ = A_DZ AND P.X_TOWAR = A_TOWAR;
    IF V_ILOSC IS NULL THEN
        DELETE FROM WZ_X_TOWAR
         WHERE X_TOWAR = A_TOWAR AND X_WZ IN (SELECT X.X_WZ FROM WZ_X_DZ X WHERE X.X_DZ = A_DZ);
        RETURN;
    END IF;
    SELECT L.ID INTO V_LINIA FROM WZ_X_TOWAR L WHERE L.X_WZ = V_WZ AND L.X_TOWAR = A_TOWAR
     ORDER BY L.LP NULLS LAST, L.ID LIMIT 1;
    IF V_LINIA IS NULL THEN
        INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_VAT, X_JEDNOSTKAMIARY, CENANETTO)
        SELECT V_WZ, COALESCE((SELECT MAX(L.LP) FROM WZ_X_TOWAR L WHERE L.X_WZ = V_WZ), 0) + 1, T.ID, V_ILOSC, T.X_VAT,
               T.X_JEDNOSTKAMIARY,
               (SELECT P.CENANETTO FROM DZ_X_POZYCJA P WHERE P.X_DZ = A_DZ AND P.X_TOWAR = A_TOWAR ORDER BY P.ID LIMIT 1)
          FROM TOWAR T WHERE T.ID = A_TOWAR;
    ELSE
        UPDATE WZ_X_TOWAR SET ILOSC = V_ILOSC WHERE ID = V_LINIA AND ILOSC IS DISTINCT FROM V_ILOSC;
    END IF;
END;
$$;
##
CREATE OR REPLACE FUNCTION DZ_X_POZYCJA_AFTER_INSERT() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_DZ_USTAW_WZ(NEW.X_DZ, NEW.X_TOWAR);
    RETURN NULL;
END;
$$;
##
CREATE OR REPLACE FUNCTION DZ_X_POZYCJA_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.X_DZ IS DISTINCT FROM OLD.X_DZ OR NEW.X_TOWAR IS DISTINCT FROM OLD.X_TOWAR THEN
        PERFORM KEL_DZ_USTAW_WZ(OLD.X_DZ, OLD.X_TOWAR);
    END IF;
    IF NEW.X_DZ IS DISTINCT FROM OLD.X_DZ OR NEW.X_TOWAR IS DISTINCT FROM OLD.X_TOWAR
       OR NEW.ILOSC IS DISTINCT FROM OLD.ILOSC THEN
        PERFORM KEL_DZ_USTAW_WZ(NEW.X_DZ, NEW.X_TOWAR);
    END IF;
    RETURN NULL;
END;
$$;
##
-- A lease without lines is no longer active; the goods leave its issue.
CREATE OR REPLACE FUNCTION DZ_X_POZYCJA_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_DZ_USTAW_WZ(OLD.X_DZ, OLD.X_TOWAR);
    IF NOT EXISTS (SELECT 1 FROM DZ_X_POZYCJA P WHERE P.X_DZ = OLD.X_DZ) THEN
        UPDATE DZ SET B_AKTYWNA = false WHERE ID = OLD.X_DZ AND B_AKTYWNA;
    END IF;
    RETURN NULL;
END;
$$;
##
-- A renumbered lease renames its item's symbol; its issues follow its
-- customer.
CREATE OR REPLACE FUNCTION DZ_AFTER_UPDATE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF NEW.NR IS DISTINCT FROM OLD.NR AND NEW.X_TOWAR IS NOT NULL THEN
        UPDATE TOWAR SET SYMBOL = NEW.NR WHERE ID = NEW.X_TOWAR;
    END IF;
    IF NEW.X_FIRMA IS DISTINCT FROM OLD.X_FIRMA THEN
        UPDATE WZ SET X_FIRMA = NEW.X_FIRMA
         WHERE ID IN (SELECT X.X_WZ FROM WZ_X_DZ X WHERE X.X_DZ = NEW.ID) AND X_FIRMA IS DISTINCT FROM NEW.X_FIRMA;
    END IF;
    RETURN NULL;
END;
$$;
##
-- Its issues and invoiced periods go with the lease, and its lines after
-- it: a line deleted before the lease would mark the lease being deleted
-- inactive, which the server refuses inside the lease's own delete.
CREATE OR REPLACE FUNCTION DZ_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM DZ_ROZLICZENIE WHERE X_DZ = OLD.ID;
    DELETE FROM WZ WHERE ID IN (SELECT X.X_WZ FROM WZ_X_DZ X WHERE X.X_DZ = OLD.ID);
    DELETE FROM WZ_X_DZ WHERE X_DZ = OLD.ID;
    RETURN OLD;
END;
$$;
##
-- The hidden item goes after its lease when nothing else uses it.
CREATE OR REPLACE FUNCTION DZ_AFTER_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM DZ_X_POZYCJA WHERE X_DZ = OLD.ID;
    IF OLD.X_TOWAR IS NOT NULL
       AND NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA P WHERE P.X_TOWAR = OLD.X_TOWAR)
       AND NOT EXISTS (SELECT 1 FROM DZ D WHERE D.X_TOWAR = OLD.X_TOWAR) THEN
        DELETE FROM TOWAR WHERE ID = OLD.X_TOWAR AND UKRYTY;
    END IF;
    RETURN NULL;
END;
$$;
##
DROP TRIGGER IF EXISTS DZ_X_POZYCJA_AFTER_INSERT ON DZ_X_POZYCJA;
CREATE TRIGGER DZ_X_POZYCJA_AFTER_INSERT AFTER INSERT ON DZ_X_POZYCJA
    FOR EACH ROW EXECUTE FUNCTION DZ_X_POZYCJA_AFTER_INSERT();
DROP TRIGGER IF EXISTS DZ_X_POZYCJA_AFTER_UPDATE ON DZ_X_POZYCJA;
CREATE TRIGGER DZ_X_POZYCJA_AFTER_UPDATE AFTER UPDATE ON DZ_X_POZYCJA
    FOR EACH ROW EXECUTE FUNCTION DZ_X_POZYCJA_AFTER_UPDATE();
##
-- A quantity handed over or taken back on a proof of a lease moves the
-- lease line of the goods; the lease carries it to its issue.
CREATE OR REPLACE FUNCTION KEL_DD_PRZENIES_ILOSC(integer, integer, numeric) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_DD ALIAS FOR $1;
    A_TOWAR ALIAS FOR $2;
    A_ILOSC ALIAS FOR $3;
    V_DZ integer;
BEGIN
    IF A_TOWAR IS NULL OR COALESCE(A_ILOSC, 0) = 0 THEN
        RETURN;
    END IF;
    V_DZ := KEL_DD_DZ(A_DD);
    IF V_DZ IS NULL THEN
        RETURN;
    END IF;
    UPDATE DZ_X_POZYCJA SET ILOSC = COALESCE(ILOSC, 0) + A_ILOSC
     WHERE ID = (SELECT P.ID FROM DZ_X_POZYCJA P WHERE P.X_DZ = V_DZ AND P.X_TOWAR = A_TOWAR
                  ORDER BY P.ID LIMIT 1);
END;
$$;
##
-- A proof line that is deleted gives back what it moved: the quantity it
-- handed over comes off the lease and the lease's issue, the quantity it
-- took back goes onto them again, through the same routine a typed
-- quantity goes through. Until now the lease kept a return whose proof
-- line was gone, and what the customer held no longer added up from the
-- proofs. A whole proof deleted gives back its lines first, while it
-- still belongs to its lease.
CREATE OR REPLACE FUNCTION DD_X_TOWAR_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    PERFORM KEL_DD_PRZENIES_ILOSC(OLD.X_DD, OLD.X_TOWARW, -COALESCE(OLD.ILOSCW, 0));
    PERFORM KEL_DD_PRZENIES_ILOSC(OLD.X_DD, OLD.X_TOWARP, COALESCE(OLD.ILOSCP, 0));
    RETURN OLD;
END;
$$;
##
CREATE OR REPLACE FUNCTION DD_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM DD_X_TOWAR WHERE X_DD = OLD.ID;
    RETURN OLD;
END;
$$;
##
DROP TRIGGER IF EXISTS DD_BEFORE_DELETE ON DD;
CREATE TRIGGER DD_BEFORE_DELETE BEFORE DELETE ON DD
    FOR EACH ROW EXECUTE FUNCTION DD_BEFORE_DELETE();
DROP TRIGGER IF EXISTS DD_X_TOWAR_BEFORE_DELETE ON DD_X_TOWAR;
CREATE TRIGGER DD_X_TOWAR_BEFORE_DELETE BEFORE DELETE ON DD_X_TOWAR
    FOR EACH ROW EXECUTE FUNCTION DD_X_TOWAR_BEFORE_DELETE();
##
UPDATE MIRT SET WERSJABAZY = 20180121
