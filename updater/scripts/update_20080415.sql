-- Line renumbering of sales and purchase invoices, and the price
-- conversions between net and gross by a VAT percent.

-- Lines numbered 1, 2, 3 in the order of their line numbers, then ids;
-- returns the number of lines.
CREATE OR REPLACE FUNCTION POZYCJE_FS(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE FS_X_POZYCJA L SET LP = N.NR
      FROM (SELECT X.ID, row_number() OVER (ORDER BY X.LP NULLS LAST, X.ID)::integer AS NR
              FROM FS_X_POZYCJA X WHERE X.X_FS = $1) N
     WHERE L.ID = N.ID AND L.LP IS DISTINCT FROM N.NR;
    RETURN (SELECT COUNT(*) FROM FS_X_POZYCJA X WHERE X.X_FS = $1);
END;
$$;
##
CREATE OR REPLACE FUNCTION POZYCJE_FZ(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    UPDATE FZ_X_POZYCJA L SET LP = N.NR
      FROM (SELECT X.ID, row_number() OVER (ORDER BY X.LP NULLS LAST, X.ID)::integer AS NR
              FROM FZ_X_POZYCJA X WHERE X.X_FZ = $1) N
     WHERE L.ID = N.ID AND L.LP IS DISTINCT FROM N.NR;
    RETURN (SELECT COUNT(*) FROM FZ_X_POZYCJA X WHERE X.X_FZ = $1);
END;
$$;
##
-- Net price of a gross price at a VAT percent (23 for 23 %), and the
-- reverse; rounded to 2 decimals, halves away from zero.
CREATE OR REPLACE FUNCTION KEL_CENANETTO(numeric, numeric) RETURNS numeric(16,2)
LANGUAGE sql IMMUTABLE AS
$$ SELECT CAST(round($1 / (1 + COALESCE($2, 0) / 100), 2) AS numeric(16,2)) $$;
##
CREATE OR REPLACE FUNCTION KEL_CENABRUTTO(numeric, numeric) RETURNS numeric(16,2)
LANGUAGE sql IMMUTABLE AS
$$ SELECT CAST(round($1 * (1 + COALESCE($2, 0) / 100), 2) AS numeric(16,2)) $$;
