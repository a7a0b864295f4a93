-- The sales side of the VAT register file as one statement over whole
-- tables: a sales invoice's rates and values, its services' values, a
-- correction's differences (or its advance corrections), an EU purchase's
-- and an EU purchase correction's values, each summed once over the lines
-- of the period's documents, instead of asking the value functions once
-- per document and rate (each reading the document and its lines again,
-- three times per rate). The arithmetic is the value functions' own, the
-- same roundings in the same order, so every column, row and their order
-- stay as before; the party's number and address are read with the row.
CREATE OR REPLACE FUNCTION jpk_vat_sprzedaz(date, date, boolean, boolean, boolean, boolean, boolean)
RETURNS TABLE (
    LPSPRZEDAZY integer,
    NRKONTRAHENTA varchar(30),
    NAZWAKONTRAHENTA varchar(256),
    ADRESKONTRAHENTA varchar(256),
    DOWODSPRZEDAZY varchar(256),
    DATAWYSTAWIENIA date,
    DATASPRZEDAZY date,
    K_10 numeric(18,2),
    K_11 numeric(18,2),
    K_12 numeric(18,2),
    K_13 numeric(18,2),
    K_14 numeric(18,2),
    K_15 numeric(18,2),
    K_16 numeric(18,2),
    K_17 numeric(18,2),
    K_18 numeric(18,2),
    K_19 numeric(18,2),
    K_20 numeric(18,2),
    K_21 numeric(18,2),
    K_22 numeric(18,2),
    K_23 numeric(18,2),
    K_24 numeric(18,2),
    K_25 numeric(18,2),
    K_26 numeric(18,2),
    K_27 numeric(18,2),
    K_28 numeric(18,2),
    K_29 numeric(18,2),
    K_30 numeric(18,2),
    K_31 numeric(18,2),
    K_32 numeric(18,2),
    K_33 numeric(18,2),
    K_34 numeric(18,2),
    K_35 numeric(18,2),
    K_36 numeric(18,2),
    K_37 numeric(18,2),
    K_38 numeric(18,2),
    K_39 numeric(18,2),
    PODATEKNALEZNY numeric(18,2),
    B_POLSKA boolean)
