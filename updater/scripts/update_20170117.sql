-- The legal basis printed for goods sold at the exempt VAT rate.
ALTER TABLE TOWAR ADD COLUMN UWAGI_VAT_ZW text;
