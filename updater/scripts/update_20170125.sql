-- Row numbers of the JPK_VAT register rows; the export restarts it at 1
-- before each register query.
CREATE SEQUENCE IF NOT EXISTS SEQ_JPK_NUMS START WITH 1;
