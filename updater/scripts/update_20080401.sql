-- Payment demands on receivables, the history of document numbers, and the
-- link of a move to the invoice that caused it.

CREATE TABLE WEZWANIE (
    ID serial PRIMARY KEY,
    X_FIRMA integer NOT NULL REFERENCES FIRMA (ID) ON DELETE CASCADE,
    DATA date DEFAULT current_date NOT NULL,
    NABYWCA_OPIS text,
    SPRZEDAWCA_OPIS text,
    UWAGI text
);
CREATE INDEX WEZWANIE_X_FIRMA_IDX ON WEZWANIE (X_FIRMA);
##
-- The receivables a demand lists; each at most once, gone with the demand.
CREATE TABLE WEZWANIE_NALEZNOSC (
    ID serial PRIMARY KEY,
    X_WEZWANIE integer NOT NULL REFERENCES WEZWANIE (ID) ON DELETE CASCADE,
    X_NALEZNOSC integer NOT NULL REFERENCES NALEZNOSC (ID) ON DELETE CASCADE
);
CREATE UNIQUE INDEX WEZWANIE_NALEZNOSC_UK ON WEZWANIE_NALEZNOSC (X_WEZWANIE, X_NALEZNOSC);
CREATE INDEX WEZWANIE_NALEZNOSC_X_NALEZNOSC_IDX ON WEZWANIE_NALEZNOSC (X_NALEZNOSC);
##
-- A record of documents by kind, subtype and running number; an issue whose
-- subtype changed keeps its old number here.
CREATE TABLE DOC_HISTORY (
    ID serial PRIMARY KEY,
    TYP_DOKUMENTU integer,
    SUBTYP_DOKUMENTU integer DEFAULT 0,
    IDX integer,
    X_DOKUMENT integer,
    DATA timestamp,
    NR varchar(100),
    X_MAGAZYN integer,
    X_UZYTKOWNIK integer,
    UWAGI text
);
CREATE INDEX DOC_HISTORY_DOKUMENT_IDX ON DOC_HISTORY (TYP_DOKUMENTU, X_DOKUMENT);
##
CREATE TABLE MM_X_FS (
    ID serial PRIMARY KEY,
    X_MM integer REFERENCES MM (ID) ON DELETE CASCADE,
    X_FS integer REFERENCES FS (ID) ON DELETE CASCADE
);
CREATE INDEX MM_X_FS_X_MM_IDX ON MM_X_FS (X_MM);
CREATE INDEX MM_X_FS_X_FS_IDX ON MM_X_FS (X_FS);
