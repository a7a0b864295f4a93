-- The invoice tax file's two functions as single statements over whole
-- tables: the documents, their rate groups and their lines are joined and
-- summed at once, instead of asking the document's value functions once per
-- document and rate (each of them reading the document again, and its lines
-- again for every rate). A month of a large company, or a year, is read in
-- a few passes over the tables.
--
-- The values are the value functions' own, written out in the same
-- arithmetic (the same roundings in the same order), so every column, row
-- and their order stay as before:
-- - an invoice line is worth round(quantity * round(price * round(1 - line
--   discount - invoice discount, 4), 2), 2), at the gross price on an
--   invoice priced gross; the VAT of a rate is taken from the rate's total
--   (per line rate), summed line by line on an invoice marked B_OLDVAT;
-- - an advance invoice is worth its advance rows per rate;
-- - a final invoice is worth, per rate, its lines less the advances of the
--   chain paid on them by earlier invoices (the advance rows less the
--   corrections of those rows), VAT added to the net (net prices) or taken
--   out of the gross (gross prices);
-- - a correction is worth its new values at the new rates less its old
--   values at the old rates, VAT rounded once per pair of rates; a
--   correction of an advance is worth the advance corrections of the
--   corrected invoice;
-- - document numbers are the kind's abbreviation (the first row of
--   TYP_DOKUMENTU for the kind and subtype) and the number.
-- The functions are plain SQL, so the server plans each call with its
-- period and choices.

