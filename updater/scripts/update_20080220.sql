-- Printout languages with the captions of printed documents and their
-- translations, the updater's lock columns and the settings of cash
-- documents, exchange rates and shortages, and the pattern goods item of the
-- lines that export invoices get from issues with a carton list.
ALTER TABLE MIRT
    ADD COLUMN AKTUALIZACJA text DEFAULT '',
    ADD COLUMN B_DO_ROZLICZENIA boolean,
    ADD COLUMN KURSY_WALUT smallint,
    ADD COLUMN B_AKCEPTACJA_BRAKOW boolean DEFAULT false,
    ADD COLUMN AKTUALIZACJA_SID integer,
    ADD COLUMN ZMIANANR_DATA date;
##
CREATE TABLE JEZYK (
    ID serial PRIMARY KEY,
    NAZWA varchar(20) NOT NULL
);
CREATE UNIQUE INDEX JEZYK_NAZWA_UNIQ ON JEZYK (NAZWA);
-- The base language; its captions are the Polish texts.
INSERT INTO JEZYK (ID, NAZWA) VALUES (-1, 'polski');
##
-- Captions of printed documents. The ids are fixed: the printouts address
-- the captions by id and by NAZWA_POLA.
CREATE TABLE POLE (
    ID serial PRIMARY KEY,
    TYPDOKUMENTU integer NOT NULL,
    POLSKA varchar(100) NOT NULL,
    OPIS varchar(200),
    NAZWA_POLA varchar(100)
);
CREATE INDEX POLE_TYPDOKUMENTU_IDX ON POLE (TYPDOKUMENTU);
##
-- One translation per language and caption.
CREATE TABLE POLE_JEZYK (
    ID serial PRIMARY KEY,
    X_JEZYK integer NOT NULL REFERENCES JEZYK (ID) ON DELETE CASCADE,
    X_POLE integer NOT NULL REFERENCES POLE (ID) ON DELETE CASCADE,
    TLUMACZENIE varchar(100)
);
CREATE UNIQUE INDEX POLE_JEZYK_UNIQ ON POLE_JEZYK (X_JEZYK, X_POLE);
CREATE INDEX POLE_JEZYK_X_POLE_IDX ON POLE_JEZYK (X_POLE);
##
-- Number words and the bank caption (all documents), the sales invoice and
-- the issue's carton list and transport document.
INSERT INTO POLE (ID, TYPDOKUMENTU, POLSKA, NAZWA_POLA) VALUES
    (-1, 0, 'jeden', 'CYFRA_1'),
    (-2, 0, 'dwa', 'CYFRA_2'),
    (-3, 0, 'trzy', 'CYFRA_3'),
    (-4, 0, 'cztery', 'CYFRA_4'),
    (-5, 0, 'pięć', 'CYFRA_5'),
    (-6, 0, 'sześć', 'CYFRA_6'),
    (-7, 0, 'siedem', 'CYFRA_7'),
    (-8, 0, 'osiem', 'CYFRA_8'),
    (-9, 0, 'dziewięć', 'CYFRA_9'),
    (-10, 0, 'zero', 'CYFRA_0'),
    (-11, 0, 'Adres banku:', 'ADRES_BANKU'),
    (3001, 3, 'Sprzedawca:', 'FS_3001'),
    (3002, 3, 'Nabywca:', 'FS_3002'),
    (3100, 3, 'ORYGINAL / KOPIA / DUPLIKAT', 'FS_3100'),
    (3003, 3, 'ORYGINAŁ', 'FS_3003'),
    (3004, 3, 'KOPIA', 'FS_3004'),
    (3005, 3, 'DUPLIKAT wystawiony w dniu', 'FS_3005'),
    (3006, 3, 'Miejsce i data wystawienia:', 'FS_3006'),
    (3007, 3, 'Data sprzedaży:', 'FS_3007'),
    (3008, 3, 'Odbiorca:', 'lblOdbiorca'),
    (3009, 3, 'Płatnik:', 'lblPlatnik'),
    (3010, 3, 'Lp.', 'FS_3010'),
    (3011, 3, 'Nazwa towaru', 'FS_3011'),
    (3012, 3, 'Symbol', 'FS_3012'),
    (3013, 3, 'Ilość', 'FS_3013'),
    (3014, 3, 'j.m.', 'FS_3014'),
    (3015, 3, 'Cena netto', 'FS_3015'),
    (3016, 3, 'Cena jedn. brutto', 'FS_3016'),
    (3017, 3, 'Rabat %', 'FS_3017'),
    (3018, 3, 'Wartość netto', 'FS_3018'),
    (3019, 3, 'VAT %', 'FS_3019'),
    (3020, 3, 'Wartość VAT', 'FS_3020'),
    (3021, 3, 'Wartość brutto', 'FS_3021'),
    (3022, 3, 'Wartość netto', 'FS_3022'),
    (3023, 3, 'VAT %', 'FS_3023'),
    (3024, 3, 'Wartość VAT', 'FS_3024'),
    (3025, 3, 'Wartość brutto', 'FS_3025'),
    (3026, 3, 'RAZEM:', 'FS_3026'),
    (3027, 3, 'Pozycja dodatkowa', 'FS_3027'),
    (3028, 3, 'Wartość', 'FS_3028'),
    (3029, 3, 'Do zapłaty:', 'KWOTA'),
    (3030, 3, 'Słownie:', 'FS_3030'),
    (3031, 3, 'Wartość faktury w PLN wynosi', 'FS_3031'),
    (3032, 3, 'wg kursu', 'FS_3032'),
    (3033, 3, 'z dnia', 'FS_3033'),
    (3034, 3, 'Termin płatności:', 'DATA_3'),
    (3064, 3, 'Forma płatności:', 'FS_3064'),
    (3035, 3, 'Nr dostawcy:', 'FS_3035'),
    (3036, 3, 'Adres dostawy:', 'FS_3036'),
    (3101, 3, 'Do zamówienia:', 'FS_3101'),
    (3037, 3, 'UWAGI', 'FS_3037'),
    (3038, 3, 'Poprzednie zaliczki do ww specyfikacji:', 'FS_3038'),
    (3039, 3, 'z faktury zaliczkowej', 'FS_3039'),
    (3040, 3, 'z dnia', 'FS_3040'),
    (3041, 3, 'Specyfikacja faktury do zaliczki wg zamówienia', 'FS_3041'),
    (3042, 3, 'Pobrana zaliczka tytułem ww specyfikacji', 'FS_3042'),
    (3043, 3, 'Lp', 'FS_3043'),
    (3044, 3, 'Tytułem', 'FS_3044'),
    (3045, 3, 'Wartość otrzymanej kwoty brutto', 'FS_3045'),
    (3046, 3, 'Zaliczka do zamówienia wg specyfikacji faktury', 'FS_3046'),
    (3047, 3, 'Zestawienie pobranej zaliczki', 'FS_3047'),
    (3048, 3, 'Faktura zaliczkowa', 'FS_3048'),
    (3049, 3, 'Data', 'FS_3049'),
    (3050, 3, 'Wartość otrzymanej kwoty brutto', 'FS_3050'),
    (3051, 3, 'Naliczenie VAT po uwzględnieniu otrzymanej zaliczki', 'FS_3051'),
    (3052, 3, 'Waga netto:', 'FS_3052'),
    (3053, 3, 'Waga brutto:', 'FS_3053'),
    (3054, 3, 'Liczba opakowań ogółem:', 'FS_3054'),
    (3055, 3, 'Odebrał(a):', 'FS_3055'),
    (3056, 3, 'Wystawił(a):', 'FS_3056'),
    (3057, 3, 'str.', 'FS_3057'),
    (3058, 3, 'Specyfikacja do faktury eksportowej nr', 'FS_3058'),
    (3059, 3, 'zgodnie z kontraktem nr', 'FS_3059'),
    (3060, 3, 'Wartość ogółem:', 'FS_3060'),
    (3061, 3, 'Wartość słownie:', 'FS_3061'),
    (3062, 3, 'FAKTURA VAT', 'FS_3062'),
    (3063, 3, 'Waluta:', 'FS_3063'),
    (3065, 3, 'Podsumowanie', 'FS_3065'),
    (3066, 3, 'z dnia:', 'FS_3066'),
    (3067, 3, 'Wartość faktury w PLN wynosi', 'FS_3067'),
    (3068, 3, 'wg kursu', 'FS_3068'),
    (3069, 3, 'z dnia', 'FS_3069'),
    (3070, 3, 'Wartość podatku VAT wyliczona wg kursu', 'FS_3070'),
    (3071, 3, 'z dnia', 'FS_3071'),
    (3072, 3, 'Wartość podatku VAT wyliczana od kwoty brutto', 'FS_3072'),
    (3073, 3, 'FAKTURA VAT ZALICZKOWA', 'FS_3073'),
    (3074, 3, 'FAKTURA VAT KOŃCOWA', 'FS_3074'),
    (3075, 3, 'FAKTURA PRO FORMA', 'FS_3075'),
    (3076, 3, 'Naliczenie podatku VAT po uwzględnieniu dokumentów zaliczkowych', 'FS_3076'),
    (3176, 3, 'Duplikat wystawił', 'FS_3176'),
    (3078, 11, 'SPECYFIKACJA KARTONÓW', 'WZ_3078'),
    (3079, 11, 'Sprzedawca:', 'WZ_3079'),
    (3080, 11, 'Nabywca:', 'WZ_3080'),
    (3081, 11, 'Z magazynu:', 'WZ_3081'),
    (3082, 11, 'Miejsce i data wystawienia:', 'WZ_MIEJSCEDATA'),
    (3083, 11, 'Odebrał(a):', 'WZ_3083'),
    (3084, 11, 'Wystawił(a):', 'WZ_3084'),
    (3085, 11, 'Towar', 'WZ_3085'),
    (3086, 11, 'Symbol', 'WZ_3086'),
    (3087, 11, 'Ilość', 'WZ_3087'),
    (3088, 11, 'Liczba kartonów', 'WZ_3088'),
    (3089, 11, 'Waga netto', 'WZ_3089'),
    (3090, 11, 'Waga brutto', 'WZ_3090'),
    (3091, 11, 'Razem', 'WZ_3091'),
    (3092, 11, 'Liczba kartonów:', 'WZ_3092'),
    (3093, 11, 'Nr kartonu', 'WZ_3093'),
    (3094, 11, 'Waga brutto kartonu', 'WZ_3094'),
    (3095, 11, 'DOKUMENT TRANSPORTOWY', 'WZ_3095'),
    (3096, 11, 'do faktury VAT nr', 'WZ_3096'),
    (3097, 11, 'do paragonu fiskalnego nr', 'WZ_3097'),
    (3098, 11, 'z dnia', 'WZ_3098'),
    (3099, 11, 'dostawa', 'WZ_3099');
##
-- Captions are taken from POLE_ID_SEQ from here on.
SELECT setval('POLE_ID_SEQ', (SELECT MAX(ID) FROM POLE));
##
-- The base language carries the Polish texts; every other language gets an
-- empty translation to fill in.
INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE)
SELECT J.ID, P.ID, CASE WHEN J.ID = -1 THEN P.POLSKA ELSE '' END
  FROM JEZYK J CROSS JOIN POLE P
 WHERE P.TYPDOKUMENTU IN (0, 3, 11)
   AND NOT EXISTS (SELECT 1 FROM POLE_JEZYK PJ WHERE PJ.X_JEZYK = J.ID AND PJ.X_POLE = P.ID);
##
INSERT INTO TOWAR (ID, NAZWA, B_USLUGA, X_VAT, X_JEDNOSTKAMIARY)
VALUES (-100000, 'Wzorzec dla pozycji faktur eksportowych generowanych z WZE', 2, -1, -1);
