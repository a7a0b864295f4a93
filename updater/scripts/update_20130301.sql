-- Invoice titles valid over dates (regular, advance and final invoices),
-- and packaging counted per sales or purchase invoice. Their references to
-- the translation and packaging tables are added by the closing reference
-- script.

CREATE TABLE FS_NAGLOWEK (
    ID serial PRIMARY KEY,
    NAZWA varchar(255),
    START_DATE timestamp DEFAULT NULL,
    END_DATE timestamp DEFAULT NULL,
    X_POLE integer
);
##
CREATE TABLE FS_ZALICZKOWA_NAGLOWEK (
    ID serial PRIMARY KEY,
    NAZWA varchar(255),
    START_DATE timestamp DEFAULT NULL,
    END_DATE timestamp DEFAULT NULL,
    X_POLE integer
);
##
CREATE TABLE FS_KONCOWA_NAGLOWEK (
    ID serial PRIMARY KEY,
    NAZWA varchar(255),
    START_DATE timestamp DEFAULT NULL,
    END_DATE timestamp DEFAULT NULL,
    X_POLE integer
);
##
CREATE TABLE DOKUMENT_X_OPAKOWANIE (
    ID serial PRIMARY KEY,
    X_FS integer REFERENCES FS (ID) ON DELETE CASCADE,
    X_FZ integer REFERENCES FZ (ID) ON DELETE CASCADE,
    X_OPAKOWANIE integer,
    ILOSC integer,
    WAGA numeric(15,3) DEFAULT 0 NOT NULL
);
CREATE INDEX DOKUMENT_X_OPAKOWANIE_X_FS_IDX ON DOKUMENT_X_OPAKOWANIE (X_FS);
CREATE INDEX DOKUMENT_X_OPAKOWANIE_X_FZ_IDX ON DOKUMENT_X_OPAKOWANIE (X_FZ);
