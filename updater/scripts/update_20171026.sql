-- Customer orders carry a confirmation flag.

ALTER TABLE ZMO ADD COLUMN B_POTWIERDZENIE boolean DEFAULT false NOT NULL;
##
-- Provinces: the customer card chooses one beside the country
-- (FIRMA.X_WOJEWODZTWO).
CREATE TABLE WOJEWODZTWO (
    ID serial PRIMARY KEY,
    NAZWA varchar(50) NOT NULL
);
INSERT INTO WOJEWODZTWO (NAZWA) VALUES
    ('dolnośląskie'), ('kujawsko-pomorskie'), ('lubelskie'), ('lubuskie'),
    ('łódzkie'), ('małopolskie'), ('mazowieckie'), ('opolskie'),
    ('podkarpackie'), ('podlaskie'), ('pomorskie'), ('śląskie'),
    ('świętokrzyskie'), ('warmińsko-mazurskie'), ('wielkopolskie'), ('zachodniopomorskie');
##
-- Contact persons of a customer; they go with their customer.
CREATE TABLE OSOBA (
    ID serial PRIMARY KEY,
    X_FIRMA integer NOT NULL REFERENCES FIRMA (ID) ON DELETE CASCADE,
    IMIE varchar(40),
    NAZWISKO varchar(60)
);
CREATE INDEX OSOBA_X_FIRMA_IDX ON OSOBA (X_FIRMA);
##
-- Texts of the additional invoice lines (lines without VAT), kept in a
-- small dictionary the additional-line picker maintains.
CREATE TABLE POZYCJEDODATKOWE (
    ID serial PRIMARY KEY,
    NAZWA varchar(250)
);
