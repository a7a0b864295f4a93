-- The calculation lines of a charged payment hold one line per rate period
-- between the due date and the payment, so a payment made years late does
-- not fit in a thousand characters: the column takes the whole text.
ALTER TABLE NOTAZROZLICZEN ALTER COLUMN OPIS TYPE text;
