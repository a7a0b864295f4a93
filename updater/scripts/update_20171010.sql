-- Invoice tax file data: the sales invoices and sales corrections of a
-- period with their values per VAT rate group, and their lines.
--
-- The documents of both functions come from one selection, so that the
-- line rows always belong to the header rows of the same call. Values are
-- those of the document's own value functions; with the PLN flags each one
-- is multiplied by the document's exchange rate and rounded to 2 decimals
-- before it is summed. Rates are recognised by their names with dots and
-- percent signs removed (KEL_JPK_STAWKA). Texts that do not apply are NULL
-- rather than empty, so that the file leaves the element out instead of
-- writing an empty one.

-- The documents of the invoice tax file (from, to, all currencies,
-- currency, invoices, corrections): VAT invoices (not receipts, not pro
-- forma) as kind 3 and sales corrections as kind 5 dated in the period, in
-- the given currency (WALUTA.ID, a document without one counts as the home
-- currency -1) unless all currencies are asked for.
CREATE OR REPLACE FUNCTION KEL_JPK_FA_DOKUMENTY(date, date, boolean, integer, boolean, boolean)
RETURNS TABLE (RODZAJ integer, ID integer, DATA timestamp, KURS numeric(14,4))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT 3, F.ID, F.DATA, CAST(COALESCE(F.KURSWALUTY, 1) AS numeric(14,4))
      FROM FS F
     WHERE COALESCE($5, false)
       AND COALESCE(F.B_FS, false) AND NOT COALESCE(F.B_PROFORMA, false)
       AND F.DATA >= $1 AND F.DATA < $2 + 1
       AND (COALESCE($3, false) OR COALESCE(F.X_WALUTA, -1) = $4)
    UNION ALL
    SELECT 5, K.ID, K.DATA, CAST(COALESCE(K.KURSWALUTY, 1) AS numeric(14,4))
      FROM KFS K
     WHERE COALESCE($6, false)
       AND K.DATA >= $1 AND K.DATA < $2 + 1
       AND (COALESCE($3, false) OR COALESCE(K.X_WALUTA, -1) = $4);
