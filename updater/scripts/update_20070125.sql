-- Document kinds: the shown number of a document and the proposal of the
-- next running number; sequences of the document-making routines; the
-- setting that makes lists filter by the issuing user.

-- Abbreviation of a document kind and subtype; NULL when TYP_DOKUMENTU has
-- no such row.
CREATE OR REPLACE FUNCTION GetSkrotTypuDokumentu(integer, integer) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_RODZAJ ALIAS FOR $1;
    A_DODATEK ALIAS FOR $2;
    V_SKROT varchar;
BEGIN
    SELECT T.SKROT INTO V_SKROT
      FROM TYP_DOKUMENTU T
     WHERE T.D_RODZAJ = A_RODZAJ AND T.D_DODATEK = A_DODATEK
     ORDER BY T.ID
     LIMIT 1;
    RETURN V_SKROT;
END;
$$;
##
-- Shown number: abbreviation, one blank, NR. NULL when the kind has no row
-- for the subtype (or NR is NULL): lists show nothing rather than a number
-- without its kind.
CREATE OR REPLACE FUNCTION KEL_DOC_NR(integer, integer, varchar) RETURNS varchar
LANGUAGE plpgsql STABLE AS
$$
BEGIN
    RETURN GetSkrotTypuDokumentu($1, $2) || ' ' || $3;
END;
$$;
##
-- Serialises the numbering of one scope (kind, subtype where the kind
-- numbers per subtype, year) until the end of the calling transaction, so
-- that two workstations reading "largest IDX plus one" at the same time
-- cannot both get one number. Everything that numbers documents takes this
-- lock before reading the largest IDX and keeps its transaction open until
-- the document is inserted.
-- Key: two-integer advisory lock, first key 1262832640 (the bytes "KEL\0")
-- plus the kind, second key year * 100 + subtype (0 for kinds numbered
-- without subtypes, subtypes outside 0..99 folded into that range).
CREATE OR REPLACE FUNCTION KEL_LOCK_DOC_IDX(integer, integer, integer) RETURNS void
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_RODZAJ ALIAS FOR $1;
    A_DODATEK ALIAS FOR $2;
    A_ROK ALIAS FOR $3;
    V_DODATEK integer := 0;
BEGIN
    IF A_RODZAJ IS NULL OR A_ROK IS NULL THEN
        RETURN;
    END IF;
    IF A_RODZAJ IN (10, 11) THEN
        V_DODATEK := COALESCE(A_DODATEK, 0) % 100;
        IF V_DODATEK < 0 THEN
            V_DODATEK := V_DODATEK + 100;
        END IF;
    END IF;
    PERFORM pg_advisory_xact_lock(1262832640 + (A_RODZAJ % 1000),
                                  A_ROK * 100 + V_DODATEK);
END;
$$;
##
-- Next running number of a kind in the year of a date: the largest IDX of
-- the kind's documents dated in that year, plus one (1 when there is none).
-- Receipts and issues are numbered per subtype, sales invoices only among
-- VAT invoices (B_FS). Kinds 12, 15 and 16 give -1, kinds that are not
-- numbered here 0, a NULL date NULL.
CREATE OR REPLACE FUNCTION KEL_NEW_DOC_IDX(integer, integer, timestamp) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_RODZAJ ALIAS FOR $1;
    A_DODATEK ALIAS FOR $2;
    A_DATA ALIAS FOR $3;
    V_ROK integer;
    V_OD timestamp;
    V_DO timestamp;
    V_IDX integer;
