-- The balance of a cash desk just before a moment: every cash receipt less
-- every cash payout of the desk dated after the cash start date and before
-- the moment, plus the start amount for the home desk -1. The cash report
-- and the cash list both read a desk's balance through it, so they never
-- disagree. A company without a cash start date counts every document.
CREATE OR REPLACE FUNCTION KEL_STAN_KASY(integer, timestamp) RETURNS numeric AS $$
    SELECT CAST(
        COALESCE((SELECT SUM(K.KWOTA) FROM KP K
                  WHERE K.X_KASA = $1 AND K.DATA < $2
                    AND (S.START_DATA IS NULL OR K.DATA > S.START_DATA)), 0)
      - COALESCE((SELECT SUM(W.KWOTA) FROM KW W
                  WHERE W.X_KASA = $1 AND W.DATA < $2
                    AND (S.START_DATA IS NULL OR W.DATA > S.START_DATA)), 0)
      + CASE WHEN $1 = -1 THEN COALESCE(S.START_KWOTA, 0) ELSE 0 END AS numeric(16,2))
    FROM (SELECT MAX(KASASTART_DATA) AS START_DATA, MAX(KASASTART_KWOTA) AS START_KWOTA FROM MIRT) S
$$ LANGUAGE sql STABLE;
