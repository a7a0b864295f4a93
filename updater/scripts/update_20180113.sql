-- The profitability reports: the sales turnover of customers, of their
-- documents and months, and of the sales documents of a period, each with
-- its cost of sales. The turnover rows now name their document, and the
-- cost of sales is kept, besides per goods item, per customer, per
-- document, per document and goods item and per month in one pass, as is
-- the count of what makes a document's cost incomplete: a report of a
-- thousand customers or ten thousand documents asked the one-row functions
-- once per row, each reading its documents again.

-- The sales turnover rows of V_FS_POZYCJA, each naming its document: kind 3
-- (the invoice or receipt) or 5 (the correction) and its id. The rows and
-- their values are those of before; the two columns come last.
CREATE OR REPLACE VIEW V_FS_POZYCJA AS
SELECT CAST(L.ILOSC AS numeric) AS ILOSC,
       CAST(L.WARTOSCNETTO * COALESCE(F.KURSWALUTY, 1) AS numeric) AS WARTOSCNETTO,
       CAST(L.WARTOSCBRUTTO * COALESCE(F.KURSWALUTY, 1) AS numeric) AS WARTOSCBRUTTO,
       L.X_TOWAR AS X_TOWAR, F.DATA AS DATA, F.X_FIRMA AS X_FIRMA, F.X_UZYTKOWNIK AS X_UZYTKOWNIK,
       3 AS RODZAJ, F.ID AS X_DOKUMENT
  FROM FS_X_POZYCJA L
  JOIN FS F ON F.ID = L.X_FS
  JOIN TOWAR T ON T.ID = L.X_TOWAR
 WHERE COALESCE(T.B_USLUGA, 0) = 0
   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false)
UNION ALL
SELECT L.ILOSC, L.WARTOSCNETTO * COALESCE(F.KURSWALUTY, 1), L.WARTOSCBRUTTO * COALESCE(F.KURSWALUTY, 1),
       L.X_TOWAR, F.DATA, F.X_FIRMA, F.X_UZYTKOWNIK, 3, F.ID
  FROM FS_X_POZYCJA L
  JOIN FS F ON F.ID = L.X_FS
  JOIN TOWAR T ON T.ID = L.X_TOWAR
 WHERE T.B_USLUGA > 0 AND L.X_TOWAR <> 0
   AND NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR W WHERE W.X_FS_X_POZYCJA = L.ID)
   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false)
UNION ALL
SELECT W.ILOSC,
       CASE WHEN COALESCE(F.B_BRUTTO, false)
            THEN (X.G - round(X.G * X.VAT * 100 / (100 + X.VAT * 100), 2)) * X.KURS
            ELSE round(COALESCE(W.ILOSC, 0) * X.NETTO, 2) * X.KURS END,
       CASE WHEN COALESCE(F.B_BRUTTO, false)
            THEN X.G * X.KURS
            ELSE round(X.NETTO * COALESCE(W.ILOSC, 0), 2) * (1 + X.VAT) * X.KURS END,
       W.X_TOWAR, F.DATA, F.X_FIRMA, F.X_UZYTKOWNIK, 3, F.ID
  FROM WZ_X_TOWAR W
  JOIN FS_X_POZYCJA L ON L.ID = W.X_FS_X_POZYCJA
  JOIN FS F ON F.ID = L.X_FS
  JOIN TOWAR T ON T.ID = L.X_TOWAR
 CROSS JOIN LATERAL (SELECT round(1 - COALESCE(L.RABAT, 0) - COALESCE(F.RABAT, 0), 2) AS D) R
 CROSS JOIN LATERAL (SELECT round(COALESCE(W.ILOSC, 0) * round(COALESCE(L.CENABRUTTO, 0) * R.D, 2), 2) AS G,
                            round(COALESCE(L.CENANETTO, 0) * R.D, 2) AS NETTO,
                            COALESCE(L.VAT, 0) AS VAT,
                            COALESCE(F.KURSWALUTY, 1) AS KURS) X
 WHERE T.B_USLUGA > 0
UNION ALL
SELECT KL.ILOSC, KL.WARTOSCNETTO * COALESCE(K.KURSWALUTY, 1), KL.WARTOSCBRUTTO * COALESCE(K.KURSWALUTY, 1),
       KL.X_TOWAR, K.DATA, K.X_FIRMA, K.X_UZYTKOWNIK, 5, K.ID
  FROM KFS_X_POZYCJA KL
  JOIN KFS K ON K.ID = KL.X_KFS
  JOIN TOWAR T ON T.ID = KL.X_TOWAR
  LEFT JOIN FS F ON F.ID = K.X_FS
 WHERE (COALESCE(T.B_USLUGA, 0) = 0 OR (T.B_USLUGA > 0 AND KL.X_TOWAR > 0))
   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false)
