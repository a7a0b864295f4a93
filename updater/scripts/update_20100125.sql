-- Joining feature values without repeats, and the check of VAT rate
-- validity periods.

-- State function of the aggregate KEL_CONCAT_UNIQUE: appends a text unless
-- the result already contains it. NULL texts are skipped.
CREATE OR REPLACE FUNCTION KEL_CONCAT_UNIQUE(text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE
    WHEN $2 IS NULL THEN $1
    WHEN $1 IS NULL THEN $2
    WHEN strpos($1, $2) > 0 THEN $1
    ELSE $1 || $2
   END $$;
##
CREATE OR REPLACE AGGREGATE KEL_CONCAT_UNIQUE(text) (
    SFUNC = KEL_CONCAT_UNIQUE,
    STYPE = text
);
##
-- True when a validity period is open on one side or does not end before it
-- starts. Both ends are days of validity, so a period of one day (start =
-- end) is valid.
CREATE OR REPLACE FUNCTION CHECK_VAT_DATE(timestamp, timestamp) RETURNS boolean
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT $1 IS NULL OR $2 IS NULL OR $1 <= $2 $$;
