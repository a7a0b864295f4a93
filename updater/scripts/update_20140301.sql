-- Sales offers (OS), recipes (RE) and production orders (ZP) with the
-- receipts and issues they make, document markings, and the offer an
-- invoice or order was made from.

CREATE TABLE OS (
    ID serial PRIMARY KEY,
    X_FIRMA integer REFERENCES FIRMA (ID) ON DELETE RESTRICT,
    DATA timestamp,
    DATADOSTAWY timestamp,
    DATA_WAZNOSCI timestamp,
    IDX integer,
    NR varchar(25),
    UWAGI text,
    X_UZYTKOWNIK integer REFERENCES UZYTKOWNIK (ID) ON DELETE RESTRICT,
    X_WALUTA integer REFERENCES WALUTA (ID) ON DELETE RESTRICT,
    SESSION_ID integer,
    IMIENAZWISKO varchar(85),
    RABAT numeric(14,4),
    X_RABAT integer REFERENCES RABAT (ID) ON DELETE RESTRICT,
    DATAKURSU date,
    KURSWALUTY numeric(14,4) DEFAULT 1,
    WARTOSCBRUTTO numeric(16,2),
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    WARTOSCBRUTTO_PLN numeric(16,2),
    WARTOSCNETTO_PLN numeric(16,2),
    WARTOSCVAT_PLN numeric(16,2),
    X_FORMAPLATNOSCI integer REFERENCES FORMAPLATNOSCI (ID) ON DELETE RESTRICT,
    TERMINPLATNOSCI date,
    B_PRINTED boolean,
    B_EMAILED boolean DEFAULT false,
    X_KONTOBANKOWE integer REFERENCES KONTOBANKOWE (ID) ON DELETE RESTRICT,
    SPRZEDAWCA_OPIS text,
    NABYWCA_OPIS text,
    OPIS text,
    B_BRUTTO boolean DEFAULT false,
    CREATE_DATE timestamp DEFAULT now(),
    MODIFY_DATE timestamp DEFAULT now()
);
CREATE INDEX OS_DATA_IDX ON OS (DATA);
CREATE INDEX OS_X_FIRMA_IDX ON OS (X_FIRMA);
##
CREATE TABLE OS_X_POZYCJA (
    ID serial PRIMARY KEY,
    LP integer,
    X_OS integer NOT NULL REFERENCES OS (ID) ON DELETE CASCADE,
    X_TOWAR integer NOT NULL REFERENCES TOWAR (ID) ON DELETE RESTRICT,
    X_JEDNOSTKAMIARY integer REFERENCES JEDNOSTKAMIARY (ID) ON DELETE RESTRICT,
    X_MAGAZYN integer REFERENCES MAGAZYN (ID) ON DELETE RESTRICT,
    ILOSC numeric(15,3) DEFAULT 0,
    UWAGI text,
    CENANETTO numeric(16,2) DEFAULT 0,
    CENABRUTTO numeric(16,2) DEFAULT 0,
    X_VAT integer REFERENCES VAT (ID) ON DELETE RESTRICT,
    VAT numeric(16,2),
    RABAT numeric(14,4),
    X_RABAT integer REFERENCES RABAT (ID) ON DELETE RESTRICT,
    WARTOSCBRUTTO numeric(16,2),
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    TRESC varchar(1000),
    CREATE_DATE timestamp DEFAULT now(),
    MODIFY_DATE timestamp DEFAULT now()
);
CREATE INDEX OS_X_POZYCJA_X_OS_IDX ON OS_X_POZYCJA (X_OS);
CREATE INDEX OS_X_POZYCJA_X_TOWAR_IDX ON OS_X_POZYCJA (X_TOWAR);
##
ALTER TABLE FS ADD COLUMN X_OS integer REFERENCES OS (ID) ON DELETE SET NULL;
CREATE INDEX FS_X_OS_IDX ON FS (X_OS);
ALTER TABLE ZMO ADD COLUMN X_OS integer REFERENCES OS (ID) ON DELETE SET NULL;
CREATE INDEX ZMO_X_OS_IDX ON ZMO (X_OS);
ALTER TABLE ZMW ADD COLUMN X_OS integer REFERENCES OS (ID) ON DELETE SET NULL;
CREATE INDEX ZMW_X_OS_IDX ON ZMW (X_OS);
##
-- A recipe makes one goods item in a warehouse from its ingredient lines.
CREATE TABLE RE (
    ID serial PRIMARY KEY,
    NAZWA varchar(255),
    X_TOWAR integer REFERENCES TOWAR (ID) ON DELETE RESTRICT,
    CREATE_DATE timestamp DEFAULT now(),
    MODIFY_DATE timestamp DEFAULT now(),
    X_MAGAZYN integer REFERENCES MAGAZYN (ID) ON DELETE RESTRICT
);
##
CREATE TABLE RE_X_TOWAR (
    ID serial PRIMARY KEY,
    X_RE integer REFERENCES RE (ID) ON DELETE CASCADE,
    X_TOWAR integer REFERENCES TOWAR (ID) ON DELETE RESTRICT,
    ILOSC numeric(15,3),
    CREATE_DATE timestamp DEFAULT now(),
    MODIFY_DATE timestamp DEFAULT now(),
    X_MAGAZYN integer REFERENCES MAGAZYN (ID) ON DELETE RESTRICT
);
CREATE INDEX RE_X_TOWAR_X_RE_IDX ON RE_X_TOWAR (X_RE);
##
CREATE TABLE ZP (
    ID serial PRIMARY KEY,
    IDX integer,
    NR varchar(25),
    DATA timestamp,
    X_UZYTKOWNIK integer REFERENCES UZYTKOWNIK (ID) ON DELETE RESTRICT,
    X_TOWAR integer,
    X_RE integer,
    ILOSC numeric(15,3),
    CENANETTO numeric(16,2),
    UWAGI text,
    DATA_WYKONANIA timestamp,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer,
    CREATE_DATE timestamp DEFAULT now(),
    MODIFY_DATE timestamp DEFAULT now()
);
CREATE INDEX ZP_DATA_IDX ON ZP (DATA);
##
-- The receipt of the product and the issue of the ingredients.
CREATE TABLE ZP_X_PZ (
    ID serial PRIMARY KEY,
    X_ZP integer REFERENCES ZP (ID) ON DELETE CASCADE,
    X_PZ integer REFERENCES PZ (ID) ON DELETE CASCADE
);
CREATE INDEX ZP_X_PZ_X_ZP_IDX ON ZP_X_PZ (X_ZP);
CREATE INDEX ZP_X_PZ_X_PZ_IDX ON ZP_X_PZ (X_PZ);
##
CREATE TABLE ZP_X_WZ (
    ID serial PRIMARY KEY,
    X_ZP integer REFERENCES ZP (ID) ON DELETE CASCADE,
    X_WZ integer REFERENCES WZ (ID) ON DELETE CASCADE
);
CREATE INDEX ZP_X_WZ_X_ZP_IDX ON ZP_X_WZ (X_ZP);
CREATE INDEX ZP_X_WZ_X_WZ_IDX ON ZP_X_WZ (X_WZ);
##
CREATE TABLE OZNACZENIE_DOKUMENTU (
    ID serial PRIMARY KEY,
    OZNACZENIE varchar(255),
    B_DOMYSLNY boolean
);
-- The fixed set of copy markings a printout can carry; none is the default
-- until the user picks one.
INSERT INTO OZNACZENIE_DOKUMENTU (ID, OZNACZENIE, B_DOMYSLNY) VALUES
    (0, 'Oryginał/Kopia', false),
    (1, 'Oryginał + Kopia', false),
    (2, 'Bez napisu', false),
    (3, 'Oryginał', false),
    (4, 'Kopia', false);
SELECT setval('oznaczenie_dokumentu_id_seq', 4);
