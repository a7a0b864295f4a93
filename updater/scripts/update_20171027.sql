-- The issue list keys its rows by kind and id: an issue by its own id, a
-- number an issue gave up by its history row's id (HIST_ID), because two
-- history rows may carry one IDX (other kinds, other years).
CREATE OR REPLACE VIEW V_WZ AS
SELECT W.ID, W.IDX, W.NR, W.DATA, W.X_FIRMA, W.X_MAGAZYN, W.X_UZYTKOWNIK, W.ODEBRAL,
       W.NRZAMOWIENIA, W.PALET, W.DATADOSTAWY, W.NABYWCA_OPIS, W.SPRZEDAWCA_OPIS, W.UWAGI,
       W.TYP_WYDANIA, W.B_PRINTED, W.B_AUTO, W.X_RABAT, W.DATA_UTWORZENIA, W.UWAGI_TRANSPORT,
       W.IMIENAZWISKO, W.NRPOJAZDU, W.SESSION_ID, W.B_BRAKNUMEROW, 0 AS HIST_ID
  FROM WZ W
UNION ALL
SELECT 0, H.IDX, CAST(H.NR AS varchar(25)), H.DATA, H.X_DOKUMENT, H.X_MAGAZYN, H.X_UZYTKOWNIK,
       CAST(NULL AS varchar(80)), CAST(NULL AS varchar(50)), CAST(NULL AS integer), CAST(NULL AS date),
       CAST(NULL AS text), CAST(NULL AS text), CAST(NULL AS text),
       H.SUBTYP_DOKUMENTU, false, false, CAST(NULL AS integer), CAST(NULL AS timestamp), CAST(NULL AS text),
       CAST(NULL AS varchar(85)), CAST(NULL AS varchar(10)), CAST(NULL AS integer), false, H.ID
  FROM DOC_HISTORY H
 WHERE H.TYP_DOKUMENTU = 11;
