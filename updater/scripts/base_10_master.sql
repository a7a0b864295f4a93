CREATE SCHEMA mirt;
SET search_path = mirt, public;
##
-- Base tables of the company database that every later script builds on:
-- the settings row, users and rights, goods, customers and suppliers, and
-- the dictionaries (currencies, VAT rates, units, payment forms, discounts,
-- warehouses, bank accounts), the company's own data and the work tables of
-- the main program.
--
-- Sizes where only a kind is known: names and codes varchar(100) unless the
-- windows that edit them give a length, prices numeric(16,2), discounts as
-- fractions numeric(14,4).

-- The one settings row. Its other columns come with the update scripts.
CREATE TABLE MIRT (
    ID serial PRIMARY KEY,
    WERSJABAZY integer,
    DODATKOWEPOZYCJEFS boolean,
    DOCNR smallint
);
INSERT INTO MIRT (WERSJABAZY, DODATKOWEPOZYCJEFS, DOCNR) VALUES (0, false, 0);
##
-- Users. HASLO_128 holds either the salted one-way form (an Argon2id string
-- of up to 127 characters) or the older 128-letter scrambled form.
CREATE TABLE UZYTKOWNIK (
    ID serial PRIMARY KEY,
    HASLO varchar(128),
    IMIE varchar(30),
    LOGIN varchar(32),
    NAZWISKO varchar(50),
    UWAGI text,
    HASLO_128 varchar(128),
    B_AKTYWNY boolean DEFAULT true
);
-- The built-in administrator has no password: the first connection asks for
-- one (the first-login marker in HASLO) and an empty password never logs in.
INSERT INTO UZYTKOWNIK (ID, HASLO, IMIE, LOGIN, NAZWISKO, UWAGI, HASLO_128, B_AKTYWNY)
VALUES (-1, 'reset_at_firstrun', '', 'Administrator', '', NULL, NULL, true);
##
CREATE TABLE PRAWA (
    ID serial PRIMARY KEY,
    WARTOSC varchar(100) NOT NULL,
    GRUPA varchar(50),
    OPIS varchar(1000)
);
##
CREATE TABLE UZYTKOWNIK_X_PRAWA (
    ID serial PRIMARY KEY,
    X_UZYTKOWNIK integer NOT NULL REFERENCES UZYTKOWNIK (ID) ON DELETE CASCADE,
    X_PRAWA integer NOT NULL REFERENCES PRAWA (ID) ON DELETE CASCADE
);
CREATE INDEX UZYTKOWNIK_X_PRAWA_X_UZYTKOWNIK_IDX ON UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK);
CREATE INDEX UZYTKOWNIK_X_PRAWA_X_PRAWA_IDX ON UZYTKOWNIK_X_PRAWA (X_PRAWA);
##
-- Currencies; -1 is the home currency and is never deleted.
CREATE TABLE WALUTA (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    OPIS text,
    SYMBOL varchar(100)
);
INSERT INTO WALUTA (ID, NAZWA, OPIS, SYMBOL) VALUES (-1, 'PLN', 'złoty polski', 'zł');
##
-- VAT rates. VAT is the rate in per cent (23 for 23 %); it is numeric so
-- that the rate divided by 100 gives the fraction without integer division
-- and the rates sort by value.
CREATE TABLE VAT (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    VAT numeric(5,2),
    SYMBOL varchar(10),
    START_DATE timestamp DEFAULT NULL,
    END_DATE timestamp DEFAULT NULL,
    B_PODSTAWOWA boolean DEFAULT false
);
-- The predefined rates; -6 is the exemption.
INSERT INTO VAT (ID, NAZWA, VAT) VALUES
    (-1, '22%', 22),
    (-2, '7%', 7),
    (-3, '5%', 5),
    (-4, '3%', 3),
    (-5, '0%', 0),
    (-6, 'zw', 0);
