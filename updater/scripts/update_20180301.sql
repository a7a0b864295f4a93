-- The VAT rates of a register's correction list are those its rows are
-- valued at: a sales correction is in the list by its own date, also when
-- its invoice is of another month or when it corrects none, and a
-- correction of an advance takes its values from the advance-correction
-- rows of its invoice, not from lines of its own. The rates used to be read
-- only from correction lines joined to their invoice, so a rate found only
-- on a correction without an invoice, or only on an advance correction's
-- rows, was in the row's net and VAT totals and in no rate column of the
-- screen, the printout or the dot-matrix text. The documents' lists and
-- the purchase corrections keep their rates.
CREATE OR REPLACE FUNCTION GET_VAT_REJESTR(integer, boolean, timestamp, timestamp) RETURNS SETOF VAT
LANGUAGE plpgsql STABLE AS
$$
DECLARE
    A_REJESTR ALIAS FOR $1;
    A_KOREKTY ALIAS FOR $2;
    V_OD timestamp := $3::date;
    V_DO timestamp := $4::date + 1;
BEGIN
    IF A_REJESTR NOT IN (0, 1, 2, 3) THEN
        RETURN;
    END IF;
    IF A_REJESTR = 3 THEN
        IF COALESCE(A_KOREKTY, false) THEN
            RETURN QUERY SELECT V.* FROM VAT V
             WHERE V.ID IN (SELECT P.X_VAT FROM KFZ_X_POZYCJA P JOIN KFZ D ON D.ID = P.X_KFZ
                             WHERE D.DATA >= V_OD AND D.DATA < V_DO
                            UNION
                            SELECT P.X_VAT_OLD FROM KFZ_X_POZYCJA P JOIN KFZ D ON D.ID = P.X_KFZ
                             WHERE D.DATA >= V_OD AND D.DATA < V_DO)
             ORDER BY V.VAT DESC, V.ID;
        ELSE
            RETURN QUERY SELECT V.* FROM VAT V
             WHERE V.ID IN (SELECT P.X_VAT FROM FZ_X_POZYCJA P JOIN FZ D ON D.ID = P.X_FZ
                             WHERE D.DATA >= V_OD AND D.DATA < V_DO)
             ORDER BY V.VAT DESC, V.ID;
        END IF;
        RETURN;
    END IF;
    IF COALESCE(A_KOREKTY, false) THEN
        -- The corrections of the register as its list selects them: those
        -- of a pro forma invoice never; those without an invoice in the
        -- registers of invoices.
        RETURN QUERY
        WITH K AS (
            SELECT K.ID, K.X_FS, COALESCE(K.B_ZALICZKA, false) AS ZAL
              FROM KFS K
              LEFT JOIN FS F ON F.ID = K.X_FS
             WHERE K.DATA >= V_OD AND K.DATA < V_DO
               AND CASE A_REJESTR
                       WHEN 1 THEN F.ID IS NULL
                                   OR (COALESCE(F.B_FS, false) AND NOT COALESCE(F.B_PROFORMA, false))
                       WHEN 2 THEN COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false)
                                   AND NOT COALESCE(F.B_PROFORMA, false)
                       ELSE F.ID IS NULL OR NOT COALESCE(F.B_PROFORMA, false)
                   END
        )
        SELECT V.* FROM VAT V
         WHERE V.ID IN (SELECT P.X_VAT FROM KFS_X_POZYCJA P JOIN K ON K.ID = P.X_KFS
                        UNION
                        SELECT P.X_VAT_NEW FROM KFS_X_POZYCJA P JOIN K ON K.ID = P.X_KFS
                        UNION
                        SELECT Z.X_VAT
                          FROM K
                          JOIN FS_X_POZYCJA P ON P.X_FS = K.X_FS
                          JOIN FS_ZALICZKA FZ ON FZ.X_FS_X_POZYCJA = P.ID
                          JOIN KFS_ZALICZKA Z ON Z.X_FS_ZALICZKA = FZ.ID
                         WHERE K.ZAL)
         ORDER BY V.VAT DESC, V.ID;
    ELSE
        RETURN QUERY SELECT V.* FROM VAT V
         WHERE V.ID IN (SELECT P.X_VAT
                          FROM FS_X_POZYCJA P
                          JOIN FS F ON F.ID = P.X_FS
                         WHERE F.DATA >= V_OD AND F.DATA < V_DO
                           AND NOT COALESCE(F.B_PROFORMA, false)
                           AND CASE A_REJESTR
                                   WHEN 1 THEN COALESCE(F.B_FS, false)
                                   WHEN 2 THEN COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false)
                                   ELSE COALESCE(F.B_FS, false) OR COALESCE(F.B_PF, false)
                               END)
         ORDER BY V.VAT DESC, V.ID;
    END IF;
END;
$$;
