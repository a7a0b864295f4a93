-- One special price per customer and goods item. Rows that two
-- workstations added twice are merged into the one the documents have been
-- selling at (the lowest id), so no customer's price changes; then the
-- unique key keeps it so.
DELETE FROM FIRMA_X_CENA C
 WHERE EXISTS (SELECT 1 FROM FIRMA_X_CENA O
                WHERE O.X_FIRMA = C.X_FIRMA AND O.X_TOWAR = C.X_TOWAR AND O.ID < C.ID);
##
CREATE UNIQUE INDEX FIRMA_X_CENA_FIRMA_TOWAR_UNIQ ON FIRMA_X_CENA (X_FIRMA, X_TOWAR);
##
-- The captions of the sales invoice get the ids its printout reads them
-- by, so that a translation typed for a caption prints where the caption
-- does. The captions keep their NAZWA_POLA (the templates address them by
-- it) and take their translations and every other reference with them;
-- the captions on ids the printout needs for others move to free ids.
DO $$
DECLARE
    R record;
    V_DEFS text[] := '{}';
    V_TABLES text[] := '{}';
    V_NAMES text[] := '{}';
    I integer;
BEGIN
    CREATE TEMP TABLE KEL_POLE_NOWE (STARE integer PRIMARY KEY, NOWE integer NOT NULL UNIQUE,
                                     TYP integer NOT NULL, POLSKA varchar(100) NOT NULL) ON COMMIT DROP;
    INSERT INTO KEL_POLE_NOWE (STARE, NOWE, TYP, POLSKA) VALUES
        (3100, 3003, 3, 'ORYGINAL / KOPIA / DUPLIKAT'), (3003, 3004, 3, 'ORYGINAŁ'), (3004, 3005, 3, 'KOPIA'),
        (3005, 3006, 3, 'DUPLIKAT wystawiony w dniu'), (3006, 3007, 3, 'Miejsce i data wystawienia:'),
        (3007, 3008, 3, 'Data sprzedaży:'),
        (3035, 3034, 3, 'Nr dostawcy:'), (3036, 3035, 3, 'Adres dostawy:'), (3101, 3036, 3, 'Do zamówienia:'),
        (3038, 3039, 3, 'Poprzednie zaliczki do ww specyfikacji:'), (3039, 3040, 3, 'z faktury zaliczkowej'),
        (3040, 3041, 3, 'z dnia'),
        (3063, 3077, 3, 'Waluta:'), (3065, 3100, 3, 'Podsumowanie'), (3066, 3101, 3, 'z dnia:'),
        (3067, 3166, 3, 'Wartość faktury w PLN wynosi'), (3068, 3167, 3, 'wg kursu'), (3069, 3168, 3, 'z dnia'),
        (3070, 3169, 3, 'Wartość podatku VAT wyliczona wg kursu'), (3071, 3170, 3, 'z dnia'),
        (3072, 3171, 3, 'Wartość podatku VAT wyliczana od kwoty brutto'),
        -- the invoice captions without an id of their own in the printout
        (3008, 3065, 3, 'Odbiorca:'), (3034, 3066, 3, 'Termin płatności:'),
        (3041, 3038, 3, 'Specyfikacja faktury do zaliczki wg zamówienia'),
        -- the order captions that sat on the invoice's ids (their printouts
        -- address them by NAZWA_POLA, which stays)
        (3166, 3172, 23, 'ORYGINAŁ / KOPIA'), (3167, 3173, 23, 'Potwierdzenie zamówienia sprzedaży'),
        (3168, 3174, 22, 'ORYGINAŁ / KOPIA');
    -- Only captions still where the first catalogue put them move (kind and
    -- Polish text tell them apart), so a database renumbered already, or
    -- one whose captions were changed by hand, keeps what it has.
    DELETE FROM KEL_POLE_NOWE M
     WHERE NOT EXISTS (SELECT 1 FROM POLE P WHERE P.ID = M.STARE AND P.TYPDOKUMENTU = M.TYP AND P.POLSKA = M.POLSKA);
    IF NOT EXISTS (SELECT 1 FROM KEL_POLE_NOWE) THEN
        RETURN;
    END IF;
    -- A target id held by a caption that does not move would be lost: such
    -- a database keeps its numbers rather than stop the update.
    IF EXISTS (SELECT 1 FROM KEL_POLE_NOWE M JOIN POLE P ON P.ID = M.NOWE
                WHERE NOT EXISTS (SELECT 1 FROM KEL_POLE_NOWE S WHERE S.STARE = P.ID)) THEN
        RAISE NOTICE 'Pola wydruku faktury zachowują numery: numer docelowy jest zajęty';
        RETURN;
    END IF;

    -- The references to POLE are taken off while the ids move and put back
    -- as they were.
    FOR R IN SELECT C.CONNAME, C.CONRELID::regclass::text AS TBL, A.ATTNAME, pg_get_constraintdef(C.OID) AS DEF
               FROM pg_constraint C
               JOIN pg_attribute A ON A.ATTRELID = C.CONRELID AND A.ATTNUM = C.CONKEY[1]
              WHERE C.CONTYPE = 'f' AND C.CONFRELID = 'pole'::regclass
              ORDER BY C.CONNAME LOOP
        EXECUTE format('ALTER TABLE %s DROP CONSTRAINT %I', R.TBL, R.CONNAME);
        V_DEFS := V_DEFS || R.DEF;
        V_TABLES := V_TABLES || R.TBL;
        V_NAMES := V_NAMES || R.CONNAME::text;
        -- Through ids of their own first: a row may move onto an id another
        -- row leaves only later in the same statement.
        EXECUTE format('UPDATE %s X SET %I = -1000000 - M.STARE FROM KEL_POLE_NOWE M WHERE X.%I = M.STARE',
                       R.TBL, R.ATTNAME, R.ATTNAME);
        EXECUTE format('UPDATE %s X SET %I = M.NOWE FROM KEL_POLE_NOWE M WHERE X.%I = -1000000 - M.STARE',
                       R.TBL, R.ATTNAME, R.ATTNAME);
    END LOOP;
    UPDATE POLE P SET ID = -1000000 - M.STARE FROM KEL_POLE_NOWE M WHERE P.ID = M.STARE;
    UPDATE POLE P SET ID = M.NOWE FROM KEL_POLE_NOWE M WHERE P.ID = -1000000 - M.STARE;
    FOR I IN 1 .. coalesce(array_length(V_DEFS, 1), 0) LOOP
        EXECUTE format('ALTER TABLE %s ADD CONSTRAINT %I %s', V_TABLES[I], V_NAMES[I], V_DEFS[I]);
    END LOOP;
END;
$$;