LANGUAGE sql STABLE AS
$$
WITH D AS (
    SELECT 1 AS RODZAJ, F.ID, CAST(F.NR AS varchar(256)) AS NR,
           CAST(CASE WHEN COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false) THEN 'PARAGON ' ELSE 'FV ' END
                || F.NR AS varchar(256)) AS DOWOD,
           CAST(F.DATA AS date) AS DATA,
           CAST(F.DATASPRZEDAZY AS date) AS DATASPRZ, F.X_FIRMA, COALESCE(F.KURSWALUTY, 1) AS KURS,
           COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false) AS PARAGON,
           COALESCE(F.B_BRUTTO, false) AS BRUTTO, COALESCE(F.B_OLDVAT, false) AS OLDVAT,
           COALESCE(F.RABAT, 0) AS RABAT, false AS ZAL, CAST(NULL AS integer) AS X_FS
      FROM FS F
     WHERE F.DATA >= $1 AND F.DATA < $2 + 1
       AND NOT COALESCE(F.B_PROFORMA, false)
       AND ((COALESCE(F.B_FS, false) AND $3) OR (COALESCE(F.B_PF, false) AND $4))
    UNION ALL
    SELECT 2, K.ID, CAST(K.NR AS varchar(256)), CAST('KFS ' || K.NR AS varchar(256)), CAST(K.DATA AS date),
           CAST(K.DATASPRZEDAZY AS date), K.X_FIRMA,
           COALESCE(K.KURSWALUTY, 1), false,
           COALESCE(K.B_BRUTTO, false), false, 0, COALESCE(K.B_ZALICZKA, false), K.X_FS
      FROM KFS K
     WHERE $5 AND K.DATA >= $1 AND K.DATA < $2 + 1
    UNION ALL
    SELECT 3, Z.ID, CAST(Z.NRORG AS varchar(256)), CAST(Z.NRORG AS varchar(256)),
           CAST(COALESCE(Z.DATAWYSTAWIENIA, Z.DATA) AS date),
           CAST(Z.DATA AS date), Z.X_FIRMA, COALESCE(Z.KURSWALUTY, 1), false,
           COALESCE(Z.B_BRUTTO, false), COALESCE(Z.B_OLDVAT, false), Z.RABAT, false, NULL
      FROM FZ Z JOIN FIRMA F ON F.ID = Z.X_FIRMA
     WHERE $6 AND COALESCE(F.B_UE, false) AND Z.DATA >= $1 AND Z.DATA < $2 + 1
    UNION ALL
    SELECT 4, K.ID, CAST(COALESCE(K.NRORG, K.NR) AS varchar(256)), CAST(COALESCE(K.NRORG, K.NR) AS varchar(256)),
           CAST(COALESCE(K.DATA_ZAKUPU, K.DATA) AS date),
           CAST(K.DATA AS date), K.X_FIRMA, COALESCE(K.KURSWALUTY, 1), false,
           COALESCE(K.B_BRUTTO, false), false, 0, false, NULL
      FROM KFZ K JOIN FIRMA F ON F.ID = K.X_FIRMA
     WHERE $7 AND COALESCE(F.B_UE, false) AND K.DATA >= $1 AND K.DATA < $2 + 1
),
STAWKA AS (
    SELECT V.ID, CAST(lower(trim(replace(replace(V.NAZWA, '.', ''), '%', ''))) AS varchar) AS STAWKA FROM VAT V
),
-- A sales invoice per rate in one pass over its lines, all of them and its
-- services alone: the lines' total and the VAT of each line rate from its
-- total (or line by line on an invoice marked B_OLDVAT); at gross prices
-- the net is the total less that VAT.
FG AS (
    SELECT Q.ID, Q.X_VAT,
           sum(Q.W) - CASE WHEN bool_or(Q.BRUTTO) THEN sum(Q.V) ELSE 0 END AS NETTO,
           sum(Q.V) AS VAT,
           COALESCE(sum(Q.WU), 0) - CASE WHEN bool_or(Q.BRUTTO) THEN COALESCE(sum(Q.VU), 0) ELSE 0 END AS NETTO_U
      FROM (SELECT L.ID, L.X_VAT, bool_or(L.BRUTTO) AS BRUTTO,
                   sum(L.W) AS W,
                   CASE WHEN bool_or(L.OLDVAT) THEN sum(L.LV)
                        WHEN bool_or(L.BRUTTO) THEN round(sum(L.W) * L.R * 100 / (100 + L.R * 100), 2)
                        ELSE round(sum(L.W) * L.R, 2) END AS V,
                   sum(L.W) FILTER (WHERE L.USL) AS WU,
                   CASE WHEN bool_or(L.OLDVAT) THEN sum(L.LV) FILTER (WHERE L.USL)
                        WHEN bool_or(L.BRUTTO) THEN round(sum(L.W) FILTER (WHERE L.USL) * L.R * 100 / (100 + L.R * 100), 2)
                        ELSE round(sum(L.W) FILTER (WHERE L.USL) * L.R, 2) END AS VU
              FROM (SELECT D.ID, P.X_VAT, D.BRUTTO, D.OLDVAT, COALESCE(P.VAT, 0) AS R,
                           COALESCE(T.B_USLUGA = 2, false) AS USL, W.W,
                           CASE WHEN D.BRUTTO THEN round(W.W * COALESCE(P.VAT, 0) * 100 / (100 + COALESCE(P.VAT, 0) * 100), 2)
                                ELSE round(W.W * COALESCE(P.VAT, 0), 2) END AS LV
                      FROM D
                      JOIN FS_X_POZYCJA P ON P.X_FS = D.ID
                      LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
                      CROSS JOIN LATERAL (
                          SELECT round(COALESCE(P.ILOSC, 0)
                                       * round(COALESCE(CASE WHEN D.BRUTTO THEN P.CENABRUTTO ELSE P.CENANETTO END, 0)
                                               * round(1 - COALESCE(P.RABAT, 0) - D.RABAT, 4), 2), 2) AS W) W
                     WHERE D.RODZAJ = 1 AND P.X_VAT IS NOT NULL) L
             GROUP BY L.ID, L.X_VAT, L.R) Q
     GROUP BY Q.ID, Q.X_VAT
),
-- A sales correction's lines, each once at its new rate with its new value
-- and once at its old rate with its old value.
KR AS (
    SELECT L.ID, L.X_VAT_NEW AS X_VAT, L.BRUTTO, L.USL, L.R0, L.R1, L.N, CAST(0 AS numeric) AS O
      FROM (SELECT D.ID, D.BRUTTO, P.X_VAT, P.X_VAT_NEW, COALESCE(T.B_USLUGA = 2, false) AS USL,
                   COALESCE(P.VAT, 0) AS R0, COALESCE(P.VAT_NEW, 0) AS R1,
                   round((COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0))
                         * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0) + COALESCE(P.CENABRUTTO, 0)
                                 ELSE COALESCE(P.CENANETTO_OLD, 0) + COALESCE(P.CENANETTO, 0) END), 2) AS N,
                   round(COALESCE(P.ILOSC_OLD, 0)
                         * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0)
                                 ELSE COALESCE(P.CENANETTO_OLD, 0) END), 2) AS O
              FROM D
              JOIN KFS_X_POZYCJA P ON P.X_KFS = D.ID
              LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
             WHERE D.RODZAJ = 2) L
     WHERE L.X_VAT_NEW IS NOT NULL
    UNION ALL
    SELECT L.ID, L.X_VAT, L.BRUTTO, L.USL, L.R0, L.R1, 0, L.O
      FROM (SELECT D.ID, D.BRUTTO, P.X_VAT, COALESCE(T.B_USLUGA = 2, false) AS USL,
                   COALESCE(P.VAT, 0) AS R0, COALESCE(P.VAT_NEW, 0) AS R1,
                   round(COALESCE(P.ILOSC_OLD, 0)
                         * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0)
                                 ELSE COALESCE(P.CENANETTO_OLD, 0) END), 2) AS O
              FROM D
              JOIN KFS_X_POZYCJA P ON P.X_KFS = D.ID
              LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
             WHERE D.RODZAJ = 2) L
     WHERE L.X_VAT IS NOT NULL
),
-- A correction per rate: the new values at the new rate less the old
-- values at the old rate, VAT rounded once per pair of rates (services
-- alone likewise); a correction of an advance sums the advance
-- corrections of the corrected invoice.
KG AS (
    SELECT Q.ID, Q.X_VAT,
           sum(Q.W) - CASE WHEN bool_or(Q.BRUTTO) THEN sum(Q.V) ELSE 0 END AS NETTO,
           sum(Q.V) AS VAT,
           COALESCE(sum(Q.WU), 0) - CASE WHEN bool_or(Q.BRUTTO) THEN COALESCE(sum(Q.VU), 0) ELSE 0 END AS NETTO_U
      FROM (SELECT KR.ID, KR.X_VAT, bool_or(KR.BRUTTO) AS BRUTTO, sum(KR.N - KR.O) AS W,
                   CASE WHEN bool_or(KR.BRUTTO)
                        THEN round(sum(KR.N * KR.R1 * 100 / (100 + KR.R1 * 100) - KR.O * KR.R0 * 100 / (100 + KR.R0 * 100)), 2)
                        ELSE round(sum(KR.N * KR.R1 - KR.O * KR.R0), 2) END AS V,
                   sum(KR.N - KR.O) FILTER (WHERE KR.USL) AS WU,
                   CASE WHEN bool_or(KR.BRUTTO)
                        THEN round(sum(KR.N * KR.R1 * 100 / (100 + KR.R1 * 100) - KR.O * KR.R0 * 100 / (100 + KR.R0 * 100))
                                   FILTER (WHERE KR.USL), 2)
                        ELSE round(sum(KR.N * KR.R1 - KR.O * KR.R0) FILTER (WHERE KR.USL), 2) END AS VU
              FROM KR
             GROUP BY KR.ID, KR.X_VAT, KR.R0, KR.R1) Q
     GROUP BY Q.ID, Q.X_VAT
),
KZG AS (
    SELECT D.ID, Z.X_VAT,
           sum(Z.WARTOSCNETTO) AS NETTO, sum(Z.WARTOSCVAT) AS VAT,
           sum(Z.WARTOSCNETTO) FILTER (WHERE T.B_USLUGA = 2) AS NETTO_U
      FROM D
      JOIN FS_X_POZYCJA P ON P.X_FS = D.X_FS
      JOIN FS_ZALICZKA FZ ON FZ.X_FS_X_POZYCJA = P.ID
      JOIN KFS_ZALICZKA Z ON Z.X_FS_ZALICZKA = FZ.ID
      LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR
     WHERE D.RODZAJ = 2 AND D.ZAL
     GROUP BY D.ID, Z.X_VAT
),
KS AS (
    SELECT DISTINCT KR.ID, KR.X_VAT FROM KR
),
-- An EU purchase invoice whole: its lines by the line rule, grouped by the
-- line rate, VAT from each rate's total (or line by line).
ZG AS (
    SELECT Q.ID,
           CASE WHEN bool_or(Q.BRUTTO) THEN COALESCE(sum(Q.B), 0) - COALESCE(sum(Q.V), 0) ELSE COALESCE(sum(Q.N), 0) END AS NETTO,
           COALESCE(sum(Q.V), 0) AS VAT
      FROM (SELECT L.ID, bool_or(L.BRUTTO) AS BRUTTO, sum(L.N) AS N, sum(L.B) AS B,
                   CASE WHEN bool_or(L.OLDVAT) THEN sum(L.V)
                        WHEN bool_or(L.BRUTTO) THEN round(sum(L.B) * L.S * 100 / (100 + L.S * 100), 2)
                        ELSE round(sum(L.N) * L.S, 2) END AS V
              FROM (SELECT D.ID, D.BRUTTO, D.OLDVAT, COALESCE(P.VAT, 0) AS S,
                           CASE WHEN D.BRUTTO THEN X.B - round(X.B * COALESCE(P.VAT, 0) * 100 / (100 + COALESCE(P.VAT, 0) * 100), 2)
                                ELSE X.N END AS N,
                           CASE WHEN D.BRUTTO THEN round(X.B * COALESCE(P.VAT, 0) * 100 / (100 + COALESCE(P.VAT, 0) * 100), 2)
                                ELSE round(COALESCE(P.VAT, 0) * X.N, 2) END AS V,
                           CASE WHEN D.BRUTTO THEN X.B ELSE X.N + round(COALESCE(P.VAT, 0) * X.N, 2) END AS B
                      FROM D
                      JOIN FZ_X_POZYCJA P ON P.X_FZ = D.ID
                      CROSS JOIN LATERAL (
                          SELECT round(COALESCE(P.ILOSC, 0) * round(COALESCE(P.CENABRUTTO, 0)
                                       * round(1 - COALESCE(P.RABAT, 0) - COALESCE(D.RABAT, 0), 4), 2), 2) AS B,
                                 round(COALESCE(P.ILOSC, 0) * round(COALESCE(P.CENANETTO, 0)
                                       * round(1 - COALESCE(P.RABAT, 0) - COALESCE(D.RABAT, 0), 4), 2), 2) AS N) X
                     WHERE D.RODZAJ = 3) L
             GROUP BY L.ID, L.S) Q
     GROUP BY Q.ID
),
-- An EU purchase correction whole: the new values less the old ones, VAT
-- rounded once per pair of rates.
KZZ AS (
    SELECT Q.ID,
           CASE WHEN bool_or(Q.BRUTTO) THEN COALESCE(sum(Q.W), 0) - COALESCE(sum(Q.V), 0) ELSE COALESCE(sum(Q.W), 0) END AS NETTO,
           COALESCE(sum(Q.V), 0) AS VAT
      FROM (SELECT L.ID, bool_or(L.BRUTTO) AS BRUTTO, sum(L.NOWA - L.STARA) AS W,
                   CASE WHEN bool_or(L.BRUTTO)
                        THEN round(sum(L.NOWA * L.R1 * 100 / (100 + L.R1 * 100) - L.STARA * L.R0 * 100 / (100 + L.R0 * 100)), 2)
                        ELSE round(sum(L.NOWA * L.R1 - L.STARA * L.R0), 2) END AS V
              FROM (SELECT D.ID, D.BRUTTO, COALESCE(P.VAT, 0) AS R1, COALESCE(P.VAT_OLD, 0) AS R0,
                           round((COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0))
                                 * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0) + COALESCE(P.CENABRUTTO, 0)
                                         ELSE COALESCE(P.CENANETTO_OLD, 0) + COALESCE(P.CENANETTO, 0) END), 2) AS NOWA,
                           round(COALESCE(P.ILOSC_OLD, 0)
                                 * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0)
                                         ELSE COALESCE(P.CENANETTO_OLD, 0) END), 2) AS STARA
                      FROM D
                      JOIN KFZ_X_POZYCJA P ON P.X_KFZ = D.ID
                     WHERE D.RODZAJ = 4) L
             GROUP BY L.ID, L.R1, L.R0) Q
     GROUP BY Q.ID
),
-- One row per document and rate (an EU purchase one row without a rate),
-- its amounts converted by the document's rate.
R AS (
    SELECT D.RODZAJ, D.ID, D.NR, D.DOWOD, D.DATA, D.DATASPRZ, D.X_FIRMA, D.PARAGON,
           CASE WHEN D.RODZAJ IN (3, 4) THEN 1 ELSE 0 END AS ZAKUP_UE,
           ST.STAWKA,
           COALESCE(F.B_POLSKA, true) AS KRAJOWY,
           COALESCE(F.B_UE, false) AS UE,
           COALESCE(trim(F.NUMERVAT), '') <> '' AS NRUE,
           round(D.KURS * COALESCE(CASE D.RODZAJ
               WHEN 1 THEN FG.NETTO
               WHEN 2 THEN CASE WHEN D.ZAL THEN COALESCE(KZG.NETTO, 0) ELSE COALESCE(KG.NETTO, 0) END
               WHEN 3 THEN COALESCE(ZG.NETTO, 0)
               WHEN 4 THEN COALESCE(KZZ.NETTO, 0) END, 0), 2) AS N,
           round(D.KURS * COALESCE(CASE D.RODZAJ
               WHEN 1 THEN FG.VAT
               WHEN 2 THEN CASE WHEN D.ZAL THEN COALESCE(KZG.VAT, 0) ELSE COALESCE(KG.VAT, 0) END
               WHEN 3 THEN COALESCE(ZG.VAT, 0)
               WHEN 4 THEN COALESCE(KZZ.VAT, 0) END, 0), 2) AS V,
           round(D.KURS * COALESCE(CASE D.RODZAJ
               WHEN 1 THEN FG.NETTO_U
               WHEN 2 THEN CASE WHEN D.ZAL THEN COALESCE(KZG.NETTO_U, 0) ELSE COALESCE(KG.NETTO_U, 0) END END, 0), 2) AS NU
      FROM D
      JOIN (SELECT 1 AS RODZAJ, FG.ID, FG.X_VAT FROM FG
            UNION ALL
            SELECT 2, KS.ID, KS.X_VAT FROM KS
            UNION ALL
            SELECT D.RODZAJ, D.ID, NULL FROM D WHERE D.RODZAJ IN (3, 4)) S ON S.RODZAJ = D.RODZAJ AND S.ID = D.ID
      LEFT JOIN STAWKA ST ON ST.ID = S.X_VAT
      LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA
      LEFT JOIN FG ON D.RODZAJ = 1 AND FG.ID = D.ID AND FG.X_VAT = S.X_VAT
      LEFT JOIN KG ON D.RODZAJ = 2 AND KG.ID = D.ID AND KG.X_VAT = S.X_VAT
      LEFT JOIN KZG ON D.RODZAJ = 2 AND KZG.ID = D.ID AND KZG.X_VAT = S.X_VAT
      LEFT JOIN ZG ON D.RODZAJ = 3 AND ZG.ID = D.ID
      LEFT JOIN KZZ ON D.RODZAJ = 4 AND KZZ.ID = D.ID
),
G AS (
    SELECT R.RODZAJ, R.ID, R.NR, R.DOWOD, R.DATA, R.DATASPRZ, R.X_FIRMA, R.PARAGON,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = 'zw' AND R.KRAJOWY THEN R.N END) AS numeric(18,2)) AS K_10,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = '0' AND NOT R.KRAJOWY AND R.UE AND NOT R.NRUE THEN R.N - R.NU END) AS numeric(18,2)) AS K_11,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = '0' AND NOT R.KRAJOWY THEN R.NU END) AS numeric(18,2)) AS K_12,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = '0' AND R.KRAJOWY THEN R.N END) AS numeric(18,2)) AS K_13,
           CAST(NULL AS numeric(18,2)) AS K_14,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = '5' THEN R.N END) AS numeric(18,2)) AS K_15,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = '5' THEN R.V END) AS numeric(18,2)) AS K_16,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA IN ('7', '8') THEN R.N END) AS numeric(18,2)) AS K_17,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA IN ('7', '8') THEN R.V END) AS numeric(18,2)) AS K_18,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA IN ('22', '23') THEN R.N END) AS numeric(18,2)) AS K_19,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA IN ('22', '23') THEN R.V END) AS numeric(18,2)) AS K_20,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = '0' AND NOT R.KRAJOWY AND R.UE AND R.NRUE THEN R.N - R.NU END) AS numeric(18,2)) AS K_21,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 0 AND R.STAWKA = '0' AND NOT R.KRAJOWY AND NOT R.UE THEN R.N - R.NU END) AS numeric(18,2)) AS K_22,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 1 THEN R.N END) AS numeric(18,2)) AS K_23,
           CAST(SUM(CASE WHEN R.ZAKUP_UE = 1 THEN R.V END) AS numeric(18,2)) AS K_24,
           CAST(NULL AS numeric(18,2)) AS K_25,
           CAST(NULL AS numeric(18,2)) AS K_26,
           CAST(NULL AS numeric(18,2)) AS K_27,
           CAST(NULL AS numeric(18,2)) AS K_28,
           CAST(NULL AS numeric(18,2)) AS K_29,
           CAST(NULL AS numeric(18,2)) AS K_30,
           CAST(NULL AS numeric(18,2)) AS K_31,
           CAST(NULL AS numeric(18,2)) AS K_32,
           CAST(NULL AS numeric(18,2)) AS K_33,
           CAST(NULL AS numeric(18,2)) AS K_34,
           CAST(NULL AS numeric(18,2)) AS K_35,
           CAST(NULL AS numeric(18,2)) AS K_36,
           CAST(NULL AS numeric(18,2)) AS K_37,
           CAST(NULL AS numeric(18,2)) AS K_38,
           CAST(NULL AS numeric(18,2)) AS K_39
      FROM R
     GROUP BY R.RODZAJ, R.ID, R.NR, R.DOWOD, R.DATA, R.DATASPRZ, R.X_FIRMA, R.PARAGON
)
SELECT CAST(row_number() OVER (ORDER BY G.DATA, G.RODZAJ, G.NR, G.ID) AS integer),
       CAST(COALESCE(NULLIF(CASE WHEN COALESCE(F.B_POLSKA, true) THEN regexp_replace(F.NIP, '[^0-9]', '', 'g')::varchar
                                 ELSE trim(F.NUMERVAT) END, ''), 'brak') AS varchar(30)),
       CAST(CASE WHEN G.PARAGON AND COALESCE(trim(F.NAZWA), '') = '' THEN 'brak' ELSE F.NAZWA END AS varchar(256)),
       CASE WHEN G.PARAGON AND COALESCE(A.ADRES, '') = '' THEN CAST('brak' AS varchar(256)) ELSE A.ADRES END,
       G.DOWOD, G.DATA, G.DATASPRZ,
       G.K_10, G.K_11, G.K_12, G.K_13, G.K_14, G.K_15, G.K_16, G.K_17, G.K_18, G.K_19, G.K_20, G.K_21, G.K_22, G.K_23, G.K_24, G.K_25, G.K_26, G.K_27, G.K_28, G.K_29, G.K_30, G.K_31, G.K_32, G.K_33, G.K_34, G.K_35, G.K_36, G.K_37, G.K_38, G.K_39,
       CAST(COALESCE(G.K_16, 0) + COALESCE(G.K_18, 0) + COALESCE(G.K_20, 0) + COALESCE(G.K_24, 0) + COALESCE(G.K_26, 0) + COALESCE(G.K_28, 0) + COALESCE(G.K_30, 0) + COALESCE(G.K_33, 0) + COALESCE(G.K_35, 0) + COALESCE(G.K_36, 0) + COALESCE(G.K_37, 0) - COALESCE(G.K_38, 0) - COALESCE(G.K_39, 0) AS numeric(18,2)),
       F.ID IS NOT NULL AND COALESCE(F.B_POLSKA, true)
  FROM G
  LEFT JOIN FIRMA F ON F.ID = G.X_FIRMA
  CROSS JOIN LATERAL (
      SELECT CASE WHEN F.ID IS NOT NULL
                  THEN CAST(trim(COALESCE(trim(F.FIRMA_ADRES), '') || ' '
                                 || trim(COALESCE(trim(F.KOD), '') || ' ' || COALESCE(trim(F.MIASTO), ''))) AS varchar(256))
             END AS ADRES) A
 ORDER BY G.DATA, G.RODZAJ, G.NR, G.ID
