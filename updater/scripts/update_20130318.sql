-- Translated invoice titles, sale-date captions and markings, and the
-- currency symbol of a sales invoice.

-- A titled row's text in a language: its own name for the default
-- language, else the translation of its caption, or the name again while
-- that translation is empty. Titles are valid on a day when the day lies
-- within their start and end days (an empty end is open).
CREATE OR REPLACE FUNCTION KEL_TLUMACZENIE_NAZWY(integer, varchar, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_JEZYK ALIAS FOR $1;
    A_NAZWA ALIAS FOR $2;
    A_POLE ALIAS FOR $3;
    V varchar;
BEGIN
    IF A_JEZYK IS NULL OR A_JEZYK = -1 OR A_POLE IS NULL THEN
        RETURN A_NAZWA;
    END IF;
    SELECT NULLIF(J.TLUMACZENIE, '') INTO V
      FROM POLE_JEZYK J
     WHERE J.X_JEZYK = A_JEZYK AND J.X_POLE = A_POLE;
    RETURN COALESCE(V, A_NAZWA);
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_TLUMACZENIE_FS_NAGLOWEK(integer, timestamp) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
BEGIN
    SELECT N.NAZWA, N.X_POLE INTO R
      FROM FS_NAGLOWEK N
     WHERE (N.START_DATE IS NULL OR N.START_DATE::date <= $2::date)
       AND (N.END_DATE IS NULL OR N.END_DATE::date >= $2::date)
     ORDER BY N.ID
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN CAST(KEL_TLUMACZENIE_NAZWY($1, R.NAZWA, R.X_POLE) AS varchar(255));
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_TLUMACZENIE_FS_ZALICZKOWA_NAGLOWEK(integer, timestamp) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
BEGIN
    SELECT N.NAZWA, N.X_POLE INTO R
      FROM FS_ZALICZKOWA_NAGLOWEK N
     WHERE (N.START_DATE IS NULL OR N.START_DATE::date <= $2::date)
       AND (N.END_DATE IS NULL OR N.END_DATE::date >= $2::date)
     ORDER BY N.ID
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN CAST(KEL_TLUMACZENIE_NAZWY($1, R.NAZWA, R.X_POLE) AS varchar(255));
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_TLUMACZENIE_FS_KONCOWA_NAGLOWEK(integer, timestamp) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
BEGIN
    SELECT N.NAZWA, N.X_POLE INTO R
      FROM FS_KONCOWA_NAGLOWEK N
     WHERE (N.START_DATE IS NULL OR N.START_DATE::date <= $2::date)
       AND (N.END_DATE IS NULL OR N.END_DATE::date >= $2::date)
     ORDER BY N.ID
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN CAST(KEL_TLUMACZENIE_NAZWY($1, R.NAZWA, R.X_POLE) AS varchar(255));
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_TLUMACZENIE_FS_DATA(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
BEGIN
    SELECT D.NAZWA, D.X_POLE INTO R FROM FS_DATA D WHERE D.ID = $2;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN CAST(KEL_TLUMACZENIE_NAZWY($1, R.NAZWA, R.X_POLE) AS varchar(255));
END;
$$;
##
CREATE OR REPLACE FUNCTION GET_TLUMACZENIE_FS_OZNACZENIE(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
BEGIN
    SELECT O.NAZWA, O.X_POLE INTO R FROM FS_OZNACZENIE O WHERE O.ID = $2;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    RETURN CAST(KEL_TLUMACZENIE_NAZWY($1, R.NAZWA, R.X_POLE) AS varchar(255));
END;
$$;
##
-- Sale-date captions valid on a day.
CREATE OR REPLACE FUNCTION GET_FS_DATA(timestamp) RETURNS SETOF FS_DATA
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN QUERY
        SELECT D.* FROM FS_DATA D
         WHERE (D.START_DATE IS NULL OR D.START_DATE::date <= $1::date)
           AND (D.END_DATE IS NULL OR D.END_DATE::date >= $1::date)
         ORDER BY D.ID;
END;
$$;
##
-- Currency symbol of a sales invoice (kind 3); NULL for other kinds.
CREATE OR REPLACE FUNCTION GET_WALUTA(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    IF $1 IS DISTINCT FROM 3 THEN
        RETURN NULL;
    END IF;
    SELECT W.SYMBOL INTO V
      FROM FS D
      JOIN WALUTA W ON W.ID = D.X_WALUTA
     WHERE D.ID = $2;
    RETURN CAST(V AS varchar(10));
END;
$$;