UNION ALL
-- Correction lines of services with a negative goods id stand apart: their
-- NOT EXISTS stays a join of its own rather than a test run per row.
SELECT KL.ILOSC, KL.WARTOSCNETTO * COALESCE(K.KURSWALUTY, 1), KL.WARTOSCBRUTTO * COALESCE(K.KURSWALUTY, 1),
       KL.X_TOWAR, K.DATA, K.X_FIRMA, K.X_UZYTKOWNIK, 5, K.ID
  FROM KFS_X_POZYCJA KL
  JOIN KFS K ON K.ID = KL.X_KFS
  JOIN TOWAR T ON T.ID = KL.X_TOWAR
  LEFT JOIN FS F ON F.ID = K.X_FS
 WHERE T.B_USLUGA > 0 AND KL.X_TOWAR < 0
   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false)
   AND NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA FL
                     JOIN WZ_X_TOWAR W ON W.X_FS_X_POZYCJA = FL.ID
                     JOIN PZ_X_TOWAR P ON P.X_WZ_X_TOWAR = W.ID
                    WHERE FL.X_FS = K.X_FS)
UNION ALL
-- Taken back against such a service line (the same lines as above): each
-- returned goods item replaces the service line's own row.
SELECT -P.ILOSC,
       KEL_KFS_ZWROT_WARTOSC(K.B_BRUTTO, false, W.ILOSC, -P.ILOSC,
                             CASE WHEN COALESCE(K.B_BRUTTO, false) THEN KL.CENABRUTTO_OLD ELSE KL.CENANETTO_OLD END,
                             CASE WHEN COALESCE(K.B_BRUTTO, false) THEN KL.CENABRUTTO ELSE KL.CENANETTO END,
                             KL.VAT, KL.VAT_NEW) * COALESCE(K.KURSWALUTY, 1),
       KEL_KFS_ZWROT_WARTOSC(K.B_BRUTTO, true, W.ILOSC, -P.ILOSC,
                             CASE WHEN COALESCE(K.B_BRUTTO, false) THEN KL.CENABRUTTO_OLD ELSE KL.CENANETTO_OLD END,
                             CASE WHEN COALESCE(K.B_BRUTTO, false) THEN KL.CENABRUTTO ELSE KL.CENANETTO END,
                             KL.VAT, KL.VAT_NEW) * COALESCE(K.KURSWALUTY, 1),
       P.X_TOWAR, K.DATA, K.X_FIRMA, K.X_UZYTKOWNIK, 5, K.ID
  FROM KFS_X_POZYCJA KL
  JOIN KFS K ON K.ID = KL.X_KFS
  JOIN TOWAR T ON T.ID = KL.X_TOWAR
  JOIN PZ_X_KFS PK ON PK.X_KFS = K.ID
  JOIN PZ_X_TOWAR P ON P.X_PZ = PK.X_PZ
  JOIN WZ_X_TOWAR W ON W.ID = P.X_WZ_X_TOWAR AND W.X_FS_X_POZYCJA = KL.X_FS_X_POZYCJA
  LEFT JOIN FS F ON F.ID = K.X_FS
 WHERE T.B_USLUGA > 0 AND KL.X_TOWAR < 0
   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false)
UNION ALL
SELECT W.ILOSC, 0, 0, W.X_TOWAR, F.DATA, Z.X_FIRMA, Z.X_UZYTKOWNIK, 3, F.ID
  FROM WZ_X_TOWAR W
  JOIN WZ Z ON Z.ID = W.X_WZ
  JOIN WZ_X_FS WF ON WF.X_WZ = Z.ID
  JOIN FS F ON F.ID = WF.X_FS
 WHERE W.X_FS_X_POZYCJA IS NULL
   AND NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA FL WHERE FL.X_FS = F.ID AND FL.X_TOWAR = W.X_TOWAR);
