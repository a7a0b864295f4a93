-- The VAT rates in force since 2011: 23 % (the basic rate) and 8 % are
-- added where the company has no rate of that value, starting on
-- 2011-01-01; 5 %, 0 % and the exemption are added only where missing.
-- 22 %, 7 % and 3 % end on 2010-12-31, so the pickers stop offering them
-- for new documents; documents and goods keep the rate ids they hold.
-- New rates take the predefined negative ids (-7 for 23 %, -8 for 8 %)
-- when those are free, so that data shipped with the program can name
-- them.
INSERT INTO VAT (ID, NAZWA, VAT, START_DATE)
SELECT CASE WHEN EXISTS (SELECT 1 FROM VAT WHERE ID = N.ID) THEN nextval(pg_get_serial_sequence('vat', 'id'))
            ELSE N.ID END,
       N.NAZWA, N.VAT, N.START_DATE
  FROM (VALUES (-7, '23%', 23, TIMESTAMP '2011-01-01'),
               (-8, '8%', 8, TIMESTAMP '2011-01-01'),
               (-3, '5%', 5, CAST(NULL AS timestamp))) AS N(ID, NAZWA, VAT, START_DATE)
 WHERE NOT EXISTS (SELECT 1 FROM VAT V WHERE V.VAT = N.VAT)
 ORDER BY N.ID DESC;
##
INSERT INTO VAT (ID, NAZWA, VAT)
SELECT CASE WHEN EXISTS (SELECT 1 FROM VAT WHERE ID = -5) THEN nextval(pg_get_serial_sequence('vat', 'id')) ELSE -5 END,
       '0%', 0
 WHERE NOT EXISTS (SELECT 1 FROM VAT V WHERE V.VAT = 0 AND KEL_JPK_STAWKA(V.ID) IS DISTINCT FROM 'zw');
##
INSERT INTO VAT (ID, NAZWA, VAT)
SELECT CASE WHEN EXISTS (SELECT 1 FROM VAT WHERE ID = -6) THEN nextval(pg_get_serial_sequence('vat', 'id')) ELSE -6 END,
       'zw', 0
 WHERE NOT EXISTS (SELECT 1 FROM VAT V WHERE KEL_JPK_STAWKA(V.ID) = 'zw');
##
UPDATE VAT SET END_DATE = TIMESTAMP '2010-12-31'
 WHERE VAT IN (22, 7, 3) AND END_DATE IS NULL
   AND (START_DATE IS NULL OR START_DATE <= TIMESTAMP '2010-12-31');
##
-- 23 % becomes the basic rate unless a 23 % rate is already marked so.
UPDATE VAT SET B_PODSTAWOWA = true
 WHERE ID = (SELECT V.ID FROM VAT V WHERE V.VAT = 23 AND V.END_DATE IS NULL ORDER BY V.ID LIMIT 1)
   AND NOT EXISTS (SELECT 1 FROM VAT V WHERE V.VAT = 23 AND COALESCE(V.B_PODSTAWOWA, false));
