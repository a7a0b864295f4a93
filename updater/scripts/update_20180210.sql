-- A stocktaking line keeps the delivery batch chosen for it when batches
-- are chosen by hand (MIRT.ZKART), as an issue line does: the batch's kind
-- and line and its purchase price, beside ILOSC_DOSTAWY, the quantity the
-- batch held when it was chosen. A decrease typed into the grid, counted
-- by the data collector or left by a recalculation draws on that batch;
-- the stocktaking's save writes each decrease's KOSZT row from it. Until
-- now only a decrease entered in the line editor kept its batch, so the
-- other ways left the batches holding goods that were gone.
ALTER TABLE IW_X_TOWAR ADD COLUMN IF NOT EXISTS KOSZT_TYPDOKUMENTU integer;
##
ALTER TABLE IW_X_TOWAR ADD COLUMN IF NOT EXISTS KOSZT_IDDOKUMENTU integer;
##
ALTER TABLE IW_X_TOWAR ADD COLUMN IF NOT EXISTS CENAZAKUPU numeric(16,2);
