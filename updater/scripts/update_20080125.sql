-- Work helpers of the numbering tools and of reports that take a list of
-- ids as text.

-- Empties TMP_NUMBERS and fills it with every integer from the first to the
-- second argument; returns the number of rows written. DELETE rather than
-- TRUNCATE: the table is shared and another session may be reading it.
CREATE OR REPLACE FUNCTION NUMBERS(integer, integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_OD ALIAS FOR $1;
    A_DO ALIAS FOR $2;
    V_ILE integer;
BEGIN
    DELETE FROM TMP_NUMBERS;
    INSERT INTO TMP_NUMBERS (NUM) SELECT generate_series(A_OD, A_DO);
    GET DIAGNOSTICS V_ILE = ROW_COUNT;
    RETURN V_ILE;
END;
$$;
##
CREATE TYPE TYPE_IDS AS (
    ID integer
);
##
-- The ids of a list such as '3,17,42' as rows, in list order. A list holding
-- anything but digits and the separator (default ',') gives no rows at all,
-- so report parameters typed or pasted by a user can never smuggle SQL into
-- a query; empty items are skipped, and so are numbers beyond the integer
-- range (no id can have them).
CREATE OR REPLACE FUNCTION GET_IDS(text, varchar) RETURNS SETOF TYPE_IDS
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
    A_LISTA ALIAS FOR $1;
    V_SEP text := COALESCE(NULLIF($2::text, ''), ',');
BEGIN
    IF A_LISTA IS NULL OR A_LISTA = '' THEN
        RETURN;
    END IF;
    IF replace(A_LISTA, V_SEP, '') !~ '^[0-9]*$' THEN
        RETURN;
    END IF;
    RETURN QUERY
        SELECT T.V::integer
          FROM string_to_table(A_LISTA, V_SEP) WITH ORDINALITY AS T(V, N)
         WHERE CASE WHEN T.V = '' THEN false
                    ELSE T.V::numeric <= 2147483647 END
         ORDER BY T.N;
END;
$$;
