-- Tracing a quantity through the cost layers for the history window: the
-- IDs of the visited layers are left in KOSZT_HIST under the caller's time
-- stamp, which the window then reads and clears.

-- Forwards: the layers taken from a line and, through moves, every layer
-- taken from those moves in turn. Returns the number of layers written.
CREATE OR REPLACE FUNCTION KOSZT_HIST_NEXT(integer, integer, timestamp) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_ILE integer;
BEGIN
    INSERT INTO KOSZT_HIST (ID, CZAS)
    SELECT K.ID, $3 FROM GET_KOSZT($1, $2) K;
    GET DIAGNOSTICS V_ILE = ROW_COUNT;
    RETURN V_ILE;
END;
$$;
##
-- Backwards: the layers of a line and, where they came through a move, the
-- layers of that move line in turn, back to the receipts.
CREATE OR REPLACE FUNCTION KOSZT_HIST_PREV(integer, integer, timestamp) RETURNS integer
LANGUAGE plpgsql VOLATILE AS
$$
DECLARE
    V_ILE integer;
BEGIN
    INSERT INTO KOSZT_HIST (ID, CZAS)
    SELECT K.ID, $3 FROM GET_ZRODLO($1, $2) K;
    GET DIAGNOSTICS V_ILE = ROW_COUNT;
    RETURN V_ILE;
END;
$$;
##
UPDATE MIRT SET WERSJABAZY = 20071015
