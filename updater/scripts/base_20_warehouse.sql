-- Base tables of purchasing and the warehouse: purchase invoices and their
-- corrections, internal purchase invoices, receipts, issues, moves,
-- stocktakings, their lines, the links among them, the stock per goods and
-- warehouse and the serial numbers of single units.
--
-- Sizes where only a kind is known: warehouse quantities numeric(15,3),
-- purchase-invoice quantities numeric(15,5), unit prices numeric(16,4)
-- (foreign-currency purchase prices carry more than two decimals), money
-- numeric(16,2), exchange rates numeric(14,4).
--
-- References to sales tables and to tables that later scripts bring are
-- added once every table exists.

-- Purchase invoices.
CREATE TABLE FZ (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    NR varchar(25),
    NRORG varchar(25),
    ODEBRAL varchar(80),
    TERMINPLATNOSCI date,
    UWAGI text,
    X_FIRMA integer,
    X_FORMAPLATNOSCI integer,
    X_RABAT integer,
    X_UZYTKOWNIK integer,
    X_WALUTA integer,
    ZAPLACONE boolean,
    RABAT numeric(14,4),
    KURSWALUTY numeric(14,4) DEFAULT 1,
    B_OLDVAT boolean DEFAULT false,
    WARTOSCBRUTTO numeric(16,2),
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    DATAWYSTAWIENIA date,
    B_PRINTED boolean,
    B_RECZNAWARTOSC boolean DEFAULT false,
    WARTOSCNETTO_PLN numeric(16,2),
    WARTOSCVAT_PLN numeric(16,2),
    WARTOSCBRUTTO_PLN numeric(16,2),
    B_IMPORT smallint DEFAULT 0,
    DATAKURSU date,
    IMIENAZWISKO varchar(85),
    CLO numeric(16,2) DEFAULT 0,
    SESSION_ID integer,
    B_BRUTTO boolean DEFAULT false,
    B_FK boolean DEFAULT false NOT NULL
);
CREATE INDEX FZ_X_FIRMA_IDX ON FZ (X_FIRMA);
CREATE INDEX FZ_DATA_IDX ON FZ (DATA);
##
CREATE TABLE FZ_X_POZYCJA (
    ID serial PRIMARY KEY,
    CENANETTO numeric(16,4) DEFAULT 0,
    ILOSC numeric(15,5),
    LP integer,
    X_FZ integer,
    X_JEDNOSTKAMIARY integer,
    X_RABAT integer,
    X_TOWAR integer,
    X_VAT integer,
    VAT numeric(16,2),
    TRESC varchar(1000),
    CLO_STAWKA numeric(16,2) DEFAULT NULL,
    CENABRUTTO numeric(16,2) DEFAULT 0,
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    WARTOSCBRUTTO numeric(16,2),
    RABAT numeric(14,4)
);
CREATE INDEX FZ_X_POZYCJA_X_FZ_IDX ON FZ_X_POZYCJA (X_FZ);
CREATE INDEX FZ_X_POZYCJA_X_TOWAR_IDX ON FZ_X_POZYCJA (X_TOWAR);
##
-- Purchase corrections.
CREATE TABLE KFZ (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    NR varchar(25),
    NRORG varchar(25),
    TERMINPLATNOSCI date,
    UWAGI text,
    X_FIRMA integer,
    X_FZ integer,
    X_UZYTKOWNIK integer,
    X_WALUTA integer,
    KURSWALUTY numeric(14,4),
    DOFAKTURY varchar(200),
    B_PRINTED boolean,
    X_FORMAPLATNOSCI integer,
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    WARTOSCBRUTTO numeric(16,2),
    DATA_ZAKUPU date,
    WARTOSCNETTO_PLN numeric(16,2),
    WARTOSCVAT_PLN numeric(16,2),
    WARTOSCBRUTTO_PLN numeric(16,2),
    DATAKURSU date,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer,
    B_BRUTTO boolean DEFAULT false NOT NULL
);
CREATE INDEX KFZ_DATA_IDX ON KFZ (DATA);
CREATE INDEX KFZ_X_FZ_IDX ON KFZ (X_FZ);
CREATE INDEX KFZ_X_FIRMA_IDX ON KFZ (X_FIRMA);
##
CREATE TABLE KFZ_X_POZYCJA (
    ID serial PRIMARY KEY,
    CENANETTO numeric(16,4),
    ILOSC numeric(15,5),
    LP integer,
    X_JEDNOSTKAMIARY integer,
    X_KFZ integer,
    X_TOWAR integer,
    X_VAT integer,
    VAT numeric(16,2),
    ILOSC_OLD numeric(15,3),
    CENANETTO_OLD numeric(16,2),
    TRESC varchar(1000),
    B_Z_FZ boolean DEFAULT true,
    X_FZ_X_POZYCJA integer,
    X_MAGAZYN integer,
    CENABRUTTO numeric(16,2) DEFAULT 0,
    CENABRUTTO_OLD numeric(16,2) DEFAULT 0,
    VAT_OLD numeric(9,2),
    X_VAT_OLD integer,
    WARTOSCNETTO numeric(16,2),
    WARTOSCVAT numeric(16,2),
    WARTOSCBRUTTO numeric(16,2)
);
CREATE INDEX KFZ_X_POZYCJA_X_KFZ_IDX ON KFZ_X_POZYCJA (X_KFZ);
CREATE INDEX KFZ_X_POZYCJA_X_FZ_X_POZYCJA_IDX ON KFZ_X_POZYCJA (X_FZ_X_POZYCJA);
CREATE INDEX KFZ_X_POZYCJA_X_TOWAR_IDX ON KFZ_X_POZYCJA (X_TOWAR);
##
-- Internal purchase invoices: a purchase invoice restated by goods group.
CREATE TABLE FZW (
    ID serial PRIMARY KEY,
    DATA timestamp,
    RABAT numeric(14,4),
    IDX integer,
    KURS numeric(14,4),
    KWOTAVAT numeric(16,2),
    KWOTAVATR numeric(16,2),
    NR varchar(25),
    OBROTNETTO numeric(16,2),
    OBROTNETTOR numeric(16,2),
    UWAGI text,
    WAGA numeric(15,3),
    WAGAR numeric(15,3),
    WARTOSCBRUTTO numeric(16,2),
    WARTOSCBRUTTOR numeric(16,2),
    WARTOSCNETTO numeric(16,2),
    WARTOSCNETTOR numeric(16,2),
    X_FZ integer,
    X_KONTOBANKOWE integer,
    X_UZYTKOWNIK integer,
    X_VAT integer,
    X_WALUTA integer,
    IMIENAZWISKO varchar(85)
);
CREATE INDEX FZW_DATA_IDX ON FZW (DATA);
CREATE INDEX FZW_X_FZ_IDX ON FZW (X_FZ);
##
-- Lines of an internal purchase invoice: texts and values as the window
-- wrote them (group name, unit name, rate as text).
CREATE TABLE FZW_X_POZYCJA (
    ID serial PRIMARY KEY,
    X_FZW integer,
    TOWAR varchar(200),
    JM varchar(50),
    VAT varchar(50),
    CENANETTO numeric(16,4),
    ILOSC numeric(15,3),
    WARTOSCNETTOEU numeric(16,2),
    WARTOSCNETTOZL numeric(16,2),
    WARTOSCBRUTTOZL numeric(16,2)
);
CREATE INDEX FZW_X_POZYCJA_X_FZW_IDX ON FZW_X_POZYCJA (X_FZW);
##
-- Goods receipts: 0 PZ external receipt, 1 PW internal receipt, 2 ZZ return
-- from a customer.
CREATE TABLE PZ (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    NR varchar(25),
    ODEBRAL varchar(80),
    X_FIRMA integer,
    X_MAGAZYN integer,
    X_UZYTKOWNIK integer,
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    UWAGI text,
    TYP_PRZYJECIA integer,
    B_PRINTED boolean,
    B_AUTO boolean DEFAULT false,
    X_WALUTA integer,
    KURSWALUTY numeric(14,4),
    X_WZ integer,
    DATA_UTWORZENIA timestamp,
    IMIENAZWISKO varchar(85),
    SESSION_ID integer
);
CREATE INDEX PZ_DATA_IDX ON PZ (DATA);
CREATE INDEX PZ_X_MAGAZYN_IDX ON PZ (X_MAGAZYN);
CREATE INDEX PZ_X_FIRMA_IDX ON PZ (X_FIRMA);
##
CREATE TABLE PZ_X_TOWAR (
    ID serial PRIMARY KEY,
    CENANETTO numeric(16,4),
    ILOSC numeric(15,3),
    X_JEDNOSTKAMIARY integer,
    X_PZ integer,
    X_TOWAR integer,
    LP integer,
    CENAFZ numeric(16,2),
    X_FZ_X_POZYCJA integer,
    TYPDOKUMENTU integer,
    X_WZ_X_TOWAR integer,
    CLO numeric(16,2) DEFAULT NULL
);
CREATE INDEX PZ_X_TOWAR_X_PZ_IDX ON PZ_X_TOWAR (X_PZ);
CREATE INDEX PZ_X_TOWAR_X_TOWAR_IDX ON PZ_X_TOWAR (X_TOWAR);
CREATE INDEX PZ_X_TOWAR_X_FZ_X_POZYCJA_IDX ON PZ_X_TOWAR (X_FZ_X_POZYCJA);
CREATE INDEX PZ_X_TOWAR_X_WZ_X_TOWAR_IDX ON PZ_X_TOWAR (X_WZ_X_TOWAR);
##
-- Goods issues: 0 WZ, 1 WW internal issue, 2 ZEZ return to a supplier and
-- the printing variants 3 WZW, 4 WZD, 5 WZE.
CREATE TABLE WZ (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    NR varchar(25),
    ODEBRAL varchar(80),
    X_FIRMA integer,
    X_MAGAZYN integer,
    X_UZYTKOWNIK integer,
    NRZAMOWIENIA varchar(50),
    PALET integer,
    DATADOSTAWY date,
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    UWAGI text,
    TYP_WYDANIA integer,
    B_PRINTED boolean,
    B_AUTO boolean DEFAULT false,
    X_RABAT integer,
    DATA_UTWORZENIA timestamp,
    UWAGI_TRANSPORT text,
    IMIENAZWISKO varchar(85),
    NRPOJAZDU varchar(10),
    SESSION_ID integer
);
CREATE INDEX WZ_DATA_IDX ON WZ (DATA);
CREATE INDEX WZ_X_MAGAZYN_IDX ON WZ (X_MAGAZYN);
CREATE INDEX WZ_X_FIRMA_IDX ON WZ (X_FIRMA);
##
CREATE TABLE WZ_X_TOWAR (
    ID serial PRIMARY KEY,
    CENANETTO numeric(16,4),
    ILOSC numeric(15,3),
    X_JEDNOSTKAMIARY integer,
    X_TOWAR integer,
    X_WZ integer,
    X_VAT integer,
    PCB numeric(15,3),
    KARTONOW integer,
    KOSZT numeric(16,2),
    LP integer,
    KOSZT_TYPDOKUMENTU integer,
    KOSZT_IDDOKUMENTU integer,
    CENAZAKUPU numeric(16,2),
    X_FS_X_POZYCJA integer,
    X_RABAT integer,
    TRESC varchar(200),
    TRESCSYMBOL varchar(100),
    WAGANETTO numeric(15,3)
);
CREATE INDEX WZ_X_TOWAR_X_WZ_IDX ON WZ_X_TOWAR (X_WZ);
CREATE INDEX WZ_X_TOWAR_X_TOWAR_IDX ON WZ_X_TOWAR (X_TOWAR);
CREATE INDEX WZ_X_TOWAR_X_FS_X_POZYCJA_IDX ON WZ_X_TOWAR (X_FS_X_POZYCJA);
##
-- Moves between warehouses: out of X_MAGAZYN1, into X_MAGAZYN2.
CREATE TABLE MM (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    NR varchar(25),
    ODEBRAL varchar(80),
    X_MAGAZYN1 integer,
    X_MAGAZYN2 integer,
    X_UZYTKOWNIK integer,
    X_WALUTA integer,
    UWAGI text,
    B_PRINTED boolean,
    DATA_UTWORZENIA timestamp,
    B_ZAMIENNIK boolean DEFAULT false,
    IMIENAZWISKO varchar(85),
    CLO numeric(16,2) DEFAULT 0,
    SESSION_ID integer
);
CREATE INDEX MM_DATA_IDX ON MM (DATA);
CREATE INDEX MM_X_MAGAZYN1_IDX ON MM (X_MAGAZYN1);
CREATE INDEX MM_X_MAGAZYN2_IDX ON MM (X_MAGAZYN2);
##
CREATE TABLE MM_X_TOWAR (
    ID serial PRIMARY KEY,
    CENANETTO numeric(16,4),
    ILOSC numeric(15,3),
    X_JEDNOSTKAMIARY integer,
    X_MM integer,
    X_TOWAR integer,
    ILOSC_ZAMIENNIK numeric(15,3),
    LP integer
);
CREATE INDEX MM_X_TOWAR_X_MM_IDX ON MM_X_TOWAR (X_MM);
CREATE INDEX MM_X_TOWAR_X_TOWAR_IDX ON MM_X_TOWAR (X_TOWAR);
##
-- Stocktakings; a line books the difference ILOSC = STANPO - STAN.
CREATE TABLE IW (
    ID serial PRIMARY KEY,
    DATA timestamp,
    IDX integer,
    NR varchar(25),
    X_MAGAZYN integer,
    X_UZYTKOWNIK integer,
    DATA_UTWORZENIA timestamp,
    UWAGI text,
    WARTOSC numeric(16,2),
    IMIENAZWISKO varchar(85),
    SESSION_ID integer
);
CREATE INDEX IW_DATA_IDX ON IW (DATA);
CREATE INDEX IW_X_MAGAZYN_IDX ON IW (X_MAGAZYN);
##
CREATE TABLE IW_X_TOWAR (
    ID serial PRIMARY KEY,
    CENANETTO numeric(16,2),
    ILOSC numeric(15,3),
    STAN numeric(15,3),
    X_IW integer,
    X_TOWAR integer,
    STANPO numeric(15,3),
    LP integer,
    ILOSC_DOSTAWY numeric(15,3)
);
CREATE INDEX IW_X_TOWAR_X_IW_IDX ON IW_X_TOWAR (X_IW);
CREATE INDEX IW_X_TOWAR_X_TOWAR_IDX ON IW_X_TOWAR (X_TOWAR);
##
-- Stock per goods item and warehouse, recomputed from the documents. One
-- row per pair: the recomputation inserts a missing pair, and two sessions
-- doing so at once must not leave two rows (the stock would count twice).
-- The opening stock is a warehouse quantity and keeps three decimals.
CREATE TABLE TOWAR_X_MAGAZYN (
    ID serial PRIMARY KEY,
    ILOSC numeric(15,3),
    X_MAGAZYN integer,
    X_TOWAR integer,
    START_STAN numeric(15,3),
    START_DATA date,
    OSTATNIEUWAGI text,
    CREATE_DATE timestamp DEFAULT current_timestamp,
    MODIFY_DATE timestamp DEFAULT current_timestamp,
    CONSTRAINT TOWAR_X_MAGAZYN_UK UNIQUE (X_TOWAR, X_MAGAZYN)
);
CREATE INDEX TOWAR_X_MAGAZYN_X_MAGAZYN_IDX ON TOWAR_X_MAGAZYN (X_MAGAZYN);
##
-- One row per physical unit; X_MAGAZYN is NULL once the unit has left
-- through a goods issue.
CREATE TABLE NUMERSERYJNY (
    ID serial PRIMARY KEY,
    NUMER varchar(255),
    X_TOWAR integer,
    X_MAGAZYN integer
);
CREATE INDEX NUMERSERYJNY_X_TOWAR_IDX ON NUMERSERYJNY (X_TOWAR, X_MAGAZYN);
##
-- Links among purchase and warehouse documents. A purchase invoice or
-- correction has at most one link row per receipt or issue.
CREATE TABLE PZ_X_FZ (
    ID serial PRIMARY KEY,
    X_PZ integer,
    X_FZ integer
);
CREATE UNIQUE INDEX PZ_X_FZ_UK ON PZ_X_FZ (X_PZ, X_FZ);
CREATE INDEX PZ_X_FZ_X_FZ_IDX ON PZ_X_FZ (X_FZ);
##
CREATE TABLE PZ_X_KFZ (
    ID serial PRIMARY KEY,
    X_PZ integer REFERENCES PZ (ID) ON DELETE CASCADE,
    X_KFZ integer REFERENCES KFZ (ID) ON DELETE CASCADE
);
CREATE UNIQUE INDEX PZ_X_KFZ_UK ON PZ_X_KFZ (X_PZ, X_KFZ);
CREATE INDEX PZ_X_KFZ_X_KFZ_IDX ON PZ_X_KFZ (X_KFZ);
##
CREATE TABLE WZ_X_KFZ (
    ID serial PRIMARY KEY,
    X_WZ integer REFERENCES WZ (ID) ON DELETE CASCADE,
    X_KFZ integer REFERENCES KFZ (ID) ON DELETE CASCADE
);
CREATE UNIQUE INDEX WZ_X_KFZ_UK ON WZ_X_KFZ (X_WZ, X_KFZ);
CREATE INDEX WZ_X_KFZ_X_KFZ_IDX ON WZ_X_KFZ (X_KFZ);
##
-- A customer return (PZ subtype 2) and the issue it gives back.
CREATE TABLE ZZ_X_WZ (
    ID serial PRIMARY KEY,
    X_WZ integer,
    X_PZ integer
);
CREATE INDEX ZZ_X_WZ_X_WZ_IDX ON ZZ_X_WZ (X_WZ);
CREATE INDEX ZZ_X_WZ_X_PZ_IDX ON ZZ_X_WZ (X_PZ);
##
-- A return to a supplier (WZ subtype 2) and the receipt it sends back.
CREATE TABLE ZEZ_X_PZ (
    ID serial PRIMARY KEY,
    X_WZ integer,
    X_PZ integer
);
CREATE INDEX ZEZ_X_PZ_X_WZ_IDX ON ZEZ_X_PZ (X_WZ);
CREATE INDEX ZEZ_X_PZ_X_PZ_IDX ON ZEZ_X_PZ (X_PZ);
