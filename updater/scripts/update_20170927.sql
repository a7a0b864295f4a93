-- Sales turnover by goods item in the home currency (V_FS_POZYCJA), the
-- turnover of a salesperson behind the commission reports, and the sold or
-- bought quantity of a goods item for the goods-group reports.

-- Value of goods taken back against a correction of a service line, from
-- the correction line's prices and rates, by the correction's price mode:
-- net value when A_BRUTTO_WYNIK is false, gross value when true. The value
-- rules are the correction line functions; they are called at run time so
-- that the view below does not need them to exist before it.
CREATE OR REPLACE FUNCTION KEL_KFS_ZWROT_WARTOSC(boolean, boolean, numeric, numeric, numeric, numeric,
                                                 numeric, numeric) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS
$$
DECLARE
    A_TRYB_BRUTTO ALIAS FOR $1;
    A_BRUTTO_WYNIK ALIAS FOR $2;
BEGIN
    IF COALESCE(A_TRYB_BRUTTO, false) THEN
        IF A_BRUTTO_WYNIK THEN
            RETURN WARTOSC_KFS_BRUTTO_POZYCJA_CALC_BRUTTO($3, $4, $5, $6, $7, $8);
        END IF;
        RETURN WARTOSC_KFS_NETTO_POZYCJA_CALC_BRUTTO($3, $4, $5, $6, $7, $8);
    END IF;
    IF A_BRUTTO_WYNIK THEN
        RETURN WARTOSC_KFS_BRUTTO_POZYCJA_CALC_NETTO($3, $4, $5, $6, $7, $8);
    END IF;
    RETURN WARTOSC_KFS_NETTO_POZYCJA_CALC_NETTO($3, $4, $5, $6, $7, $8);
END;
$$;
##
-- One row per sold quantity of a goods item: invoice lines of goods, service
-- lines that no issue line delivers, the goods issued for service lines
-- (sets) valued at the service line's discounted price, correction lines,
-- goods taken back against corrections of service lines, and goods issued
-- for an invoice without an invoice line of their own (value 0). Pro forma
-- and advance invoices, and their corrections, are left out where the row
-- comes from the invoice or the correction itself. Values are in PLN (an
-- exchange rate left empty counts as 1).
CREATE OR REPLACE VIEW V_FS_POZYCJA AS
SELECT CAST(L.ILOSC AS numeric) AS ILOSC,
       CAST(L.WARTOSCNETTO * COALESCE(F.KURSWALUTY, 1) AS numeric) AS WARTOSCNETTO,
       CAST(L.WARTOSCBRUTTO * COALESCE(F.KURSWALUTY, 1) AS numeric) AS WARTOSCBRUTTO,
       L.X_TOWAR AS X_TOWAR, F.DATA AS DATA, F.X_FIRMA AS X_FIRMA, F.X_UZYTKOWNIK AS X_UZYTKOWNIK
  FROM FS_X_POZYCJA L
  JOIN FS F ON F.ID = L.X_FS
  JOIN TOWAR T ON T.ID = L.X_TOWAR
 WHERE COALESCE(T.B_USLUGA, 0) = 0
   AND NOT COALESCE(F.B_PROFORMA, false) AND NOT COALESCE(F.B_ZALICZKA, false)
UNION ALL
SELECT L.ILOSC, L.WARTOSCNETTO * COALESCE(F.KURSWALUTY, 1), L.WARTOSCBRUTTO * COALESCE(F.KURSWALUTY, 1),
       L.X_TOWAR, F.DATA, F.X_FIRMA, F.X_UZYTKOWNIK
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
       W.X_TOWAR, F.DATA, F.X_FIRMA, F.X_UZYTKOWNIK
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
       KL.X_TOWAR, K.DATA, K.X_FIRMA, K.X_UZYTKOWNIK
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
       KL.X_TOWAR, K.DATA, K.X_FIRMA, K.X_UZYTKOWNIK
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
       P.X_TOWAR, K.DATA, K.X_FIRMA, K.X_UZYTKOWNIK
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
SELECT W.ILOSC, 0, 0, W.X_TOWAR, F.DATA, Z.X_FIRMA, Z.X_UZYTKOWNIK
  FROM WZ_X_TOWAR W
  JOIN WZ Z ON Z.ID = W.X_WZ
  JOIN WZ_X_FS WF ON WF.X_WZ = Z.ID
  JOIN FS F ON F.ID = WF.X_FS
 WHERE W.X_FS_X_POZYCJA IS NULL
   AND NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA FL WHERE FL.X_FS = F.ID AND FL.X_TOWAR = W.X_TOWAR);
##
-- Net turnover of V_FS_POZYCJA dated from A_OD (inclusive) to A_DO
-- (exclusive), of one customer or all (NULL), counted for a salesperson:
-- with MIRT.WGWYSTAWIAJACYCH the rows of documents the user issued,
-- otherwise the rows whose goods the user handles for the customer
-- (KEL_CZYPROWADZITOWAR); user 0 counts every row. 0.00 when none.
CREATE OR REPLACE FUNCTION KEL_OBROT_HANDLOWCA_OKRES(timestamp, timestamp, integer, integer) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_OD ALIAS FOR $1;
    A_DO ALIAS FOR $2;
    A_USER ALIAS FOR $3;
    A_FIRMA ALIAS FOR $4;
    V_WGWYST boolean := COALESCE(KEL_WGWYST(), false);
    V_USER integer := COALESCE(A_USER, 0);
    V numeric;
