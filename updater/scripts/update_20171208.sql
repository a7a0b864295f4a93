-- The sort key of a document number as the lists order the number column:
-- the number up to its second "/", of it the part after its last "/" (the
-- year of "12/2017") followed by the part after its first blank, padded
-- with zeros to 20 characters ("12/2017" sorts by year, then by index). A
-- list sorted by number on the server orders by this key of NR; the kind's
-- prefix before the blank does not change it.
CREATE OR REPLACE FUNCTION KEL_NR_SORTKEY(text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS
$$
DECLARE
    V_HEAD text := COALESCE($1, '');
    V_PARTS text[] := string_to_array(COALESCE($1, ''), '/');
    V_TAIL text := '';
    V_NUMBER text;
BEGIN
    IF array_length(V_PARTS, 1) > 2 THEN
        V_HEAD := V_PARTS[1] || '/' || V_PARTS[2];
    END IF;
    IF strpos(V_HEAD, '/') > 0 THEN
        V_TAIL := substring(V_HEAD FROM '/([^/]*)$');
    END IF;
    IF strpos(V_HEAD, ' ') > 0 THEN
        V_NUMBER := substr(V_HEAD, strpos(V_HEAD, ' ') + 1);
    ELSE
        V_NUMBER := V_HEAD;
    END IF;
    RETURN COALESCE(V_TAIL, '') || right(repeat('0', 20) || V_NUMBER, 20);
END;
$$;

-- The invoice list sorted by the server: by number and by date, each
-- walked in its index so that the first rows come without a sort of the
-- whole answer.
CREATE INDEX IF NOT EXISTS FS_LISTA_NR_IDX ON FS (KEL_NR_SORTKEY(NR), ID) WHERE B_FS;
CREATE INDEX IF NOT EXISTS FS_LISTA_DATA_IDX ON FS (DATA, ID) WHERE B_FS;

-- The customer list in its order (name, then id), read in blocks.
CREATE INDEX IF NOT EXISTS FIRMA_LISTA_IDX ON FIRMA (NAZWAZWYCZAJOWA, ID);

-- The goods issue list in its order, each half of V_WZ in its own index:
-- the issues and the numbers issues gave up.
CREATE INDEX IF NOT EXISTS WZ_LISTA_IDX ON WZ ((EXTRACT(YEAR FROM DATA)) DESC, IDX DESC NULLS LAST, ID DESC);
CREATE INDEX IF NOT EXISTS DOC_HISTORY_WZ_LISTA_IDX ON DOC_HISTORY ((EXTRACT(YEAR FROM DATA)) DESC, IDX DESC NULLS LAST, ID)
    WHERE TYP_DOKUMENTU = 11;
