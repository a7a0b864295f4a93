-- VAT symbols: short marks with their descriptions, kept in a dictionary of
-- their own.
CREATE TABLE VATSYMBOL (
    ID serial PRIMARY KEY,
    SYMBOL varchar(10),
    OPIS text
);
