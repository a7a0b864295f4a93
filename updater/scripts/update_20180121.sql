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
