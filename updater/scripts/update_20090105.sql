-- Cash desks. Desk -1 is the home desk of the home currency; cash
-- documents without a desk of their own belong to it.

CREATE TABLE KASA (
    ID serial PRIMARY KEY,
    NAZWA varchar(64),
    SYMBOL varchar(16),
    X_WALUTA integer,
    UWAGI text
);
INSERT INTO KASA (ID, NAZWA, SYMBOL, X_WALUTA) VALUES (-1, 'Kasa główna', '', -1);
##
ALTER TABLE KP
    ADD COLUMN X_KASA integer DEFAULT -1 REFERENCES KASA (ID) ON DELETE RESTRICT;
ALTER TABLE KW
    ADD COLUMN X_KASA integer DEFAULT -1 REFERENCES KASA (ID) ON DELETE RESTRICT;
CREATE INDEX KP_X_KASA_IDX ON KP (X_KASA);
CREATE INDEX KW_X_KASA_IDX ON KW (X_KASA);
