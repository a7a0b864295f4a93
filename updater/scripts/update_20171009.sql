-- Views of the warehouse: stock movements of goods, issues with the numbers
-- they gave up, serial numbers with their document lines, and the documents
-- linked to an issue or a receipt. They need every column of the warehouse
-- and sales tables in place.

-- Shown number of a sales invoice: subtype 0 VAT invoice, 1 receipt (not
-- B_FS), 2 pro forma.
CREATE OR REPLACE FUNCTION KEL_FS_NR(integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V varchar;
BEGIN
    SELECT KEL_DOC_NR(3, CASE WHEN NOT COALESCE(F.B_FS, false) THEN 1
                              WHEN COALESCE(F.B_PROFORMA, false) THEN 2
                              ELSE 0 END, F.NR)
      INTO V FROM FS F WHERE F.ID = $1;
    RETURN V;
END;
$$;
##
-- Stock movements of every goods item in every warehouse: an opening row
-- per pair, then one row per document line, signed; with the invoice or
-- correction that a receipt or issue is linked to.
CREATE OR REPLACE VIEW V_TOWARHIST AS
SELECT * FROM (
    SELECT 0 AS ID, CAST(NULL AS integer) AS X_FIRMA,
           CAST('Stan początkowy' AS varchar) AS NR,
           T.SYMBOL, T.NAZWA,
           CAST(COALESCE(S.START_STAN, 0) AS numeric) AS ILOSC,
           CAST(COALESCE(S.START_DATA::timestamp, (SELECT MIRT.MAGAZYNSTART_DATA FROM MIRT LIMIT 1),
                         timestamp '2000-01-01') AS timestamp) AS DATA,
           0 AS XID, 0 AS TYP, T.ID AS X_TOWAR, M.ID AS X_MAGAZYN,
           CAST('' AS varchar) AS DOC, 0 AS TYPDOKUMENTU,
           CAST(NULL AS integer) AS DOC_ID, CAST(NULL AS integer) AS DOC_TYPDOKUMENTU,
           CAST(NULL AS text) AS DOC_UWAGI
      FROM MAGAZYN M
     CROSS JOIN TOWAR T
      LEFT JOIN TOWAR_X_MAGAZYN S ON S.X_MAGAZYN = M.ID AND S.X_TOWAR = T.ID
    UNION ALL
    SELECT P.ID, P.X_FIRMA, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR),
           T.SYMBOL, T.NAZWA, CAST(COALESCE(L.ILOSC, 0) AS numeric), P.DATA,
           L.ID, 1, L.X_TOWAR, P.X_MAGAZYN,
           D.DOC, 10, D.DOC_ID, D.DOC_TYPDOKUMENTU,
           CASE WHEN D.DOC_ID IS NOT NULL THEN D.DOC_UWAGI ELSE P.UWAGI END
      FROM PZ_X_TOWAR L
      JOIN PZ P ON P.ID = L.X_PZ
      LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
      LEFT JOIN LATERAL (
            SELECT * FROM (
                SELECT CAST(KEL_DOC_NR(4, 0, F.NR) AS varchar) AS DOC, F.ID AS DOC_ID,
                       4 AS DOC_TYPDOKUMENTU, F.UWAGI AS DOC_UWAGI, 1 AS K, X.ID AS XID
                  FROM PZ_X_FZ X JOIN FZ F ON F.ID = X.X_FZ
                 WHERE X.X_PZ = P.ID
                UNION ALL
                SELECT CAST(KEL_DOC_NR(5, 0, K.NR) AS varchar), K.ID, 5, K.UWAGI, 2, X.ID
                  FROM PZ_X_KFS X JOIN KFS K ON K.ID = X.X_KFS
                 WHERE X.X_PZ = P.ID) Q
             ORDER BY Q.K, Q.XID
             LIMIT 1) D ON true
    UNION ALL
    SELECT I.ID, CAST(NULL AS integer), KEL_DOC_NR(14, 0, I.NR),
           T.SYMBOL, T.NAZWA, CAST(COALESCE(L.ILOSC, 0) AS numeric), I.DATA,
           L.ID, 2, L.X_TOWAR, I.X_MAGAZYN,
           CAST('' AS varchar), 14, CAST(NULL AS integer), CAST(NULL AS integer), I.UWAGI
      FROM IW_X_TOWAR L
      JOIN IW I ON I.ID = L.X_IW
      LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
    UNION ALL
    SELECT M.ID, CAST(NULL AS integer), KEL_DOC_NR(9, 0, M.NR),
           T.SYMBOL, T.NAZWA, CAST(COALESCE(L.ILOSC, 0) AS numeric), M.DATA,
           L.ID, 3, L.X_TOWAR, M.X_MAGAZYN2,
           CAST('' AS varchar), 9, CAST(NULL AS integer), CAST(NULL AS integer), M.UWAGI
      FROM MM_X_TOWAR L
      JOIN MM M ON M.ID = L.X_MM
      LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
    UNION ALL
    SELECT M.ID, CAST(NULL AS integer), KEL_DOC_NR(9, 0, M.NR),
           T.SYMBOL, T.NAZWA, CAST(-COALESCE(L.ILOSC, 0) AS numeric), M.DATA,
           L.ID, 4, L.X_TOWAR, M.X_MAGAZYN1,
           CAST('' AS varchar), 9, CAST(NULL AS integer), CAST(NULL AS integer), M.UWAGI
      FROM MM_X_TOWAR L
      JOIN MM M ON M.ID = L.X_MM
      LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
    UNION ALL
    SELECT W.ID, W.X_FIRMA, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR),
           T.SYMBOL, T.NAZWA, CAST(-COALESCE(L.ILOSC, 0) AS numeric), W.DATA,
           L.ID, 5, L.X_TOWAR, W.X_MAGAZYN,
           D.DOC, 11, D.DOC_ID, D.DOC_TYPDOKUMENTU,
           CASE WHEN D.DOC_ID IS NOT NULL THEN D.DOC_UWAGI ELSE W.UWAGI END
      FROM WZ_X_TOWAR L
      JOIN WZ W ON W.ID = L.X_WZ
      LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
      LEFT JOIN LATERAL (
            SELECT * FROM (
                SELECT CAST(KEL_FS_NR(F.ID) AS varchar) AS DOC, F.ID AS DOC_ID,
                       3 AS DOC_TYPDOKUMENTU, F.UWAGI AS DOC_UWAGI, 1 AS K, X.ID AS XID
                  FROM WZ_X_FS X JOIN FS F ON F.ID = X.X_FS
                 WHERE X.X_WZ = W.ID
                UNION ALL
                SELECT CAST(KEL_DOC_NR(5, 0, K.NR) AS varchar), K.ID, 5, K.UWAGI, 2, X.ID
                  FROM WZ_X_KFS X JOIN KFS K ON K.ID = X.X_KFS
                 WHERE X.X_WZ = W.ID) Q
             ORDER BY Q.K, Q.XID
             LIMIT 1) D ON true
) H
ORDER BY H.DATA, H.ID, H.XID;
##
-- The same movements without the linked documents.
CREATE OR REPLACE VIEW V_TOWARHIST_WDOC AS
SELECT * FROM (
    SELECT 0 AS ID, CAST('Stan początkowy' AS varchar) AS NR, T.SYMBOL, T.NAZWA,
           CAST(COALESCE(S.START_STAN, 0) AS numeric) AS ILOSC,
           CAST(COALESCE(S.START_DATA::timestamp, (SELECT MIRT.MAGAZYNSTART_DATA FROM MIRT LIMIT 1),
                         timestamp '2000-01-01') AS timestamp) AS DATA,
           0 AS XID, 0 AS TYP, 0 AS TYPDOKUMENTU, T.ID AS X_TOWAR, M.ID AS X_MAGAZYN
      FROM MAGAZYN M
     CROSS JOIN TOWAR T
      LEFT JOIN TOWAR_X_MAGAZYN S ON S.X_MAGAZYN = M.ID AND S.X_TOWAR = T.ID
    UNION ALL
    SELECT P.ID, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR), T.SYMBOL, T.NAZWA,
           CAST(COALESCE(L.ILOSC, 0) AS numeric), P.DATA, L.ID, 1, 10, L.X_TOWAR, P.X_MAGAZYN
      FROM PZ_X_TOWAR L JOIN PZ P ON P.ID = L.X_PZ LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
    UNION ALL
    SELECT I.ID, KEL_DOC_NR(14, 0, I.NR), T.SYMBOL, T.NAZWA,
           CAST(COALESCE(L.ILOSC, 0) AS numeric), I.DATA, L.ID, 2, 14, L.X_TOWAR, I.X_MAGAZYN
      FROM IW_X_TOWAR L JOIN IW I ON I.ID = L.X_IW LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
    UNION ALL
    SELECT M.ID, KEL_DOC_NR(9, 0, M.NR), T.SYMBOL, T.NAZWA,
           CAST(COALESCE(L.ILOSC, 0) AS numeric), M.DATA, L.ID, 3, 9, L.X_TOWAR, M.X_MAGAZYN2
      FROM MM_X_TOWAR L JOIN MM M ON M.ID = L.X_MM LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
    UNION ALL
    SELECT M.ID, KEL_DOC_NR(9, 0, M.NR), T.SYMBOL, T.NAZWA,
           CAST(-COALESCE(L.ILOSC, 0) AS numeric), M.DATA, L.ID, 4, 9, L.X_TOWAR, M.X_MAGAZYN1
      FROM MM_X_TOWAR L JOIN MM M ON M.ID = L.X_MM LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
    UNION ALL
    SELECT W.ID, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR), T.SYMBOL, T.NAZWA,
           CAST(-COALESCE(L.ILOSC, 0) AS numeric), W.DATA, L.ID, 5, 11, L.X_TOWAR, W.X_MAGAZYN
      FROM WZ_X_TOWAR L JOIN WZ W ON W.ID = L.X_WZ LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR
) H
ORDER BY H.DATA, H.ID, H.XID;
##
-- Goods issues, and the numbers that issues gave up when their subtype
-- changed (ID 0; X_FIRMA names the issue the number went to, which the
-- issue list shows in place of a customer).
CREATE OR REPLACE VIEW V_WZ AS
SELECT W.ID, W.IDX, W.NR, W.DATA, W.X_FIRMA, W.X_MAGAZYN, W.X_UZYTKOWNIK, W.ODEBRAL,
       W.NRZAMOWIENIA, W.PALET, W.DATADOSTAWY, W.NABYWCA_OPIS, W.SPRZEDAWCA_OPIS, W.UWAGI,
       W.TYP_WYDANIA, W.B_PRINTED, W.B_AUTO, W.X_RABAT, W.DATA_UTWORZENIA, W.UWAGI_TRANSPORT,
       W.IMIENAZWISKO, W.NRPOJAZDU, W.SESSION_ID, W.B_BRAKNUMEROW
  FROM WZ W
