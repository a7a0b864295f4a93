-- The issue list orders its rows by WID descending after the year and the
-- running number: an issue by its own id, a number an issue gave up by
-- minus its history row's id, so issues come before the numbers given up
-- and those by history id. As a column of each half of V_WZ, that order is
-- walked in the index of each half (WZ_LISTA_IDX for the issues) and
-- merged, where two columns (ID, then HIST_ID, constant in the issues'
-- half) made the server sort every group of equal ids again.
CREATE OR REPLACE VIEW V_WZ AS
SELECT W.ID, W.IDX, W.NR, W.DATA, W.X_FIRMA, W.X_MAGAZYN, W.X_UZYTKOWNIK, W.ODEBRAL,
       W.NRZAMOWIENIA, W.PALET, W.DATADOSTAWY, W.NABYWCA_OPIS, W.SPRZEDAWCA_OPIS, W.UWAGI,
       W.TYP_WYDANIA, W.B_PRINTED, W.B_AUTO, W.X_RABAT, W.DATA_UTWORZENIA, W.UWAGI_TRANSPORT,
       W.IMIENAZWISKO, W.NRPOJAZDU, W.SESSION_ID, W.B_BRAKNUMEROW, 0 AS HIST_ID, W.ID AS WID
  FROM WZ W
UNION ALL
SELECT 0, H.IDX, CAST(H.NR AS varchar(25)), H.DATA, H.X_DOKUMENT, H.X_MAGAZYN, H.X_UZYTKOWNIK,
       CAST(NULL AS varchar(80)), CAST(NULL AS varchar(50)), CAST(NULL AS integer), CAST(NULL AS date),
       CAST(NULL AS text), CAST(NULL AS text), CAST(NULL AS text),
       H.SUBTYP_DOKUMENTU, false, false, CAST(NULL AS integer), CAST(NULL AS timestamp), CAST(NULL AS text),
       CAST(NULL AS varchar(85)), CAST(NULL AS varchar(10)), CAST(NULL AS integer), false, H.ID, -H.ID
  FROM DOC_HISTORY H
 WHERE H.TYP_DOKUMENTU = 11;
-- The numbers given up in the list's order, which their old index (by
-- history id ascending) no longer matches.
CREATE INDEX IF NOT EXISTS DOC_HISTORY_WZ_LISTA_WID_IDX
    ON DOC_HISTORY ((EXTRACT(YEAR FROM DATA)) DESC, IDX DESC NULLS LAST, (-ID) DESC)
    WHERE TYP_DOKUMENTU = 11;
DROP INDEX IF EXISTS DOC_HISTORY_WZ_LISTA_IDX;
