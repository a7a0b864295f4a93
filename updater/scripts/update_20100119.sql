-- Carton grouping of export issues, the gross weight of an issue line and
-- whether a payment form prints its days. Some databases have these columns
-- already, so each is added only where the column catalogue lacks it; the
-- script can therefore run twice without harm.
CREATE OR REPLACE FUNCTION KEL_TMP_DODAJ_KOLUMNY() RETURNS integer
LANGUAGE plpgsql AS
$$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                    WHERE table_schema = current_schema()
                      AND table_name = 'wz' AND column_name = 'b_wze_grupuj_kartony') THEN
        ALTER TABLE WZ ADD COLUMN B_WZE_GRUPUJ_KARTONY integer DEFAULT 0;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                    WHERE table_schema = current_schema()
                      AND table_name = 'wz_x_towar' AND column_name = 'wze_waga_brutto') THEN
        ALTER TABLE WZ_X_TOWAR ADD COLUMN WZE_WAGA_BRUTTO numeric(15,3);
    END IF;
    IF NOT EXISTS (SELECT 1 FROM information_schema.columns
                    WHERE table_schema = current_schema()
                      AND table_name = 'formaplatnosci' AND column_name = 'b_drukuj_dni') THEN
        ALTER TABLE FORMAPLATNOSCI ADD COLUMN B_DRUKUJ_DNI boolean;
    END IF;
    RETURN 0;
END
$$;
##
SELECT KEL_TMP_DODAJ_KOLUMNY();
##
DROP FUNCTION KEL_TMP_DODAJ_KOLUMNY();
