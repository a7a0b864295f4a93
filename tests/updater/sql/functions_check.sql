-- Checks of the number-display, numbering and general helper functions of a
-- company database. Meant to run in one transaction that the caller rolls
-- back: it inserts documents, changes MIRT and fills TMP_NUMBERS. Any wrong
-- result raises an exception naming the check.
--
-- Documents are dated in 2090..2093 so that no real data can interfere.

CREATE FUNCTION pg_temp.kel_expect(ok boolean, what text) RETURNS void
LANGUAGE plpgsql AS
$$
BEGIN
    IF ok IS NOT TRUE THEN
        RAISE EXCEPTION 'functions_check failed: %', what;
    END IF;
END;
$$;

-- Inserts one document header and returns its id. Only the numbering
-- columns are written (plus the fixed extra columns a check names).
CREATE FUNCTION pg_temp.kel_doc(tab text, idx integer, nr text, data timestamp,
                                cols text DEFAULT '', vals text DEFAULT '')
RETURNS integer
LANGUAGE plpgsql AS
$$
DECLARE
    v_id integer;
BEGIN
    EXECUTE format('INSERT INTO %I (IDX, NR, DATA%s) VALUES ($1, $2, $3%s) RETURNING ID',
                   tab, cols, vals)
       INTO v_id USING idx, nr, data;
    RETURN v_id;
END;
$$;

-- The checks are about numbering, not about what the document triggers do
-- on insert.
ALTER TABLE BP DISABLE TRIGGER USER;
ALTER TABLE BW DISABLE TRIGGER USER;
ALTER TABLE FS DISABLE TRIGGER USER;
ALTER TABLE FZ DISABLE TRIGGER USER;
ALTER TABLE KFS DISABLE TRIGGER USER;
ALTER TABLE KFZ DISABLE TRIGGER USER;
ALTER TABLE KP DISABLE TRIGGER USER;
ALTER TABLE KW DISABLE TRIGGER USER;
ALTER TABLE MM DISABLE TRIGGER USER;
ALTER TABLE PZ DISABLE TRIGGER USER;
ALTER TABLE WZ DISABLE TRIGGER USER;
ALTER TABLE FZW DISABLE TRIGGER USER;
ALTER TABLE IW DISABLE TRIGGER USER;
ALTER TABLE DZ DISABLE TRIGGER USER;
ALTER TABLE DD DISABLE TRIGGER USER;
ALTER TABLE UZ DISABLE TRIGGER USER;

------------------------------------------------------------------------
-- Shown numbers
------------------------------------------------------------------------
SELECT pg_temp.kel_expect(KEL_DOC_NR(3, 1, '7') = 'PARAGON 7', 'KEL_DOC_NR(3,1,''7'')');
SELECT pg_temp.kel_expect(KEL_DOC_NR(3, 2, '12/2091') = 'PRO FORMA 12/2091', 'KEL_DOC_NR(3,2)');
SELECT pg_temp.kel_expect(KEL_DOC_NR(10, 2, '5') LIKE 'ZZ %', 'KEL_DOC_NR(10,2) begins with ZZ');
SELECT pg_temp.kel_expect(KEL_DOC_NR(11, 5, '1') = 'WZE 1', 'KEL_DOC_NR(11,5)');
SELECT pg_temp.kel_expect(KEL_DOC_NR(4, 1, '7') IS NULL, 'KEL_DOC_NR of a kind without that subtype is NULL');
SELECT pg_temp.kel_expect(KEL_DOC_NR(99, 0, '7') IS NULL, 'KEL_DOC_NR of an unknown kind is NULL');
SELECT pg_temp.kel_expect(KEL_DOC_NR(3, 0, NULL) IS NULL, 'KEL_DOC_NR without a number is NULL');
SELECT pg_temp.kel_expect(GetSkrotTypuDokumentu(25, 0) = 'ZP', 'GetSkrotTypuDokumentu(25,0)');
SELECT pg_temp.kel_expect(GetSkrotTypuDokumentu(3, 3) IS NULL, 'GetSkrotTypuDokumentu(3,3) is NULL');

------------------------------------------------------------------------
-- Next running number of every served kind, across year boundaries
------------------------------------------------------------------------
-- Kinds with one numbering scope: empty year -> 1; the first and the last
-- instant of a year belong to it; neighbouring years do not leak in.
DO $$
DECLARE
    r record;