-- Invoice rows (from, to, all currencies, currency, amounts in PLN, VAT in
-- PLN, invoices, corrections), one per document, ordered by date. Rate
-- groups: 1 "22"/"23", 2 "7"/"8", 3 "5", 4 "3"/"4", 6 "0" (net only), 7
-- "zw" (net only); group 5 (special procedure) has no rate here.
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
LANGUAGE sql STABLE AS
$$
WITH SKROT AS (
    -- The abbreviation of each kind and subtype: its first row.
    SELECT DISTINCT ON (T.D_RODZAJ, T.D_DODATEK) T.D_RODZAJ, T.D_DODATEK, T.SKROT
      FROM TYP_DOKUMENTU T
     ORDER BY T.D_RODZAJ, T.D_DODATEK, T.ID
),
STAWKA AS (
    SELECT V.ID, CAST(lower(trim(replace(replace(V.NAZWA, '.', ''), '%', ''))) AS varchar) AS STAWKA,
           COALESCE(V.VAT, 0) / 100 AS R
      FROM VAT V
),
D AS (
    SELECT 3 AS RODZAJ, F.ID, F.DATA,
           CASE WHEN COALESCE($5, false) THEN CAST(COALESCE(F.KURSWALUTY, 1) AS numeric(14,4)) ELSE 1 END AS KN,
           CASE WHEN COALESCE($6, false) THEN CAST(COALESCE(F.KURSWALUTY, 1) AS numeric(14,4)) ELSE 1 END AS KV,
           F.X_FIRMA, F.X_WALUTA, F.DATASPRZEDAZY AS DATASPRZ, F.NABYWCA_OPIS,
           CASE WHEN NOT COALESCE(F.B_FS, false) THEN 1 WHEN COALESCE(F.B_PROFORMA, false) THEN 2 ELSE 0 END AS DODATEK,
           F.NR AS NR_WLASNY,
           COALESCE(F.B_ZALICZKA, false) AS ZAL,
           NOT COALESCE(F.B_ZALICZKA, false) AND COALESCE(F.X_FS_ZALICZKA, 0) > 0 AS KONCOWA,
           COALESCE(F.B_BRUTTO, false) AS BRUTTO, COALESCE(F.B_OLDVAT, false) AS OLDVAT,
           COALESCE(F.RABAT, 0) AS RABAT,
           F.ZALICZKA, F.UWAGI_VAT_ZW, CAST(NULL AS text) AS UWAGI_KOREKTY, CAST(NULL AS integer) AS X_FS_KOREKTY,
           CAST(NULL AS varchar) AS NUMERFS, CAST(NULL AS date) AS DATAFS, false AS KOREKTA_ZAL
      FROM FS F
     WHERE COALESCE($7, false)
       AND COALESCE(F.B_FS, false) AND NOT COALESCE(F.B_PROFORMA, false)
       AND F.DATA >= $1 AND F.DATA < $2 + 1
       AND (COALESCE($3, false) OR COALESCE(F.X_WALUTA, -1) = $4)
    UNION ALL
    SELECT 5, K.ID, K.DATA,
           CASE WHEN COALESCE($5, false) THEN CAST(COALESCE(K.KURSWALUTY, 1) AS numeric(14,4)) ELSE 1 END,
           CASE WHEN COALESCE($6, false) THEN CAST(COALESCE(K.KURSWALUTY, 1) AS numeric(14,4)) ELSE 1 END,
           K.X_FIRMA, K.X_WALUTA, K.DATASPRZEDAZY, K.NABYWCA_OPIS,
           0, K.NR,
           false, false,
           COALESCE(K.B_BRUTTO, false), false, 0,
           CAST(NULL AS numeric), CAST(NULL AS text), K.UWAGI, K.X_FS,
           K.NUMERFS, K.DATAFS, COALESCE(K.B_ZALICZKA, false)
      FROM KFS K
     WHERE COALESCE($8, false)
       AND K.DATA >= $1 AND K.DATA < $2 + 1
       AND (COALESCE($3, false) OR COALESCE(K.X_WALUTA, -1) = $4)
),
DN AS (
    SELECT D.*, CAST(S.SKROT || ' ' || D.NR_WLASNY AS varchar) AS NR
      FROM D
      LEFT JOIN SKROT S ON S.D_RODZAJ = D.RODZAJ AND S.D_DODATEK = D.DODATEK
),
-- The invoices' lines with a rate, their values as the lines' rule gives
-- them and their invoice's choices beside them (a line without a rate is
-- in no rate group).
FL AS (
    SELECT D.ID, D.KN, D.KV, D.BRUTTO, D.OLDVAT, D.ZAL, D.KONCOWA,
           P.ID AS PID, P.X_VAT, COALESCE(P.VAT, 0) AS R,
           COALESCE(P.WARTOSCNETTO, 0) AS WN, COALESCE(P.WARTOSCBRUTTO, 0) AS WB,
           round(COALESCE(P.ILOSC, 0)
                 * round(COALESCE(CASE WHEN D.BRUTTO THEN P.CENABRUTTO ELSE P.CENANETTO END, 0)
                         * round(1 - COALESCE(P.RABAT, 0) - D.RABAT, 4), 2), 2) AS W
      FROM D
      JOIN FS_X_POZYCJA P ON P.X_FS = D.ID
     WHERE D.RODZAJ = 3 AND P.X_VAT IS NOT NULL
),
-- The advances of a final invoice's lines paid by earlier invoices of the
-- chain: the advance rows less the absolute values of their corrections.
KZ AS (
    SELECT KZ.X_FS_ZALICZKA,
           sum(abs(COALESCE(KZ.WARTOSCNETTO, 0))) AS NETTO,
           sum(abs(COALESCE(KZ.WARTOSCBRUTTO, 0))) AS BRUTTO
      FROM KFS_ZALICZKA KZ
     GROUP BY KZ.X_FS_ZALICZKA
),
WPL AS (
    SELECT P.ID AS PID,
           COALESCE(sum(COALESCE(Z.WARTOSCNETTO, 0) - COALESCE(K.NETTO, 0)), 0) AS NETTO,
           COALESCE(sum(COALESCE(Z.WARTOSCBRUTTO, 0) - COALESCE(K.BRUTTO, 0)), 0) AS BRUTTO
      FROM D
      JOIN FS_X_POZYCJA P ON P.X_FS = D.ID
      JOIN FS_ZALICZKA Z ON Z.X_FS_X_POZYCJA_ZALICZKA = P.X_FS_X_POZYCJA_ZALICZKA
      JOIN FS_X_POZYCJA P2 ON P2.ID = Z.X_FS_X_POZYCJA
      JOIN FS F2 ON F2.ID = P2.X_FS
      LEFT JOIN KZ K ON K.X_FS_ZALICZKA = Z.ID
     WHERE D.RODZAJ = 3 AND D.KONCOWA AND P.X_VAT IS NOT NULL AND P.X_FS_X_POZYCJA_ZALICZKA IS NOT NULL
       AND F2.ID <> D.ID AND F2.DATA < D.DATA
     GROUP BY P.ID
),
-- An invoice per rate in one pass over its lines: the lines' total, the
-- VAT of each line rate from its total (or line by line), and for a final
-- invoice the stored line values less the advances paid on them.
FR AS (
    SELECT Q.ID, Q.X_VAT, max(Q.KN) AS KN, max(Q.KV) AS KV,
           bool_or(Q.BRUTTO) AS BRUTTO, bool_or(Q.ZAL) AS ZAL, bool_or(Q.KONCOWA) AS KONCOWA,
           sum(Q.W) AS SUMA,
           sum(CASE WHEN Q.OLDVAT THEN Q.LINIOWO
                    WHEN Q.BRUTTO THEN round(Q.W * Q.R * 100 / (100 + Q.R * 100), 2)
                    ELSE round(Q.W * Q.R, 2) END) AS VAT,
           sum(Q.VN) AS VN, sum(Q.VB) AS VB
      FROM (SELECT FL.ID, FL.X_VAT, FL.R, max(FL.KN) AS KN, max(FL.KV) AS KV,
                   bool_or(FL.BRUTTO) AS BRUTTO, bool_or(FL.OLDVAT) AS OLDVAT,
                   bool_or(FL.ZAL) AS ZAL, bool_or(FL.KONCOWA) AS KONCOWA,
                   sum(FL.W) AS W,
                   sum(CASE WHEN FL.BRUTTO THEN round(FL.W * FL.R * 100 / (100 + FL.R * 100), 2)
                            ELSE round(FL.W * FL.R, 2) END) AS LINIOWO,
                   sum(FL.WN - COALESCE(W.NETTO, 0)) AS VN,
                   sum(FL.WB - COALESCE(W.BRUTTO, 0)) AS VB
              FROM FL
              LEFT JOIN WPL W ON FL.KONCOWA AND W.PID = FL.PID
             GROUP BY FL.ID, FL.X_VAT, FL.R) Q
     GROUP BY Q.ID, Q.X_VAT
),
-- An advance invoice per rate: its advance rows.
ZG AS (
    SELECT P.X_FS AS ID, P.X_VAT, COALESCE(sum(Z.WARTOSCNETTO), 0) AS NETTO, COALESCE(sum(Z.WARTOSCVAT), 0) AS VAT
      FROM D
      JOIN FS_X_POZYCJA P ON P.X_FS = D.ID
      JOIN FS_ZALICZKA Z ON Z.X_FS_X_POZYCJA = P.ID
     WHERE D.RODZAJ = 3 AND D.ZAL AND P.X_VAT IS NOT NULL
     GROUP BY P.X_FS, P.X_VAT
),
-- An invoice's rates with their net and VAT: an advance invoice its
-- advance rows; a final invoice what is left after the advances, VAT
-- taken out of the gross (gross prices) or added to the net (net prices);
-- any other invoice its lines.
FG AS (
    SELECT FR.ID, FR.X_VAT, ST.STAWKA,
           FR.X_VAT = GET_VAT_ZW() OR ST.STAWKA = 'zw' AS ZW,
           round(FR.KN * CASE
               WHEN FR.ZAL THEN COALESCE(ZG.NETTO, 0)
               WHEN FR.KONCOWA AND FR.BRUTTO
                   THEN FR.VB - round(FR.VB * COALESCE(ST.R, 0) * 100 / (100 + COALESCE(ST.R, 0) * 100), 2)
               WHEN FR.KONCOWA THEN round(FR.VN, 2)
               ELSE FR.SUMA - CASE WHEN FR.BRUTTO THEN FR.VAT ELSE 0 END END, 2) AS N,
           round(FR.KV * CASE
               WHEN FR.ZAL THEN COALESCE(ZG.VAT, 0)
               WHEN FR.KONCOWA AND FR.BRUTTO
                   THEN round(FR.VB * COALESCE(ST.R, 0) * 100 / (100 + COALESCE(ST.R, 0) * 100), 2)
               WHEN FR.KONCOWA THEN round(round(FR.VN, 2) * (1 + COALESCE(ST.R, 0)), 2) - round(FR.VN, 2)
               ELSE FR.VAT END, 2) AS V
      FROM FR
      LEFT JOIN STAWKA ST ON ST.ID = FR.X_VAT
      LEFT JOIN ZG ON FR.ZAL AND ZG.ID = FR.ID AND ZG.X_VAT = FR.X_VAT
),
-- A correction per rate: its new values at the new rate less its old
-- values at the old rate, the VAT rounded per pair of rates.
KL AS (
    SELECT D.ID, D.BRUTTO, P.X_VAT, P.X_VAT_NEW, COALESCE(P.VAT, 0) AS R0, COALESCE(P.VAT_NEW, 0) AS R1,
           round((COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0))
                 * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0) + COALESCE(P.CENABRUTTO, 0)
                         ELSE COALESCE(P.CENANETTO_OLD, 0) + COALESCE(P.CENANETTO, 0) END), 2) AS N,
           round(COALESCE(P.ILOSC_OLD, 0)
                 * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0) ELSE COALESCE(P.CENANETTO_OLD, 0) END), 2) AS O
      FROM D
      JOIN KFS_X_POZYCJA P ON P.X_KFS = D.ID
     WHERE D.RODZAJ = 5
),
KR AS (
    SELECT KL.ID, KL.X_VAT_NEW AS X_VAT, KL.BRUTTO, KL.R0, KL.R1, KL.N, CAST(0 AS numeric) AS O
      FROM KL WHERE KL.X_VAT_NEW IS NOT NULL
    UNION ALL
    SELECT KL.ID, KL.X_VAT, KL.BRUTTO, KL.R0, KL.R1, 0, KL.O
      FROM KL WHERE KL.X_VAT IS NOT NULL
),
KG AS (
    SELECT Q.ID, Q.X_VAT,
           CASE WHEN bool_or(Q.BRUTTO) THEN sum(Q.W) - sum(Q.V) ELSE sum(Q.W) END AS NETTO,
           sum(Q.V) AS VAT
      FROM (SELECT KR.ID, KR.X_VAT, bool_or(KR.BRUTTO) AS BRUTTO, sum(KR.N - KR.O) AS W,
                   CASE WHEN bool_or(KR.BRUTTO)
                        THEN round(sum(KR.N * KR.R1 * 100 / (100 + KR.R1 * 100) - KR.O * KR.R0 * 100 / (100 + KR.R0 * 100)), 2)
                        ELSE round(sum(KR.N * KR.R1 - KR.O * KR.R0), 2) END AS V
              FROM KR JOIN D ON D.RODZAJ = 5 AND D.ID = KR.ID
             WHERE NOT D.KOREKTA_ZAL
             GROUP BY KR.ID, KR.X_VAT, KR.R0, KR.R1) Q
     GROUP BY Q.ID, Q.X_VAT
),
-- The advance corrections of the invoice an advance correction corrects.
KZR AS (
    SELECT D.ID, Z.X_VAT, Z.WARTOSCNETTO, Z.WARTOSCVAT
      FROM D
      JOIN FS_X_POZYCJA P ON P.X_FS = D.X_FS_KOREKTY
      JOIN FS_ZALICZKA FZ ON FZ.X_FS_X_POZYCJA = P.ID
      JOIN KFS_ZALICZKA Z ON Z.X_FS_ZALICZKA = FZ.ID
     WHERE D.RODZAJ = 5 AND D.KOREKTA_ZAL
),
KZG AS (
    SELECT KZR.ID, KZR.X_VAT, COALESCE(sum(KZR.WARTOSCNETTO), 0) AS NETTO, COALESCE(sum(KZR.WARTOSCVAT), 0) AS VAT
      FROM KZR WHERE KZR.X_VAT IS NOT NULL
     GROUP BY KZR.ID, KZR.X_VAT
),
-- Every rate of a correction: the old and the new rate of each line and
-- the rates of its advance corrections.
KS AS (
    SELECT KL.ID, KL.X_VAT FROM KL WHERE KL.X_VAT IS NOT NULL
    UNION
    SELECT KL.ID, KL.X_VAT_NEW FROM KL WHERE KL.X_VAT_NEW IS NOT NULL
    UNION
    SELECT KZR.ID, KZR.X_VAT FROM KZR WHERE KZR.X_VAT IS NOT NULL
),
R AS (
    SELECT 3 AS RODZAJ, FG.ID, FG.STAWKA, FG.ZW, FG.N, FG.V FROM FG
    UNION ALL
    SELECT 5, D.ID, ST.STAWKA, false,
           round(D.KN * CASE WHEN D.KOREKTA_ZAL THEN COALESCE(KZG.NETTO, 0) ELSE COALESCE(KG.NETTO, 0) END, 2),
           round(D.KV * CASE WHEN D.KOREKTA_ZAL THEN COALESCE(KZG.VAT, 0) ELSE COALESCE(KG.VAT, 0) END, 2)
      FROM D
      JOIN KS ON KS.ID = D.ID
      LEFT JOIN STAWKA ST ON ST.ID = KS.X_VAT
      LEFT JOIN KG ON KG.ID = D.ID AND KG.X_VAT = KS.X_VAT
      LEFT JOIN KZG ON KZG.ID = D.ID AND KZG.X_VAT = KS.X_VAT
     WHERE D.RODZAJ = 5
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
    SELECT P.NAZWA, P.ADRES, regexp_replace(P.NIP, '[^0-9]', '', 'g')::varchar AS NIPCYFRY, P.NIPE
      FROM PODMIOT P ORDER BY P.ID LIMIT 1
)
SELECT CAST(D.DATA AS date),
       CAST(D.NR AS varchar(256)),
       CAST(COALESCE(NULLIF(trim(F.NAZWA), ''),
                     NULLIF(trim(split_part(replace(COALESCE(D.NABYWCA_OPIS, ''), chr(13), ''), chr(10), 1)), ''))
            AS varchar(256)),
       CAST(CASE WHEN F.ID IS NOT NULL
                 THEN CAST(trim(COALESCE(trim(F.FIRMA_ADRES), '') || ' '
                                || trim(COALESCE(trim(F.KOD), '') || ' ' || COALESCE(trim(F.MIASTO), ''))) AS varchar(256))
            END AS varchar(256)),
       CAST(C.NAZWA AS varchar(256)),
       CAST(replace(replace(replace(trim(C.ADRES), chr(13) || chr(10), ', '), chr(10), ', '), chr(13), ', ') AS varchar(256)),
       CAST(CASE WHEN COALESCE(F.B_POLSKA, true) THEN '' ELSE 'PL' END AS varchar(256)),
       CAST(CASE WHEN COALESCE(F.B_POLSKA, true) THEN C.NIPCYFRY ELSE trim(C.NIPE) END AS varchar(256)),
       CAST(CASE WHEN COALESCE(F.B_UE, false) THEN left(trim(COALESCE(F.NUMERVAT, '')), 2) ELSE '' END AS varchar(256)),
       CAST(CASE WHEN COALESCE(F.B_POLSKA, true) THEN regexp_replace(F.NIP, '[^0-9]', '', 'g')::varchar
                 ELSE trim(F.NUMERVAT) END AS varchar(256)),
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
       CAST(CASE WHEN D.RODZAJ = 5 THEN COALESCE(CAST(SK.SKROT || ' ' || FK.NR AS varchar), NULLIF(trim(D.NUMERFS), '')) END
            AS varchar(256)),
       CAST(CASE WHEN D.RODZAJ = 5
                 THEN to_char(COALESCE(CAST(FK.DATA AS date), D.DATAFS), 'YYYY-MM-DD') END AS varchar(10)),
       CAST(Z.ZAPLATA AS numeric(18,2)),
       CAST(CASE WHEN Z.ZAPLATA > 0
                 THEN COALESCE(G.V1, 0) + COALESCE(G.V2, 0) + COALESCE(G.V3, 0) + COALESCE(G.V4, 0) END
            AS numeric(18,2)),
       CAST(D.KN AS numeric(14,4)),
       CAST(WA.NAZWA AS varchar(100))
  FROM DN D
  LEFT JOIN G ON G.RODZAJ = D.RODZAJ AND G.ID = D.ID
  LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA
  LEFT JOIN FS FK ON D.RODZAJ = 5 AND FK.ID = D.X_FS_KOREKTY
  LEFT JOIN SKROT SK ON SK.D_RODZAJ = 3
       AND SK.D_DODATEK = CASE WHEN NOT COALESCE(FK.B_FS, false) THEN 1 WHEN COALESCE(FK.B_PROFORMA, false) THEN 2 ELSE 0 END
  LEFT JOIN WALUTA WA ON WA.ID = COALESCE(D.X_WALUTA, -1)
  LEFT JOIN C ON true
  CROSS JOIN LATERAL (
      SELECT CASE WHEN D.ZAL OR D.KONCOWA THEN round(D.ZALICZKA * D.KN, 2) END AS ZAPLATA) Z
 ORDER BY D.DATA, D.RODZAJ, D.NR, D.ID
