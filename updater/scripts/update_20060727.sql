-- General helpers used inside the program's SQL: NULL handling, dates,
-- month names, digit filtering, a natural sort key, the commission rate,
-- the text-join aggregate, row-number sequences and the rows of the
-- cost-layer tracing functions.

-- NULL as 0. Declared plain numeric on purpose: PostgreSQL drops a type
-- modifier on a function result anyway, and rounding here would cut the
-- fifth decimal of invoice quantities passed through it.
CREATE OR REPLACE FUNCTION FLOATNL(numeric) RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT COALESCE($1, 0::numeric) $$;
##
CREATE OR REPLACE FUNCTION NVL_INT(integer, integer) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT COALESCE($1, $2) $$;
##
CREATE OR REPLACE FUNCTION NVL_TEXT(text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT COALESCE($1, $2) $$;
##
-- Two NULLs count as equal, one NULL never equals a value.
CREATE OR REPLACE FUNCTION IIF(integer, integer, text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN $1 IS NOT DISTINCT FROM $2 THEN $3 ELSE $4 END $$;
##
CREATE OR REPLACE FUNCTION IIF(text, text, text, text) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN $1 IS NOT DISTINCT FROM $2 THEN $3 ELSE $4 END $$;
##
-- The earlier of two time stamps; STRICT gives NULL when either is NULL.
CREATE OR REPLACE FUNCTION MIN(timestamp, timestamp) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT CASE WHEN $1 <= $2 THEN $1 ELSE $2 END $$;
##
CREATE OR REPLACE FUNCTION YearFromDate(timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT EXTRACT(YEAR FROM $1)::integer $$;
##
CREATE OR REPLACE FUNCTION MonthFromDate(timestamp) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT EXTRACT(MONTH FROM $1)::integer $$;
##
CREATE OR REPLACE FUNCTION MiesiacToStr(integer) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT (CASE $1
    WHEN 1 THEN 'Styczeń'
    WHEN 2 THEN 'Luty'
    WHEN 3 THEN 'Marzec'
    WHEN 4 THEN 'Kwiecień'
    WHEN 5 THEN 'Maj'
    WHEN 6 THEN 'Czerwiec'
    WHEN 7 THEN 'Lipiec'
    WHEN 8 THEN 'Sierpień'
    WHEN 9 THEN 'Wrzesień'
    WHEN 10 THEN 'Październik'
    WHEN 11 THEN 'Listopad'
    WHEN 12 THEN 'Grudzień'
    ELSE '' END)::varchar(15) $$;
##
CREATE OR REPLACE FUNCTION MiesiacToKwartal(integer) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN $1 BETWEEN 1 AND 12 THEN ($1 + 2) / 3 ELSE 0 END $$;
##
CREATE OR REPLACE FUNCTION KwartalToStr(integer) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT (CASE $1
    WHEN 1 THEN 'I kwartał'
    WHEN 2 THEN 'II kwartał'
    WHEN 3 THEN 'III kwartał'
    WHEN 4 THEN 'IV kwartał'
    ELSE '' END)::varchar(15) $$;
##
-- Like MiesiacToStr, but NULL outside 1..12 (the reports show no name then).
CREATE OR REPLACE FUNCTION KEL_GET_MIESIAC(integer) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE WHEN $1 BETWEEN 1 AND 12 THEN MiesiacToStr($1) END $$;
##
-- Only the ASCII digits 0-9 are kept (tax numbers are compared this way).
CREATE OR REPLACE FUNCTION SameCyfry(varchar) RETURNS varchar
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT regexp_replace($1, '[^0-9]', '', 'g')::varchar $$;
##
-- Sort key that orders numbers inside texts by value: the text is cut into
-- alternating runs of digits and other characters, each run cut to 20
-- characters; digit runs are padded with blanks on the left, the others on
-- the right, so "A2" sorts before "A10".
CREATE OR REPLACE FUNCTION NSORT(text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS
$$ SELECT COALESCE(string_agg(
        CASE WHEN r.m[1] ~ '^[0-9]'
             THEN lpad(left(r.m[1], 20), 20)
             ELSE rpad(left(r.m[1], 20), 20) END,
        '' ORDER BY r.n), '')
   FROM regexp_matches($1, '[0-9]+|[^0-9]+', 'g') WITH ORDINALITY AS r(m, n) $$;
##
-- Tiered commission rate: each band of the turnover earns its own rate and
-- the result is the weighted average. Arguments are numeric so that no
-- binary float reaches a calculation. A turnover of 0 that is not below the
-- first threshold (a threshold of 0 or less) gets rate 1 instead of a
-- division by zero.
CREATE OR REPLACE FUNCTION KEL_SREDNIAWAZONA(
    numeric, numeric, numeric, numeric, numeric, numeric, numeric, numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT CASE
    WHEN $1 < $2 THEN $3
    WHEN $1 = 0 THEN $3
    WHEN $1 < $4 THEN ($2 * $3 + ($1 - $2) * $5) / $1
    WHEN $1 < $6 THEN ($2 * $3 + ($4 - $2) * $5 + ($1 - $4) * $7) / $1
    ELSE ($2 * $3 + ($4 - $2) * $5 + ($6 - $4) * $7 + ($1 - $6) * $8) / $1
   END $$;
##
-- Joins texts in input order with nothing between them (NULLs are skipped;
-- no rows give NULL).
CREATE OR REPLACE AGGREGATE KEL_CONCAT(text) (
    SFUNC = textcat,
    STYPE = text
);
##
-- Row numbers of reports; the callers restart them before a run.
CREATE SEQUENCE IF NOT EXISTS SEQ_NUMS START WITH 1;
CREATE SEQUENCE IF NOT EXISTS SEQ_NUMS_1 START WITH 1;
CREATE SEQUENCE IF NOT EXISTS SEQ_RAP_WYD_PRZYJ START WITH 1;
CREATE SEQUENCE IF NOT EXISTS SEQ_LP_IW_X_TOWAR START WITH 1;
##
-- Row of the layer-tracing set functions: the source the layer was traced
-- from (kind, line and its quantity), then the columns of KOSZT.
CREATE TYPE TYPE_KOSZT AS (
    TYPDOKUMENTUZRODLA integer,
    X_DOKUMENTZRODLO_X_TOWAR integer,
    ILOSCZRODLA numeric(15,3),
    ID integer,
    X_WYD_X_TOWAR integer,
    TYPDOKUMENTU integer,
    X_DOKUMENT_X_TOWAR integer,
    ILOSC numeric(15,3),
    CENAZAKUPU numeric(16,2),
    KOSZT numeric(16,2),
    X_TOWAR integer,
    WYD_TYP integer,
    DATA timestamp,
    ZZ_TYP integer,
    X_ZZ_X_TOWAR integer,
    X_KOSZT_MM integer
);
##
-- Source kind and line of the quantity a move line carries.
CREATE TYPE TYPE_ZRODLO_MM AS (
    TYPDOKUMENTU integer,
    X_DOKUMENT_X_TOWAR integer
);
##
UPDATE MIRT SET WERSJABAZY = 20060727