BEGIN
    FOR r IN SELECT * FROM (VALUES
            (1, 'bp'), (2, 'bw'), (4, 'fz'), (5, 'kfs'), (6, 'kfz'), (7, 'kp'),
            (8, 'kw'), (9, 'mm'), (13, 'fzw'), (14, 'iw'), (17, 'dz'), (18, 'dd'),
            (19, 'uz')) AS t(kind, tab)
    LOOP
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(r.kind, 0, '2091-06-15') = 1,
                                   'empty year gives 1, kind ' || r.kind);
        PERFORM pg_temp.kel_doc(r.tab, 4, 'a', '2091-01-01 00:00:00');
        PERFORM pg_temp.kel_doc(r.tab, 7, 'b', '2091-12-31 23:59:59.999999');
        PERFORM pg_temp.kel_doc(r.tab, 30, 'c', '2092-01-01 00:00:00');
        PERFORM pg_temp.kel_doc(r.tab, 50, 'd', '2090-12-31 23:59:59.999999');
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(r.kind, 0, '2091-06-15') = 8,
                                   'largest IDX of the year plus one, kind ' || r.kind);
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(r.kind, 0, '2091-01-01 00:00:00') = 8,
                                   'first instant of the year, kind ' || r.kind);
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(r.kind, 0, '2092-01-01 00:00:00') = 31,
                                   'next year, kind ' || r.kind);
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(r.kind, 0, '2090-12-31 23:59:59') = 51,
                                   'previous year, kind ' || r.kind);
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(r.kind, 0, '2093-03-01') = 1,
                                   'year after, kind ' || r.kind);
        -- Kinds without subtypes ignore the subtype argument.
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(r.kind, 3, '2091-06-15') = 8,
                                   'subtype ignored, kind ' || r.kind);
    END LOOP;
END $$;

-- Sales invoices: only VAT invoices (B_FS) count, whatever the subtype asked.
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(3, 0, '2091-06-15') = 1, 'FS empty year');
SELECT pg_temp.kel_doc('fs', 4, 'a', '2091-01-01 00:00:00', ', B_FS, B_PROFORMA', ', true, false');
SELECT pg_temp.kel_doc('fs', 7, 'b', '2091-12-31 23:59:59.999999', ', B_FS, B_PROFORMA', ', true, false');
SELECT pg_temp.kel_doc('fs', 99, 'r', '2091-05-05', ', B_FS, B_PROFORMA', ', false, false');
SELECT pg_temp.kel_doc('fs', 30, 'c', '2092-01-01 00:00:00', ', B_FS, B_PROFORMA', ', true, false');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(3, 0, '2091-06-15') = 8, 'FS counts VAT invoices only');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(3, 1, '2091-06-15') = 8, 'FS receipts ignored, subtype 1');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(3, 0, '2092-02-01') = 31, 'FS next year');

-- Receipts and issues: each subtype has its own numbers.
SELECT pg_temp.kel_doc('pz', 4, 'a', '2091-01-01 00:00:00', ', TYP_PRZYJECIA', ', 0');
SELECT pg_temp.kel_doc('pz', 7, 'b', '2091-12-31 23:59:59.999999', ', TYP_PRZYJECIA', ', 0');
SELECT pg_temp.kel_doc('pz', 12, 'z', '2091-03-03', ', TYP_PRZYJECIA', ', 2');
SELECT pg_temp.kel_doc('pz', 30, 'c', '2092-01-01 00:00:00', ', TYP_PRZYJECIA', ', 0');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(10, 0, '2091-06-15') = 8, 'PZ subtype 0');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(10, 2, '2091-06-15') = 13, 'PZ subtype 2 (ZZ)');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(10, 1, '2091-06-15') = 1, 'PZ subtype 1 (PW) has none');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(10, 0, '2092-06-15') = 31, 'PZ next year');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(10, 2, '2092-06-15') = 1, 'PZ subtype 2 next year');

