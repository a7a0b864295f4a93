-- Correction notes: a party's correction of the contents of a document
-- (its text before and after), optionally tied to a payable.
CREATE TABLE NK (
    ID serial PRIMARY KEY,
    IDX integer,
    NR varchar(25),
    DATA date,
    X_FIRMA integer,
    X_UZYTKOWNIK integer,
    UWAGI text,
    UWAGIWYSTAWCY text,
    TRESCPRZED text,
    TRESCPO text,
    ODEBRAL varchar(85),
    B_PRINTED boolean,
    SESSION_ID integer,
    X_ZOBOWIAZANIE integer,
    IMIENAZWISKO varchar(200),
    DOKUMENT varchar(200),
    PODMIOT_OPIS varchar(1000),
    FIRMA_OPIS varchar(1000)
);
CREATE INDEX NK_DATA_IDX ON NK (DATA);
CREATE INDEX NK_X_FIRMA_IDX ON NK (X_FIRMA);
