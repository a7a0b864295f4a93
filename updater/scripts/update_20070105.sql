-- Document kinds with their abbreviations, and the kinds of cash and bank
-- documents with the flags of the money documents they may stand on.

CREATE TABLE TYP_DOKUMENTU (
    ID serial PRIMARY KEY,
    D_RODZAJ integer NOT NULL,
    D_DODATEK integer DEFAULT 0 NOT NULL,
    OPIS varchar(30) NOT NULL,
    SKROT varchar(10) NOT NULL
);
-- A kind and subtype names exactly one abbreviation.
CREATE UNIQUE INDEX TYP_DOKUMENTU_UK ON TYP_DOKUMENTU (D_RODZAJ, D_DODATEK);
##
INSERT INTO TYP_DOKUMENTU (D_RODZAJ, D_DODATEK, SKROT, OPIS) VALUES
    (1, 0, 'BP', 'przelew przychodzący'),
    (2, 0, 'BW', 'przelew wychodzący'),
    (3, 0, 'FS', 'faktura vat'),
    (3, 1, 'PARAGON', 'paragon'),
    (3, 2, 'PRO FORMA', 'faktura pro forma'),
    (4, 0, 'FZ', 'faktura zakupu'),
    (5, 0, 'KFS', 'korekta faktury vat'),
    (6, 0, 'KFZ', 'korekta faktury zakupu'),
    (7, 0, 'KP', 'kasa przyjęła'),
    (8, 0, 'KW', 'kasa wydała'),
    (9, 0, 'MM', 'przesunięcie międzymagazynowe'),
    (10, 0, 'PZ', 'przyjęcie zewnętrzne'),
    (10, 1, 'PW', 'przyjęcie wewnętrzne'),
    (10, 2, 'ZZ', 'zwrot towaru'),
    (11, 0, 'WZ', 'wydanie zewnętrzne'),
    (11, 1, 'WW', 'wydanie wewnętrzne'),
    (11, 2, 'ZEZ', 'zwrot do przyjęcia'),
    (11, 3, 'WZW', 'wydanie z wartością wydania'),
    (11, 4, 'WZD', 'wydanie z dowodem dostawy'),
    (11, 5, 'WZE', 'wydanie ze specyf. kartonów'),
    (12, 0, 'FSE', 'faktura sprzedaży eksportowa'),
    (13, 0, 'FZW', 'faktura zakupu wewnętrzna'),
    (14, 0, 'IW', 'inwentaryzacja'),
    (15, 0, 'WT', 'wydanie na wymianę'),
    (16, 0, 'NT', 'nota odsetkowa'),
    (17, 0, 'DZ', 'dzierżawa'),
    (18, 0, 'DD', 'dowód wydania/odbioru'),
    (19, 0, 'UZ', 'umowa-zlecenie warsztat'),
    (20, 0, 'ZO', 'Zamówienie sprzedaży'),
    (21, 0, 'NK', 'nota korygująca'),
    (22, 0, 'ZMW', 'zamówienie własne'),
    (23, 0, 'ZMO', 'zamówienie obce'),
    (24, 0, 'OS', 'oferta sprzedaży'),
    (25, 0, 'ZP', 'Zlecenie produkcyjne');
##
-- Kinds of cash and bank documents. -1 "Rozliczenie" is the default kind
-- of every money document, so it may stand on all four.
CREATE TABLE TYP_KWITU (
    ID serial PRIMARY KEY,
    NAZWA varchar(30) NOT NULL,
    OPIS varchar(255),
    B_KP boolean DEFAULT false NOT NULL,
    B_KW boolean DEFAULT false NOT NULL,
    B_BP boolean DEFAULT false NOT NULL,
    B_BW boolean DEFAULT false NOT NULL
);
INSERT INTO TYP_KWITU (ID, NAZWA, B_KP, B_KW, B_BP, B_BW) VALUES
    (-1, 'Rozliczenie', true, true, true, true),
    (1, 'Kaucja', true, true, true, true),
    (2, 'Zaliczka', true, true, true, true);
SELECT setval('TYP_KWITU_ID_SEQ', (SELECT max(ID) FROM TYP_KWITU));
##
ALTER TABLE KP
    ADD COLUMN X_TYP_KWITU integer DEFAULT -1 NOT NULL REFERENCES TYP_KWITU (ID),
    ADD COLUMN B_DO_ROZLICZENIA boolean DEFAULT true NOT NULL;
ALTER TABLE KW
    ADD COLUMN X_TYP_KWITU integer DEFAULT -1 NOT NULL REFERENCES TYP_KWITU (ID),
    ADD COLUMN B_DO_ROZLICZENIA boolean DEFAULT true NOT NULL;
ALTER TABLE BP
    ADD COLUMN X_TYP_KWITU integer DEFAULT -1 NOT NULL REFERENCES TYP_KWITU (ID),
    ADD COLUMN B_DO_ROZLICZENIA boolean DEFAULT true NOT NULL;
ALTER TABLE BW
    ADD COLUMN X_TYP_KWITU integer DEFAULT -1 NOT NULL REFERENCES TYP_KWITU (ID),
    ADD COLUMN B_DO_ROZLICZENIA boolean DEFAULT true NOT NULL;
##
UPDATE MIRT SET WERSJABAZY = 20070105