##
-- Units of measure; -1 is the empty unit.
CREATE TABLE JEDNOSTKAMIARY (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    UWAGI text
);
INSERT INTO JEDNOSTKAMIARY (ID, NAZWA) VALUES (-1, '');
##
-- Payment forms. Row -1000 is the choice "take the form of the customer's
-- last document" of the company settings; the payment-form lists skip it.
CREATE TABLE FORMAPLATNOSCI (
    ID serial PRIMARY KEY,
    DNI smallint,
    NAZWA varchar(100),
    ROZLICZ boolean,
    UWAGI text,
    B_ROZLICZ_ISTNIEJACYM boolean DEFAULT false
);
INSERT INTO FORMAPLATNOSCI (ID, DNI, NAZWA, ROZLICZ) VALUES (-1000, NULL, 'wg ostatniego dokumentu', false);
##
-- Discounts in per cent.
CREATE TABLE RABAT (
    ID serial PRIMARY KEY,
    RABAT numeric(14,4),
    NAZWA varchar(100)
);
##
CREATE TABLE MAGAZYN (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    SYMBOL varchar(100),
    UWAGI text,
    B_AKTYWNY boolean DEFAULT true
);
##
-- The company's bank accounts, printed on documents.
CREATE TABLE KONTOBANKOWE (
    ID serial PRIMARY KEY,
    BANK varchar(100),
    NRKONTA varchar(50),
    SWIFT varchar(20),
    UWAGI text,
    B_AKTYWNE integer DEFAULT 1,
    X_WALUTA integer REFERENCES WALUTA (ID) ON DELETE RESTRICT,
    ADRESBANKU varchar(250)
);
CREATE INDEX KONTOBANKOWE_X_WALUTA_IDX ON KONTOBANKOWE (X_WALUTA);
##
-- Goods and services.
CREATE TABLE TOWAR (
    ID serial PRIMARY KEY,
    B_NUMSER boolean DEFAULT false,
    NAZWA varchar(250),
    B_USLUGA smallint,
    CENA_MAX numeric(16,2),
    CENA_MIN numeric(16,2),
    PKWIU varchar(15),
    SWW varchar(50),
    SYMBOL varchar(100),
    UWAGI text,
    X_JEDNOSTKAMIARY integer,
    X_VAT integer,
    CENA numeric(16,2),
    KODKRESKOWY varchar(30),
    UKRYTY boolean DEFAULT false,
    X_WALUTA integer REFERENCES WALUTA (ID) ON DELETE RESTRICT,
    CENA_ZAKUPU numeric(16,2),
    B_MINIMALNY boolean DEFAULT false,
    STAN_MINIMALNY numeric(14,4),
    B_MAKSYMALNY boolean DEFAULT false,
    STAN_MAKSYMALNY numeric(14,4),
    B_NARZUT boolean DEFAULT false,
    NARZUT integer,
    PCB numeric(15,3),
    CENA_1 numeric(16,2),
    CENA_2 numeric(16,2),
    B_IMPORT smallint DEFAULT 0,
    SYMBOL_PRODUCENTA varchar(100) DEFAULT '',
    WAGA_JM numeric(15,3),
    X_TOWAR integer,
    SESSION_ID integer,
    KOLOR integer,
    CENA_PROMOCYJNA numeric(16,2),
    B_CENA_PROMOCYJNA boolean DEFAULT false,
    CLO_STAWKA numeric(16,2),
    CENABRUTTO numeric(16,2),
    CENABRUTTO_1 numeric(16,2),
    CENABRUTTO_2 numeric(16,2),
    CENA_PROMOCYJNA_BRUTTO numeric(16,2),
    KODTOWARU varchar(100),
    B_SRODEK_TRWALY integer DEFAULT 0 NOT NULL
);
CREATE INDEX TOWAR_NAZWA_IDX ON TOWAR (NAZWA);
-- The goods list's order: its first rows come without a sort.
CREATE INDEX TOWAR_LISTA_IDX ON TOWAR (NAZWA, SYMBOL, ID);
CREATE INDEX TOWAR_SYMBOL_IDX ON TOWAR (SYMBOL);
CREATE INDEX TOWAR_KODKRESKOWY_IDX ON TOWAR (KODKRESKOWY);
##
CREATE TABLE GRUPATOWAROW (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    UWAGI text
);
##
CREATE TABLE TOWAR_X_GRUPATOWAROW (
    ID serial PRIMARY KEY,
    X_GRUPATOWAROW integer,
    X_TOWAR integer,
    B_GLOWNA boolean DEFAULT false
);
CREATE INDEX TOWAR_X_GRUPATOWAROW_X_TOWAR_IDX ON TOWAR_X_GRUPATOWAROW (X_TOWAR);
CREATE INDEX TOWAR_X_GRUPATOWAROW_X_GRUPATOWAROW_IDX ON TOWAR_X_GRUPATOWAROW (X_GRUPATOWAROW);
##
-- Customers and suppliers.
CREATE TABLE FIRMA (
    ID serial PRIMARY KEY,
    ADRESDOSTAWY varchar(250),
    B_DOSTAWCA boolean,
    B_KLIENT boolean,
    EMAIL varchar(100),
    FAX varchar(30),
    FORMA_PLATNOSCI integer,
    KOD varchar(20),
    KONTAKT varchar(250),
    KRAJ varchar(100),
    MIASTO varchar(100),
    NAZWA varchar(100),
    NAZWAZWYCZAJOWA varchar(100),
    NIP varchar(30),
    NIPE varchar(100),
    NRDOSTAWCY varchar(50),
    RABAT numeric(14,4),
    REGON varchar(30),
    SYMBOL varchar(100),
    TELEFON varchar(100),
    UWAGI text,
    WWW varchar(100),
    X_RABAT integer,
    X_WOJEWODZTWO integer,
    KONTO varchar(50),
    FIRMA_ADRES varchar(100),
    UKRYTY boolean DEFAULT false,
    X_KONTOBANKOWE integer REFERENCES KONTOBANKOWE (ID),
    B_POLSKA boolean DEFAULT true,
    NUMERVAT varchar(20),
    D_CENA integer DEFAULT 0,
    UWAGI_EKSPORT text,
    UWAGI_TRANSPORT text,
    PODPIS_SPRZEDAJACY varchar(200),
    PODPIS_ODBIERAJACY varchar(200),
    SESSION_ID integer,
    NOTATKA text,
    B_IBAN boolean DEFAULT false,
    B_EKEL_AKTYWNE boolean,
    EKEL_LOGIN varchar(20),
    EKEL_HASLO varchar(20),
    B_OSTATNIA_CENA_ZAKUPU boolean DEFAULT false,
    B_OSTATNIA_CENA_SPRZEDAZY boolean DEFAULT false,
    B_UE boolean DEFAULT false,
    B_BRUTTO boolean
);
CREATE INDEX FIRMA_NAZWA_IDX ON FIRMA (NAZWA);
CREATE INDEX FIRMA_NIP_IDX ON FIRMA (NIP);
CREATE INDEX FIRMA_X_KONTOBANKOWE_IDX ON FIRMA (X_KONTOBANKOWE);
##
CREATE TABLE GRUPAFIRM (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    UWAGI text,
    KOMENTARZ_WYDRUK varchar(1000)
);
##
CREATE TABLE FIRMA_X_GRUPAFIRM (
    ID serial PRIMARY KEY,
    X_FIRMA integer,
    X_GRUPAFIRM integer
);
CREATE INDEX FIRMA_X_GRUPAFIRM_X_FIRMA_IDX ON FIRMA_X_GRUPAFIRM (X_FIRMA);
CREATE INDEX FIRMA_X_GRUPAFIRM_X_GRUPAFIRM_IDX ON FIRMA_X_GRUPAFIRM (X_GRUPAFIRM);
##
-- Special prices of a customer.
CREATE TABLE FIRMA_X_CENA (
    ID serial PRIMARY KEY,
    CENASPECJALNA numeric(16,2),
    X_FIRMA integer,
    X_RABAT integer,
    X_TOWAR integer,
    B_NARZUT boolean DEFAULT false,
    NARZUT integer,
    X_WALUTA integer REFERENCES WALUTA (ID),
    CENASPECJALNA_BRUTTO numeric(16,2)
);
CREATE INDEX FIRMA_X_CENA_X_FIRMA_IDX ON FIRMA_X_CENA (X_FIRMA);
CREATE INDEX FIRMA_X_CENA_X_TOWAR_IDX ON FIRMA_X_CENA (X_TOWAR);
##
-- Customers handled by a user.
CREATE TABLE FIRMA_X_UZYTKOWNIK (
    ID serial PRIMARY KEY,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    DNIPLATNOSCI integer,
    PROG integer,
    PROGPROC numeric(16,2)
);
CREATE INDEX FIRMA_X_UZYTKOWNIK_X_FIRMA_IDX ON FIRMA_X_UZYTKOWNIK (X_FIRMA);
CREATE INDEX FIRMA_X_UZYTKOWNIK_X_UZYTKOWNIK_IDX ON FIRMA_X_UZYTKOWNIK (X_UZYTKOWNIK);
##
-- Price lists.
CREATE TABLE CENNIK (
    ID serial PRIMARY KEY,
    NAZWA varchar(100),
    UWAGI text,
    CENA char(1) DEFAULT 'A' NOT NULL,
    B_PROCENT boolean DEFAULT false NOT NULL,
    RABAT_MARZA numeric(16,2) DEFAULT 0 NOT NULL,
    B_BRUTTO boolean DEFAULT false NOT NULL,
    DATA_AKTUALIZACJI timestamp
);
##
CREATE TABLE CENNIK_X_TOWAR (
    ID serial PRIMARY KEY,
    CENANETTO numeric(16,2),
    X_CENNIK integer,
    X_TOWAR integer,
    CENABRUTTO numeric(16,2),
    CENABAZOWA numeric(16,2),
    CENABAZOWA_DATA timestamp
);
CREATE INDEX CENNIK_X_TOWAR_X_CENNIK_IDX ON CENNIK_X_TOWAR (X_CENNIK);
CREATE INDEX CENNIK_X_TOWAR_X_TOWAR_IDX ON CENNIK_X_TOWAR (X_TOWAR);
##
-- The company's own data: one row, edited in place by the company settings.
CREATE TABLE PODMIOT (
    ID serial PRIMARY KEY,
    ADRES varchar(120),
    EMAIL varchar(100),
    FAX varchar(30),
    NAZWA varchar(100),
    NIP varchar(30),
    NIPE varchar(100),
    REGON varchar(30),
    TELEFON varchar(100),
    UWAGI text,
    WWW varchar(100),
    KRAJ varchar(50)
);
INSERT INTO PODMIOT (NAZWA) VALUES (NULL);
##
-- Work table of the slow-stock report.
CREATE TABLE TOWAR_ZALEGLOSC (
    ID serial PRIMARY KEY,
    CENA numeric(16,3),
    DATA timestamp,
    DOKUMENT varchar(1000),
    ILOSC numeric(15,3),
    STAN numeric(15,3),
    X_TOWAR integer,
    DATASPRZEDAZY date,
    SPRZEDAZ integer,
    ZAKUP integer
);
##
-- Scratch tables that a window fills and reads inside one transaction of its
-- own and then rolls back. TEMP_ID has no unique key on purpose: two
-- workstations listing the same ids at once must not wait for each other.
CREATE TABLE TEMP_ID (
    ID integer NOT NULL
);
CREATE INDEX TEMP_ID_ID_IDX ON TEMP_ID (ID);
##
CREATE TABLE TMP_NUMBERS (
    NUM integer
);
##
CREATE TABLE TMP_NUMERY (
    NUMER integer
);