SELECT pg_temp.kel_doc('wz', 4, 'a', '2091-01-01 00:00:00', ', TYP_WYDANIA', ', 0');
SELECT pg_temp.kel_doc('wz', 7, 'b', '2091-12-31 23:59:59.999999', ', TYP_WYDANIA', ', 0');
SELECT pg_temp.kel_doc('wz', 20, 'e', '2091-08-08', ', TYP_WYDANIA', ', 5');
SELECT pg_temp.kel_doc('wz', 30, 'c', '2092-01-01 00:00:00', ', TYP_WYDANIA', ', 0');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(11, 0, '2091-06-15') = 8, 'WZ subtype 0');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(11, 5, '2091-06-15') = 21, 'WZ subtype 5 (WZE)');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(11, 3, '2091-06-15') = 1, 'WZ subtype 3 (WZW) has none');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(11, 0, '2092-06-15') = 31, 'WZ next year');

-- Kinds that are not numbered here.
DO $$
DECLARE
    k integer;
BEGIN
    FOREACH k IN ARRAY ARRAY[12, 15, 16] LOOP
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(k, 0, '2091-06-15') = -1, 'kind ' || k || ' gives -1');
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_NR(k, 0, '2091-06-15', 'X') = 'ARTEFAKT', 'kind ' || k || ' gives ARTEFAKT');
    END LOOP;
    FOREACH k IN ARRAY ARRAY[0, -1, 20, 21, 22, 23, 24, 25, 26, 1000] LOOP
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_IDX(k, 0, '2091-06-15') = 0, 'kind ' || k || ' gives 0');
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_NR(k, 0, '2091-06-15', 'X') = 'BRAK TYPU', 'kind ' || k || ' gives BRAK TYPU');
    END LOOP;
END $$;
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(NULL, 0, '2091-06-15') = 0, 'NULL kind gives 0');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_IDX(4, 0, NULL) IS NULL, 'NULL date gives no proposal');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, NULL, 'X') = '(Nowy dokument)', 'NULL date gives (Nowy dokument)');

-- The proposal holds the scope's lock until the transaction ends, so a
-- second workstation numbering the same scope waits instead of reading the
-- same largest IDX.
SELECT KEL_NEW_DOC_IDX(4, 0, '2091-06-15');
SELECT pg_temp.kel_expect(EXISTS (
    SELECT 1 FROM pg_locks L
     WHERE L.locktype = 'advisory' AND L.pid = pg_backend_pid() AND L.granted
       AND L.classid = (1262832640 + 4)::oid AND L.objid = 209100::oid AND L.objsubid = 2),
    'numbering lock of FZ 2091 is held');
SELECT KEL_NEW_DOC_IDX(10, 2, '2091-06-15');
SELECT pg_temp.kel_expect(EXISTS (
    SELECT 1 FROM pg_locks L
     WHERE L.locktype = 'advisory' AND L.pid = pg_backend_pid() AND L.granted
       AND L.classid = (1262832640 + 10)::oid AND L.objid = 209102::oid AND L.objsubid = 2),
    'numbering lock of ZZ 2091 is held');

------------------------------------------------------------------------
-- Number patterns of MIRT.DOCNR
------------------------------------------------------------------------
UPDATE MIRT SET DOCNR = 0;
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2091-03-05', 'A') = '8/3/2091', 'DOCNR 0: IDX/month/year, no leading zero');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2091-12-05', 'A') = '8/12/2091', 'DOCNR 0 in December');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(10, 2, '2091-01-31 23:59:59', 'A') = '13/1/2091', 'DOCNR 0 for ZZ');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2092-01-01', 'A') = '31/1/2092', 'DOCNR 0 on New Year''s day');
UPDATE MIRT SET DOCNR = 1;
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2091-03-05', 'A') = '8/2091', 'DOCNR 1: IDX/year');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(3, 0, '2093-03-05', 'A') = '1/2093', 'DOCNR 1 in an empty year');
UPDATE MIRT SET DOCNR = 2;
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2091-03-05', 'MAG') = '8/2091/MAG', 'DOCNR 2: IDX/year/suffix');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(11, 5, '2091-03-05', 'E') = '21/2091/E', 'DOCNR 2 for WZE');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2091-03-05', NULL) = '8/2091/', 'DOCNR 2 without a suffix');
UPDATE MIRT SET DOCNR = 7;
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2091-03-05', 'A') = '(Nowy dokument)', 'unknown DOCNR');
UPDATE MIRT SET DOCNR = NULL;
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(4, 0, '2091-03-05', 'A') = '(Nowy dokument)', 'DOCNR NULL');
SELECT pg_temp.kel_expect(KEL_NEW_DOC_NR(15, 0, '2091-03-05', 'A') = 'ARTEFAKT', 'ARTEFAKT whatever DOCNR');

