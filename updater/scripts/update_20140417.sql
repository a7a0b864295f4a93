-- Mail templates and the captions of sales offers.
CREATE TABLE SZABLON_POCZTA (
    ID serial PRIMARY KEY,
    TYTUL varchar(255),
    TRESC text
);
##
-- Offer captions take their ids from the sequence and are addressed by the
-- code in NAZWA_POLA.
INSERT INTO POLE (TYPDOKUMENTU, POLSKA, NAZWA_POLA) VALUES
    (24, 'OFERTA SPRZEDAŻY', '[NAZWA_DOKUMENTU]'),
    (24, 'Sprzedawca:', '[SPRZEDAWCA]'),
    (24, 'Nabywca:', '[NABYWCA]'),
    (24, 'Lp.', '[LP]'),
    (24, 'Nazwa towaru', '[NAZWA_TOWARU]'),
    (24, 'Symbol', '[SYMBOL]'),
    (24, 'Ilość', '[ILOSC]'),
    (24, 'j.m.', '[JM]'),
    (24, 'Cena netto', '[CENA_NETTO]'),
    (24, 'Cena brutto', '[CENA_BRUTTO]'),
    (24, 'Rabat %', '[RABAT]'),
    (24, 'Wartość netto', '[WARTOSC_NETTO]'),
    (24, 'VAT %', '[VAT]'),
    (24, 'Wartość VAT', '[WARTOSC_VAT]'),
    (24, 'Wartość brutto', '[WARTOSC_BRUTTO]'),
    (24, 'Podsumowanie', '[PODSUMOWANIE]'),
    (24, 'Razem', '[RAZEM]'),
    (24, 'Miejsce i data wystawienia:', '[MIEJSCE_I_DATA]'),
    (24, 'Waluta:', '[WALUTA]'),
    (24, 'Do zapłaty:', '[DO_ZAPLATY]'),
    (24, 'Słownie:', '[SLOWNIE]'),
    (24, 'UWAGI:', '[UWAGI]'),
    (24, 'Odebrał(a):', '[ODEBRAL]'),
    (24, 'Wystawił(a):', '[WYSTAWIL]'),
    (24, 'Termin płatności:', '[TERMIN_PLATNOSCI]'),
    (24, 'Forma płatności:', '[FORMA_PLATNOSCI]'),
    (24, 'ORYGINAŁ', '[ORYGINAL]'),
    (24, 'KOPIA', '[KOPIA]'),
    (24, 'Data dostawy:', '[DATA_DOSTAWY]'),
    (24, 'Wartość zamówienia w PLN wynosi', '[WARTOSC_PLN]'),
    (24, 'wg kursu', '[WG_KURSU]'),
    (24, 'z dnia', '[Z_DNIA]'),
    (24, 'Oferta ważna do dnia:', '[OFERTA_WAZNA_DO]'),
    (24, 'ORYGINAŁ / KOPIA', '[ORYGINAL_KOPIA]');
##
INSERT INTO POLE_JEZYK (X_JEZYK, X_POLE, TLUMACZENIE)
SELECT J.ID, P.ID, CASE WHEN J.ID = -1 THEN P.POLSKA ELSE '' END
  FROM JEZYK J CROSS JOIN POLE P
 WHERE P.TYPDOKUMENTU = 24
   AND NOT EXISTS (SELECT 1 FROM POLE_JEZYK PJ WHERE PJ.X_JEZYK = J.ID AND PJ.X_POLE = P.ID);