END;
$$;
##
-- Invoice rows (from, to, all currencies, currency, amounts in PLN, VAT in
-- PLN, invoices, corrections), one per document, ordered by date.
-- Rate groups: 1 "22"/"23", 2 "7"/"8", 3 "5", 4 "3"/"4", 6 "0" (net only),
-- 7 "zw" (net only); group 5 (special procedure) has no rate here. P_15 is
-- the gross total, the sum of all groups. An advance invoice is valued by
-- its advance rows and a final invoice by what is left after the advances
-- (both "ZAL"); a correction by its differences at the old and new rates.
CREATE OR REPLACE FUNCTION jpk_fa(date, date, boolean, integer, boolean, boolean, boolean, boolean)
RETURNS TABLE (
    P_1 date,
    P_2A varchar(256),
    P_3A varchar(256),
    P_3B varchar(256),
    P_3C varchar(256),
    P_3D varchar(256),
    P_4A varchar(256),
    P_4B varchar(256),
    P_5A varchar(256),
    P_5B varchar(256),
    P_6 date,
    P_13_1 numeric(18,2),
    P_14_1 numeric(18,2),
    P_13_2 numeric(18,2),
    P_14_2 numeric(18,2),
    P_13_3 numeric(18,2),
    P_14_3 numeric(18,2),
    P_13_4 numeric(18,2),
    P_14_4 numeric(18,2),
    P_13_5 numeric(18,2),
    P_14_5 numeric(18,2),
    P_13_6 numeric(18,2),
    P_13_7 numeric(18,2),
    P_15 numeric(18,2),
    P_16 boolean,
    P_17 boolean,
    P_18 boolean,
    P_19 boolean,
    P_19A text,
    P_19B text,
    P_19C text,
    P_20 boolean,
    P_20A text,
    P_20B text,
    P_21 boolean,
    P_21A text,
    P_21B text,
    P_21C text,
    P_22A date,
    P_22B text,
    P_22C text,
    P_23 boolean,
    P_106E_2 boolean,
    P_106E_3 boolean,
    P_106E_3A text,
    RODZAJFAKTURY varchar(10),
    PRZYCZYNAKOREKTY text,
    NRFAKORYGOWANEJ varchar(256),
    OKRESFAKORYGOWANEJ varchar(10),
    ZALZAPLATA numeric(18,2),
    ZALPODATEK numeric(18,2),
    KURSWALUTY numeric(14,4),
    WALUTA varchar(100))
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    WITH D AS (
        SELECT W.RODZAJ, W.ID, W.DATA,
               CASE WHEN COALESCE($5, false) THEN W.KURS ELSE 1 END AS KN,
               CASE WHEN COALESCE($6, false) THEN W.KURS ELSE 1 END AS KV,
               CASE W.RODZAJ WHEN 3 THEN F.X_FIRMA ELSE K.X_FIRMA END AS X_FIRMA,
               CASE W.RODZAJ WHEN 3 THEN F.X_WALUTA ELSE K.X_WALUTA END AS X_WALUTA,
               CASE W.RODZAJ WHEN 3 THEN F.DATASPRZEDAZY ELSE K.DATASPRZEDAZY END AS DATASPRZ,
               CASE W.RODZAJ WHEN 3 THEN F.NABYWCA_OPIS ELSE K.NABYWCA_OPIS END AS NABYWCA_OPIS,
               CASE W.RODZAJ WHEN 3 THEN KEL_FS_NR(F.ID) ELSE KEL_DOC_NR(5, 0, K.NR) END AS NR,
               W.RODZAJ = 3 AND COALESCE(F.B_ZALICZKA, false) AS ZAL,
               W.RODZAJ = 3 AND NOT COALESCE(F.B_ZALICZKA, false) AND COALESCE(F.X_FS_ZALICZKA, 0) > 0 AS KONCOWA,
               F.ZALICZKA, F.UWAGI_VAT_ZW, K.UWAGI AS UWAGI_KOREKTY, K.X_FS AS X_FS_KOREKTY,
               K.NUMERFS, K.DATAFS, COALESCE(K.B_ZALICZKA, false) AS KOREKTA_ZAL
          FROM KEL_JPK_FA_DOKUMENTY($1, $2, $3, $4, $7, $8) W
          LEFT JOIN FS F ON W.RODZAJ = 3 AND F.ID = W.ID
          LEFT JOIN KFS K ON W.RODZAJ = 5 AND K.ID = W.ID
    ),
    -- Every rate of a document: of its lines, for a correction the old and
    -- the new rate of each line and the rates of its advance corrections.
    S AS (
        SELECT D.RODZAJ, D.ID, D.ZAL, D.KONCOWA, D.KN, D.KV, G.X_VAT
          FROM D
          LEFT JOIN LATERAL (
              SELECT P.X_VAT FROM FS_X_POZYCJA P WHERE D.RODZAJ = 3 AND P.X_FS = D.ID AND P.X_VAT IS NOT NULL
              UNION
              SELECT P.X_VAT FROM KFS_X_POZYCJA P WHERE D.RODZAJ = 5 AND P.X_KFS = D.ID AND P.X_VAT IS NOT NULL
              UNION
              SELECT P.X_VAT_NEW FROM KFS_X_POZYCJA P WHERE D.RODZAJ = 5 AND P.X_KFS = D.ID AND P.X_VAT_NEW IS NOT NULL
              UNION
              SELECT Z.X_VAT
                FROM FS_X_POZYCJA P
                JOIN FS_ZALICZKA FZ ON FZ.X_FS_X_POZYCJA = P.ID
                JOIN KFS_ZALICZKA Z ON Z.X_FS_ZALICZKA = FZ.ID
               WHERE D.RODZAJ = 5 AND D.KOREKTA_ZAL AND P.X_FS = D.X_FS_KOREKTY AND Z.X_VAT IS NOT NULL) G ON true
    ),
    R AS (
        SELECT S.RODZAJ, S.ID, KEL_JPK_STAWKA(S.X_VAT) AS STAWKA,
               S.RODZAJ = 3 AND (S.X_VAT = GET_VAT_ZW() OR KEL_JPK_STAWKA(S.X_VAT) = 'zw') AS ZW,
               round(S.KN * CASE
                   WHEN S.X_VAT IS NULL THEN NULL
                   WHEN S.RODZAJ = 5 THEN (KEL_KFS_WARTOSCI(S.ID, S.X_VAT, false, 0)).NETTO
                   WHEN S.ZAL THEN WARTOSC_FS_ZALICZKA_NETTO_GRUPA(S.ID, S.X_VAT)
                   WHEN S.KONCOWA THEN WARTOSC_FS_ZALICZKAPO_NETTO_GRUPA(S.ID, S.X_VAT)
                   ELSE WARTOSC_FS_NETTO_GRUPA(S.ID, S.X_VAT) END, 2) AS N,
               round(S.KV * CASE
                   WHEN S.X_VAT IS NULL THEN NULL
                   WHEN S.RODZAJ = 5 THEN (KEL_KFS_WARTOSCI(S.ID, S.X_VAT, false, 0)).VAT
                   WHEN S.ZAL THEN WARTOSC_FS_ZALICZKA_VAT_GRUPA(S.ID, S.X_VAT)
                   WHEN S.KONCOWA THEN WARTOSC_FS_ZALICZKAPO_VAT_GRUPA(S.ID, S.X_VAT)
                   ELSE WARTOSC_FS_VAT_GRUPA(S.ID, S.X_VAT) END, 2) AS V
          FROM S
    ),
    G AS (
        SELECT R.RODZAJ, R.ID,
               sum(CASE WHEN R.STAWKA IN ('22', '23') THEN R.N END) AS N1,
               sum(CASE WHEN R.STAWKA IN ('22', '23') THEN R.V END) AS V1,
               sum(CASE WHEN R.STAWKA IN ('7', '8') THEN R.N END) AS N2,
               sum(CASE WHEN R.STAWKA IN ('7', '8') THEN R.V END) AS V2,
               sum(CASE WHEN R.STAWKA = '5' THEN R.N END) AS N3,
               sum(CASE WHEN R.STAWKA = '5' THEN R.V END) AS V3,
               sum(CASE WHEN R.STAWKA IN ('3', '4') THEN R.N END) AS N4,
               sum(CASE WHEN R.STAWKA IN ('3', '4') THEN R.V END) AS V4,
               sum(CASE WHEN R.STAWKA = '0' THEN R.N END) AS N6,
               sum(CASE WHEN R.STAWKA = 'zw' THEN R.N END) AS N7,
               COALESCE(bool_or(R.ZW), false) AS ZW
          FROM R
         GROUP BY R.RODZAJ, R.ID
    ),
    C AS (
        SELECT P.NAZWA, P.ADRES, P.NIP, P.NIPE FROM PODMIOT P ORDER BY P.ID LIMIT 1
    )
    SELECT CAST(D.DATA AS date),
           CAST(D.NR AS varchar(256)),
           CAST(COALESCE(NULLIF(trim(F.NAZWA), ''),
                         NULLIF(trim(split_part(replace(COALESCE(D.NABYWCA_OPIS, ''), chr(13), ''), chr(10), 1)), ''))
                AS varchar(256)),
           CAST(KEL_JPK_ADRES(D.X_FIRMA) AS varchar(256)),
           CAST((SELECT C.NAZWA FROM C) AS varchar(256)),
           CAST((SELECT replace(replace(replace(trim(C.ADRES), chr(13) || chr(10), ', '), chr(10), ', '), chr(13), ', ')
                   FROM C) AS varchar(256)),
           CAST(CASE WHEN COALESCE(F.B_POLSKA, true) THEN '' ELSE 'PL' END AS varchar(256)),
           CAST(CASE WHEN COALESCE(F.B_POLSKA, true) THEN (SELECT SameCyfry(C.NIP) FROM C)
                     ELSE (SELECT trim(C.NIPE) FROM C) END AS varchar(256)),
           CAST(CASE WHEN COALESCE(F.B_UE, false) THEN left(trim(COALESCE(F.NUMERVAT, '')), 2) ELSE '' END AS varchar(256)),
           CAST(CASE WHEN COALESCE(F.B_POLSKA, true) THEN SameCyfry(F.NIP) ELSE trim(F.NUMERVAT) END AS varchar(256)),
           D.DATASPRZ,
           CAST(G.N1 AS numeric(18,2)), CAST(G.V1 AS numeric(18,2)),
           CAST(G.N2 AS numeric(18,2)), CAST(G.V2 AS numeric(18,2)),
           CAST(G.N3 AS numeric(18,2)), CAST(G.V3 AS numeric(18,2)),
           CAST(G.N4 AS numeric(18,2)), CAST(G.V4 AS numeric(18,2)),
           CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)),
           CAST(G.N6 AS numeric(18,2)), CAST(G.N7 AS numeric(18,2)),
           CAST(COALESCE(G.N1, 0) + COALESCE(G.V1, 0) + COALESCE(G.N2, 0) + COALESCE(G.V2, 0)
                + COALESCE(G.N3, 0) + COALESCE(G.V3, 0) + COALESCE(G.N4, 0) + COALESCE(G.V4, 0)
                + COALESCE(G.N6, 0) + COALESCE(G.N7, 0) AS numeric(18,2)),
           false, false, false,
           COALESCE(G.ZW, false),
           CASE WHEN COALESCE(G.ZW, false) THEN NULLIF(trim(D.UWAGI_VAT_ZW), '') END,
           CAST(NULL AS text), CAST(NULL AS text),
           false, CAST(NULL AS text), CAST(NULL AS text),
           false, CAST(NULL AS text), CAST(NULL AS text), CAST(NULL AS text),
           CAST(NULL AS date), CAST(NULL AS text), CAST(NULL AS text),
           false, false, false, CAST(NULL AS text),
           CAST(CASE WHEN D.RODZAJ = 5 THEN 'KOREKTA' WHEN D.ZAL OR D.KONCOWA THEN 'ZAL' ELSE 'VAT' END AS varchar(10)),
           CASE WHEN D.RODZAJ = 5 THEN NULLIF(trim(D.UWAGI_KOREKTY), '') END,
           CAST(CASE WHEN D.RODZAJ = 5 THEN COALESCE(KEL_FS_NR(D.X_FS_KOREKTY), NULLIF(trim(D.NUMERFS), '')) END
                AS varchar(256)),
           CAST(CASE WHEN D.RODZAJ = 5
                     THEN to_char(COALESCE(CAST(FK.DATA AS date), D.DATAFS), 'YYYY-MM-DD') END AS varchar(10)),
           CAST(Z.ZAPLATA AS numeric(18,2)),
           CAST(CASE WHEN Z.ZAPLATA > 0
                     THEN COALESCE(G.V1, 0) + COALESCE(G.V2, 0) + COALESCE(G.V3, 0) + COALESCE(G.V4, 0) END
                AS numeric(18,2)),
           CAST(D.KN AS numeric(14,4)),
           CAST(WA.NAZWA AS varchar(100))
      FROM D
      LEFT JOIN G ON G.RODZAJ = D.RODZAJ AND G.ID = D.ID
      LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA
      LEFT JOIN FS FK ON D.RODZAJ = 5 AND FK.ID = D.X_FS_KOREKTY
      LEFT JOIN WALUTA WA ON WA.ID = COALESCE(D.X_WALUTA, -1)
      CROSS JOIN LATERAL (
          SELECT CASE WHEN D.ZAL OR D.KONCOWA THEN round(D.ZALICZKA * D.KN, 2) END AS ZAPLATA) Z
     ORDER BY D.DATA, D.RODZAJ, D.NR, D.ID;
END;
$$;
##
-- Invoice line rows (from, to, all currencies, currency, amounts in PLN,
-- invoices, corrections) of the documents jpk_fa lists, ordered by the
-- document's date. Quantities, prices and the unit discount stay in the
-- document's currency; the two values follow the amount flag. A line of
-- an advance invoice is worth its advance rows, one of a final invoice its
-- value less the advances paid on it, a line of an advance correction the
-- advance corrections of the corrected line, any other correction line the
-- difference it makes (quantity and prices as their changes).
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
           CAST(L.CENANETTO AS numeric(18,2)),
           CAST(L.CENABRUTTO AS numeric(18,2)),
           CAST(L.RABAT AS numeric(18,2)),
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