-- Every served kind in the IDX/year pattern.
UPDATE MIRT SET DOCNR = 1;
DO $$
DECLARE
    k integer;
BEGIN
    FOREACH k IN ARRAY ARRAY[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 17, 18, 19] LOOP
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_NR(k, 0, '2091-10-10', '') = '8/2091',
                                   'KEL_NEW_DOC_NR IDX/year, kind ' || k);
        PERFORM pg_temp.kel_expect(KEL_NEW_DOC_NR(k, 0, '2092-10-10', '') = '31/2092',
                                   'KEL_NEW_DOC_NR next year, kind ' || k);
    END LOOP;
END $$;

------------------------------------------------------------------------
-- Warehouse documents view
------------------------------------------------------------------------
DO $$
DECLARE
    v_pz integer := pg_temp.kel_doc('pz', 1, 'V1', '2093-02-02', ', TYP_PRZYJECIA', ', 2');
    v_iw integer := pg_temp.kel_doc('iw', 1, 'V2', '2093-02-02');
    v_mm integer := pg_temp.kel_doc('mm', 1, 'V3', '2093-02-02');
    v_wz integer := pg_temp.kel_doc('wz', 1, 'V4', '2093-02-02', ', TYP_WYDANIA', ', 4');
BEGIN
    PERFORM pg_temp.kel_expect((SELECT COUNT(*) FROM V_DOKMAGAZYN
                                 WHERE DATA >= '2093-01-01' AND DATA < '2094-01-01') = 5,
                               'V_DOKMAGAZYN: a move appears twice');
    PERFORM pg_temp.kel_expect(EXISTS (SELECT 1 FROM V_DOKMAGAZYN
        WHERE TYP = 10 AND ID = v_pz AND PRIORYTET = 1 AND NUMER = 'ZZ V1' AND D_DODATEK = 2 AND IDX = 1),
        'V_DOKMAGAZYN receipt row');
    PERFORM pg_temp.kel_expect(EXISTS (SELECT 1 FROM V_DOKMAGAZYN
        WHERE TYP = 14 AND ID = v_iw AND PRIORYTET = 2 AND NUMER = 'IW V2' AND X_FIRMA = -1 AND D_DODATEK = 0),
        'V_DOKMAGAZYN stocktaking row');
    PERFORM pg_temp.kel_expect((SELECT string_agg(PRIORYTET::text, ',' ORDER BY PRIORYTET) FROM V_DOKMAGAZYN
        WHERE TYP = 9 AND ID = v_mm AND NUMER = 'MM V3' AND X_FIRMA = -1) = '3,4',
        'V_DOKMAGAZYN move rows for source and target');
    PERFORM pg_temp.kel_expect(EXISTS (SELECT 1 FROM V_DOKMAGAZYN
        WHERE TYP = 11 AND ID = v_wz AND PRIORYTET = 5 AND NUMER = 'WZD V4' AND D_DODATEK = 4),
        'V_DOKMAGAZYN issue row');
END $$;

------------------------------------------------------------------------
-- NULL handling, IIF, MIN
------------------------------------------------------------------------
SELECT pg_temp.kel_expect(IIF(NULL, NULL, 'a', 'b') = 'a', 'IIF(NULL,NULL)');
SELECT pg_temp.kel_expect(IIF(1, NULL, 'a', 'b') = 'b', 'IIF(1,NULL)');
SELECT pg_temp.kel_expect(IIF(NULL, 1, 'a', 'b') = 'b', 'IIF(NULL,1)');
SELECT pg_temp.kel_expect(IIF(2, 2, 'a', 'b') = 'a', 'IIF(2,2)');
SELECT pg_temp.kel_expect(IIF(2, 3, 'a', 'b') = 'b', 'IIF(2,3)');
SELECT pg_temp.kel_expect(IIF('x'::text, 'x'::text, 'a', 'b') = 'a', 'IIF text equal');
SELECT pg_temp.kel_expect(IIF('x'::text, NULL::text, 'a', 'b') = 'b', 'IIF text with NULL');
SELECT pg_temp.kel_expect(IIF(NULL::text, NULL::text, 'a', 'b') = 'a', 'IIF text NULLs');
SELECT pg_temp.kel_expect(NVL_INT(NULL, -1) = -1 AND NVL_INT(5, -1) = 5, 'NVL_INT');
SELECT pg_temp.kel_expect(NVL_TEXT(NULL, 'x') = 'x' AND NVL_TEXT('', 'x') = '', 'NVL_TEXT');
SELECT pg_temp.kel_expect(FLOATNL(NULL) = 0, 'FLOATNL(NULL)');
-- Invoice quantities have five decimals; FLOATNL must not cut them.
SELECT pg_temp.kel_expect(FLOATNL(1.23456) = 1.23456, 'FLOATNL keeps the value');
SELECT pg_temp.kel_expect(MIN('2091-01-02'::timestamp, '2091-01-01 12:00'::timestamp) = '2091-01-01 12:00', 'MIN');
SELECT pg_temp.kel_expect(MIN('2091-01-01'::timestamp, NULL::timestamp) IS NULL, 'MIN with NULL');
SELECT pg_temp.kel_expect(MIN(NULL::timestamp, '2091-01-01'::timestamp) IS NULL, 'MIN with NULL first');

