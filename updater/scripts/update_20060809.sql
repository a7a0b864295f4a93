-- Cost layers: the parts of every issuing line (goods issue, move out of
-- its source warehouse, stocktaking shortfall, and the return lines the
-- program writes) with the source line each part was taken from, and the
-- history of serial numbers through the documents.

-- WYD_TYP/X_WYD_X_TOWAR name the issuing line, TYPDOKUMENTU/
-- X_DOKUMENT_X_TOWAR the source line (0/0 for a part that no source
-- covered); X_KOSZT_MM is the move's own layer a part passed through.
CREATE TABLE KOSZT (
    ID serial PRIMARY KEY,
    X_WYD_X_TOWAR integer,
    TYPDOKUMENTU integer,
    X_DOKUMENT_X_TOWAR integer,
    ILOSC numeric(15,3),
    CENAZAKUPU numeric(16,2),
    KOSZT numeric(16,2),
    X_TOWAR integer,
    WYD_TYP integer,
    DATA timestamp,
    ZZ_TYP integer,
    X_ZZ_X_TOWAR integer,
    X_KOSZT_MM integer
);
-- The allocation deletes and re-reads the layers of one issuing line, sums
-- what was taken from one source line, and walks the layers of a goods item
-- from a date on.
CREATE INDEX KOSZT_WYD_IDX ON KOSZT (WYD_TYP, X_WYD_X_TOWAR);
CREATE INDEX KOSZT_ZRODLO_IDX ON KOSZT (TYPDOKUMENTU, X_DOKUMENT_X_TOWAR);
CREATE INDEX KOSZT_X_TOWAR_DATA_IDX ON KOSZT (X_TOWAR, DATA);
CREATE INDEX KOSZT_X_KOSZT_MM_IDX ON KOSZT (X_KOSZT_MM);
##
-- One row per document line that moved a unit: 10 receipt, 11 issue,
-- 9 move, 14 stocktaking (and 4, 15 for lines handled by the same dialogs).
CREATE TABLE NUMERSERYJNYHIST (
    ID serial PRIMARY KEY,
    X_NUMERSERYJNY integer,
    TYPDOKUMENTU integer,
    X_POZYCJA integer,
    X_DOKUMENT integer
);
CREATE INDEX NUMERSERYJNYHIST_X_NUMERSERYJNY_IDX ON NUMERSERYJNYHIST (X_NUMERSERYJNY);
CREATE INDEX NUMERSERYJNYHIST_POZYCJA_IDX ON NUMERSERYJNYHIST (TYPDOKUMENTU, X_POZYCJA);
CREATE INDEX NUMERSERYJNYHIST_DOKUMENT_IDX ON NUMERSERYJNYHIST (TYPDOKUMENTU, X_DOKUMENT);
##
-- Some units of the issue still lack their serial numbers.
ALTER TABLE WZ ADD COLUMN B_BRAKNUMEROW boolean;
##
-- Goods issues of a lease.
CREATE TABLE WZ_X_DZ (
    ID serial PRIMARY KEY,
    X_WZ integer,
    X_DZ integer
);
CREATE INDEX WZ_X_DZ_X_WZ_IDX ON WZ_X_DZ (X_WZ);
CREATE INDEX WZ_X_DZ_X_DZ_IDX ON WZ_X_DZ (X_DZ);
##
UPDATE MIRT SET WERSJABAZY = 20060809