##
-- The cost of sales summed by A_WG: 'TOWAR' per goods item (RODZAJ 0, ID
-- 0, X_TOWAR), 'FIRMA' per customer of the documents (ID the customer),
-- 'DOKUMENT' per invoice or correction (RODZAJ 3 or 5, ID the document),
-- 'DOKUMENT_TOWAR' per document and goods item, 'MIESIAC' per month of the
-- documents' dates (ID year * 100 + month); X_TOWAR is 0 where the goods
-- do not split the sum. The other arguments are those of
-- KEL_KOSZT_SPRZEDAZY, and each row is what that function gives for its
-- own document, customer, goods item or month within them: an issue linked
-- to several documents of one row counts once, as it does there. Sums in
-- full (not rounded); rows without a layer or a return line are left out.
CREATE OR REPLACE FUNCTION KEL_KOSZT_SPRZEDAZY_WG(varchar, integer, integer, timestamp, timestamp, integer, integer,
                                                  integer, integer, integer, boolean)
RETURNS TABLE (RODZAJ integer, ID integer, X_TOWAR integer, KOSZT numeric)
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    A_WG ALIAS FOR $1;
    A_FS ALIAS FOR $2;
    A_KFS ALIAS FOR $3;
    A_OD ALIAS FOR $4;
    A_DO ALIAS FOR $5;
    A_FIRMA ALIAS FOR $6;
    A_GRUPAFIRM ALIAS FOR $7;
    A_TOWAR ALIAS FOR $8;
    A_GRUPATOW ALIAS FOR $9;
    A_USER ALIAS FOR $10;
    A_ZWROTY_FS ALIAS FOR $11;
    V_WGWYST boolean := COALESCE(KEL_WGWYST(), false);
    V_USER integer := COALESCE(A_USER, 0);
    V_DO timestamp;
    V_FS boolean := A_KFS IS NULL;
    V_KFS boolean := A_FS IS NULL;
    V_DOK boolean := A_WG IN ('DOKUMENT', 'DOKUMENT_TOWAR');
    V_PO_TOWARZE boolean := A_WG IN ('TOWAR', 'DOKUMENT_TOWAR');
