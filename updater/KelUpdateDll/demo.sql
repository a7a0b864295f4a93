-- Demo data of a new company: enough of a shop that the first invoice and
-- the first receipt can be issued at once after the first login, and that
-- its first month closes with every tax file: the company's own data (for
-- the documents and for the tax files), a warehouse with opening stock,
-- the usual payment forms, a bank with the company's account, goods in
-- their groups and a service at the rates in force, customers (a retail
-- one among them) with their addresses and one user.
-- Rows of the catalogue are found by their values, never by an assumed id.
UPDATE PODMIOT SET NAZWA = 'Kel Demo Sp. z o.o.', ADRES = 'ul. Przykładowa 1/2, 00-001 Warszawa',
                   NIP = '951-000-00-09', REGON = '140000000', TELEFON = '22 555 00 00',
                   EMAIL = 'biuro@keldemo.example', KRAJ = 'Polska',
                   ULICA = 'Przykładowa', NR_DOMU = '1', NR_LOKALU = '2', KOD_POCZTOWY = '00-001',
                   MIEJSCOWOSC = 'Warszawa', GMINA = 'Warszawa', POWIAT = 'Warszawa',
                   WOJEWODZTWO = 'mazowieckie', POCZTA = 'Warszawa', KOD_WALUTY = 'PLN',
                   KOD_URZEDU_SKARBOWEGO = '1435', KOD_KRAJU = 'PL';
##
-- The rates of goods sold today; a catalogue that already has them keeps
-- its rows.
INSERT INTO VAT (NAZWA, VAT)
SELECT v.nazwa, v.vat
FROM (VALUES ('23%', 23), ('8%', 8), ('5%', 5)) AS v(nazwa, vat)
WHERE NOT EXISTS (SELECT 1 FROM VAT R WHERE R.VAT = v.vat AND R.NAZWA <> 'zw');
##
INSERT INTO JEDNOSTKAMIARY (NAZWA)
SELECT v.nazwa FROM (VALUES ('szt.'), ('kg'), ('godz.')) AS v(nazwa)
WHERE NOT EXISTS (SELECT 1 FROM JEDNOSTKAMIARY J WHERE J.NAZWA = v.nazwa);
##
INSERT INTO MAGAZYN (NAZWA, SYMBOL, B_AKTYWNY) VALUES ('Magazyn główny', 'MG', true);
##
-- Cash settles at once (a cash receipt with the invoice); transfers wait
-- for their bank document.
INSERT INTO FORMAPLATNOSCI (NAZWA, DNI, ROZLICZ, B_ROZLICZ_ISTNIEJACYM)
VALUES ('gotówka', 0, true, false),
       ('przelew 7 dni', 7, false, false),
       ('przelew 14 dni', 14, false, false);
##
INSERT INTO BANK (NAZWA, SYMBOL, X_WALUTA, UWAGI)
VALUES ('Bank Przykładowy S.A.', 'BP-PLN', -1, 'Rachunek firmowy PL61 1090 1014 0000 0712 1981 2874');
##
INSERT INTO KONTOBANKOWE (BANK, NRKONTA, SWIFT, B_AKTYWNE, X_WALUTA, ADRESBANKU)
VALUES ('Bank Przykładowy S.A.', 'PL61 1090 1014 0000 0712 1981 2874', 'WBKPPLPP', 1, -1,
        'ul. Bankowa 2, 00-002 Warszawa');
##
-- Net prices; the gross ones at the goods' own rates.
INSERT INTO TOWAR (SYMBOL, NAZWA, B_USLUGA, X_JEDNOSTKAMIARY, X_VAT, X_WALUTA, CENA, CENABRUTTO, CENA_ZAKUPU,
                   KODKRESKOWY)
SELECT v.symbol, v.nazwa, v.usluga, (SELECT min(J.ID) FROM JEDNOSTKAMIARY J WHERE J.NAZWA = v.jm),
       (SELECT min(R.ID) FROM VAT R WHERE R.VAT = v.vat AND R.NAZWA <> 'zw'), -1,
       v.cena, round(v.cena * (100 + v.vat) / 100, 2), v.zakup, v.kod
FROM (VALUES ('KAWA-250', 'Kawa mielona 250 g', 0, 'szt.', 23, 12.50, 8.20, '5901234123457'),
             ('HERB-100', 'Herbata czarna 100 torebek', 0, 'szt.', 23, 9.90, 6.10, '5901234123464'),
             ('CUKIER-1', 'Cukier biały', 0, 'kg', 5, 3.40, 2.75, '5901234123471'),
             ('KUBEK-03', 'Kubek porcelanowy 0,3 l', 0, 'szt.', 23, 15.00, 7.80, '5901234123488'),
             ('KANAPKI', 'Zestaw kanapek (catering)', 0, 'szt.', 8, 18.00, 11.50, '5901234123495'),
             ('SERWIS', 'Usługa serwisowa', 2, 'godz.', 23, 120.00, 0.00, NULL))
     AS v(symbol, nazwa, usluga, jm, vat, cena, zakup, kod);
