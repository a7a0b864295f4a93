-- Banks of bank-transfer documents, attachments of purchase documents and
-- open items, and the markings and sale-date captions printed on invoices.
-- The captions' references to the translation table are added by the
-- closing reference script.

CREATE TABLE BANK (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    SYMBOL varchar(50),
    X_WALUTA integer REFERENCES WALUTA (ID) ON DELETE RESTRICT,
    UWAGI text
);
##
ALTER TABLE BP ADD COLUMN X_BANK integer REFERENCES BANK (ID) ON DELETE RESTRICT;
ALTER TABLE BW ADD COLUMN X_BANK integer REFERENCES BANK (ID) ON DELETE RESTRICT;
CREATE INDEX BP_X_BANK_IDX ON BP (X_BANK);
CREATE INDEX BW_X_BANK_IDX ON BW (X_BANK);
##
CREATE TABLE ZALACZNIK (
    ID serial PRIMARY KEY,
    NAZWA varchar(50),
    OPIS text,
    TYP varchar(3),
    X_FZ integer REFERENCES FZ (ID) ON DELETE CASCADE,
    PLIK bytea,
    X_NALEZNOSC integer REFERENCES NALEZNOSC (ID) ON DELETE CASCADE,
    X_ZOBOWIAZANIE integer REFERENCES ZOBOWIAZANIE (ID) ON DELETE CASCADE,
    X_KFZ integer
);
CREATE INDEX ZALACZNIK_X_FZ_IDX ON ZALACZNIK (X_FZ);
CREATE INDEX ZALACZNIK_X_KFZ_IDX ON ZALACZNIK (X_KFZ);
CREATE INDEX ZALACZNIK_X_NALEZNOSC_IDX ON ZALACZNIK (X_NALEZNOSC);
CREATE INDEX ZALACZNIK_X_ZOBOWIAZANIE_IDX ON ZALACZNIK (X_ZOBOWIAZANIE);
##
CREATE TABLE FS_OZNACZENIE (
    ID serial PRIMARY KEY,
    NAZWA varchar(255),
    B_DOMYSLNY boolean DEFAULT false NOT NULL,
    X_POLE integer
);
##
CREATE TABLE FS_DATA (
    ID serial PRIMARY KEY,
    NAZWA varchar(50),
    START_DATE timestamp DEFAULT NULL,
    END_DATE timestamp DEFAULT NULL,
    X_POLE integer
);
-- Invoices default to caption -1, so that row has to exist: an invoice
-- written without a caption (a copy, a bulk insert with the user triggers
-- off) must not fail on its own default.
INSERT INTO FS_DATA (ID, NAZWA) VALUES (-1, 'Data sprzedaży');
##
ALTER TABLE FS
    ADD COLUMN X_FS_OZNACZENIE integer REFERENCES FS_OZNACZENIE (ID) ON DELETE RESTRICT,
    ADD COLUMN X_FS_DATA integer DEFAULT -1 REFERENCES FS_DATA (ID) ON DELETE RESTRICT;
CREATE INDEX FS_X_FS_OZNACZENIE_IDX ON FS (X_FS_OZNACZENIE);
CREATE INDEX FS_X_FS_DATA_IDX ON FS (X_FS_DATA);