BEGIN
    IF A_WG IS NULL OR A_WG NOT IN ('TOWAR', 'FIRMA', 'DOKUMENT', 'DOKUMENT_TOWAR', 'MIESIAC') THEN
        RAISE EXCEPTION 'KEL_KOSZT_SPRZEDAZY_WG: nieznany podział kosztu "%"', A_WG;
    END IF;
    IF A_DO IS NOT NULL THEN
        V_DO := CASE WHEN A_DO::time >= time '23:59:59' THEN date_trunc('day', A_DO) + interval '1 day'
                     ELSE A_DO + interval '1 microsecond' END;
    END IF;

    RETURN QUERY
    WITH DOK AS (
        SELECT 3 AS D_RODZAJ, F.ID AS D_ID, F.X_UZYTKOWNIK, F.X_FIRMA, F.DATA
          FROM FS F
         WHERE V_FS AND (A_FS IS NULL OR F.ID = A_FS)
           AND (A_OD IS NULL OR F.DATA >= A_OD) AND (V_DO IS NULL OR F.DATA < V_DO)
           AND (A_FIRMA IS NULL OR F.X_FIRMA = A_FIRMA)
           AND (A_GRUPAFIRM IS NULL OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G
                                                WHERE G.X_FIRMA = F.X_FIRMA AND G.X_GRUPAFIRM = A_GRUPAFIRM))
        UNION ALL
        SELECT 5, F.ID, F.X_UZYTKOWNIK, F.X_FIRMA, F.DATA
          FROM KFS F
         WHERE V_KFS AND (A_KFS IS NULL OR F.ID = A_KFS)
           AND (A_OD IS NULL OR F.DATA >= A_OD) AND (V_DO IS NULL OR F.DATA < V_DO)
           AND (A_FIRMA IS NULL OR F.X_FIRMA = A_FIRMA)
           AND (A_GRUPAFIRM IS NULL OR EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM G
                                                WHERE G.X_FIRMA = F.X_FIRMA AND G.X_GRUPAFIRM = A_GRUPAFIRM))
    ), KLUCZ AS (
        SELECT D.D_RODZAJ, D.D_ID, D.X_UZYTKOWNIK,
               CASE WHEN V_DOK THEN D.D_RODZAJ ELSE 0 END AS K_RODZAJ,
               CASE WHEN V_DOK THEN D.D_ID
                    WHEN A_WG = 'FIRMA' THEN COALESCE(D.X_FIRMA, 0)
                    WHEN A_WG = 'MIESIAC' THEN CAST(EXTRACT(YEAR FROM D.DATA) * 100 + EXTRACT(MONTH FROM D.DATA) AS integer)
                    ELSE 0 END AS K_ID
          FROM DOK D
    ), WYD AS (
        SELECT DISTINCT K.K_RODZAJ, K.K_ID, K.X_UZYTKOWNIK, L.X_WZ
          FROM KLUCZ K JOIN WZ_X_FS L ON K.D_RODZAJ = 3 AND L.X_FS = K.D_ID
        UNION
        SELECT K.K_RODZAJ, K.K_ID, K.X_UZYTKOWNIK, L.X_WZ
          FROM KLUCZ K JOIN WZ_X_KFS L ON K.D_RODZAJ = 5 AND L.X_KFS = K.D_ID
    ), ZW AS (
        SELECT DISTINCT K.K_RODZAJ, K.K_ID, K.X_UZYTKOWNIK, L.X_PZ
          FROM KLUCZ K JOIN PZ_X_FS L ON K.D_RODZAJ = 3 AND A_ZWROTY_FS AND L.X_FS = K.D_ID
        UNION
        SELECT K.K_RODZAJ, K.K_ID, K.X_UZYTKOWNIK, L.X_PZ
          FROM KLUCZ K JOIN PZ_X_KFS L ON K.D_RODZAJ = 5 AND L.X_KFS = K.D_ID
    ), KWOTY AS (
        SELECT WYD.K_RODZAJ, WYD.K_ID, X.X_TOWAR, COALESCE(K.KOSZT, 0) AS KWOTA
          FROM WYD
          JOIN WZ W ON W.ID = WYD.X_WZ
          JOIN WZ_X_TOWAR X ON X.X_WZ = W.ID
          JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
         WHERE (A_TOWAR IS NULL OR X.X_TOWAR = A_TOWAR)
           AND (A_GRUPATOW IS NULL OR A_GRUPATOW = -1
                OR EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G
                            WHERE G.X_TOWAR = X.X_TOWAR AND G.X_GRUPATOWAROW = A_GRUPATOW))
           AND (V_USER = 0
                OR (V_WGWYST AND WYD.X_UZYTKOWNIK = V_USER)
                OR (NOT V_WGWYST AND KEL_CZYPROWADZITOWAR(W.X_FIRMA, V_USER, X.X_TOWAR)))
        UNION ALL
        SELECT ZW.K_RODZAJ, ZW.K_ID, X.X_TOWAR,
               -COALESCE(CASE WHEN V_WGWYST THEN round(X.ILOSC * X.CENANETTO, 2)
                              ELSE X.ILOSC * X.CENANETTO END, 0)
          FROM ZW
          JOIN PZ P ON P.ID = ZW.X_PZ AND P.TYP_PRZYJECIA = 2
          JOIN PZ_X_TOWAR X ON X.X_PZ = P.ID
         WHERE (A_TOWAR IS NULL OR X.X_TOWAR = A_TOWAR)
           AND (A_GRUPATOW IS NULL OR A_GRUPATOW = -1
                OR EXISTS (SELECT 1 FROM TOWAR_X_GRUPATOWAROW G
                            WHERE G.X_TOWAR = X.X_TOWAR AND G.X_GRUPATOWAROW = A_GRUPATOW))
           AND (V_USER = 0
                OR (V_WGWYST AND ZW.X_UZYTKOWNIK = V_USER)
                OR (NOT V_WGWYST AND KEL_CZYPROWADZITOWAR(P.X_FIRMA, V_USER, X.X_TOWAR)))
    )
    SELECT KWOTY.K_RODZAJ, KWOTY.K_ID, CASE WHEN V_PO_TOWARZE THEN KWOTY.X_TOWAR ELSE 0 END, SUM(KWOTY.KWOTA)
      FROM KWOTY
     GROUP BY KWOTY.K_RODZAJ, KWOTY.K_ID, CASE WHEN V_PO_TOWARZE THEN KWOTY.X_TOWAR ELSE 0 END;
END;
$$;
##
-- The cost of sales of each goods item (see KEL_KOSZT_SPRZEDAZY_WG).
CREATE OR REPLACE FUNCTION KEL_KOSZT_SPRZEDAZY_TOWAROW(integer, integer, timestamp, timestamp, integer, integer,
                                                       integer, integer, integer, boolean)
RETURNS TABLE (X_TOWAR integer, KOSZT numeric)
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
BEGIN
    RETURN QUERY
    SELECT S.X_TOWAR, S.KOSZT
      FROM KEL_KOSZT_SPRZEDAZY_WG('TOWAR', $1, $2, $3, $4, $5, $6, $7, $8, $9, $10) S;
