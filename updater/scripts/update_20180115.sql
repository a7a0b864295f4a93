-- A deleted move takes with it the internal issue and receipt that carry
-- its substitute goods (MM_X_WZ, MM_X_PZ). Until now only their links went,
-- and the issue kept the goods out of the source warehouse and the receipt
-- kept the substitutes in the target one, with nothing left to change them
-- through: the move window is their only editor.
CREATE OR REPLACE FUNCTION MM_BEFORE_DELETE() RETURNS trigger
LANGUAGE plpgsql AS
$$
BEGIN
    DELETE FROM MM_X_TOWAR WHERE X_MM = OLD.ID;
    DELETE FROM WZ WHERE ID IN (SELECT X.X_WZ FROM MM_X_WZ X WHERE X.X_MM = OLD.ID);
    DELETE FROM PZ WHERE ID IN (SELECT X.X_PZ FROM MM_X_PZ X WHERE X.X_MM = OLD.ID);
    RETURN OLD;
END;
$$;
##
UPDATE MIRT SET WERSJABAZY = 20180115
