-- The footer of the sales invoice list sums what is left to pay on every
-- invoice it shows: the open amount of the invoice's receivable (the first
-- by id, as the list takes it), and a final invoice is worth the full
-- amount of its receivable. Looked up from the receivables for an answer
-- of many thousands of invoices, the join costs more than the rest of the
-- sums; kept here per invoice by the receivables' own triggers, the sums
-- read one row per invoice.
--
-- A table of its own rather than columns of FS: only the receivables'
-- triggers write it, so a settlement (which locks the receivable first)
-- never has to wait for the invoice row, which an invoice being edited
-- holds before its receivable; the locks keep the order the program
-- follows everywhere (the invoice, its receivable, then this row).
CREATE TABLE FS_NALEZNOSC (
    X_FS integer PRIMARY KEY,   -- the invoice (NALEZNOSC.X_DOKUMENT of a receivable of kind 3)
    X_NALEZNOSC integer,        -- its first receivable
    NALEZNOSC numeric(16,2),    -- the receivable's full amount
    KWOTA numeric(16,2)         -- what is still open of it
);

-- Takes the first receivable of every invoice given again. Two sessions
-- changing receivables of one invoice take turns: each first has the
-- invoice's row (an empty one for the moment) and locks it, in the order
-- of the invoices; the second waits for the first to end, and the
-- statement that then reads the receivables sees what the first committed.
CREATE OR REPLACE FUNCTION KEL_FS_NALEZNOSC_ODSWIEZ(integer[]) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    INSERT INTO FS_NALEZNOSC (X_FS)
    SELECT DISTINCT X FROM unnest($1) X WHERE X IS NOT NULL ORDER BY 1
    ON CONFLICT (X_FS) DO NOTHING;
    PERFORM 1 FROM FS_NALEZNOSC WHERE X_FS = ANY ($1) ORDER BY X_FS FOR UPDATE;
    UPDATE FS_NALEZNOSC S
       SET X_NALEZNOSC = R.ID, NALEZNOSC = R.NALEZNOSC, KWOTA = R.KWOTA
      FROM (SELECT DISTINCT ON (N.X_DOKUMENT) N.X_DOKUMENT, N.ID, N.NALEZNOSC, N.KWOTA
              FROM NALEZNOSC N
             WHERE N.TYPDOKUMENTU = 3 AND N.X_DOKUMENT = ANY ($1)
             ORDER BY N.X_DOKUMENT, N.ID) R
     WHERE S.X_FS = R.X_DOKUMENT
       AND (S.X_NALEZNOSC, S.NALEZNOSC, S.KWOTA) IS DISTINCT FROM (R.ID, R.NALEZNOSC, R.KWOTA);
    DELETE FROM FS_NALEZNOSC S
     WHERE S.X_FS = ANY ($1)
       AND NOT EXISTS (SELECT 1 FROM NALEZNOSC N WHERE N.TYPDOKUMENTU = 3 AND N.X_DOKUMENT = S.X_FS);
END;
$$;

-- Once per statement, for every invoice whose receivables it added,
-- removed, moved or whose amounts it changed (a settlement, its undoing,
-- the invoice's new value, a deleted receivable or invoice).
CREATE OR REPLACE FUNCTION NALEZNOSC_FS_NALEZNOSC() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    IF TG_OP = 'INSERT' THEN
        PERFORM KEL_FS_NALEZNOSC_ODSWIEZ(ARRAY(SELECT X_DOKUMENT FROM NOWE WHERE TYPDOKUMENTU = 3));
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM KEL_FS_NALEZNOSC_ODSWIEZ(ARRAY(SELECT X_DOKUMENT FROM STARE WHERE TYPDOKUMENTU = 3));
    ELSE
        PERFORM KEL_FS_NALEZNOSC_ODSWIEZ(ARRAY(
            SELECT X FROM NOWE N JOIN STARE S ON S.ID = N.ID
                 CROSS JOIN LATERAL (VALUES (N.X_DOKUMENT, N.TYPDOKUMENTU), (S.X_DOKUMENT, S.TYPDOKUMENTU)) D(X, T)
             WHERE D.T = 3
               AND (N.TYPDOKUMENTU, N.X_DOKUMENT, N.NALEZNOSC, N.KWOTA)
                   IS DISTINCT FROM (S.TYPDOKUMENTU, S.X_DOKUMENT, S.NALEZNOSC, S.KWOTA)));
    END IF;
    RETURN NULL;
END;
$$;
CREATE TRIGGER NALEZNOSC_FS_NALEZNOSC_INSERT AFTER INSERT ON NALEZNOSC
    REFERENCING NEW TABLE AS NOWE FOR EACH STATEMENT EXECUTE FUNCTION NALEZNOSC_FS_NALEZNOSC();
CREATE TRIGGER NALEZNOSC_FS_NALEZNOSC_DELETE AFTER DELETE ON NALEZNOSC
    REFERENCING OLD TABLE AS STARE FOR EACH STATEMENT EXECUTE FUNCTION NALEZNOSC_FS_NALEZNOSC();
CREATE TRIGGER NALEZNOSC_FS_NALEZNOSC_UPDATE AFTER UPDATE ON NALEZNOSC
    REFERENCING OLD TABLE AS STARE NEW TABLE AS NOWE FOR EACH STATEMENT EXECUTE FUNCTION NALEZNOSC_FS_NALEZNOSC();

INSERT INTO FS_NALEZNOSC (X_FS, X_NALEZNOSC, NALEZNOSC, KWOTA)
SELECT DISTINCT ON (N.X_DOKUMENT) N.X_DOKUMENT, N.ID, N.NALEZNOSC, N.KWOTA
  FROM NALEZNOSC N
 WHERE N.TYPDOKUMENTU = 3 AND N.X_DOKUMENT IS NOT NULL
 ORDER BY N.X_DOKUMENT, N.ID;
