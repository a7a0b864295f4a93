-- The customer's special price list gets an empty row for every goods item
-- and service it lacks (the predefined rows, of id 0 and below, left out),
-- so that the price tab of the customer card lists the whole catalogue.
-- Rows the customer has already are not touched. The number of rows added.
CREATE OR REPLACE FUNCTION SYNHRONIZUJCENNIKFIRMY(integer) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_N integer;
BEGIN
    INSERT INTO FIRMA_X_CENA (X_FIRMA, X_TOWAR)
    SELECT $1, T.ID
      FROM TOWAR T
     WHERE T.ID > 0
       AND EXISTS (SELECT 1 FROM FIRMA F WHERE F.ID = $1)
       AND NOT EXISTS (SELECT 1 FROM FIRMA_X_CENA C WHERE C.X_FIRMA = $1 AND C.X_TOWAR = T.ID)
     ORDER BY T.ID;
    GET DIAGNOSTICS V_N = ROW_COUNT;
    RETURN V_N;
END;
$$;
