-- A production order names the recipe it is made by, and the recipe's
-- ingredients say what its issues take: a recipe that orders use is kept
-- (its delete is refused) instead of going with its ingredients and leaving
-- the orders unable to issue or receive anything. An order that names a
-- recipe deleted before this reference existed names none from now on.
UPDATE ZP SET X_RE = NULL WHERE X_RE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM RE WHERE RE.ID = ZP.X_RE);
ALTER TABLE ZP ADD CONSTRAINT ZP_X_RE_FKEY FOREIGN KEY (X_RE) REFERENCES RE (ID) ON DELETE RESTRICT;
CREATE INDEX ZP_X_RE_IDX ON ZP (X_RE);
