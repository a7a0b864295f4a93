-- Remarks on VAT exemption: the goods item's remark copied to an invoice
-- line at the exemption rate, and the invoice's remarks gathered from its
-- lines.

ALTER TABLE FS ADD COLUMN UWAGI_VAT_ZW text;
ALTER TABLE FS_X_POZYCJA ADD COLUMN UWAGI_VAT_ZW text;
