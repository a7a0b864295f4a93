-- The warehouse file's receipts (PZ section) take every receipt subtype,
-- and the published structure has no section of its own for an internal
-- receipt (PW: opening stock, production, a surplus found), nor an empty
-- supplier. An internal receipt comes from the company itself: without a
-- partner of its own its supplier is the company's name, so that the
-- month of a PW (the opening stock of every new company among them) can
-- be written and its value stays in the warehouse's turnover. Any other
-- receipt without a supplier is still refused by the file's writer, which
-- names it for the clerk to mend.
--
-- Columns, rows and their order are as before.
CREATE OR REPLACE FUNCTION jpk_mag_pz(date, date, integer)
RETURNS TABLE (
    NUMERPZ varchar(256),
    DATAPZ date,
    WARTOSCPZ numeric(16,2),
    DATAOTRZYMANIAPZ date,
    DOSTAWCA varchar(256),
    NUMERFAPZ varchar(256),
    DATAFAPZ date,
    X_MAGAZYN integer,
    MAGAZYN_NAZWA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT W.NUMER, CAST(W.DATA AS date), W.WARTOSC, CAST(W.DATA AS date),
           CAST(COALESCE(W.PARTNER,
                         CASE WHEN P.TYP_PRZYJECIA = 1
                              THEN (SELECT NULLIF(trim(C.NAZWA), '') FROM PODMIOT C ORDER BY C.ID LIMIT 1) END)
                AS varchar(256)),
           W.NUMERDOK, W.DATADOK, W.X_MAGAZYN, W.MAGAZYN_NAZWA
      FROM KEL_JPK_MAG_DOKUMENTY('PZ', $1, $2, $3) W
      LEFT JOIN PZ P ON P.ID = W.ID
     ORDER BY W.DATA, W.ID;
END;
$$;
