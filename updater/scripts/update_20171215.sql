-- The save count of every document a document window has saved: the
-- header table's name and the document's id. A window notes the count when
-- it reads the document and raises it by one inside its save; a count that
-- another workstation raised in between means that workstation saved the
-- document after this window read it, and the save stops instead of
-- writing over that change. Raising the count locks its row, so two saves
-- of one document run one after the other.
CREATE TABLE DOKUMENT_WERSJA (
    ID serial PRIMARY KEY,
    TABELA varchar(20) NOT NULL,
    X_DOKUMENT integer NOT NULL,
    WERSJA integer NOT NULL DEFAULT 0,
    UNIQUE (TABELA, X_DOKUMENT)
);