BEGIN
    SELECT SUM(P.WARTOSCNETTO) INTO V
      FROM V_FS_POZYCJA P
     WHERE P.DATA >= A_OD AND P.DATA < A_DO
       AND (A_FIRMA IS NULL OR P.X_FIRMA = A_FIRMA)
       AND (V_USER = 0
            OR (V_WGWYST AND P.X_UZYTKOWNIK = V_USER)
            OR (NOT V_WGWYST AND KEL_CZYPROWADZITOWAR(P.X_FIRMA, V_USER, P.X_TOWAR)));
    RETURN round(COALESCE(V, 0), 2);
END;
$$;
##
-- The exclusive end of a period given by its last moment: an end at
-- 23:59:59 or later stands for its whole day, any other end for itself.
CREATE OR REPLACE FUNCTION KEL_KONIEC_OKRESU(timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS
$$
BEGIN
    IF $1 IS NULL THEN
        RETURN NULL;
    END IF;
    IF $1::time >= time '23:59:59' THEN
        RETURN date_trunc('day', $1) + interval '1 day';
    END IF;
    RETURN $1 + interval '1 microsecond';
END;
$$;
##
-- Turnover of a salesperson in a month (1 to 12) of a year; 0.00 for any
-- other month.
CREATE OR REPLACE FUNCTION KEL_OBROTHANDLOWCA(integer, integer, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V_OD timestamp;
BEGIN
    IF $1 IS NULL OR $2 IS NULL OR $2 NOT BETWEEN 1 AND 12 THEN
        RETURN 0.00;
    END IF;
    V_OD := make_timestamp($1, $2, 1, 0, 0, 0);
    RETURN KEL_OBROT_HANDLOWCA_OKRES(V_OD, V_OD + interval '1 month', $3, NULL);
END;
$$;
##
-- Turnover of a salesperson in a period (both ends included).
CREATE OR REPLACE FUNCTION KEL_OBROTHANDLOWCA(timestamp, timestamp, integer) RETURNS numeric
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN KEL_OBROT_HANDLOWCA_OKRES($1, KEL_KONIEC_OKRESU($2), $3, NULL);
END;
$$;
##
-- Turnover of a salesperson with one customer in a period (both ends
-- included): user, customer, start, end.
CREATE OR REPLACE FUNCTION KEL_OBROTFIRMYHANDLOWCA(integer, integer, timestamp, timestamp) RETURNS numeric(16,2)
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    IF $2 IS NULL THEN
        RETURN 0.00;
    END IF;
    RETURN KEL_OBROT_HANDLOWCA_OKRES($3, KEL_KONIEC_OKRESU($4), $1, $2);
END;
$$;
##
-- Quantity of a goods item for the goods-group reports: goods item, kind
-- (3 sold: the rows of V_FS_POZYCJA; 4 bought: purchase invoice lines and
-- the quantity changes of purchase corrections) and period, a year (YYYY)
-- or a month of a year (YYYYMM), by the document date. 0.000 for any other
-- kind or period.
CREATE OR REPLACE FUNCTION DORAPORTUGRILOSC(integer, integer, integer) RETURNS numeric(15,3)
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_TOWAR ALIAS FOR $1;
    A_RODZAJ ALIAS FOR $2;
    A_OKRES ALIAS FOR $3;
    V_OD timestamp;
    V_DO timestamp;
    V numeric;
BEGIN
    IF A_OKRES BETWEEN 1000 AND 9999 THEN
        V_OD := make_timestamp(A_OKRES, 1, 1, 0, 0, 0);
        V_DO := V_OD + interval '1 year';
    ELSIF A_OKRES BETWEEN 100001 AND 999912 AND A_OKRES % 100 BETWEEN 1 AND 12 THEN
        V_OD := make_timestamp(A_OKRES / 100, A_OKRES % 100, 1, 0, 0, 0);
        V_DO := V_OD + interval '1 month';
    ELSE
        RETURN 0.000;
    END IF;
    IF A_RODZAJ = 3 THEN
        SELECT SUM(P.ILOSC) INTO V
          FROM V_FS_POZYCJA P
         WHERE P.X_TOWAR = A_TOWAR AND P.DATA >= V_OD AND P.DATA < V_DO;
    ELSIF A_RODZAJ = 4 THEN
        SELECT SUM(Q.ILOSC) INTO V
          FROM (SELECT L.ILOSC
                  FROM FZ_X_POZYCJA L JOIN FZ F ON F.ID = L.X_FZ
                 WHERE L.X_TOWAR = A_TOWAR AND F.DATA >= V_OD AND F.DATA < V_DO
                UNION ALL
                SELECT L.ILOSC
                  FROM KFZ_X_POZYCJA L JOIN KFZ K ON K.ID = L.X_KFZ
                 WHERE L.X_TOWAR = A_TOWAR AND K.DATA >= V_OD AND K.DATA < V_DO) Q;
    ELSE
        RETURN 0.000;
    END IF;
    RETURN CAST(round(COALESCE(V, 0), 3) AS numeric(15,3));
END;
$$;
