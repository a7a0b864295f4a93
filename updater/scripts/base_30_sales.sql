-- Base tables of sales and money: sales invoices and receipts with their
-- lines, sales corrections, export invoices, cash and bank documents, the
-- open items (receivables and payables) with their settlements, and the
-- links between sales and warehouse documents.
--
-- Sizes where only a kind is known: money and amounts of open items
-- numeric(16,2), unit prices numeric(16,4) (as on purchase lines, so that
-- a price copied between documents keeps its decimals), invoice-line
-- quantities numeric(15,5), exchange rates numeric(14,4).
--
-- Columns that later periods brought (advances, orders, markings, cash
-- desks, banks, VAT-exemption remarks, ...) are added by the update scripts
-- of those periods.

-- Sales invoices, receipts and pro formas.
CREATE TABLE FS (
    ID serial PRIMARY KEY,
    DATA timestamp,
    B_FS boolean,
    B_PF boolean,
    DATASPRZEDAZY date,
    IDX integer,
    NR varchar(25),
    NRZAMOWIENIA varchar(50),
    ODEBRAL varchar(80),
    TERMINPLATNOSCI date,
    UWAGI text,
    UWAGIWYSTAWCY text,
    X_FIRMA integer,
    X_FORMAPLATNOSCI integer,
    X_KONTOBANKOWE integer,
    X_RABAT integer,
    X_UZYTKOWNIK integer,
    X_WALUTA integer,
    ZAREJ boolean,
    RABAT numeric(14,4),
    KURSWALUTY numeric(14,4) DEFAULT 1,
    B_OLDVAT boolean DEFAULT false,
    WARTOSCBRUTTO numeric(16,2),
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    B_ANULOWANO boolean DEFAULT false,
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    NRPAR varchar(20),
    B_PROFORMA boolean,
    IDXPROFORMA integer,
    NRPROFORMA varchar(100),
    IDXPAR integer,
    B_PRINTED boolean,
    WARTOSCNETTO_PLN numeric(16,2),
    WARTOSCVAT_PLN numeric(16,2),
    WARTOSCBRUTTO_PLN numeric(16,2),
    X_ODBIORCA integer REFERENCES FIRMA (ID),
    X_PLATNIK integer REFERENCES FIRMA (ID),
    ODBIORCA_OPIS text,
    PLATNIK_OPIS text,
    B_WYDANO boolean DEFAULT false,
    B_FE boolean DEFAULT false,
    UWAGI_EKSPORT text,
    DATAKURSU date,
    B_BRUTTO boolean DEFAULT false,
    IMIENAZWISKO varchar(85),
    PODPIS_SPRZEDAJACY varchar(200),
    PODPIS_ODBIERAJACY varchar(200),
    SESSION_ID integer,
    B_PARAGON_PRINTED boolean DEFAULT false,
    B_EMAILED boolean DEFAULT false,
    X_UZYTKOWNIK_DUPLIKAT integer DEFAULT NULL
        REFERENCES UZYTKOWNIK (ID) ON DELETE RESTRICT,
    IMIENAZWISKO_DUPLIKAT varchar(85) DEFAULT '',
    DATA_DUPLIKAT date,
    NRDF varchar(25)
);
CREATE INDEX FS_X_FIRMA_IDX ON FS (X_FIRMA);
CREATE INDEX FS_DATA_IDX ON FS (DATA);
-- The order of the invoice list (newest year first, then by index), so that
-- the list's first rows are read without sorting all invoices.
CREATE INDEX FS_LISTA_IDX ON FS ((EXTRACT(YEAR FROM DATA)) DESC, IDX DESC, ID DESC) WHERE B_FS;
##
CREATE TABLE FS_X_POZYCJA (
    ID serial PRIMARY KEY,
    ILOSC numeric(15,5),
    CENANETTO numeric(16,4),
    CENAZAKUPU numeric(16,4),
    LP integer,
    X_FS integer,
    X_JEDNOSTKAMIARY integer,
    X_RABAT integer,
    X_TOWAR integer,
    X_VAT integer,
    RABAT numeric(14,4),
    VAT numeric(16,2),
    POZYCJA varchar(500),
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    WARTOSCBRUTTO numeric(16,2),
    X_MAGAZYN integer,
    TRESC varchar(1000),
    KOSZT_TYPDOKUMENTU integer,
    KOSZT_IDDOKUMENTU integer,
    CENABRUTTO numeric(16,2) DEFAULT 0,
    GEN_X_WZ_X_TOWAR integer,
    X_FS_X_POZYCJA integer,
    KODKRESKOWY varchar(30)
);
CREATE INDEX FS_X_POZYCJA_X_FS_IDX ON FS_X_POZYCJA (X_FS);
CREATE INDEX FS_X_POZYCJA_X_TOWAR_IDX ON FS_X_POZYCJA (X_TOWAR);
##
CREATE TABLE FS_X_POZYCJADODATKOWA (
    ID serial PRIMARY KEY,
    OPIS text,
    WARTOSC numeric(16,2),
    X_FS integer,
    X_TOWAR integer
);
CREATE INDEX FS_X_POZYCJADODATKOWA_X_FS_IDX ON FS_X_POZYCJADODATKOWA (X_FS);
##
-- Sales corrections. Line values are the differences the correction makes.
CREATE TABLE KFS (
    ID serial PRIMARY KEY,
    DATA timestamp,
    DATASPRZEDAZY date,
    IDX integer,
    NR varchar(25),
    ODEBRAL varchar(80),
    TERMINPLATNOSCI date,
    UWAGI text,
    UWAGIWYSTAWCY text,
    X_FIRMA integer,
    X_FORMAPLATNOSCI integer,
    X_FS integer,
    X_KONTOBANKOWE integer,
    X_UZYTKOWNIK integer,
    X_WALUTA integer,
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    WARTOSCBRUTTO numeric(16,2),
    B_PRINTED boolean,
    NUMERFS varchar(100),
    DATAFS date,
    KURSWALUTY numeric(14,4) DEFAULT 1.0000,
    WARTOSCNETTO_PLN numeric(16,2),
    WARTOSCVAT_PLN numeric(16,2),
    WARTOSCBRUTTO_PLN numeric(16,2),
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    DATAKURSU date,
    B_BRUTTO boolean DEFAULT false,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer,
    B_EMAILED boolean DEFAULT false,
    X_UZYTKOWNIK_DUPLIKAT integer DEFAULT NULL
        REFERENCES UZYTKOWNIK (ID) ON DELETE RESTRICT,
    IMIENAZWISKO_DUPLIKAT varchar(85) DEFAULT '',
    DATA_DUPLIKAT date
);
CREATE INDEX KFS_DATA_IDX ON KFS (DATA);
CREATE INDEX KFS_X_FS_IDX ON KFS (X_FS);
CREATE INDEX KFS_X_FIRMA_IDX ON KFS (X_FIRMA);
##
CREATE TABLE KFS_X_POZYCJA (
    ID serial PRIMARY KEY,
    ILOSC numeric(15,5),
    CENANETTO numeric(16,4),
    CENAZAKUPU numeric(16,4),
    KOSZT numeric(16,2),
    LP integer,
    X_FS_X_POZYCJA integer,
    X_JEDNOSTKAMIARY integer,
    X_KFS integer,
    X_RABAT integer,
    X_TOWAR integer,
    X_VAT integer,
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    WARTOSCBRUTTO numeric(16,2),
    CENANETTO_OLD numeric(16,2),
    ILOSC_OLD numeric(15,5),
    VAT numeric(16,2),
    TRESC varchar(1000),
    WARTOSCNETTO_OLD numeric(16,2),
    WARTOSCVAT_OLD numeric(16,2),
    WARTOSCBRUTTO_OLD numeric(16,2),
    CENABRUTTO numeric(16,2) DEFAULT 0,
    CENABRUTTO_OLD numeric(16,2),
    VAT_NEW numeric(9,2),
    X_VAT_NEW integer
);
CREATE INDEX KFS_X_POZYCJA_X_KFS_IDX ON KFS_X_POZYCJA (X_KFS);
CREATE INDEX KFS_X_POZYCJA_X_FS_X_POZYCJA_IDX ON KFS_X_POZYCJA (X_FS_X_POZYCJA);
CREATE INDEX KFS_X_POZYCJA_X_TOWAR_IDX ON KFS_X_POZYCJA (X_TOWAR);
##
CREATE TABLE KFS_X_POZYCJADODATKOWA (
    ID serial PRIMARY KEY,
    OPIS text,
    WARTOSC numeric(16,2),
    X_KFS integer,
    X_TOWAR integer,
    WARTOSC_OLD numeric(16,2),
    ILOSC numeric(15,3),
    ILOSC_OLD numeric(15,3)
);
CREATE INDEX KFS_X_POZYCJADODATKOWA_X_KFS_IDX ON KFS_X_POZYCJADODATKOWA (X_KFS);
##
-- Export invoices (kind 12). No window writes them any more; the number
-- look-up and the document kinds still name the table, so it keeps the
-- columns every numbered document has.
CREATE TABLE FSE (
    ID serial PRIMARY KEY,
    IDX integer,
    NR varchar(25),
    DATA timestamp,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    IMIENAZWISKO varchar(85)
);
##
-- Cash received (KP), cash paid (KW), bank transfers in (BP) and out (BW).
CREATE TABLE KP (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    KWOTA numeric(16,2),
    NR varchar(25),
    ODEBRAL varchar(80),
    TYTULEM varchar(1000),
    UWAGI text,
    UWAGIWYSTAWCY text,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    NIEROZLICZONE boolean,
    WPLACAJACY_OPIS text,
    SPRZEDAWCA_OPIS text,
    B_PRINTED boolean,
    B_AUTO boolean DEFAULT false,
    X_WALUTA integer,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer
);
CREATE INDEX KP_DATA_IDX ON KP (DATA);
CREATE INDEX KP_X_FIRMA_IDX ON KP (X_FIRMA);
##
CREATE TABLE KW (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    KWOTA numeric(16,2),
    NR varchar(25),
    ODEBRAL varchar(80),
    TYTULEM varchar(1000),
    UWAGI text,
    UWAGIWYSTAWCY text,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    ODBIORCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    B_PRINTED boolean,
    B_AUTO boolean DEFAULT false,
    X_WALUTA integer,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer
);
CREATE INDEX KW_DATA_IDX ON KW (DATA);
CREATE INDEX KW_X_FIRMA_IDX ON KW (X_FIRMA);
##
CREATE TABLE BP (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    KWOTA numeric(16,2),
    NR varchar(25),
    ODEBRAL varchar(80),
    TYTULEM varchar(1000),
    UWAGI text,
    UWAGIWYSTAWCY text,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    B_PRINTED boolean,
    B_AUTO boolean DEFAULT false,
    X_WALUTA integer,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer
);
CREATE INDEX BP_DATA_IDX ON BP (DATA);
CREATE INDEX BP_X_FIRMA_IDX ON BP (X_FIRMA);
##
CREATE TABLE BW (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    KWOTA numeric(16,2),
    NR varchar(25),
    ODEBRAL varchar(80),
    TYTULEM varchar(1000),
    UWAGI text,
    UWAGIWYSTAWCY text,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    B_PRINTED boolean,
    B_AUTO boolean DEFAULT false,
    X_WALUTA integer,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer
);
CREATE INDEX BW_DATA_IDX ON BW (DATA);
CREATE INDEX BW_X_FIRMA_IDX ON BW (X_FIRMA);
##
-- Open items. KWOTA is the amount still open; NALEZNOSC / ZOBOWIAZANIE the
-- full amount. The source document is named by kind and id.
CREATE TABLE NALEZNOSC (
    ID serial PRIMARY KEY,
    DATA timestamp,
    DOKUMENT varchar(1000),
    KWOTA numeric(16,2),
    NALEZNOSC numeric(16,2),
    TERMINPLATNOSCI date,
    TYPDOKUMENTU smallint,
    UWAGI text,
    X_DOKUMENT integer,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    X_WALUTA integer,
    B_ROZLICZ_ISTNIEJACYM boolean DEFAULT false,
    B_ZOBOWIAZANIE boolean DEFAULT false,
    NR varchar(25)
);
CREATE INDEX NALEZNOSC_DOKUMENT_IDX ON NALEZNOSC (TYPDOKUMENTU, X_DOKUMENT);
CREATE INDEX NALEZNOSC_X_FIRMA_IDX ON NALEZNOSC (X_FIRMA);
##
CREATE TABLE ZOBOWIAZANIE (
    ID serial PRIMARY KEY,
    DATA timestamp,
    DOKUMENT varchar(1000),
    KWOTA numeric(16,2),
    TERMINPLATNOSCI date,
    TYPDOKUMENTU smallint,
    UWAGI text,
    X_DOKUMENT integer,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    ZOBOWIAZANIE numeric(16,2),
    WOBEC_OPIS text,
    PODMIOT_OPIS text,
    X_WALUTA integer,
    B_ROZLICZ_ISTNIEJACYM boolean DEFAULT false,
    B_NALEZNOSC boolean DEFAULT false,
    NR varchar(25)
);
CREATE INDEX ZOBOWIAZANIE_DOKUMENT_IDX ON ZOBOWIAZANIE (TYPDOKUMENTU, X_DOKUMENT);
CREATE INDEX ZOBOWIAZANIE_X_FIRMA_IDX ON ZOBOWIAZANIE (X_FIRMA);
##
-- Settlements: every settled amount is written once under the receivable
-- and once under the payable, both rows carrying one TRANSAKCJA number.
CREATE TABLE ROZLICZENIENALEZNOSCI (
    ID serial PRIMARY KEY,
    DATAROZLICZENIA date,
    DOKUMENT varchar(1000),
    KWOTA numeric(16,2),
    TYPDOKUMENTU smallint,
    X_DOKUMENT integer,
    X_NALEZNOSC integer,
    X_WALUTA integer,
    DATAOPERACJI date,
    TRANSAKCJA integer
);
CREATE INDEX ROZLICZENIENALEZNOSCI_X_NALEZNOSC_IDX ON ROZLICZENIENALEZNOSCI (X_NALEZNOSC);
CREATE INDEX ROZLICZENIENALEZNOSCI_DOKUMENT_IDX ON ROZLICZENIENALEZNOSCI (TYPDOKUMENTU, X_DOKUMENT);
CREATE INDEX ROZLICZENIENALEZNOSCI_TRANSAKCJA_IDX ON ROZLICZENIENALEZNOSCI (TRANSAKCJA);
##
CREATE TABLE ROZLICZENIEZOBOWIAZANIA (
    ID serial PRIMARY KEY,
    DATAROZLICZENIA date,
    DOKUMENT varchar(1000),
    KWOTA numeric(16,2),
    TYPDOKUMENTU smallint,
    X_DOKUMENT integer,
    X_ZOBOWIAZANIE integer,
    X_WALUTA integer,
    DATAOPERACJI date,
    TRANSAKCJA integer
);
CREATE INDEX ROZLICZENIEZOBOWIAZANIA_X_ZOBOWIAZANIE_IDX ON ROZLICZENIEZOBOWIAZANIA (X_ZOBOWIAZANIE);
CREATE INDEX ROZLICZENIEZOBOWIAZANIA_DOKUMENT_IDX ON ROZLICZENIEZOBOWIAZANIA (TYPDOKUMENTU, X_DOKUMENT);
CREATE INDEX ROZLICZENIEZOBOWIAZANIA_TRANSAKCJA_IDX ON ROZLICZENIEZOBOWIAZANIA (TRANSAKCJA);
##
-- Links between sales and warehouse documents; one row per pair.
CREATE TABLE WZ_X_FS (
    ID serial PRIMARY KEY,
    X_WZ integer,
    X_FS integer
);
CREATE UNIQUE INDEX WZ_X_FS_UK ON WZ_X_FS (X_WZ, X_FS);
CREATE INDEX WZ_X_FS_X_FS_IDX ON WZ_X_FS (X_FS);
##
CREATE TABLE WZ_X_KFS (
    ID serial PRIMARY KEY,
    X_WZ integer,
    X_KFS integer
);
CREATE UNIQUE INDEX WZ_X_KFS_UK ON WZ_X_KFS (X_WZ, X_KFS);
CREATE INDEX WZ_X_KFS_X_KFS_IDX ON WZ_X_KFS (X_KFS);
##
CREATE TABLE PZ_X_KFS (
    ID serial PRIMARY KEY,
    X_PZ integer,
    X_KFS integer
);
CREATE UNIQUE INDEX PZ_X_KFS_UK ON PZ_X_KFS (X_PZ, X_KFS);
CREATE INDEX PZ_X_KFS_X_KFS_IDX ON PZ_X_KFS (X_KFS);
##
-- A customer return and the invoice it returns goods of.
CREATE TABLE PZ_X_FS (
    ID serial PRIMARY KEY,
    X_PZ integer REFERENCES PZ (ID) ON DELETE CASCADE,
    X_FS integer REFERENCES FS (ID) ON DELETE CASCADE
);
CREATE UNIQUE INDEX PZ_X_FS_UK ON PZ_X_FS (X_PZ, X_FS);
CREATE INDEX PZ_X_FS_X_FS_IDX ON PZ_X_FS (X_FS);
