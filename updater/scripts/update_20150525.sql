-- Row of the expiry-date stock functions: a part of the stock of a goods
-- item in a warehouse with the source line it comes from and its expiry
-- date.
CREATE TYPE TYPE_DATA_WAZNOSCI_TOWARU AS (
    ID integer,
    X_TOWAR integer,
    X_MAGAZYN integer,
    ILOSC numeric(15,3),
    CENAZAKUPU numeric(16,2),
    KOSZT numeric(16,2),
    DATA_WAZNOSCI date,
    TYPDOKUMENTU integer,
    X_DOKUMENT_X_TOWAR integer,
    TYPDOKUMENTUZRODLA integer,
    X_DOKUMENTZRODLO_X_TOWAR integer,
    WYD_TYP integer
);