##
-- Every goods item in its main group: the reports by goods group (origin
-- of the goods, the declarations) list only goods that have one.
INSERT INTO GRUPATOWAROW (NAZWA)
SELECT v.nazwa FROM (VALUES ('Artykuły spożywcze'), ('Naczynia'), ('Catering'), ('Usługi')) AS v(nazwa)
WHERE NOT EXISTS (SELECT 1 FROM GRUPATOWAROW G WHERE G.NAZWA = v.nazwa);
##
INSERT INTO TOWAR_X_GRUPATOWAROW (X_GRUPATOWAROW, X_TOWAR, B_GLOWNA)
SELECT (SELECT min(G.ID) FROM GRUPATOWAROW G WHERE G.NAZWA = v.grupa), T.ID, true
FROM (VALUES ('KAWA-250', 'Artykuły spożywcze'), ('HERB-100', 'Artykuły spożywcze'),
             ('CUKIER-1', 'Artykuły spożywcze'), ('KUBEK-03', 'Naczynia'), ('KANAPKI', 'Catering'),
             ('SERWIS', 'Usługi')) AS v(symbol, grupa)
JOIN TOWAR T ON T.SYMBOL = v.symbol;
##
-- The retail customer buys at the shop's counter: its address is the
-- shop's own.
INSERT INTO FIRMA (SYMBOL, NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES, KOD, MIASTO, KRAJ, TELEFON, EMAIL, B_KLIENT,
                   B_DOSTAWCA, B_POLSKA, FORMA_PLATNOSCI)
SELECT v.symbol, v.nazwa, v.zwyczajowa, v.nip, v.ulica, v.kod, v.miasto, 'Polska', v.telefon, v.email, v.klient,
       v.dostawca, true, (SELECT min(F.ID) FROM FORMAPLATNOSCI F WHERE F.NAZWA = v.forma)
FROM (VALUES ('DETAL', 'Klient detaliczny', 'Klient detaliczny', NULL, 'ul. Przykładowa 1/2', '00-001', 'Warszawa',
              NULL, NULL, true, false, 'gotówka'),
             ('ZIELONY', 'Zielony Sklep Sp. z o.o.', 'Zielony Sklep', '526-000-12-46', 'ul. Zielona 5', '00-950',
              'Warszawa', '22 555 01 01', 'biuro@zielony.example', true, false, 'przelew 14 dni'),
             ('KOWALSKI', 'Jan Kowalski Handel', 'Kowalski', '123-456-32-18', 'ul. Floriańska 10', '30-001',
              'Kraków', '12 555 02 02', 'jan@kowalski.example', true, false, 'przelew 7 dni'),
             ('HURT-POL', 'Hurtownia Spożywcza Pol-Hurt S.A.', 'Pol-Hurt', '777-000-28-37', 'ul. Hurtowa 3',
              '61-001', 'Poznań', '61 555 03 03', 'zamowienia@polhurt.example', false, true, 'przelew 14 dni'))
     AS v(symbol, nazwa, zwyczajowa, nip, ulica, kod, miasto, telefon, email, klient, dostawca, forma);
##
-- Company settings: receipts go to the retail customer, documents are paid
-- in cash unless the customer has its own form, and print the account.
UPDATE MIRT SET X_FIRMA = (SELECT min(ID) FROM FIRMA WHERE SYMBOL = 'DETAL'),
                X_FORMAPLATNOSCI = (SELECT min(ID) FROM FORMAPLATNOSCI WHERE NAZWA = 'gotówka'),
                X_KONTOBANKOWE = (SELECT min(ID) FROM KONTOBANKOWE WHERE NRKONTA LIKE 'PL61 1090%'),
                X_MAGAZYN = (SELECT min(ID) FROM MAGAZYN WHERE SYMBOL = 'MG'),
                MIASTO_DOK = 'Warszawa';
##
-- Opening stock: one internal receipt (PW) into the warehouse at the
-- purchase prices, dated a day before the company starts, numbered as the
-- program numbers receipts (the next one the program makes is 2).
INSERT INTO PZ (DATA, IDX, NR, X_MAGAZYN, X_UZYTKOWNIK, IMIENAZWISKO, TYP_PRZYJECIA, X_WALUTA, KURSWALUTY,
                DATA_UTWORZENIA, UWAGI)
SELECT D.DATA, 1, '1/' || to_char(D.DATA, 'MM/YYYY'), (SELECT min(ID) FROM MAGAZYN WHERE SYMBOL = 'MG'), -1,
       'Administrator', 1, -1, 1, LOCALTIMESTAMP(0), 'Stan początkowy'
FROM (SELECT date_trunc('day', LOCALTIMESTAMP(0)) - interval '1 day' + interval '8 hours' AS DATA) D;
##
INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, X_JEDNOSTKAMIARY, LP)
SELECT (SELECT max(ID) FROM PZ WHERE UWAGI = 'Stan początkowy'), T.ID, v.ilosc, T.CENA_ZAKUPU,
       T.X_JEDNOSTKAMIARY, v.lp
FROM (VALUES ('KAWA-250', 100, 1), ('HERB-100', 80, 2), ('CUKIER-1', 200, 3), ('KUBEK-03', 40, 4),
             ('KANAPKI', 30, 5)) AS v(symbol, ilosc, lp)
JOIN TOWAR T ON T.SYMBOL = v.symbol;
##
-- The user sets a password at the first login; none is shipped.
INSERT INTO UZYTKOWNIK (HASLO, IMIE, LOGIN, NAZWISKO, UWAGI, HASLO_128, B_AKTYWNY)
VALUES ('reset_at_firstrun', 'Anna', 'demo', 'Nowak', 'Użytkownik demonstracyjny', NULL, true);
##
-- As every save does last: the stock and cost layers of the receipt.
SELECT PRZELICZ_TOWAR_BUFOR();
