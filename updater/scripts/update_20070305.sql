-- Sales orders (ZO) fulfilled by goods issues, and workshop orders (UZ)
-- with the vehicle cards they are written for.

CREATE TABLE ZO (
    ID serial PRIMARY KEY,
    IDX integer,
    NR varchar(25),
    DATA timestamp,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    B_ZREALIZOWANE boolean,
    UWAGI text,
    B_PRINTED boolean,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer,
    B_DOREALIZACJI boolean DEFAULT false
);
CREATE INDEX ZO_DATA_IDX ON ZO (DATA);
CREATE INDEX ZO_X_FIRMA_IDX ON ZO (X_FIRMA);
##
CREATE TABLE ZO_X_TOWAR (
    ID serial PRIMARY KEY,
    X_ZO integer,
    X_TOWAR integer,
    X_JEDNOSTKAMIARY integer,
    ILOSC numeric(15,3),
    ILOSCDOREALIZACJI numeric(15,3),
    ILOSCDOWYDANIA numeric(15,3),
    LP integer,
    X_MAGAZYN integer
);
CREATE INDEX ZO_X_TOWAR_X_ZO_IDX ON ZO_X_TOWAR (X_ZO);
-- Reservations of one goods item (the goods list reads them per row).
CREATE INDEX ZO_X_TOWAR_X_TOWAR_IDX ON ZO_X_TOWAR (X_TOWAR);
##
CREATE TABLE KARTAWOZU (
    ID serial PRIMARY KEY,
    NR_REJESTRACYJNY varchar(50) NOT NULL,
    MARKA varchar(100),
    MODEL varchar(100),
    ROK integer,
    X_FIRMA integer
);
CREATE INDEX KARTAWOZU_X_FIRMA_IDX ON KARTAWOZU (X_FIRMA);
##
CREATE TABLE UZ (
    ID serial PRIMARY KEY,
    IDX integer,
    NR varchar(100),
    X_FIRMA integer,
    DATA timestamp,
    ZAKRES_UMOWY text,
    ORIENTACYJNY_KOSZT numeric(16,2),
    ORIENTACYJNY_TERMIN date,
    X_KARTAWOZU integer,
    STAN_LICZNIKA integer,
    JAZDA_PROBNA boolean,
    X_UZYTKOWNIK integer,
    UWAGI text,
    B_PRINTED boolean,
    B_POLISA boolean,
    IMIENAZWISKO varchar(85)
);
CREATE INDEX UZ_DATA_IDX ON UZ (DATA);
CREATE INDEX UZ_X_FIRMA_IDX ON UZ (X_FIRMA);
##
CREATE TABLE UZ_X_POZYCJA (
    ID serial PRIMARY KEY,
    X_UZ integer,
    X_TOWAR integer,
    ILOSC numeric(16,3),
    CENANETTO numeric(16,2),
    X_VAT integer,
    VAT numeric(16,2),
    X_JEDNOSTKAMIARY integer,
    TRESC varchar(1000),
    X_MAGAZYN integer,
    X_RABAT integer,
    RABAT numeric(14,4)
);
CREATE INDEX UZ_X_POZYCJA_X_UZ_IDX ON UZ_X_POZYCJA (X_UZ);
##
CREATE TABLE UZ_X_FS (
    ID serial PRIMARY KEY,
    X_UZ integer,
    X_FS integer
);
CREATE INDEX UZ_X_FS_X_UZ_IDX ON UZ_X_FS (X_UZ);
CREATE INDEX UZ_X_FS_X_FS_IDX ON UZ_X_FS (X_FS);
##
UPDATE MIRT SET WERSJABAZY = 20070305
