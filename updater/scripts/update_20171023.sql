-- Objects that need every document table in place: the union of all
-- warehouse documents for the warehouse lists, and the sequences that
-- other areas may already have made with their tables.

-- One row per warehouse document: receipts (priority 1), stocktakings (2),
-- moves once for the source warehouse (3) and once for the target (4), and
-- issues (5). Stocktakings and moves have no party: X_FIRMA is -1.
CREATE OR REPLACE VIEW V_DOKMAGAZYN AS
SELECT 10 AS TYP, 1 AS PRIORYTET, P.ID, P.IDX, P.NR,
       KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NUMER,
       P.DATA, P.X_FIRMA, P.X_MAGAZYN, P.X_UZYTKOWNIK,
       P.TYP_PRZYJECIA AS D_DODATEK
  FROM PZ P
UNION ALL
SELECT 14, 2, I.ID, I.IDX, I.NR,
       KEL_DOC_NR(14, 0, I.NR),
       I.DATA, -1, I.X_MAGAZYN, I.X_UZYTKOWNIK,
       0
  FROM IW I
UNION ALL
SELECT 9, 3, M.ID, M.IDX, M.NR,
       KEL_DOC_NR(9, 0, M.NR),
       M.DATA, -1, M.X_MAGAZYN1, M.X_UZYTKOWNIK,
       0
  FROM MM M
UNION ALL
SELECT 9, 4, M.ID, M.IDX, M.NR,
       KEL_DOC_NR(9, 0, M.NR),
       M.DATA, -1, M.X_MAGAZYN2, M.X_UZYTKOWNIK,
       0
  FROM MM M
UNION ALL
SELECT 11, 5, W.ID, W.IDX, W.NR,
       KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR),
       W.DATA, W.X_FIRMA, W.X_MAGAZYN, W.X_UZYTKOWNIK,
       W.TYP_WYDANIA
  FROM WZ W;
##
-- Numbers of settlement pairs, and ids of captions. Either may already
-- exist: the settlement or caption tables can bring it with them.
CREATE SEQUENCE IF NOT EXISTS TRANSAKCJA_SEQ START WITH 1;
CREATE SEQUENCE IF NOT EXISTS POLE_ID_SEQ START WITH 1;