BEGIN
    IF A_RODZAJ IN (12, 15, 16) THEN
        RETURN -1;
    END IF;
    IF A_RODZAJ IS NULL
       OR NOT (A_RODZAJ BETWEEN 1 AND 11 OR A_RODZAJ IN (13, 14)
               OR A_RODZAJ BETWEEN 17 AND 19) THEN
        RETURN 0;
    END IF;
    IF A_DATA IS NULL THEN
        RETURN NULL;
    END IF;

    V_ROK := EXTRACT(YEAR FROM A_DATA)::integer;
    V_OD := date_trunc('year', A_DATA);
    V_DO := V_OD + interval '1 year';
    PERFORM KEL_LOCK_DOC_IDX(A_RODZAJ, A_DODATEK, V_ROK);

    CASE A_RODZAJ
    WHEN 1 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM BP D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 2 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM BW D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 3 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM FS D
         WHERE D.B_FS AND D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 4 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM FZ D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 5 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM KFS D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 6 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM KFZ D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 7 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM KP D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 8 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM KW D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 9 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM MM D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 10 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM PZ D
         WHERE D.TYP_PRZYJECIA = A_DODATEK AND D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 11 THEN
        -- V_WZ (created with the document history) also holds the numbers
        -- that issues gave up when their subtype changed, so such a number
        -- is not handed out again.
        SELECT MAX(D.IDX) INTO V_IDX FROM V_WZ D
         WHERE D.TYP_WYDANIA = A_DODATEK AND D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 13 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM FZW D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 14 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM IW D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 17 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM DZ D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 18 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM DD D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    WHEN 19 THEN
        SELECT MAX(D.IDX) INTO V_IDX FROM UZ D WHERE D.DATA >= V_OD AND D.DATA < V_DO;
    END CASE;

    RETURN COALESCE(V_IDX, 0) + 1;
END;
$$;
##
-- Next document number formatted by MIRT.DOCNR: 0 IDX/month/year,
-- 1 IDX/year, 2 IDX/year/suffix (month without a leading zero).
CREATE OR REPLACE FUNCTION KEL_NEW_DOC_NR(integer, integer, timestamp, varchar) RETURNS varchar
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    A_RODZAJ ALIAS FOR $1;
    A_DODATEK ALIAS FOR $2;
    A_DATA ALIAS FOR $3;
    A_SUFIKS ALIAS FOR $4;
    V_IDX integer;
    V_WZOR integer;
    V_NR varchar := '(Nowy dokument)';
BEGIN
    V_IDX := KEL_NEW_DOC_IDX(A_RODZAJ, A_DODATEK, A_DATA);
    IF V_IDX = 0 THEN
        RETURN 'BRAK TYPU';
    ELSIF V_IDX = -1 THEN
        RETURN 'ARTEFAKT';
    ELSIF V_IDX IS NULL THEN
        RETURN V_NR;
    END IF;

    SELECT M.DOCNR INTO V_WZOR FROM MIRT M LIMIT 1;
    IF V_WZOR = 0 THEN
        V_NR := V_IDX::text || '/' || EXTRACT(MONTH FROM A_DATA)::integer::text
                || '/' || EXTRACT(YEAR FROM A_DATA)::integer::text;
    ELSIF V_WZOR = 1 THEN
        V_NR := V_IDX::text || '/' || EXTRACT(YEAR FROM A_DATA)::integer::text;
    ELSIF V_WZOR = 2 THEN
        V_NR := V_IDX::text || '/' || EXTRACT(YEAR FROM A_DATA)::integer::text
                || '/' || COALESCE(A_SUFIKS, '');
    END IF;
    RETURN V_NR;
END;
$$;
##
-- MIRT.WGWYSTAWIAJACYCH; a missing value counts as false.
CREATE OR REPLACE FUNCTION KEL_WGWYST() RETURNS boolean
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    V boolean;
BEGIN
    SELECT M.WGWYSTAWIAJACYCH INTO V FROM MIRT M LIMIT 1;
    RETURN COALESCE(V, false);
END;
$$;
##
-- Line numbers of documents made from other documents; the callers restart
-- them at 1 before numbering.
CREATE SEQUENCE IF NOT EXISTS SEQ_FS_FE START WITH 1;
CREATE SEQUENCE IF NOT EXISTS SEQ_WWPW_DO_MM_POZYCJA START WITH 1;
CREATE SEQUENCE IF NOT EXISTS SEQ_WZ_DO_KFZ_POZYCJA START WITH 1;
##
UPDATE MIRT SET WERSJABAZY = 20070125
