-- Demo data of a new company: a handful of goods and customers and one user.
INSERT INTO JEDNOSTKAMIARY (NAZWA) VALUES ('szt.'), ('kg'), ('godz.');
##
INSERT INTO TOWAR (SYMBOL, NAZWA, B_USLUGA, X_JEDNOSTKAMIARY, X_VAT, X_WALUTA, CENA, CENABRUTTO, CENA_ZAKUPU,
                   KODKRESKOWY)
SELECT v.symbol, v.nazwa, v.usluga, (SELECT min(J.ID) FROM JEDNOSTKAMIARY J WHERE J.NAZWA = v.jm), -1, -1,
       v.cena, round(v.cena * 1.22, 2), v.zakup, v.kod
FROM (VALUES ('KAWA-250', 'Kawa mielona 250 g', 0, 'szt.', 12.50, 8.20, '5901234123457'),
             ('HERB-100', 'Herbata czarna 100 torebek', 0, 'szt.', 9.90, 6.10, '5901234123464'),
             ('CUKIER-1', 'Cukier biały', 0, 'kg', 3.40, 2.75, '5901234123471'),
             ('KUBEK-03', 'Kubek porcelanowy 0,3 l', 0, 'szt.', 15.00, 7.80, '5901234123488'),
             ('SERWIS', 'Usługa serwisowa', 1, 'godz.', 120.00, 0.00, NULL))
     AS v(symbol, nazwa, usluga, jm, cena, zakup, kod);
##
INSERT INTO FIRMA (SYMBOL, NAZWA, NAZWAZWYCZAJOWA, NIP, KOD, MIASTO, KRAJ, TELEFON, EMAIL, B_KLIENT, B_DOSTAWCA,
                   B_POLSKA)
VALUES ('ZIELONY', 'Zielony Sklep Sp. z o.o.', 'Zielony Sklep', '526-000-12-46', '00-950', 'Warszawa', 'Polska',
        '22 555 01 01', 'biuro@zielony.example', true, false, true),
       ('KOWALSKI', 'Jan Kowalski Handel', 'Kowalski', '123-456-32-18', '30-001', 'Kraków', 'Polska',
        '12 555 02 02', 'jan@kowalski.example', true, false, true),
       ('HURT-POL', 'Hurtownia Spożywcza Pol-Hurt S.A.', 'Pol-Hurt', '777-000-28-37', '61-001', 'Poznań', 'Polska',
        '61 555 03 03', 'zamowienia@polhurt.example', false, true, true);
##
-- The user sets a password at the first login; none is shipped.
INSERT INTO UZYTKOWNIK (HASLO, IMIE, LOGIN, NAZWISKO, UWAGI, HASLO_128, B_AKTYWNY)
VALUES ('reset_at_firstrun', 'Anna', 'demo', 'Nowak', 'Użytkownik demonstracyjny', NULL, true);
