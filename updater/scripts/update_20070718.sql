-- Rights of users: the toggles that the rights windows call on every tick,
-- the catalogue of rights (PRAWA) and the user's display name.

-- Each toggle removes the link when it exists (false) or adds it (true).
-- The pair is locked for the rest of the transaction, so two workstations
-- ticking the same box at once cannot both add it.
CREATE OR REPLACE FUNCTION KEL_TOGGLE_LOCK(text, integer, integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    PERFORM pg_advisory_xact_lock(
        hashtextextended($1 || ':' || COALESCE($2, 0) || ':' || COALESCE($3, 0), 0));
END;
$$;
##
CREATE OR REPLACE FUNCTION USTAWPRAWOUZYTKOWNIKA(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_UZYTKOWNIK ALIAS FOR $1;
    A_PRAWO ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('UZYTKOWNIK_X_PRAWA', A_UZYTKOWNIK, A_PRAWO);
    DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = A_UZYTKOWNIK AND X_PRAWA = A_PRAWO;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (A_UZYTKOWNIK, A_PRAWO);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION USTAWPRAWOGRUPYUZYTKOWNIKOW(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_GRUPA ALIAS FOR $1;
    A_PRAWO ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('GRUPAUZYTKOWNIKOW_X_PRAWA', A_GRUPA, A_PRAWO);
    DELETE FROM GRUPAUZYTKOWNIKOW_X_PRAWA WHERE X_GRUPAUZYTKOWNIKOW = A_GRUPA AND X_PRAWA = A_PRAWO;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO GRUPAUZYTKOWNIKOW_X_PRAWA (X_GRUPAUZYTKOWNIKOW, X_PRAWA) VALUES (A_GRUPA, A_PRAWO);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION USTAWPRAWOGRUPYPRAW(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_GRUPA ALIAS FOR $1;
    A_PRAWO ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('GRUPAPRAW_X_PRAWA', A_GRUPA, A_PRAWO);
    DELETE FROM GRUPAPRAW_X_PRAWA WHERE X_GRUPAPRAW = A_GRUPA AND X_PRAWA = A_PRAWO;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO GRUPAPRAW_X_PRAWA (X_GRUPAPRAW, X_PRAWA) VALUES (A_GRUPA, A_PRAWO);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION USTAWGRUPEPRAWUZYTKOWNIKA(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_UZYTKOWNIK ALIAS FOR $1;
    A_GRUPA ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('UZYTKOWNIK_X_GRUPAPRAW', A_UZYTKOWNIK, A_GRUPA);
    DELETE FROM UZYTKOWNIK_X_GRUPAPRAW WHERE X_UZYTKOWNIK = A_UZYTKOWNIK AND X_GRUPAPRAW = A_GRUPA;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO UZYTKOWNIK_X_GRUPAPRAW (X_UZYTKOWNIK, X_GRUPAPRAW) VALUES (A_UZYTKOWNIK, A_GRUPA);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION USTAWGRUPEPRAWGRUPYUZYTKOWNIKOW(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_GRUPAUZ ALIAS FOR $1;
    A_GRUPAPRAW ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('GRUPAUZYTKOWNIKOW_X_GRUPAPRAW', A_GRUPAUZ, A_GRUPAPRAW);
    DELETE FROM GRUPAUZYTKOWNIKOW_X_GRUPAPRAW
     WHERE X_GRUPAUZYTKOWNIKOW = A_GRUPAUZ AND X_GRUPAPRAW = A_GRUPAPRAW;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO GRUPAUZYTKOWNIKOW_X_GRUPAPRAW (X_GRUPAUZYTKOWNIKOW, X_GRUPAPRAW)
    VALUES (A_GRUPAUZ, A_GRUPAPRAW);
    RETURN true;
END;
$$;
##
CREATE OR REPLACE FUNCTION USTAWUZYTKOWNIKAGRUPYUZYTKOWNIKOW(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_UZYTKOWNIK ALIAS FOR $1;
    A_GRUPA ALIAS FOR $2;
BEGIN
    PERFORM KEL_TOGGLE_LOCK('UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW', A_UZYTKOWNIK, A_GRUPA);
    DELETE FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW
     WHERE X_UZYTKOWNIK = A_UZYTKOWNIK AND X_GRUPAUZYTKOWNIKOW = A_GRUPA;
    IF FOUND THEN
        RETURN false;
    END IF;
    INSERT INTO UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW (X_UZYTKOWNIK, X_GRUPAUZYTKOWNIKOW)
    VALUES (A_UZYTKOWNIK, A_GRUPA);
    RETURN true;
END;
$$;
##
-- The user window's name for the same toggle.
CREATE OR REPLACE FUNCTION USTAWGRUPEUZYTKOWNIKA(integer, integer) RETURNS boolean
LANGUAGE plpgsql VOLATILE AS
$$
BEGIN
    RETURN USTAWUZYTKOWNIKAGRUPYUZYTKOWNIKOW($1, $2);
END;
$$;
##
-- First name and surname, trimmed, as the document triggers store the
-- issuer (at most 85 characters); NULL for an unknown user.
CREATE OR REPLACE FUNCTION ImieNazwiskoUzytkownika(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT TRIM(CONCAT_WS(' ', NULLIF(TRIM(U.IMIE), ''), NULLIF(TRIM(U.NAZWISKO), '')))
      INTO V
      FROM UZYTKOWNIK U
     WHERE U.ID = $1;
    RETURN CAST(V AS varchar(85));
END;
$$;
##
-- True when the customer is assigned to the user.
CREATE OR REPLACE FUNCTION CHECK_FIRMA_X_UZYTKOWNIK(integer, integer) RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN EXISTS (SELECT 1 FROM FIRMA_X_UZYTKOWNIK F
                    WHERE F.X_FIRMA = $1 AND F.X_UZYTKOWNIK = $2);
END;
$$;
##
-- The catalogue of rights. The ids are stored data: the program names
-- rights by them. Rows that an earlier script already wrote stay as they are.
INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES
    (101, 'Dostęp do wykazu dokumentów sprzedaży', 'Sprzedaż'),
    (102, 'Tworzenie dokumentów sprzedaży', 'Sprzedaż'),
    (103, 'Modyfikacja dokumentów sprzedaży', 'Sprzedaż'),
    (104, 'Usuwanie dokumentów sprzedaży', 'Sprzedaż'),
    (105, 'Drukowanie i eksport list dokumentów sprzedaży', 'Sprzedaż'),
    (106, 'Akceptacja warunków sprzedaży', 'Sprzedaż'),
    (107, 'Dostęp do informacji sprzedaży innych handlowców', 'Sprzedaż'),
    (108, 'Edycja cenników', 'Sprzedaż'),
    (110, 'Dostęp do wykazu cen sprzedaży towarów i usług', 'Sprzedaż'),
    (201, 'Dostęp do wykazu dokumentów zakupów', 'Zakupy'),
    (202, 'Tworzenie dokumentów zakupów', 'Zakupy'),
    (203, 'Modyfikacja dokumentów zakupu', 'Zakupy'),
    (204, 'Usuwanie dokumentów zakupów', 'Zakupy'),
    (205, 'Drukowanie i eksport list dokumentów zakupów', 'Zakupy'),
    (206, 'Dostęp do wykazu cen zakupu towarów i usług', 'Zakup'),
    (306, 'Rozliczenia należności i zobowiązań', 'Finanse rozliczenia'),
    (341, 'Dostęp do wykazu rozliczeń należności', 'Finanse rozliczenia'),
    (345, 'Drukowanie i eksport rozliczeń należności', 'Finanse rozliczenia'),
    (361, 'Dostęp do wykazu rozliczeń zobowiązań', 'Finanse rozliczenia'),
    (365, 'Drukowanie i eksport zobowiązań', 'Finanse rozliczenia'),
    (311, 'Dostęp do wykazu kwitów kasowych', 'Finanse kwity kasowe'),
    (312, 'Tworzenie kwitów kasowych', 'Finanse kwity kasowe'),
    (313, 'Modyfikacja kwitów kasowych', 'Finanse kwity kasowe'),
    (314, 'Usuwanie dokumentów kwitów kasowych', 'Finanse kwity kasowe'),
    (315, 'Drukowanie i eksport list kwitów kasowych', 'Finanse kwity kasowe'),
    (321, 'Dostęp do wykazu przelewów', 'Finanse przelewy'),
    (322, 'Tworzenie przelewów', 'Finanse przelewy'),
    (323, 'Modyfikacja przelewów', 'Finanse przelewy'),
    (324, 'Usuwanie przelewów', 'Finanse przelewy'),
    (325, 'Drukowanie i eksport przelewów', 'Finanse przelewy'),
    (331, 'Dostęp do wykazu należności', 'Finanse należności'),
    (332, 'Tworzenie należności', 'Finanse należności'),
    (333, 'Modyfikacja należności', 'Finanse należności'),
    (334, 'Usuwanie należności', 'Finanse należności'),
    (335, 'Drukowanie i eksport należności', 'Finanse należności'),
    (351, 'Dostęp do wykazu zobowiązań', 'Finanse zobowiązania'),
    (352, 'Tworzenie zobowiązań', 'Finanse zobowiązania'),
    (353, 'Modyfikacja zobowiązań', 'Finanse zobowiązania'),
    (354, 'Usuwanie zobowiązań', 'Finanse zobowiązania'),
    (355, 'Drukowanie i eksport zobowiązań', 'Finanse zobowiązania'),
    (371, 'Dostęp do zamówień sprzedaży', 'Zamówienia sprzedaży'),
    (372, 'Tworzenie zamówień sprzedaży', 'Zamówienia sprzedaży'),
    (373, 'Modyfikacja zamówień sprzedaży', 'Zamówienia sprzedaży'),
    (374, 'Usuwanie zamówień sprzedaży', 'Zamówienia sprzedaży'),
    (375, 'Drukowanie i eksport listy zamówień sprzedaży', 'Zamówienia sprzedaży'),
    (381, 'Dostęp do zamówień zakupu', 'Zamówienia zakupu'),
    (382, 'Tworzenie zamówień zakupu', 'Zamówienia zakupu'),
    (383, 'Modyfikacja zamówień zakupu', 'Zamówienia zakupu'),
    (384, 'Usuwanie zamówień zakupu', 'Zamówienia zakupu'),
    (385, 'Drukowanie i eksport listy zamówień zakupu', 'Zamówienia zakupu'),
    (391, 'Dostęp do ofert sprzedaży', 'Oferty sprzedaży'),
    (392, 'Tworzenie ofert sprzedaży', 'Oferty sprzedaży'),
    (393, 'Modyfikacja ofert sprzedaży', 'Oferty sprzedaży'),
    (394, 'Usuwanie ofert sprzedaży', 'Oferty sprzedaży'),
    (395, 'Drukowanie i eksport listy ofert sprzedaży', 'Oferty sprzedaży'),
    (401, 'Dostęp do wykazu dokumentów magazynowych', 'Magazyny'),
    (402, 'Tworzenie dokumentów magazynowych', 'Magazyny'),
    (403, 'Modyfikacja dokumentów magazynowych', 'Magazyny'),
    (404, 'Usuwanie dokumentów magazynowych', 'Magazyny'),
    (405, 'Drukowanie i eksport list dokumentów magazynowych', 'Magazyny'),
    (406, 'Akceptacja braków magazynowych', 'Magazyny'),
    (408, 'Modyfikacja numerów seryjnych', 'Magazyny'),
    (409, 'Tworzenie zamówień magazynowych', 'Magazyny'),
    (410, 'Dostęp do wykazu stanów magazynowych', 'Magazyny'),
    (503, 'Dostęp do kartoteki magazynów', 'Kartoteki'),
    (504, 'Drukowanie i eksport kartotek', 'Kartoteki'),
    (511, 'Dostęp do wykazu kontrahentów', 'Kartoteka kontrahentów'),
    (512, 'Tworzenie kontrahentów', 'Kartoteka kontrahentów'),
    (513, 'Modyfikacja kontrahentów', 'Kartoteka kontrahentów'),
    (514, 'Usuwanie kontrahentów', 'Kartoteka kontrahentów'),
    (515, 'Drukowanie i eksport list kontrahentów', 'Kartoteka kontrahentów'),
    (516, 'Ograniczenie dostępu tylko do przypisanych kontrahentów', 'Ograniczenia'),
    (521, 'Dostęp do wykazu towarów', 'Kartoteka towarów'),
    (522, 'Tworzenie towarów', 'Kartoteka towarów'),
    (523, 'Modyfikacja towarów', 'Kartoteka towarów'),
    (524, 'Usuwanie towarów', 'Kartoteka towarów'),
    (525, 'Drukowanie i eksport list towarów', 'Kartoteka towarów'),
    (601, 'Rejestry księgowe', 'Raporty'),
    (602, 'Raporty magazynowe', 'Raporty'),
    (603, 'Raporty zbiorcze obrotów', 'Raporty'),
    (604, 'Raport obrotów wg kontrahentów', 'Raporty'),
    (605, 'Raport obrotów wg towarów', 'Raporty'),
    (606, 'Raporty finansowe', 'Raporty'),
    (607, 'Prowizje', 'Raporty'),
    (608, 'Wgląd w koszty sprzedaży', 'Raporty'),
    (609, 'Dostęp do modułu zestawień', 'Raporty'),
    (610, 'Modyfikacja raportów', 'Raporty'),
    (1001, 'Edycja danych pomocniczych', 'Administracja'),
    (1002, 'Zarządzanie użytkownikami', 'Administracja'),
    (1003, 'Archiwizacja danych', 'Administracja'),
    (1004, 'Ustawienia parametrów pracy', 'Administracja'),
    (1005, 'Konfiguracja urządzeń zewnętrznych', 'Administracja')
ON CONFLICT (ID) DO NOTHING;
SELECT setval('PRAWA_ID_SEQ', GREATEST((SELECT MAX(ID) FROM PRAWA), (SELECT last_value FROM PRAWA_ID_SEQ)));
##
UPDATE MIRT SET WERSJABAZY = 20070718