##
-- Sales register rows (from, to, invoices, receipts, corrections, EU
-- purchase invoices, their corrections): one row per document, its values
-- per VAT rate placed in the K fields, in PLN by the document's rate.
-- Rate 0 to a foreign customer: services K_12; goods K_21 to an EU
-- customer with an EU VAT number, K_22 outside the EU, K_11 otherwise.
-- An intra-community acquisition gives its net in K_23 and the VAT the
-- buyer owes on it in K_24: the file takes the two only together, and the
-- output VAT belongs in the register's total. A receipt sold to nobody in
-- particular names its buyer and address "brak"; B_POLSKA tells the writer
-- of the file that the party's number is a Polish NIP to be checked.
-- PODATEKNALEZNY is the published sum: K_16 ... K_37 less K_38 and K_39.
DROP FUNCTION IF EXISTS jpk_vat_sprzedaz(date, date, boolean, boolean, boolean, boolean, boolean);
##
CREATE FUNCTION jpk_vat_sprzedaz(date, date, boolean, boolean, boolean, boolean, boolean)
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
    SELECT 1 AS RODZAJ, F.ID, CAST(F.NR AS varchar(256)) AS NR, CAST(F.DATA AS date) AS DATA,
           CAST(F.DATASPRZEDAZY AS date) AS DATASPRZ, F.X_FIRMA, COALESCE(F.KURSWALUTY, 1) AS KURS,
           COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false) AS PARAGON
      FROM FS F
     WHERE F.DATA >= $1 AND F.DATA < $2 + 1
       AND NOT COALESCE(F.B_PROFORMA, false)
       AND ((COALESCE(F.B_FS, false) AND $3) OR (COALESCE(F.B_PF, false) AND $4))
    UNION ALL
    SELECT 2, K.ID, CAST(K.NR AS varchar(256)), CAST(K.DATA AS date), CAST(K.DATASPRZEDAZY AS date), K.X_FIRMA,
           COALESCE(K.KURSWALUTY, 1), false
      FROM KFS K
     WHERE $5 AND K.DATA >= $1 AND K.DATA < $2 + 1
    UNION ALL
    SELECT 3, Z.ID, CAST(Z.NRORG AS varchar(256)), CAST(COALESCE(Z.DATAWYSTAWIENIA, Z.DATA) AS date),
           CAST(Z.DATA AS date), Z.X_FIRMA, COALESCE(Z.KURSWALUTY, 1), false
      FROM FZ Z JOIN FIRMA F ON F.ID = Z.X_FIRMA
     WHERE $6 AND COALESCE(F.B_UE, false) AND Z.DATA >= $1 AND Z.DATA < $2 + 1
    UNION ALL
    SELECT 4, K.ID, CAST(COALESCE(K.NRORG, K.NR) AS varchar(256)), CAST(COALESCE(K.DATA_ZAKUPU, K.DATA) AS date),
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
    SELECT S.RODZAJ, S.ID, S.NR, S.DATA, S.DATASPRZ, S.X_FIRMA, S.PARAGON,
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
    SELECT R.RODZAJ, R.ID, R.NR, R.DATA, R.DATASPRZ, R.X_FIRMA, R.PARAGON,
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
     GROUP BY R.RODZAJ, R.ID, R.NR, R.DATA, R.DATASPRZ, R.X_FIRMA, R.PARAGON
)
SELECT CAST(row_number() OVER (ORDER BY G.DATA, G.RODZAJ, G.NR, G.ID) AS integer),
       KEL_JPK_NR_KONTRAHENTA(G.X_FIRMA),
       CAST(CASE WHEN F.ID IS NULL AND G.PARAGON THEN 'brak' ELSE F.NAZWA END AS varchar(256)),
       CASE WHEN F.ID IS NULL AND G.PARAGON THEN CAST('brak' AS varchar(256)) ELSE KEL_JPK_ADRES(G.X_FIRMA) END,
       G.NR, G.DATA, G.DATASPRZ,
       G.K_10, G.K_11, G.K_12, G.K_13, G.K_14, G.K_15, G.K_16, G.K_17, G.K_18, G.K_19, G.K_20, G.K_21, G.K_22, G.K_23, G.K_24, G.K_25, G.K_26, G.K_27, G.K_28, G.K_29, G.K_30, G.K_31, G.K_32, G.K_33, G.K_34, G.K_35, G.K_36, G.K_37, G.K_38, G.K_39,
       CAST(COALESCE(G.K_16, 0) + COALESCE(G.K_18, 0) + COALESCE(G.K_20, 0) + COALESCE(G.K_24, 0) + COALESCE(G.K_26, 0) + COALESCE(G.K_28, 0) + COALESCE(G.K_30, 0) + COALESCE(G.K_33, 0) + COALESCE(G.K_35, 0) + COALESCE(G.K_36, 0) + COALESCE(G.K_37, 0) - COALESCE(G.K_38, 0) - COALESCE(G.K_39, 0) AS numeric(18,2)),
       F.ID IS NOT NULL AND COALESCE(F.B_POLSKA, true)
  FROM G LEFT JOIN FIRMA F ON F.ID = G.X_FIRMA
 ORDER BY G.DATA, G.RODZAJ, G.NR, G.ID
$$;
##
-- Purchase register rows (from, to, invoices, corrections): documents by
-- their date of receipt; net and VAT in K_45 and K_46, in PLN.
-- PODATEKNALICZONY is the published sum K_44 + K_46 + K_47 ... K_50;
-- B_POLSKA as in the sales register.
DROP FUNCTION IF EXISTS jpk_vat_zakup(date, date, boolean, boolean);
##
CREATE FUNCTION jpk_vat_zakup(date, date, boolean, boolean)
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
           round(COALESCE(WARTOSC_FZ_NETTO(Z.ID), 0) * COALESCE(Z.KURSWALUTY, 1), 2) AS N,
           round(COALESCE(WARTOSC_FZ_VAT(Z.ID), 0) * COALESCE(Z.KURSWALUTY, 1), 2) AS V
      FROM FZ Z
     WHERE $3 AND Z.DATA >= $1 AND Z.DATA < $2 + 1
    UNION ALL
    SELECT 2, K.ID, K.X_FIRMA, CAST(COALESCE(K.NRORG, K.NR) AS varchar(256)),
           CAST(COALESCE(K.DATA_ZAKUPU, K.DATA) AS date), CAST(K.DATA AS date),
           round(COALESCE(WARTOSC_KFZ_NETTO(K.ID), 0) * COALESCE(K.KURSWALUTY, 1), 2),
           round(COALESCE(WARTOSC_KFZ_VAT(K.ID), 0) * COALESCE(K.KURSWALUTY, 1), 2)
      FROM KFZ K
     WHERE $4 AND K.DATA >= $1 AND K.DATA < $2 + 1
)
SELECT CAST(row_number() OVER (ORDER BY D.DW, D.RODZAJ, D.NR, D.ID) AS integer),
       KEL_JPK_NR_KONTRAHENTA(D.X_FIRMA), CAST(F.NAZWA AS varchar(256)), KEL_JPK_ADRES(D.X_FIRMA),
       D.NR, D.DZ, D.DW,
       CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)),
       CAST(D.N AS numeric(18,2)), CAST(D.V AS numeric(18,2)),
       CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)), CAST(NULL AS numeric(18,2)),
       CAST(D.V AS numeric(18,2)),
       F.ID IS NOT NULL AND COALESCE(F.B_POLSKA, true)
  FROM D LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA
 ORDER BY D.DW, D.RODZAJ, D.NR, D.ID
$$;