END;
$$;
##
-- What makes the cost of a sales document incomplete, per document: for an
-- invoice the layers of its issues worth nothing and its goods lines that no
-- issue line delivers; for a correction its return receipts and its issues
-- whose value is 0. The documents: one invoice (A_FS) or one correction
-- (A_KFS), or every invoice and correction dated in a period (A_OD, A_DO;
-- an end at 23:59:59 includes its whole day). Documents with nothing of it
-- are left out.
CREATE OR REPLACE FUNCTION KEL_KOSZT_DOKUMENTOW_ZERO(integer, integer, timestamp, timestamp)
RETURNS TABLE (RODZAJ integer, ID integer, ZERO integer)
LANGUAGE plpgsql STABLE AS
$$
#variable_conflict use_column
DECLARE
    A_FS ALIAS FOR $1;
    A_KFS ALIAS FOR $2;
    A_OD ALIAS FOR $3;
    A_DO ALIAS FOR $4;
    V_DO timestamp;
    V_FS boolean := A_KFS IS NULL;
    V_KFS boolean := A_FS IS NULL;
BEGIN
    IF A_DO IS NOT NULL THEN
        V_DO := CASE WHEN A_DO::time >= time '23:59:59' THEN date_trunc('day', A_DO) + interval '1 day'
                     ELSE A_DO + interval '1 microsecond' END;
    END IF;

    RETURN QUERY
    WITH FAKTURY AS (
        SELECT F.ID FROM FS F
         WHERE V_FS AND (A_FS IS NULL OR F.ID = A_FS)
           AND (A_OD IS NULL OR F.DATA >= A_OD) AND (V_DO IS NULL OR F.DATA < V_DO)
    ), KOREKTY AS (
        SELECT K.ID FROM KFS K
         WHERE V_KFS AND (A_KFS IS NULL OR K.ID = A_KFS)
           AND (A_OD IS NULL OR K.DATA >= A_OD) AND (V_DO IS NULL OR K.DATA < V_DO)
    ), BRAKI AS (
        SELECT 3 AS Z_RODZAJ, L.X_FS AS Z_ID
          FROM FAKTURY F
          JOIN WZ_X_FS L ON L.X_FS = F.ID
          JOIN WZ_X_TOWAR X ON X.X_WZ = L.X_WZ
          JOIN KOSZT K ON K.WYD_TYP = 11 AND K.X_WYD_X_TOWAR = X.ID
         WHERE COALESCE(K.KOSZT, 0) = 0
        UNION ALL
        SELECT 3, P.X_FS
          FROM FAKTURY F
          JOIN FS_X_POZYCJA P ON P.X_FS = F.ID
          JOIN TOWAR T ON T.ID = P.X_TOWAR
         WHERE COALESCE(T.B_USLUGA, 0) = 0
           AND NOT EXISTS (SELECT 1 FROM WZ_X_TOWAR X WHERE X.X_FS_X_POZYCJA = P.ID)
        UNION ALL
        SELECT 5, L.X_KFS
          FROM KOREKTY K
          JOIN PZ_X_KFS L ON L.X_KFS = K.ID
         WHERE COALESCE((SELECT SUM(round(X.ILOSC * X.CENANETTO, 2)) FROM PZ_X_TOWAR X
                          WHERE X.X_PZ = L.X_PZ), 0) = 0
        UNION ALL
        SELECT 5, L.X_KFS
          FROM KOREKTY K
          JOIN WZ_X_KFS L ON L.X_KFS = K.ID
         WHERE COALESCE((SELECT SUM(C.KOSZT) FROM WZ_X_TOWAR X
                           JOIN KOSZT C ON C.WYD_TYP = 11 AND C.X_WYD_X_TOWAR = X.ID
                          WHERE X.X_WZ = L.X_WZ), 0) = 0
    )
    SELECT BRAKI.Z_RODZAJ, BRAKI.Z_ID, CAST(count(*) AS integer)
      FROM BRAKI
     GROUP BY BRAKI.Z_RODZAJ, BRAKI.Z_ID;
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_FAKTURY_ZERO(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF $1 IS NULL THEN
        RETURN 0;
    END IF;
    RETURN COALESCE((SELECT Z.ZERO FROM KEL_KOSZT_DOKUMENTOW_ZERO($1, NULL, NULL, NULL) Z), 0);
END;
$$;
##
CREATE OR REPLACE FUNCTION KEL_KOSZT_KFS_ZERO(integer) RETURNS integer
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF $1 IS NULL THEN
        RETURN 0;
    END IF;
    RETURN COALESCE((SELECT Z.ZERO FROM KEL_KOSZT_DOKUMENTOW_ZERO(NULL, $1, NULL, NULL) Z), 0);
END;
$$;