------------------------------------------------------------------------
-- Dates, months and quarters
------------------------------------------------------------------------
SELECT pg_temp.kel_expect(YearFromDate('2091-12-31 23:59:59') = 2091, 'YearFromDate');
SELECT pg_temp.kel_expect(MonthFromDate('2091-12-31 23:59:59') = 12, 'MonthFromDate');
SELECT pg_temp.kel_expect(YearFromDate(CURRENT_DATE) = EXTRACT(YEAR FROM CURRENT_DATE), 'YearFromDate of a date');
SELECT pg_temp.kel_expect(
    (SELECT string_agg(MiesiacToStr(m), ',' ORDER BY m) FROM generate_series(1, 12) m)
    = 'Styczeń,Luty,Marzec,Kwiecień,Maj,Czerwiec,Lipiec,Sierpień,Wrzesień,Październik,Listopad,Grudzień',
    'MiesiacToStr names');
SELECT pg_temp.kel_expect(MiesiacToStr(0) = '' AND MiesiacToStr(13) = '' AND MiesiacToStr(NULL) = '', 'MiesiacToStr outside 1..12');
SELECT pg_temp.kel_expect(KEL_GET_MIESIAC(10) = 'Październik', 'KEL_GET_MIESIAC');
SELECT pg_temp.kel_expect(KEL_GET_MIESIAC(0) IS NULL AND KEL_GET_MIESIAC(13) IS NULL, 'KEL_GET_MIESIAC outside 1..12');
SELECT pg_temp.kel_expect(
    (SELECT string_agg(MiesiacToKwartal(m)::text, '' ORDER BY m) FROM generate_series(0, 13) m)
    = '01112223334440', 'MiesiacToKwartal');
SELECT pg_temp.kel_expect(
    (SELECT string_agg(KwartalToStr(q), '|' ORDER BY q) FROM generate_series(0, 5) q)
    = '|I kwartał|II kwartał|III kwartał|IV kwartał|', 'KwartalToStr');

------------------------------------------------------------------------
-- Digits and the natural sort key
------------------------------------------------------------------------
SELECT pg_temp.kel_expect(SameCyfry('PL 526-10-44-039') = '5261044039', 'SameCyfry');
SELECT pg_temp.kel_expect(SameCyfry('ąę') = '' AND SameCyfry(NULL) IS NULL, 'SameCyfry without digits');
SELECT pg_temp.kel_expect(NSORT('A2') < NSORT('A10'), 'NSORT A2 before A10');
SELECT pg_temp.kel_expect(
    (SELECT string_agg(t, ',' ORDER BY NSORT(t), t)
       FROM unnest(ARRAY['A10', 'B1', 'A2', '10', '9', 'A1B3', 'A1B20']) t)
    = '9,10,A1B3,A1B20,A2,A10,B1', 'NSORT order');
SELECT pg_temp.kel_expect(NSORT('12') = lpad('12', 20), 'NSORT digit run padded left');
SELECT pg_temp.kel_expect(NSORT('ab') = rpad('ab', 20), 'NSORT text run padded right');
SELECT pg_temp.kel_expect(NSORT(repeat('x', 25) || '1') = repeat('x', 20) || lpad('1', 20), 'NSORT cuts runs to 20');
SELECT pg_temp.kel_expect(NSORT('') = '' AND NSORT(NULL) IS NULL, 'NSORT of empty and NULL');

