-- One special price per customer and goods item. Rows that two
-- workstations added twice are merged into the one the documents have been
-- selling at (the lowest id), so no customer's price changes; then the
-- unique key keeps it so.
DELETE FROM FIRMA_X_CENA C
 WHERE EXISTS (SELECT 1 FROM FIRMA_X_CENA O
                WHERE O.X_FIRMA = C.X_FIRMA AND O.X_TOWAR = C.X_TOWAR AND O.ID < C.ID);
##
CREATE UNIQUE INDEX FIRMA_X_CENA_FIRMA_TOWAR_UNIQ ON FIRMA_X_CENA (X_FIRMA, X_TOWAR);
