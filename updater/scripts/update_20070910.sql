-- Issue kinds of internal issues, the cost-layer trace table, and the links
-- of goods issues to sales orders and workshop orders.

CREATE TABLE TYPROZCHODU (
    ID serial PRIMARY KEY,
    NAZWA varchar(100)
);
##
ALTER TABLE WZ_X_TOWAR ADD COLUMN X_TYPROZCHODU integer;
##
-- Scratch pairs (CZAS, layer ID) left by the chain-tracing functions, one
-- set per opening of the history window. ID is a KOSZT row and repeats
-- across openings of one day and where a chain reaches a layer twice, so
-- it is no key here.
CREATE TABLE KOSZT_HIST (
    ID integer NOT NULL,
    CZAS timestamp
);
CREATE INDEX KOSZT_HIST_CZAS_IDX ON KOSZT_HIST (CZAS);
##
-- The issues made from a sales order; one link per pair.
CREATE TABLE WZ_X_ZO (
    ID serial PRIMARY KEY,
    X_WZ integer,
    X_ZO integer
);
CREATE UNIQUE INDEX WZ_X_ZO_UK ON WZ_X_ZO (X_WZ, X_ZO);
CREATE INDEX WZ_X_ZO_X_ZO_IDX ON WZ_X_ZO (X_ZO);
##
-- The issues of a workshop order (the reference to UZ is added once every
-- table exists).
CREATE TABLE WZ_X_UZ (
    ID serial PRIMARY KEY,
    X_WZ integer REFERENCES WZ (ID) ON DELETE CASCADE,
    X_UZ integer
);
CREATE INDEX WZ_X_UZ_X_WZ_IDX ON WZ_X_UZ (X_WZ);
CREATE INDEX WZ_X_UZ_X_UZ_IDX ON WZ_X_UZ (X_UZ);
##
UPDATE MIRT SET WERSJABAZY = 20070910