------------------------------------------------------------------------
-- Lists of ids and number ranges
------------------------------------------------------------------------
SELECT pg_temp.kel_expect((SELECT array_agg(ID) FROM GET_IDS('3,1,20', ',')) = ARRAY[3, 1, 20], 'GET_IDS in list order');
SELECT pg_temp.kel_expect((SELECT array_agg(ID) FROM GET_IDS('1,,2,', ',')) = ARRAY[1, 2], 'GET_IDS skips empty items');
SELECT pg_temp.kel_expect((SELECT array_agg(ID) FROM GET_IDS('4;5', ';')) = ARRAY[4, 5], 'GET_IDS other separator');
SELECT pg_temp.kel_expect((SELECT array_agg(ID) FROM GET_IDS('5,99999999999,6', ',')) = ARRAY[5, 6], 'GET_IDS skips numbers beyond integer');
SELECT pg_temp.kel_expect(NOT EXISTS (SELECT 1 FROM GET_IDS(s, ','))
                          AND NOT EXISTS (SELECT 1 FROM GET_IDS(s, NULL)), 'GET_IDS gives nothing for ' || COALESCE(s, 'NULL'))
  FROM unnest(ARRAY['1;2', '1, 2', '1) OR (1=1', '-1', '1.5', 'abc', '', NULL]) s;

SELECT pg_temp.kel_expect(NUMBERS(3, 7) = 5, 'NUMBERS count');
SELECT pg_temp.kel_expect((SELECT array_agg(NUM ORDER BY NUM) FROM TMP_NUMBERS) = ARRAY[3, 4, 5, 6, 7], 'NUMBERS fills the range');
SELECT NUMBERS(1, 2);
SELECT pg_temp.kel_expect((SELECT array_agg(NUM ORDER BY NUM) FROM TMP_NUMBERS) = ARRAY[1, 2], 'NUMBERS empties the table first');
SELECT pg_temp.kel_expect(NUMBERS(5, 4) = 0, 'NUMBERS of an empty range');
SELECT pg_temp.kel_expect(NOT EXISTS (SELECT 1 FROM TMP_NUMBERS), 'NUMBERS of an empty range leaves the table empty');

------------------------------------------------------------------------
-- Aggregates, VAT validity, commission rate, settings
------------------------------------------------------------------------
SELECT pg_temp.kel_expect(
    (SELECT KEL_CONCAT(t ORDER BY n) FROM (VALUES ('b', 2), ('a', 1), (NULL, 3), ('c', 4)) v(t, n)) = 'abc',
    'KEL_CONCAT joins in order, skips NULL');
SELECT pg_temp.kel_expect((SELECT KEL_CONCAT(t) FROM (VALUES ('a')) v(t) WHERE false) IS NULL, 'KEL_CONCAT of no rows');
SELECT pg_temp.kel_expect(
    (SELECT KEL_CONCAT_UNIQUE(t ORDER BY n)
       FROM (VALUES ('S, ', 1), ('M, ', 2), ('S, ', 3), (NULL, 4), ('L, ', 5), ('M, ', 6)) v(t, n)) = 'S, M, L, ',
    'KEL_CONCAT_UNIQUE skips repeats');
SELECT pg_temp.kel_expect(
    (SELECT KEL_CONCAT_UNIQUE(t ORDER BY n) FROM (VALUES ('XL', 1), ('L', 2)) v(t, n)) = 'XL',
    'KEL_CONCAT_UNIQUE skips a text contained in the result');

SELECT pg_temp.kel_expect(CHECK_VAT_DATE(NULL, '2011-01-01') AND CHECK_VAT_DATE('2011-01-01', NULL)
                          AND CHECK_VAT_DATE(NULL, NULL), 'CHECK_VAT_DATE open periods');
SELECT pg_temp.kel_expect(CHECK_VAT_DATE('2011-01-01', '2011-12-31'), 'CHECK_VAT_DATE ordered period');
SELECT pg_temp.kel_expect(CHECK_VAT_DATE('2011-01-01', '2011-01-01'), 'CHECK_VAT_DATE one-day period');
SELECT pg_temp.kel_expect(NOT CHECK_VAT_DATE('2011-01-02', '2011-01-01'), 'CHECK_VAT_DATE reversed period');

