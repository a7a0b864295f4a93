-- Exchange issues (document kind 15, "WT"): no window writes them, but the
-- number check of the document-number change reads their numbers and the
-- trigger catalogue names their header triggers, so the table holds the
-- columns every document header shares.
CREATE TABLE WT (
    ID serial PRIMARY KEY,
    NR varchar(30),
    IDX integer,
    DATA timestamp DEFAULT now(),
    X_FIRMA integer REFERENCES FIRMA (ID) ON DELETE RESTRICT,
    X_UZYTKOWNIK integer REFERENCES UZYTKOWNIK (ID) ON DELETE SET NULL,
    X_MAGAZYN integer REFERENCES MAGAZYN (ID) ON DELETE RESTRICT,
    UWAGI text
);
CREATE INDEX WT_DATA_IDX ON WT (DATA);
##
UPDATE MIRT SET WERSJABAZY = 20070129;