$$;
##
-- Invoice line rows (from, to, all currencies, currency, amounts in PLN,
-- invoices, corrections) of the documents jpk_fa lists, ordered by the
-- document's date. A line of an advance invoice is worth its advance rows,
-- one of a final invoice its value less the advances paid on it, a line of
-- an advance correction the advance corrections of the corrected line, any
-- other correction line the difference it makes (quantity and prices as
-- their changes). Converted, a line's unit prices and its discount follow
-- its values; quantities stay as they are.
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
LANGUAGE sql STABLE AS
$$
WITH SKROT AS (
    SELECT DISTINCT ON (T.D_RODZAJ, T.D_DODATEK) T.D_RODZAJ, T.D_DODATEK, T.SKROT
      FROM TYP_DOKUMENTU T
     ORDER BY T.D_RODZAJ, T.D_DODATEK, T.ID
),
D AS (
    SELECT 3 AS RODZAJ, F.ID, F.DATA,
           CASE WHEN COALESCE($5, false) THEN CAST(COALESCE(F.KURSWALUTY, 1) AS numeric(14,4)) ELSE 1 END AS KN,
           F.X_WALUTA, F.NR AS NR_WLASNY,
           CASE WHEN NOT COALESCE(F.B_FS, false) THEN 1 WHEN COALESCE(F.B_PROFORMA, false) THEN 2 ELSE 0 END AS DODATEK,
           COALESCE(F.B_ZALICZKA, false) AS ZAL,
           NOT COALESCE(F.B_ZALICZKA, false) AND COALESCE(F.X_FS_ZALICZKA, 0) > 0 AS KONCOWA,
           COALESCE(F.B_BRUTTO, false) AS BRUTTO, COALESCE(F.RABAT, 0) AS RABAT
      FROM FS F
     WHERE COALESCE($6, false)
       AND COALESCE(F.B_FS, false) AND NOT COALESCE(F.B_PROFORMA, false)
       AND F.DATA >= $1 AND F.DATA < $2 + 1
       AND (COALESCE($3, false) OR COALESCE(F.X_WALUTA, -1) = $4)
    UNION ALL
    SELECT 5, K.ID, K.DATA,
           CASE WHEN COALESCE($5, false) THEN CAST(COALESCE(K.KURSWALUTY, 1) AS numeric(14,4)) ELSE 1 END,
           K.X_WALUTA, K.NR, 0, false, false, false, 0
      FROM KFS K
     WHERE COALESCE($7, false)
       AND K.DATA >= $1 AND K.DATA < $2 + 1
       AND (COALESCE($3, false) OR COALESCE(K.X_WALUTA, -1) = $4)
),
-- The invoices' lines with their values as the lines' rule gives them: at
-- a gross price the VAT is taken out of the gross, at a net price it is
-- added to the net.
FW AS (
    SELECT Q.*,
           CASE WHEN Q.BRUTTO THEN Q.W - round(Q.W * Q.R * 100 / (100 + Q.R * 100), 2) ELSE Q.W END AS NETTO,
           CASE WHEN Q.BRUTTO THEN Q.W ELSE Q.W + round(Q.W * Q.R, 2) END AS BRUTTO_W
      FROM (SELECT D.DATA, D.ID, D.KN, D.X_WALUTA, D.NR_WLASNY, D.DODATEK, D.ZAL, D.KONCOWA, D.BRUTTO,
                   P.LP, P.ID AS PID, P.X_TOWAR, P.POZYCJA, P.X_JEDNOSTKAMIARY, P.ILOSC, P.CENANETTO, P.CENABRUTTO,
                   P.X_VAT, COALESCE(P.VAT, 0) AS R,
                   round(COALESCE(CASE WHEN D.BRUTTO THEN P.CENABRUTTO ELSE P.CENANETTO END, 0)
                         * (COALESCE(P.RABAT, 0) + D.RABAT), 2) AS RABAT,
                   round(COALESCE(P.ILOSC, 0)
                         * round(COALESCE(CASE WHEN D.BRUTTO THEN P.CENABRUTTO ELSE P.CENANETTO END, 0)
                                 * round(1 - COALESCE(P.RABAT, 0) - D.RABAT, 4), 2), 2) AS W
              FROM D
              JOIN FS_X_POZYCJA P ON P.X_FS = D.ID
             WHERE D.RODZAJ = 3) Q
),
-- The advance rows of an advance invoice's lines.
ZL AS (
    SELECT Z.X_FS_X_POZYCJA AS PID, sum(Z.WARTOSCNETTO) AS NETTO, sum(Z.WARTOSCBRUTTO) AS BRUTTO
      FROM D
      JOIN FS_X_POZYCJA P ON P.X_FS = D.ID
      JOIN FS_ZALICZKA Z ON Z.X_FS_X_POZYCJA = P.ID
     WHERE D.RODZAJ = 3 AND D.ZAL
     GROUP BY Z.X_FS_X_POZYCJA
),
-- What earlier invoices of the chain collected on a final invoice's line.
KZ AS (
    SELECT KZ.X_FS_ZALICZKA,
           sum(abs(COALESCE(KZ.WARTOSCNETTO, 0))) AS NETTO,
           sum(abs(COALESCE(KZ.WARTOSCBRUTTO, 0))) AS BRUTTO
      FROM KFS_ZALICZKA KZ
     GROUP BY KZ.X_FS_ZALICZKA
),
WPL AS (
    SELECT P.ID AS PID,
           COALESCE(sum(COALESCE(Z.WARTOSCNETTO, 0) - COALESCE(K.NETTO, 0)), 0) AS NETTO,
           COALESCE(sum(COALESCE(Z.WARTOSCBRUTTO, 0) - COALESCE(K.BRUTTO, 0)), 0) AS BRUTTO
      FROM D
      JOIN FS_X_POZYCJA P ON P.X_FS = D.ID
      JOIN FS_ZALICZKA Z ON Z.X_FS_X_POZYCJA_ZALICZKA = P.X_FS_X_POZYCJA_ZALICZKA
      JOIN FS_X_POZYCJA P2 ON P2.ID = Z.X_FS_X_POZYCJA
      JOIN FS F2 ON F2.ID = P2.X_FS
      LEFT JOIN KZ K ON K.X_FS_ZALICZKA = Z.ID
     WHERE D.RODZAJ = 3 AND D.KONCOWA AND P.X_FS_X_POZYCJA_ZALICZKA IS NOT NULL
       AND F2.ID <> D.ID AND F2.DATA < D.DATA
     GROUP BY P.ID
),
-- The advance corrections of a corrected line, by the line.
KZL AS (
    SELECT Z.X_FS_X_POZYCJA, sum(Z.WARTOSCNETTO) AS NETTO, sum(Z.WARTOSCBRUTTO) AS BRUTTO
      FROM KFS_ZALICZKA Z
     WHERE Z.X_FS_X_POZYCJA IN (SELECT P.X_FS_X_POZYCJA
                                  FROM D JOIN KFS K ON K.ID = D.ID JOIN KFS_X_POZYCJA P ON P.X_KFS = K.ID
                                 WHERE D.RODZAJ = 5 AND COALESCE(K.B_ZALICZKA, false))
     GROUP BY Z.X_FS_X_POZYCJA
),
L AS (
    SELECT FW.DATA, 3 AS RODZAJ, FW.ID, FW.KN, CAST(S.SKROT || ' ' || FW.NR_WLASNY AS varchar) AS NR, FW.X_WALUTA,
           FW.LP, FW.PID,
           COALESCE(NULLIF(trim(T.NAZWA), ''), FW.POZYCJA) AS NAZWA,
           COALESCE(FW.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY) AS X_JM,
           FW.ILOSC, FW.CENANETTO, FW.CENABRUTTO, FW.RABAT, FW.X_VAT,
           CASE WHEN FW.ZAL THEN COALESCE(ZL.NETTO, 0)
                WHEN FW.KONCOWA THEN FW.NETTO - COALESCE(WPL.NETTO, 0)
                ELSE FW.NETTO END AS N,
           CASE WHEN FW.ZAL THEN COALESCE(ZL.BRUTTO, 0)
                WHEN FW.KONCOWA THEN FW.BRUTTO_W - COALESCE(WPL.BRUTTO, 0)
                ELSE FW.BRUTTO_W END AS B
      FROM FW
      LEFT JOIN SKROT S ON S.D_RODZAJ = 3 AND S.D_DODATEK = FW.DODATEK
      LEFT JOIN TOWAR T ON T.ID = FW.X_TOWAR
      LEFT JOIN ZL ON FW.ZAL AND ZL.PID = FW.PID
      LEFT JOIN WPL ON FW.KONCOWA AND WPL.PID = FW.PID
    UNION ALL
    SELECT Q.DATA, 5, Q.ID, Q.KN, Q.NR, Q.X_WALUTA, Q.LP, Q.PID, Q.NAZWA, Q.X_JM,
           Q.ILOSC, Q.CENANETTO, Q.CENABRUTTO, 0, Q.X_VAT,
           CASE WHEN Q.ZAL THEN COALESCE(KZL.NETTO, 0)
                WHEN Q.BRUTTO THEN Q.V_N - Q.V_O - COALESCE(round(Q.V_N * Q.R1 * 100 / (100 + Q.R1 * 100)
                                                                  - Q.V_O * Q.R0 * 100 / (100 + Q.R0 * 100), 2), 0.00)
                ELSE COALESCE(Q.V_N - Q.V_O, 0.00) END,
           CASE WHEN Q.ZAL THEN COALESCE(KZL.BRUTTO, 0)
                WHEN Q.BRUTTO THEN COALESCE(Q.V_N - Q.V_O, 0.00)
                ELSE COALESCE(Q.V_N - Q.V_O, 0.00) + COALESCE(round(Q.V_N * Q.R1 - Q.V_O * Q.R0, 2), 0.00) END
      FROM (SELECT D.DATA, D.ID, D.KN, CAST(S.SKROT || ' ' || K.NR AS varchar) AS NR, K.X_WALUTA, P.LP, P.ID AS PID,
                   COALESCE(NULLIF(trim(T.NAZWA), ''), P.TRESC) AS NAZWA,
                   COALESCE(P.X_JEDNOSTKAMIARY, T.X_JEDNOSTKAMIARY) AS X_JM,
                   P.ILOSC, P.CENANETTO, P.CENABRUTTO, COALESCE(P.X_VAT_NEW, P.X_VAT) AS X_VAT,
                   P.X_FS_X_POZYCJA,
                   COALESCE(K.B_ZALICZKA, false) AS ZAL, COALESCE(K.B_BRUTTO, false) AS BRUTTO,
                   COALESCE(P.VAT, 0) AS R0, COALESCE(P.VAT_NEW, 0) AS R1,
                   round((COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0))
                         * (CASE WHEN COALESCE(K.B_BRUTTO, false)
                                 THEN COALESCE(P.CENABRUTTO_OLD, 0) + COALESCE(P.CENABRUTTO, 0)
                                 ELSE COALESCE(P.CENANETTO_OLD, 0) + COALESCE(P.CENANETTO, 0) END), 2) AS V_N,
                   round(COALESCE(P.ILOSC_OLD, 0)
                         * (CASE WHEN COALESCE(K.B_BRUTTO, false) THEN COALESCE(P.CENABRUTTO_OLD, 0)
                                 ELSE COALESCE(P.CENANETTO_OLD, 0) END), 2) AS V_O
              FROM D
              JOIN KFS K ON K.ID = D.ID
              JOIN KFS_X_POZYCJA P ON P.X_KFS = K.ID
              LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
              LEFT JOIN SKROT S ON S.D_RODZAJ = 5 AND S.D_DODATEK = 0
             WHERE D.RODZAJ = 5) Q
      LEFT JOIN KZL ON Q.ZAL AND KZL.X_FS_X_POZYCJA = Q.X_FS_X_POZYCJA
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
       CAST(left(ST.STAWKA, 2) AS varchar(2)),
       CAST(L.KN AS numeric(14,4)),
       CAST(WA.NAZWA AS varchar(100))
  FROM L
  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JM
  LEFT JOIN WALUTA WA ON WA.ID = COALESCE(L.X_WALUTA, -1)
  LEFT JOIN (SELECT V.ID, CAST(lower(trim(replace(replace(V.NAZWA, '.', ''), '%', ''))) AS varchar) AS STAWKA FROM VAT V) ST
         ON ST.ID = L.X_VAT
 ORDER BY L.DATA, L.RODZAJ, L.NR, L.ID, L.LP, L.PID
$$;