SELECT pg_temp.kel_expect(KEL_SREDNIAWAZONA(x, 1000, 1, 2000, 2, 3000, 3, 4) = expected,
                          'KEL_SREDNIAWAZONA(' || x || ')')
  FROM (VALUES (500::numeric, 1::numeric), (999.99, 1), (1000, 1), (2500, 1.8), (3000, 2), (4000, 2.5), (-50, 1))
       AS t(x, expected);
SELECT pg_temp.kel_expect(round(KEL_SREDNIAWAZONA(1500, 1000, 1, 2000, 2, 3000, 3, 4), 4) = 1.3333, 'KEL_SREDNIAWAZONA(1500)');
SELECT pg_temp.kel_expect(KEL_SREDNIAWAZONA(0, 0, 1.5, 2000, 2, 3000, 3, 4) = 1.5, 'KEL_SREDNIAWAZONA of no turnover');

UPDATE MIRT SET WGWYSTAWIAJACYCH = true;
SELECT pg_temp.kel_expect(KEL_WGWYST(), 'KEL_WGWYST true');
UPDATE MIRT SET WGWYSTAWIAJACYCH = NULL;
SELECT pg_temp.kel_expect(KEL_WGWYST() = false, 'KEL_WGWYST of NULL');

------------------------------------------------------------------------
-- Sequences and composite types
------------------------------------------------------------------------
SELECT pg_temp.kel_expect(EXISTS (SELECT 1 FROM pg_sequences S
                                   WHERE S.schemaname = current_schema() AND S.sequencename = lower(n)
                                     AND S.start_value = 1),
                          'sequence ' || n || ' starting at 1')
  FROM unnest(ARRAY['SEQ_NUMS', 'SEQ_NUMS_1', 'SEQ_FS_FE', 'SEQ_LP_IW_X_TOWAR', 'SEQ_RAP_WYD_PRZYJ',
                    'SEQ_WWPW_DO_MM_POZYCJA', 'SEQ_WZ_DO_KFZ_POZYCJA', 'TRANSAKCJA_SEQ',
                    'POLE_ID_SEQ', 'SEQ_JPK_NUMS']) n;
SELECT pg_temp.kel_expect((ROW(5)::TYPE_IDS).ID = 5, 'TYPE_IDS');
SELECT pg_temp.kel_expect((ROW(10, 7)::TYPE_ZRODLO_MM).X_DOKUMENT_X_TOWAR = 7, 'TYPE_ZRODLO_MM');
SELECT pg_temp.kel_expect(
    (SELECT string_agg(A.attname, ' ' ORDER BY A.attnum) FROM pg_attribute A
      WHERE A.attrelid = 'type_koszt'::regclass AND A.attnum > 0)
    = 'typdokumentuzrodla x_dokumentzrodlo_x_towar ilosczrodla id x_wyd_x_towar typdokumentu '
      || 'x_dokument_x_towar ilosc cenazakupu koszt x_towar wyd_typ data zz_typ x_zz_x_towar x_koszt_mm',
    'TYPE_KOSZT: source, then the columns of KOSZT');
-- The tracing functions return cost layers as TYPE_KOSZT rows: every column
-- of KOSZT must be there with the same type.
SELECT pg_temp.kel_expect(NOT EXISTS (
    SELECT 1 FROM pg_attribute K
     WHERE K.attrelid = 'koszt'::regclass AND K.attnum > 0 AND NOT K.attisdropped
       AND NOT EXISTS (SELECT 1 FROM pg_attribute T
                        WHERE T.attrelid = 'type_koszt'::regclass AND T.attname = K.attname
                          AND format_type(T.atttypid, T.atttypmod) = format_type(K.atttypid, K.atttypmod))),
    'TYPE_KOSZT holds every column of KOSZT with its type');
SELECT pg_temp.kel_expect((ROW(1, 2, 3, 4.5, 2.00, 9.00, '2091-01-01', 10, 5, 10, 5, 0)::TYPE_DATA_WAZNOSCI_TOWARU).KOSZT = 9.00,
                          'TYPE_DATA_WAZNOSCI_TOWARU');
-- The copy markings a printout offers, in the order of their ids.
SELECT pg_temp.kel_expect((SELECT string_agg(ID || '=' || OZNACZENIE, '|' ORDER BY ID) FROM OZNACZENIE_DOKUMENTU)
    = '0=Oryginał/Kopia|1=Oryginał + Kopia|2=Bez napisu|3=Oryginał|4=Kopia', 'copy markings');
