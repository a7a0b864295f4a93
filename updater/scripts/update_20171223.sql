-- The goods list's filter box searches the name, the symbol and the
-- barcode of every goods item for the typed text, letter case ignored.
-- Over a register of many thousands a test of every row for that is slow;
-- a trigram index finds the candidates instead, and the list's own tests
-- decide among them. pg_trgm is a trusted extension: the company's role,
-- owner of its database, installs it itself (the customer list uses it
-- already).
CREATE EXTENSION IF NOT EXISTS pg_trgm;

-- Those texts of a goods item in one, each apart (chr(1) is never typed),
-- in capitals. A goods item one of whose texts holds the filter in
-- capitals holds it here too, so the index on it gives every goods item
-- the list's tests may take, whether they compare in capitals or ignore
-- the letter case. Capitals, not small letters: the capital of "ß" is
-- "SS", and a name with "ß" must still be found by "ss" as it always was.
-- The letters of the company's code page take their capitals one by one,
-- so the capitals of the whole are the capitals of each text; one call
-- costs a third of three, on every change of a goods item too. The
-- function calls the server's own functions only, since a restore builds
-- the index with no schema of the company's on its search path.
CREATE OR REPLACE FUNCTION KEL_TOWAR_SZUKANE(varchar, varchar, varchar) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT upper(concat_ws(chr(1), $1, $2, $3)) $$;

CREATE INDEX IF NOT EXISTS TOWAR_SZUKANE_IDX ON TOWAR
    USING gin (KEL_TOWAR_SZUKANE(NAZWA, SYMBOL, KODKRESKOWY) gin_trgm_ops);

-- The longest of the parts of a word filter (the first of equally long
-- ones): the part whose trigrams pick the fewest candidates. Immutable, so
-- that the server works it out once, while it plans the list's statement.
CREATE OR REPLACE FUNCTION KEL_NAJDLUZSZA_CZESC(text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS
$$ SELECT U.P FROM unnest($1) WITH ORDINALITY AS U(P, N) ORDER BY length(U.P) DESC, U.N LIMIT 1 $$;

-- The goods whose replacement is a given item: the goods list shows them
-- under its current row, looked up anew whenever the row changes (a pass
-- over every goods item without it).
CREATE INDEX IF NOT EXISTS TOWAR_X_TOWAR_IDX ON TOWAR (X_TOWAR);
