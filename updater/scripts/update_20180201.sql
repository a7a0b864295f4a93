-- The sales register's proof of each document is what the tax office
-- finds on it: "FV " and the number for a sales invoice, "PARAGON " and the
-- number for a fiscal receipt, "KFS " and the number for a sales
-- correction, the supplier's own number for an EU purchase invoice and its
-- correction. An invoice, its correction and a receipt of one running
-- number are three proofs, never one.
--
-- A receipt is a retail sale: its buyer need not have a name, a number or
-- an address on the card (the shop's "Klient detaliczny"), and the register
-- names what is missing "brak", as it already does for a party without a
-- number. An invoice's buyer still needs an address, which the file's
-- writer asks for.
--
-- Columns, rows and their order are as before: the rows are still ordered
-- by the bare number.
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
           COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false) AS PARAGON
      FROM FS F
     WHERE F.DATA >= $1 AND F.DATA < $2 + 1
       AND NOT COALESCE(F.B_PROFORMA, false)
       AND ((COALESCE(F.B_FS, false) AND $3) OR (COALESCE(F.B_PF, false) AND $4))
    UNION ALL
    SELECT 2, K.ID, CAST(K.NR AS varchar(256)), CAST('KFS ' || K.NR AS varchar(256)), CAST(K.DATA AS date),
           CAST(K.DATASPRZEDAZY AS date), K.X_FIRMA,
           COALESCE(K.KURSWALUTY, 1), false
      FROM KFS K
     WHERE $5 AND K.DATA >= $1 AND K.DATA < $2 + 1
    UNION ALL
    SELECT 3, Z.ID, CAST(Z.NRORG AS varchar(256)), CAST(Z.NRORG AS varchar(256)),
           CAST(COALESCE(Z.DATAWYSTAWIENIA, Z.DATA) AS date),
           CAST(Z.DATA AS date), Z.X_FIRMA, COALESCE(Z.KURSWALUTY, 1), false
      FROM FZ Z JOIN FIRMA F ON F.ID = Z.X_FIRMA
     WHERE $6 AND COALESCE(F.B_UE, false) AND Z.DATA >= $1 AND Z.DATA < $2 + 1
    UNION ALL
    SELECT 4, K.ID, CAST(COALESCE(K.NRORG, K.NR) AS varchar(256)), CAST(COALESCE(K.NRORG, K.NR) AS varchar(256)),
           CAST(COALESCE(K.DATA_ZAKUPU, K.DATA) AS date),
           CAST(K.DATA AS date), K.X_FIRMA, COALESCE(K.KURSWALUTY, 1), false
      FROM KFZ K JOIN FIRMA F ON F.ID = K.X_FIRMA
     WHERE $7 AND COALESCE(F.B_UE, false) AND K.DATA >= $1 AND K.DATA < $2 + 1
),
S AS (
    SELECT D.*, V.X_VAT
      FROM D
      CROSS JOIN LATERAL (
          SELECT DISTINCT P.X_VAT FROM FS_X_POZYCJA P WHERE D.RODZAJ = 1 AND P.X_FS = D.ID AND P.X_VAT IS NOT NULL
          UNION
          SELECT P.X_VAT FROM KFS_X_POZYCJA P WHERE D.RODZAJ = 2 AND P.X_KFS = D.ID AND P.X_VAT IS NOT NULL
          UNION
          SELECT P.X_VAT_NEW FROM KFS_X_POZYCJA P WHERE D.RODZAJ = 2 AND P.X_KFS = D.ID AND P.X_VAT_NEW IS NOT NULL
          UNION
          SELECT NULL WHERE D.RODZAJ IN (3, 4)) V
),
R AS (
    SELECT S.RODZAJ, S.ID, S.NR, S.DOWOD, S.DATA, S.DATASPRZ, S.X_FIRMA, S.PARAGON,
           CASE WHEN S.RODZAJ IN (3, 4) THEN 1 ELSE 0 END AS ZAKUP_UE,
           KEL_JPK_STAWKA(S.X_VAT) AS STAWKA,
           COALESCE(F.B_POLSKA, true) AS KRAJOWY,
           COALESCE(F.B_UE, false) AS UE,
           COALESCE(trim(F.NUMERVAT), '') <> '' AS NRUE,
           round(S.KURS * COALESCE(CASE S.RODZAJ
               WHEN 1 THEN WARTOSC_FS_NETTO_GRUPA(S.ID, S.X_VAT)
               WHEN 2 THEN (KEL_KFS_WARTOSCI(S.ID, S.X_VAT, false, 0)).NETTO
               WHEN 3 THEN WARTOSC_FZ_NETTO(S.ID)
               WHEN 4 THEN WARTOSC_KFZ_NETTO(S.ID) END, 0), 2) AS N,
           round(S.KURS * COALESCE(CASE S.RODZAJ
               WHEN 1 THEN WARTOSC_FS_VAT_GRUPA(S.ID, S.X_VAT)
               WHEN 2 THEN (KEL_KFS_WARTOSCI(S.ID, S.X_VAT, false, 0)).VAT
               WHEN 3 THEN WARTOSC_FZ_VAT(S.ID)
               WHEN 4 THEN WARTOSC_KFZ_VAT(S.ID) END, 0), 2) AS V,
           round(S.KURS * COALESCE(CASE S.RODZAJ
               WHEN 1 THEN WARTOSC_FS_NETTO_GRUPA_USLUGA(S.ID, S.X_VAT)
               WHEN 2 THEN WARTOSC_KFS_NETTO_GRUPA_USLUGA(S.ID, S.X_VAT) END, 0), 2) AS NU
      FROM S LEFT JOIN FIRMA F ON F.ID = S.X_FIRMA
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
       KEL_JPK_NR_KONTRAHENTA(G.X_FIRMA),
       CAST(CASE WHEN G.PARAGON AND COALESCE(trim(F.NAZWA), '') = '' THEN 'brak' ELSE F.NAZWA END AS varchar(256)),
       CASE WHEN G.PARAGON AND COALESCE(KEL_JPK_ADRES(G.X_FIRMA), '') = '' THEN CAST('brak' AS varchar(256))
            ELSE KEL_JPK_ADRES(G.X_FIRMA) END,
       G.DOWOD, G.DATA, G.DATASPRZ,
       G.K_10, G.K_11, G.K_12, G.K_13, G.K_14, G.K_15, G.K_16, G.K_17, G.K_18, G.K_19, G.K_20, G.K_21, G.K_22, G.K_23, G.K_24, G.K_25, G.K_26, G.K_27, G.K_28, G.K_29, G.K_30, G.K_31, G.K_32, G.K_33, G.K_34, G.K_35, G.K_36, G.K_37, G.K_38, G.K_39,
       CAST(COALESCE(G.K_16, 0) + COALESCE(G.K_18, 0) + COALESCE(G.K_20, 0) + COALESCE(G.K_24, 0) + COALESCE(G.K_26, 0) + COALESCE(G.K_28, 0) + COALESCE(G.K_30, 0) + COALESCE(G.K_33, 0) + COALESCE(G.K_35, 0) + COALESCE(G.K_36, 0) + COALESCE(G.K_37, 0) - COALESCE(G.K_38, 0) - COALESCE(G.K_39, 0) AS numeric(18,2)),
       F.ID IS NOT NULL AND COALESCE(F.B_POLSKA, true)
  FROM G LEFT JOIN FIRMA F ON F.ID = G.X_FIRMA
 ORDER BY G.DATA, G.RODZAJ, G.NR, G.ID
$$;
