-- The stock buffer, carton lists of goods issues, moves linked to
-- the receipts and issues they caused, and serial numbers in stocktakings.

-- Pairs of goods and warehouse touched by document lines, one row per
-- change (duplicates allowed), written with the session's server process id
-- and recomputed into TOWAR_X_MAGAZYN before the writing transaction commits.
CREATE TABLE TOWAR_X_MAGAZYN_BUFOR (
    ID serial PRIMARY KEY,
    SESSION_ID integer,
    X_MAGAZYN integer,
    X_TOWAR integer
);
-- Goods items whose cost layers need allocating again, from one position of
-- the layer order on (the document's time stamp, then the line and its
-- kind; line and kind 0 for everything from the time stamp on), one row per
-- change, written like the stock buffer and worked off with it.
CREATE TABLE KOSZT_BUFOR (
    ID serial PRIMARY KEY,
    SESSION_ID integer,
    X_TOWAR integer,
    DATA timestamp,
    X_POZYCJA integer,
    TYP integer
);
##
CREATE TABLE WZ_KARTON (
    ID serial PRIMARY KEY,
    X_WZ integer NOT NULL REFERENCES WZ (ID) ON DELETE CASCADE,
    NRKARTONU integer NOT NULL,
    WAGABRUTTO numeric(15,3)
);
CREATE INDEX WZ_KARTON_X_WZ_IDX ON WZ_KARTON (X_WZ, NRKARTONU);
##
ALTER TABLE WZ_X_TOWAR ADD COLUMN NRKARTONU integer;
##
-- The move line that an issue or receipt line continues.
ALTER TABLE WZ_X_TOWAR ADD COLUMN X_MM_X_TOWAR integer;
ALTER TABLE PZ_X_TOWAR ADD COLUMN X_MM_X_TOWAR integer;
CREATE INDEX WZ_X_TOWAR_X_MM_X_TOWAR_IDX ON WZ_X_TOWAR (X_MM_X_TOWAR);
CREATE INDEX PZ_X_TOWAR_X_MM_X_TOWAR_IDX ON PZ_X_TOWAR (X_MM_X_TOWAR);
##
-- The internal issue and receipt that a move made.
CREATE TABLE MM_X_WZ (
    ID serial PRIMARY KEY,
    X_MM integer REFERENCES MM (ID) ON DELETE CASCADE,
    X_WZ integer REFERENCES WZ (ID) ON DELETE CASCADE
);
CREATE INDEX MM_X_WZ_X_MM_IDX ON MM_X_WZ (X_MM);
CREATE INDEX MM_X_WZ_X_WZ_IDX ON MM_X_WZ (X_WZ);
##
CREATE TABLE MM_X_PZ (
    ID serial PRIMARY KEY,
    X_MM integer REFERENCES MM (ID) ON DELETE CASCADE,
    X_PZ integer REFERENCES PZ (ID) ON DELETE CASCADE
);
CREATE INDEX MM_X_PZ_X_MM_IDX ON MM_X_PZ (X_MM);
CREATE INDEX MM_X_PZ_X_PZ_IDX ON MM_X_PZ (X_PZ);
##
-- 14 marks a unit that first appeared in a stocktaking.
ALTER TABLE NUMERSERYJNY ADD COLUMN D_STAN integer DEFAULT 0;
##
-- The units that stood in the warehouse before a stocktaking line.
CREATE TABLE IW_X_TOWAR_X_NUMERSERYJNY (
    ID serial PRIMARY KEY,
    X_IW_X_TOWAR integer NOT NULL REFERENCES IW_X_TOWAR (ID) ON DELETE CASCADE,
    X_NUMERSERYJNY integer NOT NULL REFERENCES NUMERSERYJNY (ID)
);
CREATE INDEX IW_X_TOWAR_X_NUMERSERYJNY_X_IW_X_TOWAR_IDX ON IW_X_TOWAR_X_NUMERSERYJNY (X_IW_X_TOWAR);
CREATE INDEX IW_X_TOWAR_X_NUMERSERYJNY_X_NUMERSERYJNY_IDX ON IW_X_TOWAR_X_NUMERSERYJNY (X_NUMERSERYJNY);
