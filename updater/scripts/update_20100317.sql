-- Features of goods and customers with their definitions, the suppliers of a
-- goods item, collective codes, the captions of purchase and sales orders and
-- the company settings of purchase rates and the orders' warehouse.
ALTER TABLE MIRT
    ADD COLUMN KURSY_WALUT_ZAKUPU smallint,
    ADD COLUMN X_MAGAZYN integer;
##
CREATE TABLE CECHA_DEFINICJA_TYP (
    ID serial PRIMARY KEY,
    NAZWA varchar(200) NOT NULL
);
INSERT INTO CECHA_DEFINICJA_TYP (ID, NAZWA) VALUES
    (1, 'TEKST'),
    (2, 'LICZBOWY'),
    (3, 'WYLICZENIOWY');
SELECT setval('CECHA_DEFINICJA_TYP_ID_SEQ', (SELECT MAX(ID) FROM CECHA_DEFINICJA_TYP));
##
CREATE TABLE CECHA_DEFINICJA (
    ID serial PRIMARY KEY,
    NAZWA varchar(200) NOT NULL,
    X_CECHA_DEFINICJA_TYP integer REFERENCES CECHA_DEFINICJA_TYP (ID) ON DELETE RESTRICT
);
CREATE INDEX CECHA_DEFINICJA_X_CECHA_DEFINICJA_TYP_IDX ON CECHA_DEFINICJA (X_CECHA_DEFINICJA_TYP);
INSERT INTO CECHA_DEFINICJA (ID, NAZWA, X_CECHA_DEFINICJA_TYP) VALUES
    (-1, 'PRODUCENT', 2),
    (-2, 'PRODUKT', 1),
    (-3, 'ROZMIAR', 1);
