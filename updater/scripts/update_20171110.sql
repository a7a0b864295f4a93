-- Pro forma numbers come from a sequence, so that two pro formas opened at
-- the same time on two workstations never share an index and no lock is
-- held while a window is open. The sequence starts past the largest index
-- given so far; a pro forma closed without saving leaves a gap.
CREATE SEQUENCE IF NOT EXISTS FS_IDXPROFORMA_SEQ;
##
SELECT setval('FS_IDXPROFORMA_SEQ', COALESCE((SELECT MAX(IDXPROFORMA) FROM FS), 0) + 1, false);
##
-- The next pro forma number: the index and its text "<index>/<year>/PF"
-- with the year of the given day. The index runs over all years.
CREATE OR REPLACE FUNCTION KEL_NUMER_PROFORMA(date, OUT IDX integer, OUT NR varchar(100))
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    IDX := nextval('FS_IDXPROFORMA_SEQ');
    NR := IDX || '/' || EXTRACT(YEAR FROM COALESCE($1, CURRENT_DATE))::integer || '/PF';
END;
$$;
##
-- A receipt sent to the fiscal printer whose outcome is not settled yet:
-- the state is committed before the printer is asked to print, and holds
-- the printer's last receipt number read before (for an Elemis printer the
-- number reserved for the receipt). While it is set the receipt is not
-- sent again until the operator says whether the printer printed it.
ALTER TABLE FS ADD COLUMN IF NOT EXISTS PF_DRUK_OCZEKUJE boolean NOT NULL DEFAULT false;
##
ALTER TABLE FS ADD COLUMN IF NOT EXISTS PF_DRUK_NR_PRZED varchar(25);
##
ALTER TABLE FS ADD COLUMN IF NOT EXISTS PF_DRUK_NR_ELEMIS integer;
##
COMMENT ON COLUMN FS.PF_DRUK_OCZEKUJE IS 'paragon wysłany do drukarki fiskalnej, wynik wydruku niepotwierdzony';
##
COMMENT ON COLUMN FS.PF_DRUK_NR_PRZED IS 'numer ostatniego paragonu drukarki odczytany przed wydrukiem';
##
COMMENT ON COLUMN FS.PF_DRUK_NR_ELEMIS IS 'numer zarezerwowany dla paragonu drukarki Elemis';
##
-- Two pending Elemis receipts never hold one number.
CREATE UNIQUE INDEX IF NOT EXISTS FS_PF_DRUK_NR_ELEMIS_IDX ON FS (PF_DRUK_NR_ELEMIS)
 WHERE PF_DRUK_OCZEKUJE AND PF_DRUK_NR_ELEMIS IS NOT NULL;
##
-- A receipt registered by any way (the print, or by hand from the receipt
-- list) is no longer pending.
CREATE OR REPLACE FUNCTION FS_BEFORE_UPDATE_ZAREJ() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    NEW.PF_DRUK_OCZEKUJE := false;
    NEW.PF_DRUK_NR_PRZED := NULL;
    NEW.PF_DRUK_NR_ELEMIS := NULL;
    RETURN NEW;
END;
$$;
##
DROP TRIGGER IF EXISTS FS_BEFORE_UPDATE_ZAREJ ON FS;
##
CREATE TRIGGER FS_BEFORE_UPDATE_ZAREJ BEFORE UPDATE OF ZAREJ ON FS FOR EACH ROW
  WHEN (COALESCE(NEW.ZAREJ, false) AND NOT COALESCE(OLD.ZAREJ, false))
  EXECUTE FUNCTION FS_BEFORE_UPDATE_ZAREJ();
##
-- The number an Elemis receipt is printed under: one above the largest
-- receipt number, and above every number held by a pending Elemis receipt.
-- The caller holds the receipt series lock (KEL_LOCK_DOC_IDX(3, 1, 0))
-- until it has stored the number in the pending state and committed.
CREATE OR REPLACE FUNCTION KEL_NUMER_PARAGONU_ELEMIS() RETURNS integer
LANGUAGE sql STABLE AS
$$
    SELECT GREATEST(COALESCE(MAX(F.IDXPAR), 0),
                    COALESCE(MAX(F.PF_DRUK_NR_ELEMIS) FILTER (WHERE F.PF_DRUK_OCZEKUJE), 0)) + 1
      FROM FS F WHERE F.B_PF
$$;
