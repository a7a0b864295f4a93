-- The supplier's own invoice number is one per supplier: two purchase
-- invoices of one supplier never carry the same number, in whatever letter
-- case or with whatever blanks around it it was typed. The save's check of
-- the number reads only what other workstations committed; the index holds
-- against a save running at the same moment too, whose write of the number
-- waits for the other workstation and is then refused. An invoice without
-- a number (a new one, not saved yet) is not counted.
--
-- A company may already hold such twins from before: each keeps its number,
-- and only the first invoice of every group (by id) is in the index, so that
-- a new invoice with that number is refused all the same.
DO $$
DECLARE
    V_TWINS integer[];
    V_WHERE text := 'TRIM(NRORG) <> ''''';
BEGIN
    SELECT array_agg(D.ID ORDER BY D.ID) INTO V_TWINS
      FROM (SELECT F.ID, row_number() OVER (PARTITION BY F.X_FIRMA, UPPER(TRIM(F.NRORG)) ORDER BY F.ID) AS N
              FROM FZ F WHERE TRIM(F.NRORG) <> '') D
     WHERE D.N > 1;
    IF V_TWINS IS NOT NULL THEN
        V_WHERE := V_WHERE || format(' AND ID <> ALL (%L::integer[])', V_TWINS);
    END IF;
    EXECUTE 'CREATE UNIQUE INDEX FZ_NRORG_UK ON FZ (X_FIRMA, UPPER(TRIM(NRORG))) WHERE ' || V_WHERE;
END;
$$;
