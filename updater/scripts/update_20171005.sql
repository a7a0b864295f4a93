-- Views of money documents and payables for the settlement pickers and the
-- services report, and the lines of an intra-community acquisition.

-- Whether the money document that made an item is open for settlement.
CREATE OR REPLACE VIEW V_DOKUMENT_TYP_KWITU AS
    SELECT 8 AS TYPDOKUMENTU, KW.ID AS X_DOKUMENT, KW.B_DO_ROZLICZENIA FROM KW
    UNION ALL
    SELECT 7, KP.ID, KP.B_DO_ROZLICZENIA FROM KP
    UNION ALL
    SELECT 2, BW.ID, BW.B_DO_ROZLICZENIA FROM BW
    UNION ALL
    SELECT 1, BP.ID, BP.B_DO_ROZLICZENIA FROM BP;
##
-- Payables that can be assigned to users: the service lines of purchase
-- invoices (kind 4) and the free payables (kind 0), each with its
-- assignment when there is one.
CREATE OR REPLACE VIEW V_ZOBOWIAZANIE_X_UZYTKOWNIK AS
    SELECT A.ID, U.ID AS UID,
           NULLIF(TRIM(COALESCE(U.IMIE, '') || ' ' || COALESCE(U.NAZWISKO, '')), '')::varchar AS IMIENAZWISKO,
           round(COALESCE(P.CENANETTO, 0) * COALESCE(P.ILOSC, 0) * COALESCE(F.KURSWALUTY, 1.00), 2) AS KWOTA,
           (CASE WHEN T.B_USLUGA = 1 THEN T.NAZWA ELSE P.TRESC END)::varchar AS TYTULEM,
           F.NRORG::varchar AS DOKUMENT,
           F.DATAWYSTAWIENIA::timestamp AS DATA,
           4 AS TYPDOKUMENTU,
           F.ID AS X_DOKUMENT
      FROM FZ_X_POZYCJA P
      JOIN FZ F ON F.ID = P.X_FZ
      JOIN TOWAR T ON T.ID = P.X_TOWAR
      LEFT JOIN ZOBOWIAZANIE_X_UZYTKOWNIK A ON A.TYPDOKUMENTU = 4 AND A.X_DOKUMENT = F.ID
      LEFT JOIN UZYTKOWNIK U ON U.ID = A.X_UZYTKOWNIK
     WHERE T.B_USLUGA > 0
    UNION ALL
    SELECT A.ID, U.ID,
           NULLIF(TRIM(COALESCE(U.IMIE, '') || ' ' || COALESCE(U.NAZWISKO, '')), '')::varchar,
           Z.ZOBOWIAZANIE,
           Z.DOKUMENT::varchar,
           Z.NR::varchar,
           Z.DATA,
           0,
           Z.ID
      FROM ZOBOWIAZANIE Z
      LEFT JOIN ZOBOWIAZANIE_X_UZYTKOWNIK A ON A.TYPDOKUMENTU = 0 AND A.X_DOKUMENT = Z.ID
      LEFT JOIN UZYTKOWNIK U ON U.ID = A.X_UZYTKOWNIK
     WHERE COALESCE(Z.TYPDOKUMENTU, 0) = 0;
##
-- Lines of an intra-community acquisition FZW: the lines of the purchase
-- invoice it names, valued in the invoice currency and, at the document's
-- rate, in the home currency. VAT and gross are computed in exact decimals
-- so that halves round away from zero.
CREATE OR REPLACE VIEW V_FZW_POZYCJA AS
    SELECT W.ID, W.NR, T.ID AS TID, T.SYMBOL, T.NAZWA, P.ILOSC,
           J.NAZWA AS JM,
           (CASE WHEN T.X_JEDNOSTKAMIARY = 1 THEN P.ILOSC ELSE 0 END)::numeric(15,3) AS ILOSCKG,
           P.CENANETTO,
           round(P.CENANETTO * P.ILOSC, 2) AS WARTOSCE,
           round(round(P.CENANETTO * P.ILOSC, 2) * W.KURS, 2) AS WARTOSCZ,
           V.VAT,
           R.RABAT,
           round(round(round(P.CENANETTO * P.ILOSC, 2) * W.KURS, 2) * V.VAT / 100, 2) AS WARTOSCVAT,
           round(round(round(P.CENANETTO * P.ILOSC, 2) * W.KURS, 2) * (1 + V.VAT / 100), 2) AS WARTOSCBRUTTOZ
      FROM FZW W
      JOIN FZ F ON F.ID = W.X_FZ
      JOIN FZ_X_POZYCJA P ON P.X_FZ = F.ID
      LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
      LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY
      LEFT JOIN VAT V ON V.ID = W.X_VAT
      LEFT JOIN RABAT R ON R.ID = F.X_RABAT
     ORDER BY T.B_USLUGA, P.LP, P.ID;