UNION ALL
SELECT 0, H.IDX, CAST(H.NR AS varchar(25)), H.DATA, H.X_DOKUMENT, H.X_MAGAZYN, H.X_UZYTKOWNIK,
       CAST(NULL AS varchar(80)), CAST(NULL AS varchar(50)), CAST(NULL AS integer), CAST(NULL AS date),
       CAST(NULL AS text), CAST(NULL AS text), CAST(NULL AS text),
       H.SUBTYP_DOKUMENTU, false, false, CAST(NULL AS integer), CAST(NULL AS timestamp), CAST(NULL AS text),
       CAST(NULL AS varchar(85)), CAST(NULL AS varchar(10)), CAST(NULL AS integer), false
  FROM DOC_HISTORY H
 WHERE H.TYP_DOKUMENTU = 11;
##
-- Serial numbers with the document lines that moved them.
CREATE OR REPLACE VIEW V_NUMERSERYJNY AS
SELECT N.ID, N.NUMER, H.TYPDOKUMENTU, H.X_POZYCJA, H.X_DOKUMENT
  FROM NUMERSERYJNY N
  JOIN NUMERSERYJNYHIST H ON H.X_NUMERSERYJNY = N.ID;
##
-- Serial numbers of the lines of one document kind. Invoices and
-- corrections reach them through their linked warehouse lines: 3 the issue
-- lines of issues linked to sales invoices (with the invoice line each
-- delivers), 4 the receipt lines of receipts linked to purchase invoices,
-- 5 the return lines of returns linked to a sales correction whose return
-- layers take back issue lines delivering the corrected invoice lines,
-- 6 the issue lines linked to a purchase correction whose layers take from
-- receipt lines of the corrected purchase lines.
CREATE OR REPLACE FUNCTION GET_NUMERSERYJNY(integer) RETURNS SETOF V_NUMERSERYJNY
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF $1 IN (9, 10, 11, 14) THEN
        RETURN QUERY SELECT V.* FROM V_NUMERSERYJNY V WHERE V.TYPDOKUMENTU = $1;
    ELSIF $1 = 3 THEN
        RETURN QUERY
            SELECT N.ID, N.NUMER, 3, L.X_FS_X_POZYCJA, X.X_FS
              FROM NUMERSERYJNYHIST H
              JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY
              JOIN WZ_X_TOWAR L ON L.ID = H.X_POZYCJA
              JOIN WZ_X_FS X ON X.X_WZ = L.X_WZ
             WHERE H.TYPDOKUMENTU = 11;
    ELSIF $1 = 4 THEN
        RETURN QUERY
            SELECT N.ID, N.NUMER, 4, L.X_FZ_X_POZYCJA, X.X_FZ
              FROM NUMERSERYJNYHIST H
              JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY
              JOIN PZ_X_TOWAR L ON L.ID = H.X_POZYCJA
              JOIN PZ_X_FZ X ON X.X_PZ = L.X_PZ
             WHERE H.TYPDOKUMENTU = 10;
    ELSIF $1 = 5 THEN
        RETURN QUERY
            SELECT DISTINCT N.ID, N.NUMER, 5, KL.ID, KL.X_KFS
              FROM NUMERSERYJNYHIST H
              JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY
              JOIN PZ_X_TOWAR L ON L.ID = H.X_POZYCJA
              JOIN PZ_X_KFS X ON X.X_PZ = L.X_PZ
              JOIN KOSZT K ON K.WYD_TYP = 10 AND K.X_WYD_X_TOWAR = L.ID AND K.TYPDOKUMENTU = 11
              JOIN WZ_X_TOWAR WL ON WL.ID = K.X_DOKUMENT_X_TOWAR
              JOIN KFS_X_POZYCJA KL ON KL.X_KFS = X.X_KFS AND KL.X_FS_X_POZYCJA = WL.X_FS_X_POZYCJA
             WHERE H.TYPDOKUMENTU = 10;
    ELSIF $1 = 6 THEN
        RETURN QUERY
            SELECT DISTINCT N.ID, N.NUMER, 6, KL.ID, KL.X_KFZ
              FROM NUMERSERYJNYHIST H
              JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY
              JOIN WZ_X_TOWAR L ON L.ID = H.X_POZYCJA
              JOIN WZ_X_KFZ X ON X.X_WZ = L.X_WZ
              JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = L.ID AND K.TYPDOKUMENTU = 10
              JOIN PZ_X_TOWAR PL ON PL.ID = K.X_DOKUMENT_X_TOWAR
              JOIN KFZ_X_POZYCJA KL ON KL.X_KFZ = X.X_KFZ AND KL.X_FZ_X_POZYCJA = PL.X_FZ_X_POZYCJA
             WHERE H.TYPDOKUMENTU = 11;
    END IF;
    RETURN;