$$;
##
-- The purchase side likewise: each purchase invoice and correction valued
-- by one pass over the period's lines, the supplier read with the row.
CREATE OR REPLACE FUNCTION jpk_vat_zakup(date, date, boolean, boolean)
RETURNS TABLE (
    LPZAKUPU integer,
    NRDOSTAWCY varchar(30),
    NAZWADOSTAWCY varchar(256),
    ADRESDOSTAWCY varchar(256),
    DOWODZAKUPU varchar(256),
    DATAZAKUPU date,
    DATAWPLYWU date,
    K_43 numeric(18,2),
    K_44 numeric(18,2),
    K_45 numeric(18,2),
    K_46 numeric(18,2),
    K_47 numeric(18,2),
    K_48 numeric(18,2),
    K_49 numeric(18,2),
    K_50 numeric(18,2),
    PODATEKNALICZONY numeric(18,2),
    B_POLSKA boolean)
LANGUAGE sql STABLE AS
$$
WITH D AS (
    SELECT 1 AS RODZAJ, Z.ID, Z.X_FIRMA, CAST(Z.NRORG AS varchar(256)) AS NR,
           CAST(COALESCE(Z.DATAWYSTAWIENIA, Z.DATA) AS date) AS DZ, CAST(Z.DATA AS date) AS DW,
           COALESCE(Z.KURSWALUTY, 1) AS KURS,
           COALESCE(Z.B_BRUTTO, false) AS BRUTTO, COALESCE(Z.B_OLDVAT, false) AS OLDVAT, Z.RABAT
      FROM FZ Z
     WHERE $3 AND Z.DATA >= $1 AND Z.DATA < $2 + 1
    UNION ALL
    SELECT 2, K.ID, K.X_FIRMA, CAST(COALESCE(K.NRORG, K.NR) AS varchar(256)),
           CAST(COALESCE(K.DATA_ZAKUPU, K.DATA) AS date), CAST(K.DATA AS date),
           COALESCE(K.KURSWALUTY, 1), COALESCE(K.B_BRUTTO, false), false, 0
      FROM KFZ K
     WHERE $4 AND K.DATA >= $1 AND K.DATA < $2 + 1
),
-- A purchase invoice whole: its lines by the line rule, grouped by the
-- line rate, VAT from each rate's total (or line by line).
ZG AS (
    SELECT Q.ID,
           CASE WHEN bool_or(Q.BRUTTO) THEN COALESCE(sum(Q.B), 0) - COALESCE(sum(Q.V), 0) ELSE COALESCE(sum(Q.N), 0) END AS NETTO,
           COALESCE(sum(Q.V), 0) AS VAT
      FROM (SELECT L.ID, bool_or(L.BRUTTO) AS BRUTTO, sum(L.N) AS N, sum(L.B) AS B,
                   CASE WHEN bool_or(L.OLDVAT) THEN sum(L.V)
                        WHEN bool_or(L.BRUTTO) THEN round(sum(L.B) * L.S * 100 / (100 + L.S * 100), 2)
                        ELSE round(sum(L.N) * L.S, 2) END AS V
              FROM (SELECT D.ID, D.BRUTTO, D.OLDVAT, COALESCE(P.VAT, 0) AS S,
                           CASE WHEN D.BRUTTO THEN X.B - round(X.B * COALESCE(P.VAT, 0) * 100 / (100 + COALESCE(P.VAT, 0) * 100), 2)
                                ELSE X.N END AS N,
                           CASE WHEN D.BRUTTO THEN round(X.B * COALESCE(P.VAT, 0) * 100 / (100 + COALESCE(P.VAT, 0) * 100), 2)
                                ELSE round(COALESCE(P.VAT, 0) * X.N, 2) END AS V,
                           CASE WHEN D.BRUTTO THEN X.B ELSE X.N + round(COALESCE(P.VAT, 0) * X.N, 2) END AS B
                      FROM D
                      JOIN FZ_X_POZYCJA P ON P.X_FZ = D.ID
                      CROSS JOIN LATERAL (
                          SELECT round(COALESCE(P.ILOSC, 0) * round(COALESCE(P.CENABRUTTO, 0)
                                       * round(1 - COALESCE(P.RABAT, 0) - COALESCE(D.RABAT, 0), 4), 2), 2) AS B,
                                 round(COALESCE(P.ILOSC, 0) * round(COALESCE(P.CENANETTO, 0)
                                       * round(1 - COALESCE(P.RABAT, 0) - COALESCE(D.RABAT, 0), 4), 2), 2) AS N) X
                     WHERE D.RODZAJ = 1) L
             GROUP BY L.ID, L.S) Q
     GROUP BY Q.ID
),
-- A purchase correction whole: the new values less the old ones, VAT
-- rounded once per pair of rates.
KZZ AS (
    SELECT Q.ID,
           CASE WHEN bool_or(Q.BRUTTO) THEN COALESCE(sum(Q.W), 0) - COALESCE(sum(Q.V), 0) ELSE COALESCE(sum(Q.W), 0) END AS NETTO,
           COALESCE(sum(Q.V), 0) AS VAT
      FROM (SELECT L.ID, bool_or(L.BRUTTO) AS BRUTTO, sum(L.NOWA - L.STARA) AS W,
                   CASE WHEN bool_or(L.BRUTTO)
                        THEN round(sum(L.NOWA * L.R1 * 100 / (100 + L.R1 * 100) - L.STARA * L.R0 * 100 / (100 + L.R0 * 100)), 2)
                        ELSE round(sum(L.NOWA * L.R1 - L.STARA * L.R0), 2) END AS V
              FROM (SELECT D.ID, D.BRUTTO, COALESCE(P.VAT, 0) AS R1, COALESCE(P.VAT_OLD, 0) AS R0,
                           round((COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0))
                                 * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0) + COALESCE(P.CENABRUTTO, 0)
                                         ELSE COALESCE(P.CENANETTO_OLD, 0) + COALESCE(P.CENANETTO, 0) END), 2) AS NOWA,
                           round(COALESCE(P.ILOSC_OLD, 0)
                                 * (CASE WHEN D.BRUTTO THEN COALESCE(P.CENABRUTTO_OLD, 0)
                                         ELSE COALESCE(P.CENANETTO_OLD, 0) END), 2) AS STARA
                      FROM D
                      JOIN KFZ_X_POZYCJA P ON P.X_KFZ = D.ID
                     WHERE D.RODZAJ = 2) L
             GROUP BY L.ID, L.R1, L.R0) Q
     GROUP BY Q.ID
),
W AS (
    SELECT D.*,
           round(CASE D.RODZAJ WHEN 1 THEN COALESCE(ZG.NETTO, 0) ELSE COALESCE(KZZ.NETTO, 0) END * D.KURS, 2) AS N,
           round(CASE D.RODZAJ WHEN 1 THEN COALESCE(ZG.VAT, 0) ELSE COALESCE(KZZ.VAT, 0) END * D.KURS, 2) AS V
      FROM D
      LEFT JOIN ZG ON D.RODZAJ = 1 AND ZG.ID = D.ID
      LEFT JOIN KZZ ON D.RODZAJ = 2 AND KZZ.ID = D.ID
)
SELECT CAST(row_number() OVER (ORDER BY D.DW, D.RODZAJ, D.NR, D.ID) AS integer),
       CAST(COALESCE(NULLIF(CASE WHEN COALESCE(F.B_POLSKA, true) THEN regexp_replace(F.NIP, '[^0-9]', '', 'g')::varchar
                                 ELSE trim(F.NUMERVAT) END, ''), 'brak') AS varchar(30)),
       CAST(F.NAZWA AS varchar(256)),
       CASE WHEN F.ID IS NOT NULL
            THEN CAST(trim(COALESCE(trim(F.FIRMA_ADRES), '') || ' '
                           || trim(COALESCE(trim(F.KOD), '') || ' ' || COALESCE(trim(F.MIASTO), ''))) AS varchar(256))
       END,
       D.NR, D.DZ, D.DW,
       CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)),
       CAST(D.N AS numeric(18,2)), CAST(D.V AS numeric(18,2)),
       CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)),
       CAST(D.V AS numeric(18,2)),
       F.ID IS NOT NULL AND COALESCE(F.B_POLSKA, true)
  FROM W D LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA
 ORDER BY D.DW, D.RODZAJ, D.NR, D.ID
$$;
