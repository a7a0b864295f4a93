-- Purchase invoices made from purchase orders: the order on the header and
-- the order line on each invoice line. The references to the order tables
-- are added once every table exists.
ALTER TABLE FZ ADD COLUMN X_ZMW integer DEFAULT NULL;
CREATE INDEX FZ_X_ZMW_IDX ON FZ (X_ZMW);
##
ALTER TABLE FZ_X_POZYCJA ADD COLUMN X_ZMW_X_POZYCJA integer DEFAULT NULL;
CREATE INDEX FZ_X_POZYCJA_X_ZMW_X_POZYCJA_IDX ON FZ_X_POZYCJA (X_ZMW_X_POZYCJA);
