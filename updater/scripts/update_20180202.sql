-- The invoice file's lines with their amounts converted to PLN: a line's
-- unit prices (net P_9A, gross P_9B) and its discount (P_10) are converted
-- by the document's rate as its values (P_11, P_11A) are, each rounded to
-- two decimals, so that quantity times unit price gives the line's value
-- in the currency the file names. Quantities stay as they are.
-- Unconverted, every amount stays in the document's currency as before.
--
-- Invoice line rows (from, to, all currencies, currency, amounts in PLN,
-- invoices, corrections) of the documents jpk_fa lists, ordered by the
-- document's date. A line of an advance invoice is worth its advance rows,
-- one of a final invoice its value less the advances paid on it, a line of
-- an advance correction the advance corrections of the corrected line, any
-- other correction line the difference it makes (quantity and prices as
-- their changes).
CREATE OR REPLACE FUNCTION jpk_pozycje_fa(date, date, boolean, integer, boolean, boolean, boolean)
RETURNS TABLE (
    P_2B varchar(256),
    P_7 varchar(256),
    P_8A varchar(256),
    P_8B numeric(22,6),
    P_9A numeric(18,2),
    P_9B numeric(18,2),
    P_10 numeric(18,2),
    P_11 numeric(18,2),
    P_11A numeric(18,2),
    P_12 varchar(2),
    KURSWALUTY numeric(14,4),
    WALUTA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    WITH D AS (
        SELECT W.RODZAJ, W.ID, W.DATA, CASE WHEN COALESCE($5, false) THEN W.KURS ELSE 1 END AS KN
          FROM KEL_JPK_FA_DOKUMENTY($1, $2, $3, $4, $6, $7) W
    ),
    L AS (
        SELECT D.DATA, D.RODZAJ, D.ID, D.KN, KEL_FS_NR(F.ID) AS NR, F.X_WALUTA, P.LP, P.ID AS PID,
               COALESCE(NULLIF(trim(T.NAZWA), ''), P.POZYCJA) AS NAZWA,
               COALESCE(P.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY) AS X_JM,
               P.ILOSC, P.CENANETTO, P.CENABRUTTO, RABAT_FS_X_POZYCJA(P.ID) AS RABAT, P.X_VAT,
               CASE WHEN COALESCE(F.B_ZALICZKA, false) THEN
                        COALESCE((SELECT sum(Z.WARTOSCNETTO) FROM FS_ZALICZKA Z WHERE Z.X_FS_X_POZYCJA = P.ID), 0)
                    WHEN COALESCE(F.X_FS_ZALICZKA, 0) > 0 THEN
                        W.NETTO - COALESCE(WARTOSC_FS_ZALICZKA_NETTO(F.ID, P.X_FS_X_POZYCJA_ZALICZKA), 0)
                    ELSE W.NETTO END AS N,
               CASE WHEN COALESCE(F.B_ZALICZKA, false) THEN
                        COALESCE((SELECT sum(Z.WARTOSCBRUTTO) FROM FS_ZALICZKA Z WHERE Z.X_FS_X_POZYCJA = P.ID), 0)
                    WHEN COALESCE(F.X_FS_ZALICZKA, 0) > 0 THEN
                        W.BRUTTO - COALESCE(WARTOSC_FS_ZALICZKA_BRUTTO(F.ID, P.X_FS_X_POZYCJA_ZALICZKA), 0)
                    ELSE W.BRUTTO END AS B
          FROM D
          JOIN FS F ON F.ID = D.ID
          JOIN FS_X_POZYCJA P ON P.X_FS = F.ID
          LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
          CROSS JOIN LATERAL KEL_FS_X_POZYCJA_WARTOSCI(P.ID) W
         WHERE D.RODZAJ = 3
        UNION ALL
        SELECT D.DATA, D.RODZAJ, D.ID, D.KN, KEL_DOC_NR(5, 0, K.NR), K.X_WALUTA, P.LP, P.ID,
               COALESCE(NULLIF(trim(T.NAZWA), ''), P.TRESC),
               COALESCE(P.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY),
               P.ILOSC, P.CENANETTO, P.CENABRUTTO, 0, COALESCE(P.X_VAT_NEW, P.X_VAT),
               CASE WHEN COALESCE(K.B_ZALICZKA, false) THEN
                        COALESCE((SELECT sum(Z.WARTOSCNETTO) FROM KFS_ZALICZKA Z
                                   WHERE Z.X_FS_X_POZYCJA = P.X_FS_X_POZYCJA), 0)
                    WHEN COALESCE(K.B_BRUTTO, false) THEN
                        WARTOSC_KFS_NETTO_POZYCJA_CALC_BRUTTO(P.ILOSC_OLD, P.ILOSC, P.CENABRUTTO_OLD, P.CENABRUTTO,
                                                             P.VAT, P.VAT_NEW)
                    ELSE WARTOSC_KFS_NETTO_POZYCJA_CALC_NETTO(P.ILOSC_OLD, P.ILOSC, P.CENANETTO_OLD, P.CENANETTO,
                                                             P.VAT, P.VAT_NEW) END,
               CASE WHEN COALESCE(K.B_ZALICZKA, false) THEN
                        COALESCE((SELECT sum(Z.WARTOSCBRUTTO) FROM KFS_ZALICZKA Z
                                   WHERE Z.X_FS_X_POZYCJA = P.X_FS_X_POZYCJA), 0)
                    WHEN COALESCE(K.B_BRUTTO, false) THEN
                        WARTOSC_KFS_BRUTTO_POZYCJA_CALC_BRUTTO(P.ILOSC_OLD, P.ILOSC, P.CENABRUTTO_OLD, P.CENABRUTTO,
                                                              P.VAT, P.VAT_NEW)
                    ELSE WARTOSC_KFS_BRUTTO_POZYCJA_CALC_NETTO(P.ILOSC_OLD, P.ILOSC, P.CENANETTO_OLD, P.CENANETTO,
                                                              P.VAT, P.VAT_NEW) END
          FROM D
          JOIN KFS K ON K.ID = D.ID
          JOIN KFS_X_POZYCJA P ON P.X_KFS = K.ID
          LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
         WHERE D.RODZAJ = 5
    )
    SELECT CAST(L.NR AS varchar(256)),
           CAST(L.NAZWA AS varchar(256)),
           CAST(J.NAZWA AS varchar(256)),
           CAST(L.ILOSC AS numeric(22,6)),
           CAST(round(L.CENANETTO * L.KN, 2) AS numeric(18,2)),
           CAST(round(L.CENABRUTTO * L.KN, 2) AS numeric(18,2)),
           CAST(round(L.RABAT * L.KN, 2) AS numeric(18,2)),
           CAST(round(L.N * L.KN, 2) AS numeric(18,2)),
           CAST(round(L.B * L.KN, 2) AS numeric(18,2)),
           CAST(left(KEL_JPK_STAWKA(L.X_VAT), 2) AS varchar(2)),
           CAST(L.KN AS numeric(14,4)),
           CAST(WA.NAZWA AS varchar(100))
      FROM L
      LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JM
      LEFT JOIN WALUTA WA ON WA.ID = COALESCE(L.X_WALUTA, -1)
     ORDER BY L.DATA, L.RODZAJ, L.NR, L.ID, L.LP, L.PID;
END;
$$;