##
-- A feature value of a goods item (RODZAJ 1) or a customer (RODZAJ 2).
CREATE TABLE CECHA (
    ID serial PRIMARY KEY,
    X_CECHA_DEFINICJA integer REFERENCES CECHA_DEFINICJA (ID) ON DELETE RESTRICT,
    RODZAJ integer,
    WARTOSC varchar(200) NOT NULL,
    X_ELEMENT integer
);
CREATE INDEX CECHA_X_CECHA_DEFINICJA_IDX ON CECHA (X_CECHA_DEFINICJA);
CREATE INDEX CECHA_ELEMENT_IDX ON CECHA (RODZAJ, X_ELEMENT);
##
CREATE TABLE TOWAR_X_DOSTAWCA (
    ID serial PRIMARY KEY,
    X_TOWAR integer REFERENCES TOWAR (ID) ON DELETE CASCADE,
    X_FIRMA integer REFERENCES FIRMA (ID) ON DELETE RESTRICT
);
CREATE INDEX TOWAR_X_DOSTAWCA_X_TOWAR_IDX ON TOWAR_X_DOSTAWCA (X_TOWAR);
CREATE INDEX TOWAR_X_DOSTAWCA_X_FIRMA_IDX ON TOWAR_X_DOSTAWCA (X_FIRMA);
##
-- The symbol a customer knows a goods item by: one per customer and item.
CREATE TABLE SYMBOLTOWARU (
    ID serial PRIMARY KEY,
    X_TOWAR integer NOT NULL REFERENCES TOWAR (ID) ON DELETE CASCADE,
    X_FIRMA integer NOT NULL REFERENCES FIRMA (ID) ON DELETE RESTRICT,
    SYMBOL varchar(100) NOT NULL,
    UNIQUE (X_TOWAR, X_FIRMA)
);
CREATE INDEX SYMBOLTOWARU_X_FIRMA_IDX ON SYMBOLTOWARU (X_FIRMA);
##
CREATE TABLE KODZBIORCZY (
    ID serial PRIMARY KEY,
    KOD varchar(128),
    X_TOWAR integer NOT NULL REFERENCES TOWAR (ID) ON DELETE RESTRICT,
    ILOSC numeric(15,3)
);
CREATE INDEX KODZBIORCZY_KOD_IDX ON KODZBIORCZY (KOD);
CREATE INDEX KODZBIORCZY_X_TOWAR_IDX ON KODZBIORCZY (X_TOWAR);
##
-- Captions of sales orders (kind 23) and purchase orders (kind 22).
INSERT INTO POLE (ID, TYPDOKUMENTU, POLSKA, NAZWA_POLA) VALUES
    (3102, 23, 'ZAMÓWIENIE SPRZEDAŻY', 'ZMO_3102'),
    (3103, 23, 'Sprzedawca:', 'ZMO_3103'),
    (3104, 23, 'Nabywca:', 'ZMO_3104'),
    (3105, 23, 'Lp.', 'ZMO_3105'),
    (3106, 23, 'Nazwa towaru', 'ZMO_3106'),
    (3107, 23, 'Symbol', 'ZMO_3107'),
    (3108, 23, 'Ilość', 'ZMO_3108'),
    (3109, 23, 'j.m.', 'ZMO_3109'),
    (3110, 23, 'Cena netto', 'ZMO_3110'),
    (3111, 23, 'Cena brutto', 'ZMO_3111'),
    (3112, 23, 'Rabat %', 'ZMO_3112'),
    (3113, 23, 'Wartość netto', 'ZMO_3113'),
    (3114, 23, 'VAT %', 'ZMO_3114'),
    (3115, 23, 'Wartość VAT', 'ZMO_3115'),
    (3116, 23, 'Wartość brutto', 'ZMO_3116'),
    (3117, 23, 'Podsumowanie', 'ZMO_3117'),
    (3118, 23, 'Razem', 'ZMO_3118'),
    (3119, 23, 'Miejsce i data wystawienia:', 'ZMO_3119'),
    (3120, 23, 'Waluta:', 'ZMO_3120'),
    (3121, 23, 'Do zapłaty:', 'ZMO_3121'),
    (3122, 23, 'Słownie:', 'ZMO_3122'),
    (3123, 23, 'UWAGI:', 'ZMO_3123'),
    (3124, 23, 'Odebrał(a):', 'ZMO_3124'),
    (3125, 23, 'Wystawił(a):', 'ZMO_3125'),
    (3126, 23, 'Termin płatności:', 'ZMO_3126'),
    (3127, 23, 'Forma płatności:', 'ZMO_3127'),
    (3128, 23, 'ORYGINAŁ', 'ZMO_3128'),
    (3129, 23, 'KOPIA', 'ZMO_3129'),
    (3130, 23, 'Data dostawy:', 'ZMO_3130'),
    (3131, 23, 'Wartość zamówienia w PLN wynosi', 'ZMO_3131'),
    (3132, 23, 'wg kursu', 'ZMO_3132'),
    (3133, 23, 'z dnia', 'ZMO_3133'),
    (3166, 23, 'ORYGINAŁ / KOPIA', 'ZMO_3166'),
    (3167, 23, 'Potwierdzenie zamówienia sprzedaży', 'ZMO_3167'),
    (3134, 22, 'ZAMÓWIENIE ZAKUPU', 'ZMW_3134'),
    (3135, 22, 'Sprzedawca:', 'ZMW_3135'),
    (3136, 22, 'Nabywca:', 'ZMW_3136'),
    (3137, 22, 'Lp.', 'ZMW_3137'),
    (3138, 22, 'Nazwa towaru', 'ZMW_3138'),
    (3139, 22, 'Symbol', 'ZMW_3139'),
    (3140, 22, 'Ilość', 'ZMW_3140'),
    (3141, 22, 'j.m.', 'ZMW_3141'),
    (3142, 22, 'Cena netto', 'ZMW_3142'),
    (3143, 22, 'Cena brutto', 'ZMW_3143'),
    (3144, 22, 'Rabat %', 'ZMW_3144'),
    (3145, 22, 'Wartość netto', 'ZMW_3145'),
    (3146, 22, 'VAT %', 'ZMW_3146'),
    (3147, 22, 'Wartość VAT', 'ZMW_3147'),
    (3148, 22, 'Wartość brutto', 'ZMW_3148'),
    (3149, 22, 'Podsumowanie', 'ZMW_3149'),
    (3150, 22, 'Razem', 'ZMW_3150'),
    (3151, 22, 'Miejsce i data wystawienia:', 'ZMW_3151'),
    (3152, 22, 'Waluta:', 'ZMW_3152'),
    (3153, 22, 'Do zapłaty:', 'ZMW_3153'),
    (3154, 22, 'Słownie:', 'ZMW_3154'),
    (3155, 22, 'UWAGI:', 'ZMW_3155'),
    (3156, 22, 'Odebrał(a):', 'ZMW_3156'),
    (3157, 22, 'Wystawił(a):', 'ZMW_3157'),
    (3158, 22, 'Termin płatności:', 'ZMW_3158'),
    (3159, 22, 'Forma płatności:', 'ZMW_3159'),
    (3160, 22, 'ORYGINAŁ', 'ZMW_3160'),
    (3161, 22, 'KOPIA', 'ZMW_3161'),
    (3162, 22, 'Data dostawy:', 'ZMW_3162'),
    (3163, 22, 'Wartość zamówienia w PLN wynosi', 'ZMW_3163'),
    (3164, 22, 'wg kursu', 'ZMW_3164'),
    (3165, 22, 'z dnia', 'ZMW_3165'),
    (3168, 22, 'ORYGINAŁ / KOPIA', 'ZMW_3168');
##
INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE)
SELECT J.ID, P.ID, CASE WHEN J.ID = -1 THEN P.POLSKA ELSE '' END
  FROM JEZYK J CROSS JOIN POLE P
 WHERE P.TYPDOKUMENTU IN (22, 23)
   AND NOT EXISTS (SELECT 1 FROM POLE_JEZYK PJ WHERE PJ.X_JEZYK = J.ID AND PJ.X_POLE = P.ID);
##
SELECT setval('POLE_ID_SEQ', GREATEST((SELECT MAX(ID) FROM POLE), (SELECT last_value FROM POLE_ID_SEQ)));