END;
$$;
##
-- Documents linked to a goods receipt: 3 sales invoice (a customer
-- return), 4 purchase invoice (shown by the supplier's own number), 5 sales
-- correction, 6 purchase correction, 11 the issue a customer return gives
-- back.
CREATE OR REPLACE VIEW V_PZ_DOCS AS
SELECT 3 AS TYPDOKUMENTU, F.ID AS X_DOC, X.X_PZ, X.ID AS XID, F.DATA AS DATA_WYSTAWIENIA,
       CAST(KEL_FS_NR(F.ID) AS varchar) AS NR_DOC, F.X_FIRMA
  FROM PZ_X_FS X JOIN FS F ON F.ID = X.X_FS
UNION ALL
SELECT 4, F.ID, X.X_PZ, X.ID, F.DATA, CAST(F.NRORG AS varchar), F.X_FIRMA
  FROM PZ_X_FZ X JOIN FZ F ON F.ID = X.X_FZ
UNION ALL
SELECT 5, K.ID, X.X_PZ, X.ID, K.DATA, CAST(KEL_DOC_NR(5, 0, K.NR) AS varchar), K.X_FIRMA
  FROM PZ_X_KFS X JOIN KFS K ON K.ID = X.X_KFS
UNION ALL
SELECT 6, K.ID, X.X_PZ, X.ID, K.DATA, CAST(KEL_DOC_NR(6, 0, K.NR) AS varchar), K.X_FIRMA
  FROM PZ_X_KFZ X JOIN KFZ K ON K.ID = X.X_KFZ
UNION ALL
SELECT 11, W.ID, X.X_PZ, X.ID, W.DATA, CAST(KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS varchar), W.X_FIRMA
  FROM ZZ_X_WZ X JOIN WZ W ON W.ID = X.X_WZ;
##
-- Documents linked to a goods issue: 3 sales invoice or receipt, 5 sales
-- correction, 6 purchase correction (XID the link row), and 10 the receipts
-- whose lines give the issue's lines back (XID the receipt).
CREATE OR REPLACE VIEW V_WZ_DOCS AS
SELECT 3 AS TYPDOKUMENTU, F.ID AS X_DOC, X.X_WZ, X.ID AS XID, F.DATA AS DATA_WYSTAWIENIA,
       CAST(KEL_FS_NR(F.ID) AS varchar) AS NR_DOC, F.X_FIRMA
  FROM WZ_X_FS X JOIN FS F ON F.ID = X.X_FS
UNION ALL
SELECT 5, K.ID, X.X_WZ, X.ID, K.DATA, CAST(KEL_DOC_NR(5, 0, K.NR) AS varchar), K.X_FIRMA
  FROM WZ_X_KFS X JOIN KFS K ON K.ID = X.X_KFS
UNION ALL
SELECT 6, K.ID, X.X_WZ, X.ID, K.DATA, CAST(KEL_DOC_NR(6, 0, K.NR) AS varchar), K.X_FIRMA
  FROM WZ_X_KFZ X JOIN KFZ K ON K.ID = X.X_KFZ
UNION ALL
SELECT DISTINCT 10, P.ID, WL.X_WZ, P.ID, P.DATA, CAST(KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS varchar), P.X_FIRMA
  FROM WZ_X_TOWAR WL
  JOIN PZ_X_TOWAR PL ON PL.X_WZ_X_TOWAR = WL.ID
  JOIN PZ P ON P.ID = PL.X_PZ;
##
-- Remarks of the newest receipt, stocktaking or move into the warehouse of
-- a goods item ('' when there is none).
CREATE OR REPLACE FUNCTION OSTATNIE_UWAGI_DO_TOWARU(integer, integer) RETURNS text
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    R record;
    V text;
BEGIN
    SELECT H.ID, H.TYP INTO R
      FROM V_TOWARHIST_WDOC H
     WHERE H.X_TOWAR = $1 AND H.X_MAGAZYN = $2 AND H.TYP IN (1, 2, 3)
     ORDER BY H.DATA DESC, H.XID DESC
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN '';
    END IF;
    IF R.TYP = 1 THEN
        SELECT P.UWAGI INTO V FROM PZ P WHERE P.ID = R.ID;
    ELSIF R.TYP = 2 THEN
        SELECT I.UWAGI INTO V FROM IW I WHERE I.ID = R.ID;
    ELSE
        SELECT M.UWAGI INTO V FROM MM M WHERE M.ID = R.ID;
    END IF;
    RETURN COALESCE(V, '');
END;
$$;
