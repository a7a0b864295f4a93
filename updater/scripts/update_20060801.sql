-- Leases (DZ) with their invoiced periods, proofs of issue and return (DD),
-- customer cards, interest notes and internal requests.

-- A lease of goods to a customer; X_TOWAR is the hidden service item that
-- invoices the lease.
CREATE TABLE DZ (
    ID serial PRIMARY KEY,
    IDX integer,
    NR varchar(50),
    X_FIRMA integer,
    DATA timestamp,
    X_UZYTKOWNIK integer,
    B_AKTYWNA boolean,
    X_TOWAR integer,
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    UWAGI text,
    B_PRINTED boolean,
    IMIENAZWISKO varchar(85)
);
CREATE INDEX DZ_DATA_IDX ON DZ (DATA);
CREATE INDEX DZ_X_FIRMA_IDX ON DZ (X_FIRMA);
##
CREATE TABLE DZ_X_POZYCJA (
    ID serial PRIMARY KEY,
    X_DZ integer,
    X_TOWAR integer,
    ILOSC numeric(15,3),
    X_JEDNOSTKAMIARY integer,
    CENANETTO numeric(16,2)
);
CREATE INDEX DZ_X_POZYCJA_X_DZ_IDX ON DZ_X_POZYCJA (X_DZ);
##
-- Periods of a lease already invoiced and the invoice line that charged them.
CREATE TABLE DZ_ROZLICZENIE (
    ID serial PRIMARY KEY,
    X_DZ integer,
    DATAOD date,
    DATADO date,
    WARTOSC numeric(16,2),
    X_FS_X_POZYCJA integer,
    TRESC varchar(2000)
);
CREATE INDEX DZ_ROZLICZENIE_X_DZ_IDX ON DZ_ROZLICZENIE (X_DZ);
CREATE INDEX DZ_ROZLICZENIE_X_FS_X_POZYCJA_IDX ON DZ_ROZLICZENIE (X_FS_X_POZYCJA);
##
CREATE TABLE DD (
    ID serial PRIMARY KEY,
    IDX integer,
    NR varchar(50),
    DATA timestamp,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    ODEBRAL varchar(80),
    X_WZ integer,
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    B_PRINTED boolean,
    IMIENAZWISKO varchar(85)
);
CREATE INDEX DD_DATA_IDX ON DD (DATA);
CREATE INDEX DD_X_WZ_IDX ON DD (X_WZ);
##
-- Goods issued (the W columns) and taken back (the P columns) on a proof
-- of issue or return.
CREATE TABLE DD_X_TOWAR (
    ID serial PRIMARY KEY,
    X_DD integer REFERENCES DD (ID) ON DELETE CASCADE,
    X_TOWARW integer,
    ILOSCW numeric(15,3),
    X_TOWARP integer,
    ILOSCP numeric(15,3),
    ILOSCPRZEDW numeric(15,3)
);
CREATE INDEX DD_X_TOWAR_X_DD_IDX ON DD_X_TOWAR (X_DD);
##
-- Items that go out on lease together with a goods item.
CREATE TABLE TOWAR_X_TOWARDZ (
    ID serial PRIMARY KEY,
    X_TOWAR integer REFERENCES TOWAR (ID) ON DELETE CASCADE,
    X_TOWARDZ integer,
    CENANETTO numeric(16,2),
    ILOSCDODZ numeric(15,3)
);
CREATE INDEX TOWAR_X_TOWARDZ_X_TOWAR_IDX ON TOWAR_X_TOWARDZ (X_TOWAR);
##
CREATE TABLE KARTAWPIS (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    OPIS varchar(1000),
    KOLOR integer
);
##
CREATE TABLE KARTA (
    ID serial PRIMARY KEY,
    X_FIRMA integer,
    X_KARTAWPIS integer
);
CREATE INDEX KARTA_X_FIRMA_IDX ON KARTA (X_FIRMA, X_KARTAWPIS);
##
-- Interest notes on receivables and the statutory rates by date.
CREATE TABLE NOTA (
    ID serial PRIMARY KEY,
    X_NALEZNOSC integer,
    KWOTA numeric(16,2),
    DATA timestamp,
    DNI integer,
    STAWKA numeric(16,2),
    USTAWOWO boolean,
    X_KONTOBANKOWE integer REFERENCES KONTOBANKOWE (ID) ON DELETE RESTRICT,
    ODSETKI numeric(16,2),
    DOKUMENT varchar(200),
    OPIS text,
    X_FIRMA integer
);
CREATE INDEX NOTA_X_NALEZNOSC_IDX ON NOTA (X_NALEZNOSC);
##
CREATE TABLE NOTAZROZLICZEN (
    ID serial PRIMARY KEY,
    X_ROZLICZENIENALEZNOSCI integer,
    KWOTA numeric(16,2),
    DATA timestamp,
    DNI integer,
    STAWKA numeric(16,2),
    USTAWOWO boolean,
    ODSETKI numeric(16,2),
    DOKUMENT varchar(200),
    OPIS varchar(1000),
    X_NOTA integer
);
CREATE INDEX NOTAZROZLICZEN_X_NOTA_IDX ON NOTAZROZLICZEN (X_NOTA);
##
CREATE TABLE ODSETKI (
    ID serial PRIMARY KEY,
    DATA date,
    STAWKA numeric(16,2)
);
##
CREATE TABLE ZAPOTRZEBOWANIE (
    ID serial PRIMARY KEY,
    X_FIRMA integer,
    X_TOWAR integer,
    ILOSC numeric(15,3),
    DNI integer
);
##
UPDATE MIRT SET WERSJABAZY = 20060801
